#pragma once

#include "Candidates.h"
#include "QuadFit.h"

#include <opencv2/core.hpp>

#include <utility>
#include <vector>

// Frame regions: parts of a view canvas that stand apart from their surroundings by colour
// and whose outline is close to a rectangle, each with a four-corner outline snapped onto the
// canvas edges.
namespace fenrik::sf::detail {

// The two elliptic opening sizes for a smallest region area (px^2): k and 2k + 1, k odd, >= 7.
std::pair<int, int> frameOpeningSizes(double minArea);

// cv::morphologyEx MORPH_OPEN of an 8-bit mask by a symmetric element (centre anchor, one
// iteration, constant default border), pixel for pixel, made of horizontal runs: an element
// of runs that narrow alike above and below its centre row costs the same at any size.
cv::Mat openedByRows(const cv::Mat &mask, const cv::Mat &element);

// image: the canvas, BGR8; roi: 8-bit, non-zero inside; minArea..maxArea: accepted region
// areas (px^2); edges: the caller's edge map, not read; fixture_mask: 8-bit, non-zero on
// fixtures. Records in the order found, duplicates included; every one has frame set.
std::vector<Object> frameRegions(const cv::Mat &image, const cv::Mat &roi, double minArea, double maxArea,
                                 const cv::Mat &edges, const cv::Mat &fixture_mask);

// The same on gradients the caller made once for the canvas: quadEdges (image, fixture_mask).
std::vector<Object> frameRegions(const QuadEdges &quadEdges, const cv::Mat &image, const cv::Mat &roi,
                                 double minArea, double maxArea, const cv::Mat &fixture_mask);

} // namespace fenrik::sf::detail
