#pragma once

// The cutting points of a copper pocket against the board's loops, through Boost.Geometry.
// Built optimised: a real board's check walks tens of thousands of points over its edges.

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstddef>
#include <vector>

namespace controllertest::coppercuts {

struct Result
{
    std::size_t checked = 0;  // cutting points looked at
    std::size_t offBoard = 0; // of them outside the board
    std::size_t onCopper = 0; // of them in copper or nearer to it than the reach
    double nearest = 1e9;     // the least distance from one of them to a copper edge
};

// loops: the board outline (the largest by area) and the copper loops, each a closed ring.
// Every 31st of the cuts at the lowest height (within 0.01 mm) is checked: the rings' points
// lie micrometres apart.
Result check(const std::vector<std::vector<glm::dvec2>> &loops, const std::vector<glm::vec3> &cuts,
             double reach);

} // namespace controllertest::coppercuts
