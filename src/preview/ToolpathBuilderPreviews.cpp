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

// Appends to what is already there, so several rings can share one line mesh. Coordinates narrow
// from double to float.
void appendAtZeroHeight(std::vector<glm::vec3> &positions, const Polyline &points)
{
    for (const glm::dvec2 &p : points)
        positions.emplace_back(static_cast<float>(p.x), static_cast<float>(p.y), 0.0f);
}

// A white line mesh through the points (kind 2); the caller owns it.
Polylines unitedRegions(const Utility::ClipperHelper &helper, const Polylines &polylines,
                        std::size_t outerCount)
{
    Polylines kept;
    int keptOuter = 0;
    for (std::size_t i = 0; i < polylines.size(); ++i) {
        // Fewer than three points enclose no area. Dropping them shifts the later indices, hence
        // the separate count of outer polylines.
        if (polylines[i].size() < 3)
            continue;
        kept.push_back(polylines[i]);
        // The test uses the index in the input, not in the kept list. For polylines of 4, 2 and 5
        // points with outerCount 2, two are kept but only the first counts as outer.
        if (i < outerCount)
            ++keptOuter;
    }
    return helper.unionRegions(kept, keptOuter);
}

} // namespace

// Needs a scene; the callers check it first. Returns null when the mesh could not be placed.
Mesh *ToolpathBuilder::addLinePreview(const std::vector<glm::vec3> &positions,
                                      const std::string &name)
{
    const std::vector<glm::vec3> colours(positions.size(), kPreviewCyan);
    auto mesh = std::make_unique<Mesh>(new GCodeGeometry(positions, colours), new GCodeMaterial(),
                                       MeshKind::Toolpath);
    mesh->name = name;
    // The current axis node is tried first, then the scene itself. If both refuse, the unique_ptr
    // deletes the mesh; once one accepts, release gives up ownership so that it is not deleted
    // here.
    if (!scene->attachToAxisNode(mesh.get()) && !scene->add(mesh.get()))
        return nullptr;
    return mesh.release();
}

void ToolpathBuilder::testPreview(const std::vector<Mesh *> &meshes, std::int32_t outerCount)
{
    if (!scene)
        return;
    Polylines polylines;
    // A mesh without a contour still adds an empty polyline, so indices keep matching the meshes
    // and outerCount stays valid; unitedRegions drops the empty ones.
    for (Mesh *mesh : meshes)
        polylines.push_back(contourFromMesh(mesh, true).points);
    // Zero or a negative count means that all meshes are outer.
    const std::size_t outer =
        outerCount <= 0 ? meshes.size() : static_cast<std::size_t>(outerCount);
    std::vector<glm::vec3> positions;
    for (const Polyline &path : unitedRegions(*clipperHelper, polylines, outer))
        appendAtZeroHeight(positions, toolpath::closedRingToSegmentPairs(path));
    addLinePreview(positions, kTestPreviewName);
}

std::vector<std::string> ToolpathBuilder::clipperTestPreview(const toolpath::PathGenParams &params)
{
    lstNames.clear();
    // A NaN or infinite offset stops here, before it can become the ring spacing.
    if (!scene || !std::isfinite(params.offset))
        return lstNames;
    toolpath::RingOffsetSettings settings;
    settings.ringCount = 100;
    settings.ringSpacing = params.offset;
    for (Mesh *input : lstInputMeshes) {
        // A null input ends the whole run; previews added for earlier inputs stay in the scene.
        if (!input)
            return lstNames;
        // Replaces lstContours and contourBounds, so after the loop both describe the last input
        // only.
        resetContours({input});
        qCDebug(lcPreviewMeshes) << "clipper test" << QString::fromStdString(input->name);
        std::vector<glm::vec3> positions;
        for (const FlaggedContour &contour : lstContours) {
            Polylines auxiliary;
            std::vector<toolpath::polygon> rings;
            // Each contour is offset alone, so the rings of one contour take no account of its
            // neighbours.
            collectOffsetRings({contour}, settings, auxiliary, rings);
            for (const toolpath::polygon &ring : rings)
                appendAtZeroHeight(positions, toolpath::closedRingToSegmentPairs(ring.points));
        }
        addLinePreview(positions, kClipperPreviewName);
    }
    return lstNames;
}

} // namespace preview
