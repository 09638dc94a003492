#pragma once

// The rules every generator of a milling operation shares: the depth levels of a request, the
// pass pattern its path kind cuts, the tool's reach, the order code of rings and fill lines and
// the radius the next tool of a pocket cuts with. Plain functions of the request; any thread.

#include <toolpath/fitting/PathGenParams.h>
#include <toolpath/path/PassRequest.h>

#include <cstddef>
#include <cstdint>

namespace cam {

// The depth levels of one request: count ordinary levels step apart below startDepth (the
// last of them at endDepth, or finishStepDown above it when finalLevel is set), then with
// finalLevel one more at endDepth. Depths are positive downwards, so level Z is negative.
struct DepthLevels
{
    std::int32_t count = 0;
    double step = 0.0;
    bool finalLevel = false;
    double startDepth = 0.0;
    double endDepth = 0.0;
    // Z of ordinary level i, counted from 1.
    double levelZ(std::int32_t i) const;
    // Levels a run of the request reports: the ordinary ones and the final one.
    std::int32_t total() const { return count + (finalLevel ? 1 : 0); }
};

constexpr std::int32_t kMaxDepthLevels = 100000;

// The levels of the request into levels. False for a request that cannot give levels: a
// depth, step or finishing allowance that is not finite, a step not above 0, a start below
// the end depth, a negative finishing allowance with the final level, or more levels than
// kMaxDepthLevels. Equal depths give no ordinary level.
bool depthLevels(const toolpath::PathGenParams &params, DepthLevels &levels);

// What a request's path kind cuts: the pass mode (PassMode), the signed offset of the
// passes from the contours (negative inside) and the distance between fill lines or rings.
struct PassPattern
{
    std::int32_t pattern = 0;
    double sideOffset = 0.0;
    double stepover = 0.0;
};
PassPattern passPatternForRequest(const toolpath::PathGenParams &params);

// The cutting radius of the request's tool at the given depth below its tip (mm): V bits
// and engraving tools cut narrower than their radius near the tip.
double effectiveToolRadius(const toolpath::PathGenParams &params, double depth);
// The ring and fill-line order code (PassRequest::orderCode) of a pass mode and the
// request's clearing direction.
std::int32_t directionCode(std::int32_t pattern, std::int32_t clearDirection);
// The progress total of levels over items, held at the largest int.
std::int32_t progressTotal(std::int32_t levels, std::size_t items);
// The radius the next tool of a pocket cuts with: engraving tools by their angle over
// the layer's depth span, every other tool by its radius.
float restRadius(const toolpath::PathGenParams &layer);
// The one-layer generator's request of level 1 of a request, before its depth is set.
toolpath::PassRequest passRequestFor(const toolpath::PathGenParams &params,
                                     const PassPattern &pattern, double layerStep,
                                     float nextToolRadius);

// Calls level() for each level of levels in order, request set for it: the ordinary levels at
// their Z, the first of them the first pass, then the final level at the end depth with the
// request's finishing step.
template <class Level>
void forEachPassLevel(const DepthLevels &levels, const toolpath::PathGenParams &params,
                      toolpath::PassRequest &request, Level &&level)
{
    for (std::int32_t i = 1; i <= levels.count; ++i) {
        request.firstPass = i == 1;
        request.passZ = levels.levelZ(i);
        level();
    }
    if (levels.finalLevel) {
        request.firstPass = false;
        request.passZ = -levels.endDepth;
        request.layerStep = params.finishStepDown;
        level();
    }
}

// Rows or rings more than a tool apart leave a strip between each pair that the tool could
// have reached: a step-over, in percent of the tool's width, is at most this.
constexpr double kMostStepOverPercent = 100.0;
// Whether a step-over in percent of the tool's cutting width lies above 0 and within it.
constexpr bool stepOverWithinTool(double percent)
{
    return percent > 0.0 && percent <= kMostStepOverPercent;
}

// Whether the step-over of a height-map, slice or rotary pass (the 3D pocket, reliefs and
// rotary relief) leaves strips no pass reaches: not above 0, or not within
// (0, kMostStepOverPercent] of a tool that steps by its whole diameter. Engraving and tapered
// ball tools step by their tip there, whose flanks still reach between the passes. Not for the 2D
// fills (which step a tapered ball by its radius) nor the V-carve's clearing: those hold every tool
// to stepOverWithinTool.
bool stepOverPastPassTool(const toolpath::PathGenParams &params);

// The first value of a request that the plain passes (and drilling) cannot be built from, so a
// refusal can name it; None for a usable request.
enum class RequestValue : std::int32_t {
    None = 0,
    Depths,        // a depth not finite, or the end depth above the start depth
    StepDown,      // a step down not above 0, or so small that the levels cannot be counted
    FinishStep,    // the finishing allowance of the final level
    ToolDiameter,  // a tool radius not above 0
    ToolShape,     // the tool's angles or tip
    Offset,        // the offset from the outlines
    StepOver,      // the distance between fill lines or rings
    StartPosition, // the start position of the passes
    Ramp,          // a ramp angle outside (0, 90) degrees or a negative ramp height
    Retract,       // a drill retract that would not lift the drill
    Other,         // any other value the passes refuse
};
// Its levels, a tool radius above 0, finite lengths and angles, a stepover for the clearing
// kinds, a usable ramp, and drill retracts that lift the drill.
RequestValue unusableValue(const toolpath::PathGenParams &params);

// Whether the support-aware passes can be built from the request: finite numbers, a tool,
// levels that step toward the end depth (with depthsPerObject, only a usable step, the depths
// being set per object later), a spacing for clearing.
bool supportRequestUsable(const toolpath::PathGenParams &params, bool depthsPerObject);
// The levels a request reports for progress: the step-downs plus the finishing level (none for
// a request whose depths each object still has to set).
std::int32_t supportLevelCount(const toolpath::PathGenParams &params);

} // namespace cam
