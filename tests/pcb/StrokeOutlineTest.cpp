// Outlines of single round-aperture strokes against Boost.Geometry's buffer of the same line:
// every vertex lies on the stroke's rim and the region differs from the true one only by the
// chord tolerance.

#include "PcbTestSupport.h"

#include <support/BoostRegions.h>

#include <boost/geometry/algorithms/area.hpp>
#include <boost/geometry/algorithms/buffer.hpp>
#include <boost/geometry/algorithms/correct.hpp>
#include <boost/geometry/algorithms/equals.hpp>
#include <boost/geometry/algorithms/is_valid.hpp>
#include <boost/geometry/algorithms/perimeter.hpp>
#include <boost/geometry/algorithms/unique.hpp>
#include <boost/geometry/algorithms/within.hpp>
#include <boost/geometry/io/wkt/wkt.hpp>
#include <boost/geometry/strategies/agnostic/buffer_distance_symmetric.hpp>
#include <boost/geometry/strategies/cartesian/buffer_end_round.hpp>
#include <boost/geometry/strategies/cartesian/buffer_join_round.hpp>
#include <boost/geometry/strategies/cartesian/buffer_point_circle.hpp>
#include <boost/geometry/strategies/cartesian/buffer_side_straight.hpp>
#include <support/BoostDistance.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace {

namespace bg = boost::geometry;
namespace bgref = fenrik::test::bgref;
using Point = bgref::Point;
using Polygon = bgref::PolygonCcw;
using Region = bgref::RegionCcw;
using Line = bgref::Line;

struct StrokeCase
{
    const char *name;
    std::vector<Point> line; // mm
    double width;            // mm
};

std::string micrometres(double mm)
{
    return std::to_string(std::llround(mm * 1e6));
}

std::string strokeGerber(const StrokeCase &c)
{
    std::string body = "D10*";
    for (std::size_t k = 0; k < c.line.size(); ++k)
        body += "X" + micrometres(c.line[k].x()) + "Y" + micrometres(c.line[k].y()) +
                (k == 0 ? "D02*" : "D01*");
    return pcbtest::gerber("%ADD10C," + std::to_string(c.width) + "*%", body);
}

// The true stroke: the line buffered by half the width, circles in quarter degree steps.
Region reference(const StrokeCase &c)
{
    const double r = c.width / 2.0;
    const bg::strategy::buffer::distance_symmetric<double> distance(r);
    const bg::strategy::buffer::join_round join(1440);
    const bg::strategy::buffer::end_round end(1440);
    const bg::strategy::buffer::point_circle circle(1440);
    const bg::strategy::buffer::side_straight side;
    Region out;
    Line line(c.line.begin(), c.line.end());
    bg::unique(line);
    if (line.size() < 2)
        bg::buffer(line.front(), out, distance, side, join, end, circle);
    else
        bg::buffer(line, out, distance, side, join, end, circle);
    return out;
}

double distanceToLine(const Point &p, const std::vector<Point> &line)
{
    if (line.size() == 1 || bg::equals(line.front(), line.back()))
        return bg::distance(p, line.front());
    return bg::distance(p, Line(line.begin(), line.end()));
}

} // namespace

