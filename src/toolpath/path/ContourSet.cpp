/*
 * Turns a point path and the arcs fitted to it into preview moves and G-code lines. Without arcs,
 * emitGCode builds the moves first and gcodeMoveLines derives the lines from them. With arcs the
 * two are built side by side, because the preview shows an arc as points one degree apart while
 * the writer takes it as one arc.
 */
#include "ContourSet.h"

#include <algorithm>
#include <cmath>

namespace toolpath {

using gcode::CutHeights;
using gcode::FittedArc;
using gcode::GCodeLineWriter;

namespace {

constexpr double kFullTurn = 6.283185306;
// This is kFullTurn / 360, so 360 steps make one turn.
constexpr double kOneDegree = 0.017453292516666667;

PathMove moveAt(const glm::dvec2 &p, double z, std::int32_t kind)
{
    PathMove m;
    m.x = p.x;
    m.y = p.y;
    m.z = z;
    m.kind = kind;
    return m;
}

} // namespace

std::vector<std::string> gcodeMoveLines(const std::vector<PathMove> &moves,
                                        const CutHeights &heights)
{
    GCodeLineWriter writer(heights);
    // The writer is told which move is the first and which the last; a single move is both.
    for (std::size_t i = 0; i < moves.size(); ++i)
        writer.appendMove(moves[i], i == 0, i + 1 == moves.size());
    return writer.lines();
}

std::vector<glm::dvec2> arcPreviewPoints(const FittedArc &arc)
{
    std::vector<glm::dvec2> out;
    const double r = arc.radius;
    double a0 = arc.startAngle;
    double a1 = arc.endAngle;
    if (arc.counterClockwise) {
        // An arc passing angle zero has its end raised by one turn so that the walk can count
        // upwards: from 6.2 to 0.1 it runs to about 6.383 and gives 11 points. Equal angles give
        // none.
        if (a1 < a0)
            a1 += kFullTurn;
        for (double angle = a0; angle < a1; angle += kOneDegree)
            out.emplace_back(std::cos(angle) * r + arc.centerX, std::sin(angle) * r + arc.centerY);
        return out;
    }
    // The clockwise walk runs in float, as the preview always has.
    float angle = static_cast<float>(a1 > a0 ? a0 + kFullTurn : a0);
    while (a1 < angle) {
        out.emplace_back(double(std::cos(angle)) * r + arc.centerX,
                         double(std::sin(angle)) * r + arc.centerY);
        angle = static_cast<float>(angle - kOneDegree);
    }
    return out;
}

void ContourSet::emitGCode(const std::vector<glm::dvec2> &p, const CutHeights &heights)
{
    moves.clear();
    const std::size_t n = p.size();
    if (arcRanges.empty()) {
        if (n == 0)
            return;
        // Four points give eight moves: two rapids over and down to the first point, a cut to each
        // of the four, a cut back to the first and a rapid up.
        moves.push_back(moveAt(p[0], heights.travelHeight, kTravelMoveKind));
        moves.push_back(moveAt(p[0], heights.cutHeight, kTravelMoveKind));
        for (const glm::dvec2 &q : p)
            moves.push_back(moveAt(q, heights.cutHeight, kCutMoveKind));
        moves.push_back(moveAt(p[0], heights.cutHeight, kCutMoveKind));
        moves.push_back(moveAt(p[0], heights.travelHeight, kTravelMoveKind));
        gcodeLines = gcodeMoveLines(moves, heights);
        return;
    }
    if (n == 0)
        return;
    GCodeLineWriter writer(heights);
    writer.rapidTo(p[0].x, p[0].y, heights.travelHeight);
    writer.feedTo(p[0].x, p[0].y, heights.cutHeight); // the plunge is a cut
    moves.push_back(moveAt(p[0], heights.travelHeight, kTravelMoveKind));
    moves.push_back(moveAt(p[0], heights.cutHeight, kTravelMoveKind));
    std::size_t next = 1;
    const std::size_t arcCount = std::min(arcs.size(), arcRanges.size());
    for (std::size_t k = 0; k < arcCount; ++k) {
        // A range starting past the end of the path is cut to n, which keeps the reads of p below
        // within bounds.
        const std::size_t first = std::min<std::size_t>(arcRanges[k].first, n);
        for (std::size_t j = next; j < first; ++j) {
            moves.push_back(moveAt(p[j], heights.cutHeight, kCutMoveKind));
            writer.lineTo(p[j].x, p[j].y);
        }
        for (const glm::dvec2 &q : arcPreviewPoints(arcs[k]))
            moves.push_back(moveAt(q, heights.cutHeight, kCutMoveKind));
        writer.appendArc(arcs[k]);
        next = arcRanges[k].second;
    }
    // next is the last point of the last arc, which arcPreviewPoints leaves out. With points 0 to
    // 9 and one range (3, 7), the preview gets 7, 8 and 9 here, but the writer only 8 and 9, since
    // the arc already ends at 7.
    for (std::size_t i = next; i < n; ++i) {
        moves.push_back(moveAt(p[i], heights.cutHeight, kCutMoveKind));
        if (i != next)
            writer.lineTo(p[i].x, p[i].y);
    }
    writer.rapidTo(p[n - 1].x, p[n - 1].y, heights.travelHeight);
    gcodeLines = writer.lines();
}

} // namespace toolpath
