/*
 * Measures how high the chosen models reach in work coordinates and derives from it the top
 * clearance of a pocket. sceneTopClearance resolves ids to root models and measures their shells,
 * or a whole model where its shells give no complete result. The analysis then goes two ways: into
 * regions grouped by clearance, or into a plan whose depth counts from the work origin.
 * sceneTopClearanceContours takes such a plan and adds the matching rings to the scene. A separate
 * measurement finds the depth of the lowest body, limited by the stock.
 */
#include "SceneTopClearance.h"
#include "RootModel.h"

#include "../CNC3DSchemeServices.h"

#include <geometry/Box3.h>
#include <preview/ToolpathBuilder.h>
#include <project/ProjectManager.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/FeatureSummary.h>
#include <render/scene/ModelFaceRecords.h>
#include <render/scene/Scene.h>
#include <toolrec/FaceSelectionOps.h>
#include <workarea/DesignAreaController.h>
#include <workarea/TopClearancePlan.h>

#include <glm/mat4x4.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>

namespace schemeui_internal {

namespace {

// The IgnoresStates flag is masked out first, so a model mesh that carries it still counts as one.
bool isModelKind(const Mesh &mesh)
{
    const int kind = mesh.kind & ~MeshKind::IgnoresStates;
    return kind == MeshKind::Ordinary || kind == MeshKind::FaceSelectable;
}

// The highest work z of the model meshes' vertices under the mesh, or the lowest.
void modelVertexTops(Scene *scene, Mesh *mesh, bool &found, double &z, bool lowest = false)
{
    // A mesh of another kind gives no height itself, but its children are still visited.
    if (isModelKind(*mesh) && mesh->geometry) {
        const glm::mat4 toWork = currentUcsTransform(mesh, scene).modelToUcs;
        for (const glm::vec3 &p : mesh->geometry->position.values) {
            const double h = (toWork * glm::vec4(p, 1.0f)).z;
            // found and z are shared by the whole recursion, so the caller starts with found
            // false. The first vertex replaces whatever z held: heights 2, 5 and 3 give 5, or 2
            // when the lowest is asked for.
            z = !found ? h : lowest ? std::min(z, h) : std::max(z, h);
            found = true;
        }
    }
    for (Mesh *child : mesh->children)
        if (child)
            modelVertexTops(scene, child, found, z, lowest);
}

constexpr char kClearanceContourPrefix[] = "pocket_rough_top_clearance_contour_";
// The scheme's contour colour, #FF00D9.
const glm::vec3 kSchemeContourColour(1.0f, 0.0f, 217.0f / 255.0f);
constexpr std::int32_t kLargestOutline = 1;

void collectFaceSelectable(Mesh *mesh, std::vector<Mesh *> &out)
{
    if (mesh->kind == MeshKind::FaceSelectable)
        out.push_back(mesh);
    for (Mesh *child : mesh->children)
        if (child)
            collectFaceSelectable(child, out);
}

// The whole model's outline: its face selections would limit it to the chosen faces.
std::vector<Mesh *> wholeModelOutline(preview::ToolpathBuilder &builder, Mesh *root)
{
    std::vector<Mesh *> solids;
    collectFaceSelectable(root, solids);
    // The selections are saved in the order of solids and put back by the same index once the
    // outline is built. Leaving the function between the two loops would lose the face choice on
    // the meshes.
    std::vector<std::vector<int>> kept;
    for (Mesh *solid : solids) {
        kept.push_back(solid->selectedFaces);
        solid->selectedFaces.clear();
    }
    std::vector<Mesh *> objects{root};
    std::vector<Mesh *> rings =
        builder.buildProjectedContourMesh(objects, kSchemeContourColour, true, kLargestOutline);
    for (std::size_t i = 0; i < solids.size(); ++i)
        solids[i]->selectedFaces = kept[i];
    return rings;
}

} // namespace

// Measures triangles of the given faces rather than loose vertices, so a vertex that no such
// triangle uses cannot raise the top. z is 0 whenever the result is false.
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
    // The bound leaves out an incomplete last triangle: 8 indices give the triangles at 0 and 3.
    for (std::size_t t = 0; t + 3 <= indices.size(); t += 3) {
        bool usable = true;
        for (std::size_t k = 0; k < 3 && usable; ++k) {
            const std::uint32_t i = indices[t + k];
            // The range tests stand before the lookup because faces[i] is read in the same
            // expression. One corner that is out of range or on another face rules out the whole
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

// z may be left non-finite when the result is false, so it is to be read only after true.
bool modelTopZ(Scene *scene, Mesh *root, double &z)
{
    z = 0.0;
    if (!scene || !root)
        return false;
    bool found = false;
    modelVertexTops(scene, root, found, z);
    return found && std::isfinite(z);
}

// The depth is positive downwards from the work origin. Bodies reaching down to -12 and -8 give
// 12; if the stock ends at -10, the depth is limited to 10.
bool sceneBodiesBottomDepth(const std::vector<std::string> &ids, double &depth)
{
    depth = 0.0;
    DesignAreaController *area = DesignAreaController::instance();
    Scene *scene = area ? area->scene() : nullptr;
    if (ids.empty() || !scene)
        return false;
    const StockInfo stock = area->project().stockInfo();
    const Box3 box = area->stock().stockBoxInOrigin(stock.length, stock.width, stock.height);
    if (box.isEmpty())
        return false;
    bool found = false;
    double lowest = 0.0;
    std::set<std::string> seen;
    for (const std::string &id : ids) {
        Mesh *root = rootModelOf(findSchemeMesh(scene, id));
        // Several ids can lead to the same model; its root id is remembered, so it is measured
        // once.
        if (!root || !seen.insert(root->id).second)
            continue;
        bool any = false;
        double z = 0.0;
        modelVertexTops(scene, root, any, z, true);
        // A body without a finite height is passed over; the call fails only when no body is left.
        if (!any || !std::isfinite(z))
            continue;
        lowest = found ? std::min(lowest, z) : z;
        found = true;
    }
    if (!found)
        return false;
    // Below the stock's bottom is the fixture, never the part.
    depth = -std::max(lowest, static_cast<double>(box.min.z));
    return std::isfinite(depth);
}

TopClearanceAnalysis sceneTopClearance(Scene *scene, const std::vector<std::string> &ids,
                                       const FaceSelectionMap &filter)
{
    DesignAreaController *area = DesignAreaController::instance();
    // Without ids, scene, axis node or controller the result is a default analysis; an empty stock
    // box is instead reported through fromMeasures with its first argument false.
    if (ids.empty() || !scene || !scene->currentAxisNode() || !area)
        return {};
    const StockInfo stock = area->project().stockInfo();
    const Box3 box = area->stock().stockBoxInOrigin(stock.length, stock.width, stock.height);
    if (box.isEmpty())
        return TopClearanceAnalysis::fromMeasures(false, 0.0, {});

    // The roots of the meshes, each once, in order; an id without a mesh or a root without
    // a name leaves the run incomplete (an empty model).
    std::vector<std::vector<MeasuredTop>> models;
    std::set<std::string> seen;
    for (const std::string &id : ids) {
        Mesh *mesh = findSchemeMesh(scene, id);
        Mesh *root = rootModelOf(mesh);
        if (!root || root->id.empty()) {
            models.emplace_back();
            continue;
        }
        if (!seen.insert(root->id).second)
            continue;
        const QString model = QString::fromStdString(root->id);
        std::vector<MeasuredTop> tops;
        bool failed = false;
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
                t.measured = facesTopZ(scene, owner, faces, t.topZ);
                // One unmeasured shell spoils the model: the highest top could be on that very
                // shell, so the others cannot speak for it.
                failed = failed || !t.measured;
                tops.push_back(t);
            }
        // With three shells of which one failed, an empty filter replaces all three by a single
        // whole-model entry without face ids; a filter with entries leaves the model's list empty.
        if (tops.empty() || failed) {
            tops.clear();
            // A filter that admits nothing of the model asks for none of it.
            if (filter.empty()) {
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

// Invalid groups are kept as well, with their flag copied, so the regions match the groups by
// position.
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

// The empty filter allows the fallback to whole models. The controller is used directly, so it
// must exist before this is called.
std::vector<TopClearanceRegion> sceneTopClearanceRegions(const std::vector<std::string> &ids)
{
    Scene *scene = DesignAreaController::instance()->scene();
    return topClearanceRegionsOf(
        TopClearanceAnalysis::groups(sceneTopClearance(scene, ids, FaceSelectionMap())));
}

} // namespace schemeui_internal

namespace schemeui_internal {

// There are three outcomes: an invalid analysis gives ok false; a valid one without enough
// clearance gives ok true and no outlines; otherwise depth, outlines and bodies are filled.
// Callers therefore need to look at more than ok.
TopClearancePlan topClearancePlanOf(const TopClearanceAnalysis &analysis)
{
    TopClearancePlan plan;
    plan.ok = analysis.valid;
    if (!plan.ok)
        return plan;
    // The jobs measure depths down from the work origin, not from the stock top: the
    // clearance ends 0.1 above the highest top, that far below the origin.
    double highest = -std::numeric_limits<double>::infinity();
    for (const TopClearanceFeature &f : analysis.features)
        highest = std::max(highest, f.topZ);
    // A highest top of -2 gives -(-2 + 0.1) = 1.9. Without features the highest top stays at minus
    // infinity, the depth is not finite, and the plan is returned without outlines.
    const double depth = -(highest + TopClearanceAnalysis::kLift);
    if (!std::isfinite(depth) || depth <= TopClearanceAnalysis::kMinimum)
        return plan;
    plan.depth = depth;
    std::map<std::string, std::size_t> at;
    for (const TopClearanceFeature &f : analysis.features) {
        TopClearanceOutline outline;
        outline.bodyId = f.objectName.toStdString();
        outline.meshName = f.meshName.toStdString();
        outline.faceIds.assign(f.faceIds.begin(), f.faceIds.end());
        outline.topZ = f.topZ;
        plan.outlines.push_back(outline);
        // The map holds positions in plan.bodies rather than pointers, since the vector may move
        // its elements as it grows.
        const auto found = at.find(outline.bodyId);
        if (found == at.end()) {
            at.emplace(outline.bodyId, plan.bodies.size());
            plan.bodies.push_back({outline.bodyId, std::max(1, f.expectedContours)});
        } else {
            // Each feature adds at least one contour: two features of one body that expect 0 and 2
            // give 1 + 2 = 3.
            plan.bodies[found->second].expectedContours += std::max(1, f.expectedContours);
        }
    }
    return plan;
}

TopClearancePlan sceneTopClearancePlan(const std::vector<std::string> &ids,
                                       const FaceSelectionMap &faces)
{
    Scene *scene = DesignAreaController::instance()->scene();
    // Entries without a mesh or faces are dropped because sceneTopClearance tests whether the
    // filter is empty: a leftover blank entry would block its whole-model fallback.
    FaceSelectionMap filter;
    for (const auto &[mesh, list] : faces)
        if (!mesh.empty() && !list.empty())
            filter[mesh] = list;
    return topClearancePlanOf(sceneTopClearance(scene, ids, filter));
}

// Returns the ids of the rings that were placed. The checks that refuse the whole plan run before
// the first ring is built, so a refusal leaves the scene as it was.
std::vector<std::string> sceneTopClearanceContours(const TopClearancePlan &plan)
{
    DesignAreaController *controller = DesignAreaController::instance();
    Scene *scene = controller->scene();
    preview::ToolpathBuilder *builder = controller->pathBuilder();
    std::vector<std::string> made;
    if (!plan.ok || plan.outlines.empty() || !scene || !builder)
        return made;
    double top = plan.outlines.front().topZ;
    for (const TopClearanceOutline &o : plan.outlines)
        top = std::max(top, o.topZ);
    if (!std::isfinite(top))
        return made;
    // The rings share one level, so every top must be within kSameTop of the highest; a single one
    // further away means that none are drawn.
    for (const TopClearanceOutline &o : plan.outlines)
        if (!std::isfinite(o.topZ) || std::abs(o.topZ - top) > TopClearanceAnalysis::kSameTop)
            return made;
    const double level = top + TopClearanceAnalysis::kLift;
    for (const TopClearanceOutline &o : plan.outlines) {
        // A body no longer found in the scene is skipped, and the rings of the others are still
        // made.
        Mesh *root = o.bodyId.empty() ? nullptr : scene->findMeshRecursive(o.bodyId);
        if (!root)
            continue;
        std::vector<Mesh *> rings;
        // An outline with faces is limited to those faces. One without them stands for a whole
        // model, the fallback entry of the analysis, and takes the model's full outline.
        if (!o.meshName.empty() && !o.faceIds.empty()) {
            if (Mesh *mesh = scene->findMeshRecursive(o.meshName)) {
                std::vector<int> faces = o.faceIds;
                rings = builder->buildProjectedContourMeshForFaces(mesh, faces,
                                                                   kSchemeContourColour, true,
                                                                   kLargestOutline);
            }
        } else {
            rings = wholeModelOutline(*builder, root);
        }
        for (Mesh *ring : rings) {
            if (!ring)
                continue;
            const bool usable = ring->geometry && !ring->geometry->position.values.empty();
            // The first vertex, brought through the ring's local matrix, stands for the height of
            // the whole ring, which relies on the ring being flat.
            const double h =
                usable ? (ring->localMatrix * glm::vec4(ring->geometry->position.values.front(), 1.0f)).z
                       : 0.0;
            if (!usable || !std::isfinite(level) || !std::isfinite(h)) {
                // The builder has already made this mesh, so it is removed by its id; merely
                // skipping it would leave a stray ring that no caller knows of.
                controller->removeMeshesByUuid({ring->id});
                continue;
            }
            // The shift is relative: a ring at -5 with the level at -1.9 moves up by 3.1.
            ring->translate(glm::vec3(0.0f, 0.0f, static_cast<float>(level - h)));
            ring->name = kClearanceContourPrefix + ring->name;
            ring->updateBoundingBox();
            // The depth checks read the cached world box, which a moved mesh has not made.
            ring->updateMatrixWorld();
            ring->worldBoundingBox();
            controller->setMeshDisplayMode(ring->id, false, 0);
            // Recorded last, so the list holds only rings that were moved to the level and kept.
            made.push_back(ring->id);
        }
    }
    return made;
}

} // namespace schemeui_internal
