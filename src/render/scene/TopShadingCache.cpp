/*
 * Works out which faces of a model mesh are shaded from the tool side and keeps the answers for
 * reuse. updateTopShading serves whole meshes: it replays the mode's slot in the mesh when that
 * still fits, else has shadeCopy shade a copy of the model records and transfers the result to the
 * user-coordinate records. topShadingForFaces answers for a list of faces, from its own cache,
 * without touching the mesh's records. Both compare the current tool axis with the stored one, so
 * turning the coordinate system makes old results miss. The remaining functions forward to the
 * features library.
 */
#include "TopShadingCache.h"

#include "ModelFaceRecords.h"
#include "Scene.h"
#include "SceneFile.h"

#include "../primitives/Geometry.h"
#include "../primitives/Mesh.h"

#include <geometry/features/FaceChoice.h>
#include <geometry/features/FaceSets.h>
#include <geometry/features/TopShading.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>

namespace topshading {

const char *const kTagBatch = "batch";
const char *const kTagVerticalCollect = "vertical-collect";
const char *const kTagVerticalCollectFiltered = "vertical-collect-filtered";
const char *const kTagChain = "chain";
const char *const kTagFeature = "feature";
const char *const kTagThreadHole = "thread-hole";
const char *const kTagThreadHoleSelectable = "thread-hole-selectable";
const char *const kTagThreadWall = "thread-wall";
const char *const kTagTopViewSelectableHole = "top-view-selectable-hole";
const char *const kTagSmallCircularHoleCacheCheck = "small-circular-hole-cache-check";
const char *const kTagTopViewSelectableHoleCacheCheck = "top-view-selectable-hole-cache-check";

} // namespace topshading

namespace {

// The last answer of topShadingForFaces for one mesh. ids is the sorted request without
// duplicates, flags has one byte per user record, and toolAxis is the direction they were computed
// for. A different request for the same mesh replaces the entry.
struct FaceListEntry
{
    glm::vec3 toolAxis{0.0f, 0.0f, 1.0f};
    std::vector<std::int32_t> ids;
    std::vector<std::uint8_t> flags;
};

// Process-wide, GUI thread only; keyed by uuid.
std::unordered_map<std::string, glm::vec3> &toolAxisMap()
{
    // The keys are those of topShadingCacheKey, so the two modes of a mesh keep separate axes.
    static std::unordered_map<std::string, glm::vec3> map;
    return map;
}

std::unordered_map<std::string, FaceListEntry> &faceListCache()
{
    static std::unordered_map<std::string, FaceListEntry> map;
    return map;
}

// Meshes whose STEP file could not shade them: not read again until their records change.
std::set<std::string> &failedStepRoutes()
{
    static std::set<std::string> ids;
    return ids;
}

bool isShadableModel(const Mesh *mesh)
{
    return mesh && mesh->kind == MeshKind::FaceSelectable;
}

// The model's STEP file when the scene may read it again (a file of the project with a STEP
// extension), else empty: a name from a scene file must not send a FIFO, a device or a mesh
// file to the STEP reader.
std::string readableStepSource(const Mesh &mesh, const Scene *scene)
{
    // Both callbacks must be set: isProjectFile is called below, and shadeFromStep by shadeCopy
    // once a path is returned.
    if (!scene || !scene->faceFeatureSources.shadeFromStep ||
        !scene->faceFeatureSources.isProjectFile)
        return {};
    if (failedStepRoutes().count(mesh.id))
        return {};
    // When the parent is itself a face-selectable mesh with pickChildren set, the file path is
    // taken from the parent's name instead of the mesh's own.
    const bool rootNamed =
        mesh.parent && mesh.parent->kind == MeshKind::FaceSelectable && mesh.parent->pickChildren;
    const std::string &path = rootNamed ? mesh.parent->name : mesh.name;
    if (path.empty() || !isStepPath(path) || !scene->faceFeatureSources.isProjectFile(path))
        return {};
    return path;
}

// Shades a copy of the model records: the STEP route when the file is at hand, falling back
// to the triangles when it fails (remembered, so the file is not read on every call).
bool shadeCopy(Mesh &mesh, Scene *scene, const features::UcsTransform &t, double toolAngle,
               double coneLimit, const std::vector<std::int32_t> &only,
               std::vector<FaceRecord> &copy)
{
    const std::string path = readableStepSource(mesh, scene);
    if (!path.empty()) {
        copy = mesh.faceRecords;
        if (scene->faceFeatureSources.shadeFromStep(path, copy, mesh.faceAdjacency, t, toolAngle,
                                                    coneLimit, only))
            return true;
        failedStepRoutes().insert(mesh.id);
    }
    // Copied afresh, because a failed STEP attempt may have left the first copy partly changed.
    copy = mesh.faceRecords;
    if (!mesh.geometry)
        return false;
    MeshData plain;
    plain.positions = mesh.geometry->position.values;
    plain.indices = mesh.geometry->indices.values;
    plain.faceIds = mesh.geometry->face_id.values;
    // This route takes no face list, so it ignores only and shades the whole mesh. Callers with a
    // list must pick out their own ids.
    return features::computeTopShadingFromMesh(plain, copy, mesh.faceAdjacency, t, toolAngle,
                                               coneLimit);
}

} // namespace

