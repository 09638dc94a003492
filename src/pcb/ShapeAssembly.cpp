#include "GerberGeometryBuilder.h"

#include "PcbFabricationFile.h"
#include "internal/ApertureOutline.h"
#include "internal/BoxPath.h"
#include "internal/CutJoin.h"
#include "internal/MergeClusters.h"

#include <geometry/Clipper.h>
#include <geometry/mesh/SharedEach.h>
#include <geometry/mesh/ThreadPool.h>
#include <platform/Job.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <functional>
#include <future>
#include <iterator>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace {

// Boolean operations work to 0.1 um.
constexpr int kUnionPrecision = 4;
// Drops only collinear points: arcs already follow the chord tolerance.
constexpr double kSimplifyEpsilon = 1e-4;
constexpr double kMinOutlineArea = 1e-6;
constexpr double kHalfTurn = 3.14159265358979323846;
// Points of merged rings simplified on one worker at a time.
constexpr std::size_t kFinishPoints = 4096;
// A 100 mm wide stroke takes about 11,000 steps at the chord tolerance.
constexpr double kMaxHalfCircleSteps = 65536.0;
// Bounds the slabs of one merge; past it slabs just grow taller.
constexpr std::size_t kMaxMergeSlabs = 4096;
// An outline of more than this many cells' points takes the cells even on a narrow layer:
// one run joining a long ring of many local minima (a finely traced pour) is quadratic.
constexpr std::size_t kLargeOutlineCells = 2;

Clip::PathD shapePath(const FabricationShape &shape)
{
    Clip::PathD path;
    path.reserve(shape.points.size());
    for (const ShapePoint &point : shape.points)
        path.push_back({point.x, point.y});
    return path;
}

FabricationShape outlineShape(const Clip::PathD &path, const FabricationShape *like)
{
    FabricationShape shape;
    if (like) {
        shape.clear = like->clear;
        shape.flash = like->flash;
        shape.name = like->name;
        shape.halfWidth = like->halfWidth;
    }
    shape.points.reserve(path.size() + 1);
    for (const Clip::PointD &point : path)
        shape.points.push_back({static_cast<float>(point.x), static_cast<float>(point.y), 0.0f});
    if (!path.empty())
        shape.points.push_back(shape.points.front());
    return shape;
}

// A shape on its way to the merge. Stroke outlines come from the clipper already oriented
// (holes of a stroke that closes on itself run clockwise); every other contour is a filled
// area whatever direction the file drew it in.
struct MergeItem
{
    FabricationShape shape;
    bool oriented = false;
};

// A contour on its way into a polarity run: filled areas run counter-clockwise, holes of a
// stroke clockwise. Paths of fewer than three points still hold their place in file order,
// where they end a run of the other polarity, and are dropped there.
struct MergePath
{
    bool clear = false;
    Clip::PathD path;
};

MergePath mergePath(const FabricationShape &shape, bool oriented)
{
    MergePath out{shape.clear, shapePath(shape)};
    if (out.path.size() >= 3 && !oriented && Clip::Area(out.path) < 0.0)
        std::reverse(out.path.begin(), out.path.end());
    return out;
}

// Half a circle of radius r from -90 to +90 degrees in the steps the clipper's round offset
// takes for the chord tolerance (a quarter of the radius at most), so a straight stroke is
// outlined as the offset would outline it. The last radius asked for is kept: strokes mostly
// share a width. A radius that would take more steps than any real stroke (a width from a
// damaged file) gives no points: the caller outlines it through the offset, which checks
// its coordinates.
class HalfCircle
{
public:
    const std::vector<Clip::PointD> &of(double r)
    {
        if (r != radius_) {
            radius_ = r;
            points_.clear();
            const double tolerance = std::min(GerberGeometryBuilder::kChordTolerance, 0.25 * r);
            const double circle = kHalfTurn / std::acos(1.0 - tolerance / r);
            if (!(r > 0.0) || !(circle / 2.0 <= kMaxHalfCircleSteps))
                return points_;
            const int steps = std::max(2, static_cast<int>(std::lround(circle / 2.0)));
            points_.resize(static_cast<std::size_t>(steps) + 1);
            for (int k = 0; k <= steps; ++k) {
                const double a = -kHalfTurn / 2.0 + kHalfTurn * k / steps;
                points_[static_cast<std::size_t>(k)] = {r * std::cos(a), r * std::sin(a)};
            }
        }
        return points_;
    }

private:
    double radius_ = -1.0;
    std::vector<Clip::PointD> points_;
};

// A straight stroke with round ends: its two half circles joined by the sides, counter-
// clockwise. A convex ring, so it needs none of the offset's boolean run. False when the
// width is beyond the half circles (nothing is added).
bool outlineSegment(const FabricationShape &stroke, double r, HalfCircle &half,
                    std::vector<MergeItem> &out)
{
    const double x0 = stroke.points[0].x;
    const double y0 = stroke.points[0].y;
    const double x1 = stroke.points[1].x;
    const double y1 = stroke.points[1].y;
    const double length = std::hypot(x1 - x0, y1 - y0);
    if (kHalfTurn * r * r + 2.0 * r * length <= kMinOutlineArea)
        return true;
    const double c = length > 0.0 ? (x1 - x0) / length : 1.0;
    const double s = length > 0.0 ? (y1 - y0) / length : 0.0;
    const std::vector<Clip::PointD> &arc = half.of(r);
    if (arc.empty())
        return false;
    // A dot is one circle: each half stops short of the point the other one starts at.
    const std::size_t count = length > 0.0 ? arc.size() : arc.size() - 1;
    MergeItem item;
    item.oriented = true;
    item.shape.clear = stroke.clear;
    item.shape.flash = stroke.flash;
    item.shape.name = stroke.name;
    item.shape.halfWidth = stroke.halfWidth;
    std::vector<ShapePoint> &points = item.shape.points;
    points.reserve(2 * count + 1);
    const auto place = [&](double cx, double cy, double sign) {
        for (std::size_t k = 0; k < count; ++k) {
            const double u = sign * arc[k].x;
            const double v = sign * arc[k].y;
            points.push_back({static_cast<float>(cx + u * c - v * s),
                              static_cast<float>(cy + u * s + v * c), 0.0f});
        }
    };
    place(x1, y1, 1.0);
    place(x0, y0, -1.0);
    points.push_back(points.front());
    out.push_back(std::move(item));
    return true;
}

// How far (mm) every point of an arc stroke may lie off the circle through its first, middle
// and last point to be outlined as that circle: about the boolean grid, above the rounding
// of the points to floats.
constexpr double kArcFit = 5e-5;

// The builder gives each round-aperture arc a shape of its own, every point on one circle.
// Such a stroke of radius r is outlined directly: the outer arc, the half circle of the end,
// the inner arc back and the half circle of the start, counter-clockwise; a full circle is
// its two circles, the inner one a clockwise hole. That needs none of the offset's boolean
// run, which on boards of many arcs was most of the outlining. False when the points are no
// arc, or when the ring would not bound the stroke simply (the inner arc vanishes, the ends'
// half circles would meet, or a short arc's end circles reach past its other end): the
// offset takes those.
bool outlineArc(const FabricationShape &stroke, double r, HalfCircle &half,
                std::vector<MergeItem> &out)
{
    const std::vector<ShapePoint> &p = stroke.points;
    const std::size_t n = p.size();
    const bool closed =
        std::hypot(double(p.front().x) - p.back().x, double(p.front().y) - p.back().y) <= kArcFit;
    // The centre from three points far apart (for a full circle a third of it apart), taken
    // relative to the first.
    const double ax = p.front().x;
    const double ay = p.front().y;
    const ShapePoint &b = p[closed ? n / 3 : n / 2];
    const ShapePoint &c = p[closed ? 2 * n / 3 : n - 1];
    const double bx = b.x - ax;
    const double by = b.y - ay;
    const double cx = c.x - ax;
    const double cy = c.y - ay;
    const double d = 2.0 * (bx * cy - by * cx);
    if (!(std::fabs(d) > 0.0))
        return false;
    const double ux = (cy * (bx * bx + by * by) - by * (cx * cx + cy * cy)) / d;
    const double uy = (bx * (cx * cx + cy * cy) - cx * (bx * bx + by * by)) / d;
    const double ox = ax + ux;
    const double oy = ay + uy;
    const double radius = std::hypot(ux, uy);
    if (!(radius - r > GerberGeometryBuilder::kChordTolerance) || !std::isfinite(radius))
        return false;
    // Every point on the circle, turning one way by less than a quarter turn a step.
    double sweep = 0.0;
    double px = ax - ox;
    double py = ay - oy;
    int sense = 0;
    for (std::size_t k = 1; k < n; ++k) {
        const double qx = p[k].x - ox;
        const double qy = p[k].y - oy;
        if (std::fabs(std::hypot(qx, qy) - radius) > kArcFit)
            return false;
        const double cross = px * qy - py * qx;
        const double dot = px * qx + py * qy;
        // Steps shorter than the fit are rounding (a repeated start), not a turn.
        if (std::hypot(qx - px, qy - py) > kArcFit) {
            const int turn = cross > 0.0 ? 1 : -1;
            if ((sense != 0 && turn != sense) || !(dot > 0.0))
                return false;
            sense = turn;
            sweep += std::atan2(std::fabs(cross), dot);
        }
        px = qx;
        py = qy;
    }
    constexpr double kFullTurn = 2.0 * kHalfTurn;
    const std::vector<Clip::PointD> &cap = half.of(r);
    if (sense == 0 || cap.empty() || sweep > kFullTurn + 1e-3)
        return false;
    const bool full = closed && sweep > kFullTurn - 1e-3;
    // The end circles' angular reach as seen from the centre.
    const double reach = std::asin(r / radius);
    if (!full && (sweep < reach || sweep + 2.0 * reach >= kFullTurn))
        return false;
    // Counter-clockwise from the lower angle.
    const double start = std::atan2(ay - oy, ax - ox) - (sense > 0 || full ? 0.0 : sweep);
    const double tolerance = GerberGeometryBuilder::kChordTolerance;
    const auto steps = [&](double rho) {
        return std::max(1, static_cast<int>(std::ceil(sweep / arcChordStep(rho, tolerance))));
    };
    const auto item = [&] { return MergeItem{outlineShape({}, &stroke), true}; };
    const auto onCircle = [&](double rho, double a) -> ShapePoint {
        return {static_cast<float>(ox + rho * std::cos(a)),
                static_cast<float>(oy + rho * std::sin(a)), 0.0f};
    };
    const double outer = radius + r;
    const double inner = radius - r;
    if (full) {
        sweep = kFullTurn;
        MergeItem rim = item();
        MergeItem hole = item();
        const int m = steps(outer);
        for (int k = 0; k < m; ++k)
            rim.shape.points.push_back(onCircle(outer, start + sweep * k / m));
        const int h = steps(inner);
        for (int k = 0; k < h; ++k)
            hole.shape.points.push_back(onCircle(inner, start - sweep * k / h));
        rim.shape.points.push_back(rim.shape.points.front());
        hole.shape.points.push_back(hole.shape.points.front());
        out.push_back(std::move(rim));
        out.push_back(std::move(hole));
        return true;
    }
    MergeItem ring = item();
    std::vector<ShapePoint> &points = ring.shape.points;
    const double end = start + sweep;
    // The half circle around the arc's point at angle a, bulging along the arc's direction
    // there (forward +1) or against it (-1): from the outer side to the inner one forward,
    // from the inner to the outer backward.
    const auto placeCap = [&](double a, double forward, std::size_t count) {
        const double tx = -std::sin(a) * forward;
        const double ty = std::cos(a) * forward;
        const double centreX = ox + radius * std::cos(a);
        const double centreY = oy + radius * std::sin(a);
        for (std::size_t k = 0; k < count; ++k) {
            const double u = cap[k].x;
            const double v = cap[k].y;
            points.push_back({static_cast<float>(centreX + u * tx - v * ty),
                              static_cast<float>(centreY + u * ty + v * tx), 0.0f});
        }
    };
    const int m = steps(outer);
    const int h = steps(inner);
    points.reserve(static_cast<std::size_t>(m + h) + 2 * cap.size());
    for (int k = 0; k < m; ++k)
        points.push_back(onCircle(outer, start + sweep * k / m));
    placeCap(end, 1.0, cap.size());
    for (int k = 1; k < h; ++k)
        points.push_back(onCircle(inner, end - sweep * k / h));
    placeCap(start, -1.0, cap.size() - 1);
    points.push_back(points.front());
    out.push_back(std::move(ring));
    return true;
}

