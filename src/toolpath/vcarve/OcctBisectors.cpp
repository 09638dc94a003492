/*
 * Turns bisector curves between outline elements into sampled medial paths whose points carry
 * their distance to the outline. BoundaryCurves and ContourSegments collect curves and segments
 * and put box indexes over them, which must be built before queries find anything. pruneArcSpurs
 * shortens a record list by the loose ends that circular curves cause. sampleClippedBisectors
 * takes records of the same kind, cuts them where they cross the contours, keeps the stretches
 * that are not outside, samples these by arc length and measures every sample against the boundary
 * and then the outline.
 */
#include "internal/OcctBoundary.h"
#include "../ToolpathError.h"

#include <geometry/Clipper.h>

#include <Bnd_Box2d.hxx>
#include <BndLib_Add2dCurve.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <GCPnts_UniformAbscissa.hxx>
#include <Geom2dAPI_InterCurveCurve.hxx>
#include <Geom2dAPI_ProjectPointOnCurve.hxx>
#include <Geom2dAdaptor_Curve.hxx>
#include <Geom2d_Circle.hxx>
#include <Geom2d_Line.hxx>
#include <Geom2d_Point.hxx>
#include <Geom2d_TrimmedCurve.hxx>
#include <gp_Dir2d.hxx>
#include <gp_Vec2d.hxx>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <queue>
#include <tuple>
#include <stdexcept>
#include <unordered_map>

namespace toolpath {
namespace occt {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Parameters closer than this are one cut.
constexpr double kSameParameter = 1e-9;

// Spur pruning: bisector ends within kNodeMerge are one node; a leaf looks at circular
// boundary curves within kLeafReach, and at the curve's ends within kEndReach, where a
// neighbour within kNodeMerge joining at no more than kJunctionDegrees counts as smooth.
constexpr double kNodeMerge = 0.05;
constexpr double kLeafReach = 0.2;
constexpr double kEndReach = 0.1;
constexpr double kJunctionDegrees = 10.0;
// On a circle the unit first and second derivatives are perpendicular, so their cross product is
// +1 for a left turn and -1 for a right turn. The threshold merely tells these signs from a value
// near zero.
constexpr double kTurnThreshold = 0.001;

// Bounds as min x, min y, max x, max y, widened by gap on all sides. The gap gives the flat box of
// an axis-parallel line some thickness, so that queries ending exactly on it do not hang on
// rounding.
std::array<double, 4> boxOf(const Handle(Geom2d_Curve) & curve, double gap)
{
    Bnd_Box2d box;
    BndLib_Add2dCurve::Add(curve, 0.0, box);
    double x0 = 0.0, y0 = 0.0, x1 = 0.0, y1 = 0.0;
    box.Get(x0, y0, x1, y1);
    return {x0 - gap, y0 - gap, x1 + gap, y1 + gap};
}

// Boxes go in by their place in the list, so the numbers a query returns index the caller's
// parallel list of curves or segments. Both callers skip the call for an empty list.
cavc::PackedBoxIndex<double> indexOf(const std::vector<std::array<double, 4>> &boxes)
{
    cavc::PackedBoxIndex<double> index(boxes.size());
    for (const auto &b : boxes)
        index.add(b[0], b[1], b[2], b[3]);
    index.finish();
    return index;
}

// A trimmed curve reports its own type, not that of the curve it was cut from, so an arc is
// recognised only through its basis curve.
bool isCircle(const Handle(Geom2d_Curve) & curve)
{
    Handle(Geom2d_Curve) basis = curve;
    const Handle(Geom2d_TrimmedCurve) trimmed = Handle(Geom2d_TrimmedCurve)::DownCast(curve);
    if (!trimmed.IsNull())
        basis = trimmed->BasisCurve();
    return basis->IsKind(STANDARD_TYPE(Geom2d_Circle));
}

// Unit tangent, or nothing when it is too short to have a direction.
std::optional<gp_Vec2d> unitTangent(const Handle(Geom2d_Curve) & curve, double u)
{
    gp_Pnt2d p;
    gp_Vec2d v;
    curve->D1(u, p, v);
    const double length = v.Magnitude();
    // Written as a negated comparison so that a NaN length gives no tangent either, instead of
    // passing on to the division.
    if (!(length > 1e-7))
        return std::nullopt;
    return v / length;
}

// True when the leaf sits near an end of the circle where exactly one other curve joins and
// the two run on within the junction angle.
bool isSmoothJunction(const gp_Pnt2d &leaf, const BoundaryCurves::Curve &circle,
                      const BoundaryCurves &boundary, double tolerance, double angleDegrees,
                      double endReach)
{
    if (!(angleDegrees > 0.0))
        return false;
    const double limit = angleDegrees * M_PI / 180.0;
    std::vector<std::size_t> near;
    // Both ends are tried and one smooth end is enough. For a full circle start and end coincide,
    // and with no other curve there it counts as joined to itself at angle 0, which is smooth.
    for (const gp_Pnt2d &end : {circle.start, circle.end}) {
        if (leaf.Distance(end) > endReach)
            continue;
        std::vector<gp_Vec2d> starts;
        std::vector<gp_Vec2d> ends;
        // The buffer serves both ends; hits left from the first end must not be counted at the
        // second.
        near.clear();
        boundary.near(end, tolerance, near);
        std::sort(near.begin(), near.end());
        for (std::size_t i : near) {
            const BoundaryCurves::Curve &c = boundary.curves()[i];
            // Both tests can hold for one curve, as for a closed one, so they are not
            // alternatives. A curve whose tangent has no direction is left out of the counts.
            if (c.start.Distance(end) <= tolerance) {
                if (auto t = unitTangent(c.curve, c.curve->FirstParameter()))
                    starts.push_back(*t);
            }
            if (c.end.Distance(end) <= tolerance) {
                if (auto t = unitTangent(c.curve, c.curve->LastParameter()))
                    ends.push_back(*t);
            }
        }
        // One curve must arrive and one must leave, the circle itself being normally one of them.
        // Two curves that both end here, or a third one joining, make the place a junction without
        // a defined run-on, and the answer stays false for this end.
        if (starts.size() == 1 && ends.size() == 1) {
            // Signed angle from the arriving to the leaving direction. Arriving along (1, 0) and
            // leaving along (cos 8°, sin 8°) gives 8°, within a limit of 10°; a square corner
            // gives 90° and fails.
            const double angle = std::atan2(ends[0].Crossed(starts[0]), ends[0].Dot(starts[0]));
            if (std::fabs(angle) <= limit)
                return true;
        }
    }
    return false;
}

// Nodes of the bisector ends: the first existing node within kNodeMerge takes a new end, so
// the grid holds every node under its cell and a lookup scans the 3 x 3 cells around.
class NodeGrid
{
public:
    explicit NodeGrid(double merge) : merge_(merge) {}

