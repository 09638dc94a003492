/*
 * Repeats a polyline or a set of facing lines at stepped heights and writes all the passes to one
 * list of points. One entry point clips its polyline to each level; the other works out its own
 * heights and lays zigzags or linked chains at each. In both, a run of points first goes through
 * onOrAboveTips, which applies the tip grid if there is one, and then through appendPiece, which
 * puts a ramp in front if enabled. The w of 1 set on a run's last point is what separates the
 * runs, so new output has to go through appendPiece too.
 */
#include "FBVH.h"
#include "internal/TipHeights.h"

#include "path/ContourIntersections.h"
#include "../ToolpathError.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace fbvh {

namespace {

// The closed trip round the box at height z from its low corner, first along Y when
// yFirst, else first along X.
std::vector<glm::vec4> ringAround(const Box3 &b, float z, bool yFirst)
{
    // Seen from +Z the ring runs clockwise with yFirst and counter-clockwise without. The start is
    // repeated as a fifth point, since a consumer of the list has no other sign that the trip
    // closes.
    const glm::vec4 start(b.min.x, b.min.y, z, 0.0f);
    const glm::vec4 far(b.max.x, b.max.y, z, 0.0f);
    const glm::vec4 alongX(b.max.x, b.min.y, z, 0.0f);
    const glm::vec4 alongY(b.min.x, b.max.y, z, 0.0f);
    if (yFirst)
        return {start, alongY, far, alongX, start};
    return {start, alongX, far, alongY, start};
}

} // namespace

// Adds the start of the segment, raised to the level if it lies lower, and the point where the
// segment crosses the level. The end b is left out because it is the start of the next segment;
// clipPolylineToLevel adds the very last point itself.
void FBVH::clipSegmentToLevel(const glm::vec3 &a, const glm::vec3 &b, float level,
                              std::vector<glm::vec4> &out) const
{
    out.emplace_back(a.x, a.y, std::max(a.z, level), 0.0f);
    const bool aAbove = a.z > level, aBelow = a.z < level;
    const bool bAbove = b.z > level, bBelow = b.z < level;
    // Strictly opposite sides are required, so an end lying on the level gives no second copy of
    // itself and b.z - a.z cannot be zero. From z 2 to z 6 at level 3, t is 0.25: the output is a
    // raised to 3, then the point a quarter of the way along.
    if ((aAbove && bBelow) || (aBelow && bAbove)) {
        const float t = (level - a.z) / (b.z - a.z);
        out.emplace_back(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z),
                         0.0f);
    }
}

void FBVH::requireStepDown() const
{
    // Written as a negated comparison so that NaN is refused along with zero and negative values;
    // infinity needs the second test.
    if (!(stepDown > 0.0f) || !std::isfinite(stepDown))
        throw ToolpathArgumentError("stepped levels need a positive step-down");
}

void FBVH::appendPiece(std::vector<glm::vec4> &out, std::vector<glm::vec4> piece,
                       bool fromRampHeight, float floor) const
{
    // The ramp is built from the finished piece, after any tip heights were applied, so that it
    // leads to the point where cutting really starts. An empty piece has no such point and gets no
    // ramp.
    if (rampEnabled && !piece.empty()) {
        std::vector<glm::vec4> ramp;
        buildRampEntry(ramp, piece, rampLength, stepRampAngle, fromRampHeight, rampAngle,
                       rampHeight, stepDown, floor);
        out.insert(out.end(), ramp.begin(), ramp.end());
    }
    out.insert(out.end(), piece.begin(), piece.end());
    // Marks the end of the run. With an empty piece the last point is the end of the run before,
    // which already has its mark, so nothing changes.
    if (!out.empty())
        out.back().w = 1.0f;
}

std::vector<glm::vec4> FBVH::onOrAboveTips(std::vector<glm::vec4> piece,
                                           const HeightGrid *tipGrid) const
{
    // Without a grid the piece passes through untouched. Past this line cellSize is used, which is
    // why both callers check it beforehand whenever they are given a grid.
    if (!tipGrid || piece.empty())
        return piece;
    return thinStraightRuns(keepAboveTips(piece, TipHeights(*tipGrid, cellSize), cellSize), 0.0f);
}