// The outline of a stroke of total width t (mm) with round joins and ends.
void outlineStroke(const FabricationShape &stroke, double t, HalfCircle &half,
                   std::vector<MergeItem> &out)
{
    if (stroke.points.size() < 2)
        return;
    if (stroke.points.size() == 2 && outlineSegment(stroke, std::fabs(t) / 2.0, half, out))
        return;
    if (stroke.points.size() > 2 && outlineArc(stroke, std::fabs(t) / 2.0, half, out))
        return;
    const Clip::PathsD outlines = Clip::InflatePaths(
        {shapePath(stroke)}, std::fabs(t) / 2.0, Clip::JoinType::Round, Clip::EndType::Round, 4.0,
        kUnionPrecision, GerberGeometryBuilder::kChordTolerance);
    for (const Clip::PathD &path : Clip::SimplifyPaths(outlines, kSimplifyEpsilon, true))
        if (std::fabs(Clip::Area(path)) > kMinOutlineArea)
            out.push_back({outlineShape(path, &stroke), true});
}

// A negative image as other viewers draw it: a dark field over the bounding box of what
// the file draws dark (clear objects do not widen it), then every object with its polarity
// inverted, in file order. Without dark objects there is no field.
void invertImage(std::vector<MergePath> &items)
{
    double minX = std::numeric_limits<double>::infinity();
    double minY = minX;
    double maxX = -minX;
    double maxY = -minX;
    for (MergePath &item : items) {
        if (!item.clear && item.path.size() >= 3)
            for (const Clip::PointD &p : item.path) {
                minX = std::min(minX, p.x);
                minY = std::min(minY, p.y);
                maxX = std::max(maxX, p.x);
                maxY = std::max(maxY, p.y);
            }
        item.clear = !item.clear;
    }
    if (!(minX < maxX && minY < maxY))
        return;
    // The corners as the shapes hold them, in floats.
    const double x0 = static_cast<float>(minX);
    const double y0 = static_cast<float>(minY);
    const double x1 = static_cast<float>(maxX);
    const double y1 = static_cast<float>(maxY);
    items.insert(items.begin(), MergePath{false, {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}});
}

bool chainPointsNear(const ShapePoint &a, const ShapePoint &b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy) <= 0.001f;
}

// Joins the loose segments of a board outline into chains, in any order and direction.
std::vector<FabricationShape> chainOutline(const std::vector<FabricationShape> &shapes)
{
    std::vector<FabricationShape> chains;
    std::vector<bool> used(shapes.size(), false);
    for (std::size_t first = 0; first < shapes.size(); ++first) {
        if (used[first])
            continue;
        used[first] = true;
        FabricationShape chain = shapes[first];
        for (;;) {
            std::vector<ShapePoint> &pts = chain.points;
            if (pts.size() < 2 || (pts.size() > 2 && chainPointsNear(pts.front(), pts.back())))
                break;
            bool joined = false;
            for (std::size_t k = 0; k < shapes.size() && !joined; ++k) {
                if (used[k] || shapes[k].points.size() < 2)
                    continue;
                const std::vector<ShapePoint> &other = shapes[k].points;
                if (chainPointsNear(other.front(), pts.back())) {
                    pts.insert(pts.end(), other.begin() + 1, other.end());
                } else if (chainPointsNear(other.back(), pts.back())) {
                    pts.insert(pts.end(), other.rbegin() + 1, other.rend());
                } else if (chainPointsNear(other.back(), pts.front())) {
                    pts.insert(pts.begin(), other.begin(), other.end() - 1);
                } else if (chainPointsNear(other.front(), pts.front())) {
                    pts.insert(pts.begin(), other.rbegin(), other.rend() - 1);
                } else {
                    continue;
                }
                used[k] = true;
                joined = true;
            }
            if (!joined)
                break;
        }
        chains.push_back(std::move(chain));
    }
    return chains;
}

// task(k) for every k below count: with a pool shared with its workers (see SharedEach,
// check told `at`), without one here in order.
void eachOn(geometry::ThreadPool *pool, std::size_t count,
            const std::function<void(std::size_t)> &task,
            const std::function<void(double)> &check = {}, double at = 0.0)
{
    if (pool) {
        geometry::SharedEach(*pool, count, task).finish(check, at, at);
        return;
    }
    for (std::size_t k = 0; k < count; ++k)
        task(k);
}

// Points of the shapes reaching past one row a worker cuts into rows at a time.
constexpr std::size_t kSpreadChunkPoints = 8192;

// Points a worker bounds and samples at a time when a large merge is laid out.
constexpr std::size_t kLayoutSlicePoints = 8192;

// Samples per slab that place a slab's cut lines.
constexpr std::size_t kSlabSamples = 32;

// The values a MergeSlabs places its cut lines by, taken as they come: their least and
// greatest and every stride-th one. Copying every coordinate of a large layer to sample
// them after was a good part of laying it out.
class SlabSamples
{
public:
    // before: the values taken elsewhere ahead of these (see append).
    explicit SlabSamples(std::size_t perSlab, std::size_t before = 0)
        : stride_(std::max<std::size_t>(1, perSlab / kSlabSamples)), before_(before)
    {
    }

    void add(double v)
    {
        if (seen_ == 0) {
            low_ = v;
            high_ = v;
        } else if (v < low_) {
            low_ = v;
        } else if (!(v < high_)) {
            high_ = v;
        }
        if ((before_ + seen_) % stride_ == 0)
            kept_.push_back(v);
        ++seen_;
        number_ = number_ && !std::isnan(v);
    }

    bool empty() const { return seen_ == 0; }

    // The samples of the values right after these ones (made with `before` counting every
    // value this one has seen), so that slices sampled apart end as one pass over all of
    // them would. False, nothing taken, when either saw a value that is not a number: the
    // order of the values then decides the least and greatest.
    bool append(const SlabSamples &next)
    {
        if (!number_ || !next.number_)
            return false;
        if (next.seen_ == 0)
            return true;
        if (seen_ == 0) {
            low_ = next.low_;
            high_ = next.high_;
        } else {
            // The first least and the last greatest, as add keeps them.
            if (next.low_ < low_)
                low_ = next.low_;
            if (!(next.high_ < high_))
                high_ = next.high_;
        }
        kept_.insert(kept_.end(), next.kept_.begin(), next.kept_.end());
        seen_ += next.seen_;
        return true;
    }

private:
    friend class MergeSlabs;
    std::size_t stride_;
    std::size_t before_;
    std::size_t seen_ = 0;
    bool number_ = true;
    double low_ = 0.0;
    double high_ = 0.0;
    std::vector<double> kept_;
};

// Horizontal slabs of a large merge. A boolean run's cost grows with the output fragments
// it joins times the size of the ring they join into, so one ring of many local minima (a
// finely traced pour) is quadratic. Each slab is merged on its own and the slab results are
// joined again where they meet, keeping every boolean run small.
class MergeSlabs
{
public:
    // Each slab gets about perSlab of the values sampled (at least one). The cut lines only
    // balance the slabs, so they come from every stride-th value: sorting all of them was
    // most of a large layer's merge outside the boolean runs.
    MergeSlabs(SlabSamples samples, std::size_t perSlab, double gridScale) : grid_(gridScale)
    {
        const double low = samples.low_;
        const double high = samples.high_;
        std::vector<double> &ys = samples.kept_;
        std::sort(ys.begin(), ys.end());
        const std::size_t step = std::max<std::size_t>(1, perSlab / samples.stride_);
        // Cut lines on the clipper's grid, so both sides of a cut see the same coordinates.
        lines_.push_back(std::floor(low * gridScale) / gridScale);
        for (std::size_t k = step; k < ys.size(); k += step) {
            const double line = std::round(ys[k] * gridScale) / gridScale;
            if (line > lines_.back())
                lines_.push_back(line);
        }
        const double top = std::ceil(high * gridScale) / gridScale;
        if (top > lines_.back())
            lines_.push_back(top);
        else
            lines_.back() = std::max(lines_.back(), top) + 1.0 / gridScale;
        count_ = static_cast<int>(lines_.size()) - 1;
    }

    int count() const { return count_; }

    // Each path cut into its parts per slab. Parts outside a slab follow its cut line, where
    // they enclose nothing, so the parts of a slab fill exactly what the path fills there.
    // Slabs of Across run along y (columns): the same cut with x and y swapped, read where
    // the points lie (swapped copies of a row's shapes there and back were most of its cut).
    template <bool Across = false> std::vector<Clip::PathsD> split(const Clip::PathsD &paths) const
    {
        // The coordinate the slabs are measured along, the other one, and a point of both.
        const auto along = [](const Clip::PointD &p) { return Across ? p.x : p.y; };
        const auto side = [](const Clip::PointD &p) { return Across ? p.y : p.x; };
        const auto point = [](double s, double a) {
            return Across ? Clip::PointD{a, s} : Clip::PointD{s, a};
        };
        std::vector<Clip::PathsD> parts(static_cast<std::size_t>(count_));
        std::vector<Clip::PathD> open(static_cast<std::size_t>(count_));
        std::vector<int> touched;
        for (const Clip::PathD &path : paths) {
            touched.clear();
            const auto add = [&](int slab, const Clip::PointD &a, const Clip::PointD &b) {
                Clip::PathD &out = open[static_cast<std::size_t>(slab)];
                if (out.empty())
                    touched.push_back(slab);
                if (out.empty() || out.back().x != a.x || out.back().y != a.y)
                    out.push_back(a);
                out.push_back(b);
            };
            if (path.empty())
                continue;
            // On the boolean grid first, as the run will take them: a cut then lies on the
            // edge the run sees, not on one half a grid step off it.
            const Clip::PointD start = onGrid(path[0]);
            Clip::PointD q = start;
            for (std::size_t n = 0; n < path.size(); ++n) {
                const Clip::PointD p = q;
                q = n + 1 < path.size() ? onGrid(path[n + 1]) : start;
                const double py = along(p);
                const double qy = along(q);
                if (py == qy) {
                    add(slabOf(py), p, q);
                    continue;
                }
                const bool up = qy > py;
                int line = up ? slabOf(py) + 1 : slabOf(py);
                if (up) {
                    while (line <= count_ && lines_[static_cast<std::size_t>(line)] <= py)
                        ++line;
                } else {
                    while (line >= 0 && lines_[static_cast<std::size_t>(line)] >= py)
                        --line;
                }
                Clip::PointD from = p;
                while (line >= 0 && line <= count_) {
                    const double y = lines_[static_cast<std::size_t>(line)];
                    if (up ? !(y < qy) : !(y > qy))
                        break;
                    const Clip::PointD at =
                        point(side(p) + (side(q) - side(p)) * (y - py) / (qy - py), y);
                    add(slabOf((along(from) + y) / 2.0), from, at);
                    from = at;
                    line += up ? 1 : -1;
                }
                add(slabOf((along(from) + qy) / 2.0), from, q);
            }
            for (int slab : touched) {
                Clip::PathD &out = open[static_cast<std::size_t>(slab)];
                // Copied at its size: the open part keeps its room for the next path.
                if (out.size() >= 3)
                    parts[static_cast<std::size_t>(slab)].push_back(out);
                out.clear();
            }
        }
        return parts;
    }

    // The interior cut lines (the outer two bound the data).
    std::vector<double> interiorLines() const
    {
        return std::vector<double>(lines_.begin() + 1, lines_.end() - 1);
    }

