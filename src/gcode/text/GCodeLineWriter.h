#pragma once

// G-code lines of path moves and fitted contours: rapid, line and arc lines in the shared
// text forms, with numbers that never take an exponent (gcodeNumber).

#include "PathMove.h"

#include <string>
#include <vector>

namespace gcode {

// The heights a generator writes moves at: travel moves always at travelHeight, cuts start at
// cutHeight (a negated depth).
struct CutHeights
{
    double travelHeight = 1.0;
    double cutHeight = 0.0;
};

// A fitted arc of a contour: centre, radius, angles in radians, direction and end points.
struct FittedArc
{
    double centerX = 0.0;
    double centerY = 0.0;
    double radius = 0.0;
    double startAngle = 0.0;
    double endAngle = 0.0;
    bool counterClockwise = false;
    double startX = 0.0;
    double startY = 0.0;
    double endX = 0.0;
    double endY = 0.0;
};

// Collects lines for one conversion. Each writer keeps its own last position and last move,
// so writers on different threads or interleaved lists do not disturb each other.
class GCodeLineWriter
{
public:
    explicit GCodeLineWriter(CutHeights heights = {}) : m_heights(heights) {}

    // "G0 X Y Z".
    void rapidTo(double x, double y, double z);
    // "G1 X Y Z": a plunge or cut to a new depth at the feed rate, never a rapid.
    void feedTo(double x, double y, double z);
    // "G1 X Y".
    void lineTo(double x, double y);
    // A "G1" to the arc's start when the last position differs, then "G3"/"G2" with I and J.
    void appendArc(const FittedArc &arc);
    // The lines of move m of a list; isFirst starts a new list. A travel move runs at the
    // travel height; a ramp start is reached at the travel height and then straight down to
    // its own z, and the cuts after it start there.
    void appendMove(const PathMove &m, bool isFirst, bool isLast);

    const std::vector<std::string> &lines() const { return m_lines; }
    double lastX() const { return m_lastX; }
    double lastY() const { return m_lastY; }
    double lastZ() const { return m_lastZ; }

private:
    CutHeights m_heights;
    std::vector<std::string> m_lines;
    double m_lastX = 0.0;
    double m_lastY = 0.0;
    double m_lastZ = 0.0;
    PathMove m_lastMove;
};

// Makes every cut that follows a non-cut (or opens the list) start with a cutting move at the
// previous move's position.
void insertCutStartMoves(std::vector<PathMove> &moves);

} // namespace gcode
