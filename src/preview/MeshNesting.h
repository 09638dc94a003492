#pragma once

// Nesting of closed line meshes: the outlines the user picked, one per mesh of kind 2 (a line
// mesh whose positions come in pairs, one pair per drawn segment).

#include <toolpath/core/OutlineNesting.h>

#include <glm/mat4x4.hpp>

#include <vector>

class Mesh;

namespace preview {

// The closed outline of a line mesh: the first position of every segment pair, in world
// coordinates (with its refreshed world box) or in the mesh's own (with its geometry's box).
// Empty for a null mesh, one without geometry or with two positions or fewer, or a mesh of
// another kind: such a mesh never encloses nor lies inside another. GUI thread.
toolpath::NestingOutline nestingOutlineOf(Mesh *mesh, bool worldCoordinates);

// The outline in a frame: the world positions moved by toFrame, with their box there. Nesting
// of outlines that lie in a coordinate node's plane is decided in that node's frame: dropping
// world z would flatten a side face's outlines onto lines.
toolpath::NestingOutline nestingOutlineIn(Mesh *mesh, const glm::mat4 &toFrame);

// relateClosedOutlines of the two meshes' outlines.
toolpath::OutlineRelation relateClosedMeshes(Mesh *meshA, Mesh *meshB, bool worldCoordinates);

// For each mesh, in input order, the index of its smallest enclosing mesh or -1. Throws
// OutlinesCrossError naming the first two meshes found crossing.
std::vector<std::int32_t> findNestingParents(const std::vector<Mesh *> &meshes,
                                             bool worldCoordinates);
std::vector<std::int32_t> findNestingParents(const std::vector<Mesh *> &meshes,
                                             const glm::mat4 &toFrame);

} // namespace preview
