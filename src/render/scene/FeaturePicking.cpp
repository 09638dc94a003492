#include "internal/FeaturePicking.h"

#include "ModelFaceRecords.h"
#include "Scene.h"
#include "ThreadWalls.h"
#include "TopShadingCache.h"

#include "internal/FeatureRecords.h"

#include "../primitives/Mesh.h"

#include <geometry/features/FaceChoice.h>
#include <geometry/features/FaceSets.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <set>

namespace {

using featurerecords::isModelMesh;

using features::FaceSelectionMode;

features::FeatureCache &state()
{
    return features::FeatureCache::instance();
}

const features::FaceMatchSettings &settings()
{
    return *state().settings;
}

bool expansionSwitchesOn()
{
    const features::FaceMatchSettings &s = settings();
    return s.active &&
           (s.chainSelection || s.featureSelection || s.sameBoundsCenterZ || s.sameBoundsSize);
}

bool sameBoundsModeOn()
{
    const features::FaceMatchSettings &s = settings();
    return state().mode == FaceSelectionMode::Surface && s.active &&
           (s.sameBoundsCenterZ || s.sameBoundsSize);
}

void markChangedWhenChoosing()
{
    if (state().mode != FaceSelectionMode::Off)
        state().markSelectionChanged();
}

bool contains(const std::vector<int> &list, int id)
{
    return std::find(list.begin(), list.end(), id) != list.end();
}

// The chain's orientation class: a cone at least as steep as the vertical angle is oblique.
std::int32_t chainClass(const FaceRecord &face)
{
    return features::featureOrientation(face, settings().verticalAngle);
}

bool isChainNeighbour(const FaceRecord *seed, const FaceRecord *r, const FaceRecord *u)
{
    if (!r || !u || chainClass(*r) != chainClass(*u))
        return false;
    if (chainClass(*r) == Face::HORIZ) {
        if (r->surfaceKind != SurfaceKind::Plane || u->surfaceKind != SurfaceKind::Plane)
            return false;
        const double lr = glm::length(glm::dvec3(r->axis));
        const double lu = glm::length(glm::dvec3(u->axis));
        if (!(lr >= 1e-6) || !(lu >= 1e-6) ||
            std::fabs(glm::dot(glm::dvec3(r->axis), glm::dvec3(u->axis))) / (lr * lu) <= 0.9659)
            return false;
    }
    if (!settings().chainSameHeight)
        return true;
    auto valid = [](const FaceRecord *f) {
        return std::isfinite(f->zMin) && std::isfinite(f->zMax) && f->zMin <= f->zMax;
    };
    if (valid(seed) && valid(u) &&
        std::fabs((seed->zMax - seed->zMin) - (u->zMax - u->zMin)) <= 0.5 &&
        std::fabs(seed->zMin - u->zMin) <= 0.5 && std::fabs(seed->zMax - u->zMax) <= 0.5)
        return true;
    const double t = settings().radiusRatioTolerance;
    return seed->surfaceKind == SurfaceKind::Torus && r->surfaceKind == SurfaceKind::Torus &&
           u->surfaceKind == SurfaceKind::Torus && seed->blendMark == r->blendMark &&
           r->blendMark == u->blendMark && features::isSameCurvedSurface(seed, r, t) &&
           features::isSameCurvedSurface(r, u, t) && features::isSameCurvedSurface(seed, u, t) &&
           valid(seed) && valid(u) &&
           (std::fabs(seed->zMax - u->zMax) <= 0.5 || std::fabs(seed->zMin - u->zMin) <= 0.5) &&
           std::min(seed->zMax, u->zMax) - std::max(seed->zMin, u->zMin) >= -0.5;
}

// Runs the expansion from the picked face alone and answers what it selected; the mesh's
// selection and picked face are put back.
template <typename Expand> std::vector<int> expansionOf(Mesh *mesh, Expand expand)
{
    const std::vector<int> saved = mesh->selectedFaces;
    const int picked = mesh->pickedFace;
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
        if (replace) {
            m->selectedFaces.clear();
            m->pickedFace = -1;
        }
        if (ids.empty())
            continue;
        addSelectedFaces(m, ids);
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

void addSelectedFaces(Mesh *mesh, const std::vector<std::int32_t> &ids)
{
    if (!mesh)
        return;
    auto &faces = mesh->selectedFaces;
    faces.insert(faces.end(), ids.begin(), ids.end());
    std::sort(faces.begin(), faces.end());
    faces.erase(std::unique(faces.begin(), faces.end()), faces.end());
}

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
                if (!m || !seen.insert(m).second)
                    return;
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

bool isFinishingWallFace(const FaceRecord *face)
{
    const features::FaceMatchSettings &s = settings();
    if (!state().finishingWallFilter || state().mode != FaceSelectionMode::Surface || !s.active ||
        !face)
        return false;
    if (face->surfaceKind == SurfaceKind::Cone &&
        s.verticalAngle <= std::fabs(face->semiAngle) * 57.29577951308232)
        return false;
    return Face::isInclinedBy(*face, s.verticalAngle) == Face::VERT;
}

bool isPickedFinishingWallFace(Mesh *mesh, Scene *scene)
{
    if (!state().finishingWallFilter || !mesh || mesh->pickedFace <= 0 ||
        !updateMeshUcsFaces(mesh, scene))
        return false;
    return isFinishingWallFace(findFaceRecord(mesh->ucsFaceRecords, mesh->pickedFace));
}

void selectFaceChain(Mesh *mesh, Scene *scene)
{
    const features::FaceMatchSettings &s = settings();
    if (!s.chainSelection || !isModelMesh(mesh) || mesh->pickedFace <= 0 ||
        mesh->faceAdjacency.empty() || !updateMeshUcsFaces(mesh, scene) ||
        isPickedFinishingWallFace(mesh, scene))
        return;
    if (s.useTopShading && !updateTopShading(mesh, scene, s.verticalAngle, s.verticalAngle, 0,
                                             topshading::kTagChain, true))
        return;
    const std::vector<FaceRecord> &records = mesh->ucsFaceRecords;
    const FaceRecord *seed = findFaceRecord(records, mesh->pickedFace);
    if (!seed)
        return;
    const std::vector<const FaceRecord *> table = buildFaceIndexById(mesh, records, 0);
    const auto at = static_cast<std::size_t>(mesh->pickedFace);
    if (at >= table.size() || !table[at])
        return;
    auto hidden = [&](const FaceRecord *f) {
        return isTopShadingBlocked(mesh, f, table, s, s.useTopShading);
    };
    if (hidden(seed)) {
        if (s.allowShadedFace)
            addSelectedFaces(mesh, {seed->faceId});
        else
            deselectFaces(mesh, {seed->faceId});
        return;
    }
    std::vector<char> visited(table.size(), 0);
    std::vector<std::int32_t> result{seed->faceId};
    visited[at] = 1;
    std::deque<std::int32_t> queue{seed->faceId};
    while (!queue.empty()) {
        const std::int32_t c = queue.front();
        queue.pop_front();
        if (c <= 0 || static_cast<std::size_t>(c) >= table.size() || !table[c])
            continue;
        const FaceRecord *r = table[c];
        if (r->faceId <= 0 || static_cast<std::size_t>(r->faceId) > mesh->faceAdjacency.size())
            continue;
        for (std::int32_t m : mesh->faceAdjacency[static_cast<std::size_t>(r->faceId) - 1]) {
            if (m <= 0 || static_cast<std::size_t>(m) >= table.size() || visited[m] || !table[m])
                continue;
            const FaceRecord *u = table[m];
            if (isFinishingWallFace(u)) {
                visited[m] = 1;
            } else if (isChainNeighbour(seed, r, u)) {
                visited[m] = 1;
                if (!hidden(u)) {
                    result.push_back(m);
                    queue.push_back(m);
                }
            }
        }
    }
    addSelectedFaces(mesh, result);
}

std::int32_t featureClass(const FaceRecord *face, const features::FaceMatchSettings &settings)
{
    if (!face)
        return 4;
    const std::int32_t o = Face::isInclinedBy(*face, settings.verticalAngle);
    const bool vertical = o == Face::VERT;
    const bool shallowCone = face->surfaceKind == SurfaceKind::Cone &&
                             std::fabs(face->semiAngle) * 57.29577951308232 < settings.coneAngle;
    switch (face->surfaceKind) {
    case SurfaceKind::Plane: {
        if (o == Face::OBLIQ)
            return 3;
        if (o == Face::VERT)
            return 4;
        const double len = glm::length(glm::dvec3(face->axis));
        return len > 0 && face->axis.z / len > 0.5 ? 2 : 4;
    }
    case SurfaceKind::Cylinder:
        if (vertical)
            return face->facesInward ? 0 : 1;
        return face->blendMark == 2 || !face->facesInward ? 3 : 4;
    case SurfaceKind::Cone:
        if (!shallowCone)
            return 3;
        if (vertical)
            return face->facesInward ? 0 : 1;
        return face->facesInward ? 4 : 3;
    default:
        return 3;
    }
}

bool isBottomFace(const FaceRecord &face, const features::FaceMatchSettings &settings,
                  double lowestCentroid)
{
    if (face.surfaceKind != SurfaceKind::Plane ||
        Face::isInclinedBy(face, settings.verticalAngle) != Face::HORIZ)
        return false;
    const double len = glm::length(glm::dvec3(face.axis));
    return len > 0 && face.axis.z / len < -0.5 && face.centroid.z <= lowestCentroid + 1.0;
}

void selectSimilarFeatures(Mesh *mesh, Scene *scene)
{
    const features::FaceMatchSettings &s = settings();
    if (!s.featureSelection || !isModelMesh(mesh) || mesh->pickedFace <= 0 ||
        !updateMeshUcsFaces(mesh, scene) || isPickedFinishingWallFace(mesh, scene))
        return;
    if (s.useTopShading &&
        !updateTopShading(mesh, scene, 1.0, s.coneAngle, 1, topshading::kTagFeature, true))
        return;
    const std::vector<FaceRecord> &records = mesh->ucsFaceRecords;
    const int picked = mesh->pickedFace;
    const FaceRecord *p = findFaceRecord(records, picked);
    if (!p)
        return;
    const std::vector<const FaceRecord *> table = buildFaceIndexById(mesh, records, 0);
    double lowest = INFINITY;
    for (const FaceRecord &r : records)
        lowest = std::min(lowest, static_cast<double>(r.centroid.z));
    auto alone = [&](bool keep) {
        if (keep)
            addSelectedFaces(mesh, {picked});
        else
            deselectFaces(mesh, {picked});
    };
    if (isBottomFace(*p, s, lowest)) {
        alone(!s.useTopShading || (p->topShaded && s.allowShadedFace));
        return;
    }
    const std::int32_t e = featureClass(p, s);
    if (s.useTopShading && p->topShaded) {
        alone(s.allowShadedFace);
        return;
    }
    auto depth = [](const FaceRecord &x) {
        return x.height > 0.01 ? x.height : 2 * std::fabs(x.axisPoint.z - x.centroid.z);
    };
    std::vector<std::int32_t> result{picked};
    for (const FaceRecord &r : records) {
        if (r.faceId == picked || isFinishingWallFace(&r) || isBottomFace(r, s, lowest))
            continue;
        const std::int32_t m = featureClass(&r, s);
        if (m != e || e == 4)
            continue;
        if (e == 0) {
            if (r.radius > 1e-6 && p->radius > 1e-6 &&
                std::fabs(r.radius - p->radius) <= s.holeRadiusTolerance &&
                std::fabs(depth(r) - depth(*p)) <= s.holeDepthTolerance)
                result.push_back(r.faceId);
        } else if (std::fabs(r.centroid.z - p->centroid.z) <= s.featureHeightTolerance) {
            result.push_back(r.faceId);
        }
    }
    if (s.useTopShading) {
        std::vector<std::int32_t> shaded;
        for (std::int32_t id : result)
            if (id > 0 && static_cast<std::size_t>(id) < table.size() && table[id] &&
                table[id]->topShaded)
                shaded.push_back(id);
        result.erase(std::remove_if(result.begin(), result.end(),
                                    [&](std::int32_t id) { return contains(shaded, id); }),
                     result.end());
        deselectFaces(mesh, shaded);
    }
    addSelectedFaces(mesh, result);
}

bool isFaceBoxValid(const FaceRecord &face)
{
    if (!face.boxValid)
        return false;
    for (int k = 0; k < 3; ++k)
        if (!std::isfinite(face.boxMin[k]) || !std::isfinite(face.boxMax[k]) ||
            face.boxMin[k] > face.boxMax[k])
            return false;
    return true;
}

bool selectSameBoundsFaces(Mesh *mesh, Scene *scene, int operation, std::vector<Mesh *> *list)
{
    if (!mesh || mesh->pickedFace < 1 || !updateMeshUcsFaces(mesh, scene))
        return false;
    const features::FaceMatchSettings &s = settings();
    const int picked = mesh->pickedFace;
    const FaceRecord *found = findFaceRecord(mesh->ucsFaceRecords, picked);
    const FaceRecord reference = found ? *found : FaceRecord{};
    const bool wall = isFinishingWallFace(found);
    std::vector<Mesh *> meshes = collectVisibleModelMeshes(scene);
    if (std::find(meshes.begin(), meshes.end(), mesh) == meshes.end())
        meshes.push_back(mesh);
    auto near = [](double a, double b) { return std::fabs(a - b) <= 0.001; };
    auto matches = [&](const FaceRecord &q) {
        if (!(s.sameBoundsCenterZ || s.sameBoundsSize) || !isFaceBoxValid(reference) ||
            !isFaceBoxValid(q))
            return false;
        const glm::dvec3 a = reference.boxMax - reference.boxMin;
        const glm::dvec3 b = q.boxMax - q.boxMin;
        if (s.sameBoundsCenterZ && !near(reference.boxMin.z + a.z * 0.5, q.boxMin.z + b.z * 0.5))
            return false;
        if (s.sameBoundsSize && !(near(a.z, b.z) && ((near(a.x, b.x) && near(a.y, b.y)) ||
                                                     (near(a.x, b.y) && near(a.y, b.x)))))
            return false;
        return true;
    };
    std::vector<std::vector<std::int32_t>> ids(meshes.size());
    for (std::size_t k = 0; k < meshes.size(); ++k) {
        if (!wall)
            for (const FaceRecord &q : meshes[k]->ucsFaceRecords)
                if (q.faceId > 0 && !isFinishingWallFace(&q) && matches(q))
                    ids[k].push_back(q.faceId);
        if (meshes[k] == mesh && !contains(ids[k], picked))
            ids[k].push_back(picked);
    }
    if (operation == 0) {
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
    markChangedWhenChoosing();
    return true;
}

bool selectSimilarThreadHoles(Mesh *mesh, Scene *scene, bool replace, std::vector<Mesh *> *list)
{
    if (!isModelMesh(mesh) || mesh->pickedFace <= 0 || !updateMeshUcsFaces(mesh, scene))
        return false;
    const int picked = mesh->pickedFace;
    if (!updateTopShading(mesh, scene, 1.0, 1.0, 1, topshading::kTagThreadHole, true)) {
        deselectFaces(mesh, {picked});
        return false;
    }
    const FaceRecord *found = findFaceRecord(mesh->ucsFaceRecords, picked);
    if (!found || !found->isHoleFace || found->holeGroup < 1 ||
        isHoleGroupExcluded(mesh->id, found->holeGroup) ||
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

void deselectPickedExpansion(Mesh *mesh, Scene *scene)
{
    if (!isModelMesh(mesh) || mesh->pickedFace <= 0)
        return;
    const int a = mesh->pickedFace;
    std::vector<std::int32_t> expansion;
    if (settings().active && settings().chainSelection) {
        const std::vector<int> chain = expansionOf(mesh, [&] { selectFaceChain(mesh, scene); });
        expansion.insert(expansion.end(), chain.begin(), chain.end());
    }
    if (settings().active && settings().featureSelection) {
        const std::vector<int> similar =
            expansionOf(mesh, [&] { selectSimilarFeatures(mesh, scene); });
        expansion.insert(expansion.end(), similar.begin(), similar.end());
    }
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
    if (!isPickedFinishingWallFace(mesh, scene))
        return false;
    if (add)
        addSelectedFaces(mesh, {mesh->pickedFace});
    else
        deselectFaces(mesh, {mesh->pickedFace});
    updateSelectedMeshList(mesh, affected);
    markChangedWhenChoosing();
    return true;
}

} // namespace

bool SceneFeatureRecognition::hasEntries() const
{
    return state().isPickActive();
}

bool SceneFeatureRecognition::selectPickedFeature(Mesh *mesh, std::vector<Mesh *> &affected)
{
    Scene *scene = nullptr;
    if (!startPick(mesh, sceneOf, scene))
        return false;
    const FaceSelectionMode mode = state().mode;
    const int picked = mesh->pickedFace;
    const bool finishingWall = isPickedFinishingWallFace(mesh, scene);
    if (!finishingWall && sameBoundsModeOn())
        return selectSameBoundsFaces(mesh, scene, 0, &affected);
    if (finishingWall) {
        selectSingleFace(mesh, scene, picked, &affected);
        markChangedWhenChoosing();
        return true;
    }
    if (mode == FaceSelectionMode::Off || mode == FaceSelectionMode::Surface) {
        mesh->selectedFaces = {picked};
        if (expansionSwitchesOn()) {
            selectFaceChain(mesh, scene);
            selectSimilarFeatures(mesh, scene);
        }
        normalizeFaceSelection(mesh);
        updateSelectedMeshList(mesh, affected);
        markChangedWhenChoosing();
        return true;
    }
    const bool holes = mode == FaceSelectionMode::Hole;
    const bool selectable = holes ? isSelectableThreadHole(mesh, scene, picked)
                                  : isSelectableThreadWall(mesh, scene, picked);
    if (selectable) {
        const bool done = holes ? selectSimilarThreadHoles(mesh, scene, true, &affected)
                                : selectSimilarThreadWalls(mesh, scene, true, &affected);
        if (done) {
            markChangedWhenChoosing();
            return true;
        }
    }
    if (!state().allowPlainFaces) {
        if (!selectable) {
            deselectFaces(mesh, {picked});
            updateSelectedMeshList(mesh, affected);
        }
        return false;
    }
    selectSingleFace(mesh, scene, picked, &affected);
    markChangedWhenChoosing();
    return true;
}

bool SceneFeatureRecognition::addPickedFeature(Mesh *mesh, std::vector<Mesh *> &affected)
{
    Scene *scene = nullptr;
    if (!startPick(mesh, sceneOf, scene))
        return false;
    if (editFinishingWall(mesh, scene, affected, true))
        return true;
    if (sameBoundsModeOn())
        return selectSameBoundsFaces(mesh, scene, 1, &affected);
    const FaceSelectionMode mode = state().mode;
    const int picked = mesh->pickedFace;
    const bool holes = mode == FaceSelectionMode::Hole;
    const bool walls = mode == FaceSelectionMode::ThreadWall;
    const bool ok = walls   ? isSelectableThreadWall(mesh, scene, picked)
                    : holes ? isSelectableThreadHole(mesh, scene, picked)
                            : false;
    if ((holes || walls) && !ok && !state().allowPlainFaces) {
        deselectFaces(mesh, {picked});
        updateSelectedMeshList(mesh, affected);
        return false;
    }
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
    } else if (!holes && !walls && expansionSwitchesOn()) {
        selectFaceChain(mesh, scene);
        selectSimilarFeatures(mesh, scene);
    }
    if (failed) {
        mesh->pickedFace = picked;
        if (!state().allowPlainFaces)
            return false;
        if (!contains(mesh->selectedFaces, picked))
            mesh->selectedFaces.push_back(picked);
        mesh->pickedFace = picked;
    }
    updateSelectedMeshList(mesh, affected);
    markChangedWhenChoosing();
    return true;
}

bool SceneFeatureRecognition::removePickedFeature(Mesh *mesh, std::vector<Mesh *> &affected)
{
    Scene *scene = nullptr;
    if (!startPick(mesh, sceneOf, scene))
        return false;
    if (editFinishingWall(mesh, scene, affected, false))
        return true;
    if (sameBoundsModeOn())
        return selectSameBoundsFaces(mesh, scene, 2, &affected);
    const FaceSelectionMode mode = state().mode;
    const int e = mesh->pickedFace;
    bool fallback = false;
    if (mode == FaceSelectionMode::ThreadWall) {
        ThreadWallGroup wall;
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
    } else if (expansionSwitchesOn()) {
        deselectPickedExpansion(mesh, scene);
    } else {
        mesh->pickedFace = -1;
        deselectFaces(mesh, {e});
    }
    if (fallback) {
        mesh->pickedFace = -1;
        deselectFaces(mesh, {e});
        updateSelectedMeshList(mesh, affected);
    }
    if (mode != FaceSelectionMode::Hole && mode != FaceSelectionMode::ThreadWall)
        updateSelectedMeshList(mesh, affected);
    markChangedWhenChoosing();
    return true;
}
