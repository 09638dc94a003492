/*
 * Turns an aperture's parameters or macro primitives into closed polygons around its origin.
 * apertureOutline picks the route by name: macroPaths builds each primitive with primitivePaths
 * and folds the results together in list order by exposure, while standardPaths draws one shape
 * and cuts its hole. Both take round edges from circle, whose point count comes from arcChordStep,
 * so one tolerance governs them. Counter-clockwise stands for material and clockwise for a hole,
 * and the last step reads outer boundaries from the sign of the area. Nothing is kept between
 * calls.
 */
#include "internal/ApertureOutline.h"

#include "PcbFabricationFile.h"
#include "internal/BoxPath.h"
#include "internal/TextRuns.h"

#include <geometry/Clipper.h>

#include <algorithm>
#include <cmath>
#include <string>

// Named, not anonymous: the area builds as one unity file beside the builder's own helpers.
namespace PcbOutline {

using pcbgeometry::boxPath;

constexpr double kPi = 3.14159265358979323846;
// Bounds the points of one circle whatever diameter the file gives.
constexpr int kMaxCirclePoints = 8192;
// Aperture geometry is small: 10^-6 file units resolve it in inches and millimetres alike.
constexpr int kOutlinePrecision = 6;

Clip::PathD circle(double cx, double cy, double radius, double tolerance)
{
    Clip::PathD path;
    // The negated test also catches NaN. An empty path means no circle: the ring code below tests
    // for it, and apertureOutline drops paths of under three points.
    if (!(radius > 0.0))
        return path;
    const double step = arcChordStep(radius, tolerance);
    // Radius 10 with tolerance 0.001 gives a step of about 0.0283 rad; 2 pi over that is 222.1, so
    // 223 points. Rounding up keeps the real step within the one asked for until the upper limit
    // takes over.
    const int n = std::clamp(static_cast<int>(std::ceil(2.0 * kPi / step)), 8, kMaxCirclePoints);
    path.reserve(static_cast<std::size_t>(n));
    for (int k = 0; k < n; ++k) {
        const double a = 2.0 * kPi * k / n;
        path.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a)});
    }
    return path;
}

// Half a circle from angle start, counter-clockwise, ends included.
void halfCircle(Clip::PathD &path, double cx, double cy, double radius, double start,
                double tolerance)
{
    // This circle is built for its point count alone, so a rounded end is divided about as finely
    // as a whole circle of its radius.
    const Clip::PathD full = circle(0.0, 0.0, radius, tolerance);
    const int n = std::max(2, static_cast<int>(full.size()) / 2);
    for (int k = 0; k <= n; ++k) {
        const double a = start + kPi * k / n;
        path.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a)});
    }
}

// Turns about the origin, not about a primitive's own centre: 90 degrees takes a circle centred at
// (2, 0) to (0, 2). Primitives must therefore be placed before they are turned.
void rotate(Clip::PathsD &paths, double degrees)
{
    if (degrees == 0.0)
        return;
    const double c = std::cos(degrees * kPi / 180.0);
    const double s = std::sin(degrees * kPi / 180.0);
    for (Clip::PathD &path : paths)
        for (Clip::PointD &p : path)
            p = {p.x * c - p.y * s, p.x * s + p.y * c};
}

void orientPositive(Clip::PathD &path)
{
    if (Clip::Area(path) < 0.0)
        std::reverse(path.begin(), path.end());
}

double valueAt(const std::vector<double> &v, std::size_t k)
{
    return k < v.size() ? v[k] : 0.0;
}

