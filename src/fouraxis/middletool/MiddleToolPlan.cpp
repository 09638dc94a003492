#include "internal/MiddleToolPlan.h"

#include <algorithm>
#include <cmath>

namespace fouraxis::middletool {

namespace {

using P2 = std::array<float, 2>;

float clamp01(float v)
{
    return std::min(1.0f, std::max(0.0f, v));
}

// Within this squared distance of an edge a point counts as on it, hence not inside.
constexpr float kOnEdge = 1e-12f;
// Edges within this factor of the radius around the centre are where the tool touches the
// contour it follows.
constexpr float kContactZone = 1.4142135f;
// The tool may come this close inside its radius before a slice edge blocks it.
constexpr float kRadiusSlack = 0.002f;

} // namespace

SliceSegments buildSliceSegments(const MiddleSlice &slice)
{
    SliceSegments out;
    for (const auto &contour : slice.contours) {
        if (contour.empty())
            continue;
        std::vector<SliceSegment> list;
        list.reserve(contour.size());
        for (const radial::AtomicSegment &e : contour) {
            const SliceSegment s{e.start[0], e.start[1], e.end[0], e.end[1]};
            list.push_back(s);
            out.all.push_back(s);
        }
        out.contours.push_back(std::move(list));
    }
    return out;
}

float segmentDistanceSquared(const P2 &a0, const P2 &a1, const P2 &b0, const P2 &b1)
{
    const P2 u{a1[0] - a0[0], a1[1] - a0[1]};
    const P2 v{b1[0] - b0[0], b1[1] - b0[1]};
    const P2 w{a0[0] - b0[0], a0[1] - b0[1]};
    const float a = u[0] * u[0] + u[1] * u[1];
    const float c = v[0] * v[0] + v[1] * v[1];
    const float b = u[0] * v[0] + u[1] * v[1];
    const float d = u[0] * w[0] + u[1] * w[1];
    const float e = v[0] * w[0] + v[1] * w[1];
    const float den = a * c - b * b;
    float s = den > 1e-12f ? clamp01((b * e - d * c) / den) : 0.0f;
    const float t = c > 1e-12f ? clamp01((b * s + e) / c) : 0.0f;
    if (a > 1e-12f)
        s = clamp01((b * t - d) / a);
    const float dx = (a0[0] + s * u[0]) - (b0[0] + t * v[0]);
    const float dy = (a0[1] + s * u[1]) - (b0[1] + t * v[1]);
    return dx * dx + dy * dy;
}

namespace {

// The segment's box lies more than `reach` outside [lo, hi] along x or y.
bool boxApart(const SliceSegment &s, const P2 &lo, const P2 &hi, float reach)
{
    return std::max(s[0], s[2]) < lo[0] - reach || std::min(s[0], s[2]) > hi[0] + reach ||
           std::max(s[1], s[3]) < lo[1] - reach || std::min(s[1], s[3]) > hi[1] + reach;
}

// Well beyond the distances' rounding about p: a segment this far out of reach measures out
// of it.
float boxMargin(const P2 &p)
{
    return 1e-3f + 1e-5f * std::max(std::fabs(p[0]), std::fabs(p[1]));
}

} // namespace

bool isInsideSlice(const P2 &point, const SliceSegments &segments)
{
    const float margin = boxMargin(point);
    bool inside = false;
    for (const auto &contour : segments.contours) {
        bool parity = false;
        for (const SliceSegment &s : contour) {
            const P2 a{s[0], s[1]};
            const P2 b{s[2], s[3]};
            if (!boxApart(s, point, point, margin) &&
                segmentDistanceSquared(point, point, a, b) <= kOnEdge)
                return false;
            if ((point[1] < a[1]) != (point[1] < b[1])) {
                const double x = double(a[0]) + (double(b[0]) - double(a[0])) *
                                                    (double(point[1]) - double(a[1])) /
                                                    (double(b[1]) - double(a[1]));
                if (x > double(point[0]))
                    parity = !parity;
            }
        }
        if (parity)
            inside = !inside;
    }
    return inside;
}

bool checkToolPoseInSlice(const P2 &centre, const P2 &dir, const SliceSegments &segments,
                          float radius, float reach, SliceSegment *hit)
{
    const float length2 = dir[0] * dir[0] + dir[1] * dir[1];
    if (length2 <= 1e-12f)
        return false;
    const float length = std::sqrt(length2);
    const P2 end{centre[0] + reach * dir[0] / length, centre[1] + reach * dir[1] / length};
    const float contact = (kContactZone * radius) * (kContactZone * radius);
    const float blocking = (radius - kRadiusSlack) * (radius - kRadiusSlack);
    // Segments out of the tool's reach neither block it nor count as touched.
    const P2 lo{std::min(centre[0], end[0]), std::min(centre[1], end[1])};
    const P2 hi{std::max(centre[0], end[0]), std::max(centre[1], end[1])};
    const float out =
        std::fabs(radius - kRadiusSlack) * 1.0001f + std::max(boxMargin(centre), boxMargin(end));
    for (const SliceSegment &s : segments.all) {
        if (boxApart(s, lo, hi, out))
            continue;
        const P2 a{s[0], s[1]};
        const P2 b{s[2], s[3]};
        if (contact >= segmentDistanceSquared(centre, centre, a, b))
            continue;
        if (blocking > segmentDistanceSquared(centre, end, a, b)) {
            if (hit)
                *hit = s;
            return false;
        }
    }
    if (isInsideSlice(centre, segments))
        return false;
    const P2 mid{(centre[0] + end[0]) * 0.5f, (centre[1] + end[1]) * 0.5f};
    if (isInsideSlice(mid, segments))
        return false;
    return !isInsideSlice(end, segments);
}

} // namespace fouraxis::middletool
