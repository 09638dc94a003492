#pragma once

#include <geometry/Box3.h>

#include <glm/mat4x4.hpp>

#include <vector>

class Mesh;

// Mirror modes 0 to 8: the axis is X, Y, Z for mode % 3 = 0, 1, 2; the
// centre is the mesh's own box centre for 0-2, the world origin for 3-5 and
// the work-area centre (half the grid box's x and y, z 0) for 6-8.

// The local matrix of a mirrored copy of a mesh with local matrix local and
// local box centre boxCentre; any other mode answers local unchanged.
glm::mat4 mirroredMatrix(int mode, const glm::mat4 &local, const glm::vec3 &boxCentre,
                         const Box3 &gridBox);

// A mirrored clone of the mesh (caller owns it, not in any scene). The
// triangles of the copy and its children are rewound so they keep facing out
// under the reflection.
Mesh *mirrorCopy(const Mesh &mesh, int mode, const Box3 &gridBox);

// Mirrored clones of the meshes, in their order, about the work-area centre
// (modes 6 to 8 only; any other mode gives none). With aboutModels set and a
// non-empty modelBounds (the loader's box of loaded models), its x and y
// centre is used instead.
std::vector<Mesh *> mirrorCopies(std::vector<Mesh *> meshes, int mode, bool aboutModels,
                                 const Box3 &gridBox, const Box3 &modelBounds);
