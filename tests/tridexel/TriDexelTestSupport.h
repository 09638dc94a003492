#pragma once

// Checks shared by the tri-dexel tests: closedness and enclosed volume of a mesh. Walking every
// edge of a whole stock's mesh is most of a meshing test's time: TriDexelTestSupport.cpp is
// built optimised.

#include <tridexel/TriDexelMesh.h>

#include <cstddef>
#include <optional>
#include <string>

namespace tridexel::test {

// Every edge, keyed by its two end positions, is used once in each direction: the mesh is
// closed and consistently oriented. Positions, not indices, because flat faces have their own
// copies of the vertices they share with the side faces.
std::string closedMeshProblem(const TriDexelMesh &mesh);

// Undirected edges, keyed by their two end positions, that do not belong to exactly two
// triangles: a closed mesh can balance its edges' directions and still have four faces on
// one edge, which repair tools and slicers then pair wrongly.
std::size_t edgesNotOfTwoFaces(const TriDexelMesh &mesh);

// The repairs admesh reports for the mesh written as a binary STL file (its labels with a
// count other than zero), "" for none; nullopt when admesh cannot be run.
std::optional<std::string> admeshRepairs(const TriDexelMesh &mesh);

// Signed volume by the divergence theorem; positive for an outward-facing closed mesh.
double meshVolume(const TriDexelMesh &mesh);

} // namespace tridexel::test
