/*
 * Lets a gizmo move, rotate and scale a group of meshes, and turns a finished drag into an
 * undoable command. setTargets places the gizmo at a pivot and records each mesh relative to it;
 * update then runs the gizmo and recomposes the meshes from its current transform and that fixed
 * relation. takeDragCommand compares the meshes with the matrices recorded at the start and sets a
 * new baseline for the next drag. Size, line width and axis signs are held by TransformGizmo, so
 * update and isHovered both set them before use.
 */
#include "GizmoController.h"

#include "../AxisNodeMesh.h"
#include "../Scene.h"
#include "../commands/TransCommand.h"

#include "../../core/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

using TransformGizmo::Transform;

GizmoController::GizmoController(Scene *s) : scene(s) {}

// The masks cover separate bit groups and are tested in order, so translate wins when several are
// set. A mode of 32 meets 56 and gives rotate; 0 or 64 meets none and falls back to translate.
int GizmoController::gizmoFlags() const
{
    if (mode & 7)
        return TransformGizmo::Translate;
    if (mode & 56)
        return TransformGizmo::Rotate;
    if (mode & 896)
        return scaleAlongWorldAxes ? TransformGizmo::Scale | TransformGizmo::WorldScale
                                   : TransformGizmo::Scale;
    return TransformGizmo::Translate;
}

// A pivotMode outside 0 to 14 keeps the present pivot. For a box from (0, 0, 0) to (10, 20, 30),
// pivotMode 7 is level 1 and k 2, giving (0, 0, 30), or (10, 0, 0) under a mirrored node; y is not
// swapped.
glm::vec3 GizmoController::computePivot(const Box3 &box)
{
    const glm::vec3 c = (box.min + box.max) * 0.5f;
    const glm::vec3 lo = box.min, hi = box.max;
    bool mirrored = false;
    if (scene) {
        if (AxisNodeMesh *node = scene->findAxisNodeMesh(scene->currentAxisNodeUuid))
            mirrored = node->isMirrored();
    }
    if (pivotMode < 0 || pivotMode > 14)
        return pivot;
    // Five pivots per height (centre, then the corners (-x, +y), (-x, -y),
    // (+x, +y), (+x, -y)) at the middle, the top and the bottom; a mirrored
    // node swaps the x and the z extremes.
    const int level = pivotMode / 5;
    const int k = pivotMode % 5;
    float z = c.z;
    if (level == 1)
        z = mirrored ? lo.z : hi.z;
    else if (level == 2)
        z = mirrored ? hi.z : lo.z;
    if (k == 0)
        return glm::vec3(c.x, c.y, z);
    const bool minX = k == 1 || k == 2;
    const bool maxY = k == 1 || k == 3;
    const float x = (minX != mirrored) ? lo.x : hi.x;
    return glm::vec3(x, maxY ? hi.y : lo.y, z);
}

// Takes the list by value, so refresh can pass targets itself. One planar mesh is enough to make
// the whole group planar.
void GizmoController::setTargets(std::vector<Mesh *> meshes)
{
    targets = std::move(meshes);
    planar = std::any_of(targets.begin(), targets.end(), [](const Mesh *m) {
        return m->kind == MeshKind::Shape || m->kind == MeshKind::Transparent;
    });
    relativeMatrices.clear();
    relativeTransforms.clear();
    if (targets.empty()) {
        pivotMatrix = glm::mat4(1.0f);
        target = Transform();
    } else {
        Box3 box;
        for (Mesh *m : targets) {
            refreshWorldMatrices(m);
            box.unionWith(m->worldBoundingBox());
        }
        pivot = computePivot(box);
        // A single mesh lends the gizmo its own rotation and scale; a group starts from a plain
        // transform at the pivot.
        if (targets.size() == 1) {
            Mesh *m = targets.front();
            pivotMatrix = m->worldMatrix;
            pivotMatrix[3] = glm::vec4(pivot, 1.0f);
            target = m->worldTransform;
            target.position = pivot;
            const glm::mat4 tsr = glm::translate(glm::mat4(1.0f), target.position) *
                                  glm::scale(glm::mat4(1.0f), target.scale) *
                                  glm::mat4_cast(target.rotation);
            relativeMatrices.push_back(glm::inverse(tsr) * m->worldMatrix);
        } else {
            pivotMatrix = glm::translate(glm::mat4(1.0f), pivot);
            target = Transform();
            target.position = pivot;
            // With the pivot at (5, 0, 0), a mesh at (8, 0, 0) is held as (3, 0, 0); moving the
            // gizmo to (7, 0, 0) then puts it at (10, 0, 0).
            for (Mesh *m : targets)
                relativeMatrices.push_back(glm::inverse(pivotMatrix) * m->worldMatrix);
        }
        for (Mesh *m : targets)
            relativeTransforms.push_back(
                TransformGizmo::relativeTransform(m->worldTransform, target));
    }
    // Baselines for delta and for the drag command, taken together so that they describe the same
    // moment.
    start = target;
    startMatrices.clear();
    startLocalMatrices.clear();
    for (Mesh *m : targets) {
        startMatrices.push_back(m->worldMatrix);
        startLocalMatrices.push_back(m->localMatrix);
    }
}

