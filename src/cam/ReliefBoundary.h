#pragma once

// The boundary of a relief region and its one layer of passes: the region's contour moved by
// the request's bound offset and tool containment, and inside it the zig-zag lines or offset
// rings the height-map passes are dropped from. Plain functions over a path work object; any
// thread that owns it.

#include <geometry/FlaggedContour.h>
#include <toolpath/fitting/PathGenParams.h>
#include <toolpath/path/PathMove.h>

#include <glm/vec2.hpp>

#include <vector>

namespace toolpath {
struct PathHelper;
}

namespace cam {

// The path work object and the contours a relief boundary run works on: each run clears the
// work's moves and replaces contours with its region (then with the bound-offset result).
struct ReliefWork
{
    toolpath::PathHelper &helper;
    std::vector<FlaggedContour> &contours;
};

// A relief's boundary is first moved by params.boundOffset (outward when positive), then by
// params.toolContainment: 0 the tool stays inside it, 2 the tool's centre runs on it, 1 the
// tool runs one reach outside it. The passes are one layer at z 0 inside the moved boundary,
// the first one reach in: zig-zag lines (TwoWay) or offset rings (Offset). Empty for another
// path kind, a zero step down, a containment other than 0 to 2, or a request that is not
// finite or has no positive tool radius or step. Throws ToolpathError as the ring builder
// does (a contour set without one outer boundary).
std::vector<toolpath::PathMove> reliefBoundaryPasses(ReliefWork work, FlaggedContour contour,
                                                     const toolpath::PathGenParams &params);
// The same passes as polylines (the fill lines as built, or the x, y of every move); outline
// receives the moved boundary (Offset) or the generator's region (TwoWay), and is left as it
// was when the request is refused.
std::vector<std::vector<glm::dvec2>> reliefBoundaryPassLines(ReliefWork work,
                                                             FlaggedContour contour,
                                                             const toolpath::PathGenParams &params,
                                                             FlaggedContour &outline);
// The contour's one ring distance away, outward or inward; empty when nothing is left or the
// distance is not finite. Clears the work's moves; the contours are not touched.
FlaggedContour offsetReliefContour(toolpath::PathHelper &helper, FlaggedContour contour,
                                   double distance, bool outward);

} // namespace cam
