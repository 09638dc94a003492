#pragma once

#include "PathSegments.h"
#include "../../radial/PlannerRecords.h"

#include <optional>
#include <vector>

namespace fouraxis::radial {

// The poses that mill one path segment, one per atomic segment in chain order (reversed when
// asked): each direction free in its run, pointing out of the model, turning little along the
// chain. With `returnToStart` a whole contour closes on its first pose, by the loop when its
// ends agree, else by retracing. Throws std::runtime_error "Cutting direction points into the
// model" when a run has no outward free direction.
std::vector<ToolPose> buildSegmentPoses(const SliceLayer &slice, const PathSegment &segment,
                                        bool reversed, const PlannerParams &params,
                                        bool returnToStart);

// One angle per run: nearest the preferred angles (cyclic), else the least turning chain over
// the 72 directions (open), then up to `iterations` passes of three-point smoothing that stay
// within each run.
std::vector<float> chooseSegmentDirections(const std::vector<DirectionRun> &runs, int iterations,
                                           const std::vector<float> *preferred = nullptr);

void unwrapPoseAngles(std::vector<ToolPose> &poses, std::optional<float> reference = {});
float meanAngleOfThree(float a, float b, float c);
// The path run backwards: each pose keeps the motion that now arrives at it.
std::vector<ToolPose> reversePosePath(const std::vector<ToolPose> &poses);

} // namespace fouraxis::radial
