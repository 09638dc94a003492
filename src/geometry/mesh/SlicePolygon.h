#pragma once

#include <glm/vec3.hpp>

#include <vector>

// One chained cut of a mesh with a horizontal plane. Every point has z = the
// plane height. A closed chain repeats its first point at the end; an open
// one (the mesh has a border or a gap there) does not, and is never closed
// by guessing.
struct SlicePolygon
{
    // Closed chains: not enclosed by the plane's other closed chains under
    // the even-odd rule. Open chains: their first point lies outside them.
    bool outer = false;
    // Point order seen from +z. Closed chains are turned so that outer ones
    // run counter-clockwise and holes clockwise; open chains keep their order
    // and report false.
    bool clockwise = false;
    std::vector<glm::vec3> points;

    bool isClosed() const { return points.size() >= 4 && points.front() == points.back(); }
};

// Decides outer and hole for every closed polygon of one plane (even-odd
// nesting among the closed ones, by x and y) and turns the point order to
// match; open chains get their outer flag from the closed ones only. A
// crossing is counted by the half-open rule, so a test ray through a vertex
// of another polygon counts that polygon once, and edges along the ray or of
// zero length never count. The edge search goes through a row index, so the
// work grows with the edges near each test point, not with all of them.
void classifyPlanePolygons(std::vector<SlicePolygon> &polygons);
