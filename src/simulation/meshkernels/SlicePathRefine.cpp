// The bisection refinement of layer paths against the triangles near each batch of samples.

#include "meshkernels/internal/SlicePathGenerator.h"

#include "meshkernels/internal/KernelSources.h"
#include "meshkernels/internal/KernelTwins.h"
#include "meshkernels/internal/MeshKernels.h"
#include "meshkernels/internal/TriangleGrid.h"

#include <compute/opencl/ClRuntime.h>
#include <geometry/Box3.h>
#include <geometry/mesh/OuterShell.h>
#include <platform/Job.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <memory>

namespace simulation {

namespace {

constexpr float kRefineLayerStep = 0.5f;
// Starting size of the triangle buffers on the device. ClosestPointDevice grows beyond it when a
// batch has more triangles nearby.
constexpr std::size_t kInitialTriangleCapacity = 500;
// How far above the layer refinePaths looks for triangles: as much as three steps of
// kRefineLayerStep.
constexpr float kBandAbove = 1.5f;
constexpr float kPreferredCellSize = 2.0f;
// Triangles within this distance of each other on every corner coordinate are one triangle.
constexpr double kSameTriangle = 0.001;

// A triangle keyed on its corner coordinates rounded to the tolerance: an ordering that is a
// strict weak order, unlike comparing with a tolerance. Copies of one triangle taken from
// neighbouring planes are bit-identical, so they share a key.
using TriangleKey = std::array<long long, 9>;

// Rounds to whole steps of 0.001. The cut lies halfway between steps, so 1.2344 becomes 1234 and
// 1.2346 becomes 1235 although they differ by only 0.0002.
long long quantised(float v)
{
    const double q = std::round(static_cast<double>(v) / kSameTriangle);
    constexpr double kLimit = 9.0e18;
    // NaN fails this comparison too and becomes 0. Infinite and huge values are clamped, since
    // casting them to long long would be undefined.
    if (!(q > -kLimit))
        return q != q ? 0 : -static_cast<long long>(kLimit);
    return q < kLimit ? static_cast<long long>(q) : static_cast<long long>(kLimit);
}

// The corners enter in their given order, so the same triangle listed from another corner gets a
// different key.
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
    // The order follows from the keys and not from the order of insertion, which gives the callers
    // a repeatable list. Positions in this list are what TriangleGrid and the box filter work
    // with.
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

// calc and intersect_aabb made once for the host-checked refinement. The whole triangle list
// stays on the device for the box filter; the batch's triangle buffer and the closest-point
// buffer (capacity x batch entries) only grow. Every status is checked (OpenClError).
class ClosestPointDevice
{
public:
    // The runtime is held by reference and has to outlive this object. A failing step throws, and
    // the owner then falls back to the host.
    ClosestPointDevice(const ClRuntime &runtime, const std::vector<Triangle_CL> &all,
                       std::size_t capacity)
        : m_runtime(runtime), m_allCount(all.size())
    {
        m_programA = runtime.buildProgram({programAString1(), programAString2()});
        m_programB = runtime.buildProgram({programBSource()});
        m_calc = runtime.createKernel(m_programA, "calc");
        m_inBox = runtime.createKernel(m_programB, "intersect_aabb");
        m_points = runtime.createBuffer(CL_MEM_READ_WRITE, SlicePathGenerator::kBatchCapacity,
                                        sizeof(Point_CL), nullptr, "buf_points");
        m_box = runtime.createBuffer(CL_MEM_READ_WRITE, 2, sizeof(Point_CL), nullptr, "buf_box");
        // No buffers are made for an empty list; trianglesInBox returns before it would touch
        // them.
        if (!all.empty()) {
            m_all = runtime.bufferFrom(CL_MEM_READ_ONLY, all, "buf_all");
            m_inside = runtime.createBuffer(CL_MEM_READ_WRITE, all.size(), 1, nullptr,
                                            "buf_inside");
        }
        // At least one entry, because OpenCL refuses buffers of size zero.
        grow(std::max<std::size_t>(1, capacity));
    }

    std::size_t capacity() const { return m_capacity; }

