/*
 * Finds flat floors enclosed by walls and lists the faces of one kind. pocketFloors reduces the
 * ids to horizontal planes, has featureGroups join them, measures each group's box from the
 * triangles in the user frame and keeps the group only if floorWalls accepts its whole
 * surroundings. facesOfKind selects by orientation and then uses pocketFloors and
 * isSmallHoleBottom to drop floors that are too narrow. Records are looked up by face id, and the
 * neighbours of a face sit at id - 1.
 */
#include "PocketFloors.h"

#include "FaceSets.h"
#include "ShadingRules.h"
#include "UcsFaceRecords.h"

#include <glm/common.hpp>
#include <glm/vec4.hpp>

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>

namespace features {

namespace {

// Bounds grown point by point. Until valid is set, min and max are only placeholder zeros, so a
// reader must test valid first.
struct FiniteBox
{
    bool valid = false;
    glm::dvec3 min{0.0}, max{0.0};

    void add(const glm::vec3 &p)
    {
        // A corner that is not finite is skipped alone, so it cannot spoil the bounds the other
        // corners give.
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            return;
        const glm::dvec3 d(p);
        // The first point replaces the zeros; merging with them would stretch each box to the
        // origin.
        min = valid ? glm::min(min, d) : d;
        max = valid ? glm::max(max, d) : d;
        valid = true;
    }
};

bool isHorizontalPlaneAt(const FaceRecord &r, double angle)
{
    return r.surfaceKind == SurfaceKind::Plane && Face::isInclinedBy(r, angle) == Face::HORIZ;
}

void removeIds(std::vector<std::int32_t> &ids, const std::set<std::int32_t> &drop)
{
    // remove_if keeps the order of what remains, so an ascending list stays ascending.
    ids.erase(
        std::remove_if(ids.begin(), ids.end(), [&](std::int32_t id) { return drop.count(id) > 0; }),
        ids.end());
}

} // namespace

bool isCurvedNonVertical(const FaceRecord &face, const FaceMatchSettings &settings)
{
    // Unset has to be ruled out by name: it is not a plane either, and its record has no fitted
    // surface whose orientation would mean anything.
    return face.faceId > 0 && face.surfaceKind != SurfaceKind::Plane &&
           face.surfaceKind != SurfaceKind::Unset &&
           featureOrientation(face, settings.verticalAngle) == Face::OBLIQ;
}

bool isHorizontalPlane(const FaceRecord &face, const FaceMatchSettings &settings)
{
    return face.faceId >= 1 && isHorizontalPlaneAt(face, settings.verticalAngle);
}

bool isInclinedPlane(const FaceRecord &r, const FaceMatchSettings &settings)
{
    return r.faceId >= 1 && r.surfaceKind == SurfaceKind::Plane &&
           Face::isInclinedBy(r, settings.verticalAngle) == Face::OBLIQ;
}

// Both outputs are reset first, so after a failure walls is empty and topZ equals z. They are
// filled only once all neighbours have passed.
bool floorWalls(const ModelFaces &model, const std::vector<std::int32_t> &floorIds, double z,
                std::vector<std::int32_t> &walls, double &topZ,
                const FaceMatchSettings &settings)
{
    topZ = z;
    walls.clear();
    const std::vector<std::vector<std::int32_t>> &adjacency = model.neighbours();
    if (floorIds.empty() || adjacency.empty() || !std::isfinite(z))
        return false;
    // The set removes repeated ids and lets the loop below tell neighbours inside the floor from
    // those around it; two adjoining floor faces must not count as each other's walls.
    std::set<std::int32_t> floor;
    for (std::int32_t id : floorIds)
        if (id > 0)
            floor.insert(id);
    if (floor.empty())
        return false;
    std::set<std::int32_t> around;
    for (std::int32_t id : floor) {
        // A floor face without a neighbour list leaves the surroundings unknown, so the whole
        // floor is refused instead of being judged on part of its border.
        if (static_cast<std::size_t>(id) > adjacency.size())
            return false;
        for (std::int32_t n : adjacency[static_cast<std::size_t>(id) - 1]) {
            if (n <= 0)
                return false;
            if (!floor.count(n))
                around.insert(n);
        }
    }
    // With no neighbour outside the floor there is nothing that could enclose it.
    if (around.empty())
        return false;
    const double v = settings.verticalAngle;
    double top = z;
    for (std::int32_t id : around) {
        const FaceRecord *r = findFaceRecord(model.ucs(), id);
        // One unsuitable neighbour refuses the floor. With z = 10, a vertical wall from 10.1 to 15
        // passes; one starting at 10.2 is more than 0.15 off, and one ending at 10.005 does not
        // rise by 0.01. A cone whose half angle in degrees reaches the vertical angle is refused
        // before its orientation is asked.
        if (!r ||
            (r->surfaceKind == SurfaceKind::Cone &&
             std::fabs(r->semiAngle) / kDegree >= v) ||
            Face::isInclinedBy(*r, v) != Face::VERT || !std::isfinite(r->zMin) ||
            !std::isfinite(r->zMax) || r->zMin > r->zMax || std::fabs(r->zMin - z) > 0.15 ||
            !(r->zMax > z + 0.01))
            return false;
        top = std::max(top, r->zMax);
    }
    if (!std::isfinite(top) || !(top > z + 0.01))
        return false;
    // The set iterates in ascending order, so the wall ids come out sorted and without repeats.
    walls.assign(around.begin(), around.end());
    topZ = top;
    return true;
}

// modelToUcs serves only to measure the boxes; orientations and wall heights come from the user
// records. Both must describe the same placement, or floorZ will not meet the bottoms of the
// walls.
std::vector<PocketFloor> pocketFloors(const ModelFaces &model, const glm::mat4 &modelToUcs,
                                      const std::vector<std::int32_t> &faceIds, bool upwardOnly,
                                      const FaceMatchSettings &settings)
{
    std::vector<PocketFloor> floors;
    const std::vector<FaceRecord> &ucs = model.ucs();
    if (faceIds.empty() || model.neighbours().empty())
        return floors;
    std::vector<std::int32_t> ids;
    for (std::int32_t id : faceIds) {
        const FaceRecord *r = id > 0 ? findFaceRecord(ucs, id) : nullptr;
        if (r && isHorizontalPlaneAt(*r, settings.verticalAngle) &&
            (!upwardOnly || isUpwardFlatFace(*r, settings)))
            ids.push_back(id);
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    if (ids.empty())
        return floors;
    const std::vector<FaceIds> groups = featureGroups(ucs, model.neighbours(), ids, settings);
    if (groups.empty())
        return floors;
    const auto &indices = model.triangleIndices();
    const auto &positions = model.vertices();
    const auto &stored = model.vertexFaceIds();
    if (positions.empty() || stored.empty())
        return floors;
    const glm::mat4 &m = modelToUcs;
    // Maps each face id to its group, so one pass over the triangles fills all the boxes.
    std::unordered_map<std::int32_t, std::size_t> groupOf;
    for (std::size_t g = 0; g < groups.size(); ++g)
        for (std::int32_t id : groups[g])
            groupOf[id] = g;
    std::vector<FiniteBox> boxes(groups.size());
    // A vertex is usable only with both a position and a face id, so the shorter list sets the
    // bound.
    const std::size_t count = std::min(positions.size(), stored.size());
    // A mesh without an index list takes its vertices in threes.
    const std::size_t corners = indices.empty() ? positions.size() : indices.size();
    auto corner = [&](std::size_t k) { return indices.empty() ? k : std::size_t(indices[k]); };
    // The condition leaves out an incomplete last triangle: 8 corners give triangles at k = 0 and
    // 3, and k = 6 stops because 8 < 8 is false.
    for (std::size_t k = 0; k + 2 < corners; k += 3) {
        const std::size_t a = corner(k), b = corner(k + 1), c = corner(k + 2);
        if (a >= count || b >= count || c >= count)
            continue;
        const std::int32_t fa = storedFaceId(stored[a]);
        const auto ga = groupOf.find(fa);
        // All three corners must carry the same id; a triangle of mixed ids belongs to no single
        // face and would widen a box wrongly.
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
        // The middle between the lowest and highest corner, as planes within the angle tolerance
        // need not be exactly level.
        f.floorZ = (box.min.z + box.max.z) / 2;
        // Writes the walls and the top straight into f; on failure f is dropped with them.
        if (!floorWalls(model, groups[g], f.floorZ, f.wallFaceIds, f.topZ, settings))
            continue;
        // The shorter side of the box along the user X and Y axes: a 40 by 6 floor has width 6.
        f.width = std::min(box.max.y - box.min.y, box.max.x - box.min.x);
        f.depth = f.topZ - f.floorZ;
        if (!std::isfinite(f.width) || !std::isfinite(f.depth) || !(f.depth > 0.01))
            continue;
        f.meshName = model.id;
        f.faceIds = groups[g];
        f.firstFaceId = groups[g].front();
        f.minX = box.min.x;
        f.maxX = box.max.x;
        f.minY = box.min.y;
        f.maxY = box.max.y;
        // -1 means that no wall has named a hole group yet; the first one sets it and the rest
        // must agree.
        std::int32_t group = -1;
        bool hole = !f.wallFaceIds.empty();
        for (std::int32_t w : f.wallFaceIds) {
            const FaceRecord *r = findFaceRecord(ucs, w);
            // The floor is a hole bottom only if its walls are all faces of one flat-bottomed
            // hole. Walls of groups 3 and 3 give group 3; walls of 3 and 4 give no hole.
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

// One fitting hole wall among the neighbours is enough here, whereas floorWalls demands that all
// neighbours fit. Neighbours that do not qualify are passed over.
bool isSmallHoleBottom(const ModelFaces &model, const FaceRecord &face, double limit)
{
    const std::vector<std::vector<std::int32_t>> &adjacency = model.neighbours();
    if (adjacency.empty() || !(limit > 0.01) || face.faceId <= 0 ||
        static_cast<std::size_t>(face.faceId) > adjacency.size())
        return false;
    const double h = midHeight(face);
    for (std::int32_t n : adjacency[static_cast<std::size_t>(face.faceId) - 1]) {
        const FaceRecord *s = findFaceRecord(model.ucs(), n);
        // The face must lie at the lower end of the hole. For a hole from 5 to 20, a face at 5.1
        // is within 0.15 of the bottom, but a face at 20 is 15 away and is not taken for one.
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
        // The projection needs the face's record in model coordinates and a matrix that is still
        // current. Without either, or if the projection fails, the plain 2 * r stays in use.
        const FaceRecord *own = findFaceRecord(model.records(), n);
        double projected = 0.0;
        if (own && model.ucsCurrent && projectedHoleDiameter(model.ucsMatrix, *own, r, projected))
            d = projected;
        if (std::isfinite(d) && d > 0.01 && d < limit)
            return true;
    }
    return false;
}

// Vertical planes match none of the kinds. The result is sorted before the narrow floors are taken
// out, and the removal keeps that order.
std::vector<std::int32_t> facesOfKind(const ModelFaces &model, const glm::mat4 &modelToUcs,
                                      FaceKindFilter kind, const FaceMatchSettings &settings)
{
    constexpr double kLimit = 3.2; // the default smallest hole of wall collection
    std::vector<std::int32_t> ids;
    for (const FaceRecord &r : model.ucs()) {
        bool take = false;
        switch (kind) {
        case FaceKindFilter::CurvedNonVertical:
            take = isCurvedNonVertical(r, settings);
            break;
        case FaceKindFilter::InclinedPlanes:
            take = isInclinedPlane(r, settings);
            break;
        case FaceKindFilter::HorizontalPlanes:
            take = isHorizontalPlane(r, settings);
            break;
        case FaceKindFilter::NonVertical:
            take = isCurvedNonVertical(r, settings) || isInclinedPlane(r, settings) ||
                   isHorizontalPlane(r, settings);
            break;
        }
        if (take)
            ids.push_back(r.faceId);
    }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    // Only these two kinds can contain horizontal planes. For NonVertical the list also holds
    // curved and inclined faces, which pocketFloors filters out itself.
    if (kind == FaceKindFilter::HorizontalPlanes || kind == FaceKindFilter::NonVertical) {
        std::set<std::int32_t> tiny;
        for (const PocketFloor &f : pocketFloors(model, modelToUcs, ids, false, settings))
            if (f.width + 0.001 < kLimit)
                tiny.insert(f.faceIds.begin(), f.faceIds.end());
        removeIds(ids, tiny);
        std::set<std::int32_t> bottoms;
        // Runs on what the first removal left. The bottoms are gathered in their own set because
        // ids must not change while it is being iterated.
        for (std::int32_t id : ids) {
            const FaceRecord *r = findFaceRecord(model.ucs(), id);
            if (r && isHorizontalPlane(*r, settings) && isSmallHoleBottom(model, *r, kLimit))
                bottoms.insert(id);
        }
        removeIds(ids, bottoms);
    }
    return ids;
}

} // namespace features
