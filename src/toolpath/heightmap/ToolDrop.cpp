#include "ToolDrop.h"

#include "HeightGrids.h"

#include <glm/geometric.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <utility>

namespace fbvh {

namespace {

constexpr double kNone = -std::numeric_limits<double>::infinity();
constexpr double kAbove = std::numeric_limits<double>::infinity();
// Queries one worker takes at a time: enough to outweigh the hand-over, few enough to balance.
constexpr std::size_t kQueriesPerTask = 512;

double square(double v)
{
    return v * v;
}

// The height of the part along the edge minus the tool's height where it lies, for s in the
// part of the edge within reach; concave in s for a convex piece, so its maximum is a contact.
struct EdgeFunction
{
    const ToolPiece &piece;
    glm::dvec2 from; // edge start relative to the axis
    glm::dvec2 along;
    double z0;
    double dz;

    double operator()(double s) const
    {
        const double r = std::min(glm::length(from + s * along), piece.reach);
        return z0 + s * dz - piece.height(r);
    }
};

// The maximum of a concave function on [lo, hi] by golden section.
double concaveMaximum(const EdgeFunction &f, double lo, double hi)
{
    const double g = 0.6180339887498949;
    double a = lo, b = hi;
    double m1 = b - g * (b - a), m2 = a + g * (b - a);
    double f1 = f(m1), f2 = f(m2);
    for (int k = 0; k < 90 && b - a > 1e-14; ++k) {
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
    return std::max(f1, f2);
}

// Where on the line from + s along the distance to the axis is radius: false when never.
bool circleCrossings(const glm::dvec2 &from, const glm::dvec2 &along, double radius, double &s0,
                     double &s1)
{
    const double a = glm::dot(along, along);
    const double b = 2.0 * glm::dot(from, along);
    const double c = glm::dot(from, from) - radius * radius;
    const double disc = b * b - 4.0 * a * c;
    if (disc < 0.0)
        return false;
    const double root = std::sqrt(disc);
    s0 = (-b - root) / (2.0 * a);
    s1 = (-b + root) / (2.0 * a);
    return true;
}

double edgeContact(const ToolPiece &piece, const glm::dvec3 &p, const glm::dvec3 &q, double x,
                   double y)
{
    const glm::dvec2 along(q.x - p.x, q.y - p.y);
    const double a = glm::dot(along, along);
    // Seen from above a vertical edge is a point: its vertices answer for it.
    if (a < 1e-24)
        return kNone;
    const glm::dvec2 from(p.x - x, p.y - y);
    double s0 = 0.0, s1 = 0.0;
    if (!circleCrossings(from, along, piece.reach, s0, s1))
        return kNone;
    s0 = std::max(s0, 0.0);
    s1 = std::min(s1, 1.0);
    if (s0 > s1)
        return kNone;
    const EdgeFunction f{piece, from, along, p.z, q.z - p.z};
    double best = std::max(f(s0), f(s1));
    const double foot = -glm::dot(from, along) / a;
    const auto consider = [&](double s) {
        if (s >= s0 && s <= s1)
            best = std::max(best, f(s));
    };
    consider(foot);
    const double length = std::sqrt(a);
    const double rise = (q.z - p.z) / length; // per millimetre along the edge, seen from above
    const double across2 = glm::dot(from + foot * along, from + foot * along);
    switch (piece.kind) {
    case ToolPiece::Flat:
        break; // the part rises linearly along the edge: an end of the chord is highest
    case ToolPiece::Torus:
        if (piece.core == 0.0) {
            // A ball: in the upright plane through the edge the ball is a circle of radius
            // rc about the foot; it touches the edge's line where the line's normal points at
            // its centre.
            const double rc2 = square(piece.corner) - across2;
            if (rc2 > 0.0)
                consider(foot + std::sqrt(rc2) * rise / std::sqrt(1.0 + rise * rise) / length);
        } else {
            best = std::max(best, concaveMaximum(f, s0, s1));
        }
        break;
    case ToolPiece::Cone: {
        // The cone's rim where the flat bottom ends is a kink the maximum may sit on.
        double k0 = 0.0, k1 = 0.0;
        if (piece.core > 0.0 && circleCrossings(from, along, piece.core, k0, k1)) {
            consider(k0);
            consider(k1);
        }
        // On the cone z0 + rise u - slope sqrt(d^2 + u^2) is stationary where
        // u / sqrt(d^2 + u^2) = rise / slope.
        if (std::abs(rise) < piece.slope) {
            const double u = std::sqrt(across2) * rise / std::sqrt(square(piece.slope) - square(rise));
            consider(foot + u / length);
        }
        break;
    }
    }
    return best;
}

double vertexContact(const ToolPiece &piece, const glm::dvec3 &v, double x, double y)
{
    const double r = std::sqrt(square(v.x - x) + square(v.y - y));
    return r <= piece.reach ? v.z - piece.height(r) : kNone;
}

// The tool touching the facet's plane: the point of the tool whose normal is the facet's,
// the facet's up-slope direction from the axis at the distance where the tool's slope equals
// the facet's. That is the highest the tool can touch the plane anywhere in its reach, so it
// bounds the contact with the facet, and is the contact when it lies inside the facet.
struct PlaneContact
{
    bool known = false; // false for an upright facet or a sliver: its edges answer
    bool inside = false;
    double z = 0.0;
};

PlaneContact facetContact(const ToolPiece &piece, const DropTriangle &t, double x, double y)
{
    PlaneContact contact;
    const glm::dvec3 e1 = t.b - t.a, e2 = t.c - t.a;
    glm::dvec3 n = glm::cross(e1, e2);
    const double length = glm::length(n);
    if (!(length > 0.0))
        return contact;
    n *= 1.0 / length;
    if (n.z < 0.0)
        n = -n;
    if (n.z < 1e-12)
        return contact;
    const double d = e1.x * e2.y - e2.x * e1.y;
    if (std::abs(d) <= 1e-14 * (glm::dot(e1, e1) + glm::dot(e2, e2)))
        return contact;
    const double across = std::sqrt(n.x * n.x + n.y * n.y);
    double r = 0.0;
    double cx = x, cy = y;
    if (across > 0.0) {
        switch (piece.kind) {
        case ToolPiece::Flat:
            r = piece.reach;
            break;
        case ToolPiece::Torus:
            r = std::min(piece.core + piece.corner * across, piece.reach);
            break;
        case ToolPiece::Cone:
            r = across / n.z > piece.slope ? piece.reach : piece.core;
            break;
        }
        const double scale = r / across;
        cx -= scale * n.x;
        cy -= scale * n.y;
    }
    // Barycentric weights from above; inside the facet the height from them stays within its
    // heights however steep it is.
    const double px = cx - t.a.x, py = cy - t.a.y;
    const double inverse = 1.0 / d;
    const double u = (px * e2.y - e2.x * py) * inverse;
    const double v = (e1.x * py - px * e1.y) * inverse;
    const double slack = 1e-12;
    contact.known = true;
    contact.inside = u >= -slack && v >= -slack && u + v <= 1.0 + slack;
    contact.z = t.a.z + u * e1.z + v * e2.z - piece.height(r);
    return contact;
}

// Distance from the axis to a box seen from above.
double distanceToBox(double x, double y, double minX, double minY, double maxX, double maxY)
{
    const double dx = std::max({minX - x, 0.0, x - maxX});
    const double dy = std::max({minY - y, 0.0, y - maxY});
    return std::sqrt(dx * dx + dy * dy);
}

DropTriangle dropTriangle(const simulation::BVHImp::Tri &t)
{
    return {{t.v0x, t.v0y, t.v0z}, {t.v1x, t.v1y, t.v1z}, {t.v2x, t.v2y, t.v2z}};
}

// The contact of the tool over (x, y) with one triangle.
double shapeContact(const ToolShape &tool, const simulation::BVHImp::Tri &t, double x, double y,
                    double reached)
{
    const DropTriangle triangle = dropTriangle(t);
    double best = kNone;
    for (const ToolPiece &piece : tool.pieces)
        best = std::max(best, pieceContact(piece, triangle, x, y, std::max(best, reached)));
    return best;
}

// The highest contact of the tool over (x, y) with the part, or -infinity. hint: a triangle
// that likely holds the contact (the last one's, a step before), or past the end; it becomes
// the triangle of this contact.
double dropAt(const simulation::BVHImp::BVH &part, const ToolShape &tool, double x, double y,
              std::uint32_t &hint)
{
    using simulation::BVHImp::BVHNode;
    const BVHNode *nodes = part.nodes();
    const simulation::BVHImp::Tri *tris = part.triangles();
    const std::uint32_t *order = part.triangleIndices();
    const double reach = tool.reach();
    // Starting from a contact near the final one lets the bounds pass over most triangles.
    double best = hint < part.triangleCount() ? shapeContact(tool, tris[hint], x, y, kNone) : kNone;
    // Nothing in a box reaches higher than its top less the tool's height at the box.
    const auto bound = [&](const BVHNode &node) {
        const double d = distanceToBox(x, y, node.minx, node.miny, node.maxx, node.maxy);
        return d > reach ? kNone : double(node.maxz) - tool.lowestHeight(d);
    };
    // Each inner node popped pushes at most its two children, so the stack never holds more
    // than one entry per level and one more.
    static_assert(simulation::BVHImp::kHostStackSize > simulation::BVHImp::kMaxBvhDepth + 1,
                  "the traversal stack holds the deepest hierarchy");
    std::uint32_t stack[simulation::BVHImp::kHostStackSize];
    int top = 0;
    if (bound(nodes[0]) > best)
        stack[top++] = 0;
    while (top > 0) {
        const BVHNode &node = nodes[stack[--top]];
        if (bound(node) <= best)
            continue;
        if (!node.isLeaf()) {
            const std::uint32_t left = node.leftFirst, right = left + 1;
            const double bl = bound(nodes[left]), br = bound(nodes[right]);
            // The more promising child goes on top, so best rises early and prunes more.
            const bool leftFirst = bl >= br;
            const std::uint32_t first = leftFirst ? left : right, second = leftFirst ? right : left;
            const double bFirst = leftFirst ? bl : br, bSecond = leftFirst ? br : bl;
            if (bSecond > best)
                stack[top++] = second;
            if (bFirst > best)
                stack[top++] = first;
            continue;
        }
        for (std::uint32_t i = 0; i < node.triCount; ++i) {
            const simulation::BVHImp::Tri &t = tris[order[node.leftFirst + i]];
            const double topZ = std::max({t.v0z, t.v1z, t.v2z});
            if (topZ <= best)
                continue;
            const double d = distanceToBox(x, y, std::min({t.v0x, t.v1x, t.v2x}),
                                           std::min({t.v0y, t.v1y, t.v2y}),
                                           std::max({t.v0x, t.v1x, t.v2x}),
                                           std::max({t.v0y, t.v1y, t.v2y}));
            if (d > reach || topZ - tool.lowestHeight(d) <= best)
                continue;
            const DropTriangle triangle = dropTriangle(t);
            for (const ToolPiece &piece : tool.pieces)
                if (d <= piece.reach && topZ - piece.height(d) > best) {
                    const double z = pieceContact(piece, triangle, x, y, best);
                    if (z > best) {
                        best = z;
                        hint = order[node.leftFirst + i];
                    }
                }
        }
    }
    return best;
}

} // namespace

double ToolShape::reach() const
{
    double r = 0.0;
    for (const ToolPiece &p : pieces)
        r = std::max(r, p.reach);
    return r;
}

ToolShape knifeProfileShape(std::int32_t profile, float width, float depth, float angleDegrees,
                            float allowance, float tipRadius, float taperHeight)
{
    ToolShape shape;
    // A map narrower one way than the tool holds only part of it.
    if (!(width > 0.0f) || depth < width || !std::isfinite(width) || !std::isfinite(allowance))
        return shape;
    const double radius = 0.5 * double(width);
    const double tip = double(tipRadius);
    shape.allowance = allowance;
    shape.exact = true;
    switch (profile) {
    case 0: // flat end
        shape.pieces.push_back({ToolPiece::Flat, radius, 0.0, 0.0, radius, 0.0});
        break;
    case 1: { // cone with a flat tip; the angle as the map reads it
        const double theta = double(angleDegrees) * 3.1415926 / 180.0;
        const double slope = 1.0 / std::tan(theta);
        if (!(tip >= 0.0 && tip < radius) || !(slope > 0.0) || !std::isfinite(slope))
            return {};
        shape.pieces.push_back({ToolPiece::Cone, tip, 0.0, slope, radius, 0.0});
        break;
    }
    case 2: // ball end
        shape.pieces.push_back({ToolPiece::Torus, 0.0, radius, 0.0, radius, 0.0});
        break;
    case 3: { // a ball of the tip radius, from its equator a taper out to the full radius
        const double taper = double(taperHeight);
        if (!(tip > 0.0 && tip < radius) || !(taper >= 0.0) || !std::isfinite(taper))
            return {};
        shape.pieces.push_back({ToolPiece::Torus, 0.0, tip, 0.0, tip, 0.0});
        shape.pieces.push_back({ToolPiece::Cone, tip, 0.0, taper / (radius - tip), radius, tip});
        break;
    }
    default:
        return {};
    }
    return shape;
}

ToolShape bullNoseShape(float radius, float cornerRadius, float allowance)
{
    ToolShape shape;
    if (!(radius > 0.0f) || !std::isfinite(radius) || !std::isfinite(allowance))
        return shape;
    const double r = radius;
    const double corner = std::clamp(double(cornerRadius), 0.0, r);
    shape.allowance = allowance;
    shape.exact = true;
    if (corner == 0.0)
        shape.pieces.push_back({ToolPiece::Flat, r, 0.0, 0.0, r, 0.0});
    else
        shape.pieces.push_back({ToolPiece::Torus, r - corner, corner, 0.0, r, 0.0});
    return shape;
}

ToolShape sampledKnifeShape(const KnifeHeightMap &map, float cellSize, float knifeMaxHeight)
{
    ToolShape shape;
    std::vector<std::pair<double, double>> samples; // distance, height above the tip
    double outside = kAbove;
    const double cx = 0.5 * double(map.width() - 1), cy = 0.5 * double(map.height() - 1);
    for (int r = 0; r < map.height(); ++r)
        for (int c = 0; c < map.width(); ++c) {
            const double d = double(cellSize) * std::hypot(double(c) - cx, double(r) - cy);
            const float v = map.at(c, r);
            if (v < 0.0f)
                outside = std::min(outside, d);
            else if (std::isfinite(v))
                samples.emplace_back(d, double(knifeMaxHeight) - double(v));
        }
    if (samples.empty())
        return shape;
    std::sort(samples.begin(), samples.end());
    double reach = std::isfinite(outside) ? outside : samples.back().first + double(cellSize);
    reach = std::max(reach, samples.back().first);
    // Flat pieces, each out to where the next sample lies: together never higher at any
    // distance than the lowest sample there or further out. Runs of samples within a small
    // height of each other share one piece at their lowest.
    const double merge = 1e-3 * std::max(1e-3, double(cellSize));
    std::size_t i = 0;
    while (i < samples.size()) {
        double lowest = samples[i].second;
        std::size_t j = i + 1;
        while (j < samples.size() &&
               (samples[j].first == samples[j - 1].first ||
                std::abs(samples[j].second - lowest) <= merge)) {
            lowest = std::min(lowest, samples[j].second);
            ++j;
        }
        const double out = j < samples.size() ? samples[j].first : reach;
        shape.pieces.push_back({ToolPiece::Flat, out, 0.0, 0.0, out, lowest});
        i = j;
    }
    // A piece no lower than one reaching further adds nothing: keep, from the outside in,
    // only pieces lower than all beyond them.
    std::vector<ToolPiece> kept;
    for (std::size_t k = shape.pieces.size(); k-- > 0;)
        if (kept.empty() || shape.pieces[k].lift < kept.back().lift)
            kept.push_back(shape.pieces[k]);
    std::reverse(kept.begin(), kept.end());
    shape.pieces = std::move(kept);
    return shape;
}

double pieceContact(const ToolPiece &piece, const DropTriangle &t, double x, double y,
                    double reached)
{
    const PlaneContact plane = facetContact(piece, t, x, y);
    if (plane.known && plane.inside)
        return plane.z;
    // Beyond the facet the plane's best stands above every point of it; rounding of a steep
    // plane's height away from the facet is allowed for.
    if (plane.known && plane.z + 1e-9 * (1.0 + std::abs(plane.z)) <= reached)
        return kNone;
    double best = kNone;
    const glm::dvec3 *corners[3] = {&t.a, &t.b, &t.c};
    for (int k = 0; k < 3; ++k) {
        const glm::dvec3 &p = *corners[k], &q = *corners[(k + 1) % 3];
        // Nothing of the tool lies lower than its piece's flat bottom.
        if (p.z - piece.lift > std::max(best, reached))
            best = std::max(best, vertexContact(piece, p, x, y));
        if (std::max(p.z, q.z) - piece.lift > std::max(best, reached))
            best = std::max(best, edgeContact(piece, p, q, x, y));
    }
    return best;
}

void dropToolOnto(const simulation::BVHImp::BVH &part, const ToolShape &tool,
                  const std::vector<simulation::BVHImp::RayInput> &queries, float noContact,
                  std::vector<float> &out)
{
    out.assign(queries.size(), noContact);
    if (tool.empty() || part.triangleCount() == 0 || queries.empty())
        return;
    const auto run = [&](std::size_t first, std::size_t last) {
        std::uint32_t hint = ~std::uint32_t(0);
        for (std::size_t i = first; i < last; ++i) {
            const double z = dropAt(part, tool, queries[i].Ox, queries[i].Oy, hint);
            if (z != kNone)
                out[i] = float(z + tool.allowance);
        }
    };
    const std::size_t tasks = (queries.size() + kQueriesPerTask - 1) / kQueriesPerTask;
    const std::size_t threads =
        std::min<std::size_t>(std::max(1u, std::thread::hardware_concurrency()), tasks);
    if (threads <= 1) {
        run(0, queries.size());
        return;
    }
    // Threads of its own rather than the shared workers: a caller that is itself one of those
    // workers must not wait on them.
    std::atomic<std::size_t> next{0};
    const auto work = [&] {
        for (std::size_t k = next++; k < tasks; k = next++)
            run(k * kQueriesPerTask, std::min(queries.size(), (k + 1) * kQueriesPerTask));
    };
    std::vector<std::thread> pool;
    pool.reserve(threads - 1);
    for (std::size_t k = 1; k < threads; ++k)
        pool.emplace_back(work);
    work();
    for (std::thread &t : pool)
        t.join();
}

} // namespace fbvh
