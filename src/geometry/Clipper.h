#pragma once

// Polygon clipping, offsetting and simplification on double and integer paths.
//
// The calls and their results follow the usual Clipper2 conventions, so code written against
// them reads the same: a ClipperD scales doubles by the power of two just above 10^precision,
// InflatePaths by 10^precision; a zero offset returns its input unchanged (open paths
// included). Every other output is a valid polygon set: no ring crosses or touches itself,
// rings meet one another only at isolated points, and no hole cuts the area of its outer
// ring in two. Outputs keep collinear vertices and run counter-clockwise (positive Area,
// y up) for outer boundaries and clockwise for holes, unless the input's outermost path ran
// clockwise.
//
// Every coordinate is checked on the way in: a value that is not finite or lies outside
// +-2^61 after scaling, a precision outside -8..8 or an odd MakePath list throws
// GeometryError. Objects share no state, so any number of them may run on separate threads;
// one object is for one thread at a time.

#include "ClipTypes.h"

#include <memory>
#include <optional>
#include <utility>

namespace Clip {

// Boolean operations on integer paths.
class Clipper64
{
public:
    Clipper64();
    ~Clipper64();
    Clipper64(const Clipper64 &) = delete;
    Clipper64 &operator=(const Clipper64 &) = delete;

    void AddSubject(const Paths64 &subjects);
    void AddClip(const Paths64 &clips);
    void Clear();
    // False when the clipping engine failed; the solution is then empty.
    bool Execute(ClipType clipType, FillRule fillRule, Paths64 &solution);
    bool Execute(ClipType clipType, FillRule fillRule, PolyTree64 &tree);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// The factor a ClipperD of this precision scales doubles by onto its integer grid (throws
// GeometryError outside -8..8).
double ScaleForPrecision(int precision);

// Boolean operations on double paths, computed on integers scaled for the given decimal
// precision (-8..8; throws GeometryError otherwise).
class ClipperD
{
public:
    explicit ClipperD(int precision = 2);
    ~ClipperD();
    ClipperD(const ClipperD &) = delete;
    ClipperD &operator=(const ClipperD &) = delete;

    void AddSubject(const PathsD &subjects);
    // Lines rather than rings: clipping keeps the pieces of them the operation keeps.
    void AddOpenSubject(const PathsD &subjects);
    void AddClip(const PathsD &clips);
    // One path at a time, the same as AddSubject / AddClip of a list holding it, for callers
    // whose paths are not held in one list.
    void AddSubjectPath(const PathD &subject);
    void AddClipPath(const PathD &clip);
    void Clear();
    // The closed-path forms throw GeometryError when open subjects were added.
    bool Execute(ClipType clipType, FillRule fillRule, PathsD &solution);
    bool Execute(ClipType clipType, FillRule fillRule, PolyTreeD &tree);
    // Closed results in closedSolution, the kept pieces of open subjects in openSolution
    // (each of two points or more).
    bool Execute(ClipType clipType, FillRule fillRule, PathsD &closedSolution,
                 PathsD &openSolution);

