#include "SelectionHeightMapPreviewBuilder.h"
#include "internal/Log.h"

#include "ToolpathMesh.h"
#include "internal/TriangleUnionOutlines.h"

#include <geometry/ClipperHelper.h>
#include <render/primitives/GCodeGeometry.h>
#include <render/primitives/GCodeMaterial.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/MeshRef.h>
#include <render/scene/Scene.h>
#include <render/scene/Sigs.h>
#include <toolpath/Toolpath.h>
#include <toolpath/ToolpathError.h>
#include <toolpath/heightmap/FBVH.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <iostream>
#include <stdexcept>
#include <utility>

namespace preview {

namespace {

// Degrees per radian as the display block has always stored it (pi/180 in single precision).
constexpr float kRadiansPerDegree = 0.017453292f;

} // namespace

SelectionHeightMapPreviewBuilder::SelectionHeightMapPreviewBuilder(Scene *workScene)
    : scene(workScene), queries(std::make_unique<HeightMapPreviewBuilder>(workScene)),
      paths(std::make_unique<ToolpathBuilder>(workScene))
{
}

SelectionHeightMapPreviewBuilder::~SelectionHeightMapPreviewBuilder() = default;

void SelectionHeightMapPreviewBuilder::setToolRequests(
    std::vector<toolpath::PathGenParams> requests)
{
    toolRequests = std::move(requests);
}

void SelectionHeightMapPreviewBuilder::setMeshIds(std::vector<std::string> ids)
{
    meshIds.clear();
    meshIds.insert(meshIds.end(), ids.begin(), ids.end());
}

void SelectionHeightMapPreviewBuilder::removePreviews()
{
    if (scene)
        for (const std::string &id : meshIds)
            if (Mesh *mesh = scene->findMeshRecursive(id))
                scene->removeMesh(mesh); // dropping the hold frees it
    meshIds.clear();
}

std::vector<std::string>
SelectionHeightMapPreviewBuilder::build(const toolpath::PathGenParams &request,
                                        std::int32_t *status)
{
    removePreviews();
    Sigs::instance()->calculationStopRequested = false;
    std::int32_t result = toolpath::kGenerationDone;
    try {
        result = runOffsetStrategy(request);
    } catch (const ToolpathArgumentError &e) {
        qCWarning(lcPreviewRelief) << "selection relief refused its values:" << e.what();
        result = toolpath::kInvalidRequest;
    } catch (const std::exception &e) {
        qCWarning(lcPreviewRelief) << "selection relief failed:" << e.what();
        result = toolpath::kGenerationFailed;
    }
    if (generator)
        generator->releaseBvh();
    if (result == toolpath::kGenerationDone && meshIds.empty())
        result = cam::kReliefNothingMade;
    // Half a preview is no preview: whatever this build made goes again.
    if (result != toolpath::kGenerationDone)
        removePreviews();
    if (status)
        *status = result;
    Sigs::instance()->progressVisible(false);
    return meshIds;
}

std::vector<Mesh *> SelectionHeightMapPreviewBuilder::collectVisiblePartMeshes()
{
    std::vector<Mesh *> found = queries->collectPartMeshes();
    found.erase(
        std::remove_if(found.begin(), found.end(), [](const Mesh *m) { return !m->isVisible(); }),
        found.end());
    return found;
}

std::vector<Mesh *> SelectionHeightMapPreviewBuilder::resolveSelectedMeshes() const
{
    if (!scene)
        return {};
    queries->setTargetMeshes(scene->selection);
    std::vector<Mesh *> out = queries->resolveTargetMeshes();
    queries->setTargetMeshes({});
    return out;
}

FlaggedContour SelectionHeightMapPreviewBuilder::gridContour() const
{
    return queries->gridContour();
}

void SelectionHeightMapPreviewBuilder::updateZRange(std::vector<Mesh *> meshes)
{
    if (meshes.empty())
        return;
    // Every corner mapped, lowest and highest taken: two corners give a bottom above the top
    // under a frame turned over.
    queries->updateZRange(std::move(meshes));
    regionBottomZ = queries->bottomOfRegion();
    regionTopZ = queries->topOfRegion();
}

FlaggedContour SelectionHeightMapPreviewBuilder::lineMeshContour(Mesh *root, bool workFrame) const
{
    return queries->lineMeshContour(root, workFrame);
}

std::vector<glm::dvec2> SelectionHeightMapPreviewBuilder::indexedVertexPoints(Mesh *root, Box3 &box,
                                                                              bool workFrame) const
{
    return preview::indexedVertexPoints(scene, root, box, workFrame);
}

std::vector<glm::dvec2>
SelectionHeightMapPreviewBuilder::triangleCornerPoints(Mesh *root, Box3 &box, bool workFrame) const
{
    return preview::triangleCornerPoints(scene, root, box, workFrame);
}

std::vector<FlaggedContour>
SelectionHeightMapPreviewBuilder::modelOutlines(std::vector<Mesh *> meshes, Box3 &bounds) const
{
    std::vector<glm::dvec2> corners;
    for (Mesh *mesh : meshes) {
        Box3 own;
        const std::vector<glm::dvec2> points = triangleCornerPoints(mesh, own, true);
        bounds.unionWith(own);
        corners.insert(corners.end(), points.begin(), points.end());
    }
    const Polylines triangles = cornerTriangles(corners);
    if (triangles.empty())
        return {};
    const Utility::ClipperHelper helper;
    // Every triangle counts as an outer polygon of the union.
    const Polylines united = helper.unionRegions(triangles, static_cast<int>(triangles.size()));
    std::vector<FlaggedContour> out;
    for (Polyline ring : united) {
        if (ring.empty())
            continue;
        ring.push_back(ring.front());
        out.emplace_back(ring);
    }
    std::sort(out.begin(), out.end(), [](const FlaggedContour &a, const FlaggedContour &b) {
        return contourArea(a) > contourArea(b);
    });
    return out;
}

void SelectionHeightMapPreviewBuilder::passMeshVertices(const std::vector<glm::vec4> &points,
                                                        std::vector<glm::vec3> &positions,
                                                        std::vector<glm::vec3> &colours,
                                                        std::vector<std::int32_t> &flags)
{
    HeightMapPreviewBuilder::passMeshVertices(points, positions, colours, flags);
    const glm::vec3 passEnd(135.0f / 255.0f);
    const glm::vec3 cut(220.0f / 255.0f);
    // The relief builder's red marks a segment that starts at a pass end.
    for (glm::vec3 &c : colours)
        c = c.x > 0.5f ? passEnd : cut;
}

void SelectionHeightMapPreviewBuilder::addPassMesh(toolpath::PathGenParams)
{
    if (!generator || !scene)
        return;
    const std::vector<glm::vec4> points = generator->passList();
    if (points.empty())
        return;
    AxisNodeMesh *node = scene->currentAxisNode();
    if (!node)
        return;
    std::vector<glm::vec3> positions;
    std::vector<glm::vec3> colours;
    std::vector<std::int32_t> flags;
    passMeshVertices(points, positions, colours, flags);
    auto geometry = std::make_unique<GCodeGeometry>(positions, colours);
    geometry->vertexTags = std::move(flags);
    geometry->sourceToolpath = HeightMapPreviewBuilder::passToolpath(points);
    geometry->angleDegrees = angle / kRadiansPerDegree;
    // The mesh owns geometry and material from here on, the axis node the mesh.
    auto *mesh = new Mesh(geometry.release(), new GCodeMaterial, MeshKind::Ordinary);
    mesh->kind = MeshKind::Toolpath;
    mesh->name = preview::kToolpathMeshName;
    node->add(mesh);
    meshIds.push_back(mesh->id);
}

void SelectionHeightMapPreviewBuilder::stage(const QString &text, std::int32_t maximum)
{
    Sigs *hub = Sigs::instance();
    hub->progressStarted(text, maximum);
    progress = 1;
    hub->progressStep(static_cast<std::int32_t>(progress));
    hub->progressVisible(true);
}

void SelectionHeightMapPreviewBuilder::step()
{
    progress += 1;
    Sigs::instance()->progressStep(static_cast<std::int32_t>(progress));
}

void rotatePointDegrees(glm::dvec2 &out, const glm::dvec2 &in, double degrees)
{
    const double a = degrees * double(3.1415927f) / 180.0;
    out = {std::cos(a) * in.x - std::sin(a) * in.y, in.x * std::sin(a) + std::cos(a) * in.y};
}

int printRotatedPointDemo()
{
    // A quarter turn given in radians (pi/2 in single precision), not through the degrees.
    const double a = double(1.5707964f);
    const glm::dvec2 p(std::cos(a), std::sin(a));
    std::cout << "Rotated point: (" << p.x << ", " << p.y << ")" << std::endl;
    return 0;
}

} // namespace preview
