#pragma once

#include "../combine/FourAxisProgramCombination.h"
#include "../middle/ResidualRegions.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class JobContext;

namespace fouraxis {

// The rotary job's input as the export fills it. Index 0 rough, 1 middle, 2 finish; mm,
// degrees, mm/min, rpm. Shape codes: 0 flat, 1 ball, 2 tapered ball, 3 tapered flat.
struct FourAxisJob
{
    // The part as a triangle soup, three points per triangle, model mm.
    std::vector<std::array<float, 3>> vertices;
    bool roughEnabled = true;
    bool middleEnabled = true;
    bool finishEnabled = true;
    std::int32_t roughShape = 0;
    std::int32_t middleShape = 0;
    std::int32_t finishShape = 2;
    float roughDiameter = 3.175f;
    float middleDiameter = 3.175f;
    float finishTipDiameter = 0.2f;
    float finishShankDiameter = 3.175f;
    float finishIncludedAngle = 30.0f;
    // For a stage whose own stick-out is not above 0.
    float defaultToolLength = 200.0f;
    bool simplifyFinishMoves = true;
    float samplingSpacing = 0.2f;
    float layerHeight = 0.5f;
    // 0 or less: the part's radius and a margin.
    float stockRadius = 0;
    float roughStep = 0.5f;
    float allowance = 0.2f;
    bool disableFastChecks = false;
    std::array<std::int32_t, 3> toolNumbers{1, 2, 3};
    std::array<float, 3> stickOut{};
    std::array<float, 3> feeds{800, 800, 800};
    std::array<std::int32_t, 3> spindleSpeeds{};
    std::array<bool, 3> coolant{};
    // Not empty: an existing folder the middle stage writes its CSV files into (see
    // runFourAxisMiddleStage); the program is the same either way.
    std::string middleDiagnosticsFolder;
    // Message, step, step count (6), seconds since the job began; on the job's thread.
    std::function<void(const std::string &, std::int32_t, std::int32_t, double)> progress;
};

// One motion of the program for the preview, in model coordinates.
struct PreviewSegment
{
    std::array<float, 3> start{};
    std::array<float, 3> end{};
    std::array<float, 3> colour{};
    std::uint8_t rapid = 0;
    std::int32_t toolNumber = 0;
};

struct FourAxisJobResult
{
    std::uint64_t triangleCount = 0;
    // "G0 " and "G1 " lines of the program.
    std::uint64_t motionCount = 0;
    // The transform line, a line feed and the combined program; empty stages give none.
    std::string program;
    // Rough, middle and finish programs as combined, spindle and coolant lines included.
    std::array<std::string, 3> stagePrograms;
    // Radius about the rotary axis at which every tool clears the part.
    double safeRadius = 0;
    // Keeps the job's collision model of the part alive for as long as it is held.
    HandoffCheck handoffCheck;
    // Preview (program) coordinates to model coordinates, column-major.
    std::array<float, 16> previewTransform{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::vector<PreviewSegment> previewSegments;
    // The middle stage's rest regions per layer, in the planning frame (empty without it).
    ResidualRegionSet restRegions;
};

// Runs the whole job on the calling thread: checks it, builds the tools and the stage
// records, plans in a private working folder that is gone when it returns, combines the
// stage programs with checked tool handoffs and parses the result for the preview. Throws
// std::invalid_argument for a bad job and std::runtime_error for a failed planning (English
// or Chinese messages); with a job context, its progress and Stop (JobCancelled). Output is
// the same on any number of threads.
FourAxisJobResult runFourAxisPipeline(const FourAxisJob &job, JobContext *context = nullptr);

// Asks for the stages of `mode`: 0 rough, 1 middle, 2 finish, 3 all. Throws
// std::invalid_argument "Unsupported toolpath mode." for any other.
void selectFourAxisStages(FourAxisJob &job, std::int32_t mode);

// The checks made before anything is planned or written; throws std::invalid_argument.
void checkFourAxisJob(const FourAxisJob &job);

// ";@FNK|TRIDEXEL_TRANSFORM|m00=..|..|m33=..", column k, row j, 9 significant digits in the
// C locale, no line end.
std::string tridexelTransformLine(const std::array<float, 16> &columnMajor);

// Planning frame (rotation by columns, then translation) to the preview transform that
// takes program X, Y, Z (planning z', x', y') back to the model.
std::array<float, 16> previewTransformOf(const std::array<float, 12> &frame);

// The program's G0/G1 lines as segments in model coordinates, and the motion count.
std::vector<PreviewSegment> parsePreviewSegments(const std::string &program,
                                                 const std::array<float, 16> &transform,
                                                 const std::array<std::int32_t, 3> &tools,
                                                 std::uint64_t *motionCount = nullptr);

} // namespace fouraxis
