// The outline midway between two nested closed lines: circles, sharp and rounded squares,
// off-centre and side-by-side contours, checked against Boost.Geometry's inward buffer of the
// outer line by half the spacing.

#include <pcb/PcbOutlineCenterline.h>

#include <boost/geometry/algorithms/append.hpp>
#include <boost/geometry/algorithms/area.hpp>
#include <boost/geometry/algorithms/buffer.hpp>
#include <boost/geometry/algorithms/correct.hpp>
#include <boost/geometry/geometries/multi_polygon.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>
#include <boost/geometry/strategies/agnostic/buffer_distance_symmetric.hpp>
#include <boost/geometry/strategies/cartesian/buffer_end_round.hpp>
#include <boost/geometry/strategies/cartesian/buffer_join_round.hpp>
#include <boost/geometry/strategies/cartesian/buffer_point_circle.hpp>
#include <boost/geometry/strategies/cartesian/buffer_side_straight.hpp>
#include <boost/geometry/strategies/cartesian/distance_projected_point.hpp>
#include <boost/geometry/strategies/cartesian/distance_pythagoras.hpp>

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cmath>

namespace {

namespace bg = boost::geometry;
using BgPoint = bg::model::d2::point_xy<double>;
using BgPolygon = bg::model::polygon<BgPoint, false, false>;
using BgRegion = bg::model::multi_polygon<BgPolygon>;

// The signed area is stored beside the points and is not recomputed when they change, so a test
// that alters the points must update it too.
PcbSelectedContour closed(std::vector<PcbContourPoint> points)
{
    PcbSelectedContour c;
    c.points = std::move(points);
    c.signedArea = contourSignedArea(c.points);
    return c;
}

// The points run counter-clockwise and the first is not repeated at the end. They lie on the
// circle, so the chords cut slightly inside it: with 360 points and a radius of 50 the gap is
// about 0.002, well within the tolerance of 0.01 used below.
PcbSelectedContour circle(double r, double cx = 0, double cy = 0, int n = 360)
{
    std::vector<PcbContourPoint> p;
    for (int i = 0; i < n; ++i)
        p.push_back({cx + r * std::cos(2 * M_PI * i / n), cy + r * std::sin(2 * M_PI * i / n)});
    return closed(p);
}

PcbSelectedContour square(double half, double cx = 0)
{
    return closed({{cx - half, -half}, {cx + half, -half}, {cx + half, half}, {cx - half, half}});
}

// A square of side 2 x half whose corners are quarter circles of radius r.
PcbSelectedContour roundedSquare(double half, double r)
{
    std::vector<PcbContourPoint> p;
    const double c = half - r;
    // The corner centres are listed in the order of their quarter turns, so that arc k starts at k
    // times 90 degrees.
    const double corners[4][2] = {{c, c}, {-c, c}, {-c, -c}, {c, -c}};
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i <= 16; ++i) {
            // Each arc gives 17 points, both ends included, and the straight sides appear by
            // joining one arc to the next. With half 30 and radius 5 the first arc runs from (30,
            // 25) to (25, 30), and the next begins at (-25, 30).
            const double a = M_PI / 2 * k + M_PI / 2 * i / 16;
            p.push_back({corners[k][0] + r * std::cos(a), corners[k][1] + r * std::sin(a)});
        }
    return closed(p);
}

// The expected text goes through the translation context of the centreline messages, so the
// comparison does not depend on the language installed.
QString centreText(const char *source)
{
    return QCoreApplication::translate("PcbOutlineCenterline", source);
}

// Independent reference for the area: a negative distance shrinks the polygon, so -1.0 on a circle
// of radius 50 gives roughly that of radius 49.
double bufferArea(const PcbSelectedContour &outer, double distance)
{
    BgPolygon polygon;
    for (const PcbContourPoint &p : outer.points)
        bg::append(polygon.outer(), BgPoint(p.x, p.y));
    // Boost expects the ring in the direction its type declares; a clockwise contour is turned
    // round here before buffering.
    bg::correct(polygon);
    BgRegion result;
    bg::buffer(polygon, result, bg::strategy::buffer::distance_symmetric<double>(distance),
               bg::strategy::buffer::side_straight(), bg::strategy::buffer::join_round(360),
               bg::strategy::buffer::end_round(), bg::strategy::buffer::point_circle());
    return bg::area(result);
}

TEST(PcbOutlineCenterline, ConcentricCirclesGiveTheMiddleCircle)
{
    PcbCenterline centre;
    QString message;
    ASSERT_TRUE(pcbCenterlineBetween(circle(48), circle(50), centre, &message))
        << message.toStdString();
    // The inner circle was passed first, so the outer one is the argument with index 1.
    EXPECT_EQ(centre.outer, 1);
    EXPECT_NEAR(centre.spacing, 2.0, 0.01);
    EXPECT_EQ(pcbCenterlineMadeText(centre.spacing),
              centreText("A centerline was generated between the two selected contours "
                         "(spacing %1 mm).")
                  .arg(QStringLiteral("2.000")));
    for (const PcbContourPoint &p : centre.points)
        EXPECT_NEAR(std::hypot(p.x, p.y), 49.0, 0.01);
    EXPECT_NEAR(std::fabs(contourSignedArea(centre.points)), bufferArea(circle(50), -1.0), 1.0);
}