TEST(StrokeOutline, RoundStrokesFollowTheirTrueOutline)
{
    const double tolerance = GerberGeometryBuilder::kChordTolerance;
    const std::vector<StrokeCase> cases{
        {"horizontal", {{1.0, 2.0}, {11.0, 2.0}}, 0.25},
        {"vertical_down", {{3.0, 9.0}, {3.0, -4.0}}, 0.4},
        {"diagonal", {{-2.0, 1.0}, {5.0, 5.5}}, 0.127},
        {"dot", {{4.0, 4.0}, {4.0, 4.0}}, 0.8},
        {"short", {{0.0, 0.0}, {0.01, 0.004}}, 0.3},
        {"wide", {{0.0, 0.0}, {-20.0, 7.0}}, 2.5},
        {"thin", {{0.0, 0.0}, {2.0, 1.0}}, 0.01},
        {"polyline", {{0.0, 0.0}, {5.0, 0.0}, {5.0, 5.0}, {9.0, 1.0}}, 0.3},
    };
    for (const StrokeCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<FabricationShape> shapes = pcbtest::shapes(strokeGerber(c));
        ASSERT_EQ(shapes.size(), 1u);
        Polygon ours;
        for (const ShapePoint &p : shapes[0].points)
            ours.outer().push_back({p.x, p.y});
        bg::correct(ours);
        std::string why;
        EXPECT_TRUE(bg::is_valid(ours, why)) << why;
        EXPECT_GT(bg::area(ours), 0.0);
        // On the rim or within the chord tolerance inside it, to the merge's grid
        // (1/16384 mm).
        const double r = c.width / 2.0;
        const double grid = 5e-5;
        for (const Point &p : ours.outer()) {
            const double d = distanceToLine(p, c.line);
            EXPECT_GE(d, r - tolerance - grid) << bg::wkt(p);
            EXPECT_LE(d, r + grid) << bg::wkt(p);
        }
        const Region truth = reference(c);
        Region difference;
        bgref::sym_difference(truth, Region{ours}, difference);
        // A chord of sagitta at most the tolerance cuts off less than two thirds of chord
        // times tolerance.
        EXPECT_LE(bg::area(difference), bg::perimeter(truth) * tolerance * 0.7)
            << bg::area(difference);
    }
}

namespace {

struct ArcCase
{
    const char *name;
    Point centre; // mm
    double radius;
    double start; // radians
    double sweep; // signed: counter-clockwise positive; a full turn is a circle
    double width;
    std::size_t rings; // with the hole, when the stroke closes around its centre
};

// On a drill layer each stroke's outline is kept as it is, without the merge.
std::string arcGerber(const ArcCase &c, bool drill = false)
{
    const double x0 = c.centre.x() + c.radius * std::cos(c.start);
    const double y0 = c.centre.y() + c.radius * std::sin(c.start);
    const double end = c.start + c.sweep;
    const bool full = std::fabs(std::fabs(c.sweep) - 2.0 * M_PI) < 1e-12;
    const double x1 = full ? x0 : c.centre.x() + c.radius * std::cos(end);
    const double y1 = full ? y0 : c.centre.y() + c.radius * std::sin(end);
    const std::string body = "G75*D10*X" + micrometres(x0) + "Y" + micrometres(y0) + "D02*" +
                             (c.sweep > 0.0 ? "G03" : "G02") + "X" + micrometres(x1) + "Y" +
                             micrometres(y1) + "I" + micrometres(c.centre.x() - x0) + "J" +
                             micrometres(c.centre.y() - y0) + "D01*G01*";
    return pcbtest::gerber(std::string(drill ? "%TF.FileFunction,Plated,1,2,PTH,Drill*%" : "") +
                               "%ADD10C," + std::to_string(c.width) + "*%",
                           body);
}

// The arc itself, in steps of a hundredth of a degree.
std::vector<Point> arcLine(const ArcCase &c)
{
    const int steps = std::max(2, static_cast<int>(std::fabs(c.sweep) / (M_PI / 18000.0)));
    std::vector<Point> line;
    for (int k = 0; k <= steps; ++k) {
        const double a = c.start + c.sweep * k / steps;
        line.push_back(
            {c.centre.x() + c.radius * std::cos(a), c.centre.y() + c.radius * std::sin(a)});
    }
    return line;
}

// Shapes as one region: holes (clockwise) go into the outer ring around their first point.
Region regionOf(const std::vector<FabricationShape> &shapes)
{
    Region region;
    std::vector<Polygon::ring_type> holes;
    for (const FabricationShape &shape : shapes) {
        Polygon::ring_type ring;
        for (const ShapePoint &p : shape.points)
            ring.push_back({p.x, p.y});
        bg::correct(ring);
        if (shapesArea({shape}) > 0.0) {
            Polygon polygon;
            polygon.outer() = ring;
            region.push_back(polygon);
        } else {
            holes.push_back(ring);
        }
    }
    for (const Polygon::ring_type &hole : holes)
        for (Polygon &polygon : region)
            if (bg::within(hole.front(), polygon.outer())) {
                polygon.inners().push_back(hole);
                break;
            }
    bg::correct(region);
    return region;
}

} // namespace