    double Scale() const { return scale_; }

private:
    struct Private;
    std::unique_ptr<Private> d;
    double scale_;
};

Paths64 Union(const Paths64 &subjects, FillRule fillRule);
Paths64 Union(const Paths64 &subjects, const Paths64 &clips, FillRule fillRule);
Paths64 Difference(const Paths64 &subjects, const Paths64 &clips, FillRule fillRule);
Paths64 Intersection(const Paths64 &subjects, const Paths64 &clips, FillRule fillRule);
PathsD Union(const PathsD &subjects, FillRule fillRule, int precision = 2);
PathsD Union(const PathsD &subjects, const PathsD &clips, FillRule fillRule, int precision = 2);
PathsD Difference(const PathsD &subjects, const PathsD &clips, FillRule fillRule,
                  int precision = 2);
PathsD Intersection(const PathsD &subjects, const PathsD &clips, FillRule fillRule,
                    int precision = 2);
// Intersection for callers that only ask what it covers (its area, or to clip it again): the
// engine's rings as it gives them, free to touch themselves or each other at a vertex.
PathsD IntersectionCover(const PathsD &subjects, const PathsD &clips, FillRule fillRule,
                         int precision = 2);

// Offsets every path by delta (negative shrinks outer boundaries and grows holes). With an
// open end type every path is treated as an open line and the size of delta is used. An arc
// tolerance of 0 picks one from the size of the offset; a positive one is in path units.
PathsD InflatePaths(const PathsD &paths, double delta, JoinType joinType, EndType endType,
                    double miterLimit = 2.0, int precision = 2, double arcTolerance = 0.0);
Paths64 InflatePaths(const Paths64 &paths, double delta, JoinType joinType, EndType endType,
                     double miterLimit = 2.0, double arcTolerance = 0.0);
// The same set of closed paths offset group by group: paths whose offsets cannot meet (edges
// more than twice the offset apart) are offset apart, each group with the winding the others
// give it, so a board of many separate features costs about what its features cost, not the
// engine's sweep across all of them. The rings' order may differ from InflatePaths'; open
// end types, small sets and sets that bound no region are offset in one run. Between groups
// the thread's ring-offset job is asked to stop (Utility::RingLevelJobScope).
PathsD InflatePathsByGroups(const PathsD &paths, double delta, JoinType joinType, EndType endType,
                            double miterLimit = 2.0, int precision = 2, double arcTolerance = 0.0);
// InflatePathsByGroups of a region (outer rings and their holes, nothing wound negatively)
// grown by delta > 0 with round joins: the same region, but for points moved by a unit of the
// precision where two offset edges cross, made without the engine's walk back to each concave
// vertex, which its clean-up cuts away again (thousands of crossings round a pad). Any other
// delta is InflatePathsByGroups' with round joins.
PathsD GrowRegionByGroups(const PathsD &region, double delta, int precision = 2,
                          double arcTolerance = 0.0);
// GrowRegionByGroups for callers that only ask what the growth covers (to clip it again, or
// for its area): its rings as the engine's union gives them, free to touch themselves or each
// other at a vertex rather than split there; the same set but for slivers of a unit.
PathsD GrowRegionCoverByGroups(const PathsD &region, double delta, int precision = 2,
                               double arcTolerance = 0.0);
// The same set of closed paths offset a vertical column of the plane at a time: each column
// offsets the paths within reach of it and keeps its own part, and the parts are joined along
// the column lines, so a connected region of a whole board (one outline around thousands of
// islands, which no grouping splits) costs about what its columns cost. The rings' order and
// their first vertices may differ from InflatePaths', points by a unit of the precision where
// the engine rounds; small sets and open end types are offset in one run. Between columns the
// thread's ring-offset job is asked to stop (Utility::RingLevelJobScope).
PathsD InflatePathsByColumns(const PathsD &paths, double delta, JoinType joinType, EndType endType,
                             double miterLimit = 2.0, int precision = 2, double arcTolerance = 0.0);
// InflatePathsByColumns with round joins (miter limit 2), or nullopt once part of its columns
// prove that a ring of it encloses less than smallArea, as it is and as any SimplifyPaths of
// it leaves it: a level that only asks for the rings when none is that small need not wait
// for the columns left.
std::optional<PathsD> InflatePathsByColumnsUnlessSmallRing(const PathsD &paths, double delta,
                                                           int precision, double smallArea);
// InflatePathsByColumns without the vertices the column lines add on straight runs: where
// the columns' sweeps round as the one run's does, the rings hold InflatePaths' vertices (in
// another order and from other first vertices). Where round joins cross at grazing angles a
// sweep clamps the crossing to its own scan lines, which a column has fewer of: there a
// crossing may move by some units of the precision.
PathsD InflatePathsByColumnsAsOneRun(const PathsD &paths, double delta, JoinType joinType,
                                     EndType endType, double miterLimit = 2.0, int precision = 2,
                                     double arcTolerance = 0.0);
// Area(InflatePaths(...)) before any simplification, the columns' parts summed unjoined.
double InflatedAreaByColumns(const PathsD &paths, double delta, JoinType joinType,
                             EndType endType, double miterLimit = 2.0, int precision = 2,
                             double arcTolerance = 0.0);
// InflatedAreaByColumns with round joins (miter limit 2) and delta > 0, or nullopt once part
// of its columns prove the area short of reference by at least shortfall: a check that
// only asks whether reference - area >= shortfall need not wait for the columns left. The
// rings must wind nowhere below 0 (a union, simplified). A value returned is
// InflatedAreaByColumns' own.
std::optional<double> InflatedAreaUnlessShort(const PathsD &paths, double delta, int precision,
                                              double reference, double shortfall,
                                              double arcTolerance = 0.0);

// Whether part of the columns of paths, offset by delta < 0 with round joins (miter limit 2)
// and grown back by -delta, lose shortfall of their area or more. It sees a few columns only:
// false tells nothing of the whole, true that the opening falls short by at least shortfall.
bool OpeningFallsShort(const PathsD &paths, double delta, int precision, double shortfall);

// Removes vertices closer than epsilon to the line through their neighbours, nearest first.
// Paths of fewer than four points come back unchanged; an open path keeps both end points.
PathD SimplifyPath(const PathD &path, double epsilon, bool isClosedPath = true);
Path64 SimplifyPath(const Path64 &path, double epsilon, bool isClosedPath = true);
PathsD SimplifyPaths(const PathsD &paths, double epsilon, bool isClosedPath = true);
Paths64 SimplifyPaths(const Paths64 &paths, double epsilon, bool isClosedPath = true);
// Whether SimplifyPath would drop a vertex of the path (the same test, without its bookkeeping).
bool PathSimplifies(const PathD &path, double epsilon, bool isClosedPath = true);

// Signed shoelace area: positive for counter-clockwise paths (y up), 0 below three points.
double Area(const PathD &path);
double Area(const Path64 &path);
double Area(const PathsD &paths);
double Area(const Paths64 &paths);
bool IsPositive(const PathD &path);

// A path of fewer than three points answers IsOutside for every point.
PointInPolygonResult PointInPolygon(const PointD &point, const PathD &polygon);
PointInPolygonResult PointInPolygon(const Point64 &point, const Path64 &polygon);
// PointInPolygon's answer for each of points, in their order, from one sweep over the
// polygon's edges instead of a pass over all of them per point.
std::vector<PointInPolygonResult> PointsInPolygon(const PathD &points, const PathD &polygon);
// The same over several closed paths with the even-odd rule: inside an odd number of them, or
// IsOn when on any. Paths of fewer than three points bound nothing and are skipped.
std::vector<PointInPolygonResult> PointsInPaths(const PathD &points, const PathsD &paths);

// A ring asked about many points one at a time, as a board's outer boundary is about each of
// its thousands of islands: each answer is PointInPolygon's, or with mirrorWide the one
// PointsInPolygon gives a lone point, from the edges filed in strips of the y they span
// instead of every edge. It keeps no copy of the ring: each question is handed the ring it
// was made from, which its holder keeps unchanged.
class RingPointStrips
{
public:
    explicit RingPointStrips(const PathD &ring, bool mirrorWide = false);
    PointInPolygonResult operator()(const PathD &ring, const PointD &point) const;

private:
    struct Strips;
    bool m_finite = true;
    bool m_mirrored = false;
    double m_low = 0.0;
    double m_high = 0.0;
    // Edge i runs from vertex i - 1 to vertex i, filed by the y it spans.
    std::shared_ptr<const Strips> m_strips;
};

// RingPointStrips with the ring it answers for.
class RingPoints
{
public:
    explicit RingPoints(PathD ring, bool mirrorWide = false)
        : m_ring(std::move(ring)), m_strips(m_ring, mirrorWide)
    {
    }
    PointInPolygonResult operator()(const PointD &point) const { return m_strips(m_ring, point); }
    const PathD &ring() const { return m_ring; }

private:
    PathD m_ring;
    RingPointStrips m_strips;
};

// Paths from flat coordinate lists x0, y0, x1, y1, ...; an odd count throws GeometryError.
PathD MakePath(const std::vector<double> &coordinates);
Path64 MakePath(const std::vector<std::int64_t> &coordinates);

} // namespace Clip
