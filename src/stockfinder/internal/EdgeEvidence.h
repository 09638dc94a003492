#pragma once

#include "../Calibration.h"

#include <opencv2/core.hpp>

#include <array>
#include <string>
#include <vector>

namespace fenrik::sf {

// The verdict on one side of a top face: an edge both views show at the same place on the
// plane of the top. Offsets and disparity in mm; confidence 0 when no pair was found.
struct EdgeEvidence {
    double confidence = 0.0;
    double support = 0.0;
    double disparity = 0.0;
    double offset0 = 0.0;
    double offset1 = 0.0;
    bool unresolved = false;
    std::string source;
};

} // namespace fenrik::sf

// Edge evidence on the top-plane canvas (4 px/mm) of a region: sampling along grids of
// lines, an edge strength both views must confirm, and the search for one straight side.
namespace fenrik::sf::detail {

inline constexpr char kSourcePlaneEdgePair[] = "plane_edge_pair";
inline constexpr char kSourceForegroundOutline[] = "foreground_outline";
inline constexpr char kSourceUnresolved[] = "unresolved_texture_vs_outline";
inline constexpr char kSourceVisibleTopOutline[] = "visible_top_outline";
inline constexpr char kSourceVisibleSideAssisted[] = "visible_side_assisted";
inline constexpr char kSourceVisibleCurve[] = "visible_curve";

// The refined top face on the canvas (px).
struct Boundary {
    cv::Mat mask;
    std::vector<cv::Point2f> outline;
    cv::RotatedRect rect{cv::Point2f(0, 0), cv::Size2f(0, 0), 0.0f};
    Shape shape = Shape::Freeform;
    double radius = 0.0;
    std::vector<EdgeEvidence> edges;
    bool unresolved = false;
    bool corners = false;
    double retained = 0.0;
    double area_ratio = 0.0;
    std::string source = kSourceVisibleTopOutline;
};

// Sample positions (x, y) and the unit direction gradients are measured against, all
// 32-bit float of rows x columns. fixed_xy, fixed_fraction: the positions in remap's own
// fixed point once fixSamplePositions has run, the same samples without converting the
// positions again for every image sampled.
struct SampleGrid {
    cv::Mat x;
    cv::Mat y;
    cv::Mat normal_x;
    cv::Mat normal_y;
    cv::Mat fixed_xy;
    cv::Mat fixed_fraction;
};

// One side search's verdict and the found edge on the side's centre line, canvas px.
struct SideEdge : EdgeEvidence {
    cv::Point2d point;

    const EdgeEvidence &evidence() const { return *this; }
};

// One view's canvas gradients (32-bit float).
struct Gradients {
    cv::Mat gx;
    cv::Mat gy;
};
using ViewGradients = std::array<Gradients, 2>;

// The largest outer contour of a mask (first among equal areas), or empty.
std::vector<cv::Point> contour(const cv::Mat &mask, int method);

SampleGrid makeSampleGrid(int rows, int columns);

// Call once x and y hold their final positions.
void fixSamplePositions(SampleGrid &grid);

// Bilinear, 0 outside the image.
cv::Mat sampleGrid(const cv::Mat &image, const SampleGrid &grid);

// Two 32-bit float images of one size at the grid's samples, once fixSamplePositions has run:
// the same values as sampleGrid gives for each, reading the positions once for both.
void sampleGridPair(const cv::Mat &a, const cv::Mat &b, const SampleGrid &grid, cv::Mat &outA,
                    cv::Mat &outB);

// Per view, the gradient along the grid's normal weighted by its squared cosine, normalised
// by its 95th percentile (at least 5). Given rows, a polarity most columns agree on there
// zeroes the opposite edges.
std::array<cv::Mat, 2> directionalEdgeResponse(const ViewGradients &gradients, const SampleGrid &grid,
                                               const std::vector<int> &rows);

// One straight side near middle (offsets +-8 mm along normal); sign says on which side of
// the face it lies. sideMasks: inside-distance images of the views that see this side's
// wall, used when sideMasked; masks: both views' region masks on the canvas.
SideEdge findSideEdge(const ViewGradients &gradients, const cv::Point2d &middle, const cv::Point2d &normal,
                      const cv::Point2d &along, double length, bool sideMasked, const std::vector<cv::Mat> &sideMasks,
                      const std::array<cv::Mat, 2> &masks, int sign);

} // namespace fenrik::sf::detail
