#pragma once

#include "../Detector.h"

#include <opencv2/core.hpp>

// The rectified top-down canvas of one camera view and its search region.
namespace fenrik::sf::detail {

// homography: undistorted-image pixels to canvas pixels; mask: the search region on the
// canvas, exactly size.
struct View {
    cv::Matx33d homography = cv::Matx33d::zeros();
    cv::Size size{0, 0};
    cv::Mat mask;
};

// One view's undistorted capture, its search region (image pixels, 255 inside) and canvas.
struct PreparedView {
    cv::Mat image;
    cv::Mat roi;
    View view;
};

// The search board lifted to every height of the search range, seen on the table plane,
// grown by the ROI margin, in undistorted-image pixels; pixels the undistortion filled
// only partly (validMask below 254) are left out.
cv::Mat buildRoi(const Model &model, int view, const cv::Mat &validMask);

// The canvas over the ROI at pixelsPerMm of the board, x right and y down in board axes.
// Throws InvalidCalibration when an image corner maps across or onto the horizon or the
// canvas would exceed 20,000,000 pixels, NotFound when the ROI misses the canvas.
View makeView(const cv::Matx33d &imageToBoard, cv::Size imageSize, const cv::Mat &roi, double pixelsPerMm);

// Undistorts a raw capture of view v and makes its ROI and canvas. Throws InvalidInput when
// the capture is not BGR8 at the calibration's resolution.
PreparedView prepareView(const Model &model, int view, const cv::Mat &raw);
// The same, with the undistorted all-valid image both views of a model share: made into
// valid when that is empty.
PreparedView prepareView(const Model &model, int view, const cv::Mat &raw, cv::Mat &valid);

} // namespace fenrik::sf::detail
