#include "internal/BatchVisitors.h"

#include "ModelFaceRecords.h"
#include "TopShadingCache.h"

#include "internal/FeatureRecords.h"

#include "../primitives/Geometry.h"
#include "../primitives/Mesh.h"

#include <geometry/features/FaceSets.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <set>

namespace {

using featurerecords::isModelMesh;
using featurerecords::matchSettings;
using featurerecords::storedFaceId;

// A model mesh not met before, visible, with records and a current user copy.
bool startVisit(Mesh *mesh, Scene *scene, batchvisit::HandledMeshes &handled)
{
    if (!mesh || !handled.insert(mesh).second || !isModelMesh(mesh) || !mesh->isVisible())
        return false;
    return featurerecords::ensureRecordsOf(mesh, scene) && updateMeshUcsFaces(mesh, scene);
}

struct HoleEntry
{
    std::int32_t group = -1;
    double diameter = 0.0;
    std::vector<std::int32_t> ids;
};

// The mesh's hole groups at least 0.1 wide (and at most maxDiameter), with all their ids.
std::vector<HoleEntry> holeEntries(const Mesh *mesh, double maxDiameter,
                                   std::vector<std::int32_t> &allIds)
{
    std::vector<HoleEntry> entries;
    std::set<std::int32_t> seen;
    for (const FaceRecord &r : mesh->ucsFaceRecords) {
        if (!r.isHoleFace || r.holeGroup <= 0 || !seen.insert(r.holeGroup).second)
            continue;
        HoleEntry e;
        e.group = r.holeGroup;
        bool flat = false;
        if (!collectHoleGroupFaces(mesh, r.holeGroup, e.ids, &e.diameter, &flat, 0.1, false) ||
            e.diameter > maxDiameter)
            continue;
        allIds.insert(allIds.end(), e.ids.begin(), e.ids.end());
        entries.push_back(std::move(e));
    }
    return entries;
}

// Whether the hole is wholly seen from the top: by the cached shading of the mesh, or by
// the flags of its faces.
bool holeUnshaded(const Mesh *mesh, const HoleEntry &e, bool cached,
                  const std::vector<std::uint8_t> &flags)
{
    if (cached) {
        int faces = 0;
        for (const FaceRecord &r : mesh->ucsFaceRecords)
            if (r.holeGroup == e.group) {
                if (r.topShaded)
                    return false;
                ++faces;
            }
        return faces > 0;
    }
    for (std::int32_t id : e.ids)
        if (id < 1 || static_cast<std::size_t>(id) > flags.size() ||
            flags[static_cast<std::size_t>(id) - 1])
            return false;
    return true;
}

// Whether the first entry `wanted` takes that is seen from the top exists. The cache is asked
// without computing first; only the candidate holes' faces are shaded when it has nothing.
bool anyUnshadedHole(Mesh *mesh, Scene *scene, double maxDiameter, const char *tag,
                     const std::function<bool(const HoleEntry &)> &wanted)
{
    std::vector<std::int32_t> all;
    const std::vector<HoleEntry> entries = holeEntries(mesh, maxDiameter, all);
    if (entries.empty())
        return false;
    const bool cached = updateTopShading(mesh, scene, 1.0, 1.0, 1, tag, false);
    std::vector<std::uint8_t> flags;
    if (!cached && !topShadingForFaces(mesh, scene, all, flags))
        return false;
    for (const HoleEntry &e : entries)
        if (wanted(e) && holeUnshaded(mesh, e, cached, flags))
            return true;
    return false;
}

bool insideVisibleObject(const Mesh *mesh, const Mesh *object)
{
    for (const Mesh *m = mesh; m; m = m->parent) {
        if (!m->isVisible())
            return false;
        if (m == object)
            return true;
    }
    return false;
}

} // namespace

