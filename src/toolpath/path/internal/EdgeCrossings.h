#pragma once

// The crossing rule shared by the segment crossings and the fill line sweep, so that a fill
// line and the same segment asked of the contour give the same crossings.

#include "../PathHelper.h"

#include <glm/vec2.hpp>

#include <cstdint>
#include <vector>

namespace toolpath::crossing_detail {

struct ContourEdge
{
    glm::dvec2 a;
    glm::dvec2 b;
    std::int32_t index = 0;
};

// The edges of the contour, in order: i -> i + 1 except where an unflagged point steps into a
// flagged one (a join between pieces). With closePieces, each piece whose last point differs
// from its first also gets the closing edge back to it, indexed by its last point.
void contourEdges(const polygon &contour, bool closePieces, std::vector<ContourEdge> &edges);

struct EdgeCrossing
{
    double distance = 0.0; // from the segment's start
    glm::dvec2 point{0.0};
    std::int32_t edge = 0;
};

// The crossing of the edge with the segment from start along direction (length its
// length), under the half-open rule: a vertex on the line counts as lying right of it.
bool crossEdge(const glm::dvec2 &start, const glm::dvec2 &direction, double length,
               const ContourEdge &edge, EdgeCrossing &crossing);

// Sorts the crossings along the segment (ties by edge index) and cancels pairs closer than
// 1e-6, which keeps the parity of the count.
void orderAndCancelPairs(std::vector<EdgeCrossing> &crossings);

} // namespace toolpath::crossing_detail
