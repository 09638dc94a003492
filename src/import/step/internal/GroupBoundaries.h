#pragma once

// The outline of a face group against the rest of the solid: its outer edges, chained into
// boundaries of touching edges on one support surface or on one straight line.

#include "EdgeFaceTable.h"

#include <geometry/mesh/MeshData.h>

#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Edge.hxx>

#include <cstdint>
#include <vector>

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
