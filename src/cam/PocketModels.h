#pragma once

// The project's model tree as the 3D pocket reads it: each mesh's triangles, face ids, face
// records, matrix and face selection copied on the GUI thread as plain values, and the reads
// the pocket's region work makes of them in the work frame (boxes, triangle footprints, face
// selection tests, face records). A mesh is named by its index in the tree.

#include <geometry/Box3.h>
#include <geometry/mesh/MeshData.h>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace cam {

// The scene's mesh kind codes the pocket tells apart.
inline constexpr int kOrdinaryMeshKind = 1;
inline constexpr int kLineShapeKind = 2;
inline constexpr int kMarkerMeshKind = 64;
inline constexpr int kFaceMeshKind = 1024;

inline constexpr std::size_t kNoMesh = std::numeric_limits<std::size_t>::max();

// One face of a face-selectable model in the work frame.
struct WorkFace
{
    std::int32_t id = 0;
    // 0 for a plane; any other value is a curved or unknown surface.
    std::uint32_t surfaceKind = 1;
    // A plane's unit normal (or a curved face's axis), as a work-frame direction.
    glm::vec3 direction{0.0f};
    // A point of the face; its z is the face's height for a plane.
    glm::vec3 referencePoint{0.0f};
    double lowZ = 0.0;
    double highZ = 0.0;
    // Faces grouped into one recognised hole share a number from 1; -1 for none.
    bool hole = false;
    std::int32_t holeNumber = -1;
};

struct PocketMesh
{
    std::string id;
    int kind = kOrdinaryMeshKind;
    // Null for a mesh without a geometry. Shared: the copies a run makes of the tree change
    // face selections only.
    std::shared_ptr<const MeshData> data;
    // Its geometry draws triangles (not lines): only those bound the part.
    bool triangles = true;
    int faceCount = 0;
    glm::mat4 worldMatrix{1.0f};
    std::vector<int> selectedFaces;
    int pickedFace = -1;
    std::vector<std::string> linkedMeshIds;
    std::vector<std::size_t> children;
    // Its face triangles are built: the recognised axes of its records may be read.
    bool faceTriangles = false;
};

struct PocketScene
{
    std::vector<PocketMesh> meshes;
    // The inverse of the current coordinate node's world matrix (the identity without one).
    glm::mat4 toWork{1.0f};
    glm::mat4 nodeWorld{1.0f};
    bool hasNode = false;
    // The models of the "Coordinate" layer and their subtrees, in traversal order.
    std::vector<std::size_t> models;

    const PocketMesh *at(std::size_t i) const { return i < meshes.size() ? &meshes[i] : nullptr; }
    PocketMesh *at(std::size_t i) { return i < meshes.size() ? &meshes[i] : nullptr; }
    // Kind bit 1 or 1024, with a geometry.
    bool isModel(std::size_t i) const;
    bool isFace(std::size_t i) const;
    // Each mesh of i's tree, i first, depth first with children in their order.
    template<typename Visit>
    void forEachInTree(std::size_t i, Visit &&visit) const
    {
        if (!at(i))
            return;
        std::vector<std::size_t> stack{i};
        while (!stack.empty()) {
            const std::size_t k = stack.back();
            stack.pop_back();
            const PocketMesh &mesh = meshes[k];
            for (auto c = mesh.children.rbegin(); c != mesh.children.rend(); ++c)
                stack.push_back(*c);
            visit(k, mesh);
        }
    }

    // The world box of the mesh's tree as the scene keeps it: every mesh with a geometry but a
    // marker, a face mesh with a current face by that face's vertices.
    Box3 worldBox(std::size_t i) const;
    // The highest work z of the world box's corners; lowest possible for an empty box.
    float workTop(std::size_t i) const;
    // The box of the model meshes' vertices in the tree (work frame when transform is set,
    // stored positions otherwise); a face mesh with a selection by its selected faces' vertices.
    Box3 workBox(std::size_t i, bool transform) const;
    // The mesh's positions in the work frame (or as stored).
    std::vector<glm::vec3> workPositions(std::size_t i, bool transform) const;
    // The tree's triangles projected onto the work XY plane, three points each, depth first;
    // a face mesh with a selection gives only the triangles whose three vertex faces are
    // selected. box grows by every corner taken.
    std::vector<glm::dvec2> footprintTriangles(std::size_t i, Box3 &box, bool transform) const;
    // Whether a selected face of the mesh belongs to a recognised hole.
    bool selectionHasHoleFace(std::size_t i) const;
    // Whether a triangle of the mesh alone (its selected faces with a selection) lies wholly
    // above the work height.
    bool risesAbove(std::size_t i, float height) const;
    // The face records in the work frame: the recognised faces, else from the triangles.
    std::vector<WorkFace> faces(std::size_t i) const;
    // The face records from the triangles of each face id: a face is a plane when every
    // triangle normal lies within about 0.5 degree of their area-weighted mean.
    std::vector<WorkFace> facesFromTriangles(std::size_t i) const;

    // Selects exactly the given faces; the current face becomes the last one (-1 for none).
    void selectFaces(std::size_t i, const std::vector<std::int32_t> &faceIds);
};

// The integer face id of a vertex; 0 for a vertex without one.
std::int32_t vertexFaceId(const MeshData &data, std::uint32_t vertex);

// A face mesh's selection: the list decides when it holds ids, else the current face.
class FaceSelection
{
public:
    explicit FaceSelection(const PocketMesh &mesh);
    bool contains(std::int32_t faceId) const;
    // Every vertex of the triangle selected (each on its own).
    bool containsTriangle(const MeshData &data, std::uint32_t a, std::uint32_t b,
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
    FaceSelectionGuard(PocketScene &scene, std::size_t mesh);
    ~FaceSelectionGuard();
    FaceSelectionGuard(const FaceSelectionGuard &) = delete;
    FaceSelectionGuard &operator=(const FaceSelectionGuard &) = delete;

private:
    PocketScene &scene;
    std::size_t target;
    std::vector<int> savedList;
    int savedCurrent;
};

// The plane through a mesh's first triangle and whether no later vertex lies more than 0.001
// on its normal side; two planar meshes give the angle of their normals in degrees.
struct PlaneAngle
{
    float degrees = 0.0f;
    bool valid = false;
};
PlaneAngle meshPlaneAngle(const PocketMesh &a, const PocketMesh &b);

// Region tests of a work box B against a region box S.
namespace region {
inline constexpr float kTolerance = 0.001f;
bool strictlyInsideXY(const Box3 &b, const Box3 &s);
bool risesAboveBottom(const Box3 &b, const Box3 &s);
bool equalXY(const Box3 &b, const Box3 &s);
bool withinWidened(const Box3 &b, const Box3 &s);
bool overlapsWidened(const Box3 &b, const Box3 &s);
bool isFlat(const Box3 &b);
bool flatAtTop(const Box3 &b, const Box3 &s);
// B.min.z = B.max.z = S.max.z exactly.
bool exactlyFlatAtTop(const Box3 &b, const Box3 &s);
} // namespace region

} // namespace cam
