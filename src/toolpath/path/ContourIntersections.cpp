/*
 * Finds where a straight segment crosses a contour's edges and gives the points in order along the
 * segment. Both public calls take one path: the contour is split into edges, crossEdge tests each
 * against the segment, and orderAndCancelPairs sorts the hits and drops pairs at one place. The
 * side rule and the cancelling depend on each other: a contour touching the line at a vertex gives
 * either no hit or two at the same distance, which then cancel.
 */
#include "ContourIntersections.h"

#include "internal/EdgeCrossings.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace toolpath {

namespace {

// Crossings closer than this along a segment are one place.
constexpr double kSamePlace = 1e-6;

double cross2(const glm::dvec2 &a, const glm::dvec2 &b)
{
    return a.x * b.y - a.y * b.x;
}

// Which side of the line through start along direction p lies on, and how far (scaled by
// the direction's length). Zero, on the line, counts with the negative side.
double sideOf(const glm::dvec2 &start, const glm::dvec2 &direction, const glm::dvec2 &p)
{
    return cross2(direction, p - start);
}

bool crossings(const polygon &contour, double x0, double y0, double x1, double y1,
               std::vector<crossing_detail::EdgeCrossing> &kept)
{
    using namespace crossing_detail;
    const glm::dvec2 start(x0, y0);
    const glm::dvec2 direction = glm::dvec2(x1, y1) - start;
    const double length = glm::length(direction);
    std::vector<ContourEdge> edges;
    contourEdges(contour, false, edges);
    kept.clear();
    EdgeCrossing crossing;
    for (const ContourEdge &edge : edges)
        if (crossEdge(start, direction, length, edge, crossing))
            kept.push_back(crossing);
    const bool found = !kept.empty();
    // Neighbours left after this are more than kSamePlace apart, so at most one crossing can lie
    // at the start and a single erase below is enough.
    orderAndCancelPairs(kept);
    // A crossing at the start is where the segment leaves from, not one it makes.
    if (!kept.empty() && kept.front().distance <= kSamePlace)
        kept.erase(kept.begin());
    return found;
}

// The kept crossings' points into points (emptied first) and, when given, their edges appended
// to edgeIndices.
bool intersect(const polygon &contour, double x0, double y0, double x1, double y1,
               std::vector<glm::dvec2> &points, std::vector<std::int32_t> *edgeIndices)
{
    points.clear();
    std::vector<crossing_detail::EdgeCrossing> kept;
    const bool found = crossings(contour, x0, y0, x1, y1, kept);
    for (const crossing_detail::EdgeCrossing &c : kept) {
        points.push_back(c.point);
        if (edgeIndices)
            edgeIndices->push_back(c.edge);
    }
    return found;
}

} // namespace

namespace crossing_detail {

void contourEdges(const polygon &contour, bool closePieces, std::vector<ContourEdge> &edges)
{
    const std::vector<glm::dvec2> &points = contour.points;
    // There may be fewer flags than points; a missing one reads as 0, so a contour without flags
    // is one piece.
    auto flag = [&](std::size_t i) {
        return i < contour.edgeFlags.size() ? contour.edgeFlags[i] : std::uint8_t(0);
    };
    const std::size_t n = points.size();
    std::size_t pieceStart = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // Flags 1 1 0 1 1 0 give the pieces 0-2 and 3-5: edges 0, 1, 3 and 4, and with closePieces
        // also edge 2 back to point 0 and edge 5 back to point 3.
        const bool pieceEnds = i + 1 == n || (flag(i) == 0 && flag(i + 1) != 0);
        if (!pieceEnds) {
            edges.push_back({points[i], points[i + 1], std::int32_t(i)});
            continue;
        }
        if (closePieces && points[i] != points[pieceStart])
            edges.push_back({points[i], points[pieceStart], std::int32_t(i)});
        pieceStart = i + 1;
    }
}

bool crossEdge(const glm::dvec2 &start, const glm::dvec2 &direction, double length,
               const ContourEdge &edge, EdgeCrossing &crossing)
{
    // For a segment from (0, 0) to (10, 0) and an edge from (4, -1) to (4, 3), fa is -10 and fb is
    // 30. The edge is cut at -10 / -40 = 0.25 of its length, at (4, 0), which is 0.4 along the
    // segment and so at distance 4.
    const double fa = sideOf(start, direction, edge.a);
    const double fb = sideOf(start, direction, edge.b);
    if ((fa > 0.0) == (fb > 0.0))
        return false; // also every edge along the line, and NaN
    glm::dvec2 point;
    // A vertex on the line is taken as it stands, so both edges meeting there give exactly the
    // same distance.
    if (fa == 0.0)
        point = edge.a;
    else if (fb == 0.0)
        point = edge.b;
    else
        point = edge.a + (fa / (fa - fb)) * (edge.b - edge.a);
    const double along = glm::dot(point - start, direction) / glm::dot(direction, direction);
    // The negated range also refuses a NaN, which would upset the ordering that the sort in
    // orderAndCancelPairs needs.
    if (!(along >= 0.0 && along <= 1.0))
        return false;
    crossing.distance = along * length;
    crossing.point = point;
    crossing.edge = edge.index;
    return true;
}

void orderAndCancelPairs(std::vector<EdgeCrossing> &crossings)
{
    std::sort(crossings.begin(), crossings.end(), [](const EdgeCrossing &a, const EdgeCrossing &b) {
        return a.distance < b.distance || (a.distance == b.distance && a.edge < b.edge);
    });
    std::size_t kept = 0;
    // The front of the vector serves as a stack: a crossing at the place of the last kept one
    // removes it instead of being added. Distances 2, 5, 5, 8 leave 2 and 8, while three at 5
    // leave one, so odd stays odd and even stays even.
    for (const EdgeCrossing &c : crossings) {
        if (kept > 0 && c.distance - crossings[kept - 1].distance <= kSamePlace)
            --kept;
        else
            crossings[kept++] = c;
    }
    crossings.resize(kept);
}

} // namespace crossing_detail

bool intersectSegment(const polygon &contour, double x0, double y0, double x1, double y1,
                      std::vector<glm::dvec2> &points)
{
    return intersect(contour, x0, y0, x1, y1, points, nullptr);
}

bool intersectSegmentEdges(const polygon &contour, double x0, double y0, double x1, double y1,
                           std::vector<glm::dvec2> &points, std::vector<std::int32_t> &edgeIndices)
{
    return intersect(contour, x0, y0, x1, y1, points, &edgeIndices);
}

} // namespace toolpath
