#pragma once

#include "../Calibration.h"

#include <opencv2/core.hpp>

#include <vector>

// Holes inside candidate regions of a view canvas: closed edge loops and dark blobs.
namespace fenrik::sf::detail {

inline constexpr int kMaxHoles = 64;

// A candidate region in canvas pixels; mask: 8-bit, canvas sized.
struct HoleParent {
    std::vector<cv::Point> contour;
    cv::Mat mask;
};

// An inner region found by the hole finder (canvas pixels; mask canvas sized, 255 inside).
struct Hole {
    std::vector<cv::Point> contour;
    cv::Mat mask;
    Shape shape = Shape::Freeform;
};

// canvas: BGR8; allowed: the canvas ROI without fixtures, 8-bit. Largest first, at most
// kMaxHoles.
std::vector<Hole> findHoles(const cv::Mat &canvas, const std::vector<HoleParent> &regions, const cv::Mat &allowed);

} // namespace fenrik::sf::detail
