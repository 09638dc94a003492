#pragma once

// Boost.Geometry's overlay and round buffers on the regions the tests check against, compiled
// once, optimised, for every program that uses them: each instantiation cost seconds of
// compile again in every file that called it. The calls are Boost's own, with its arguments;
// only their home moved.

#include <boost/geometry/geometries/linestring.hpp>
#include <boost/geometry/geometries/multi_linestring.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <string>
#include <vector>

namespace fenrik::test::bgref {

using Point = boost::geometry::model::d2::point_xy<double>;
// Boost's default: clockwise outers, closed.
using Polygon = boost::geometry::model::polygon<Point>;
using Region = boost::geometry::model::multi_polygon<Polygon>;
// Counter-clockwise outers, closed.
using PolygonCcw = boost::geometry::model::polygon<Point, false>;
using RegionCcw = boost::geometry::model::multi_polygon<PolygonCcw>;
using Line = boost::geometry::model::linestring<Point>;
using Lines = boost::geometry::model::multi_linestring<Line>;

void union_(const Region &a, const Region &b, Region &out);
void union_(const Region &a, const Polygon &b, Region &out);
void intersection(const Region &a, const Region &b, Region &out);
void intersection(const Polygon &a, const Polygon &b, Region &out);
void intersection(const Polygon &a, const Region &b, Region &out);
void difference(const Region &a, const Region &b, Region &out);
void difference(const Polygon &a, const Region &b, Region &out);
void difference(const Region &a, const Polygon &b, Region &out);
void sym_difference(const Region &a, const Region &b, Region &out);
void sym_difference(const Region &a, const Polygon &b, Region &out);
void sym_difference(const Polygon &a, const Polygon &b, Region &out);
// The even-odd fill of closed rings, as nested outlines bound regions (an outline inside an
// odd number of others is a hole); each ring corrected to the polygon orientation first.
Region evenOddFill(const std::vector<Polygon::ring_type> &rings);

void union_(const RegionCcw &a, const RegionCcw &b, RegionCcw &out);
void union_(const RegionCcw &a, const PolygonCcw &b, RegionCcw &out);
void sym_difference(const RegionCcw &a, const RegionCcw &b, RegionCcw &out);

// Boost's buffer by distance with straight sides and round joins, ends and points of
// pointsPerCircle points to a full circle.
void buffer(const Region &in, Region &out, double distance, int pointsPerCircle);
void buffer(const PolygonCcw &in, RegionCcw &out, double distance, int pointsPerCircle);
// The area a disc of the radius sweeps along the lines.
void buffer(const Lines &in, Region &out, double distance, int pointsPerCircle);

double distance(const Polygon &a, const Polygon &b);
double distance(const Polygon &a, const Line &b);

bool intersects(const Line &a, const Line &b);
bool intersects(const Polygon &a, const Polygon &b);

// Twice the area over the perimeter of the region's widest piece: about the width of a strip,
// so slivers of the arcs' tolerance stay small however long they run.
double widestPiece(const Region &region);
// The area and first point of each piece of at least minArea, for a failure's message.
std::string piecesWhere(const Region &region, double minArea);

} // namespace fenrik::test::bgref
