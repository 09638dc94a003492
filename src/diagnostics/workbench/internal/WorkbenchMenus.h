#pragma once

#include "DiagnosticActionQueue.h"

#include <glm/vec3.hpp>

#include <vector>

class Application;
class Mesh;
class Scene;
class VoxelPreviewRenderer;
struct Box3;

// The menus of the workbench's menu bar, a file each, and the view and items they share.
namespace workbench {

// Set by "CauseException"; thrown once the menu window is ended.
extern bool causeException;

Application *app();
Scene *scene();
Box3 gridBox();
// The view's voxel preview, when the view has one.
VoxelPreviewRenderer *voxelPreview();
std::vector<Mesh *> selectedMeshes();
void addToScene(Mesh *mesh);

// An item whose action is queued: the click appends it, the drain runs it.
void queued(DiagnosticActionQueue &queue, const char *label, const char *shortcut,
            DiagnosticActionQueue::Action action);
// An item of a tool the workbench does not carry in this build: shown, not clickable.
void unavailable(const char *label, const char *shortcut = nullptr);

// The first selected mesh cut into 1 mm layers across the normal; the cuts become one line mesh.
void sliceSelectionCommand(const glm::vec3 &normal, const char *name);

void geometryMenu(DiagnosticActionQueue &queue);
void sceneMenu(DiagnosticActionQueue &queue);
void cameraMenu(DiagnosticActionQueue &queue);
void axisMenu(DiagnosticActionQueue &queue);
void imageMenu(DiagnosticActionQueue &queue);
void leftMouseMenu();
void contourMenu(DiagnosticActionQueue &queue);
void clipperMenu(DiagnosticActionQueue &queue);
void voxelMenu(DiagnosticActionQueue &queue);
void gcodeMenu();

} // namespace workbench
