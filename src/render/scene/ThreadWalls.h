#pragma once

// Walls a thread may be cut in, found on a model mesh's user-coordinate face records: the
// walls of vertical holes and outward cylindrical walls (bosses, shafts) that close round
// their axis. Also whether a picked face is such a hole or wall, and which holes and walls of
// a mesh are like a reference one under the match switches. Recomputed on every call. GUI
// thread, like the meshes.

#include <geometry/mesh/FaceRecord.h>

#include <glm/vec3.hpp>

#include <cstdint>
#include <string>
#include <vector>

class Mesh;
class Scene;

struct ThreadWallGroup
{
    std::vector<std::int32_t> faces; // ascending, distinct
    bool fromHole = false;
    std::int32_t holeGroup = -1; // -1 for an outward wall
    bool hasAxis = false;        // outward walls: axisPoint and axis set
    glm::vec3 axisPoint{0.0f};   // model coordinates
    glm::vec3 axis{0.0f, 0.0f, 1.0f};
    double radius = 0.0;
    double axialMin = 0.0;
    double axialMax = 0.0;
};

// A vertical cylinder (or a cone under 1 degree) that is no blend, with a radius and a height.
bool isThreadWallCandidate(const FaceRecord &face);

// Both candidates of one kind and sense on one axis (within 0.1 degree and 0.1) with radii
// within max(0.1, 0.1%); with requireTouch their heights also meet within 0.1.
bool isSameWallAs(const FaceRecord &a, const FaceRecord &b, bool requireTouch);

// Fills the group from the faces when they all are candidates with a height; an outward wall
// must also close round its axis (2 pi - 0.1) in every height band. False leaves it alone.
bool fillThreadWallGroup(const std::vector<FaceRecord> &records, std::vector<std::int32_t> ids,
                         bool fromHole, std::int32_t holeGroup, ThreadWallGroup &out);

// The walls of the model mesh, sorted by their smallest face; empty when its user records
// cannot be brought up to date.
std::vector<ThreadWallGroup> buildThreadWallGroups(Mesh *mesh, Scene *scene);

// Copies the first group holding the face; false when none does.
bool findThreadWallGroup(const std::vector<ThreadWallGroup> &groups, std::int32_t faceId,
                         ThreadWallGroup &out);

// Whether the face is a hole like the reference under the process's match switches.
bool isSimilarHole(const FaceRecord &face, const FaceRecord &reference, bool sameMesh);

// True for no group, no face of it, or any face of it shaded from the top.
bool isHoleGroupShaded(const std::vector<FaceRecord> &records, std::int32_t holeGroup);

// Whether the choice excludes the hole group of the mesh (by uuid).
bool isHoleGroupExcluded(const std::string &meshId, std::int32_t holeGroup);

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
