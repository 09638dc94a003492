#include "ReliefSnapshot.h"

#include "HeightMapPreviewBuilder.h"
#include "ToolpathBuilder.h"
#include "internal/ReliefTargets.h"

#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>

#include <glm/matrix.hpp>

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
    // The part first: bringing the world matrices up to date serves the reads after it.
    const std::vector<Mesh *> parts = queries.collectPartMeshes();
    AxisNodeMesh *node = scene.currentAxisNode();
    if (node) {
        refreshWorldMatrices(node);
        input.hasNode = true;
        input.nodeWorld = node->worldMatrix;
    }
    if (!parts.empty() && node) {
        const glm::mat4 toNode = glm::inverse(node->worldMatrix);
        input.hasPart = true;
        for (Mesh *mesh : parts) {
            // Triangle geometries only: line meshes have no faces to rest on.
            if (!mesh || !mesh->geometry || mesh->geometry->drawMode != kDrawTriangles)
                continue;
            cam::ReliefMeshPiece piece;
            piece.mesh.positions = mesh->geometry->position.values;
            piece.mesh.indices = mesh->geometry->indices.values;
            piece.toWork = toNode * mesh->worldMatrix;
            input.part.push_back(std::move(piece));
        }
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
            target.pieces = triangles.trianglePieces(mesh, true);
        }
        input.targets.push_back(std::move(target));
    }
    input.gridContour = queries.gridContour();
    input.targetsZ = zRangeOf(queries, resolved);
    std::vector<Mesh *> vectors;
    std::vector<Mesh *> models;
    // Face models count for a parallel run; a rest run is not one.
    const bool rest = input.primary.useReferencePaths && !input.primary.referencePathIds.empty();
    splitVectorBoundedTargets(resolved, vectors, models,
                              !rest && input.primary.pathKind != toolpath::Offset);
    input.modelsZ = zRangeOf(queries, models);
    return input;
}

} // namespace preview
