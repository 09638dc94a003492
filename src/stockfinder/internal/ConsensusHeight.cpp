/*
 * Searches for the height at which two views agree best, in a coarse and a fine pass over trial
 * heights. consensusHeightSearch hands heights to evaluate, which runs consensusTrial on them in
 * parallel and merges the successes into one map keyed by tenths of a millimetre. seedHeights
 * reads that map to place the fine pass, so the coarse batch must be merged first. Both passes
 * share the visited set, which stops a bin from being tried twice even when its first trial gave
 * nothing. Lower scores are better.
 */
#include "ConsensusHeight.h"

#include "Error.h"
#include "Geometry.h"

#include <opencv2/core/utility.hpp>

#include <algorithm>
#include <cmath>
#include <exception>
#include <optional>
#include <set>

namespace fenrik::sf::detail {

namespace {

constexpr double kMinIou = 0.5;
constexpr double kMinOverlap = 0.7;
constexpr double kCoarseStepMm = 1.0;
constexpr double kFineStepMm = 0.1;
// Ten steps of 0.1 mm reach 1 mm to each side of a seed, up to its coarse neighbours.
// kSeedSeparationMm is twice that reach, so the values have to change together.
constexpr int kFineHalfSteps = 10;
constexpr double kSeedSeparationMm = 2.0;
constexpr size_t kSeeds = 3;
constexpr double kRangeSlackMm = 0.001;

// The outline's face drawn in an image of the given size through H (canvas to image). Only
// the window the canvas maps into is warped: the face is a small part of a 12 MP frame.
cv::Mat faceInView(const cv::Mat &canvasMask, const cv::Matx33d &H, cv::Size size)
{
    const std::vector<cv::Point2d> corners{{0.0, 0.0},
                                           {double(canvasMask.cols), 0.0},
                                           {double(canvasMask.cols), double(canvasMask.rows)},
                                           {0.0, double(canvasMask.rows)}};
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    int positive = 0, negative = 0;
    for (size_t i = 0; i < corners.size(); ++i) {
        const cv::Vec3d q = H * cv::Vec3d(corners[i].x, corners[i].y, 1.0);
        // Only when all four denominators share a sign is the canvas's image the quadrilateral of
        // the projected corners, bounded by the minima and maxima below. A value within 1e-12 of
        // zero counts for neither sign.
        positive += q[2] > 1e-12;
        negative += q[2] < -1e-12;
        const double x = q[0] / q[2], y = q[1] / q[2];
        minX = i ? std::min(minX, x) : x;
        maxX = i ? std::max(maxX, x) : x;
        minY = i ? std::min(minY, y) : y;
        maxY = i ? std::max(maxY, y) : y;
    }
    // A canvas that crosses the horizon has no bounded image: warp it all.
    const bool bounded = (positive == 4 || negative == 4) && std::isfinite(minX) &&
                         std::isfinite(maxX) && std::isfinite(minY) && std::isfinite(maxY);
    const cv::Rect frame(cv::Point(0, 0), size);
    if (!bounded)
        return warp(canvasMask, H, size, true);
    // Clamps while still a double, because converting a value beyond int's range is undefined. A
    // face left of the frame, say x from -50 to -10, gets 0 for both sides: the window is empty
    // and the result stays zero.
    const auto clampTo = [](double v, int hi) { return int(std::clamp(v, 0.0, double(hi))); };
    const cv::Point tl(clampTo(std::floor(minX) - 2, size.width),
                       clampTo(std::floor(minY) - 2, size.height));
    const cv::Point br(clampTo(std::ceil(maxX) + 2, size.width),
                       clampTo(std::ceil(maxY) + 2, size.height));
    const cv::Rect window = cv::Rect(tl, br) & frame;
    cv::Mat out = cv::Mat::zeros(size, CV_8UC1);
    if (!window.empty()) {
        const cv::Matx33d shift(1, 0, -window.x, 0, 1, -window.y, 0, 0, 1);
        warp(canvasMask, shift * H, window.size(), true).copyTo(out(window));
    }
    return out;
}

struct Evaluated
{
    std::optional<std::pair<HeightSample, Consensus>> trial;
    std::exception_ptr failure; // anything but the library's own refusals
};

// Each height is scored on its own and lands in its own slot, so running them side by side
// stores the same trials at any worker count; the first foreign failure in height order is
// the one passed on.
void evaluate(const Scene &scene, const Object &region, const Object &candidate,
              const std::array<cv::Mat, 2> &textures, const std::vector<double> &heightsMm,
              ConsensusTrials &trials, std::set<int> &visited)
{
    // Bins are claimed before the parallel part, so the set needs no lock, and duplicates within
    // one batch drop out too.
    std::vector<double> todo;
    for (const double z : heightsMm)
        if (visited.insert(consensusKey(z)).second)
            todo.push_back(z);
    std::vector<Evaluated> out(todo.size());
    cv::parallel_for_(cv::Range(0, int(todo.size())), [&](const cv::Range &range) {
        for (int i = range.start; i < range.end; ++i) {
            Evaluated &e = out[size_t(i)];
            try {
                HeightSample s{};
                Consensus c;
                if (consensusTrial(scene, region, candidate, textures, todo[size_t(i)], s, c))
                    e.trial.emplace(s, std::move(c));
            } catch (...) {
                e.failure = std::current_exception();
            }
        }
    });
    // Rethrown before the merge: a failed batch adds nothing to trials, though its keys stay in
    // visited.
    for (const Evaluated &e : out)
        if (e.failure)
            std::rethrow_exception(e.failure);
    for (size_t i = 0; i < todo.size(); ++i)
        if (out[i].trial)
            trials.emplace(consensusKey(todo[i]), std::move(*out[i].trial));
}

} // namespace

HeightRegion heightRegion(const Object &o)
{
    return {o.mask, o.half_mask, o.texture_mask};
}

int consensusKey(double heightMm)
{
    // Rounding absorbs the noise of summed steps: 12.299999 and 12.3 both give 123, where
    // truncation would put the first into bin 122.
    return int(std::nearbyint(heightMm * 10.0));
}

std::vector<double> coarseHeights(const Model &model)
{
    const Options &o = model.options;
    const double p = model.calibration.plane_height_mm;
    // d is an offset from the plane height, so the first height is the range's minimum: 10 to 12
    // gives 10, 11 and 12. The slack keeps the last one when the summed steps come out slightly
    // high.
    std::vector<double> out;
    // The range is bounded by the detector's checks; the count is as well.
    for (double d = o.min_height_mm - p; d <= o.max_height_mm - p + kRangeSlackMm;
         d += kCoarseStepMm)
        out.push_back(p + d);
    return out;
}

std::vector<double> seedHeights(const ConsensusTrials &trials)
{
    std::vector<const HeightSample *> sorted;
    for (const auto &entry : trials)
        sorted.push_back(&entry.second.first);
    // The map yields ascending heights and the sort is stable, so the lower of two equal scores
    // comes first. Correlation is not checked here: a seed below the options' minimum can still
    // lead to a finer height that meets it.
    std::stable_sort(
        sorted.begin(), sorted.end(),
        [](const HeightSample *a, const HeightSample *b) { return a->score < b->score; });
    std::vector<double> seeds;
    for (const HeightSample *t : sorted) {
        if (seeds.size() == kSeeds)
            break;
        // With heights 20, 21, 22 and 25 in order of score, 21 and 22 are too near 20, and 25
        // becomes the second seed.
        const bool near = std::any_of(seeds.begin(), seeds.end(), [&](double s) {
            return std::abs(t->height - s) <= kSeedSeparationMm;
        });
        if (!near)
            seeds.push_back(t->height);
    }
    return seeds;
}

bool consensusTrial(const Scene &scene, const Object &region, const Object &candidate,
                    const std::array<cv::Mat, 2> &textures, double heightMm, HeightSample &sample,
                    Consensus &outline)
{
    const Model &model = *scene.model;
    HeightSample t =
        heightScore(model, heightRegion(region), heightRegion(candidate), textures, heightMm, 1.0);
    if (t.iou < kMinIou || t.overlap < kMinOverlap)
        return false;
    try {
        const double zc = signedZ(model, heightMm);
        Consensus c = topConsensus(scene, region, candidate, zc);
        if (c.shape != region.candidate.shape)
            return false;
        const std::array<cv::Matx33d, 2> H{planeToImage(model, 0, zc), planeToImage(model, 1, zc)};
        const std::array<cv::Mat, 2> faces{
            faceInView(c.mask, H[0] * c.canvas_to_plane, model.calibration.image_size),
            faceInView(c.mask, H[1] * c.canvas_to_plane, model.calibration.image_size)};
        // The matrix takes a pixel of view 0 to the plane and on into view 1, so it relates the
        // views only for points at this trial height.
        const double corr = maskedCorrelation(textures, faces, H[1] * H[0].inv());
        // Replaces the score from heightScore. Correlation 0.9 and iou 0.8 give 2.0 + 0.6 = 2.6,
        // so correlation weighs far more than mask overlap.
        t.score = 20.0 * (1.0 - corr) + 3.0 * (1.0 - t.iou);
        t.correlation = corr;
        // Written only now, so a refused trial leaves both outputs untouched.
        sample = t;
        outline = std::move(c);
        return true;
    } catch (const Error &) {
        return false;
    }
}

bool consensusHeightSearch(const Scene &scene, const Object &region, const Object &candidate,
                           const std::array<cv::Mat, 2> &textures, HeightSample &best,
                           std::vector<HeightSample> &samples, Consensus &outline)
{
    const Options &o = scene.model->options;
    ConsensusTrials trials;
    std::set<int> visited;
    evaluate(scene, region, candidate, textures, coarseHeights(*scene.model), trials, visited);
    // The seeds lie more than 2 mm apart, so their windows never share a bin: one batch.
    std::vector<double> fine;
    for (const double c : seedHeights(trials))
        for (int i = -kFineHalfSteps; i <= kFineHalfSteps; ++i) {
            const double z = c + kFineStepMm * i;
            if (o.min_height_mm <= z && z <= o.max_height_mm)
                fine.push_back(z);
        }
    evaluate(scene, region, candidate, textures, fine, trials, visited);

    const std::pair<HeightSample, Consensus> *chosen = nullptr;
    for (const auto &entry : trials) {
        const HeightSample &s = entry.second.first;
        samples.push_back(s);
        // Trials come in ascending height, so the strict comparison keeps the lower of two equally
        // scored heights.
        if (s.correlation >= o.min_texture_correlation &&
            (!chosen || s.score < chosen->first.score))
            chosen = &entry.second;
    }
    if (!chosen)
        return false;
    best = chosen->first;
    outline = chosen->second;
    return true;
}

} // namespace fenrik::sf::detail
