/*
 * Gives the tests slow but direct answers to compare toolpath output with: containment by counting
 * the contours around a point, and distance by trying every edge. Closed contours and open
 * polylines share one distance search, which differs only in whether the last point is joined to
 * the first. Outlines come from text fixtures or are generated as squares and circles, with the
 * closing point left implicit in the generated ones.
 */
#include "RegionOracle.h"

#include <support/TestData.h>

#include <geometry/Clipper.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

namespace toolpathtest {

namespace {

double segmentDistance(const glm::dvec2 &p, const glm::dvec2 &a, const glm::dvec2 &b)
{
    const glm::dvec2 e = b - a;
    const double ee = glm::dot(e, e);
    // Clamping keeps the nearest point within the segment. When a and b coincide, t = 0 gives the
    // distance to a and avoids 0 / 0.
    const double t = ee > 0.0 ? std::clamp(glm::dot(p - a, e) / ee, 0.0, 1.0) : 0.0;
    return glm::distance(p, a + t * e);
}

double distanceTo(const glm::dvec2 &point, const Polylines &lines, bool closed)
{
    // Stays infinite when no line has a point.
    double best = std::numeric_limits<double>::infinity();
    for (const Polyline &c : lines) {
        const std::size_t n = c.size();
        // Written as i + 1 < n because n is unsigned: n - 1 would wrap round for an empty line.
        for (std::size_t i = 0; i + 1 < n; ++i)
            best = std::min(best, segmentDistance(point, c[i], c[i + 1]));
        if (closed && n > 1)
            best = std::min(best, segmentDistance(point, c[n - 1], c[0]));
        // A single point has no edge, so it is measured by itself.
        if (n == 1)
            best = std::min(best, glm::distance(point, c[0]));
    }
    return best;
}

} // namespace

Polylines loadOutlines(const std::string &name)
{
    const std::string path =
        fenrik::test::testDataPath(QString::fromStdString("toolpath/" + name)).toStdString();
    std::ifstream in(path);
    Polylines out;
    std::string line;
    // A file that cannot be opened yields no lines and so an empty result, which is why a caller
    // has to check the number of contours.
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream words(line);
        std::string pair;
        Polyline contour;
        while (words >> pair) {
            // Words are split at white space, so a pair must be written without a space around its
            // comma.
            const std::size_t comma = pair.find(',');
            contour.emplace_back(std::stod(pair.substr(0, comma)),
                                 std::stod(pair.substr(comma + 1)));
        }
        out.push_back(std::move(contour));
    }
    return out;
}

bool insideRegion(const glm::dvec2 &point, const Polylines &contours)
{
    bool inside = false;
    for (const Polyline &c : contours) {
        Clip::PathD path;
        for (const glm::dvec2 &q : c)
            path.push_back({q.x, q.y});
        const auto r = Clip::PointInPolygon({point.x, point.y}, path);
        // An edge belongs to the region whichever contour it is part of, a hole included, so the
        // remaining contours need not be counted.
        if (r == Clip::PointInPolygonResult::IsOn)
            return true;
        // Each contour around the point flips the answer: a point in a hole has two around it and
        // is outside, one on an island in that hole has three and is inside.
        if (r == Clip::PointInPolygonResult::IsInside)
            inside = !inside;
    }
    return inside;
}

double distanceToContours(const glm::dvec2 &point, const Polylines &contours)
{
    return distanceTo(point, contours, true);
}

double distanceToPolylines(const glm::dvec2 &point, const Polylines &polylines)
{
    return distanceTo(point, polylines, false);
}

Polyline squareRing(double x, double y, double side)
{
    return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
}

Polyline circleRing(double cx, double cy, double radius, int segments)
{
    Polyline out;
    for (int i = 0; i < segments; ++i) {
        const double a = 2.0 * M_PI * i / segments;
        out.emplace_back(cx + radius * std::cos(a), cy + radius * std::sin(a));
    }
    return out;
}

} // namespace toolpathtest
