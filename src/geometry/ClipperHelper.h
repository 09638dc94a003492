#pragma once

#include "ClipTypes.h"
#include "Polyline.h"

#include <mutex>
#include <vector>

struct FlaggedContour;

namespace Utility {

// How two closed paths lie to each other.
enum class PathRelation {
    Apart = 0,        // neither holds any part of the other
    FirstInside = 1,  // the first lies wholly inside the second
    SecondInside = 2, // the second lies wholly inside the first
    Other = 3,        // they cross or touch
};

// The region service of the toolpath code: unions, clean-up, outline operations and
// level-by-level offset rings of 2D contours. Distances are millimetres; precision 4 means
// the clipper works to about 0.0001 mm.
//
// Every operation builds its own clipper objects and returns its result by value, so one
// instance may serve any number of threads at once. The one piece of state, a list of
// finishing polylines that the ring-chain builders append to, is guarded by a mutex.
// Clipper failures and bad coordinates throw GeometryError.
class ClipperHelper
{
public:
    ClipperHelper() = default;
    ClipperHelper(const ClipperHelper &) = delete;
    ClipperHelper &operator=(const ClipperHelper &) = delete;

    // The path's points, plus the first once more when close is set (an empty path stays
    // empty).
    Polyline toPolyline(const Clip::PathD &path, bool close) const;

    // Region outlines of outer and hole contours: the first nOuter contours are made
    // counter-clockwise, the rest clockwise, and the NonZero union is simplified by 0.01.
    // Closed polylines; a hole outside every outer contour comes back as a region.
    Polylines unionRegions(const Polylines &contours, int nOuter) const;
    // Clean-up of a region set: drops points nearer than 0.001, regions under 1e-5 mm² and
    // slits narrower than about 0.02 mm. Open polylines with float-exact coordinates.
    Polylines cleanRegions(const Polylines &regions) const;
    // NonZero union; every input is made counter-clockwise unless keepOrientation is set.
    Polylines unionPolylines(const Polylines &polylines, bool keepOrientation) const;
    // NonZero union of all polylines made counter-clockwise, at the integer scale, in tasks
    // of at least 1000 paths on the hardware threads, merged pairwise. Blocks until done;
    // an exception in a task is rethrown here after every task has finished.
    Clip::PathsD unionPolylinesParallel(const Polylines &polylines) const;
    Clip::PathsD unionPolylinesParallel(const Polylines &polylines, unsigned threads) const;
    // As unionRegions without simplification, with the precision lowered for very large
    // inputs, and without regions under 0.1 % of the largest one.
    Polylines unionRegionsAdaptive(const Polylines &contours, int nOuter) const;
    static int adaptivePrecision(std::size_t contourCount);
    // Points inside exactly one of a and b (a counter-clockwise, b clockwise, NonZero union):
    // every resulting path, holes and separate pieces included, closed.
    Polylines xorPolylinePair(const Polyline &a, const Polyline &b) const;
    // Points inside either of a and b: every resulting path, closed.
    Polylines unionPolylinePair(const Polyline &a, const Polyline &b) const;
    // Rotates the ring to start at its vertex nearest (x, y) (the earlier one on ties; none
    // when every vertex is 1e6 or farther). Always true.
    bool startAtNearestPoint(Polyline &polyline, double x, double y) const;
    bool startAtNearestPoint(Clip::PathD &path, double x, double y) const;

    // True when the contained set lies wholly inside the container (their difference is
    // empty and the clipper succeeded).
    bool containsPaths(const Clip::PathsD &container, const Clip::PathsD &contained) const;
    // Every simple piece of each polyline's NonZero union at precision 2, in input order; a
    // polyline below two points, or whose union is empty, comes back unchanged.
    Clip::PathsD cleanSelfIntersections(const Polylines &polylines) const;
    // Each polyline (made counter-clockwise and simplified by 0.2 as an open path) with every
    // point moved sideways by distance: outward (to the right of travel) or inward.
    Clip::PathsD offsetPolylinesOneSide(const Polylines &polylines, double distance,
                                        bool outward) const;

    // Relation of two closed paths, from their vertices and edges: paths whose edges cross
    // are Other even when no vertex lies inside the other path. Throws GeometryError for an
    // empty path.
    PathRelation pathRelation(const Clip::PathD &first, const Clip::PathD &second) const;
    PathRelation polylineRelation(const Polyline &first, const Polyline &second) const;
    // Whether the segment a-b meets an edge of any ring (closing edges included, touching
    // counts, parallel edges never do); the first ring met is copied to crossed.
    bool segmentCrossesPaths(const Clip::PathsD &rings, double ax, double ay, double bx,
                             double by, Clip::PathD &crossed) const;
    bool segmentCrossesContours(const std::vector<FlaggedContour> &contours, double ax,
                                double ay, double bx, double by) const;
    // Area 0 or more (fewer than three points count as counter-clockwise).
    bool isCounterClockwise(const Polyline &polyline) const;
    // Intersection of the first two polylines (each needs three points), as open polylines
    // rounded to float precision; fewer than two polylines give nothing.
    Polylines intersectPolylinePair(const Polylines &polylines) const;

    // A copy of the finishing polylines appended by the ring-chain builders.
    Polylines polylines() const;
    // Appends polylines to that list; safe from several threads.
    void appendPolylines(const Polylines &more);

private:
    mutable std::mutex mutex_;
    Polylines polylines_;
};

} // namespace Utility
