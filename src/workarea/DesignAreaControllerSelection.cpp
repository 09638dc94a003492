// The controller's selection, gizmo and view-state operations: thin changes of what the scene
// and the 3D view's render application hold.
#include "DesignAreaController.h"

#include "internal/SceneWalks.h"
#include "board/internal/SceneNames.h"

#include <project/Graphics.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>
#include <render/scene/Sigs.h>
#include <render/scene/gizmo/GizmoController.h>
#include <render/view/Application.h>

#include <algorithm>
#include <unordered_set>

namespace {

// These are the values setGizmoOperation passes to the gizmo's setMode. kTranslate also serves as
// the answer of gizmoOperation when there is no gizmo to ask and the first selected mesh is not
// flat.
constexpr int kTranslate = 7;
constexpr int kRotate = 56;
constexpr int kScale = 896;

void showGizmo(GizmoController &gizmo, bool on)
{
    gizmo.enabled = on;
    gizmo.shown = on;
    gizmo.visible = on;
}

// The gizmo must not keep framing a mesh that has just left the selection.
void dropUnselectedTargets(GizmoController *tool, const Scene &scene)
{
    if (!tool)
        return;
    // The set makes each target's lookup independent of how many meshes are selected, which
    // matters after a large selection.
    const std::unordered_set<Mesh *> selected(scene.selection.begin(), scene.selection.end());
    std::vector<Mesh *> kept;
    for (Mesh *mesh : tool->targets)
        if (selected.count(mesh))
            kept.push_back(mesh);
    // The kept list is filtered from the targets in their own order, so an equal size means
    // nothing was dropped and the gizmo is left untouched.
    if (kept.size() != tool->targets.size())
        tool->setTargets(kept);
}

// A selection made or dropped from code, not by a pick in the view: the status bar and the
// alignment's group follow hear of it as of a gizmo change.
void announceSelection(const Scene &scene)
{
    Sigs::instance()->selectionModified(scene.selection, false);
}

} // namespace

// The view's application is asked for anew at each call and is null until a source is set, so
// callers must test the result before using it.
Application *DesignAreaController::application() const
{
    return viewApplication ? viewApplication() : nullptr;
}

// The pointer is borrowed from the application's gizmoController; take it afresh for each
// operation rather than storing it. It is null without an application or without a gizmo.
GizmoController *DesignAreaController::gizmo() const
{
    Application *app = application();
    return app ? app->gizmoController.get() : nullptr;
}

// Adds the meshes entry by entry, then hands the gizmo the scene's resulting selection and
// announces it last, so listeners hear of it once, after the gizmo has its targets. Uuids the
// scene does not know are skipped.
void DesignAreaController::selectGraphicsMeshes(const Graphics &entry)
{
    for (const std::string &uuid : entry.getListMeshesUuids()) {
        Mesh *found = m_scene->findMeshRecursive(uuid);
        if (!found)
            continue;
        std::vector<Mesh *> meshes;
        found->traverse(SceneWalks::collectWithGeometry(meshes));
        m_scene->selectMeshes(meshes, false);
    }
    // The targets come from the scene's selection, not from the meshes gathered above, so the
    // gizmo frames exactly what the scene counts as selected.
    if (GizmoController *tool = gizmo())
        tool->setTargets(m_scene->selection);
    announceSelection(*m_scene);
}

// Unlike selectGraphicsMeshes, this takes the found meshes themselves without walking their
// children, leaves out hidden ones and makes a single selectMeshes call. That call is also made
// with an empty list when no uuid yields a visible mesh.
void DesignAreaController::selectMeshesByUuid(std::vector<std::string> uuids)
{
    std::vector<Mesh *> shown;
    for (const std::string &uuid : uuids) {
        Mesh *mesh = m_scene->findMeshRecursive(uuid);
        if (mesh && mesh->isVisible())
            shown.push_back(mesh);
    }
    m_scene->selectMeshes(shown, true);
    if (GizmoController *tool = gizmo())
        tool->setTargets(m_scene->selection);
    announceSelection(*m_scene);
}

// The code is stored as it comes, with no range check; the refresh follows the new pivotMode so
// that the gizmo is brought up to date with it. Without a gizmo the code is dropped, not
// remembered.
void DesignAreaController::setGizmoAnchor(int code)
{
    GizmoController *tool = gizmo();
    if (!tool)
        return;
    tool->pivotMode = code;
    tool->refresh();
}

// The mode goes to the application as it is, but the scene's pick settings change for 1 and 0
// only. Mode 1 sets just the filter, mode 0 also clears the excluded mesh and the all-layers flag,
// and another value leaves the scene as it was.
void DesignAreaController::setInteractionMode(int mode)
{
    if (Application *app = application())
        app->selectionMode = mode;
    if (mode == 1) {
        m_scene->pickFilterMode = 1;
    } else if (mode == 0) {
        m_scene->pickExcludedMesh = nullptr;
        m_scene->pickAllLayers = false;
        m_scene->pickFilterMode = 0;
    }
}

void DesignAreaController::setSceneViewFlags(bool wholeObjects, bool second)
{
    m_scene->pickWholeMeshes = wholeObjects;
    m_scene->secondPickFlag = second;
}

