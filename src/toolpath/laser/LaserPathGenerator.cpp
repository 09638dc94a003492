/*
 * Prepares laser image and vector runs: settings become parameter records, paths get time
 * estimates, and nested outlines are sorted into fill groups. The raster estimate measures pixel
 * positions from the second corner of the image plane. A vector path has its travel runs merged
 * first, and that merged path is both timed and expanded into preview pairs, so the two agree. The
 * processing time is the only state kept, and only the preview build writes it.
 */
#include "LaserPathGenerator.h"

#include "../ToolpathError.h"

#include <gcode/text/GcodeError.h>
#include <platform/Job.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace toolpath {

namespace {

// The last descent of the vector approach is timed at this fixed feed (mm/min).
constexpr double kApproachFeed = 100.0;

glm::dvec3 positionOf(const PathVertex &v)
{
    return {v.x, v.y, v.z};
}

// One scan of the image: lines (along X) or columns (along Y), visited forward or backward.
struct ScanOrder
{
    bool alongLines;
    int lineCount;
    int pixelCount;

    int column(int scan, int pixel) const { return alongLines ? pixel : scan; }
    int line(int scan, int pixel) const { return alongLines ? scan : pixel; }
};

} // namespace

LaserPathGenerator::LaserPathGenerator() = default;
LaserPathGenerator::~LaserPathGenerator() = default;

std::array<glm::vec3, 4> LaserPathGenerator::imagePlane(glm::vec3 centre, int textureWidth,
                                                        int textureHeight, float lineInterval)
{
    // Half extents, as the plane reaches to both sides of the centre: 200 by 100 pixels at 0.1 mm
    // give 10 and 5 mm.
    const float w = static_cast<float>(textureWidth) * lineInterval * 0.5f;
    const float h = static_cast<float>(textureHeight) * lineInterval * 0.5f;
    // Just above the object, so the plane is not hidden by it.
    const auto z = static_cast<float>(double(centre.z) + 0.001);
    return {glm::vec3(centre.x - w, centre.y - h, z), glm::vec3(centre.x - w, centre.y + h, z),
            glm::vec3(centre.x + w, centre.y + h, z), glm::vec3(centre.x + w, centre.y - h, z)};
}

PathGenParams LaserPathGenerator::imageParams(const ImageEngravingSettings &s)
{
    PathGenParams p;
    p.toolType = -1;
    p.feedRate = s.speed;
    p.spindleSpeed = s.laserPower / 100.0f;
    p.outputName = "image";
    p.parallelAngle = static_cast<float>(s.scanAngle);
    p.toolRadius = s.lineInterval;
    // estimateRasterTime relies on these values: 2 scans in one direction throughout, while 3
    // reverses the odd scans.
    p.cutMode = s.bidirectional ? 3 : 2;
    return p;
}

double LaserPathGenerator::estimateRasterTime(const ListView<glm::vec3> &plane,
                                              const PathGenParams &params,
                                              const RasterImageView &image, JobContext *job)
{
    const glm::vec3 corner = plane.at(1);
    const float pitch = params.lineInterval();
    const float angle = params.parallelAngle;
    // Compared exactly: only 0 and plus or minus 180 degrees scan along lines, and 180 is timed in
    // the same pixel order as 0.
    const bool alongLines = angle == 0.0f || angle == 180.0f || angle == -180.0f;
    const bool forwardOnly = params.cutMode == 2;
    const ScanOrder order{alongLines, alongLines ? image.height : image.width,
                          alongLines ? image.width : image.height};
    auto at = [&](int column, int line) {
        return glm::vec3(corner.x + static_cast<float>(column) * pitch,
                         corner.y - static_cast<float>(line) * pitch, corner.z);
    };
    double seconds = 0.0;
    glm::vec3 head = corner;
    // The head stays put until a jump, so a whole run is charged as one straight move: 0.3 mm at
    // 600 mm/min is 0.03 s.
    auto jump = [&](glm::vec3 to) {
        seconds += double(glm::length(to - head)) / double(params.feedRate) * 60.0;
        head = to;
    };
    for (int scan = 0; scan < order.lineCount; ++scan) {
        if (job) {
            job->throwIfCancelled();
            job->progress(double(scan) / double(order.lineCount));
        }
        const bool backward = !forwardOnly && scan % 2 == 1;
        // One-way line scans pay for the return to the line's first pixel; the other orders carry
        // on from where the head stopped.
        if (forwardOnly && alongLines)
            jump(at(0, scan));
        bool afterWhite = false, afterBurn = false;
        glm::vec3 runStart = head, previous = head;
        for (int k = 0; k < order.pixelCount; ++k) {
            const int pixel = backward ? order.pixelCount - 1 - k : k;
            const int c = order.column(scan, pixel), r = order.line(scan, pixel);
            const glm::vec3 here = at(c, r);
            if (!image.isWhite(c, r)) {
                if (afterWhite)
                    jump(previous);
                // Moves on with every burnt pixel, so at the next white one it holds the last
                // pixel burnt, not the first. Pixels white, white, burnt, burnt, white make the
                // head jump to pixel 1, then to pixel 3.
                runStart = here;
                afterBurn = true;
                afterWhite = false;
            } else {
                if (afterBurn)
                    jump(runStart);
                afterWhite = true;
                afterBurn = false;
            }
            previous = here;
        }
    }
    return seconds;
}

