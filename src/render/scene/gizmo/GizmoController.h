#pragma once

#include "TransformGizmo.h"

#include <geometry/Box3.h>

#include <glm/mat4x4.hpp>

#include <memory>
#include <vector>

class Camera;
class Mesh;
class Scene;
class TransCommand;

// Binds the transform gizmo to the selection: one target transform at a
// pivot of the selection's box, written back into every selected mesh
// through per-mesh relative transforms, so the selection moves, turns and
// scales about the pivot as one body. GUI thread.
class GizmoController
{
public:
    explicit GizmoController(Scene *scene);

    void setTargets(std::vector<Mesh *> meshes);
    void refresh();
    // Narrowed for flat targets (vector shapes, pictures) to the XY plane.
    void setMode(int mode);
    // Moves the targets while the gizmo is dragged; every frame that moves
    // them tells the scene's selectionModified (flag false).
    void update(Camera *camera);
    bool isHovered(Camera *camera);
    bool isDragging() const;
    void requestApply();
    // The undoable step of a finished drag (what the view records on the
    // button release): null without a drag or when the targets did not change.
    std::unique_ptr<TransCommand> takeDragCommand();
    glm::vec3 computePivot(const Box3 &box);

    std::vector<Mesh *> targets;
    std::vector<glm::mat4> relativeMatrices;
    glm::mat4 pivotMatrix{1.0f};
    std::vector<TransformGizmo::Transform> relativeTransforms;
    TransformGizmo::Transform target;
    TransformGizmo::Transform delta;
    TransformGizmo::Transform start;
    Scene *scene;
    glm::vec3 pivot{0.0f};
    bool applyRequest = false;
    bool active = false;
    std::vector<glm::mat4> startMatrices;
    bool scaleAlongWorldAxes = true;
    int mode = 7;
    int pivotMode = 0;
    bool enabled = true;
    bool shown = false;
    bool visible = false;
    bool planar = false;

private:
    int gizmoFlags() const;
    void updateAxisSigns();
    std::vector<glm::mat4> startLocalMatrices;
    bool draggedSinceTaken = false;
};
