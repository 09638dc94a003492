/*
 * Samples a triangle mesh from above and turns it into rows of tool heights, with some helpers for
 * work areas and depth map files. build sorts the triangles into a box hierarchy and
 * makeFlatToolMap prepares the tool's footprint; zigzagPoints needs that footprint and throws
 * without it. It casts one ray per grid cell through intersect to fill partGrid, then
 * contactHeight combines partGrid with knifeMap for each output point. These members are replaced
 * by later calls, so results follow the latest build and tool map.
 */
#include "BvhHelper.h"
#include "FBVH.h"

#include "internal/Log.h"
#include "../ToolpathError.h"

#include <platform/FileUtil.h>

#include <glm/geometric.hpp>

#include <QByteArray>
#include <QString>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace fbvh {

namespace {

// Triangles a leaf keeps before it is split.
constexpr std::size_t kHelperLeafSize = 4;

// One map side from an extent in cells, refused before an int could overflow.
int toolMapSide(float extent, float cell)
{
    // The extra one gives a sample at both ends: an extent of 6 with cells of 0.5 needs 13. The
    // check below is negated so that NaN fails it as well.
    const double cells = double(extent) / double(cell) + 1.0;
    if (!(cells >= 1.0) || !std::isfinite(cells) || cells > double(kMaxGridCells))
        throw ToolpathError("tool map is too fine for its size");
    return int(cells);
}

void setNodeBox(HelperNode &node, const std::vector<HelperTriangle> &triangles)
{
    // Starts inside out, so the first vertex sets both corners. The box covers whole triangles,
    // not just the centroids used for splitting; otherwise a ray could miss a triangle that sticks
    // out of its node.
    node.min = glm::vec3(std::numeric_limits<float>::max());
    node.max = glm::vec3(-std::numeric_limits<float>::max());
    for (std::int32_t k = node.first; k < node.first + node.count; ++k) {
        for (const glm::vec3 &v : {triangles[std::size_t(k)].v0, triangles[std::size_t(k)].v1,
                                   triangles[std::size_t(k)].v2}) {
            node.min = glm::min(node.min, v);
            node.max = glm::max(node.max, v);
        }
    }
}

// The slab test: an axis the ray runs parallel to admits it only when the origin lies within
// the slab, so no 0 / 0 decides it.
bool rayEntersNode(const HelperNode &node, const HelperRay &ray)
{
    float tNear = -std::numeric_limits<float>::infinity();
    float tFar = std::numeric_limits<float>::infinity();
    for (int a = 0; a < 3; ++a) {
        if (ray.direction[a] == 0.0f) {
            if (ray.origin[a] < node.min[a] || ray.origin[a] > node.max[a])
                return false;
            continue;
        }
        // A negative direction swaps the two distances, so min and max sort them below. From z 10
        // straight down, a box from 0 to 4 gives 10 and 6: entry at 6, exit at 10.
        const float t1 = (node.min[a] - ray.origin[a]) / ray.direction[a];
        const float t2 = (node.max[a] - ray.origin[a]) / ray.direction[a];
        tNear = std::max(tNear, std::min(t1, t2));
        tFar = std::min(tFar, std::max(t1, t2));
    }
    // Besides missing boxes, this rejects those behind the origin and those starting no nearer
    // than the hit already found, since tMax shrinks with each hit.
    return tNear <= tFar && tNear < ray.tMax && tFar > 0.0f;
}

// The grid offsets a map cell at twice-offset d from the centre covers: d / 2 itself, or the
// two whole offsets either side of it (each division exact, so no rounding towards zero).
std::array<int, 2> straddled(int d)
{
    // An even offset comes back twice so that callers can loop the same way in both cases; the
    // repeat doesn't alter a maximum. For odd values, 3 gives 1 and 2, and -3 gives -2 and -1.
    if (d % 2 == 0)
        return {d / 2, d / 2};
    return {(d - 1) / 2, (d + 1) / 2};
}

} // namespace

