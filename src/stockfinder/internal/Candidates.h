#pragma once

#include "Views.h"

#include "../Calibration.h"
#include "FixtureRegion.h"

#include <opencv2/core.hpp>

#include <vector>

namespace fenrik::sf {

// A closed outline found on one view: undistorted-image pixels after detection (contour
// rounded to whole pixels), raw camera pixels in the raw_ lists; area in mask pixels.
struct Candidate {
    int id = 0;
    Shape shape = Shape::Freeform;
    bool inner = false;
    double area = 0.0;
    std::vector<cv::Point2f> contour;
    std::vector<cv::Point2f> raw_contour;
    std::vector<cv::Point2f> quad;
    std::vector<cv::Point2f> raw_quad;
    std::vector<Candidate> children;
};

} // namespace fenrik::sf

// Candidate detection on one view's canvas.
namespace fenrik::sf::detail {

// The detection record behind a candidate; canvas pixels during detection, undistorted-image
// pixels after finalisation. m(o) is refined_mask when set, else mask.
struct Object {
    Candidate candidate;
    cv::Mat mask;
    cv::Mat half_mask;
    std::vector<cv::Point2f> contour;
    cv::Mat refined_mask;
    cv::Mat fixture_mask;
    bool quad_outline = false;
    bool frame = false;
    std::vector<cv::Point2f> quad;
    std::vector<std::vector<cv::Point2f>> support_contours;
    cv::Mat texture_mask;
    std::vector<Object> children;
    std::vector<FixtureRegion> fixtures;
};

// mask is shared, not copied; area = its pixel count.
Object makeObject(const std::vector<cv::Point> &contour, const cv::Mat &mask, Shape shape, bool inner);

// Rectangle, circle, triangle or freeform for a closed integer outline.
Shape classifyShape(const std::vector<cv::Point> &contour);

// Drops each child whose outline (canvas px, canvas of this size) repeats an earlier one's: an
// IoU above 0.75, or 90 % inside it at more than half its size. The searches of inner regions
// may find one pocket or bore twice with masks too unlike for their own overlap test.
void dropRepeatedChildren(const cv::Size &size, Object &region);

// The closed outlines of one view, largest first, at most the options' max_candidates, in
// undistorted-image pixels. image: the undistorted BGR8 capture; roi: its search region.
std::vector<Object> detect(const Model &model, const cv::Mat &image, const cv::Mat &roi, const View &view);

} // namespace fenrik::sf::detail
