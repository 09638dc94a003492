// One closed contour from the segments of a picked outline object: the edge cases
// of welding, branching, several loops and flat loops, with areas and orientation checked
// against Boost.Geometry's polygon of the same points.

#include <pcb/PcbOutlineContour.h>

#include <project/PcbProjectState.h>

#include <boost/geometry/algorithms/append.hpp>
#include <boost/geometry/algorithms/area.hpp>
#include <boost/geometry/algorithms/correct.hpp>
#include <boost/geometry/algorithms/is_simple.hpp>
#include <boost/geometry/algorithms/within.hpp>
#include <boost/geometry/geometries/point_xy.hpp>
#include <boost/geometry/geometries/polygon.hpp>

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <cmath>

namespace {

namespace bg = boost::geometry;
using BgPoint = bg::model::d2::point_xy<double>;
// Counter-clockwise, open: the shoelace sign of our points is Boost's area sign.
using BgPolygon = bg::model::polygon<BgPoint, false, false>;

// Sixteen values in column order: the translation sits at indices 12 to 14, which the placement
// test relies on.
const PcbPlacementMatrix kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Only the plane coordinates of the two ends; the height is added when the list is flattened.
struct Seg
{
    float ax, ay, bx, by;
};

// Produces the flat input layout, six floats for each segment: x, y, z of one end and then of the
// other. Neighbouring segments repeat their shared point, so joining them up is left to the code
// under test.
std::vector<float> segments(const std::vector<Seg> &list, float z = 0.0f)
{
    std::vector<float> xyz;
    for (const Seg &s : list)
        xyz.insert(xyz.end(), {s.ax, s.ay, z, s.bx, s.by, z});
    return xyz;
}

// A closed polygon as its edges, in order.
std::vector<Seg> ring(const std::vector<std::pair<float, float>> &p)
{
    std::vector<Seg> out;
    for (size_t i = 0; i < p.size(); ++i) {
        const auto &a = p[i];
        // The modulo joins the last point back to the first, so callers list each corner once.
        const auto &b = p[(i + 1) % p.size()];
        out.push_back({a.first, a.second, b.first, b.second});
    }
    return out;
}

// The ring is deliberately not corrected first: the sign must survive, so that orientation is
// compared along with size.
double boostArea(const std::vector<PcbContourPoint> &points)
{
    BgPolygon polygon;
    for (const PcbContourPoint &p : points)
        bg::append(polygon.outer(), BgPoint(p.x, p.y));
    return bg::area(polygon);
}

std::string text(const char *source)
{
    return QCoreApplication::translate("PcbOutlineContour", source).toStdString();
}

TEST(PcbOutlineContour, WeldsNearlyMeetingEndsIntoOneLoop)
{
    // Ends 0.005 apart: one vertex each.
    const std::vector<Seg> rect{
        {0, 0, 20, 0}, {20.005f, 0, 20, 10}, {20, 10.005f, 0, 10}, {0.005f, 10, 0, 0.004f}};
    PcbSelectedContour contour;
    QString message;
    ASSERT_TRUE(pcbClosedContourFromSegments(segments(rect), kIdentity, contour, &message))
        << message.toStdString();
    // Eight segment ends collapse into four vertices; without welding no end would meet its
    // neighbour exactly except at two corners' worth of coordinates.
    ASSERT_EQ(contour.points.size(), 4u);
    EXPECT_NEAR(contour.signedArea, 200.0, 0.2);
    EXPECT_NEAR(contour.signedArea, boostArea(contour.points), 1e-9);
    // A vertex keeps the first point that made it.
    EXPECT_DOUBLE_EQ(contour.points[1].x, 20.0);
}

TEST(PcbOutlineContour, ShuffledAndReversedSegmentsWalkInOrderWithTheirOrientation)
{
    // An L outline, clockwise, with its edges shuffled and some drawn backwards.
    const std::vector<std::pair<float, float>> l{{0, 0},   {0, 30},  {10, 30},
                                                 {10, 10}, {25, 10}, {25, 0}};
    std::vector<Seg> edges = ring(l);
    // After the swaps the first segment in the list is (10, 10) to (25, 10), which still runs
    // clockwise, and the third is then drawn backwards. The result must be clockwise all the same.
    std::swap(edges[1], edges[4]);
    std::swap(edges[0], edges[3]);
    edges[2] = {edges[2].bx, edges[2].by, edges[2].ax, edges[2].ay};
    PcbSelectedContour contour;
    ASSERT_TRUE(pcbClosedContourFromSegments(segments(edges), kIdentity, contour, nullptr));
    ASSERT_EQ(contour.points.size(), 6u);
    const double area = boostArea(contour.points);
    // The L is a 10 by 30 arm plus a 15 by 10 foot, 450 in all, and negative because the outline
    // is clockwise.
    EXPECT_NEAR(area, -(30.0 * 10 + 15.0 * 10), 1e-6);
    EXPECT_NEAR(contour.signedArea, area, 1e-9);
    BgPolygon polygon;
    for (const PcbContourPoint &p : contour.points)
        bg::append(polygon.outer(), BgPoint(p.x, p.y));
    // The area above needed the original direction, but the containment checks need the
    // counter-clockwise one that the type declares, so the ring is turned only now.
    bg::correct(polygon);
    // A walk in order makes a simple polygon; a jumbled one would cross itself.
    EXPECT_TRUE(bg::is_simple(polygon));
    EXPECT_TRUE(bg::within(BgPoint(5, 25), polygon));
    // This point is inside the bounding box but in the notch of the L, so it shows that the
    // concave corner was kept.
    EXPECT_FALSE(bg::within(BgPoint(20, 20), polygon));
}

TEST(PcbOutlineContour, PlacesByTheWorldMatrixAndTakesTheHighestEnd)
{
    // Moved by (10, 0, 1.6).
    PcbPlacementMatrix moved = kIdentity;
    moved[12] = 10.0f;
    moved[14] = 1.6f;
    PcbSelectedContour contour;
    ASSERT_TRUE(pcbClosedContourFromSegments(segments(ring({{0, 0}, {5, 0}, {5, 5}, {0, 5}})),
                                             moved, contour, nullptr));
    EXPECT_NEAR(contour.points[0].x, 10.0, 1e-6);
    EXPECT_NEAR(contour.z, 1.6, 1e-6);

    // A mirror in X turns the order over.
    PcbPlacementMatrix mirrored = kIdentity;
    // Negating x turns the counter-clockwise square of area 25 into a clockwise one, hence -25.
    mirrored[0] = -1.0f;
    ASSERT_TRUE(pcbClosedContourFromSegments(segments(ring({{0, 0}, {5, 0}, {5, 5}, {0, 5}})),
                                             mirrored, contour, nullptr));
    EXPECT_NEAR(contour.signedArea, -25.0, 1e-9);
}

TEST(PcbOutlineContour, RefusesWhatIsNotOneClosedLoop)
{
    const char *notClosed = "The selected object does not contain a closed contour.";
    const char *branched =
        "Each selected double-line object must be one unbranched closed contour.";
    const char *several =
        "Each selected double-line object must contain exactly one closed contour.";
    const char *flat = "The selected contour has no usable enclosed area.";
    std::vector<Seg> hanging = ring({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // The extra segment gives the corner (10, 10) a third neighbour and leaves (15, 15) with only
    // one.
    hanging.push_back({10, 10, 15, 15});
    std::vector<Seg> two = ring({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    const std::vector<Seg> other = ring({{20, 0}, {30, 0}, {30, 10}, {20, 10}});
    two.insert(two.end(), other.begin(), other.end());
    std::vector<Seg> withZeroLength = ring({{0, 0}, {4, 0}, {4, 4}});
    withZeroLength.push_back({1, 1, 1.004f, 1});
    // The rows separate four refusals. Too few segments, an unpaired vertex (21 floats make 7
    // vertices) or nothing longer than the weld distance count as not closed. A vertex without
    // exactly two neighbours counts as branched, which also catches the open polyline at its ends.
    // Two complete rings are one too many, and the collinear triangle closes but encloses nothing.
    const struct
    {
        const char *name;
        std::vector<float> xyz;
        const char *message;
    } cases[] = {
        {"two segments", segments({{0, 0, 1, 0}, {1, 0, 1, 1}}), notClosed},
        {"odd vertex count",
         {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 0, 2, 2, 0, 5, 5, 5},
         notClosed},
        {"only short segments", segments({{0, 0, 0, 0.001f}, {1, 1, 1, 1}, {2, 2, 2.005f, 2}}),
         notClosed},
        {"hanging segment", segments(hanging), branched},
        {"open polyline", segments({{0, 0, 10, 0}, {10, 0, 10, 10}, {10, 10, 0, 10}}), branched},
        {"two rectangles", segments(two), several},
        {"collinear triangle", segments(ring({{0, 0}, {5, 0}, {10, 0}})), flat},
    };
    for (const auto &c : cases) {
        PcbSelectedContour contour;
        // The height is set to 7 beforehand so that the check for zero proves the contour is reset
        // on failure and not merely left alone.
        contour.z = 7.0;
        QString message;
        EXPECT_FALSE(pcbClosedContourFromSegments(c.xyz, kIdentity, contour, &message)) << c.name;
        EXPECT_EQ(message.toStdString(), text(c.message)) << c.name;
        EXPECT_TRUE(contour.points.empty()) << c.name;
        EXPECT_EQ(contour.z, 0.0) << c.name;
    }
    // A segment shorter than the weld distance is dropped, not a branch.
    PcbSelectedContour contour;
    EXPECT_TRUE(
        pcbClosedContourFromSegments(segments(withZeroLength), kIdentity, contour, nullptr));
}

TEST(PcbOutlineContour, OutlineSourceSideFallsBackToTheMachinedSide)
{
    // A stored side of Top or Bottom wins over the machined side. An unassigned one takes the
    // machined side, and Top is the last resort when neither is set. The value 9 names no known
    // side and must not be passed through.
    const struct
    {
        PcbSide side, execution, expected;
    } cases[] = {
        {PcbSide::Top, PcbSide::Bottom, PcbSide::Top},
        {PcbSide::Bottom, PcbSide::Top, PcbSide::Bottom},
        {PcbSide::Unassigned, PcbSide::Bottom, PcbSide::Bottom},
        {PcbSide::Unassigned, PcbSide::Unassigned, PcbSide::Top},
        {static_cast<PcbSide>(9), PcbSide::Top, PcbSide::Top},
    };
    for (const auto &c : cases) {
        PcbOutlineFallback fallback;
        fallback.side = c.side;
        fallback.executionSide = c.execution;
        EXPECT_EQ(fallback.outlineSourceSide(), c.expected);
    }
}

} // namespace
