#pragma once

// Checks of pocket passes against the pocket they clear: cutting moves inside the region
// shrunk by the tool radius, and the tool's swept discs covering what the tool can reach.
// The shrunk region comes from the region core; containment and distances use bands and
// grids of edges, so drawings with many edges stay quick.

#include <geometry/Polyline.h>
#include <toolpath/path/PathHelper.h>

#include <cstddef>
#include <string>
#include <vector>

namespace toolpathtest {

struct FeedContainment
{
    std::size_t samples = 0;
    std::size_t outside = 0;  // samples outside the region (or inside an island)
    std::size_t tooClose = 0; // samples more than the tolerance outside the shrunk region
    std::string firstFault;   // where the first fault lies
};

// Samples every feed move (0.1 mm apart, ends included) against the region of the closed
// contours (the first the outer boundary, the rest its islands): each must lie inside it and
// inside the region core's offset of it by -radius, or within tolerance of that offset.
FeedContainment checkFeedsInside(const std::vector<toolpath::ToolpathPoint> &moves,
                                 const Polylines &region, double radius, double tolerance);

struct Coverage
{
    std::size_t samples = 0;   // points of the region the tool can reach
    std::size_t uncovered = 0; // of them, farther than reach from every feed move
    std::string firstFault;
};

// Grid points (spacing apart) of the region opened by the radius (the points a disc of that
// radius inside the region can touch, found through grid centres at least radius from the
// edges) each within reach of a feed move.
Coverage checkCoverage(const std::vector<toolpath::ToolpathPoint> &moves, const Polylines &region,
                       double radius, double reach, double spacing);

// Height of the ridge a round tool of the radius leaves between passes stepover apart; the
// plan-view allowance of the coverage check.
double scallop(double radius, double stepover);

} // namespace toolpathtest
