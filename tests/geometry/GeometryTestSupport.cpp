/*
 * Builds test shapes and measures regions made of rings through Boost.Geometry. Rings arrive as
 * open paths whose turn tells outers from holes, and signedArea supplies that sign wherever a ring
 * is sorted. Two readings of a path set feed the area functions: regionOf merges overlapping
 * outers and works level by level through the nesting, while toMulti keeps each outer as its own
 * polygon and hangs holes on it. The boolean, offset and opening areas convert their inputs
 * through one of these, run the Boost operation into a fresh result and return its area. No state
 * is kept between calls.
 */
#include "GeometryTestSupport.h"

#include <support/BoostRegions.h>

#include <boost/geometry/algorithms/area.hpp>
#include <boost/geometry/algorithms/correct.hpp>
#include <boost/geometry/algorithms/covered_by.hpp>
#include <boost/geometry/algorithms/envelope.hpp>
#include <boost/geometry/algorithms/is_simple.hpp>
#include <boost/geometry/algorithms/is_valid.hpp>
#include <boost/geometry/geometries/ring.hpp>
#include <boost/geometry/geometries/segment.hpp>
#include <support/BoostDistance.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

namespace bg = boost::geometry;
namespace bgref = fenrik::test::bgref;

namespace GeometryTest {

namespace {

using BPoint = bgref::Point;
using BPolygon = bgref::Polygon; // clockwise outer, closed
using BMulti = bgref::Region;
using BRing = bg::model::ring<BPoint>;
using BSegment = bg::model::segment<BPoint>;
using BLine = bgref::Line;

// Boost's default polygon is clockwise with y up: our counter-clockwise outers reversed.
BRing toRing(const Clip::PathD &path, bool reverse)
{
    // With reverse set, a counter-clockwise outer comes out clockwise and a clockwise hole
    // counter-clockwise, the turns BPolygon expects of its outer and inner rings.
    BRing ring;
    for (const auto &p : path)
        ring.push_back(BPoint(p.x, p.y));
    if (reverse)
        std::reverse(ring.begin(), ring.end());
    // Paths leave out the closing point but Boost's ring is closed, so the first point is
    // repeated. The check keeps front() off an empty ring.
    if (!ring.empty())
        ring.push_back(ring.front());
    return ring;
}

// Outers (positive area) become polygons; each hole goes to the smallest outer holding it.
BMulti toMulti(const Clip::PathsD &paths)
{
    BMulti multi;
    // outerIndex[k] is the path that multi[k] was built from; holes are skipped in the first pass,
    // so the two indices can differ.
    std::vector<std::size_t> outerIndex;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (signedArea(paths[i]) >= 0.0) {
            BPolygon poly;
            poly.outer() = toRing(paths[i], true);
            multi.push_back(poly);
            outerIndex.push_back(i);
        }
    }
    // Holes wait for a second pass because a hole may come before its outer in the input.
    for (const auto &path : paths) {
        if (signedArea(path) >= 0.0 || path.empty())
            continue;
        int best = -1;
        double bestArea = std::numeric_limits<double>::max();
        for (std::size_t k = 0; k < multi.size(); ++k) {
            const double a = signedArea(paths[outerIndex[k]]);
            // The midpoint of the hole's first edge stands for the whole hole, which is enough as
            // long as rings do not cross.
            BPoint probe((path[0].x + path[1 % path.size()].x) * 0.5,
                         (path[0].y + path[1 % path.size()].y) * 0.5);
            if (bg::covered_by(probe, multi[k].outer()) && a < bestArea) {
                best = static_cast<int>(k);
                bestArea = a;
            }
        }
        // A hole that no outer covers is dropped here; invalidReason relies on this by comparing
        // hole counts.
        if (best >= 0)
            multi[static_cast<std::size_t>(best)].inners().push_back(toRing(path, true));
    }
    return multi;
}

// The union of the rings picked, each made counter-clockwise.
BMulti unionRings(const Clip::PathsD &paths, const std::vector<std::size_t> &picked)
{
    BMulti acc;
    for (const std::size_t i : picked) {
        Clip::PathD p = paths[i];
        // Rings of a level can have either turn, since a clockwise ring may lie at depth 0 or 1
        // depending on what surrounds it. They are merged as filled shapes, so the turn is evened
        // out first.
        if (signedArea(p) < 0.0)
            std::reverse(p.begin(), p.end());
        BPolygon poly;
        poly.outer() = toRing(p, true);
        bg::correct(poly);
        // acc is still being read by the union, so the result goes into its own next and is copied
        // back afterwards.
        BMulti next;
        bgref::union_(acc, poly, next);
        acc = next;
    }
    return acc;
}

// NonZero region of rings of either turn nested without crossing one another (outers of one
// turn may overlap): each ring's depth counts the rings of the other turn round it, an outer
// at 0, its holes at 1, the islands in them at 2 and so on; the region is the outers, less
// the holes, with the islands again, less their holes ...
BMulti regionOf(const Clip::PathsD &paths)
{
    // Rings of fewer than three points enclose nothing and are left out, which also makes path[0]
    // and path[1] valid in holder.
    std::vector<std::size_t> rings;
    for (std::size_t i = 0; i < paths.size(); ++i)
        if (paths[i].size() >= 3)
            rings.push_back(i);
    // The ring of the other turn holding it with the least area, if any.
    const auto holder = [&](std::size_t i) {
        const Clip::PathD &path = paths[i];
        const bool positive = signedArea(path) >= 0.0;
        const double own = std::fabs(signedArea(path));
        const BPoint probe((path[0].x + path[1].x) * 0.5, (path[0].y + path[1].y) * 0.5);
        // paths.size() is no valid index and stands for "no holder".
        std::size_t best = paths.size();
        double bestArea = std::numeric_limits<double>::max();
        for (const std::size_t k : rings) {
            const double area = signedArea(paths[k]);
            // A holder must be strictly larger than the ring it holds. Areas therefore grow at
            // each step up the chain, so the recursion in depthOf cannot loop, even with rings of
            // equal area.
            if ((area >= 0.0) == positive || std::fabs(area) <= own || std::fabs(area) >= bestArea)
                continue;
            // Counter-clockwise rings are reversed and clockwise ones kept, so both reach Boost
            // clockwise.
            if (bg::covered_by(probe, toRing(paths[k], area >= 0.0))) {
                best = k;
                bestArea = std::fabs(area);
            }
        }
        return best;
    };
    // -1 marks a depth not yet worked out; depthOf fills it in once and reuses it for rings
    // further in.
    std::vector<int> depth(paths.size(), -1);
    // A lambda cannot call itself by name, so it is passed to itself as self.
    const auto depthOf = [&](std::size_t i, const auto &self) -> int {
        if (depth[i] < 0) {
            const std::size_t up = holder(i);
            // A hole no outer holds still takes away (as the union of the holes did).
            depth[i] = up < paths.size() ? self(up, self) + 1 : (signedArea(paths[i]) >= 0.0 ? 0 : 1);
        }
        return depth[i];
    };
    std::vector<std::vector<std::size_t>> levels;
    for (const std::size_t i : rings) {
        const std::size_t d = std::size_t(depthOf(i, depthOf));
        if (levels.size() <= d)
            levels.resize(d + 1);
        levels[d].push_back(i);
    }
    BMulti region;
    // Levels must go from the outside in, as each one changes what the earlier ones left. An outer
    // of area 100 with a hole of 36 and an island of 4 inside that gives 100 - 36 + 4 = 68.
    for (std::size_t d = 0; d < levels.size(); ++d) {
        const BMulti level = unionRings(paths, levels[d]);
        BMulti next;
        if (d % 2 == 0)
            bgref::union_(region, level, next);
        else
            bgref::difference(region, level, next);
        region = next;
    }
    return region;
}

} // namespace