std::vector<glm::vec4> &FBVH::layeredPolylinePasses(std::vector<glm::vec4> &out,
                                                    const std::vector<glm::vec3> &polyline,
                                                    const HeightGrid *tipGrid) const
{
    out.clear();
    if (polyline.empty())
        return out;
    // Checked only after the empty polyline has returned, so an empty input gives an empty result
    // even with an unusable step-down.
    requireStepDown();
    if (tipGrid && (!(cellSize > 0.0f) || !std::isfinite(cellSize)))
        throw ToolpathArgumentError("levels over a tip grid need a positive cell size");
    Box3 box;
    for (const glm::vec3 &p : polyline)
        box.expandByPoint(p);
    // The links between lines and the trip round the box cross ground the polyline never saw:
    // where the part rises above the level there, the tool goes over it.
    forEachLevel(box, [&](float t) {
        appendPiece(out, onOrAboveTips(clipPolylineToLevel(polyline, t), tipGrid), false, t);
        appendPiece(out, onOrAboveTips(ringAround(box, t, true), tipGrid), false, t);
    });
    return out;
}

std::vector<glm::vec4> FBVH::clipPolylineToLevel(const std::vector<glm::vec3> &polyline,
                                                 float level) const
{
    std::vector<glm::vec4> clipped;
    if (polyline.empty())
        return clipped;
    // Written as k + 1 < size because size - 1 would wrap round for an unsigned zero. A polyline
    // of one point skips the loop and yields just that point, raised to the level if needed.
    for (std::size_t k = 0; k + 1 < polyline.size(); ++k)
        clipSegmentToLevel(polyline[k], polyline[k + 1], level, clipped);
    const glm::vec3 &last = polyline.back();
    clipped.emplace_back(last.x, last.y, std::max(last.z, level), 0.0f);
    return clipped;
}

std::vector<std::vector<glm::dvec2>> FBVH::linkFacingCrossings(const FlaggedContour &boundary,
                                                               ScanCrossings crossings,
                                                               ScanEdges edges,
                                                               std::int32_t scanDirection) const
{
    // The scan linker over two-point segments: each line adds its entry and exit crossings.
    ScanSegmentMap segments;
    for (std::size_t line = 0; line < crossings.size(); ++line) {
        std::vector<ScanSegment> pieces;
        // Crossings are taken in pairs, entry then exit: four of them give the segments 0-1 and
        // 2-3, and the gap from 1 to 2 is not cut. facingLayers passes on only lines with an even
        // count, so no crossing is left over.
        for (std::size_t k = 0; k + 1 < crossings[line].size(); k += 2) {
            const glm::dvec2 &a = crossings[line][k], &b = crossings[line][k + 1];
            pieces.push_back({{float(a.x), float(a.y), 0.0f}, {float(b.x), float(b.y), 0.0f}});
        }
        // Keys count lines from 1, so crossings[0] belongs to segments[1]. The map has to be
        // filled before crossings is moved into the linker below.
        segments[std::int32_t(line + 1)] = std::move(pieces);
    }
    std::vector<std::vector<glm::dvec2>> chains;
    for (const auto &pass : linkScanSegments(boundary, std::move(crossings), std::move(edges),
                                             std::move(segments), scanDirection)) {
        if (pass.empty())
            continue;
        std::vector<glm::dvec2> chain;
        chain.reserve(pass.size());
        for (const glm::vec3 &p : pass)
            chain.emplace_back(p.x, p.y);
        chains.push_back(std::move(chain));
    }
    return chains;
}

