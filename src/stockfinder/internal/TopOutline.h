#pragma once

#include "Detection.h"
#include "Planes.h"

// The outline of a measured top, taken from the edges both views show on its plane.
namespace fenrik::sf::detail {

// canvas: the top plane (world Z z) at any scale; face: the top seen by both views, 8-bit
// on that canvas. Makes the outline a circle and returns true when the rays from the top's
// centre meet an edge in both views; otherwise leaves it as it was. Straight sides keep
// the outline they have: their two-view rotation search, fed the colour masks, missed the
// rendered scenes' corners by up to 0.9 mm where the moment fit stays within 0.2 mm.
bool refineTopOutline(const Model &model, const Views &views, const Canvas &canvas, double z, const cv::Mat &face,
                      RegionOutline &outline);

} // namespace fenrik::sf::detail
