/*
 * Turns a pick on a mesh into changes of the face selection, on that mesh or across the visible
 * models with matching faces. The pick methods at the end expect pickedFace to be set already;
 * they test for finishing walls, then same-bounds matching, then branch on the mode in the feature
 * cache. Selections live in each mesh's selectedFaces and pickedFace, and updateSelectedMeshList
 * keeps the caller's mesh list in step. Helpers may reset pickedFace to -1, so code that needs the
 * id afterwards holds it in a local first. Successful picks end by marking the selection changed
 * unless the mode is Off.
 */
#include "internal/FeaturePicking.h"

#include "ModelFaceRecords.h"
#include "Scene.h"
#include "ThreadWalls.h"
#include "TopShadingCache.h"

#include "internal/FeatureRecords.h"

#include "../primitives/Mesh.h"

#include <geometry/features/FaceChoice.h>
#include <geometry/features/FaceGrowth.h>
#include <geometry/features/FaceSets.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

using featurerecords::isModelMesh;

using features::FaceSelectionMode;

const features::FeatureCache &state(const Scene *scene)
{
    return featurerecords::featureCacheOf(scene);
}

const features::FaceMatchSettings &settings(const Scene *scene)
{
    return state(scene).settings;
}

bool expansionSwitchesOn(const Scene *scene)
{
    const features::FaceMatchSettings &s = settings(scene);
    return s.active &&
           (s.chainSelection || s.featureSelection || s.sameBoundsCenterZ || s.sameBoundsSize);
}

bool sameBoundsModeOn(const Scene *scene)
{
    // Same-bounds matching replaces chain and feature growth, but only in Surface mode; in Off
    // mode the same switches merely count as expansion switches.
    const features::FaceMatchSettings &s = settings(scene);
    return state(scene).mode == FaceSelectionMode::Surface && s.active &&
           (s.sameBoundsCenterZ || s.sameBoundsSize);
}

void markChangedWhenChoosing(Scene *scene)
{
    if (scene && scene->featureCache.mode != FaceSelectionMode::Off)
        scene->featureCache.markSelectionChanged();
}

// The finishing wall filter holds vertical faces back from a Surface choice's growth.
bool finishingFilterOn(const Scene *scene)
{
    return state(scene).finishingWallFilter && state(scene).mode == FaceSelectionMode::Surface &&
           settings(scene).active;
}

// Takes the faces a pick's growth drops out of the selection, then adds those it gained.
void applyGrowth(Mesh *mesh, const features::FaceGrowth &growth)
{
    // Removing first means an id present in both lists ends up selected. If the picked face is
    // among the removed ones, pickedFace becomes -1 and adding does not bring it back, so a growth
    // step run afterwards returns at once.
    deselectFaces(mesh, growth.removed);
    if (growth.adds)
        addSelectedFaces(mesh, growth.added);
}

bool contains(const std::vector<int> &list, int id)
{
    return std::find(list.begin(), list.end(), id) != list.end();
}

// Runs the expansion from the picked face alone and answers what it selected; the mesh's
// selection and picked face are put back.
template <typename Expand> std::vector<int> expansionOf(Mesh *mesh, Expand expand)
{
    const std::vector<int> saved = mesh->selectedFaces;
    const int picked = mesh->pickedFace;
    // Starting from the picked face alone keeps faces selected earlier out of the answer. Both
    // fields are saved because growth may also reset pickedFace.
    mesh->selectedFaces = {picked};
    expand();
    std::vector<int> result = mesh->selectedFaces;
    mesh->selectedFaces = saved;
    mesh->pickedFace = picked;
    return result;
}

// Applies the similar faces of each visible model; the meshes that got faces in `gained`.
template <typename Similar>
bool applySimilar(Mesh *mesh, Scene *scene, bool replace, std::vector<Mesh *> *list,
                  Similar similar)
{
    std::vector<Mesh *> gained;
    for (Mesh *m : collectVisibleModelMeshes(scene)) {
        const std::vector<std::int32_t> ids = similar(m, m == mesh);
        // Under replace every visible model loses its selection, including those without a match,
        // so a false result does not mean the old selections survived.
        if (replace) {
            m->selectedFaces.clear();
            m->pickedFace = -1;
        }
        if (ids.empty())
            continue;
        addSelectedFaces(m, ids);
        // After a replace pickedFace is -1 here, so normalizing makes the highest selected id the
        // picked one: matches 12 and 20 give 20, whichever was clicked.
        normalizeFaceSelection(m);
        gained.push_back(m);
    }
    if (gained.empty()) {
        deselectFaces(mesh, {mesh->pickedFace});
        return false;
    }
    if (list) {
        if (replace)
            *list = gained;
        else
            for (Mesh *m : gained)
                updateSelectedMeshList(m, *list);
    }
    return true;
}

