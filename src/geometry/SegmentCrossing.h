#pragma once

#include <algorithm>
#include <cstdint>

namespace Utility {

// Whether segment a-b meets edge p-q: both intersection parameters of the two lines lie in
// [0, 1], ends included, with no tolerance. Parallel or collinear segments give a zero
// denominator and quotients that fail every bound, so they never meet, even when they
// overlap; a zero-length segment never meets anything either.
inline bool segmentMeetsEdge(double ax, double ay, double bx, double by, double px, double py,
                             double qx, double qy)
{
    const double rx = bx - ax;
    const double ry = by - ay;
    const double sx = qx - px;
    const double sy = qy - py;
    const double m = ry * sx - rx * sy;
    const double t = ((py - ay) * sx - (px - ax) * sy) / m;
    const double u = ((py - ay) * rx - (px - ax) * ry) / m;
    return t >= 0 && t <= 1 && u >= 0 && u <= 1;
}

// A point of the integer grid the engine rounds coordinates to.
struct GridPoint
{
    std::int64_t x = 0;
    std::int64_t y = 0;
};

// Which side of the line from o through a the point b lies on: 1 left, -1 right, 0 on it.
// The products are taken in 128 bits, exact wherever the differences fit in 64.
inline int gridSide(const GridPoint &o, const GridPoint &a, const GridPoint &b)
{
    const __int128 cross =
        __int128(a.x - o.x) * (b.y - o.y) - __int128(a.y - o.y) * (b.x - o.x);
    return cross > 0 ? 1 : (cross < 0 ? -1 : 0);
}

// Whether q lies within the box of a and b, edges included.
inline bool gridWithin(const GridPoint &a, const GridPoint &b, const GridPoint &q)
{
    return std::min(a.x, b.x) <= q.x && q.x <= std::max(a.x, b.x) && std::min(a.y, b.y) <= q.y &&
           q.y <= std::max(a.y, b.y);
}

// Whether the closed grid segments ab and cd share a point, touching and overlapping
// included, exactly.
inline bool gridSegmentsMeet(const GridPoint &a, const GridPoint &b, const GridPoint &c,
                             const GridPoint &d)
{
    const int s1 = gridSide(a, b, c), s2 = gridSide(a, b, d);
    const int s3 = gridSide(c, d, a), s4 = gridSide(c, d, b);
    if (s1 * s2 < 0 && s3 * s4 < 0)
        return true;
    return (s1 == 0 && gridWithin(a, b, c)) || (s2 == 0 && gridWithin(a, b, d)) ||
           (s3 == 0 && gridWithin(c, d, a)) || (s4 == 0 && gridWithin(c, d, b));
}

} // namespace Utility
