/*
 * Builds cutting passes over a grid of tip heights, kept inside a contour. boundedScanPasses cuts
 * grid lines at the contour, reduces each inside stretch to the points where the height changes,
 * links the stretches into passes and runs those through keepAboveTips. The passes are then either
 * written once for finishing, or clipped to each level and thinned by thinLevelPoints. The output
 * vector is cleared first, so earlier contents never mix with the new points.
 */
#include "FBVH.h"
#include "internal/TipHeights.h"

#include "path/ContourIntersections.h"
#include "../ToolpathError.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace fbvh {

namespace {

void markLast(std::vector<glm::vec4> &out)
{
    if (!out.empty())
        out.back().w = 1.0f;
}

} // namespace

// Emits a, raised to the level if it lies below, and the crossing point if there is one. b is
// never emitted, so chained segments don't repeat their joints and the final point has to come
// from the caller.
void FBVH::clipSegmentToLevel(const glm::vec3 &a, const glm::vec3 &b, float level,
                              std::vector<glm::vec4> &out) const
{
    out.emplace_back(a.x, a.y, std::max(a.z, level), 0.0f);
    const bool aAbove = a.z > level, aBelow = a.z < level;
    const bool bAbove = b.z > level, bBelow = b.z < level;
    // Both ends must lie strictly on opposite sides, which keeps the divisor away from 0 and adds
    // no second point when an end is on the level. Heights 2 and -2 with level 0 give t = 0.5.
    if ((aAbove && bBelow) || (aBelow && bAbove)) {
        const float t = (level - a.z) / (b.z - a.z);
        out.emplace_back(a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z),
                         0.0f);
    }
}