// Takes the similar faces out of every visible model; whether any selection shrank.
template <typename Similar>
bool removeSimilar(Mesh *mesh, Scene *scene, std::vector<Mesh *> &list, Similar similar)
{
    bool shrank = false;
    for (Mesh *m : collectVisibleModelMeshes(scene)) {
        const std::vector<std::int32_t> ids = similar(m, m == mesh);
        if (ids.empty())
            continue;
        const std::size_t before = m->selectedFaces.size();
        deselectFaces(m, ids);
        shrank = shrank || m->selectedFaces.size() < before;
        updateSelectedMeshList(m, list);
    }
    return shrank;
}

} // namespace

// Drops the ids and, when the picked face is among them, resets pickedFace to -1. That reset
// matters: normalizeFaceSelection refills an empty selection from a positive pickedFace, so a face
// just removed would otherwise come back.
void deselectFaces(Mesh *mesh, const std::vector<std::int32_t> &ids)
{
    if (!mesh || ids.empty())
        return;
    auto &faces = mesh->selectedFaces;
    faces.erase(std::remove_if(faces.begin(), faces.end(), [&](int f) { return contains(ids, f); }),
                faces.end());
    if (contains(ids, mesh->pickedFace))
        mesh->pickedFace = -1;
}

// Merges the ids and leaves the list sorted without repeats: [7, 2] plus [5, 2] gives [2, 5, 7].
// pickedFace is not touched.
void addSelectedFaces(Mesh *mesh, const std::vector<std::int32_t> &ids)
{
    if (!mesh)
        return;
    auto &faces = mesh->selectedFaces;
    faces.insert(faces.end(), ids.begin(), ids.end());
    std::sort(faces.begin(), faces.end());
    faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
}

// Restores the rules for a model's selection: ids positive, sorted and unique, and pickedFace
// either one of them or -1. For example [9, 0, 4, 9] with picked face 6 becomes [4, 9] with picked
// face 9. Meshes that are no model are left alone.
void normalizeFaceSelection(Mesh *mesh)
{
    if (!isModelMesh(mesh))
        return;
    auto &faces = mesh->selectedFaces;
    if (mesh->pickedFace > 0 && faces.empty())
        faces.push_back(mesh->pickedFace);
    faces.erase(std::remove_if(faces.begin(), faces.end(), [](int f) { return f <= 0; }),
                faces.end());
    std::sort(faces.begin(), faces.end());
    faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
    if (faces.empty())
        mesh->pickedFace = -1;
    else if (!(mesh->pickedFace > 0 && contains(faces, mesh->pickedFace)))
        mesh->pickedFace = faces.back();
}

// Adds the model when its selection has faces and it is not listed yet, and takes it out when the
// selection is empty, so the list never gains a duplicate here.
void updateSelectedMeshList(Mesh *mesh, std::vector<Mesh *> &list)
{
    if (!isModelMesh(mesh))
        return;
    normalizeFaceSelection(mesh);
    const auto at = std::find(list.begin(), list.end(), mesh);
    if (mesh->selectedFaces.empty()) {
        mesh->pickedFace = -1;
        if (at != list.end())
            list.erase(at);
    } else if (at == list.end()) {
        list.push_back(mesh);
    }
}

std::vector<Mesh *> collectVisibleModelMeshes(Scene *scene)
{
    std::vector<Mesh *> found;
    if (!scene)
        return found;
    std::set<const Mesh *> seen;
    for (const auto &[layer, list] : scene->layers)
        for (const MeshRef &top : list) {
            if (!top)
                continue;
            top->traverse([&](Mesh *m) {
                // A mesh reachable more than once, for example through two layers, is handled the
                // first time only.
                if (!m || !seen.insert(m).second)
                    return;
                // The order of the tests keeps hidden meshes from having records built. A model
                // whose records or UCS faces cannot be brought up to date is left out, so callers
                // can read ucsFaceRecords of the result.
                if (isModelMesh(m) && m->isVisible() && featurerecords::ensureRecordsOf(m, scene) &&
                    updateMeshUcsFaces(m, scene))
                    found.push_back(m);
            });
        }
    return found;
}