// One macro primitive around the macro's origin, positive paths (holes negative); its
// exposure is read by the caller.
Clip::PathsD primitivePaths(const std::vector<double> &v, double tolerance)
{
    if (v.empty() || !std::isfinite(v.front()))
        return {};
    // A primitive may carry fewer values than its code needs: missing ones read as 0.
    const auto at = [&v](std::size_t k) { return valueAt(v, k); };
    // Clamping first keeps a huge value from overflowing the cast. Adding 0.5 rounds, so 20.9
    // reads as 21, and negative codes end at 0, which draws nothing. exposureOn must round the
    // same way or the two would disagree about the code.
    const int code = static_cast<int>(std::clamp(v.front(), -1.0, 100.0) + 0.5);
    Clip::PathsD paths;
    switch (code) {
    case 1: {
        paths.push_back(circle(at(3), at(4), at(2) / 2.0, tolerance));
        rotate(paths, valueAt(v, 5));
        break;
    }
    case 2:
    case 20: {
        // A vector line has square ends: its outline is a rectangle.
        const double dx = at(5) - at(3);
        const double dy = at(6) - at(4);
        const double length = std::hypot(dx, dy);
        if (length > 0.0 && at(2) > 0.0) {
            // The normal scaled to half the width. Width 2 from (0, 0) to (4, 0) gives (0, 1),
            // hence the corners (0, 1), (0, -1), (4, -1) and (4, 1).
            const double nx = -dy / length * at(2) / 2.0;
            const double ny = dx / length * at(2) / 2.0;
            paths.push_back({{at(3) + nx, at(4) + ny},
                             {at(3) - nx, at(4) - ny},
                             {at(5) - nx, at(6) - ny},
                             {at(5) + nx, at(6) + ny}});
            rotate(paths, valueAt(v, 7));
        }
        break;
    }
    case 21:
        if (at(2) > 0.0 && at(3) > 0.0) {
            paths.push_back(boxPath(at(4) - at(2) / 2.0, at(5) - at(3) / 2.0, at(4) + at(2) / 2.0,
                                    at(5) + at(3) / 2.0));
            rotate(paths, valueAt(v, 6));
        }
        break;
    // Positions 4 and 5 give the lower left corner here, where code 21 takes them as the centre.
    case 22:
        if (at(2) > 0.0 && at(3) > 0.0) {
            paths.push_back(boxPath(at(4), at(5), at(4) + at(2), at(5) + at(3)));
            rotate(paths, valueAt(v, 6));
        }
        break;
    case 4: {
        // The start point and count more, no more than the primitive holds. The last should
        // repeat the start; where it does not, the outline still closes back to the start
        // rather than losing its last corner.
        const double count = at(2);
        const std::size_t held = v.size() > 3 ? (v.size() - 3) / 2 : 0;
        // Compared as doubles before the cast, so an oversized count is cut to the points held and
        // NaN becomes 0.
        const std::size_t n = !(count > 0.0) ? 0 : count < double(held) ? std::size_t(count) : held;
        Clip::PathD path;
        for (std::size_t m = 0; m <= n && m < held; ++m)
            path.push_back({at(3 + 2 * m), at(4 + 2 * m)});
        // The repeated start is dropped only on exact equality; the polygon closes by itself
        // either way.
        if (path.size() > 1 && path.back().x == path.front().x && path.back().y == path.front().y)
            path.pop_back();
        paths.push_back(std::move(path));
        // The rotation follows the last point, so it is read only when the length fits exactly: a
        // count of 4 means five points and 3 + 10 + 1 = 14 values. At any other length the last
        // value may be a coordinate, and no turn is made.
        rotate(paths, v.size() == 3 + 2 * (n + 1) + 1 ? v.back() : 0.0);
        break;
    }
    case 5: {
        // A regular polygon of 3 to 12 vertices; anything else draws nothing.
        const double count = at(2);
        // Written so that NaN fails too. The range is tested before truncation: 6.9 draws six
        // vertices, 12.5 draws none.
        if (!(count >= 3.0 && count <= 12.0))
            break;
        const int n = static_cast<int>(count);
        Clip::PathD path;
        for (int k = 0; k < n; ++k) {
            const double a = 2.0 * kPi * k / n;
            path.push_back({at(3) + at(5) / 2.0 * std::cos(a), at(4) + at(5) / 2.0 * std::sin(a)});
        }
        paths.push_back(std::move(path));
        rotate(paths, valueAt(v, 6));
        break;
    }
    case 6: {
        // Concentric rings from the outside in, then the cross hair.
        const double cx = at(1);
        const double cy = at(2);
        const double thickness = at(4);
        const double gap = at(5);
        const int rings = static_cast<int>(std::clamp(at(6), 0.0, 1000.0));
        for (int k = 0; k < rings && thickness > 0.0; ++k) {
            // Diameter 10 with thickness 1 and gap 1 gives outer radii 5, 3 and 1 and inner radii
            // 4, 2 and 0; the last ring has no inner circle and stays a full disc.
            const double outer = at(3) / 2.0 - k * (thickness + gap);
            if (outer <= 0.0)
                break;
            paths.push_back(circle(cx, cy, outer, tolerance));
            Clip::PathD inner = circle(cx, cy, outer - thickness, tolerance);
            // Reversed, the inner circle brings the winding number back to 0 inside it, which the
            // non-zero fill leaves open.
            std::reverse(inner.begin(), inner.end());
            if (!inner.empty())
                paths.push_back(std::move(inner));
        }
        const double half = at(7) / 2.0;
        const double length = at(8) / 2.0;
        if (half > 0.0 && length > 0.0) {
            paths.push_back(boxPath(cx - length, cy - half, cx + length, cy + half));
            paths.push_back(boxPath(cx - half, cy - length, cx + half, cy + length));
        }
        // The union merges the overlapping cross hair with the rings, and comes before the turn so
        // that rings and hair rotate as one.
        paths = Clip::Union(paths, Clip::FillRule::NonZero, kOutlinePrecision);
        rotate(paths, valueAt(v, 9));
        break;
    }
    case 7: {
        // A ring cut by a cross of the gap's width into four arcs.
        const double cx = at(1);
        const double cy = at(2);
        const double outer = at(3) / 2.0;
        Clip::PathsD ring{circle(cx, cy, outer, tolerance)};
        Clip::PathD inner = circle(cx, cy, at(4) / 2.0, tolerance);
        std::reverse(inner.begin(), inner.end());
        if (!inner.empty())
            ring.push_back(std::move(inner));
        const double half = at(5) / 2.0;
        // The bars reach twice the outer radius from the centre, well past the ring, so their ends
        // leave no mark on it.
        const double reach = outer * 2.0;
        const Clip::PathsD cross{boxPath(cx - reach, cy - half, cx + reach, cy + half),
                                 boxPath(cx - half, cy - reach, cx + half, cy + reach)};
        paths = half > 0.0
                    ? Clip::Difference(ring, cross, Clip::FillRule::NonZero, kOutlinePrecision)
                    : Clip::Union(ring, Clip::FillRule::NonZero, kOutlinePrecision);
        rotate(paths, valueAt(v, 6));
        break;
    }
    default:
        break;
    }
    // Moire and thermal come out of the clipper already oriented, holes included.
    if (code != 6 && code != 7)
        for (Clip::PathD &path : paths)
            orientPositive(path);
    return paths;
}