std::string topShadingCacheKey(const Mesh *mesh, int mode)
{
    return (mesh ? mesh->id : std::string("<null>")) + (mode == 0 ? ":chain" : ":feature");
}

// For unit vectors the length of the difference is nearly the angle in radians, so the limit is
// about 0.006 degrees. Length does not matter: (0, 0, 2) and (0, 0, 1) agree.
bool sameToolAxis(const glm::vec3 &a, const glm::vec3 &b)
{
    const glm::vec3 up(0.0f, 0.0f, 1.0f);
    return glm::length(features::normalizeOr(a, up) - features::normalizeOr(b, up)) < 1e-4f;
}

bool updateTopShading(Mesh *mesh, Scene *scene, double toolAngleDegrees, double coneLimitDegrees,
                      int mode, const char *tag, bool computeIfMissing)
{
    (void)tag;
    // Nothing to shade counts as success, so true does not prove that records exist.
    if (!isShadableModel(mesh) || (mesh->faceRecords.empty() && mesh->ucsFaceRecords.empty()))
        return true;
    if (!updateMeshUcsFaces(mesh, scene))
        return false;
    const features::UcsTransform t = currentUcsTransform(mesh, scene);
    const std::string key = topShadingCacheKey(mesh, mode);
    // Slot 0 (chains, walls) and slot 1 (holes, features).
    bool &valid = mode == 0 ? mesh->wallFeaturesValid : mesh->holeFeaturesValid;
    double *values = mode == 0 ? mesh->wallFeatureValues : mesh->holeFeatureValues;
    std::vector<std::int32_t> &shaded = mode == 0 ? mesh->wallFeatureFaces : mesh->holeFeatureFaces;
    std::vector<std::int32_t> &by = mode == 0 ? mesh->wallFeatureGroups : mesh->holeFeatureGroups;
    std::vector<FaceRecord> &ucs = mesh->ucsFaceRecords;

    // The slot holds only if the angles, the tool axis and the record count all match. The sizes
    // are compared because the replay below indexes both lists by record position.
    const auto axis = toolAxisMap().find(key);
    if (valid && std::fabs(values[0] - toolAngleDegrees) < 1e-6 &&
        std::fabs(values[1] - coneLimitDegrees) < 1e-6 && axis != toolAxisMap().end() &&
        sameToolAxis(axis->second, t.toolAxis) && shaded.size() == ucs.size() &&
        by.size() == ucs.size()) {
        // Written back even on a hit: both modes share topShaded and shadingFaceId in these
        // records, so the other mode may have overwritten them since.
        for (std::size_t i = 0; i < ucs.size(); ++i) {
            ucs[i].topShaded = shaded[i] != 0;
            ucs[i].shadingFaceId = by[i];
        }
        return true;
    }
    if (!computeIfMissing)
        return false;
    std::vector<FaceRecord> copy;
    // The empty list stands for no restriction to single faces. The work is done on a copy, so a
    // failure leaves the user records and the slot as they were.
    if (!shadeCopy(*mesh, scene, t, toolAngleDegrees, coneLimitDegrees, {}, copy))
        return false;
    // Records are paired by position, and the smaller size keeps the loop inside both lists.
    const std::size_t n = std::min(copy.size(), ucs.size());
    for (std::size_t i = 0; i < n; ++i) {
        ucs[i].topShaded = copy[i].topShaded;
        ucs[i].shadingFaceId = copy[i].shadingFaceId;
    }
    valid = true;
    values[0] = toolAngleDegrees;
    values[1] = coneLimitDegrees;
    shaded.clear();
    by.clear();
    // Stored from the user records rather than from the copy, so the lists have exactly the length
    // the hit test asks for.
    for (const FaceRecord &r : ucs) {
        shaded.push_back(r.topShaded ? 1 : 0);
        by.push_back(r.shadingFaceId);
    }
    toolAxisMap()[key] = t.toolAxis;
    return true;
}

