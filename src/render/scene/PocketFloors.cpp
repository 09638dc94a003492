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
using featurerecords::storedFaceId;

struct FiniteBox
{
    bool valid = false;
    glm::dvec3 min{0.0}, max{0.0};

    void add(const glm::vec3 &p)
    {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return;
        const glm::dvec3 d(p);
        min = valid ? glm::min(min, d) : d;
        max = valid ? glm::max(max, d) : d;
        valid = true;
    }
};

bool isHorizontalPlaneAt(const FaceRecord &r, double angle)
{
    return r.surfaceKind == SurfaceKind::Plane && Face::isInclinedBy(r, angle) == Face::HORIZ;
}

bool isInclinedPlane(const FaceRecord &r)
{
    return r.faceId >= 1 && r.surfaceKind == SurfaceKind::Plane &&
           Face::isInclinedBy(r, matchSettings().verticalAngle) == Face::OBLIQ;
}

void removeIds(std::vector<std::int32_t> &ids, const std::set<std::int32_t> &drop)
{
    ids.erase(
        std::remove_if(ids.begin(), ids.end(), [&](std::int32_t id) { return drop.count(id) > 0; }),
        ids.end());
}

} // namespace

bool isCurvedNonVertical(const FaceRecord &face)
{
    return face.faceId > 0 && face.surfaceKind != SurfaceKind::Plane &&
           face.surfaceKind != SurfaceKind::Unset &&
           features::featureOrientation(face, matchSettings().verticalAngle) == Face::OBLIQ;
}

bool isHorizontalPlane(const FaceRecord &face)
{
    return face.faceId >= 1 && isHorizontalPlaneAt(face, matchSettings().verticalAngle);
}

bool floorWalls(const Mesh *mesh, const std::vector<std::int32_t> &floorIds, double z,
                std::vector<std::int32_t> &walls, double &topZ)
{
    topZ = z;
    walls.clear();
    if (!mesh || floorIds.empty() || mesh->faceAdjacency.empty() || !std::isfinite(z))
        return false;
    std::set<std::int32_t> floor;
    for (std::int32_t id : floorIds)
        if (id > 0)
            floor.insert(id);
    if (floor.empty())
        return false;
    std::set<std::int32_t> around;
    for (std::int32_t id : floor) {
        if (static_cast<std::size_t>(id) > mesh->faceAdjacency.size())
            return false;
        for (std::int32_t n : mesh->faceAdjacency[static_cast<std::size_t>(id) - 1]) {
            if (n <= 0)
                return false;
            if (!floor.count(n))
                around.insert(n);
        }
    }
    if (around.empty())
        return false;
    const double v = matchSettings().verticalAngle;
    double top = z;
    for (std::int32_t id : around) {
        const FaceRecord *r = findFaceRecord(mesh->ucsFaceRecords, id);
        if (!r ||
            (r->surfaceKind == SurfaceKind::Cone &&
             std::fabs(r->semiAngle) / featurerecords::kDegree >= v) ||
            Face::isInclinedBy(*r, v) != Face::VERT || !std::isfinite(r->zMin) ||
            !std::isfinite(r->zMax) || r->zMin > r->zMax || std::fabs(r->zMin - z) > 0.15 ||
            !(r->zMax > z + 0.01))
            return false;
        top = std::max(top, r->zMax);
    }
    if (!std::isfinite(top) || !(top > z + 0.01))
        return false;
    walls.assign(around.begin(), around.end());
    topZ = top;
    return true;
}

