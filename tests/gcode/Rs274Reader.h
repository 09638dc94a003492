#pragma once

// LinuxCNC's stand-alone interpreter, rs274 (Debian package linuxcnc-uspace), as a reader of the
// programs we write: a machine controller's own reading, written by other people than ours. The
// tests that use it skip when it is not installed.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <QString>

#include <string>
#include <vector>

namespace gcodetest::rs274 {

enum class Kind { Traverse, Feed, Arc };

// One canonical motion: where it ends (mm, in the program's frame) and the tool in the spindle.
struct Motion
{
    Kind kind = Kind::Traverse;
    glm::dvec3 to{0.0};
    int tool = 0;
    double a = 0.0; // the A axis at the end, degrees
    // An arc's centre in the XY plane and its turns: positive counter-clockwise, negative
    // clockwise, 1 for less than a full circle.
    glm::dvec2 centre{0.0};
    int rotation = 0;
};

struct Reading
{
    bool ran = false;  // rs274 read the whole program without an error
    std::string error; // what it said when it did not
    std::vector<Motion> moves;
    int toolChanges = 0;
};

// The interpreter: $FENRIK_RS274 when set, else rs274 on the PATH; empty when there is none.
QString program();

// The program as rs274 runs it from (0, 0, 0), with tools 1 to 99 in its tool table and the
// G28 position at `home` (machine coordinates, mm).
Reading read(const std::string &text, const glm::dvec3 &home = {0.0, 0.0, 100.0});

} // namespace gcodetest::rs274
