/*
 * Builds the pair of plane axes that belongs to a slice axis, and wraps the Clipper polygon
 * operations so that they share one set of precision settings. Union results are stripped of paths
 * with fewer than three points, and the sign of signedArea tells outer boundaries from holes.
 */
#include "internal/PlaneFrame.h"

#include <geometry/Clipper.h>

#include <algorithm>
#include <cmath>

namespace fouraxis {

namespace {

std::array<float, 3> cross(const std::array<float, 3> &a, const std::array<float, 3> &b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

std::array<float, 3> normalised(const std::array<float, 3> &a)
{
    const float len = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
    return {a[0] / len, a[1] / len, a[2] / len};
}

} // namespace

// Also returns the y axis when the components are so large that the squared length overflows to
// infinity.
std::array<float, 3> normalisedSliceAxis(const std::array<float, 3> &axis)
{
    const float sq = axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2];
    // A NaN axis would pass the zero test and poison every coordinate of the layer.
    if (!std::isfinite(sq) || sq <= 1e-12f)
        return {0, 1, 0};
    return normalised(axis);
}

PlaneFrame planeFrameFromAxis(const std::array<float, 3> &axis)
{
    const std::array<float, 3> n = normalisedSliceAxis(axis);
    // The reference switches to y once the axis comes close to z, since the cross product of
    // nearly parallel vectors could not be normalised. For the axis (0, 1, 0) this gives u = (-1,
    // 0, 0) and v = (0, 0, 1), and u cross v is the axis again.
    const std::array<float, 3> reference =
        std::fabs(n[2]) < 0.9f ? std::array<float, 3>{0, 0, 1} : std::array<float, 3>{0, 1, 0};
    PlaneFrame frame;
    frame.u = normalised(cross(reference, n));
    frame.v = normalised(cross(n, frame.u));
    return frame;
}

namespace layerclip {

static Clip::PathsD withoutShortPaths(Clip::PathsD paths)
{
    paths.erase(std::remove_if(paths.begin(), paths.end(),
                               [](const Clip::PathD &p) { return p.size() < 3; }),
                paths.end());
    return paths;
}

Clip::PathsD unionPolygons(const Clip::PathsD &polygons)
{
    return withoutShortPaths(Clip::Union(polygons, Clip::FillRule::NonZero, kPrecision));
}

Clip::PathsD unionRegionSets(const Clip::PathsD &a, const Clip::PathsD &b)
{
    return withoutShortPaths(Clip::Union(a, b, Clip::FillRule::NonZero, kPrecision));
}

// Under the non-zero rule loops of opposite winding cancel where they overlap. Giving them all
// positive area first makes them add up, so a hole passed in is filled.
Clip::PathsD orientAndUnion(const Clip::PathsD &polygons)
{
    Clip::PathsD oriented = polygons;
    for (Clip::PathD &p : oriented)
        if (p.size() >= 3 && signedArea(p) < 0)
            std::reverse(p.begin(), p.end());
    return unionPolygons(oriented);
}

Clip::PathsD outerBoundaries(const Clip::PathsD &polygons)
{
    Clip::PathsD out;
    for (const Clip::PathD &p : polygons)
        if (p.size() >= 3 && signedArea(p) >= 0)
            out.push_back(p);
    return out;
}

Clip::PathsD inflateRegions(const Clip::PathsD &polygons, double delta, double arcTolerance)
{
    return Clip::InflatePaths(polygons, delta, Clip::JoinType::Round, Clip::EndType::Polygon,
                              kMiterLimit, kPrecision, arcTolerance);
}

// Offsetting an open two-point path with round ends gives a capsule 2 * halfWidth wide.
Clip::PathsD thickenSegment(const Clip::PointD &a, const Clip::PointD &b, double halfWidth)
{
    return Clip::InflatePaths({{a, b}}, halfWidth, Clip::JoinType::Round, Clip::EndType::Round,
                              kMiterLimit, kPrecision, kArcTolerance);
}

// Positive for anticlockwise paths: the unit square (0,0), (1,0), (1,1), (0,1) gives +1, and the
// reverse order -1.
double signedArea(const Clip::PathD &path)
{
    const std::size_t n = path.size();
    if (n < 3)
        return 0;
    double s = 0;
    for (std::size_t i = 0, j = n - 1; i < n; j = i++)
        s += path[j].x * path[i].y - path[i].x * path[j].y;
    return s / 2;
}

} // namespace layerclip

} // namespace fouraxis
