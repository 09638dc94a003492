/*
 * Turns plain tool records, meshes and pass lists into what a relief run needs, keeping no state
 * of its own between calls. Corner lists come from the mesh pieces, while the tool check guards
 * the building of a tool map on the generator. The settings copied from the request must be on the
 * generator before its boundary is set, because the boundary step reads the tool side and diameter
 * from there. A finished pass list is then read twice, for its time and for its toolpath, and both
 * take w above 0.5 as the end of a pass.
 */
#include "ReliefRules.h"

#include "ReliefBoundary.h"

#include <toolpath/heightmap/FBVH.h>
#include <toolpath/path/PathHelper.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace cam {

using namespace toolpath;

namespace {

// Tools larger than this (mm) are refused: their map alone would take most of the memory.
constexpr float kMaxToolRadius = 200.0f;
constexpr float kMaxAllowance = 100.0f;
constexpr float kCellSize = 0.1f;
// Fills the last argument of buildKnifeMap for the tools that have no flute length to pass; the
// tapered ball nose passes its own.
constexpr float kDefaultTaper = 10.0f;

// Both ends are included, so callers that need an open range add their own strict comparison.
bool finiteIn(float v, float low, float high)
{
    return std::isfinite(v) && v >= low && v <= high;
}

// The w of a pass point is an end-of-pass flag, so it is dropped before measuring.
float distance3(const glm::vec4 &a, const glm::vec4 &b)
{
    return glm::length(glm::vec3(b) - glm::vec3(a));
}

float distanceXY(float ax, float ay, float bx, float by)
{
    return glm::length(glm::vec2(bx - ax, by - ay));
}

} // namespace

std::vector<glm::vec3> reliefPieceCorners(const std::vector<ReliefMeshPiece> &pieces)
{
    std::vector<glm::vec3> corners;
    for (const ReliefMeshPiece &piece : pieces) {
        // Copied because the transform below works in place and the caller's pieces must stay as
        // they are.
        std::vector<glm::vec3> vertices = piece.mesh.positions;
        if (!piece.inWorkFrame)
            for (glm::vec3 &v : vertices)
                v = glm::vec3(piece.toWork * glm::vec4(v, 1.0f));
        const std::vector<std::uint32_t> &indices = piece.mesh.indices;
        const std::vector<float> &faceIds = piece.mesh.faceIds;
        // Expects a face id for every position when a selection is active. The binary search
        // relies on selectedFaces being sorted.
        const auto selected = [&](std::uint32_t v) {
            const int id = static_cast<int>(faceIds[v]);
            return piece.selectedFaces.empty() ? id == piece.pickedFace
                                               : std::binary_search(piece.selectedFaces.begin(),
                                                                    piece.selectedFaces.end(), id);
        };
        const std::size_t n = vertices.size();
        // Written as t + 2 < size so that an empty list cannot wrap around and a trailing
        // incomplete triple is dropped: 7 indices give 2 triangles.
        for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
            const std::uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
            // Must come before the selection test, which indexes the face ids with the same
            // numbers.
            if (a >= n || b >= n || c >= n)
                continue;
            if (piece.selectionActive && !(selected(a) && selected(b) && selected(c)))
                continue;
            corners.insert(corners.end(), {vertices[a], vertices[b], vertices[c]});
        }
    }
    return corners;
}

bool reliefToolUsable(const PathGenParams &t)
{
    // The negated comparisons also refuse NaN, which a plain "<= 0" test would let through.
    if (!(t.toolRadius > 0.0f) || !(t.toolRadius <= kMaxToolRadius))
        return false;
    // The axial allowance may be negative, the side allowance may not.
    if (!finiteIn(t.axialAllowance, -kMaxAllowance, kMaxAllowance) ||
        !finiteIn(t.sideAllowance, 0.0f, kMaxAllowance))
        return false;
    switch (t.toolType) {
    case kBallNoseToolType:
    case kFlatEndToolType:
        return true;
    case kEngravingToolType:
        return finiteIn(t.toolHalfAngle, 0.0f, 90.0f) && t.toolHalfAngle > 0.0f &&
               t.toolHalfAngle < 90.0f && finiteIn(t.tipRadius, 0.0f, t.toolRadius) &&
               t.tipRadius < t.toolRadius;
    case kVBitToolType:
        return std::isfinite(t.toolAngle) && t.toolAngle > 0.0f && t.toolAngle < 180.0f;
    case kBullNoseToolType:
        // A corner radius equal to the tool radius is accepted here, unlike for the tapered ball
        // nose below, which needs some radius left beyond its corner.
        return finiteIn(t.cornerRadius, 0.0f, t.toolRadius);
    case kTaperedBallNoseToolType:
        return std::isfinite(t.fluteLength) && t.fluteLength > 0.0f &&
               t.fluteLength <= 10.0f * kMaxToolRadius &&
               finiteIn(t.cornerRadius, 0.0f, t.toolRadius) && t.cornerRadius < t.toolRadius;
    default:
        // Drills and thread mills have no profile the passes could rest on.
        return false;
    }
}

