#pragma once

// The counter-clockwise outline of an axis-aligned box, as the clipper takes it.

#include <geometry/ClipTypes.h>

namespace pcbgeometry {

inline Clip::PathD boxPath(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

} // namespace pcbgeometry