    // Merged pieces as one set of rings: edges along a cut line (horizontal ones on rows,
    // vertical ones on columns; both sorted) that both sides have cancel, the rest chain into
    // closed rings again. With a pool each piece set is classified and each line cancelled as
    // a task of its own, gathered in order, so the rings are those of the plain join.
    static Clip::PathsD join(std::vector<Clip::PathsD> pieces, const std::vector<double> &rows,
                             const std::vector<double> &columns,
                             geometry::ThreadPool *pool = nullptr)
    {
        struct Edge
        {
            Clip::PointD a;
            Clip::PointD b;
        };
        // The place of v among the lines, or none: a search without branches, as it runs for
        // every point.
        constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
        const auto lineAt = [](const std::vector<double> &lines, double v) -> std::size_t {
            std::size_t n = lines.size();
            if (n == 0)
                return kNone;
            const double *base = lines.data();
            while (n > 1) {
                const std::size_t half = n / 2;
                base = base[half] <= v ? base + half : base;
                n -= half;
            }
            return *base == v ? static_cast<std::size_t>(base - lines.data()) : kNone;
        };
        const auto on = [&lineAt](const std::vector<double> &lines, double v) {
            return lineAt(lines, v) != kNone;
        };
        const auto each = [pool](std::size_t count, const std::function<void(std::size_t)> &task) {
            eachOn(count > 1 ? pool : nullptr, count, task);
        };
        const std::size_t lineCount = rows.size() + columns.size();
        // Points of the walked rings one task copies.
        constexpr std::size_t kSpanPoints = 8192;
        // The edges of one piece set (of all of them without a pool), numbered within it.
        struct Part
        {
            std::vector<Edge> edges;
            // The last edge of each ring, then the first one, which follows it.
            std::vector<std::pair<std::size_t, std::size_t>> wraps;
            // The edges that start on a cut line.
            std::vector<std::size_t> starts;
            // Cut edges by line: the rows in order, then the columns.
            std::vector<std::vector<Edge>> onLine;
            // Rings with no edge along a cut line are whole already (most pads and traces lie
            // inside one cell): they skip the chaining and its sort.
            Clip::PathsD rings;
            std::size_t firstEdge = 0;
            std::size_t firstStart = 0;
        };
        std::vector<Part> parts(pool ? pieces.size() : 1);
        // Whether a line lies within [low, high].
        const auto within = [](const std::vector<double> &lines, double low, double high) {
            const auto it = std::lower_bound(lines.begin(), lines.end(), low);
            return it != lines.end() && *it <= high;
        };
        const auto classify = [&](Clip::PathsD &paths, Part &part) {
            for (Clip::PathD &path : paths) {
                // A ring whose bounds reach no line has no edge along one: most of a row's
                // rings, tested far more cheaply than edge by edge.
                double minX = std::numeric_limits<double>::infinity();
                double minY = minX;
                double maxX = -minX;
                double maxY = -minX;
                for (const Clip::PointD &p : path) {
                    minX = p.x < minX ? p.x : minX;
                    maxX = p.x > maxX ? p.x : maxX;
                    minY = p.y < minY ? p.y : minY;
                    maxY = p.y > maxY ? p.y : maxY;
                }
                if (!within(rows, minY, maxY) && !within(columns, minX, maxX)) {
                    if (path.size() >= 3)
                        part.rings.push_back(std::move(path));
                    continue;
                }
                // The ring's edges as they come; taken back if none lies along a cut line.
                const std::size_t ringFirst = part.edges.size();
                bool cut = false;
                for (std::size_t n = 0; n < path.size(); ++n) {
                    const Edge e{path[n], path[n + 1 < path.size() ? n + 1 : 0]};
                    if (e.a.x == e.b.x && e.a.y == e.b.y)
                        continue;
                    std::size_t line = kNone;
                    if (e.a.y == e.b.y)
                        line = lineAt(rows, e.a.y);
                    else if (e.a.x == e.b.x && !columns.empty()) {
                        line = lineAt(columns, e.a.x);
                        if (line != kNone)
                            line += rows.size();
                    }
                    if (line != kNone) {
                        part.onLine[line].push_back(e);
                        cut = true;
                    } else {
                        part.edges.push_back(e);
                    }
                }
                if (!cut) {
                    part.edges.resize(ringFirst);
                    if (path.size() >= 3)
                        part.rings.push_back(std::move(path));
                    continue;
                }
                for (std::size_t k = ringFirst; k < part.edges.size(); ++k) {
                    const Clip::PointD &a = part.edges[k].a;
                    if (on(rows, a.y) || on(columns, a.x))
                        part.starts.push_back(k);
                }
                if (part.edges.size() > ringFirst)
                    part.wraps.emplace_back(part.edges.size() - 1, ringFirst);
            }
        };
        each(parts.size(), [&](std::size_t p) {
            parts[p].onLine.resize(lineCount);
            if (pool) {
                classify(pieces[p], parts[p]);
                return;
            }
            for (Clip::PathsD &paths : pieces)
                classify(paths, parts[p]);
        });
        // Each line's cut edges cancelled: what is left of the net direction of every interval
        // between the positions on the line, as one edge per unit of it.
        std::vector<std::vector<Edge>> cancelled(lineCount);
        const auto cancelLine = [&](std::size_t slot) {
            const bool vertical = slot >= rows.size();
            const double line = vertical ? columns[slot - rows.size()] : rows[slot];
            const auto along = [vertical](const Clip::PointD &p) { return vertical ? p.y : p.x; };
            const auto at = [vertical, line](double v) {
                return vertical ? Clip::PointD{line, v} : Clip::PointD{v, line};
            };
            // Where the net direction changes, and by how much.
            struct Step
            {
                double at;
                long by;
            };
            std::vector<Step> steps;
            for (const Part &part : parts) {
                for (const Edge &e : part.onLine[slot]) {
                    const double from = along(e.a);
                    const double to = along(e.b);
                    const long direction = to > from ? 1 : -1;
                    steps.push_back({std::min(from, to), direction});
                    steps.push_back({std::max(from, to), -direction});
                }
            }
            std::sort(steps.begin(), steps.end(),
                      [](const Step &l, const Step &r) { return l.at < r.at; });
            std::vector<Edge> &out = cancelled[slot];
            long running = 0;
            for (std::size_t k = 0; k < steps.size();) {
                const double x = steps[k].at;
                for (; k < steps.size() && steps[k].at == x; ++k)
                    running += steps[k].by;
                if (k == steps.size())
                    break;
                const double next = steps[k].at;
                for (long c = 0; c < std::labs(running); ++c) {
                    if (running > 0)
                        out.push_back({at(x), at(next)});
                    else
                        out.push_back({at(next), at(x)});
                }
            }
        };
        // Every part's edges and then every line's in order, with the rings' wraps and the
        // edges starting on a line in the same numbering. With a pool the parts are copied into
        // place while the lines are cancelled: filling the whole array on this thread first was
        // a part of the join. The lines' edges, few, are added after.
        std::size_t kept = 0;
        std::size_t keptStarts = 0;
        std::size_t cutEdges = 0;
        for (Part &part : parts) {
            part.firstEdge = kept;
            part.firstStart = keptStarts;
            kept += part.edges.size();
            keptStarts += part.starts.size();
            for (const std::vector<Edge> &line : part.onLine)
                cutEdges += line.size();
        }
        // One part's edges are moved in and the lines' appended to them.
        const bool moved = parts.size() == 1;
        std::vector<Edge> held;
        const auto release = [](Edge *e) { ::operator delete(e); };
        const auto allocate = [](std::size_t count) {
            return static_cast<Edge *>(::operator new(count * sizeof(Edge)));
        };
        // Room for as many edges left on the lines as were cut, which they seldom pass.
        std::size_t room = kept + cutEdges;
        std::unique_ptr<Edge, void (*)(Edge *)> copied(moved ? nullptr : allocate(room), release);
        std::vector<std::size_t> starts;
        if (moved) {
            held = std::move(parts.front().edges);
            starts = std::move(parts.front().starts);
        }
        starts.resize(keptStarts);
        Edge *edges = moved ? held.data() : copied.get();
        std::unique_ptr<std::size_t[]> wrap(new std::size_t[room]);
        // Equal points (0 and -0 alike) have equal keys.
        const auto keyOf = [](const Clip::PointD &p) {
            const auto bits = [](double v) {
                v += 0.0;
                std::uint64_t b;
                std::memcpy(&b, &v, sizeof b);
                return b;
            };
            const std::uint64_t h = bits(p.x) * 0x9E3779B97F4A7C15ull ^ bits(p.y);
            return static_cast<std::uint32_t>((h * 0xC2B2AE3D27D4EB4Full) >> 32);
        };
        // Whether each edge goes on from where the one before it ends, and the key of its end:
        // the walk goes along runs of edges in order reading these alone.
        std::unique_ptr<unsigned char[]> linked(new unsigned char[room]);
        std::unique_ptr<std::uint32_t[]> endKey(new std::uint32_t[room]);
        // Whether edge k + 1 starts where edge k ends.
        const auto follows = [&](std::size_t k) {
            return edges[k + 1].a.x == edges[k].b.x && edges[k + 1].a.y == edges[k].b.y;
        };
        // Edges [from, to) in place noted; the last one's link waits for the edges after.
        const auto note = [&](std::size_t from, std::size_t to) {
            std::fill(wrap.get() + from, wrap.get() + to, kNone);
            for (std::size_t k = from; k < to; ++k) {
                linked[k] = k + 1 < to && follows(k);
                endKey[k] = keyOf(edges[k].b);
            }
        };
        each(lineCount + parts.size(), [&](std::size_t t) {
            if (t < lineCount) {
                cancelLine(t);
                return;
            }
            Part &part = parts[t - lineCount];
            const std::size_t from = part.firstEdge;
            const std::size_t to = moved ? kept : from + part.edges.size();
            if (!moved) {
                std::uninitialized_copy(part.edges.begin(), part.edges.end(), edges + from);
                for (std::size_t k = 0; k < part.starts.size(); ++k)
                    starts[part.firstStart + k] = from + part.starts[k];
            }
            note(from, to);
            for (const auto &[last, first] : part.wraps)
                wrap[from + last] = from + first;
        });
        std::size_t edgeCount = kept;
        for (const std::vector<Edge> &line : cancelled)
            edgeCount += line.size();
        if (edgeCount > room) {
            const auto grow = [&](auto &array) {
                using T = std::remove_reference_t<decltype(array[0])>;
                std::unique_ptr<T[]> more(new T[edgeCount]);
                std::copy(array.get(), array.get() + kept, more.get());
                array = std::move(more);
            };
            grow(wrap);
            grow(linked);
            grow(endKey);
            if (!moved) {
                std::unique_ptr<Edge, void (*)(Edge *)> more(allocate(edgeCount), release);
                std::uninitialized_copy(edges, edges + kept, more.get());
                copied = std::move(more);
            }
            room = edgeCount;
        }
        if (moved) {
            held.reserve(edgeCount);
            for (const std::vector<Edge> &line : cancelled)
                held.insert(held.end(), line.begin(), line.end());
            edges = held.data();
        } else {
            edges = copied.get();
            std::size_t at = kept;
            for (const std::vector<Edge> &line : cancelled)
                at = static_cast<std::size_t>(
                    std::uninitialized_copy(line.begin(), line.end(), edges + at) - edges);
        }
        note(kept, edgeCount);
        for (std::size_t k = kept; k < edgeCount; ++k)
            starts.push_back(k);
        for (const Part &part : parts) {
            const std::size_t to = moved ? kept : part.firstEdge + part.edges.size();
            if (to > part.firstEdge)
                linked[to - 1] = to < edgeCount && follows(to - 1);
        }
        Clip::PathsD rings;
        for (Part &part : parts)
            for (Clip::PathD &ring : part.rings)
                rings.push_back(std::move(ring));
        std::vector<Part>().swap(parts);
        // Every point has as many edges leaving as arriving, so a walk from any edge
        // returns to its start. Away from the cut lines the edge after one is the next of its
        // ring, which the pieces keep in order; only points on a cut line, where the cancelled
        // edges were, are looked up, among the edges sorted by their start. Should a walk meet
        // neither (rings of two cells touching), every edge is sorted once.
        const auto before = [](const Clip::PointD &a, const Clip::PointD &b) {
            return a.x < b.x || (a.x == b.x && a.y < b.y);
        };
        struct Index
        {
            std::vector<Clip::PointD> starts;
            std::vector<std::size_t> order;
            // Per start point, the next unused edge of its run in order.
            std::vector<std::size_t> cursor;
        };
        // The edges listed (in increasing order), or every edge.
        const auto makeIndex = [&](const std::vector<std::size_t> *listed) {
            struct Start
            {
                Clip::PointD a;
                std::size_t edge;
            };
            std::vector<Start> sorted;
            if (listed) {
                sorted.reserve(listed->size());
                for (std::size_t k : *listed)
                    sorted.push_back({edges[k].a, k});
            } else {
                sorted.reserve(edgeCount);
                for (std::size_t k = 0; k < edgeCount; ++k)
                    sorted.push_back({edges[k].a, k});
            }
            std::sort(sorted.begin(), sorted.end(),
                      [&](const Start &l, const Start &r) { return before(l.a, r.a); });
            Index index;
            index.starts.reserve(sorted.size());
            index.order.reserve(sorted.size());
            for (const Start &start : sorted) {
                index.starts.push_back(start.a);
                index.order.push_back(start.edge);
            }
            index.cursor.resize(sorted.size());
            for (std::size_t k = 0; k < sorted.size(); ++k)
                index.cursor[k] = k;
            return index;
        };
        std::vector<char> used(edgeCount, false);
        // The unused edge from the point whose run in the index begins at head.
        const auto searchFrom = [&](Index &index, std::size_t head,
                                    const Clip::PointD &point) -> std::size_t {
            // The run's first slot remembers how far its edges are used.
            std::size_t k = index.cursor[head];
            for (; k < index.order.size(); ++k) {
                const Clip::PointD &a = index.starts[k];
                if (a.x != point.x || a.y != point.y)
                    break;
                if (!used[index.order[k]]) {
                    index.cursor[head] = k;
                    return index.order[k];
                }
            }
            index.cursor[head] = k;
            return kNone;
        };
        const auto search = [&](Index &index, const Clip::PointD &point) -> std::size_t {
            const std::size_t head = static_cast<std::size_t>(
                std::lower_bound(index.starts.begin(), index.starts.end(), point, before) -
                index.starts.begin());
            return head < index.starts.size() ? searchFrom(index, head, point) : kNone;
        };
        Index onCut = makeIndex(&starts);
        std::vector<std::size_t>().swap(starts);
        // The runs on the cut lines by their point in a table: every jump at a line looks its
        // point up, and searching the index for it was a good part of the walk.
        std::size_t tableSize = 16;
        while (tableSize < 2 * onCut.starts.size())
            tableSize *= 2;
        const auto slotOf = [&](const Clip::PointD &p) {
            return static_cast<std::size_t>(keyOf(p)) & (tableSize - 1);
        };
        std::vector<std::size_t> heads(tableSize, kNone);
        for (std::size_t k = 0; k < onCut.starts.size(); ++k) {
            const Clip::PointD &a = onCut.starts[k];
            if (k > 0 && onCut.starts[k - 1].x == a.x && onCut.starts[k - 1].y == a.y)
                continue;
            std::size_t slot = slotOf(a);
            while (heads[slot] != kNone)
                slot = (slot + 1) & (tableSize - 1);
            heads[slot] = k;
        }
        // What search(onCut, point) finds: a point with no run there starts no edge on a line.
        const auto searchCut = [&](const Clip::PointD &point) -> std::size_t {
            for (std::size_t slot = slotOf(point);; slot = (slot + 1) & (tableSize - 1)) {
                const std::size_t head = heads[slot];
                if (head == kNone)
                    return kNone;
                const Clip::PointD &a = onCut.starts[head];
                if (a.x == point.x && a.y == point.y)
                    return searchFrom(onCut, head, point);
            }
        };
        Index everyEdge;
        bool everyEdgeMade = false;
        const auto startsAt = [&](std::size_t k, const Clip::PointD &point) {
            return k < edgeCount && !used[k] && edges[k].a.x == point.x && edges[k].a.y == point.y;
        };
        // The edge from the point where k ends, once the next in order is used or does not
        // start there.
        const auto jumpFrom = [&](std::size_t k, const Clip::PointD &point) -> std::size_t {
            if (startsAt(wrap[k], point))
                return wrap[k];
            const std::size_t found = searchCut(point);
            if (found != kNone)
                return found;
            if (!everyEdgeMade) {
                everyEdge = makeIndex(nullptr);
                everyEdgeMade = true;
            }
            return search(everyEdge, point);
        };
        // Each ring as the runs of edges walked (from, to), its points copied after.
        std::vector<std::pair<std::size_t, std::size_t>> runs;
        struct Walked
        {
            std::size_t firstRun;
            std::size_t points;
        };
        std::vector<Walked> walked;
        for (std::size_t first = 0; first < edgeCount; ++first) {
            if (used[first])
                continue;
            const Clip::PointD start = edges[first].a;
            const std::uint32_t startKey = keyOf(start);
            const std::size_t firstRun = runs.size();
            std::size_t points = 0;
            std::size_t k = first;
            for (;;) {
                std::size_t last = k;
                bool closed = false;
                for (;;) {
                    used[last] = true;
                    if (endKey[last] == startKey && edges[last].b.x == start.x &&
                        edges[last].b.y == start.y) {
                        closed = true;
                        break;
                    }
                    if (!linked[last] || used[last + 1])
                        break;
                    ++last;
                }
                runs.emplace_back(k, last + 1);
                points += last + 1 - k;
                if (closed)
                    break;
                k = jumpFrom(last, edges[last].b);
                if (k == kNone)
                    break;
            }
            if (points >= 3)
                walked.push_back({firstRun, points});
            else
                runs.resize(firstRun);
        }
        // The walked rings' points copied in spans of rings.
        const std::size_t whole = rings.size();
        rings.resize(whole + walked.size());
        std::vector<std::size_t> spanEnds;
        std::size_t spanPoints = 0;
        for (std::size_t r = 0; r < walked.size(); ++r) {
            spanPoints += walked[r].points;
            if (spanPoints >= kSpanPoints || r + 1 == walked.size()) {
                spanEnds.push_back(r + 1);
                spanPoints = 0;
            }
        }
        each(spanEnds.size(), [&](std::size_t s) {
            for (std::size_t r = s > 0 ? spanEnds[s - 1] : 0; r < spanEnds[s]; ++r) {
                Clip::PathD &ring = rings[whole + r];
                ring.reserve(walked[r].points);
                const std::size_t end =
                    r + 1 < walked.size() ? walked[r + 1].firstRun : runs.size();
                for (std::size_t run = walked[r].firstRun; run < end; ++run)
                    for (std::size_t e = runs[run].first; e < runs[run].second; ++e)
                        ring.push_back(edges[e].a);
            }
        });
        return rings;
    }

