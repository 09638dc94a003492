#pragma once

// The part of a region in an axis-aligned box, the box's edge cut through only the rings that
// reach it.

#include "../PcbGapGeometry.h"

#include <geometry/ClipTypes.h>

namespace pcbgeometry {

// pcbIntersection(rings, {boxPath(box)}) for a region as a clipping call or the board's split
// gives it (rings on the clipping grid, meeting at single points at most, outer rings turned
// one way and holes the other): the rings lying well inside the box are kept as they are, and
// only the others are clipped. The clip's sweep carries every ring it is given, and most of a
// column's thousands lie inside it. A ring the box cuts has the rings round it cut too, so the
// cut rings clipped alone fill the box as they do among the others.
Clip::PathsD regionInBox(const Clip::PathsD &rings, const PcbBounds &box);

} // namespace pcbgeometry
