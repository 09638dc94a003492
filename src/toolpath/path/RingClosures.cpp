/*
 * Prepares offset rings for output and tests points against polygons. Rings become lists of point
 * pairs, each pair one segment, so ringMapToPolygons can put several rings into one contour
 * without a pair that joins them. orderRings changes a map in place, and pointInPolygon settles
 * the boundary through pointOnSegment before it counts crossings.
 */
#include "RingClosures.h"

#include "FilledRegions.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>

namespace toolpath {

namespace {

constexpr double kCoincidentSquared = 1e-16;
constexpr double kOnEdge = 1e-8;

} // namespace

Polyline ringToSegmentPairs(const Polyline &path)
{
    Polyline out;
    if (path.size() < 2)
        return out;
    out.reserve(2 * path.size());
    // Points A, B, C come out as the pairs A B, B C, C C.
    out.push_back(path.front());
    for (std::size_t i = 1; i < path.size(); ++i) {
        out.push_back(path[i]);
        out.push_back(path[i]);
    }
    out.push_back(path.back());
    return out;
}

Polyline closedRingToSegmentPairs(const Polyline &path)
{
    Polyline pairs = ringToSegmentPairs(path);
    if (!pairs.empty()) {
        // Copies rather than references, because the push_back calls can reallocate pairs.
        const glm::dvec2 last = pairs.back();
        const glm::dvec2 first = pairs.front();
        pairs.push_back(last);
        pairs.push_back(first);
    }
    return pairs;
}

void orderRings(RingMap &rings, int orderMode, bool direction)
{
    const bool reversePoints = (!direction && orderMode == 0) || (direction && orderMode == 1);
    const bool reverseOrder = orderMode == 0;
    // Rings only change places within their own entry; the order of the keys is untouched.
    for (auto &entry : rings) {
        Polylines &list = entry.second;
        if (reversePoints)
            for (Polyline &ring : list)
                std::reverse(ring.begin(), ring.end());
        if (reverseOrder)
            std::reverse(list.begin(), list.end());
    }
}

std::vector<polygon> ringMapToPolygons(const RingMap &rings, std::vector<polygon> *innermost)
{
    if (innermost) {
        // Cleared before the emptiness test, so an empty map leaves no stale rings in the caller's
        // vector.
        innermost->clear();
        if (!rings.empty()) {
            for (const Polyline &ring : rings.rbegin()->second) {
                if (ring.size() < 3)
                    continue;
                Polyline closed = ring;
                // The comparison is exact: a last point that differs from the first in the final
                // digit still gets a closing point. The size test above counts a repeated start,
                // so A, B, A passes as three points.
                if (!(closed.back().x == closed.front().x && closed.back().y == closed.front().y))
                    closed.push_back(closed.front());
                innermost->emplace_back(closed);
            }
        }
    }
    std::vector<polygon> out;
    out.reserve(rings.size());
    for (const auto &entry : rings) {
        std::vector<glm::dvec2> points;
        for (const Polyline &ring : entry.second) {
            const Polyline pairs = closedRingToSegmentPairs(ring);
            points.insert(points.end(), pairs.begin(), pairs.end());
        }
        // An entry whose rings all have fewer than two points adds no contour, so a position in
        // the result need not match a position in the map.
        if (!points.empty())
            out.emplace_back(points);
    }
    return out;
}

namespace closures {

bool pointOnSegment(const glm::dvec2 &point, const glm::dvec2 &a, const glm::dvec2 &b)
{
    const glm::dvec2 e = b - a;
    const glm::dvec2 w = point - a;
    const double ee = glm::dot(e, e);
    // A near-zero edge has no usable direction, so the point is compared with a by squared
    // distance; 1e-16 is 1e-8 squared.
    if (ee <= kCoincidentSquared)
        return glm::dot(w, w) <= kCoincidentSquared;
    const double along = glm::dot(e, w);
    // The cross product is the distance from the line times the edge length, so on an edge 100
    // long the limit corresponds to a distance of 1e-10.
    return std::fabs(e.x * w.y - e.y * w.x) <= kOnEdge && along >= -kOnEdge &&
           along <= ee + kOnEdge;
}

bool pointInPolygon(const glm::dvec2 &point, const std::vector<glm::dvec2> &polygon)
{
    const std::size_t n = polygon.size();
    if (n < 3)
        return false;
    // Each edge crossed to the right of the point flips this. A vertex level with the point counts
    // as lying below it for both of its edges, so an outline passing through that height there is
    // counted once, not twice.
    bool inside = false;
    for (std::size_t i = 0; i < n; ++i) {
        // Edge 0 runs from the last point to the first, so the polygon need not repeat its start.
        const glm::dvec2 &a = polygon[i == 0 ? n - 1 : i - 1];
        const glm::dvec2 &b = polygon[i];
        if (pointOnSegment(point, a, b))
            return true;
        // The two sides differ, so a.y != b.y and the division is safe.
        if ((point.y < b.y) != (point.y < a.y) &&
            point.x < (a.x - b.x) * (point.y - b.y) / (a.y - b.y) + b.x)
            inside = !inside;
    }
    return inside;
}

} // namespace closures

} // namespace toolpath
