// The detector's checks of a calibration and options, on a valid set-up mutated one field
// at a time.
#include "SyntheticScene.h"

#include <stockfinder/Detector.h>
#include <stockfinder/Error.h>
#include <stockfinder/SourceProfile.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

using fenrik::sf::Calibration;
using fenrik::sf::ErrorCode;
using fenrik::sf::Options;

// Checks which calibrations and options the Detector constructor accepts. For each case
// validCalibration builds a calibration that passes, the case's mutate function changes it or the
// default options, and the test then expects either no exception or an Error with the exact
// message and code. A null message marks an accepted case, and its code is not looked at. The code
// defaults to InvalidCalibration, which also covers height ranges that conflict with the camera
// position although they are set through the options.
struct DetectorCase {
    const char *name;
    std::function<void(Calibration &, Options &)> mutate;
    const char *message; // nullptr: accepted
    ErrorCode code = ErrorCode::InvalidCalibration;
};

std::ostream &operator<<(std::ostream &out, const DetectorCase &c)
{
    return out << c.name;
}

// Renders a 64 by 48 scene and reads its camera and calibration texts back, so the values agree
// with each other in the way the constructor demands. Every call builds a new one. That matters
// because copies of a cv::Mat share their data: a case that writes into dist_coeffs in place would
// otherwise change the calibration of later cases.
Calibration validCalibration()
{
    const fenrik::sf::test::SceneSetup setup;
    fenrik::sf::test::SceneSetup tiny = setup;
    tiny.image_size = {64, 48};
    tiny.focal_px = 950.0 * 64 / 1280;
    tiny.supersample = 1;
    const auto scene = fenrik::sf::test::renderScene(tiny);
    return fenrik::sf::detail::readSourceTexts(scene.camera_json, scene.calibration_json, Options());
}

class DetectorChecks : public ::testing::TestWithParam<DetectorCase> {};

// The mutation gets both objects at once, so a case can derive an option from the calibration.
// FAIL is reached only if the constructor returns, and an exception of another type is not caught
// here and fails the test. The message is compared as a whole, so rewording one in the detector
// means changing it here.
TEST_P(DetectorChecks, RefuseOrAccept)
{
    Calibration c = validCalibration();
    Options o;
    GetParam().mutate(c, o);
    if (!GetParam().message) {
        EXPECT_NO_THROW(fenrik::sf::Detector(c, o));
        return;
    }
    try {
        fenrik::sf::Detector d(c, o);
        FAIL() << "accepted";
    } catch (const fenrik::sf::Error &e) {
        EXPECT_STREQ(e.what(), GetParam().message);
        EXPECT_EQ(e.code, GetParam().code);
    }
}

// NaN is neither below a lower bound nor above an upper one, so a check made only of such
// comparisons would let it through. The NaN cases guard against that.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// A template with plenty of contrast, so only its size or type can be wrong.
fenrik::sf::FixtureTemplate noisyTemplate(int rows, int cols, int type)
{
    cv::Mat gray(rows, cols, type);
    // The upper bound of randu is exclusive, so the values run from 0 to 254.
    cv::randu(gray, 0, 255);
    // Same name and numbers as in the FlatTemplate case, which leaves the image as the only
    // difference.
    return {"clamp", gray, 3.0, 0.5};
}

