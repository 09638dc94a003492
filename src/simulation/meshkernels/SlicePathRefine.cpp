// The bisection refinement of layer paths against the triangles near each batch of samples.

#include "meshkernels/SlicePathGenerator.h"

#include "meshkernels/KernelTwins.h"
#include "meshkernels/MeshKernels.h"
#include "meshkernels/TriangleGrid.h"
#include "opencl/ClRuntime.h"

#include <geometry/Box3.h>
#include <geometry/mesh/OuterShell.h>
#include <platform/Job.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace simulation {

namespace {

constexpr float kRefineLayerStep = 0.5f;
constexpr std::size_t kInitialTriangleCapacity = 500;
constexpr float kBandAbove = 1.5f;
constexpr float kPreferredCellSize = 2.0f;
// Triangles within this distance of each other on every corner coordinate are one triangle.
constexpr double kSameTriangle = 0.001;

// A triangle keyed on its corner coordinates rounded to the tolerance: an ordering that is a
// strict weak order, unlike comparing with a tolerance. Copies of one triangle taken from
// neighbouring planes are bit-identical, so they share a key.
using TriangleKey = std::array<long long, 9>;

long long quantised(float v)
{
    const double q = std::round(static_cast<double>(v) / kSameTriangle);
    constexpr double kLimit = 9.0e18;
    if (!(q > -kLimit))
        return q != q ? 0 : -static_cast<long long>(kLimit);
    return q < kLimit ? static_cast<long long>(q) : static_cast<long long>(kLimit);
}

TriangleKey keyOf(const Triangle_CL &t)
{
    return {quantised(t.a.x), quantised(t.a.y), quantised(t.a.z),
            quantised(t.b.x), quantised(t.b.y), quantised(t.b.z),
            quantised(t.c.x), quantised(t.c.y), quantised(t.c.z)};
}

Triangle_CL recordOf(const SliceTriangle &t)
{
    return {{t.corner0.x, t.corner0.y, t.corner0.z},
            {t.corner1.x, t.corner1.y, t.corner1.z},
            {t.corner2.x, t.corner2.y, t.corner2.z}};
}

// Distinct triangles in key order; the first inserted of equal ones is kept.
class TriangleSet
{
public:
    void insert(const SliceTriangle &t)
    {
        const Triangle_CL record = recordOf(t);
        m_entries.emplace(keyOf(record), record);
    }
    std::vector<Triangle_CL> ordered() const
    {
        std::vector<Triangle_CL> out;
        out.reserve(m_entries.size());
        for (const auto &entry : m_entries)
            out.push_back(entry.second);
        return out;
    }

private:
    std::map<TriangleKey, Triangle_CL> m_entries;
};

} // namespace

// The device refiner when one is usable, else the host twin; a device that fails mid-way is
// logged once and the rest runs on the host (a failed batch is left untouched and redone).
class SlicePathGenerator::Refiner
{
public:
    Refiner()
    {
        if (!openClAvailable())
            return;
        try {
            m_runtime = std::make_unique<ClRuntime>();
            m_device = std::make_unique<BisectRefiner>(*m_runtime, kBatchCapacity,
                                                       kInitialTriangleCapacity);
        } catch (const OpenClError &error) {
            dropDevice(error);
        } catch (const std::bad_alloc &error) {
            dropDevice(error);
        }
    }

    void refine(BisectBatch &batch, std::size_t count, const std::vector<Triangle_CL> &triangles,
                const BisectTool &tool)
    {
        if (m_device) {
            try {
                m_device->refine(batch, count, triangles, tool);
                return;
            } catch (const OpenClError &error) {
                dropDevice(error);
            } catch (const std::bad_alloc &error) {
                dropDevice(error);
            }
        }
        refineBisectOnHost(batch, count, triangles, triangles.size(), tool);
    }

private:
    void dropDevice(const std::exception &error)
    {
        logHostFallback("layer path refinement", error);
        m_device.reset();
        m_runtime.reset();
    }

    std::unique_ptr<ClRuntime> m_runtime;
    std::unique_ptr<BisectRefiner> m_device;
};

