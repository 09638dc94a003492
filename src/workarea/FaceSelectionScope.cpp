#include "internal/FaceSelectionScope.h"

#include <geometry/features/FaceChoice.h>
#include <project/Paths.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>

#include <algorithm>

FaceSelectionScope::FaceSelectionScope(Scene *scene, const Paths &record)
    : FaceSelectionScope(scene, record.getStepMeshFaceSelectionMap())
{
}

FaceSelectionScope::FaceSelectionScope(Scene *scene, const FaceSelectionMap &faces)
{
    if (!scene)
        return;
    for (const auto &[uuid, ids] : faces) {
        Mesh *mesh = scene->findMeshRecursive(uuid);
        if (!mesh || mesh->kind != MeshKind::FaceSelectable)
            continue;
        // A mesh named twice (by id and again below another) keeps its first saved state.
        if (std::none_of(m_saved.begin(), m_saved.end(),
                         [mesh](const Saved &s) { return s.mesh == mesh; }))
            m_saved.push_back(
                {mesh, mesh->selectedFaces, mesh->pickedFace, mesh->secondFaces, mesh->secondFace});
        const std::vector<int> list = features::distinctPositiveIds(ids);
        mesh->selectedFaces = list;
        mesh->secondFaces = list;
        mesh->pickedFace = mesh->secondFace = list.empty() ? -1 : list.back();
    }
}

FaceSelectionScope::~FaceSelectionScope()
{
    // Back to front, so a mesh met twice ends with the state it had before the first.
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
        it->mesh->selectedFaces = it->selectedFaces;
        it->mesh->pickedFace = it->pickedFace;
        it->mesh->secondFaces = it->secondFaces;
        it->mesh->secondFace = it->secondFace;
    }
}