    // Gives one byte per triangle of the whole list, in list order; anything but 0 means the
    // triangle is taken.
    std::vector<std::uint8_t> trianglesInBox(const Point_CL &boxMin, const Point_CL &boxMax)
    {
        std::vector<std::uint8_t> inside(m_allCount, 0);
        if (m_allCount == 0)
            return inside;
        const Point_CL box[2] = {boxMin, boxMax};
        m_runtime.write(m_box, sizeof(box), box);
        // Zeroed each time: the result of the last batch must not show through.
        m_runtime.write(m_inside, inside.size(), inside.data());
        ClRuntime::setArg(m_inBox, 0, m_all, "arg0");
        ClRuntime::setArg(m_inBox, 1, m_box, "arg1");
        ClRuntime::setArg(m_inBox, 2, m_inside, "arg2");
        // One work item per triangle of the whole list, however small the box is.
        m_runtime.run(m_inBox, m_allCount);
        m_runtime.read(m_inside, inside.size(), inside.data());
        return inside;
    }

    // triangles holds exactly the capacity, padded by the caller; a larger list grows both
    // buffers first.
    void load(const std::vector<Triangle_CL> &triangles)
    {
        // The buffers never shrink, so a shorter list would leave older triangles behind it, and
        // closest runs over the full capacity. That is why the caller pads.
        if (triangles.size() > m_capacity)
            grow(triangles.size());
        m_runtime.write(m_triangles, triangles.size() * sizeof(Triangle_CL), triangles.data());
    }

    // Entry [p * capacity + t] for every point of the batch and every loaded triangle.
    std::vector<ClosetInfo_CL> closest(const std::vector<Point_CL> &points, float radiusSquared)
    {
        const std::size_t batch = SlicePathGenerator::kBatchCapacity;
        // Copies a full batch whatever the number of real samples, so points must hold
        // kBatchCapacity entries. startBatch sizes them that way.
        m_runtime.write(m_points, batch * sizeof(Point_CL), points.data());
        ClRuntime::setArg(m_calc, 0, m_points, "arg0");
        ClRuntime::setArg(m_calc, 1, m_triangles, "arg1");
        ClRuntime::setArg(m_calc, 2, m_closest, "arg2");
        ClRuntime::setArg(m_calc, 3, static_cast<cl_int>(batch), "arg3");
        ClRuntime::setArg(m_calc, 4, static_cast<cl_int>(m_capacity), "arg4");
        ClRuntime::setArg(m_calc, 5, radiusSquared, "arg5");
        m_runtime.run(m_calc, batch, m_capacity);
        // Covers the unused samples and the padding triangles too; the caller has to leave both
        // out when it reads the result.
        std::vector<ClosetInfo_CL> infos(batch * m_capacity);
        m_runtime.read(m_closest, infos.size() * sizeof(ClosetInfo_CL), infos.data());
        return infos;
    }

private:
    void grow(std::size_t capacity)
    {
        constexpr auto kIntMax = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
        const std::size_t batch = SlicePathGenerator::kBatchCapacity;
        // Keeps batch x capacity within a 32-bit int, as both factors go to the kernel as cl_int.
        // Dividing avoids an overflow in the check itself: for a batch of 100 the largest capacity
        // accepted would be 21474836.
        if (capacity > kIntMax / batch)
            throw OpenClError("buf_closest", CL_INVALID_BUFFER_SIZE);
        // Both are made before the old ones go, so a refused size leaves the device usable.
        ClBuffer triangles = m_runtime.createBuffer(CL_MEM_READ_WRITE, capacity,
                                                    sizeof(Triangle_CL), nullptr, "buf_tris");
        ClBuffer closest = m_runtime.createBuffer(CL_MEM_READ_WRITE, capacity * batch,
                                                  sizeof(ClosetInfo_CL), nullptr, "buf_closest");
        m_triangles = std::move(triangles);
        m_closest = std::move(closest);
        m_capacity = capacity;
    }

    const ClRuntime &m_runtime;
    std::size_t m_allCount;
    std::size_t m_capacity = 0;
    ClProgram m_programA;
    ClProgram m_programB;
    ClKernel m_calc;
    ClKernel m_inBox;
    ClBuffer m_points;
    ClBuffer m_box;
    ClBuffer m_all;
    ClBuffer m_inside;
    ClBuffer m_triangles;
    ClBuffer m_closest;
};

// The device when one is usable, else the twins; a device that fails is logged once and the
// rest runs on the host. Nothing of a failed call is kept, so the host redoes it in full.
class ClosestPointSource
{
public:
    // Keeps a reference to the list, which must therefore outlive this object; the host needs it
    // whenever the device is gone.
    ClosestPointSource(const std::vector<Triangle_CL> &all, std::size_t capacity)
        : m_all(all), m_capacity(capacity)
    {
        if (!openClAvailable())
            return;
        attempt([&] {
            m_runtime = std::make_unique<ClRuntime>();
            m_device = std::make_unique<ClosestPointDevice>(*m_runtime, all, capacity);
        });
    }

