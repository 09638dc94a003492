#pragma once

#include "../../radial/PlannerRecords.h"
#include "../../radial/internal/PlannerTransfers.h"
#include "../../radial/internal/SegmentIndex.h"

#include <vector>

namespace fouraxis::radial {

struct SliceLayer;

// Every atomic segment of the slice, contour by contour.
SegmentRefs allSliceSegments(const SliceLayer &slice);

// The to pose by a straight motion when that is clear of the obstacles, else by lifting both
// ends along their tool axes by the retract distance; not found when neither is clear. The to
// pose is reached the short way round the rotary axis.
ConnectionPath linkPoses(const ToolPose &from, const ToolPose &to, const SegmentRefs &obstacles,
                         const PlannerParams &params);

// The slice's path made to end exactly on its first cutting pose: by a cutting-feed link clear
// of what lies outside both ends' contact, else by a safe transfer. Throws std::runtime_error
// naming the slice when neither closes it.
std::vector<ToolPose> closeLayerPath(std::vector<ToolPose> path, const SliceLayer &slice,
                                     const PlannerParams &params);

} // namespace fouraxis::radial
