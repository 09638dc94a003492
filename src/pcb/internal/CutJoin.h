#pragma once

// The join of a large merge's cells: merged pieces, each set cut from the plane by horizontal
// lines (rows) or vertical ones (columns), joined again into one set of rings.

#include <geometry/ClipTypes.h>

#include <vector>

namespace geometry {
class ThreadPool;
}

namespace pcbmerge {

// The pieces' rings as one set: edges along a cut line (both lists sorted) that the two
// sides share cancel, the rest chain into closed rings, the rings with no edge along a line
// first, as they come. With a pool the work is shared with its workers; the rings are the
// same, in the same order.
Clip::PathsD joinAlongCuts(std::vector<Clip::PathsD> pieces, const std::vector<double> &rows,
                           const std::vector<double> &columns,
                           geometry::ThreadPool *pool = nullptr);

} // namespace pcbmerge
