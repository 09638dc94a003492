/*
 * Checks the curve helpers on small inputs whose results can be worked out by hand: the floored
 * Catmull-Rom samples, the closed smoothing with a tension, one cubic Bezier point, and the path
 * made from a picture's edges. The cases also pin down what comes back for too few, repeated or
 * mismatched points and for a null or uniform picture.
 */
#include <render/scene/internal/CurveSmoothing.h>

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

TEST(CatmullRomSample, FewerThanFourPointsGiveTheOrigin)
{
    for (std::size_t n : {0u, 1u, 3u}) {
        SCOPED_TRACE(n);
        // Too short an input gives one point at the origin and not an empty list, so a caller
        // can't tell it from a result by emptiness.
        EXPECT_EQ(catmullRomSample(std::vector<glm::dvec2>(n, glm::dvec2(5.0, 7.0))),
                  std::vector<glm::dvec2>{glm::dvec2(0.0)});
    }
}

TEST(CatmullRomSample, UnitStepsOnALineGiveTenFlooredPoints)
{
    // Only the span between the two inner points is drawn. Its samples at x = 1.0, 1.1 and so on
    // up to 1.9 all floor to 1, hence ten equal points.
    const std::vector<glm::dvec2> out = catmullRomSample({{0, 0}, {1, 0}, {2, 0}, {3, 0}});
    // The parameter steps by a tenth from 1; its tenth step lands just above 2.
    EXPECT_EQ(out, std::vector<glm::dvec2>(10, glm::dvec2(1, 0)));
}

TEST(CatmullRomSample, SegmentsFollowOneAnotherFromTheSecondPoint)
{
    const std::vector<glm::dvec2> points{{0, 0}, {10, 0}, {20, 10}, {30, 10}, {40, 0}};
    const std::vector<glm::dvec2> out = catmullRomSample(points);
    // Five points give two spans of about ten samples each. The upper limit leaves room for one
    // more per span, where rounding lets the last step still fall inside.
    ASSERT_GE(out.size(), 20u);
    ASSERT_LE(out.size(), 22u);
    EXPECT_EQ(out.front(), glm::dvec2(10, 0));
    // Between the inner points, within the box of the curve's control polygon.
    for (const glm::dvec2 &p : out) {
        // Flooring can lower a coordinate by up to one, so the lower bound has that much slack.
        EXPECT_GE(p.x, 10.0 - 1.0);
        EXPECT_LE(p.x, 30.0);
        EXPECT_GE(p.y, -1.0);
        EXPECT_LE(p.y, 11.0);
    }
}

TEST(CatmullRomSample, RepeatedPointsGiveNoNumbersThatAreNot)
{
    // A zero chord would divide by zero, and a zero step never end.
    const std::vector<glm::dvec2> out =
        catmullRomSample({{0, 0}, {5, 5}, {5, 5}, {9, 1}, {12, 4}, {12, 4}});
    for (const glm::dvec2 &p : out)
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST(SmoothClosedCurve, PassesThroughEveryPointWithTwentySamplesPerSpan)
{
    const std::vector<std::vector<float>> square{{0, 0, 1}, {10, 0, 1}, {10, 10, 2}, {0, 10, 2}};
    const std::vector<std::vector<float>> out = smoothClosedCurve(square, 1.0f);
    // Four corners give four spans, the last one leading back to the first corner, with 20 samples
    // each. Every span starts at its corner, so corner c is sample 20 * c, and the third component
    // is carried along.
    ASSERT_EQ(out.size(), 80u);
    for (std::size_t c = 0; c < square.size(); ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(out[20 * c], square[c]);
    }
    // Tension 1 is Catmull-Rom: the span from (0, 0) to (10, 0) bows away from the square.
    EXPECT_LT(out[10][1], 0.0f);
}

TEST(SmoothClosedCurve, OnePointRepeatsAndMixedLengthsGiveNothing)
{
    const std::vector<std::vector<float>> single = smoothClosedCurve({{3, 4}}, 0.5f);
    ASSERT_EQ(single.size(), 20u);
    for (const std::vector<float> &p : single) {
        ASSERT_EQ(p.size(), 2u);
        EXPECT_NEAR(p[0], 3.0f, 1e-5f);
        EXPECT_NEAR(p[1], 4.0f, 1e-5f);
    }
    // One point with a different number of components makes the whole result empty; the points
    // that do match are not smoothed on their own.
    EXPECT_TRUE(smoothClosedCurve({{0, 0}, {1, 1, 1}, {2, 0}}, 1.0f).empty());
    EXPECT_TRUE(smoothClosedCurve({}, 1.0f).empty());
}

TEST(CubicBezierPoint, EndsAndMiddle)
{
    const std::vector<float> p0{0, 0, 0}, p1{0, 8, 0}, p2{8, 8, 0}, p3{8, 0, 4};
    EXPECT_EQ(cubicBezierPoint(p0, p1, p2, p3, 0.0f), p0);
    EXPECT_EQ(cubicBezierPoint(p0, p1, p2, p3, 1.0f), p3);
    // At the middle the weights are 1/8, 3/8, 3/8 and 1/8: x = 3 + 1 = 4, y = 3 + 3 = 6, z = 4 / 8
    // = 0.5. Floats hold these exactly, so plain equality works.
    EXPECT_EQ(cubicBezierPoint(p0, p1, p2, p3, 0.5f), (std::vector<float>{4, 6, 0.5f}));
}

TEST(EdgeContourPath, UniformPictureHasNoEdges)
{
    QImage uniform(40, 30, QImage::Format_RGB888);
    uniform.fill(QColor(90, 90, 90));
    EXPECT_TRUE(edgeContourPath(uniform, 50, 150, 100.0f).isEmpty());
    EXPECT_TRUE(cannyEdgeContours(QImage(), 50, 150).isEmpty());
}

TEST(EdgeContourPath, SquareEdgesScaleToTheWidthAboutTheCentre)
{
    QImage picture(40, 30, QImage::Format_RGB888);
    picture.fill(Qt::white);
    // The painter is a temporary and ends with this statement, so the drawing is finished before
    // the picture is read.
    QPainter(&picture).fillRect(10, 5, 20, 20, Qt::black);
    const QPainterPath path = edgeContourPath(picture, 50, 150, 80.0f);
    ASSERT_FALSE(path.isEmpty());
    // 2 units per pixel about pixel (20, 15): the square's edge pixels lie within a pixel of
    // x 10..30 and y 5..25.
    const QRectF box = path.boundingRect();
    // The tolerance of 2.5 units is one pixel, 2 units here, and a little more, because an edge
    // may be found on either side of the boundary.
    EXPECT_NEAR(box.left(), (10 - 20) * 2.0, 2.5);
    EXPECT_NEAR(box.right(), (30 - 20) * 2.0, 2.5);
    EXPECT_NEAR(box.top(), (5 - 15) * 2.0, 2.5);
    EXPECT_NEAR(box.bottom(), (25 - 15) * 2.0, 2.5);
}
