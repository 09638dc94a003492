#pragma once

// Camera pairs drawn straight through a detector's plane homographies: textured flat tops
// over a textured bed, each with the detection record both views would give it.
#include <stockfinder/Detector.h>
#include <stockfinder/internal/PreparedPair.h>

#include <opencv2/core.hpp>

#include <memory>
#include <vector>

namespace fenrik::sf::test {

// A flat top: plane polygon (world X, Y mm) at a height above the worktable.
struct DrawnTop {
    std::vector<cv::Point2d> polygon;
    double height_mm = 0.0;
};

// View v's undistorted BGR8 image of the tops over the bed; flat: one grey, nothing drawn.
cv::Mat drawnView(const detail::Model &model, int view, const std::vector<DrawnTop> &tops, bool flat);

// The record of a top as view v detects it: mask, half mask, contour and quad in image pixels.
detail::Object drawnObject(const detail::Model &model, int view, const DrawnTop &top, Shape shape);

// A scene of the detector's model with the tops in both views, each top one object per view
// in the given order; per view the polygons may differ (index 0 view 0, 1 view 1).
std::shared_ptr<detail::Scene> drawnScene(const std::shared_ptr<const detail::Model> &model,
                                          const std::vector<std::array<DrawnTop, 2>> &tops, bool flat,
                                          Shape shape = Shape::Rectangle);

// The four corners of a length x width plate centred at centre, clockwise from (-x, -y).
std::vector<cv::Point2d> plate(cv::Point2d centre, double length, double width);

// Midway between the cameras on the plane.
cv::Point2d middle(const detail::Model &model);

} // namespace fenrik::sf::test
