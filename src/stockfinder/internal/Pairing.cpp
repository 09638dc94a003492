#include "Pairing.h"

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

cv::Mat halfOf(const cv::Mat &mask)
{
    cv::Mat out;
    if (!mask.empty())
        cv::resize(mask, out, cv::Size(), 0.5, 0.5, cv::INTER_NEAREST);
    return out;
}

} // namespace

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
    return candidate.shape == region.shape && region.area > 0.0 && candidate.area > 0.0
           && std::min(region.area, candidate.area) / std::max(region.area, candidate.area) >= kMinAreaRatio;
}

bool acceptedSample(const HeightSample &s, const Options &options)
{
    return s.iou >= kMinIou && s.overlap >= kMinOverlap && s.correlation >= options.min_texture_correlation;
}

bool atSearchBoundary(double heightMm, const Options &options)
{
    return heightMm <= options.min_height_mm + kBoundaryMm || heightMm >= options.max_height_mm - kBoundaryMm;
}

double heightUncertainty(const HeightSample &best, const std::vector<HeightSample> &samples)
{
    const double tolerance = std::max(std::abs(best.score) * 0.01, 0.1);
    double low = best.height, high = best.height;
    for (const HeightSample &t : samples)
        if (t.score <= best.score + tolerance) {
            low = std::min(low, t.height);
            high = std::max(high, t.height);
        }
    return (high - low) / 2.0;
}

PairedHeight pairedHeight(const Model &model, const PairingRegion &region, const std::vector<PairingRegion> &candidates,
                          const std::array<cv::Mat, 2> &textures, const std::set<int> &used,
                          const MaskedTexture &maskedTexture)
{
    const Options &o = model.options;
    PairedHeight result;
    bool held = false;
    bool tried = false;
    HeightSample bestEver{};
    std::array<cv::Mat, 2> sharedHalf; // of the shared textures, made by the first search on them
    cv::Size sharedHalfSize(-1, -1);
    for (size_t i = 0; i < candidates.size(); ++i) {
        const PairingRegion &c = candidates[i];
        if (used.count(int(i)) || !comparable(region, c))
            continue;
        HeightRegion a = region.masks, b = c.masks;
        std::array<cv::Mat, 2> tex = textures;
        bool shared = true;
        if (region.inner) {
            a.texture_mask = erodeSquare(region.masks.mask, kInteriorErosion);
            b.texture_mask = erodeSquare(c.masks.mask, kInteriorErosion);
            const int kept = std::min(cv::countNonZero(erodeSquare(a.texture_mask, kInteriorCheckErosion)),
                                      cv::countNonZero(erodeSquare(b.texture_mask, kInteriorCheckErosion)));
            if (kept < kMinInteriorPixels && maskedTexture) {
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
        const HeightSample s = shared ? findHeight(model, a, b, tex, sharedHalf, samples)
                                      : findHeight(model, a, b, tex, samples);
        if (!tried || s.score < bestEver.score)
            bestEver = s;
        tried = true;
        if (!acceptedSample(s, o) || (held && !(s.score < result.score)))
            continue;
        held = true;
        result.height_mm = s.height;
        result.score = s.score;
        result.iou = s.iou;
        result.overlap = s.overlap;
        result.correlation = s.correlation;
        result.index = int(i);
        result.at_search_boundary = atSearchBoundary(s.height, o);
        result.uncertainty_mm = heightUncertainty(s, samples);
    }
    if (!held) {
        std::ostringstream text;
        text.imbue(std::locale::classic());
        text << kNoPairedHeight;
        if (tried)
            text << ": height=" << bestEver.height << ", iou=" << bestEver.iou << ", overlap=" << bestEver.overlap
                 << ", correlation=" << bestEver.correlation;
        throw Error(ErrorCode::VerificationFailed, text.str());
    }
    return result;
}

} // namespace fenrik::sf::detail
