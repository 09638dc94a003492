/*
 * Splits straight moves where they cross a spherical support, supplies the neutral answers of the
 * support base class and manages a helper's list of supports. The sphere's clipMove takes the move
 * kind of each end from contains and finds the crossings with up to two surfaceHit searches along
 * the move. Supports added through addSupportPoint belong to the helper until clear destroys them.
 */
#include "PathHelper.h"

#include "../core/internal/PointPredicates.h"

#include <glm/geometric.hpp>

#include <cmath>

namespace toolpath {

bool PathSupport::contains(const glm::dvec3 &) const
{
    return false;
}

// The move stays whole, as one feed to its end. The start is not appended here or in the sphere's
// override, so chained moves do not repeat their joints.
bool PathSupport::clipMove(const glm::dvec3 &, const glm::dvec3 &to,
                           std::vector<ToolpathPoint> &out) const
{
    ToolpathPoint p;
    p.x = to.x;
    p.y = to.y;
    p.z = to.z;
    p.kind = kCutMoveKind;
    out.push_back(p);
    return false;
}

// On false, out and the three indices are left untouched, so they carry no result.
bool PathSupport::raisedStretch(const std::vector<ToolpathPoint> &, std::vector<ToolpathPoint> &,
                                int &, int &, int &, int) const
{
    return false;
}

bool PathSupport::bridgeStretch(const std::vector<ToolpathPoint> &, std::vector<ToolpathPoint> &,
                                int &, int &, int &) const
{
    return false;
}

bool PathSupportPoint::contains(const glm::dvec3 &point) const
{
    return isInsideSphere(point, position(), radius);
}

namespace {

ToolpathPoint pointAt(const glm::dvec3 &p, std::int32_t kind)
{
    return toolpathPoint(p.x, p.y, p.z, kind);
}

// The tolerance of the sphere's line tests: a hit closer to the start than this is none.
constexpr double kLineEpsilon = 2.220446049250313e-16;

// Distance along the unit direction u from p to the sphere's surface: the near hit when it
// lies ahead of p, else the far one; NaN when the line misses the sphere.
double surfaceHit(const glm::dvec3 &p, const glm::dvec3 &u, const glm::dvec3 &centre, double r)
{
    const glm::dvec3 w = centre - p;
    const double t = glm::dot(w, u);
    const double q = glm::dot(w, w) - t * t;
    // q is the squared distance from the centre to the line; the negated test also turns a NaN
    // into a miss.
    if (!(q <= r * r))
        return std::nan("");
    const double h = std::sqrt(r * r - q);
    // From inside, the near hit lies behind p, so the far one is the way out. A sphere wholly
    // behind p gives a negative distance, which clipMove rejects.
    return t > h + kLineEpsilon ? t - h : t + h;
}

} // namespace

bool PathSupportPoint::clipMove(const glm::dvec3 &from, const glm::dvec3 &to,
                                std::vector<ToolpathPoint> &out) const
{
    const bool fromInside = contains(from);
    const bool toInside = contains(to);
    const glm::dvec3 d = to - from;
    const double m = glm::length(d);
    bool touched = false;
    if (m > 0.0 && std::isfinite(m)) {
        const glm::dvec3 u = d / m;
        const glm::dvec3 c = position();
        const double t = surfaceHit(from, u, c, radius);
        // A miss is NaN and fails both comparisons.
        if (kLineEpsilon < t && t < m) {
            touched = true;
            out.push_back(pointAt(from + u * t, fromInside ? kTravelMoveKind : kCutMoveKind));
            // Step just past the first hit so the second search finds the far side.
            const double t2 = t + 0.01;
            // With radius 1 at the origin and a move from x = -3 to 3, the first hit is at t = 2
            // (x = -1); searching on from x = -0.99 gives f = 1.99, the exit at x = 1.
            const glm::dvec3 p = from + u * t2;
            const double f = surfaceHit(p, u, c, radius);
            if (kLineEpsilon < f && f + t2 < m)
                out.push_back(pointAt(p + u * f, kTravelMoveKind));
        }
    }
    out.push_back(pointAt(to, toInside ? kTravelMoveKind : kCutMoveKind));
    return (fromInside && toInside) || touched;
}

std::vector<glm::vec3> PathSupportPoint::outlineSegments() const
{
    const glm::vec3 c(position());
    const auto r = float(radius);
    return {c - glm::vec3(r, 0, 0), c + glm::vec3(r, 0, 0), c - glm::vec3(0, r, 0),
            c + glm::vec3(0, r, 0), c - glm::vec3(0, 0, r), c + glm::vec3(0, 0, r)};
}

std::shared_ptr<PathHelper> makePathHelper()
{
    return std::make_shared<PathHelper>();
}

namespace SupportPathProcessor {

// firstRun and offsetPaths keep their values.
void clear(PathHelper &helper)
{
    helper.moves.clear();
    helper.gcodeLines.clear();
    helper.movesByPath.clear();
    helper.supports.clear();
}

void clearOwned(const std::shared_ptr<PathHelper> &builderHelper)
{
    if (builderHelper)
        clear(*builderHelper);
}

void addSupportPoint(const std::shared_ptr<PathHelper> &builderHelper, float x, float y, float z,
                     float radius)
{
    if (!builderHelper)
        return;
    builderHelper->supports.push_back(
        std::make_unique<PathSupportPoint>(double(x), double(y), double(z), double(radius)));
}

} // namespace SupportPathProcessor

} // namespace toolpath
