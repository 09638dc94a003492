// Containment of path sets, self-intersection clean-up and the one-sided polyline offset.

#include "ClipperHelper.h"

#include "Clipper.h"
#include "RegionOps.h"
#include "internal/PathTools.h"

#include <glm/geometric.hpp>

#include <cmath>

namespace Utility {

// Subtracts the container from the contained paths: if nothing is left over, all of it was
// covered. The container's paths act together, so a path may be covered by several of them
// jointly.
bool ClipperHelper::containsPaths(const Clip::PathsD &container,
                                  const Clip::PathsD &contained) const
{
    Clip::ClipperD clipper(4);
    clipper.AddSubject(contained);
    clipper.AddClip(container);
    Clip::PathsD outside;
    const bool ok = clipper.Execute(Clip::ClipType::Difference, Clip::FillRule::NonZero, outside);
    // A failed run may also leave the list empty, so its result has to be checked before emptiness
    // means anything.
    return ok && outside.empty();
}

// Each polyline is united on its own, so separate ones that overlap are not merged. A figure of
// eight splits into its two lobes, since NonZero keeps windings of 1 and -1 alike. One input can
// therefore give several entries, and positions in the result do not match the input.
Clip::PathsD ClipperHelper::cleanSelfIntersections(const Polylines &polylines) const
{
    Clip::PathsD out;
    for (const Polyline &polyline : polylines) {
        Clip::PathD path = polylineToPath(polyline);
        if (path.size() < 2) {
            out.push_back(std::move(path));
            continue;
        }
        // Precision 2 (1/128 mm) is enough to tell the lobes of a traced outline apart.
        Clip::ClipperD clipper(2);
        clipper.AddSubject({path});
        Clip::PathsD pieces;
        clipper.Execute(Clip::ClipType::Union, Clip::FillRule::NonZero, pieces);
        // A flat outline encloses nothing and vanishes in the union; its original path is kept so
        // that no input disappears. That is why AddSubject was given a copy.
        if (pieces.empty())
            out.push_back(std::move(path));
        else
            out.insert(out.end(), pieces.begin(), pieces.end());
    }
    return out;
}

namespace {

struct Direction
{
    glm::dvec2 unit;
    glm::dvec2 normal; // right-hand normal: outside of a counter-clockwise ring
    bool valid;
};

Direction directionOf(const Clip::PointD &from, const Clip::PointD &to)
{
    const glm::dvec2 d(to.x - from.x, to.y - from.y);
    const double length = std::hypot(d.x, d.y);
    // Points closer than this give no dependable direction; unit and normal must not be used when
    // valid is false.
    if (length < 1e-6)
        return {{}, {}, false};
    const glm::dvec2 u = d / length;
    // For an edge running right, u (1, 0) gives (0, -1): below the bottom edge of a
    // counter-clockwise ring.
    return {u, glm::dvec2(u.y, -u.x), true};
}

} // namespace

Clip::PathsD ClipperHelper::offsetPolylinesOneSide(const Polylines &polylines, double distance,
                                                   bool outward) const
{
    const double side = outward ? 1.0 : -1.0;
    Clip::PathsD out;
    for (const Polyline &polyline : polylines) {
        Clip::PathD path = polylineToPath(polyline);
        // The winding must be settled before any normal is taken, because the right-hand normal
        // points outward only on a counter-clockwise ring. Simplifying as an open path then keeps
        // both end points.
        Internal::makeCounterClockwise(path);
        path = Clip::SimplifyPath(path, 0.2, false);
        if (path.empty())
            continue;
        const std::size_t n = path.size();
        Clip::PathD moved;
        moved.reserve(n);
        auto shifted = [&](const Clip::PointD &p, const glm::dvec2 &by) {
            return Clip::PointD{p.x + by.x * distance * side, p.y + by.y * distance * side};
        };
        for (std::size_t i = 0; i < n; ++i) {
            if (n == 1) {
                moved.push_back(path[i]);
                continue;
            }
            // An end point has one neighbouring edge and moves by that normal alone. This also
            // keeps i - 1 and i + 1 below within the path.
            if (i == 0 || i == n - 1) {
                const Direction d = i == 0 ? directionOf(path[0], path[1])
                                           : directionOf(path[n - 2], path[n - 1]);
                moved.push_back(d.valid ? shifted(path[i], d.normal) : path[i]);
                continue;
            }
            const Direction in = directionOf(path[i - 1], path[i]);
            const Direction outgoing = directionOf(path[i], path[i + 1]);
            if (!in.valid || !outgoing.valid) {
                moved.push_back(path[i]);
                continue;
            }
            // k is the cosine and c the sine of the turn between the two edges.
            const double k = glm::dot(in.unit, outgoing.unit);
            const double c = in.unit.x * outgoing.unit.y - in.unit.y * outgoing.unit.x;
            // Turns of about 85 to 95 degrees. From (1, 0) into (0, 1) the normals (0, -1) and (1,
            // 0) add up to (1, -1), which moves both edges by exactly the distance.
            if (std::fabs(k) < 0.087) {
                moved.push_back(shifted(path[i], in.normal + outgoing.normal));
            } else if (std::fabs(c) < 1e-6) {
                // Straight on, or straight back. In the second case the two normals cancel out, so
                // the incoming one is used alone.
                moved.push_back(shifted(path[i], in.normal));
            } else {
                // Mitre: the bisector scaled so both neighbouring edges move by the distance,
                // capped at twice the distance at sharp corners.
                const double scale = 1.0 / std::max(1.0 + k, 0.5);
                // At k = -0.8 the scale is 1 / 0.5 = 2 instead of 5, and the corner moves about
                // 1.26 times the distance rather than 3.16.
                moved.push_back(shifted(path[i], (in.normal + outgoing.normal) * scale));
            }
        }
        out.push_back(std::move(moved));
    }
    return out;
}

} // namespace Utility
