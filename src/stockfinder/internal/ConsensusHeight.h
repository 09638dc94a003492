#pragma once

#include "Consensus.h"
#include "HeightSampling.h"

#include <opencv2/core.hpp>

#include <array>
#include <map>
#include <utility>
#include <vector>

// Height of a rectangular inner region whose detected masks are too poor for the plain
// search: at each trial height the top outline both views support, scored by how well the
// texture inside it agrees between the views.
namespace fenrik::sf::detail {

// One stored trial per 0.1 mm bin: the key of height z is z * 10, rounded half to even.
using ConsensusTrials = std::map<int, std::pair<HeightSample, Consensus>>;
int consensusKey(double heightMm);

// What the height search reads of a detection record: its masks as they are.
HeightRegion heightRegion(const Object &o);

// The heights of the coarse pass: every millimetre of the options' range, counted from the
// calibration's plane height so that the range's upper end is reached too.
std::vector<double> coarseHeights(const Model &model);

// Up to three heights of the lowest scores, each more than 2 mm from those taken before.
std::vector<double> seedHeights(const ConsensusTrials &trials);

// One trial at heightMm, or nothing when the masks do not line up there, the outline found
// is not of the region's shape, or no outline is found (an Error of the outline's search).
bool consensusTrial(const Scene &scene, const Object &region, const Object &candidate,
                    const std::array<cv::Mat, 2> &textures, double heightMm, HeightSample &sample,
                    Consensus &outline);

// A coarse pass over the whole range, then tenths around the three best well-separated
// heights. samples: every stored trial in ascending height. When a trial correlates at
// least the options' minimum, the best of those goes to best and its outline to outline and
// the result is true; otherwise both are left as they were.
bool consensusHeightSearch(const Scene &scene, const Object &region, const Object &candidate,
                           const std::array<cv::Mat, 2> &textures, HeightSample &best,
                           std::vector<HeightSample> &samples, Consensus &outline);

} // namespace fenrik::sf::detail
