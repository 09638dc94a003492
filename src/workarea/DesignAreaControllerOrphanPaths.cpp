// Toolpath previews left in the scene when the project has no operation any more.
#include "DesignAreaController.h"

#include "internal/SceneWalks.h"

#include <project/DesignItem.h>
#include <project/ProjectData.h>
#include <project/ProjectManager.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>

#include <algorithm>

void DesignAreaController::removeOrphanPathMeshes()
{
    const ProjectData &project = m_project.projectData();
    if (!project.bCurSchemeWidget)
        return;
    for (const auto &entry : project.designItems)
        if (entry.second && !entry.second->getPathList().isEmpty())
            return;
    // By uuid: every preview is called "gcode_polyline", so names would find none of them.
    std::vector<std::string> uuids;
    for (const auto &layer : m_scene->layers)
        for (const MeshRef &top : layer.second)
            if (top)
                top->traverse(SceneWalks::collectPathPreviewUuids(uuids));
    std::vector<std::string> once;
    for (std::string &uuid : uuids)
        if (std::find(once.begin(), once.end(), uuid) == once.end())
            once.push_back(std::move(uuid));
    if (!once.empty())
        removeMeshesByUuid(once);
}
