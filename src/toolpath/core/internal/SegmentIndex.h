#pragma once

#include "../PackedBoxIndex.h"
#include "../Polyline.h"

#include <cstddef>
#include <vector>

namespace cavc {

// One box per segment, item s being segment s. Throws ToolpathError below two vertices
// (a polyline without segments has nothing to index).
template <typename Real> PackedBoxIndex<Real> buildSegmentIndex(const Polyline<Real> &pline);

extern template PackedBoxIndex<double> buildSegmentIndex(const Polyline<double> &);
extern template PackedBoxIndex<float> buildSegmentIndex(const Polyline<float> &);

// Every segment straight and every vertex finite: what straightWindingNumber needs.
template <typename Real> bool straightAndFinite(const Polyline<Real> &pline);

extern template bool straightAndFinite(const Polyline<double> &);
extern template bool straightAndFinite(const Polyline<float> &);

// pline.windingNumber(p) for a polyline that is straightAndFinite, from the segments its
// segment index finds across the line through p: a query instead of a walk round the whole
// outline. stack is the query's scratch.
template <typename Real>
int straightWindingNumber(const Polyline<Real> &pline, const PackedBoxIndex<Real> &index,
                          const Vector2<Real> &p, std::vector<std::size_t> &stack);

extern template int straightWindingNumber(const Polyline<double> &, const PackedBoxIndex<double> &,
                                          const Vector2<double> &, std::vector<std::size_t> &);
extern template int straightWindingNumber(const Polyline<float> &, const PackedBoxIndex<float> &,
                                          const Vector2<float> &, std::vector<std::size_t> &);

} // namespace cavc
