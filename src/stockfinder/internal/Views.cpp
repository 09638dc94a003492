/*
 * Turns a raw capture into an undistorted image, a search region in its pixels and a canvas with a
 * uniform scale on the table plane. The steps depend on each other in that order: the region needs
 * the undistorted validity image, and the canvas is cropped to the region. Homographies here map
 * either plane to image or, inverted, image to table, and both are in undistorted pixels.
 */
#include "Views.h"

#include "MaskOps.h"

#include "Error.h"
#include "Geometry.h"

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace fenrik::sf::detail {

namespace {

constexpr double kMaxCanvasPixels = 20'000'000.0;
constexpr double kMinDenominator = 1e-12;
// Undistorting an all-255 image blends in the zero border at its rim, which lowers those pixels;
// one level is left for rounding.
constexpr int kFullyValid = 254;
constexpr char kHorizon[] = "Rectification crosses the horizon";
constexpr char kCanvasLimits[] = "Rectified canvas exceeds limits";
constexpr char kNoValidPixels[] = "No valid pixels in search ROI";
constexpr char kBadCapture[] = "Expected unscaled BGR8 image at calibration resolution";

std::vector<cv::Point2f> rectangleCorners(const cv::Rect2d &r)
{
    return {cv::Point2f(float(r.x), float(r.y)), cv::Point2f(float(r.x + r.width), float(r.y)),
            cv::Point2f(float(r.x + r.width), float(r.y + r.height)),
            cv::Point2f(float(r.x), float(r.y + r.height))};
}

} // namespace

cv::Mat buildRoi(const Model &model, int view, const cv::Mat &validMask)
{
    const Options &o = model.options;
    const cv::Rect2d &b = o.search_board_mm;
    const std::vector<cv::Point2d> board{{b.x, b.y}, {b.x + b.width, b.y}, {b.x + b.width, b.y + b.height},
                                         {b.x, b.y + b.height}};
    const cv::Matx33d H0 = planeToImage(model, view, 0.0);
    const cv::Matx33d toTable = H0.inv(cv::DECOMP_LU);
    // Each board corner at height h is projected into the image and back down to the table. As a
    // corner rises, this trace moves along one straight line, so with the camera above both
    // heights the two extremes bound all those between.
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (double h : {o.min_height_mm, o.max_height_mm}) {
        const cv::Matx33d Hz = planeToImage(model, view, signedZ(model, h));
        for (const cv::Point2f &p : transform(board, toTable * Hz)) {
            minX = std::min(minX, double(p.x));
            maxX = std::max(maxX, double(p.x));
            minY = std::min(minY, double(p.y));
            maxY = std::max(maxY, double(p.y));
        }
    }
    // The margin is added in table millimetres, before the projection, so perspective does not
    // change its width on the board.
    const double m = o.roi_margin_mm;
    const cv::Rect2d grown(minX - m, minY - m, maxX - minX + 2 * m, maxY - minY + 2 * m);
    const std::vector<cv::Point2f> box = rectangleCorners(grown);
    cv::Mat roi = polygonMask(model.calibration.image_size, transform(box, H0));
    roi.setTo(0, validMask < kFullyValid);
    return roi;
}

View makeView(const cv::Matx33d &A, cv::Size imageSize, const cv::Mat &roi, double s)
{
    const int w = imageSize.width, h = imageSize.height;
    const std::vector<cv::Point2d> corners{{0, 0}, {double(w - 1), 0}, {double(w - 1), double(h - 1)},
                                           {0, double(h - 1)}};
    // The denominator is linear over the image, so one sign at all four corners means the horizon
    // crosses nowhere between them. Either sign will do; a NaN fails the finite test.
    double previous = 0.0;
    for (size_t k = 0; k < corners.size(); ++k) {
        const double d = A(2, 0) * corners[k].x + A(2, 1) * corners[k].y + A(2, 2);
        if (!std::isfinite(d) || std::abs(d) <= kMinDenominator || (k > 0 && !(d * previous > 0.0)))
            throw Error(ErrorCode::InvalidCalibration, kHorizon);
        previous = d;
    }
    double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (const cv::Point2d &c : corners) {
        const cv::Point2d p = project(A, c);
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    // In double until known to be finite and small: a near-horizon corner gives a huge extent.
    const double width = std::ceil((maxX - minX) * s) + 1.0;
    // The extra pixel counts the one at 0: 10.2 mm at 4 px/mm ends at 40.8, which takes 42 pixels.
    const double height = std::ceil((maxY - minY) * s) + 1.0;
    if (!std::isfinite(width) || !std::isfinite(height) || width < 1.0 || height < 1.0
        || width * height > kMaxCanvasPixels)
        throw Error(ErrorCode::InvalidCalibration, kCanvasLimits);
    // Scales and moves the smallest corner to 0: with minX -5 and s 4, x = -5 gives -20 + 20.
    const cv::Matx33d S(s, 0, -minX * s, 0, s, -minY * s, 0, 0, 1);
    const cv::Matx33d M = S * A;
    const cv::Mat warped = warp(roi, M, cv::Size(int(width), int(height)), true);
    std::vector<cv::Point> inside;
    cv::findNonZero(warped, inside);
    if (inside.empty())
        throw Error(ErrorCode::NotFound, kNoValidPixels);
    const cv::Rect r = cv::boundingRect(inside);
    View v;
    // The crop's shift comes last, in canvas pixels, so homography and mask agree: with r.x 30,
    // column 30 becomes column 0.
    v.homography = cv::Matx33d(1, 0, -r.x, 0, 1, -r.y, 0, 0, 1) * M;
    v.size = r.size();
    // The clone lets the full canvas be freed; a plain crop would keep it alive.
    v.mask = warped(r).clone();
    return v;
}

PreparedView prepareView(const Model &model, int view, const cv::Mat &raw)
{
    cv::Mat valid;
    return prepareView(model, view, raw, valid);
}

PreparedView prepareView(const Model &model, int view, const cv::Mat &raw, cv::Mat &valid)
{
    const Calibration &c = model.calibration;
    // The camera matrix is in pixels, so it holds for this resolution only.
    if (raw.cols != c.image_size.width || raw.rows != c.image_size.height || raw.type() != CV_8UC3)
        throw Error(ErrorCode::InvalidInput, kBadCapture);
    PreparedView out;
    cv::undistort(raw, out.image, c.camera_matrix, c.dist_coeffs, c.new_camera_matrix);
    // A filled valid is used unchecked, so it must come from the same calibration. The same
    // matrices as for the capture make the two match pixel by pixel.
    if (valid.empty())
        cv::undistort(cv::Mat(raw.size(), CV_8UC1, cv::Scalar(255)), valid, c.camera_matrix, c.dist_coeffs,
                      c.new_camera_matrix);
    out.roi = buildRoi(model, view, valid);
    // The inverse is for height 0, so distances on the canvas are true on the table plane; higher
    // points land displaced.
    out.view = makeView(planeToImage(model, view, 0.0).inv(cv::DECOMP_LU),
                        cv::Size(raw.cols, raw.rows), out.roi, model.options.detection_pixels_per_mm);
    return out;
}

} // namespace fenrik::sf::detail
