#pragma once

// Directions of B-rep faces and edges, and whether two faces meet smoothly along an edge;
// with the smooth patches of freeform faces built from them.

#include "EdgeFaceTable.h"

#include <geometry/mesh/MeshData.h>

#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

// The face's outward unit normal at the middle of its parameter box; false where the surface
// is singular there or OpenCASCADE cannot evaluate it.
bool faceNormal(const TopoDS_Face &face, gp_Dir &normal);

// Last point minus first point of the edge's curve; for a closed edge its tangent at the
// middle parameter. Not unit; false without a curve or a direction of at least 1e-6.
bool edgeDirection(const TopoDS_Edge &edge, glm::vec3 &direction);

// The face's outward unit normal at the point of its edge at fraction s of the edge's range.
// The curve on the face may run against the 3D curve, so s and 1 - s are both tried and the
// one that lands on point is taken; false when neither lies within the edge's tolerance.
bool faceNormalAtEdgePoint(const TopoDS_Edge &edge, const TopoDS_Face &face, double s,
                           const gp_Pnt &point, gp_Dir &normal);

// Whether the faces' normals agree within angle (radians) at three points along the edge.
bool isSmoothEdgeBySampling(const TopoDS_Edge &edge, const TopoDS_Face &a, const TopoDS_Face &b,
                            double angle);

// Whether the two faces meet tangent-continuously (within 0.1 degree) along the edge.
bool isSmoothEdge(const TopoDS_Edge &edge, const TopoDS_Face &a, const TopoDS_Face &b);

// Joins the sets of face ids a and b in a parent table indexed by face id; the smaller root
// becomes the parent, so a set's root is its smallest id.
void unionFaces(std::vector<std::int32_t> &parent, std::int32_t a, std::int32_t b);
std::int32_t findFaceRoot(std::vector<std::int32_t> &parent, std::int32_t k);

// Freeform faces joined across smooth edges that only the two of them share: every face of a
// patch of two or more gets the patch's smallest face id as patchId, all others -1.
void groupSmoothPatches(const TopTools_IndexedMapOfShape &faces,
                        const TopTools_IndexedMapOfShape &edges, const EdgeFaceTable &table,
                        std::vector<FaceRecord> &records);
