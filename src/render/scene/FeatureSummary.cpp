/*
 * Connects face choices with the scene in both directions. buildFeatureSummary and
 * recognizedFeatureList read meshes and report their shells or hole outlines, while applyToScene
 * writes a face set into the meshes' selections and announces it. All three look meshes up through
 * the scene but differ on a miss: the summary gives up as a whole, the other two skip the entry.
 */
#include "FeatureSummary.h"

#include "ModelFaceRecords.h"
#include "Scene.h"
#include "Sigs.h"

#include "internal/FeatureRecords.h"

#include "../primitives/Geometry.h"
#include "../primitives/Mesh.h"

#include <set>

namespace {

using featurerecords::isModelMesh;

} // namespace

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
        // One unknown name voids the whole summary, including objects already gathered; empty,
        // repeated and IgnoresStates entries are merely skipped.
        if (!mesh)
            return {};
        if (mesh->kind == MeshKind::IgnoresStates)
            continue;
        std::vector<Mesh *> models;
        // A model with its own face ids stands for itself; otherwise models are gathered from its
        // children, so one object can span several meshes.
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
            if (m->id.empty())
                return {};
            const std::vector<features::FaceIds> groups = features::modelShells(modelFacesOf(*m));
            if (groups.empty())
                return {};
            for (const features::FaceIds &g : groups)
                object.shells.push_back(SummaryShell{m->id, g.front(), g});
        }
        // Two objects with 1 and 3 shells give a count of 4 and set hasMultiShell; four objects
        // with one shell each also give 4 but leave it unset. The shells must be read before
        // object is moved from below.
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
        const std::vector<RecognisedHoleOutline> found = features::holeOutlines(
            modelFacesOf(*mesh), currentUcsTransform(mesh, scene).modelToUcs, ids);
        outlines.insert(outlines.end(), found.begin(), found.end());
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
        mesh->selectedFaces = features::distinctPositiveIds(ids);
        // The highlighted set follows, or the view would hover the chosen faces as unchosen.
        mesh->secondFaces = mesh->selectedFaces;
        // An entry with no positive id clears its mesh but is not handed to the scene's selection.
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
    // With nothing chosen, the scene's own mesh selection and the cache are left as they were.
    if (count == 0)
        return 0;
    features::FeatureCache &state = scene->featureCache;
    if (state.mode != features::FaceSelectionMode::Off)
        state.markSelectionChanged();
    // The call after this passes on scene->selection, so the scene has to take the meshes first.
    scene->selectMeshes(meshes, true);
    Sigs::instance()->selectMeshes(scene->selection);
    return count;
}
