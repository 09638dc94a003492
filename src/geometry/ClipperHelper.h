#pragma once

#include "ClipTypes.h"
#include "Polyline.h"
#include "RibbonSplitResult.h"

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

    // Opens the largest path of paths (the ribbon) at the vertices anchoring the cut line's
    // end points. Failures come back in the result, never as exceptions.
    RibbonSplitResult splitRibbonAtCut(const Clip::PathD &cut, const Clip::PathsD &paths) const;
    // Drops the ends of arc that run on past the cut line's end segments within half width of
    // their lines (keeping one point beyond); degenerate input comes back unchanged.
    Clip::PathD trimPathAtCut(const Clip::PathD &arc, const Clip::PathD &cut, double width) const;
    // Within 20 positions of the vertex nearest point, the vertex where the direction to point
    // stands most nearly square to the ring; 0 below three points.
    int findAnchorIndex(const Clip::PathD &ring, const Clip::PointD &point) const;

    // Subjects minus clips (EvenOdd), results over 0.01 mm² as closed polylines.
    Polylines subtractPolylines(const Polylines &subjects, const Polylines &clips) const;
    // Outline of the polyline drawn with a round pen of the given half-width: closed
    // polylines over 1e-4 mm², the outside counter-clockwise and holes (a closed stroke's
    // inside) clockwise.
    Polylines strokePolyline(const Polyline &polyline, double halfWidth) const;
    // The simple pieces of one polyline's NonZero union over 1e-4 mm², closed.
    Polylines resolvePolyline(const Polyline &polyline) const;
    // The closed polyline offset once (positive grows a counter-clockwise ring): every
    // resulting ring, not closed; an inward offset that splits the ring gives each piece.
    Polylines offsetClosedPolyline(const Polyline &polyline, double delta) const;
    // The region a set of outlines bounds as drawn (a point inside an odd number of them: an
    // outline inside a hole bounds an island), offset once by delta (positive grows it), so
    // outlines nearer each other than twice delta merge. Closed rings over 0.001 mm², the
    // outer boundaries counter-clockwise first, then the holes clockwise.
    Polylines offsetOutlineSet(const Polylines &outlines, double delta) const;

    // Offset rings level by level. Contours carry edge flags (1 the one outer boundary, made
    // counter-clockwise; 0 a hole, made clockwise); the flag list must be at least as long
    // as the contour list (GeometryError otherwise). A count of 0 or less gives nothing, and
    // so does a flag list without exactly one outer boundary (logged). The one-contour forms
    // flag their contour 1. Negative distances move inward from the outer boundary.
    //
    // contourRings: each level offsets the previous one by step (the first by first) and
    // keeps rings over 0.001 mm²; closed rings in level order.
    Polylines contourRings(const Polylines &contours, const std::vector<int> &edgeFlags,
                           int count, double step) const;
    Polylines contourRings(const Polyline &contour, int count, double step) const;
    Polylines contourRings(const Polylines &contours, const std::vector<int> &edgeFlags,
                           int count, double step, double first) const;
    Polylines contourRings(const Polyline &contour, int count, double step, double first) const;
    // Ring chains of the loop-form ring procedure: one key per chain, outer chains first,
    // hole chains after them reversed (outermost ring first). May append finishing contours
    // to the polyline list.
    RingMap contourRingChains(const Polylines &contours, const std::vector<int> &edgeFlags,
                              int maxcount, double offset, double offset_first,
                              double second_radio);
    RingMap contourRingChains(const Polyline &contour, int maxcount, double offset,
                              double offset_first, double second_radio);
    // The level-per-step form: key 0 holds every outer ring, key 1 every hole ring. With an
    // inward first offset, a region the step goes past whose middle lies farther from its last
    // ring than the tool reaches (reach when above 0, else the first offset's distance) gets
    // one ring more there; so does each piece a narrowing region leaves beyond the reach of a
    // ring and the next where the step lies past the reach but within twice it.
    RingMap contourRingGroups(const Polylines &contours, const std::vector<int> &edgeFlags,
                              int maxcount, double offset, double offset_first,
                              double second_radio, double reach = 0.0);
    RingMap contourRingGroups(const Polyline &contour, int maxcount, double offset,
                              double offset_first, double second_radio);
    // Round-capped strokes around polylines (open or closed) of half-width first (or step),
    // then growing by half a step per level; counter-clockwise closed rings.
    Polylines polylineRings(const Polylines &polylines, int count, double step) const;
    Polylines polylineRings(const Polyline &polyline, int count, double step) const;
    Polylines polylineRings(const Polylines &polylines, int count, double step,
                            double first) const;
    Polylines polylineRings(const Polyline &polyline, int count, double step, double first) const;
    // As polylineRings with a first distance, without area filter and with a zero distance
    // passing its level through; open polylines under key 0.
    RingMap polylineRingMap(const Polylines &polylines, int count, double step,
                            double first) const;
    RingMap polylineRingMap(const Polyline &polyline, int count, double step, double first) const;
    // One-sided offset curves of the first polyline (the cut line): each level strokes the
    // previous curve, opens the stroke at the cut and keeps the side the distance's sign
    // chooses; open polylines under key 0.
    RingMap anchoredPolylineRings(const Polylines &polylines, int count, double step,
                                  double first) const;
    RingMap anchoredPolylineRings(const Polyline &polyline, int count, double step,
                                  double first) const;
    // Each level is the previous one offset by distance, without filtering; open polylines.
    Polylines offsetLevels(const Polylines &contours, const std::vector<int> &edgeFlags,
                           int count, double distance) const;
    Polylines offsetLevels(const FlaggedPolyline &contour, int count, double distance) const;
    Polylines offsetLevels(const std::vector<FlaggedPolyline> &contours, int count,
                           double distance) const;

    // NonZero union of closed contours as regions: per region its outer ring then its holes,
    // regions inside holes after the region around them. Keys 0, 1, ... ; closed rings.
    RingGroupMap unionToRegions(const Polylines &contours) const;
    // The same union as chains of nested rings, smallest first; each node follows its largest
    // child, the other children form chains of their own. Chains are ordered by their
    // largest area (ascending or not), equal ones nearest-start first.
    RingGroupMap unionToNestedChains(const Polylines &contours, bool ascending) const;

    // Contour-parallel ring chains in one call: depth levels (none for 0 or less) of offsets
    // by step, outer rings appended to outerGroups and hole rings to holeGroups as chains of
    // nested rings whose links do not cross boundary. Below the first level a probe at
    // 0.4 x fallbackStep may lower the step for good; a split or sliver retries with a
    // smaller step. The first level replaces boundary and appends its rings (grown by
    // -step - 4 x margin when that is positive and margin is) to the polyline list.
    void chainOffsetRings(std::vector<Clip::PathsD> &holeGroups,
                          std::vector<Clip::PathsD> &outerGroups, const Clip::PathsD &paths,
                          int depth, double step, bool firstLevel, int precision,
                          Clip::PathsD boundary, double fallbackStep, double margin);
    // The same, with the first level being the one whose depth equals initialDepth and the
    // probe only for fallback steps below -0.1.
    void chainOffsetRingsCounted(std::vector<Clip::PathsD> &holeGroups,
                                 std::vector<Clip::PathsD> &outerGroups,
                                 const Clip::PathsD &paths, int initialDepth, int depth,
                                 double step, int precision, Clip::PathsD boundary,
                                 double fallbackStep, double margin);

    // A copy of the finishing polylines appended by the ring-chain builders.
    Polylines polylines() const;
    // Appends polylines to that list; safe from several threads.
    void appendPolylines(const Polylines &more);

private:
    void chainRings(std::vector<Clip::PathsD> &holeGroups, std::vector<Clip::PathsD> &outerGroups,
                    const Clip::PathsD &paths, int depth, double step, bool firstLevel,
                    bool counted, int precision, Clip::PathsD boundary, double fallbackStep,
                    double margin);

    mutable std::mutex mutex_;
    Polylines polylines_;
};

} // namespace Utility
