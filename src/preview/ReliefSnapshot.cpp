/*
 * Gathers everything a relief reads from the scene into one input. The scene overload fills a view
 * with the parts, node matrix and grid box, then hands it to the other overload, which needs no
 * scene. That one inverts the node matrix once and uses the result for part, targets, grid and z
 * ranges, so all of them share one frame.
 */
#include "ReliefSnapshot.h"

#include "internal/ReliefSceneQueries.h"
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

// An empty list leaves the range unset, which differs from a range that happens to be zero.
cam::ReliefZRange zRangeOf(const std::vector<Mesh *> &meshes, const glm::mat4 &frame)
{
    cam::ReliefZRange range;
    if (meshes.empty())
        return range;
    zRangeIn(meshes, frame, range.low, range.high);
    range.set = true;
    return range;
}

} // namespace

cam::Relief3DInput relief3DInputOf(const ReliefSceneView &view, const std::vector<Mesh *> &targets,
                                   toolpath::PathGenParams primary,
                                   std::vector<toolpath::PathGenParams> furtherTools)
{
    cam::Relief3DInput input;
    input.primary = std::move(primary);
    input.furtherTools = std::move(furtherTools);
    input.hasNode = view.hasNode;
    input.nodeWorld = view.nodeWorld;
    // Without a node the frame is the identity: targets and z ranges then stay in world
    // coordinates, while part and grid are left out.
    const glm::mat4 frame = view.hasNode ? glm::inverse(view.nodeWorld) : glm::mat4(1.0f);
    if (!view.parts.empty() && view.hasNode) {
        // Set before the filter below, so a list of nothing but line meshes still counts as a
        // part, with no pieces.
        input.hasPart = true;
        for (Mesh *mesh : view.parts) {
            // Triangle geometries only: line meshes have no faces to rest on.
            if (!mesh || !mesh->geometry || mesh->geometry->drawMode != kDrawTriangles)
                continue;
            cam::ReliefMeshPiece piece;
            piece.mesh.positions = mesh->geometry->position.values;
            piece.mesh.indices = mesh->geometry->indices.values;
            // The positions stay in the mesh's own coordinates; each piece carries the matrix that
            // takes them to the work frame.
            piece.toWork = frame * mesh->worldMatrix;
            input.part.push_back(std::move(piece));
        }
    }
    const std::vector<Mesh *> resolved = resolveReliefTargets(targets);
    // Targets keep the order of the resolved list. A shape is described by its contour, any other
    // kind by its triangles.
    for (Mesh *mesh : resolved) {
        cam::ReliefTarget target;
        if (mesh->kind == MeshKind::Shape) {
            target.kind = cam::ReliefTarget::Shape;
            target.contour = lineMeshContourIn(mesh, frame).points;
        } else {
            target.kind = mesh->kind == MeshKind::FaceSelectable ? cam::ReliefTarget::FaceModel
                                                                 : cam::ReliefTarget::Model;
            target.pieces = trianglePiecesIn(mesh, frame, true);
        }
        input.targets.push_back(std::move(target));
    }
    if (view.hasNode)
        input.gridContour = gridContourIn(view.gridBox, frame);
    input.targetsZ = zRangeOf(resolved, frame);
    std::vector<Mesh *> vectors;
    std::vector<Mesh *> models;
    // Face models count for a parallel run; a rest run is not one.
    const bool rest = input.primary.useReferencePaths && !input.primary.referencePathIds.empty();
    // The last argument is true just when the run is neither a rest run nor an Offset path. The z
    // range below covers only what lands in the models list.
    splitVectorBoundedTargets(resolved, vectors, models,
                              !rest && input.primary.pathKind != toolpath::Offset);
    input.modelsZ = zRangeOf(models, frame);
    return input;
}

cam::Relief3DInput relief3DInputOf(Scene &scene, const std::vector<Mesh *> &targets,
                                   toolpath::PathGenParams primary,
                                   std::vector<toolpath::PathGenParams> furtherTools)
{
    ReliefSceneView view;
    view.parts = reliefPartMeshes(scene);
    if (AxisNodeMesh *node = scene.currentAxisNode()) {
        // Must come before the matrix is read: a stale one would place the whole input in an
        // outdated frame.
        refreshWorldMatrices(node);
        view.hasNode = true;
        view.nodeWorld = node->worldMatrix;
    }
    if (Mesh *grid = scene.findMesh("grid"))
        view.gridBox = grid->worldBoundingBox();
    return relief3DInputOf(view, targets, std::move(primary), std::move(furtherTools));
}

} // namespace preview
