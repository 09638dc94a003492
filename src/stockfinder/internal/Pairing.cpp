/*
 * Finds the partner of a region in the other view together with the height at which the two agree
 * best. Both public entry points hand common records to one loop, which skips used and dissimilar
 * candidates, runs a height search on the rest and keeps the accepted sample with the lowest
 * score. The entry that takes whole objects adds a consensus search as a second try for inner
 * rectangles. When nothing is accepted, the exception carries the figures of the best rejected
 * sample.
 */
#include "Pairing.h"

#include "ConsensusHeight.h"
#include "Texture.h"

#include "Error.h"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>

namespace fenrik::sf::detail {

namespace {

constexpr double kMinAreaRatio = 0.35;
constexpr double kMinIou = 0.5;
constexpr double kMinOverlap = 0.7;
constexpr double kBoundaryMm = 0.1;
constexpr int kInteriorErosion = 25;
constexpr int kInteriorCheckErosion = 11;
constexpr int kMinInteriorPixels = 300;

// Nearest-neighbour sampling keeps the mask's own values, where blending would create in-between
// ones along the edges.
cv::Mat halfOf(const cv::Mat &mask)
{
    cv::Mat out;
    if (!mask.empty())
        cv::resize(mask, out, cv::Size(), 0.5, 0.5, cv::INTER_NEAREST);
    return out;
}

// Runs the consensus search for candidate i; false leaves s as it was.
using ConsensusFallback = std::function<bool(size_t candidate, HeightSample &s, std::vector<HeightSample> &samples,
                                             Consensus &outline)>;

PairedHeight pairRegion(const Model &model, const PairingRegion &region, const std::vector<PairingRegion> &candidates,
                        const std::array<cv::Mat, 2> &textures, const std::set<int> &used,
                        const MaskedTexture &maskedTexture, const ConsensusFallback &fallback);

PairingRegion pairingRegion(const Object &o)
{
    PairingRegion r;
    r.shape = o.candidate.shape;
    r.inner = o.candidate.inner;
    r.area = o.candidate.area;
    r.masks = heightRegion(o);
    return r;
}

} // namespace

Object solidRegion(const Object &region)
{
    Object out = region;
    // Copying a cv::Mat shares its pixels, so without the clone the cuts below would change the
    // caller's region.
    out.mask = region.mask.clone();
    for (const Object &child : region.children)
        if (!child.mask.empty() && child.mask.size() == out.mask.size())
            out.mask &= ~child.mask;
    // Recounted because comparable relies on it: a region of 10000 pixels with a hole of 2500
    // drops to 7500. The half-size mask is remade for the same reason, to match the cut mask.
    out.candidate.area = out.mask.empty() ? 0.0 : double(cv::countNonZero(out.mask));
    out.half_mask = halfOf(out.mask);
    return out;
}

// The same cut for a record, which has no children of its own, so the caller passes their masks.
PairingRegion solidRegion(const PairingRegion &region, const std::vector<cv::Mat> &childMasks)
{
    PairingRegion out = region;
    out.masks.mask = region.masks.mask.clone();
    for (const cv::Mat &child : childMasks)
        if (!child.empty() && child.size() == out.masks.mask.size())
            out.masks.mask &= ~child;
    out.area = out.masks.mask.empty() ? 0.0 : double(cv::countNonZero(out.masks.mask));
    out.masks.half_mask = halfOf(out.masks.mask);
    return out;
}

bool comparable(const PairingRegion &region, const PairingRegion &candidate)
{
    // Positive areas are required before the division. Areas of 400 and 1000 give 0.4 and pass,
    // 300 and 1000 do not.
    return candidate.shape == region.shape && region.area > 0.0 && candidate.area > 0.0
           && std::min(region.area, candidate.area) / std::max(region.area, candidate.area) >= kMinAreaRatio;
}

bool acceptedSample(const HeightSample &s, const Options &options)
{
    // A NaN figure fails its comparison, so such a sample is never accepted.
    return s.iou >= kMinIou && s.overlap >= kMinOverlap && s.correlation >= options.min_texture_correlation;
}

bool atSearchBoundary(double heightMm, const Options &options)
{
    // With limits of 0 and 100, heights up to 0.1 or from 99.9 count, since the true optimum may
    // then lie outside the range.
    return heightMm <= options.min_height_mm + kBoundaryMm || heightMm >= options.max_height_mm - kBoundaryMm;
}

double heightUncertainty(const HeightSample &best, const std::vector<HeightSample> &samples)
{
    // One percent of the score but at least 0.1: a score of 4 admits samples up to 4.1, a score of
    // 20 up to 20.2.
    const double tolerance = std::max(std::abs(best.score) * 0.01, 0.1);
    double low = best.height, high = best.height;
    for (const HeightSample &t : samples)
        if (t.score <= best.score + tolerance) {
            low = std::min(low, t.height);
            high = std::max(high, t.height);
        }
    // Half the span of heights that score nearly as well: 11.8 to 12.4 gives 0.3. Without samples
    // it is 0.
    return (high - low) / 2.0;
}

PairedHeight pairedHeight(const Model &model, const PairingRegion &region, const std::vector<PairingRegion> &candidates,
                          const std::array<cv::Mat, 2> &textures, const std::set<int> &used,
                          const MaskedTexture &maskedTexture)
{
    // The empty fallback switches the consensus step off.
    return pairRegion(model, region, candidates, textures, used, maskedTexture, {});
}

PairedHeight pairedHeight(const Scene &scene, const Object &region, const std::vector<Object> &candidates,
                          const std::array<cv::Mat, 2> &textures, const std::set<int> &used)
{
    std::vector<PairingRegion> offered;
    offered.reserve(candidates.size());
    for (const Object &c : candidates)
        offered.push_back(pairingRegion(c));
    const MaskedTexture maskedTexture = [&scene](int view, const cv::Mat &mask) {
        return normalizedSurfaceTexture(scene.images[size_t(view)], mask);
    };
    // The fallback works on the records and textures as given, not on the eroded copies.
    const ConsensusFallback fallback = [&](size_t i, HeightSample &s, std::vector<HeightSample> &samples,
                                           Consensus &outline) {
        // Index i fits both lists because offered keeps the order of candidates.
        return consensusHeightSearch(scene, region, candidates[i], textures, s, samples, outline);
    };
    return pairRegion(*scene.model, pairingRegion(region), offered, textures, used, maskedTexture, fallback);
}

namespace {

PairedHeight pairRegion(const Model &model, const PairingRegion &region, const std::vector<PairingRegion> &candidates,
                        const std::array<cv::Mat, 2> &textures, const std::set<int> &used,
                        const MaskedTexture &maskedTexture, const ConsensusFallback &fallback)
{
    const Options &o = model.options;
    PairedHeight result;
    bool held = false;
    bool tried = false;
    HeightSample bestEver{};
    std::array<cv::Mat, 2> sharedHalf; // of the shared textures, made by the first search on them
    // No real mask has this size, so even an empty half mask triggers the first build.
    cv::Size sharedHalfSize(-1, -1);
    for (size_t i = 0; i < candidates.size(); ++i) {
        const PairingRegion &c = candidates[i];
        if (used.count(int(i)) || !comparable(region, c))
            continue;
        // Copies, since the texture masks may be replaced for this candidate alone.
        HeightRegion a = region.masks, b = c.masks;
        std::array<cv::Mat, 2> tex = textures;
        bool shared = true;
        if (region.inner) {
            a.texture_mask = erodeSquare(region.masks.mask, kInteriorErosion);
            b.texture_mask = erodeSquare(c.masks.mask, kInteriorErosion);
            // A further erosion tests how much interior is left, and the poorer view decides: 450
            // and 280 pixels give 280, which is under the limit.
            const int kept = std::min(cv::countNonZero(erodeSquare(a.texture_mask, kInteriorCheckErosion)),
                                      cv::countNonZero(erodeSquare(b.texture_mask, kInteriorCheckErosion)));
            if (kept < kMinInteriorPixels && maskedTexture) {
                // With too little interior the eroded masks are dropped and each view's texture is
                // made from its whole region mask. Such textures belong to this candidate alone,
                // so the shared half-size ones no longer fit.
                a.texture_mask.release();
                b.texture_mask.release();
                tex = {maskedTexture(0, region.masks.mask), maskedTexture(1, c.masks.mask)};
                shared = false;
            }
        }
        std::vector<HeightSample> samples;
        if (shared && a.half_mask.size() != sharedHalfSize) {
            sharedHalfSize = a.half_mask.size();
            sharedHalf = halfTextures(textures, sharedHalfSize);
        }
        HeightSample s = shared ? findHeight(model, a, b, tex, sharedHalf, samples)
                                : findHeight(model, a, b, tex, samples);
        bool hasConsensus = false;
        Consensus outline;
        if (fallback && region.inner && region.shape == Shape::Rectangle && !acceptedSample(s, o)) {
            // Clears the first search's samples so they cannot widen the uncertainty of the
            // second. If the fallback fails, s is still the rejected sample and the candidate is
            // dropped below.
            samples.clear();
            hasConsensus = fallback(i, s, samples, outline);
        }
        // Rejected samples count here too, as bestEver only feeds the error text.
        if (!tried || s.score < bestEver.score)
            bestEver = s;
        tried = true;
        // On equal scores the earlier candidate stays.
        if (!acceptedSample(s, o) || (held && !(s.score < result.score)))
            continue;
        held = true;
        result.height_mm = s.height;
        result.score = s.score;
        result.iou = s.iou;
        result.overlap = s.overlap;
        result.correlation = s.correlation;
        // Zero-based position in candidates, the same numbering as in used.
        result.index = int(i);
        result.at_search_boundary = atSearchBoundary(s.height, o);
        result.uncertainty_mm = heightUncertainty(s, samples);
        result.has_consensus = hasConsensus;
        result.consensus = std::move(outline);
    }
    if (!held) {
        std::ostringstream text;
        // The classic locale keeps a decimal point and no digit grouping, whatever the global
        // locale is.
        text.imbue(std::locale::classic());
        text << kNoPairedHeight;
        if (tried)
            text << ": height=" << bestEver.height << ", iou=" << bestEver.iou << ", overlap=" << bestEver.overlap
                 << ", correlation=" << bestEver.correlation;
        throw Error(ErrorCode::VerificationFailed, text.str());
    }
    return result;
}

} // namespace

} // namespace fenrik::sf::detail
