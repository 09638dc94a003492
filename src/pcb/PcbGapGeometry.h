#pragma once

// The 2D toolbox of the copper analyses over contour sets in millimetres: the edges the gap
// search runs over, the closest points of two segments, the test that a gap runs through
// milled area, the test that two edges are neighbours along one contour, the region a round
// tool sweeps, polygons with their holes, areas and bounding boxes. Clipping always at
// precision 4 with the even-odd rule; offsets with round joins, closed polygons, miter limit
// 2 and the library's own arc tolerance. Pure functions; any thread.

#include "PcbCopperNesting.h"

#include <geometry/ClipTypes.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

inline constexpr int kPcbClipPrecision = 4;

struct PcbBounds
{
    double minX = 1.7976931348623157e308;
    double minY = 1.7976931348623157e308;
    double maxX = -1.7976931348623157e308;
    double maxY = -1.7976931348623157e308;

    static PcbBounds of(const Clip::PathD &path);
    void add(const Clip::PointD &p);
};

// Touching boxes overlap.
bool pcbBoxesOverlap(const PcbBounds &a, const PcbBounds &b);
// Squared distance between the boxes; 0 when they overlap.
double boundsGapSquared(const PcbBounds &a, const PcbBounds &b);

// One usable edge (longer than 0.005) of a closed contour.
struct ContourEdge
{
    Clip::PointD start;
    Clip::PointD end;
    std::int32_t contourIndex = 0;
    // From point edgeIndex to point (edgeIndex + 1) mod pointCount.
    std::int32_t edgeIndex = 0;
    std::int64_t pointCount = 0;
    // Contour length from its first point to this edge's middle.
    double arcPosition = 0.0;
    double perimeter = 0.0;
    PcbBounds bounds;
};

// The edges of every contour of three points or more, ascending by bounds.minX (equal minX in
// no fixed order).
std::vector<ContourEdge> buildContourEdges(const Clip::PathsD &contours);

// The closest points of two segments and their distance.
double segmentDistance(const ContourEdge &a, const ContourEdge &b, Clip::PointD &onA,
                       Clip::PointD &onB);
// All 15 inner sample points of the chord lie inside the region (even-odd over its
// contours) and on none of its boundaries. False for an empty region.
bool chordInsideRegion(const Clip::PointD &p, const Clip::PointD &q, const Clip::PathsD &region);
class PathBoundsIndex;
// The same over an indexed region: contours whose box does not hold a sample are not asked.
// Not for concurrent use of one index (its grid is built on first use).
bool chordInsideIndexedRegion(const Clip::PointD &p, const Clip::PointD &q,
                              const PathBoundsIndex &region);
class RegionContainment;
// The same answer from a containment index over the region.
bool chordInsideRegion(const Clip::PointD &p, const Clip::PointD &q,
                       const RegionContainment &region);
// Whether b lies so close to a along a's contour that a gap d between them is no gap.
bool areContourNeighbours(const ContourEdge &a, const ContourEdge &b, double d);

// Outer boundaries each followed by its holes, from the even-odd union; polygons of no area
// dropped.
std::vector<Clip::PathsD> unionToPolygons(const Clip::PathsD &contours);
// unionToPolygons of a side's copper, its nets, in putInNetOrder's order, without one run
// over the whole board (which walks every edge across its width at each height): rings that
// are a region as they are (pcbregions::uniteApartRings) are grouped by their nesting; other
// copper is united cluster by cluster (rings whose boxes chain by overlaps: no ring of one
// meets or surrounds one of another), side by side on the shared workers. A crossing point is
// held inside its scanbeam, whose bounds are the heights of every vertex in the run, so a
// cluster's own run may place a shallow crossing a grid unit off, across it (further along
// it), where the whole board's run would; a thin sliver between two such crossings may even
// part in two. Otherwise the same nets, their boundaries within a grid unit. check is called
// on this thread while the workers run; it may throw to stop them.
std::vector<Clip::PathsD> pcbCopperNets(const Clip::PathsD &copper,
                                        const std::function<void()> &check = {});
// The same of rings whose nesting, when given, the merge found of exactly these rings: taken
// up when it holds together instead of uniting them again.
std::vector<Clip::PathsD> pcbCopperNets(const Clip::PathsD &rings,
                                        const pcbregions::RingNesting *nesting,
                                        const std::function<void()> &check = {});
// The same of a side's copper region, with its nesting.
std::vector<Clip::PathsD> pcbCopperNets(const PcbCopperRegion &copper,
                                        const std::function<void()> &check = {});
// Puts polygons (outer boundary, then its holes) in an order of their rings alone, whatever
// order a union listed them in or from which point it began each: every ring starts at its
// least point (by x, then y), holes follow in order, polygons by their rings' points. Rings
// of one valid set visit no point twice, so two runs giving the same rings agree then.
void putInNetOrder(std::vector<Clip::PathsD> &polygons);
// The same polygons of one even-odd clipping call of the subjects by the clips.
std::vector<Clip::PathsD> clipToPolygons(Clip::ClipType type, const Clip::PathsD &subjects,
                                         const Clip::PathsD &clips);
