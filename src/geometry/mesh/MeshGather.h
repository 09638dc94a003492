#pragma once

// What the GPU height-map and voxel previews gather from the triangles of the scene's meshes
// before they slice, rasterise or analyse them: flat heights, world triangles, triangle
// normals, wall heights and triangle records, each from one geometry's positions and index
// triples. The mesh-tree walks that feed these live with the scene's consumers; everything
// here is plain values, any thread.

#include "../FlaggedContour.h"

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include <cmath>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

namespace geometry {

// Keys closer than tolerance count as one (an ordered container keeps the first of them).
struct TolerantLess
{
    double tolerance = 0.001;
    bool operator()(double a, double b) const { return std::abs(a - b) >= tolerance && a < b; }
};

// Float keys within 0.1 count as one.
struct TolerantFloatLess
{
    bool operator()(float a, float b) const { return std::abs(a - b) > 0.1f && a < b; }
};

// Height of a flat face to its summed doubled area (mm and mm²).
using FlatHeightMap = std::map<double, double, TolerantLess>;
// Heights (mm) at which vertical faces stand, one per millimetre of their height.
using WallHeightSet = std::set<float, TolerantFloatLess>;

struct WorldTriangle
{
    glm::vec3 v[3];
};

// Doubled area (the length of (B - A) x (C - B)) and the unit normal.
struct TriangleNormal
{
    double doubledArea = 0.0;
    glm::vec3 normal{0.0f};
};

struct TriangleRecord
{
    glm::vec3 v[3];
    float reserved[3] = {0.0f, 0.0f, 0.0f};
    float zMin = 0.0f;
    float zMax = 0.0f;
};

// One triangle's three vertex numbers and the tag of the list it came from.
struct TaggedTriangle
{
    std::uint32_t index[3] = {0, 0, 0};
    std::int32_t tag = 0;
};

// The plain arrays of one geometry: positions, the number of normals it holds, and index
// triples (a trailing incomplete triple is ignored, and so is a triple that names a position
// the geometry does not have).
struct GeometryView
{
    const std::vector<glm::vec3> &positions;
    std::size_t normalCount;
    const std::vector<std::uint32_t> &indices;
};

// Separate triangles of positions 3k, 3k+1, 3k+2 (k below a third of the normal count), in
// their own coordinates, facing within about 2.6 degrees of direction: |N| added at the first
// vertex's z.
void addFlatHeightAreas(const GeometryView &g, const glm::vec3 &direction, FlatHeightMap &map);
// Each index triple moved by world, zOffset added to every z.
void appendWorldTriangles(const GeometryView &g, const glm::mat4 &world, float zOffset,
                          std::vector<WorldTriangle> &out);
// Each index triple in its own coordinates: |N| and N / |N| (not finite for a zero N).
void appendTriangleNormals(const GeometryView &g, std::vector<TriangleNormal> &out);
// Each index triple moved by world whose normal stands within 0.001 of horizontal inserts its
// lowest z and every further millimetre up to its highest z.
void addWallHeights(const GeometryView &g, const glm::mat4 &world, WallHeightSet &heights);
// Each index triple in its own coordinates, with its z range.
void appendTriangleRecords(const GeometryView &g, std::vector<TriangleRecord> &out);

// The small steps the previews run over such lists with the standard algorithms.

// Whether values[i] lies in [low, high]; false for an index outside the list.
bool inHeightWindow(const std::vector<float> &values, std::size_t i, float low, float high);
// i modulo n in 0 .. n - 1 for negative i too; n must be above 0.
inline std::int64_t positiveModulo(std::int64_t i, std::int64_t n)
{
    return (n + i % n) % n;
}
inline bool isNearValue(double x, double reference)
{
    return std::abs(x - reference) < 1e-6;
}
// The x and y of the points as one contour, appended to contours.
void appendContourOfPoints(const std::vector<glm::vec3> &points,
                           std::vector<FlaggedContour> &contours);

} // namespace geometry
