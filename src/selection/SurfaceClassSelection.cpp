/*
 * Sorts face records into curved and inclined classes and toggles the selection of one class over
 * a whole scene. selectAllSurfaces first walks the meshes and collects matching face ids without
 * changing any selection, then applies one decision, select or deselect, to all of them and
 * announces the result. Faces shaded from above are taken out before that decision. A settable
 * scene source gives other code access to the scene and its feature cache.
 */
#include "SurfaceClassSelection.h"

#include <geometry/features/FaceChoice.h>
#include <geometry/mesh/FaceRecord.h>
#include <render/primitives/Mesh.h>
#include <render/scene/ModelFaceRecords.h>
#include <render/scene/Scene.h>
#include <render/scene/Sigs.h>
#include <render/scene/TopShadingCache.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace selection {

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

// The faces that a tool from above cannot reach leave the list; a plane facing down always.
void dropTopShadedFaces(Mesh *mesh, Scene *scene, std::vector<std::int32_t> &ids)
{
    const features::FaceMatchSettings &settings = scene->featureCache.settings;
    if (ids.empty() || !settings.useTopShading)
        return;
    // The flags are indexed by face id minus one; they count only when the call returns true,
    // while the test for downward planes works without them.
    std::vector<std::uint8_t> flags;
    const bool shaded = topShadingForFaces(mesh, scene, ids, flags);
    ids.erase(std::remove_if(ids.begin(), ids.end(),
                             [&](std::int32_t id) {
                                 const FaceRecord *r = findFaceRecord(mesh->ucsFaceRecords, id);
                                 if (r && r->surfaceKind == SurfaceKind::Plane) {
                                     // The axis need not have unit length, so z is divided by it;
                                     // a near-zero axis skips the test. With axis (0, 0, -2) the
                                     // quotient is -1, which is below -0.9 for a downwardCosine of
                                     // 0.9, so the face goes.
                                     const float len = glm::length(r->axis);
                                     if (len > 1e-6f && r->axis.z / len < -settings.downwardCosine)
                                         return true;
                                 }
                                 return shaded && id >= 1 &&
                                        static_cast<std::size_t>(id) <= flags.size() &&
                                        flags[id - 1] != 0;
                             }),
              ids.end());
}

} // namespace

bool isCurvedSurface(const FaceRecord &face, const features::FaceMatchSettings &settings)
{
    if (face.faceId < 1 || face.surfaceKind == SurfaceKind::Plane ||
        face.surfaceKind == SurfaceKind::Unset)
        return false;
    // verticalAngle is in degrees and semiAngle in radians. A cone of 0.5 rad is about 28.6
    // degrees: it passes at once for a limit of 20, but for a limit of 30 isInclinedBy decides.
    const double t = settings.verticalAngle;
    if (face.surfaceKind == SurfaceKind::Cone &&
        std::abs(face.semiAngle * kDegreesPerRadian) >= t)
        return true;
    return Face::isInclinedBy(face, t) == Face::OBLIQ;
}

bool isInclinedPlane(const FaceRecord &face, const features::FaceMatchSettings &settings)
{
    return face.faceId >= 1 && face.surfaceKind == SurfaceKind::Plane &&
           Face::isInclinedBy(face, settings.verticalAngle) == Face::OBLIQ;
}

std::function<Scene *()> &surfaceSceneSource()
{
    // Built on the first call and returned by reference, so assigning to the result installs the
    // source.
    static std::function<Scene *()> source;
    return source;
}

Scene *faceChoiceScene()
{
    const std::function<Scene *()> &source = surfaceSceneSource();
    // The source is asked on each call, so a changed scene is picked up; calling an empty
    // std::function would throw.
    return source ? source() : nullptr;
}

features::FeatureCache *sceneFeatureCache()
{
    Scene *scene = faceChoiceScene();
    return scene ? &scene->featureCache : nullptr;
}

void selectAllSurfaces(Scene *scene, const FacePredicate &predicate)
{
    if (!scene || !predicate)
        return;
    std::unordered_set<const Mesh *> visited;
    std::vector<std::pair<Mesh *, std::vector<std::int32_t>>> found;
    // Known only once every mesh has been visited, which is why changes wait for the second pass.
    bool allSelected = true;
    std::function<void(Mesh *)> visit = [&](Mesh *mesh) {
        if (!mesh)
            return;
        // insert comes last, so only meshes that qualify are marked, and one reached by two paths
        // is collected once. Children are visited even when their parent is hidden or of another
        // kind.
        const bool take = mesh->kind == MeshKind::FaceSelectable && mesh->isVisible() &&
                          visited.insert(mesh).second;
        if (take && updateMeshUcsFaces(mesh, scene)) {
            std::vector<std::int32_t> ids;
            for (const FaceRecord &face : mesh->ucsFaceRecords)
                if (predicate(face, scene->featureCache.settings))
                    ids.push_back(face.faceId);
            dropTopShadedFaces(mesh, scene, ids);
            const std::unordered_set<int> selected(mesh->selectedFaces.begin(),
                                                   mesh->selectedFaces.end());
            for (std::int32_t id : ids)
                if (!selected.count(id))
                    allSelected = false;
            if (!ids.empty())
                found.emplace_back(mesh, std::move(ids));
        }
        // Iterates over a copy, so a change to the child list during the visit cannot invalidate
        // the loop.
        for (Mesh *child : std::vector<Mesh *>(mesh->children))
            visit(child);
    };
    for (const auto &[layer, meshes] : scene->layers)
        for (const MeshRef &m : meshes)
            visit(m.get());
    if (found.empty())
        return;

    // Starts from the current selection without nulls and duplicates, so meshes that have no
    // matching face stay selected.
    std::vector<Mesh *> chosen;
    {
        std::unordered_set<const Mesh *> seen;
        for (Mesh *m : scene->selection)
            if (m && seen.insert(m).second)
                chosen.push_back(m);
    }
    for (auto &[mesh, ids] : found) {
        std::vector<int> &faces = mesh->selectedFaces;
        // With faces {2, 5} selected and {2, 7} matching, 7 is missing, so the result is {2, 5,
        // 7}; a second call finds both matches selected and leaves {5}.
        if (allSelected) {
            const std::unordered_set<int> drop(ids.begin(), ids.end());
            faces.erase(std::remove_if(faces.begin(), faces.end(),
                                       [&](int id) { return drop.count(id) != 0; }),
                        faces.end());
        } else {
            std::unordered_set<int> have(faces.begin(), faces.end());
            for (std::int32_t id : ids)
                if (have.insert(id).second)
                    faces.push_back(id);
        }
        const auto at = std::find(chosen.begin(), chosen.end(), mesh);
        if (faces.empty()) {
            mesh->pickedFace = -1;
            if (at != chosen.end())
                chosen.erase(at);
        } else {
            mesh->pickedFace = faces.back();
            if (at == chosen.end())
                chosen.push_back(mesh);
        }
    }
    // Face lists are final before the scene takes the meshes, and the signals pass
    // scene->selection as selectMeshes left it, so they come last.
    scene->featureCache.markSelectionChanged();
    scene->selectMeshes(chosen, true);
    Sigs::instance()->selectMeshes(scene->selection);
    Sigs::instance()->selectionModified(scene->selection, false);
}

} // namespace selection
