#pragma once

#include "QuadFit.h"

#include <opencv2/core.hpp>

#include <vector>

// Ellipses on a view canvas: their outline as a polygon, and snapping a rough outline onto
// the canvas's colour edges.
namespace fenrik::sf::detail {

inline constexpr int kEllipseNormals = 144;

// The outline at kEllipseNormals evenly spaced parameter angles, from angle 0.
std::vector<cv::Point2f> ellipsePolygon(const cv::RotatedRect &e);

// About how far p lies from the outline, in pixels.
double ellipseDistance(const cv::RotatedRect &e, const cv::Point2f &p);

// canvas: BGR8; seed: the rough outline in canvas pixels; fixtureMask: 8-bit, edges where it
// is set are ignored; halfRange: search distance on each side (px); colour: weight a*, b*
// over L*. A kEllipseNormals-point outline, or empty when the edges do not carry it.
std::vector<cv::Point2f> refineEllipse(const cv::Mat &canvas, const std::vector<cv::Point2f> &seed,
                                       const cv::Mat &fixtureMask, int halfRange, bool colour);

// The same on gradients already made: gradients = quadEdges (canvas, any mask); only its gx and gy
// are read, the fixtures still come from fixtureMask. Gives what the canvas form gives.
std::vector<cv::Point2f> refineEllipse(const QuadEdges &gradients, const std::vector<cv::Point2f> &seed,
                                       const cv::Mat &fixtureMask, int halfRange, bool colour);

} // namespace fenrik::sf::detail
