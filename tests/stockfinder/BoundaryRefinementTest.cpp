// Top outlines on drawn top-plane canvases (4 px/mm): rectangles and circles come back where
// they were drawn, side walls in the region masks do not widen them, holes that neither view
// covers are cut, and weak evidence shows as a freeform outline rather than a wrong shape.
#include <stockfinder/Error.h>
#include <stockfinder/internal/BoundaryRefinement.h>
#include <stockfinder/internal/CurvedOutline.h>
#include <stockfinder/internal/MaskOps.h>

#include "DrawnCanvas.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>


namespace {

namespace detail = fenrik::sf::detail;
namespace test = fenrik::sf::test;
using fenrik::sf::Shape;

const cv::Size kTopCanvas(400, 300);
// Region masks drawn on the canvas itself, 4 px/mm.
constexpr double kCanvasPixelMm = 0.25;
using test::fillDrawn;
using test::Painter;

cv::Mat render(const Painter &paint, int seed)
{
    return test::drawnCanvas(kTopCanvas, paint, seed, 35, 70);
}

std::vector<cv::Point2f> box(cv::Point2f centre, cv::Size2f size, float angle)
{
    return detail::orderedCorners(cv::RotatedRect(centre, size, angle));
}

cv::Mat grown(const cv::Mat &mask, int px)
{
    cv::Mat out;
    cv::dilate(mask, out, detail::kernel(2 * px + 1));
    return out;
}

double worstRectangleCorner(std::vector<cv::Point2f> a, const std::vector<cv::Point2f> &truth)
{
    a = detail::orderedCorners(cv::minAreaRect(a));
    double worst = 0.0;
    for (size_t k = 0; k < 4; ++k)
        worst = std::max(worst, double(cv::norm(a[k] - truth[k])));
    return worst;
}

struct RectangleCase {
    const char *name;
    float angle;
    std::array<cv::Point2d, 2> parallax;
    int wallPx; // each view's mask runs this far past the top towards its camera
};

class RectangleTop : public ::testing::TestWithParam<RectangleCase> {};

TEST_P(RectangleTop, ComesBackWithinAFifthOfAMillimetre)
{
    const RectangleCase &c = GetParam();
    const auto truth = box({200, 150}, {200, 120}, c.angle);
    const Painter top = [&](cv::Mat &big) { fillDrawn(big, truth, cv::Scalar(180, 190, 200)); };
    const std::array<cv::Mat, 2> images{render(top, 1), render(top, 2)};
    const cv::Mat exact = detail::polygonMask(kTopCanvas, truth);
    cv::Mat topMask;
    cv::erode(exact, topMask, detail::kernel(5));
    std::array<cv::Mat, 2> masks;
    for (size_t v = 0; v < 2; ++v) {
        masks[v] = exact.clone();
        // The wall this view sees joins its region on the side facing its camera.
        for (int k = 1; k <= c.wallPx; ++k) {
            const cv::Point2d n = c.parallax[v] * (1.0 / std::max(cv::norm(c.parallax[v]), 1e-9));
            cv::Mat shifted;
            const cv::Matx23d t(1, 0, n.x * k, 0, 1, n.y * k);
            cv::warpAffine(exact, shifted, t, kTopCanvas, cv::INTER_NEAREST);
            masks[v] |= shifted;
        }
    }
    const detail::Boundary b = detail::refineBoundary(images, topMask, masks, {0, 0}, c.parallax, false, kCanvasPixelMm);
    ASSERT_EQ(b.shape, Shape::Rectangle) << b.source;
    EXPECT_LT(worstRectangleCorner(b.outline, truth), 0.8); // 0.2 mm
    EXPECT_TRUE(b.corners);
    EXPECT_FALSE(b.unresolved);
    ASSERT_EQ(b.edges.size(), 4u);
    for (const auto &e : b.edges) {
        EXPECT_GT(e.confidence, 0.22);
        EXPECT_GE(e.support, 0.875);
    }
    EXPECT_GT(b.retained, 0.75);
    EXPECT_GT(detail::iou(b.mask, exact), 0.97);
}

INSTANTIATE_TEST_SUITE_P(
    Table, RectangleTop,
    ::testing::Values(RectangleCase{"Square", 0.0f, {}, 0}, RectangleCase{"TurnedTwoDegrees", 2.0f, {}, 0},
                      RectangleCase{"TurnedBetweenTrials", -1.4f, {}, 0},
                      // Both cameras off to the side: each region carries a 6 mm wall.
                      RectangleCase{"WallsInTheMasks", 0.0f, {cv::Point2d(-30, 0), cv::Point2d(0, 30)}, 24}),
    [](const auto &p) { return std::string(p.param.name); });

TEST(CircleTop, IsACircleFromTheVisibleCurve)
{
    const Painter disc = [](cv::Mat &big) {
        cv::circle(big, test::drawnPoint({190.5f, 140.25f}), int(std::lround(62.0 * test::kDrawnSuper * 16)),
                   cv::Scalar(200, 190, 170),
                   cv::FILLED, cv::LINE_8, 4);
    };
    const std::array<cv::Mat, 2> images{render(disc, 3), render(disc, 4)};
    cv::Mat exact = cv::Mat::zeros(kTopCanvas, CV_8UC1);
    cv::circle(exact, cv::Point(190, 140), 62, cv::Scalar(255), cv::FILLED);
    cv::Mat topMask;
    cv::erode(exact, topMask, detail::kernel(3));
    const detail::Boundary b =
        detail::refineBoundary(images, topMask, {grown(exact, 3), grown(exact, 3)}, {0, 0}, {}, false, kCanvasPixelMm);
    ASSERT_EQ(b.shape, Shape::Circle);
    EXPECT_EQ(b.source, "visible_curve");
    EXPECT_NEAR(b.radius, 62.0, 0.5);
    EXPECT_NEAR(b.rect.center.x, 190.5, 0.5);
    EXPECT_NEAR(b.rect.center.y, 140.25, 0.5);
    EXPECT_EQ(b.outline.size(), 180u);
    EXPECT_TRUE(b.edges.empty());
}

TEST(BoundaryRefinement, EmptyTopIsAMeasurementError)
{
    const cv::Mat image(kTopCanvas, CV_8UC3, cv::Scalar(50, 50, 50));
    const cv::Mat none = cv::Mat::zeros(kTopCanvas, CV_8UC1);
    try {
        detail::refineBoundary({image, image}, none, {none, none}, {0, 0}, {}, false, kCanvasPixelMm);
        FAIL() << "no error";
    } catch (const fenrik::sf::Error &e) {
        EXPECT_EQ(e.code, fenrik::sf::ErrorCode::MeasurementFailed);
        EXPECT_STREQ(e.what(), "Empty top-plane contour");
    }
}

TEST(BoundaryRefinement, WithoutEdgesKeepsTheRegionsOwnOutline)
{
    // A top the colour of a nearly flat bed, with faint noise that differs between the
    // views: no side is confirmed, so no rectangle is made up.
    const cv::Mat image = test::drawnCanvas(kTopCanvas, {}, 5, 50, 53);
    const cv::Mat other = test::drawnCanvas(kTopCanvas, {}, 6, 50, 53);
    const cv::Mat exact = detail::polygonMask(kTopCanvas, box({200, 150}, {200, 120}, 0.0f));
    const detail::Boundary b =
        detail::refineBoundary({image, other}, exact, {exact, exact}, {0, 0}, {}, false, kCanvasPixelMm);
    EXPECT_EQ(b.shape, Shape::Freeform);
    EXPECT_EQ(b.source, "visible_top_outline");
    EXPECT_EQ(cv::countNonZero(b.mask != exact), 0);
    ASSERT_EQ(b.edges.size(), 4u);
    for (const auto &e : b.edges)
        EXPECT_LE(e.confidence, 0.22);
}

TEST(BoundaryRefinement, CutsAHoleNeitherViewCovers)
{
    const auto truth = box({200, 150}, {220, 160}, 0.0f);
    const Painter top = [&](cv::Mat &big) {
        fillDrawn(big, truth, cv::Scalar(180, 190, 200));
        fillDrawn(big, box({170, 140}, {40, 36}, 0.0f), cv::Scalar(20, 20, 25));
    };
    const std::array<cv::Mat, 2> images{render(top, 6), render(top, 7)};
    const cv::Mat exact = detail::polygonMask(kTopCanvas, truth);
    const cv::Mat hole = detail::polygonMask(kTopCanvas, box({170, 140}, {40, 36}, 0.0f));
    const cv::Mat region = exact & ~hole;
    const detail::Boundary b = detail::refineBoundary(images, exact, {region, region}, {0, 0}, {}, false, kCanvasPixelMm);
    ASSERT_EQ(b.shape, Shape::Rectangle);
    // Most of the hole is out of the mask; the rest of the top is kept.
    EXPECT_LT(cv::countNonZero(b.mask & hole), 0.2 * cv::countNonZero(hole));
    EXPECT_GT(cv::countNonZero(b.mask & region), 0.97 * cv::countNonZero(region));
}

TEST(FreeformOutline, MovesAnOffsetOutlineOntoTheSharedEdge)
{
    // An L-shaped top, its region drawn 4 px too small all round.
    const std::vector<cv::Point2f> ell{{100, 80}, {300, 80}, {300, 160}, {200, 160}, {200, 230}, {100, 230}};
    const Painter top = [&](cv::Mat &big) { fillDrawn(big, ell, cv::Scalar(190, 200, 205)); };
    const std::array<cv::Mat, 2> images{render(top, 8), render(top, 9)};
    const cv::Mat exact = detail::polygonMask(kTopCanvas, ell);
    cv::Mat shrunk;
    cv::erode(exact, shrunk, detail::kernel(9));
    detail::ViewGradients g;
    for (size_t v = 0; v < 2; ++v)
        test::scharrGradients(images[v], g[v].gx, g[v].gy);
    const detail::Boundary b =
        detail::refineFreeformOutline(g, detail::contour(shrunk, cv::CHAIN_APPROX_NONE), shrunk);
    EXPECT_EQ(b.shape, Shape::Freeform);
    EXPECT_GT(detail::iou(b.mask, exact), detail::iou(shrunk, exact) + 0.02);
    EXPECT_GT(detail::iou(b.mask, exact), 0.96);
}

struct CornerCase {
    const char *name;
    float gapPx; // how far outside both regions the corners lie
    double maskPixelMm; // the pixel the regions were cut at
    bool supported;
};

class CornerSupport : public ::testing::TestWithParam<CornerCase> {};

TEST_P(CornerSupport, AllowsTwoAndAHalfPercentOfTheShorterSideAndTheMaskPixel)
{
    // 200 x 120 px = 50 x 30 mm: tolerance 0.75 mm, clamped up to 1 mm = 4 px, plus half the
    // mask pixel's diagonal (0.18 mm for a canvas pixel, 0.71 mm for a 1 mm one).
    cv::Mat region = cv::Mat::zeros(kTopCanvas, CV_8UC1);
    cv::rectangle(region, cv::Rect(100, 90, 200, 120), cv::Scalar(255), cv::FILLED);
    cv::Mat outside;
    cv::distanceTransform(region == 0, outside, cv::DIST_L2, 5, CV_32F);
    const float g = GetParam().gapPx;
    const detail::Extents e{100.0 - g, 299.0 + g, 90.0, 209.0};
    const auto corners = detail::rectangleCorners({1, 0}, {0, 1}, e);
    EXPECT_EQ(detail::cornersSupported(corners, e, {outside, outside}, GetParam().maskPixelMm), GetParam().supported);
}

INSTANTIATE_TEST_SUITE_P(Table, CornerSupport,
                         ::testing::Values(CornerCase{"OnTheRegion", 0.0f, kCanvasPixelMm, true},
                                           CornerCase{"ThreePxOut", 3.0f, kCanvasPixelMm, true},
                                           CornerCase{"FivePxOut", 5.0f, kCanvasPixelMm, false},
                                           // 1.5 mm: beyond a canvas-pixel mask, within a 1 mm mask's pixel.
                                           CornerCase{"SixPxOutOfACanvasMask", 6.0f, kCanvasPixelMm, false},
                                           CornerCase{"SixPxOutOfACoarseMask", 6.0f, 1.0, true},
                                           CornerCase{"EightPxOutOfACoarseMask", 8.0f, 1.0, false}),
                         [](const auto &p) { return std::string(p.param.name); });

} // namespace
