/*
 * Turns loose polylines, triangle corners and rings into closed contour records, by way of the
 * clipper's union or a convex hull. Footprint corners are grouped into triangles, united and
 * cleaned, and the resulting outlines are closed and, on request, sorted by area. The routes that
 * build contours all end in contoursFromPolylines, which does the closing. Nothing is kept between
 * calls: each union uses a helper local to the call.
 */
#include "ContourRebuild.h"

#include "ClipperHelper.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Needs at least one point, since front() of an empty polyline is undefined; contoursFromPolylines
// tests for that first.
FlaggedContour closedContour(const Polyline &polyline)
{
    // Walking the edge pairs (p[i], p[i+1 mod n]) and dropping repeats leaves exactly the
    // points followed by the first once more, so the ring is built from that list directly.
    Polyline ring;
    ring.reserve(polyline.size() + 1);
    ring.insert(ring.end(), polyline.begin(), polyline.end());
    ring.push_back(polyline.front());
    return FlaggedContour(ring);
}

} // namespace

float contourArea(const FlaggedContour &contour)
{
    const std::vector<glm::dvec2> &p = contour.points;
    float sum = 0.0f;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const glm::dvec2 &a = p[i];
        // The modulo joins the last point to the first. If the ring already repeats its first
        // point, that extra edge has zero length and adds nothing.
        const glm::dvec2 &b = p[(i + 1) % p.size()];
        sum += static_cast<float>(a.x) * static_cast<float>(b.y) -
               static_cast<float>(b.x) * static_cast<float>(a.y);
    }
    return std::fabs(sum) * 0.5f;
}

void sortLargestFirst(std::vector<FlaggedContour> &contours)
{
    // Areas are computed once and sorted beside their indices, so the contours are moved only
    // after the order is settled.
    std::vector<std::pair<float, std::size_t>> order;
    order.reserve(contours.size());
    for (std::size_t i = 0; i < contours.size(); ++i)
        order.emplace_back(contourArea(contours[i]), i);
    std::sort(order.begin(), order.end(),
              [](const auto &a, const auto &b) { return a.first > b.first; });
    std::vector<FlaggedContour> sorted;
    sorted.reserve(contours.size());
    for (const auto &entry : order)
        sorted.push_back(std::move(contours[entry.second]));
    contours = std::move(sorted);
}

std::vector<FlaggedContour> contoursFromPolylines(const Polylines &polylines, bool sortByArea)
{
    std::vector<FlaggedContour> contours;
    contours.reserve(polylines.size());
    for (const Polyline &polyline : polylines) {
        if (!polyline.empty())
            contours.push_back(closedContour(polyline));
    }
    if (sortByArea)
        sortLargestFirst(contours);
    return contours;
}

std::vector<FlaggedContour> mergeRegionContours(const std::vector<FlaggedContour> &contours)
{
    Polylines rings;
    rings.reserve(contours.size());
    for (const FlaggedContour &contour : contours)
        rings.push_back(contour.points);
    const Utility::ClipperHelper helper;
    // Counting every ring as outer means a contour inside another is absorbed instead of cutting a
    // hole.
    const Polylines united = helper.unionRegions(rings, static_cast<int>(rings.size()));
    return contoursFromPolylines(united, false);
}

Polylines groupTriangles(const std::vector<glm::dvec2> &points)
{
    Polylines triangles;
    triangles.reserve(points.size() / 3);
    // Testing i + 2 keeps the last corner in range: 7 points give triangles at 0 and 3, and point
    // 6 is left out.
    for (std::size_t i = 0; i + 2 < points.size(); i += 3)
        triangles.push_back({points[i], points[i + 1], points[i + 2]});
    return triangles;
}

Polyline convexHullOfPoints(const std::vector<glm::dvec2> &points)
{
    Polyline sorted = points;
    std::sort(sorted.begin(), sorted.end(), [](const glm::dvec2 &a, const glm::dvec2 &b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    });
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    // Also guards the second pass below, whose start at rbegin() + 1 needs a point to step over.
    if (sorted.size() < 3)
        return sorted;
    const auto cross = [](const glm::dvec2 &o, const glm::dvec2 &a, const glm::dvec2 &b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    Polyline hull;
    hull.reserve(sorted.size() + 1);
    for (const glm::dvec2 &p : sorted) {
        // Popping at zero too removes points along a straight edge: for (0,0), (1,0), (2,0) the
        // cross product is 0 and (1,0) goes.
        while (hull.size() >= 2 && cross(hull[hull.size() - 2], hull.back(), p) <= 0.0)
            hull.pop_back();
        hull.push_back(p);
    }
    // Keeps the return pass from popping the rightmost point, where the first pass ended: with 3
    // points so far, popping needs at least 4.
    const std::size_t lower = hull.size() + 1;
    for (auto it = sorted.rbegin() + 1; it != sorted.rend(); ++it) {
        while (hull.size() >= lower && cross(hull[hull.size() - 2], hull.back(), *it) <= 0.0)
            hull.pop_back();
        hull.push_back(*it);
    }
    hull.pop_back(); // the first point again
    return hull;
}

std::vector<FlaggedContour> ringsToOutlineContours(const Polylines &rings, bool useHull,
                                                   bool sortByArea)
{
    if (rings.empty())
        return {};
    Polylines outlines;
    if (!useHull) {
        const Utility::ClipperHelper helper;
        outlines = helper.cleanRegions(helper.unionRegions(rings, static_cast<int>(rings.size())));
    }
    // Degenerate triangles unite to nothing; their hull still says where they are.
    if (outlines.empty()) {
        std::vector<glm::dvec2> corners;
        for (const Polyline &ring : rings)
            corners.insert(corners.end(), ring.begin(), ring.end());
        // If no ring has a point, the hull is an empty polyline, which contoursFromPolylines
        // skips, so the result is an empty list.
        outlines = {convexHullOfPoints(corners)};
    }
    return contoursFromPolylines(outlines, sortByArea);
}

std::vector<FlaggedContour> footprintToContours(const std::vector<glm::dvec2> &footprint,
                                                bool useHull, bool sortByArea)
{
    return ringsToOutlineContours(groupTriangles(footprint), useHull, sortByArea);
}
