/*
 * Converts line meshes into outlines and hands them to the toolpath library, which decides which
 * encloses which. Callers choose the coordinates: the mesh's own, the world's, or a given frame.
 * Outlines are comparable only when all are taken in the same coordinates. Unusable meshes become
 * empty outlines instead of being left out, which keeps outline and mesh indices equal.
 */
#include "MeshNesting.h"

#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>

namespace preview {

namespace {

// Positions in pairs, one pair per drawn segment.
constexpr int kLineMeshKind = 2;

} // namespace

// Two positions make a single segment, which cannot enclose anything, so geometry counts only from
// three positions up. The box passed along must be in the same coordinates as the matrix yields:
// local box with identity, world box with the world matrix.
toolpath::NestingOutline nestingOutlineOf(Mesh *mesh, bool worldCoordinates)
{
    if (!mesh || !mesh->geometry || mesh->kind != kLineMeshKind ||
        mesh->geometry->position.values.size() <= 2)
        return toolpath::lineSegmentOutline(nullptr, 0, glm::mat4(1.0f), Box3());
    const std::vector<glm::vec3> &positions = mesh->geometry->position.values;
    if (!worldCoordinates)
        return toolpath::lineSegmentOutline(positions.data(), positions.size(), glm::mat4(1.0f),
                                            mesh->localBoundingBox());
    mesh->updateBoundingBox();
    return toolpath::lineSegmentOutline(positions.data(), positions.size(), mesh->worldMatrix,
                                        mesh->worldBoundingBox());
}

toolpath::NestingOutline nestingOutlineIn(Mesh *mesh, const glm::mat4 &toFrame)
{
    if (!mesh || !mesh->geometry || mesh->kind != kLineMeshKind ||
        mesh->geometry->position.values.size() <= 2)
        return toolpath::lineSegmentOutline(nullptr, 0, glm::mat4(1.0f), Box3());
    const std::vector<glm::vec3> &positions = mesh->geometry->position.values;
    mesh->updateBoundingBox();
    const glm::mat4 toPlane = toFrame * mesh->worldMatrix;
    Box3 box;
    // The box is gathered from the moved points, because a world box carried into a turned frame
    // would no longer fit tightly around them.
    for (const glm::vec3 &p : positions)
        box.expandByPoint(glm::vec3(toPlane * glm::vec4(p, 1.0f)));
    return toolpath::lineSegmentOutline(positions.data(), positions.size(), toPlane, box);
}

toolpath::OutlineRelation relateClosedMeshes(Mesh *meshA, Mesh *meshB, bool worldCoordinates)
{
    return relateClosedOutlines(nestingOutlineOf(meshA, worldCoordinates),
                                nestingOutlineOf(meshB, worldCoordinates));
}

std::vector<std::int32_t> findNestingParents(const std::vector<Mesh *> &meshes,
                                             bool worldCoordinates)
{
    std::vector<toolpath::NestingOutline> outlines;
    outlines.reserve(meshes.size());
    // One outline per mesh, null ones included: a parent index of 2 then means meshes[2].
    for (Mesh *mesh : meshes)
        outlines.push_back(nestingOutlineOf(mesh, worldCoordinates));
    // With a single argument this is the toolpath function, found through the outline's namespace,
    // and not a recursive call.
    return findNestingParents(outlines);
}

std::vector<std::int32_t> findNestingParents(const std::vector<Mesh *> &meshes,
                                             const glm::mat4 &toFrame)
{
    std::vector<toolpath::NestingOutline> outlines;
    outlines.reserve(meshes.size());
    for (Mesh *mesh : meshes)
        outlines.push_back(nestingOutlineIn(mesh, toFrame));
    return findNestingParents(outlines);
}

} // namespace preview
