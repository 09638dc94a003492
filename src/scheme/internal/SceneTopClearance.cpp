/*
 * Measures how high the tops of the scene's models and their features reach in work coordinates
 * and passes them, with the top of the stock box, to TopClearanceAnalysis. sceneTopClearance
 * resolves ids to root models, measures each admitted shell through facesTopZ, and may fall back
 * to modelTopZ for a whole model. The groups the analysis forms are then turned into plain regions
 * for the scheme services. The measuring functions return false when there is no usable height, so
 * a height counts only together with its flag.
 */
#include "SceneTopClearance.h"
#include "RootModel.h"

#include "../CNC3DSchemeServices.h"

#include <geometry/Box3.h>
#include <project/ProjectManager.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/FeatureSummary.h>
#include <render/scene/ModelFaceRecords.h>
#include <render/scene/Scene.h>
#include <toolrec/FaceSelectionOps.h>
#include <workarea/DesignAreaController.h>

#include <glm/mat4x4.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

namespace scheme_internal {

namespace {

bool isModelKind(const Mesh &mesh)
{
    // The IgnoresStates bit is masked off first, so a mesh carrying it still counts as its
    // underlying kind.
    const int kind = mesh.kind & ~MeshKind::IgnoresStates;
    return kind == MeshKind::Ordinary || kind == MeshKind::FaceSelectable;
}

// Walks the mesh tree depth first; found and z run through the whole recursion, so the caller must
// start with found false. The first vertex replaces z instead of being compared with it: from z =
// 0, heights -5 and -3 give -3, not 0.
void modelVertexTops(Scene *scene, Mesh *mesh, bool &found, double &z)
{
    if (isModelKind(*mesh) && mesh->geometry) {
        const glm::mat4 toWork = currentUcsTransform(mesh, scene).modelToUcs;
        for (const glm::vec3 &p : mesh->geometry->position.values) {
            const double h = (toWork * glm::vec4(p, 1.0f)).z;
            z = found ? std::max(z, h) : h;
            found = true;
        }
    }
    // Children are visited even when the mesh itself was passed over, so a group node without
    // geometry still yields its parts.
    for (Mesh *child : mesh->children)
        if (child)
            modelVertexTops(scene, child, found, z);
}

} // namespace

// Highest corner of the triangles lying on the wanted faces, in work coordinates. On false z is 0,
// which is no measured height.
bool facesTopZ(Scene *scene, Mesh *mesh, const std::vector<int> &faceIds, double &z)
{
    z = 0.0;
    if (!scene || !mesh || mesh->kind != MeshKind::FaceSelectable || !mesh->geometry ||
        faceIds.empty())
        return false;
    const Geometry &g = *mesh->geometry;
    const std::vector<std::uint32_t> &indices = g.indices.values;
    const std::vector<glm::vec3> &positions = g.position.values;
    const std::vector<float> &faces = g.face_id.values;
    if (indices.empty() || positions.empty() || faces.empty())
        return false;
    const std::set<int> wanted(faceIds.begin(), faceIds.end());
    const glm::mat4 toWork = currentUcsTransform(mesh, scene).modelToUcs;
    bool found = false;
    double top = 0.0;
    // Stepping while t + 3 fits ignores an incomplete last triangle: 7 indices give triangles at 0
    // and 3, and the seventh is left out.
    for (std::size_t t = 0; t + 3 <= indices.size(); t += 3) {
        bool usable = true;
        for (std::size_t k = 0; k < 3 && usable; ++k) {
            const std::uint32_t i = indices[t + k];
            // The range checks must come before faces[i] is read. Face ids are stored per vertex
            // as floats, hence the rounding, and one corner off the wanted faces drops the whole
            // triangle.
            usable = i < positions.size() && i < faces.size() &&
                     wanted.count(int(std::lround(faces[i]))) > 0;
        }
        if (!usable)
            continue;
        for (std::size_t k = 0; k < 3; ++k) {
            const double h = (toWork * glm::vec4(positions[indices[t + k]], 1.0f)).z;
            top = found ? std::max(top, h) : h;
            found = true;
        }
    }
    if (!found || !std::isfinite(top))
        return false;
    z = top;
    return true;
}

// Top of the whole tree under root. z may hold a non-finite value when this returns false, so test
// the result first.
bool modelTopZ(Scene *scene, Mesh *root, double &z)
{
    z = 0.0;
    if (!scene || !root)
        return false;
    bool found = false;
    modelVertexTops(scene, root, found, z);
    return found && std::isfinite(z);
}

TopClearanceAnalysis sceneTopClearance(Scene *scene, const std::vector<std::string> &ids,
                                       const FaceSelectionMap &filter)
{
    DesignAreaController *area = DesignAreaController::instance();
    if (ids.empty() || !scene || !scene->currentAxisNode() || !area)
        return {};
    const StockInfo stock = ProjectManager::instance()->stockInfo();
    const Box3 box = area->stockBoxInOrigin(stock.length, stock.width, stock.height);
    // Without a stock box there is nothing to clear against, so no model is measured.
    if (box.isEmpty())
        return TopClearanceAnalysis::fromMeasures(false, 0.0, {});

    // The roots of the meshes, each once, in order; an id without a mesh or a root without
    // a name leaves the run incomplete (an empty model).
    std::vector<std::vector<MeasuredTop>> models;
    std::set<std::string> seen;
    for (const std::string &id : ids) {
        Mesh *mesh = scene->findMesh(id);
        if (!mesh)
            mesh = scene->findMeshRecursive(id);
        Mesh *root = rootModelOf(mesh);
        if (!root || root->id.empty()) {
            models.emplace_back();
            continue;
        }
        // Several meshes of one model share a root and are measured once. Ids without a usable
        // root never get here, so each of them adds its own empty entry.
        if (!seen.insert(root->id).second)
            continue;
        const QString model = QString::fromStdString(root->id);
        std::vector<MeasuredTop> tops;
        bool failed = false;
        // The summary is built from the root, so sibling meshes are considered even when the id
        // named just one of them.
        const FeatureSummary summary = buildFeatureSummary(scene, {root->id});
        for (const SummaryObject &object : summary.objects)
            for (const SummaryShell &shell : object.shells) {
                std::vector<int> faces(shell.faceIds.begin(), shell.faceIds.end());
                if (!FaceSelection::containsFeature(shell.meshName, faces, filter))
                    continue;
                MeasuredTop t;
                t.objectName = model;
                t.meshName = QString::fromStdString(shell.meshName);
                t.faceIds = QList<int>(faces.begin(), faces.end());
                Mesh *owner =
                    shell.meshName.empty() ? nullptr : scene->findMeshRecursive(shell.meshName);
                // An empty or unknown mesh name gives a null owner, which facesTopZ answers with
                // false.
                t.measured = facesTopZ(scene, owner, faces, t.topZ);
                failed = failed || !t.measured;
                tops.push_back(t);
            }
        // One unmeasured shell discards the other tops of the model too, since a partial set could
        // hide the highest one.
        if (tops.empty() || failed) {
            tops.clear();
            // A filter that admits nothing of the model asks for none of it.
            if (filter.empty()) {
                // The whole-model entry has no mesh name and no faces, and is added even when its
                // own measurement fails.
                MeasuredTop whole;
                whole.objectName = model;
                whole.measured = modelTopZ(scene, root, whole.topZ);
                tops.push_back(whole);
            }
        }
        models.push_back(std::move(tops));
    }
    return TopClearanceAnalysis::fromMeasures(true, box.max.z, models);
}

// One region per group in the same order, invalid groups included; objectName becomes meshId and
// meshName becomes stepMeshId.
std::vector<TopClearanceRegion> topClearanceRegionsOf(const std::vector<TopClearanceGroup> &groups)
{
    std::vector<TopClearanceRegion> out;
    for (const TopClearanceGroup &g : groups) {
        TopClearanceRegion region;
        region.valid = g.valid;
        region.height = g.minClearance;
        for (const TopClearanceFeature &f : g.features) {
            TopClearanceFace face;
            face.meshId = f.objectName.toStdString();
            face.stepMeshId = f.meshName.toStdString();
            face.faces.assign(f.faceIds.begin(), f.faceIds.end());
            region.faces.push_back(std::move(face));
        }
        out.push_back(std::move(region));
    }
    return out;
}

// Passes an empty filter, the case in which a model may be measured as a whole.
std::vector<TopClearanceRegion> sceneTopClearanceRegions(const std::vector<std::string> &ids)
{
    Scene *scene = DesignAreaController::instance()->scene();
    return topClearanceRegionsOf(
        TopClearanceAnalysis::groups(sceneTopClearance(scene, ids, FaceSelectionMap())));
}

} // namespace scheme_internal
