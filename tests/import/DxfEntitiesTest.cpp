/*
 * Checks the 2D entities of the DXF import directly, without a drawing or a reader. Arcs are built
 * from a circle, two end points and two angles, then their sampled points are compared with the
 * true circle and with the chord counts that the tolerance calls for. Transforms are checked for
 * what they do to sense, sweep and point order. Joining is checked from both sides: the receiver
 * takes over the points, and the piece it took is marked as joined, so later passes can tell it
 * from a live one.
 */
#include <import/dxf/internal/Arc.h>
#include <import/dxf/internal/Circle.h>
#include <import/dxf/internal/LineList.h>

#include <glm/geometric.hpp>
#include <glm/gtc/constants.hpp>
#include <glm/mat2x2.hpp>

#include <gtest/gtest.h>

#include <cmath>

using dxfwrap::Arc;
using dxfwrap::Circle;
using dxfwrap::Geometry2D;
using dxfwrap::LineList;

namespace {

// The ends and angles stay the same for either sense; only the flag differs, so a test can see
// what the sense alone changes.
Arc quarterArc(float radius, bool ccw, const std::string &layer = "0")
{
    const Circle c(glm::vec2(0.0f), radius, ccw, layer);
    return Arc(c, glm::vec2(radius, 0.0f), glm::vec2(0.0f, radius), 0.0f, glm::half_pi<float>(),
               layer);
}

} // namespace

TEST(DxfArc, SamplesTwoPointsPerChordBetweenItsEnds)
{
    const Arc a = quarterArc(1.0f, true);
    // Chords within 0.001 of a unit circle span 2 acos(0.999) each.
    const auto n = static_cast<std::size_t>(
        std::ceil(glm::half_pi<double>() / (2.0 * std::acos(1.0 - 0.001))));
    // A chord is stored as a pair of points, so inner points appear twice. Here acos(0.999) is
    // about 0.0447, a chord spans 0.0894, and a quarter turn of 1.571 needs 18 chords, hence 36
    // points.
    ASSERT_EQ(a.points.size(), 2 * n);
    EXPECT_EQ(a.points.front(), glm::vec2(1.0f, 0.0f));
    EXPECT_EQ(a.points.back(), glm::vec2(0.0f, 1.0f));
    for (const glm::vec2 &p : a.points)
        EXPECT_NEAR(glm::length(p), 1.0f, 1e-5f);
}

// Chords follow a sag tolerance, not a fixed length: a large circle needs
// far fewer than one per 0.001 units, and none strays further than 0.001.
TEST(DxfArc, ChordsKeepWithinTheToleranceOfTheArc)
{
    for (const float radius : {0.02f, 1.0f, 51.0f, 5000.0f}) {
        const Circle c(glm::vec2(3.0f, -2.0f), radius, true, "0");
        const glm::vec2 s(3.0f + radius, -2.0f);
        const glm::vec2 e(3.0f, -2.0f + radius);
        const Arc a(c, s, e, 0.0, glm::half_pi<double>(), "0");
        const double length = glm::half_pi<double>() * radius;
        // The bound is a quarter of one chord per 0.001 units, plus 8 for tiny arcs. At radius 1
        // it allows about 400 points, where 36 are expected.
        EXPECT_LT(static_cast<double>(a.points.size()), length / 0.001 / 4.0 + 8.0) << radius;
        // Steps by two because points come in pairs. A chord strays furthest from its arc at its
        // middle, so the middle's distance to the centre gives the sag.
        for (std::size_t i = 0; i + 1 < a.points.size(); i += 2) {
            const glm::vec2 mid = 0.5f * (a.points[i] + a.points[i + 1]);
            const float sag = radius - glm::distance(mid, c.center);
            EXPECT_LE(sag, 0.001f + radius * 1e-6f) << radius << " chord " << i / 2;
        }
    }
}

TEST(DxfCircle, ChordCountIsTheFewestWithinTheTolerance)
{
    for (const double radius : {0.5, 1.0, 51.0, 1.0e4}) {
        const int n = dxfwrap::circleSegmentCount(radius);
        // Two-sided check: n chords keep within 0.001 and n - 1 do not, so the count is neither
        // too small nor wasteful.
        EXPECT_LE(radius * (1.0 - std::cos(glm::pi<double>() / n)), 0.001) << radius;
        EXPECT_GT(radius * (1.0 - std::cos(glm::pi<double>() / (n - 1))), 0.001) << radius;
    }
    // Tiny circles keep a dozen chords; nothing for a circle that is not one.
    EXPECT_EQ(dxfwrap::circleSegmentCount(0.001), 12);
    EXPECT_EQ(dxfwrap::circleSegmentCount(0.0), 0);
    EXPECT_EQ(dxfwrap::circleSegmentCount(std::nan("")), 0);
}

TEST(DxfArc, ShortArcKeepsOnlyItsEnds)
{
    const Circle c(glm::vec2(0.0f), 0.005f, "0");
    // A chord at radius 0.005 may span 2 acos(0.8), about 1.29 radians. The sweep of 1.0 fits in
    // one chord, so just the two given ends remain.
    const Arc a(c, glm::vec2(0.005f, 0.0f), glm::vec2(0.0f, 0.005f), 0.0f, 1.0f, "0");
    ASSERT_EQ(a.points.size(), 2u);
}

