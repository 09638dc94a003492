/*
 * Runs the pocket-floor, top-shading and face-kind functions of the features library on scene
 * meshes. The mesh's user-coordinate records are brought up to date first, because modelFacesOf
 * gives only views of the mesh and its records. selectObjectFacesByKind turns names into meshes,
 * selectFacesByKind walks their subtrees, and dropShadedFaces then thins out each mesh's ids if
 * asked to.
 */
#include "PocketFloors.h"

#include "ModelFaceRecords.h"
#include "Scene.h"
#include "TopShadingCache.h"

#include "internal/FeatureRecords.h"

#include "../primitives/Geometry.h"
#include "../primitives/Mesh.h"

#include <geometry/features/FaceSets.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>

namespace {

using featurerecords::isModelMesh;
using featurerecords::matchSettings;

} // namespace

std::vector<PocketFloor> pocketFloors(Mesh *mesh, Scene *scene,
                                      const std::vector<std::int32_t> &faceIds, bool upwardOnly)
{
    // The record update stands last, so it runs only when the mesh has geometry, neighbours and
    // faces to examine. An empty result can therefore mean unusable input as well as no floors.
    if (!isModelMesh(mesh) || !mesh->geometry || faceIds.empty() || mesh->faceAdjacency.empty() ||
        !updateMeshUcsFaces(mesh, scene))
        return {};
    return features::pocketFloors(modelFacesOf(*mesh), currentUcsTransform(mesh, scene).modelToUcs,
                                  faceIds, upwardOnly, matchSettings(scene));
}

bool isSmallHoleBottom(const Mesh *mesh, const FaceRecord &face, double limit)
{
    return mesh && features::isSmallHoleBottom(modelFacesOf(*mesh), face, limit);
}

void dropShadedFaces(Mesh *mesh, Scene *scene, std::vector<std::int32_t> &ids)
{
    const features::FaceMatchSettings &settings = matchSettings(scene);
    if (!isModelMesh(mesh) || ids.empty() || !settings.useTopShading)
        return;
    // When the shading cannot be brought up to date, ids stays whole: no face is dropped without a
    // shading result.
    if (!updateTopShading(mesh, scene, settings.verticalAngle, settings.verticalAngle, 0,
                          topshading::kTagBatch, true))
        return;
    const features::ModelFaces model = modelFacesOf(*mesh);
    // The table is indexed by face id and points into mesh->ucsFaceRecords, so those records must
    // not be rebuilt while the filter runs.
    const std::vector<const FaceRecord *> table =
        features::buildFaceIndexById(model, mesh->ucsFaceRecords, 0);
    ids.erase(std::remove_if(ids.begin(), ids.end(),
                             [&](std::int32_t id) {
                                 // Ids of 0 or below, ids past the table's end and ids without a
                                 // record give null, and those faces are kept.
                                 const FaceRecord *r =
                                     id > 0 && static_cast<std::size_t>(id) < table.size()
                                         ? table[id]
                                         : nullptr;
                                 return r && features::isTopShadingBlocked(model, r, table, settings,
                                                                        true);
                             }),
              ids.end());
}

features::FaceIdSet selectFacesByKind(Scene *scene, const std::vector<Mesh *> &meshes,
                                      FaceKindFilter kind, bool applyShading)
{
    features::FaceIdSet result;
    std::vector<Mesh *> stack;
    for (Mesh *m : meshes)
        if (m)
            stack.push_back(m);
    // Overlapping input, such as a mesh and its parent, reaches a mesh more than once; only the
    // first arrival is processed.
    std::set<const Mesh *> met;
    while (!stack.empty()) {
        Mesh *mesh = stack.back();
        stack.pop_back();
        if (!met.insert(mesh).second)
            continue;
        // Children are pushed before the checks below, so a group that is no model, or a mesh that
        // is hidden, still has its subtree searched.
        for (Mesh *child : mesh->children)
            if (child)
                stack.push_back(child);
        // The order matters: ensureRecordsOf may have to obtain records, which is spared for
        // hidden meshes, and updateMeshUcsFaces needs those records to exist.
        if (!isModelMesh(mesh) || !mesh->isVisible() ||
            !featurerecords::ensureRecordsOf(mesh, scene) || !updateMeshUcsFaces(mesh, scene))
            continue;
        std::vector<std::int32_t> ids =
            features::facesOfKind(modelFacesOf(*mesh), currentUcsTransform(mesh, scene).modelToUcs,
                                  kind, matchSettings(scene));
        if (applyShading)
            dropShadedFaces(mesh, scene, ids);
        // Meshes without a matching face get no entry, so an empty result means that nothing was
        // selected.
        if (!ids.empty())
            result[mesh->id] = std::move(ids);
    }
    return result;
}

features::FaceIdSet selectObjectFacesByKind(Scene *scene, const std::vector<std::string> &names,
                                            FaceKindFilter kind, bool applyShading)
{
    if (!scene)
        return {};
    std::vector<Mesh *> meshes;
    // Avoids repeated lookups of one name; different names whose subtrees overlap are left to
    // selectFacesByKind.
    std::set<std::string> seen;
    for (const std::string &name : names) {
        if (name.empty() || !seen.insert(name).second)
            continue;
        if (Mesh *m = scene->findMeshRecursive(name))
            meshes.push_back(m);
    }
    return selectFacesByKind(scene, meshes, kind, applyShading);
}
