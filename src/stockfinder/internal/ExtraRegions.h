#pragma once

#include "Candidates.h"
#include "QuadFit.h"

#include <opencv2/core.hpp>

#include <vector>

// Pockets, bores and bosses inside candidate regions that the contour bank does not separate:
// closed edge outlines, colour or lightness blobs, and Hough circles.
namespace fenrik::sf::detail {

// A record of an inner region: contour = outline, mask = its filled polygon AND allowed.
Object makeInternalObject(const std::vector<cv::Point2f> &outline, Shape shape, const cv::Mat &allowed);

// Appends the record unless its mask overlaps one already listed by an IoU above 0.75.
void addUnique(std::vector<Object> &list, Object record);

// Every point lies more than 3 px inside the region's contour.
bool insideWithMargin(const std::vector<cv::Point2f> &points, const Object &region);

// canvas: BGR8; regions: the surviving candidates (canvas px, masks refined); roi, fixtureMask:
// 8-bit canvas masks; minArea: px^2. Edge outlines first, then blobs and circles region by
// region; every record has inner set.
std::vector<Object> extraInternalRegions(const cv::Mat &canvas, const std::vector<Object> &regions,
                                         const cv::Mat &roi, const cv::Mat &fixtureMask, double minArea);

// The same with the canvas gradients made once: quadEdges (canvas, fixtureMask).
std::vector<Object> extraInternalRegions(const QuadEdges &quadEdges, const cv::Mat &canvas,
                                         const std::vector<Object> &regions, const cv::Mat &roi,
                                         const cv::Mat &fixtureMask, double minArea);

} // namespace fenrik::sf::detail
