/*
 * Builds the pair that later measurements start from. Each view is undistorted and searched for
 * objects on its own, then an object stays only if the other view holds one of like kind and size.
 * The result goes into a scene that the pair holds as shared and const, which is why images are
 * handed out as copies.
 */
#include "PreparedPair.h"

#include "Error.h"

#include <algorithm>

namespace fenrik::sf {

namespace {
constexpr double kMinAreaRatio = 0.5;
constexpr char kNoCorrespondence[] = "No corresponding closed geometric candidates";
constexpr char kBadPair[] = "Invalid prepared pair or view";
} // namespace

cv::Mat PreparedPair::undistortedImage(int view) const
{
    // The unsigned cast turns a negative view into a large number, so one comparison rejects both
    // ends.
    if (!scene || unsigned(view) > 1u)
        throw Error(ErrorCode::InvalidInput, kBadPair);
    return scene->images[size_t(view)].clone();
}

namespace detail {

PreparedPair preparePair(const std::shared_ptr<const Model> &model, const cv::Mat &raw0, const cv::Mat &raw1,
                         bool allowUnmatched)
{
    auto scene = std::make_shared<Scene>();
    scene->model = model;
    const std::array<const cv::Mat *, 2> raw{&raw0, &raw1};
    cv::Mat valid; // both views undistort alike: their valid pixels are found once
    for (size_t v = 0; v < 2; ++v) {
        PreparedView p = prepareView(*model, int(v), *raw[v], valid);
        scene->images[v] = p.image;
        scene->rois[v] = p.roi;
        scene->views[v] = p.view;
        scene->objects[v] = detect(*model, p.image, p.roi, p.view);
    }
    // Matched against every detection of the other view, kept or not.
    const std::array<std::vector<Object>, 2> all = scene->objects;
    PreparedPair pair;
    for (size_t v = 0; v < 2; ++v) {
        const std::vector<Object> &other = all[1 - v];
        // Clearing is harmless because the matching reads the copy; view 1 still sees what view 0
        // dropped.
        scene->objects[v].clear();
        for (Object q : all[v]) {
            const bool partner = std::any_of(other.begin(), other.end(), [&](const Object &s) {
                const double a = q.candidate.area, b = s.candidate.area;
                // Areas of 100 and 60 match, 100 and 45 do not. The test for a positive maximum
                // keeps 0/0 out. Nothing is reserved, so one object can be the partner of several.
                return s.candidate.inner == q.candidate.inner && s.candidate.shape == q.candidate.shape
                       && std::max(a, b) > 0.0 && std::min(a, b) / std::max(a, b) >= kMinAreaRatio;
            });
            if (!partner)
                continue;
            // Ids follow the kept order, so id n sits at index n - 1 in both the candidates and
            // the scene's objects.
            q.candidate.id = int(pair.candidates[v].size()) + 1;
            pair.candidates[v].push_back(q.candidate);
            scene->objects[v].push_back(std::move(q));
        }
        if (!allowUnmatched && pair.candidates[v].empty())
            throw Error(ErrorCode::NotFound, kNoCorrespondence);
        if (!scene->objects[v].empty())
            pair.fixtures[v] = scene->objects[v].front().fixtures;
    }
    pair.scene = std::move(scene);
    return pair;
}

} // namespace detail

} // namespace fenrik::sf
