/*
 * Decides which holes and thread walls of a model mesh can be picked and which resemble a
 * reference one. The queries first bring the mesh's user-coordinate records up to date, then have
 * the hole shading written into those same records, and only then test them for shaded hole
 * groups. The grouping and likeness rules come from the features library; the code here supplies
 * the mesh, the scene's feature cache and the order of the steps.
 */
#include "ThreadWalls.h"

#include "ModelFaceRecords.h"
#include "Scene.h"
#include "TopShadingCache.h"

#include "internal/FeatureRecords.h"

#include "../primitives/Mesh.h"

#include <geometry/features/FaceChoice.h>

#include <algorithm>

namespace {

using featurerecords::isModelMesh;

void sortUnique(std::vector<std::int32_t> &ids)
{
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

// Uses mode 1, the slot for holes, with both angles at 1 degree. The result lands in
// mesh->ucsFaceRecords, so isHoleGroupShaded may be asked only after this has returned true.
bool shadeForHoles(Mesh *mesh, Scene *scene, const char *tag)
{
    return updateTopShading(mesh, scene, 1.0, 1.0, 1, tag, true);
}

// A wall that does not come from a hole is accepted without any shading. For a hole wall the group
// number is checked first, so an invalid group costs no computation.
bool acceptsHoleWall(Mesh *mesh, Scene *scene, const ThreadWallGroup &wall)
{
    if (!wall.fromHole)
        return true;
    return wall.holeGroup >= 1 && shadeForHoles(mesh, scene, topshading::kTagThreadWall) &&
           !isHoleGroupShaded(mesh->ucsFaceRecords, wall.holeGroup);
}

} // namespace

std::vector<ThreadWallGroup> buildThreadWallGroups(Mesh *mesh, Scene *scene)
{
    if (!isModelMesh(mesh) || !updateMeshUcsFaces(mesh, scene))
        return {};
    return features::threadWallGroups(mesh->ucsFaceRecords, mesh->faceRecords,
                                      mesh->faceAdjacency);
}

bool isHoleGroupExcluded(const Scene *scene, const std::string &meshId, std::int32_t holeGroup)
{
    return features::isHoleGroupExcluded(featurerecords::featureCacheOf(scene), meshId, holeGroup);
}

// The conditions run from cheap to costly, and each later one relies on the earlier: the record
// lookup needs current user records, and the last test needs the shading. A face that is not part
// of a numbered hole group is refused.
bool isSelectableThreadHole(Mesh *mesh, Scene *scene, std::int32_t faceId)
{
    if (!isModelMesh(mesh) || faceId <= 0 || !updateMeshUcsFaces(mesh, scene) ||
        !shadeForHoles(mesh, scene, topshading::kTagThreadHoleSelectable))
        return false;
    const FaceRecord *r = findFaceRecord(mesh->ucsFaceRecords, faceId);
    return r && r->isHoleFace && r->holeGroup > 0 &&
           !isHoleGroupExcluded(scene, mesh->id, r->holeGroup) &&
           !isHoleGroupShaded(mesh->ucsFaceRecords, r->holeGroup);
}

bool isSelectableThreadWall(Mesh *mesh, Scene *scene, std::int32_t faceId)
{
    // Filled by findThreadWallGroup with the group that holds the face; it is read only when that
    // call succeeds.
    ThreadWallGroup wall;
    if (!findThreadWallGroup(buildThreadWallGroups(mesh, scene), faceId, wall) ||
        wall.faces.empty())
        return false;
    return acceptsHoleWall(mesh, scene, wall);
}

std::vector<std::int32_t> findSimilarThreadHoleFaces(Mesh *mesh, Scene *scene,
                                                     const FaceRecord &reference, bool sameMesh,
                                                     bool skipExcluded)
{
    std::vector<std::int32_t> ids;
    if (!isModelMesh(mesh) || !mesh->isVisible() || !updateMeshUcsFaces(mesh, scene) ||
        !shadeForHoles(mesh, scene, topshading::kTagThreadHole))
        return ids;
    return features::similarHoleFaces(mesh->ucsFaceRecords, mesh->id, reference, sameMesh,
                                      skipExcluded, featurerecords::featureCacheOf(scene));
}

std::vector<std::int32_t> findSimilarThreadWallFaces(Mesh *mesh, Scene *scene,
                                                     const ThreadWallGroup &reference,
                                                     std::int32_t pickedFaceId, bool sameMesh)
{
    std::vector<std::int32_t> ids;
    if (!isModelMesh(mesh) || !mesh->isVisible())
        return ids;
    const features::FeatureCache &choice = featurerecords::featureCacheOf(scene);
    // The shading is the mesh's, not the wall's: settled once for all its hole walls.
    int shaded = -1;
    const auto acceptsWall = [&](const ThreadWallGroup &wall) {
        if (!wall.fromHole)
            return true;
        if (wall.holeGroup < 1)
            return false;
        // Three states: -1 not asked yet, 0 failed, 1 usable. The shading is requested at the
        // first hole wall that has a valid group, so a mesh without one never pays for it, and a
        // failure is not tried again for the next wall.
        if (shaded < 0)
            shaded = shadeForHoles(mesh, scene, topshading::kTagThreadWall) ? 1 : 0;
        return shaded == 1 && !isHoleGroupShaded(mesh->ucsFaceRecords, wall.holeGroup);
    };
    for (const ThreadWallGroup &wall : buildThreadWallGroups(mesh, scene)) {
        if (wall.faces.empty() || !acceptsWall(wall) ||
            !features::isSimilarThreadWall(wall, reference, pickedFaceId, sameMesh, choice))
            continue;
        ids.insert(ids.end(), wall.faces.begin(), wall.faces.end());
    }
    // The faces arrive wall by wall, so walls {4, 9} and {2, 9} give 4, 9, 2, 9 and leave here as
    // 2, 4, 9.
    sortUnique(ids);
    return ids;
}

const features::FeatureCache &featurerecords::featureCacheOf(const Scene *scene)
{
    // Shared default for callers without a scene. Being static, it can be returned by reference
    // and outlives the call.
    static const features::FeatureCache off;
    return scene ? scene->featureCache : off;
}

bool featurerecords::ensureRecordsOf(Mesh *mesh, Scene *scene)
{
    if (!isModelMesh(mesh))
        return false;
    // Either list is enough to count as having records; ensureFaceRecords runs only when both are
    // empty.
    if (!mesh->faceRecords.empty() || !mesh->ucsFaceRecords.empty())
        return true;
    return ensureFaceRecords(mesh, scene);
}
