#pragma once

#include "FinishLayerLinks.h"

#include "../../collision/internal/RetractRuns.h"
#include "../../collision/ToolBody.h"
#include "../../combine/internal/StageProgram.h"
#include "../../layers/CombinedMds.h"

#include <cstdint>
#include <string>
#include <vector>

class JobContext;

namespace fouraxis {

struct FinishExportStats
{
    std::uint64_t layers = 0; // layers that had poses
    std::uint64_t motionLines = 0;
    std::uint64_t sourceCuttingPoses = 0;
    std::uint64_t retainedCuttingPoses = 0;
    std::uint64_t directLinks = 0;
    std::uint64_t retractLinks = 0;
    float retractRadiusMin = 0; // mm; all 0 without a retract link
    float retractRadiusMax = 0;
    float retractRadiusAverage = 0;
};

struct FinishProgram
{
    StageProgram program;
    FinishExportStats stats;

    std::string text() const { return program.text(); }
};

// The pose in planning coordinates (M q + t; the planar part of M d, normalised, or +x).
FinishPathPoint poseFromMdsPose(const CombinedMds &mds, const MdsPose &pose, std::int32_t layer);

// Half the tip diameter of a ball or tapered ball, else 0.
double shapeCornerRadius(const tridexel::CutterShape &shape);

// The type name a program's tool record gives a cutter kind ("Flat End", ... , "Unknown").
const char *toolShapeName(std::int32_t kind);

// With simplify set, thins each layer's cutting poses within the chord tolerance where the
// mesh proves the thinned motion clear (gaps put back otherwise). Layers run on the OpenMP
// team, each into its own list.
void simplifyFinishLayers(std::vector<std::vector<FinishPathPoint>> &layers, const ToolBody &tool,
                          const FinishExportOptions &options, JobContext *job = nullptr);

// The finish program of a connected combined result, its blocks as values: header records,
// the tool record, one block per written four-axis target, every motion proven against the mesh
// when one is given (the program then says which proof), and the program end. Throws
// std::runtime_error with the reason; JobCancelled once the job is cancelled. Diagnostics go to
// standard error.
FinishProgram buildClosedMdsFinishProgram(const CombinedMds &mds, float manualSafetyRadius,
                                          float feed, const ToolBody &tool,
                                          const FinishExportOptions &options,
                                          JobContext *job = nullptr);

// buildClosedMdsFinishProgram written to outputPath (missing folders made), owner-only, and
// only once complete: a failure leaves any earlier file as it was.
FinishExportStats writeClosedMdsFinishProgram(const CombinedMds &mds, const std::string &outputPath,
                                              float manualSafetyRadius, float feed,
                                              const ToolBody &tool,
                                              const FinishExportOptions &options,
                                              JobContext *job = nullptr);

} // namespace fouraxis
