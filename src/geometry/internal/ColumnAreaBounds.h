#pragma once

// A look inside the growth check of the column offsets, for tests of its bounds.

#include <polyclipping/clipper.hpp>

#include <utility>
#include <vector>

namespace Clip::Bridge {

// Paths grown by delta with round joins (miter limit 2) in the columns the lines cut: each
// column's kept area beside the bound the check knows before it is offset. Empty when a
// column is turned against the set.
std::vector<std::pair<double, double>>
columnAreasAndBounds(const ClipperLib::Paths &paths, double delta, double arcTolerance,
                     std::vector<ClipperLib::cInt> lines);

} // namespace Clip::Bridge