    // The same figure with and without a device, since load raises m_capacity just as the device
    // grows. A caller can pad by it even after a fallback.
    std::size_t capacity() const { return m_device ? m_device->capacity() : m_capacity; }

    std::vector<std::uint8_t> trianglesInBox(const Point_CL &boxMin, const Point_CL &boxMax)
    {
        std::vector<std::uint8_t> inside;
        if (m_device && attempt([&] { inside = m_device->trianglesInBox(boxMin, boxMax); }))
            return inside;
        return trianglesInBoxOnHost(m_all, boxMin, boxMax);
    }

    void load(const std::vector<Triangle_CL> &triangles)
    {
        // Stored before the device is tried, so that if the device fails here or in a later
        // closest, the host answers for the same padded list and the caller's stride still fits.
        m_loaded = triangles;
        m_capacity = std::max(m_capacity, triangles.size());
        if (m_device)
            attempt([&] { m_device->load(triangles); });
    }

    std::vector<ClosetInfo_CL> closest(const std::vector<Point_CL> &points, float radiusSquared)
    {
        std::vector<ClosetInfo_CL> infos;
        // The device's answer is assigned only after the whole call succeeded; a failed call
        // leaves m_device empty and the host line below takes over.
        if (m_device && attempt([&] { infos = m_device->closest(points, radiusSquared); }))
            return infos;
        return closestInfosOnHost(points, m_loaded);
    }

private:
    // Runs one device step and reports whether it went through. OpenClError and a failed
    // allocation end the use of the device; other exceptions pass on to the caller.
    template <typename Step>
    bool attempt(Step &&step)
    {
        try {
            step();
            return true;
        } catch (const OpenClError &error) {
            drop(error);
        } catch (const std::bad_alloc &error) {
            drop(error);
        }
        return false;
    }

    void drop(const std::exception &error)
    {
        logHostFallback("host-checked path refinement", error);
        // The device goes first because it holds a reference to the runtime. The member order
        // below gives the same sequence on destruction.
        m_device.reset();
        m_runtime.reset();
    }

