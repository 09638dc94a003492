#pragma once

#include "Detector.h"

#include <opencv2/core.hpp>

#include <cmath>
#include <vector>

namespace fenrik::sf::detail {

inline bool finite(double value)
{
    return std::isfinite(value);
}

template<typename M>
bool finiteMatrix(const M &m)
{
    for (int i = 0; i < M::rows * M::cols; ++i)
        if (!std::isfinite(m.val[i]))
            return false;
    return true;
}

cv::Point2d point(const cv::Vec3d &p);
cv::Point2d project(const cv::Matx33d &H, const cv::Point2d &p);

// Computed in double; no test of W, callers check what matters to them. Overloads rather
// than a template, so the library's exports stay plain names.
std::vector<cv::Point2f> transform(const std::vector<cv::Point> &points, const cv::Matx33d &H);
std::vector<cv::Point2f> transform(const std::vector<cv::Point2f> &points, const cv::Matx33d &H);
std::vector<cv::Point2f> transform(const std::vector<cv::Point2d> &points, const cv::Matx33d &H);

// Height above the worktable (mm) as world Z.
double signedZ(const Model &model, double heightMm);

// Undistorted-image pixels back to raw camera pixels.
std::vector<cv::Point2f> rawPixels(const Model &model, const std::vector<cv::Point2f> &undistorted);
// One point, through single precision as above.
cv::Point2d rawPixel(const Model &model, const cv::Point2d &undistorted);

// H maps source pixels to destination pixels. Colour images take an own bilinear path whose
// rows are independent, so the result does not depend on the worker count.
cv::Mat warp(const cv::Mat &source, const cv::Matx33d &H, cv::Size size, bool nearest);

// Plane z of view v: world (X, Y, z) to undistorted pixels, as a homography of (X, Y, 1).
cv::Matx33d planeToImage(const Model &model, int view, double z);

} // namespace fenrik::sf::detail