// The same, with every ring of the call (those of polygons of no area too) in rings: the
// contours the plain clipping call gives, in another order.
std::vector<Clip::PathsD> clipToPolygons(Clip::ClipType type, const Clip::PathsD &subjects,
                                         const Clip::PathsD &clips, Clip::PathsD *rings);
// pcbInflate of a closed region, the same area worked out in columns across a large one.
Clip::PathsD pcbInflateByColumns(const Clip::PathsD &region, double delta);
// The part of the region a round tool of that diameter sweeps staying inside it (the
// opening of the region by the tool); empty when the tool fits nowhere.
Clip::PathsD reachableRegion(const Clip::PathsD &region, double toolDiameter);
// The same, calling step(1) and step(2) after the first and the second of its three clipping
// calls: long on a large board, so a caller can check for Stop between them.
Clip::PathsD reachableRegion(const Clip::PathsD &region, double toolDiameter,
                             const std::function<void(int)> &step);

// Some contour of three points or more encloses more than 1e-8 mm².
bool hasPositiveArea(const Clip::PathsD &contours);
// |sum of signed areas|: holes subtract from their outer boundary.
double netArea(const Clip::PathsD &contours);

// The bounds of each contour of a set (a contour without points overlaps nothing).
class PathBoundsIndex
{
public:
    explicit PathBoundsIndex(const Clip::PathsD &contours);
    const Clip::PathsD &contours() const { return *contours_; }
    const PcbBounds &bounds(std::size_t i) const { return bounds_[i]; }
    std::size_t size() const { return bounds_.size(); }
    // The contours whose bounds overlap the box.
    Clip::PathsD overlapping(const PcbBounds &box) const;
    // The indices of the contours whose bounds hold the point, ascending (a grid over the
    // boxes, built on first use).
    const std::vector<std::size_t> &containing(const Clip::PointD &p) const;

private:
    const Clip::PathsD *contours_;
    std::vector<PcbBounds> bounds_;
    mutable std::vector<std::vector<std::size_t>> cells_;
    mutable std::vector<std::size_t> found_;
    mutable PcbBounds all_;
    mutable double cellSize_ = 0.0;
    mutable int columns_ = 0, rows_ = 0;
};

// Where points lie against a region, combining PointInPolygon over its contours even-odd (on
// the boundary of any contour of three points or more, inside an odd number of them, or
// outside), from the region edges near the point: a grid over the edges with the answer
// known at a corner of each cell, carried to the point across the few edges of its cell. A
// point too near a corner's lines for that to be sure is answered by the plain pass over
// every contour. The region must outlive the index; any thread once built.
class RegionContainment
{
public:
    explicit RegionContainment(const Clip::PathsD &region);
    ~RegionContainment();
    RegionContainment(const RegionContainment &) = delete;
    RegionContainment &operator=(const RegionContainment &) = delete;

    const Clip::PathsD &contours() const;
    Clip::PointInPolygonResult locate(const Clip::PointD &p) const;
    // The plain pass over every contour, which locate must always agree with.
    Clip::PointInPolygonResult locatePlain(const Clip::PointD &p) const;
    // How many answers of locate came from the plain pass.
    std::size_t plainAnswers() const { return plainAnswers_.load(std::memory_order_relaxed); }

private:
    struct Index;
    std::unique_ptr<Index> index_;
    mutable std::atomic<std::size_t> plainAnswers_{0};
};

// The board (the even-odd union of the outline) minus the copper. A copper contour that
// meets no outline contour and surrounds none lies wholly inside or outside the board: the
// board's contours, minus only the copper contours that meet or surround its edge (a small
// clip, where the whole side's took seconds on a large board with no Stop inside), and those
// of the copper inside it, together, are that region under the even-odd rule. When that
// leaves no area, pcbDifference of the board and all the copper. step, when given, is called
// between groups of copper contours, as often as every 256.
Clip::PathsD pcbClearanceRegion(const Clip::PathsD &outline, const Clip::PathsD &copper,
                                const std::function<void()> &step = {});

// A side's copper within its board: the indices of the contours wholly inside the board,
// kept as they are, and the rest of the copper within the board (the contours meeting,
// crossing or surrounding its edge, clipped to it together under the even-odd rule: one by
// one, the outer and the inner contour of a copper ring round the whole board each gave the
// whole board). cut counts the contours that meet the edge (or surround a cut-out), leftOut
// those wholly beyond it or round it.
struct PcbCopperOnBoard
{
    std::vector<std::size_t> inside;
    Clip::PathsD pieces;
    int cut = 0;
    int leftOut = 0;
};
PcbCopperOnBoard pcbCopperWithinBoard(const Clip::PathsD &outline, const Clip::PathsD &copper);

// The clipping calls as the analyses make them.
Clip::PathsD pcbUnion(const Clip::PathsD &subjects);
Clip::PathsD pcbIntersection(const Clip::PathsD &subjects, const Clip::PathsD &clips);
Clip::PathsD pcbDifference(const Clip::PathsD &subjects, const Clip::PathsD &clips);
Clip::PathsD pcbInflate(const Clip::PathsD &paths, double delta);
