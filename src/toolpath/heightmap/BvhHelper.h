#pragma once

// The diagnostics workbench's own small triangle hierarchy and the checks it runs with it: a
// flat tool map, a nearest-hit ray query and a zig-zag of tool-contact heights over a CPU part
// grid. Plain values only; the scene side places the result.

#include "HeightGrids.h"

#include <geometry/Box3.h>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace fbvh {

// Three vertices and the centroid.
struct HelperTriangle
{
    glm::vec3 v0{0.0f};
    glm::vec3 v1{0.0f};
    glm::vec3 v2{0.0f};
    glm::vec3 centroid{0.0f};
};
static_assert(sizeof(HelperTriangle) == 48, "twelve floats");

// count > 0: a leaf of triangles first .. first + count - 1; count 0: an inner node whose
// children are first and first + 1.
struct HelperNode
{
    glm::vec3 min{0.0f};
    glm::vec3 max{0.0f};
    std::int32_t first = 0;
    std::int32_t count = 0;
};
static_assert(sizeof(HelperNode) == 32, "32-byte nodes");

// tMax shrinks to the nearest hit.
struct HelperRay
{
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, -1.0f};
    float tMax = 1e30f;
};

// The work area of the diagnostics zig-zags: the selection grown by half the tool on x and y,
// cut to the work area (empty when they do not overlap).
Box3 diagnosticsWorkArea(const Box3 &workArea, const Box3 &selection, float toolDiameter);

// Möller-Trumbore as the workbench queries use it: no hit for a determinant within +-0.0001,
// outside the triangle, or at t <= 0.0001; a hit shortens tMax. True on a hit.
bool intersectHelperTriangle(const HelperTriangle &triangle, HelperRay &ray);

class BVHHelper
{
public:
    // Copies three vertices per triangle (nine floats each), leaving out triangles with a
    // vertex that is no finite number, and splits breadth-first at the median centroid of the
    // longest axis, at most 2n - 1 nodes.
    void build(const std::vector<glm::vec3> &triangleVertices);

    // A flat end of diameter a over b x ... cells of cellSize: h inside the circle of radius
    // a / 2 about the map's centre, -1 outside; skipFill leaves every cell 0. The third value
    // is not used. Throws ToolpathArgumentError for a cell size or extent that is no positive
    // finite number and ToolpathError for a map past kMaxGridCells.
    void makeFlatToolMap(float a, float b, float unused, float h, int skipFill);
    // The nearest triangle under the subtree of startNode; false without one.
    bool intersect(HelperRay &ray, int startNode) const;

    // The part grid over box (one downward ray per cellSize cell from top; box.min.z where
    // nothing is hit), then unless skipPasses, per row the tool's contact height at every
    // column (w 1 on the last). An empty box gives an empty grid and no points. Throws
    // ToolpathError without a tool map and ToolpathError for a grid too fine for its
    // extent.
    std::vector<glm::vec4> zigzagPoints(const Box3 &box, float top, int skipPasses);
    // The highest (cell z + tool value) over the tool cells at or above 0 whose grid cells lie
    // inside the grid; an even-sized map, centred between cells, takes both cells its cells
    // straddle, so the footprint is never narrower than the tool. The cell's own height when
    // no tool cell counts.
    float contactHeight(int column, int row) const;

    std::vector<HelperNode> nodes;
    std::vector<HelperTriangle> triangles;
    std::unique_ptr<HeightGrid> partGrid;
    std::unique_ptr<KnifeHeightMap> knifeMap;
    float toolDiameter = 0.0f;
    std::vector<std::string> meshIds;
    float safeHeight = 250.0f;
    float cellSize = 1.0f;
    float bottomZ = -50.0f;
    float stepDown = 1.0f;
    float stepOver = 2.0f;
};

// The depth map of a part seen from a cylinder around it (cylinderDepthMap).
struct CylinderDepthMap
{
    int columns = 0;
    int rows = 0;
    // Row-major, columns x rows: the distance inward to the part, -1 where no part lies.
    std::vector<float> distances;
};

// Most cells a cylinder depth map may hold (256 MiB of distances).
constexpr std::uint64_t kMaxCylinderMapCells = std::uint64_t(1) << 26;

// The distances as raw native-order floats, replacing the file at path only once written,
// readable by its owner alone. False with error set when it could not be written.
bool writeCylinderDepthMapFile(const CylinderDepthMap &map, const std::string &path,
                               std::string *error);

} // namespace fbvh