    // Strictly increasing: the lower edge of each slab, then the top of the last.
    const std::vector<double> &lines() const { return lines_; }

    int slabOf(double y) const
    {
        const int slab =
            static_cast<int>(std::upper_bound(lines_.begin(), lines_.end(), y) - lines_.begin()) -
            1;
        return std::clamp(slab, 0, count_ - 1);
    }

private:
    Clip::PointD onGrid(const Clip::PointD &p) const
    {
        return {std::round(p.x * grid_) / grid_, std::round(p.y * grid_) / grid_};
    }

    double grid_;
    int count_ = 1;
    std::vector<double> lines_;
};

struct Bounds
{
    double minX = std::numeric_limits<double>::infinity();
    double minY = std::numeric_limits<double>::infinity();
    double maxX = -std::numeric_limits<double>::infinity();
    double maxY = -std::numeric_limits<double>::infinity();
};

Bounds boundsOf(const Clip::PathD &path)
{
    Bounds b;
    for (const Clip::PointD &p : path) {
        b.minX = std::min(b.minX, p.x);
        b.minY = std::min(b.minY, p.y);
        b.maxX = std::max(b.maxX, p.x);
        b.maxY = std::max(b.maxY, p.y);
    }
    return b;
}

// Paths a merge reads where they are held, in order, rather than copies of them.
using PathRefs = std::vector<const Clip::PathD *>;

template <typename Iterator> PathRefs refsOf(Iterator from, Iterator to)
{
    PathRefs refs;
    refs.reserve(static_cast<std::size_t>(std::distance(from, to)));
    for (; from != to; ++from)
        refs.push_back(&*from);
    return refs;
}

// One NonZero boolean run: the merged rings and the held paths as subjects, the paths of a
// run as clips.
Clip::PathsD refBoolean(Clip::ClipType type, const Clip::PathsD &merged, const PathRefs &held,
                        const PathRefs &clips)
{
    Clip::ClipperD clipper(kUnionPrecision);
    clipper.AddSubject(merged);
    for (const Clip::PathD *path : held)
        clipper.AddSubjectPath(*path);
    for (const Clip::PathD *path : clips)
        clipper.AddClipPath(*path);
    Clip::PathsD solution;
    clipper.Execute(type, Clip::FillRule::NonZero, solution);
    return solution;
}

// A cluster of one dark run whose pieces cover its bounds this many times over on average
// (pads stacked on pads) is united in batches: one run over all of them carries every
// overlapping edge through each scan line, where a batch's union drops most of them first
// (5x faster on a board of stacked pads, slower where pieces barely overlap).
constexpr double kBatchCover = 4.0;
// Pieces per batch, and the fewest pieces worth batching.
constexpr std::size_t kBatchPieces = 8;
constexpr std::size_t kMinBatchedPieces = 4 * kBatchPieces;

// How many times over the pieces cover their bounds, by area. 0 when one runs clockwise (the
// hole of a stroke closing on itself): a batch apart from its outer ring would fill it.
double coverOf(const PathRefs &pieces)
{
    double area = 0.0;
    Bounds all;
    for (const Clip::PathD *piece : pieces) {
        const Clip::PathD &path = *piece;
        const double own = Clip::Area(path);
        if (own < 0.0)
            return 0.0;
        area += own;
        const Bounds b = boundsOf(path);
        all.minX = std::min(all.minX, b.minX);
        all.minY = std::min(all.minY, b.minY);
        all.maxX = std::max(all.maxX, b.maxX);
        all.maxY = std::max(all.maxY, b.maxY);
    }
    const double box = (all.maxX - all.minX) * (all.maxY - all.minY);
    return box > 0.0 ? area / box : 0.0;
}

// A dark run of this many pieces or more that covers its bounds this many times over is
// united in batches wherever it is merged: copies stacked on one spot make each scan line
// carry every copy's edges and their crossings, which grows faster than the square of the
// copies, where the batches collapse them first. Real layers stay far below it (under 200
// pieces to a merge of a run, covering their bounds under 60 times).
constexpr std::size_t kMinStackedPieces = 256;
constexpr double kStackedCover = 100.0;

// Whether a dark run is stacked on one spot as above.
bool stacked(const PathRefs &shapes)
{
    return shapes.size() >= kMinStackedPieces && coverOf(shapes) >= kStackedCover;
}

// The union of one dark run in batches of file order, whose unions are then united in pairs.
// check, when given, is told `at` between the unions.
Clip::PathsD unitedInBatches(const PathRefs &run, const std::function<void(double)> &check = {},
                             double at = 0.0)
{
    std::vector<Clip::PathsD> level;
    for (std::size_t k = 0; k < run.size(); k += kBatchPieces) {
        if (check)
            check(at);
        const auto from = run.begin() + static_cast<std::ptrdiff_t>(k);
        const auto to =
            run.begin() + static_cast<std::ptrdiff_t>(std::min(run.size(), k + kBatchPieces));
        level.push_back(refBoolean(Clip::ClipType::Union, {}, PathRefs(from, to), {}));
    }
    while (level.size() > 1) {
        std::vector<Clip::PathsD> next;
        for (std::size_t k = 0; k < level.size(); k += 2) {
            if (check)
                check(at);
            next.push_back(k + 1 < level.size()
                               ? refBoolean(Clip::ClipType::Union, level[k], {},
                                            refsOf(level[k + 1].begin(), level[k + 1].end()))
                               : std::move(level[k]));
        }
        level = std::move(next);
    }
    return level.empty() ? Clip::PathsD() : std::move(level.front());
}

