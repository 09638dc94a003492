// Outlines of single round-aperture strokes against Boost.Geometry's buffer of the same line:
// every vertex lies on the stroke's rim and the region differs from the true one only by the
// chord tolerance.

#include "PcbTestSupport.h"

#include <support/BoostRegions.h>

#include <boost/geometry.hpp>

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
