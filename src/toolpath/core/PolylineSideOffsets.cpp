/*
 * Moves a float polyline sideways in double arithmetic, either as a nearly round loop scaled about
 * its centre or as an open path shifted along its normals. Both functions first reject non-finite
 * input through requireFinite, and return inputs too short to offset as they came. The round case
 * projects the points onto one circle; the open case gives every point an arriving and a leaving
 * direction, then places one mitered point or two squared ones.
 */
#include "PolylineSideOffsets.h"

#include "../ToolpathError.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <cstddef>

namespace toolpath {

namespace {

using Vec = glm::dvec2;

// The caller's name goes into the message so that the error tells which offset refused the input.
void requireFinite(const std::vector<glm::vec2> &points, float distance, const char *name)
{
    if (!std::isfinite(distance))
        throw ToolpathError(std::string(name) + ": distance is not finite");
    for (const glm::vec2 &p : points) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y))
            throw ToolpathError(std::string(name) + ": a point is not finite");
    }
}

// Quarter turn counter-clockwise that keeps the length: (1, 0) becomes (0, 1), so a unit direction
// gives a unit normal.
Vec leftNormal(const Vec &direction)
{
    return {-direction.y, direction.x};
}

glm::vec2 toFloat(const Vec &p)
{
    return {static_cast<float>(p.x), static_cast<float>(p.y)};
}

} // namespace

std::vector<glm::vec2> offsetCircularPolyline(const std::vector<glm::vec2> &points, float distance)
{
    requireFinite(points, distance, "offsetCircularPolyline");
    if (points.size() < 3)
        return points;
    // Same closing tolerance as a contour's.
    constexpr double kClosing = 1e-4;
    std::size_t count = points.size();
    if (std::fabs(points.front().x - points.back().x) < kClosing &&
        std::fabs(points.front().y - points.back().y) < kClosing)
        --count;

    Vec centre(0.0);
    for (std::size_t i = 0; i < count; ++i)
        centre += Vec(points[i]);
    centre /= double(count);
    double mean = 0.0;
    for (std::size_t i = 0; i < count; ++i)
        mean += glm::length(Vec(points[i]) - centre);
    mean /= double(count);

    const double radius = mean + double(distance);
    // A mean of 10 with distance -10 leaves radius 0 and returns an empty list; a mean of 0 means
    // the points coincide and have no direction to move in.
    if (!(mean > 0.0) || !(radius > 0.0))
        return {};
    for (const glm::vec2 &p : points) {
        // With a mean of 10, a point at radius 8.9 is off by 1.1 and rejects the loop. The check
        // also rules out a point on the centre, whose zero length would be divided by below.
        if (std::fabs(glm::length(Vec(p) - centre) - mean) > 0.1 * mean)
            return {};
    }
    std::vector<glm::vec2> out;
    out.reserve(points.size());
    for (const glm::vec2 &p : points) {
        const Vec away = Vec(p) - centre;
        out.push_back(toFloat(centre + away / glm::length(away) * radius));
    }
    return out;
}

std::vector<glm::vec2> offsetOpenPolyline(const std::vector<glm::vec2> &points, float distance)
{
    requireFinite(points, distance, "offsetOpenPolyline");
    const std::size_t n = points.size();
    if (n < 2)
        return points;

    // Unit direction of segment i (points i to i + 1); zero for a zero-length one.
    std::vector<Vec> directions(n - 1, Vec(0.0));
    // At least one real direction must exist, or the filling passes below would leave zero vectors
    // behind.
    bool anyDirection = false;
    for (std::size_t i = 0; i + 1 < n; ++i) {
        const Vec step = Vec(points[i + 1]) - Vec(points[i]);
        const double length = glm::length(step);
        if (length > 0.0) {
            directions[i] = step / length;
            anyDirection = true;
        }
    }
    if (!anyDirection)
        return points;
    // The direction arriving at and leaving each point, skipping zero-length segments; an end
    // takes the one it has for both.
    std::vector<Vec> incoming(n, Vec(0.0)), outgoing(n, Vec(0.0));
    for (std::size_t i = 1; i < n; ++i)
        incoming[i] = directions[i - 1] != Vec(0.0) ? directions[i - 1] : incoming[i - 1];
    // Runs backwards from n - 2 to 0, so a zero-length segment picks up the direction of the next
    // real one; the forward pass above takes the previous one.
    for (std::size_t i = n - 1; i-- > 0;)
        outgoing[i] = directions[i] != Vec(0.0) ? directions[i] : outgoing[i + 1];
    for (std::size_t i = 0; i < n; ++i) {
        if (incoming[i] == Vec(0.0))
            incoming[i] = outgoing[i];
        if (outgoing[i] == Vec(0.0))
            outgoing[i] = incoming[i];
    }

    const double d = distance;
    std::vector<glm::vec2> out;
    out.reserve(n);
    for (std::size_t i = 0; i < n; ++i) {
        const Vec p(points[i]);
        const Vec &t1 = incoming[i];
        const Vec &t2 = outgoing[i];
        const Vec n1 = leftNormal(t1);
        const Vec n2 = leftNormal(t2);
        const double cosTurn = glm::clamp(glm::dot(t1, t2), -1.0, 1.0);
        // Miter length over distance is 1 / cos(turn / 2) = sqrt(2 / (1 + cos(turn))).
        const double limit = kSideOffsetMiterLimit;
        // With a limit of 2 the bound is 0.5, so the divisor below stays well away from 0. For a
        // right-angle left turn at distance 1, n1 + n2 is (-1, 1) and the divisor 1, which lands
        // on the crossing of both offset lines.
        if (1.0 + cosTurn >= 2.0 / (limit * limit)) {
            out.push_back(toFloat(p + (n1 + n2) * (d / (1.0 + cosTurn))));
            continue;
        }
        // Square the corner: the cap line lies |d| beyond the vertex across the corner's
        // direction (t1 - t2, defined for a reversal too); each offset line runs on to it.
        const Vec corner = glm::normalize(t1 - t2);
        const double reach = std::fabs(d);
        // For a reversal from (1, 0) to (-1, 0) at distance 1, corner is (1, 0), along1 is 1 and
        // along2 is -1, giving (1, 1) and (1, -1) from the vertex. The dividends' divisors cannot
        // reach 0 here, because this branch only sees sharp turns.
        const double along1 = (reach - d * glm::dot(n1, corner)) / glm::dot(t1, corner);
        const double along2 = (reach - d * glm::dot(n2, corner)) / glm::dot(t2, corner);
        out.push_back(toFloat(p + d * n1 + along1 * t1));
        out.push_back(toFloat(p + d * n2 + along2 * t2));
    }
    return out;
}

} // namespace toolpath
