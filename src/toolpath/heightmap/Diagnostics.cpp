#include "BvhHelper.h"
#include "FBVH.h"
#include "../ToolpathError.h"

#include <glm/geometric.hpp>
#include <glm/mat4x4.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace fbvh {

std::vector<glm::vec3> FBVH::diagnosticsZigzag(const Box3 &box, const Box3 &workArea,
                                               std::vector<float> &linePositions)
{
    if (!knifeMap)
        throw ToolpathError("knife heightmap is not ready");
    if (!(cellSize > 0.0f) || !std::isfinite(cellSize) || !(stepOver > 0.0f) ||
        !std::isfinite(stepOver / cellSize))
        throw ToolpathArgumentError("the zig-zag needs a positive step-over and cell size");

    // The grid fill writes the part bounds; this check leaves them as they were.
    const Box3 keptBounds = partBounds;
    fillPartGrid(box, workArea);
    partBounds = keptBounds;

    const int width = partGrid->width(), height = partGrid->height();
    HeightGrid dilated(width, height);
    if (width > 0 && height > 0)
        runMaxHeightFilterClipped(*partGrid, *knifeMap, dilated, 0.0f);

    // Rows within half a tool of the pass row, and the pass row itself even for a tool
    // narrower than a cell.
    const double halfTool = 0.5 * double(toolDiameter) / double(cellSize);
    const int reach = int(std::min(std::ceil(std::max(halfTool, 0.0)), double(height)));
    std::vector<glm::vec3> zigzag;
    linePositions.clear();
    if (width > 0) {
        bool forward = true;
        for (int q = 0; q < height;) {
            std::vector<float> highest(std::size_t(width), -1e30f);
            for (int r = std::max(q - reach, 0);
                 r <= std::min(q + std::max(reach, 1) - 1, height - 1); ++r) {
                for (int i = 0; i < width; ++i)
                    highest[std::size_t(i)] =
                        std::max(highest[std::size_t(i)], dilated.cellAt(i, r).z);
            }
            for (int k = 0; k < width; ++k) {
                const int i = forward ? k : width - 1 - k;
                const glm::vec3 cell = dilated.cellAt(i, q);
                zigzag.emplace_back(cell.x, cell.y, highest[std::size_t(i)]);
            }
            linePositions.push_back(zigzag.back().y);
            forward = !forward;
            // A step-over under one cell would not move on: every row is then a pass row. The
            // last row is always a pass row, or the strip after the last step would stay uncut
            // and the levels' round trip about the zig-zag's box would run through the part.
            int next = std::max(int(stepOver / cellSize + float(q)), q + 1);
            if (next >= height && q < height - 1)
                next = height - 1;
            q = next;
        }
    }

    return zigzag;
}

std::vector<glm::vec4> FBVH::zigzagRoughingPoints(const Box3 &box, const Box3 &workArea,
                                                  int skipPasses)
{
    std::vector<float> linePositions;
    const std::vector<glm::vec3> zigzag = diagnosticsZigzag(box, workArea, linePositions);
    std::vector<glm::vec4> preview;
    if (skipPasses != 0 || zigzag.empty())
        return preview;
    Box3 zigzagBox;
    for (const glm::vec3 &p : zigzag)
        zigzagBox.expandByPoint(p);
    std::vector<glm::vec4> passes;
    if (workArea.max.z > zigzagBox.max.z) {
        facingLayers(passes, linePositions, zigzagBox, workArea, boundaryContour, 0);
        preview.insert(preview.end(), passes.begin(), passes.end());
    }
    layeredPolylinePasses(passes, zigzag);
    preview.insert(preview.end(), passes.begin(), passes.end());
    return preview;
}

CylinderDepthMap FBVH::cylinderDepthMap(const Box3 &mesh, const Box3 &workArea,
                                        const glm::vec3 &pivot)
{
    if (!(cellSize > 0.0f) || !std::isfinite(cellSize))
        throw ToolpathArgumentError("the cylinder depth map needs a positive cell size");
    meshBounds = mesh;
    Box3 all = mesh;
    all.unionWith(workArea);
    const glm::vec3 size = all.size();
    const glm::vec3 centre = all.center();
    const float radius = 0.5f * std::sqrt(size.y * size.y + size.z * size.z);

    float farthest = 0.0f;
    if (!mesh.isEmpty()) {
        for (float y : {mesh.min.y, mesh.max.y}) {
            for (float z : {mesh.min.z, mesh.max.z})
                farthest = std::max(farthest, std::hypot(y - pivot.y, z - pivot.z));
        }
    }
    const double around =
        std::min(std::trunc(double(2.0f * farthest * 3.1415927f / cellSize)), 20000.0);
    const double along = std::min(std::trunc(std::ceil(double(size.x / cellSize))), 20000.0);
    CylinderDepthMap map;
    map.columns = std::isfinite(around) && around > 0.0 ? int(around) : 0;
    map.rows = std::isfinite(along) && along > 0.0 ? int(along) : 0;
    const std::uint64_t cells = std::uint64_t(map.columns) * std::uint64_t(map.rows);
    if (cells > kMaxCylinderMapCells)
        throw ToolpathError("cylinder depth map is too large");
    degreesPerColumn = map.columns > 0 ? 360.0 / double(map.columns) : 0.0;
    gridBuiltOnGpu = true;
    // Nothing fills a part grid here; a zero grid left behind would read as the part at depth 0.
    partGrid.reset();
    if (cells == 0)
        return map;

    std::vector<glm::vec4> ring;
    sampleCylinder(ring, 0.0f, map.columns, 1, radius);
    const float spacing = size.x / float(map.rows);
    const glm::vec3 start(all.min.x, centre.y, centre.z);
    const std::size_t perRing = std::size_t(map.columns);
    if (!(radius > 0.0f)) {
        // A box without height or depth around the axis: no ray has anywhere to point.
        map.distances.assign(std::size_t(cells), -1.0f);
        return map;
    }
    map.distances = castRays(std::size_t(cells), [&](std::size_t i) {
        const glm::vec4 &s = ring[i % perRing];
        const float x = float(i / perRing) * spacing;
        const glm::vec3 origin = start + glm::vec3(x, s.y, s.z);
        const glm::vec3 direction = glm::normalize(glm::vec3(0.0f, -s.y, -s.z));
        return Ray(origin, direction, 0.0f, 3.4028235e38f);
    });
    return map;
}

} // namespace fbvh
