/*
 * Keeps the face records of model meshes current and answers group and depth queries on selected
 * faces. The records in model coordinates are the source; a second set in user coordinates is
 * derived from them and kept with the matrix it was made with. storeFaceRecords replaces both and
 * marks the derived set stale, and updateMeshUcsFaces rebuilds it once the mesh or the axis node
 * has moved. The queries call ensureFaceRecords, which restores missing records, before they read
 * the user-coordinate set.
 */
#include "ModelFaceRecords.h"

#include "AxisNodeMesh.h"
#include "Scene.h"
#include "SceneFile.h"
#include "TopShadingCache.h"

#include "internal/FeatureRecords.h"

#include "../primitives/Geometry.h"
#include "../primitives/Mesh.h"

#include <geometry/features/MeshFaceRecords.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <set>

namespace {

bool isModel(const Mesh *mesh)
{
    return mesh && mesh->kind == MeshKind::FaceSelectable;
}

bool sameMatrix(const glm::mat4 &a, const glm::mat4 &b)
{
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            // A NaN would pass the difference test, as comparisons with it are false; the explicit
            // check makes a non-finite matrix never match, so its records are rebuilt each time.
            const float x = a[c][r], y = b[c][r];
            if (!std::isfinite(x) || !std::isfinite(y) || std::fabs(x - y) > 1e-5f)
                return false;
        }
    return true;
}

// The mesh's geometry as plain values for the headless routines.
MeshData plainMesh(const Mesh &mesh)
{
    MeshData data;
    if (!mesh.geometry)
        return data;
    data.positions = mesh.geometry->position.values;
    data.indices = mesh.geometry->indices.values;
    data.faceIds = mesh.geometry->face_id.values;
    return data;
}

// The selection's model meshes, each once, with their normalised ids, ready for queries.
template <typename Each>
void forSelectedModels(Scene *scene, const features::FaceIdSet &set, Each each)
{
    if (!scene)
        return;
    // Guards against two keys that lead to the same mesh, which would count its faces twice.
    std::set<const Mesh *> done;
    for (const auto &[uuid, list] : set) {
        Mesh *mesh = scene->findMeshRecursive(uuid);
        if (!isModel(mesh) || !done.insert(mesh).second)
            continue;
        each(*mesh, features::normalizeFaceIdList(list));
    }
}

// How far the vertices of a mesh read from a STEP file may lie off the faces the file
// describes: float coordinates of the part's size, and some.
double stepFitTolerance(const Mesh &mesh)
{
    // Reads the geometry without a test, so the caller must have checked it, as
    // adoptStepFaceRecords does.
    const std::vector<glm::vec3> &positions = mesh.geometry->position.values;
    if (positions.empty())
        return 0.01;
    glm::dvec3 low(positions.front()), high(positions.front());
    for (const glm::vec3 &p : positions) {
        low = glm::min(low, glm::dvec3(p));
        high = glm::max(high, glm::dvec3(p));
    }
    // A diagonal of 1000 gives a tolerance of 0.01 + 0.01 = 0.02; a non-finite one leaves the
    // fixed 0.01.
    const double extent = glm::length(high - low);
    return 0.01 + 1e-5 * (std::isfinite(extent) ? extent : 0.0);
}

} // namespace

// Fills a view that points into the mesh and its geometry and owns none of the records. It reports
// whether the user-coordinate records are current but does not refresh them, so updateMeshUcsFaces
// has to run first.
features::ModelFaces modelFacesOf(const Mesh &mesh)
{
    features::ModelFaces model;
    model.id = mesh.id;
    model.modelRecords = &mesh.faceRecords;
    model.ucsRecords = &mesh.ucsFaceRecords;
    model.ucsMatrix = mesh.ucsMatrix;
    model.ucsCurrent = mesh.ucsFacesValid;
    model.adjacency = &mesh.faceAdjacency;
    model.faceCount = mesh.faceCount;
    if (mesh.geometry) {
        model.positions = &mesh.geometry->position.values;
        model.indices = &mesh.geometry->indices.values;
        model.faceIds = &mesh.geometry->face_id.values;
    }
    return model;
}

void updateWorldMatrixChain(Mesh *mesh)
{
    if (!mesh)
        return;
    std::vector<Mesh *> chain;
    for (Mesh *m = mesh; m; m = m->parent)
        chain.push_back(m);
    // Root first, because each world matrix builds on its parent's.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        (*it)->updateMatrixWorld();
}