    // Returns the node for a bisector end and counts the end in its degree. A node stays at the
    // point that created it: with a merge distance of 0.05, ends at x = 0 and 0.04 share a node,
    // but one at 0.08 starts a new node because it is measured from 0, not from 0.04.
    std::size_t place(const gp_Pnt2d &p)
    {
        const std::int64_t cx = cell(p.X());
        const std::int64_t cy = cell(p.Y());
        std::size_t best = std::numeric_limits<std::size_t>::max();
        for (std::int64_t dx = -1; dx <= 1; ++dx) {
            for (std::int64_t dy = -1; dy <= 1; ++dy) {
                const auto it = cells_.find(key(cx + dx, cy + dy));
                if (it == cells_.end())
                    continue;
                for (std::size_t n : it->second) {
                    // Of several nodes in reach the lowest index wins, not the nearest, so the
                    // outcome does not depend on the order in which the cells are visited.
                    if (n < best && points[n].Distance(p) <= merge_)
                        best = n;
                }
            }
        }
        if (best != std::numeric_limits<std::size_t>::max()) {
            ++degrees[best];
            return best;
        }
        points.push_back(p);
        degrees.push_back(1);
        cells_[key(cx, cy)].push_back(points.size() - 1);
        return points.size() - 1;
    }

    std::vector<gp_Pnt2d> points;
    // Runs parallel to points: how many bisector ends fell on each node. A degree of 1 marks a
    // free end; a bisector with both ends on one node counts twice there.
    std::vector<int> degrees;

private:
    // Clamped so that far coordinates share edge cells instead of overflowing the key.
    std::int64_t cell(double v) const
    {
        // The limit of 1e9, and the neighbour one cell further, fit in a signed 32-bit integer,
        // which key needs to keep x and y in separate halves. Points sharing a clamped cell are
        // still told apart by the distance test in place.
        return static_cast<std::int64_t>(std::floor(std::clamp(v / merge_, -1e9, 1e9)));
    }
    static std::uint64_t key(std::int64_t x, std::int64_t y)
    {
        return (static_cast<std::uint64_t>(x) << 32) ^
               (static_cast<std::uint64_t>(y) & 0xffffffffu);
    }

