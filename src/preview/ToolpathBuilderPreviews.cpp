// The builder's test previews: region outlines of selected line meshes drawn as line meshes,
// so the region and ring code can be watched on screen.

#include "ToolpathBuilder.h"
#include "internal/Log.h"

#include "internal/MergeGroups.h"
#include "MeshNesting.h"

#include <geometry/ClipperHelper.h>
#include <render/primitives/AxisGeometry.h>
#include <render/primitives/GCodeGeometry.h>
#include <render/primitives/GCodeMaterial.h>
#include <render/primitives/Material.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/MeshBasicMaterial.h>
#include <render/scene/Scene.h>
#include <toolpath/ToolpathError.h>
#include <toolpath/path/OffsetRingWorkers.h>
#include <toolpath/path/RingClosures.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace preview {

namespace {

constexpr char kTestPreviewName[] = "gcode_test";
constexpr char kClipperPreviewName[] = "gcode_clipper";
const glm::vec3 kPreviewCyan(0.0f, 1.0f, 1.0f);
const glm::vec3 kOutlineWhite(1.0f);

void appendAtZeroHeight(std::vector<glm::vec3> &positions, const Polyline &points)
{
    for (const glm::dvec2 &p : points)
        positions.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y), 0.0f);
}

// A white line mesh through the points (kind 2); the caller owns it.
Mesh *makeOutlineMesh(const Polyline &points)
{
    std::vector<glm::vec3> positions;
    appendAtZeroHeight(positions, points);
    return new Mesh(new AxisGeometry(positions, kOutlineWhite),
                    new MeshBasicMaterial(kOutlineWhite), MeshKind::Shape);
}

// Outer and hole polylines as one region: the region code skips an empty polyline, so the
// outer count counts only the outer ones kept.
Polylines unitedRegions(const Utility::ClipperHelper &helper, const Polylines &polylines,
                        std::size_t outerCount)
{
    Polylines kept;
    int keptOuter = 0;
    for (std::size_t i = 0; i < polylines.size(); ++i) {
        if (polylines[i].size() < 3)
            continue;
        kept.push_back(polylines[i]);
        if (i < outerCount)
            ++keptOuter;
    }
    return helper.unionRegions(kept, keptOuter);
}

} // namespace

Mesh *ToolpathBuilder::addLinePreview(const std::vector<glm::vec3> &positions,
                                      const std::string &name)
{
    const std::vector<glm::vec3> colours(positions.size(), kPreviewCyan);
    auto mesh = std::make_unique<Mesh>(new GCodeGeometry(positions, colours), new GCodeMaterial(),
                                       MeshKind::Toolpath);
    mesh->name = name;
    if (!scene->attachToAxisNode(mesh.get()) && !scene->add(mesh.get()))
        return nullptr;
    return mesh.release();
}

void ToolpathBuilder::testPreview(const std::vector<Mesh *> &meshes, std::int32_t outerCount)
{
    if (!scene)
        return;
    Polylines polylines;
    for (Mesh *mesh : meshes)
        polylines.push_back(contourFromMesh(mesh, true).points);
    const std::size_t outer =
        outerCount <= 0 ? meshes.size() : static_cast<std::size_t>(outerCount);
    std::vector<glm::vec3> positions;
    for (const Polyline &path : unitedRegions(*clipperHelper, polylines, outer))
        appendAtZeroHeight(positions, toolpath::closedRingToSegmentPairs(path));
    addLinePreview(positions, kTestPreviewName);
}

std::vector<Mesh *> ToolpathBuilder::regionOutlineMeshes(const std::vector<Mesh *> &outerMeshes,
                                                         const std::vector<Mesh *> &holeMeshes)
{
    Polylines polylines;
    for (Mesh *mesh : outerMeshes)
        polylines.push_back(contourFromMesh(mesh, false).points);
    for (Mesh *mesh : holeMeshes)
        polylines.push_back(contourFromMesh(mesh, false).points);
    std::vector<Mesh *> result;
    for (const Polyline &path : unitedRegions(*clipperHelper, polylines, outerMeshes.size()))
        result.push_back(makeOutlineMesh(path));
    return result;
}

std::vector<Mesh *>
ToolpathBuilder::closedRegionOutlineMeshes(const std::vector<Mesh *> &outerMeshes,
                                           const std::vector<Mesh *> &holeMeshes)
{
    for (const std::vector<Mesh *> *list : {&outerMeshes, &holeMeshes})
        for (Mesh *mesh : *list)
            if (mesh)
                mesh->updateBoundingBox();
    Polylines polylines;
    for (Mesh *mesh : outerMeshes)
        // A mesh picked as both enters once, as a hole.
        if (std::find(holeMeshes.begin(), holeMeshes.end(), mesh) == holeMeshes.end())
            polylines.push_back(contourFromMesh(mesh, false).points);
    const std::size_t outerCount = polylines.size();
    for (Mesh *mesh : holeMeshes)
        polylines.push_back(contourFromMesh(mesh, false).points);
    std::vector<Mesh *> result;
    for (const Polyline &path : unitedRegions(*clipperHelper, polylines, outerCount))
        result.push_back(makeOutlineMesh(toolpath::closedRingToSegmentPairs(path)));
    return result;
}

