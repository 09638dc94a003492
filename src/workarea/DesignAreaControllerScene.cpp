// Taking meshes out of the work area's scene without an undo step: a model entry's, an
// operation's previews and markers, lists of uuids and the controller's temporary meshes.
#include "DesignAreaController.h"

#include <preview/SchemeContourPreview.h>
#include <project/Graphics.h>
#include <project/Paths.h>
#include <project/operation/Chamfer3DPath.h>
#include <project/operation/Contour2DPath.h>
#include <project/operation/Contour3DPath.h>
#include <project/operation/SupportTabInfo.h>
#include <render/primitives/Mesh.h>
#include <render/scene/MeshRef.h>
#include <render/scene/Scene.h>

#include <algorithm>

namespace {

std::vector<std::string> tabMarkers(const std::vector<SupportTabInfo> &tabs)
{
    std::vector<std::string> uuids;
    for (const SupportTabInfo &tab : tabs)
        if (!tab.idmesh.empty())
            uuids.push_back(tab.idmesh);
    return uuids;
}

} // namespace

void DesignAreaController::removeMeshesByUuid(const std::vector<std::string> &uuids)
{
    // Found first, detached after: detaching a parent takes its children out of reach. Each
    // is held until all are detached, so a uuid listed twice, or a child listed after its
    // parent, never meets a mesh freed on the way.
    std::vector<MeshRef> held;
    for (Mesh *mesh : findMeshesByUuid(uuids))
        held.emplace_back(mesh);
    for (const MeshRef &ref : held) {
        Mesh *mesh = ref.get();
        for (std::vector<Mesh *> &group : m_scene->groups) {
            const auto at = std::find(group.begin(), group.end(), mesh);
            if (at != group.end())
                group.erase(at);
        }
        // The selection does not hold its meshes: it must not point at one that goes.
        const auto selected = std::find(m_scene->selection.begin(), m_scene->selection.end(), mesh);
        if (selected != m_scene->selection.end()) {
            m_scene->unhighlightMesh(mesh);
            m_scene->selection.erase(selected);
        }
        // Whoever else holds the mesh (an undo step) keeps it; the rest go with `held`.
        m_scene->removeMesh(mesh);
    }
}

void DesignAreaController::removeModelMeshes(const Graphics &entry)
{
    if (!m_scene->selection.empty())
        m_scene->clearSelectionHighlight();
    removeMeshesByUuid(entry.getListMeshesUuids());
}

void DesignAreaController::removePreviewMeshes(const Paths &record)
{
    m_toolpaths.erase(record.getId());
    std::vector<std::string> uuids;
    for (const auto &entry : record.getGcodeMeshUuidMap())
        uuids.insert(uuids.end(), entry.second.begin(), entry.second.end());
    removeMeshesByUuid(uuids);
}

void DesignAreaController::removeOperationMeshes(const Paths *record)
{
    if (!record)
        return;
    if (const auto *contour = dynamic_cast<const Contour3DPath *>(record)) {
        // A selection still queued for these rings would clear whatever the user picks next.
        SchemeContourPreview::advanceGeneration();
        removeMeshesByUuid(contour->getContourMeshIds());
        removeMeshesByUuid(tabMarkers(contour->getSupportTabList()));
    } else if (const auto *chamfer = dynamic_cast<const Chamfer3DPath *>(record)) {
        SchemeContourPreview::advanceGeneration();
        removeMeshesByUuid(chamfer->getContourMeshIds());
    } else if (const auto *contour2D = dynamic_cast<const Contour2DPath *>(record)) {
        removeMeshesByUuid(tabMarkers(contour2D->getSupportTabList()));
    }
    removePreviewMeshes(*record);
}

void DesignAreaController::clearTemporaryMeshes()
{
    removeMeshesByUuid(pendingRemovalIds);
    pendingRemovalIds.clear();
}
