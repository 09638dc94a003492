#include "HoleSizes.h"

#include "ModelFaceRecords.h"
#include "Scene.h"

#include "internal/FeatureRecords.h"

#include "../primitives/Mesh.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace {

using featurerecords::groupedHoleFace;

// The set's model mesh of key, with current user-coordinate records; null otherwise.
Mesh *holeModel(Scene *scene, const std::string &key)
{
    Mesh *mesh = scene->findMeshRecursive(key);
    if (!mesh || mesh->kind != MeshKind::FaceSelectable || !updateMeshUcsFaces(mesh, scene))
        return nullptr;
    return mesh;
}

bool sameKey(const features::HoleGroupKey &a, const features::HoleGroupKey &b)
{
    return a.meshName == b.meshName && a.holeGroup == b.holeGroup;
}

void sortKeys(std::vector<features::HoleGroupKey> &keys)
{
    std::sort(keys.begin(), keys.end(), features::compareNameKey);
    keys.erase(std::unique(keys.begin(), keys.end(), sameKey), keys.end());
}

} // namespace

std::vector<HoleSize> holeSizeList(Scene *scene, const features::FaceIdSet &set)
{
    std::vector<HoleSize> sizes;
    if (!scene || set.empty())
        return sizes;
    for (const auto &[key, ids] : set) {
        Mesh *mesh = holeModel(scene, key);
        if (!mesh)
            continue;
        std::set<std::int32_t> seenGroups;
        for (std::int32_t id : ids) {
            const FaceRecord *r = id > 0 ? findFaceRecord(mesh->ucsFaceRecords, id) : nullptr;
            if (!r || !r->isHoleFace)
                continue;
            if (r->holeGroup > 0 && !seenGroups.insert(r->holeGroup).second)
                continue;
            const double radius = r->holeRadius > 0.01 ? r->holeRadius : r->radius;
            const FaceRecord *m = findFaceRecord(mesh->faceRecords, id);
            double d = 0.0;
            if (!m || !features::projectedHoleDiameter(mesh->ucsMatrix, *m, radius, d))
                continue;
            double depth = r->height;
            if (r->holeDepth > 0.01)
                depth = r->holeDepth;
            else if (r->height <= 0.01 && r->axialMin <= r->axialMax)
                depth = r->axialMax - r->axialMin;
            if (!std::isfinite(d) || !std::isfinite(depth) || d <= 0.01 || depth <= 0.01)
                continue;
            const bool blind = r->hasFlatBottom;
            const auto same = std::find_if(sizes.begin(), sizes.end(), [&](const HoleSize &s) {
                return std::fabs(s.diameter - d) <= 1e-4 && std::fabs(s.depth - depth) <= 1e-4 &&
                       s.isBlind == blind;
            });
            if (same != sizes.end())
                ++same->count;
            else
                sizes.push_back(HoleSize{d, depth, blind, 1});
        }
    }
    std::sort(sizes.begin(), sizes.end(), [](const HoleSize &a, const HoleSize &b) {
        if (a.diameter != b.diameter)
            return a.diameter < b.diameter;
        if (a.depth != b.depth)
            return a.depth < b.depth;
        return a.isBlind && !b.isBlind;
    });
    return sizes;
}

std::vector<features::HoleGroupKey> holeGroupKeys(Scene *scene, const features::FaceIdSet &set)
{
    std::vector<features::HoleGroupKey> keys;
    if (!scene || set.empty())
        return keys;
    for (const auto &[key, ids] : set) {
        Mesh *mesh = key.empty() ? nullptr : holeModel(scene, key);
        if (!mesh)
            continue;
        for (std::int32_t id : ids)
            if (const FaceRecord *r = groupedHoleFace(*mesh, id))
                keys.push_back(features::HoleGroupKey{key, r->holeGroup});
    }
    sortKeys(keys);
    return keys;
}

features::FaceIdSet withoutHoleGroups(Scene *scene, const features::FaceIdSet &set,
                                      const std::vector<features::HoleGroupKey> &keys)
{
    if (!scene || set.empty() || keys.empty())
        return set;
    std::vector<features::HoleGroupKey> sorted = keys;
    sortKeys(sorted);
    features::FaceIdSet result;
    for (const auto &[key, ids] : set) {
        Mesh *mesh = holeModel(scene, key);
        if (!mesh) {
            result.emplace(key, ids);
            continue;
        }
        std::vector<std::int32_t> kept;
        for (std::int32_t id : ids) {
            const FaceRecord *r = groupedHoleFace(*mesh, id);
            if (r && std::binary_search(sorted.begin(), sorted.end(),
                                        features::HoleGroupKey{key, r->holeGroup},
                                        features::compareNameKey))
                continue;
            kept.push_back(id);
        }
        std::sort(kept.begin(), kept.end());
        kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
        if (!kept.empty())
            result.emplace(key, std::move(kept));
    }
    return result;
}