void selectSingleFace(Mesh *mesh, Scene *scene, std::int32_t faceId, std::vector<Mesh *> *list)
{
    if (!mesh)
        return;
    // Hidden models keep their selections; only visible ones are cleared. The given mesh is set
    // below even when it is hidden itself.
    for (Mesh *m : collectVisibleModelMeshes(scene)) {
        m->selectedFaces.clear();
        m->pickedFace = -1;
    }
    mesh->selectedFaces = {faceId};
    mesh->pickedFace = faceId;
    normalizeFaceSelection(mesh);
    if (list) {
        list->clear();
        updateSelectedMeshList(mesh, *list);
    }
}

bool isFinishingWallFace(const Scene *scene, const FaceRecord *face)
{
    return finishingFilterOn(scene) && face && features::isFinishingWall(*face, settings(scene));
}

bool isPickedFinishingWallFace(Mesh *mesh, Scene *scene)
{
    if (!state(scene).finishingWallFilter || !mesh || mesh->pickedFace <= 0 ||
        !updateMeshUcsFaces(mesh, scene))
        return false;
    return isFinishingWallFace(scene, findFaceRecord(mesh->ucsFaceRecords, mesh->pickedFace));
}

void selectFaceChain(Mesh *mesh, Scene *scene)
{
    const features::FaceMatchSettings &s = settings(scene);
    // This tests chainSelection but not the active switch; the pick methods check active before
    // they come here. A finishing wall never starts a chain.
    if (!s.chainSelection || !isModelMesh(mesh) || mesh->pickedFace <= 0 ||
        mesh->faceAdjacency.empty() || !updateMeshUcsFaces(mesh, scene) ||
        isPickedFinishingWallFace(mesh, scene))
        return;
    // When the settings ask for top shading and it cannot be updated, the selection stays as it
    // was.
    if (s.useTopShading && !updateTopShading(mesh, scene, s.verticalAngle, s.verticalAngle, 0,
                                             topshading::kTagChain, true))
        return;
    applyGrowth(mesh, features::faceChain(modelFacesOf(*mesh), mesh->pickedFace, s,
                                          finishingFilterOn(scene)));
}

void selectSimilarFeatures(Mesh *mesh, Scene *scene)
{
    const features::FaceMatchSettings &s = settings(scene);
    if (!s.featureSelection || !isModelMesh(mesh) || mesh->pickedFace <= 0 ||
        !updateMeshUcsFaces(mesh, scene) || isPickedFinishingWallFace(mesh, scene))
        return;
    if (s.useTopShading &&
        !updateTopShading(mesh, scene, 1.0, s.coneAngle, 1, topshading::kTagFeature, true))
        return;
    applyGrowth(mesh, features::similarFeatureFaces(modelFacesOf(*mesh), mesh->pickedFace, s,
                                                    finishingFilterOn(scene)));
}

