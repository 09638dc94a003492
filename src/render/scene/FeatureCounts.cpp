/*
 * Turns a face choice into the single number a chooser shows, counting plain faces, hole groups or
 * thread walls. Choices arrive as a face-id set or as meshes whose own selections are gathered
 * into such a set; repeated and non-positive ids are dropped before counting.
 * countSelectedFeatures ties the counters together, trying its sources in a fixed order and
 * reading the mode and the stored choice from the scene's feature cache. Until a changed selection
 * or the last line settles it, a zero count passes control on to the next source.
 */
#include "FeatureCounts.h"

#include "ModelFaceRecords.h"
#include "Scene.h"

#include "internal/FeatureRecords.h"

#include "../primitives/Mesh.h"

#include <geometry/features/HoleSizes.h>

#include <algorithm>
#include <set>

namespace {

using featurerecords::isModelMesh;

using features::distinctPositiveIds;

std::vector<Mesh *> distinctMeshes(const std::vector<Mesh *> &meshes)
{
    std::vector<Mesh *> out;
    for (Mesh *m : meshes)
        if (m && std::find(out.begin(), out.end(), m) == out.end())
            out.push_back(m);
    return out;
}

// An empty set means no explicit choice, so the meshes' own selections stand in for it.
features::FaceIdSet chosenSet(const std::vector<Mesh *> &meshes, const features::FaceIdSet &set)
{
    return set.empty() ? faceIdSetFromMeshes(meshes) : set;
}

// Walks the mesh's thread walls over the selected ids: whole walls, parts of partly selected
// hole walls, then the ids no wall covers.
template <typename Whole, typename Other>
void visitThreadSelection(Mesh *mesh, Scene *scene, const std::vector<std::int32_t> &ids,
                          Whole whole, Other other)
{
    // The pieces refer to walls by index, so this vector must stay unchanged for the whole loop;
    // the reference given to whole dies with it.
    const std::vector<ThreadWallGroup> walls = buildThreadWallGroups(mesh, scene);
    for (const features::ThreadSelectionPiece &piece :
         features::threadSelectionPieces(walls, ids, mesh->faceAdjacency)) {
        if (piece.wall >= 0)
            whole(walls[static_cast<std::size_t>(piece.wall)]);
        else
            other(piece.faces);
    }
}

} // namespace

std::vector<std::int32_t> selectedFaceIdsOf(const Mesh *mesh)
{
    if (!mesh)
        return {};
    return features::selectedFaceIds(mesh->selectedFaces, mesh->pickedFace);
}

// Entries are counted apart, so the same id under two keys counts twice: {A: [3, 3, 0], B: [3]}
// gives 1 + 1 = 2.
std::int32_t countFaces(const features::FaceIdSet &set)
{
    std::int32_t n = 0;
    for (const auto &[key, ids] : set)
        n += static_cast<std::int32_t>(distinctPositiveIds(ids).size());
    return n;
}

std::int32_t countFeatures(Scene *scene, const features::FaceIdSet &set, bool useScene)
{
    if (set.empty())
        return 0;
    if (!useScene || !scene)
        return countFaces(set);
    std::int32_t n = 0;
    for (const auto &[key, list] : set) {
        if (key.empty())
            continue;
        const std::vector<std::int32_t> ids = distinctPositiveIds(list);
        if (ids.empty())
            continue;
        Mesh *mesh = scene->findMeshRecursive(key);
        // Without usable face records no hole group can be told, so each id counts as one object:
        // ids 4, 5 and 6 add 3.
        if (!isModelMesh(mesh) || !updateMeshUcsFaces(mesh, scene)) {
            n += static_cast<std::int32_t>(ids.size());
            continue;
        }
        n += features::countHoleObjects(mesh->ucsFaceRecords, ids);
    }
    return n;
}