// The polarity merge of runs in file order, one boolean run each: a dark run united with
// what is there, a clear run cut out of it. The first dark run is held as it came: a run's
// subjects fill what their union fills, so it goes into the next run as they are, and only
// a lone dark run pays a union of its own. The paths added are read in place: they must
// outlive the merge's result().
class OrderedMerge
{
public:
    void add(bool clear, PathRefs shapes)
    {
        if (shapes.empty())
            return;
        if (clear) {
            if (!held_.empty() || !merged_.empty())
                merged_ = refBoolean(Clip::ClipType::Difference, merged_, held_, shapes);
            held_.clear();
        } else if (stacked(shapes)) {
            Clip::PathsD united = unitedInBatches(shapes);
            if (held_.empty() && merged_.empty())
                merged_ = std::move(united);
            else
                merged_ = refBoolean(Clip::ClipType::Union, merged_, held_,
                                     refsOf(united.begin(), united.end()));
            held_.clear();
        } else if (held_.empty() && merged_.empty()) {
            held_ = std::move(shapes);
        } else {
            merged_ = refBoolean(Clip::ClipType::Union, merged_, held_, shapes);
            held_.clear();
        }
    }

    Clip::PathsD result()
    {
        if (!held_.empty())
            merged_ = refBoolean(Clip::ClipType::Union, merged_, held_, {});
        held_.clear();
        return std::move(merged_);
    }

private:
    Clip::PathsD merged_;
    PathRefs held_;
};

using PolarityRuns = std::vector<std::pair<bool, Clip::PathsD>>;

// A merged ring simplified and made a shape, and let go.
void finishRing(Clip::PathD &ring, std::vector<FabricationShape> &out)
{
    // Most merged rings have nothing to drop, and the pass's bookkeeping was most of this.
    if (Clip::PathSimplifies(ring, kSimplifyEpsilon, true)) {
        const Clip::PathD path = Clip::SimplifyPath(ring, kSimplifyEpsilon, true);
        if (path.size() >= 3)
            out.push_back(outlineShape(path, nullptr));
    } else if (ring.size() >= 3) {
        out.push_back(outlineShape(ring, nullptr));
    }
    Clip::PathD().swap(ring);
}

void finishRings(Clip::PathsD &rings, std::vector<FabricationShape> &out)
{
    for (Clip::PathD &ring : rings)
        finishRing(ring, out);
}

using geometry::awaitEach;
using geometry::SharedEach;

// The polarity merge of a large layer on a grid of cells. One boolean run costs its scan
// lines times the edges each crosses, so a run over the whole layer crosses every shape of
// the layer's width on every line; in a cell only the shapes near it. Rows hold about
// sqrt(points * cellPoints) points and each row is cut into columns of cellPoints, so cells
// are about square in content. A shape within one cell is handed to it whole; one that
// reaches further (a pour, a long stroke, a negative image's field) is cut into its parts
// per cell, rows first and then the columns of each row, so no cell merges more than what
// lies in its rectangle and none needs cutting back to it. Every cell merges its runs in
// file order; the cells are then joined where they meet.
class TiledMerge
{
public:
    // Lays the runs out on the rows: with a pool on its workers and this thread (check is
    // told `at`), without one here (it waits on nothing, so it may be a worker's task). The
    // shapes reaching past one row are cut by splitSpread() and the cells laid out by
    // layOutCells() after.
    TiledMerge(const PolarityRuns &runs, std::size_t points, std::size_t cellPoints,
               geometry::ThreadPool *pool = nullptr, const std::function<void(double)> &check = {},
               double at = 0.0)
        : runs_(runs), perCell_(std::max(cellPoints, points / kMaxMergeSlabs + 1))
    {
        const std::size_t perRow = std::max(
            perCell_, static_cast<std::size_t>(std::sqrt(double(points) * double(perCell_))));
        const double grid = Clip::ClipperD(kUnionPrecision).Scale();
        firstBound_.assign(runs.size() + 1, 0);
        for (std::size_t r = 0; r < runs.size(); ++r)
            firstBound_[r + 1] = firstBound_[r] + runs[r].second.size();
        bounds_.resize(firstBound_.back());
        // The paths in slices, each slice's bounds and row samples taken apart: this pass is
        // the first to read the points the workers outlined, and alone it was most of the
        // layout's time.
        struct Slice
        {
            std::size_t run;
            std::size_t from;
            std::size_t to;
            std::size_t firstPoint;
        };
        std::vector<Slice> slices;
        {
            std::size_t seen = 0;
            for (std::size_t r = 0; r < runs.size(); ++r) {
                std::size_t slicePoints = kLayoutSlicePoints;
                for (std::size_t k = 0; k < runs[r].second.size(); ++k) {
                    if (slicePoints >= kLayoutSlicePoints) {
                        slices.push_back({r, k, k, seen});
                        slicePoints = 0;
                    }
                    slices.back().to = k + 1;
                    slicePoints += runs[r].second[k].size();
                    seen += runs[r].second[k].size();
                }
            }
        }
        std::vector<std::optional<SlabSamples>> sampled(slices.size());
        const auto sample = [&](std::size_t s) {
            const Slice &slice = slices[s];
            SlabSamples &ys = sampled[s].emplace(perRow, slice.firstPoint);
            for (std::size_t k = slice.from; k < slice.to; ++k) {
                const Clip::PathD &path = runs[slice.run].second[k];
                for (const Clip::PointD &p : path)
                    ys.add(p.y);
                bounds_[firstBound_[slice.run] + k] = boundsOf(path);
            }
        };
        eachOn(pool, slices.size(), sample, check, at);
        SlabSamples ys(perRow);
        bool apart = true;
        for (std::optional<SlabSamples> &slice : sampled)
            apart = apart && ys.append(*slice);
        if (!apart) {
            ys = SlabSamples(perRow);
            for (const auto &run : runs)
                for (const Clip::PathD &path : run.second)
                    for (const Clip::PointD &p : path)
                        ys.add(p.y);
        }
        sampled.clear();
        rows_.emplace(std::move(ys), perRow, grid);
        const MergeSlabs &rows = *rows_;
        rowOf_.resize(runs.size());
        for (std::size_t r = 0; r < runs.size(); ++r)
            rowOf_[r].resize(runs[r].second.size());
        eachOn(
            pool, slices.size(),
            [&](std::size_t s) {
                const Slice &slice = slices[s];
                for (std::size_t k = slice.from; k < slice.to; ++k) {
                    const Bounds &b = bounds_[firstBound_[slice.run] + k];
                    const int first = rows.slabOf(b.minY);
                    rowOf_[slice.run][k] = first == rows.slabOf(b.maxY) ? first : -1;
                }
            },
            check, at);
        for (std::size_t r = 0; r < runs.size(); ++r) {
            std::size_t chunkPoints = 0;
            for (std::size_t k = 0; k < runs[r].second.size(); ++k) {
                if (rowOf_[r][k] >= 0)
                    continue;
                const Clip::PathD &path = runs[r].second[k];
                // Chunks of the run's spread shapes in file order, cut side by side.
                if (spread_.empty() || spread_.back().run != r ||
                    chunkPoints >= kSpreadChunkPoints) {
                    spread_.push_back({r, {}, {}});
                    chunkPoints = 0;
                }
                spread_.back().paths.push_back(k);
                chunkPoints += path.size();
            }
        }
    }

    std::size_t spreadCount() const { return spread_.size(); }

    // Cuts one chunk of the shapes reaching past one row into rows; chunks are apart from
    // one another.
    void splitSpread(std::size_t chunk)
    {
        SpreadChunk &here = spread_[chunk];
        Clip::PathsD paths;
        paths.reserve(here.paths.size());
        for (std::size_t k : here.paths)
            paths.push_back(runs_[here.run].second[k]);
        here.parts = rows_->split(paths);
    }

    // Lays the runs out on the cells, once every spread chunk is cut. With a pool the rows'
    // columns and cells are laid out on its workers and this thread (check is told `at`).
    void layOutCells(geometry::ThreadPool *pool = nullptr,
                     const std::function<void(double)> &check = {}, double at = 0.0)
    {
        const PolarityRuns &runs = runs_;
        const MergeSlabs &rows = *rows_;
        const std::size_t rowCount = static_cast<std::size_t>(rows.count());
        const double grid = Clip::ClipperD(kUnionPrecision).Scale();
        // Parts per row and run: the shapes reaching more than one cell, cut into rows first.
        // Only the runs a row holds: a layer of thousands of polarity runs held an entry for
        // every run in every row and cell, gigabytes of empty lists.
        std::vector<std::vector<RunPaths>> &cutRows = cutRows_;
        cutRows.assign(rowCount, {});
        for (SpreadChunk &chunk : spread_) {
            for (std::size_t row = 0; row < chunk.parts.size(); ++row) {
                if (chunk.parts[row].empty())
                    continue;
                std::vector<RunPaths> &into = cutRows[row];
                if (into.empty() || into.back().first != chunk.run)
                    into.emplace_back(chunk.run, Clip::PathsD());
                for (Clip::PathD &part : chunk.parts[row])
                    into.back().second.push_back(std::move(part));
            }
        }
        std::vector<SpreadChunk>().swap(spread_);
        // The shapes within each row, by run in file order.
        struct InRow
        {
            std::size_t run;
            std::size_t index;
        };
        std::vector<std::vector<InRow>> inRow(rowCount);
        for (std::size_t r = 0; r < runs.size(); ++r)
            for (std::size_t k = 0; k < runs[r].second.size(); ++k)
                if (rowOf_[r][k] >= 0)
                    inRow[static_cast<std::size_t>(rowOf_[r][k])].push_back({r, k});
        std::vector<std::optional<MergeSlabs>> columns(rowCount);
        std::vector<std::vector<std::vector<CellRun>>> rowCells(rowCount);
        // Each row's columns from the points that lie in it (its whole shapes and parts of each
        // run in turn), then its shapes handed to its cells or, spanning its columns, to the
        // shapes it cuts into them. Rows are apart from one another.
        const auto layOutRow = [&](std::size_t row) {
            const std::vector<InRow> &shapes = inRow[row];
            const std::vector<RunPaths> &cuts = cutRows[row];
            SlabSamples xs(perCell_);
            // Run by run, each run's whole shapes before its parts; both lists go by run.
            std::size_t next = 0;
            std::size_t nextCut = 0;
            while (next < shapes.size() || nextCut < cuts.size()) {
                const std::size_t r =
                    std::min(next < shapes.size() ? shapes[next].run : runs.size(),
                             nextCut < cuts.size() ? cuts[nextCut].first : runs.size());
                for (; next < shapes.size() && shapes[next].run == r; ++next)
                    for (const Clip::PointD &p : runs[r].second[shapes[next].index])
                        xs.add(p.x);
                if (nextCut < cuts.size() && cuts[nextCut].first == r) {
                    for (const Clip::PathD &path : cuts[nextCut].second)
                        for (const Clip::PointD &p : path)
                            xs.add(p.x);
                    ++nextCut;
                }
            }
            if (xs.empty())
                xs.add(0.0);
            columns[row].emplace(std::move(xs), perCell_, grid);
            const MergeSlabs &cols = *columns[row];
            std::vector<std::vector<CellRun>> &cells = rowCells[row];
            cells.assign(static_cast<std::size_t>(cols.count()), {});
            std::vector<InRow> spanning;
            for (const InRow &shape : shapes) {
                const Bounds &b = bounds_[firstBound_[shape.run] + shape.index];
                const int c = cols.slabOf(b.minX);
                if (c == cols.slabOf(b.maxX)) {
                    std::vector<CellRun> &cell = cells[static_cast<std::size_t>(c)];
                    if (cell.empty() || cell.back().run != shape.run)
                        cell.push_back({shape.run, {}, {}});
                    cell.back().whole.push_back(shape.index);
                } else {
                    spanning.push_back(shape);
                }
            }
            if (spanning.empty())
                return;
            // The shapes spanning the row's columns join its parts, after those of their run.
            std::vector<RunPaths> merged;
            merged.reserve(cuts.size() + spanning.size());
            std::size_t from = 0;
            for (RunPaths &cut : cutRows[row]) {
                for (; from < spanning.size() && spanning[from].run < cut.first; ++from) {
                    if (merged.empty() || merged.back().first != spanning[from].run)
                        merged.emplace_back(spanning[from].run, Clip::PathsD());
                    merged.back().second.push_back(runs[spanning[from].run].second[spanning[from].index]);
                }
                merged.push_back(std::move(cut));
                for (; from < spanning.size() && spanning[from].run == merged.back().first; ++from)
                    merged.back().second.push_back(runs[spanning[from].run].second[spanning[from].index]);
            }
            for (; from < spanning.size(); ++from) {
                if (merged.empty() || merged.back().first != spanning[from].run)
                    merged.emplace_back(spanning[from].run, Clip::PathsD());
                merged.back().second.push_back(runs[spanning[from].run].second[spanning[from].index]);
            }
            cutRows[row] = std::move(merged);
        };
        eachOn(pool, rowCount, layOutRow, check, at);
        columns_.clear();
        columns_.reserve(rowCount);
        for (std::optional<MergeSlabs> &cols : columns)
            columns_.push_back(std::move(*cols));
        firstCell_.assign(rowCount + 1, 0);
        for (std::size_t r = 0; r < rowCount; ++r)
            firstCell_[r + 1] = firstCell_[r] + static_cast<std::size_t>(columns_[r].count());
        cells_.clear();
        cells_.reserve(firstCell_.back());
        for (std::vector<std::vector<CellRun>> &row : rowCells)
            for (std::vector<CellRun> &cell : row)
                cells_.push_back(std::move(cell));
        cellPieces_.resize(cells_.size());
        rowRings_.resize(rowCount);
        rowCut_.assign(rowCount, false);
        cellsLeft_.resize(rowCount);
        for (std::size_t r = 0; r < rowCount; ++r)
            cellsLeft_[r] = firstCell_[r + 1] - firstCell_[r];
    }

