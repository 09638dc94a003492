/*
 * Turns raster lines, whose points are read in pairs, into rapid and cut moves at one depth, and
 * interpolates single points on a move list. In zigzag mode the odd-numbered lines run from their
 * last point back, so the direction alternates from line to line.
 */
#include "internal/RasterBlocks.h"

#include "PointClosures.h"

#include "../ToolpathError.h"

#include <cmath>
#include <stdexcept>

namespace toolpath {

namespace {

void forwardSegments(std::vector<ToolpathPoint> &out, const Polyline &line, double z)
{
    // Points 0-1 and 2-3 are cut and the gap 1-2 is crossed by a rapid; with an odd count the last
    // point is a lone rapid.
    for (std::size_t k = 0; k < line.size(); k += 2) {
        appendPoint(out, line[k].x, line[k].y, z, kTravelMoveKind);
        if (k + 1 < line.size())
            appendPoint(out, line[k + 1].x, line[k + 1].y, z, kCutMoveKind);
    }
}

void backwardSegments(std::vector<ToolpathPoint> &out, const Polyline &line, double z)
{
    // From the last index down in steps of two: an odd count leaves point 0 as a lone rapid.
    for (std::size_t m = line.size(); m-- > 0;) {
        // Four points give rapid 3, cut 2, rapid 1, cut 0. Since m is unsigned, the loop must
        // leave at 0 before the decrement below could wrap it.
        appendPoint(out, line[m].x, line[m].y, z, kTravelMoveKind);
        if (m == 0)
            break;
        --m;
        appendPoint(out, line[m].x, line[m].y, z, kCutMoveKind);
    }
}

} // namespace

std::vector<ToolpathPoint> orderSegments(std::int32_t mode, const Polylines &lines, double passZ)
{
    if (!std::isfinite(passZ))
        throw ToolpathError("orderSegments: the pass depth is not a finite number");
    std::vector<ToolpathPoint> out;
    // An unknown mode yields an empty list, not an error.
    if (mode != kOneWayRaster && mode != kZigZagRaster)
        return out;
    std::size_t total = 0;
    for (const Polyline &line : lines)
        total += line.size();
    out.reserve(total);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (mode == kZigZagRaster && i % 2 == 1)
            backwardSegments(out, lines[i], passZ);
        else
            forwardSegments(out, lines[i], passZ);
    }
    return out;
}

ToolpathPoint pointAtParameter(const std::vector<ToolpathPoint> &points, std::size_t i, double t,
                               double h)
{
    if (std::isnan(t) || !std::isfinite(h))
        throw ToolpathError("pointAtParameter: parameter or height is not a number");
    // The first test is needed as well: for the largest index, i + 1 wraps to 0 and would pass the
    // second.
    if (i >= points.size() || i + 1 >= points.size())
        throw ToolpathError("pointAtParameter: no point after index " + std::to_string(i));
    const ToolpathPoint &a = points[i];
    const ToolpathPoint &b = points[i + 1];
    // An infinite t gets past the NaN check and lands on an end point here. End points keep all
    // their fields except z, whereas an interpolated point has its trailing fields zeroed.
    if (t <= 0.0) {
        ToolpathPoint p = a;
        p.z = h;
        return p;
    }
    if (t >= 1.0) {
        ToolpathPoint p = b;
        p.z = h;
        return p;
    }
    ToolpathPoint p = b;
    p.x = a.x + t * (b.x - a.x);
    p.y = a.y + t * (b.y - a.y);
    // The carried value is an integer in our move record: interpolated and rounded.
    if (a.aux != b.aux) {
        // Both values become doubles before the subtraction so that a falling value gives a
        // negative difference: 20 to 10 at t = 0.26 gives 17.4, stored as 17.
        const double carried = double(a.aux) + t * (double(b.aux) - double(a.aux));
        p.aux = std::uint64_t(std::llround(carried));
    }
    p.z = h;
    p.auxFlag = 0;
    p.auxValue = 0;
    return p;
}

} // namespace toolpath
