#pragma once

#include <opencv2/core.hpp>

#include <functional>
#include <vector>

namespace fenrik::sf::test {

// Canvases drawn at kDrawnSuper times and area-averaged down, so edges land at exact
// sub-pixel positions of the canvas (pixel centres at integers).
inline constexpr int kDrawnSuper = 4;

// Draws onto the supersampled image; use drawnPoint for its coordinates.
using Painter = std::function<void(cv::Mat &big)>;

// A dark mottled bed of grey values low..high with what the painter draws on it.
cv::Mat drawnCanvas(cv::Size size, const Painter &paint, int seed, int low = 40, int high = 75);

// Canvas point p on the supersampled image, in 4-bit fixed point (shift 4).
cv::Point drawnPoint(const cv::Point2f &p);

// The polygon (canvas px) filled on the supersampled image.
void fillDrawn(cv::Mat &big, const std::vector<cv::Point2f> &polygon, const cv::Scalar &colour);

// Grey, float, Gaussian sigma 1, Scharr: the gradients the outline search works on.
void scharrGradients(const cv::Mat &image, cv::Mat &gx, cv::Mat &gy);

} // namespace fenrik::sf::test
