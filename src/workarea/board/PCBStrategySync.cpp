/*
 * Joins the shared strategy synchronisation to the open project and its scene.
 * synchronizePcbStrategies hands it the outline services, a snapshot of the tool groups and a
 * hole-mesh resolver, then marks the project modified if the result says so. The resolver looks
 * ids up in an index of one side's drill meshes, built beforehand, and turns the mesh or its
 * subtree into world-space points.
 */
#include "PCBStrategySync.h"

#include "internal/PCBOutlineContours.h"
#include "internal/PCBOutlineState.h"

#include <project/Graphics.h>
#include <project/ProjectData.h>
#include <project/ProjectManager.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/ModelFaceRecords.h>
#include <render/scene/Scene.h>
#include <toolrec/RecommendationServices.h>

#include <map>
#include <memory>

namespace {

constexpr int kSeparateSegments = 1;

// A line leaf, or a mesh whose children all pass the same test; a bare mesh fails.
bool collectHoleLineMeshes(Mesh *mesh, QList<PcbHoleMesh> &out)
{
    if (isPcbLineLeaf(mesh)) {
        // The matrix chain is updated before worldMatrix is read, or the points could come from an
        // old position.
        updateWorldMatrixChain(mesh);
        PcbHoleMesh hole;
        hole.name = QString::fromStdString(mesh->id);
        hole.lineSegments = mesh->geometry->drawMode == kSeparateSegments;
        for (const glm::vec3 &p : mesh->geometry->position.values) {
            const glm::dvec4 w = glm::dmat4(mesh->worldMatrix) * glm::dvec4(glm::dvec3(p), 1.0);
            hole.worldPoints.push_back({w.x, w.y, w.z});
        }
        out << hole;
        return true;
    }
    if (!mesh || mesh->children.empty())
        return false;
    // A failing child ends the walk, but out keeps the leaves gathered before it, so callers must
    // go by the return value.
    for (Mesh *child : mesh->children)
        if (!child || !collectHoleLineMeshes(child, out))
            return false;
    return true;
}

} // namespace

PcbToolLibrary pcbToolLibrarySnapshot()
{
    PcbToolLibrary library;
    if (RecommendationLibrary *installed = RecommendationServices::library()) {
        library.officialGroups = installed->officialGroups();
        library.customGroups = installed->customGroups();
    }
    return library;
}

PcbHoleMeshResolver sceneHoleMeshResolver(const ProjectData &project, Scene *scene, int side)
{
    // The meshes of the side's drill layers found in one walk: a drill file holds thousands.
    auto index = std::make_shared<std::map<std::string, Mesh *>>();
    if (scene) {
        std::vector<std::string> ids;
        for (const PcbSource &source : project.pcbProject.sources)
            if (static_cast<int>(source.executionSide) == side &&
                source.layerType == PcbLayerType::Drill)
                for (const Graphics *g : source.primaryReferences(project))
                    for (const std::string &id : g->getListMeshesUuids())
                        ids.push_back(id);
        const std::vector<Mesh *> found = scene->findMeshesRecursive(ids);
        // found answers ids position by position. A null entry stays out of the index, so its id
        // later resolves to false.
        for (std::size_t i = 0; i < ids.size(); ++i)
            if (found[i])
                (*index)[ids[i]] = found[i];
    }
    return [index](const QString &meshId, QList<PcbHoleMesh> &out) {
        const auto it = index->find(meshId.toStdString());
        return it != index->end() && collectHoleLineMeshes(it->second, out);
    };
}

PcbStrategySyncResult synchronizePcbStrategies(ProjectManager &project, Scene *scene, int side,
                                               const PcbDrillInvalidation &invalidate)
{
    PcbSceneOutlineServices outline(project, scene);
    ProjectData &data = project.projectData();
    const PcbStrategySyncResult result =
        pcbSynchronizeStrategies(data, side, outline, pcbToolLibrarySnapshot(),
                                 sceneHoleMeshResolver(data, scene, side), invalidate);
    if (result.changed)
        project.setProjectModified(true);
    return result;
}
