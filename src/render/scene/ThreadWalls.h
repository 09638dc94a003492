#pragma once

// The thread walls of a model mesh (geometry/features/ThreadWalls.h) on its user-coordinate
// face records as the scene keeps them current; also whether a picked face is such a hole or
// wall, and which holes and walls of a mesh are like a reference one under the scene's match
// switches. Recomputed on every call. GUI thread, like the meshes.

#include <geometry/features/ThreadWalls.h>

#include <cstdint>
#include <string>
#include <vector>

class Mesh;
class Scene;

using features::findThreadWallGroup;
using features::isHoleGroupShaded;
using features::isThreadWallCandidate;
using features::ThreadWallGroup;

// The walls of the model mesh, sorted by their smallest face; empty when its user records
// cannot be brought up to date.
std::vector<ThreadWallGroup> buildThreadWallGroups(Mesh *mesh, Scene *scene);

// Whether the scene's choice excludes the hole group of the mesh (by uuid); none without a
// scene.
bool isHoleGroupExcluded(const Scene *scene, const std::string &meshId, std::int32_t holeGroup);

// Whether a pick of the face may take its hole (unshaded, not excluded) or its thread wall.
bool isSelectableThreadHole(Mesh *mesh, Scene *scene, std::int32_t faceId);
bool isSelectableThreadWall(Mesh *mesh, Scene *scene, std::int32_t faceId);

// The faces, ascending, of the mesh's unshaded holes like the reference face (of the picked
// mesh when sameMesh); empty for a hidden mesh.
std::vector<std::int32_t> findSimilarThreadHoleFaces(Mesh *mesh, Scene *scene,
                                                     const FaceRecord &reference, bool sameMesh,
                                                     bool skipExcluded);

// The faces, ascending, of the mesh's walls like the reference wall.
std::vector<std::int32_t> findSimilarThreadWallFaces(Mesh *mesh, Scene *scene,
                                                     const ThreadWallGroup &reference,
                                                     std::int32_t pickedFaceId, bool sameMesh);
