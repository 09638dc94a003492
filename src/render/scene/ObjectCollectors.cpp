/*
 * Answers batch questions about named scene objects, such as their pocket floors, their hole
 * groups and the wall faces near a contour, and trims face-id lists of single meshes. Each batch
 * query builds a batchvisit visitor, lets forEachNamedMesh carry it through the objects and reads
 * the answer from a local that the visitor refers to. Names are deduplicated in forEachNamedMesh,
 * meshes through the HandledMeshes given to the visitor. The two remove functions edit the
 * caller's list in place and leave it untouched when the records they need cannot be had.
 */
#include "internal/ObjectCollectors.h"

#include "ModelFaceRecords.h"
#include "Scene.h"

#include "internal/FeatureRecords.h"

#include "../primitives/Mesh.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>

namespace {

using featurerecords::isModelMesh;

// Finds each named object once and hands every mesh of its subtree to the visitor, which
// keeps its own record of handled meshes; stops once `done` says so.
void forEachNamedMesh(Scene *scene, const std::vector<std::string> &names,
                      const std::function<void(Mesh *)> &visit,
                      const std::function<bool()> &done = nullptr)
{
    if (!scene)
        return;
    // Catches repeated names only. When an object and its own child are both listed, the child's
    // subtree is traversed twice, and the visitor's HandledMeshes has to recognise the second
    // pass.
    std::set<std::string> handled;
    for (const std::string &name : names) {
        if (name.empty() || !handled.insert(name).second)
            continue;
        if (Mesh *object = scene->findMeshRecursive(name))
            object->traverse(visit);
        // Asked between objects, not inside traverse, so the object that gave the answer is still
        // walked to its end.
        if (done && done())
            return;
    }
}

} // namespace

std::vector<PocketFloor> collectPocketFloors(Scene *scene, const std::vector<std::string> &names,
                                             bool dropShaded)
{
    std::vector<PocketFloor> floors;
    batchvisit::HandledMeshes handled;
    forEachNamedMesh(scene, names,
                     batchvisit::PocketFloorVisitor{scene, handled, dropShaded, floors});
    // Sorting makes the result independent of the order of names: floors Lid/9, Base/12 and Base/3
    // come out as Base/3, Base/12, Lid/9.
    std::stable_sort(floors.begin(), floors.end(), [](const PocketFloor &a, const PocketFloor &b) {
        return a.meshName != b.meshName ? a.meshName < b.meshName : a.firstFaceId < b.firstFaceId;
    });
    return floors;
}

std::vector<SelectableHoleRecord>
collectHoleGroupRecords(Scene *scene, const std::vector<std::string> &names, double tolerance)
{
    std::vector<SelectableHoleRecord> holes;
    batchvisit::HandledMeshes handled;
    forEachNamedMesh(scene, names, batchvisit::HoleRecordVisitor{scene, handled, tolerance, holes});
    std::stable_sort(holes.begin(), holes.end(),
                     [](const SelectableHoleRecord &a, const SelectableHoleRecord &b) {
                         return a.meshName != b.meshName ? a.meshName < b.meshName
                                                         : a.holeGroup < b.holeGroup;
                     });
    return holes;
}

features::FaceIdSet collectWallFacesNearContour(Scene *scene, const std::string &name,
                                                const std::vector<glm::dvec2> &contour,
                                                double distance)
{
    features::FaceIdSet result;
    // Fewer than three points enclose no area, and isfinite also turns away a NaN or infinite
    // distance before it is squared below.
    if (!scene || name.empty() || contour.size() < 3 || !std::isfinite(distance) || !(distance > 0))
        return result;
    batchvisit::HandledMeshes handled;
    // This lookup may give null, but then forEachNamedMesh finds nothing under the same name
    // either and the visitor is never called.
    const batchvisit::ContourWallVisitor visit{scene,    handled, scene->findMeshRecursive(name),
                                               distance, contour, distance * distance,
                                               result};
    forEachNamedMesh(scene, {name}, visit);
    return result;
}

