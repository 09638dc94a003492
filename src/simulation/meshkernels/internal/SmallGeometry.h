#pragma once

#include <geometry/ClipTypes.h>
#include <geometry/mesh/MeshData.h>
#include <geometry/mesh/PlaneSlicing.h>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cstddef>
#include <stdexcept>
#include <vector>

namespace simulation {

// Small geometric routines beside the mesh analyses. Plain values, any thread.

// A plane through `point` with unit `normal`.
struct ReferencePlane
{
    glm::vec3 point{0.0f};
    glm::vec3 normal{0.0f, 0.0f, 1.0f};
};

// The six face planes of the box around every position of the meshes, outward normals:
// -x, -y, -z through the minimum corner, then +x, +y, +z through the maximum corner. None for
// meshes without positions.
std::vector<ReferencePlane> boxFacePlanes(const std::vector<const MeshData *> &meshes);

// A path and the later paths whose first point lies inside it, reversed.
struct ContainedContours
{
    Clip::PathD outer;
    std::vector<Clip::PathD> inner;
};

// One path per mesh of the x and y of its positions, largest area first; every path not yet
// placed starts a group that collects each smaller unplaced path whose first point lies
// strictly inside it (point order reversed, as a hole).
std::vector<ContainedContours> groupContainedContours(const std::vector<const MeshData *> &meshes);

// A height map on a grid: heights[row * cols + column], cell (0, 0) at origin, rows along y.
struct HeightGrid
{
    glm::dvec2 origin{0.0};
    double cell = 0.05;
    int cols = 0;
    int rows = 0;
    std::vector<float> heights;
};

// Whether a tool of radius `radius` with the n x n footprint (x, y, z offsets, rows along y)
// standing at `position` touches the map: some footprint cell inside the grid holds a height
// above position.z plus that entry's z offset. Cells are found by flooring, so positions left
// of or below the grid never wrap onto its first cells; a footprint of another size than n x n,
// a non-positive cell or a position that is not finite never hits.
bool footprintHitsHeightMap(const glm::vec3 &position, const HeightGrid &map,
                            const std::vector<glm::vec3> &footprint, int n, float radius);

// (x, y) divided by its length; (0, 0) stays (0, 0).
glm::dvec2 normalizedPlanar(const glm::dvec2 &v);

// tolerance > |a - b|.
bool withinTolerance(double a, double b, double tolerance);
// tolerance > |a - b| on x, y and z.
bool pointsWithinTolerance(const glm::vec3 &a, const glm::vec3 &b, float tolerance);
// Floats within 0.001.
bool nearlyEqualFloat(float a, float b);
// Corners pairwise within tolerance on every coordinate, in order.
bool trianglesWithinTolerance(const SliceTriangle &a, const SliceTriangle &b, float tolerance);

// Raises `maximum` to value when value is larger; lowers `minimum` to value when smaller.
void raiseTo(float &maximum, float value);
void lowerTo(float &minimum, float value);

// values[index] with the index taken cyclically (-1 is the last); throws std::out_of_range for
// an empty list.
template <typename T>
const T &cyclicAt(const std::vector<T> &values, long long index)
{
    if (values.empty())
        throw std::out_of_range("cyclic access to an empty list");
    const long long n = static_cast<long long>(values.size());
    long long i = index % n;
    if (i < 0)
        i += n;
    return values[static_cast<std::size_t>(i)];
}

} // namespace simulation
