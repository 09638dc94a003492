#include "internal/StrokeOutline.h"

#include "internal/ApertureOutline.h"

#include <geometry/Clipper.h>

#include <limits>

namespace pcbmerge {

namespace {

constexpr double kMinOutlineArea = 1e-6;

Clip::PathD shapePath(const FabricationShape &shape)
{
    Clip::PathD path;
    path.reserve(shape.points.size());
    for (const ShapePoint &point : shape.points)
        path.push_back({point.x, point.y});
    return path;
}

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
    MergeItem item{outlineShape({}, &stroke), true, {}};
    Clip::PathD &points = item.ring;
    points.reserve(2 * count);
    const auto place = [&](double cx, double cy, double sign) {
        for (std::size_t k = 0; k < count; ++k) {
            const double u = sign * arc[k].x;
            const double v = sign * arc[k].y;
            points.push_back({cx + u * c - v * s, cy + u * s + v * c});
        }
    };
    place(x1, y1, 1.0);
    place(x0, y0, -1.0);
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
    const auto item = [&] { return MergeItem{outlineShape({}, &stroke), true, {}}; };
    const auto onCircle = [&](double rho, double a) -> Clip::PointD {
        return {ox + rho * std::cos(a), oy + rho * std::sin(a)};
    };
    const double outer = radius + r;
    const double inner = radius - r;
    if (full) {
        sweep = kFullTurn;
        MergeItem rim = item();
        MergeItem hole = item();
        const int m = steps(outer);
        for (int k = 0; k < m; ++k)
            rim.ring.push_back(onCircle(outer, start + sweep * k / m));
        const int h = steps(inner);
        for (int k = 0; k < h; ++k)
            hole.ring.push_back(onCircle(inner, start - sweep * k / h));
        out.push_back(std::move(rim));
        out.push_back(std::move(hole));
        return true;
    }
    MergeItem ring = item();
    Clip::PathD &points = ring.ring;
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
            points.push_back({centreX + u * tx - v * ty, centreY + u * ty + v * tx});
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
    out.push_back(std::move(ring));
    return true;
}

bool chainPointsNear(const ShapePoint &a, const ShapePoint &b)
{
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy) <= 0.001f;
}

} // namespace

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

MergePath mergePath(const FabricationShape &shape, bool oriented)
{
    MergePath out{shape.clear, shapePath(shape)};
    if (out.path.size() >= 3 && !oriented && Clip::Area(out.path) < 0.0)
        std::reverse(out.path.begin(), out.path.end());
    return out;
}

MergePath mergePath(MergeItem &&item)
{
    if (item.ring.empty())
        return mergePath(item.shape, item.oriented);
    MergePath out{item.shape.clear, std::move(item.ring)};
    if (!item.oriented && out.path.size() >= 3 && Clip::Area(out.path) < 0.0)
        std::reverse(out.path.begin(), out.path.end());
    return out;
}

FabricationShape itemShape(MergeItem &&item)
{
    if (item.ring.empty())
        return std::move(item.shape);
    return outlineShape(item.ring, &item.shape);
}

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
            out.push_back({outlineShape({}, &stroke), true, path});
}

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

} // namespace pcbmerge
