#pragma once

// Parallel fill lines over a region: the scan lines a line-fill pass cuts along.

#include "PathHelper.h"
#include "ScanLineLinking.h"

#include <vector>

namespace toolpath {

// Lines at angleDegrees from +x, step apart (the first a step in from the region's extreme),
// each as the points where it crosses the region's contours (every contour taken as closed,
// even-odd), ordered along the line, so that pairs (0, 1), (2, 3), ... lie inside. Lines
// without crossings are left out. Linear in contour points plus crossings. Throws
// ToolpathError for a step that is not positive and finite, an angle or point that is not
// finite, or more than a million lines.
ScanLines parallelFillLines(const std::vector<polygon> &region, double angleDegrees, double step);

// Lines over one region contour (pieces joined by edge flags) with, per line and point, the
// region edge the point lies on (edge i runs from point i to point i + 1).
ScanLines parallelFillLinesWithEdges(const polygon &region, double angleDegrees, double step,
                                     ScanLineEdges &edgeIds);

} // namespace toolpath
