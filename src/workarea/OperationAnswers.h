#pragma once

#include <cam/RecordRequests.h>
#include <toolpath/fitting/PathGenParams.h>

#include <QString>

#include <cstdint>
#include <vector>

// The answers of the work area's operation jobs besides the generators' own codes, and the
// message the user reads for each. The controller and its request builders share them.
struct OperationAnswers
{
    enum JobResult : std::int32_t
    {
        kRampingInvalid = cam::kRampingInvalid, // the ramp cannot be cut with a tool's step-down
        kNoTool = cam::kNoTool,
        kNothingGenerated = -6,    // no valid target: the generator made no preview
        kNoObjectChosen = -40,     // the record names no object the scene still holds
        kNoClosedOutline = -41,    // none of the chosen objects is a closed 2D outline
        kNoVBit = cam::kNoVBit,    // a carving without a V-bit among its tools
        kFurtherToolIdle = -43,    // a further tool of a pocket found nothing left to cut
        kTipWiderThanShapes = -44, // every chosen outline is narrower than the V-bit's flat tip
        // A value of a request the passes cannot be built from: this minus the
        // ToolpathBuilder::RequestValue named, down to kValueRefusedBase - Other.
        kValueRefusedBase = -60,
        // Not an answer of the generation: the job runs and its finished callback answers.
        kJobStarted = 1,
    };
    // A four-axis job the record's settings cannot plan; the reason is in its last error.
    static constexpr std::int32_t kFourAxisRefused = -45;

    enum Contour3DResult : std::int32_t
    {
        kStartBelowEnd = cam::kStartBelowEnd, // the start depth lies 0.001 mm or more below the end
    };
    enum Pocket3DResult : std::int32_t
    {
        kPocket3DRequestInvalid = -23, // depths, steps or tool values no pass can be made from
    };
    enum RotaryReliefJobResult : std::int32_t
    {
        kRotaryReliefRequestInvalid = -24, // steps or ramp values no rotary pass can be made from
    };
    // Answers of the drilling and chamfer builders.
    enum ToolJobResult : std::int32_t
    {
        kWrongToolType = cam::kWrongToolType, // a chamfer needs a V-bit or an engraving tool
        // A chamfer tool's half angle is not between 0 and 90 degrees.
        kToolAngleInvalid = cam::kToolAngleInvalid,
    };
    enum ThreadJobResult : std::int32_t
    {
        kLayerCountInvalid = cam::kLayerCountInvalid, // a layered thread of fewer than one layer
    };

    // The refusal of the first of the requests whose value the builder refuses, naming that
    // value; kValueRefusedBase - Other when none names one.
    static std::int32_t valueRefusal(const std::vector<toolpath::PathGenParams> &requests);
    // The refusal of tools the carving cannot use, naming the value, before it runs: a radius
    // not above 0 (any tool), a V-bit's angle outside (0, 180) degrees or its tip negative or
    // wider than the bit (its shape), a clearing tool's stepover not above 0 or past its
    // diameter; else 0.
    static std::int32_t carveToolRefusal(const std::vector<toolpath::PathGenParams> &requests);
    // The stepover refusal when a request's step-over is not above 0, or its passes lie
    // further apart than its tool is wide (cam::stepOverPastPassTool); else 0.
    static std::int32_t stepOverRefusal(const std::vector<toolpath::PathGenParams> &requests);
    // The translated message of a builder's answer for an operation of that type code; empty
    // for 0 and for codes the operation does not report.
    static QString jobResultMessage(int pathType, std::int32_t code);
};