void DesignAreaController::setChooseObjectMode(bool on)
{
    if (Application *app = application())
        app->chooseObjectMode = on;
}

// Any non-zero option, 2 or -1 as well as 1, turns addToSelection on.
void DesignAreaController::setRenderOption(int option)
{
    if (Application *app = application())
        app->addToSelection = option != 0;
}

void DesignAreaController::setGizmoOperation(bool translate, bool rotate, bool scale)
{
    GizmoController *tool = gizmo();
    if (!tool)
        return;
    // With no operation asked for the gizmo is hidden and its mode stays, so gizmoOperation still
    // reports the last one.
    if (!translate && !rotate && !scale) {
        showGizmo(*tool, false);
        return;
    }
    // One operation is active at a time: rotate wins over scale, and scale over translate. Asking
    // for translate and scale together therefore gives kScale.
    const int operation = rotate ? kRotate : (scale ? kScale : kTranslate);
    showGizmo(*tool, true);
    tool->setMode(operation);
}

int DesignAreaController::gizmoOperation() const
{
    if (GizmoController *tool = gizmo())
        return tool->mode;
    // Without a gizmo the answer is derived from the first selected mesh alone: 3 when it is flat,
    // kTranslate otherwise or when nothing is selected.
    const bool flat =
        !m_scene->selection.empty() && workarea::scene::isFlatMesh(m_scene->selection.front());
    return flat ? 3 : kTranslate;
}

namespace {

// One mesh's display mode; whether it hid one.
bool applyMeshDisplayMode(Scene &scene, Mesh *mesh, bool visible, int pickMode)
{
    if (!mesh)
        return false;
    mesh->setVisible(visible);
    // A pickMode other than 1 or 2 leaves pickable as it is, so visibility can change without
    // touching picking. The flag is set here on the mesh itself, before the walk over its subtree.
    if (pickMode == 1)
        mesh->pickable = false;
    else if (pickMode == 2)
        mesh->pickable = true;
    mesh->traverse(SceneWalks::setMeshShown(scene, visible));
    return !visible;
}

} // namespace

void DesignAreaController::setMeshDisplayMode(const std::string &uuid, bool visible, int pickMode)
{
    setMeshesDisplayMode({uuid}, visible, pickMode);
}

void DesignAreaController::setMeshesDisplayMode(const std::vector<std::string> &uuids,
                                                bool visible, int pickMode)
{
    // Straight to the walk: a preview hides a board's tens of thousands of toolpaths at once.
    bool hidden = false;
    // The call stands left of the || so that it runs for each mesh; with `hidden` first, the
    // meshes after the first hidden one would be skipped. The gizmo is then corrected once, after
    // the whole list.
    for (Mesh *mesh : m_scene->findMeshesRecursive(uuids))
        hidden = applyMeshDisplayMode(*m_scene, mesh, visible, pickMode) || hidden;
    if (hidden)
        dropUnselectedTargets(gizmo(), *m_scene);
}

void DesignAreaController::setMeshesDisplayModes(const std::vector<MeshDisplayMode> &modes)
{
    std::vector<std::string> uuids;
    uuids.reserve(modes.size());
    for (const MeshDisplayMode &mode : modes)
        uuids.push_back(mode.uuid);
    // The loop below pairs meshes[i] with modes[i], so it relies on the search answering with one
    // entry per uuid in the order asked, null where there is no such mesh; applyMeshDisplayMode
    // passes over the nulls.
    const std::vector<Mesh *> meshes = m_scene->findMeshesRecursive(uuids);
    bool hidden = false;
    for (std::size_t i = 0; i < modes.size(); ++i)
        hidden =
            applyMeshDisplayMode(*m_scene, meshes[i], modes[i].visible, modes[i].pickMode) ||
            hidden;
    if (hidden)
        dropUnselectedTargets(gizmo(), *m_scene);
}

// Only the shape mesh itself is switched: there is no walk over its children, and the selection
// and the gizmo's targets are left alone, unlike in setMeshDisplayMode.
void DesignAreaController::setVectorMeshVisible(const std::string &uuid, bool visible)
{
    Mesh *mesh = m_scene->findMeshRecursive(uuid);
    if (mesh && mesh->kind == MeshKind::Shape)
        mesh->setVisible(visible);
}

// The scene lets go of its selection first, then the gizmo loses its targets, and the announcement
// comes last, so listeners see both already updated.
void DesignAreaController::clearSelectionHighlight()
{
    m_scene->clearSelectionHighlight();
    if (GizmoController *tool = gizmo())
        tool->setTargets({});
    announceSelection(*m_scene);
}

// The answer -1 means no group was made, either because no uuids were given or because none was
// found; otherwise it is what the scene's addGroup returns.
int DesignAreaController::addMeshGroup(const std::vector<std::string> &uuids)
{
    if (uuids.empty())
        return -1;
    std::vector<Mesh *> meshes = findMeshesByUuid(uuids);
    if (meshes.empty())
        return -1;
    return m_scene->addGroup(std::move(meshes), -1);
}

void DesignAreaController::keepSelectedOfKind(int kind)
{
    std::vector<Mesh *> &selection = m_scene->selection;
    selection.erase(std::remove_if(selection.begin(), selection.end(),
                                   [kind](const Mesh *m) { return !m || m->kind != kind; }),
                    selection.end());
}
