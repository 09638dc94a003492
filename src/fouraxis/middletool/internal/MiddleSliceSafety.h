#pragma once

#include "MiddleToolPlan.h"

#include <cstdint>
#include <vector>

class JobContext;

namespace fouraxis::middletool {

// A box tree over the cut segments of one slice's finishing list (pose k to pose k + 1 of one
// layer, both cutting), leaves of at most 12 segments. Points into the list, which must
// outlive it.
struct SegmentBoxTree
{
    struct Segment
    {
        std::uint64_t pose = 0; // the segment runs from this pose to the next
        float minX = 0, minY = 0, maxX = 0, maxY = 0;
        float centreX = 0, centreY = 0;
    };
    struct Node
    {
        float minX = 0, minY = 0, maxX = 0, maxY = 0;
        std::uint64_t first = 0; // half-open range of order
        std::uint64_t last = 0;
        std::int32_t left = -1; // -1: a leaf
        std::int32_t right = -1;
    };
    const std::vector<CuttingPose> *poses = nullptr;
    std::vector<Segment> segments;
    std::vector<std::uint64_t> order;
    std::vector<Node> nodes; // empty when the list has no cut segment
};

struct NearestFinishingSegment
{
    bool found = false;
    std::uint64_t pose = 0; // the segment from this pose to the next
    float t = 0;            // 0 at that pose, 1 at the next
    float distance2 = 0;
};

SegmentBoxTree buildSegmentBoxTree(const std::vector<CuttingPose> &finishing);

// The finishing segment nearest to point (x, y); equal distances go to the lower pose index.
NearestFinishingSegment findNearestFinishingSegment(const SegmentBoxTree &tree,
                                                    const std::array<float, 2> &point);

// The middle tool's safe plan from the middle-stage plan (taken over): the populated slices
// and their finishing poses, every ring pose given the direction of the nearest finishing
// segment of its slice with its angle made continuous, ring poses above the base checked in
// the slice and turned in half degrees up to 180 each way until safe, and the counts. With
// separateBase clear the finishing poses are counted inside, bridged and checked too, and
// the outermost ring is the base. Writes its timing line to stderr. With a job the two
// parallel loops report progress and stop when cancelled (JobCancelled). The same on any
// thread count. Throws std::runtime_error "Middle-tool rotary planning has no populated
// slices", "No middle-tool finishing segment for offset pose in slice <layer>" (the first
// such pose in list order) and the bridging's errors.
MiddleToolPlan planMiddleSliceSafety(radial::PlannerResult plan, float radius, float reach,
                                     bool separateBase, JobContext *job = nullptr);

} // namespace fouraxis::middletool
