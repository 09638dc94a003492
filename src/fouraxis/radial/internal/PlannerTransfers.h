#pragma once

#include "../PlannerRecords.h"
#include "SegmentIndex.h"

#include <cmath>
#include <utility>
#include <vector>

namespace fouraxis::radial {

struct SliceLayer;

// A transfer or link: the poses strictly between its two ends.
struct ConnectionPath
{
    std::vector<ToolPose> poses;
    MotionKind kind = MotionKind::Retract;
    float length = 0.0f;
    bool found = false;
};

// The pose raised along the radial line through its own position (its tool direction when it
// sits on the axis) onto the circle of radius r.
ToolPose liftPoseToRadius(const ToolPose &pose, float r);
// The pose raised along its own tool angle onto the circle of radius r.
ToolPose liftPoseAtToolAngle(const ToolPose &pose, float r, float reference);

// A collision-free motion from `from` to `to`: a ladder of retracts along both tool axes, else
// over a cylinder clear of the envelope (negative: derived from the middle obstacles). A
// positive stockRadius keeps every leg away from the ends outside the stock, grown by the tool
// radius and the clearance, so no rapid runs through material not yet cut.
ConnectionPath buildSafeTransfer(const ToolPose &from, const ToolPose &to,
                                 const SegmentRefs &startObstacles, const SegmentRefs &endObstacles,
                                 const SegmentRefs &middleObstacles, const PlannerParams &params,
                                 const SegmentIndex *index, float envelopeRadius,
                                 float stockRadius = 0.0f);

// The second half of buildSafeTransfer alone: out along both tool axes by the retract distance,
// radially out beyond the envelope and round the arc there, moving along the axis only out
// there. Between slices the planner's segments see nothing of the part, so a move from one
// slice to another must change Z only where no part can be.
ConnectionPath buildCylinderTransfer(const ToolPose &from, const ToolPose &to,
                                     const SegmentRefs &startObstacles,
                                     const SegmentRefs &endObstacles,
                                     const SegmentRefs &middleObstacles,
                                     const PlannerParams &params, const SegmentIndex *index,
                                     float envelopeRadius, float stockRadius = 0.0f);

// A (contour, segment) position in a slice; (-1, -1) for none.
struct SegmentPosition
{
    std::int32_t contour = -1;
    std::int32_t segment = -1;
    float distanceSquared = INFINITY;
};

// The segment nearest the point: by its tool-centre point on offset layers, and by the segment
// itself on raw layers, whose centre points are all zero.
SegmentPosition nearestAtomicSegment(const SliceLayer &slice, const Vec3f &point);
float contactMarginOf(const PlannerParams &params);
SegmentRefs obstaclesOutsideContact(const SliceLayer &slice, std::int32_t contour, std::int32_t a,
                                    std::int32_t b, const PlannerParams &params);
SegmentRefs obstaclesNearPose(const SliceLayer &slice, const ToolPose &pose,
                              const PlannerParams &params);

} // namespace fouraxis::radial