std::vector<Mesh *> ToolpathBuilder::unionOutlineMeshes(const std::vector<Mesh *> &meshes)
{
    Polylines polylines;
    for (Mesh *mesh : meshes) {
        Polyline points = contourFromMesh(mesh, false).points;
        if (points.size() >= 3)
            polylines.push_back(std::move(points));
    }
    std::vector<Mesh *> result;
    for (const Polyline &path : clipperHelper->unionPolylines(polylines, false)) {
        const Polyline pairs = toolpath::closedRingToSegmentPairs(path);
        if (!pairs.empty())
            result.push_back(makeOutlineMesh(pairs));
    }
    return result;
}

std::vector<Mesh *> ToolpathBuilder::mergeCrossingMeshes(const std::vector<Mesh *> &meshes,
                                                         bool consumeInputs)
{
    for (Mesh *mesh : meshes)
        if (mesh)
            mesh->updateBoundingBox();
    const auto count = static_cast<std::int32_t>(meshes.size());
    MergeGroups groups(meshes.size());
    // Meshes whose world boxes miss each other answer at once, so the pairs cost little
    // beyond the ones that overlap.
    for (std::int32_t i = 0; i < count; ++i)
        for (std::int32_t j = i + 1; j < count; ++j)
            if (relateClosedMeshes(meshes[static_cast<std::size_t>(i)],
                                   meshes[static_cast<std::size_t>(j)], true)
                    .relation == toolpath::OutlineRelation::Crossing)
                groups.merge(i, j);
    const std::vector<std::vector<std::int32_t>> members = groups.memberLists();

    // Consuming deletes members: refuse before anything is made when one of them is still
    // held by a scene or a parent, which would be left pointing at freed memory.
    if (consumeInputs)
        for (const std::vector<std::int32_t> &group : members)
            for (std::size_t m = 1; m < group.size(); ++m) {
                const Mesh *mesh = meshes[static_cast<std::size_t>(group[m])];
                if (mesh && (mesh->parent || mesh->refCount > 0))
                    throw ToolpathError("mergeCrossingMeshes: cannot consume mesh '" + mesh->name +
                                        "' held by a scene");
            }

    std::vector<Mesh *> result;
    for (std::int32_t k = 0; k < count; ++k) {
        const std::vector<std::int32_t> &group = members[static_cast<std::size_t>(k)];
        if (group.size() >= 2) {
            std::vector<Mesh *> groupMeshes;
            for (std::int32_t m : group)
                groupMeshes.push_back(meshes[static_cast<std::size_t>(m)]);
            const Mesh *first = groupMeshes.front();
            for (Mesh *merged : unionOutlineMeshes(groupMeshes)) {
                // Placed where a child of the first mesh's parent would be, without entering
                // that parent's children: the caller decides where the mesh goes.
                if (first && first->parent) {
                    merged->localMatrix = first->parent->worldMatrix;
                    merged->updateMatrixWorld();
                }
                merged->markDirty();
                result.push_back(merged);
            }
            if (consumeInputs)
                for (std::size_t m = 1; m < groupMeshes.size(); ++m)
                    delete groupMeshes[m];
        } else if (groups.isRoot(k)) {
            result.push_back(meshes[static_cast<std::size_t>(k)]);
        }
    }
    return result;
}

std::vector<std::string> ToolpathBuilder::clipperTestPreview(const toolpath::PathGenParams &params)
{
    lstNames.clear();
    if (!scene || !std::isfinite(params.offset))
        return lstNames;
    toolpath::RingOffsetSettings settings;
    settings.ringCount = 100;
    settings.ringSpacing = params.offset;
    for (Mesh *input : lstInputMeshes) {
        if (!input)
            return lstNames;
        resetContours({input});
        qCDebug(lcPreviewMeshes) << "clipper test" << QString::fromStdString(input->name);
        std::vector<glm::vec3> positions;
        for (const FlaggedContour &contour : lstContours) {
            Polylines auxiliary;
            std::vector<toolpath::polygon> rings;
            collectOffsetRings({contour}, settings, auxiliary, rings);
            for (const toolpath::polygon &ring : rings)
                appendAtZeroHeight(positions, toolpath::closedRingToSegmentPairs(ring.points));
        }
        addLinePreview(positions, kClipperPreviewName);
    }
    return lstNames;
}

} // namespace preview
