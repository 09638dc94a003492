#pragma once

#include "../PlannerRecords.h"

#include <vector>

namespace fouraxis::radial {

struct CoverageGrid;
struct SliceLayer;

// Single-precision turn constants the planner shares.
constexpr float kTwoPi = 6.2831855f;
constexpr float kPiF = 3.1415927f;
constexpr float kFiveDegrees = 0.08726647f;
constexpr float kHalfStepDegrees = 0.043633234f; // 2.5 degrees
constexpr float kDegreesPerRadian = 57.29578f;     // as the files write angles
constexpr int kDirectionCount = 72;                // tool directions 5 degrees apart

float wrapAngle(float a);                            // [0, 2 pi)
float unwrapAngleNear(float angle, float reference); // offset in (-pi, pi]
float angularDistance(float a, float b);             // [0, pi]

// A roughing cut pose on a grid cell: tip and contact at the radius, the tool pointing out.
ToolPose radialGridPose(const std::vector<SliceLayer> &slices, const CoverageGrid &grid,
                        std::int32_t row, std::int32_t column, float radius, float referenceAngle,
                        std::int32_t radialLayer);

ToolPose interpolatePoses(const ToolPose &a, const ToolPose &b, float f, MotionKind motion);

// The samples of the move from a to b (b included, a not): at most the segment spacing long
// and 5 degrees of turn each, on the helix when both lie on one radius layer.
void appendSampledMotion(std::vector<ToolPose> &poses, const ToolPose &a, const ToolPose &b,
                         const PlannerParams &params);

// The samples of the straight move from a to b with the given motion; b only when asked.
void appendLinearMotion(std::vector<ToolPose> &poses, const ToolPose &a, const ToolPose &b,
                        MotionKind motion, const PlannerParams &params, bool includeEnd);

// appendSampledMotion from the list's last pose when b lies elsewhere.
void appendPoseIfMoved(std::vector<ToolPose> &poses, const ToolPose &b,
                       const PlannerParams &params);

// Counts of samples capped so that no input can ask for more than memory holds.
int boundedStepCount(float value);

} // namespace fouraxis::radial
