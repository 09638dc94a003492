#pragma once

#include "../PlannerRecords.h"
#include "SegmentIndex.h"

#include <array>
#include <vector>

namespace fouraxis::radial {

struct SliceLayer;

// The closed roughing loops of one slice as they are joined: the slice's own segments for the
// ends of a transfer, the whole model's for the way between.
struct RoughingLoopState
{
    std::vector<ToolPose> path;
    const SliceLayer *slice = nullptr;
    PlannerParams params;
    SegmentRefs sliceSegments;
    const SegmentRefs *modelSegments = nullptr;
    const SegmentIndex *modelIndex = nullptr;
    float envelopeRadius = 0.0f;
    float topZ = 0.0f;
    // Tool-centre radius on the stock cylinder; the legs of a transfer stay outside it, grown
    // by the clearance, since the slices not yet roughed still hold their whole stock there.
    float stockCutterRadius = 0.0f;
    float currentAngle = 0.0f;
    bool searchOrientations = true;
};

struct RetractLift
{
    ToolPose turned;
    ToolPose lifted;
    bool found = false;
};

struct RetractTransfer
{
    std::array<ToolPose, 6> poses{};
    bool found = false;
};

// Turns the tool in place to the free direction nearest the radial one and pulls it out along
// it by d, or farther where that still leaves it inside `clearRadius`.
RetractLift findRetractLift(const ToolPose &pose, float d, const SegmentIndex &index,
                            const PlannerParams &params, float clearRadius = 0.0f);

// Out of the part along the rotary axis beyond its last slice, across, and back in to `to`.
RetractTransfer buildRetractTransfer(const ToolPose &from, const ToolPose &to,
                                     const SegmentIndex &index, const PlannerParams &params,
                                     float topZ, float clearRadius = 0.0f);

// Appends a loop from orientClosedLoop to the slice's path with the transfer that reaches it.
// Throws std::runtime_error when no transfer is found.
void appendRoughingLoop(RoughingLoopState &state, std::vector<ToolPose> loop, bool nearContact);

} // namespace fouraxis::radial