    std::size_t rowCount() const { return columns_.size(); }
    std::size_t cellCount() const { return cells_.size(); }

    // The row, cell and join steps may run as one stage, taken in that order: a cell waits
    // for its row's cut and a row's join for its cells (both already begun elsewhere), so
    // the workers go on to the next row's cells while the last cuts or cells of others run.
    // A step that fails still counts as done, so nothing waits for it; the stage then fails.

    // Cuts the shapes spanning the row's columns into its cells. Rows are apart from one
    // another.
    void splitRow(std::size_t row)
    {
        const StepDone done{*this, [this, row] { rowCut_[row] = true; }};
        for (RunPaths &cut : cutRows_[row]) {
            if (cut.second.empty())
                continue;
            std::vector<Clip::PathsD> parts = columns_[row].split<true>(cut.second);
            for (std::size_t c = 0; c < parts.size(); ++c)
                if (!parts[c].empty())
                    cells_[firstCell_[row] + c].push_back({cut.first, {}, std::move(parts[c])});
        }
        std::vector<RunPaths>().swap(cutRows_[row]);
    }

    // Merges one cell into its own slot; cells are apart from one another.
    void mergeCell(std::size_t index, bool skip = false)
    {
        // The last row whose cells begin at or before this one.
        const std::size_t row = static_cast<std::size_t>(
            std::upper_bound(firstCell_.begin(), firstCell_.end(), index) - firstCell_.begin() - 1);
        const StepDone done{*this, [this, row] { --cellsLeft_[row]; }};
        if (!awaitStep([this, row] { return rowCut_[row]; }) || skip)
            return;
        std::vector<CellRun> &cell = cells_[index];
        // Whole shapes came in run order, parts after them: by run, then a run's parts before
        // its whole shapes, as the runs were merged when every cell held every run.
        std::stable_sort(cell.begin(), cell.end(),
                         [](const CellRun &a, const CellRun &b) { return a.run < b.run; });
        // The cell's sides. Cut parts follow them outside their shape, to and fro, and parts
        // of shapes next to each other lie along them too: handed many such edges over one
        // another, the boolean engine has filled a hole opening onto a side (the part of a
        // pour's clearance across a column line). Each run's parts go in with the edges along
        // the sides cancelled as the join cancels them, which leaves every winding off the
        // sides as it was, so the run fills what it filled.
        const std::size_t column = index - firstCell_[row];
        const std::vector<double> &rowLines = rows_->lines();
        const std::vector<double> &columnLines = columns_[row].lines();
        const std::vector<double> sidesY{rowLines[row], rowLines[row + 1]};
        const std::vector<double> sidesX{columnLines[column], columnLines[column + 1]};
        std::vector<Clip::PathsD> parts;
        parts.reserve(cell.size());
        OrderedMerge merge;
        for (std::size_t at = 0; at < cell.size();) {
            const std::size_t r = cell[at].run;
            PathRefs shapes;
            std::size_t end = at;
            std::vector<Clip::PathsD> cut;
            for (; end < cell.size() && cell[end].run == r; ++end)
                if (!cell[end].parts.empty())
                    cut.push_back(std::move(cell[end].parts));
            if (!cut.empty()) {
                parts.push_back(MergeSlabs::join(std::move(cut), sidesY, sidesX));
                for (const Clip::PathD &part : parts.back())
                    shapes.push_back(&part);
            }
            for (std::size_t k = at; k < end; ++k)
                for (std::size_t w : cell[k].whole)
                    shapes.push_back(&runs_[r].second[w]);
            merge.add(runs_[r].first, std::move(shapes));
            at = end;
        }
        cellPieces_[index] = merge.result();
        std::vector<CellRun>().swap(cell);
    }

    // The merged cells of one row joined along its column lines, once the row's cells are
    // merged; rows are apart from one another. Rings with an edge along the row's bottom or
    // top line are kept for join(), the others are whole.
    void joinRow(std::size_t row)
    {
        if (!awaitStep([this, row] { return cellsLeft_[row] == 0; }))
            return;
        std::vector<Clip::PathsD> pieces;
        for (std::size_t c = firstCell_[row]; c < firstCell_[row + 1]; ++c)
            if (!cellPieces_[c].empty())
                pieces.push_back(std::move(cellPieces_[c]));
        Clip::PathsD rings = MergeSlabs::join(std::move(pieces), {}, columns_[row].interiorLines());
        const std::vector<double> &lines = rows_->lines();
        const double below = row > 0 ? lines[row] : std::numeric_limits<double>::quiet_NaN();
        const double above =
            row + 2 < lines.size() ? lines[row + 1] : std::numeric_limits<double>::quiet_NaN();
        RowRings &out = rowRings_[row];
        for (Clip::PathD &ring : rings) {
            bool cut = false;
            for (std::size_t n = 0; n < ring.size() && !cut; ++n) {
                const Clip::PointD &a = ring[n];
                const Clip::PointD &b = ring[n + 1 < ring.size() ? n + 1 : 0];
                cut = a.y == b.y && (a.y == below || a.y == above);
            }
            (cut ? out.cut : out.whole).push_back(std::move(ring));
        }
        finishRings(out.whole, out.shapes);
        Clip::PathsD().swap(out.whole);
    }

    // The shapes of the rings no row line cuts, row by row, once every row is joined; before
    // join().
    std::vector<FabricationShape> takeShapes()
    {
        std::vector<FabricationShape> shapes;
        std::size_t count = 0;
        for (const RowRings &row : rowRings_)
            count += row.shapes.size();
        shapes.reserve(count);
        for (RowRings &row : rowRings_) {
            for (FabricationShape &shape : row.shapes)
                shapes.push_back(std::move(shape));
            std::vector<FabricationShape>().swap(row.shapes);
        }
        return shapes;
    }

    // The rings cut by a row line joined where the rows meet, once every row is joined; with
    // a pool on its workers and this thread.
    Clip::PathsD join(geometry::ThreadPool *pool = nullptr)
    {
        std::vector<Clip::PathsD> cut;
        for (RowRings &row : rowRings_)
            if (!row.cut.empty())
                cut.push_back(std::move(row.cut));
        rowRings_.clear();
        return MergeSlabs::join(std::move(cut), rows_->interiorLines(), {}, pool);
    }

private:
    // Shapes of one run in a cell: indices of whole shapes into the run, and parts.
    struct CellRun
    {
        std::size_t run;
        std::vector<std::size_t> whole;
        Clip::PathsD parts;
    };
    // Paths of one run.
    using RunPaths = std::pair<std::size_t, Clip::PathsD>;

    // A run's shapes reaching past one row (indices into the run), cut into rows.
    struct SpreadChunk
    {
        std::size_t run;
        std::vector<std::size_t> paths;
        std::vector<Clip::PathsD> parts;
    };

    const PolarityRuns &runs_;
    std::size_t perCell_;
    std::optional<MergeSlabs> rows_;
    // The row of each shape within one row, -1 for the shapes cut into rows.
    std::vector<std::vector<int>> rowOf_;
    std::vector<Bounds> bounds_;
    std::vector<std::size_t> firstBound_;
    std::vector<SpreadChunk> spread_;
    std::vector<MergeSlabs> columns_;
    // Per row, the shapes of each run it holds to cut into the row's cells, by run.
    std::vector<std::vector<RunPaths>> cutRows_;
    std::vector<std::size_t> firstCell_;
    std::vector<std::vector<CellRun>> cells_;
    std::vector<Clip::PathsD> cellPieces_;
    struct RowRings
    {
        Clip::PathsD whole;
        Clip::PathsD cut;
        // The whole rings finished.
        std::vector<FabricationShape> shapes;
    };
    std::vector<RowRings> rowRings_;

    // Marks a step done when it ends, however it ends.
    struct StepDone
    {
        TiledMerge &plan;
        std::function<void()> mark;
        ~StepDone()
        {
            {
                std::lock_guard<std::mutex> lock(plan.stepMutex_);
                mark();
            }
            plan.stepDone_.notify_all();
        }
    };

public:
    // Ends the stage's waits once it has failed: a cancel between this thread taking a row's
    // cut and running it leaves the cut never done, and the row's cells taken by the workers,
    // which the stage waits for, would wait for it. The steps after then do nothing.
    void abandonSteps()
    {
        {
            std::lock_guard<std::mutex> lock(stepMutex_);
            abandoned_ = true;
        }
        stepDone_.notify_all();
    }

private:
    // False once the stage is abandoned.
    template <typename Ready> bool awaitStep(const Ready &ready)
    {
        std::unique_lock<std::mutex> lock(stepMutex_);
        stepDone_.wait(lock, [&] { return abandoned_ || ready(); });
        return !abandoned_;
    }
    std::vector<bool> rowCut_;
    std::vector<std::size_t> cellsLeft_;
    bool abandoned_ = false;
    std::mutex stepMutex_;
    std::condition_variable stepDone_;
};

// Every part's items moved to the end of out, part after part.
template <typename T> void appendInOrder(std::vector<std::vector<T>> &parts, std::vector<T> &out)
{
    std::size_t count = out.size();
    for (const std::vector<T> &part : parts)
        count += part.size();
    out.reserve(count);
    for (std::vector<T> &part : parts)
        for (T &item : part)
            out.push_back(std::move(item));
}

// Rings finished (see finishRing) in spans on the pool's workers and this thread, gathered
// in order: on a large layer this pass alone was a tenth of the build.
std::vector<FabricationShape> finishInSpans(geometry::ThreadPool &pool, Clip::PathsD &rings)
{
    std::vector<std::pair<std::size_t, std::size_t>> spans;
    std::size_t spanPoints = 0;
    for (std::size_t k = 0; k < rings.size(); ++k) {
        if (spans.empty() || spanPoints >= kFinishPoints) {
            spans.emplace_back(k, k);
            spanPoints = 0;
        }
        spans.back().second = k + 1;
        spanPoints += rings[k].size();
    }
    std::vector<std::vector<FabricationShape>> finished(spans.size());
    SharedEach(pool, spans.size(), [&](std::size_t s) {
        for (std::size_t k = spans[s].first; k < spans[s].second; ++k)
            finishRing(rings[k], finished[s]);
    }).finish({}, 0.0, 0.0);
    Clip::PathsD().swap(rings);
    std::vector<FabricationShape> shapes;
    appendInOrder(finished, shapes);
    return shapes;
}

