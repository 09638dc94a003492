// The workbench's voxel simulation and G-code player menus.
#include "internal/WorkbenchMenus.h"

#include "DiagnosticWorkbench.h"

#include "internal/WorkbenchGcodePlayer.h"

#include <render/scene/Scene.h>
#include <render/view/Application.h>

#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <iostream>
#include <stdexcept>
#include <typeinfo>
#include <utility>

namespace workbench {

namespace {

// G-code fixtures the program does not ship: a developer drops them into the workbench folder.
constexpr char kThreeAxisProgram[] = "vase.gcode";
constexpr char kFourAxisProgram[] = "gcode34.nc";
// The slowest speed "increase movespeed" halves down to, lines per second.
constexpr std::int32_t kSlowestMoveSpeed = 100;

void initVoxelSimulation()
{
    VoxelSimulationState &state = voxelSimulation();
    if (state.initialised)
        return;
    // 0.1 mm voxels over the grid.
    const glm::vec3 size = gridBox().size() * 10.0f;
    auto grid = std::make_unique<VoxelGrid>();
    if (!grid->build(int(size.x), int(size.y), int(size.z))) {
        std::printf("Init skipped: no voxel grid of %d x %d x %d.\n", int(size.x), int(size.y), int(size.z));
        return;
    }
    state.tool.radius = 1.0f;
    state.tool.height = 10.0f;
    state.tool.position[0] = state.tool.position[1] = state.tool.position[2] = -100.0f;
    grid->tool = &state.tool;
    setUpTool(state.tool, 1.0f, 10.0f, glm::vec3(-100.0f), glm::vec3(0.0f, 0.0f, 1.0f));
    state.grid = std::move(grid);
    // The device mirror is optional: without OpenCL, or for a grid past the device's
    // allocation limit, the engine says so and the host grid stays.
    auto engine = std::make_unique<VoxelStockEngine>(0);
    engine->scale = 0.1f;
    if (engine->ready() && engine->createVoxelPreviewBuffers(*state.grid, state.grid->surfaceSize))
        state.engine = std::move(engine);
    state.initialised = true;
    state.visible = true;
}

} // namespace

void voxelMenu(DiagnosticActionQueue &queue)
{
    if (!ImGui::BeginMenu("VoxelSimulation"))
        return;
    queued(queue, "Init", nullptr, [] { initVoxelSimulation(); });
    queued(queue, "visible", nullptr, [] { setVoxelToolVisible(!voxelSimulation().visible); });
    queued(queue, "toggle play", nullptr, [] { voxelSimulation().playing = !voxelSimulation().playing; });
    queued(queue, "add tool", nullptr, [] {
        if (Scene *s = scene())
            addToScene(s->createSphereMesh({0.0f, 0.0f, 0.0f}, 20.0f, 64, 64));
    });
    queued(queue, "setbackcolor black", nullptr, [] {
        if (Application *a = app())
            a->clearColor = glm::vec3(0.0f);
    });
    ImGui::EndMenu();
}

namespace {

// The view's G-code viewer when it is the workbench's player, else null.
WorkbenchGcodePlayer *gcodePlayer()
{
    Application *a = app();
    return a ? dynamic_cast<WorkbenchGcodePlayer *>(a->gcodeViewer.get()) : nullptr;
}

void loadFixtureProgram(WorkbenchGcodePlayer &player, const char *fileName)
{
    // The viewer reads the A axis of a four-axis program by itself.
    if (const std::string path = outputPath(fileName); !path.empty() && player.load(path))
        player.play();
}

} // namespace

void gcodeMenu()
{
    if (!ImGui::BeginMenu("GCODEController"))
        return;
    WorkbenchGcodePlayer *player = gcodePlayer();
    const bool ready = player != nullptr;
    if (ImGui::MenuItem("Load GCode 3axis", nullptr, false, ready))
        loadFixtureProgram(*player, kThreeAxisProgram);
    if (ImGui::MenuItem("Load GCode 4 axis", nullptr, false, ready))
        loadFixtureProgram(*player, kFourAxisProgram);
    if (ImGui::MenuItem("Play", nullptr, false, ready))
        player->play();
    if (ImGui::MenuItem("Reset", nullptr, false, ready))
        player->reset();
    if (ImGui::MenuItem("ShowAll", nullptr, false, ready))
        player->showUpTo(player->moveCount());
    if (ImGui::MenuItem("increase movespeed", nullptr, false, ready))
        player->setMoveSpeed(2.0f * float(player->moveSpeed()));
    // The label is the first item's; this one halves the speed.
    if (ImGui::MenuItem("increase movespeed##slower", nullptr, false, ready))
        player->setMoveSpeed(float(std::max(player->moveSpeed() / 2, kSlowestMoveSpeed)));
    if (ImGui::MenuItem("offset to origin", nullptr, false, ready))
        player->setOriginOffset(gridBox().size() * glm::vec3(-0.5f, -0.5f, 0.5f));
    const std::function<void()> &show = settings().showSimulationControls;
    if (ImGui::MenuItem("showSimulationControls", nullptr, false, static_cast<bool>(show)))
        show();
    ImGui::EndMenu();
}
} // namespace workbench
