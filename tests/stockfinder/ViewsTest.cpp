// View canvases: the canvas covers exactly the ROI's bounding box, a projection across or
// near the horizon is refused with a calibration error instead of an out-of-range size, and
// a bad capture is refused before anything is undistorted.
#include "SyntheticScene.h"

#include <stockfinder/Detector.h>
#include <stockfinder/Error.h>
#include <stockfinder/SourceProfile.h>
#include <stockfinder/internal/Views.h>

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

namespace {

namespace detail = fenrik::sf::detail;
using fenrik::sf::Error;
using fenrik::sf::ErrorCode;

// The width matters below: 0.01 * x - 1 is zero at x = 100, so that horizon runs through the
// middle of the image.
const cv::Size kImage(200, 100);

cv::Mat fullRoi()
{
    return cv::Mat(kImage, CV_8UC1, cv::Scalar(255));
}

struct ViewFailure {
    const char *name;
    // Image pixels to board millimetres, row by row; the third row gives the denominator that the
    // horizon cases make zero, NaN or change sign.
    cv::Matx33d imageToBoard;
    double pixelsPerMm;
    bool emptyRoi;
    ErrorCode code;
    const char *message;
};

class MakeViewRefuses : public ::testing::TestWithParam<ViewFailure> {};

TEST_P(MakeViewRefuses, WithItsCodeAndText)
{
    const ViewFailure &c = GetParam();
    const cv::Mat roi = c.emptyRoi ? cv::Mat::zeros(kImage, CV_8UC1) : fullRoi();
    try {
        detail::makeView(c.imageToBoard, kImage, roi, c.pixelsPerMm);
        FAIL() << "accepted";
    } catch (const Error &e) {
        EXPECT_EQ(e.code, c.code);
        EXPECT_STREQ(e.what(), c.message);
    }
}

// TooFine maps one pixel to one millimetre, so 1000 canvas pixels per mm ask for about 200,000 x
// 100,000 pixels. RoiOffTheCanvas has the same ordinary mapping as the bounding box test below,
// and is refused only because its mask has no pixel set.
INSTANTIATE_TEST_SUITE_P(
    Table, MakeViewRefuses,
    ::testing::Values(
        // The denominator changes sign between the left and the right image corners.
        ViewFailure{"CrossesTheHorizon", {1, 0, 0, 0, 1, 0, 0.01, 0, -1}, 1.0, false, ErrorCode::InvalidCalibration,
                    "Rectification crosses the horizon"},
        ViewFailure{"OnTheHorizon", {1, 0, 0, 0, 1, 0, 0, 0, 0}, 1.0, false, ErrorCode::InvalidCalibration,
                    "Rectification crosses the horizon"},
        ViewFailure{"NotFinite", {1, 0, 0, 0, 1, 0, 0, 0, NAN}, 1.0, false, ErrorCode::InvalidCalibration,
                    "Rectification crosses the horizon"},
        // Just off the horizon: the extent is astronomically large, never a canvas size.
        ViewFailure{"NearTheHorizon", {1, 0, 0, 0, 1, 0, 0, 0, 1e-11}, 1.0, false, ErrorCode::InvalidCalibration,
                    "Rectified canvas exceeds limits"},
        ViewFailure{"TooFine", {1, 0, 0, 0, 1, 0, 0, 0, 1}, 1000.0, false, ErrorCode::InvalidCalibration,
                    "Rectified canvas exceeds limits"},
        ViewFailure{"RoiOffTheCanvas", {0.5, 0, 3, 0, 0.5, 4, 0, 0, 1}, 2.0, true, ErrorCode::NotFound,
                    "No valid pixels in search ROI"}),
    [](const auto &p) { return std::string(p.param.name); });

TEST(MakeView, CoversExactlyTheRoisBoundingBox)
{
    // Half a millimetre per image pixel, board origin at (3, 4) mm; 2 canvas px per mm.
    const cv::Matx33d A(0.5, 0, 3, 0, 0.5, 4, 0, 0, 1);
    cv::Mat roi = cv::Mat::zeros(kImage, CV_8UC1);
    roi(cv::Rect(40, 20, 1, 50)).setTo(255); // one pixel wide
    // 0.5 mm per image pixel times 2 canvas pixels per mm is 1, so the canvas has the ROI's own 1
    // x 50 pixels. Last column minus first would give a width of 0; both ends have to count.
    const detail::View v = detail::makeView(A, kImage, roi, 2.0);
    EXPECT_EQ(v.size, cv::Size(1, 50));
    ASSERT_EQ(v.mask.size(), v.size);
    EXPECT_EQ(cv::countNonZero(v.mask), 50);
    // The ROI's top-left image pixel lands on canvas pixel (0, 0).
    const cv::Vec3d p = v.homography * cv::Vec3d(40, 20, 1);
    // Pixel (40, 20) lies at (23, 14) mm on the board, which is (46, 28) at 2 pixels per mm. The
    // homography therefore has to hold the shift to the box's corner as well as the scale.
    EXPECT_NEAR(p[0] / p[2], 0.0, 1e-9);
    EXPECT_NEAR(p[1] / p[2], 0.0, 1e-9);
}

// A detector with a small calibration, 128 x 96 pixels over an empty table. renderScene draws the
// frames too, but only its two JSON texts are used.
fenrik::sf::Detector tinyDetector()
{
    fenrik::sf::test::SceneSetup tiny;
    tiny.image_size = {128, 96};
    // 95 px: the default 950 scaled with the width, which keeps the field of view of the 1280 x
    // 960 frame.
    tiny.focal_px = 950.0 * 128 / 1280;
    tiny.supersample = 1;
    const auto scene = fenrik::sf::test::renderScene(tiny);
    const fenrik::sf::Options o;
    return fenrik::sf::Detector(detail::readSourceTexts(scene.camera_json, scene.calibration_json, o), o);
}

TEST(BuildRoi, LeavesOutPixelsTheUndistortionFilledOnlyPartly)
{
    const fenrik::sf::Detector d = tinyDetector();
    const cv::Size size = d.model->calibration.image_size;
    cv::Mat valid(size, CV_8UC1, cv::Scalar(255));
    const cv::Mat whole = detail::buildRoi(*d.model, 0, valid);
    ASSERT_GT(cv::countNonZero(whole), 0);
    // 253 is just short of 255, so a test for non-zero or for more than half would still let these
    // pixels in.
    valid(cv::Rect(0, 0, size.width / 2, size.height)).setTo(253);
    const cv::Mat half = detail::buildRoi(*d.model, 0, valid);
    EXPECT_EQ(cv::countNonZero(half(cv::Rect(0, 0, size.width / 2, size.height))), 0);
    // The right half must keep as many pixels as it had under a full mask: the cut may not eat
    // into its fully valid neighbours.
    EXPECT_EQ(cv::countNonZero(half), cv::countNonZero(whole(cv::Rect(size.width / 2, 0, size.width - size.width / 2,
                                                                      size.height))));
}

struct CaptureCase {
    const char *name;
    // 0 x 0 stands for the calibration's own size.
    cv::Size size;
    int type;
};

class PrepareViewCapture : public ::testing::TestWithParam<CaptureCase> {};

TEST_P(PrepareViewCapture, IsRefusedUnlessBgr8AtCalibrationSize)
{
    const fenrik::sf::Detector d = tinyDetector();
    const CaptureCase &c = GetParam();
    const cv::Size size = c.size.area() ? c.size : d.model->calibration.image_size;
    const cv::Mat raw(size, c.type, cv::Scalar::all(90));
    // The one case with the right size and type has to succeed. The image keeps the capture's
    // size, while the mask has the size of the view's canvas.
    if (c.size.area() == 0 && c.type == CV_8UC3) {
        const detail::PreparedView v = detail::prepareView(*d.model, 1, raw);
        EXPECT_EQ(v.image.size(), size);
        EXPECT_GT(cv::countNonZero(v.view.mask), 0);
        EXPECT_EQ(v.view.mask.size(), v.view.size);
        return;
    }
    try {
        detail::prepareView(*d.model, 0, raw);
        FAIL() << "accepted";
    } catch (const Error &e) {
        EXPECT_EQ(e.code, ErrorCode::InvalidInput);
        EXPECT_STREQ(e.what(), "Expected unscaled BGR8 image at calibration resolution");
    }
}

// Each refused case breaks one condition only: HalfSize is 64 x 48 against 128 x 96, Grey has one
// channel, SixteenBit has three channels of the wrong depth.
INSTANTIATE_TEST_SUITE_P(Table, PrepareViewCapture,
                         ::testing::Values(CaptureCase{"Accepted", {0, 0}, CV_8UC3},
                                           CaptureCase{"HalfSize", {64, 48}, CV_8UC3},
                                           CaptureCase{"Grey", {0, 0}, CV_8UC1},
                                           CaptureCase{"SixteenBit", {0, 0}, CV_16UC3}),
                         [](const auto &p) { return std::string(p.param.name); });

} // namespace