// The paths of the runs let go in slices on the pool's workers: freed on one thread, a large
// layer's paths took a tenth of its build.
constexpr std::size_t kReleasePaths = 2048;

std::vector<std::future<void>> releaseRuns(geometry::ThreadPool &pool, PolarityRuns &runs)
{
    std::vector<std::future<void>> done;
    for (auto &run : runs)
        for (std::size_t k = 0; k < run.second.size(); k += kReleasePaths)
            done.push_back(pool.enqueue(
                [&paths = run.second](std::size_t from) {
                    for (std::size_t n = from; n < std::min(paths.size(), from + kReleasePaths);
                         ++n)
                        Clip::PathD().swap(paths[n]);
                },
                k));
    return done;
}

// One tiled merge on the geometry area's workers and this thread: the rows cut, then every
// cell merged as a task of its own (rows of slow cells do not hold up the rest), the cells of
// each row joined as a task, and the rows joined here.
std::vector<FabricationShape> tiledMerge(const PolarityRuns &runs, std::size_t points,
                                         std::size_t cellPoints,
                                         const std::function<void(double)> &check)
{
    geometry::ThreadPool pool(geometry::ThreadPool::sharedWorkers());
    TiledMerge plan(runs, points, cellPoints, &pool, check, 0.5);
    {
        SharedEach(pool, plan.spreadCount(), [&plan](std::size_t c) {
            plan.splitSpread(c);
        }).finish(check, 0.5, 0.5);
        plan.layOutCells(&pool, check, 0.5);
        // The rows' cuts, the cells and the rows' joins as one stage.
        const std::size_t rows = plan.rowCount();
        const std::size_t cells = plan.cellCount();
        SharedEach stage(pool, 2 * rows + cells, [&plan, rows, cells](std::size_t k) {
            if (k < rows)
                plan.splitRow(k);
            else if (k < rows + cells)
                plan.mergeCell(k - rows);
            else
                plan.joinRow(k - rows - cells);
        });
        try {
            stage.finish(check, 0.5, 0.95);
        } catch (...) {
            // Before the stage's end waits for the steps begun.
            plan.abandonSteps();
            throw;
        }
    }
    check(0.95);
    std::vector<FabricationShape> shapes = plan.takeShapes();
    Clip::PathsD joined = plan.join(&pool);
    for (FabricationShape &shape : finishInSpans(pool, joined))
        shapes.push_back(std::move(shape));
    return shapes;
}

std::size_t pointsOf(const PolarityRuns &runs)
{
    std::size_t points = 0;
    for (const auto &run : runs)
        for (const Clip::PathD &path : run.second)
            points += path.size();
    return points;
}

// Each dark run stacked on one spot replaced by its union in
// batches, which fills the same area. Cut into cells first, every copy reaching across the
// spot was cut into every cell of it: 30,000 strokes in one square millimetre took gigabytes.
// True when any run was replaced; check, when given, is told `at` between the unions.
bool collapseStackedRuns(PolarityRuns &runs, const std::function<void(double)> &check = {},
                         double at = 0.0)
{
    bool any = false;
    for (auto &[clear, paths] : runs) {
        if (clear)
            continue;
        const PathRefs refs = refsOf(paths.begin(), paths.end());
        if (!stacked(refs))
            continue;
        paths = unitedInBatches(refs, check, at);
        any = true;
    }
    return any;
}

// The runs in file order over the whole set.
Clip::PathsD mergeInOrder(const PolarityRuns &runs, const std::function<void(double)> &check)
{
    OrderedMerge merge;
    for (std::size_t r = 0; r < runs.size(); ++r) {
        if (check)
            check(0.5 + 0.5 * static_cast<double>(r) / static_cast<double>(runs.size()));
        merge.add(runs[r].first, refsOf(runs[r].second.begin(), runs[r].second.end()));
    }
    return merge.result();
}

// Whether the cells pay for these runs: where a scan line over them crosses few edges on
// average, one run over all of them is cheaper, unless one outline is too large for it.
// The paths are those forEach(visit) hands to visit, in file order.
template <typename ForEach>
bool wantsCellsOf(const ForEach &forEach, std::size_t points, std::size_t cellPoints,
                  double tileCrossing)
{
    if (points <= cellPoints)
        return false;
    double spanned = 0.0;
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    std::size_t largest = 0;
    forEach([&](const Clip::PathD &path) {
        const Bounds b = boundsOf(path);
        for (std::size_t n = 0; n < path.size(); ++n)
            spanned += std::fabs(path[n + 1 < path.size() ? n + 1 : 0].y - path[n].y);
        low = std::min(low, b.minY);
        high = std::max(high, b.maxY);
        largest = std::max(largest, path.size());
    });
    const bool narrow = !(spanned >= tileCrossing * (high - low));
    return !(narrow && largest <= kLargeOutlineCells * cellPoints);
}

bool wantsCells(const PolarityRuns &runs, std::size_t points, std::size_t cellPoints,
                double tileCrossing)
{
    const auto forEach = [&runs](const auto &visit) {
        for (const auto &run : runs)
            for (const Clip::PathD &path : run.second)
                visit(path);
    };
    return wantsCellsOf(forEach, points, cellPoints, tileCrossing);
}

// The polarity merge of a set of runs as one: on cells where they pay, else in one pass.
std::vector<FabricationShape> mergeRuns(PolarityRuns &runs, std::size_t cellPoints,
                                        double tileCrossing,
                                        const std::function<void(double)> &check)
{
    collapseStackedRuns(runs, check, 0.5);
    const std::size_t points = pointsOf(runs);
    if (wantsCells(runs, points, cellPoints, tileCrossing))
        return tiledMerge(runs, points, cellPoints, check);
    Clip::PathsD merged = mergeInOrder(runs, check);
    geometry::ThreadPool pool(geometry::ThreadPool::sharedWorkers());
    return finishInSpans(pool, merged);
}

// Boxes this close (in units of the boolean grid) are clustered together, so rounding onto
// the grid never makes rings of two clusters touch.
constexpr double kClusterMarginSteps = 4.0;
// Points of small clusters handed to a worker at a time.
constexpr std::size_t kClusterTaskPoints = 8192;
// Pieces whose boxes a worker takes at a time.
constexpr std::size_t kBoxSlice = 2048;

// A cluster takes the cells only above this many cells' points: a cluster of a few cells
// gains nothing from them on this thread, and loses its place beside the others on the
// workers (boards of many pads just over a cell's points measured twice as slow).
constexpr std::size_t kMinClusterCells = 8;

