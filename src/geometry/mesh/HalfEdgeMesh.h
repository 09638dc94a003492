#pragma once

// The half-edge face mesh the GPU previews analyse model surfaces on: triangles whose
// vertices are welded by position, each face knowing its three half-edges and each vertex the
// half-edges that leave it. Plain values, any thread; one mesh per thread.

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace geometry {

struct HalfEdge;
class HalfEdgeFace;

struct HalfEdgeVertex
{
    glm::vec3 position{0.0f};
    // The half-edges that start here, in creation order (their faces own them).
    std::vector<HalfEdge *> outgoing;
};

struct HalfEdge
{
    HalfEdgeVertex *origin = nullptr;
    HalfEdgeVertex *destination = nullptr;
    HalfEdge *next = nullptr;
    HalfEdge *previous = nullptr;
    // The opposite half-edge; the builders leave it null.
    HalfEdge *twin = nullptr;
    HalfEdgeFace *face = nullptr;
};

// A triangle A, B, C: it owns its half-edges A->B, B->C, C->A (in edges, in that order), so
// it stays where it was made.
class HalfEdgeFace
{
public:
    HalfEdgeFace(HalfEdgeVertex *a, HalfEdgeVertex *b, HalfEdgeVertex *c);
    HalfEdgeFace(const HalfEdgeFace &) = delete;
    HalfEdgeFace &operator=(const HalfEdgeFace &) = delete;

    // Signed area of the face's projection on the XY plane: positive when it turns
    // counter-clockwise seen from +z.
    float getProjectedArea() const { return projectedArea; }

    std::array<HalfEdge *, 3> edges{};
    // Unit (B - A) x (C - B); not finite for a face whose vertices were welded together.
    glm::vec3 normal{0.0f};
    float projectedArea = 0.0f;

private:
    std::array<HalfEdge, 3> halfEdges{};
};

// Whether two positions weld: x and y within 0.001 of each other count as equal, z only when
// exactly equal. Not a strict weak order (closeness does not chain), so never a map's
// comparator; the welding itself goes through NearPointGrid.
struct TolerantVec3Less
{
    bool operator()(const glm::vec3 &a, const glm::vec3 &b) const;
};

// The vertices and faces of a face mesh, owned together: the half-edges point into both.
struct HalfEdgeMesh
{
    std::vector<std::unique_ptr<HalfEdgeVertex>> vertices;
    std::vector<std::unique_ptr<HalfEdgeFace>> faces;
};

// Appends one triangle list moved by transform: positions welded within this list only (not
// with vertices already in mesh; a position joins the earliest one it lies within 0.001 of in
// x and y with an equal z), one face per index triple in index order. An index list
// that ends in an incomplete triple, or names a position the list does not have, throws
// GeometryError before anything is added.
void appendHalfEdgeFaces(HalfEdgeMesh &mesh, const std::vector<glm::vec3> &positions,
                         const std::vector<std::uint32_t> &indices, const glm::mat4 &transform);

// The normalised sum over the distinct faces around v of each face's unit normal weighted by
// the absolute value of its projected area; zero when they cancel.
glm::dvec3 vertexNormal(const HalfEdgeVertex &v);

// How tightly the face normals around v gather: the inverse of the larger principal spread of
// their deviations from the vertex normal (weighted by projected area) in its tangent plane,
// 1e9 for an eigenvalue below 1e-8. 0 for fewer than three neighbours, no vertex normal, a
// zero total weight, or a spread that is not positive in both directions (a flat fan).
float vertexNormalSpreadInverse(const HalfEdgeVertex &v);

} // namespace geometry