// Selects the faces whose bounds match the picked face under the settings, over the visible models
// plus this mesh even if hidden. Operation 0 replaces the selection, 2 removes the matches and any
// other value adds them. Returns false only without a mesh or a pick, or when the mesh's UCS faces
// cannot be updated.
bool selectSameBoundsFaces(Mesh *mesh, Scene *scene, int operation, std::vector<Mesh *> *list)
{
    if (!mesh || mesh->pickedFace < 1 || !updateMeshUcsFaces(mesh, scene))
        return false;
    const features::FaceMatchSettings &s = settings(scene);
    const int picked = mesh->pickedFace;
    const FaceRecord *found = findFaceRecord(mesh->ucsFaceRecords, picked);
    // Copied by value, because collecting the visible models updates the UCS faces of this mesh
    // again and could leave a pointer into the old records.
    const FaceRecord reference = found ? *found : FaceRecord{};
    const bool wall = isFinishingWallFace(scene, found);
    std::vector<Mesh *> meshes = collectVisibleModelMeshes(scene);
    if (std::find(meshes.begin(), meshes.end(), mesh) == meshes.end())
        meshes.push_back(mesh);
    std::vector<std::vector<std::int32_t>> ids(meshes.size());
    for (std::size_t k = 0; k < meshes.size(); ++k) {
        // A picked finishing wall matches nothing else, so its id goes in alone through the test
        // below.
        if (!wall)
            ids[k] = features::sameBoundsFaces(meshes[k]->ucsFaceRecords, reference, s,
                                               finishingFilterOn(scene));
        if (meshes[k] == mesh && !contains(ids[k], picked))
            ids[k].push_back(picked);
    }
    if (operation == 0) {
        // Listed models may be hidden by now and so absent from meshes; they are cleared here or
        // they would keep faces while no longer listed.
        if (list) {
            for (Mesh *m : *list)
                if (isModelMesh(m)) {
                    m->selectedFaces.clear();
                    m->pickedFace = -1;
                }
            list->clear();
        }
        for (Mesh *m : meshes) {
            m->selectedFaces.clear();
            m->pickedFace = -1;
        }
    }
    for (std::size_t k = 0; k < meshes.size(); ++k) {
        if (operation == 2)
            deselectFaces(meshes[k], ids[k]);
        else
            addSelectedFaces(meshes[k], ids[k]);
        normalizeFaceSelection(meshes[k]);
        if (list)
            updateSelectedMeshList(meshes[k], *list);
    }
    markChangedWhenChoosing(scene);
    return true;
}

bool selectSimilarThreadHoles(Mesh *mesh, Scene *scene, bool replace, std::vector<Mesh *> *list)
{
    if (!isModelMesh(mesh) || mesh->pickedFace <= 0 || !updateMeshUcsFaces(mesh, scene))
        return false;
    const int picked = mesh->pickedFace;
    if (!updateTopShading(mesh, scene, 1.0, 1.0, 1, topshading::kTagThreadHole, true)) {
        // Each refusal from here on takes the picked face out again, so callers that want to keep
        // it must restore both the selection and pickedFace.
        deselectFaces(mesh, {picked});
        return false;
    }
    const FaceRecord *found = findFaceRecord(mesh->ucsFaceRecords, picked);
    if (!found || !found->isHoleFace || found->holeGroup < 1 ||
        isHoleGroupExcluded(scene, mesh->id, found->holeGroup) ||
        isHoleGroupShaded(mesh->ucsFaceRecords, found->holeGroup)) {
        deselectFaces(mesh, {picked});
        return false;
    }
    const FaceRecord reference = *found;
    return applySimilar(mesh, scene, replace, list, [&](Mesh *m, bool same) {
        return findSimilarThreadHoleFaces(m, scene, reference, same, true);
    });
}

bool selectSimilarThreadWalls(Mesh *mesh, Scene *scene, bool replace, std::vector<Mesh *> *list)
{
    if (!isModelMesh(mesh) || mesh->pickedFace <= 0)
        return false;
    const int picked = mesh->pickedFace;
    ThreadWallGroup wall;
    if (!isSelectableThreadWall(mesh, scene, picked) ||
        !findThreadWallGroup(buildThreadWallGroups(mesh, scene), picked, wall)) {
        deselectFaces(mesh, {picked});
        return false;
    }
    return applySimilar(mesh, scene, replace, list, [&](Mesh *m, bool same) {
        return findSimilarThreadWallFaces(m, scene, wall, picked, same);
    });
}

// Removes what selecting the picked face would have added: chain and similar faces are each grown
// from that face alone and their union is taken out. With picked face 5, chain [5, 6] and similar
// faces [5, 9], faces 5, 6 and 9 go.
void deselectPickedExpansion(Mesh *mesh, Scene *scene)
{
    if (!isModelMesh(mesh) || mesh->pickedFace <= 0)
        return;
    const int a = mesh->pickedFace;
    std::vector<std::int32_t> expansion;
    if (settings(scene).active && settings(scene).chainSelection) {
        const std::vector<int> chain = expansionOf(mesh, [&] { selectFaceChain(mesh, scene); });
        expansion.insert(expansion.end(), chain.begin(), chain.end());
    }
    if (settings(scene).active && settings(scene).featureSelection) {
        const std::vector<int> similar =
            expansionOf(mesh, [&] { selectSimilarFeatures(mesh, scene); });
        expansion.insert(expansion.end(), similar.begin(), similar.end());
    }
    // Nothing was grown, for example in Off mode with only a same-bounds switch set, so the picked
    // face goes alone.
    if (expansion.empty())
        expansion = {a};
    std::sort(expansion.begin(), expansion.end());
    expansion.erase(std::unique(expansion.begin(), expansion.end()), expansion.end());
    deselectFaces(mesh, expansion);
}

