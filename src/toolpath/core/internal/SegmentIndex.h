#pragma once

#include "../PackedBoxIndex.h"
#include "../Polyline.h"

namespace cavc {

// One box per segment, item s being segment s. Throws ToolpathError below two vertices
// (a polyline without segments has nothing to index).
template <typename Real> PackedBoxIndex<Real> buildSegmentIndex(const Polyline<Real> &pline);

extern template PackedBoxIndex<double> buildSegmentIndex(const Polyline<double> &);
extern template PackedBoxIndex<float> buildSegmentIndex(const Polyline<float> &);

} // namespace cavc
