#pragma once

// The value records of the multi-tool pocket preview: the layer settings of one tool, a
// further tool of the list, the whole operation and a small named 3D path. Lengths in mm,
// depths positive downwards; plain values, copied member-wise.

#include <project/Tool.h>
#include <project/operation/PathDepth.h>
#include <project/operation/PathRamping.h>
#include <project/operation/PathSafePosition.h>
#include <project/operation/PathStock.h>
#include <toolpath/fitting/PathGenParams.h>

#include <glm/vec3.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace preview {

// What one tool's layer passes are built from. The reserved members are carried, never read.
struct LayerPassSettings
{
    toolpath::PathGenParams params;
    std::int32_t kind = 0;  // path kind of the contour and per-mesh loops
    float allowance = 0.0f; // radial stock allowance, subtracted from wall offsets
    float startDepth = 0.0f;
    float endDepth = 5.0f;
    float reservedA = 1.0f;
    float reservedB = 1.0f;
    bool enableLastLayer = false;
    float finishStepDown = 1.0f;
    double stepOver = 1.0; // ring or line spacing (percent of the tool width in mesh kind 3)
    float safeZ = 15.0f;
    float startX = 0.0f;
    float startY = 0.0f;
    float startZ = 15.0f;
    std::int32_t keepDirection = 1; // 0 reverses rings
    std::int32_t regionOrder = 0;   // 0 nearest the start, 2 nearest the selection, 3 farthest
    std::int32_t cutDirection = 0;
    float hatchAngle = 0.0f; // degrees
    std::int32_t toolType = 0;
    std::string toolId;
    float radius = 1.0f;
    float angle = 0.0f;     // radians
    float halfAngle = 0.0f; // degrees
    float tipRadius = 1.0f;
    float stepDown = 1.0f;
    float reservedC[3] = {1.0f, 1.0f, 1000.0f};
    std::int32_t reservedD[2] = {0, 0};
    float reservedE[2] = {1.0f, 0.001f};
    bool useRamping = false;
    float rampingDistance = 1.0f;
    float rampAngle = 1.0f;  // radians, later layers
    float rampAngle2 = 1.0f; // radians, first layer
    float rampingZ = 1.0f;
    bool reservedFlags[3] = {false, false, false};
    std::int32_t reservedValues[3] = {0, 0, 0};
    bool reservedFlag = false;
    std::string outputName = "test_gcode.txt";
    std::int32_t reservedTail[2] = {0, 0};
};

struct PocketOperationRecord;

// A further tool of the list. passMode: 0 offset rings, 1 parallel passes, other values
// parallel passes without offset or spacing.
struct ToolPassRecord : LayerPassSettings
{
    ToolPassRecord() = default;
    // The settings, mode, flag and carried value of either record.
    explicit ToolPassRecord(const PocketOperationRecord &operation);

    std::int32_t passMode = 0;
    bool reservedModeFlag = false;
    std::int64_t carried = 0;
};

// The whole operation: the operation's own tool settings, then the project's sub-records.
// passMode: non-zero runs every selected mesh on its own.
struct PocketOperationRecord : LayerPassSettings
{
    std::int32_t passMode = 0;
    bool reservedModeFlag = false;
    std::int64_t carried = 0;
    PathRamping ramping;
    Tool tool;
    PathStock stock;
    PathDepth depth;
    PathSafePosition safePosition;
    double reservedF[2] = {0.0, 0.0};
    bool reservedG = false;
    double reservedH = 0.0;
    // One ring per primary layer when set, up to 200 when clear.
    bool singleRing = true;
};

// A 3D point path with a name and a colour text.
struct NamedPath3d
{
    NamedPath3d() = default;
    NamedPath3d(const NamedPath3d &) = default;
    NamedPath3d &operator=(const NamedPath3d &) = default;
    NamedPath3d(NamedPath3d &&other) noexcept;
    // Takes the points, both texts and the flag; the source is left empty and open.
    NamedPath3d &operator=(NamedPath3d &&other) noexcept;

    // Adds the offset to every point.
    void translate(const glm::dvec3 &offset);

    std::vector<glm::dvec3> points;
    std::string name;
    std::string colour;
    bool closed = false;
};

} // namespace preview