namespace {

// The scene of a pick on the mesh's picked face, with the mesh's records made; false when the
// mesh is no model or nothing is picked.
bool startPick(Mesh *mesh, const std::function<Scene *()> &sceneOf, Scene *&scene)
{
    if (!isModelMesh(mesh) || mesh->pickedFace <= 0)
        return false;
    scene = sceneOf ? sceneOf() : nullptr;
    featurerecords::ensureRecordsOf(mesh, scene);
    return true;
}

// Under the finishing wall filter the picked face is added or removed alone.
bool editFinishingWall(Mesh *mesh, Scene *scene, std::vector<Mesh *> &affected, bool add)
{
    // False means the face is no finishing wall and the caller goes on with its normal handling;
    // it is not a failure.
    if (!isPickedFinishingWallFace(mesh, scene))
        return false;
    if (add)
        addSelectedFaces(mesh, {mesh->pickedFace});
    else
        deselectFaces(mesh, {mesh->pickedFace});
    updateSelectedMeshList(mesh, affected);
    markChangedWhenChoosing(scene);
    return true;
}

} // namespace

bool SceneFeatureRecognition::hasEntries() const
{
    return state(sceneOf ? sceneOf() : nullptr).isPickActive();
}

bool SceneFeatureRecognition::selectPickedFeature(Mesh *mesh, std::vector<Mesh *> &affected)
{
    Scene *scene = nullptr;
    if (!startPick(mesh, sceneOf, scene))
        return false;
    const FaceSelectionMode mode = state(scene).mode;
    const int picked = mesh->pickedFace;
    const bool finishingWall = isPickedFinishingWallFace(mesh, scene);
    if (!finishingWall && sameBoundsModeOn(scene))
        return selectSameBoundsFaces(mesh, scene, 0, &affected);
    if (finishingWall) {
        selectSingleFace(mesh, scene, picked, &affected);
        markChangedWhenChoosing(scene);
        return true;
    }
    if (mode == FaceSelectionMode::Off || mode == FaceSelectionMode::Surface) {
        // Only this mesh's selection is replaced; growth must start from the picked face alone,
        // and other meshes are not touched in these modes.
        mesh->selectedFaces = {picked};
        if (expansionSwitchesOn(scene)) {
            selectFaceChain(mesh, scene);
            selectSimilarFeatures(mesh, scene);
        }
        normalizeFaceSelection(mesh);
        updateSelectedMeshList(mesh, affected);
        markChangedWhenChoosing(scene);
        return true;
    }
    // Off and Surface are handled above, so any mode but Hole takes the thread wall route from
    // here.
    const bool holes = mode == FaceSelectionMode::Hole;
    const bool selectable = holes ? isSelectableThreadHole(mesh, scene, picked)
                                  : isSelectableThreadWall(mesh, scene, picked);
    if (selectable) {
        const bool done = holes ? selectSimilarThreadHoles(mesh, scene, true, &affected)
                                : selectSimilarThreadWalls(mesh, scene, true, &affected);
        if (done) {
            markChangedWhenChoosing(scene);
            return true;
        }
    }
    if (!state(scene).allowPlainFaces) {
        // Plain faces are not allowed, so a face that does not fit the mode is taken out of the
        // selection and the list follows.
        if (!selectable) {
            deselectFaces(mesh, {picked});
            updateSelectedMeshList(mesh, affected);
        }
        return false;
    }
    selectSingleFace(mesh, scene, picked, &affected);
    markChangedWhenChoosing(scene);
    return true;
}

