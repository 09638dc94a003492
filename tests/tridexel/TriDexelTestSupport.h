#pragma once

// Checks shared by the tri-dexel tests: closedness and enclosed volume of a mesh. Walking every
// edge of a whole stock's mesh is most of a meshing test's time: TriDexelTestSupport.cpp is
// built optimised.

#include <tridexel/TriDexelMesh.h>

#include <string>

namespace tridexel::test {

// Every edge, keyed by its two end positions, is used once in each direction: the mesh is
// closed and consistently oriented. Positions, not indices, because flat faces have their own
// copies of the vertices they share with the side faces.
std::string closedMeshProblem(const TriDexelMesh &mesh);

// Signed volume by the divergence theorem; positive for an outward-facing closed mesh.
double meshVolume(const TriDexelMesh &mesh);

} // namespace tridexel::test
