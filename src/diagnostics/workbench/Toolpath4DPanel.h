#pragma once

#include <array>
#include <string>

class DesignItem;

// The workbench's rotary (A axis) toolpath window: the rough, middle and finish tools of the
// four-axis preview job. GUI thread.
namespace workbench {

constexpr int kToolpath4DStages = 3;

struct Toolpath4DPanelState
{
    int roughToolType = 0;
    float roughDiameter = 3.175f;
    int middleToolType = 0;
    float middleDiameter = 3.175f;
    int finishToolType = 2;
    float finishTipDiameter = 0.2f;
    float finishShankDiameter = 3.175f;
    float finishIncludedAngle = 30.0f;
    std::array<bool, kToolpath4DStages> stageVisible{true, true, true};
    std::string message;
    bool messageIsError = false;
};
Toolpath4DPanelState &toolpath4DPanel();

// Index 2 and 3 of the finish list are the tapered tools.
bool isTaperedFinishTool(int finishToolType);
// Positive diameters, the rough tool not smaller than the middle one; for a tapered finish
// also the tip not wider than the shank and an angle strictly between 0 and 180.
bool toolpath4DInputsValid(const Toolpath4DPanelState &state);
// "toolpath4d:" + the item's uuid (its decimal id when the uuid is empty) + ":" + the stage
// name; empty without an item or for a stage above 2.
std::string toolpath4DOperationId(const DesignItem *item, int stage);

// Draws the "Toolpath4D" window while the workbench's window flag is set.
void drawToolpath4DPanel();

} // namespace workbench
