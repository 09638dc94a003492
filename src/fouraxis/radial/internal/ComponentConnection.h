#pragma once

#include "../PlannerRecords.h"
#include "SegmentIndex.h"

#include <cstddef>
#include <vector>

namespace fouraxis::radial {

struct SliceLayer;
class RoughingStock;

// The position of the first slice with that index; throws std::runtime_error
// "Unknown roughing slice index N" when none has it.
std::size_t slicePositionOf(const std::vector<SliceLayer> &slices, std::int32_t index);

// Shifts the component's unwrapped angles by whole turns so that it starts within half a turn
// of where the path ended.
void continueComponentAngles(const ToolPose &last, std::vector<ToolPose> &component);

// From the last pose over the top of the stock to the component's first pose: lifted out at
// its own tool angle above the stock, the part and both poses, round the arc, and down by
// rapid only to one stepover plus the clearance above the first pose (the radius the layer
// above left), or the clearance above materialTop where the stock still stands higher; the
// cut from there is the caller's plunge. No pose is tested: the arc lies outside everything
// and the way down runs through cut stock.
std::vector<ToolPose> buildOverTopTransfer(const ToolPose &from, const ToolPose &to,
                                           float stockRadius, const PlannerParams &roughing,
                                           float envelopeRadius = 0.0f, float materialTop = 0.0f);

// What the driver holds fixed across its calls of appendRoughingComponent.
struct RoughingAppendContext
{
    PlannerResult &result;
    const PlannerParams &params;   // validated
    const PlannerParams &roughing; // tip and shank radius the roughing tool's
    float stockRadius = 0.0f;
    const std::vector<SegmentRefs> &sliceObstacles;
    const SegmentRefs &modelObstacles;
    const SegmentIndex &index;
    float envelopeRadius = 0.0f;
    std::size_t previousSlice = 0;
    bool appended = false;
    // Not null: the axial roughing's stock, cut as components are appended, where the ways
    // down look for the material still standing.
    RoughingStock *stock = nullptr;
};

// Appends one roughing component behind its transfer: over the top for the axial strategy,
// a checked safe transfer for the rotary one ("Unable to connect roughing path components").
void appendRoughingComponent(RoughingAppendContext &context, std::vector<ToolPose> component);

} // namespace fouraxis::radial
