// Extra internal regions on drawn canvases: a pocket inside a plate comes back as a fitted
// rectangle, a bore as a circle, each once; nothing outside a region, on a fixture or too
// near a region's outline counts.
#include <stockfinder/internal/Ellipse.h>
#include <stockfinder/internal/ExtraRegions.h>
#include <stockfinder/internal/MaskOps.h>

#include "DrawnCanvas.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

namespace {
// Its own names: the file shares a unity batch with the other tests.
namespace extra_regions_test {

namespace detail = fenrik::sf::detail;
namespace test = fenrik::sf::test;
using fenrik::sf::Shape;

const cv::Size kSize(480, 360);
const double kMinArea = 200;

std::vector<cv::Point2f> rect(cv::Point2f centre, cv::Size2f size, float angle = 0)
{
    return detail::orderedCorners(cv::RotatedRect(centre, size, angle));
}

std::vector<cv::Point2f> disc(cv::Point2f centre, float radius)
{
    return detail::ellipsePolygon(cv::RotatedRect(centre, {2 * radius, 2 * radius}, 0));
}

detail::Object region(const std::vector<cv::Point2f> &outline)
{
    detail::Object o;
    o.contour = outline;
    o.mask = detail::polygonMask(kSize, outline);
    return o;
}

const std::vector<cv::Point2f> kPlate = rect({240, 180}, {360, 260}, 4);
const std::vector<cv::Point2f> kPocket = rect({170, 150}, {110, 70}, 4);
const std::vector<cv::Point2f> kBore = disc({320, 210}, 32);
// Drawn on the bed beside the plate, where no region holds it.
const std::vector<cv::Point2f> kStray = rect({450, 40}, {40, 40});

cv::Mat drawnPlate()
{
    return test::drawnCanvas(
        kSize,
        [](cv::Mat &big) {
            test::fillDrawn(big, kPlate, cv::Scalar(185, 195, 205));
            test::fillDrawn(big, kPocket, cv::Scalar(110, 115, 120));
            test::fillDrawn(big, kBore, cv::Scalar(40, 90, 150));
            test::fillDrawn(big, kStray, cv::Scalar(200, 200, 200));
        },
        9);
}

const cv::Mat &roi()
{
    static const cv::Mat r(kSize, CV_8UC1, cv::Scalar(255));
    return r;
}

// Grey grain of sigma 4 over the whole canvas, the same every run.
void addGrain(cv::Mat &canvas)
{
    cv::Mat grain(kSize, CV_16SC1);
    cv::RNG rng(4);
    rng.fill(grain, cv::RNG::NORMAL, 0, 4);
    cv::Mat grain3, wide;
    cv::merge(std::vector<cv::Mat>{grain, grain, grain}, grain3);
    canvas.convertTo(wide, CV_16SC3);
    wide += grain3;
    wide.convertTo(canvas, CV_8UC3);
}

// The records whose masks match the truth polygon by an IoU above 0.75.
std::vector<const detail::Object *> matching(const std::vector<detail::Object> &found,
                                             const std::vector<cv::Point2f> &truth)
{
    const cv::Mat t = detail::polygonMask(kSize, truth);
    std::vector<const detail::Object *> out;
    for (const detail::Object &o : found)
        if (detail::iou(o.mask, t) > 0.75)
            out.push_back(&o);
    return out;
}

TEST(ExtraInternalRegions, FindsThePocketAndTheBoreOnce)
{
    const cv::Mat canvas = drawnPlate();
    const auto found =
        detail::extraInternalRegions(canvas, {region(kPlate)}, roi(), cv::Mat::zeros(kSize, CV_8UC1), kMinArea);
    const auto pockets = matching(found, kPocket);
    ASSERT_EQ(pockets.size(), 1u);
    const detail::Object &pocket = *pockets.front();
    EXPECT_EQ(pocket.candidate.shape, Shape::Rectangle);
    ASSERT_EQ(pocket.quad.size(), 4u);
    for (const cv::Point2f &t : kPocket) {
        double best = 1e9;
        for (const cv::Point2f &q : pocket.quad)
            best = std::min(best, double(cv::norm(q - t)));
        EXPECT_LT(best, 1.0) << t;
    }
    EXPECT_FALSE(pocket.support_contours.empty());
    const auto bores = matching(found, kBore);
    ASSERT_EQ(bores.size(), 1u);
    EXPECT_EQ(bores.front()->candidate.shape, Shape::Circle);
    EXPECT_GT(detail::iou(bores.front()->mask, detail::polygonMask(kSize, kBore)), 0.95);
    for (const detail::Object &o : found) {
        EXPECT_TRUE(o.candidate.inner);
        EXPECT_EQ(o.candidate.area, cv::countNonZero(o.mask));
        EXPECT_TRUE(detail::insideWithMargin(o.contour, region(kPlate)));
    }
    EXPECT_TRUE(matching(found, kStray).empty());
    EXPECT_TRUE(matching(found, kPlate).empty());
}

// On a grainy plate the fine edge maps break up and the bore's grey step is too faint for
// the circle transform; its other hue still sets it apart as a blob.
TEST(ExtraInternalRegions, FindsABoreByItsHueOnAGrainyPlate)
{
    const std::vector<cv::Point2f> bore = disc({300, 180}, 34);
    cv::Mat canvas = test::drawnCanvas(
        kSize,
        [&](cv::Mat &big) {
            test::fillDrawn(big, kPlate, cv::Scalar(200, 150, 60));
            test::fillDrawn(big, bore, cv::Scalar(115, 142, 84));
        },
        21);
    addGrain(canvas);
    const auto found =
        detail::extraInternalRegions(canvas, {region(kPlate)}, roi(), cv::Mat::zeros(kSize, CV_8UC1), kMinArea);
    const auto bores = matching(found, bore);
    ASSERT_EQ(bores.size(), 1u);
    EXPECT_EQ(bores.front()->candidate.shape, Shape::Circle);
    EXPECT_GT(detail::iou(bores.front()->mask, detail::polygonMask(kSize, bore)), 0.9);
}

TEST(ExtraInternalRegions, NothingWithoutRegionsOrOnFixtures)
{
    const cv::Mat canvas = drawnPlate();
    EXPECT_TRUE(detail::extraInternalRegions(canvas, {}, roi(), cv::Mat::zeros(kSize, CV_8UC1), kMinArea).empty());
    // A clamp over the bore's edge: no circle may touch it.
    const cv::Mat fixtures = detail::polygonMask(kSize, rect({350, 210}, {30, 90}));
    const auto found = detail::extraInternalRegions(canvas, {region(kPlate)}, roi(), fixtures, kMinArea);
    for (const detail::Object &o : found)
        EXPECT_LE(cv::countNonZero(detail::polygonMask(kSize, o.contour) & fixtures),
                  0.5 * cv::countNonZero(detail::polygonMask(kSize, o.contour)));
    EXPECT_EQ(matching(found, kPocket).size(), 1u);
}

// A fitted outline may reach past the canvas; its searches keep to the canvas.
TEST(ExtraInternalRegions, ARegionPastTheCanvasEdgeIsSearchedWithinIt)
{
    const cv::Mat canvas = drawnPlate();
    const detail::Object past = region({{-40, -30}, {260, -30}, {260, 250}, {-40, 250}});
    std::vector<detail::Object> found;
    EXPECT_NO_THROW(found = detail::extraInternalRegions(canvas, {past}, roi(), cv::Mat::zeros(kSize, CV_8UC1), kMinArea));
    for (const detail::Object &o : found)
        EXPECT_EQ(o.mask.size(), kSize);
}

TEST(InsideWithMargin, NeedsMoreThanThreePixels)
{
    const detail::Object square = region({{0, 0}, {100, 0}, {100, 100}, {0, 100}});
    const std::pair<cv::Point2f, bool> table[] = {
        {{3.0f, 50.0f}, false}, {{3.01f, 50.0f}, true}, {{50, 50}, true}, {{-1, 50}, false}, {{97, 96.5f}, false}};
    for (const auto &[p, inside] : table)
        EXPECT_EQ(detail::insideWithMargin({p}, square), inside) << p;
    EXPECT_FALSE(detail::insideWithMargin({{50, 50}}, detail::Object{}));
}

TEST(AddUnique, DropsOnlyOverlapsAboveThreeQuarters)
{
    const cv::Mat allowed(kSize, CV_8UC1, cv::Scalar(255));
    const auto square = detail::makeInternalObject({{100, 100}, {199, 100}, {199, 199}, {100, 199}}, Shape::Rectangle,
                                                   allowed);
    // 100 x 75 of the 100 x 100 square: IoU exactly 0.75 stays; 100 x 80 goes.
    const auto threeQuarters = detail::makeInternalObject({{100, 100}, {199, 100}, {199, 174}, {100, 174}},
                                                          Shape::Rectangle, allowed);
    const auto fourFifths = detail::makeInternalObject({{100, 100}, {199, 100}, {199, 179}, {100, 179}},
                                                       Shape::Rectangle, allowed);
    ASSERT_DOUBLE_EQ(detail::iou(square.mask, threeQuarters.mask), 0.75);
    std::vector<detail::Object> list;
    detail::addUnique(list, square);
    detail::addUnique(list, threeQuarters);
    detail::addUnique(list, fourFifths);
    detail::addUnique(list, square);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].candidate.area, 7500);
    EXPECT_TRUE(list[0].candidate.inner);
}

