#pragma once

// Programs of drilling cycles and homing, for holding our readers against a controller's own
// reading (rs274, Rs274Reader.h): the moves that go somewhere, where each ends and whether it
// feeds.

#include "Rs274Reader.h"

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include <sstream>
#include <string>
#include <vector>

namespace gcodetest {

struct ControllerProgram
{
    const char *name;
    // Ends with M2, which rs274 wants.
    const char *text;
    // G28 or G30 on a line: a home leg.
    bool homes = false;
};

inline constexpr ControllerProgram kControllerPrograms[] = {
    {"G81 back to the initial level, then to R",
     "G21 G90 G17\nG0 Z10\nG0 X5 Y5\nG98 G81 X10 Y10 Z-3 R2 F100\nX20\nG99 X30\nG80\n"
     "G0 Z10\nM2\n"},
    {"G81 below the R plane climbs to it first",
     "G21 G90\nG0 X0 Y0 Z0.5\nG99 G81 X10 Y0 Z-2 R1 F100\nY10\nG80\nG0 Z5\nM2\n"},
    {"G81 incremental repeats",
     "G21 G90\nG0 Z5\nG91 G99 G81 X5 Z-3 R-1 L3 F100\nG90 G80\nG0 Z5\nM2\n"},
    {"G83 and G73 pecks",
     "G21 G90\nG0 Z5\nG99 G83 X40 Y10 Z-3 R1 Q1 F100\nG73 X50 Z-2 R1 Q0.8\nG80\nM2\n"},
    {"G28 G91 Z0 retracts before the next cut",
     "G21 G90\nG0 X10 Y10 Z5\nG1 Z-1 F100\nG1 X20\nG28 G91 Z0\nG90\nG1 X30 F100\nG0 Z5\n"
     "M2\n",
     true},
    {"G28 by a point", "G21 G90\nG0 X10 Y10 Z5\nG1 Z-1 F100\nG28 X15 Z2\nG1 Y20 F100\nM2\n",
     true},
};

struct ControllerStep
{
    bool feed = false;
    glm::dvec3 to{0.0};
};

// rs274's motions that go somewhere, from (0, 0, 0); home at the machine's zero, as our readers
// know no other.
inline std::vector<ControllerStep> controllerSteps(const rs274::Reading &reading)
{
    std::vector<ControllerStep> steps;
    glm::dvec3 at(0.0);
    for (const rs274::Motion &m : reading.moves) {
        if (glm::length(m.to - at) > 1e-9)
            steps.push_back({m.kind != rs274::Kind::Traverse, m.to});
        at = m.to;
    }
    return steps;
}

// Steps that go somewhere, consecutive feeds or rapids along one line taken as one.
inline std::vector<ControllerStep> joined(const std::vector<ControllerStep> &steps)
{
    std::vector<ControllerStep> out;
    glm::dvec3 at(0.0);
    for (const ControllerStep &s : steps) {
        if (glm::length(s.to - at) <= 1e-9)
            continue;
        if (!out.empty() && out.back().feed == s.feed) {
            const glm::dvec3 from = out.size() > 1 ? out[out.size() - 2].to : glm::dvec3(0.0);
            const glm::dvec3 a = out.back().to - from, b = s.to - out.back().to;
            if (glm::length(glm::cross(a, b)) <= 1e-9 * glm::length(a) * glm::length(b) &&
                glm::dot(a, b) > 0.0) {
                out.back().to = s.to;
                at = s.to;
                continue;
            }
        }
        out.push_back(s);
        at = s.to;
    }
    return out;
}

inline bool sameSteps(const std::vector<ControllerStep> &a, const std::vector<ControllerStep> &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].feed != b[i].feed || glm::length(a[i].to - b[i].to) > 1e-4)
            return false;
    return true;
}

inline std::string described(const std::vector<ControllerStep> &steps)
{
    std::ostringstream out;
    for (const ControllerStep &s : steps)
        out << (s.feed ? "feed " : "rapid ") << s.to.x << ' ' << s.to.y << ' ' << s.to.z << '\n';
    return out.str();
}

} // namespace gcodetest
