#pragma once

#include "../PlannerRecords.h"

#include <vector>

namespace fouraxis::radial {

class SegmentIndex;
struct SliceLayer;

// Shoelace sum over X and Y in double; >= 0 counts as counter-clockwise.
double loopWinding(const std::vector<Vec3f> &loop);

// A closed ring of roughing poses for a loop of tool-centre points in the slice plane: each point
// takes the free direction on the 5-degree grid nearest its outward normal, the start is the
// most outward-pointing pose near the reference angle, and the rotary angle runs on around the
// ring without rewinding. Returned as a transfer pose, the ring and a repeat of its first pose;
// empty when one point has no free direction or fewer than three points have a tangent.
// Without the near-contact test candidates are tested against `index`: the caller passes the
// whole model's, since the tool reaches its radius into the neighbouring slices. With it they
// are tested against the slice's segments outside the point's contact neighbourhood. With
// `search` false every point takes its exact outward normal untested.
std::vector<ToolPose> orientClosedLoop(const SliceLayer &slice, const std::vector<Vec3f> &loop,
                                       float referenceAngle, const PlannerParams &params,
                                       const SegmentIndex &index, bool nearContact,
                                       bool search = true);

} // namespace fouraxis::radial