    // Serves as merge distance and as cell size; a larger distance than the cell size would reach
    // beyond the 3 x 3 cells. It must be positive, since cell divides by it.
    double merge_;
    std::unordered_map<std::uint64_t, std::vector<std::size_t>> cells_;
};

} // namespace

// Null curves are skipped without leaving a gap, so indices count only the curves taken. curves_
// and boxes_ grow together, because the index returns places in boxes_ that are used to look into
// curves_.
void BoundaryCurves::add(const Handle(Geom2d_Curve) & curve)
{
    if (curve.IsNull())
        return;
    Curve c;
    c.curve = curve;
    c.start = curve->Value(curve->FirstParameter());
    c.end = curve->Value(curve->LastParameter());
    c.circle = isCircle(curve);
    curves_.push_back(c);
    boxes_.push_back(boxOf(curve, 1e-7));
}

// Must follow the last add: curves added later are not in the index. Without an index, near finds
// nothing and distance hands back its bound.
void BoundaryCurves::finish()
{
    if (!boxes_.empty())
        index_.emplace(indexOf(boxes_));
}

// Returns curves whose boxes touch the square around p, which is more than those truly within
// reach. Callers measure the real distance themselves.
void BoundaryCurves::near(const gp_Pnt2d &p, double reach, std::vector<std::size_t> &out) const
{
    if (index_)
        index_->query(p.X() - reach, p.Y() - reach, p.X() + reach, p.Y() + reach, out);
}

// Gives the smaller of upperBound and the distance to the nearest curve. A bound that is not
// finite counts as none, so the result is infinite when there is no curve either.
double BoundaryCurves::distance(const gp_Pnt2d &p, double upperBound) const
{
    // upperBound is a distance to a boundary point, so no curve's smallest distance exceeds it.
    double best = std::isfinite(upperBound) ? upperBound : kInfinity;
    if (!index_)
        return best;
    // Best first through the box tree: nodes and curves come out nearest box first, and the
    // search ends once a box lies beyond the best distance found. Deep inside a round outline
    // every curve is about equally far, and a box query around the point would return them all.
    const cavc::PackedBoxIndex<double> &tree = *index_;
    // Distance from p to a box, 0 inside it. No curve can be nearer than its box, which is what
    // allows the search to stop early.
    const auto boxDistance = [&](std::size_t position) {
        const double *b = tree.boxes.data() + position;
        const double dx = std::max({b[0] - p.X(), 0.0, p.X() - b[2]});
        const double dy = std::max({b[1] - p.Y(), 0.0, p.Y() - b[3]});
        return std::hypot(dx, dy);
    };
    using Entry = std::tuple<double, std::size_t, std::size_t>; // box distance, position, level
    std::priority_queue<Entry, std::vector<Entry>, std::greater<Entry>> queue;
    // Positions count doubles, four to a box, with the items first and the root last. If nodes
    // hold 16 boxes, 20 items need 2 nodes and a root, 23 boxes in all, and the root sits at 4 *
    // 23 - 4 = 88.
    const std::size_t root = 4 * tree.numNodes - 4;
    queue.emplace(boxDistance(root), root, tree.numLevels - 1);
    while (!queue.empty()) {
        const auto [reach, position, level] = queue.top();
        queue.pop();
        if (reach > best)
            break;
        const std::size_t item = tree.indices[position / 4];
        if (position < 4 * tree.numItems) {
            const Curve &c = curves_[item];
            // The ends are measured separately because a projection finds only perpendicular feet,
            // and it may find none when the nearest point is an end. LowerDistance must not be
            // asked for in that case.
            best = std::min({best, p.Distance(c.start), p.Distance(c.end)});
            Geom2dAPI_ProjectPointOnCurve projection(p, c.curve);
            if (projection.NbPoints() > 0)
                best = std::min(best, projection.LowerDistance());
            continue;
        }
        // A node's entry holds the position of its first child one level down.
        const std::size_t end = std::min(item + 4 * tree.kNodeSize, tree.levelBounds[level - 1]);
        for (std::size_t child = item; child < end; child += 4) {
            const double d = boxDistance(child);
            if (d <= best)
                queue.emplace(d, child, level - 1);
        }
    }
    return best;
}

// Each contour is closed by the wrap to its first point; a contour of two points gives the same
// segment in both directions. Segments of zero length are stored too, which keeps segments_ and
// the boxes in step.
ContourSegments::ContourSegments(const Clip::PathsD &contours)
{
    std::vector<std::array<double, 4>> boxes;
    for (const Clip::PathD &contour : contours) {
        const std::size_t m = contour.size();
        if (m < 2)
            continue;
        for (std::size_t k = 0; k < m; ++k) {
            Segment s;
            s.a = gp_Pnt2d(contour[k].x, contour[k].y);
            s.b = gp_Pnt2d(contour[(k + 1) % m].x, contour[(k + 1) % m].y);
            s.length = s.a.Distance(s.b);
            segments_.push_back(s);
            boxes.push_back({std::min(s.a.X(), s.b.X()), std::min(s.a.Y(), s.b.Y()),
                             std::max(s.a.X(), s.b.X()), std::max(s.a.Y(), s.b.Y())});
        }
    }
    if (!boxes.empty())
        index_.emplace(indexOf(boxes));
}

// Appends the segments whose boxes touch the rectangle, leaving out those too short to have a
// direction: cutParameters builds a gp_Dir2d from each, and that throws for a null vector.
void ContourSegments::linesNear(double x0, double y0, double x1, double y1,
                                std::vector<std::size_t> &out) const
{
    if (!index_)
        return;
    std::vector<std::size_t> candidates;
    index_->query(x0, y0, x1, y1, candidates);
    for (std::size_t i : candidates) {
        if (segments_[i].length > 1e-7)
            out.push_back(i);
    }
}

// A point element is its own nearest point. For a curve the nearer end is the starting guess,
// which a perpendicular foot replaces only when strictly nearer. Anything else, a null element
// included, throws.
gp_Pnt2d nearestBoundaryPoint(const gp_Pnt2d &p, const Handle(Geom2d_Geometry) & element)
{
    const Handle(Geom2d_Point) point = Handle(Geom2d_Point)::DownCast(element);
    if (!point.IsNull())
        return point->Pnt2d();
    const Handle(Geom2d_Curve) curve = Handle(Geom2d_Curve)::DownCast(element);
    if (curve.IsNull())
        throw ToolpathError(kUnknownElement);
    const gp_Pnt2d start = curve->Value(curve->FirstParameter());
    const gp_Pnt2d end = curve->Value(curve->LastParameter());
    gp_Pnt2d nearest = p.Distance(start) <= p.Distance(end) ? start : end;
    Geom2dAPI_ProjectPointOnCurve projection(p, curve);
    if (projection.NbPoints() > 0 && projection.LowerDistance() < p.Distance(nearest))
        nearest = projection.NearestPoint();
    return nearest;
}

// Keeps the order and number of paths and points, empty paths included, so places in the result
// match those in the input.
Clip::PathsD LocusFrame::place(const Clip::PathsD &paths) const
{
    Clip::PathsD placed;
    placed.reserve(paths.size());
    for (const Clip::PathD &path : paths) {
        Clip::PathD p;
        p.reserve(path.size());
        for (const Clip::PointD &q : path)
            p.push_back(place(q));
        placed.push_back(std::move(p));
    }
    return placed;
}

// Marks free ends near circular curves, then drops every record that touches a marked node.
// Marking is finished before anything is removed, and it runs once: an end that becomes free
// through a removal is not examined. All lengths scale with unit, the junction angle does not.
void pruneArcSpurs(std::vector<BisectorRecord> &records, const BoundaryCurves &boundary,
                   double unit)
{
    NodeGrid nodes(kNodeMerge * unit);
    std::vector<std::array<std::size_t, 2>> ends;
    ends.reserve(records.size());
    for (const BisectorRecord &r : records) {
        const std::size_t a = nodes.place(r.first);
        const std::size_t b = nodes.place(r.second);
        ends.push_back({a, b});
    }

    std::vector<bool> marked(nodes.points.size(), false);
    std::vector<std::size_t> near;
    for (std::size_t n = 0; n < nodes.points.size(); ++n) {
        if (nodes.degrees[n] != 1)
            continue;
        const gp_Pnt2d &leaf = nodes.points[n];
        near.clear();
        boundary.near(leaf, kLeafReach * unit, near);
        std::sort(near.begin(), near.end());
        for (std::size_t i : near) {
            const BoundaryCurves::Curve &c = boundary.curves()[i];
            // The box query can return an arc that is far from the leaf, for instance when the
            // leaf lies inside the arc's bulge, so the real distance decides.
            if (!c.circle || nearestBoundaryPoint(leaf, c.curve).Distance(leaf) > kLeafReach * unit)
                continue;
            const double u = c.curve->FirstParameter() +
                             (c.curve->LastParameter() - c.curve->FirstParameter()) * 0.5;
            gp_Pnt2d p;
            gp_Vec2d d1;
            gp_Vec2d d2;
            c.curve->D2(u, p, d1, d2);
            const double m1 = d1.Magnitude();
            const double m2 = d2.Magnitude();
            // Without this check a vanishing derivative would be divided by zero below.
            if (m1 <= std::numeric_limits<double>::min() ||
                m2 <= std::numeric_limits<double>::min())
                continue;
            // Positive when the circle turns left along its own parametrisation.
            const double cross = (d1 / m1).Crossed(d2 / m2);
            // A left-turning circle marks the leaf at once. A right-turning one does so only where
            // the leaf lies by a smooth junction, so a free end at a real corner of such an arc
            // keeps its bisector.
            if (cross > kTurnThreshold ||
                (cross < -kTurnThreshold && isSmoothJunction(leaf, c, boundary, kNodeMerge * unit,
                                                             kJunctionDegrees, kEndReach * unit))) {
                marked[n] = true;
                break;
            }
        }
    }

    std::size_t kept = 0;
    // Closes the gaps in place and keeps the order of the remaining records; the test on kept
    // avoids moving a record onto itself.
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (marked[ends[i][0]] || marked[ends[i][1]])
            continue;
        if (kept != i)
            records[kept] = std::move(records[i]);
        ++kept;
    }
    records.resize(kept);
}

