#pragma once

#include <tridexel/TriDexelMesh.h>
#include <tridexel/TriDexelSimulation.h>
#include <tridexel/TriDexelStatus.h>

#include <glm/mat4x4.hpp>

#include <climits>
#include <cstdint>
#include <string>

class DiagnosticActionQueue;
class Mesh;
class Scene;

// The workbench's tri-dexel simulation panel: the stock of the launched program as a shaded
// mesh, the cutter at its pose and a window with cell size, play controls and status. GUI
// thread; the simulation's own worker is only reached through its locked calls.
namespace workbench {

// The cell sizes the tri-dexel simulation is offered, in mm.
constexpr float kTriDexelMinCell = 0.4f;
constexpr float kTriDexelMaxCell = 2.0f;

// The shape the cutter mesh was built for.
struct CutterShape
{
    std::int32_t kind = INT_MIN;
    float diameter = -1.0f;
    float length = -1.0f;
    bool ballEnd = false;
};

struct TriDexelPanelState
{
    tridexel::TriDexelSimulationHandle simulation;
    std::string programText;
    float cellSize = 0.6f;
    float appliedCell = 0.6f;
    bool showStock = true;
    bool windowOpen = false;
    std::string stockMeshId;
    std::string cutterMeshId;
    std::int64_t lastCutterMove = -1;
    CutterShape cutterShape;
    glm::mat4 stockTransform{1.0f};
};
TriDexelPanelState &triDexelPanel();

// Whether the status's tool differs from the cached shape (kind, ball end, or size by more
// than 1e-5). False without a tool.
bool cutterShapeChanged(const CutterShape &cached, const tridexel::TriDexelStatus &status);
// Whether the cutter mesh needs a refresh this frame; when so, lastCutterMove is moved on.
bool takeCutterRefresh(TriDexelPanelState &state, const tridexel::TriDexelStatus &status);

// The cutter: a cylinder (and a sphere at the tip for a ball end) along +Z from the tip at
// the origin. The caller owns the mesh.
Mesh *buildTriDexelPanelCutterMesh(const tridexel::TriDexelStatus &status);
// Replaces the stock mesh by the snapshot moved by the stock transform; an empty snapshot
// only removes the old one.
void buildTriDexelStockDisplayMesh(Scene &scene, TriDexelPanelState &state,
                                   const tridexel::TriDexelMesh &snapshot);
// Hides the cutter without a tool; else (re)builds it when missing or reshaped and poses it.
void updateTriDexelCutterMesh(Scene &scene, TriDexelPanelState &state,
                              const tridexel::TriDexelStatus &status);

// Once per frame: refreshes stock and cutter through the queue, and draws the window when
// open.
void drawTriDexelSimulationPanel(DiagnosticActionQueue &queue);

} // namespace workbench
