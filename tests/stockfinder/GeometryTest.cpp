/*
 * Checks the plane geometry helpers and the bilinear colour warp against values worked by hand,
 * OpenCV and a plain reference. The small tests build a model or matrix inline, while the canvas
 * test borrows the calibration of the shared HeightFixture. The warp is held to OpenCV within two
 * grey levels, to its own single-worker result exactly, and to plainWarp byte for byte, so a
 * change to its arithmetic shows up even where the picture looks the same.
 */
#include <stockfinder/Geometry.h>

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

namespace d = fenrik::sf::detail;

TEST(StockfinderGeometry, PointsAndHomographies)
{
    EXPECT_FALSE(d::finite(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(d::finite(std::numeric_limits<double>::quiet_NaN()));
    EXPECT_TRUE(d::finite(std::numeric_limits<double>::max()));
    // Homogeneous points are divided by their last coordinate, so (2, 4, 2) is (1, 2); a last
    // coordinate of zero has to give a non-finite x.
    EXPECT_EQ(d::point({2, 4, 2}), cv::Point2d(1, 2));
    EXPECT_FALSE(std::isfinite(d::point({1, 1, 0}).x));
    EXPECT_TRUE(d::transform(std::vector<cv::Point>{}, cv::Matx33d::eye()).empty());
    const auto moved = d::transform(std::vector<cv::Point2d>{{1.5, -2.0}}, cv::Matx33d(1, 0, 3, 0, 1, 4, 0, 0, 1));
    EXPECT_EQ(moved[0], cv::Point2f(4.5f, 2.0f));
    fenrik::sf::detail::Model m;
    m.calibration.plane_height_mm = 10.0;
    // 25 mm is 15 mm above the plane at 10 mm, and the model's default sign turns that into -15:
    // world z falls as height rises.
    EXPECT_DOUBLE_EQ(d::signedZ(m, 25.0), -15.0);
}

TEST(StockfinderGeometry, RawPixelsWithoutDistortionAreTheInput)
{
    fenrik::sf::detail::Model m;
    // Equal camera matrices and zero distortion cancel out, so the points come back up to
    // rounding, hence the 1e-3 tolerance.
    m.calibration.camera_matrix = m.calibration.new_camera_matrix = cv::Matx33d(900, 0, 320, 0, 910, 240, 0, 0, 1);
    m.calibration.dist_coeffs = cv::Mat::zeros(1, 5, CV_64F);
    const std::vector<cv::Point2f> in{{10.0f, 20.0f}, {600.5f, 470.25f}};
    const auto out = d::rawPixels(m, in);
    ASSERT_EQ(out.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_NEAR(out[i].x, in[i].x, 1e-3);
        EXPECT_NEAR(out[i].y, in[i].y, 1e-3);
    }
    EXPECT_TRUE(d::rawPixels(m, {}).empty());
}

TEST(StockfinderGeometry, ColourWarpIsIdentityExactAndBlackBeyondTheSource)
{
    cv::Mat src(40, 50, CV_8UC3);
    cv::randu(src, cv::Scalar::all(0), cv::Scalar::all(256));
    const cv::Mat same = d::warp(src, cv::Matx33d::eye(), src.size(), false);
    EXPECT_EQ(cv::norm(same, src, cv::NORM_INF), 0.0);
    // Shifted left by 10.5 px: the last 10 columns see nothing, the one before fades.
    const cv::Mat shifted = d::warp(src, cv::Matx33d(1, 0, -10.5, 0, 1, 0, 0, 0, 1), src.size(), false);
    // Output column x reads source column x + 10.5: column 39 reads 49.5, half of it black, and
    // column 40 reads 50.5, past the last column. countNonZero takes one channel, hence the
    // reshape.
    EXPECT_EQ(cv::countNonZero(shifted.colRange(40, 50).reshape(1)), 0);
    cv::Mat ref;
    cv::warpPerspective(src, ref, cv::Mat(cv::Matx33d(1, 0, -10.5, 0, 1, 0, 0, 0, 1)), src.size(), cv::INTER_LINEAR,
                        cv::BORDER_CONSTANT, cv::Scalar::all(0));
    // Columns 0 to 37 read no further than source column 48, so border handling stays out of the
    // comparison and two levels cover the rounding of either warp.
    EXPECT_LE(cv::norm(shifted.colRange(0, 38), ref.colRange(0, 38), cv::NORM_INF), 2.0);
    const cv::Mat grey(40, 50, CV_8UC1, cv::Scalar(7));
    EXPECT_EQ(d::warp(grey, cv::Matx33d::eye(), grey.size(), false).type(), CV_8UC1);
}

TEST(StockfinderGeometry, ColourWarpDoesNotDependOnTheWorkerCount)
{
    cv::Mat src(300, 400, CV_8UC3);
    cv::randu(src, cv::Scalar::all(0), cv::Scalar::all(256));
    const cv::Matx33d H(0.9, 0.05, 30.0, -0.04, 0.95, 12.0, 1e-4, -2e-4, 1.0);
    const cv::Mat all = d::warp(src, H, src.size(), false);
    const int threads = cv::getNumThreads();
    cv::setNumThreads(1);
    const cv::Mat one = d::warp(src, H, src.size(), false);
    // The thread count is global to OpenCV, so it is put back before the check, or later tests
    // would run on one worker.
    cv::setNumThreads(threads);
    EXPECT_EQ(cv::norm(all, one, cv::NORM_INF), 0.0);
}

} // namespace

#include "DrawnPair.h"
#include "HeightFixture.h"

#include <stockfinder/internal/Planes.h>

namespace {

// The sweep skips the valid-mask warp where a view sees the whole canvas: wherever it says
// so, the warped and eroded mask must be set everywhere. A small canvas slides from the
// table's middle out over each image edge, finely where the mask stops being full.
TEST(StockfinderGeometry, WholeCanvasSeenOnlyWhereTheValidMaskIsFull)
{
    const auto &model = *fenrik::sf::test::HeightFixture::shared().detector().model;
    const cv::Point2d centre = fenrik::sf::test::middle(model);
    const cv::Mat full(model.calibration.image_size, CV_8UC1, cv::Scalar(255));
    // Returns whether the mask is full and hands the shortcut's answer out through claimed. Only
    // one direction is an error: a claim without a full mask fails, while a full mask without a
    // claim merely costs a warp.
    auto check = [&](int v, double z, const cv::Point2d &at, bool &claimed) {
        const d::Canvas canvas = d::makeCanvas(cv::Rect2d(at.x - 5.0, at.y - 5.0, 10.0, 10.0), 3.0, "canvas");
        const cv::Mat valid = d::validMask(model, v, z, canvas, full);
        const bool whole = cv::countNonZero(valid) == valid.rows * valid.cols;
        claimed = d::seesWholeCanvas(model, v, z, canvas);
        if (claimed)
            EXPECT_TRUE(whole) << "view " << v << " z " << z << " at " << at;
        return whole;
    };
    for (const double heightMm : {0.0, 25.0})
        for (const cv::Point2d direction : {cv::Point2d(1, 0), cv::Point2d(-1, 0), cv::Point2d(0, 1), cv::Point2d(0, -1)})
            for (int v = 0; v < 2; ++v) {
                const double z = d::signedZ(model, heightMm);
                bool claimed = false;
                // At the table's middle the mask must be full and the shortcut must say so,
                // otherwise one that always declines would pass.
                ASSERT_TRUE(check(v, z, centre, claimed));
                EXPECT_TRUE(claimed) << "view " << v << " z " << z;
                double inside = 0.0;
                // Walks out in 5 mm steps until the next step would lose part of the mask; the
                // 1000 mm limit stops a walk that finds no edge.
                while (inside < 1000.0 && check(v, z, centre + direction * (inside + 5.0), claimed))
                    inside += 5.0;
                ASSERT_LT(inside, 1000.0);
                // The mask stops being full within 5 mm of inside, so 6 mm in steps of 0.05
                // crosses that point.
                for (double step = 0.0; step <= 6.0; step += 0.05)
                    check(v, z, centre + direction * (inside + step), claimed);
                // Past the edge by a canvas it sees no more.
                check(v, z, centre + direction * (inside + 20.0), claimed);
                EXPECT_FALSE(claimed) << "view " << v << " z " << z;
            }
}

} // namespace

namespace {

// The colour warp against its plain form, the inverse map by the matrix product and every
// tap bounds-checked, on noise under turns, tilts and shifts that cross the image's edges.
cv::Mat plainWarp(const cv::Mat &source, const cv::Matx33d &H, cv::Size size)
{
    const cv::Matx33d inv = H.inv(cv::DECOMP_LU);
    cv::Mat out = cv::Mat::zeros(size, CV_8UC3);
    for (int i = 0; i < size.height; ++i)
        for (int j = 0; j < size.width; ++j) {
            const cv::Vec3d q = inv * cv::Vec3d(j, i, 1.0);
            const float u = float(q[0] / q[2]), v = float(q[1] / q[2]);
            // Up to one pixel outside still touches the edge pixels: at u = -0.25 column 0 keeps
            // weight 0.75. Non-finite values must be dropped before the casts to int below.
            if (!std::isfinite(u) || !std::isfinite(v) || u < -1.0f || v < -1.0f || u >= float(source.cols)
                || v >= float(source.rows))
                continue;
            // floor, not truncation: -0.25 has to give -1 with fraction 0.75, not 0 with a
            // negative fraction.
            const int x0 = int(std::floor(u)), y0 = int(std::floor(v));
            const float fx = u - float(x0), fy = v - float(y0);
            double sum[3] = {0.0, 0.0, 0.0};
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const int x = x0 + dx, y = y0 + dy;
                    if (x < 0 || y < 0 || x >= source.cols || y >= source.rows)
                        continue;
                    // The product is formed in float and widened afterwards; doing it in double
                    // could shift a sum across a rounding boundary and break the byte comparison.
                    const double w = double((dx ? fx : 1.0f - fx) * (dy ? fy : 1.0f - fy));
                    for (int c = 0; c < 3; ++c)
                        sum[c] += w * source.at<cv::Vec3b>(y, x)[c];
                }
            for (int c = 0; c < 3; ++c)
                out.at<cv::Vec3b>(i, j)[c] = uchar(std::clamp(std::nearbyint(sum[c]), 0.0, 255.0));
        }
    return out;
}

TEST(StockfinderGeometry, ColourWarpIsThePlainBilinearSampleEverywhere)
{
    cv::Mat source(97, 131, CV_8UC3);
    cv::RNG rng(11);
    rng.fill(source, cv::RNG::UNIFORM, cv::Scalar::all(0), cv::Scalar::all(256));
    // Identity, a subpixel shift, a turn, two perspectives and a threefold enlargement. The output
    // is larger than the source, so even the identity has pixels beyond the edge.
    const std::vector<cv::Matx33d> maps{
        cv::Matx33d::eye(),
        {1.0, 0.0, -0.5, 0.0, 1.0, 0.25, 0.0, 0.0, 1.0},
        {0.93, -0.31, 20.3, 0.29, 0.95, -14.7, 0.0, 0.0, 1.0},
        {1.7, 0.2, -35.0, -0.1, 1.4, -20.0, 0.0012, -0.0009, 1.0},
        {0.6, 0.05, 40.0, 0.02, 0.55, 30.0, -0.002, 0.0015, 1.0},
        {3.0, 0.0, 0.0, 0.0, 3.0, 0.0, 0.0, 0.0, 1.0}};
    for (size_t k = 0; k < maps.size(); ++k) {
        const cv::Size size(160, 120);
        const cv::Mat found = d::warp(source, maps[k], size, false);
        const cv::Mat expected = plainWarp(source, maps[k], size);
        ASSERT_EQ(found.size(), expected.size());
        cv::Mat differ;
        cv::compare(found.reshape(1), expected.reshape(1), differ, cv::CMP_NE);
        EXPECT_EQ(cv::countNonZero(differ), 0) << "map " << k;
    }
}

} // namespace
