#pragma once

#include "EdgeEvidence.h"

#include <optional>

// Top outlines that are not straight-sided, on the top-plane canvas (4 px/mm), from the
// gradients of both views.
namespace fenrik::sf::detail {

// A circle when the outline is nearly round and at least 80 % of the rays from its centre
// meet an edge both views show; topMask gives the result's mask size.
std::optional<Boundary> fitVisibleCircle(const ViewGradients &gradients, const std::vector<cv::Point> &contour,
                                         const cv::Mat &topMask);

// The outline moved onto the nearest strong edge both views show, smoothly along it; the
// region's own outline (shape freeform) when the edges do not carry it.
Boundary refineFreeformOutline(const ViewGradients &gradients, const std::vector<cv::Point> &contour,
                               const cv::Mat &mask);

// Clears from the boundary's mask the holes larger than 9 mm2 inside its top that neither
// view's region mask covers. Only the mask changes (into a new image).
void cutUncoveredHoles(Boundary &boundary, const std::array<cv::Mat, 2> &masks, const ViewGradients &gradients);

} // namespace fenrik::sf::detail
