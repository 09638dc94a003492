#pragma once

#include "../sections/LayeredSections.h"

#include <tridexel/CutterShape.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace fouraxis {

// The records the four-axis job hands its stages: each tool as the tri-dexel cutter record
// (mode 1, cutting length = overall length), the roughing and rest machining values, the
// finishing values. Lengths mm, angles degrees, feeds mm/min. Any thread.
using ToolShape = tridexel::CutterShape;

struct RestParams
{
    bool middleShortRetracts = true;
    ToolShape roughTool;
    float stockRadius = 0; // 0 or less: the part's radius plus stockMargin
    float stockMargin = 1.0f;
    float allowance = 0.2f;
    float roughStep = 0.5f;
    float roughSegmentSpacing = 0.75f;
    float roughFeed = 800;
    ToolShape middleTool;
    float middleStep = 0.3f;
    float middleSegmentSpacing = 0.1f;
    float middleFeed = 800;
    // Not empty: the middle stage writes what it found there as CSV files for looking at, and
    // for running its stages again from files.
    std::string middleDiagnosticsFolder;
};

struct FinishParams
{
    bool fastChecks = true;
    float samplingSpacing = 0.2f;
    float atomicSpacing = 0.2f;
    bool simplifyMoves = true;
    // With simplifyMoves, a tapered tool plans on fine sections thinned to within the moves'
    // chord tolerance, never nearer the part; off, on every point of them, as the reference
    // the thinned plan is measured against.
    bool thinSections = true;
    ToolShape finishTool;
    float toolLength = 200;
    float retractDistance = 200;
    float finishFeed = 800;
    std::int32_t finishPlannerLimit = 2000;
    float minSegmentLength = 5.0f;
    std::int32_t minSegmentAtoms = 5;
    std::int32_t finishPlannerCount = 1;
    float finishPlannerFactor = 4.0f;
    bool adaptiveLayerLinks = true;
    float maxLinkDistance = 2.0f;
    float maxLinkAngle = 5.0f;
    bool dynamicSafetyRadius = true;
    float safetyClearance = 1.0f;
};

// The part's sections along an axis, spacing apart.
struct SliceSet
{
    LayerContourMap contours;
    std::array<float, 3> axis{1, 0, 0};
    float spacing = 0;
};

// Codes 0 flat, 1 ball (the first diameter for both; no taper), 2 tapered ball, 3 tapered
// flat (tip, shank, half the included angle). Throws std::invalid_argument "Unsupported
// four-axis cutter shape" for any other code.
ToolShape makeToolShape(std::int32_t shape, double firstDiameter, double secondDiameter,
                        double length, double includedAngle);

// "Flat End", "Ball End", "Tapered Ball End", "Tapered Flat End" or "Unknown".
const char *toolShapeName(const ToolShape &shape);

// Throws std::invalid_argument with the first bad value's message: the tools, then the
// steps, spacings and feeds, then the stock and allowance, then a rest tool wider than the
// rough tool.
void validateRestParams(const RestParams &params);

// The whole file, bytes unchanged. Throws std::runtime_error "Cannot read generated four-axis
// stage" when it cannot be opened, "Cannot finish reading four-axis stage" on a read error.
std::string readStageProgram(const std::string &path);

// The mesh's closed sections on planes `spacing` apart along the axis, welded within the
// larger of minTolerance and a millionth of the mesh's diagonal. No planes for spacing <= 0.
// With a job, its Stop is heard at each plane (see sliceMeshLayers).
SliceSet sliceMeshAlongAxis(const std::vector<MeshTriangle> &triangles,
                            const std::array<float, 3> &axis, float spacing, float minTolerance,
                            JobContext *job = nullptr);

} // namespace fouraxis
