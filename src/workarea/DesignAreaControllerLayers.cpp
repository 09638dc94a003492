// The selection widened to or narrowed by whole models, and the drawing order of the scene's
// objects following the design item's layer list.
#include "DesignAreaController.h"

#include "internal/SceneWalks.h"

#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/ProjectManager.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <render/scene/gizmo/GizmoController.h>

#include <algorithm>
#include <unordered_set>

namespace {

// The mesh must not be null, as its kind is read unchecked.
bool isSolidPart(const Mesh *mesh)
{
    return mesh->kind == MeshKind::FaceSelectable || mesh->kind == MeshKind::IgnoresStates;
}

} // namespace

// Takes the new order only if the uuids name each child exactly once: children A, B, C with the
// list C, A, B become C, A, B. Otherwise it returns false and leaves the children as they were.
bool reorderChildrenByUuid(Mesh &node, const std::vector<std::string> &uuids)
{
    if (uuids.size() != node.children.size())
        return false;
    std::vector<Mesh *> ordered;
    // A uuid that matches no child adds nothing, which the size check below then notices.
    for (const std::string &uuid : uuids)
        for (Mesh *child : node.children)
            if (child->id == uuid)
                ordered.push_back(child);
    if (ordered.size() != node.children.size())
        return false;
    // Each child once: a list naming one child twice and another not at all is no order.
    if (std::unordered_set<Mesh *>(ordered.begin(), ordered.end()).size() != ordered.size())
        return false;
    node.children = ordered;
    return true;
}

// Takes the entry's meshes out of the selection and keeps highlight, gizmo and listeners in step.
// If the entry is null or none of its meshes is found, none of these is touched.
void DesignAreaController::deselectModelEntry(const Graphics *entry)
{
    if (!entry)
        return;
    // Whole subtrees are collected, so a selected part is recognised even when the entry lists
    // only its group.
    std::unordered_set<Mesh *> members;
    for (const std::string &uuid : entry->getListMeshesUuids())
        if (Mesh *mesh = m_scene->findMeshRecursive(uuid))
            mesh->traverse(SceneWalks::collectWithGeometryInSet(members));
    if (members.empty())
        return;
    std::vector<Mesh *> kept;
    for (Mesh *mesh : m_scene->selection) {
        if (!members.count(mesh)) {
            kept.push_back(mesh);
            continue;
        }
        m_scene->unhighlightMesh(mesh);
    }
    // The selection is replaced only after the loop that walks it. The gizmo and the listeners
    // then get the same remaining meshes, in their old order.
    m_scene->selection = kept;
    if (kept.empty())
        if (Mesh *box = m_scene->findMesh("highlightbox"))
            box->setVisible(false);
    if (GizmoController *tool = gizmo())
        tool->setTargets(kept);
    if (m_scene->selectionModified)
        m_scene->selectionModified(kept, false);
}

// One selected part of a three-part model becomes all three parts, while meshes that are not solid
// parts stay as they are.
void DesignAreaController::expandSelectionToModels()
{
    if (m_scene->selection.empty())
        return;
    std::vector<Mesh *> widened;
    // Models already expanded, so that two selected parts of one model do not walk its children
    // twice.
    std::unordered_set<Mesh *> handled;
    // Keeps the order of first appearance and lets each mesh in once.
    auto append = [&widened](Mesh *mesh) {
        if (std::find(widened.begin(), widened.end(), mesh) == widened.end())
            widened.push_back(mesh);
    };
    for (Mesh *mesh : m_scene->selection) {
        if (!isSolidPart(mesh)) {
            append(mesh);
            continue;
        }
        Mesh *model = mesh->parent;
        if (model && model->kind == MeshKind::FaceSelectable) {
            if (handled.insert(model).second)
                for (Mesh *part : model->children)
                    append(part);
        } else {
            // A model's root (under the work frame) is the whole model already: dropping it
            // would leave the tools nothing to move.
            append(mesh);
        }
    }
    // The widened list is built apart because the loop above reads the selection. The gizmo then
    // takes its targets from the scene, which holds the selection now in force.
    m_scene->selectMeshes(widened, true);
    if (GizmoController *tool = gizmo())
        tool->setTargets(m_scene->selection);
}

// Each layer is represented by its first uuid, and layers without meshes are skipped. If these
// uuids do not name every child of the node exactly once, for example when a layer has two meshes
// directly under it, the drawing order stays unchanged.
void DesignAreaController::applyLayerOrder()
{
    DesignItem *item = m_project.currentDesignItem();
    if (!item)
        return;
    std::vector<std::string> order;
    for (const Graphics *layer : item->getGraphicsList()) {
        if (!layer)
            continue;
        const std::vector<std::string> uuids = layer->getListMeshesUuids();
        if (!uuids.empty())
            order.push_back(uuids.front());
    }
    if (AxisNodeMesh *node = m_scene->currentAxisNode())
        reorderChildrenByUuid(*node, order);
}
