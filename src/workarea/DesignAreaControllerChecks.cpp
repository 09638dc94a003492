// The controller's answers about what objects an operation or the selection holds, and its
// small clean-ups of the scene and the view.
#include "DesignAreaController.h"

#include "board/internal/SceneNames.h"

#include <render/primitives/Mesh.h>
#include <render/scene/MeshRef.h>
#include <render/scene/Scene.h>
#include <render/scene/gizmo/GizmoController.h>
#include <render/view/Application.h>

#include <algorithm>
#include <functional>

namespace {

constexpr int kModel = 1;
constexpr int kOutline = 2;
constexpr int kToolpath = 4;
constexpr int kImage = 32;
constexpr int kSolidFaces = 1024;
constexpr int kSolidEdges = 2048;

// Every found mesh of the uuids passes the test, and one at least is found.
bool allFound(const Scene &scene, const std::vector<std::string> &uuids,
              const std::function<bool(int)> &kindPasses)
{
    bool found = false;
    for (const std::string &uuid : uuids) {
        const Mesh *mesh = scene.findMeshRecursive(uuid);
        if (!mesh)
            continue;
        if (!kindPasses(mesh->kind))
            return false;
        found = true;
    }
    return found;
}

bool allSelected(const std::vector<Mesh *> &selection, const std::function<bool(int)> &kindPasses)
{
    return !selection.empty() &&
           std::all_of(selection.begin(), selection.end(),
                       [&](const Mesh *mesh) { return mesh && kindPasses(mesh->kind); });
}

} // namespace

bool DesignAreaController::namedHaveNoFlatObjects(std::vector<std::string> uuids) const
{
    return allFound(*m_scene, uuids, [](int k) { return k != kOutline && k != kImage; });
}

bool DesignAreaController::namedHaveOutlineAndModel(std::vector<std::string> uuids) const
{
    bool outline = false, model = false;
    for (const std::string &uuid : uuids) {
        const Mesh *mesh = m_scene->findMeshRecursive(uuid);
        if (!mesh)
            continue;
        if (mesh->kind == kImage)
            return false;
        outline = outline || mesh->kind == kOutline;
        model = model || (mesh->kind & (kModel | kSolidFaces)) != 0;
    }
    return outline && model;
}

bool DesignAreaController::namedAreImages(std::vector<std::string> uuids) const
{
    return allFound(*m_scene, uuids, [](int k) { return k == kImage; });
}

bool DesignAreaController::namedAreSolidFaces(std::vector<std::string> uuids) const
{
    return allFound(*m_scene, uuids, [](int k) { return k == kSolidFaces; });
}

bool DesignAreaController::namedAreModelsOrOutlines(std::vector<std::string> uuids) const
{
    return allFound(*m_scene, uuids, [](int k) {
        return k == kModel || k == kOutline || k == kSolidFaces || k == kSolidEdges;
    });
}

bool DesignAreaController::namedHaveNoModelOrImage(std::vector<std::string> uuids) const
{
    return allFound(*m_scene, uuids,
                    [](int k) { return k != kModel && k != kImage && k != kSolidFaces; });
}

bool DesignAreaController::selectedAreModels() const
{
    return allSelected(m_scene->selection, [](int k) { return k == kModel; });
}

bool DesignAreaController::selectedAreImages() const
{
    return allSelected(m_scene->selection, [](int k) { return k == kImage; });
}

bool DesignAreaController::selectedAreSolidParts() const
{
    return allSelected(m_scene->selection,
                       [](int k) { return k == kSolidFaces || k == kSolidEdges; });
}

bool DesignAreaController::selectionHasToolpath() const
{
    return std::any_of(m_scene->selection.begin(), m_scene->selection.end(),
                       [](const Mesh *mesh) { return mesh && mesh->kind == kToolpath; });
}

bool DesignAreaController::hasSelection() const
{
    return application() && !m_scene->selection.empty();
}

bool DesignAreaController::selectionHasFlatMeshes() const
{
    for (const Mesh *mesh : m_scene->selection)
        if (workarea::scene::isFlatMesh(mesh))
            return true;
    return false;
}

bool DesignAreaController::removeMeshesExcept(std::vector<std::string> uuids,
                                              std::vector<std::string> kept)
{
    bool removed = false;
    for (const std::string &uuid : uuids) {
        if (std::find(kept.begin(), kept.end(), uuid) != kept.end())
            continue;
        if (Mesh *mesh = m_scene->findMeshRecursive(uuid)) {
            mesh->setVisible(false);
            auto &selection = m_scene->selection;
            if (std::find(selection.begin(), selection.end(), mesh) != selection.end()) {
                m_scene->unhighlightMesh(mesh);
                selection.erase(std::remove(selection.begin(), selection.end(), mesh),
                                selection.end());
            }
            // Dropped here unless someone else (a command, a record) still holds it.
            m_scene->removeMesh(mesh);
            removed = true;
        }
    }
    if (removed) {
        // A selected mesh below a removed one may be gone as well.
        pruneSelection();
        if (GizmoController *tool = gizmo())
            tool->setTargets(m_scene->selection);
    }
    return removed;
}

void DesignAreaController::hideAndRemoveMeshes(const std::vector<std::string> &uuids)
{
    removeMeshesExcept(uuids, {});
}

void DesignAreaController::clearViewClickHandlers()
{
    if (Application *app = application())
        app->pathPointCallbacks.clear();
}