PathGenParams LaserPathGenerator::vectorParams(const VectorEngravingSettings &s)
{
    PathGenParams p;
    p.toolType = -1;
    p.feedRate = s.speed;
    p.spindleSpeed = s.laserPower / 100.0f;
    p.passCount = s.passes;
    p.passZStep = double(s.zOffset);
    return p;
}

std::vector<PathVertex> LaserPathGenerator::mergeTravelRuns(const std::vector<PathVertex> &path)
{
    std::vector<PathVertex> merged;
    merged.reserve(path.size());
    for (const PathVertex &v : path) {
        // Overwriting the last vertex sends the head straight to the end of the run: travels A and
        // B, burn C, travels D and E become B, C, E.
        if (v.kind == kTravelVertex && !merged.empty() && merged.back().kind == kTravelVertex)
            merged.back() = v;
        else
            merged.push_back(v);
    }
    return merged;
}

// Burning moves gather in burnLength, which a travel or a height change turns into seconds and
// clears. The feeds are divisors and must be above zero; a path of fewer than two vertices takes 0
// seconds.
double LaserPathGenerator::estimateVectorTime(const std::vector<PathVertex> &path,
                                              const PathGenParams &r)
{
    const double feed = r.feedRate;
    const double rapid = r.maxFeedRate;
    double seconds = 0.0;
    double burnLength = 0.0; // burning moves not yet timed
    for (std::size_t i = 0; i + 1 < path.size(); ++i) {
        const PathVertex &a = path[i];
        const PathVertex &b = path[i + 1];
        const glm::dvec3 pa = positionOf(a), pb = positionOf(b);
        const double length = glm::length(pb - pa);
        const double rise = std::fabs(b.z - a.z);
        // A path that opens with a burn vertex gets no approach time. With a start position set,
        // the approach also includes the way across, and the descent uses the plunge feed instead
        // of the fixed one.
        if (i == 0 && a.kind != kBurnVertex) {
            const double lift = std::fabs(double(r.startZ) - double(r.safeZ));
            const double descent = std::fabs(a.z - double(r.startZ));
            if (!r.enableStartPosition) {
                seconds += lift / rapid * 60.0 + descent / kApproachFeed * 60.0;
            } else {
                const double across = std::hypot(a.x - double(r.startX), a.y - double(r.startY));
                seconds += across / rapid * 60.0 + lift / rapid * 60.0 +
                           descent / double(r.plungeFeedRate) * 60.0;
            }
            burnLength = length; // the first segment always counts at the engraving feed
            continue;
        }
        if (b.kind == kBurnVertex) {
            if (i + 2 == path.size()) {
                burnLength += length;
                seconds += burnLength / feed * 60.0;
            } else if (b.z != a.z) {
                seconds += rise / rapid * 60.0 + burnLength / feed * 60.0 + length / feed * 60.0;
                burnLength = 0.0;
            } else {
                burnLength += length;
            }
        } else {
            seconds += burnLength / feed * 60.0;
            // Height change and horizontal move are timed one after the other, not as a diagonal:
            // 3 mm up and 4 mm across count as 7 mm.
            if (a.z != b.z)
                seconds += rise / rapid * 60.0 + std::hypot(b.x - a.x, b.y - a.y) / rapid * 60.0;
            else
                seconds += length / rapid * 60.0;
            burnLength = 0.0;
        }
    }
    return seconds;
}