// Grows the selection by the tool radius in x and y only, then cuts it to the work area: 0 to 10
// with diameter 6 becomes -3 to 13 before the cut. An empty selection is not grown, as its corners
// are no real positions.
Box3 diagnosticsWorkArea(const Box3 &workArea, const Box3 &selection, float toolDiameter)
{
    Box3 grown = selection;
    if (!grown.isEmpty()) {
        const float r = 0.5f * toolDiameter;
        grown.expandByPoint({selection.max.x + r, selection.max.y + r, selection.max.z});
        grown.expandByPoint({selection.min.x - r, selection.min.y - r, selection.min.z});
    }
    return grown.intersection(workArea);
}

// Solves for the hit with the Möller-Trumbore method: u and v are the weights of v1 and v2, and
// the hit lies inside when neither is negative and their sum is at most 1. On a hit it shortens
// the ray; on a miss the ray is unchanged.
bool intersectHelperTriangle(const HelperTriangle &triangle, HelperRay &ray)
{
    const glm::vec3 e1 = triangle.v1 - triangle.v0;
    const glm::vec3 e2 = triangle.v2 - triangle.v0;
    const glm::vec3 p = glm::cross(ray.direction, e2);
    const float det = glm::dot(e1, p);
    // Near 0 the ray runs along the triangle's plane and the division below would blow up. Both
    // signs pass otherwise, so triangles are hit from either side.
    if (det > -0.0001f && det < 0.0001f)
        return false;
    const float inv = 1.0f / det;
    const glm::vec3 s = ray.origin - triangle.v0;
    const float u = glm::dot(s, p) * inv;
    if (u < 0.0f || u > 1.0f)
        return false;
    const glm::vec3 q = glm::cross(s, e1);
    const float v = glm::dot(ray.direction, q) * inv;
    if (v < 0.0f || u + v > 1.0f)
        return false;
    const float t = glm::dot(e2, q) * inv;
    // A hit past the ray's end is no hit: what counts must not depend on the nodes visited.
    if (!(t > 0.0001f) || t > ray.tMax)
        return false;
    // Later triangles must now be at least as near, so after a full search tMax holds the nearest
    // distance.
    ray.tMax = t;
    return true;
}

void BVHHelper::build(const std::vector<glm::vec3> &triangleVertices)
{
    debugElapsedTime("");
    // One or two vertices left over at the end are ignored.
    const std::size_t n = triangleVertices.size() / 3;
    // Child links are 32-bit and a tree over n triangles may need 2n - 1 nodes, hence half the
    // range.
    if (n > std::size_t(std::numeric_limits<std::int32_t>::max() / 2))
        throw ToolpathError("too many triangles for the workbench hierarchy");
    triangles.clear();
    triangles.reserve(n);
    for (std::size_t k = 0; k < n; ++k) {
        HelperTriangle t;
        t.v0 = triangleVertices[3 * k];
        t.v1 = triangleVertices[3 * k + 1];
        t.v2 = triangleVertices[3 * k + 2];
        t.centroid = (t.v0 + t.v1 + t.v2) / 3.0f;
        // A vertex that is no number would leave the median split without an order.
        if (!std::isfinite(t.centroid.x + t.centroid.y + t.centroid.z))
            continue;
        triangles.push_back(t);
    }
    nodes.clear();
    if (triangles.empty()) {
        debugElapsedTime("build workbench bvh");
        return;
    }
    nodes.reserve(2 * triangles.size() - 1);
    HelperNode root;
    root.first = 0;
    root.count = std::int32_t(triangles.size());
    setNodeBox(root, triangles);
    nodes.push_back(root);
    // Breadth-first: nodes are split in the order they were made.
    for (std::size_t index = 0; index < nodes.size(); ++index) {
        // Copied because the entry is rewritten and the vector appended to below, while the old
        // range is still needed.
        HelperNode node = nodes[index];
        if (std::size_t(node.count) <= kHelperLeafSize)
            continue;
        glm::vec3 low(std::numeric_limits<float>::max());
        glm::vec3 high(-std::numeric_limits<float>::max());
        for (std::int32_t k = node.first; k < node.first + node.count; ++k) {
            low = glm::min(low, triangles[std::size_t(k)].centroid);
            high = glm::max(high, triangles[std::size_t(k)].centroid);
        }
        const glm::vec3 extent = high - low;
        // Splits along the axis on which the centroids spread widest; ties go to x, then y.
        const int axis = extent.x >= extent.y && extent.x >= extent.z ? 0
                         : extent.y >= extent.z                       ? 1
                                                                      : 2;
        const auto begin = triangles.begin() + node.first;
        const auto middle = begin + node.count / 2;
        // Only this node's own range is reordered, so the ranges of other nodes stay valid.
        // Splitting by count, 9 into 4 and 5, leaves neither half empty even when all centroids
        // coincide, so the loop ends.
        std::nth_element(begin, middle, begin + node.count,
                         [axis](const HelperTriangle &a, const HelperTriangle &b) {
                             return a.centroid[axis] < b.centroid[axis];
                         });
        HelperNode left, right;
        left.first = node.first;
        left.count = node.count / 2;
        right.first = node.first + left.count;
        right.count = node.count - left.count;
        setNodeBox(left, triangles);
        setNodeBox(right, triangles);
        // A count of 0 marks an inner node, whose first is then the left child's index instead of
        // a triangle's. It must be read before the two appends, which put the right child at first
        // + 1; intersect relies on that.
        nodes[index].first = std::int32_t(nodes.size());
        nodes[index].count = 0;
        nodes.push_back(left);
        nodes.push_back(right);
    }
    debugElapsedTime("build workbench bvh");
}

