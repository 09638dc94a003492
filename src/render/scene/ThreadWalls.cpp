#include "ThreadWalls.h"

#include "ModelFaceRecords.h"
#include "TopShadingCache.h"

#include "internal/FeatureRecords.h"

#include "../primitives/Mesh.h"

#include <geometry/features/FaceChoice.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

namespace {

using featurerecords::isModelMesh;

void sortUnique(std::vector<std::int32_t> &ids)
{
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

bool shadeForHoles(Mesh *mesh, Scene *scene, const char *tag)
{
    return updateTopShading(mesh, scene, 1.0, 1.0, 1, tag, true);
}

double holeRadiusOf(const FaceRecord &r)
{
    return r.holeRadius > 0.01 ? r.holeRadius : r.radius;
}

double holeDepthOf(const FaceRecord &r)
{
    return r.holeDepth > 0.01 ? r.holeDepth : r.height;
}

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

bool isSimilarHole(const FaceRecord &face, const FaceRecord &reference, bool sameMesh)
{
    const features::FeatureCache &state = features::FeatureCache::instance();
    if (state.matchSameDiameter || state.matchSameDepth) {
        bool result = true;
        if (state.matchSameDiameter)
            result = std::fabs(2 * (holeRadiusOf(face) - holeRadiusOf(reference))) <= 0.1;
        if (!state.matchSameDepth)
            return result;
        return result && std::fabs(holeDepthOf(face) - holeDepthOf(reference)) <= 0.1;
    }
    return state.matchAllSimilar || (sameMesh && face.holeGroup == reference.holeGroup);
}

bool isHoleGroupExcluded(const std::string &meshId, std::int32_t holeGroup)
{
    const auto &excluded = features::FeatureCache::instance().excludedHoles;
    if (meshId.empty() || holeGroup <= 0 || excluded.empty())
        return false;
    return std::binary_search(excluded.begin(), excluded.end(),
                              features::HoleGroupKey{meshId, holeGroup}, features::compareNameKey);
}

bool isSelectableThreadHole(Mesh *mesh, Scene *scene, std::int32_t faceId)
{
    if (!isModelMesh(mesh) || faceId <= 0 || !updateMeshUcsFaces(mesh, scene) ||
        !shadeForHoles(mesh, scene, topshading::kTagThreadHoleSelectable))
        return false;
    const FaceRecord *r = findFaceRecord(mesh->ucsFaceRecords, faceId);
    return r && r->isHoleFace && r->holeGroup > 0 && !isHoleGroupExcluded(mesh->id, r->holeGroup) &&
           !isHoleGroupShaded(mesh->ucsFaceRecords, r->holeGroup);
}

bool isSelectableThreadWall(Mesh *mesh, Scene *scene, std::int32_t faceId)
{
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
    const std::vector<FaceRecord> &records = mesh->ucsFaceRecords;
    std::unordered_set<std::int32_t> seen;
    for (const FaceRecord &r : records) {
        const std::int32_t g = r.holeGroup;
        if (!r.isHoleFace || g <= 0 || !seen.insert(g).second)
            continue;
        if (skipExcluded && isHoleGroupExcluded(mesh->id, g))
            continue;
        if (isHoleGroupShaded(records, g) || !isSimilarHole(r, reference, sameMesh))
            continue;
        for (const FaceRecord &f : records)
            if (f.holeGroup == g && f.faceId > 0)
                ids.push_back(f.faceId);
    }
    sortUnique(ids);
    return ids;
}

std::vector<std::int32_t> findSimilarThreadWallFaces(Mesh *mesh, Scene *scene,
                                                     const ThreadWallGroup &reference,
                                                     std::int32_t pickedFaceId, bool sameMesh)
{
    std::vector<std::int32_t> ids;
    if (!isModelMesh(mesh) || !mesh->isVisible())
        return ids;
    const features::FeatureCache &state = features::FeatureCache::instance();
    for (const ThreadWallGroup &wall : buildThreadWallGroups(mesh, scene)) {
        if (wall.faces.empty() || !acceptsHoleWall(mesh, scene, wall) ||
            wall.fromHole != reference.fromHole)
            continue;
        if (state.matchSameDiameter || state.matchSameDepth) {
            if (state.matchSameDiameter && std::fabs(2 * (wall.radius - reference.radius)) > 0.1)
                continue;
            if (state.matchSameDepth &&
                std::fabs(std::fabs(wall.axialMax - wall.axialMin) -
                          std::fabs(reference.axialMax - reference.axialMin)) > 0.1)
                continue;
        } else if (!state.matchAllSimilar &&
                   !(sameMesh &&
                     std::binary_search(wall.faces.begin(), wall.faces.end(), pickedFaceId))) {
            continue;
        }
        ids.insert(ids.end(), wall.faces.begin(), wall.faces.end());
    }
    sortUnique(ids);
    return ids;
}

bool featurerecords::ensureRecordsOf(Mesh *mesh, Scene *scene)
{
    if (!isModelMesh(mesh))
        return false;
    if (!mesh->faceRecords.empty() || !mesh->ucsFaceRecords.empty())
        return true;
    return ensureFaceRecords(mesh, scene);
}
