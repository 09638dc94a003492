/*
 * Works out the areas of a slice that the finishing contour shades from the origin, and cuts tool
 * moves down to the parts inside them. Finishing poses are gathered into closed loops, the loops
 * are filled out towards the origin, and the loops themselves are subtracted to leave the rest
 * polygons. Moves are then split at the polygon borders, and a point test on each part's midpoint
 * decides what is kept and to which polygon it belongs.
 */
#include "internal/RestPolygons.h"

#include "../layers/internal/PlaneFrame.h"

#include <geometry/Clipper.h>

#include <algorithm>
#include <cmath>

namespace fouraxis::middletool {

namespace {

constexpr int kPrecision = layerclip::kPrecision;

// Keeps the run only if its ends meet within 1e-4 mm (1e-8 squared) and it encloses some area; an
// open run is dropped without notice. The repeated end point is removed because the polygons close
// implicitly. The path is emptied in every case, ready for the next run.
void closeRun(Clip::PathD &path, Clip::PathsD &loops)
{
    if (path.size() >= 3) {
        const double dx = path.front().x - path.back().x;
        const double dy = path.front().y - path.back().y;
        if (dx * dx + dy * dy <= 1e-8) {
            path.pop_back();
            if (path.size() >= 3 && std::fabs(layerclip::signedArea(path)) > 1e-10)
                loops.push_back(path);
        }
    }
    path.clear();
}

} // namespace

// Joins each edge to the origin as a triangle and unites them, which covers all points on a line
// from the origin to the outline.
Clip::PathsD radialHull(const Clip::PathsD &polygons)
{
    Clip::PathsD fan;
    for (const Clip::PathD &polygon : polygons) {
        for (std::size_t i = 0; i < polygon.size(); ++i) {
            Clip::PathD t{{0, 0}, polygon[i], polygon[(i + 1) % polygon.size()]};
            const double area = layerclip::signedArea(t);
            if (std::fabs(area) <= 1e-12)
                continue;
            // All triangles need the same orientation: under the non-zero rule, overlapping ones
            // of opposite sense would cancel and leave holes.
            if (area < 0)
                std::reverse(t.begin(), t.end());
            fan.push_back(std::move(t));
        }
    }
    return Clip::Union(fan, Clip::FillRule::NonZero, kPrecision);
}

// A convex contour around the origin leaves nothing; only areas where a ray from the origin leaves
// the contour and meets it again further out remain.
Clip::PathsD computeRestPolygons(const Clip::PathsD &polygons)
{
    return Clip::Difference(radialHull(polygons), polygons, Clip::FillRule::NonZero, kPrecision);
}

Clip::PathsD buildFinishingLoops(const MiddleToolPlan &plan, std::int32_t layer)
{
    Clip::PathsD loops;
    Clip::PathD path;
    for (const CuttingPose &p : plan.finishingPoses) {
        // Any other pose ends the current run, so the result depends on the poses' order in the
        // plan.
        if (p.layer == layer && p.path_kind == radial::PathKind::Finishing &&
            p.motion == radial::MotionKind::Cut)
            path.push_back({double(p.cl[0]), double(p.cl[1])});
        else
            closeRun(path, loops);
    }
    // The last run has no pose after it to close it.
    closeRun(path, loops);
    return Clip::Union(loops, Clip::FillRule::NonZero, kPrecision);
}

Clip::PathsD sliceContourPolygons(const MiddleSlice &slice)
{
    Clip::PathsD out;
    for (const auto &contour : slice.contours) {
        if (contour.size() < 3)
            continue;
        Clip::PathD polygon;
        polygon.reserve(contour.size());
        // Takes only the start points, so each segment must begin where the one before it ends.
        for (const radial::AtomicSegment &e : contour)
            polygon.push_back({double(e.start[0]), double(e.start[1])});
        out.push_back(std::move(polygon));
    }
    return out;
}

// Returns the lowest index that contains q, or -1. Even-odd counting over all polygons makes holes
// work: with outline 0 and hole 1, a point inside both gives even parity and -1, while one between
// them gives 0.
std::int32_t findContainingPolygon(const Clip::PointD &q, const Clip::PathsD &polygons)
{
    std::int32_t remembered = -1;
    bool parity = false;
    for (std::size_t i = 0; i < polygons.size(); ++i) {
        const Clip::PathD &polygon = polygons[i];
        bool own = false;
        for (std::size_t k = 0; k < polygon.size(); ++k) {
            const Clip::PointD &a = polygon[k];
            const Clip::PointD &b = polygon[(k + 1) % polygon.size()];
            const double ex = b.x - a.x;
            const double ey = b.y - a.y;
            const double len2 = ex * ex + ey * ey;
            double dx = q.x - a.x;
            double dy = q.y - a.y;
            if (len2 > 1e-24) {
                const double t = std::min(1.0, std::max(0.0, (dx * ex + dy * ey) / len2));
                dx -= t * ex;
                dy -= t * ey;
            }
            // A point within 0.001 mm of a border belongs to that polygon at once, whatever the
            // parity so far.
            if (dx * dx + dy * dy <= 1e-6)
                return std::int32_t(i);
            // The half-open test counts a vertex shared by two edges once, and also guarantees
            // that b.y - a.y is not zero.
            if ((q.y < a.y) != (q.y < b.y) && q.x < a.x + (q.y - a.y) * (b.x - a.x) / (b.y - a.y))
                own = !own;
        }
        if (own) {
            if (remembered < 0)
                remembered = std::int32_t(i);
            parity = !parity;
        }
    }
    return parity ? remembered : -1;
}

std::vector<RestSegmentPiece> clipSegmentToRest(const radial::Vec3f &p0, const radial::Vec3f &p1,
                                                const Clip::PathsD &polygons)
{
    // Parameters along the move where it may enter or leave a polygon. A move from x = 0 to 10
    // across a polygon spanning 2 to 5 gives 0, 0.2, 0.5 and 1, and only the part from 0.2 to 0.5
    // is returned.
    std::vector<float> cuts{0.0f, 1.0f};
    const float dx = p1[0] - p0[0];
    const float dy = p1[1] - p0[1];
    for (const Clip::PathD &polygon : polygons) {
        for (std::size_t k = 0; k < polygon.size(); ++k) {
            const float ax = float(polygon[k].x);
            const float ay = float(polygon[k].y);
            const Clip::PointD &next = polygon[(k + 1) % polygon.size()];
            const float ex = float(next.x) - ax;
            const float ey = float(next.y) - ay;
            const float g = ey * dx - ex * dy;
            // Parallel edges give no single crossing; the polygon's other edges supply the cuts.
            if (std::fabs(g) <= 1e-10f)
                continue;
            const float t = ((ax - p0[0]) * ey - (ay - p0[1]) * ex) / g;
            if (!(t > 1e-6f && t < 0.999999f))
                continue;
            const float s = ((ax - p0[0]) * dy - (ay - p0[1]) * dx) / g;
            if (s >= -1e-6f && s <= 1.000001f)
                cuts.push_back(t);
        }
    }
    std::sort(cuts.begin(), cuts.end());
    std::vector<float> kept;
    for (const float t : cuts)
        if (kept.empty() || t - kept.back() > 1e-6f)
            kept.push_back(t);

    std::vector<RestSegmentPiece> pieces;
    const auto at = [&p0, &p1](float t) {
        return radial::Vec3f{(1 - t) * p0[0] + t * p1[0], (1 - t) * p0[1] + t * p1[1],
                             (1 - t) * p0[2] + t * p1[2]};
    };
    for (std::size_t i = 0; i + 1 < kept.size(); ++i) {
        const float f = kept[i];
        const float g = kept[i + 1];
        if (!(g > f + 1e-6f))
            continue;
        // No border is crossed between neighbouring cuts, so the midpoint speaks for the whole
        // part.
        const float h = (f + g) / 2;
        const float mx = (1 - h) * p0[0] + h * p1[0];
        const float my = (1 - h) * p0[1] + h * p1[1];
        const std::int32_t polygon = findContainingPolygon({double(mx), double(my)}, polygons);
        if (polygon < 0)
            continue;
        pieces.push_back({at(f), at(g), f, g, polygon});
    }
    return pieces;
}

} // namespace fouraxis::middletool
