#pragma once

#include "GcodeInterpreter.h"

#include <gcode/writer/ToolpathGeometry.h>
#include <toolpath/fitting/PathGenParams.h>

#include <glm/vec3.hpp>

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

// Hand-made toolpaths in the form the generators make them: segment pairs, one move kind per
// vertex, retract markers on segment ends.
namespace gcodetest {

// Move kinds of cutting and of travel moves.
inline constexpr toolpath::MoveKind kCut = toolpath::MoveKind::Cut;
inline constexpr toolpath::MoveKind kTravel = toolpath::MoveKind::Rapid;
// Machines start at their top; the tests start the tool well above the work.
inline const glm::dvec3 kHome(0.0, 0.0, 50.0);

struct TestPath : toolpath::Toolpath
{
    gcode::ToolpathGeometry geometry() const { return gcode::ToolpathGeometry(*this); }
};

class PathBuilder
{
public:
    explicit PathBuilder(glm::vec3 start) : m_at(start) {}
    PathBuilder &cut(glm::vec3 to, std::int32_t marker = 0);
    PathBuilder &travel(glm::vec3 to, std::int32_t marker = 0);
    TestPath build() const { return m_path; }

private:
    PathBuilder &segment(glm::vec3 to, toolpath::MoveKind kind, std::int32_t marker);
    glm::vec3 m_at;
    TestPath m_path;
};

// The segment pairs of a test path as a polyline: the first segment's start, then every
// segment's end, each with its segment's kind.
TestPath asPolyline(const TestPath &pairs);

// A square pocket in two layers with lifts between rings and a tab hop on the last ring; the
// tab top is -1 (tabHeight 1, endDepth 2).
TestPath pocketWithLiftsAndTabs();
// A height field in rows along X with slopes and vertical walls, rows joined by lifts.
TestPath reliefWithSlopesAndWalls();
// Three turns of a descending helix, radius 5, pitch 1.5, centre (30, 30).
TestPath threadHelix();
// A counter-clockwise then a clockwise half circle of radius 10 at z -1.
TestPath arcsBothWays();

// Milling parameters shared by the tests: tool 1 "Flat", safe 15, retract 5, step-down 1,
// feed 800, plunge 300, 12000 rpm, tab top -1.
toolpath::PathGenParams millingParams();

// Checks that the program follows the toolpath: every cutting vertex reached by a feed move,
// every feed move within tolerance of the source path (plunges never below it), every arc with
// equal end radii, every rapid clear of the cuts. Returns the faults found.
// Rows of '#' (dark), '+' (nearly white, still burning) and '.' (white) as RGBA pixels, line 0
// first.
std::vector<std::uint8_t> imagePixels(const std::vector<std::string> &rows);
// The (column, line) of every pixel that is not '.'.
std::set<std::pair<int, int>> darkPixels(const std::vector<std::string> &rows);
// The pixels that the program's burning moves cover whole, pixel (c, r) spanning
// corner + (c, -r) x pitch to corner + (c + 1, -r - 1) x pitch. offLine is set by a burning
// move that runs along neither axis.
std::set<std::pair<int, int>> burnedPixels(const Program &program, glm::vec3 corner, float pitch,
                                           int width, int height, bool &offLine);

std::vector<std::string> followFaults(const Program &program, const TestPath &path,
                                      double tolerance = 0.01);

} // namespace gcodetest