features::FaceIdSet expandToHoleGroups(Scene *scene, const features::FaceIdSet &set,
                                       const std::vector<std::string> &names)
{
    features::FaceIdSet result;
    // Without names the result is empty even when set is not: the selection is not handed back
    // unexpanded.
    if (set.empty() || names.empty())
        return result;
    batchvisit::HandledMeshes handled;
    forEachNamedMesh(scene, names, batchvisit::HoleExpansionVisitor{scene, handled, set, result});
    return result;
}

bool hasOtherSmallHoles(Scene *scene, const std::vector<std::string> &names,
                        const std::vector<features::HoleGroupKey> &known)
{
    std::vector<features::HoleGroupKey> keys;
    // Keys without a mesh name or with a group number of 0 or below identify no hole group, so
    // they are left out of the comparison.
    for (const features::HoleGroupKey &k : known)
        if (!k.meshName.empty() && k.holeGroup > 0)
            keys.push_back(k);
    // Has to happen before the visitor is built, which receives the keys in compareNameKey order.
    std::sort(keys.begin(), keys.end(), features::compareNameKey);
    bool found = false;
    batchvisit::HandledMeshes handled;
    // The lambda reads the same found that the visitor sets, so the remaining names are skipped
    // after the first hit.
    forEachNamedMesh(scene, names, batchvisit::SmallHoleVisitor{scene, found, handled, keys},
                     [&] { return found; });
    return found;
}

bool anyTopViewSelectableHole(Scene *scene, const std::vector<std::string> &names)
{
    bool found = false;
    std::uint64_t meshes = 0;
    batchvisit::HandledMeshes handled;
    forEachNamedMesh(scene, names, batchvisit::TopViewHoleVisitor{scene, found, handled, meshes},
                     [&] { return found; });
    return found;
}

void removeSmallHoleBottoms(Mesh *mesh, Scene *scene, std::vector<std::int32_t> &ids, double limit)
{
    if (!isModelMesh(mesh) || ids.empty() || !updateMeshUcsFaces(mesh, scene))
        return;
    ids.erase(std::remove_if(ids.begin(), ids.end(),
                             [&](std::int32_t id) {
                                 const FaceRecord *r = findFaceRecord(mesh->ucsFaceRecords, id);
                                 // An id without a record is kept, as is a face that is not a
                                 // horizontal plane; only a proven small hole bottom is dropped.
                                 return r &&
                                        features::isHorizontalPlane(
                                            *r, featurerecords::matchSettings(scene)) &&
                                        isSmallHoleBottom(mesh, *r, limit);
                             }),
              ids.end());
}

void removeNarrowFloorFaces(Mesh *mesh, Scene *scene, std::vector<std::int32_t> &ids,
                            double minWidth, double allowance)
{
    if (!std::isfinite(minWidth) || minWidth <= 0.01)
        return;
    // A negative, NaN or infinite allowance counts as 0, so it can never make a floor look
    // narrower.
    const double a = std::isfinite(allowance) && allowance >= 0 ? allowance : 0.0;
    std::set<std::int32_t> narrow;
    // The allowance widens the floor before the test: with minWidth 6 and allowance 0.5, a width
    // of 5.25 gives 5.75 and goes, while 5.5 gives 6 and stays. A narrow floor loses all its faces
    // together; ids that belong to no floor stay.
    for (const PocketFloor &f : pocketFloors(mesh, scene, ids, false))
        if (f.width + a < minWidth)
            narrow.insert(f.faceIds.begin(), f.faceIds.end());
    if (narrow.empty())
        return;
    ids.erase(std::remove_if(ids.begin(), ids.end(),
                             [&](std::int32_t id) { return narrow.count(id) > 0; }),
              ids.end());
}

std::vector<PocketFloor> upwardPocketFloors(Mesh *mesh, Scene *scene,
                                            const std::vector<std::int32_t> &ids)
{
    return pocketFloors(mesh, scene, ids, true);
}