bool SceneFeatureRecognition::addPickedFeature(Mesh *mesh, std::vector<Mesh *> &affected)
{
    Scene *scene = nullptr;
    if (!startPick(mesh, sceneOf, scene))
        return false;
    if (editFinishingWall(mesh, scene, affected, true))
        return true;
    if (sameBoundsModeOn(scene))
        return selectSameBoundsFaces(mesh, scene, 1, &affected);
    const FaceSelectionMode mode = state(scene).mode;
    const int picked = mesh->pickedFace;
    const bool holes = mode == FaceSelectionMode::Hole;
    const bool walls = mode == FaceSelectionMode::ThreadWall;
    // In Off and Surface mode ok stays false, and the pair holes and walls tells that case from a
    // refused hole or wall face.
    const bool ok = walls   ? isSelectableThreadWall(mesh, scene, picked)
                    : holes ? isSelectableThreadHole(mesh, scene, picked)
                            : false;
    if ((holes || walls) && !ok && !state(scene).allowPlainFaces) {
        deselectFaces(mesh, {picked});
        updateSelectedMeshList(mesh, affected);
        return false;
    }
    // Saved before the picked face is added, so a failed growth can put back exactly what was
    // selected.
    const std::vector<int> saved = mesh->selectedFaces;
    if (!contains(mesh->selectedFaces, picked))
        mesh->selectedFaces.push_back(picked);
    bool failed = false;
    if (ok) {
        const bool done = holes ? selectSimilarThreadHoles(mesh, scene, false, &affected)
                                : selectSimilarThreadWalls(mesh, scene, false, &affected);
        if (!done) {
            mesh->selectedFaces = saved;
            failed = true;
        }
    } else if (!holes && !walls && expansionSwitchesOn(scene)) {
        selectFaceChain(mesh, scene);
        selectSimilarFeatures(mesh, scene);
    }
    if (failed) {
        // The helpers may have reset pickedFace on failure, so it is put back here, also for the
        // early return where the old selection stands.
        mesh->pickedFace = picked;
        if (!state(scene).allowPlainFaces)
            return false;
        if (!contains(mesh->selectedFaces, picked))
            mesh->selectedFaces.push_back(picked);
        mesh->pickedFace = picked;
    }
    updateSelectedMeshList(mesh, affected);
    markChangedWhenChoosing(scene);
    return true;
}

bool SceneFeatureRecognition::removePickedFeature(Mesh *mesh, std::vector<Mesh *> &affected)
{
    Scene *scene = nullptr;
    if (!startPick(mesh, sceneOf, scene))
        return false;
    if (editFinishingWall(mesh, scene, affected, false))
        return true;
    if (sameBoundsModeOn(scene))
        return selectSameBoundsFaces(mesh, scene, 2, &affected);
    const FaceSelectionMode mode = state(scene).mode;
    // Held apart from pickedFace, because taking faces out of this mesh can reset pickedFace while
    // other models are still to be searched.
    const int e = mesh->pickedFace;
    bool fallback = false;
    if (mode == FaceSelectionMode::ThreadWall) {
        ThreadWallGroup wall;
        // The fallback also applies when a wall was found but no selection shrank: then just the
        // clicked face is taken out.
        fallback = !findThreadWallGroup(buildThreadWallGroups(mesh, scene), e, wall) ||
                   !removeSimilar(mesh, scene, affected, [&](Mesh *m, bool same) {
                       return findSimilarThreadWallFaces(m, scene, wall, e, same);
                   });
    } else if (mode == FaceSelectionMode::Hole) {
        const FaceRecord *r =
            updateMeshUcsFaces(mesh, scene) ? findFaceRecord(mesh->ucsFaceRecords, e) : nullptr;
        if (!r || !r->isHoleFace || r->holeGroup <= 0) {
            fallback = true;
        } else {
            const FaceRecord reference = *r;
            fallback = !removeSimilar(mesh, scene, affected, [&](Mesh *m, bool same) {
                return findSimilarThreadHoleFaces(m, scene, reference, same, false);
            });
        }
    } else if (expansionSwitchesOn(scene)) {
        deselectPickedExpansion(mesh, scene);
    } else {
        mesh->pickedFace = -1;
        deselectFaces(mesh, {e});
    }
    if (fallback) {
        // pickedFace must be -1 before the list update, or normalizing an emptied selection would
        // put the face back.
        mesh->pickedFace = -1;
        deselectFaces(mesh, {e});
        updateSelectedMeshList(mesh, affected);
    }
    // Hole and thread wall removals have already updated the list inside removeSimilar or the
    // fallback.
    if (mode != FaceSelectionMode::Hole && mode != FaceSelectionMode::ThreadWall)
        updateSelectedMeshList(mesh, affected);
    markChangedWhenChoosing(scene);
    return true;
}