    const std::vector<Triangle_CL> &m_all;
    std::size_t m_capacity;
    std::vector<Triangle_CL> m_loaded;
    std::unique_ptr<ClRuntime> m_runtime;
    std::unique_ptr<ClosestPointDevice> m_device;
};

// The batch's samples as the bisection starts them, at the cutter's centre height: the sample,
// R behind it along its normal (assumed colliding) and R ahead (free); the tail is zeroed.
// Returns the box of the batch's positions at the layer.
Box3 startBatch(const std::vector<ContourSample> &samples, std::size_t first, std::size_t count,
                float z, float r, BisectBatch &batch)
{
    // The batch object is reused, so all arrays are reset over the full capacity: a short last
    // batch would otherwise carry positions and flags of the one before.
    const std::size_t capacity = SlicePathGenerator::kBatchCapacity;
    batch.points.assign(capacity, Point_CL{});
    batch.prevPoints.assign(capacity, Point_CL{});
    batch.nextPoints.assign(capacity, Point_CL{});
    batch.flags.assign(capacity, 0);
    Box3 box;
    for (std::size_t k = 0; k < count; ++k) {
        const ContourSample &s = samples[first + k];
        // The box takes the bare samples at the layer height, not the end points or the centre
        // height. Callers widen it to cover those.
        box.expandByPoint({s.x, s.y, z});
        batch.points[k] = {s.x, s.y, z + r};
        batch.prevPoints[k] = {s.x - r * s.nx, s.y - r * s.ny, z + r};
        batch.nextPoints[k] = {s.x + r * s.nx, s.y + r * s.ny, z + r};
    }
    return box;
}

} // namespace

// The device refiner when one is usable, else the host twin; a device that fails mid-way is
// logged once and the rest runs on the host (a failed batch is left untouched and redone).
class SlicePathGenerator::Refiner
{
public:
    // Leaves m_device empty when there is no usable device or its set-up fails, and refine then
    // works on the host from the first batch.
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
        // Reached without a device as well as after a failure just now, so a batch is refined in
        // either case before the caller reads its flags.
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

// Slices the common outer shell of all meshes every 0.5 and refines the paths of each plane
// against the triangles of nearby planes. The result is empty when no mesh has triangles or no
// shell comes back, and it does not touch m_planeTriangles.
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
    // The slicer is handed over here and gets no target mesh in this method, so the planes below
    // depend on what this call sets up in it.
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
            // Reported before the layer is done: with four planes the values are 0, 0.25, 0.5 and
            // 0.75, and 1 is not reached here.
            context->progress(static_cast<double>(i) / planes.size());
        }
        // Made before the test for empty paths, so that each plane has its key even when it holds
        // nothing.
        std::vector<std::vector<glm::vec3>> &entry = result[static_cast<int>(i)];
        entry.clear();
        std::vector<LayerPath> paths = layerPathsOf(planes[i]);
        if (paths.empty())
            continue;
        // Gathers the triangles of this plane and up to three before it, so plane 2 uses planes 0,
        // 1 and 2. Stopping at back <= i keeps the unsigned i - back from wrapping. A triangle cut
        // by several planes turns up in each of them, hence the set.
        TriangleSet set;
        for (std::size_t back = 0; back <= 3 && back <= i; ++back)
            if (i - back < planeTris.size())
                for (const SliceTriangle &t : planeTris[i - back])
                    set.insert(t);
        const std::vector<Triangle_CL> triangles = set.ordered();
        // The grid refers to triangles by their place in this list, so the two have to be passed
        // on together and unchanged.
        TriangleGrid grid;
        grid.build(triangles, kPreferredCellSize);
        compensateLayerPaths(paths, tool.radius);
        // A path of which no sample survives still adds an empty list, so entries stay in step
        // with the paths.
        for (const LayerPath &path : paths)
            entry.push_back(refinePathOnGpu(path, refiner, grid, triangles, tool));
    }
    return result;
}

// Refines paths of a single layer against the triangles stored by the last slicing. Each result
// keeps the outer and clockwise marks of its path, and the caller's paths stay as they were, since
// the compensation works on a copy.
std::vector<LayerPath> SlicePathGenerator::refinePaths(const std::vector<LayerPath> &paths,
                                                       const LayerTool &tool)
{
    if (paths.empty() || paths.front().points.empty())
        return {};
    // The first path's height decides the triangle band for all paths, so they have to lie on the
    // same layer.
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

// Takes triangles that overlap the band, limits included: for a band of 2 to 3.5 one spanning 0 to
// 2 is taken, one from 3.6 to 4 is not. Triangles stored with several planes come out once.
std::vector<Triangle_CL> SlicePathGenerator::trianglesInZBand(float low, float high) const
{
    TriangleSet set;
    for (const std::vector<SliceTriangle> &plane : m_planeTriangles)
        for (const SliceTriangle &t : plane)
            if (!(t.zMax < low) && !(t.zMin > high))
                set.insert(t);
    return set.ordered();
}

// Resamples the path, refines it in batches and returns the flagged samples at the layer height.
// Samples without a flag are dropped, so the result may have fewer points than the path or none.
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
    // Margin around the batch's samples. The bisection moves a sample by up to r and the cutter
    // reaches another r, so 2r is needed; with r = 3 that is 6 against a margin of 11.
    const float grow = 3.0f * r + 2.0f;
    BisectBatch batch;
    for (std::size_t first = 0; first < samples.size(); first += kBatchCapacity) {
        const std::size_t count = std::min(kBatchCapacity, samples.size() - first);
        const Box3 box = startBatch(samples, first, count, z, r, batch);
        const std::vector<Triangle_CL> near =
            TriangleGrid::query(grid, triangles, box.min.x - grow, box.max.x + grow,
                                box.min.y - grow, box.max.y + grow);
        refiner.refine(batch, count, near, cutter);
        // Stops at count, because the entries behind it are padding.
        for (std::size_t k = 0; k < count; ++k)
            if (batch.flags[k] > 0)
                kept.emplace_back(batch.points[k].x, batch.points[k].y, z);
    }
    return kept;
}