features::UcsTransform currentUcsTransform(Mesh *mesh, Scene *scene)
{
    // Both parent chains are refreshed before any world matrix is read, so a move made since the
    // last update counts. A null mesh stands at the identity.
    AxisNodeMesh *node = scene ? scene->currentAxisNode() : nullptr;
    if (mesh)
        updateWorldMatrixChain(mesh);
    if (node)
        updateWorldMatrixChain(node);
    const glm::mat4 world = mesh ? mesh->worldMatrix : glm::mat4(1.0f);
    return node ? features::makeUcsTransform(world, &node->worldMatrix)
                : features::makeUcsTransform(world, nullptr);
}

bool updateMeshUcsFaces(Mesh *mesh, Scene *scene)
{
    if (!isModel(mesh))
        return false;
    if (mesh->faceRecords.empty()) {
        if (mesh->ucsFaceRecords.empty())
            return false;
        // A copy carries only the user-coordinate records: take them back to model
        // coordinates through the matrix they were made with, or they would be moved twice.
        mesh->faceRecords = features::modelFaceRecordsOf(mesh->ucsFaceRecords, mesh->ucsMatrix);
        mesh->ucsFacesValid = false;
    }
    const features::UcsTransform t = currentUcsTransform(mesh, scene);
    // The flag alone is not enough: moving the mesh or the axis node does not clear it here, so
    // the matrix is compared too.
    if (mesh->ucsFacesValid && mesh->ucsFaceRecords.size() == mesh->faceRecords.size() &&
        sameMatrix(t.modelToUcs, mesh->ucsMatrix))
        return true;
    // Stand in for missing geometry, and let the conditionals below yield references instead of
    // copies.
    static const std::vector<glm::vec3> noPositions;
    static const std::vector<float> noFaceIds;
    mesh->ucsFaceRecords = features::userFaceRecords(
        t, mesh->faceRecords, mesh->faceAdjacency,
        mesh->geometry ? mesh->geometry->position.values : noPositions,
        mesh->geometry ? mesh->geometry->face_id.values : noFaceIds);
    // Must be the matrix the records were just made with: the test above compares against it, and
    // a copy's records are taken back to model coordinates through it.
    mesh->ucsMatrix = t.modelToUcs;
    mesh->ucsFacesValid = true;
    return true;
}

void clearFaceDerivedCaches(Mesh *mesh)
{
    if (!mesh)
        return;
    // Hole, wall and shading results were worked out from the faces, so they must go whenever the
    // records are replaced.
    mesh->holeFeaturesValid = false;
    mesh->holeFeatureValues[0] = mesh->holeFeatureValues[1] = -1.0;
    mesh->holeFeatureFaces.clear();
    mesh->holeFeatureGroups.clear();
    mesh->wallFeaturesValid = false;
    mesh->wallFeatureValues[0] = mesh->wallFeatureValues[1] = -1.0;
    mesh->wallFeatureFaces.clear();
    mesh->wallFeatureGroups.clear();
    forgetTopShadingOf(mesh);
}

bool buildFaceRecordsFromMesh(Mesh *mesh, Scene *scene)
{
    if (!mesh || !mesh->geometry)
        return false;
    // Built into locals first, so a failed build leaves the mesh's present records alone.
    std::vector<FaceRecord> records;
    std::vector<std::vector<std::int32_t>> neighbours;
    if (!features::buildFaceRecordsFromMesh(plainMesh(*mesh), mesh->faceCount, records, neighbours))
        return false;
    storeFaceRecords(mesh, std::move(records), std::move(neighbours));
    return updateMeshUcsFaces(mesh, scene);
}

features::FaceIdSet faceIdSetFromMeshes(const std::vector<Mesh *> &meshes)
{
    features::FaceIdSet set;
    std::set<const Mesh *> seen;
    for (const Mesh *mesh : meshes) {
        if (!isModel(mesh) || !seen.insert(mesh).second)
            continue;
        features::FaceIds ids = features::selectedFaceIds(mesh->selectedFaces, mesh->pickedFace);
        // Meshes without a chosen face get no entry, so an empty set means that no face is
        // selected.
        if (!ids.empty())
            set[mesh->id] = std::move(ids);
    }
    return set;
}