bool topShadingForFaces(Mesh *mesh, Scene *scene, const std::vector<std::int32_t> &faceIds,
                        std::vector<std::uint8_t> &flags)
{
    flags.clear();
    if (!mesh || faceIds.empty() || mesh->ucsFaceRecords.empty() || mesh->faceRecords.empty())
        return false;
    // Sorted and without duplicates, so that {5, 2, 5} and {2, 5} find the same cache entry.
    std::vector<std::int32_t> ids = faceIds;
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    const features::UcsTransform t = currentUcsTransform(mesh, scene);
    const std::size_t count = mesh->ucsFaceRecords.size();
    const auto hit = faceListCache().find(mesh->id);
    if (hit != faceListCache().end() && hit->second.ids == ids &&
        hit->second.flags.size() == count && sameToolAxis(hit->second.toolAxis, t.toolAxis)) {
        flags = hit->second.flags;
        return true;
    }
    std::vector<FaceRecord> copy;
    if (!shadeCopy(*mesh, scene, t, 1.0, 1.0, ids, copy))
        return false;
    // Ids start at 1 and flags at 0. With six records and ids {2, 5}, only positions 1 and 4 can
    // become 1; an id of 0 or 7 is skipped.
    flags.assign(count, 0);
    for (std::int32_t id : ids)
        if (id >= 1 && static_cast<std::size_t>(id) <= copy.size() &&
            static_cast<std::size_t>(id) <= count)
            flags[id - 1] = copy[id - 1].topShaded ? 1 : 0;
    faceListCache()[mesh->id] = FaceListEntry{t.toolAxis, ids, flags};
    return true;
}

bool ensureFeatureTopShading(Mesh *mesh, Scene *scene)
{
    if (!isShadableModel(mesh) || !mesh->isVisible())
        return false;
    // Records are built first, because updateTopShading would report success for a mesh that has
    // none.
    if (mesh->faceRecords.empty() && mesh->ucsFaceRecords.empty())
        ensureFaceRecords(mesh, scene);
    if (!updateMeshUcsFaces(mesh, scene))
        return false;
    return updateTopShading(mesh, scene, 1.0, 1.0, 1, topshading::kTagTopViewSelectableHole, true);
}

// The stored tool axes stay behind; they count only together with the valid flag of the mesh's
// slot. Dropping the failed route lets the next shading try the STEP file again.
void forgetTopShadingOf(const Mesh *mesh)
{
    if (!mesh)
        return;
    faceListCache().erase(mesh->id);
    failedStepRoutes().erase(mesh->id);
}

namespace {

// A null mesh reads as a model without records.
features::ModelFaces facesOrNone(const Mesh *mesh)
{
    return mesh ? modelFacesOf(*mesh) : features::ModelFaces();
}

} // namespace

bool areFacesAdjacent(const Mesh *mesh, std::int32_t id, std::int32_t otherId)
{
    return mesh && features::areFacesAdjacent(modelFacesOf(*mesh), id, otherId);
}

std::vector<const FaceRecord *>
buildFaceIndexById(const Mesh *mesh, const std::vector<FaceRecord> &records, std::int32_t minimumId)
{
    return features::buildFaceIndexById(facesOrNone(mesh), records, minimumId);
}

bool isTopShadingBlocked(const Mesh *mesh, const FaceRecord *face,
                         const std::vector<const FaceRecord *> &table,
                         const features::FaceMatchSettings &settings, bool enabled)
{
    return features::isTopShadingBlocked(facesOrNone(mesh), face, table, settings, enabled);
}

bool collectHoleGroupFaces(const Mesh *mesh, std::int32_t group, std::vector<std::int32_t> &ids,
                           double *diameter, bool *flatBottom, double minimumDiameter,
                           bool requireUnshaded)
{
    return features::collectHoleGroupFaces(facesOrNone(mesh), group, ids, diameter, flatBottom,
                                           minimumDiameter, requireUnshaded);
}