bool buildReliefToolMap(fbvh::FBVH &g, const PathGenParams &t, float sideWidth)
{
    if (!reliefToolUsable(t))
        return false;
    // Full width of the map: a radius of 3 with a side allowance of 0.5 arrives as side width 1
    // and gives 7.
    const float w = 2.0f * t.toolRadius + sideWidth;
    switch (t.toolType) {
    case kBallNoseToolType:
        g.buildKnifeMap(w, w, t.toolHalfAngle, t.axialAllowance, fbvh::BallEnd, t.tipRadius,
                        kDefaultTaper);
        return true;
    case kEngravingToolType:
        g.buildKnifeMap(w, w, t.toolHalfAngle, t.axialAllowance, fbvh::ConeWithFlatTip,
                        t.tipRadius, kDefaultTaper);
        return true;
    case kTaperedBallNoseToolType:
        g.buildKnifeMap(w, w, t.toolHalfAngle, t.axialAllowance, fbvh::TaperedBallEnd,
                        t.cornerRadius, t.fluteLength);
        return true;
    case kFlatEndToolType:
        g.buildKnifeMap(w, w, t.toolAngle, t.axialAllowance, fbvh::FlatEnd, 0.0f,
                        kDefaultTaper);
        return true;
    case kVBitToolType:
        // A V-bit's angle is its included angle: the flank stands at half of it.
        g.buildKnifeMap(w, w, t.toolAngle * 0.5f, t.axialAllowance, fbvh::ConeWithFlatTip, 0.0f,
                        kDefaultTaper);
        return true;
    case kBullNoseToolType:
        g.buildBullNoseKnifeMap(w, t.cornerRadius, t.axialAllowance);
        return true;
    default:
        return false;
    }
}

void copyReliefRequestSettings(fbvh::FBVH &g, const PathGenParams &q,
                               const std::vector<PathGenParams> &tools)
{
    g.safeHeight = q.safeZ;
    g.boundaryOffset = q.boundOffset;
    g.toolSide = q.toolContainment;
    g.boundaryMode = q.bounding;
    g.rampEnabled = q.useRamping;
    g.rampLength = q.rampDistance;
    g.rampAngle = q.rampAngle;
    g.stepRampAngle = q.rampEntryAngle;
    g.rampHeight = q.rampZ;
    g.cellSize = kCellSize;
    g.zTolerance = kReliefZTolerance;
    // The widest finishing tool sizes the containment, so no later finish is kept out of
    // material this one leaves.
    float radius = q.toolRadius;
    for (const PathGenParams &u : tools)
        if (u.finishing)
            radius = std::max(q.toolRadius, u.toolRadius);
    // Stored as a diameter; setReliefBoundary halves it again to get its offset distance.
    g.toolDiameter = 2.0f * radius;
}

// Needs toolSide and toolDiameter already set on the generator. For sides 0 and 1 the offset also
// clears the moves held in work.
bool setReliefBoundary(fbvh::FBVH &generator, PathHelper &work, FlaggedContour contour)
{
    if (contour.points.empty())
        return false;
    const double half = 0.5 * double(generator.toolDiameter);
    switch (generator.toolSide) {
    case 0:
        contour = offsetReliefContour(work, contour, half, false);
        break;
    case 1:
        contour = offsetReliefContour(work, contour, half, true);
        break;
    case 2:
        break;
    default:
        return false;
    }
    // An inward offset can use up the whole contour, as with a 5 mm wide slot and a 6 mm tool.
    // Returning before the assignment keeps the generator's previous boundary.
    if (contour.points.empty())
        return false;
    generator.boundaryContour = contour;
    return true;
}

