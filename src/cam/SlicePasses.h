#pragma once

// One slice of the 3D pocket in the work frame at z 0: the region a tool may clear, and one
// level of passes over it. Plain functions of contours and the request; any thread.

#include <geometry/FlaggedContour.h>
#include <toolpath/fitting/PathGenParams.h>
#include <toolpath/path/PathMove.h>

#include <cstdint>
#include <vector>

namespace cam {

// A - B of the closed contours (even-odd), rebuilt as contours without repeated points.
std::vector<FlaggedContour> subtractContourSets(std::vector<FlaggedContour> a,
                                                std::vector<FlaggedContour> b);

// The region a tool may clear on one slice of the contours. Without offsetRegion every contour
// rebuilt as it is; with it the outer contour (the one holding the others; every contour with
// params.finishing) grown by twice the wall allowance plus the tool's reach (once the reach
// for containment 2), then, with subtractObstacles, less the obstacles, followed by the other
// contours (the islands) unchanged. Empty for no contours. Throws ToolpathError for values
// that are not finite or contours without one outer.
std::vector<FlaggedContour> sliceRegionContours(const std::vector<FlaggedContour> &contours,
                                                std::vector<FlaggedContour> obstacles,
                                                const toolpath::PathGenParams &params,
                                                bool offsetRegion, bool subtractObstacles);
// One level of passes at z 0 over the contours: zig-zag lines (TwoWay) or offset rings
// (Offset) one reach less the wall allowance inside; other kinds a one-way fill without step.
// Empty for no contours and for a zero step down. Throws ToolpathError for values that are
// not finite, as the pass generator does.
std::vector<toolpath::PathMove> slicePasses(const std::vector<FlaggedContour> &contours,
                                            const toolpath::PathGenParams &params,
                                            std::int32_t secondRadio);

} // namespace cam