// Makes a disc of diameter a, centred in a map of a by b, holding h inside and -1 outside;
// contactHeight skips the negative cells. The third argument is not used. A nonzero skipFill
// leaves the cells as the map's constructor set them.
void BVHHelper::makeFlatToolMap(float a, float b, float, float h, int skipFill)
{
    if (!(cellSize > 0.0f) || !std::isfinite(cellSize) || !(a >= 0.0f) || !(b >= 0.0f))
        throw ToolpathArgumentError("flat tool map needs a positive cell size and extent");
    const int width = toolMapSide(a, cellSize);
    const int height = toolMapSide(b, cellSize);
    auto map = std::make_unique<KnifeHeightMap>(width, height);
    if (!skipFill) {
        const float r = 0.5f * a;
        for (int i = 0; i < height; ++i) {
            for (int j = 0; j < width; ++j) {
                const float dx = r - float(j) * cellSize;
                const float dy = 0.5f * b - float(i) * cellSize;
                // A cell exactly on the rim counts as outside: with a = 6 and cells of 1, column 0
                // is 3 from the centre, which is not below r = 3.
                map->set(j, i, r > std::sqrt(dx * dx + dy * dy) ? h : -1.0f);
            }
        }
    }
    // Swapped in only when complete, so a throw above leaves the previous map in place.
    knifeMap = std::move(map);
    toolDiameter = a;
}

// Finds the nearest hit at or below startNode and leaves its distance in ray.tMax. With no nodes
// built, or a bad index, it returns false and the ray keeps its length.
bool BVHHelper::intersect(HelperRay &ray, int startNode) const
{
    if (startNode < 0 || std::size_t(startNode) >= nodes.size())
        return false;
    bool hit = false;
    std::vector<std::int32_t> queue{startNode};
    for (std::size_t head = 0; head < queue.size(); ++head) {
        const HelperNode &node = nodes[std::size_t(queue[head])];
        if (!rayEntersNode(node, ray))
            continue;
        if (node.count > 0) {
            // The triangle test stands before the or, so it runs even after a hit; the other way
            // round, a nearer triangle later in the leaf would be skipped.
            for (std::int32_t k = node.first; k < node.first + node.count; ++k)
                hit = intersectHelperTriangle(triangles[std::size_t(k)], ray) || hit;
        } else {
            queue.push_back(node.first);
            queue.push_back(node.first + 1);
        }
    }
    return hit;
}

