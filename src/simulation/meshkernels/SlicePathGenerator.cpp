/*
 * Turns meshes into cutter paths per layer by fitting a flat tool to a sampled height map, and
 * supplies the tests for whether a surface point lies inside a cutter. heightMapLayerPaths slices
 * the meshes one by one, samples heights over the mesh's box and hands the layers to
 * fitPathsToHeightMap, which bisects path samples between a free and a colliding position. Slicing
 * also fills m_planeTriangles, from which refinePaths takes its triangles, so that method works on
 * what the last slicing left there. checkKniefIntersect picks a test by tool type and serves the
 * bisection in refinePathHostChecked.
 */
#include "meshkernels/internal/SlicePathGenerator.h"

#include "meshkernels/internal/HeightMap.h"
#include "meshkernels/internal/KernelTwins.h"
#include "meshkernels/internal/TriangleGrid.h"

#include <geometry/Box3.h>
#include <geometry/mesh/MeshData.h>
#include <platform/Job.h>

#include <glm/mat4x4.hpp>
#include <glm/vec4.hpp>

#include <algorithm>
#include <cmath>

namespace simulation {

namespace {

// Cell size of both the height map and the tool footprint. The two have to match, because collides
// lays one over the other cell by cell.
constexpr float kHeightGridStep = 0.05f;
constexpr float kHeightMapLayerStep = 1.0f;
// Added to the layer height for footprint cells outside the tool's disc, so a surface up to 10000
// above the layer cannot count as a hit there.
constexpr float kOutsideDisc = 10000.0f;

// Has to hold before worldTriangles is called, which dereferences the mesh pointer without a
// check.
bool hasTriangles(const SliceMesh &mesh)
{
    return mesh.mesh != nullptr && !mesh.mesh->isLines() && mesh.mesh->indices.size() >= 3;
}

Point_CL worldPoint(const glm::mat4 &world, const Point_CL &p)
{
    const glm::vec4 w = world * glm::vec4(p.x, p.y, p.z, 1.0f);
    return {w.x, w.y, w.z};
}

std::vector<Triangle_CL> worldTriangles(const SliceMesh &mesh)
{
    std::vector<Triangle_CL> triangles = trianglesOf(*mesh.mesh);
    for (Triangle_CL &t : triangles)
        t = {worldPoint(mesh.world, t.a), worldPoint(mesh.world, t.b), worldPoint(mesh.world, t.c)};
    return triangles;
}

Box3 boxOf(const std::vector<Triangle_CL> &triangles)
{
    Box3 box;
    for (const Triangle_CL &t : triangles)
        for (const Point_CL &p : {t.a, t.b, t.c})
            box.expandByPoint({p.x, p.y, p.z});
    return box;
}

} // namespace

SlicePathGenerator::SlicePathGenerator() = default;
SlicePathGenerator::~SlicePathGenerator() = default;

LayerPointMap SlicePathGenerator::heightMapLayerPaths(const std::vector<SliceMesh> &meshes,
                                                      const LayerTool &tool, JobContext *context)
{
    LayerPointMap result;
    // The world triangles of the whole list are the same for every mesh; only the lift differs.
    std::vector<Triangle_CL> all;
    for (const SliceMesh &mesh : meshes) {
        if (!hasTriangles(mesh))
            continue;
        const std::vector<Triangle_CL> more = worldTriangles(mesh);
        // Neighbouring models stay in the list, so where they reach over a mesh's grid they can
        // block its paths too.
        all.insert(all.end(), more.begin(), more.end());
    }
    for (const SliceMesh &mesh : meshes) {
        if (!hasTriangles(mesh))
            continue;
        const Box3 box = boxOf(worldTriangles(mesh));
        if (box.isEmpty())
            continue;
        // Brings a mesh that reaches below zero up to a lowest z of 1: with box.min.z = -3 the
        // lift is 4. A mesh at or above zero stays where it is.
        const float lift = box.min.z < 0.0f ? std::fabs(box.min.z) + 1.0f : 0.0f;
        const HeightGridSize grid =
            heightGridSize(box.min.x, box.max.x, box.min.y, box.max.y, kHeightGridStep);
        std::vector<Triangle_CL> lifted = all;
        for (Triangle_CL &t : lifted) {
            t.a.z += lift;
            t.b.z += lift;
            t.c.z += lift;
        }
        std::vector<Point_CL> points;
        points.reserve(static_cast<std::size_t>(grid.cols) * grid.rows);
        // Row by row, y outside and x inside: collides relies on this order when it reads
        // heights[row * cols + col].
        for (int i = 0; i < grid.rows; ++i)
            for (int j = 0; j < grid.cols; ++j)
                points.push_back({box.min.x + static_cast<float>(j) * kHeightGridStep,
                                  box.min.y + static_cast<float>(i) * kHeightGridStep, 0.0f});
        const std::vector<float> heights = heightMap(points, lifted, lift, context);

        const std::vector<FootprintCell> footprint = flatToolFootprint(tool, kHeightGridStep);
        // Side length of the footprint in cells. It must follow the same formula as m in
        // flatToolFootprint, or the cells would be read with the wrong stride.
        const int n = 1 + static_cast<int>(2.0f * tool.radius / kHeightGridStep);

        MeshSlicer slicer;
        slicer.setTargetMesh(mesh);
        slicer.addPlanePolylineMeshes(glm::vec3(0.0f, 0.0f, 1.0f), kHeightMapLayerStep, context);
        std::vector<std::vector<SlicePolygon>> planes = slicer.planePolygons();
        std::vector<std::vector<SliceTriangle>> planeTris = slicer.planeTriangles();
        // Both lists are reversed together so that one index still names the same plane in each.
        // Key 0 of the result is thus the last plane the slicer made.
        std::reverse(planes.begin(), planes.end());
        std::reverse(planeTris.begin(), planeTris.end());
        m_planeTriangles = std::move(planeTris);

        for (std::size_t i = 0; i < planes.size(); ++i) {
            if (context != nullptr)
                context->throwIfCancelled();
            const std::vector<LayerPath> fitted =
                fitPathsToHeightMap(layerPathsOf(planes[i]), tool, glm::vec2(box.min.x, box.min.y),
                                    kHeightGridStep, heights, grid.cols, grid.rows, footprint, n);
            // The entry is created even when nothing was fitted, so a layer without paths still
            // has its key.
            std::vector<std::vector<glm::vec3>> &entry = result[static_cast<int>(i)];
            entry.clear();
            for (const LayerPath &path : fitted)
                entry.push_back(path.points);
        }
    }
    return result;
}

// Square of cells around the tool's axis, row by row, with z as the height of the tool's underside
// above the layer. With radius 1 and cell size 0.5 there are 5 x 5 cells from -1 to 1: (-1, 0)
// lies on the rim and gets 0, the corner (-1, -1) gets kOutsideDisc.
std::vector<FootprintCell> SlicePathGenerator::flatToolFootprint(const LayerTool &tool,
                                                                 float cellSize)
{
    std::vector<FootprintCell> footprint;
    // Written as negated comparisons so that NaN is turned away as well, before it could reach the
    // cast to int.
    if (!(cellSize > 0.0f) || !(tool.radius >= 0.0f))
        return footprint;
    const float r = tool.radius;
    const int m = 1 + static_cast<int>(2.0f * r / cellSize);
    footprint.reserve(static_cast<std::size_t>(m) * m);
    for (int i = 0; i < m; ++i) {
        for (int j = 0; j < m; ++j) {
            const float x = static_cast<float>(j) * cellSize - r;
            const float y = static_cast<float>(i) * cellSize - r;
            footprint.push_back({x, y, r * r >= x * x + y * y ? 0.0f : kOutsideDisc});
        }
    }
    return footprint;
}

std::vector<LayerPath>
SlicePathGenerator::fitPathsToHeightMap(std::vector<LayerPath> paths, const LayerTool &tool,
                                        glm::vec2 origin, float cellSize,
                                        const std::vector<float> &heights, int cols, int rows,
                                        const std::vector<FootprintCell> &footprint, int n)
{
    if (paths.empty() || paths.front().points.empty())
        return {};
    // The height of the first point stands for the whole layer: the collision test and the points
    // put out all use it.
    const float z = paths.front().points.front().z;
    const float r = tool.radius;
    compensateLayerPaths(paths, r);
    // Checked once here so that collides can index both arrays freely. With an unusable grid every
    // probe counts as free.
    const bool gridUsable = cols > 0 && rows > 0 && n > 0 &&
                            heights.size() >= static_cast<std::size_t>(cols) * rows &&
                            footprint.size() >= static_cast<std::size_t>(n) * n;

    const auto collides = [&](float qx, float qy) {
        if (!gridUsable)
            return false;
        // Grid cell under the footprint's first corner: with r = 1, origin 0, cell size 0.5 and qy
        // = 3 it is row 4. It stays a double until its range is known, since casting a huge value
        // or NaN to int is undefined.
        const double row0 = std::trunc(static_cast<double>((qy - r - origin.y) / cellSize));
        const double col0 = std::trunc(static_cast<double>((qx - r - origin.x) / cellSize));
        // A probe far outside the grid (or not a number) touches no cell.
        if (!(row0 > -n && row0 < rows) || !(col0 > -n && col0 < cols))
            return false;
        const int baseRow = static_cast<int>(row0);
        const int baseCol = static_cast<int>(col0);
        for (int m = 0; m < n; ++m) {
            const int row = baseRow + m;
            // The footprint may hang over the edge of the grid; the part outside counts as free.
            if (row < 0 || row >= rows)
                continue;
            for (int k = 0; k < n; ++k) {
                const int col = baseCol + k;
                if (col < 0 || col >= cols)
                    continue;
                if (heights[static_cast<std::size_t>(row) * cols + col] >
                    z + footprint[static_cast<std::size_t>(m) * n + k].z)
                    return true;
            }
        }
        return false;
    };

    std::vector<LayerPath> fitted;
    fitted.reserve(paths.size());
    for (const LayerPath &path : paths) {
        const std::vector<ContourSample> samples = resampleLayerPath(path, kResampleStep, r);
        LayerPath out;
        out.outer = path.outer;
        out.clockwise = path.clockwise;
        out.points.reserve(samples.size());
        for (const ContourSample &s : samples) {
            // a is the end taken as free, b the end taken as colliding, one radius to either side
            // of the sample. Neither end is probed itself.
            glm::vec2 a(s.x + r * s.nx, s.y + r * s.ny);
            glm::vec2 b(s.x - r * s.nx, s.y - r * s.ny);
            glm::vec2 c(s.x, s.y);
            // A colliding probe replaces b, a free one a. Two probes per round halve the span ten
            // times, from 2r to r / 512, so about 0.002 for a radius of 1.
            for (int round = 0; round < 5; ++round) {
                (collides(c.x, c.y) ? b : a) = c;
                const glm::vec2 t = (a + b) * 0.5f;
                (collides(t.x, t.y) ? b : a) = t;
                c = (a + b) * 0.5f;
            }
            // A shift of less than one cell in both x and y is finer than the map resolves, so the
            // sample's own position is kept.
            if (std::fabs(c.x - s.x) < cellSize && std::fabs(c.y - s.y) < cellSize)
                out.points.emplace_back(s.x, s.y, z);
            else
                out.points.emplace_back(c.x, c.y, z);
        }
        fitted.push_back(std::move(out));
    }
    return fitted;
}

// k gives the cutter's axis in x and y, q is the surface point and z the height of the tip. The
// tests ignore k.z, and a tool type without a case collides with nothing.
bool SlicePathGenerator::checkKniefIntersect(const glm::vec3 &k, const glm::vec3 &q, float z,
                                             const LayerTool &tool)
{
    switch (tool.type) {
    case 0:
    case 4:
        return checkBallKniefIntersect(k, q, z, tool);
    case 1:
        return checkFlatKniefIntersect(k, q, z, tool);
    case 2:
    case 3:
        return checkTraperKniefIntersect(k, q, z, tool);
    default:
        return false;
    }
}

namespace {

double planarDistanceSquared(const glm::vec3 &k, const glm::vec3 &q)
{
    const double dx = static_cast<double>(q.x) - k.x;
    const double dy = static_cast<double>(q.y) - k.y;
    return dx * dx + dy * dy;
}

} // namespace

bool SlicePathGenerator::checkBallKniefIntersect(const glm::vec3 &k, const glm::vec3 &q, float z,
                                                 const LayerTool &tool)
{
    const double r = tool.radius;
    const double top = static_cast<double>(z) + r - 0.001;
    if (q.z <= z)
        return false;
    // Below the ball's centre the reach is that of the circle cut at q's height: with r = 2 and q
    // 1 above the tip, drop is 1 and the squared reach 3. From the centre up the full radius
    // applies.
    if (q.z < top) {
        const double drop = static_cast<double>(z) + r - q.z;
        return planarDistanceSquared(k, q) < r * r - drop * drop;
    }
    return planarDistanceSquared(k, q) < r * r;
}

bool SlicePathGenerator::checkFlatKniefIntersect(const glm::vec3 &k, const glm::vec3 &q, float z,
                                                 const LayerTool &tool)
{
    const double r = tool.radius;
    return q.z > z && planarDistanceSquared(k, q) < r * r;
}

bool SlicePathGenerator::checkTraperKniefIntersect(const glm::vec3 &k, const glm::vec3 &q, float z,
                                                   const LayerTool &tool)
{
    const double r = tool.radius;
    const double ratio = std::tan(static_cast<double>(tool.halfAngle));
    // Height above the tip at which the cone reaches the full radius. With r = 1 and a half angle
    // whose tangent is 0.5 it is 2, and a point 1 above the tip is hit within 0.5 of the axis.
    const double h = r / ratio;
    if (q.z <= z)
        return false;
    if (q.z < static_cast<double>(z) + h - 0.001) {
        const double reach = (static_cast<double>(q.z) - z) * ratio;
        return planarDistanceSquared(k, q) < reach * reach;
    }
    return planarDistanceSquared(k, q) < r * r;
}

} // namespace simulation
