#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The seam between the four-axis job service and the four-axis machining pipeline: the
// values it hands over and gets back, and the two calls it makes. The service is written
// against this interface; a build without the pipeline plugs in FourAxisPipelineStandIn.

// One move of a combined program for the preview. mm; colour 0..1.
struct FourAxisPreviewSegment
{
    std::array<float, 3> start{};
    std::array<float, 3> end{};
    std::array<float, 3> colour{};
    std::uint8_t rapid = 0;
    std::int32_t toolNumber = 0;
};

// What the stages' combination needs to hand tools over safely: a safe radius (mm) and a
// collision check of a handoff move; copyable, empty before a run.
struct FourAxisHandoffCheck
{
    double safeRadius = 0;
    std::function<bool(const std::array<float, 3> &, const std::array<float, 3> &, float)> collides;
};

// One stage program handed to the combination.
struct FourAxisStageProgram
{
    std::string name;
    std::string program;
    std::int32_t toolNumber = 0;
};

// What a pipeline run takes. Index 0 rough, 1 middle, 2 finish; mm, degrees, mm/min, rpm.
struct FourAxisPipelineParams
{
    // Three points per triangle.
    std::vector<std::array<float, 3>> triangles;
    bool runRough = false;
    bool runMiddle = false;
    bool runFinish = false;
    std::int32_t roughToolType = 0;
    std::int32_t middleToolType = 0;
    std::int32_t finishToolType = 0;
    float roughDiameter = 0;
    float middleDiameter = 0;
    float finishTipDiameter = 0;
    float finishShankDiameter = 0;
    float finishIncludedAngle = 0;
    float defaultStickout = 0;
    bool finishSimplify = true;
    float samplingStep = 0;
    float layerHeight = 0;
    float stockRadius = 0;
    float roughStep = 0;
    float allowance = 0;
    bool finishOption = false;
    std::array<std::int32_t, 3> toolNumbers{};
    std::array<float, 3> stickouts{};
    std::array<float, 3> feeds{};
    std::array<std::int32_t, 3> spindleSpeeds{};
    std::array<bool, 3> coolant{};
    // text, stage index, stage count, seconds since the run started; empty: no reports.
    std::function<void(const std::string &, std::int32_t, std::int32_t, double)> progress;
    // Asked at stage heads; true ends the run with an exception. Empty: never.
    std::function<bool()> stopRequested;
};

// What a pipeline run gives back.
struct FourAxisPipelineResult
{
    std::uint64_t triangleCount = 0;
    std::uint64_t moveCount = 0;
    std::string combinedProgram;
    std::string roughProgram;
    std::string middleProgram;
    std::string finishProgram;
    FourAxisHandoffCheck handoffCheck;
    // Model to machine frame, column-major.
    std::array<float, 16> transform{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::vector<FourAxisPreviewSegment> previewSegments;
};

// The four-axis machining pipeline. A pipeline that needs a working folder makes a private,
// unique one (QTemporaryDir: owner-only, a fresh name) and removes it, never a fixed name
// under the temporary folder. Both calls run in the calling thread and throw
// std::invalid_argument for bad parameters and std::runtime_error for planning failures,
// with English messages. Implementations are called from one thread at a time per call
// but may serve a background job and the GUI thread at once: keep no state between calls.
class FourAxisPipeline
{
public:
    virtual ~FourAxisPipeline() = default;
    virtual FourAxisPipelineResult runFourAxisPipeline(FourAxisPipelineParams params) = 0;
    virtual std::string combineFourAxisPrograms(const std::vector<FourAxisStageProgram> &stages,
                                                const FourAxisHandoffCheck &check) = 0;
};
