#pragma once

#include "Command.h"

#include <glm/vec3.hpp>

class Camera;
class GizmoController;
class PredefinedModels;
class Scene;

// Applies a new work-area size once (never pushed): markers, corner sprites,
// coordinate-node pivots, the end circles of a rotary stock and the camera.
// The view parts are optional; missing ones are skipped. The size applied
// goes out on the scene's gridChanged.
class ChangeGridCommand : public Command
{
public:
    ChangeGridCommand(Scene *scene, const glm::vec3 &newSize, bool flatStock,
                      PredefinedModels *models = nullptr, GizmoController *gizmo = nullptr,
                      Camera *camera = nullptr);

    void redo() override;
    // Back to the size the grid had when the command was built.
    void undo() override;

    glm::vec3 oldSize{0.0f};
    glm::vec3 newSize;
    Scene *scene;
    bool flatStock;

private:
    void apply(const glm::vec3 &size);

    PredefinedModels *models;
    GizmoController *gizmo;
    Camera *camera;
};
