#pragma once

#include "Calibration.h"

#include <memory>

namespace fenrik::sf {

namespace detail {
// Validated calibration and options with the per-view projections; never changed once built.
struct Model {
    Calibration calibration;
    Options options;
    std::array<cv::Matx34d, 2> projection{cv::Matx34d::zeros(), cv::Matx34d::zeros()};
    std::array<cv::Vec3d, 2> camera_center{};
};
} // namespace detail

struct PreparedPair;
struct MeasureRequest;
struct Measurement;
struct Location;
struct DetectionResult;

class Detector {
public:
    Detector(const Calibration &calibration, const Options &options);

    // One candidate of a pair this detector prepared, measured from both views; target_id is
    // 1-based in view 0's list. Throws Error. The types are in internal/Measurement.h.
    Measurement measure(const PreparedPair &pair, int target_id, const MeasureRequest &request) const;

    // Both raw captures undistorted and searched (internal/PreparedPair.h); without
    // allowUnmatched a view without any matched candidate throws NotFound.
    PreparedPair prepare(const cv::Mat &image0, const cv::Mat &image1, bool allowUnmatched) const;

    // Point 1..4 (rectangle corners) or 5 (centre) of a measurement this detector made, on
    // the plane, in machine coordinates and in both views' pixels. Throws Error. The types
    // are in internal/Location.h.
    Location locate(const Measurement &measurement, int point) const;

    // prepare, measure and locate in one call; the rectangle's four corners are located too.
    DetectionResult run(const cv::Mat &image0, const cv::Mat &image1, int target_id, int point,
                        const MeasureRequest &request) const;

    std::shared_ptr<const detail::Model> model;
};

} // namespace fenrik::sf