LayerPointMap SlicePathGenerator::refinedLayerPaths(const std::vector<SliceMesh> &meshes,
                                                    const LayerTool &tool, JobContext *context)
{
    LayerPointMap result;
    // Every mesh of the list would slice the same shell of the whole list: do it once.
    const bool anyGeometry = std::any_of(meshes.begin(), meshes.end(), [](const SliceMesh &m) {
        return m.mesh != nullptr && !m.mesh->isLines() && m.mesh->indices.size() >= 3;
    });
    if (!anyGeometry)
        return result;
    MeshSlicer slicer;
    const std::vector<SliceMesh> list = meshes;
    const std::unique_ptr<MeshData> shell = OuterShell::processOriMeshs(&slicer, &list, context);
    if (!shell)
        return result;
    slicer.addPlanePolylineMeshes(glm::vec3(0.0f, 0.0f, 1.0f), kRefineLayerStep, context);
    std::vector<std::vector<SlicePolygon>> planes = slicer.planePolygons();
    std::vector<std::vector<SliceTriangle>> planeTris = slicer.planeTriangles();
    std::reverse(planes.begin(), planes.end());
    std::reverse(planeTris.begin(), planeTris.end());

    Refiner refiner;
    for (std::size_t i = 0; i < planes.size(); ++i) {
        if (context != nullptr) {
            context->throwIfCancelled();
            context->progress(static_cast<double>(i) / planes.size());
        }
        std::vector<std::vector<glm::vec3>> &entry = result[static_cast<int>(i)];
        entry.clear();
        std::vector<LayerPath> paths = layerPathsOf(planes[i]);
        if (paths.empty())
            continue;
        TriangleSet set;
        for (std::size_t back = 0; back <= 3 && back <= i; ++back)
            if (i - back < planeTris.size())
                for (const SliceTriangle &t : planeTris[i - back])
                    set.insert(t);
        const std::vector<Triangle_CL> triangles = set.ordered();
        TriangleGrid grid;
        grid.build(triangles, kPreferredCellSize);
        compensateLayerPaths(paths, tool.radius);
        for (const LayerPath &path : paths)
            entry.push_back(refinePathOnGpu(path, refiner, grid, triangles, tool));
    }
    return result;
}

std::vector<LayerPath> SlicePathGenerator::refinePaths(const std::vector<LayerPath> &paths,
                                                       const LayerTool &tool)
{
    if (paths.empty() || paths.front().points.empty())
        return {};
    const float z0 = paths.front().points.front().z;
    const std::vector<Triangle_CL> triangles = trianglesInZBand(z0, z0 + kBandAbove);
    TriangleGrid grid;
    grid.build(triangles, kPreferredCellSize);
    std::vector<LayerPath> compensated = paths;
    compensateLayerPaths(compensated, tool.radius);
    Refiner refiner;
    std::vector<LayerPath> result;
    result.reserve(compensated.size());
    for (const LayerPath &path : compensated) {
        LayerPath refined;
        refined.outer = path.outer;
        refined.clockwise = path.clockwise;
        refined.points = refinePathOnGpu(path, refiner, grid, triangles, tool);
        result.push_back(std::move(refined));
    }
    return result;
}

std::vector<Triangle_CL> SlicePathGenerator::trianglesInZBand(float low, float high) const
{
    TriangleSet set;
    for (const std::vector<SliceTriangle> &plane : m_planeTriangles)
        for (const SliceTriangle &t : plane)
            if (!(t.zMax < low) && !(t.zMin > high))
                set.insert(t);
    return set.ordered();
}

std::vector<glm::vec3> SlicePathGenerator::refinePathOnGpu(
    const LayerPath &path, Refiner &refiner, const TriangleGrid &grid,
    const std::vector<Triangle_CL> &triangles, const LayerTool &tool) const
{
    std::vector<glm::vec3> kept;
    if (path.points.empty())
        return kept;
    const float z = path.points.front().z;
    const float r = tool.radius;
    const std::vector<ContourSample> samples = resampleLayerPath(path, kResampleStep, r);
    const BisectTool cutter{z, tool.type, r, tool.halfAngle};
    const float grow = 3.0f * r + 2.0f;
    BisectBatch batch;
    for (std::size_t first = 0; first < samples.size(); first += kBatchCapacity) {
        const std::size_t count = std::min(kBatchCapacity, samples.size() - first);
        Box3 box;
        for (std::size_t k = 0; k < count; ++k)
            box.expandByPoint({samples[first + k].x, samples[first + k].y, z});
        const std::vector<Triangle_CL> near =
            TriangleGrid::query(grid, triangles, box.min.x - grow, box.max.x + grow,
                                box.min.y - grow, box.max.y + grow);
        batch.points.assign(kBatchCapacity, Point_CL{});
        batch.prevPoints.assign(kBatchCapacity, Point_CL{});
        batch.nextPoints.assign(kBatchCapacity, Point_CL{});
        batch.flags.assign(kBatchCapacity, 0);
        for (std::size_t k = 0; k < count; ++k) {
            const ContourSample &s = samples[first + k];
            batch.points[k] = {s.x, s.y, z + r};
            batch.prevPoints[k] = {s.x - r * s.nx, s.y - r * s.ny, z + r};
            batch.nextPoints[k] = {s.x + r * s.nx, s.y + r * s.ny, z + r};
        }
        refiner.refine(batch, count, near, cutter);
        for (std::size_t k = 0; k < count; ++k)
            if (batch.flags[k] > 0)
                kept.emplace_back(batch.points[k].x, batch.points[k].y, z);
    }
    return kept;
}

} // namespace simulation
