/*
 * Builds the outlines the offset tests run on and measures distances to them. Paths start as
 * straight-line vertices, and arcs come from setting a vertex's bulge afterwards. Sampling turns
 * either kind into plain points, which serve both for checking results and as input for the
 * reference clipper. Distance is available as a scan over the segments or, for large outlines,
 * through an index built once and queried within a limited reach.
 */
#include "PolylineTestShapes.h"

#include <toolpath/core/SegmentGeometry.h>
#include <toolpath/core/internal/SegmentIndex.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace toolpathtest {

using cavc::Path3d;
using Vec = cavc::Vector2<double>;

// The closed flag supplies the segment from the last point to the first, so callers list each
// corner once.
Path3d closedPath(const std::vector<Vec> &points)
{
    Path3d p = openPath(points);
    p.closed = true;
    return p;
}

Path3d openPath(const std::vector<Vec> &points)
{
    Path3d p;
    for (const Vec &v : points)
        p.addVertex(v.x, v.y, 0.0);
    return p;
}

// Corners run counterclockwise, which makes the signed area positive and a positive offset
// distance point inward.
Path3d square(double x0, double y0, double side)
{
    return closedPath({{x0, y0}, {x0 + side, y0}, {x0 + side, y0 + side}, {x0, y0 + side}});
}

// Each segment contributes its start and inner points but not its end, which the next segment
// supplies. Only an open path needs its last vertex added, and a closed one does not repeat its
// start. The step must be positive.
std::vector<Vec> samplePolyline(const Path3d &pline, double step)
{
    std::vector<Vec> out;
    cavc::forEachSegment(pline, [&](std::size_t i, std::size_t j) {
        const auto &a = pline[i];
        const auto &b = pline[j];
        const double len = cavc::segmentLength(a, b);
        // Rounding up keeps the spacing at or below step: length 1 with step 0.3 gives 4 pieces of
        // 0.25. The minimum of 1 keeps the start of a zero-length segment.
        const int count = std::max(1, static_cast<int>(std::ceil(len / step)));
        if (a.bulgeIsZero()) {
            for (int k = 0; k < count; ++k)
                out.push_back(cavc::pointOnSegment(a.pos(), b.pos(), double(k) / count));
        } else {
            const auto arc = cavc::arcCenterAndRadius(a, b);
            const double a0 = cavc::angleOf(arc.center, a.pos());
            // Bulge is the tangent of a quarter of the sweep, with its sign giving the direction:
            // 1 is a counterclockwise half circle, and -0.3 runs clockwise.
            const double sweep = 4.0 * std::atan(a.bulge);
            for (int k = 0; k < count; ++k)
                out.push_back(cavc::pointOnCircle(arc.radius, arc.center, a0 + sweep * k / count));
        }
        return true;
    });
    if (!pline.closed && !pline.empty())
        out.push_back(pline.lastVertex().pos());
    return out;
}

double distanceToPolyline(const Path3d &pline, const Vec &p)
{
    double best = std::numeric_limits<double>::infinity();
    cavc::forEachSegment(pline, [&](std::size_t i, std::size_t j) {
        const Vec c = cavc::closestPointOnSegment(pline[i], pline[j], p);
        best = std::min(best, std::sqrt(cavc::distanceSquared2d(c, p)));
        return true;
    });
    // A single vertex forms no segment to measure against, so its own distance is used. An empty
    // path stays at infinity.
    if (pline.size() == 1)
        best = std::sqrt(cavc::distanceSquared2d(pline[0].pos(), p));
    return best;
}

NearDistance::NearDistance(const Path3d &pline)
    : m_pline(pline), m_index(cavc::buildSegmentIndex(pline))
{
}

// Returns the distance capped at reach, so a result equal to reach means nothing nearer was found.
// Callers need a reach above the largest distance they want to tell apart.
double NearDistance::operator()(const Vec &p, double reach) const
{
    double best = reach;
    std::vector<std::size_t> hits;
    // Any source point closer than reach lies inside this box, so the segments left out cannot
    // lower the result.
    m_index.query(p.x - reach, p.y - reach, p.x + reach, p.y + reach, hits);
    for (std::size_t i : hits) {
        const Vec c =
            cavc::closestPointOnSegment(m_pline[i], m_pline[cavc::nextIndexWrapped(i, m_pline)], p);
        best = std::min(best, std::sqrt(cavc::distanceSquared2d(c, p)));
    }
    return best;
}

// Arcs become chords, so step sets the accuracy: 0.02 on a radius of 1 strays by about 0.00005.
Clip::PathD toClipPath(const Path3d &pline, double step)
{
    Clip::PathD out;
    for (const Vec &v : samplePolyline(pline, step))
        out.push_back({v.x, v.y});
    return out;
}

std::vector<OffsetShape> offsetShapes()
{
    std::vector<OffsetShape> shapes;
    shapes.push_back({"Square", square(0, 0, 10)});
    shapes.push_back({"Triangle", closedPath({{0, 0}, {12, 0}, {5, 9}})});
    shapes.push_back({"LShape", closedPath({{0, 0}, {10, 0}, {10, 3}, {3, 3}, {3, 10}, {0, 10}})});
    // The slot is 1 wide, from x = 4 to 5, so outward offsets of 0.5 from its two walls just meet
    // at x = 4.5.
    shapes.push_back(
        {"UShapeNarrowSlot",
         closedPath({{0, 0}, {9, 0}, {9, 8}, {5, 8}, {5, 2}, {4, 2}, {4, 8}, {0, 8}})});
    std::vector<Vec> star;
    for (int k = 0; k < 14; ++k) {
        const double r = k % 2 == 0 ? 10.0 : 2.5;
        const double a = k * 3.14159265358979 / 7.0;
        star.push_back({r * std::cos(a), r * std::sin(a)});
    }
    shapes.push_back({"SpikyStar", closedPath(star)});
    // Two lobes whose outlines touch at one point (the notch tip meets the far edge).
    shapes.push_back(
        {"SelfTouching",
         closedPath({{0, 0}, {10, 0}, {10, 10}, {6, 10}, {5, 0.0001}, {4, 10}, {0, 10}})});
    std::vector<Vec> tiny;
    for (int k = 0; k < 400; ++k) {
        const double a = k * 2.0 * 3.14159265358979 / 400.0;
        // Five waves take the radius between 5.2 and 6.8, with segments roughly 0.1 long.
        const double r = 6.0 + 0.8 * std::sin(5 * a);
        tiny.push_back({r * std::cos(a), r * std::sin(a)});
        if (k % 50 == 0) // near-duplicate vertices
            tiny.push_back({r * std::cos(a) + 2e-6, r * std::sin(a) + 2e-6});
    }
    shapes.push_back({"TinySegments", closedPath(tiny)});
    Path3d rounded = closedPath({{0, 0}, {8, 0}, {8, 6}, {0, 6}});
    // A bulge belongs to the segment that starts at its vertex. Its height is bulge times half the
    // chord: the right side reaches x = 8 + 0.4 * 3 = 9.2, and the left side dents in to x = 0.9.
    rounded[1].bulge = 0.4;  // bulging right side
    rounded[3].bulge = -0.3; // dented left side
    shapes.push_back({"ArcsBulgeAndDent", rounded});
    return shapes;
}

} // namespace toolpathtest
