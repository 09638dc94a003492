#pragma once

// The one edge step every even-odd point answer of the adapter is made of, shared by the
// adapter's containment and the ring relations that index their edges.

#include <algorithm>
#include <cstdint>

namespace Clip::Internal {

__extension__ typedef __int128 Wide;

inline Wide widen(std::int64_t v) { return v; }
inline double widen(double v) { return v; }

// Sign of the cross product (b - a) x (p - a), exact for integers.
template <typename Point>
int side(const Point &a, const Point &b, const Point &p)
{
    const auto c = (widen(b.x) - widen(a.x)) * (widen(p.y) - widen(a.y)) -
                   (widen(b.y) - widen(a.y)) * (widen(p.x) - widen(a.x));
    return c > 0 ? 1 : (c < 0 ? -1 : 0);
}

// One edge a -> b of a polygon in the answer for p: true when p lies on the edge; otherwise
// flips inside when the edge straddles the horizontal through p and passes right of p.
template <typename Point>
bool edgeStep(const Point &a, const Point &b, const Point &p, bool &inside)
{
    const bool aAbove = a.y > p.y;
    const bool bAbove = b.y > p.y;
    const int s = side(a, b, p);
    if (s == 0 && std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) &&
        std::min(a.y, b.y) <= p.y && p.y <= std::max(a.y, b.y))
        return true;
    if (aAbove != bAbove && (s > 0) == (b.y > a.y))
        inside = !inside;
    return false;
}

} // namespace Clip::Internal
