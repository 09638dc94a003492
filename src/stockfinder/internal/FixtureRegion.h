#pragma once

#include <opencv2/core.hpp>

#include <string>
#include <vector>

namespace fenrik::sf {

// One clamp or hold-down found on a view: its type, how sure the finder is, and its four
// corners in the pixels of the canvas it was found on (raw_polygon: raw camera pixels,
// empty until mapped back).
struct FixtureRegion {
    std::string name;
    double score = 0.0;
    std::vector<cv::Point2f> polygon;
    std::vector<cv::Point2f> raw_polygon;
};

} // namespace fenrik::sf
