/*
 * Collects the walls of model meshes and finds the tallest among them. collectWalls handles one
 * mesh: it updates the user records, fetches the shading if the options ask for it and leaves the
 * recognition to the features library. collectSetWalls gathers walls from chosen faces, and
 * collectObjectWalls from whole objects given by name. The pick functions reduce either list with
 * tallestOf, and the measure functions reduce that pick to a height and, for a closed hole, a
 * diameter.
 */
#include "VerticalWalls.h"

#include "internal/BatchVisitors.h"

#include "ModelFaceRecords.h"
#include "Scene.h"
#include "TopShadingCache.h"

#include "internal/FeatureRecords.h"

#include "../primitives/Geometry.h"
#include "../primitives/Mesh.h"

#include <geometry/features/UcsFaceRecords.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace {

using featurerecords::isModelMesh;

} // namespace

bool faceHeightRange(const Mesh *mesh, std::int32_t faceId, const glm::mat4 &m, double &zMin,
                     double &zMax)
{
    return mesh && features::faceHeightRange(modelFacesOf(*mesh), faceId, m, zMin, zMax);
}

// A null filter means all faces, while an empty one means none and returns at once. Callers must
// therefore not pass an empty set to ask for everything.
std::vector<WallFeature> collectWalls(Mesh *mesh, Scene *scene, const WallCollectOptions &options,
                                      const std::set<std::int32_t> *filter)
{
    if (!isModelMesh(mesh) || (filter && filter->empty()) || !updateMeshUcsFaces(mesh, scene))
        return {};
    const features::FaceMatchSettings &settings = featurerecords::matchSettings(scene);
    bool shadingOk = false;
    if (options.useTopShading || options.dropShaded) {
        // Mode 0 is the slot for walls. The scene's vertical angle serves as both tool angle and
        // cone limit, so changing that setting makes the stored shading miss and be computed
        // again.
        shadingOk = updateTopShading(mesh, scene, settings.verticalAngle, settings.verticalAngle, 0,
                                     filter ? topshading::kTagVerticalCollectFiltered
                                            : topshading::kTagVerticalCollect,
                                     true);
        // Without shading it is unknown which walls to drop, so none are returned. If the options
        // only use shading, collection goes on and the library is told through shadingOk that
        // there is none.
        if (!shadingOk && options.dropShaded)
            return {};
    }
    return features::collectWalls(modelFacesOf(*mesh), currentUcsTransform(mesh, scene).modelToUcs,
                                  options, filter, settings, shadingOk);
}

std::vector<WallFeature> collectAllWalls(Mesh *mesh, Scene *scene,
                                         const WallCollectOptions &options)
{
    return collectWalls(mesh, scene, options, nullptr);
}

// Hidden meshes, keys that lead to no model mesh and empty face lists are passed over, so one
// stale entry does not spoil the rest of the set.
std::vector<SceneWallFeature> collectSetWalls(Scene *scene, const features::FaceIdSet &set,
                                              const WallCollectOptions &options)
{
    std::vector<SceneWallFeature> walls;
    if (!scene)
        return walls;
    for (const auto &[key, list] : set) {
        if (key.empty() || list.empty())
            continue;
        Mesh *mesh = scene->findMeshRecursive(key);
        if (!isModelMesh(mesh) || !mesh->isVisible())
            continue;
        // The set removes duplicates and the test removes ids below 1: {0, 7, 7, -1} becomes {7}.
        // If nothing is left the mesh is skipped.
        std::set<std::int32_t> filter;
        for (std::int32_t id : list)
            if (id > 0)
                filter.insert(id);
        if (filter.empty())
            continue;
        // Records are made on demand here, and the second test skips a mesh for which that
        // produced none.
        if (mesh->ucsFaceRecords.empty())
            ensureFaceRecords(mesh, scene);
        if (mesh->ucsFaceRecords.empty())
            continue;
        // Each wall is moved out of the temporary result. The mesh's id is stored next to the
        // pointer, and tallestOf passes it on as meshName.
        for (WallFeature &w : collectWalls(mesh, scene, options, &filter))
            walls.push_back(SceneWallFeature{mesh, mesh->id, std::move(w)});
    }
    return walls;
}