double estimateReliefPassTime(const std::vector<glm::vec4> &p, const PathGenParams &q)
{
    const std::size_t n = p.size();
    if (n < 2)
        return 0.0;
    const double rapid = q.maxFeedRate;
    const double feed = q.feedRate;
    const double plunge = q.plungeFeedRate;
    // Rates are per minute, so 50 mm at 1000 gives 3 seconds.
    const auto at = [](double length, double rate) { return length / rate * 60.0; };

    double total = at(std::fabs(q.startZ - q.safeZ), rapid);
    if (q.enableStartPosition)
        total += at(distanceXY(q.startX, q.startY, p[0].x, p[0].y), rapid);
    total += at(std::fabs(p[0].z - q.startZ), plunge);
    // Cutting length not charged yet. It gathers over the segments of a pass and is turned into
    // time when the pass ends or the list does.
    double pending = distance3(p[0], p[1]);
    if (n == 2)
        return total + at(pending, feed);
    for (std::size_t j = 1; j + 1 < n; ++j) {
        // Tested before the link case, so a point that itself ends a pass counts as cut to even
        // when the point before it ended one too. reliefPassToolpath draws the same line.
        if (p[j + 1].w > 0.5f) {
            total += at(distance3(p[j], p[j + 1]) + pending, feed);
            pending = 0.0;
        } else if (p[j].w > 0.5f) {
            // A pass that ended at P_j is charged before the link: the first segment too.
            total += at(pending, feed);
            pending = 0.0;
            total += at(std::fabs(q.startZ - p[j].z), rapid);
            total += at(distanceXY(p[j].x, p[j].y, p[j + 1].x, p[j + 1].y), rapid);
            // The way down is split between feed and plunge: from startZ 5 to z -3 with stepDown
            // 1, 6 mm go at the feed rate and the last 2 mm at the plunge rate.
            total += at(std::fabs(2.0 * q.stepDown + p[j + 1].z - q.startZ), feed);
            total += at(2.0 * q.stepDown, plunge);
        } else {
            // Straight up or down a wall: the writers feed that at the plunge rate.
            const bool vertical = p[j].x == p[j + 1].x && p[j].y == p[j + 1].y;
            if (vertical)
                total += at(std::fabs(p[j + 1].z - p[j].z), plunge);
            else
                pending += distance3(p[j], p[j + 1]);
            // The last segment may lack an end flag, so what is still pending is charged here.
            if (j == n - 2)
                total += at(pending, feed);
        }
    }
    return total;
}

// The writers take a rapid to a point at depth at the start height, so a link's point is a
// rapid and then a plunge, or the next pass would be fed into from above.
std::shared_ptr<Toolpath> reliefPassToolpath(const std::vector<glm::vec4> &points)
{
    // Sized first: a pass list of millions of points would otherwise be held up to three
    // times over while the lists double.
    const auto link = [&points](std::size_t i) {
        return i > 0 && points[i - 1].w > 0.5f && !(points[i].w > 0.5f);
    };
    std::size_t size = points.size();
    // Each link adds one move, since its point is appended twice. Flags 0, 1, 0, 0, 1 have one
    // link, at the third point, and give 6 moves: plunge, cut, rapid, plunge, cut, cut.
    for (std::size_t i = 1; i < points.size(); ++i)
        size += link(i);
    auto path = std::make_shared<Toolpath>();
    path->positions.reserve(size);
    path->kinds.reserve(size);
    for (std::size_t i = 0; i < points.size(); ++i) {
        const glm::vec3 p(points[i]);
        if (i == 0) {
            path->append(p, MoveKind::Plunge);
        } else if (link(i)) {
            path->append(p, MoveKind::Rapid);
            path->append(p, MoveKind::Plunge);
        } else {
            path->append(p, MoveKind::Cut);
        }
    }
    // One zero per appended move, so this has to follow the loop, when the final size is known.
    path->retractBefore.assign(path->size(), 0);
    return path;
}

} // namespace cam
