#pragma once

#include <glm/vec3.hpp>

#include <string>
#include <vector>

// A small G-code interpreter of its own for the writer tests: absolute millimetres, G0 to G3
// with X Y Z A C I J F S, modal motion, feed and power. It records every move and the faults a
// machine would reject.
namespace gcodetest {

enum class Motion { Rapid, Feed, ArcCw, ArcCcw };

struct Move
{
    Motion motion = Motion::Rapid;
    glm::dvec3 from{0.0};
    glm::dvec3 to{0.0};
    glm::dvec3 centre{0.0}; // arcs: z unused
    double a = 0.0;         // rotary axis after the move
    double c = 0.0;         // knife axis after the move
    double feed = 0.0;
    double power = 0.0;
    int line = 0;

    bool cuts() const { return motion != Motion::Rapid; }
    bool burns() const { return cuts() && power > 0.0; }
    // Point at t in [0, 1] along the move; arcs interpolate z with the angle.
    glm::dvec3 at(double t) const;
    double arcStartRadius() const;
    double arcEndRadius() const;
    double length() const;
    // Shortest distance from p to the move's path.
    double distanceTo(glm::dvec3 p) const;
};

struct Program
{
    std::vector<Move> moves;
    std::vector<std::string> faults; // malformed lines, feed moves without a feed in force
};

Program interpret(const std::string &text, glm::dvec3 start = glm::dvec3(0.0));

std::vector<std::string> splitLines(const std::string &text);

} // namespace gcodetest