std::vector<PocketFloor> pocketFloors(Mesh *mesh, Scene *scene,
                                      const std::vector<std::int32_t> &faceIds, bool upwardOnly)
{
    std::vector<PocketFloor> floors;
    if (!isModelMesh(mesh) || !mesh->geometry || faceIds.empty() || mesh->faceAdjacency.empty() ||
        !updateMeshUcsFaces(mesh, scene))
        return floors;
    const features::FaceMatchSettings &settings = matchSettings();
    std::vector<std::int32_t> ids;
    for (std::int32_t id : faceIds) {
        const FaceRecord *r = id > 0 ? findFaceRecord(mesh->ucsFaceRecords, id) : nullptr;
        if (r && isHorizontalPlaneAt(*r, settings.verticalAngle) &&
            (!upwardOnly || isUpwardFlatFace(*r, settings)))
            ids.push_back(id);
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    if (ids.empty())
        return floors;
    const std::vector<features::FaceIds> groups =
        features::featureGroups(mesh->ucsFaceRecords, mesh->faceAdjacency, ids, settings);
    if (groups.empty())
        return floors;
    const auto &indices = mesh->geometry->indices.values;
    const auto &positions = mesh->geometry->position.values;
    const auto &stored = mesh->geometry->face_id.values;
    if (positions.empty() || stored.empty())
        return floors;
    const glm::mat4 m = currentUcsTransform(mesh, scene).modelToUcs;
    std::unordered_map<std::int32_t, std::size_t> groupOf;
    for (std::size_t g = 0; g < groups.size(); ++g)
        for (std::int32_t id : groups[g])
            groupOf[id] = g;
    std::vector<FiniteBox> boxes(groups.size());
    const std::size_t count = std::min(positions.size(), stored.size());
    // A mesh without an index list takes its vertices in threes.
    const std::size_t corners = indices.empty() ? positions.size() : indices.size();
    auto corner = [&](std::size_t k) { return indices.empty() ? k : std::size_t(indices[k]); };
    for (std::size_t k = 0; k + 2 < corners; k += 3) {
        const std::size_t a = corner(k), b = corner(k + 1), c = corner(k + 2);
        if (a >= count || b >= count || c >= count)
            continue;
        const std::int32_t fa = storedFaceId(stored[a]);
        const auto ga = groupOf.find(fa);
        if (ga == groupOf.end() || storedFaceId(stored[b]) != fa || storedFaceId(stored[c]) != fa)
            continue;
        for (std::size_t v : {a, b, c})
            boxes[ga->second].add(glm::vec3(m * glm::vec4(positions[v], 1.0f)));
    }
    for (std::size_t g = 0; g < groups.size(); ++g) {
        const FiniteBox &box = boxes[g];
        if (!box.valid)
            continue;
        PocketFloor f;
        f.floorZ = (box.min.z + box.max.z) / 2;
        if (!floorWalls(mesh, groups[g], f.floorZ, f.wallFaceIds, f.topZ))
            continue;
        f.width = std::min(box.max.y - box.min.y, box.max.x - box.min.x);
        f.depth = f.topZ - f.floorZ;
        if (!std::isfinite(f.width) || !std::isfinite(f.depth) || !(f.depth > 0.01))
            continue;
        f.meshName = mesh->id;
        f.faceIds = groups[g];
        f.firstFaceId = groups[g].front();
        f.minX = box.min.x;
        f.maxX = box.max.x;
        f.minY = box.min.y;
        f.maxY = box.max.y;
        std::int32_t group = -1;
        bool hole = !f.wallFaceIds.empty();
        for (std::int32_t w : f.wallFaceIds) {
            const FaceRecord *r = findFaceRecord(mesh->ucsFaceRecords, w);
            if (!r || !r->isHoleFace || !r->hasFlatBottom || r->holeGroup <= 0 ||
                (group > 0 && r->holeGroup != group)) {
                hole = false;
                break;
            }
            group = r->holeGroup;
        }
        f.isHoleBottom = hole;
        f.holeGroup = hole ? group : -1;
        floors.push_back(std::move(f));
    }
    std::sort(floors.begin(), floors.end(), [](const PocketFloor &a, const PocketFloor &b) {
        return a.firstFaceId < b.firstFaceId;
    });
    return floors;
}

bool isSmallHoleBottom(const Mesh *mesh, const FaceRecord &face, double limit)
{
    if (!mesh || mesh->faceAdjacency.empty() || !(limit > 0.01) || face.faceId <= 0 ||
        static_cast<std::size_t>(face.faceId) > mesh->faceAdjacency.size())
        return false;
    const double h = features::midHeight(face);
    for (std::int32_t n : mesh->faceAdjacency[static_cast<std::size_t>(face.faceId) - 1]) {
        const FaceRecord *s = findFaceRecord(mesh->ucsFaceRecords, n);
        if (!s || !s->isHoleFace || !std::isfinite(s->axialMin) || !std::isfinite(s->axialMax) ||
            s->axialMin > s->axialMax || !std::isfinite(h) || !(s->axialMax - s->axialMin > 0.01) ||
            std::fabs(h - s->axialMin) > 0.15)
            continue;
        const double r = s->holeRadius > 0.01 ? s->holeRadius : s->radius;
        if (!std::isfinite(r) || !(r > 0.01))
            continue;
        // Radii are kept in model units; a scaled model's hole is as wide as it is in the
        // user frame, which the heights above are measured in.
        double d = 2 * r;
        const FaceRecord *model = findFaceRecord(mesh->faceRecords, n);
        double projected = 0.0;
        if (model && mesh->ucsFacesValid &&
            features::projectedHoleDiameter(mesh->ucsMatrix, *model, r, projected))
            d = projected;
        if (std::isfinite(d) && d > 0.01 && d < limit)
            return true;
    }
    return false;
}

void dropShadedFaces(Mesh *mesh, Scene *scene, std::vector<std::int32_t> &ids)
{
    const features::FaceMatchSettings &settings = matchSettings();
    if (!isModelMesh(mesh) || ids.empty() || !settings.useTopShading)
        return;
    if (!updateTopShading(mesh, scene, settings.verticalAngle, settings.verticalAngle, 0,
                          topshading::kTagBatch, true))
        return;
    const std::vector<const FaceRecord *> table = buildFaceIndexById(mesh, mesh->ucsFaceRecords, 0);
    ids.erase(std::remove_if(ids.begin(), ids.end(),
                             [&](std::int32_t id) {
                                 const FaceRecord *r =
                                     id > 0 && static_cast<std::size_t>(id) < table.size()
                                         ? table[id]
                                         : nullptr;
                                 return r && isTopShadingBlocked(mesh, r, table, settings, true);
                             }),
              ids.end());
}

features::FaceIdSet selectFacesByKind(Scene *scene, const std::vector<Mesh *> &meshes,
                                      FaceKindFilter kind, bool applyShading)
{
    features::FaceIdSet result;
    constexpr double kLimit = 3.2; // the default smallest hole of wall collection
    std::vector<Mesh *> stack;
    for (Mesh *m : meshes)
        if (m)
            stack.push_back(m);
    std::set<const Mesh *> met;
    while (!stack.empty()) {
        Mesh *mesh = stack.back();
        stack.pop_back();
        if (!met.insert(mesh).second)
            continue;
        for (Mesh *child : mesh->children)
            if (child)
                stack.push_back(child);
        if (!isModelMesh(mesh) || !mesh->isVisible() ||
            !featurerecords::ensureRecordsOf(mesh, scene) || !updateMeshUcsFaces(mesh, scene))
            continue;
        std::vector<std::int32_t> ids;
        for (const FaceRecord &r : mesh->ucsFaceRecords) {
            bool take = false;
            switch (kind) {
            case FaceKindFilter::CurvedNonVertical:
                take = isCurvedNonVertical(r);
                break;
            case FaceKindFilter::InclinedPlanes:
                take = isInclinedPlane(r);
                break;
            case FaceKindFilter::HorizontalPlanes:
                take = isHorizontalPlane(r);
                break;
            case FaceKindFilter::NonVertical:
                take = isCurvedNonVertical(r) || isInclinedPlane(r) || isHorizontalPlane(r);
                break;
            }
            if (take)
                ids.push_back(r.faceId);
        }
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        if (kind == FaceKindFilter::HorizontalPlanes || kind == FaceKindFilter::NonVertical) {
            std::set<std::int32_t> tiny;
            for (const PocketFloor &f : pocketFloors(mesh, scene, ids, false))
                if (f.width + 0.001 < kLimit)
                    tiny.insert(f.faceIds.begin(), f.faceIds.end());
            removeIds(ids, tiny);
            if (!ids.empty() && updateMeshUcsFaces(mesh, scene)) {
                std::set<std::int32_t> bottoms;
                for (std::int32_t id : ids) {
                    const FaceRecord *r = findFaceRecord(mesh->ucsFaceRecords, id);
                    if (r && isHorizontalPlane(*r) && isSmallHoleBottom(mesh, *r, kLimit))
                        bottoms.insert(id);
                }
                removeIds(ids, bottoms);
            }
        }
        if (applyShading)
            dropShadedFaces(mesh, scene, ids);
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
    std::set<std::string> seen;
    for (const std::string &name : names) {
        if (name.empty() || !seen.insert(name).second)
            continue;
        if (Mesh *m = scene->findMeshRecursive(name))
            meshes.push_back(m);
    }
    return selectFacesByKind(scene, meshes, kind, applyShading);
}
