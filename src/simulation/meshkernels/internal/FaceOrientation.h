#pragma once

#include <geometry/FlaggedContour.h>
#include <geometry/mesh/MeshData.h>
#include <geometry/mesh/SlicePolygon.h>

#include <glm/vec3.hpp>

#include <array>
#include <functional>
#include <vector>

namespace simulation {

// How the faces of a model are oriented, and which horizontal slices of it repeat. Plain
// values, any thread; lengths in millimetres.

// One triangle: the length of its edge cross product (twice its area) and its unit normal.
struct FaceNormalSample
{
    double weight = 0.0;
    glm::vec3 normal{0.0f};
};

// Calls visit(A, (B - A) x (C - B)) for every triangle (A, B, C) of the meshes, positions as
// stored; line meshes and triangles with an index past the positions are left out.
void forEachTriangleCross(const std::vector<const MeshData *> &meshes,
                          const std::function<void(const glm::vec3 &, const glm::vec3 &)> &visit);

// Every triangle of the meshes (positions as stored, (B - A) x (C - B)); triangles with a zero
// cross product, line meshes and indices past the positions are left out.
std::vector<FaceNormalSample> collectFaceNormals(const std::vector<const MeshData *> &meshes);

// 0 ... 7 by the signs of z, then x, then y.
int octantIndex(const glm::vec3 &v);

// count directions spread evenly on the sphere (a Fibonacci lattice), grouped by octantIndex.
std::array<std::vector<glm::vec3>, 8> fibonacciDirectionsByOctant(int count);

// Entropy (natural logarithm) of the area-weighted distribution of the normals over `count`
// lattice directions, each normal counted at the nearest direction of its own octant. Low when
// the surface faces few directions; 0 when the total weight is below 1.
float faceOrientationEntropy(const std::vector<FaceNormalSample> &samples, int count = 128);

// The contour's x and y as a contour record.
FlaggedContour sliceContourToFlagged(const SlicePolygon &contour);

// Same box within 1 % of the mean extent per axis, areas within 0.01 mm^2, and a difference a
// minus b that is empty or smaller than 10 mm^2.
bool contoursMatch(const FlaggedContour &a, const FlaggedContour &b);

// Same count and contoursMatch pair by pair, both sets ordered by the minimum corner of their
// boxes (x on a 0.001 mm grid, then y).
bool contourSetsMatch(const std::vector<FlaggedContour> &a, const std::vector<FlaggedContour> &b);

// Slices the first mesh every `step` mm and groups runs of consecutive planes whose contours
// match the first plane of their run; plane indices ascending. No planes give no groups.
std::vector<std::vector<int>> groupMatchingSlicePlanes(const std::vector<const MeshData *> &meshes,
                                                       float step = 1.0f);

// The face-orientation entropy of the meshes and, when it is below 3 (few face directions,
// like an extruded part), the groups of matching 1 mm slices of the first mesh.
struct LayeredShape
{
    float entropy = 0.0f;
    bool grouped = false;
    std::vector<std::vector<int>> planeGroups;
};
LayeredShape analyseLayeredShape(const std::vector<const MeshData *> &meshes);

// The share of the total face weight on horizontal (|n.z| > 0.999) or vertical (|n.z| < 0.001)
// faces; 0 when the total weight is below 1.
float axisAlignedAreaFraction(const std::vector<const MeshData *> &meshes);

} // namespace simulation