// A missing exposure value counts as on. macroPaths asks only after primitivePaths returned
// something, so the first value is finite by then.
bool exposureOn(const std::vector<double> &v)
{
    if (v.empty())
        return true;
    const int code = static_cast<int>(std::clamp(v.front(), -1.0, 100.0) + 0.5);
    // Moire and thermal have no exposure field.
    if (code == 6 || code == 7)
        return true;
    return v.size() < 2 || v[1] >= 0.5;
}

// The union of dark primitives in groups, the groups' unions then united in pairs: one union
// of thousands of primitives stacked on one another carries all their edges through every
// scan line (200,000 small circles of one macro ran for minutes).
Clip::PathsD unitedInGroups(Clip::PathsD paths)
{
    constexpr std::size_t kGroup = 8;
    // Up to 32 paths, none included, take a single union; beyond that there are at least five
    // groups, so level is not empty below.
    if (paths.size() <= 4 * kGroup)
        return Clip::Union(paths, Clip::FillRule::NonZero, kOutlinePrecision);
    std::vector<Clip::PathsD> level;
    level.reserve(paths.size() / kGroup + 1);
    for (std::size_t k = 0; k < paths.size(); k += kGroup) {
        const auto from = paths.begin() + static_cast<std::ptrdiff_t>(k);
        const auto to = paths.begin() + static_cast<std::ptrdiff_t>(std::min(paths.size(), k + kGroup));
        level.push_back(
            Clip::Union(Clip::PathsD(from, to), Clip::FillRule::NonZero, kOutlinePrecision));
    }
    // Each pass halves the list and carries an odd last entry over unchanged: 100 paths make 13
    // groups, then 7, 4, 2 and 1.
    while (level.size() > 1) {
        std::vector<Clip::PathsD> next;
        next.reserve(level.size() / 2 + 1);
        for (std::size_t k = 0; k < level.size(); k += 2) {
            if (k + 1 == level.size()) {
                next.push_back(std::move(level[k]));
                continue;
            }
            Clip::PathsD pair = std::move(level[k]);
            pair.insert(pair.end(), level[k + 1].begin(), level[k + 1].end());
            next.push_back(Clip::Union(pair, Clip::FillRule::NonZero, kOutlinePrecision));
        }
        level = std::move(next);
    }
    return std::move(level.front());
}

