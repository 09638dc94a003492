/*
 * Checks a calibration and detection options once and derives from them the model that later steps
 * share. The constructor refuses bad input with an Error, makes its own copies of the matrices
 * that callers could still change, and works out a projection and a camera centre for each of the
 * two views. The model is published as the last step, so a Detector that exists holds a fully
 * checked one. Preparing an image pair then just passes that model on.
 */
#include "Detector.h"

#include "Error.h"
#include "Geometry.h"
#include "internal/PreparedPair.h"

#include <cmath>

namespace fenrik::sf {

namespace {

// An image of 5000 x 4000 pixels is exactly at the limit and accepted.
constexpr double kMaxImagePixels = 20000000.0;

bool validDistortion(const cv::Mat &d)
{
    if (d.empty() || d.channels() != 1)
        return false;
    const size_t n = d.total();
    // These are the coefficient counts that OpenCV's distortion model knows. An empty matrix is
    // refused above, so a lens without distortion has to be given as explicit zeros.
    if (n != 4 && n != 5 && n != 8 && n != 12 && n != 14)
        return false;
    cv::Mat values;
    d.reshape(1, 1).convertTo(values, CV_64F);
    for (int i = 0; i < values.cols; ++i)
        if (!detail::finite(values.at<double>(0, i)))
            return false;
    return true;
}

bool validOptions(const Options &o)
{
    using detail::finite;
    // The range may start below zero, but its span is limited: -10 to 1990 is just accepted. The
    // comparison also rules out an empty range.
    if (!finite(o.min_height_mm) || !finite(o.max_height_mm) || !(o.max_height_mm > o.min_height_mm)
        || !(o.max_height_mm - o.min_height_mm <= 2000.0))
        return false;
    if (!finite(o.roi_margin_mm) || o.roi_margin_mm < 0.0)
        return false;
    const cv::Rect2d &r = o.search_board_mm;
    if (!finite(r.x) || !finite(r.y) || !finite(r.width) || !finite(r.height) || !(r.width > 0.0)
        || !(r.height > 0.0))
        return false;
    if (!finite(o.detection_pixels_per_mm) || !(o.detection_pixels_per_mm > 0.0))
        return false;
    if (!finite(o.min_object_area_mm2) || !(o.min_object_area_mm2 > 0.0))
        return false;
    if (!finite(o.max_area_fraction) || !(o.max_area_fraction > 0.0) || !(o.max_area_fraction <= 1.0))
        return false;
    return o.max_candidates >= 1 && o.max_candidates <= 10000;
}

} // namespace

Detector::Detector(const Calibration &calibration, const Options &options)
{
    using detail::finite;
    const Calibration &c = calibration;
    // Multiplied as doubles, since the product of two large int sides could overflow.
    const double pixels = double(c.image_size.width) * double(c.image_size.height);
    detail::require(c.image_size.width >= 1 && c.image_size.height >= 1 && pixels <= kMaxImagePixels,
                    ErrorCode::InvalidCalibration, "Invalid calibration image size");
    detail::require(detail::finiteMatrix(c.camera_matrix) && detail::finiteMatrix(c.new_camera_matrix)
                        && c.camera_matrix(0, 0) > 0.0 && c.camera_matrix(1, 1) > 0.0
                        && c.new_camera_matrix(0, 0) > 0.0 && c.new_camera_matrix(1, 1) > 0.0
                        && std::abs(cv::determinant(c.camera_matrix)) > 1e-8
                        && std::abs(cv::determinant(c.new_camera_matrix)) > 1e-8,
                    ErrorCode::InvalidCalibration, "Invalid camera intrinsics");
    detail::require(validDistortion(c.dist_coeffs), ErrorCode::InvalidCalibration,
                    "Invalid distortion coefficients");
    // The sign is used as a factor when heights become world z, so anything but exactly -1 or 1
    // would also scale them.
    detail::require(finite(c.plane_height_mm) && c.plane_height_mm >= 0.0
                        && (c.z_sign == -1.0 || c.z_sign == 1.0) && finite(c.baseline_mm)
                        && c.baseline_mm > 0.0 && finite(c.baseline_tolerance_mm)
                        && c.baseline_tolerance_mm >= 0.0,
                    ErrorCode::InvalidCalibration, "Invalid height reference or baseline");
    detail::require(finite(c.clearance_mm) && c.clearance_mm >= 0.0
                        && (!c.worktable_machine_z_mm || finite(*c.worktable_machine_z_mm)),
                    ErrorCode::InvalidCalibration, "Invalid machine Z datum");
    detail::require(validOptions(options), ErrorCode::InvalidInput, "Invalid detection options");
    if (c.machine_xy) {
        const cv::Matx33d &m = *c.machine_xy;
        // The last row must be 0 0 1, so the mapping has no perspective part. The 2x2 part needs a
        // determinant away from zero; its sign is free, so a mirrored machine axis with
        // determinant -1 is accepted.
        detail::require(detail::finiteMatrix(m) && std::abs(m(2, 0)) < 1e-9 && std::abs(m(2, 1)) < 1e-9
                            && std::abs(m(2, 2) - 1.0) < 1e-9
                            && std::abs(m(0, 0) * m(1, 1) - m(1, 0) * m(0, 1)) > 1e-8,
                        ErrorCode::InvalidCalibration,
                        "Machine XY must be an invertible affine transform");
    }

    auto built = std::make_shared<detail::Model>();
    built->calibration = calibration;
    built->options = options;
    const Options &o = built->options;
    detail::require((o.corner_mode == CornerMode::Outer || o.corner_mode == CornerMode::Inner)
                        && finite(o.min_texture_correlation) && o.min_texture_correlation >= -1.0
                        && o.min_texture_correlation <= 1.0,
                    ErrorCode::InvalidInput, "Invalid corner mode/correlation");
    // The loop runs over the model's own options, so replacing gray by a clone leaves the caller's
    // template alone. The clone is needed because copying a cv::Mat shares its pixels; a later
    // change by the caller would slip past these checks.
    for (FixtureTemplate &t : built->options.fixture_templates) {
        detail::require(t.gray.type() == CV_8UC1 && t.gray.rows >= 8 && t.gray.cols >= 8
                            && finite(t.pixels_per_mm) && t.pixels_per_mm > 0.0 && finite(t.min_score)
                            && t.min_score >= -1.0 && t.min_score <= 1.0,
                        ErrorCode::InvalidInput, "Invalid fixture template");
        cv::Scalar mean, stddev;
        cv::meanStdDev(t.gray, mean, stddev);
        // A nearly uniform patch has no pattern to tell it from its surroundings, so a spread of
        // at least 5 grey levels is required.
        detail::require(stddev[0] >= 5.0, ErrorCode::InvalidInput, "Fixture template has no contrast");
        t.gray = t.gray.clone();
    }
    cv::Mat dist;
    calibration.dist_coeffs.convertTo(dist, CV_64F);
    built->calibration.dist_coeffs = dist.clone();

    const Calibration &m = built->calibration;
    for (int v = 0; v < 2; ++v) {
        const cv::Matx33d &R = m.rotation[size_t(v)];
        const cv::Vec3d &t = m.translation[size_t(v)];
        // The first test wants orthonormal axes, the second a determinant of 1. Both are needed:
        // diag(1, 1, -1) passes the first but is a mirror image, with determinant -1.
        detail::require(detail::finiteMatrix(R) && detail::finiteMatrix(t)
                            && cv::norm(R.t() * R - cv::Matx33d::eye(), cv::NORM_L2) < 0.001
                            && std::abs(cv::determinant(R) - 1.0) < 0.001,
                        ErrorCode::InvalidCalibration, "Invalid camera pose");
        cv::Matx34d Rt;
        for (int r = 0; r < 3; ++r) {
            for (int k = 0; k < 3; ++k)
                Rt(r, k) = R(r, k);
            Rt(r, 3) = t[r];
        }
        // Takes world millimetres straight to pixels of the undistorted image, which is why the
        // new camera matrix is used here and not the original.
        built->projection[size_t(v)] = m.new_camera_matrix * Rt;
        // The centre is the point where R * X + t = 0. The transpose may stand in for the inverse
        // because R has just been shown to be a rotation.
        const cv::Vec3d C = -(R.t() * t);
        built->camera_center[size_t(v)] = C;
        // Heights count from the worktable, world z from the calibration plane. With the plane at
        // 12 mm and sign -1, height 0 gives z = 12 and height 50 gives z = -38.
        const double zMin = (o.min_height_mm - m.plane_height_mm) * m.z_sign;
        const double zMax = (o.max_height_mm - m.plane_height_mm) * m.z_sign;
        detail::require(std::abs(C[2] - zMin) > 0.001 && std::abs(C[2] - zMax) > 0.001,
                        ErrorCode::InvalidCalibration, "Height range intersects camera plane");
        // Both ends must lie on the same side of the camera centre. With the centre at z = -500
        // the factors are -512 and -462, and their product is positive; opposite signs would mean
        // that the range passes through the camera's height.
        detail::require((C[2] - zMin) * (C[2] - zMax) > 0.0, ErrorCode::InvalidCalibration,
                        "Height range crosses camera plane");
    }
    // Compares the distance between the two camera centres with the stated baseline: 249.6 against
    // 250 passes with a tolerance of 0.5. This catches pose files that belong to other capture
    // positions.
    const double d = cv::norm(built->camera_center[1] - built->camera_center[0]);
    detail::require(std::abs(d - m.baseline_mm) <= m.baseline_tolerance_mm,
                    ErrorCode::InvalidCalibration, "Calibrated baseline differs from capture positions");
    model = std::move(built);
}

PreparedPair Detector::prepare(const cv::Mat &image0, const cv::Mat &image1, bool allowUnmatched) const
{
    return detail::preparePair(model, image0, image1, allowUnmatched);
}

} // namespace fenrik::sf
