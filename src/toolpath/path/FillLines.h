#pragma once

// Parallel fill lines over a region: the scan lines a line-fill pass cuts along.

#include "PathHelper.h"
#include "ScanLineLinking.h"

#include <vector>

namespace toolpath {

// The lines at angleDegrees across the square from -5000 to 5000 mm: line k runs along
// (cos a, -sin a) at signed distance t_k = -5000 + k step from the origin along the normal
// (sin a, cos a), for the whole k with t_k < 5000 that can meet the region (counted over its
// extent, so the spacing stays exact however many lines lie before it). Each line is
// cut by the region's contour (its pieces, joined by edge flags, each taken as closed) with
// the crossing rule of intersectSegment, and every line with crossings becomes one list of
// them, ordered along the line; the pairs (0, 1), (2, 3), ... lie inside the region. Lines in
// the order of t. Nearly linear in contour points plus crossings. Throws ToolpathError for a
// step that is not positive and finite, an angle or point that is not
// finite, more than a million lines meeting the region (or a step below a micron), more than
// ten million crossings, or a region that reaches past the ends of the lines.
ScanLines parallelFillLines(const polygon &region, double angleDegrees, double step);

// The same over several contours, each a region contour of its own (even-odd).
ScanLines parallelFillLines(const std::vector<polygon> &region, double angleDegrees, double step);

// The lines over one region contour with, per line and point, the region edge the point lies
// on (edge i runs from point i to point i + 1; the closing edge of a piece that does not
// return to its start is indexed by its last point). edgeIds is replaced, one entry per line.
ScanLines parallelFillLinesWithEdges(const polygon &region, double angleDegrees, double step,
                                     ScanLineEdges &edgeIds);

} // namespace toolpath
