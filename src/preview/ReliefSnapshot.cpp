#include "ReliefSnapshot.h"

#include "HeightMapPreviewBuilder.h"
#include "ToolpathBuilder.h"
#include "internal/ReliefTargets.h"

#include <render/primitives/Mesh.h>
#include <render/scene/SceneBvh.h>

#include <stdexcept>
#include <utility>

namespace preview {

namespace {

cam::ReliefZRange zRangeOf(toolpath::HeightMapPreviewBuilder &queries,
                           const std::vector<Mesh *> &meshes)
{
    cam::ReliefZRange range;
    if (meshes.empty())
        return range;
    queries.updateZRange(meshes);
    range.set = true;
    range.low = queries.bottomOfRegion();
    range.high = queries.topOfRegion();
    return range;
}

} // namespace

cam::Relief3DInput relief3DInputOf(Scene &scene, const std::vector<Mesh *> &targets,
                                   toolpath::PathGenParams primary,
                                   std::vector<toolpath::PathGenParams> furtherTools)
{
    cam::Relief3DInput input;
    input.primary = std::move(primary);
    input.furtherTools = std::move(furtherTools);
    toolpath::HeightMapPreviewBuilder queries(&scene);
    queries.setTargetMeshes(targets);
    // The part first: its walk brings the world matrices up to date for the reads after it.
    const std::vector<Mesh *> parts = queries.collectPartMeshes();
    try {
        input.hasPart = meshBvhVertices(scene, parts, input.partVertices);
    } catch (const std::out_of_range &) {
        input.partUnreadable = true;
    }
    const toolpath::ToolpathBuilder triangles(&scene);
    const std::vector<Mesh *> resolved = queries.resolveTargetMeshes();
    for (Mesh *mesh : resolved) {
        cam::ReliefTarget target;
        if (mesh->kind == MeshKind::Shape) {
            target.kind = cam::ReliefTarget::Shape;
            target.contour = queries.lineMeshContour(mesh, true).points;
        } else {
            target.kind = mesh->kind == MeshKind::FaceSelectable ? cam::ReliefTarget::FaceModel
                                                                 : cam::ReliefTarget::Model;
            target.corners = triangles.triangleCorners(mesh, true);
        }
        input.targets.push_back(std::move(target));
    }
    input.gridContour = queries.gridContour();
    input.targetsZ = zRangeOf(queries, resolved);
    std::vector<Mesh *> vectors;
    std::vector<Mesh *> models;
    splitVectorBoundedTargets(resolved, vectors, models, input.primary.pathKind != toolpath::Offset);
    input.modelsZ = zRangeOf(queries, models);
    return input;
}

} // namespace preview
