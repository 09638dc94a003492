#pragma once

#include "../ClipTypes.h"
#include "ColumnOffsetSize.h"

#include <glm/vec2.hpp>

#include <cstddef>
#include <vector>

namespace Utility {

class ClipperHelper;

// Working state of the contour-parallel ring procedure: a prepared region (outer boundary
// counter-clockwise, holes clockwise) is offset level by level and each new ring is filed
// into a chain of nested rings. One state serves one builder call on one thread.
struct RingChainState
{
    int precision = 4;
    Clip::JoinType joinType = Clip::JoinType::Round;
    double miterLimit = 2.0;
    bool firstLevel = true;
    double currentDistance = 0.0;
    // Step between levels; the loop form may lower it for all later levels.
    double offset = 0.0;
    double offset_first = 0.0;
    // offset_first x 1.8 (single precision): the loop form's cap on a level's distance.
    double firstLimit = 0.0;
    // Above 0: the first level also emits finishing contours to the helper's list.
    double second_radio = 0.0;
    // Above 0: how far the tool reaches, when less than the inward first offset (the
    // level-per-step form closes the middles its last rings leave beyond it).
    double reach = 0.0;
    bool startUnset = true;
    // Orders the rings of a level and seeds the first hole chain; kept in single precision.
    glm::vec2 startPoint{0.0f, 0.0f};
    std::vector<Clip::PathsD> outerChains;
    std::vector<Clip::PathsD> holeChains;
    // A link between two successive rings of a chain must not cross it.
    Clip::PathsD referenceRegion;
    // Whether the first level grows the start into referenceRegion even when no later level
    // links across it, for a caller that reads the region after the run.
    bool keepReferenceRegion = true;
    // The level-per-step form offsets the level after a level ahead of its growth check when
    // the level is offset by columns: below, the offset is cheap beside the task.
    std::size_t levelAheadPoints = Clip::Bridge::kColumnMinPoints;
    // The level-per-step form runs the offsets and checks it would hand aside itself for a
    // level of fewer points: a small region's ring costs less to offset than the lock and
    // wake-up of a worker, and thousands of such levels made the shared queue a bottleneck.
    std::size_t asidePoints = 1024;
    // Receives the finishing contours; not owned, must outlive the run.
    ClipperHelper *clipperHelper = nullptr;
};

// Loop form: count levels (none for count 0 or less) starting at the given distance, with
// distance adaptation, a stall test and the first level's finishing contours.
void runRingChainLevels(RingChainState &state, const Clip::PathsD &paths, int count,
                        double distance);
// Level-per-step form without stall test and with its own distance adaptation.
void runRingGroupLevels(RingChainState &state, const Clip::PathsD &paths, int count,
                        double distance);

// Ring order of a level: nearer first point to the start point first. Throws GeometryError
// for a ring without points.
bool startDistanceLess(const glm::vec2 &startPoint, const Clip::PathD &a, const Clip::PathD &b);

} // namespace Utility
