#pragma once

#include "../Detector.h"

#include <opencv2/core.hpp>

#include <array>
#include <vector>

namespace fenrik::sf {

// One trial height of a region pair; lower score is better.
struct HeightSample {
    double height;      // mm, on the options' height datum
    double score;       // 20 (1 - correlation) + 3 (1 - iou); kNoOverlapScore without overlap
    double iou;         // eroded masks after mapping view 0 into view 1
    double overlap;     // intersection over the smaller eroded area
    double correlation; // masked texture correlation, -1 when not computed
};

namespace detail {

// The worst score the formula gives: correlation -1 and no overlap.
constexpr double kNoOverlapScore = 43.0;

// What the height search reads of a detected region: masks in undistorted pixels of its view.
struct HeightRegion {
    cv::Mat mask;         // 8-bit, full resolution
    cv::Mat half_mask;    // the same at half resolution
    cv::Mat texture_mask; // interior to correlate; empty: the region mask
};

// Erosion by an all-ones square of size|1, anchored at its centre; the image edge does not erode.
cv::Mat erodeSquare(const cv::Mat &mask, int size);

// View-0 pixels to view-1 pixels for points on the plane at height h (mm).
cv::Matx33d heightHomography(const Model &model, double heightMm);

// Weighted mean of the per-channel correlations of texture t0 mapped by H into t1's frame,
// over the eroded common interior of the masks; -1 when too little is shared. Textures are
// float images of any channel count (one channel per texture measure).
double scaledMaskedCorrelation(const cv::Mat &t0, const cv::Mat &t1, const cv::Mat &m0, const cv::Mat &m1,
                               const cv::Matx33d &H, double scale);
double maskedCorrelation(const std::array<cv::Mat, 2> &textures, const std::array<cv::Mat, 2> &masks,
                         const cv::Matx33d &H);

// One trial: scale 1 on full-resolution masks and textures, 0.5 on the half ones.
HeightSample heightScore(const Model &model, const HeightRegion &first, const HeightRegion &second,
                         const std::array<cv::Mat, 2> &textures, double heightMm, double scale);

// The best trial over the options' height range: a half-resolution pass that gives up on
// pairs that cannot correlate, 1 mm full-resolution steps, then tenths around the best
// minima. samples: untouched when it gives up early, else the tenths scored (or the 1 mm
// trials when no tenth was).
HeightSample findHeight(const Model &model, const HeightRegion &first, const HeightRegion &second,
                        const std::array<cv::Mat, 2> &textures, std::vector<HeightSample> &samples);

// The textures at the half masks' size, as the first pass reads them; searches over the
// same textures share one pair instead of resizing image-sized textures each.
std::array<cv::Mat, 2> halfTextures(const std::array<cv::Mat, 2> &textures, cv::Size halfSize);
HeightSample findHeight(const Model &model, const HeightRegion &first, const HeightRegion &second,
                        const std::array<cv::Mat, 2> &textures, const std::array<cv::Mat, 2> &half,
                        std::vector<HeightSample> &samples);

} // namespace detail
} // namespace fenrik::sf