namespace {

// Parameters where the bisector meets a contour segment, lo and hi included, ascending and
// at least kSameParameter apart.
std::vector<double> cutParameters(const BisectorRecord &record,
                                  const Handle(Geom2d_TrimmedCurve) & bisector,
                                  const ContourSegments &segments, double tolerance)
{
    std::vector<double> cuts{record.lo, record.hi};
    // Widened by the intersection tolerance, so that segments which only come that close to the
    // bisector are still examined.
    const std::array<double, 4> box = boxOf(bisector, tolerance);
    std::vector<std::size_t> lines;
    segments.linesNear(box[0], box[1], box[2], box[3], lines);
    for (std::size_t i : lines) {
        const ContourSegments::Segment &s = segments.segment(i);
        // The line has a unit direction, so its parameter is the length from s.a and the range 0
        // to s.length covers exactly the segment.
        const Handle(Geom2d_TrimmedCurve) line = new Geom2d_TrimmedCurve(
            new Geom2d_Line(s.a, gp_Dir2d(gp_Vec2d(s.a, s.b))), 0.0, s.length);
        const Geom2dAPI_InterCurveCurve intersection(bisector, line, tolerance);
        const auto &result = intersection.Intersector();
        if (!result.IsDone())
            throw ToolpathError(kIntersectionFailed);
        for (Standard_Integer k = 1; k <= result.NbPoints(); ++k)
            cuts.push_back(result.Point(k).ParamOnFirst());
        // Where bisector and segment run along each other there is no single crossing; the ends of
        // the shared run become cuts, and the stretch between them is judged by its own middle.
        for (Standard_Integer k = 1; k <= result.NbSegments(); ++k) {
            const IntRes2d_IntersectionSegment &overlap = result.Segment(k);
            if (overlap.HasFirstPoint())
                cuts.push_back(overlap.FirstPoint().ParamOnFirst());
            if (overlap.HasLastPoint())
                cuts.push_back(overlap.LastPoint().ParamOnFirst());
        }
    }
    // An intersection found within the tolerance may lie slightly beyond the ends; clamping makes
    // it coincide with lo or hi, and the filter below then drops the duplicate. With lo = 0, hi =
    // 10 and hits at 4 and 4 + 5e-10 the result is 0, 4, 10.
    for (double &u : cuts)
        u = std::clamp(u, record.lo, record.hi);
    std::sort(cuts.begin(), cuts.end());
    std::vector<double> kept;
    for (double u : cuts) {
        if (kept.empty() || u - kept.back() > kSameParameter)
            kept.push_back(u);
    }
    return kept;
}

} // namespace

