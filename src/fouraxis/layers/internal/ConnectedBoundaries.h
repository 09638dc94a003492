#pragma once

#include "../../sections/LayeredSections.h"

#include <geometry/ClipTypes.h>

#include <array>
#include <cstdint>
#include <vector>

class JobContext;

namespace fouraxis {

// One artificial connection between islands of a layer, so that the finish stage can cut
// along it later. Ends lie on the layer plane, in the contours' coordinates.
struct ArtificialBridge
{
    enum Kind : std::int32_t
    {
        ClosedGap = 0, // a gap the morphological closing filled
        Segment = 1,   // a thickened segment between the two closest islands
    };
    std::int32_t layer = 0;
    std::array<float, 3> a{};
    std::array<float, 3> b{};
    double width = 0; // mm
    std::int32_t kind = ClosedGap;
};

// What connectLayerRegions reports beside its loops.
struct LayerConnectionReport
{
    double maxClosingRadius = 0;   // largest closing radius of any layer, 0 when none closed
    std::uint64_t bridgeCount = 0; // segment bridges over all layers
    std::vector<ArtificialBridge> bridges; // in ascending layer order
};

// Each layer of the contours as one connected region: its polygons made counter-clockwise
// and united, islands closed morphologically with a radius from the gaps between them, and
// what stays apart joined by segments bridgeWidth wide (at least 0.002 mm). Every path of
// the region (its holes too) comes back closed at the layer's height; layers that yield
// nothing are absent. A zero axis counts as +Y. Layers run on the calling thread's OpenMP
// team, each into its own slot, so the result does not depend on the number of threads.
// With a job: progress per layer, and JobCancelled once it is cancelled. The first error of
// any layer is rethrown after the loop.
LayerContourMap connectLayerRegions(const LayerContourMap &contours,
                                    const std::array<float, 3> &axis, double bridgeWidth,
                                    LayerConnectionReport *report = nullptr,
                                    JobContext *job = nullptr);

// The loop of largest area of each layer, counter-clockwise in the plane and closed; layers
// without a loop of three points are absent.
LayerContourMap largestLayerLoops(const LayerContourMap &boundaries,
                                  const std::array<float, 3> &axis);

// Each layer's polygons offset outwards together by radius (round joins, no union first),
// and of the result the outer path of largest area, closed at the layer's height: the path
// of the tool centre around the layer. Parallel and cancellable as connectLayerRegions.
LayerContourMap toolCentreEnvelopes(const LayerContourMap &loops, const std::array<float, 3> &axis,
                                    double radius, JobContext *job = nullptr);

// Two closest points of two islands: the point on p first.
struct BoundaryGap
{
    double distanceSq = 0;
    Clip::PointD onP;
    Clip::PointD onQ;
};

// Half the longest edge of the minimum spanning tree (Prim, by closest boundary points) over
// the outer boundaries; 0 below two. gaps, when given, receives the tree's edges in the order
// they were taken.
double regionGapRadius(const Clip::PathsD &boundaries, std::vector<BoundaryGap> *gaps = nullptr);

// Closest points of two closed polygons by every vertex against every edge of the other;
// distanceSq is the largest finite double when either is empty.
BoundaryGap closestBoundaryPoints(const Clip::PathD &p, const Clip::PathD &q);

} // namespace fouraxis
