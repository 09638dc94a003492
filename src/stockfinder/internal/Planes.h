#pragma once

#include "../Detector.h"

#include <opencv2/core.hpp>

#include <array>
#include <vector>

// Rectified planes of the two views: canvases on a plane of constant height, warps onto
// them, and the small measurements made on them.
namespace fenrik::sf::detail {

// A rectified patch of a plane: canvas pixel (c, r) is world (x0 + c / s, y0 + r / s).
struct Canvas {
    cv::Point2d origin;
    double scale = 1.0;
    cv::Size size;

    cv::Matx33d toWorld() const { return {1.0 / scale, 0.0, origin.x, 0.0, 1.0 / scale, origin.y, 0.0, 0.0, 1.0}; }
    cv::Point2d pixel(const cv::Point2d &world) const
    {
        return {(world.x - origin.x) * scale, (world.y - origin.y) * scale};
    }
    cv::Point2d world(const cv::Point2d &pixel) const
    {
        return {origin.x + pixel.x / scale, origin.y + pixel.y / scale};
    }
};


struct Views {
    std::array<cv::Mat, 2> color;
    std::array<cv::Mat, 2> gray;   // float, lightly blurred
    cv::Mat full;                  // all 255, image sized: warped, it marks the seen pixels
};

// Sizes in double first: a degenerate view can give an infinite extent.
Canvas makeCanvas(const cv::Rect2d &worldMm, double scale, const char *message);

// The image of view v on plane z (world Z) over the canvas.
cv::Mat warpPlane(const Model &model, int view, double z, const Canvas &canvas, const cv::Mat &image,
                  int interpolation);
cv::Mat validMask(const Model &model, int view, double z, const Canvas &canvas, const cv::Mat &full);
// Whether every canvas pixel of plane z lies well inside view v's image: its valid mask is
// then all set, whatever the warp would round.
bool seesWholeCanvas(const Model &model, int view, double z, const Canvas &canvas);

// Offset (canvas px, along normal) of the strongest mean step of both views within
// +-range of a side through p; the profile is averaged along the side, so texture cancels.
double edgeShift(const std::array<cv::Mat, 2> &gray, const cv::Mat &valid, const cv::Point2d &p,
                 const cv::Point2d &normal, const cv::Point2d &along, double halfLength, double range);

cv::Scalar medianColour(const cv::Mat &lab, const cv::Mat &mask);

// Canvas pixels of plane `from` to world XY on plane `to` along view 0's rays (world Z both).
cv::Matx33d alongRays(const Model &model, double from, double to);

// Bounding box of points with a margin, mm.
cv::Rect2d bounds(const std::vector<cv::Point2d> &points, double marginMm);

// A filled polygon (canvas pixels from world mm), eroded by erodeMm.
cv::Mat polygonMask(const Canvas &canvas, const std::vector<cv::Point2d> &polygonMm, double erodeMm);

} // namespace fenrik::sf::detail
