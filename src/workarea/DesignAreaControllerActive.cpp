// The models an operation works on shown active (opaque, pickable) or dimmed (see-through,
// out of the selection), so that the faces and edges chosen on them stand out.
#include "DesignAreaController.h"

#include "internal/SceneWalks.h"
#include "board/internal/SceneNames.h"

#include <project/operation/Chamfer3DPath.h>
#include <project/operation/Contour3DPath.h>
#include <render/primitives/Material.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>

#include <algorithm>

namespace {

constexpr float kDimmedOpacity = 0.2f;

bool takesOpacity(const Mesh *mesh)
{
    return mesh->kind == MeshKind::Ordinary || mesh->kind == workarea::scene::kModelGroupKind ||
           mesh->kind == MeshKind::FaceSelectable;
}

void addOnce(std::vector<std::string> &list, const std::string &uuid)
{
    if (std::find(list.begin(), list.end(), uuid) == list.end())
        list.push_back(uuid);
}

} // namespace

void DesignAreaController::setMeshActive(Mesh *mesh, bool active)
{
    if (!mesh)
        return;
    if (mesh->kind == MeshKind::Toolpath)
        mesh->pickable = false;
    if (takesOpacity(mesh)) {
        if (mesh->material) {
            mesh->material->setOpacity(active ? 1.0f : kDimmedOpacity);
            mesh->material->transparent = !active;
        }
        mesh->pickable = active;
    } else if (mesh->kind == MeshKind::IgnoresStates) {
        SceneWalks::setTransparency(*mesh, active ? 0.0f : 1.0f);
    }
    if (active) {
        mesh->traverse(SceneWalks::undimAfterPreview(mesh));
        return;
    }
    mesh->traverse(SceneWalks::dimForPreview(*m_scene, mesh));
    if (m_scene->selection.empty()) {
        m_scene->clearSelectionHighlight();
    } else {
        const std::vector<Mesh *> kept = m_scene->selection;
        m_scene->selectMeshes(kept, true);
    }
}

void DesignAreaController::setMeshActiveByUuid(const std::string &uuid, bool active)
{
    if (Mesh *mesh = m_scene->findMeshRecursive(uuid))
        setMeshActive(mesh, active);
}

void DesignAreaController::applyPathInfo(const Paths *record, bool active, int chooseMode)
{
    if (const auto *contour = dynamic_cast<const Contour3DPath *>(record)) {
        const std::vector<std::string> ids = contour->getModelMeshIds();
        if (chooseMode == 0 && !active) {
            for (const std::string &id : ids)
                setMeshActiveByUuid(id, false);
            return;
        }
        // Each model once, though several of its faces are named.
        std::vector<std::string> models;
        for (const std::string &id : ids) {
            Mesh *mesh = m_scene->findMeshRecursive(id);
            if (!mesh)
                continue;
            Mesh *model = mesh->kind == MeshKind::Ordinary ? mesh : mesh->parent;
            if (model)
                addOnce(models, model->id);
        }
        for (const std::string &id : models)
            setMeshActiveByUuid(id, active);
    } else if (const auto *chamfer = dynamic_cast<const Chamfer3DPath *>(record)) {
        const std::vector<std::string> ids = chamfer->getModelMeshIds();
        if (chooseMode == 0) {
            for (const std::string &id : ids)
                setMeshActiveByUuid(id, active);
            return;
        }
        std::vector<std::string> parents;
        for (const std::string &id : ids)
            if (Mesh *mesh = m_scene->findMeshRecursive(id); mesh && mesh->parent)
                addOnce(parents, mesh->parent->id);
        for (const std::string &id : parents)
            setMeshActiveByUuid(id, active);
    }
}