// Round-aperture arcs of either direction, up to full circles (a ring with its hole), and
// the arcs whose outline is no simple ring (the hole closes, the end circles meet or reach
// past the other end) against Boost.Geometry's buffer of the true arc.
TEST(StrokeOutline, RoundArcsFollowTheirTrueOutline)
{
    const double tolerance = GerberGeometryBuilder::kChordTolerance;
    const std::vector<ArcCase> cases{
        {"quarter_ccw", {1.0, 2.0}, 3.0, 0.3, M_PI / 2.0, 0.25, 1},
        {"three_quarters_cw", {-2.0, 1.0}, 1.5, 2.0, -1.5 * M_PI, 0.4, 1},
        {"half_wide", {0.0, 0.0}, 10.0, M_PI / 2.0, M_PI, 1.0, 1},
        {"circle_ccw", {5.0, 5.0}, 2.0, 0.0, 2.0 * M_PI, 0.5, 2},
        {"circle_cw", {0.0, 0.0}, 0.8, 1.0, -2.0 * M_PI, 0.3, 2},
        {"ends_apart", {3.0, -1.0}, 1.0, 0.5, 1.7 * M_PI, 0.6, 1},
        {"ends_meet", {3.0, -1.0}, 1.0, 0.5, 1.9 * M_PI, 0.6, 2},
        {"hole_closed", {0.0, 0.0}, 0.2, 0.0, 1.2 * M_PI, 0.4, 1},
        {"short", {0.0, 0.0}, 5.0, 1.0, 0.02, 0.3, 1},
    };
    for (const ArcCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<FabricationShape> shapes = pcbtest::shapes(arcGerber(c));
        ASSERT_EQ(shapes.size(), c.rings);
        const Region ours = regionOf(shapes);
        std::string why;
        EXPECT_TRUE(bg::is_valid(ours, why)) << why;
        const std::vector<Point> line = arcLine(c);
        const double r = c.width / 2.0;
        const double grid = 5e-5;
        // Every vertex on the rim, within the chord tolerance either side of it: a flattened
        // arc's own chords lie that far inside the arc.
        for (const FabricationShape &shape : shapes)
            for (const ShapePoint &p : shape.points) {
                const double d = bg::distance(Point(p.x, p.y), Line(line.begin(), line.end()));
                EXPECT_GE(d, r - tolerance - grid) << p.x << " " << p.y;
                EXPECT_LE(d, r + tolerance + grid) << p.x << " " << p.y;
            }
        const Region truth = reference({c.name, line, c.width});
        ASSERT_EQ(truth.size(), 1u);
        ASSERT_EQ(truth.front().inners().size(), c.rings - 1);
        Region difference;
        bgref::sym_difference(truth, ours, difference);
        EXPECT_LE(bg::area(difference), bg::perimeter(truth) * tolerance * 0.7)
            << bg::area(difference);

        // No union mends a drill layer's outline: a ring that overlaps itself stays so.
        const std::vector<FabricationShape> drilled = pcbtest::shapes(arcGerber(c, true));
        ASSERT_EQ(drilled.size(), c.rings);
        for (const FabricationShape &shape : drilled) {
            Polygon::ring_type ring;
            for (const ShapePoint &p : shape.points)
                ring.push_back({p.x, p.y});
            bg::correct(ring);
            EXPECT_TRUE(bg::is_valid(ring, why)) << why;
        }
        EXPECT_NEAR(shapesArea(drilled), bg::area(truth), bg::perimeter(truth) * tolerance * 0.7);
    }
}