double signedArea(const Clip::PathD &p)
{
    // Each edge adds the cross product of its ends, and the modulo joins the last point to the
    // first. An empty path gives 0, which callers testing >= 0.0 count as an outer.
    double sum = 0.0;
    for (std::size_t i = 0; i < p.size(); ++i) {
        const auto &a = p[i];
        const auto &b = p[(i + 1) % p.size()];
        sum += a.x * b.y - b.x * a.y;
    }
    return sum * 0.5;
}

Clip::PathD rect(double x, double y, double w, double h, bool cw)
{
    // Counter-clockwise holds for positive w and h; making just one of them negative turns the
    // ring the other way.
    Clip::PathD p{{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
    if (cw)
        std::reverse(p.begin(), p.end());
    return p;
}

Clip::PathD square(double x, double y, double side, bool cw) { return rect(x, y, side, side, cw); }

Clip::PathD comb(int teeth)
{
    // The outline runs along the base, then back over the teeth from right to left. comb(2) has 10
    // points and an area of 8 for the base plus 20 for the teeth, 28 in all.
    Clip::PathD ring{{0, 0}, {2.0 * teeth, 0}, {2.0 * teeth, 2}};
    for (int t = teeth - 1; t >= 0; --t) {
        ring.push_back({2.0 * t + 1, 2});
        ring.push_back({2.0 * t + 1, 12});
        ring.push_back({2.0 * t, 12});
        // The leftmost tooth stands on the ring's left side, so the closing edge runs straight
        // from (0, 12) to (0, 0) and needs no point at the base's top.
        if (t > 0)
            ring.push_back({2.0 * t, 2});
    }
    return ring;
}

Clip::PathD circle(double cx, double cy, double r, int n, bool cw)
{
    // The vertices lie on the circle, so the polygon's area falls short of the true disc: n = 4
    // and r = 1 gives 2, not pi.
    Clip::PathD ring;
    for (int k = 0; k < n; ++k) {
        const double a = 2.0 * M_PI * k / n;
        ring.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    if (cw)
        std::reverse(ring.begin(), ring.end());
    return ring;
}

Polyline rectPolyline(double x, double y, double w, double h, bool cw, bool close)
{
    Polyline out = toPolyline(rect(x, y, w, h, cw));
    if (close)
        out.push_back(out.front());
    return out;
}

Clip::PathsD closedPaths(const std::vector<SlicePolygon> &polygons)
{
    Clip::PathsD paths;
    for (const SlicePolygon &p : polygons) {
        if (!p.isClosed())
            continue;
        Clip::PathD path;
        // Written as k + 1 < size() because size() - 1 would wrap round for an empty point list. A
        // closed square of five points yields four.
        for (std::size_t k = 0; k + 1 < p.points.size(); ++k)
            path.push_back({p.points[k].x, p.points[k].y});
        paths.push_back(path);
    }
    return paths;
}

Clip::PathD toPath(const Polyline &polyline)
{
    // Every point is copied, so a closed polyline keeps its repeated last point here, unlike in
    // closedPaths.
    Clip::PathD p;
    for (const auto &q : polyline)
        p.push_back({q.x, q.y});
    return p;
}

Polyline toPolyline(const Clip::PathD &path)
{
    Polyline p;
    for (const auto &q : path)
        p.emplace_back(q.x, q.y);
    return p;
}

// Overlapping outers count once here but once each in nestedArea: two identical squares of area 4
// give 4 here and 8 there.
double regionArea(const Clip::PathsD &paths) { return bg::area(regionOf(paths)); }

double nestedArea(const Clip::PathsD &paths) { return bg::area(toMulti(paths)); }

double boostUnionArea(const Clip::PathsD &a, const Clip::PathsD &b)
{
    BMulti out;
    bgref::union_(regionOf(a), regionOf(b), out);
    return bg::area(out);
}

double boostDifferenceArea(const Clip::PathsD &a, const Clip::PathsD &b)
{
    BMulti out;
    bgref::difference(regionOf(a), regionOf(b), out);
    return bg::area(out);
}

double boostIntersectionArea(const Clip::PathsD &a, const Clip::PathsD &b)
{
    BMulti out;
    bgref::intersection(regionOf(a), regionOf(b), out);
    return bg::area(out);
}

double boostOffsetArea(const Clip::PathsD &region, double delta)
{
    BMulti out;
    bgref::buffer(regionOf(region), out, delta, 3600);
    return bg::area(out);
}

double boostOpeningArea(const Clip::PathsD &region, double radius, int circlePoints)
{
    // Boost's buffer of a whole board takes minutes: the region is opened a tile at a time.
    // A disc of the opening that covers a point lies within twice its radius of it, so a tile's
    // opening is that of the region cut a little wider than that around it.
    const BMulti whole = regionOf(region);
    bg::model::box<BPoint> bounds;
    bg::envelope(whole, bounds);
    const auto box = [](double x0, double y0, double x1, double y1) {
        BPolygon b;
        // Clockwise and closed, as BPolygon expects.
        b.outer() = {BPoint(x0, y0), BPoint(x0, y1), BPoint(x1, y1), BPoint(x1, y0),
                     BPoint(x0, y0)};
        return b;
    };
    constexpr double kTile = 4.0;
    // The cut adds edges the region does not have, and they can disturb the opening up to twice
    // the radius inwards. With radius 0.5 the margin is 1.05, so a 4 wide tile is cut from a piece
    // 6.1 wide.
    const double margin = 2.0 * radius + 0.05;
    double area = 0.0;
    for (double x = bounds.min_corner().x(); x < bounds.max_corner().x(); x += kTile)
        for (double y = bounds.min_corner().y(); y < bounds.max_corner().y(); y += kTile) {
            BMulti piece, inside, opened, kept;
            bgref::intersection(box(x - margin, y - margin, x + kTile + margin, y + kTile + margin),
                                whole, piece);
            if (piece.empty())
                continue;
            bgref::buffer(piece, inside, -radius, circlePoints);
            bgref::buffer(inside, opened, radius, circlePoints);
            // Cutting back to the bare tile drops the disturbed margin and keeps neighbouring
            // tiles from counting the same area twice, so the areas can simply be added.
            bgref::intersection(box(x, y, x + kTile, y + kTile), opened, kept);
            area += bg::area(kept);
        }
    return area;
}

double boostNestedApartArea(const Clip::PathsD &a, const Clip::PathsD &b)
{
    BMulti out;
    // The symmetric difference is empty when both sets cover the same region, so an area near 0
    // means they agree whatever their ring order or starting points.
    bgref::sym_difference(toMulti(a), toMulti(b), out);
    return bg::area(out);
}

double boostNestedOffsetArea(const Clip::PathsD &region, double delta)
{
    BMulti out;
    bgref::buffer(toMulti(region), out, delta, 3600);
    return bg::area(out);
}

std::vector<int> boostRingParents(const Clip::PathsD &rings)
{
    std::vector<BPolygon> filled(rings.size());
    for (std::size_t i = 0; i < rings.size(); ++i) {
        // Only the outer ring is set, so each ring is a filled shape and a ring inside a hole
        // still counts as covered. correct() settles the turn, which is why toRing does not
        // reverse.
        filled[i].outer() = toRing(rings[i], false);
        bg::correct(filled[i]);
    }
    std::vector<int> parents(rings.size(), -1);
    for (std::size_t i = 0; i < rings.size(); ++i) {
        const bool outer = signedArea(rings[i]) > 0.0;
        double best = std::numeric_limits<double>::max();
        for (std::size_t j = 0; j < rings.size(); ++j) {
            if (j == i || (signedArea(rings[j]) > 0.0) == outer)
                continue;
            const double area = bg::area(filled[j]);
            // An outer of area 100, its hole of 36 and an island of 4 in the hole, in that order,
            // give parents -1, 0 and 1: the island skips the outer because it has the same
            // orientation.
            if (area > bg::area(filled[i]) && area < best &&
                bg::covered_by(filled[i], filled[j])) {
                best = area;
                parents[i] = static_cast<int>(j);
            }
        }
    }
    return parents;
}

std::string invalidReason(const Clip::PathsD &paths)
{
    std::size_t holes = 0;
    for (const auto &p : paths)
        if (signedArea(p) < 0)
            ++holes;
    const BMulti multi = toMulti(paths);
    std::size_t placed = 0;
    for (const auto &poly : multi)
        placed += poly.inners().size();
    // toMulti leaves out holes without an outer, so is_valid would never see them; the count has
    // to be compared first.
    if (placed != holes)
        return "a hole lies outside every outer ring";
    std::string reason;
    if (!bg::is_valid(multi, reason))
        return reason;
    // Boost writes a message into reason even for valid input, so an empty string is returned
    // instead.
    return {};
}

double distanceToRing(const Clip::PointD &p, const Clip::PathD &ring)
{
    // A line is used rather than a polygon because the distance to a polygon is 0 for a point
    // inside it. Repeating the first point adds the closing edge.
    BLine line;
    for (const auto &q : ring)
        line.push_back(BPoint(q.x, q.y));
    if (!ring.empty())
        line.push_back(BPoint(ring.front().x, ring.front().y));
    return bg::distance(BPoint(p.x, p.y), line);
}

double ringDistance(const Clip::PathD &a, const Clip::PathD &b)
{
    // Both rings must have at least one point, as front() is read without a check. Only edges
    // count: a square from 2 to 8 inside one from 0 to 10 is at distance 2, not 0.
    BLine la, lb;
    for (const auto &q : a)
        la.push_back(BPoint(q.x, q.y));
    la.push_back(BPoint(a.front().x, a.front().y));
    for (const auto &q : b)
        lb.push_back(BPoint(q.x, q.y));
    lb.push_back(BPoint(b.front().x, b.front().y));
    return bg::distance(la, lb);
}

// Rings that merely touch, at a point or along an edge, are also at distance 0 and give true.
bool ringsCross(const Clip::PathD &a, const Clip::PathD &b) { return ringDistance(a, b) == 0.0; }

bool isSimpleRing(const Clip::PathD &ring)
{
    return bg::is_simple(toRing(ring, false));
}

} // namespace GeometryTest
