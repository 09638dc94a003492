// The toolpath jobs of the controller: an operation record and its tools become generation
// requests, the builder generates, and the record keeps the uuids of the new previews.
#include "DesignAreaController.h"

#include "internal/JobFields.h"
#include "internal/Log.h"

#include <cam/RecordRequests.h>
#include <gcode/export/ExportSnapshot.h>
#include <gcode/export/GcodeExport.h>
#include <preview/ToolpathBuilder.h>
#include <project/Paths.h>
#include <project/ProjectManager.h>
#include <project/Tool.h>
#include <project/operation/PathRamping.h>
#include <project/operation/Pocket2DPath.h>
#include <render/primitives/GCodeMaterial.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>
#include <toolpath/path/PathHelper.h>

#include <cmath>
#include <initializer_list>
#include <tuple>
#include <unordered_set>
#include <utility>

using toolpath::PathGenParams;

using workarea::mapSwitch;

std::vector<Mesh *>
DesignAreaController::findMeshesByUuid(const std::vector<std::string> &uuids) const
{
    std::vector<Mesh *> meshes;
    for (Mesh *mesh : m_scene->findMeshesRecursive(uuids))
        if (mesh)
            meshes.push_back(mesh);
    return meshes;
}

std::vector<Mesh *> DesignAreaController::meshesOfKindByUuid(const std::vector<std::string> &uuids,
                                                             int kind) const
{
    std::vector<Mesh *> meshes;
    for (Mesh *mesh : findMeshesByUuid(uuids))
        if (mesh->kind == kind)
            meshes.push_back(mesh);
    return meshes;
}

std::vector<Mesh *>
DesignAreaController::uniqueMeshesByUuid(const std::vector<std::string> &uuids) const
{
    std::vector<std::string> distinct;
    std::unordered_set<std::string> taken;
    taken.reserve(uuids.size());
    for (const std::string &uuid : uuids)
        if (taken.insert(uuid).second)
            distinct.push_back(uuid);
    // A board's isolation names thousands of loop meshes: one walk of the scene for all.
    std::vector<Mesh *> meshes;
    for (Mesh *mesh : m_scene->findMeshesRecursive(distinct))
        if (mesh)
            meshes.push_back(mesh);
    return meshes;
}

std::vector<Mesh *> DesignAreaController::chosenObjects(const Paths &record,
                                                        std::int32_t &refusal) const
{
    std::vector<Mesh *> meshes = uniqueMeshesByUuid(record.getSelectedMeshes());
    refusal = meshes.empty() ? kNoObjectChosen : 0;
    return meshes;
}

void DesignAreaController::setPathMeshShowAllMoves(const std::string &uuid, bool showAll)
{
    Mesh *mesh = m_scene->findMeshRecursive(uuid);
    if (auto *material = mesh ? dynamic_cast<GCodeMaterial *>(mesh->material) : nullptr)
        material->showOnlySlowMove = !showAll;
}

void DesignAreaController::showOnlyCuttingMoves(const std::vector<Mesh *> &previews)
{
    for (Mesh *mesh : previews)
        if (auto *material = mesh ? dynamic_cast<GCodeMaterial *>(mesh->material) : nullptr)
            material->showOnlySlowMove = true;
}

preview::ToolpathBuilder *DesignAreaController::pathBuilder()
{
    if (!m_ownBuilder)
        m_ownBuilder = std::make_unique<preview::ToolpathBuilder>(m_scene.get());
    return m_ownBuilder.get();
}

const cam::StoredLayers &DesignAreaController::toolpathsOf(const Paths &record) const
{
    // Only what a generation stored for the record's current previews: a preview in the scene
    // alone (read from a file, or left by an older run) is no program.
    if (const cam::StoredLayers *stored =
            m_toolpaths.find(record.getId(), record.getGcodeMeshUuidMap()))
        return *stored;
    static const cam::StoredLayers none;
    return none;
}
