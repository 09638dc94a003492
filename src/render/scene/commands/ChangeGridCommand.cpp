/*
 * Redo and undo run the same routine, one with the requested size and the other with the size the
 * "grid" mesh had at construction. Everything is placed from half that size, as the work area is
 * centred on the origin. The grid's bounds and the markers come first, since the corner sprites
 * copy their pivots from the markers, and the scene's callback comes last.
 */
#include "ChangeGridCommand.h"

#include "../AxisNodeMesh.h"
#include "../CameraFit.h"
#include "../MeshColor.h"
#include "../internal/PredefinedModels.h"
#include "../Scene.h"
#include "../gizmo/GizmoController.h"

#include "../../core/Camera.h"
#include "../../primitives/GridMesh.h"
#include "../../primitives/MeshFactory.h"

#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace {

// Values within 0.001 of zero count as zero, so a node on a middle plane stays there despite
// rounding: -0.0005 gives 0, -0.2 gives -1.
float signOf(float v)
{
    return std::abs(v) < 0.001f ? 0.0f : (v > 0.0f ? 1.0f : -1.0f);
}

} // namespace

ChangeGridCommand::ChangeGridCommand(Scene *s, const glm::vec3 &size, bool flat,
                                     PredefinedModels *predefined, GizmoController *controller,
                                     Camera *view)
    : newSize(size), scene(s), flatStock(flat), models(predefined), gizmo(controller), camera(view)
{
    if (scene) {
        if (Mesh *grid = scene->findMesh("grid"))
            oldSize = grid->worldBoundingBox().size();
    }
}

void ChangeGridCommand::redo()
{
    apply(newSize);
}

void ChangeGridCommand::undo()
{
    apply(oldSize);
}

void ChangeGridCommand::apply(const glm::vec3 &size)
{
    if (!scene)
        return;
    const glm::vec3 h = size * 0.5f;
    auto *grid = dynamic_cast<GridMesh *>(scene->findMesh("grid"));
    if (grid)
        grid->setBounds(-h, h);
    if (models) {
        // Cleared for both stock kinds: circles would otherwise pile up with each run, or stay
        // behind on flat stock.
        scene->removeLayer(SceneLayer::AxisCircle);
        if (flatStock) {
            models->init(h);
        } else {
            models->init(glm::vec3(h.x, 0.0f, 0.0f));
            // Half the diagonal of the YZ section, so the circle passes through its corners: 60 by
            // 80 gives 50.
            const float r = 0.5f * std::sqrt(size.y * size.y + size.z * size.z);
            const float quarter = 3.14159265f / 4.0f;
            for (float x : {-size.x * 0.5f, size.x * 0.5f}) {
                Mesh *circle = makeCircleMesh(glm::vec2(0.0f), r);
                // A quaternion takes half the turn, so pi/4 here is 90 degrees about Y, which
                // makes the circle face along X.
                circle->rotate(glm::quat(std::cos(quarter), 0.0f, std::sin(quarter), 0.0f), false);
                circle->translate(glm::vec3(x, 0.0f, 0.0f));
                applyColor(circle, glm::vec3(0.529f), true);
                scene->addToLayer(SceneLayer::AxisCircle, circle);
            }
        }
        // The ruler covers the work area's width and depth; z is its height.
        models->updateRuler(glm::vec4(0.0f, size.x, 0.0f, size.y), 0.0f);
        const std::vector<Mesh *> corners = models->cornerMarkers();
        auto &sprites = scene->layers[SceneLayer::AxisSprite];
        for (std::size_t i = 0; i < corners.size() && i < sprites.size(); ++i) {
            if (sprites[i])
                sprites[i]->setPivot(corners[i]->getPivot());
        }
    }
    for (AxisNodeMesh *node : scene->axisNodes()) {
        const glm::vec3 p = node->getPivot();
        // Just the sign of the old pivot survives: with h (50, 50, 20), a pivot of (-30, 0, 10)
        // becomes (-50, 0, 20).
        node->setPivot(glm::vec3(signOf(p.x) * h.x, signOf(p.y) * h.y, signOf(p.z) * h.z));
    }
    if (gizmo)
        gizmo->requestApply();
    if (camera)
        fitCameraToWorkArea(*camera, static_cast<int>(size.x), static_cast<int>(size.y),
                            camera->eye.z >= camera->target.z);
    if (scene->gridChanged)
        scene->gridChanged(size);
}
