#pragma once

#include "Candidates.h"

#include <array>
#include <memory>

namespace fenrik::sf {

namespace detail {
// Everything a prepared pair came from; built once and never changed, shared by the pair
// and whatever measures from it.
struct Scene {
    std::shared_ptr<const Model> model;
    std::array<cv::Mat, 2> images; // undistorted BGR8
    std::array<cv::Mat, 2> rois;   // image pixels, 255 inside
    std::array<View, 2> views;
    std::array<std::vector<Object>, 2> objects; // kept by the cross-view match, detection order
};
} // namespace detail

// Per view, the candidates with a plausible partner in the other view (1-based ids) and the
// view's fixtures.
struct PreparedPair {
    std::array<std::vector<Candidate>, 2> candidates;
    std::array<std::vector<FixtureRegion>, 2> fixtures;
    std::shared_ptr<const detail::Scene> scene;

    // A deep copy of view v's undistorted image; throws InvalidInput for an empty pair or a
    // view other than 0 or 1.
    cv::Mat undistortedImage(int view) const;
};

namespace detail {
// Both raw captures undistorted, their canvases, candidates and the cross-view match.
// Without allowUnmatched a view that keeps nothing throws NotFound.
PreparedPair preparePair(const std::shared_ptr<const Model> &model, const cv::Mat &raw0, const cv::Mat &raw1,
                         bool allowUnmatched);
} // namespace detail

} // namespace fenrik::sf