void GizmoController::refresh()
{
    setTargets(targets);
}

// Planar targets get one fixed value per mask: 4 becomes 3, 8 becomes 32 and 512 becomes 384,
// while a value outside the three masks passes unchanged. The refresh also takes a new baseline.
void GizmoController::setMode(int value)
{
    if (planar) {
        if (value & 7)
            value = 3;
        else if (value & 56)
            value = 32;
        else if (value & 896)
            value = 384;
    }
    mode = value;
    refresh();
}

// Falls back to the first entry of the coordinate layer when the current node is not found. With
// no node the x sign is false; with no scene the z sign is true.
void GizmoController::updateAxisSigns()
{
    AxisNodeMesh *node = nullptr;
    if (scene) {
        node = scene->findAxisNodeMesh(scene->currentAxisNodeUuid);
        if (!node) {
            auto &layer = scene->layers[SceneLayer::Coordinate];
            if (!layer.empty())
                node = dynamic_cast<AxisNodeMesh *>(layer.front().get());
        }
    }
    TransformGizmo::SetAxisSignX(node && node->worldMatrix[3].z >= 0.0f);
    TransformGizmo::SetAxisSignZ(!(scene && scene->isAxisFlipped()));
}

void GizmoController::update(Camera *camera)
{
    if (!visible || targets.empty() || !camera)
        return;
    const int flags = gizmoFlags();
    TransformGizmo::SetGizmoSize(1.5f);
    TransformGizmo::SetLineWidth(3.0f);
    updateAxisSigns();
    const glm::mat4 view = glm::lookAt(camera->eye, camera->target, camera->up);
    bool changed = TransformGizmo::Manipulate(
        view, camera->projectionMatrix(), camera->leftDown,
        glm::vec2(static_cast<float>(camera->curX), static_cast<float>(camera->curY)), flags,
        target, planar ? 3 : 0, false);
    active = changed;
    draggedSinceTaken = draggedSinceTaken || changed;
    // A request makes this frame count as changed without a drag. It is merged after
    // draggedSinceTaken is updated, so by itself it does not lead to a drag command.
    if (applyRequest) {
        applyRequest = false;
        changed = true;
    }
    delta = changed ? TransformGizmo::relativeTransform(target, start) : Transform();
    if (!changed)
        return;
    const glm::mat4 tsr = glm::translate(glm::mat4(1.0f), target.position) *
                          glm::scale(glm::mat4(1.0f), target.scale) *
                          glm::mat4_cast(target.rotation);
    for (std::size_t i = 0; i < targets.size() && i < relativeTransforms.size(); ++i) {
        // Scaling a rotated mesh along world axes can shear it, which position, rotation and scale
        // cannot express, so this case goes through full matrices.
        if ((mode & 896) && scaleAlongWorldAxes)
            targets[i]->setMatrix(tsr * relativeMatrices[i], true);
        else
            targets[i]->setTransform(
                TransformGizmo::composeTransforms(target, relativeTransforms[i]), true);
        refreshWorldMatrices(targets[i]);
    }
    if (scene && scene->selectionModified)
        scene->selectionModified(targets, false);
}

// Uses the same settings and inputs as update, so the hit test matches the gizmo being handled. It
// also requires enabled, which update does not look at.
bool GizmoController::isHovered(Camera *camera)
{
    if (!enabled || !visible || targets.empty() || !camera)
        return false;
    const int flags = gizmoFlags();
    TransformGizmo::SetGizmoSize(1.5f);
    TransformGizmo::SetLineWidth(3.0f);
    updateAxisSigns();
    const glm::mat4 view = glm::lookAt(camera->eye, camera->target, camera->up);
    return TransformGizmo::IsOver(
        view, camera->projectionMatrix(), camera->leftDown,
        glm::vec2(static_cast<float>(camera->curX), static_cast<float>(camera->curY)), flags,
        target, planar ? 3 : 0, false);
}

bool GizmoController::isDragging() const
{
    return TransformGizmo::IsUsing();
}

// Stays pending until an update gets past its early return, so a request made while the gizmo is
// hidden is kept.
void GizmoController::requestApply()
{
    applyRequest = true;
}

// Returns null when there was no drag since the last call or when the matrices ended where they
// began; the drag flag is cleared in both cases. Otherwise the caller owns a command whose change
// is already on the meshes.
std::unique_ptr<TransCommand> GizmoController::takeDragCommand()
{
    delta = Transform();
    if (!draggedSinceTaken)
        return nullptr;
    draggedSinceTaken = false;
    // Measured on the meshes themselves: the delta of the frame that saw the
    // release is already the identity.
    bool changed = false;
    std::vector<glm::mat4> now;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        now.push_back(targets[i]->worldMatrix);
        changed = changed || i >= startMatrices.size() || now.back() != startMatrices[i];
    }
    if (!changed)
        return nullptr;
    // Built before setTargets, which overwrites the start matrices passed here.
    auto command =
        std::make_unique<TransCommand>(scene, targets, startMatrices, now, startLocalMatrices);
    // The next drag is measured from here.
    setTargets(targets);
    return command;
}
