#include "FeatureSummary.h"

#include "ModelFaceRecords.h"
#include "Scene.h"
#include "Sigs.h"

#include "internal/FeatureRecords.h"

#include "../primitives/Geometry.h"
#include "../primitives/Mesh.h"

#include <geometry/features/FaceSets.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <set>
#include <unordered_map>

namespace {

using featurerecords::isModelMesh;

} // namespace

std::vector<std::int32_t> holeGroupFaceIds(const Mesh *mesh, std::int32_t group)
{
    if (!mesh || group <= 0)
        return {};
    return featurerecords::holeGroupFaceIds(*mesh, group);
}

FeatureSummary buildFeatureSummary(Scene *scene, const std::vector<std::string> &names)
{
    FeatureSummary summary;
    if (!scene || names.empty())
        return {};
    std::set<std::string> seen;
    for (const std::string &name : names) {
        if (name.empty() || !seen.insert(name).second)
            continue;
        Mesh *mesh = scene->findMeshRecursive(name);
        if (!mesh)
            return {};
        if (mesh->kind == MeshKind::IgnoresStates)
            continue;
        std::vector<Mesh *> models;
        if (isModelMesh(mesh) && mesh->geometry && mesh->geometry->face_id.enabled)
            models.push_back(mesh);
        else
            for (Mesh *child : mesh->children)
                collectModelMeshes(child, models);
        if (models.empty())
            return {};
        SummaryObject object;
        object.objectName = name;
        for (Mesh *m : models) {
            const std::size_t lists = m->faceAdjacency.size();
            if (m->id.empty() || lists == 0 ||
                lists < static_cast<std::size_t>(std::max(m->faceCount, 0)))
                return {};
            std::vector<std::int32_t> ids(lists);
            std::iota(ids.begin(), ids.end(), 1);
            const std::vector<features::FaceIds> groups =
                features::connectedGroups(m->faceAdjacency, ids);
            if (groups.empty())
                return {};
            for (const features::FaceIds &g : groups) {
                if (g.empty())
                    return {};
                object.shells.push_back(SummaryShell{m->id, g.front(), g});
            }
        }
        summary.shellCount += static_cast<std::int32_t>(object.shells.size());
        summary.hasMultiShell = summary.hasMultiShell || object.shells.size() >= 2;
        summary.objects.push_back(std::move(object));
    }
    summary.valid = !summary.objects.empty();
    return summary;
}