std::vector<glm::vec4> &FBVH::boundedScanPasses(std::vector<glm::vec4> &out,
                                                const HeightGrid &tipGrid,
                                                FlaggedContour contour,
                                                std::int32_t scanDirection, bool finishOnly) const
{
    out.clear();
    // Written as negated comparisons so that NaN is refused too.
    if (!(cellSize > 0.0f) || !(stepOver > 0.0f) || !std::isfinite(stepOver / cellSize))
        throw ToolpathArgumentError("scan passes need a positive cell size and step-over");
    if (!finishOnly)
        requireStepDown();
    const bool alongRows = scanDirection == 0;
    const int lineCount = alongRows ? tipGrid.height() : tipGrid.width();
    const int cellCount = alongRows ? tipGrid.width() : tipGrid.height();
    const auto cellOf = [&](int line, int k) {
        return alongRows ? tipGrid.cellAt(k, line) : tipGrid.cellAt(line, k);
    };
    const auto running = [alongRows](const glm::dvec2 &p) { return alongRows ? p.x : p.y; };

    ScanCrossings crossings;
    ScanEdges edges;
    ScanSegmentMap segments;
    for (int line = 0; line < lineCount && cellCount > 0;) {
        const glm::vec3 first = cellOf(line, 0), last = cellOf(line, cellCount - 1);
        std::vector<glm::dvec2> points;
        std::vector<std::int32_t> onEdges;
        toolpath::intersectSegmentEdges(contour, first.x, first.y, last.x, last.y, points,
                                        onEdges);
        // Crossings are taken in pairs, entry then exit. An odd count can't be paired, so such a
        // line gives no pieces.
        if (!points.empty() && points.size() % 2 == 0) {
            std::vector<ScanSegment> pieces;
            for (std::size_t k = 0; k + 1 < points.size(); k += 2) {
                const glm::dvec2 a = points[k], b = points[k + 1];
                ScanSegment piece;
                bool closed = false;
                float h = 0.0f;
                glm::vec3 previous(0.0f);
                for (int i = 0; i < cellCount; ++i) {
                    const glm::vec3 cell = cellOf(line, i);
                    const double c = alongRows ? cell.x : cell.y;
                    if (c < running(a)) {
                        previous = cell;
                        continue;
                    }
                    // The first cell at or past the exit closes the piece. Unless it sits exactly
                    // on the exit, the point is placed at the crossing but takes this cell's
                    // height.
                    if (c >= running(b)) {
                        piece.push_back(c == running(b) ? cell
                                                        : glm::vec3(float(b.x), float(b.y), cell.z));
                        closed = true;
                        break;
                    }
                    if (piece.empty()) {
                        piece.push_back(c == running(a) ? cell
                                                        : glm::vec3(float(a.x), float(a.y), cell.z));
                        h = cell.z;
                    } else if (std::abs(h - cell.z) > 0.01f) {
                        // Keeps the end of the level stretch as well as the new height, so the
                        // step stays between neighbouring cells: heights 5, 5, 5, 3 keep the
                        // first, third and fourth.
                        piece.push_back(previous);
                        piece.push_back(cell);
                        h = cell.z;
                    }
                    previous = cell;
                }
                if (closed && !piece.empty())
                    pieces.push_back(std::move(piece));
            }
            crossings.push_back(points);
            edges.push_back(onEdges);
            // Keys start at 1 because crossings has already grown. Skipped lines take no number,
            // so key n belongs to crossings[n - 1] and edges[n - 1].
            segments[std::int32_t(crossings.size())] = std::move(pieces);
        }
        const int next = int(stepOver / cellSize + float(line));
        if (next <= line)
            throw ToolpathArgumentError("step-over is too small for the cell size");
        line = next;
    }

    const TipHeights tips(tipGrid, cellSize);
    std::vector<std::vector<glm::vec3>> passes;
    for (const auto &pass :
         linkScanSegments(contour, crossings, edges, segments, scanDirection))
        passes.push_back(keepAboveTips(pass, tips, cellSize));
    // Taken after keepAboveTips, so the levels and the finishing height follow the adjusted points
    // rather than the raw grid.
    Box3 box;
    for (const auto &pass : passes)
        for (const glm::vec3 &p : pass)
            box.expandByPoint(p);
    if (box.isEmpty())
        return out; // no line crosses the boundary: nothing to cut

    // The contour at one height, passed through the same keepAboveTips as the passes. All its
    // points have w 0; whoever appends it must mark the end.
    const auto outline = [&](float level) {
        std::vector<glm::vec4> points;
        std::vector<glm::vec3> around;
        for (const glm::dvec2 &p : contour.points)
            around.emplace_back(float(p.x), float(p.y), level);
        for (const glm::vec3 &p : keepAboveTips(around, tips, cellSize))
            points.emplace_back(p, 0.0f);
        return points;
    };

    if (finishOnly) {
        for (const auto &pass : passes) {
            std::vector<glm::vec4> points;
            for (const glm::vec3 &p : pass)
                points.emplace_back(p, 0.0f);
            appendPiece(out, std::move(points), false, box.min.z);
        }
        if (outlinePass && !contour.points.empty()) {
            const std::vector<glm::vec4> around = outline(box.min.z);
            out.insert(out.end(), around.begin(), around.end());
            markLast(out);
        }
        return out;
    }

    forEachLevel(box, [&](float level) {
        for (const auto &pass : passes)
            if (!pass.empty())
                appendPiece(out, thinLevelPoints(clipPolylineToLevel(pass, level), scanDirection),
                            false, level);
        if (outlinePass && !contour.points.empty())
            appendPiece(out, outline(level), false, level);
    });
    return out;
}

// Drops points inside level, straight stretches and keeps the first, the last and both sides of
// each change.
std::vector<glm::vec4> FBVH::thinLevelPoints(const std::vector<glm::vec4> &points,
                                             std::int32_t scanDirection) const
{
    std::vector<glm::vec4> kept;
    if (points.empty())
        return kept;
    kept.push_back(points[0]);
    float h = points[0].z;
    for (std::size_t j = 1; j < points.size(); ++j) {
        const glm::vec4 &q = points[j];
        // Compared with the last height recorded in h, not with the neighbour, so a slow slope
        // still counts: from 0, steps of 0.004 are noticed at 0.012.
        if (std::abs(h - q.z) > 0.01f) {
            kept.push_back(points[j - 1]);
            kept.push_back(q);
            h = q.z;
        } else if (j + 1 == points.size()) {
            kept.push_back(q);
        } else {
            const glm::vec4 &last = kept.back();
            // A change in the coordinate across the scan means the path leaves its line, so both
            // ends of that move stay even at equal height. Directions other than 0 and 1 keep
            // every move.
            const bool differs = scanDirection == 0   ? q.y != last.y
                                 : scanDirection == 1 ? q.x != last.x
                                                      : true;
            if (differs) {
                kept.push_back(points[j - 1]);
                kept.push_back(q);
                h = q.z;
            }
        }
    }
    return kept;
}

} // namespace fbvh