// Many cases come in pairs around a limit. 5000 x 4000 is exactly 20,000,000 pixels and accepted,
// one row more is refused. Each side of the huge image fits an int, but the product, 4e18,
// overflows 32 bits. A last element of the machine XY matrix may miss 1 by 5e-10 but not by 2e-9.
// The reflection has orthonormal axes and determinant -1, so it takes a determinant check to
// refuse it, while the scaled rotation breaks unit length. The singular matrix has 1 * 1 - 1 * 1 =
// 0.
INSTANTIATE_TEST_SUITE_P(
    Fields, DetectorChecks,
    ::testing::Values(
        DetectorCase{"Valid", [](Calibration &, Options &) {}, nullptr},
        DetectorCase{"TwentyMegapixels", [](Calibration &c, Options &) { c.image_size = {5000, 4000}; }, nullptr},
        DetectorCase{"OverTwentyMegapixels", [](Calibration &c, Options &) { c.image_size = {5000, 4001}; },
                     "Invalid calibration image size"},
        DetectorCase{"HugeImage", [](Calibration &c, Options &) { c.image_size = {2000000000, 2000000000}; },
                     "Invalid calibration image size"},
        DetectorCase{"NaNIntrinsic", [](Calibration &c, Options &) { c.camera_matrix(0, 2) = kNaN; },
                     "Invalid camera intrinsics"},
        DetectorCase{"FourteenCoefficients", [](Calibration &c, Options &) { c.dist_coeffs = cv::Mat::zeros(1, 14, CV_64F); },
                     nullptr},
        DetectorCase{"SixCoefficients", [](Calibration &c, Options &) { c.dist_coeffs = cv::Mat::zeros(1, 6, CV_64F); },
                     "Invalid distortion coefficients"},
        DetectorCase{"TwoChannelDistortion",
                     [](Calibration &c, Options &) { c.dist_coeffs = cv::Mat::zeros(1, 5, CV_64FC2); },
                     "Invalid distortion coefficients"},
        DetectorCase{"HalfZSign", [](Calibration &c, Options &) { c.z_sign = 0.5; },
                     "Invalid height reference or baseline"},
        DetectorCase{"EqualHeights", [](Calibration &, Options &o) { o.max_height_mm = o.min_height_mm; },
                     "Invalid detection options", ErrorCode::InvalidInput},
        DetectorCase{"NoCandidates", [](Calibration &, Options &o) { o.max_candidates = 0; },
                     "Invalid detection options", ErrorCode::InvalidInput},
        DetectorCase{"SingularMachineXY", [](Calibration &c, Options &) { c.machine_xy = cv::Matx33d(1, 1, 0, 1, 1, 0, 0, 0, 1); },
                     "Machine XY must be an invertible affine transform"},
        DetectorCase{"CornerModeTwo", [](Calibration &, Options &o) { o.corner_mode = fenrik::sf::CornerMode(2); },
                     "Invalid corner mode/correlation", ErrorCode::InvalidInput},
        DetectorCase{"FlatTemplate",
                     [](Calibration &, Options &o) {
                         // At 8 by 8 grey pixels the size and type pass, as the 7-row and colour
                         // cases show by contrast, so the uniform value is what gets refused.
                         o.fixture_templates.push_back({"clamp", cv::Mat(8, 8, CV_8UC1, cv::Scalar(9)), 3.0, 0.5});
                     },
                     "Fixture template has no contrast", ErrorCode::InvalidInput},
        DetectorCase{"Reflection", [](Calibration &c, Options &) { c.rotation[1] = c.rotation[1] * cv::Matx33d(1, 0, 0, 0, 1, 0, 0, 0, -1); },
                     "Invalid camera pose"},
        DetectorCase{"CameraBetweenHeights", [](Calibration &, Options &o) { o.max_height_mm = 400.0; },
                     "Height range crosses camera plane"},
        DetectorCase{"BaselineOff", [](Calibration &c, Options &) { c.baseline_mm += 2.5; },
                     "Calibrated baseline differs from capture positions"},
        // The limits themselves are inside, one step beyond is out.
        DetectorCase{"ZeroPlaneHeight", [](Calibration &c, Options &) { c.plane_height_mm = 0.0; }, nullptr},
        DetectorCase{"NoDistortion", [](Calibration &c, Options &) { c.dist_coeffs = cv::Mat(); },
                     "Invalid distortion coefficients"},
        DetectorCase{"NaNDistortion", [](Calibration &c, Options &) { c.dist_coeffs.at<double>(0, 2) = kNaN; },
                     "Invalid distortion coefficients"},
        DetectorCase{"WholeBoardArea", [](Calibration &, Options &o) { o.max_area_fraction = 1.0; }, nullptr},
        DetectorCase{"NoArea", [](Calibration &, Options &o) { o.max_area_fraction = 0.0; }, "Invalid detection options",
                     ErrorCode::InvalidInput},
        DetectorCase{"TenThousandCandidates", [](Calibration &, Options &o) { o.max_candidates = 10000; }, nullptr},
        DetectorCase{"MoreCandidates", [](Calibration &, Options &o) { o.max_candidates = 10001; },
                     "Invalid detection options", ErrorCode::InvalidInput},
        DetectorCase{"CorrelationMinusOne", [](Calibration &, Options &o) { o.min_texture_correlation = -1.0; }, nullptr},
        DetectorCase{"CorrelationOne", [](Calibration &, Options &o) { o.min_texture_correlation = 1.0; }, nullptr},
        DetectorCase{"CorrelationAboveOne", [](Calibration &, Options &o) { o.min_texture_correlation = 1.01; },
                     "Invalid corner mode/correlation", ErrorCode::InvalidInput},
        DetectorCase{"NarrowTemplate",
                     [](Calibration &, Options &o) { o.fixture_templates.push_back(noisyTemplate(7, 8, CV_8UC1)); },
                     "Invalid fixture template", ErrorCode::InvalidInput},
        DetectorCase{"ColourTemplate",
                     [](Calibration &, Options &o) { o.fixture_templates.push_back(noisyTemplate(8, 8, CV_8UC3)); },
                     "Invalid fixture template", ErrorCode::InvalidInput},
        DetectorCase{"MachineXyNearlyAffine",
                     [](Calibration &c, Options &) { c.machine_xy = cv::Matx33d(1, 0, 5, 0, 1, 6, 0, 0, 1 + 5e-10); },
                     nullptr},
        DetectorCase{"MachineXyNotAffine",
                     [](Calibration &c, Options &) { c.machine_xy = cv::Matx33d(1, 0, 5, 0, 1, 6, 0, 0, 1 + 2e-9); },
                     "Machine XY must be an invertible affine transform"},
        // The top of the range half a micrometre from view 0's camera plane.
        DetectorCase{"CameraOnTheTopPlane",
                     [](Calibration &c, Options &o) {
                         // The camera centre in world coordinates, from solving R * C + t = 0 for
                         // C; the transpose serves as the inverse of a rotation.
                         const cv::Vec3d centre = -(c.rotation[0].t() * c.translation[0]);
                         // Turns the centre's world Z into a height above the reference: with Z
                         // -500, sign -1 and plane height 10 it is 500 + 10 = 510. The added
                         // 0.0005 mm puts the top almost on the camera plane, which has its own
                         // message, unlike a range that reaches well past the camera.
                         o.max_height_mm = centre[2] / c.z_sign + c.plane_height_mm + 0.0005;
                     },
                     "Height range intersects camera plane"},
        DetectorCase{"ScaledRotation", [](Calibration &c, Options &) { c.rotation[0] = c.rotation[0] * 1.01; },
                     "Invalid camera pose"}),
    [](const ::testing::TestParamInfo<DetectorCase> &p) { return std::string(p.param.name); });

} // namespace