Clip::PathsD macroPaths(const Aperture &aperture, double tolerance)
{
    // Exposure applies in order: dark primitives are gathered and united, a clear one cuts
    // what is there so far.
    Clip::PathsD image;
    Clip::PathsD pending;
    for (std::size_t k = 0; k < aperture.primitiveCount(); ++k) {
        const std::vector<double> &v = aperture.primitiveAt(k);
        Clip::PathsD paths = primitivePaths(v, tolerance);
        if (paths.empty())
            continue;
        if (exposureOn(v)) {
            pending.insert(pending.end(), paths.begin(), paths.end());
            continue;
        }
        // Dark primitives listed before this clear one must be in the image before it cuts. Those
        // listed after it are added later and may fill the cut again.
        if (!pending.empty()) {
            pending = unitedInGroups(std::move(pending));
            image.insert(image.end(), pending.begin(), pending.end());
            image = Clip::Union(image, Clip::FillRule::NonZero, kOutlinePrecision);
            pending.clear();
        }
        // With nothing drawn yet a clear primitive has no effect; it is not remembered against
        // later dark ones.
        if (!image.empty())
            image = Clip::Difference(image, paths, Clip::FillRule::NonZero, kOutlinePrecision);
    }
    pending = unitedInGroups(std::move(pending));
    image.insert(image.end(), pending.begin(), pending.end());
    return Clip::Union(image, Clip::FillRule::NonZero, kOutlinePrecision);
}