features::FaceIdSet collectSceneFaceIds(const Scene *scene)
{
    return scene ? faceIdSetFromMeshes(scene->selection) : features::FaceIdSet();
}

int countFeatureGroups(Scene *scene, const features::FaceIdSet &set)
{
    int total = 0;
    forSelectedModels(scene, set, [&](Mesh &mesh, const features::FaceIds &ids) {
        if (ids.empty() || !ensureFaceRecords(&mesh, scene))
            return;
        int groups = 0;
        for (const features::FaceIds &g :
             features::featureGroups(mesh.ucsFaceRecords, mesh.faceAdjacency, ids,
                                     featurerecords::matchSettings(scene)))
            if (!g.empty())
                ++groups;
        // A mesh with chosen faces and records counts at least once even when no group is found:
        // two meshes with 2 and 0 groups give 3. One whose records cannot be made current adds
        // nothing.
        total += std::max(groups, 1);
    });
    return total;
}

SelectionDepthStats depthStats(Scene *scene, const features::FaceIdSet &set)
{
    SelectionDepthStats stats;
    double low = std::numeric_limits<double>::max();
    double high = std::numeric_limits<double>::lowest();
    int groups = 0;
    int measured = 0;
    forSelectedModels(scene, set, [&](Mesh &mesh, const features::FaceIds &ids) {
        if (ids.empty())
            return;
        stats.hasFaces = true;
        if (!ensureFaceRecords(&mesh, scene)) {
            // Counted as a group but never as measured, which keeps allMeasured from being set
            // below.
            ++groups;
            return;
        }
        // Copies all vertex, index and face-id values, so it is made once per mesh and not per
        // group.
        const MeshData plain = plainMesh(mesh);
        const features::FaceMatchSettings settings = featurerecords::matchSettings(scene);
        for (const features::FaceIds &g :
             features::featureGroups(mesh.ucsFaceRecords, mesh.faceAdjacency, ids, settings)) {
            if (g.empty())
                continue;
            ++groups;
            const features::FaceSetZRange r =
                features::zRange(plain, mesh.ucsFaceRecords, mesh.faceAdjacency, g, mesh.ucsMatrix,
                                 settings.radiusRatioTolerance);
            // The negated comparison also turns away a NaN height.
            if (!r.found || !(r.zMin <= r.zMax))
                continue;
            ++measured;
            stats.maxGroupHeight = std::max(stats.maxGroupHeight, r.zMax - r.zMin);
            low = std::min(low, r.zMin);
            high = std::max(high, r.zMax);
        }
    });
    // The overall range is given only if every group was measured, while maxGroupHeight covers
    // those that were. Groups at 0..5 and 10..12 give a largest height of 5 and a range of 0..12.
    if (stats.hasFaces && groups > 0 && measured == groups && std::isfinite(low) &&
        std::isfinite(high) && low <= high) {
        stats.allMeasured = true;
        stats.zMin = low;
        stats.zMax = high;
    }
    return stats;
}

std::vector<MeshFaceGroup> groupsOfMeshes(const std::vector<Mesh *> &meshes, Scene *scene,
                                          bool useGroups)
{
    std::vector<MeshFaceGroup> out;
    std::set<const Mesh *> seen;
    const auto bare = [&out](Mesh *mesh) {
        MeshFaceGroup entry;
        entry.mesh = mesh;
        out.push_back(std::move(entry));
    };
    for (Mesh *mesh : meshes) {
        if (!mesh || !seen.insert(mesh).second)
            continue;
        if (!isModel(mesh)) {
            bare(mesh);
            continue;
        }
        // The result is not tested: single-face entries need no records, and if grouping finds
        // nothing the mesh still gets a bare entry.
        ensureFaceRecords(mesh, scene);
        const features::FaceIds ids =
            features::selectedFaceIds(mesh->selectedFaces, mesh->pickedFace);
        if (ids.empty()) {
            bare(mesh);
            continue;
        }
        // One entry per face, without measuring: found and the heights keep their defaults.
        if (!useGroups) {
            for (std::int32_t id : ids) {
                MeshFaceGroup entry;
                entry.mesh = mesh;
                entry.faceIds = {id};
                out.push_back(std::move(entry));
            }
            continue;
        }
        const MeshData plain = plainMesh(*mesh);
        const features::FaceMatchSettings settings = featurerecords::matchSettings(scene);
        bool any = false;
        for (const features::FaceIds &g :
             features::featureGroups(mesh->ucsFaceRecords, mesh->faceAdjacency, ids, settings)) {
            if (g.empty())
                continue;
            any = true;
            const features::FaceSetZRange r =
                features::zRange(plain, mesh->ucsFaceRecords, mesh->faceAdjacency, g,
                                 mesh->ucsMatrix, settings.radiusRatioTolerance);
            MeshFaceGroup entry;
            entry.mesh = mesh;
            entry.faceIds = g;
            entry.found = r.found;
            entry.zMin = r.zMin;
            entry.zMax = r.zMax;
            entry.expandedFaceIds = r.faceIds;
            out.push_back(std::move(entry));
        }
        // With this, each distinct non-null mesh yields at least one entry, in the order given.
        if (!any)
            bare(mesh);
    }
    return out;
}

