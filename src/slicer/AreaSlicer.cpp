#include "AreaSlicer.h"

#include "internal/SlicerMeshes.h"

#include <geometry/ContourRebuild.h>
#include <preview/ToolpathMesh.h>
#include <render/primitives/GCodeGeometry.h>
#include <render/primitives/GCodeMaterial.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <toolpath/Toolpath.h>
#include <toolpath/ToolpathError.h>

#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>

#include <cmath>
#include <memory>
#include <set>
#include <unordered_set>
#include <utility>

namespace {

// A slice loop finer than this is a setting error, not a job.
constexpr double kMaxDepthLevels = 1e6;

using slicer::isModelMesh;
using slicer::sceneToWork;

float workHeight(const glm::mat4 &toWork, const glm::vec3 &p)
{
    return (toWork * glm::vec4(p, 1.0f)).z;
}

// Selected face ids of a face-selectable mesh: its list, else its current face; empty when
// nothing is selected.
std::unordered_set<int> faceSelection(const Mesh &mesh)
{
    if (!mesh.selectedFaces.empty())
        return {mesh.selectedFaces.begin(), mesh.selectedFaces.end()};
    if (mesh.pickedFace != -1)
        return {mesh.pickedFace};
    return {};
}

void growByModelMesh(Box3 &box, const Mesh &mesh, const glm::mat4 &toWork, bool transform)
{
    const Geometry &g = *mesh.geometry;
    const std::vector<glm::vec3> &positions = g.position.values;
    const std::vector<float> &faceIds = g.face_id.values;
    const glm::mat4 matrix = toWork * mesh.worldMatrix;
    const std::unordered_set<int> selection =
        (mesh.kind & MeshKind::FaceSelectable) && faceIds.size() == positions.size()
            ? faceSelection(mesh)
            : std::unordered_set<int>{};
    const auto add = [&](std::size_t v) {
        if (v >= positions.size())
            return;
        if (!selection.empty() && selection.count(static_cast<int>(faceIds[v])) == 0)
            return;
        box.expandByPoint(transform ? glm::vec3(matrix * glm::vec4(positions[v], 1.0f))
                                    : positions[v]);
    };
    // An unindexed geometry draws its positions in order.
    if (g.indices.values.empty()) {
        for (std::size_t v = 0; v < positions.size(); ++v)
            add(v);
    } else {
        for (std::uint32_t v : g.indices.values)
            add(v);
    }
}

void growByTree(Box3 &box, Mesh *mesh, const glm::mat4 &toWork, bool transform)
{
    if (isModelMesh(mesh))
        growByModelMesh(box, *mesh, toWork, transform);
    for (Mesh *child : mesh->children)
        growByTree(box, child, toWork, transform);
}

// The program's form of a pass list: leaving a flagged point for an unflagged one is a link
// the tool travels (lifted by the writer), every other move cuts. The writers take a rapid to
// a point at depth at the start height, so the first point is plunged into and a link's end is
// a rapid and then a plunge, or the next pass would be fed into from above.
std::shared_ptr<const toolpath::Toolpath>
passToolpath(const std::vector<toolpath::PassPoint> &passList)
{
    auto path = std::make_shared<toolpath::Toolpath>();
    for (std::size_t i = 0; i < passList.size(); ++i) {
        const glm::vec3 p(passList[i]);
        if (i == 0) {
            path->append(p, toolpath::MoveKind::Plunge);
        } else if (passList[i - 1].w > 0.5f && !(passList[i].w > 0.5f)) {
            path->append(p, toolpath::MoveKind::Rapid);
            path->append(p, toolpath::MoveKind::Plunge);
        } else {
            path->append(p, toolpath::MoveKind::Cut);
        }
    }
    path->retractBefore.assign(path->size(), 0);
    return path;
}

} // namespace

AreaSlicer::AreaSlicer(Scene *workScene)
    : scene(workScene), faceRecordSource(&AreaSlicer::facesFromRecords)
{
}

void AreaSlicer::setFaceRecordSource(FaceRecordSource source)
{
    faceRecordSource = source ? std::move(source) : &AreaSlicer::facesFromRecords;
}

void AreaSlicer::setObjects(std::vector<Mesh *> meshes)
{
    objects = std::move(meshes);
}

void AreaSlicer::setOtherToolParams(std::vector<toolpath::PathGenParams> params)
{
    otherToolParams = std::move(params);
}

void AreaSlicer::setGcodeMeshUuidMap(const MeshUuidMap &map)
{
    gcodeMeshUuidMap = map; // a self-assignment leaves the map as it is
}