TEST(DxfArc, ClockwiseListsEndFirst)
{
    const Arc a = quarterArc(1.0f, false);
    EXPECT_EQ(a.points.front(), glm::vec2(0.0f, 1.0f));
    EXPECT_EQ(a.points.back(), glm::vec2(1.0f, 0.0f));
}

TEST(DxfArc, HugeArcIsCappedInChords)
{
    // A radius of 10^8 would need about 700 000 chords within 0.001.
    const Circle c(glm::vec2(0.0f), 1.0e8f, "0");
    const Arc a(c, glm::vec2(1.0e8f, 0.0f), glm::vec2(1.0e8f, 0.0f), 0.0f, glm::two_pi<float>(),
                "0");
    EXPECT_EQ(a.points.size(), static_cast<std::size_t>(2 * dxfwrap::kMaxArcSegments));
    EXPECT_EQ(dxfwrap::arcSegmentCount(std::nan(""), 1.0), 0);
    EXPECT_EQ(dxfwrap::arcSegmentCount(HUGE_VAL, 1.0), 0);
}

TEST(DxfArc, MirrorTwiceRestoresSenseAndOrder)
{
    Arc a = quarterArc(2.0f, true);
    const Arc before = a;
    // A mirror has a negative determinant and so reverses the sense. Clockwise arcs list their end
    // first, which is why the front becomes the image of the old back point.
    const glm::mat2 mirror(-1.0f, 0.0f, 0.0f, 1.0f);
    a.transform(mirror, glm::vec2(0.0f));
    EXPECT_EQ(a.ccw, 0);
    EXPECT_EQ(a.points.front(), glm::vec2(-0.0f, 2.0f));
    a.transform(mirror, glm::vec2(0.0f));
    EXPECT_EQ(a.ccw, before.ccw);
    EXPECT_EQ(a.points, before.points);
}

TEST(DxfArc, TransformPastTheStartKeepsSweepPositive)
{
    Arc a = quarterArc(1.0f, true);
    // A half turn brings the start angle to pi and the end to -pi/2.
    a.transform(glm::mat2(-1.0f, 0.0f, 0.0f, -1.0f), glm::vec2(5.0f, 0.0f));
    // The plain difference of the angles, -pi/2 - pi, is -3pi/2. A full turn has to be added to
    // get back the quarter turn.
    EXPECT_GT(a.sweep, 0.0f);
    EXPECT_NEAR(a.sweep, glm::half_pi<float>(), 1e-5f);
    EXPECT_NEAR(a.center.x, 5.0f, 1e-6f);
}

TEST(DxfGeometry, SamePointIsStrictlyBelowOneTenThousandth)
{
    EXPECT_TRUE(dxfwrap::samePoint(glm::vec2(0.0f), glm::vec2(0.5e-4f, 0.0f)));
    EXPECT_FALSE(dxfwrap::samePoint(glm::vec2(0.0f), glm::vec2(1e-4f, 0.0f)));
}

TEST(DxfJoin, ChainsTouchingPolylinesOfOneLayer)
{
    LineList a({{0, 0}, {1, 0}}, "L");
    LineList b({{1, 0}, {2, 0}}, "L");
    ASSERT_TRUE(a.join(&b));
    EXPECT_EQ(b.type, Geometry2D::TypeJoined);
    // The shared point (1, 0) stays in twice, which keeps the layout of two points per segment.
    EXPECT_EQ(a.points, (std::vector<glm::vec2>{{0, 0}, {1, 0}, {1, 0}, {2, 0}}));
}

TEST(DxfJoin, RefusesOtherLayersCirclesAndClosedReceivers)
{
    LineList a({{0, 0}, {1, 0}}, "L");
    LineList other({{1, 0}, {2, 0}}, "M");
    EXPECT_FALSE(a.join(&other));
    Circle c(glm::vec2(1.0f, 0.0f), 1.0f, "L");
    EXPECT_FALSE(a.join(&c));
    EXPECT_FALSE(c.join(&a));

    // First and last point agree, so the polyline is closed. It refuses another polyline even
    // though that one touches it at (0, 0).
    LineList closed({{0, 0}, {1, 0}, {1, 1}, {0, 0}}, "L");
    LineList touching({{0, 0}, {-1, 0}}, "L");
    EXPECT_FALSE(closed.join(&touching));
    Arc arc = quarterArc(1.0f, true, "L");
    // (1, 0) is the arc's start; the closed square still takes it.
    LineList square({{1, 0}, {2, 0}, {2, 1}, {1, 0}}, "L");
    EXPECT_TRUE(square.join(&arc));
    EXPECT_EQ(arc.type, Geometry2D::TypeJoined);
}

TEST(DxfJoin, ArcMeetingAtBothLastPointsGoesInFront)
{
    // Both pieces end at (0, 1). They can be chained only if one of them is turned round, and here
    // it is the receiver.
    LineList a({{5, 5}, {0, 1}}, "L");
    Arc arc = quarterArc(1.0f, true, "L");
    ASSERT_TRUE(a.join(&arc));
    // Reversed receiver behind the arc's own points.
    EXPECT_EQ(a.points.front(), glm::vec2(1.0f, 0.0f));
    EXPECT_EQ(a.points.back(), glm::vec2(5.0f, 5.0f));
}
