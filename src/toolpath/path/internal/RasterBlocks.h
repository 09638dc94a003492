#pragma once

// Building blocks of the raster and pass generators: clipped scan lines ordered one-way or
// zig-zag, a point between two moves of a list, and a closed path fitted with lines and arcs.
// Contours are put in nearest-end order with ContourNearerTo (ToolpathUtils.h).

#include "../PathHelper.h"

#include "../../fitting/SegmentFitter.h"

#include <geometry/Polyline.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace toolpath {

enum RasterMode : std::int32_t
{
    kOneWayRaster = 0, // every segment entered at its lower-index end
    kZigZagRaster = 1, // every second line run backwards
};

// Scan lines whose consecutive point pairs (0, 1), (2, 3), ... are segments, as a rapid to
// the end each segment is entered at and a feed to the end it is left at, all at z passZ.
// One-way takes every line forwards; zig-zag takes the second line of every two from its
// last pair back to its first, each pair entered at its higher index. A line's odd last
// point gives a rapid alone. Any other mode gives nothing. Throws ToolpathError for a passZ
// that is not finite.
std::vector<ToolpathPoint> orderSegments(std::int32_t mode, const Polylines &lines, double passZ);

// The point a fraction t of the way from points[i] to points[i + 1], at z h: points[i] for
// t <= 0, points[i + 1] for t >= 1, otherwise x, y and the carried value interpolated with the
// kind of points[i + 1] and zero flag and trailing integer. Throws ToolpathError when i + 1
// is not an index of points and ToolpathError for a t that is NaN or an h that is not finite.
ToolpathPoint pointAtParameter(const std::vector<ToolpathPoint> &points, std::size_t i, double t,
                               double h);

} // namespace toolpath