bool isStepPath(const std::string &path)
{
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos)
        return false;
    std::string extension = path.substr(dot + 1);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes beyond ASCII can have. "part.v2.STEP" ends up as "step".
    for (char &c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == "step" || extension == "stp";
}

void storeFaceRecords(Mesh *mesh, std::vector<FaceRecord> records,
                      std::vector<std::vector<std::int32_t>> neighbours)
{
    if (!mesh)
        return;
    mesh->faceRecords = std::move(records);
    // Still in model coordinates, of the right count but not yet moved. Only the cleared flag
    // makes the next updateMeshUcsFaces rebuild it, since size and matrix may both match.
    mesh->ucsFaceRecords = mesh->faceRecords;
    mesh->faceAdjacency = std::move(neighbours);
    mesh->ucsFacesValid = false;
    clearFaceDerivedCaches(mesh);
}

bool adoptStepFaceRecords(Mesh *mesh, std::vector<FaceRecord> records,
                          std::vector<std::vector<std::int32_t>> neighbours,
                          std::int32_t numberedFaces)
{
    if (!mesh || records.empty() || neighbours.empty())
        return false;
    // A mesh of 12 faces takes only records numbered for 12 faces, and at least 12 of them. A mesh
    // with a face count of 0 skips this test.
    if (mesh->faceCount > 0 && (numberedFaces != mesh->faceCount ||
                                records.size() < static_cast<std::size_t>(mesh->faceCount)))
        return false;
    // Nor one whose faces lie elsewhere than the mesh's: a copy with its mirroring written into
    // its vertices, or another part with as many faces.
    if (mesh->geometry && !features::recordsLieOnVertices(
                              records, mesh->geometry->position.values,
                              mesh->geometry->normal.values, mesh->geometry->face_id.values,
                              stepFitTolerance(*mesh)))
        return false;
    // The user-coordinate records are left stale here; updateMeshUcsFaces has to follow before
    // they are read.
    storeFaceRecords(mesh, std::move(records), std::move(neighbours));
    return true;
}

void collectModelMeshes(Mesh *mesh, std::vector<Mesh *> &out)
{
    if (!mesh)
        return;
    // The search stops at a model, so models hanging below another one are not collected.
    if (isModel(mesh) && mesh->geometry && mesh->geometry->face_id.enabled) {
        out.push_back(mesh);
        return;
    }
    for (Mesh *child : mesh->children)
        collectModelMeshes(child, out);
}

bool ensureFaceRecords(Mesh *mesh, Scene *scene)
{
    std::vector<Mesh *> models;
    collectModelMeshes(mesh, models);
    if (models.empty())
        return false;
    static const FaceFeatureSources none;
    const FaceFeatureSources &sources = scene ? scene->faceFeatureSources : none;
    bool all = true;
    for (Mesh *m : models) {
        // A copy that has only user-coordinate records counts as having records, as
        // updateMeshUcsFaces can derive the model ones from them. Missing neighbour lists call for
        // a restore in either case.
        const bool hasRecords = !m->faceRecords.empty() || !m->ucsFaceRecords.empty();
        if (!hasRecords || m->faceAdjacency.empty())
            restoreFaceFeatures(m, sources);
        // The call stands before "&& all" on purpose: the other way round, the first failure would
        // keep the remaining meshes from being updated.
        all = updateMeshUcsFaces(m, scene) && all;
    }
    return all;
}
