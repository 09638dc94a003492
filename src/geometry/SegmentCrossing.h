#pragma once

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

} // namespace Utility
