#pragma once

// Pocket floors of model meshes (geometry/features/PocketFloors.h) with their records made
// current and the scene's match settings, and the faces of one kind on whole objects with
// top shading applied. User coordinates; face-id sets keyed by mesh uuid. GUI thread.

#include <geometry/features/FaceChoice.h>
#include <geometry/features/PocketFloors.h>
#include <geometry/mesh/FaceRecord.h>

#include <cstdint>
#include <string>
#include <vector>

class Mesh;
class Scene;

using features::FaceKindFilter;
using features::PocketFloor;

// The floors among the faces, by smallest face id; upwardOnly keeps upward flat faces only.
std::vector<PocketFloor> pocketFloors(Mesh *mesh, Scene *scene,
                                      const std::vector<std::int32_t> &faceIds, bool upwardOnly);
// Whether the face is the floor of a hole narrower than the limit.
bool isSmallHoleBottom(const Mesh *mesh, const FaceRecord &face, double limit);
// Removes the faces a tool cannot reach from the top (when top shading is on).
void dropShadedFaces(Mesh *mesh, Scene *scene, std::vector<std::int32_t> &ids);

// The faces of the kind on the meshes and their subtrees (each model once).
features::FaceIdSet selectFacesByKind(Scene *scene, const std::vector<Mesh *> &meshes,
                                      FaceKindFilter kind, bool applyShading);
features::FaceIdSet selectObjectFacesByKind(Scene *scene, const std::vector<std::string> &names,
                                            FaceKindFilter kind, bool applyShading);
