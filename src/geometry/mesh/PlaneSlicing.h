#pragma once

#include "SlicePolygon.h"

#include <glm/vec3.hpp>

#include <vector>

class JobContext;

// One triangle as the sweep keeps it: the corners in input order and their
// z range.
struct SliceTriangle
{
    glm::vec3 corner0{0.0f};
    glm::vec3 corner1{0.0f};
    glm::vec3 corner2{0.0f};
    float zMin = 0.0f;
    float zMax = 0.0f;
};

// Cuts a triangle soup (every three points one triangle, in the slicing frame:
// planes are z = h) with a list of planes in one sweep. Triangles are bucketed
// by their lowest z and visited plane by plane from an active list, so the
// work is linear in triangles + planes + cuts. A corner lying on a plane counts
// as above it: a triangle is cut when it has corners below the plane and on or
// above it, so a plane through a ring of corners (a box's top, a sphere's
// equator) cuts along them rather than missing them, and the cut of a closed
// surface is always closed. A triangle that rests on the plane or lies flat in
// it, or touches it only with its top corner, is not cut.
//
// Cut ends are joined by the mesh edge (or the corner) they lie on, compared
// exactly, not by rounded coordinates: the two triangles on one edge give the
// same end, and two contours that pass close to each other stay apart. Open
// chains whose ends lie within 1/128 mm are then joined (unwelded seams and
// T-junctions of exported meshes leave such cracks); a mesh with a wider gap
// or a border gives open chains there, never an invented closure. Where more
// than two cuts meet at one end (solids sharing an edge or a corner, a fin on
// an edge), each loop comes out closed and simple on its own and the cuts on
// no loop come out as open chains; no cut is dropped.
//
// spacing > 0 says the planes are evenly spaced by that amount (a direct bucket
// formula); otherwise the bucket is found by binary search. Planes may come in
// any order; entry i of the result and of polygons belong to planes[i].
// polygons must hold one vector per plane (it is not resized); the closed and
// open chains of plane i are appended to polygons[i] and classified by
// classifyPlanePolygons. The result lists, per plane, a copy of each triangle
// it cut.
//
// Nothing is cut when the plane list or the triangle list is empty, when the
// number of points is not a multiple of three, when a plane height is not
// finite, or when polygons has the wrong size: the result then has one empty
// list per plane and polygons is untouched. Triangles with a corner that is
// not finite are skipped. Any thread; calls share no state.
//
// With a context, the sweep reports progress once per batch of planes and
// throws JobCancelled once the context is cancelled; polygons then holds the
// planes finished so far.
std::vector<std::vector<SliceTriangle>>
sliceTrianglesAtPlanes(const std::vector<glm::vec3> &triangles, std::vector<float> planes,
                       float spacing, std::vector<std::vector<SlicePolygon>> &polygons,
                       JobContext *context = nullptr);