Clip::PathsD standardPaths(const Aperture &aperture, double tolerance)
{
    const std::string type = PcbText::upper(aperture.name);
    const std::vector<double> &p = aperture.params;
    Clip::PathsD paths;
    if (type == "C") {
        // Reading p[0] unchecked relies on apertureOutline having turned away empty parameters.
        paths.push_back(circle(0.0, 0.0, p[0] / 2.0, tolerance));
    } else if (type == "R") {
        if (p.size() >= 2 && p[0] > 0.0 && p[1] > 0.0)
            paths.push_back(boxPath(-p[0] / 2.0, -p[1] / 2.0, p[0] / 2.0, p[1] / 2.0));
    } else if (type == "O") {
        if (p.size() >= 2 && p[0] > 0.0 && p[1] > 0.0) {
            const double w = p[0];
            const double h = p[1];
            Clip::PathD path;
            if (w == h) {
                path = circle(0.0, 0.0, w / 2.0, tolerance);
            } else if (w < h) {
                // Width 2 and height 6 give radius 1 and centres (0, 2) and (0, -2). The upper
                // half runs from (1, 2) to (-1, 2), the lower from (-1, -2) to (1, -2), and the
                // straight sides are the edges joining them.
                halfCircle(path, 0.0, h / 2.0 - w / 2.0, w / 2.0, 0.0, tolerance);
                halfCircle(path, 0.0, -(h / 2.0 - w / 2.0), w / 2.0, kPi, tolerance);
            } else {
                halfCircle(path, -(w / 2.0 - h / 2.0), 0.0, h / 2.0, kPi / 2.0, tolerance);
                halfCircle(path, w / 2.0 - h / 2.0, 0.0, h / 2.0, 1.5 * kPi, tolerance);
            }
            paths.push_back(std::move(path));
        }
    } else if (type == "P") {
        if (p.size() >= 2 && p[1] >= 3.0 && p[1] <= 1000.0 && p[0] > 0.0) {
            const int n = static_cast<int>(p[1]);
            Clip::PathD path;
            for (int k = 0; k < n; ++k) {
                const double a = k * 2.0 * kPi / n;
                path.push_back({std::cos(a) * p[0] / 2.0, std::sin(a) * p[0] / 2.0});
            }
            paths.push_back(std::move(path));
            rotate(paths, p.size() > 2 ? p[2] : 0.0);
        }
    }
    // A circle of no size leaves one empty path rather than no paths, hence both tests. A hole
    // covering the whole shape leaves nothing.
    if (!paths.empty() && !paths.front().empty() && aperture.holeDiameter > 0.0) {
        Clip::PathD hole = circle(0.0, 0.0, aperture.holeDiameter / 2.0, tolerance);
        paths = Clip::Difference(paths, {hole}, Clip::FillRule::NonZero, kOutlinePrecision);
    }
    return paths;
}

// Expects a counter-clockwise path, where a convex shape turns left at each corner; a clockwise
// square would fail.
bool isConvex(const std::vector<OutlinePoint> &path)
{
    const std::size_t n = path.size();
    if (n < 3)
        return false;
    for (std::size_t k = 0; k < n; ++k) {
        const OutlinePoint &a = path[k];
        const OutlinePoint &b = path[(k + 1) % n];
        const OutlinePoint &c = path[(k + 2) % n];
        const double cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
        // The small allowance lets through straight runs whose cross product rounds slightly below
        // zero.
        if (cross < -1e-12)
            return false;
    }
    return true;
}

} // namespace PcbOutline

double arcChordStep(double radius, double tolerance)
{
    double step = 5.0 * PcbOutline::kPi / 180.0;
    // A chord spanning angle s lies r(1 - cos(s/2)) from its arc at the middle; setting that equal
    // to the tolerance gives this step. For a radius not above the tolerance the 5 degrees stand,
    // which also keeps the argument of acos between 0 and 1.
    if (radius > tolerance)
        step = std::min(step, 2.0 * std::acos(1.0 - tolerance / radius));
    return step;
}

bool isCircleAperture(const Aperture &aperture)
{
    // Asked at every operation: one length and one letter, no string comparison.
    return aperture.name.size() == 1 && (aperture.name[0] == 'C' || aperture.name[0] == 'c');
}

ApertureOutline apertureOutline(const Aperture &aperture, double chordTolerance)
{
    ApertureOutline outline;
    // Applies to macros as well: without parameters their primitives are not looked at.
    if (aperture.params.empty())
        return outline;
    const Clip::PathsD paths = aperture.name == "M"
                                   ? PcbOutline::macroPaths(aperture, chordTolerance)
                                   : PcbOutline::standardPaths(aperture, chordTolerance);
    for (const Clip::PathD &path : paths) {
        if (path.size() < 3)
            continue;
        std::vector<OutlinePoint> points;
        points.reserve(path.size());
        for (const Clip::PointD &p : path)
            points.push_back({p.x, p.y});
        // The copy into outer has to come before points is moved into paths.
        if (Clip::Area(path) > 0.0)
            outline.outer.push_back(points);
        outline.paths.push_back(std::move(points));
    }
    // Holes do not count against convexity, since a draw sweeps the outer boundary alone.
    outline.convex = outline.outer.size() == 1 && PcbOutline::isConvex(outline.outer.front());
    return outline;
}
