#pragma once

#include <opencv2/core.hpp>

#include <array>

// Surface texture for comparing two views: colour detail without its local mean, which
// differs between the views with brightness and shading, plus the local brightness slope.
namespace fenrik::sf::detail {

struct Scene;

// image: BGR8. Five float channels in 8-bit Lab code units: L, a, b minus their local mean
// (Gaussian, sigma 4), then d/dx and d/dy of L blurred with sigma 1.2.
cv::Mat texture(const cv::Mat &image);

// As texture, of the image's size, but worked out over the region only (clipped to the
// image): every value inside it is the one texture gives, to the bit; the rest is zero.
cv::Mat texture(const cv::Mat &image, const cv::Rect &region);

// What the searches on a prepared scene read of view v's texture: the boxes of the view's
// objects (masks, outlines, quads; their inner regions too), grown by a guard band that
// holds the agreed tops drawn around them and the pixels the searches interpolate from.
cv::Rect textureRegion(const Scene &scene, int view);

// Both views' textures over their regions.
std::array<cv::Mat, 2> sceneTextures(const Scene &scene);

// As texture, but the local means are taken over the mask's pixels only (mask: 8-bit, 255
// inside), so a small region's surroundings do not bias it.
cv::Mat normalizedSurfaceTexture(const cv::Mat &image, const cv::Mat &mask);

} // namespace fenrik::sf::detail
