#pragma once

#include "Box3.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <vector>

// A 2D contour record: its points without consecutive duplicates, one flag byte per point
// (0 when built from points), the box of its points at z 0 and whether the input came back
// to its start.
struct FlaggedContour
{
    std::vector<glm::dvec2> points;
    std::vector<std::uint8_t> edgeFlags;
    Box3 bounds;
    bool closed = false;

    FlaggedContour() = default;
    // Drops exact consecutive duplicates. Closed when the first and last input points lie
    // within 1e-4 of each other in x and in y, so a single point counts as closed.
    explicit FlaggedContour(const std::vector<glm::dvec2> &input);

    // all: bounds becomes the box of every point (z 0), empty for no points; otherwise it grows
    // by the last point only, after an append of one point. Coordinates are rounded to float.
    void updateBounds(bool all);

    // Appends points with one flag each: 1 for the first point when it starts a new stretch,
    // 0 otherwise. Bounds and the closed flag are left as they were.
    void appendPoints(const std::vector<glm::dvec2> &more, bool continuesPrevious);
};
