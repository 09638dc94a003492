#pragma once

#include "Candidates.h"
#include "Measurement.h"

#include "FixtureRegion.h"

#include <opencv2/core.hpp>

#include <array>
#include <optional>
#include <vector>

namespace fenrik::sf {

// One reference point of a measurement on the plane, in machine coordinates where the
// calibration has them, and in the pixels of both views (undistorted unless raw).
struct Location {
    int point = 5; // 1..4 the rectangle's corners, 5 the centre
    cv::Point2d plane_xy;
    cv::Point3d top;    // world X, Y and the signed Z of the measured height
    cv::Point3d bottom; // the same X, Y on the worktable
    std::optional<cv::Point2d> machine_xy_mm;
    bool demo_mapping = false; // set with machine_xy_mm
    std::optional<double> machine_top_z;
    std::optional<double> machine_clearance_z; // supported points of outer targets only
    std::array<cv::Point2d, 2> raw_top{};
    std::array<cv::Point2d, 2> image_top{};
    std::array<cv::Point2d, 2> raw_bottom{};
    std::array<cv::Point2d, 2> image_bottom{};
};

// One target prepared, measured and located from a raw image pair.
struct DetectionResult {
    std::array<std::vector<Candidate>, 2> candidates;
    Measurement measurement;
    Location location;
    std::vector<Location> corners; // P1..P4 of a rectangle, else empty
    std::array<std::vector<FixtureRegion>, 2> fixtures;
};

} // namespace fenrik::sf