// Pieces come in record order, several for a record that leaves and re-enters the region. offAxis
// and stop may be null. offAxis receives the largest excess of a sample's distance to its record's
// own elements over its distance to the whole boundary.
std::vector<MedialPath> sampleClippedBisectors(const std::vector<BisectorRecord> &records,
                                               const Clip::PathsD &contours,
                                               const ContourSegments &segments,
                                               const BoundaryCurves &boundary,
                                               const BoundaryCurves &outline,
                                               const MedialAxisOptions &options, double *offAxis,
                                               vcarve::StopReader *stop)
{
    const double tolerance = std::max(options.point_tolerance, 1e-7);
    if (offAxis)
        *offAxis = 0.0;

    // Cut every bisector first, so that the middles of all their stretches are placed in the
    // region by one sweep over the contours.
    struct Cut
    {
        // Points into the caller's list, which stays unchanged during the call.
        const BisectorRecord *record;
        std::vector<double> parameters;
    };
    std::vector<Cut> cuts;
    cuts.reserve(records.size());
    Clip::PathD middles;
    const auto done = [stop](std::size_t units) {
        if (stop)
            stop->done(units);
    };
    for (const BisectorRecord &record : records) {
        done(1);
        double lo = record.lo;
        double hi = record.hi;
        // A trimmed curve cannot reach past the range of a basis that is not periodic, and its
        // constructor throws if asked to. Periodic curves accept any span, so theirs is left
        // alone.
        if (!record.curve->IsPeriodic()) {
            lo = std::max(lo, record.curve->FirstParameter());
            hi = std::min(hi, record.curve->LastParameter());
        }
        if (!(hi - lo > kSameParameter))
            continue;
        const Handle(Geom2d_TrimmedCurve) bisector = new Geom2d_TrimmedCurve(record.curve, lo, hi);
        // Trimming a closed curve moves the span by whole periods into the curve's own range;
        // intersections come back in that frame.
        BisectorRecord clamped = record;
        clamped.lo = bisector->FirstParameter();
        clamped.hi = bisector->LastParameter();
        Cut cut{&record, cutParameters(clamped, bisector, segments, tolerance)};
        for (std::size_t i = 0; i + 1 < cut.parameters.size(); ++i) {
            const double a = cut.parameters[i];
            // No crossing lies inside a stretch between two cuts, so its middle stands for all of
            // it.
            const gp_Pnt2d m = record.curve->Value(a + (cut.parameters[i + 1] - a) * 0.5);
            middles.push_back({m.X(), m.Y()});
        }
        cuts.push_back(std::move(cut));
    }
    const std::vector<Clip::PointInPolygonResult> placed = Clip::PointsInPaths(middles, contours);

    std::vector<MedialPath> result;
    std::size_t totalSamples = 0;
    std::size_t middle = 0;
    for (const Cut &cut : cuts) {
        const BisectorRecord &record = *cut.record;
        std::vector<std::pair<double, double>> intervals;
        // middle advances in the loop header, so that skipped stretches count too and placed stays
        // aligned with the order in which the middles were collected.
        for (std::size_t i = 0; i + 1 < cut.parameters.size(); ++i, ++middle) {
            if (placed[middle] == Clip::PointInPolygonResult::IsOutside)
                continue;
            const double a = cut.parameters[i];
            const double b = cut.parameters[i + 1];
            // Joins neighbouring stretches when the bisector merely touches a contour: cuts 0, 4,
            // 10 with both middles inside give one interval from 0 to 10 instead of two pieces.
            if (!intervals.empty() && std::fabs(a - intervals.back().second) <= kSameParameter)
                intervals.back().second = b;
            else
                intervals.emplace_back(a, b);
        }
        // Reverses the order of the pieces here and the points within each piece further down;
        // both are needed for the record to run from hi to lo throughout.
        if (record.reversed)
            std::reverse(intervals.begin(), intervals.end());

        for (const auto &[a, b] : intervals) {
            const Geom2dAdaptor_Curve adaptor(record.curve, a, b);
            const double length = GCPnts_AbscissaPoint::Length(adaptor, a, b);
            if (!std::isfinite(length))
                throw ToolpathError(kCannotSample);
            // A chord polyline is never longer than its arc: such a piece would be dropped.
            if (length < options.min_path_length)
                continue;
            // A length of 1.0 with a step of 0.3 gives ceil(3.33) + 1 = 5 samples: 0, 0.3, 0.6,
            // 0.9 and the end. Checking this before sampling avoids filling memory first, and a
            // zero step on a piece with length gives infinity, which is refused as well.
            const double estimate = std::ceil(length / record.step) + 1.0;
            if (estimate > static_cast<double>(kMaxSamplesPerBisector) ||
                static_cast<double>(totalSamples) + estimate >
                    static_cast<double>(kMaxSamplesPerCall))
                throw ToolpathError(kTooManySamples);
            GCPnts_UniformAbscissa sampler(adaptor, record.step, a, b);
            if (!sampler.IsDone() || sampler.NbPoints() < 1)
                throw ToolpathError(kCannotSample);
            // The sampler gives only the start of a piece shorter than the step, and may stop
            // short of the end: both ends belong to the piece.
            std::vector<double> parameters;
            parameters.reserve(static_cast<std::size_t>(sampler.NbPoints()) + 2);
            if (sampler.Parameter(1) - a > kSameParameter)
                parameters.push_back(a);
            for (Standard_Integer k = 1; k <= sampler.NbPoints(); ++k)
                parameters.push_back(sampler.Parameter(k));
            if (b - parameters.back() > kSameParameter)
                parameters.push_back(b);
            // Counts the real samples, since the added ends can take a piece past its estimate.
            totalSamples += parameters.size();
            if (totalSamples > kMaxSamplesPerCall)
                throw ToolpathError(kTooManySamples);

            MedialPath piece;
            piece.reserve(parameters.size());
            double pieceLength = 0.0;
            for (double u : parameters) {
                done(1);
                const gp_Pnt2d p = record.curve->Value(u);
                double bound = kInfinity;
                for (const Handle(Geom2d_Geometry) & element : record.elements)
                    bound = std::min(bound, p.Distance(nearestBoundaryPoint(p, element)));
                // The own elements give a close first bound, which lets the search skip most far
                // curves. If they are 2.0 away and another curve 1.9, toCurves is 1.9 and offAxis
                // becomes at least 0.1.
                const double toCurves = boundary.distance(p, bound);
                if (!std::isfinite(toCurves))
                    throw ToolpathError(kInvalidDistance);
                if (offAxis)
                    *offAxis = std::max(*offAxis, bound - toCurves);
                // A circle rebuilt from a run of segments may pass outside them: the drawn
                // outline bounds the depth.
                const double radius = outline.distance(p, toCurves);
                if (!piece.empty())
                    pieceLength += std::hypot(p.X() - piece.back().x, p.Y() - piece.back().y);
                piece.push_back(MedialPoint{p.X(), p.Y(), radius});
            }
            // The arc was long enough, but the chords between its samples can still add up to less
            // than the minimum.
            if (pieceLength < options.min_path_length)
                continue;
            if (record.reversed)
                std::reverse(piece.begin(), piece.end());
            result.push_back(std::move(piece));
        }
    }
    return result;
}

} // namespace occt
} // namespace toolpath
