// Frame regions on drawn canvases: a coloured plate or frame on the mottled bed comes back as
// a rectangle snapped onto its drawn edges, a frame's opening marks it, and regions without
// colour contrast, outside the accepted areas, on fixtures or reaching the ROI's rim give
// nothing.
#include <stockfinder/internal/FrameRegions.h>
#include <stockfinder/internal/MaskOps.h>

#include "DrawnCanvas.h"

#include <gtest/gtest.h>

#include <opencv2/core/utility.hpp>
#include <opencv2/imgproc.hpp>

#include <string>
#include <vector>

namespace {
// Its own names: the file shares a unity batch with the other tests.
namespace frame_regions_test {

namespace detail = fenrik::sf::detail;
namespace test = fenrik::sf::test;
using fenrik::sf::Shape;

const cv::Size kSize(400, 300);
const cv::Scalar kOrange(40, 130, 210);

std::vector<cv::Point2f> plateCorners(cv::Point2f centre = {200, 150}, cv::Size2f size = {160, 100}, float angle = 12)
{
    return detail::orderedCorners(cv::RotatedRect(centre, size, angle));
}

// The plate drawn in colour; with an opening, the inner rectangle drawn back in bed grey.
cv::Mat drawnPlate(const std::vector<cv::Point2f> &outer, const std::vector<cv::Point2f> &opening = {})
{
    return test::drawnCanvas(
        kSize,
        [&](cv::Mat &big) {
            test::fillDrawn(big, outer, kOrange);
            if (!opening.empty())
                test::fillDrawn(big, opening, cv::Scalar(58, 58, 58));
        },
        5);
}

cv::Mat wholeRoi()
{
    return cv::Mat(kSize, CV_8UC1, cv::Scalar(255));
}

std::vector<detail::Object> find(const cv::Mat &canvas, const cv::Mat &roi, const cv::Mat &fixtures = cv::Mat(),
                                 double minArea = 400, double maxArea = 1e6)
{
    return detail::frameRegions(canvas, roi, minArea, maxArea, cv::Mat(), fixtures);
}

double worstCorner(const std::vector<cv::Point2f> &quad, const std::vector<cv::Point2f> &truth)
{
    // Whatever corner the fit starts from, each truth corner has one fitted corner near it.
    double worst = 0.0;
    for (const cv::Point2f &t : truth) {
        double best = 1e9;
        for (const cv::Point2f &q : quad)
            best = std::min(best, double(cv::norm(q - t)));
        worst = std::max(worst, best);
    }
    return worst;
}

TEST(FrameOpeningSizes, AreOddAndAtLeastSeven)
{
    const std::pair<double, std::pair<int, int>> table[] = {
        {10, {7, 15}}, {400, {21, 43}}, {0, {7, 15}}, {64, {9, 19}}, {30.25, {7, 15}}, {90.25, {11, 23}}};
    for (const auto &[minArea, sizes] : table)
        EXPECT_EQ(detail::frameOpeningSizes(minArea), sizes) << minArea;
}

// The run-by-run opening must be OpenCV's, pixel for pixel, border rows and columns too.
TEST(OpenedByRows, IsOpenCvsOpening)
{
    cv::Mat noise(90, 130, CV_8UC1);
    cv::RNG rng(3);
    rng.fill(noise, cv::RNG::UNIFORM, 0, 256);
    cv::Mat mask = noise > 90;
    cv::rectangle(mask, {0, 0}, {60, 40}, cv::Scalar(255), cv::FILLED);
    cv::circle(mask, {110, 70}, 25, cv::Scalar(255), cv::FILLED);
    const std::pair<int, int> elements[] = {{cv::MORPH_ELLIPSE, 7},  {cv::MORPH_ELLIPSE, 33}, {cv::MORPH_ELLIPSE, 43},
                                            {cv::MORPH_ELLIPSE, 79}, {cv::MORPH_ELLIPSE, 99}, {cv::MORPH_CROSS, 35},
                                            {cv::MORPH_RECT, 41},    {cv::MORPH_ELLIPSE, 40}};
    std::vector<std::pair<std::string, cv::Mat>> shapes;
    for (const auto &[shape, size] : elements)
        shapes.emplace_back(std::to_string(shape) + " " + std::to_string(size),
                            cv::getStructuringElement(shape, {size, size}));
    // Centred runs that are not one band about the centre row: wider away from it, wider
    // above than below, a gap in the middle; and a band of one row.
    cv::Mat waist = cv::Mat::zeros(35, 35, CV_8UC1), lopsided = waist.clone(), gap = waist.clone();
    for (int r = 0; r < 35; ++r) {
        const int d = std::abs(r - 17);
        waist.row(r).colRange(17 - d / 2 - 2, 17 + d / 2 + 3).setTo(255);
        lopsided.row(r).colRange(17 - (34 - r) / 3, 17 + (34 - r) / 3 + 1).setTo(255);
        if (d > 2)
            gap.row(r).colRange(5, 30).setTo(255);
    }
    shapes.emplace_back("waist", waist);
    shapes.emplace_back("lopsided", lopsided);
    shapes.emplace_back("gap", gap);
    cv::Mat line = cv::Mat::zeros(33, 33, CV_8UC1);
    line.row(16).setTo(255);
    shapes.emplace_back("line", line);
    for (const auto &[name, element] : shapes) {
        cv::Mat expected;
        cv::morphologyEx(mask, expected, cv::MORPH_OPEN, element, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT,
                         cv::morphologyDefaultBorderValue());
        EXPECT_EQ(cv::countNonZero(detail::openedByRows(mask, element) != expected), 0) << name;
    }
}

// The runs of a row are counted eight pixels a step while they hold: rows shorter than a
// step, runs ending inside and on a step's edge, rows set or unset throughout, and set
// values other than 255 must open as OpenCV opens them.
TEST(OpenedByRows, IsOpenCvsOpeningForEveryKindOfRun)
{
    auto noisy = [](cv::Size size, int threshold, uint64_t seed) {
        cv::Mat noise(size, CV_8UC1);
        cv::RNG(seed).fill(noise, cv::RNG::UNIFORM, 0, 256);
        return cv::Mat(noise > threshold);
    };
    auto striped = [](cv::Size size, int period) {
        cv::Mat m(size, CV_8UC1);
        for (int y = 0; y < m.rows; ++y)
            for (int x = 0; x < m.cols; ++x)
                m.at<uchar>(y, x) = ((x + y) / period) % 2 ? 255 : 0;
        return m;
    };
    cv::Mat lowValues = noisy({131, 70}, 60, 9) / 255 * 7; // set pixels hold 7
    cv::Mat single(60, 77, CV_8UC1, cv::Scalar(0));
    single.at<uchar>(30, 40) = 255;
    cv::Mat hole(60, 77, CV_8UC1, cv::Scalar(255));
    hole.at<uchar>(30, 40) = 0;
    cv::Mat block = cv::Mat::zeros(70, 150, CV_8UC1);
    cv::rectangle(block, {8, 5}, {71, 60}, cv::Scalar(255), cv::FILLED); // edges on eight-pixel steps
    cv::rectangle(block, {87, 10}, {148, 66}, cv::Scalar(255), cv::FILLED);
    // Rows that start with long runs and go on with short ones.
    cv::Mat mixed = noisy({160, 64}, 128, 6);
    mixed(cv::Rect(0, 0, 45, 64)).setTo(255);
    mixed(cv::Rect(45, 0, 30, 64)).setTo(0);
    const std::pair<const char *, cv::Mat> masks[] = {
        {"narrow", noisy({5, 64}, 80, 1)},
        {"one column", noisy({1, 50}, 40, 2)},
        {"step wide", noisy({8, 50}, 40, 3)},
        {"sparse", noisy({129, 80}, 230, 4)},
        {"dense", noisy({133, 80}, 25, 5)},
        {"all set", cv::Mat(50, 90, CV_8UC1, cv::Scalar(255))},
        {"all unset", cv::Mat(50, 90, CV_8UC1, cv::Scalar(0))},
        {"one set pixel", single},
        {"one unset pixel", hole},
        {"stripes of 3", striped({97, 64}, 3)},
        {"stripes of 8", striped({97, 64}, 8)},
        {"stripes of 40", striped({203, 90}, 40)},
        {"blocks", block},
        {"low values", lowValues},
        {"long runs, then short", mixed},
    };
    for (const auto &[name, mask] : masks)
        for (const auto &[shape, size] : {std::pair<int, int>{cv::MORPH_ELLIPSE, 33}, {cv::MORPH_RECT, 41}}) {
            const cv::Mat element = cv::getStructuringElement(shape, {size, size});
            cv::Mat expected;
            cv::morphologyEx(mask, expected, cv::MORPH_OPEN, element, cv::Point(-1, -1), 1, cv::BORDER_CONSTANT,
                             cv::morphologyDefaultBorderValue());
            const cv::Mat opened = detail::openedByRows(mask, element);
            EXPECT_EQ(cv::countNonZero((opened != 0) != (expected != 0)), 0) << name << " " << size;
        }
}

TEST(FrameRegions, SnapsAColouredPlateOntoItsEdges)
{
    const std::vector<cv::Point2f> truth = plateCorners();
    const cv::Mat canvas = drawnPlate(truth);
    const auto found = find(canvas, wholeRoi());
    ASSERT_FALSE(found.empty());
    for (const detail::Object &o : found) {
        EXPECT_TRUE(o.frame);
        EXPECT_FALSE(o.quad_outline);
        EXPECT_EQ(o.candidate.shape, Shape::Rectangle);
        EXPECT_FALSE(o.candidate.inner);
        EXPECT_EQ(o.candidate.id, 0);
        ASSERT_EQ(o.quad.size(), 4u);
        EXPECT_EQ(o.contour, o.quad);
        ASSERT_FALSE(o.support_contours.empty());
        EXPECT_EQ(o.support_contours.front(), o.quad);
        EXPECT_LT(worstCorner(o.quad, truth), 1.0);
        // The mask is the colour inside the filled quad; the refined mask the quad alone.
        EXPECT_EQ(o.candidate.area, cv::countNonZero(o.mask));
        EXPECT_EQ(cv::countNonZero(o.mask & ~o.refined_mask), 0);
        EXPECT_GT(cv::countNonZero(o.mask), 0.9 * cv::countNonZero(o.refined_mask));
        EXPECT_GT(detail::iou(o.refined_mask, detail::polygonMask(kSize, truth)), 0.97);
        EXPECT_TRUE(o.children.empty() && o.half_mask.empty() && o.fixture_mask.empty());
    }
}

TEST(FrameRegions, AnOpeningMarksTheFrame)
{
    const std::vector<cv::Point2f> outer = plateCorners({200, 150}, {200, 160}, 0);
    struct Case {
        const char *name;
        cv::Size2f opening;
        bool marked;
    };
    // 200 x 160 = 32000 px; a tenth is 3200.
    for (const Case &c : {Case{"wide", {120, 90}, true}, Case{"small", {40, 40}, false}}) {
        const cv::Mat canvas = drawnPlate(outer, plateCorners({200, 150}, c.opening, 0));
        const auto found = find(canvas, wholeRoi());
        bool outerFound = false;
        for (const detail::Object &o : found)
            if (worstCorner(o.quad, outer) < 1.0) {
                outerFound = true;
                EXPECT_TRUE(o.frame) << c.name;
                EXPECT_EQ(o.quad_outline, c.marked) << c.name;
            }
        EXPECT_TRUE(outerFound) << c.name;
    }
}

TEST(FrameRegions, NoContrastNoRegions)
{
    const cv::Mat flat(kSize, CV_8UC3, cv::Scalar(90, 90, 90));
    EXPECT_TRUE(find(flat, wholeRoi()).empty());
    // A plate barely off the bed's grey: every channel's 2..98 % spread stays under 8.
    cv::Mat faint(kSize, CV_8UC3, cv::Scalar(90, 90, 90));
    cv::fillPoly(faint, std::vector<std::vector<cv::Point>>{detail::integers(plateCorners())}, cv::Scalar(93, 93, 93));
    EXPECT_TRUE(find(faint, wholeRoi()).empty());
    // Without any ROI pixel there is nothing to measure contrast on.
    EXPECT_TRUE(find(drawnPlate(plateCorners()), cv::Mat::zeros(kSize, CV_8UC1)).empty());
}

TEST(FrameRegions, KeepsOnlyAreasInRange)
{
    // 60 x 40 = 2400 px (its contours 2300 and, rounded by the openings, somewhat less); small,
    // as the elliptic openings grow with the smallest area.
    const cv::Mat canvas = drawnPlate(plateCorners({200, 150}, {60, 40}, 12));
    struct Case {
        double minArea, maxArea;
        bool found;
    };
    for (const Case &c : {Case{2200, 2600, true}, Case{2600, 1e6, false}, Case{400, 1500, false}})
        EXPECT_EQ(!find(canvas, wholeRoi(), cv::Mat(), c.minArea, c.maxArea).empty(), c.found)
            << c.minArea << ".." << c.maxArea;
}

// The fitted corners must stay off the 4 px the eroded ROI gives up at its rim.
TEST(FrameRegions, RefusesCornersOnTheRoiRim)
{
    const std::vector<cv::Point2f> truth = plateCorners({200, 150}, {160, 100}, 0);
    const cv::Mat canvas = drawnPlate(truth);
    const cv::Rect plate = cv::boundingRect(truth);
    for (const auto &[margin, found] : {std::pair{12, true}, {2, false}}) {
        cv::Mat roi = cv::Mat::zeros(kSize, CV_8UC1);
        roi(cv::Rect(plate.x - margin, plate.y - margin, plate.width + 2 * margin, plate.height + 2 * margin))
            .setTo(255);
        EXPECT_EQ(!find(canvas, roi).empty(), found) << "margin " << margin;
    }
}

TEST(FrameRegions, IgnoresAPlateOnAFixture)
{
    const std::vector<cv::Point2f> truth = plateCorners();
    const cv::Mat canvas = drawnPlate(truth);
    const cv::Mat fixtures = detail::polygonMask(kSize, plateCorners({200, 150}, {180, 120}, 12));
    EXPECT_TRUE(find(canvas, wholeRoi(), fixtures).empty());
}

TEST(FrameRegions, AreTheSameInTheSameOrderAtAnyWorkerCount)
{
    const cv::Mat canvas = test::drawnCanvas(
        kSize,
        [](cv::Mat &big) {
            test::fillDrawn(big, plateCorners({110, 90}, {120, 80}, 10), kOrange);
            test::fillDrawn(big, plateCorners({290, 200}, {110, 90}, -8), cv::Scalar(200, 150, 60));
        },
        8);
    const auto all = find(canvas, wholeRoi());
    const int threads = cv::getNumThreads();
    cv::setNumThreads(1);
    const auto one = find(canvas, wholeRoi());
    cv::setNumThreads(threads);
    ASSERT_GE(all.size(), 2u);
    ASSERT_EQ(all.size(), one.size());
    for (size_t k = 0; k < all.size(); ++k) {
        EXPECT_EQ(all[k].quad, one[k].quad) << k;
        EXPECT_EQ(all[k].candidate.area, one[k].candidate.area) << k;
    }
}

TEST(FrameRegions, SharedGradientsGiveTheSameRecords)
{
    const cv::Mat canvas = drawnPlate(plateCorners());
    const auto own = find(canvas, wholeRoi());
    const auto shared =
        detail::frameRegions(detail::quadEdges(canvas, cv::Mat()), canvas, wholeRoi(), 400, 1e6, cv::Mat());
    ASSERT_EQ(own.size(), shared.size());
    for (size_t k = 0; k < own.size(); ++k) {
        EXPECT_EQ(own[k].quad, shared[k].quad);
        EXPECT_EQ(cv::countNonZero(own[k].mask != shared[k].mask), 0);
    }
}

} // namespace frame_regions_test
} // namespace