// Lays the tool map centred on the cell and takes the largest sum of part height and tool value
// beneath it. With a flat value of 0 over part heights 2 and 5 the result is 5. Both knifeMap and
// partGrid must exist.
float BVHHelper::contactHeight(int column, int row) const
{
    const int w = knifeMap->width(), h = knifeMap->height();
    float best = -std::numeric_limits<float>::infinity();
    for (int v = 0; v < h; ++v) {
        // Twice the offset from the map's centre: odd for an even-sized map, whose cells then
        // straddle two grid cells.
        const int dy = 2 * v - (h - 1);
        for (int u = 0; u < w; ++u) {
            const float value = knifeMap->at(u, v);
            // Leaves out cells beyond the tool's outline, and NaN too.
            if (!(value >= 0.0f))
                continue;
            const int dx = 2 * u - (w - 1);
            for (int oy : straddled(dy)) {
                for (int ox : straddled(dx)) {
                    const int c = column + ox, r = row + oy;
                    if (c < 0 || r < 0 || c >= partGrid->width() || r >= partGrid->height())
                        continue;
                    best = std::max(best, partGrid->cellAt(c, r).z + value);
                }
            }
        }
    }
    // No tool cell met the grid, so the part's own height at this cell stands in for minus
    // infinity.
    return std::isfinite(best) ? best : partGrid->cellAt(column, row).z;
}

// Fills partGrid from the mesh, then returns one point per cell, row by row.
std::vector<glm::vec4> BVHHelper::zigzagPoints(const Box3 &box, float top, int skipPasses)
{
    if (!knifeMap)
        throw ToolpathError("knife heightmap is not ready");
    int columns = 0, rows = 0;
    if (!box.isEmpty()) {
        columns = accumulatedCount(box.min.x, box.max.x, cellSize);
        rows = accumulatedCount(box.min.y, box.max.y, cellSize);
    }
    partGrid = std::make_unique<HeightGrid>(columns, rows);
    float y = box.min.y;
    for (int j = 0; j < rows; ++j, y += cellSize) {
        float x = box.min.x;
        for (int k = 0; k < columns; ++k, x += cellSize) {
            HelperRay ray;
            // Rays start at top, so surfaces above it are not seen. The direction has length 1,
            // which makes tMax a plain distance: top 10 and a hit at 7 give z 3. A miss gives the
            // box's floor.
            ray.origin = {x, y, top};
            ray.direction = {0.0f, 0.0f, -1.0f};
            ray.tMax = 1e30f;
            const bool hit = intersect(ray, 0);
            partGrid->setCell(k, j, {x, y, hit ? top - ray.tMax : box.min.z});
        }
    }
    std::vector<glm::vec4> points;
    // partGrid stays filled for later use even though no points are returned.
    if (skipPasses != 0)
        return points;
    points.reserve(std::size_t(columns) * std::size_t(rows));
    // A second loop is needed because contactHeight reads cells on all sides, including rows that
    // the first loop would not have reached yet. Each row runs towards larger x and ends with w 1.
    for (int j = 0; j < rows; ++j) {
        for (int n = 0; n < columns; ++n) {
            const glm::vec3 cell = partGrid->cellAt(n, j);
            points.emplace_back(cell.x, cell.y, contactHeight(n, j),
                                n == columns - 1 ? 1.0f : 0.0f);
        }
    }
    return points;
}

bool writeCylinderDepthMapFile(const CylinderDepthMap &map, const std::string &path,
                               std::string *error)
{
    const auto fail = [error](const std::string &why) {
        if (error)
            *error = why;
        qCWarning(lcToolpath).noquote() << QString::fromStdString(why);
        return false;
    };
    // Signs are checked first, since a negative count would turn huge when made unsigned. The
    // 64-bit product can't wrap: 2 columns and 3 rows must come with exactly 6 distances.
    if (map.columns < 0 || map.rows < 0 ||
        std::uint64_t(map.columns) * std::uint64_t(map.rows) != map.distances.size())
        return fail("Error: Image size does not match the dimensions provided!");
    if (map.distances.size() > kMaxCylinderMapCells)
        return fail("cylinder depth map is too large to write");
    if (path.empty())
        return fail("no file given for the cylinder depth map");
    // The file is the bare floats in the machine's byte order with no header, so a reader must
    // know the map's size. The cell limit is checked before the byte count is narrowed to int.
    const QByteArray bytes(reinterpret_cast<const char *>(map.distances.data()),
                           int(map.distances.size() * sizeof(float)));
    QString why;
    if (!writeFileWhole(QString::fromStdString(path), bytes, &why, kOwnerOnly))
        return fail("Error opening file for writing: " + why.toStdString());
    qCInfo(lcToolpath).noquote() << "Image data written to" << QString::fromStdString(path);
    return true;
}

} // namespace fbvh