namespace {

// Walls without a height range are ignored. Only a strictly greater height replaces the pick, so
// the first wins a tie: heights 3, 8, 8 give the second wall. With no measurable wall, found stays
// false.
TallestWallPick tallestOf(const std::vector<SceneWallFeature> &walls)
{
    TallestWallPick pick;
    for (const SceneWallFeature &w : walls) {
        if (!w.wall.hasHeightRange || (pick.found && !(w.wall.height > pick.height)))
            continue;
        pick.found = true;
        pick.height = w.wall.height;
        pick.mesh = w.mesh;
        pick.meshName = w.meshName;
        pick.wall = w.wall;
    }
    return pick;
}

TallestWall measured(const TallestWallPick &pick)
{
    TallestWall t;
    if (!pick.found)
        return t;
    t.found = true;
    t.height = pick.height;
    // The diameter is reported only for a closed hole wall that has one; otherwise holeDiameter
    // keeps its default while the height still counts.
    if (pick.wall.kind == WallKind::HoleWall && pick.wall.isClosed && pick.wall.hasDiameter)
        t.holeDiameter = pick.wall.diameter;
    return t;
}

} // namespace

std::vector<SceneWallFeature> collectObjectWalls(Scene *scene,
                                                 const std::vector<std::string> &names,
                                                 const WallCollectOptions &options)
{
    std::vector<SceneWallFeature> walls;
    if (!scene || names.empty())
        return walls;
    std::set<std::string> seenNames;
    // Declared outside the loop so that one record of handled meshes serves all the traversals,
    // since a named object may lie below another named one. seenNames only catches the same name
    // given twice.
    batchvisit::HandledMeshes handled;
    const batchvisit::WallVisitor visit{scene, handled, options, walls};
    for (const std::string &name : names) {
        if (name.empty() || !seenNames.insert(name).second)
            continue;
        // A name that matches no mesh is passed over. The visitor appends what it finds to walls,
        // so the results follow the order of the names.
        if (Mesh *top = scene->findMeshRecursive(name))
            top->traverse(visit);
    }
    return walls;
}

TallestWallPick pickTallestWall(Scene *scene, const features::FaceIdSet &set,
                                const WallCollectOptions &options)
{
    return tallestOf(collectSetWalls(scene, set, options));
}

TallestWallPick pickTallestObjectWall(Scene *scene, const std::vector<std::string> &names,
                                      const WallCollectOptions &options)
{
    return tallestOf(collectObjectWalls(scene, names, options));
}

TallestWall measureTallestWallWith(Scene *scene, const features::FaceIdSet &set,
                                   const WallCollectOptions &options)
{
    return measured(pickTallestWall(scene, set, options));
}

TallestWall measureTallestObjectWallWith(Scene *scene, const std::vector<std::string> &names,
                                         const WallCollectOptions &options)
{
    return measured(pickTallestObjectWall(scene, names, options));
}

// Sets only the minimum hole diameter and leaves the other options at their defaults; callers that
// need more control use measureTallestWallWith.
TallestWall measureTallestWall(Scene *scene, const features::FaceIdSet &set, double minHoleDiameter)
{
    WallCollectOptions options;
    options.minHoleDiameter = minHoleDiameter;
    return measureTallestWallWith(scene, set, options);
}

TallestWall measureTallestObjectWall(Scene *scene, const std::vector<std::string> &names,
                                     double minHoleDiameter)
{
    WallCollectOptions options;
    options.minHoleDiameter = minHoleDiameter;
    return measureTallestObjectWallWith(scene, names, options);
}
