/*
 * Turns path moves and fitted arcs into G-code lines, collected in order in m_lines. appendMove
 * chooses rapids and feeds from the kind of a move and of the one before it, so a list must be
 * passed in order, with isFirst on its first move. The line methods record the position they
 * wrote, and appendArc compares it with the arc's start. insertCutStartMoves works on a whole move
 * list and touches no writer.
 */
#include "GCodeLineWriter.h"

#include "Format.h"
#include "GcodeNumbers.h"

#include <cmath>

namespace gcode {

namespace {

const char *const kRapidLine = "G0 X{0} Y{1} Z{2}";
const char *const kFeedLine = "G1 X{0} Y{1} Z{2}";
const char *const kLineXY = "G1 X{0} Y{1}";
const char *const kArcLine = "{0} X{1} Y{2} I{3} J{4}";

} // namespace

void GCodeLineWriter::rapidTo(double x, double y, double z)
{
    m_lines.push_back(Format::format(kRapidLine, gcodeNumber(x), gcodeNumber(y), gcodeNumber(z)));
    m_lastX = x;
    m_lastY = y;
    m_lastZ = z;
}

void GCodeLineWriter::feedTo(double x, double y, double z)
{
    m_lines.push_back(Format::format(kFeedLine, gcodeNumber(x), gcodeNumber(y), gcodeNumber(z)));
    m_lastX = x;
    m_lastY = y;
    m_lastZ = z;
}

// The line carries no Z, so m_lastZ keeps its value.
void GCodeLineWriter::lineTo(double x, double y)
{
    m_lines.push_back(Format::format(kLineXY, gcodeNumber(x), gcodeNumber(y)));
    m_lastX = x;
    m_lastY = y;
}

void GCodeLineWriter::appendArc(const FittedArc &arc)
{
    // The comparison is exact: any difference, however small, gets a joining line.
    if (m_lastX != arc.startX || m_lastY != arc.startY)
        lineTo(arc.startX, arc.startY);
    const double i = arc.centerX - arc.startX;
    const double j = arc.centerY - arc.startY;
    m_lines.push_back(Format::format(kArcLine, std::string(arc.counterClockwise ? "G3" : "G2"),
                                     gcodeNumber(arc.endX), gcodeNumber(arc.endY), gcodeNumber(i),
                                     gcodeNumber(j)));
    m_lastX = arc.endX;
    m_lastY = arc.endY;
}

void GCodeLineWriter::appendMove(const PathMove &m, bool isFirst, bool isLast)
{
    const double travel = m_heights.travelHeight;
    if (isFirst) {
        rapidTo(m.x, m.y, travel);
        if (m.kind == kRampStartMoveKind)
            rapidTo(m.x, m.y, m.z);
        m_lastMove = m;
        return;
    }
    // This is a reference, so m_lastMove may be overwritten only after the branches below are
    // done.
    const PathMove &last = m_lastMove;
    // After a travel move at (0, 0), a cut to (5, 0, -1) writes "G1 X0 Y0 Z-1" and then "G1 X5 Y0
    // Z-1"; a cut after a cut writes only its own line.
    if (m.kind == kCutMoveKind) {
        // After a ramp start the tool already stands there at its height: the ramp's feeds
        // take it down, a plunge would not.
        if (last.kind != kCutMoveKind && last.kind != kRampStartMoveKind)
            feedTo(last.x, last.y, m.z); // plunge at the old position
        feedTo(m.x, m.y, m.z);
    } else if (m.kind == kRampStartMoveKind) {
        // A ramp starts above the cut it leads into: over at the travel height, then down in
        // the air to its own height.
        if (last.kind != kTravelMoveKind)
            rapidTo(last.x, last.y, travel);
        rapidTo(m.x, m.y, travel);
        rapidTo(m.x, m.y, m.z);
    } else if (m.kind == kTravelMoveKind) {
        if (last.kind == kTravelMoveKind) {
            // Consecutive travel moves collapse into one line.
            if (!m_lines.empty())
                m_lines.pop_back();
        } else {
            rapidTo(last.x, last.y, travel); // retract at the old position
        }
        rapidTo(m.x, m.y, travel);
    }
    if (isLast)
        rapidTo(m.x, m.y, travel);
    m_lastMove = m;
}

void insertCutStartMoves(std::vector<PathMove> &moves)
{
    if (moves.size() < 2)
        return;
    std::vector<PathMove> out;
    out.reserve(moves.size() * 2);
    for (std::size_t i = 0; i < moves.size(); ++i) {
        out.push_back(moves[i]);
        if (i + 1 >= moves.size())
            continue;
        const PathMove &a = moves[i];
        const PathMove &b = moves[i + 1];
        const bool differs = std::abs(a.x - b.x) > 1e-12 || std::abs(a.y - b.y) > 1e-12 ||
                             std::abs(a.z - b.z) > 1e-9;
        // The i == 0 case doubles a cut that opens the list: appendMove only takes a first cut to
        // the travel height, and the copy then feeds down to its z. Without a difference in
        // position the copy would add a cut of no length.
        if (b.kind == kCutMoveKind && (i == 0 || a.kind != kCutMoveKind) && differs) {
            PathMove start = a;
            start.kind = kCutMoveKind;
            start.auxFlag = 0;
            start.auxValue = 0;
            out.push_back(start);
        }
    }
    moves = std::move(out);
}

} // namespace gcode