// Does the same bisection with the collision decided here by checkKniefIntersect; the device or
// its host twin supplies just the closest points. Samples that did not meet a free position in any
// round are left out.
std::vector<glm::vec3> SlicePathGenerator::refinePathHostChecked(
    const LayerPath &path, const std::vector<Triangle_CL> &triangles, const LayerTool &tool) const
{
    std::vector<glm::vec3> kept;
    if (path.points.empty())
        return kept;
    const float r = tool.radius;
    const std::vector<ContourSample> samples = resampleLayerPath(path, kResampleStep, r);
    if (samples.empty())
        return kept;
    const float z = path.points.front().z;
    const float grow = 3.0f * r + 2.0f;
    ClosestPointSource source(triangles, kInitialTriangleCapacity);
    BisectBatch batch;
    // These names are references into the batch, so each startBatch call refills them in place.
    std::vector<Point_CL> &points = batch.points;
    std::vector<Point_CL> &prev = batch.prevPoints;
    std::vector<Point_CL> &next = batch.nextPoints;
    std::vector<std::int32_t> &marked = batch.flags;
    for (std::size_t first = 0; first < samples.size(); first += kBatchCapacity) {
        const std::size_t count = std::min(kBatchCapacity, samples.size() - first);
        const Box3 box = startBatch(samples, first, count, z, r, batch);
        // Unlike the grid query this filter also limits z, by the same margin. It is wide enough
        // upwards, as the ball around the centre at z + r ends at z + 2r.
        const std::vector<std::uint8_t> inside =
            source.trianglesInBox({box.min.x - grow, box.min.y - grow, box.min.z - grow},
                                  {box.max.x + grow, box.max.y + grow, box.max.z + grow});
        std::vector<Triangle_CL> near;
        for (std::size_t t = 0; t < inside.size(); ++t)
            if (inside[t] != 0)
                near.push_back(triangles[t]);
        // Must be taken before the padding is added: it is what separates real triangles from
        // filler when the results are read.
        const std::size_t realCount = near.size();
        // calc runs over the whole capacity; the padding is never read as a triangle.
        near.resize(std::max(source.capacity(), realCount), Triangle_CL{});
        source.load(near);
        // Stride of the closest-point results. After load it equals the source's capacity, as the
        // list was padded to at least that size.
        const std::size_t capacity = near.size();
        // One probe per round halves the span between the two ends, from 2r to r / 512 after ten
        // rounds. The final position is its middle, at most r / 1024 from either end, so about
        // 0.001 for a radius of 1.
        for (int round = 0; round < 10; ++round) {
            const std::vector<ClosetInfo_CL> infos = source.closest(points, r * r);
            for (std::size_t k = 0; k < count; ++k) {
                const ClosetInfo_CL *nearest = nullptr;
                // Finds the nearest of the real triangles; of equally near ones the first in key
                // order wins. With no triangle nearby nearest stays null, which below counts as
                // free and outside.
                for (std::size_t t = 0; t < realCount; ++t) {
                    const ClosetInfo_CL &info = infos[k * capacity + t];
                    if (nearest == nullptr || info.dist_sqrd < nearest->dist_sqrd)
                        nearest = &info;
                }
                Point_CL &p = points[k];
                const bool outside = nearest == nullptr || nearest->relation != 0;
                // The check measures from the tip height z and uses just x and y of the probe, so
                // it does not matter that p.z is the centre height z + r.
                const bool hit =
                    nearest != nullptr &&
                    checkKniefIntersect({p.x, p.y, p.z},
                                        {nearest->closet_point.x, nearest->closet_point.y,
                                         nearest->closet_point.z},
                                        z, tool);
                // Once set, the mark stays for the remaining rounds, even if later probes collide.
                // A probe that misses the cutter but has relation 0 does not set it.
                if (!hit && outside)
                    marked[k] = 1;
                // A colliding probe becomes the new colliding end, any other the new free end, and
                // the next probe lies halfway. Without a hit in any round the sample therefore
                // drifts towards its starting prev, almost r behind it.
                Point_CL &side = hit ? prev[k] : next[k];
                side.x = p.x;
                side.y = p.y;
                p.x = (prev[k].x + next[k].x) * 0.5f;
                p.y = (prev[k].y + next[k].y) * 0.5f;
            }
        }
        // Positions are read after the last halving, so the point put out is the middle of the
        // final span and has not itself been probed.
        for (std::size_t k = 0; k < count; ++k)
            if (marked[k])
                kept.emplace_back(points[k].x, points[k].y, z);
    }
    return kept;
}

} // namespace simulation
