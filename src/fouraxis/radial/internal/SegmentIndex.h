#pragma once

#include "../PlannerRecords.h"

#include <cstdint>
#include <vector>

namespace fouraxis::radial {

struct AtomicSegment;

// Non-owning references into the slices of a result, which outlive the list.
using SegmentRefs = std::vector<const AtomicSegment *>;

// A box tree over atomic segments: leaves of at most 16, nodes in pre-order, node 0 the root.
// Immutable after build, so any number of threads may query it.
class SegmentIndex
{
public:
    struct Node
    {
        Vec3f boxMin{};
        Vec3f boxMax{};
        std::uint64_t first = 0;
        std::uint64_t count = 0; // 0 for an inner node
        std::int32_t left = -1;
        std::int32_t right = -1;
    };

    void build(SegmentRefs segments);
    // Every segment whose box meets the given one, bounds included; nothing for a NaN box.
    SegmentRefs query(const Vec3f &boxMin, const Vec3f &boxMax) const;

    const SegmentRefs &segments() const { return m_segments; }
    const std::vector<Node> &nodes() const { return m_nodes; }

private:
    std::int32_t buildRange(std::size_t first, std::size_t end);

    SegmentRefs m_segments;
    std::vector<Node> m_nodes;
};

float segmentDistanceSquared(const Vec3f &p0, const Vec3f &p1, const Vec3f &q0, const Vec3f &q1);

// The tool of a pose as the planner sees it: a capsule from cl out along dir, as long as the
// whole tool (the longer of tool_length_mm and the tool's overall length, so the shank counts
// too), of the larger tool radius less the tolerance.
float capsuleLengthOf(const PlannerParams &params);
float clearanceRadiusOf(const PlannerParams &params);
float defaultClearanceStep(const PlannerParams &params);

bool poseHitsSegment(const AtomicSegment &segment, const ToolPose &pose,
                     const PlannerParams &params);
bool isPoseClearOfSegments(const ToolPose &pose, const SegmentRefs &segments,
                           const PlannerParams &params);
bool isPoseClearInIndex(const ToolPose &pose, const SegmentIndex &index,
                        const PlannerParams &params);
// Interior samples of the straight simultaneous motion; the ends are not tested.
bool isMotionClearInIndex(const ToolPose &from, const ToolPose &to, const SegmentIndex &index,
                          const PlannerParams &params);
// Interior samples at most `step` of travel apart, of 2.5 degrees of turn, and of `step` of
// travel at the far end of the capsule as it turns.
bool isSegmentClear(const ToolPose &from, const ToolPose &to, const SegmentRefs &obstacles,
                    const PlannerParams &params, float step);

} // namespace fouraxis::radial
