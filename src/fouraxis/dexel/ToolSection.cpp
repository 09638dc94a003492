/*
 * Removes one planar cutter section from the rays that leave the rotary axis in that plane.
 * cutToolSection first narrows the work to the rays whose angles the section can span, then clips
 * each ray against the section's two bands and, for a ball, its disc. The resulting range of radii
 * goes to cutDexelRay, which edits the ray's ordered intervals in place.
 */
#include "internal/ToolSection.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace fouraxis {

namespace {

constexpr double kSectionFullTurn = 6.283185307179586;

// Narrows [t0, t1] to where lo <= k t + c <= hi; false when nothing is left.
bool narrowToSpan(double k, double c, double lo, double hi, double &t0, double &t1)
{
    // The value hardly changes along the ray, so c alone decides, and the division below is
    // avoided.
    if (std::fabs(k) < 1e-15)
        return c >= lo && c <= hi && t1 > t0;
    double a = (lo - c) / k, b = (hi - c) / k;
    // A negative slope reverses the bounds: k = -2, c = 4 and the span 0 to 2 give 2 and 1,
    // swapped to [1, 2].
    if (a > b)
        std::swap(a, b);
    t0 = std::max(t0, a);
    t1 = std::min(t1, b);
    return t1 > t0;
}

} // namespace

void cutDexelRay(DexelIntervals &ray, float from, float to)
{
    // Looking only at the first and last interval is enough because the ray is in order.
    if (!(to > from) || ray.empty() || ray.front().start >= to || ray.back().end <= from)
        return;
    for (std::size_t i = 0; i < ray.size();) {
        DexelInterval &v = ray[i];
        if (v.end <= from || v.start >= to) {
            ++i;
            continue;
        }
        if (v.start < from && v.end > to) {
            // Split in two: nothing else of the ray lies in [from, to].
            const DexelInterval upper{to, v.end};
            // Shortened before the insert, which may move the storage and leave v dangling.
            // Cutting [3, 4] from [0, 10] leaves [0, 3] and [4, 10].
            v.end = from;
            ray.insert(ray.begin() + std::ptrdiff_t(i) + 1, upper);
            return;
        }
        if (v.start < from) {
            v.end = from;
            ++i;
        } else if (v.end > to) {
            v.start = to;
            ++i;
        } else {
            // i stays put, since the next interval slides into this place.
            ray.erase(ray.begin() + std::ptrdiff_t(i));
        }
    }
}

void cutToolSection(DexelIntervals *row, std::int32_t rays, double angleStep,
                    const double *cosines, const double *sines, const ToolSection &s)
{
    const double R = s.radius, w = s.w, reach = s.reach;
    // The tool axis turned by 90 degrees; along and side are the tip's coordinates on these two
    // directions.
    const double ex = -s.dy, ey = s.dx;
    const double along = s.x * s.dx + s.y * s.dy, side = s.x * ex + s.y * ey;
    // The rays the section's bounding corners span; all of them when it holds the axis.
    std::int64_t first = 0, last = rays - 1;
    if (!(along <= 0 && along + reach >= 0 && std::fabs(side) <= w)) {
        const double corners[4][2] = {
            {s.x + w * ex, s.y + w * ey},
            {s.x - w * ex, s.y - w * ey},
            {s.x + reach * s.dx + w * ex, s.y + reach * s.dy + w * ey},
            {s.x + reach * s.dx - w * ex, s.y + reach * s.dy - w * ey}};
        const double base = std::atan2(corners[0][1], corners[0][0]);
        double lo = 0, hi = 0;
        for (const auto &c : corners) {
            // Offsets from the first corner are wrapped to half a turn either way, so corners at
            // 179 and -179 degrees lie 2 degrees apart, not 358.
            const double d = std::remainder(std::atan2(c[1], c[0]) - base, kSectionFullTurn);
            lo = std::min(lo, d);
            hi = std::max(hi, d);
        }
        // One more ray on each side absorbs rounding; the indices may be negative and are wrapped
        // in the loop.
        first = std::int64_t(std::floor((base + lo) / angleStep)) - 1;
        last = std::int64_t(std::ceil((base + hi) / angleStep)) + 1;
    }
    for (std::int64_t k = first; k <= last; ++k) {
        const std::size_t j = std::size_t(((k % rays) + rays) % rays);
        DexelIntervals &ray = row[j];
        if (ray.empty())
            continue;
        const double ux = cosines[j], uy = sines[j];
        const double ua = ux * s.dx + uy * s.dy, us = ux * ex + uy * ey;
        double t0 = 0, t1 = std::numeric_limits<double>::infinity();
        // A point at distance t has coordinates t * ua - along and t * us - side relative to the
        // tip. For a ball the straight body starts at its centre, R above the tip.
        bool hit = narrowToSpan(ua, -along, s.ball ? R : 0.0, reach, t0, t1) &&
                   narrowToSpan(us, -side, -w, w, t0, t1);
        if (s.ball) {
            // The ball's section: a disc of radius w about its centre.
            const double cx = s.x + R * s.dx, cy = s.y + R * s.dy;
            const double b = ux * cx + uy * cy;
            const double d = b * b - (cx * cx + cy * cy - w * w);
            if (d > 0) {
                const double b0 = std::max(0.0, b - std::sqrt(d)), b1 = b + std::sqrt(d);
                // Where the body runs past the disc, the two form one convex shape, so a ray meets
                // it in one piece and the outermost limits of both ranges describe it.
                t0 = hit ? std::min(t0, b0) : b0;
                t1 = hit ? std::max(t1, b1) : b1;
                hit = t1 > t0;
            }
        }
        if (hit)
            cutDexelRay(ray, float(t0), float(t1));
    }
}

} // namespace fouraxis
