#include "MeshNesting.h"

#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>

namespace toolpath {

namespace {

// Positions in pairs, one pair per drawn segment.
constexpr int kLineMeshKind = 2;

} // namespace

NestingOutline nestingOutlineOf(Mesh *mesh, bool worldCoordinates)
{
    if (!mesh || !mesh->geometry || mesh->kind != kLineMeshKind ||
        mesh->geometry->position.values.size() <= 2)
        return lineSegmentOutline(nullptr, 0, glm::mat4(1.0f), Box3());
    const std::vector<glm::vec3> &positions = mesh->geometry->position.values;
    if (!worldCoordinates)
        return lineSegmentOutline(positions.data(), positions.size(), glm::mat4(1.0f),
                                  mesh->localBoundingBox());
    mesh->updateBoundingBox();
    return lineSegmentOutline(positions.data(), positions.size(), mesh->worldMatrix,
                              mesh->worldBoundingBox());
}

OutlineRelation relateClosedMeshes(Mesh *meshA, Mesh *meshB, bool worldCoordinates)
{
    return relateClosedOutlines(nestingOutlineOf(meshA, worldCoordinates),
                                nestingOutlineOf(meshB, worldCoordinates));
}

std::vector<std::int32_t> findNestingParents(const std::vector<Mesh *> &meshes,
                                             bool worldCoordinates)
{
    std::vector<NestingOutline> outlines;
    outlines.reserve(meshes.size());
    for (Mesh *mesh : meshes)
        outlines.push_back(nestingOutlineOf(mesh, worldCoordinates));
    return findNestingParents(outlines);
}

} // namespace toolpath
