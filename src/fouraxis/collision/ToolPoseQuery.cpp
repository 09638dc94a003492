#include "internal/ToolPoseQuery.h"

#include "internal/ToolSolid.h"
#include "internal/Numbers.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace fouraxis {

namespace detail {

namespace {

constexpr int kMaxPolygon = 12;

struct Polygon
{
    // Left unset: a clip writes each corner before anything reads it, and polygons are made
    // per triangle, band and clearance.
    union Corners
    {
        Corners() {}
        Vec3 at[kMaxPolygon];
    } corners;
    Vec3 *const p = corners.at;
    int n = 0;

    Polygon() = default;
    Polygon(const Polygon &other) : n(other.n) { std::copy(other.p, other.p + n, p); }
    Polygon &operator=(const Polygon &other)
    {
        n = other.n;
        std::copy(other.p, other.p + n, p);
        return *this;
    }

    void push(Vec3 v)
    {
        if (n == kMaxPolygon)
            throw std::out_of_range("Clipped tool polygon exceeds 12 vertices");
        p[n++] = v;
    }
};

// One pass of clipping against z = hc, keeping the side above (or below); zero is inside.
Polygon clipPolygonAxial(const Polygon &in, double hc, bool keepAbove)
{
    Polygon out;
    if (in.n == 0)
        return out;
    Vec3 prev = in.p[in.n - 1];
    double dp = keepAbove ? prev.z - hc : hc - prev.z;
    for (int i = 0; i < in.n; ++i) {
        const Vec3 cur = in.p[i];
        const double dc = keepAbove ? cur.z - hc : hc - cur.z;
        if ((dp >= 0) != (dc >= 0)) {
            const double t = dp / (dp - dc);
            out.push(prev + t * (cur - prev));
        }
        if (dc >= 0)
            out.push(cur);
        prev = cur;
        dp = dc;
    }
    return out;
}

double quadricDot(Vec3 x, Vec3 y, double a)
{
    return x.x * y.x + x.y * y.y + a * x.z * y.z;
}

// True when Q = x^2 + y^2 + a z^2 + b z + c0 falls below -1e-12 somewhere on the polygon:
// at a vertex, an edge's stationary point or a fan triangle's stationary point, which covers
// the minimum whenever Q is convex on the polygon's plane, and the edges otherwise.
bool polygonEntersQuadric(const Polygon &poly, double a, double b, double c0)
{
    auto q = [&](Vec3 p) { return p.x * p.x + p.y * p.y + a * p.z * p.z + b * p.z + c0; };
    constexpr double kInside = -1e-12;
    for (int i = 0; i < poly.n; ++i) {
        if (q(poly.p[i]) < kInside)
            return true;
    }
    for (int i = 0; i < poly.n; ++i) {
        const Vec3 p = poly.p[i];
        const Vec3 d = poly.p[(i + 1) % poly.n] - p;
        const double qd = d.x * d.x + d.y * d.y + a * d.z * d.z;
        if (qd > 1e-20) {
            double t = -(b * d.z + 2 * (p.x * d.x + p.y * d.y + a * p.z * d.z)) / (2 * qd);
            t = std::clamp(t, 0.0, 1.0);
            if (q(p + t * d) < kInside)
                return true;
        }
    }
    const Vec3 p0 = poly.n > 0 ? poly.p[0] : Vec3{};
    for (int j = 2; j < poly.n; ++j) {
        const Vec3 e1 = poly.p[j - 1] - p0;
        const Vec3 e2 = poly.p[j] - p0;
        const double m = quadricDot(e1, e1, a);
        const double o = quadricDot(e2, e2, a);
        const double r12 = quadricDot(e1, e2, a);
        const double det = o * m - r12 * r12;
        if (!(m > 0 && o > 0 && det > std::max(1e-20, o * m) * 1e-14))
            continue;
        const double g1 = (2 * quadricDot(p0, e1, a) + b * e1.z) / 2;
        const double g2 = (2 * quadricDot(p0, e2, a) + b * e2.z) / 2;
        const double s = (g2 * r12 - g1 * o) / det;
        const double t = (g1 * r12 - g2 * m) / det;
        if (s >= 0 && t >= 0 && s + t <= 1 && q(p0 + s * e1 + t * e2) < kInside)
            return true;
    }
    return false;
}

// The triangle's extent across the tool's axis: the square of the least distance from the
// axis of its box in the tool's frame, and once a test asked for it (negative until then) of
// the triangle itself, with the point across the axis where it comes nearest.
struct AxisReach
{
    double zmin = 0, zmax = 0, across2 = 0;
    mutable double triangleAcross2 = -1;
    mutable double nearX = 0, nearY = 0;
};

// The least squared distance from the tool's axis of the triangle seen along the axis, and
// where: zero when the axis passes through it, else that of its nearest edge. Never more
// than the distance of any point of the triangle, so of any polygon clipped from it.
void nearestAcrossAxis(const Vec3 p[3], const AxisReach &reach)
{
    const double area =
        (p[1].x - p[0].x) * (p[2].y - p[0].y) - (p[1].y - p[0].y) * (p[2].x - p[0].x);
    bool inside = area != 0;
    double best = std::numeric_limits<double>::infinity();
    for (int i = 0; i < 3; ++i) {
        const Vec3 a = p[i], b = p[(i + 1) % 3];
        const double dx = b.x - a.x, dy = b.y - a.y;
        if ((dy * a.x - dx * a.y) * area < 0)
            inside = false;
        const double length2 = dx * dx + dy * dy;
        const double t =
            length2 > 0 ? std::clamp(-(a.x * dx + a.y * dy) / length2, 0.0, 1.0) : 0.0;
        const double ex = a.x + t * dx, ey = a.y + t * dy;
        const double e2 = ex * ex + ey * ey;
        if (e2 < best) {
            best = e2;
            reach.nearX = ex;
            reach.nearY = ey;
        }
    }
    if (inside)
        best = reach.nearX = reach.nearY = 0;
    reach.triangleAcross2 = std::max(reach.across2, best);
}

double triangleAcross2(const AxisReach &reach, const Polygon &triangle)
{
    if (reach.triangleAcross2 < 0)
        nearestAcrossAxis(triangle.p, reach);
    return reach.triangleAcross2;
}

// Whether the triangle lies clearly outside the cone of radius k z + d wherever that radius is
// not negative: its distance from the axis, never less than its reach along the direction of
// its nearest point, passes the radius everywhere on it by more than the quadric test's
// rounding, which grows with the size of the numbers in it.
bool outsideCone(const AxisReach &reach, const Polygon &triangle, double k, double d)
{
    const double n = std::sqrt(reach.nearX * reach.nearX + reach.nearY * reach.nearY);
    if (!(n > 0))
        return false;
    const double ex = reach.nearX / n, ey = reach.nearY / n;
    double size = std::fabs(d);
    for (int i = 0; i < 3; ++i) {
        const Vec3 p = triangle.p[i];
        size = std::max({size, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    }
    const double margin = 1e-5 * (1 + size);
    for (int i = 0; i < 3; ++i) {
        const Vec3 p = triangle.p[i];
        if (!(ex * p.x + ey * p.y - (k * p.z + d) > margin))
            return false;
    }
    return true;
}

// Whether a box whose squared distance from a round body's centre is distance2 may come
// within the body's squared radius; only a clear miss, by far more than the exact test's
// rounding, says no, so the exact test's answer never changes.
bool mayReach(double distance2, double radius2)
{
    return distance2 <= radius2 * (1 + 1e-9) + 1e-9;
}

// Whether the polygon clipped to the slab [lo, hi] enters the quadric; one wholly inside is
// read as it is, as the clipping would give it.
bool slabEntersQuadric(const Polygon &poly, const AxisReach &reach, double lo, double hi,
                       double a, double b, double c0)
{
    if (reach.zmin >= lo && reach.zmax <= hi)
        return polygonEntersQuadric(poly, a, b, c0);
    return polygonEntersQuadric(clipPolygonAxial(clipPolygonAxial(poly, lo, true), hi, false), a,
                                b, c0);
}

// The first test of a band, on the bounds alone: false when no point within them can touch
// the band grown by c. Bounds within others never pass where those fail.
struct BandReach
{
    double d = 0, lo = 0, hi = 0, widest = 0;
    bool may = false;
};

BandReach bandReach(const Band &band, const AxisReach &reach, double c, double tolerance)
{
    BandReach b;
    if (band.z0 - c > reach.zmax || reach.zmin > band.z1 + c)
        return b;
    const double k = band.k;
    b.d = (1 + std::fabs(k)) * c + band.rho0 - k * band.z0 - tolerance;
    // The cone's radius k z + d is widest at an end of the slab the polygon is clipped to.
    b.lo = std::max(reach.zmin, band.z0 - c);
    b.hi = std::min(reach.zmax, band.z1 + c);
    b.widest = std::max(std::fabs(k * b.lo + b.d), std::fabs(k * b.hi + b.d));
    b.may = mayReach(reach.across2, b.widest * b.widest);
    return b;
}

// quick: with the bounds of the triangle itself, which only spare the quadric test work.
bool bandTouchesPolygon(const Band &band, const AxisReach &reach, double c, double tolerance,
                        const Polygon &poly, bool quick)
{
    const BandReach b = bandReach(band, reach, c, tolerance);
    if (!b.may)
        return false;
    const double k = band.k, d = b.d;
    if (quick) {
        if (!mayReach(triangleAcross2(reach, poly), b.widest * b.widest))
            return false;
        // Where the radius stays positive over the slab the quadric holds the cone's one
        // sheet.
        if (k != 0 && k * b.lo + d >= 0 && k * b.hi + d >= 0 && outsideCone(reach, poly, k, d))
            return false;
    }
    return slabEntersQuadric(poly, reach, band.z0 - c, band.z1 + c, -k * k, -2 * d * k, -d * d);
}

// The ball's first test, as the band's: its radius grown by c, the top of its slab and the
// bounds' distance from its centre along the axis.
struct BallReach
{
    double s = 0, top = 0, along = 0;
    bool may = false;
};

BallReach ballReach(const ToolSolid &solid, const AxisReach &reach, double c, double tolerance)
{
    BallReach b;
    b.top = std::min(solid.cutting, solid.ballTop) + c;
    b.s = solid.r + c - tolerance;
    if (!(reach.zmax >= -c && reach.zmin <= b.top && b.s > 0))
        return b;
    // The ball's centre lies on the axis at r: the box's distance from it along the axis too.
    b.along = std::max(
        {0.0, std::max(reach.zmin, -c) - solid.r, solid.r - std::min(reach.zmax, b.top)});
    b.may = mayReach(reach.across2 + b.along * b.along, b.s * b.s);
    return b;
}

double ballRadius(double r, double h)
{
    return std::sqrt(std::max(0.0, r * r - (h - r) * (h - r)));
}

} // namespace

Vec3 normalized(Vec3 a)
{
    const double l = std::sqrt(dot(a, a));
    return (1.0 / l) * a;
}

double ToolSolid::profileRadius(double o) const
{
    double best = 0;
    for (int i = 0; i < bandCount; ++i) {
        const Band &b = bands[static_cast<std::size_t>(i)];
        if (b.z0 <= o)
            best = std::max(best, b.rho0 + b.k * (std::min(o, b.z1) - b.z0));
    }
    // The ball's radius never passes r, even rounded: its root is skipped where a band is as
    // wide.
    if (ball && best < r)
        best = std::max(best, ballRadius(r, std::min(o, std::min(cutting, ballTop))));
    return best;
}

ToolSolid makeToolSolid(const ToolBody &tool)
{
    const tridexel::CutterShape &shape = tool.shape;
    ToolSolid s;
    s.kind = shape.kind;
    s.r = shape.tipDiameter / 2;
    s.shank = shape.shankDiameter / 2;
    s.cutting = shape.cuttingLength;
    const double alpha = shape.taperHalfAngle * kPi / 180.0;
    const bool tapered = s.kind == tridexel::TaperedBallEnd || s.kind == tridexel::TaperedFlatEnd;
    s.tanAlpha = tapered ? std::tan(alpha) : 0.0;
    s.ball = s.kind == tridexel::BallEnd || s.kind == tridexel::TaperedBallEnd;
    s.ballTop = s.kind == tridexel::BallEnd          ? s.r
                : s.kind == tridexel::TaperedBallEnd ? (1 - std::sin(alpha)) * s.r
                                                     : 0.0;
    const double L = s.cutting;
    const double R = s.shank;
    auto add = [&s](double z0, double z1, double rho0, double k) {
        if (z1 > z0)
            s.bands[static_cast<std::size_t>(s.bandCount++)] = {z0, z1, rho0, k};
    };
    // Height where a cone of radius rho0 at z0 reaches the shank.
    auto shankHeight = [&s, R](double z0, double rho0) {
        if (s.tanAlpha > 0)
            return (R - rho0) / s.tanAlpha + z0;
        return R > rho0 ? std::numeric_limits<double>::infinity() : z0;
    };
    if (L > s.ballTop) {
        switch (s.kind) {
        case tridexel::BallEnd:
            add(s.r, L, s.r, 0);
            break;
        case tridexel::TaperedFlatEnd: {
            const double h = shankHeight(0, s.r);
            add(0, std::min(L, h), s.r, s.tanAlpha);
            add(h, L, R, 0);
            break;
        }
        case tridexel::TaperedBallEnd: {
            const double rho = s.r * std::cos(alpha);
            const double h = shankHeight(s.ballTop, rho);
            add(s.ballTop, std::min(L, h), rho, s.tanAlpha);
            add(h, L, R, 0);
            break;
        }
        default:
            add(0, L, s.r, 0);
            break;
        }
    }
    // The shank up to the stick-out, then the holder: the parts a deep feature meets first.
    const double overall = std::max(shape.overallLength, L);
    add(L, overall, R, 0);
    s.top = overall;
    s.widest = std::max(R, s.r);
    if (tool.holderDiameter > 0 && tool.holderLength > 0) {
        const double holder = std::max(tool.holderDiameter / 2, R);
        add(overall, overall + tool.holderLength, holder, 0);
        s.top = overall + tool.holderLength;
        s.widest = std::max(s.widest, holder);
    }
    return s;
}

PoseFrame makePoseFrame(const PlanningToolPose &pose)
{
    PoseFrame f;
    f.tip = vec(pose.tip);
    f.w = normalized(vec(pose.axis));
    const Vec3 ref = std::fabs(f.w.z) < 0.9 ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
    f.u = normalized(cross(ref, f.w));
    f.v = cross(f.w, f.u);
    return f;
}

namespace {

// What a box test needs of the box, whatever the clearance: its middle along the axis, its
// half length along it, and its distances from the axis across u and v.
struct BoxAcross
{
    double l, f, du, dv;
};

BoxAcross boxAcross(const PoseFrame &frame, Vec3 q, Vec3 e, double ma, double mu, double mv)
{
    auto absDot = [](Vec3 a, Vec3 b) {
        return std::fabs(a.x) * b.x + std::fabs(a.y) * b.y + std::fabs(a.z) * b.z;
    };
    BoxAcross box;
    box.l = dot(frame.w, q);
    box.f = absDot(frame.w, e) + ma + 1e-9;
    box.du = std::max(0.0, std::fabs(dot(frame.u, q)) - absDot(frame.u, e) - mu - 1e-9);
    box.dv = std::max(0.0, std::fabs(dot(frame.v, q)) - absDot(frame.v, e) - mv - 1e-9);
    return box;
}

bool boxAcrossMayTouchTool(const ToolSolid &solid, const BoxAcross &box, double c)
{
    if (box.l + box.f < -c || box.l - box.f > solid.top + c)
        return false;
    const double o = std::clamp(box.l + box.f + c, 0.0, solid.top);
    const double reach = solid.profileRadius(o) + solid.inflation(c) + 1e-9;
    if (box.du > reach)
        return false;
    return reach * reach >= box.du * box.du + box.dv * box.dv;
}

} // namespace

bool boxMayTouchTool(const ToolSolid &solid, const PoseFrame &frame, Vec3 q, Vec3 e, double ma,
                     double mu, double mv, double c)
{
    return boxAcrossMayTouchTool(solid, boxAcross(frame, q, e, ma, mu, mv), c);
}

namespace {

// A triangle in a pose's frame: what every clearance's exact test starts from.
struct LocalTriangle
{
    Polygon poly;
    AxisReach reach;
};

// A lower bound of the squared distance of the point from the triangle: that of the nearest
// corner along the plane's normal when all lie on one side of the point. The corners are
// measured, not the plane, so a sliver's rough normal only weakens the bound.
double planeDistance2(const Vec3 p[3], Vec3 point)
{
    const Vec3 n = cross(p[1] - p[0], p[2] - p[0]);
    const double n2 = dot(n, n);
    if (!(n2 > 0))
        return 0;
    const Vec3 unit = (1 / std::sqrt(n2)) * n;
    const double h0 = dot(unit, p[0] - point), h1 = dot(unit, p[1] - point),
                 h2 = dot(unit, p[2] - point);
    const double low = std::min({h0, h1, h2}), high = std::max({h0, h1, h2});
    const double h = low > 0 ? low : (high < 0 ? -high : 0.0);
    return h * h;
}

AxisReach axisReach(const Vec3 *points, int count)
{
    AxisReach reach;
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    for (int i = 0; i < count; ++i) {
        const bool first = i == 0;
        const Vec3 p = points[i];
        xmin = first ? p.x : std::min(xmin, p.x);
        xmax = first ? p.x : std::max(xmax, p.x);
        ymin = first ? p.y : std::min(ymin, p.y);
        ymax = first ? p.y : std::max(ymax, p.y);
        reach.zmin = first ? p.z : std::min(reach.zmin, p.z);
        reach.zmax = first ? p.z : std::max(reach.zmax, p.z);
    }
    const double ax = std::max({0.0, xmin, -xmax}), ay = std::max({0.0, ymin, -ymax});
    reach.across2 = ax * ax + ay * ay;
    return reach;
}

LocalTriangle localTriangle(const Vec3 local[3])
{
    LocalTriangle t;
    for (int i = 0; i < 3; ++i)
        t.poly.push(local[i]);
    t.reach = axisReach(local, 3);
    return t;
}

LocalTriangle localTriangle(const PoseFrame &frame, const Vec3 tri[3])
{
    const Vec3 local[3] = {toPoseFrame(frame, tri[0]), toPoseFrame(frame, tri[1]),
                           toPoseFrame(frame, tri[2])};
    return localTriangle(local);
}

bool localTriangleTouchesTool(const ToolSolid &solid, const LocalTriangle &t, double c,
                              double tolerance, bool quick = true)
{
    const Polygon &poly = t.poly;
    const AxisReach &reach = t.reach;
    if (solid.ball) {
        const BallReach b = ballReach(solid, reach, c, tolerance);
        const double s2 = b.s * b.s;
        if (b.may &&
            (!quick || (mayReach(triangleAcross2(reach, poly) + b.along * b.along, s2) &&
                        mayReach(planeDistance2(poly.p, {0, 0, solid.r}), s2))) &&
            slabEntersQuadric(poly, reach, -c, b.top, 1, -2 * solid.r, solid.r * solid.r - s2))
            return true;
    }
    for (int i = 0; i < solid.bandCount; ++i) {
        if (bandTouchesPolygon(solid.bands[static_cast<std::size_t>(i)], reach, c, tolerance,
                               poly, quick))
            return true;
    }
    return false;
}

// The box around the body at the frame's pose grown by c, as every walk of one pose starts.
void poseQueryBox(const ToolSolid &solid, const PoseFrame &frame, double c, double qmin[3],
                  double qmax[3])
{
    const Vec3 top = frame.tip + solid.top * frame.w;
    const double m = solid.inflation(c) + solid.widest + 1e-9;
    qmin[0] = std::min(frame.tip.x, top.x) - m;
    qmin[1] = std::min(frame.tip.y, top.y) - m;
    qmin[2] = std::min(frame.tip.z, top.z) - m;
    qmax[0] = std::max(frame.tip.x, top.x) + m;
    qmax[1] = std::max(frame.tip.y, top.y) + m;
    qmax[2] = std::max(frame.tip.z, top.z) + m;
}

bool disjointFrom(const CollisionBvhNode &n, const double qmin[3], const double qmax[3])
{
    bool disjoint = false;
    for (int i = 0; i < 3; ++i)
        disjoint = disjoint || n.boxMax[i] < qmin[i] || n.boxMin[i] > qmax[i];
    return disjoint;
}

} // namespace

bool triangleTouchesTool(const ToolSolid &solid, const PoseFrame &frame, const Vec3 tri[3],
                         double c, double tolerance)
{
    return localTriangleTouchesTool(solid, localTriangle(frame, tri), c, tolerance);
}

bool localTriangleTouchesTool(const ToolSolid &solid, const Vec3 local[3], double c,
                              double tolerance)
{
    return localTriangleTouchesTool(solid, localTriangle(local), c, tolerance);
}

bool plainTriangleTouchesTool(const ToolSolid &solid, const PoseFrame &frame, const Vec3 tri[3],
                              double c, double tolerance)
{
    return localTriangleTouchesTool(solid, localTriangle(frame, tri), c, tolerance, false);
}

bool localPointsMayTouchTool(const ToolSolid &solid, const Vec3 *local, int count, double c,
                             double tolerance)
{
    const AxisReach reach = axisReach(local, count);
    if (solid.ball && ballReach(solid, reach, c, tolerance).may)
        return true;
    for (int i = 0; i < solid.bandCount; ++i) {
        if (bandReach(solid.bands[static_cast<std::size_t>(i)], reach, c, tolerance).may)
            return true;
    }
    return false;
}

bool solidPoseCollides(const MeshCollisionGeometry &geometry, const ToolSolid &solid,
                       const PlanningToolPose &pose, double clearance, double tolerance)
{
    const PoseFrame frame = makePoseFrame(pose);
    double qmin[3], qmax[3];
    poseQueryBox(solid, frame, clearance, qmin, qmax);
    return walkTree(geometry, solid, frame, qmin, qmax, frame.tip, 0, 0, 0, clearance,
                    [&](const CollisionTriangle &t) {
                        const Vec3 tri[3] = {vec(t.v[0]), vec(t.v[1]), vec(t.v[2])};
                        return triangleTouchesTool(solid, frame, tri, clearance, tolerance);
                    });
}

bool solidPoseCollidesWitnessed(const MeshCollisionGeometry &geometry, const ToolSolid &solid,
                                const PlanningToolPose &pose, double clearance, double tolerance,
                                std::uint64_t &witness)
{
    if (geometry.nodes.empty())
        return false;
    const PoseFrame frame = makePoseFrame(pose);
    double qmin[3], qmax[3];
    poseQueryBox(solid, frame, clearance, qmin, qmax);
    auto touches = [&](const CollisionTriangle &t) {
        const Vec3 tri[3] = {vec(t.v[0]), vec(t.v[1]), vec(t.v[2])};
        return triangleTouchesTool(solid, frame, tri, clearance, tolerance);
    };
    if (witness < geometry.triangles.size()) {
        // Down the witness's own branch with the walk's tests: when every node on it passes
        // and the triangle touches, the walk reaches it and answers yes too.
        int index = 0;
        bool reached = true;
        for (;;) {
            const CollisionBvhNode &n = geometry.nodes[static_cast<std::size_t>(index)];
            const Vec3 mid{(n.boxMin[0] + n.boxMax[0]) / 2, (n.boxMin[1] + n.boxMax[1]) / 2,
                           (n.boxMin[2] + n.boxMax[2]) / 2};
            const Vec3 half{(n.boxMax[0] - n.boxMin[0]) / 2, (n.boxMax[1] - n.boxMin[1]) / 2,
                            (n.boxMax[2] - n.boxMin[2]) / 2};
            if (disjointFrom(n, qmin, qmax) ||
                !boxMayTouchTool(solid, frame, mid - frame.tip, half, 0, 0, 0, clearance)) {
                reached = false;
                break;
            }
            if (n.left < 0)
                break;
            index = witness < geometry.nodes[static_cast<std::size_t>(n.left)].end ? n.left
                                                                                   : n.right;
        }
        if (reached && touches(geometry.triangles[witness]))
            return true;
    }
    const CollisionTriangle *first = geometry.triangles.data();
    return walkTree(geometry, solid, frame, qmin, qmax, frame.tip, 0, 0, 0, clearance,
                    [&](const CollisionTriangle &t) {
                        if (!touches(t))
                            return false;
                        witness = static_cast<std::uint64_t>(&t - first);
                        return true;
                    });
}

PoseCollisions solidPoseCollidesTwice(const MeshCollisionGeometry &geometry,
                                      const ToolSolid &solid, const PlanningToolPose &pose,
                                      double inner, double outer, double tolerance)
{
    // Both walks in one: a node carries which of them still reach it, so each clearance
    // tests the nodes and triangles its own walk would, and a triangle is taken into the
    // pose's frame once for both.
    PoseCollisions result;
    if (geometry.nodes.empty())
        return result;
    const PoseFrame frame = makePoseFrame(pose);
    double innerMin[3], innerMax[3], outerMin[3], outerMax[3];
    poseQueryBox(solid, frame, inner, innerMin, innerMax);
    poseQueryBox(solid, frame, outer, outerMin, outerMax);
    constexpr int kInner = 1, kOuter = 2;
    struct Entry
    {
        int node, walks;
    };
    Entry stack[128];
    int depth = 0;
    stack[depth++] = {0, kInner | kOuter};
    while (depth > 0) {
        const Entry entry = stack[--depth];
        const CollisionBvhNode &n = geometry.nodes[static_cast<std::size_t>(entry.node)];
        int walks = entry.walks;
        if (result.outer)
            walks &= ~kOuter;
        if ((walks & kInner) && disjointFrom(n, innerMin, innerMax))
            walks &= ~kInner;
        if ((walks & kOuter) && disjointFrom(n, outerMin, outerMax))
            walks &= ~kOuter;
        if (!walks)
            continue;
        const Vec3 mid{(n.boxMin[0] + n.boxMax[0]) / 2, (n.boxMin[1] + n.boxMax[1]) / 2,
                       (n.boxMin[2] + n.boxMax[2]) / 2};
        const Vec3 half{(n.boxMax[0] - n.boxMin[0]) / 2, (n.boxMax[1] - n.boxMin[1]) / 2,
                        (n.boxMax[2] - n.boxMin[2]) / 2};
        const BoxAcross box = boxAcross(frame, mid - frame.tip, half, 0, 0, 0);
        if ((walks & kInner) && !boxAcrossMayTouchTool(solid, box, inner))
            walks &= ~kInner;
        if ((walks & kOuter) && !boxAcrossMayTouchTool(solid, box, outer))
            walks &= ~kOuter;
        if (!walks)
            continue;
        if (n.left < 0) {
            for (std::uint64_t i = n.first; i < n.end; ++i) {
                const CollisionTriangle &t = geometry.triangles[i];
                const Vec3 tri[3] = {vec(t.v[0]), vec(t.v[1]), vec(t.v[2])};
                const LocalTriangle local = localTriangle(frame, tri);
                if ((walks & kInner) && localTriangleTouchesTool(solid, local, inner, tolerance)) {
                    result.inner = true;
                    return result;
                }
                if ((walks & kOuter) && !result.outer &&
                    localTriangleTouchesTool(solid, local, outer, tolerance)) {
                    result.outer = true;
                    walks &= ~kOuter;
                    if (!walks)
                        break;
                }
            }
            continue;
        }
        stack[depth++] = {n.right, walks};
        stack[depth++] = {n.left, walks};
    }
    return result;
}

} // namespace detail

using namespace detail;

bool toolPoseCollides(const MeshCollisionGeometry &geometry, const ToolBody &tool,
                      const PlanningToolPose &pose, double clearance, double tolerance)
{
    return solidPoseCollides(geometry, makeToolSolid(tool), pose, clearance, tolerance);
}

bool machinePoseCollides(const MachinePoseContext &context, const MachinePose &pose,
                         double clearance)
{
    const ToolSolid solid = makeToolSolid(context.tool);
    if (pose.z >= 0 && std::hypot(pose.y, pose.z) > solid.inflation(clearance) + solid.widest +
                                                        context.geometry.maxRadius + 1e-6)
        return false;
    return toolPoseCollides(context.geometry, context.tool, planningToolPoseFromMachine(pose),
                            clearance, kContactTolerance);
}

} // namespace fouraxis
