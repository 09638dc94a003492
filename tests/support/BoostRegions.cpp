/*
 * Runs Boost.Geometry's set operations, round buffers, distances and intersection tests on fixed
 * region, polygon and line types. Set operations and buffers hand their result back through out,
 * and no function keeps state. Geometry is passed on as it stands: Boost expects rings closed and
 * wound the way their type declares, and evenOddFill alone corrects its rings first. The last two
 * functions reduce a region to a width estimate and to a text listing its larger pieces.
 */
#include "support/BoostRegions.h"

#include <boost/geometry/algorithms/area.hpp>
#include <boost/geometry/algorithms/buffer.hpp>
#include <boost/geometry/algorithms/correct.hpp>
#include <boost/geometry/algorithms/difference.hpp>
#include <boost/geometry/algorithms/intersection.hpp>
#include <boost/geometry/algorithms/intersects.hpp>
#include <boost/geometry/algorithms/perimeter.hpp>
#include <boost/geometry/algorithms/sym_difference.hpp>
#include <boost/geometry/algorithms/union.hpp>
#include <boost/geometry/strategies/agnostic/buffer_distance_symmetric.hpp>
#include <boost/geometry/strategies/cartesian/buffer_end_round.hpp>
#include <boost/geometry/strategies/cartesian/buffer_join_round.hpp>
#include <boost/geometry/strategies/cartesian/buffer_point_circle.hpp>
#include <boost/geometry/strategies/cartesian/buffer_side_straight.hpp>
#include <support/BoostDistance.h>

#include <algorithm>

namespace bg = boost::geometry;

namespace fenrik::test::bgref {

namespace {

template <class Geometry, class Result>
void roundBuffer(const Geometry &in, Result &out, double distance, int points)
{
    // Joins, line ends and lone points share one points count for a full circle. The chords fall
    // short of the true arc by up to about distance * (1 - cos(pi / points)): 0.0038 for distance
    // 1 and 36 points.
    bg::buffer(in, out, bg::strategy::buffer::distance_symmetric<double>(distance),
               bg::strategy::buffer::side_straight(), bg::strategy::buffer::join_round(points),
               bg::strategy::buffer::end_round(points), bg::strategy::buffer::point_circle(points));
}

} // namespace

void union_(const Region &a, const Region &b, Region &out)
{
    bg::union_(a, b, out);
}
void union_(const Region &a, const Polygon &b, Region &out)
{
    bg::union_(a, b, out);
}
void intersection(const Region &a, const Region &b, Region &out)
{
    bg::intersection(a, b, out);
}
void intersection(const Polygon &a, const Polygon &b, Region &out)
{
    bg::intersection(a, b, out);
}
void intersection(const Polygon &a, const Region &b, Region &out)
{
    bg::intersection(a, b, out);
}
void difference(const Region &a, const Region &b, Region &out)
{
    bg::difference(a, b, out);
}
void difference(const Polygon &a, const Region &b, Region &out)
{
    bg::difference(a, b, out);
}
void difference(const Region &a, const Polygon &b, Region &out)
{
    bg::difference(a, b, out);
}
void sym_difference(const Region &a, const Region &b, Region &out)
{
    bg::sym_difference(a, b, out);
}
void sym_difference(const Region &a, const Polygon &b, Region &out)
{
    bg::sym_difference(a, b, out);
}
void sym_difference(const Polygon &a, const Polygon &b, Region &out)
{
    bg::sym_difference(a, b, out);
}
// Folds the rings together by symmetric difference, so a spot is filled when an odd number of
// rings cover it. A 10 x 10 square with a 4 x 4 square inside leaves area 84, and a ring given
// twice cancels out.
Region evenOddFill(const std::vector<Polygon::ring_type> &rings)
{
    Region fill;
    for (const Polygon::ring_type &ring : rings) {
        Polygon p;
        p.outer() = ring;
        // Rings may come open or wound either way; the set operation needs them closed and in
        // Polygon's own direction.
        bg::correct(p);
        Region next;
        bg::sym_difference(fill, p, next);
        fill = std::move(next);
    }
    return fill;
}

void union_(const RegionCcw &a, const RegionCcw &b, RegionCcw &out)
{
    bg::union_(a, b, out);
}
void union_(const RegionCcw &a, const PolygonCcw &b, RegionCcw &out)
{
    bg::union_(a, b, out);
}
void sym_difference(const RegionCcw &a, const RegionCcw &b, RegionCcw &out)
{
    bg::sym_difference(a, b, out);
}

void buffer(const Region &in, Region &out, double distance, int pointsPerCircle)
{
    roundBuffer(in, out, distance, pointsPerCircle);
}
void buffer(const Lines &in, Region &out, double distance, int pointsPerCircle)
{
    roundBuffer(in, out, distance, pointsPerCircle);
}
void buffer(const PolygonCcw &in, RegionCcw &out, double distance, int pointsPerCircle)
{
    roundBuffer(in, out, distance, pointsPerCircle);
}

double distance(const Polygon &a, const Polygon &b)
{
    return bg::distance(a, b);
}
double distance(const Polygon &a, const Line &b)
{
    return bg::distance(a, b);
}

bool intersects(const Line &a, const Line &b)
{
    return bg::intersects(a, b);
}
bool intersects(const Polygon &a, const Polygon &b)
{
    return bg::intersects(a, b);
}

// Estimates a piece's width as 2 * area / perimeter, which nears the true width for a long strip:
// 10 x 0.1 gives 2 * 1 / 20.2 = 0.099. A compact piece comes out lower, a 10 x 10 square as 5. An
// empty region gives 0.
double widestPiece(const Region &region)
{
    double widest = 0.0;
    for (const Polygon &piece : region)
        widest = std::max(widest, 2 * double(bg::area(piece)) / double(bg::perimeter(piece)));
    return widest;
}

std::string piecesWhere(const Region &region, double minArea)
{
    std::string where;
    for (const Polygon &piece : region) {
        // With minArea above 0 this also drops a piece without vertices, whose area is 0, before
        // front() reads its first one.
        if (bg::area(piece) < minArea)
            continue;
        const Point &p = piece.outer().front();
        where += " " + std::to_string(bg::area(piece)) + " mm2 at " + std::to_string(p.x()) + ", " +
                 std::to_string(p.y()) + ";";
    }
    return where;
}

} // namespace fenrik::test::bgref
