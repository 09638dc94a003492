#pragma once

#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The workbench's rotary (A axis) preview job: rough, middle and finish passes of one triangle
// soup on a worker thread of its own, kept as preview segments and one G-code program per
// stage. The A axis is the line along X through the centre of the soup's Y-Z extent. Every
// call is safe from any thread; the worker is joined, never left running past the job.
namespace workbench {

// Stage kinds of the results and the export lists: 1 rough, 2 middle, 3 finish.
constexpr int kToolpath4DRoughKind = 1;
constexpr int kToolpath4DFinishKind = 3;
// Stage index 0, 1, 2 (kind minus one).
inline constexpr std::array<const char *, 3> kToolpath4DStageNames{"Rough", "Middle", "Finish"};

struct Toolpath4DRequest
{
    float cellSize = 0.2f;   // mm, the rotary grid's cell
    float allowance = 0.0f;  // mm left on the part by rough and middle
    std::int32_t mode = 3;   // 0 rough, 1 middle, 2 finish, 3 all
    std::int32_t roughToolType = 0;
    std::int32_t middleToolType = 0;
    std::int32_t finishToolType = 2;
    float roughDiameter = 3.175f;
    float middleDiameter = 3.175f;
    float finishTipDiameter = 0.2f;
    float shankDiameter = 3.175f;
    float includedAngle = 30.0f; // degrees
    float toolLength = 200.0f;
    bool climb = true;
    std::int32_t direction = 0;   // 0 rings about the axis, 1 lines along it
    float stepOverShare = 0.5f;   // of the tool's effective diameter
    float finishStepOver = 0.2f;  // share for the finishing tool
    bool ramping = false;
    std::array<std::int32_t, 3> toolNumbers{1, 2, 3};
    std::array<std::int32_t, 3> spare{0, 0, 0};
    float feedRate = 800.0f;
    float plungeFeedRate = 800.0f;
    float rotaryFeedRate = 800.0f;
    std::int32_t coolant = 0;
    std::int64_t startTime = 0;
    std::int16_t reserved = 0;
    bool forPreview = false;
    // Three vertices per triangle, in triangle order.
    std::vector<glm::vec3> positions;
};

struct Toolpath4DSegment
{
    glm::vec3 start{0.0f};
    glm::vec3 end{0.0f};
    glm::vec3 colour{1.0f};
    float width = 1.0f;
    std::int32_t stageKind = 0;
};

struct Toolpath4DStatus
{
    bool running = false;
    bool resultWaiting = false;
    std::array<bool, 3> stageProgram{false, false, false};
    std::string statusText;
    std::string errorText;
    int progress = 0;
    int total = 0;
    std::size_t triangleCount = 0;
    std::size_t moveCount = 0;
    double elapsedSeconds = 0.0;
    double totalSeconds = 0.0;
};

// Panel tool types ("Flat end", "Ball nose", "Tapered ball nose", "Tapered flat end") as the
// library's tool type codes.
std::int32_t toolpath4DLibraryToolType(int panelToolType);

// False while a job runs; otherwise starts one on a copy of the request.
bool startToolpath4DJob(const Toolpath4DRequest &request);
// Moves a finished result out once; false when none waits.
bool takeToolpath4DResult(std::vector<Toolpath4DSegment> &out);
Toolpath4DStatus getToolpath4DStatus();
// Waits for a running job (tests and shutdown).
void waitForToolpath4DJob();

namespace ToolpathExport {
// The header and the stored programs of the listed stages, in list order; false with
// "No visible generated toolpath is available for export." when none of them has one.
bool collectVisibleToolpaths(const std::string &header, const std::vector<int> &stageKinds,
                             std::string &program, std::string &error);
// As collectVisibleToolpaths, then written to path (owner-only, replaced only whole).
bool exportToFile(const std::string &path, const std::string &header,
                  const std::vector<int> &stageKinds, std::string &error);
} // namespace ToolpathExport

} // namespace workbench