std::vector<glm::vec4> &FBVH::facingLayers(std::vector<glm::vec4> &out,
                                           const std::vector<float> &linePositions, Box3 scanBox,
                                           Box3 boundsBox, FlaggedContour boundary,
                                           std::int32_t scanDirection,
                                           const HeightGrid *tipGrid) const
{
    out.clear();
    requireStepDown();
    if (tipGrid && (!(cellSize > 0.0f) || !std::isfinite(cellSize)))
        throw ToolpathArgumentError("layers over a tip grid need a positive cell size");
    const float top = boundsBox.max.z, bottom = scanBox.max.z, s = stepDown;
    const float span = (top - bottom) / s;
    // Tested before the conversion to int, which is undefined for NaN or for values beyond the int
    // range; the limit also bounds the list of heights.
    if (!std::isfinite(span) || span > 1e6f)
        throw ToolpathArgumentError("facing layers: too many layers for the step-down");
    // Whole steps down from the top, then the bottom itself if they did not land on it. From 10 to
    // 4 by 2.5 the span is 2.4, so the heights are 7.5, 5 and 4; from 10 to 5 they are 7.5 and 5.
    // The top is not a layer, and equal top and bottom give no layers.
    const int regular = span > 0.0f ? int(span) : 0;
    std::vector<float> heights;
    float z = top;
    for (int i = 0; i < regular; ++i) {
        z -= s;
        heights.push_back(z);
    }
    if (z != bottom)
        heights.push_back(bottom);

    const bool alongRows = scanDirection == 0;
    const Box3 &b = scanBox;
    if (boundaryMode == 1) {
        // Kept across layers, not reset for each: after three lines the direction has flipped an
        // odd number of times, so the next layer starts its first line from the other end.
        bool forward = true;
        for (std::size_t layer = 0; layer < heights.size(); ++layer) {
            const float h = heights[layer];
            // Only the first layer may ramp from the ramp height, and only if it is a whole step
            // down, not the lone bottom layer.
            const bool fromHeight = layer == 0 && regular > 0;
            std::vector<glm::vec4> zigzag;
            for (float p : linePositions) {
                glm::vec4 from = alongRows ? glm::vec4(b.min.x, p, h, 0) : glm::vec4(p, b.min.y, h, 0);
                glm::vec4 to = alongRows ? glm::vec4(b.max.x, p, h, 0) : glm::vec4(p, b.max.y, h, 0);
                if (!forward)
                    std::swap(from, to);
                zigzag.push_back(from);
                zigzag.push_back(to);
                forward = !forward;
            }
            // The scan box's top is the highest scan point, not the highest tip between lines.
            appendPiece(out, onOrAboveTips(std::move(zigzag), tipGrid), fromHeight, h);
            appendPiece(out, onOrAboveTips(ringAround(b, h, false), tipGrid), fromHeight, h);
        }
        return out;
    }

    ScanCrossings crossings;
    ScanEdges edges;
    for (float p : linePositions) {
        const glm::dvec2 from = alongRows ? glm::dvec2(b.min.x, p) : glm::dvec2(p, b.min.y);
        const glm::dvec2 to = alongRows ? glm::dvec2(b.max.x, p) : glm::dvec2(p, b.max.y);
        std::vector<glm::dvec2> points;
        std::vector<std::int32_t> onEdges;
        toolpath::intersectSegmentEdges(boundary, from.x, from.y, to.x, to.y, points, onEdges);
        // A line that misses the boundary or crosses it an odd number of times cannot be split
        // into entry and exit pairs, so it is left out. Points and edges are stored together to
        // keep both lists at the same index.
        if (!points.empty() && points.size() % 2 == 0) {
            crossings.push_back(std::move(points));
            edges.push_back(std::move(onEdges));
        }
    }
    // Linking works in X and Y alone, so it is done once and the chains are reused at each height.
    const auto chains = linkFacingCrossings(boundary, crossings, edges, scanDirection);
    for (const float h : heights) {
        for (const auto &chain : chains) {
            std::vector<glm::vec4> piece;
            for (const glm::dvec2 &p : chain)
                piece.emplace_back(float(p.x), float(p.y), h, 0.0f);
            appendPiece(out, onOrAboveTips(std::move(piece), tipGrid), false, h);
        }
        std::vector<glm::vec4> around;
        for (const glm::dvec2 &p : boundary.points)
            around.emplace_back(float(p.x), float(p.y), h, 0.0f);
        appendPiece(out, onOrAboveTips(std::move(around), tipGrid), false, h);
    }
    return out;
}

} // namespace fbvh