TEST(MakeInternalObject, KeepsToTheAllowedPixels)
{
    cv::Mat allowed(kSize, CV_8UC1, cv::Scalar(255));
    allowed.colRange(0, 150).setTo(0);
    const auto o = detail::makeInternalObject({{100, 100}, {199, 100}, {199, 199}, {100, 199}}, Shape::Circle, allowed);
    EXPECT_EQ(o.candidate.area, 50 * 100);
    EXPECT_EQ(o.candidate.shape, Shape::Circle);
    EXPECT_EQ(o.contour.size(), 4u);
}

struct RoundMarkCase {
    const char *name;
    bool filled; // a dark disc, else only its dark rim line
    bool found;
};

std::ostream &operator<<(std::ostream &out, const RoundMarkCase &c)
{
    return out << c.name;
}

class RoundMarkOnAGrainyPlate : public ::testing::TestWithParam<RoundMarkCase> {};

// Grain breaks up the fine edge outlines, so only the circle transform can see a round
// mark; a scribed ring has the plate's grey on both sides of its rim and is no region.
TEST_P(RoundMarkOnAGrainyPlate, IsACircleOnlyWhenItsInsideDiffers)
{
    const cv::Point2f centre(300, 180);
    cv::Mat canvas = test::drawnCanvas(
        kSize,
        [&](cv::Mat &big) {
            test::fillDrawn(big, kPlate, cv::Scalar(185, 195, 205));
            test::fillDrawn(big, disc(centre, 34), cv::Scalar(60, 60, 60));
            if (!GetParam().filled)
                test::fillDrawn(big, disc(centre, 32), cv::Scalar(185, 195, 205));
        },
        21);
    addGrain(canvas);
    const auto found =
        detail::extraInternalRegions(canvas, {region(kPlate)}, roi(), cv::Mat::zeros(kSize, CV_8UC1), kMinArea);
    const auto circles = matching(found, disc(centre, 33));
    EXPECT_EQ(!circles.empty(), GetParam().found);
}

INSTANTIATE_TEST_SUITE_P(Marks, RoundMarkOnAGrainyPlate,
                         ::testing::Values(RoundMarkCase{"Bore", true, true},
                                           RoundMarkCase{"ScribedRing", false, false}),
                         [](const ::testing::TestParamInfo<RoundMarkCase> &p) { return std::string(p.param.name); });

} // namespace extra_regions_test
} // namespace
