/*
 * Thins the points of a layer path while keeping every fixed point. Each run of free points
 * between fixed ones is cut into parts whose directions stay within an angle of the part's first
 * point, and each part is reduced by Douglas-Peucker with a position tolerance. The methods share
 * one flag per point, which is turned into ascending indices at the end.
 */
#include "internal/LayerSimplify.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace fouraxis {

namespace {

using Point = std::array<float, 3>;

float squaredDistance(const Point &a, const Point &b)
{
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

float squaredDistanceToSegment(const Point &p, const Point &a, const Point &b)
{
    const float ab[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    const float len = ab[0] * ab[0] + ab[1] * ab[1] + ab[2] * ab[2];
    // The segment has shrunk to a point, and dividing by len would blow up.
    if (len <= 1e-16f)
        return squaredDistance(p, a);
    float t = ((p[0] - a[0]) * ab[0] + (p[1] - a[1]) * ab[1] + (p[2] - a[2]) * ab[2]) / len;
    t = std::clamp(t, 0.0f, 1.0f);
    const Point q{a[0] + t * ab[0], a[1] + t * ab[1], a[2] + t * ab[2]};
    return squaredDistance(p, q);
}

Point unitDirection(const SimplifyPoint &p)
{
    const auto &d = p.direction;
    const float l2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    // A direction too short to normalise becomes X, so such points agree with each other in the
    // angle test.
    if (l2 <= 1e-12f)
        return {1, 0, 0};
    const float l = std::sqrt(l2);
    return {d[0] / l, d[1] / l, d[2] / l};
}

void douglasPeuckerRun(const std::vector<SimplifyPoint> &pts, std::size_t first, std::size_t last,
                       float tol2, std::vector<bool> &retain)
{
    retain[first] = retain[last] = true;
    if (last <= first + 1)
        return;
    // Pending spans wait on this stack, so a long run does not deepen the call stack.
    std::vector<std::pair<std::size_t, std::size_t>> stack{{first, last}};
    while (!stack.empty()) {
        const auto [b, e] = stack.back();
        stack.pop_back();
        float worst = -1;
        std::size_t m = b + 1;
        for (std::size_t k = b + 1; k < e; ++k) {
            const float d =
                squaredDistanceToSegment(pts[k].position, pts[b].position, pts[e].position);
            if (d > worst) {
                worst = d;
                m = k;
            }
        }
        // Both sides are squared. With tolerance 0.1, a middle point 0.05 off the chord gives
        // 0.0025 against 0.01 and is dropped with its whole span.
        if (tol2 >= worst)
            continue;
        retain[m] = true;
        if (m > b + 1)
            stack.emplace_back(b, m);
        if (e > m + 1)
            stack.emplace_back(m, e);
    }
}

void simplifyRun(const std::vector<SimplifyPoint> &pts, std::size_t first, std::size_t last,
                 float tol2, std::vector<bool> &retain)
{
    if (last <= first + 1) {
        retain[first] = retain[last] = true;
        return;
    }
    // A run that returns to its start has no chord to measure from. It is split at its farthest
    // point, which is kept whatever the tolerance.
    if (squaredDistance(pts[first].position, pts[last].position) <= 1e-12f) {
        std::size_t far = first + 1;
        float best = -1;
        for (std::size_t k = first + 1; k < last; ++k) {
            const float d = squaredDistance(pts[k].position, pts[first].position);
            if (d > best) {
                best = d;
                far = k;
            }
        }
        douglasPeuckerRun(pts, first, far, tol2, retain);
        douglasPeuckerRun(pts, far, last, tol2, retain);
        return;
    }
    douglasPeuckerRun(pts, first, last, tol2, retain);
}

} // namespace

SimplifyResult simplifyLayerPath(const std::vector<SimplifyPoint> &points, float tolerance,
                                 float angle)
{
    SimplifyResult result;
    const std::size_t n = points.size();
    std::vector<bool> retain(n, false);
    const float tol = std::max(0.0f, tolerance);
    const float tol2 = tol * tol;
    const float minCos = std::cos(std::max(0.0f, angle));
    std::size_t d = 0;
    while (d < n) {
        if (points[d].fixed) {
            retain[d] = true;
            ++d;
            continue;
        }
        std::size_t i = d;
        while (i + 1 < n && !points[i + 1].fixed)
            ++i;
        result.freePointCount += i - d + 1;
        while (d <= i) {
            const Point start = unitDirection(points[d]);
            // Directions are compared with the part's first, not the previous one, so slow turning
            // cannot add up: at a limit of 5 degrees, headings 0, 3, 6 split before 6.
            std::size_t j = d;
            while (j < i) {
                const Point next = unitDirection(points[j + 1]);
                const float c = std::clamp(
                    start[0] * next[0] + start[1] * next[1] + start[2] * next[2], -1.0f, 1.0f);
                if (!(minCos <= c))
                    break;
                ++j;
            }
            // Both ends of each part are kept, so the points on either side of a direction break
            // survive.
            simplifyRun(points, d, j, tol2, retain);
            d = j + 1;
        }
    }
    for (std::size_t k = 0; k < n; ++k) {
        if (!retain[k])
            continue;
        result.retained.push_back(k);
        if (!points[k].fixed)
            ++result.retainedFreePointCount;
    }
    return result;
}

} // namespace fouraxis
