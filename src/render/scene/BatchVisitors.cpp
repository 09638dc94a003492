/*
 * Function objects called with one mesh at a time during a walk over the scene, which gather
 * holes, pocket floors, walls or plain meshes, or stop working once a wanted hole is found. Each
 * first marks the mesh in a set of handled ones, so a mesh met twice is worked on once. They then
 * bring the mesh's face records or top shading up to date, because the later steps read those.
 * Results go to members that outlast the single call.
 */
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
    // The mesh is marked as handled before the other tests, so one rejected here, for instance as
    // invisible, is not tried again with the same set.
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
    // The first face of a group collects the whole group and later faces of it are skipped, even
    // if the group was rejected. Group numbers of 0 or less mean no hole.
    for (const FaceRecord &r : mesh->ucsFaceRecords) {
        if (!r.isHoleFace || r.holeGroup <= 0 || !seen.insert(r.holeGroup).second)
            continue;
        HoleEntry e;
        e.group = r.holeGroup;
        bool flat = false;
        // The upper limit is inclusive. A NaN diameter would pass this comparison, so a caller
        // that cares has to test for it.
        if (!collectHoleGroupFaces(mesh, r.holeGroup, e.ids, &e.diameter, &flat, 0.1, false) ||
            e.diameter > maxDiameter)
            continue;
        // Only accepted groups add their faces, which keeps the later shading work down to the
        // candidates.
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
    // Cached flags sit on the face records, so the group's faces are looked up there. One shaded
    // face rejects the hole, and so does finding no face at all.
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
    // Face ids count from 1 while flags count from 0: id 1 reads flags[0]. An id outside the flags
    // counts as shaded, so doubt never reports a hole as seen.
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
    // If the shading cannot be had either way, the answer is no rather than a guess.
    if (!cached && !topShadingForFaces(mesh, scene, all, flags))
        return false;
    // The cheap test `wanted` goes first, so shading is looked up only for entries that matter.
    for (const HoleEntry &e : entries)
        if (wanted(e) && holeUnshaded(mesh, e, cached, flags))
            return true;
    return false;
}

// Climbs from the mesh to the object; each mesh on the way, both ends included, must be visible.
// Parents above the object are not looked at, and a mesh outside the object gives false.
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

// Looks for a small hole seen from the top that is not yet in `known`. Once found is set, further
// calls return at once.
void SmallHoleVisitor::operator()(Mesh *mesh) const
{
    if (found || !startVisit(mesh, scene, handled))
        return;
    found = anyUnshadedHole(
        mesh, scene, std::numeric_limits<double>::max(),
        topshading::kTagSmallCircularHoleCacheCheck, [&](const HoleEntry &e) {
            // The margin of 0.01 keeps holes just under the limit out: 3.18 passes, 3.195 does
            // not.
            const bool small =
                std::isfinite(e.diameter) && e.diameter >= 0 && e.diameter + 0.01 < 3.2;
            // The binary search needs `known` sorted by compareNameKey. The key pairs mesh id and
            // group, as group numbers are looked up per mesh.
            return small && !std::binary_search(known.begin(), known.end(),
                                                features::HoleGroupKey{mesh->id, e.group},
                                                features::compareNameKey);
        });
}

void TopViewHoleVisitor::operator()(Mesh *mesh) const
{
    if (found || !startVisit(mesh, scene, handled))
        return;
    // Counts the meshes that were really searched; those met after a find are not included.
    ++meshCount;
    found = anyUnshadedHole(mesh, scene, 6.75, topshading::kTagTopViewSelectableHoleCacheCheck,
                            [](const HoleEntry &) { return true; });
}

// Gathers the pocket floors of a mesh from its upward flat faces. Unlike the hole searches it has
// no early end, so floors grows over the whole walk.
void PocketFloorVisitor::operator()(Mesh *mesh) const
{
    if (!startVisit(mesh, scene, handled))
        return;
    const features::FaceMatchSettings &s = matchSettings(scene);
    std::vector<std::int32_t> ids;
    for (const FaceRecord &r : mesh->ucsFaceRecords)
        if (isUpwardFlatFace(r, s))
            ids.push_back(r.faceId);
    // Several records may carry the same face id; sorting first is what lets unique remove all
    // repeats.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    if (ids.empty())
        return;
    if (dropShaded)
        dropShadedFaces(mesh, scene, ids);
    for (PocketFloor &f : pocketFloors(mesh, scene, ids, true))
        floors.push_back(std::move(f));
}

// Widens chosen hole faces to whole holes: input maps a mesh id to face ids, and output receives
// all faces of the groups they belong to. One picked face of a four-face hole yields all four.
void HoleExpansionVisitor::operator()(Mesh *mesh) const
{
    if (!mesh || !handled.insert(mesh).second)
        return;
    const auto entry = input.find(mesh->id);
    // The lookup comes before the shading, so meshes with nothing chosen cost no shading work.
    if (entry == input.end() || entry->second.empty() || !ensureFeatureTopShading(mesh, scene))
        return;
    std::vector<std::int32_t> groups;
    for (std::int32_t id : entry->second) {
        // A null record means the id is no grouped hole face, and it is passed over.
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
    // Meshes without a result get no entry, so a missing key means nothing was found.
    if (!ids.empty())
        output[mesh->id] = std::move(ids);
}

void HoleRecordVisitor::operator()(Mesh *mesh) const
{
    if (!mesh || !handled.insert(mesh).second || !ensureFeatureTopShading(mesh, scene))
        return;
    for (SelectableHoleRecord &h :
         features::selectableHoleRecords(modelFacesOf(*mesh), tolerance, matchSettings(scene)))
        holes.push_back(std::move(h));
}

// Finds the walls near a contour. The contour is compared in the current coordinate system, hence
// the modelToUcs transform and the update of the faces before they are read.
void ContourWallVisitor::operator()(Mesh *mesh) const
{
    if (!mesh || !handled.insert(mesh).second || !isModelMesh(mesh) ||
        !insideVisibleObject(mesh, object) || !mesh->geometry || !updateMeshUcsFaces(mesh, scene))
        return;
    std::vector<std::int32_t> ids =
        features::contourWalls(modelFacesOf(*mesh), currentUcsTransform(mesh, scene).modelToUcs,
                               distance, contour, distanceSquared, matchSettings(scene));
    if (!ids.empty())
        output[mesh->id] = std::move(ids);
}

void WallVisitor::operator()(Mesh *mesh) const
{
    if (!mesh || !handled.insert(mesh).second || !isModelMesh(mesh) || !mesh->isVisible())
        return;
    // Records are made only if the coordinate system ones are missing. Success is judged by the
    // lists afterwards: the mesh is skipped only if both are still empty.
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

} // namespace batchvisit
