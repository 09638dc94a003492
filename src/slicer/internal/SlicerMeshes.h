#pragma once

#include <cam/PocketModels.h>
#include <geometry/Box3.h>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

class Mesh;
class Scene;

// Mesh reading shared by the area slicer's files. GUI thread.
namespace slicer {

// Kind bit 1 or 1024, with a geometry.
bool isModelMesh(const Mesh *mesh);
bool isFaceMesh(const Mesh *mesh);
// Scene to work frame: the inverse of the current coordinate node's world matrix, or the
// identity when the scene has no current node.
glm::mat4 sceneToWork(Scene *scene);
// The mesh's positions in the work frame (or as stored), one transform per vertex.
std::vector<glm::vec3> workPositions(const Mesh &mesh, const glm::mat4 &toWork, bool transform);
// The integer face id of a vertex; 0 for a vertex without one.
std::int32_t vertexFaceId(const Mesh &mesh, std::uint32_t vertex);

// A face-selectable mesh's selection: the list decides when it holds ids, else the current
// face. Sorted for the lookups of the triangle loops.
class FaceSelection
{
public:
    explicit FaceSelection(const Mesh &mesh);
    bool contains(std::int32_t faceId) const;
    // Every vertex of the triangle selected (each on its own).
    bool containsTriangle(const Mesh &mesh, std::uint32_t a, std::uint32_t b,
                          std::uint32_t c) const;

private:
    std::vector<std::int32_t> ids;
    bool useList = false;
    std::int32_t current = -1;
};

// Puts a mesh's face selection back as it was, however the scope is left.
class FaceSelectionGuard
{
public:
    explicit FaceSelectionGuard(Mesh *mesh);
    ~FaceSelectionGuard();
    FaceSelectionGuard(const FaceSelectionGuard &) = delete;
    FaceSelectionGuard &operator=(const FaceSelectionGuard &) = delete;

private:
    Mesh *target;
    std::vector<int> savedList;
    int savedCurrent;
};

// Selects exactly the given faces; the current face becomes the last one (-1 for none).
void selectFaces(Mesh &mesh, const std::vector<std::int32_t> &faceIds);

// The plane through a mesh's first triangle and whether no later vertex lies more than 0.001
// on its normal side; two planar meshes give the angle of their normals in degrees.
struct PlaneAngle
{
    float degrees = 0.0f;
    bool valid = false;
};
PlaneAngle meshPlaneAngle(const Mesh &a, const Mesh &b);

// Region tests of a work box B against a region box S.
namespace region = cam::region;

} // namespace slicer
