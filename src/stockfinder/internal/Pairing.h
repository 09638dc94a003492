#pragma once

#include "Consensus.h"
#include "HeightSampling.h"

#include "../Calibration.h"
#include "../Detector.h"

#include <opencv2/core.hpp>

#include <array>
#include <functional>
#include <set>
#include <vector>

namespace fenrik::sf::detail {

inline constexpr char kNoPairedHeight[] = "No reliable paired height for this region";

// A detected region as pairing sees it: its shape and pixel area on its view, and its
// masks in undistorted pixels of that view.
struct PairingRegion {
    Shape shape = Shape::Freeform;
    bool inner = false; // a pocket, bore or boss inside a workpiece
    double area = 0.0;
    HeightRegion masks;
};

// The outcome of pairing one region of view 0 with one of view 1.
struct PairedHeight {
    double height_mm = 0.0;
    double score = 0.0;
    double iou = 0.0;
    double overlap = 0.0;
    double correlation = 0.0;
    double uncertainty_mm = 0.0; // half the spread of the heights scoring almost as well
    bool at_search_boundary = false;
    int index = -1; // position in the list of view-1 candidates
    bool has_consensus = false; // consensus: the outline the fallback search found at height_mm
    Consensus consensus;
};

// Whether pairing compares candidate with region at all: same shape, both with area, and
// areas within a factor of about three.
bool comparable(const PairingRegion &region, const PairingRegion &candidate);

// The top face of a region: its mask without its inner regions' masks.
PairingRegion solidRegion(const PairingRegion &region, const std::vector<cv::Mat> &childMasks);

// Texture of one view's image inside a mask, for inner regions too small to correlate on
// the shared textures.
using MaskedTexture = std::function<cv::Mat(int view, const cv::Mat &mask)>;

// The view-1 candidate that lines up best with region at a certified height. Candidates
// whose positions are in used are not offered again. Throws VerificationFailed when none
// passes.
PairedHeight pairedHeight(const Model &model, const PairingRegion &region, const std::vector<PairingRegion> &candidates,
                          const std::array<cv::Mat, 2> &textures, const std::set<int> &used,
                          const MaskedTexture &maskedTexture = {});

// The same for detection records of a scene. A rectangular inner region whose plain search
// fails falls back on the consensus height search, which also yields its outline.
PairedHeight pairedHeight(const Scene &scene, const Object &region, const std::vector<Object> &candidates,
                          const std::array<cv::Mat, 2> &textures, const std::set<int> &used);

// The record's top face: its mask without its children's masks, area and half mask to match.
Object solidRegion(const Object &region);

// The acceptance limits of a trial, and the uncertainty of an accepted one among its trials.
bool acceptedSample(const HeightSample &s, const Options &options);
double heightUncertainty(const HeightSample &best, const std::vector<HeightSample> &samples);
bool atSearchBoundary(double heightMm, const Options &options);

} // namespace fenrik::sf::detail