bool LaserPathGenerator::buildPathPreview(const std::vector<PathVertex> &path,
                                          const PathGenParams &params, Toolpath &preview)
{
    const std::vector<PathVertex> merged = mergeTravelRuns(path);
    // Returns before the stored time or the caller's preview is touched. A single vertex passes
    // this test and gives a preview without positions and 0 seconds.
    if (merged.empty()) {
        std::cout << "no valid vertices generated!" << std::endl;
        return false;
    }
    m_processingTime = estimateVectorTime(merged, params);
    preview = Toolpath();
    auto append = [&](const PathVertex &v, MoveKind kind, std::int32_t marker) {
        preview.append(glm::vec3(static_cast<float>(v.x), static_cast<float>(v.y),
                                 static_cast<float>(v.z)),
                       kind);
        preview.retractBefore.push_back(marker);
    };
    for (std::size_t k = 0; k + 1 < merged.size(); ++k) {
        const PathVertex &a = merged[k];
        const PathVertex &b = merged[k + 1];
        const MoveKind kind =
            b.kind == kBurnVertex ? MoveKind::Cut : MoveKind::LaserOff;
        append(a, kind, k == 0 ? 1 : 0);
        // Such a segment yields six positions instead of two, paired as (a, a), (a, b), (b, b). An
        // odd number of extra positions would shift all later pairs.
        if (a.kind == kBurnVertex && b.kind == kTravelVertex) {
            // Zero-length pairs around the travel, so the writers close the burn run first.
            append(a, kind, 0);
            append(a, kind, 0);
            append(b, kind, 0);
            append(b, kind, 0);
        }
        append(b, kind, 0);
    }
    return true;
}

namespace {

NestingOutline laserNestingOutline(const LaserOutline &outline)
{
    // Line meshes only: other kinds relate as apart to everything.
    constexpr std::int32_t lineMeshKind = 2;
    if (outline.kind != lineMeshKind)
        return lineSegmentOutline(nullptr, 0, glm::mat4(1.0f), outline.worldBox);
    return lineSegmentOutline(outline.positions.data(), outline.positions.size(),
                                        outline.worldMatrix, outline.worldBox);
}

} // namespace

std::vector<std::int32_t>
LaserPathGenerator::findOutlineParents(const std::vector<LaserOutline> &outlines)
{
    // One entry per outline in the same order, other mesh kinds included, so the parent indexes
    // fit the caller's list.
    std::vector<NestingOutline> nesting;
    nesting.reserve(outlines.size());
    for (const LaserOutline &outline : outlines)
        nesting.push_back(laserNestingOutline(outline));
    return findNestingParents(nesting);
}

std::vector<std::vector<std::size_t>>
LaserPathGenerator::groupOutlines(const std::vector<LaserOutline> &outlines)
{
    return groupsFromParents(findOutlineParents(outlines));
}

// Parity of the nesting depth decides the role: even depths are outer outlines or islands, odd
// ones are holes. With parents {-1, 0, 1, 0}, outline 0 waits because it has children, 1 opens the
// group {0, 1, 3}, and 2, an island in hole 1, stands alone as {2}.
std::vector<std::vector<std::size_t>>
LaserPathGenerator::groupsFromParents(const std::vector<std::int32_t> &parents)
{
    const std::size_t n = parents.size();
    for (std::int32_t p : parents)
        if (p < -1 || (p >= 0 && std::size_t(p) >= n))
            throw GcodeError("outline parent " + std::to_string(p) + " out of range");
    // A walk up the parents ends within n steps unless they form a cycle.
    auto depthOf = [&](std::size_t outline) {
        std::size_t depth = 0;
        for (std::int32_t p = parents[outline]; p != -1; p = parents[std::size_t(p)]) {
            // Parents {1, 0} bring the count to 3 with n = 2, which throws.
            if (++depth > n)
                throw GcodeError("outline parents enclose each other in a cycle");
        }
        return depth;
    };
    std::vector<std::vector<std::size_t>> children(n);
    for (std::size_t j = 0; j < n; ++j)
        if (parents[j] >= 0)
            children[std::size_t(parents[j])].push_back(j);

    std::vector<std::vector<std::size_t>> groups;
    std::vector<bool> used(n, false);
    for (std::size_t j = 0; j < n; ++j) {
        if (used[j])
            continue;
        used[j] = true;
        const std::int32_t p = parents[j];
        // An odd depth of the parent makes the parent a hole and this outline an island. The test
        // for -1 must come first, since depthOf would use it as an index.
        if (p == -1 || depthOf(std::size_t(p)) % 2 == 1) {
            // A top-level outline or an island in a hole: alone unless it has holes, in which
            // case its group is made when one of them is reached.
            if (children[j].empty())
                groups.push_back({j});
            continue;
        }
        std::vector<std::size_t> group{std::size_t(p)};
        for (std::size_t child : children[std::size_t(p)]) {
            group.push_back(child);
            // Marking the siblings keeps later rounds from building the same group again for each
            // further hole.
            used[child] = true;
        }
        groups.push_back(std::move(group));
    }
    return groups;
}

} // namespace toolpath
