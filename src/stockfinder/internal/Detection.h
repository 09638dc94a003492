#pragma once

#include "Calibration.h"
#include "Detector.h"

#include <opencv2/core.hpp>

#include <array>
#include <string>
#include <vector>

namespace fenrik::sf::detail {

// One top face measured on the plane where both views agree; world mm on the
// calibration plane, height above the worktable.
struct MeasuredRegion {
    Shape shape = Shape::Rectangle;
    std::vector<cv::Point2d> corners_mm; // rectangles: P1..P4 clockwise from the upper left
    cv::Point2d center_mm;
    double length_mm = 0.0;
    double width_mm = 0.0;
    double diameter_mm = 0.0;
    double height_mm = 0.0;
    double correlation = 0.0;
    bool at_search_boundary = false;
};

struct UnverifiedRegion {
    cv::Point2d center_mm;
    std::string message;
};

struct SceneDetection {
    std::vector<MeasuredRegion> regions;
    std::vector<UnverifiedRegion> unverified;
    std::array<cv::Mat, 2> previews; // table-plane canvases, BGR
};

// views: the two undistorted BGR images, view order.
SceneDetection detectScene(const Model &model, const std::array<cv::Mat, 2> &views);

// Where a world point at height h is seen on view v's table-plane preview canvas.
cv::Point2d previewPixel(const Model &model, int view, const cv::Point2d &worldMm, double heightMm);

// Rectangle corners from the smallest x + y, in ascending angle (clockwise with y down).
std::vector<cv::Point2d> orderedCorners(std::vector<cv::Point2d> corners);

} // namespace fenrik::sf::detail