std::int32_t countThreadFeatures(Scene *scene, const features::FaceIdSet &set)
{
    if (!scene)
        return 0;
    std::int32_t n = 0;
    std::set<const Mesh *> handled;
    for (const auto &[key, list] : set) {
        std::vector<std::int32_t> ids = distinctPositiveIds(list);
        std::sort(ids.begin(), ids.end());
        Mesh *mesh = scene->findMeshRecursive(key);
        // The insert comes last in the test so that a mesh is marked only when its walls are
        // really visited. A second key that leads to the same mesh adds its plain face count
        // instead.
        if (!mesh || ids.empty() || !isModelMesh(mesh) || !handled.insert(mesh).second) {
            n += static_cast<std::int32_t>(ids.size());
            continue;
        }
        visitThreadSelection(
            mesh, scene, ids, [&](const ThreadWallGroup &) { ++n; },
            [&](const std::vector<std::int32_t> &) { ++n; });
    }
    return n;
}

std::int32_t countSelectedFaces(const std::vector<Mesh *> &meshes)
{
    std::int32_t n = 0;
    for (Mesh *m : distinctMeshes(meshes))
        if (isModelMesh(m))
            n += static_cast<std::int32_t>(selectedFaceIdsOf(m).size());
    return n;
}

std::int32_t countMeshSelection(Scene *scene, const std::vector<Mesh *> &meshes, bool byFeatures)
{
    if (!byFeatures)
        return countSelectedFaces(meshes);
    return countFeatures(scene, faceIdSetFromMeshes(meshes), true);
}

std::int32_t countSelectedFeatures(Scene *scene, ChooserCountKind kind,
                                   const std::vector<Mesh *> &meshes,
                                   const features::FaceIdSet &faceSet, std::int32_t objectCount,
                                   std::int32_t recordCount)
{
    using features::FaceSelectionMode;
    const features::FeatureCache &state = featurerecords::featureCacheOf(scene);
    // A zero here is no answer yet; the steps below may still find a count for the kind.
    if (kind == ChooserCountKind::HoleFeatureCount) {
        const std::int32_t n = countFeatures(scene, chosenSet(meshes, faceSet), true);
        if (n > 0)
            return n;
    }
    if (kind == ChooserCountKind::ThreadFeatureCount) {
        const std::int32_t n = countThreadFeatures(scene, chosenSet(meshes, faceSet));
        if (n > 0)
            return n;
    }
    if (!faceSet.empty()) {
        std::int32_t n = 0;
        switch (kind) {
        case ChooserCountKind::FaceCount:
        case ChooserCountKind::ContourFaceCount:
            n = countFaces(faceSet);
            break;
        case ChooserCountKind::GroupCount:
            n = countFeatureGroups(scene, faceSet);
            break;
        case ChooserCountKind::HoleFeatureCount:
            n = countFeatures(scene, faceSet, true);
            break;
        case ChooserCountKind::ThreadFeatureCount:
            n = countThreadFeatures(scene, faceSet);
            break;
        }
        if (n > 0)
            return n;
    }
    if (state.mode == FaceSelectionMode::ThreadWall) {
        const std::int32_t n = countThreadFeatures(scene, faceIdSetFromMeshes(meshes));
        if (n > 0)
            return n;
    }
    // A changed selection is final: its count is returned even when it is 0, so the stored choice
    // and the two fallback counts are not consulted.
    if (state.selectionChanged)
        return countMeshSelection(scene, meshes, state.mode == FaceSelectionMode::Hole);
    if (state.mode == FaceSelectionMode::Hole) {
        // Keeps the plain face count as a reserve in case the feature count comes out as 0.
        const std::int32_t n = countSelectedFaces(meshes);
        if (n > 0) {
            const std::int32_t byFeatures = countMeshSelection(scene, meshes, true);
            return byFeatures > 0 ? byFeatures : n;
        }
    }
    if (state.hasStoredChoice) {
        const std::int32_t n = countFaces(state.storedChoice);
        if (n > 0)
            return n;
        if (state.storedChoiceCount > 0)
            return state.storedChoiceCount;
    }
    // With recordCount 0 and objectCount 4 the answer is 4; with recordCount 2 it is 2.
    return recordCount > 0 ? recordCount : objectCount;
}