namespace batchvisit {

void SmallHoleVisitor::operator()(Mesh *mesh) const
{
    if (found || !startVisit(mesh, scene, handled))
        return;
    found = anyUnshadedHole(
        mesh, scene, std::numeric_limits<double>::max(),
        topshading::kTagSmallCircularHoleCacheCheck, [&](const HoleEntry &e) {
            const bool small =
                std::isfinite(e.diameter) && e.diameter >= 0 && e.diameter + 0.01 < 3.2;
            return small && !std::binary_search(known.begin(), known.end(),
                                                features::HoleGroupKey{mesh->id, e.group},
                                                features::compareNameKey);
        });
}

void TopViewHoleVisitor::operator()(Mesh *mesh) const
{
    if (found || !startVisit(mesh, scene, handled))
        return;
    ++meshCount;
    found = anyUnshadedHole(mesh, scene, 6.75, topshading::kTagTopViewSelectableHoleCacheCheck,
                            [](const HoleEntry &) { return true; });
}

void PocketFloorVisitor::operator()(Mesh *mesh) const
{
    if (!startVisit(mesh, scene, handled))
        return;
    const features::FaceMatchSettings &s = matchSettings();
    std::vector<std::int32_t> ids;
    for (const FaceRecord &r : mesh->ucsFaceRecords)
        if (isUpwardFlatFace(r, s))
            ids.push_back(r.faceId);
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    if (ids.empty())
        return;
    if (dropShaded)
        dropShadedFaces(mesh, scene, ids);
    for (PocketFloor &f : pocketFloors(mesh, scene, ids, true))
        floors.push_back(std::move(f));
}

void HoleExpansionVisitor::operator()(Mesh *mesh) const
{
    if (!mesh || !handled.insert(mesh).second)
        return;
    const auto entry = input.find(mesh->id);
    if (entry == input.end() || entry->second.empty() || !ensureFeatureTopShading(mesh, scene))
        return;
    std::vector<std::int32_t> groups;
    for (std::int32_t id : entry->second) {
        const FaceRecord *r = featurerecords::groupedHoleFace(*mesh, id);
        if (r && std::find(groups.begin(), groups.end(), r->holeGroup) == groups.end())
            groups.push_back(r->holeGroup);
    }
    std::vector<std::int32_t> ids;
    for (std::int32_t g : groups) {
        std::vector<std::int32_t> faces;
        if (collectHoleGroupFaces(mesh, g, faces, nullptr, nullptr, 0.1, true))
            ids.insert(ids.end(), faces.begin(), faces.end());
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    if (!ids.empty())
        output[mesh->id] = std::move(ids);
}

void HoleRecordVisitor::operator()(Mesh *mesh) const
{
    if (!mesh || !handled.insert(mesh).second || !ensureFeatureTopShading(mesh, scene))
        return;
    const std::vector<FaceRecord> &records = mesh->ucsFaceRecords;
    std::set<std::int32_t> seen;
    for (const FaceRecord &opener : records) {
        const std::int32_t g = opener.holeGroup;
        if (!opener.isHoleFace || g <= 0 || !seen.insert(g).second)
            continue;
        SelectableHoleRecord h;
        if (!collectHoleGroupFaces(mesh, g, h.faceIds, &h.diameter, &h.hasFlatBottom, tolerance,
                                   true))
            continue;
        double bottom = INFINITY, top = -INFINITY;
        for (const FaceRecord &r : records)
            if (r.isHoleFace && r.holeGroup == g && std::isfinite(r.axialMin) &&
                std::isfinite(r.axialMax)) {
                bottom = std::min(bottom, r.axialMin);
                top = std::max(top, r.axialMax);
            }
        if (!std::isfinite(bottom) || !std::isfinite(top) || top < bottom)
            continue;
        h.meshName = mesh->id;
        h.holeGroup = g;
        h.top = top;
        h.bottom = bottom;
        h.depth = top - bottom;
        h.centerX = opener.axisPoint.x;
        h.centerY = opener.axisPoint.y;
        h.centerValid = std::isfinite(h.centerX) && std::isfinite(h.centerY);
        if (h.hasFlatBottom)
            h.bottomFaceIds = features::holeFloorFaces(records, mesh->faceAdjacency, h.faceIds,
                                                       bottom, matchSettings());
        holes.push_back(std::move(h));
    }
}

void ContourWallVisitor::operator()(Mesh *mesh) const
{
    if (!mesh || !handled.insert(mesh).second || !isModelMesh(mesh) ||
        !insideVisibleObject(mesh, object) || !mesh->geometry || !updateMeshUcsFaces(mesh, scene))
        return;
    // Faces by id: whether each is a wall, its box and whether an edge lies on the contour.
    struct Wall
    {
        bool wall = false;
        bool marked = false;
        glm::dvec3 lo{INFINITY}, hi{-INFINITY};
    };
    std::vector<Wall> faces;
    bool anyWall = false;
    for (const FaceRecord &r : mesh->ucsFaceRecords)
        if (r.faceId > 0 && Face::isInclinedBy(r, matchSettings().verticalAngle) == Face::VERT) {
            if (static_cast<std::size_t>(r.faceId) >= faces.size())
                faces.resize(static_cast<std::size_t>(r.faceId) + 1);
            faces[static_cast<std::size_t>(r.faceId)].wall = true;
            anyWall = true;
        }
    const auto &indices = mesh->geometry->indices.values;
    const auto &positions = mesh->geometry->position.values;
    const auto &stored = mesh->geometry->face_id.values;
    if (!anyWall || positions.empty() || stored.empty())
        return;
    const double shortEdge = distance * 0.25;
    // A mesh without an index list takes its vertices in threes.
    const std::size_t corners = indices.empty() ? positions.size() : indices.size();
    auto corner = [&](std::size_t k) {
        return indices.empty() ? k : static_cast<std::size_t>(indices[k]);
    };
    const glm::mat4 m = currentUcsTransform(mesh, scene).modelToUcs;
    const std::size_t count = std::min(positions.size(), stored.size());
    for (std::size_t k = 0; k + 2 < corners; k += 3) {
        glm::dvec3 p[3];
        std::int32_t f[3] = {0, 0, 0};
        for (int c = 0; c < 3; ++c) {
            const std::size_t index = corner(k + static_cast<std::size_t>(c));
            if (index >= count)
                continue;
            const std::int32_t id = storedFaceId(stored[index]);
            if (id <= 0 || static_cast<std::size_t>(id) >= faces.size() ||
                !faces[static_cast<std::size_t>(id)].wall)
                continue;
            p[c] = glm::dvec3(m * glm::vec4(positions[index], 1.0f));
            f[c] = id;
            Wall &w = faces[static_cast<std::size_t>(id)];
            w.lo = glm::min(w.lo, p[c]);
            w.hi = glm::max(w.hi, p[c]);
        }
        for (int c = 0; c < 3; ++c) {
            const int e = (c + 1) % 3;
            if (f[c] == 0 || f[c] != f[e] || faces[static_cast<std::size_t>(f[c])].marked)
                continue;
            if (std::hypot(p[c].x - p[e].x, p[c].y - p[e].y) > shortEdge &&
                squaredDistanceToContour({p[c].x, p[c].y}, contour) <= distanceSquared &&
                squaredDistanceToContour({p[e].x, p[e].y}, contour) <= distanceSquared)
                faces[static_cast<std::size_t>(f[c])].marked = true;
        }
    }
    std::vector<std::int32_t> ids;
    for (std::size_t id = 1; id < faces.size(); ++id) {
        const Wall &w = faces[id];
        if (w.marked && w.hi.z - w.lo.z > 0.01 &&
            std::max(w.hi.x - w.lo.x, w.hi.y - w.lo.y) > shortEdge)
            ids.push_back(static_cast<std::int32_t>(id));
    }
    if (!ids.empty())
        output[mesh->id] = std::move(ids);
}

void WallVisitor::operator()(Mesh *mesh) const
{
    if (!mesh || !handled.insert(mesh).second || !isModelMesh(mesh) || !mesh->isVisible())
        return;
    if (mesh->ucsFaceRecords.empty())
        ensureFaceRecords(mesh, scene);
    if (mesh->ucsFaceRecords.empty() && mesh->faceRecords.empty())
        return;
    for (WallFeature &w : collectWalls(mesh, scene, options, nullptr))
        walls.push_back(SceneWallFeature{mesh, mesh->id, std::move(w)});
}

void VisibleMeshVisitor::operator()(Mesh *mesh) const
{
    if (!mesh || !handled.insert(mesh).second || !isModelMesh(mesh) || !mesh->isVisible() ||
        !updateMeshUcsFaces(mesh, scene))
        return;
    meshes.push_back(mesh);
}

double squaredDistanceToContour(const glm::dvec2 &p, const std::vector<glm::dvec2> &contour)
{
    double best = std::numeric_limits<double>::max();
    for (std::size_t k = 0; k < contour.size(); ++k) {
        const glm::dvec2 a = contour[k];
        const glm::dvec2 b = contour[(k + 1) % contour.size()];
        const glm::dvec2 ab = b - a;
        const double len2 = ab.x * ab.x + ab.y * ab.y;
        double t = 0.0;
        if (len2 > 1e-18)
            t = std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / len2, 0.0, 1.0);
        const glm::dvec2 q = a + ab * t;
        best = std::min(best, (p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y));
    }
    return best;
}

} // namespace batchvisit