// The polarity merge cluster by cluster (see pcbmerge::clusterLabels): clusters come out in
// the order of their first piece, and rings of different clusters never meet, so together
// they are the layer's merge. A lone dark convex piece is taken as it is; the other small
// clusters are merged on the geometry area's workers; a cluster large enough for cells is
// merged as a layer of its own, on this thread; its paths are moved out of runs for it.
std::vector<FabricationShape> mergeByClusters(PolarityRuns &runs, std::size_t cellPoints,
                                              double tileCrossing,
                                              const std::function<void(double)> &check)
{
    const double grid = Clip::ClipperD(kUnionPrecision).Scale();
    struct Piece
    {
        std::size_t run;
        std::size_t index;
    };
    std::vector<Piece> pieces;
    std::vector<pcbmerge::MergeBox> boxes;
    std::size_t pieceCount = 0;
    for (const auto &run : runs)
        pieceCount += run.second.size();
    pieces.reserve(pieceCount);
    for (std::size_t r = 0; r < runs.size(); ++r)
        for (std::size_t k = 0; k < runs[r].second.size(); ++k)
            pieces.push_back({r, k});
    // The boxes pass over every point of the layer: in slices on the workers and this thread.
    boxes.resize(pieceCount);
    std::vector<std::size_t> labels;
    {
        geometry::ThreadPool pool(geometry::ThreadPool::sharedWorkers());
        const std::size_t slices = (pieceCount + kBoxSlice - 1) / kBoxSlice;
        SharedEach(pool, slices, [&](std::size_t slice) {
            for (std::size_t p = slice * kBoxSlice;
                 p < std::min(pieceCount, (slice + 1) * kBoxSlice); ++p)
                boxes[p] = pcbmerge::boxOf(runs[pieces[p].run].second[pieces[p].index]);
        }).finish(check, 0.5, 0.5);
        labels = pcbmerge::clusterLabels(boxes, kClusterMarginSteps / grid, pool, check, 0.5);
    }
    boxes.clear();
    std::size_t clusterCount = 0;
    for (std::size_t label : labels)
        clusterCount = std::max(clusterCount, label + 1);
    // The pieces of each cluster in file order, bucketed by label.
    std::vector<std::size_t> first(clusterCount + 1, 0);
    for (std::size_t label : labels)
        ++first[label + 1];
    for (std::size_t c = 0; c < clusterCount; ++c)
        first[c + 1] += first[c];
    std::vector<std::size_t> members(pieces.size());
    {
        std::vector<std::size_t> fill(first.begin(), first.end() - 1);
        for (std::size_t p = 0; p < pieces.size(); ++p)
            members[fill[labels[p]]++] = p;
    }
    const auto pathOf = [&](std::size_t p) -> const Clip::PathD & {
        return runs[pieces[p].run].second[pieces[p].index];
    };
    // The cluster's runs in file order; with take its paths are moved out of runs.
    const auto runsOf = [&](std::size_t c, bool take) {
        PolarityRuns own;
        std::size_t lastRun = runs.size();
        for (std::size_t m = first[c]; m < first[c + 1]; ++m) {
            const Piece &piece = pieces[members[m]];
            if (piece.run != lastRun) {
                own.emplace_back(runs[piece.run].first, Clip::PathsD());
                lastRun = piece.run;
            }
            Clip::PathD &path = runs[piece.run].second[piece.index];
            if (take)
                own.back().second.push_back(std::move(path));
            else
                own.back().second.push_back(path);
        }
        return own;
    };
    std::vector<std::size_t> clusterPoints(clusterCount, 0);
    for (std::size_t p = 0; p < pieces.size(); ++p)
        clusterPoints[labels[p]] += pathOf(p).size();
    // Clusters for cells, merged on cells; the rest go to the workers in runs of clusters.
    std::vector<std::vector<FabricationShape>> results(clusterCount);
    // The large clusters with their runs, tested where they lie and moved out for the merge.
    std::vector<std::pair<std::size_t, PolarityRuns>> large;
    std::vector<bool> isLarge(clusterCount, false);
    std::vector<std::pair<std::size_t, std::size_t>> tasks;
    std::size_t taskPoints = 0;
    for (std::size_t c = 0; c < clusterCount; ++c) {
        const auto forEach = [&](const auto &visit) {
            for (std::size_t m = first[c]; m < first[c + 1]; ++m)
                visit(pathOf(members[m]));
        };
        if (clusterPoints[c] > kMinClusterCells * cellPoints &&
            wantsCellsOf(forEach, clusterPoints[c], cellPoints, tileCrossing)) {
            PolarityRuns own = runsOf(c, true);
            isLarge[c] = true;
            if (collapseStackedRuns(own, check, 0.5)) {
                // What is left of a stacked spot may not pay for the cells any more.
                clusterPoints[c] = pointsOf(own);
                if (clusterPoints[c] <= kMinClusterCells * cellPoints ||
                    !wantsCells(own, clusterPoints[c], cellPoints, tileCrossing)) {
                    Clip::PathsD rings = mergeInOrder(own, {});
                    finishRings(rings, results[c]);
                    continue;
                }
            }
            large.emplace_back(c, std::move(own));
            continue;
        }
        if (tasks.empty() || taskPoints >= kClusterTaskPoints) {
            tasks.emplace_back(c, c + 1);
            taskPoints = 0;
        }
        tasks.back().second = c + 1;
        taskPoints += clusterPoints[c];
    }
    std::atomic<bool> stop{false};
    const std::function<void(double)> none;
    const auto mergeSmall = [&](std::size_t from, std::size_t to) {
        for (std::size_t c = from; c < to && !stop.load(std::memory_order_relaxed); ++c) {
            if (isLarge[c] || first[c + 1] == first[c])
                continue;
            if (first[c + 1] - first[c] == 1) {
                const Piece &piece = pieces[members[first[c]]];
                if (runs[piece.run].first)
                    continue;
                Clip::PathD ring;
                if (pcbmerge::convexOnGrid(pathOf(members[first[c]]), grid, ring)) {
                    finishRing(ring, results[c]);
                    continue;
                }
            }
            PolarityRuns own = runsOf(c, false);
            Clip::PathsD rings;
            PathRefs refs;
            if (own.size() == 1 && !own.front().first &&
                own.front().second.size() >= kMinBatchedPieces)
                refs = refsOf(own.front().second.begin(), own.front().second.end());
            if (!refs.empty() && coverOf(refs) >= kBatchCover)
                rings = unitedInBatches(refs);
            else
                rings = mergeInOrder(own, none);
            finishRings(rings, results[c]);
        }
    };
    // The large clusters' layouts, row cuts, cells and joins are all tasks on one pool with
    // the small clusters, so no large cluster waits for another's layout or join: the
    // layouts are queued first, then the cuts of the largest one's shapes across its rows,
    // the small clusters fill the workers meanwhile, and the row cuts, cells and joins of
    // every large cluster follow as each stage of all of them is done. This thread lays out
    // and joins the largest one itself.
    std::vector<std::unique_ptr<TiledMerge>> plans(large.size());
    std::size_t largest = 0;
    for (std::size_t l = 0; l < large.size(); ++l)
        if (clusterPoints[large[l].first] > clusterPoints[large[largest].first])
            largest = l;
    // The others' shapes across their rows are cut and their cells laid out in their layout's
    // task: queued after the small clusters those steps would wait for all of them.
    const auto layOut = [&](std::size_t at) {
        if (stop.load(std::memory_order_relaxed))
            return;
        plans[at] = std::make_unique<TiledMerge>(large[at].second, clusterPoints[large[at].first],
                                                 cellPoints);
        for (std::size_t chunk = 0; chunk < plans[at]->spreadCount(); ++chunk)
            plans[at]->splitSpread(chunk);
        plans[at]->layOutCells();
    };
    // The largest's joined rings are finished on the pool, the others' in their task.
    const auto joinPlan = [&](std::size_t at, geometry::ThreadPool *pool) {
        std::vector<FabricationShape> &shapes = results[large[at].first];
        shapes = plans[at]->takeShapes();
        Clip::PathsD joined = plans[at]->join(pool);
        plans[at].reset();
        if (!pool) {
            finishRings(joined, shapes);
            return;
        }
        for (FabricationShape &shape : finishInSpans(*pool, joined))
            shapes.push_back(std::move(shape));
    };
    {
        geometry::ThreadPool pool(geometry::ThreadPool::sharedWorkers());
        try {
            std::vector<std::future<void>> laid;
            laid.reserve(large.size());
            for (std::size_t l = 0; l < large.size(); ++l)
                if (l != largest)
                    laid.push_back(pool.enqueue(layOut, l));
            // The largest's shapes across its rows are cut ahead of the small clusters.
            std::optional<SharedEach> spread;
            if (!large.empty()) {
                plans[largest] = std::make_unique<TiledMerge>(large[largest].second,
                                                              clusterPoints[large[largest].first],
                                                              cellPoints, &pool, check, 0.5);
                spread.emplace(pool, plans[largest]->spreadCount(),
                               [&](std::size_t c) { plans[largest]->splitSpread(c); });
            }
            std::vector<std::future<void>> done;
            done.reserve(tasks.size());
            for (const auto &[from, to] : tasks)
                done.push_back(pool.enqueue(mergeSmall, from, to));
            // Progress by stages of the large clusters, then by the small ones.
            awaitEach(laid, check, 0.5, 0.52);
            if (spread)
                spread->finish(check, 0.52, 0.53);
            if (!plans.empty())
                plans[largest]->layOutCells(&pool, check, 0.53);
            // Each stage's tasks over every large cluster, in order of cluster.
            std::vector<std::pair<std::size_t, std::size_t>> rowTasks;
            std::vector<std::pair<std::size_t, std::size_t>> cellTasks;
            for (std::size_t l = 0; l < plans.size(); ++l) {
                for (std::size_t row = 0; row < plans[l]->rowCount(); ++row)
                    rowTasks.emplace_back(l, row);
                for (std::size_t cell = 0; cell < plans[l]->cellCount(); ++cell)
                    cellTasks.emplace_back(l, cell);
            }
            // The rows' cuts, the cells and the rows' joins as one stage.
            const std::size_t rows = rowTasks.size();
            const std::size_t cells = cellTasks.size();
            SharedEach stage(pool, 2 * rows + cells, [&](std::size_t k) {
                if (k < rows) {
                    plans[rowTasks[k].first]->splitRow(rowTasks[k].second);
                } else if (k < rows + cells) {
                    const auto &[l, cell] = cellTasks[k - rows];
                    plans[l]->mergeCell(cell, stop.load(std::memory_order_relaxed));
                } else {
                    const auto &[l, row] = rowTasks[k - rows - cells];
                    plans[l]->joinRow(row);
                }
            });
            try {
                stage.finish(check, 0.6, 0.87);
            } catch (...) {
                // Before the stage's end waits for the steps begun.
                for (const std::unique_ptr<TiledMerge> &plan : plans)
                    plan->abandonSteps();
                throw;
            }
            // Nothing reads the large clusters' runs after their cells.
            std::vector<std::future<void>> released;
            for (auto &cluster : large)
                for (std::future<void> &slice : releaseRuns(pool, cluster.second))
                    released.push_back(std::move(slice));
            std::vector<std::future<void>> joined;
            joined.reserve(plans.size());
            for (std::size_t l = 0; l < plans.size(); ++l)
                if (l != largest)
                    joined.push_back(pool.enqueue(joinPlan, l, nullptr));
            if (!large.empty())
                joinPlan(largest, &pool);
            awaitEach(joined, check, 0.87, 0.9);
            awaitEach(done, check, 0.9, 0.95);
            awaitEach(released, check, 0.95, 0.95);
        } catch (...) {
            stop = true;
            throw;
        }
    }
    std::vector<FabricationShape> out;
    appendInOrder(results, out);
    return out;
}

} // namespace

Clip::PathsD pcbmerge::joinAlongCuts(std::vector<Clip::PathsD> pieces,
                                     const std::vector<double> &rows,
                                     const std::vector<double> &columns, geometry::ThreadPool *pool)
{
    return MergeSlabs::join(std::move(pieces), rows, columns, pool);
}

std::vector<FabricationShape> GerberGeometryBuilder::assembleShapes(bool drillMode,
                                                                    bool outlineMode, int selection,
                                                                    JobContext *context)
{
    const auto check = [context](double fraction) {
        if (context) {
            context->throwIfCancelled();
            context->progress(fraction);
        }
    };
    flushShape();
    current_.flash = false;

    std::vector<FabricationShape> result;
    // The shapes to outline: the builder's own, or for drill and outline modes a set of
    // their own.
    std::vector<FabricationShape> work;
    const bool merging = !drillMode && !outlineMode;
    if (drillMode) {
        for (const FabricationShape &shape : shapes_) {
            // A lone move leaves a one-point shape: no hole, no slot.
            if (shape.points.size() < 2 || (selection == 1 && !shape.flash))
                continue;
            if (shape.points.front().width == 0.0f)
                result.push_back(shape);
            else
                work.push_back(shape);
        }
        if (work.empty())
            return result;
    } else if (outlineMode) {
        work = chainOutline(selection == 1 ? flashShapes_ : shapes_);
    }
    const std::vector<FabricationShape> &source =
        merging ? (selection == 1 ? flashShapes_ : shapes_) : work;

    const double scale = layer_ ? layer_->unitScale : 1.0;
    // Stroke outlines, in chunks on the geometry area's workers and this thread; the chunks
    // are gathered in file order, so the items are as one pass would give them. For the merge
    // each chunk's task also makes them the runs' paths, so the shapes are neither copied nor
    // converted after.
    constexpr std::size_t kChunk = 1024;
    const std::size_t chunkCount = (source.size() + kChunk - 1) / kChunk;
    std::vector<std::vector<MergeItem>> chunks(chunkCount);
    std::vector<std::vector<MergePath>> pathChunks(merging ? chunkCount : 0);
    const auto outlineChunk = [&](std::size_t k) {
        HalfCircle half;
        std::vector<MergeItem> &items = chunks[k];
        for (std::size_t n = k * kChunk; n < std::min(source.size(), (k + 1) * kChunk); ++n) {
            const FabricationShape &shape = source[n];
            if (shape.points.empty())
                continue;
            const double t =
                (shape.points.size() > 1 ? shape.points[1].width : shape.points[0].width) * scale;
            if (t == 0.0 && merging) {
                pathChunks[k].push_back(mergePath(shape, shape.oriented));
                continue;
            }
            if (t == 0.0) {
                items.push_back({shape, shape.oriented});
                continue;
            }
            outlineStroke(shape, t, half, items);
            if (merging) {
                for (const MergeItem &item : items)
                    pathChunks[k].push_back(mergePath(item.shape, item.oriented));
                items.clear();
            }
        }
    };
    {
        geometry::ThreadPool pool(geometry::ThreadPool::sharedWorkers());
        // Stroke outlines take about half of the merge.
        SharedEach(pool, chunkCount, outlineChunk).finish(check, 0.1, 0.5);
    }
    if (!merging) {
        for (std::vector<MergeItem> &chunk : chunks)
            for (MergeItem &item : chunk)
                result.push_back(std::move(item.shape));
        return result;
    }
    chunks.clear();
    std::vector<MergePath> intermediate;
    appendInOrder(pathChunks, intermediate);
    pathChunks.clear();
    if (layer_ && layer_->imageNegative)
        invertImage(intermediate);

    // Polarity runs in file order: a dark run is united with what is there, a clear run
    // cut out of it, so clear over dark is a hole and dark over clear fills it again.
    PolarityRuns runs;
    for (std::size_t k = 0; k < intermediate.size();) {
        const bool clear = intermediate[k].clear;
        Clip::PathsD run;
        for (; k < intermediate.size() && intermediate[k].clear == clear; ++k)
            if (intermediate[k].path.size() >= 3)
                run.push_back(std::move(intermediate[k].path));
        if (!run.empty())
            runs.emplace_back(clear, std::move(run));
    }
    std::vector<FabricationShape> merged =
        mergeClusters_ ? mergeByClusters(runs, mergeSlabPoints_, mergeTileCrossing_, check)
                       : mergeRuns(runs, mergeSlabPoints_, mergeTileCrossing_, check);
    // The runs' paths are freed on the workers.
    {
        geometry::ThreadPool pool(geometry::ThreadPool::sharedWorkers());
        for (std::future<void> &slice : releaseRuns(pool, runs))
            slice.get();
    }
    return merged;
}

double shapesArea(const std::vector<FabricationShape> &shapes)
{
    double area = 0.0;
    for (const FabricationShape &shape : shapes) {
        const std::vector<ShapePoint> &p = shape.points;
        for (std::size_t k = 0; k + 1 < p.size(); ++k)
            area += (static_cast<double>(p[k].x) * p[k + 1].y -
                     static_cast<double>(p[k + 1].x) * p[k].y);
        if (p.size() > 2 && (p.front().x != p.back().x || p.front().y != p.back().y))
            area += static_cast<double>(p.back().x) * p.front().y -
                    static_cast<double>(p.front().x) * p.back().y;
    }
    return area / 2.0;
}
