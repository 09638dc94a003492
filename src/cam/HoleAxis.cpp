/*
 * Estimates a hole's centre and diameter from its points, as the midpoint and length of a wide
 * pair in the cross-section. findHoleAxis first chooses the section, X with Y or X with Z, then
 * compares all pairs of a small set or leaves a large one to the point-set helpers, which are
 * quicker but need the section laid in XZ.
 */
#include "HoleAxis.h"

#include <toolpath/fitting/PointSetShapes.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_set>

namespace toolpath {

namespace {

// The cross-section's second axis: 1 (Y) or 2 (Z).
int holeSectionAxis(const std::vector<glm::vec3> &points)
{
    std::unordered_set<float> ys, zs;
    for (const glm::vec3 &p : points) {
        ys.insert(p.y);
        zs.insert(p.z);
    }
    // Two distinct Y values with at least six distinct Z values look like two rings along Y, so
    // the section is XZ. Values are compared exactly: a third Y, however close, gives XY.
    return ys.size() == 2 && zs.size() >= 3 * ys.size() ? 2 : 1;
}

double holeSectionDistance(const glm::vec3 &p, const glm::vec3 &q, int axis)
{
    const double dx = double(p.x) - q.x;
    const double dv = double(p[axis]) - q[axis];
    return std::sqrt(dx * dx + dv * dv);
}

HoleAxis widestHolePair(const std::vector<glm::vec3> &points, int axis)
{
    double best = -1.0;
    std::size_t bi = 0, bj = 0;
    for (std::size_t i = 0; i < points.size(); ++i)
        for (std::size_t j = i + 1; j < points.size(); ++j) {
            const double d = holeSectionDistance(points[i], points[j], axis);
            if (d > best) {
                best = d;
                bi = i;
                bj = j;
            }
        }
    // A single point forms no pair, so best stays -1 and the result is that point with diameter 0.
    // The list must not be empty.
    return {(points[bi] + points[bj]) * 0.5f, best < 0.0 ? 0.0 : best};
}

// The point-set helpers measure in XZ: the section's second axis goes into z for them.
glm::vec3 toHoleSection(const glm::vec3 &p, int axis)
{
    // The swap undoes itself, so the same call also brings the midpoint back.
    return axis == 2 ? p : glm::vec3(p.x, p.z, p.y);
}

HoleAxis holeSpreadPair(const std::vector<glm::vec3> &points, int axis)
{
    std::vector<glm::vec3> section;
    section.reserve(points.size());
    double sumX = 0.0, sumV = 0.0;
    for (const glm::vec3 &p : points) {
        section.push_back(toHoleSection(p, axis));
        sumX += p.x;
        sumV += p[axis];
    }
    const double n = double(points.size());
    const double meanX = sumX / n, meanV = sumV / n;
    double sxx = 0.0, sxv = 0.0, svv = 0.0;
    for (const glm::vec3 &p : points) {
        const double dx = p.x - meanX, dv = p[axis] - meanV;
        sxx += dx * dx;
        sxv += dx * dv;
        svv += dv * dv;
    }
    const double trace = sxx + svv;
    const double det = sxx * svv - sxv * sxv;
    const double root = std::sqrt(std::max(0.0, trace * trace / 4.0 - det));
    const double large = trace / 2.0 + root, small = trace / 2.0 - root;
    // large and small are the spreads along the principal axes: 4 and 3 give a root of 1.15, which
    // is round, while 4 and 2 give 1.41, which is not.
    const bool round = small > 0.0 && std::sqrt(large / small) < 1.3;

    std::int32_t first = 0, second = 0;
    HoleAxis result;
    glm::vec3 mid = section.front();
    if (round)
        farthestPairByExtremes(section, first, second, result.diameter, mid);
    else
        farthestPairByPrincipalAxis(section, first, second, result.diameter, mid);
    result.point = toHoleSection(mid, axis);
    return result;
}

} // namespace

HoleAxis findHoleAxis(const std::vector<glm::vec3> &points)
{
    if (points.empty())
        return {};
    const int axis = holeSectionAxis(points);
    return points.size() <= kHoleAxisPairSearchLimit ? widestHolePair(points, axis)
                                                     : holeSpreadPair(points, axis);
}

} // namespace toolpath
