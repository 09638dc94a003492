#pragma once

#include <opencv2/core.hpp>

#include <vector>

// Four-corner outlines snapped onto the colour edges of a view canvas. Strict: a doubtful
// fit gives nothing, and callers keep their own outline. Reentrant, no state.
namespace fenrik::sf::detail {

// Lab gradients of a BGR8 canvas (three float channels each) and the exclusion image (the
// ignore mask grown by 3 px, or all zero). Made once per canvas: every seed on it shares them.
struct QuadEdges {
    cv::Mat gx;
    cv::Mat gy;
    cv::Mat exclusion;
};

// mask: 8-bit, canvas sized, non-zero = pixels to ignore; may be empty.
QuadEdges quadEdges(const cv::Mat &image, const cv::Mat &mask);

// The fitted quads of a rough outline (canvas px, any number of points), best first; one
// score (0..4, summed inlier shares of the sides) per quad is appended to scores when given.
std::vector<std::vector<cv::Point2f>> fitImageQuads(const cv::Mat &image, const std::vector<cv::Point2f> &polygon,
                                                   const cv::Mat &mask, std::vector<double> *scores = nullptr);
std::vector<std::vector<cv::Point2f>> fitImageQuads(const QuadEdges &edges, const std::vector<cv::Point2f> &polygon,
                                                   std::vector<double> *scores = nullptr);

// The best quad of fitImageQuads, or empty.
std::vector<cv::Point2f> fitImageQuad(const cv::Mat &image, const std::vector<cv::Point2f> &polygon,
                                      const cv::Mat &mask);

// One four-point seed onto the edges; corner h of the result belongs to seed[h]. score, when
// given, is set to 0 and grows by each accepted side's inlier share.
std::vector<cv::Point2f> refineImageQuad(const QuadEdges &edges, const std::vector<cv::Point2f> &seed,
                                         double *score = nullptr);

} // namespace fenrik::sf::detail
