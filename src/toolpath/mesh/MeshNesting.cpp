/*
 * Converts line meshes into flat closed outlines and passes them to the nesting tests, for one
 * pair or for a whole list. Both entry points go through nestingOutlineOf, so worldCoordinates
 * selects the frame of box and vertices alike.
 */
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
    NestingOutline outline;
    // Set before the early returns, so an unusable mesh still yields a closed outline, only
    // without vertices.
    outline.polyline.closed = true;
    if (!mesh || !mesh->geometry || mesh->kind != kLineMeshKind)
        return outline;
    const std::vector<glm::vec3> &positions = mesh->geometry->position.values;
    if (positions.size() <= 2)
        return outline;
    if (worldCoordinates) {
        // The world box is refreshed before it is read; the local branch reads its box as it
        // stands.
        mesh->updateBoundingBox();
        outline.box = mesh->worldBoundingBox();
    } else {
        outline.box = mesh->localBoundingBox();
    }
    outline.polyline.vertices.reserve(positions.size() / 2 + 1);
    // Takes the first position of each pair: a square's 8 positions give 4 vertices, and the
    // closed flag supplies the last edge.
    for (std::size_t i = 0; i < positions.size(); i += 2) {
        glm::vec3 p = positions[i];
        if (worldCoordinates)
            p = glm::vec3(mesh->worldMatrix * glm::vec4(p, 1.0f));
        outline.polyline.addVertex(p.x, p.y, 0.0f);
    }
    return outline;
}

OutlineRelation relateClosedMeshes(Mesh *meshA, Mesh *meshB, bool worldCoordinates)
{
    return relateClosedOutlines(nestingOutlineOf(meshA, worldCoordinates),
                                nestingOutlineOf(meshB, worldCoordinates));
}

std::vector<std::int32_t> findNestingParents(const std::vector<Mesh *> &meshes,
                                             bool worldCoordinates)
{
    // Rejected meshes keep an empty entry, so outline i stays mesh i.
    std::vector<NestingOutline> outlines;
    outlines.reserve(meshes.size());
    for (Mesh *mesh : meshes)
        outlines.push_back(nestingOutlineOf(mesh, worldCoordinates));
    return findNestingParents(outlines);
}

} // namespace toolpath
