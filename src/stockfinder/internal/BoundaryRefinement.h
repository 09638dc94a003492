#pragma once

#include "EdgeEvidence.h"

// The top face of a region on the top-plane canvas (4 px/mm) of its measured height: a
// circle or a rectangle whose sides both views confirm, else a freeform or the region's own
// outline. The caller judges the evidence from the result's fields.
namespace fenrik::sf::detail {

// Side positions as projections on the axes: low, high along u; low, high along v.
using Extents = std::array<double, 4>;

// Per view: grey, float, Gaussian sigma 1, Scharr in x and y.
ViewGradients boundaryGradients(const std::array<cv::Mat, 2> &images);

std::vector<cv::Point2f> rectangleCorners(const cv::Point2d &u, const cv::Point2d &v, const Extents &extents);

// True when every corner lies on or next to both views' region masks (outside: each view's
// distance-to-region image); the tolerance is 2.5 % of the shorter side, 1 to 2 mm, plus half
// the diagonal of the masks' own pixel (maskPixelMm: its side in mm on the table plane).
bool cornersSupported(const std::vector<cv::Point2f> &corners, const Extents &extents,
                      const std::array<cv::Mat, 2> &outside, double maskPixelMm);

// images: both views warped onto the canvas, BGR8; topMask: the region's top, 8-bit; masks:
// both views' region masks on the canvas; hint: a canvas direction, (0, 0) for none;
// parallaxOffsets: per view, the canvas vector from the region towards that camera;
// maskPixelMm: the side in mm of the pixel the region masks were cut at.
// Throws MeasurementFailed "Empty top-plane contour" for an empty top.
Boundary refineBoundary(const std::array<cv::Mat, 2> &images, const cv::Mat &topMask,
                        const std::array<cv::Mat, 2> &masks, const cv::Point2d &hint,
                        const std::array<cv::Point2d, 2> &parallaxOffsets, bool nonRectangular, double maskPixelMm);

} // namespace fenrik::sf::detail