TEST(PcbOutlineCenterline, RoundedSquaresMatchTheInwardBufferAndKeepTheOuterDirection)
{
    // Both squares have their corner centres at 25, since 30 - 5 and 28 - 3 are equal. The arcs
    // are therefore concentric and the spacing is 2 at the corners as well as along the sides.
    const PcbSelectedContour outer = roundedSquare(30, 5);
    const PcbSelectedContour inner = roundedSquare(28, 3);
    PcbCenterline centre;
    QString message;
    ASSERT_TRUE(pcbCenterlineBetween(outer, inner, centre, &message)) << message.toStdString();
    EXPECT_NEAR(centre.spacing, 2.0, 0.01);
    EXPECT_NEAR(std::fabs(contourSignedArea(centre.points)), bufferArea(outer, -1.0), 0.5);
    EXPECT_GT(contourSignedArea(centre.points), 0.0);

    // A clockwise outer line gives a clockwise centreline.
    PcbSelectedContour turned = outer;
    std::reverse(turned.points.begin(), turned.points.end());
    // Reversing the points flips the sign of the enclosed area, so the stored value has to be
    // negated to stay in step with them.
    turned.signedArea = -turned.signedArea;
    ASSERT_TRUE(pcbCenterlineBetween(turned, inner, centre, &message));
    EXPECT_LT(contourSignedArea(centre.points), 0.0);
}

TEST(PcbOutlineCenterline, RefusesUnevenTooCloseAndUnnestedPairs)
{
    const char *uneven = "The spacing between the two contours is not sufficiently uniform "
                         "(maximum deviation %1 mm; allowed %2 mm).";
    // In the sharp pair the sides are 2 apart but the corners 2.828, hence the deviation of 0.828
    // against the 0.300 allowed. The close circles are only 0.005 apart. The last two squares
    // cover x from -10 to 10 and from 20 to 40, so neither contains the other.
    const struct
    {
        const char *name;
        PcbSelectedContour a, b;
        QString message;
    } cases[] = {
        // A corner of the outer square is 2 sqrt 2 from the inner one.
        {"sharp squares", square(30), square(28),
         centreText(uneven).arg(QStringLiteral("0.828"), QStringLiteral("0.300"))},
        {"too close", circle(50), circle(49.995),
         centreText("The spacing between the selected contours is too small to form a "
                    "centerline.")},
        {"side by side", square(10), square(10, 30),
         centreText("The two selected contours must be nested without crossing each other.")},
    };
    for (const auto &c : cases) {
        PcbCenterline centre;
        QString message;
        EXPECT_FALSE(pcbCenterlineBetween(c.a, c.b, centre, &message)) << c.name;
        EXPECT_EQ(message.toStdString(), c.message.toStdString()) << c.name;
        // A refused pair must leave no partial centreline behind.
        EXPECT_TRUE(centre.points.empty()) << c.name;
    }
    // Off-centre: the spacing runs from 2 to 3 around the board.
    PcbCenterline centre;
    QString message;
    EXPECT_FALSE(pcbCenterlineBetween(circle(50), circle(47.5, 0.5), centre, &message));
    // Only the wording before the bracket is compared, so the exact deviation and limit for this
    // pair are not pinned down.
    EXPECT_TRUE(message.startsWith(centreText(uneven).section(QLatin1Char('('), 0, 0)))
        << message.toStdString();
}

TEST(PcbOutlineCenterline, SamplesAndMedian)
{
    const std::vector<PcbContourPoint> sq{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    const std::vector<PcbContourPoint> samples = sampleContour(sq);
    // The perimeter of 40 gives 80 samples, one every 0.5, so sample 20 lies 10 along the line, at
    // the corner (10, 0).
    ASSERT_EQ(samples.size(), 80u);
    EXPECT_DOUBLE_EQ(samples[0].x, 0.0);
    EXPECT_NEAR(samples[20].x, 10.0, 1e-12);
    EXPECT_NEAR(samples[20].y, 0.0, 1e-12);
    EXPECT_EQ(sampleContour({{1, 1}}).size(), 0u);
    // A perimeter of about 3.41 would give only a handful of samples at that step, yet 64 come
    // back: short contours get a minimum count. A single point gives none.
    EXPECT_EQ(sampleContour({{0, 0}, {1, 0}, {0, 1}}).size(), 64u);
    EXPECT_EQ(medianOf({}), 0.0);
    EXPECT_EQ(medianOf({3, 1, 2}), 2.0);
    // With an even count the two middle values are averaged: 2 and 3 give 2.5. An empty list gives
    // zero.
    EXPECT_EQ(medianOf({4, 1, 3, 2}), 2.5);
    EXPECT_TRUE(isPointInContour({5, 5}, sq));
    EXPECT_FALSE(isPointInContour({15, 5}, sq));
    EXPECT_DOUBLE_EQ(distanceToContour({5, -3}, sq), 3.0);
}

} // namespace
