#include "DropCutterOracle.h"

namespace droporacle {

double profileHeight(const Tool &tool, double r)
{
    const double flat = tool.radius - tool.cornerRadius;
    if (r <= flat)
        return 0.0;
    const double d = std::min(r - flat, tool.cornerRadius);
    return tool.cornerRadius -
           std::sqrt(std::max(0.0, tool.cornerRadius * tool.cornerRadius - d * d));
}

namespace {

constexpr double kNone = -1e300;

// Barycentric test in XY with a hair of slack for points on an edge.
bool insideXY(const Triangle &t, double x, double y)
{
    const double d = (t.b.x - t.a.x) * (t.c.y - t.a.y) - (t.c.x - t.a.x) * (t.b.y - t.a.y);
    if (d == 0.0)
        return false;
    const double u = ((x - t.a.x) * (t.c.y - t.a.y) - (t.c.x - t.a.x) * (y - t.a.y)) / d;
    const double v = ((t.b.x - t.a.x) * (y - t.a.y) - (x - t.a.x) * (t.b.y - t.a.y)) / d;
    const double slack = 1e-12;
    return u >= -slack && v >= -slack && u + v <= 1.0 + slack;
}

double vertexContact(const Tool &tool, const glm::dvec3 &v, double x, double y)
{
    const double r = std::sqrt((v.x - x) * (v.x - x) + (v.y - y) * (v.y - y));
    return r <= tool.radius ? v.z - profileHeight(tool, r) : kNone;
}

// The highest tip touching the segment: the part of it within the tool's reach, searched by
// golden section for the maximum of z - profile(r), which is concave along the segment.
double edgeContact(const Tool &tool, const glm::dvec3 &p, const glm::dvec3 &q, double x, double y)
{
    const double dx = q.x - p.x, dy = q.y - p.y;
    const double A = dx * dx + dy * dy;
    if (A == 0.0)
        return kNone; // seen from above the edge is a point: its vertices answer
    const double fx = p.x - x, fy = p.y - y;
    const double B = 2.0 * (fx * dx + fy * dy);
    const double C = fx * fx + fy * fy - tool.radius * tool.radius;
    const double disc = B * B - 4.0 * A * C;
    if (disc < 0.0)
        return kNone;
    double lo = std::max(0.0, (-B - std::sqrt(disc)) / (2.0 * A));
    double hi = std::min(1.0, (-B + std::sqrt(disc)) / (2.0 * A));
    if (lo > hi)
        return kNone;
    // The search asks f some eighty times an edge: plain roots here and above, not std::hypot,
    // which took a third of the oracle's time; millimetres neither overflow nor underflow.
    const auto f = [&](double s) {
        const double px = p.x + s * dx, py = p.y + s * dy, pz = p.z + s * (q.z - p.z);
        const double r =
            std::min(std::sqrt((px - x) * (px - x) + (py - y) * (py - y)), tool.radius);
        return pz - profileHeight(tool, r);
    };
    const double g = (std::sqrt(5.0) - 1.0) / 2.0;
    double best = std::max(f(lo), f(hi));
    double a = lo, b = hi;
    double m1 = b - g * (b - a), m2 = a + g * (b - a);
    double f1 = f(m1), f2 = f(m2);
    for (int k = 0; k < 200 && b - a > 1e-15; ++k) {
        if (f1 < f2) {
            a = m1;
            m1 = m2;
            f1 = f2;
            m2 = a + g * (b - a);
            f2 = f(m2);
        } else {
            b = m2;
            m2 = m1;
            f2 = f1;
            m1 = b - g * (b - a);
            f1 = f(m1);
        }
    }
    return std::max({best, f1, f2});
}

// The tip touching the facet's inside: the tool point whose normal faces the plane's upward
// normal n lies a + cornerRadius * |n_xy| from the axis, down-slope of it.
double facetContact(const Tool &tool, const Triangle &t, double x, double y)
{
    glm::dvec3 n = glm::cross(t.b - t.a, t.c - t.a);
    const double len = glm::length(n);
    if (len == 0.0)
        return kNone;
    n /= len;
    if (n.z < 0.0)
        n = -n;
    if (n.z < 1e-12)
        return kNone; // a wall: its edges answer
    const double nxy = std::sqrt(n.x * n.x + n.y * n.y);
    double cx = x, cy = y;
    if (nxy > 0.0) {
        const double flat = tool.radius - tool.cornerRadius;
        cx = x - flat * n.x / nxy - tool.cornerRadius * n.x;
        cy = y - flat * n.y / nxy - tool.cornerRadius * n.y;
    }
    if (!insideXY(t, cx, cy))
        return kNone;
    const double planeZ = t.a.z - (n.x * (cx - t.a.x) + n.y * (cy - t.a.y)) / n.z;
    return planeZ - tool.cornerRadius * (1.0 - n.z);
}

// Above any contact on the edge: its higher end less the profile at the edge's nearest
// approach (the profile does not fall with the distance), with margins for the roundings.
double edgeBound(const Tool &tool, const glm::dvec3 &p, const glm::dvec3 &q, double x, double y)
{
    const double dx = q.x - p.x, dy = q.y - p.y;
    const double A = dx * dx + dy * dy;
    const double s = A > 0.0 ? std::clamp(((x - p.x) * dx + (y - p.y) * dy) / A, 0.0, 1.0) : 0.0;
    const double cx = p.x + s * dx - x, cy = p.y + s * dy - y;
    const double near = std::sqrt(cx * cx + cy * cy);
    const double top = std::max(p.z, q.z);
    return top + 1e-9 * (1.0 + std::abs(top)) -
           profileHeight(tool, std::min(std::max(0.0, near - 1e-9 * (1.0 + near)), tool.radius));
}

// The highest of floor and the triangle's contacts; an edge whose bound is no higher than what
// is found is not searched: the same maximum for less.
double contactAbove(const Tool &tool, const Triangle &t, double x, double y, double floor)
{
    double best = floor;
    best = std::max(best, vertexContact(tool, t.a, x, y));
    best = std::max(best, vertexContact(tool, t.b, x, y));
    best = std::max(best, vertexContact(tool, t.c, x, y));
    for (const auto &[p, q] : {std::pair{&t.a, &t.b}, {&t.b, &t.c}, {&t.c, &t.a}})
        if (edgeBound(tool, *p, *q, x, y) > best)
            best = std::max(best, edgeContact(tool, *p, *q, x, y));
    best = std::max(best, facetContact(tool, t, x, y));
    return best;
}

} // namespace

std::optional<double> dropOnTriangle(const Tool &tool, const Triangle &t, double x, double y)
{
    const double best = contactAbove(tool, t, x, y, kNone);
    if (best == kNone)
        return std::nullopt;
    return best;
}

DropCutter::DropCutter(const std::vector<float> &triangleVertices, double binSize) : bin(binSize)
{
    for (std::size_t i = 0; i + 9 <= triangleVertices.size(); i += 9) {
        Triangle t;
        t.a = {triangleVertices[i], triangleVertices[i + 1], triangleVertices[i + 2]};
        t.b = {triangleVertices[i + 3], triangleVertices[i + 4], triangleVertices[i + 5]};
        t.c = {triangleVertices[i + 6], triangleVertices[i + 7], triangleVertices[i + 8]};
        triangles.push_back(t);
    }
    if (triangles.empty())
        return;
    minX = maxX = triangles[0].a.x;
    minY = maxY = triangles[0].a.y;
    for (const Triangle &t : triangles)
        for (const glm::dvec3 &v : {t.a, t.b, t.c}) {
            minX = std::min(minX, v.x);
            maxX = std::max(maxX, v.x);
            minY = std::min(minY, v.y);
            maxY = std::max(maxY, v.y);
        }
    columns = int((maxX - minX) / bin) + 1;
    rows = int((maxY - minY) / bin) + 1;
    bins.resize(std::size_t(columns) * std::size_t(rows));
    for (std::uint32_t i = 0; i < triangles.size(); ++i) {
        const Triangle &t = triangles[i];
        const int c0 = column(std::min({t.a.x, t.b.x, t.c.x}));
        const int c1 = column(std::max({t.a.x, t.b.x, t.c.x}));
        const int r0 = row(std::min({t.a.y, t.b.y, t.c.y}));
        const int r1 = row(std::max({t.a.y, t.b.y, t.c.y}));
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                bins[std::size_t(r) * std::size_t(columns) + std::size_t(c)].push_back(i);
    }
    stamp.assign(triangles.size(), 0);
}

std::optional<double> DropCutter::drop(const Tool &tool, double x, double y) const
{
    if (triangles.empty())
        return std::nullopt;
    ++generation;
    double best = kNone;
    for (int r = row(y - tool.radius); r <= row(y + tool.radius); ++r)
        for (int c = column(x - tool.radius); c <= column(x + tool.radius); ++c)
            for (std::uint32_t i : bins[std::size_t(r) * std::size_t(columns) + std::size_t(c)]) {
                if (stamp[i] == generation)
                    continue;
                stamp[i] = generation;
                // No contact with a triangle lies above its highest vertex.
                const Triangle &t = triangles[i];
                if (std::max({t.a.z, t.b.z, t.c.z}) <= best)
                    continue;
                best = contactAbove(tool, t, x, y, best);
            }
    if (best == kNone)
        return std::nullopt;
    return best;
}

int DropCutter::column(double x) const
{
    return std::clamp(int(std::floor((x - minX) / bin)), 0, columns - 1);
}

int DropCutter::row(double y) const
{
    return std::clamp(int(std::floor((y - minY) / bin)), 0, rows - 1);
}

std::vector<float> rollingRelief()
{
    const auto z = [](float x, float y) {
        return 2.0f + 1.5f * std::sin(x / 2.0f) * std::cos(y / 2.5f);
    };
    std::vector<float> v;
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 40; ++j) {
            const float x0 = -10.0f + float(i) * 0.5f, y0 = -10.0f + float(j) * 0.5f;
            const float x1 = x0 + 0.5f, y1 = y0 + 0.5f;
            v.insert(v.end(), {x0, y0, z(x0, y0), x1, y0, z(x1, y0), x1, y1, z(x1, y1)});
            v.insert(v.end(), {x0, y0, z(x0, y0), x1, y1, z(x1, y1), x0, y1, z(x0, y1)});
        }
    return v;
}

::testing::AssertionResult noGouge(const DropCutter &part, const Tool &tool, const glm::dvec3 &p,
                                   double tolerance)
{
    const std::optional<double> z = part.drop(tool, p.x, p.y);
    if (!z || *z <= p.z + tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "tool at (" << p.x << ", " << p.y << ", " << p.z
                                         << ") cuts " << *z - p.z << " mm into the part";
}

::testing::AssertionResult restsOnPart(const DropCutter &part, const Tool &tool,
                                       const glm::dvec3 &p, double tolerance, double noPartZ)
{
    const std::optional<double> z = part.drop(tool, p.x, p.y);
    const double expected = z ? *z : noPartZ;
    if (std::abs(expected - p.z) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "tool at (" << p.x << ", " << p.y << ", " << p.z << ") should rest at " << expected
           << " (off by " << p.z - expected << ")";
}

} // namespace droporacle
