#pragma once

#include "Consensus.h"
#include "EdgeEvidence.h"
#include "HeightSampling.h"
#include "PreparedPair.h"

#include "../Calibration.h"
#include "../Detector.h"

#include <opencv2/core.hpp>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fenrik::sf {

// Known heights of one measurement, mm on the options' height datum.
struct MeasureRequest {
    std::optional<double> surface_height; // scored at this height instead of searched
    std::optional<double> support_height; // what the target stands on: gives a thickness
};

// One view's picture of a measurement, undistorted pixels unless raw.
struct ImageGeometry {
    std::vector<cv::Point2f> outline;
    std::vector<cv::Point2f> raw_outline;
    std::array<cv::Point2d, 5> top{};
    std::array<cv::Point2d, 5> raw_top{};
    std::array<cv::Point2d, 5> bottom{}; // on the worktable
    std::array<cv::Point2d, 5> raw_bottom{};
    std::array<bool, 4> side_visible{}; // walls P1P2, P2P3, P3P4, P4P1 face this view's camera
};

// One candidate measured from both views: plane mm (X, Y), heights on the options' datum.
// points: P1..P4 clockwise from the upper left on view 0's canvas (rectangles only), P5 the
// centre.
struct Measurement {
    int target_id = 0;
    int paired_id = 0;
    Shape shape = Shape::Freeform;
    bool inner = false;
    CornerMode corner_mode = CornerMode::Outer;
    bool relaxed_correlation = false;
    bool at_search_boundary = false;
    double min_texture_correlation = 0.5;
    double length = 0.0;
    double width = 0.0;
    double corner_length = 0.0;
    double corner_width = 0.0;
    double height = 0.0;
    std::optional<double> diameter;
    std::optional<double> support_height;
    std::optional<double> thickness;
    double score = 0.0;
    double iou = 0.0;
    double overlap = 0.0;
    double correlation = 0.0;
    bool height_given = false;
    std::vector<HeightSample> samples;
    std::string evidence;
    std::string boundary_source;
    std::vector<EdgeEvidence> edges;
    std::vector<cv::Point2d> outline;
    std::array<cv::Point2d, 5> points{};
    std::array<ImageGeometry, 2> views;
    std::array<bool, 5> point_supported{true, true, true, true, true};
    std::shared_ptr<const detail::Model> model; // of the detector that measured it
};

} // namespace fenrik::sf

namespace fenrik::sf::detail {

// The object's one child whose candidate is a rectangle; throws MeasurementFailed for none
// or several.
const Object &innerRectangle(const Object &object);

// Indices of four canvas points from the one with the smallest x + y, clockwise on screen.
std::array<int, 4> cornerOrder(const std::vector<cv::Point2f> &canvasPoints);

} // namespace fenrik::sf::detail