void AreaSlicer::setNameList(std::vector<std::string> names)
{
    nameList = std::move(names);
}

std::vector<Mesh *> AreaSlicer::collectModelMeshes()
{
    std::vector<Mesh *> found;
    if (!scene)
        return found;
    for (const MeshRef &top : scene->layers[SceneLayer::Coordinate]) {
        top->traverse([&found](Mesh *m) {
            if (isModelMesh(m))
                found.push_back(m);
        });
    }
    return found;
}

std::vector<float> AreaSlicer::depthLevels(std::vector<Mesh *> meshes,
                                           toolpath::PathGenParams params, float floorHeight)
{
    const float step = params.stepDown;
    const float start = -params.startDepth;
    if (!std::isfinite(step) || step <= 0.0f)
        throw ToolpathError("depthLevels: the step-down must be a finite value above 0");
    if (!std::isfinite(start) || !std::isfinite(floorHeight) ||
        (static_cast<double>(start) - floorHeight) / step > kMaxDepthLevels)
        throw ToolpathError("depthLevels: too many levels between the start height "
                            "and the floor for the step-down");

    std::set<float> heights;
    const glm::mat4 toWork = sceneToWork(scene);
    for (Mesh *mesh : meshes) {
        mesh->updateBoundingBox();
        const Box3 box = mesh->worldBoundingBox();
        if (box.isEmpty())
            continue;
        heights.insert(workHeight(toWork, box.max));
        heights.insert(workHeight(toWork, box.min));
    }
    for (float h = start - step; h > floorHeight;) {
        heights.insert(h);
        const float next = h - step;
        // A step below the float spacing at this height would never get below the floor.
        if (!(next < h))
            throw ToolpathError("depthLevels: the step-down is too small for the "
                                "heights");
        h = next;
    }
    heights.insert(floorHeight);
    return {heights.lower_bound(floorHeight), heights.end()};
}

Box3 AreaSlicer::workBox(Mesh *mesh, bool transform)
{
    Box3 box;
    if (mesh)
        growByTree(box, mesh, sceneToWork(scene), transform);
    return box;
}

bool AreaSlicer::addPassPreview(const std::vector<toolpath::PassPoint> &passList,
                                toolpath::PathGenParams params)
{
    if (passList.empty())
        return false;
    AxisNodeMesh *node = scene ? scene->currentAxisNode() : nullptr;
    if (!node)
        return false;
    const double seconds = toolpath::estimateMachiningTime(passList, params);

    const glm::vec3 red(1.0f, 0.0f, 0.0f);
    const glm::vec3 blue(0.0f, 0.0f, 1.0f);
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> colours;
    positions.reserve(passList.size() * 2);
    colours.reserve(passList.size() * 2);
    for (std::size_t i = 0; i + 1 < passList.size(); ++i) {
        const glm::vec3 from(passList[i]);
        const glm::vec3 to(passList[i + 1]);
        const bool flagged = passList[i].w > 0.5f;
        positions.push_back(from);
        // Leaving a flagged point for an unflagged one: zero-length pairs on both ends keep
        // the link's ends visible as separate segments.
        if (flagged && passList[i + 1].w == 0.0f)
            positions.insert(positions.end(), {from, from, to, to});
        positions.push_back(to);
        colours.resize(positions.size(), flagged ? red : blue);
    }
    auto geometry = std::make_unique<GCodeGeometry>(positions, colours);
    geometry->sourceToolpath = passToolpath(passList);
    // The start marker: 1 on the very first vertex.
    geometry->vertexTags.assign(positions.size(), 0);
    if (!positions.empty())
        geometry->vertexTags.front() = 1;

    auto *mesh = new Mesh(geometry.release(), new GCodeMaterial, MeshKind::Ordinary);
    mesh->kind = MeshKind::Toolpath;
    mesh->name = preview::kToolpathMeshName;
    node->add(mesh);

    lastProcessingTime = seconds;
    gcodeMeshUuidMap[groupKey].push_back(mesh->id);
    previewParams.push_back(std::move(params));
    return true;
}

void AreaSlicer::removeOperationPreviews()
{
    if (scene) {
        for (const auto &entry : gcodeMeshUuidMap) {
            for (const std::string &uuid : entry.second) {
                if (Mesh *mesh = scene->findMeshRecursive(uuid))
                    scene->removeMesh(mesh); // the answer's hold frees it
            }
        }
    }
    gcodeMeshUuidMap.clear();
    previewParams.clear();
}

std::vector<FlaggedContour>
AreaSlicer::mergeRegionContours(std::vector<FlaggedContour> contours) const
{
    return ::mergeRegionContours(contours);
}
