#pragma once

#include <opencv2/core.hpp>

// Surface texture for comparing two views: colour detail without its local mean, which
// differs between the views with brightness and shading, plus the local brightness slope.
namespace fenrik::sf::detail {

// image: BGR8. Five float channels in 8-bit Lab code units: L, a, b minus their local mean
// (Gaussian, sigma 4), then d/dx and d/dy of L blurred with sigma 1.2.
cv::Mat texture(const cv::Mat &image);

// As texture, but the local means are taken over the mask's pixels only (mask: 8-bit, 255
// inside), so a small region's surroundings do not bias it.
cv::Mat normalizedSurfaceTexture(const cv::Mat &image, const cv::Mat &mask);

} // namespace fenrik::sf::detail
