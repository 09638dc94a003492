#pragma once

// The outline of a face group against the rest of the solid: its outer edges, chained into
// boundaries of touching edges on one support surface or on one straight line.

#include "EdgeFaceTable.h"

#include <geometry/mesh/MeshData.h>

#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

struct WidthDiagnostics;

// One outer edge of a group, as found in the group face holding it.
struct BoundaryEdge
{
    TopoDS_Edge edge;
    std::int32_t insideFace = -1;
    std::int32_t outsideFace = -1; // -1 for a free edge
    double length = 0.0;
    bool isFree = false; // the edge belongs to no other face (planar faces only)
};

struct Boundary
{
    std::vector<BoundaryEdge> edges;
    std::int32_t outsideFace = -1; // smallest positive outside face; -1 when all edges are free
    double totalLength = 0.0;
    double freeLength = 0.0;
    std::int32_t sharedEdgeCount = 0;

    // The edges close up, every end vertex used exactly twice.
    bool isClosedLoop() const;
    // A compound of the edges; false without edges.
    bool makeCompound(TopoDS_Shape &compound) const;
    // The unit tangent at the middle of the longest edge (the first of equal ones).
    bool longestEdgeTangent(gp_Dir &tangent) const;
    // The outward unit normal of the support face the boundary runs along, taken on the
    // longest edge against a face where it can be evaluated; faceId gets that face or -1.
    bool supportNormal(const TopTools_IndexedMapOfShape &faces, gp_Dir &normal,
                       std::int32_t *faceId = nullptr) const;
    // all: every edge lies between faces of the map and is smooth, and there is one; else
    // some edge between faces of the map is smooth.
    bool isTangentToNeighbours(const TopTools_IndexedMapOfShape &faces, bool all) const;
    // The distinct end vertices of the edges in order of first use.
    void collectVertices(std::vector<TopoDS_Vertex> &vertices) const;
    // The width between this boundary (A) and other (B): the largest over their exact closest
    // pair and samples of both, in chord or setback mode (normals of A's and B's supports),
    // with the points where it was found and every width vector. The diagnostics tell how it
    // went; on failure the other outputs keep what they held.
    bool measureWidthTo(const Boundary &other, bool setback, const gp_Vec &normalA,
                        const gp_Vec &normalB, bool sharedEnds, double &width, gp_Pnt &pointA,
                        gp_Pnt &pointB, std::vector<glm::dvec3> &vectors,
                        WidthDiagnostics &diagnostics) const;
};

// The boundaries of the group of face ids members, the ones against a face first, then the
// longer first, so a strip's two sides lead. complete is set only when every outer edge could
// be classed; otherwise the list is empty and the group has no outline to measure.
std::vector<Boundary> buildGroupBoundaries(const std::vector<std::int32_t> &members,
                                           const TopTools_IndexedMapOfShape &faces,
                                           const TopTools_IndexedMapOfShape &edges,
                                           const EdgeFaceTable &table,
                                           const std::vector<FaceRecord> &records, bool &complete);

// Whether the edges have an end vertex in common (same vertex, same location).
bool edgesShareVertex(const TopoDS_Edge &a, const TopoDS_Edge &b);

// Whether b continues a along one straight line from their common vertex; an edge of at most
// 0.01 beside a line counts as straight.
bool continuesStraight(const TopoDS_Edge &a, double lengthA, const TopoDS_Edge &b, double lengthB);

// Some edge of a shares an end vertex with some edge of b.
bool boundariesTouch(const Boundary &a, const Boundary &b);

// Touching boundaries joined into one, the longer first (equal lengths by outside face).
std::vector<Boundary> mergeTouchingBoundaries(const std::vector<Boundary> &boundaries);

// How many end vertices of a are end vertices of b.
int countSharedVertices(const Boundary &a, const Boundary &b);

// Two open side chains against different supports that meet at both ends (a lens or wedge).
bool isSharedEndsPair(const std::vector<Boundary> &boundaries,
                      const std::vector<FaceRecord> &records);

// Two main sides that do not touch, with free stretches of at most 1% of their shared length
// (0.01 at least), and short end boundaries touching both; true only when some free edge is
// there to tolerate.
bool hasToleratedFreeGaps(const std::vector<Boundary> &boundaries);

// The point at fraction t of the edge's parameter range, in model space.
bool edgePointAt(const TopoDS_Edge &edge, double t, gp_Pnt &point);

// Whether the boundary is one open chain of shared edges against faces of one surface; its
// two end vertices in order of first use and the outside face of its first edge.
bool findChainEndVertices(const std::vector<FaceRecord> &records, const Boundary &boundary,
                          std::vector<TopoDS_Vertex> &ends, std::int32_t &firstOutsideFace);
