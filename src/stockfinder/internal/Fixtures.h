#pragma once

#include "../Calibration.h"
#include "FixtureRegion.h"

#include <opencv2/core.hpp>

#include <utility>
#include <vector>

// Clamps and hold-downs on a view canvas. Every function is reentrant and keeps no state.
namespace fenrik::sf::detail {

// image: the view canvas, BGR8; mask: its region of interest, 8-bit, same size. Returns the
// fixture mask (255 inside accepted fixtures, within the mask) and the fixtures, best first,
// polygons in canvas pixels. Matches the options' templates, or, with geometric_small_clamps,
// looks for slotted hold-down clamps by their shape.
std::pair<cv::Mat, std::vector<FixtureRegion>> findFixtures(const cv::Mat &image, const cv::Mat &mask,
                                                           const Options &options);
std::pair<cv::Mat, std::vector<FixtureRegion>> findGeometricFixtures(const cv::Mat &image, const cv::Mat &mask,
                                                                    const Options &options);

// What the clamp search reads of the canvas, made once for the candidate search as well: the
// grey canvas blurred 5 x 5 at sigma 1, its Canny edges at 12 and 35 and its inverted Gaussian
// adaptive threshold (71 px, 5).
struct CanvasGray {
    cv::Mat gray;
    cv::Mat edges;
    cv::Mat dark;
};

CanvasGray canvasGray(const cv::Mat &image);
std::pair<cv::Mat, std::vector<FixtureRegion>> findFixtures(const cv::Mat &image, const cv::Mat &mask,
                                                           const Options &options, const CanvasGray &made);

// Unit axes of a rotated rectangle: u along its longer side (the height side of a square),
// v = u turned by +90 degrees.
std::pair<cv::Point2d, cv::Point2d> clampAxes(const cv::RotatedRect &rect);

// Corners c - hl u - hw v, c + hl u - hw v, c + hl u + hw v, c - hl u + hw v, with hw half
// of the full width.
std::vector<cv::Point2f> orientedRect(const cv::Point2d &centre, const cv::Point2d &u, const cv::Point2d &v,
                                      double halfLength, double width);

// Four points by angle about their mean, from the first with the smallest x + y.
std::vector<cv::Point2f> orderedQuad(const std::vector<cv::Point2f> &points);

// The edge line near the side p0-p1 within +-margin px and maxAngleDeg of it, from Lab
// gradient images; n (unit normal) and c with n.p = c on success.
bool fitSideLine(const cv::Mat &gx, const cv::Mat &gy, const cv::Point2d &p0, const cv::Point2d &p1, double margin,
                 double maxAngleDeg, cv::Point2d &n, double &c);

// The quad moved onto the image edges; empty on failure. missingSide: the side whose edge was
// not found and whose seed was kept, or -1.
std::vector<cv::Point2f> refineClampQuad(const cv::Mat &gx, const cv::Mat &gy, const std::vector<cv::Point2f> &quad,
                                         double margin, int &missingSide);

// How clearly the middle of the rectangle shows a slot along its length, in [0, 1]; gray is
// the blurred 8-bit canvas.
double slotScore(const cv::Mat &gray, const cv::RotatedRect &rect);

} // namespace fenrik::sf::detail