std::vector<RecognisedHoleOutline> recognizedFeatureList(Scene *scene,
                                                         const features::FaceIdSet &set)
{
    std::vector<RecognisedHoleOutline> outlines;
    if (!scene)
        return outlines;
    for (const auto &[key, ids] : set) {
        Mesh *mesh = scene->findMeshRecursive(key);
        if (!isModelMesh(mesh) || !mesh->geometry || !updateMeshUcsFaces(mesh, scene))
            continue;
        const auto &positions = mesh->geometry->position.values;
        const auto &faceIds = mesh->geometry->face_id.values;
        const auto &indices = mesh->geometry->indices.values;
        if (positions.empty() || faceIds.empty())
            continue;
        const glm::mat4 toUcs = currentUcsTransform(mesh, scene).modelToUcs;
        // The hole groups in the order the chosen faces reach them, each with its bottom.
        struct Hole
        {
            std::int32_t group = -1;
            bool hasFlatBottom = false;
            double bottom = INFINITY;
            std::map<std::pair<long long, long long>, OutlinePoint> points;
        };
        std::vector<Hole> holes;
        std::set<std::int32_t> done;
        std::unordered_map<std::int32_t, std::size_t> holeOfFace;
        for (std::int32_t id : ids) {
            const FaceRecord *r = id > 0 ? findFaceRecord(mesh->ucsFaceRecords, id) : nullptr;
            if (!r || !r->isHoleFace || r->holeGroup <= 0 || !done.insert(r->holeGroup).second)
                continue;
            const std::vector<std::int32_t> group = holeGroupFaceIds(mesh, r->holeGroup);
            Hole hole;
            hole.group = r->holeGroup;
            hole.hasFlatBottom = r->hasFlatBottom;
            for (std::int32_t f : group)
                if (const FaceRecord *g = findFaceRecord(mesh->ucsFaceRecords, f))
                    hole.bottom = std::min(hole.bottom, g->axialMin);
            if (group.empty() || !std::isfinite(hole.bottom))
                continue;
            for (std::int32_t f : group)
                holeOfFace.emplace(f, holes.size());
            holes.push_back(std::move(hole));
        }
        if (holes.empty())
            continue;
        // One pass over the corners for all the holes: each hole's points at its bottom.
        const std::size_t count = std::min(positions.size(), faceIds.size());
        // A mesh without an index list takes its vertices in order.
        const std::size_t corners = indices.empty() ? positions.size() : indices.size();
        for (std::size_t k = 0; k < corners; ++k) {
            const std::size_t index = indices.empty() ? k : std::size_t(indices[k]);
            if (index >= count)
                continue;
            const auto at = holeOfFace.find(featurerecords::storedFaceId(faceIds[index]));
            if (at == holeOfFace.end())
                continue;
            Hole &hole = holes[at->second];
            const glm::vec4 p = toUcs * glm::vec4(positions[index], 1.0f);
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z) ||
                std::fabs(p.z - hole.bottom) > 0.01)
                continue;
            hole.points[{std::llround(p.x / 0.0001), std::llround(p.y / 0.0001)}] =
                OutlinePoint{p.x, p.y, static_cast<float>(hole.bottom)};
        }
        for (const Hole &hole : holes) {
            if (hole.points.size() < 3)
                continue;
            RecognisedHoleOutline outline;
            outline.meshName = key;
            outline.holeGroup = hole.group;
            outline.hasFlatBottom = hole.hasFlatBottom;
            outline.bottomZ = hole.bottom;
            double cx = 0, cy = 0;
            for (const auto &[k, p] : hole.points) {
                outline.points.push_back(p);
                cx += p.x;
                cy += p.y;
            }
            cx /= static_cast<double>(hole.points.size());
            cy /= static_cast<double>(hole.points.size());
            std::stable_sort(outline.points.begin(), outline.points.end(),
                             [&](const OutlinePoint &a, const OutlinePoint &b) {
                                 return std::atan2(a.y - cy, a.x - cx) <
                                        std::atan2(b.y - cy, b.x - cx);
                             });
            double area = 0.0;
            const std::size_t n = outline.points.size();
            for (std::size_t i = 0; i < n; ++i) {
                const OutlinePoint &a = outline.points[i];
                const OutlinePoint &b = outline.points[(i + 1) % n];
                area += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
            }
            if (std::fabs(area) / 2 > 1e-8)
                outlines.push_back(std::move(outline));
        }
    }
    return outlines;
}

std::int32_t applyToScene(Scene *scene, const features::FaceIdSet &set)
{
    if (!scene || set.empty())
        return 0;
    std::vector<Mesh *> meshes;
    std::int32_t count = 0;
    for (const auto &[key, ids] : set) {
        Mesh *mesh = scene->findMeshRecursive(key);
        if (!isModelMesh(mesh) || !mesh->isVisible())
            continue;
        mesh->selectedFaces.clear();
        for (std::int32_t id : ids)
            if (id > 0 && std::find(mesh->selectedFaces.begin(), mesh->selectedFaces.end(), id) ==
                              mesh->selectedFaces.end())
                mesh->selectedFaces.push_back(id);
        // The highlighted set follows, or the view would hover the chosen faces as unchosen.
        mesh->secondFaces = mesh->selectedFaces;
        if (mesh->selectedFaces.empty()) {
            mesh->pickedFace = -1;
            mesh->secondFace = -1;
            continue;
        }
        mesh->pickedFace = mesh->selectedFaces.back();
        mesh->secondFace = mesh->pickedFace;
        meshes.push_back(mesh);
        count += static_cast<std::int32_t>(mesh->selectedFaces.size());
    }
    if (count == 0)
        return 0;
    features::FeatureCache &state = features::FeatureCache::instance();
    if (state.mode != features::FaceSelectionMode::Off)
        state.markSelectionChanged();
    scene->selectMeshes(meshes, true);
    Sigs::instance()->selectMeshes(scene->selection);
    return count;
}
