#pragma once

#include <fouraxis/workbench/ToolpathExport.h>

#include <glm/vec3.hpp>

#include <array>
#include <string>
#include <vector>

class DesignItem;
class DiagnosticActionQueue;
class RotationVReliefPath;

// The workbench's rotary (A axis) toolpath window: the rough, middle and finish tools of the
// four-axis preview job. GUI thread.
namespace workbench {

constexpr int kToolpath4DStages = 3;
// Stage index 0, 1, 2; the job's stage numbers and tool numbers are the index plus one.
inline constexpr std::array<const char *, kToolpath4DStages> kToolpath4DStageNames{"Rough", "Middle",
                                                                                   "Finish"};

// The button that hands the shown stages to the tri-dexel window; the one workbench text
// beyond Latin letters.
inline constexpr char kTriDexelButtonLabel[] = "tridexel\xe6\xa8\xa1\xe6\x8b\x9f";

// The window's job service, over the rotary passes pipeline; lives for the process.
fouraxis::ToolpathExport &toolpath4DJobs();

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
    std::array<std::string, kToolpath4DStages> stageMeshIds;
    std::vector<std::string> sourceMeshIds;
    std::string message;
    bool messageIsError = false;
    bool exportPending = false;
    // The middle stage's CSV files: written into the folder by the next run while set.
    bool writeMiddleFiles = false;
    std::string middleFilesFolder;
    // A middle-tool file step waits for its dialogs.
    bool middleFilesPending = false;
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

// The job of the panel's tools for mode (0 rough, 1 middle, 2 finish, 3 all), its layer
// height half the middle tool's diameter, the middle-tool files folder when they are asked
// for; the other fields keep the job's defaults.
fouraxis::FourAxisJob toolpath4DJob(const Toolpath4DPanelState &state, int mode,
                                    const std::vector<glm::vec3> &positions);
// Starts the job on the selected models; a message when there is no triangle to machine.
void startToolpath4DGeneration(int mode);
// One stage mesh per stage of the preview (segments grouped by their tool numbers 1 to 3),
// each replacing the stage's last, and its record.
void applyToolpath4DResult(const std::vector<fouraxis::PreviewSegment> &segments);
// Creates or refreshes the stage's record in the current design item.
void updateToolpath4DOperation(int stage, float diameter, const std::string &meshId);
RotationVReliefPath *findToolpath4DOperation(const DesignItem *item, int stage);
void setToolpath4DStageVisible(int stage, bool visible);
// Stage numbers whose meshes are shown, still in the scene and backed by a kept program.
std::vector<std::int32_t> visibleToolpath4DStages(const fouraxis::FourAxisJobStatus &status);
// Asks for a file (through the workbench's save-dialog seam) and writes the stages there.
void exportToolpath4DGcode(const std::vector<std::int32_t> &stageKinds);
// Hands the stages' program to the tri-dexel window and hides the models and stage meshes.
void launchToolpath4DTriDexel(const std::vector<std::int32_t> &stageKinds, float cellSize);

// The middle tool's stages run again from the CSV files a run wrote, each file chosen in the
// workbench's open and save dialogs, the outcome in the panel's message: the regions from a
// middle intersections file; the connected path from a regions file, with the selected model
// placed in the planning frame of the last run; the program from a connected path file. The
// middle tool is the panel's, as the job makes it.
void chooseToolpath4DMiddleFilesFolder();
void runToolpath4DMiddleRegionsFromFile();
void runToolpath4DMiddleConnectionFromFile();
void runToolpath4DMiddleProgramFromFile();

// The research form of the radial planner's axial roughing on the triangles (model
// coordinates, the rotary axis along X) with the panel's rough tool and the job's layer height,
// stepover and allowance; its inspection program goes to the file chosen in the save dialog,
// the outcome to the panel's message.
void runToolpath4DResearchRoughing(const std::vector<glm::vec3> &positions);

// Draws the "Toolpath4D" window while the workbench's window flag is set.
void drawToolpath4DPanel(DiagnosticActionQueue &queue);

} // namespace workbench
