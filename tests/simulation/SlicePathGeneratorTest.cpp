#include "MeshFixtures.h"

#include <simulation/meshkernels/internal/HeightMap.h>
#include <simulation/meshkernels/internal/SlicePathGenerator.h>
#include <compute/opencl/ClRuntime.h>

#include <platform/Job.h>

#include <support/ScopedEnvironment.h>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace {

using simulation::FootprintCell;
using simulation::LayerPath;
using simulation::LayerTool;
using simulation::SlicePathGenerator;

// Distance in x/y from p to the outline of the rectangle [x0, x1] x [y0, y1], for points
// outside it (0 inside).
float outsideDistance(const glm::vec3 &p, float x0, float x1, float y0, float y1)
{
    const float dx = std::max({x0 - p.x, 0.0f, p.x - x1});
    const float dy = std::max({y0 - p.y, 0.0f, p.y - y1});
    return std::hypot(dx, dy);
}

TEST(SlicePathGenerator, FlatFootprintCoversTheDisc)
{
    const std::vector<FootprintCell> footprint =
        SlicePathGenerator::flatToolFootprint(LayerTool{1.0f, 1, 0.0f}, 0.05f);
    ASSERT_EQ(footprint.size(), 41u * 41u);
    EXPECT_FLOAT_EQ(footprint.front().x, -1.0f);
    EXPECT_FLOAT_EQ(footprint.front().y, -1.0f);
    EXPECT_FLOAT_EQ(footprint.back().x, 1.0f);
    EXPECT_FLOAT_EQ(footprint.back().y, 1.0f);
    EXPECT_EQ(footprint.front().z, 10000.0f) << "a corner lies outside the disc";
    EXPECT_EQ(footprint[20 * 41 + 20].z, 0.0f);
    EXPECT_EQ(footprint[20 * 41 + 0].z, 0.0f) << "the disc's edge counts as inside";
    EXPECT_FLOAT_EQ(footprint[20 * 41 + 1].x, -0.95f);
}

LayerPath squarePath(float size, float z)
{
    LayerPath path;
    path.outer = true;
    path.points = {{0, 0, z}, {size, 0, z}, {size, size, z}, {0, size, z}};
    return path;
}

TEST(SlicePathGenerator, BisectionOnAHeightMapEndsBehindOrAheadOfTheSample)
{
    const LayerTool tool{0.5f, 1, 0.0f};
    const float cell = 0.05f;
    const int cols = 400;
    const int rows = 400;
    const glm::vec2 origin(-10.0f, -10.0f);
    const std::vector<FootprintCell> footprint = SlicePathGenerator::flatToolFootprint(tool, cell);
    const int n = 1 + static_cast<int>(2.0f * tool.radius / cell);
    const auto run = [&](float height) {
        const std::vector<float> heights(static_cast<std::size_t>(cols) * rows, height);
        return SlicePathGenerator::fitPathsToHeightMap({squarePath(4.0f, 1.0f)}, tool, origin, cell,
                                                       heights, cols, rows, footprint, n);
    };
    // Nothing above the layer: every probe is free, so the point ends near B, R behind the
    // sample (inside the compensated outline, on the part's own outline).
    const std::vector<LayerPath> free = run(simulation::kNoHeight);
    ASSERT_EQ(free.size(), 1u);
    ASSERT_FALSE(free[0].points.empty());
    for (const glm::vec3 &p : free[0].points) {
        EXPECT_EQ(p.z, 1.0f);
        const float d = outsideDistance(p, 0.0f, 4.0f, 0.0f, 4.0f);
        EXPECT_LT(d, 0.05f) << p.x << "," << p.y;
    }
    // Material everywhere above the layer: every probe collides, so the point ends near A, R
    // ahead (2R from the outline).
    const std::vector<LayerPath> blocked = run(5.0f);
    ASSERT_EQ(blocked.size(), 1u);
    for (const glm::vec3 &p : blocked[0].points)
        EXPECT_NEAR(outsideDistance(p, 0.0f, 4.0f, 0.0f, 4.0f), 1.0f, 0.05f);
    // Material below the layer does not count.
    const std::vector<LayerPath> below = run(0.5f);
    EXPECT_EQ(below[0].points.size(), free[0].points.size());
    EXPECT_TRUE(
        SlicePathGenerator::fitPathsToHeightMap({}, tool, origin, cell, {}, 0, 0, {}, 0).empty());
}

// Every point of every layer lies at `distance` (within `tolerance`) from the outline of the
// rectangle [0, 10] x [0, 10]; returns how many points there are.
int expectAtDistance(const simulation::LayerPointMap &layers, float distance, float tolerance)
{
    int count = 0;
    for (const auto &[index, lists] : layers) {
        for (const std::vector<glm::vec3> &points : lists) {
            for (const glm::vec3 &p : points) {
                EXPECT_NEAR(outsideDistance(p, 0, 10, 0, 10), distance, tolerance)
                    << p.x << "," << p.y << " layer " << index;
                ++count;
            }
        }
    }
    return count;
}

// A box standing from z -3 to 2: its height map is made with a lift of 4, and the heights come
// back in world coordinates, so the box's own top stands above every layer and holds the
// cutter at its radius. Heights left lifted (or lost) would let the points fall back onto
// the outline.
TEST(SlicePathGenerator, HeightMapLayerPathsHoldTheCutterOffTheMaterialAbove)
{
    const MeshData box = fenrik::test::boxMesh({0, 0, -3}, {10, 10, 2});
    const MeshData lines = [] {
        MeshData m;
        m.primitive = MeshPrimitive::Lines;
        m.positions = {{0, 0, 0}, {1, 1, 1}};
        m.indices = {0, 1};
        return m;
    }();
    SlicePathGenerator generator;
    EXPECT_TRUE(
        generator.heightMapLayerPaths({SliceMesh{&lines}}, LayerTool{1.0f, 1, 0.0f}).empty());

    const LayerTool tool{1.0f, 1, 0.0f};
    const simulation::LayerPointMap layers =
        generator.heightMapLayerPaths({SliceMesh{&lines}, SliceMesh{&box}}, tool);
    EXPECT_GE(layers.size(), 5u);
    EXPECT_EQ(generator.planeTriangles().size(), layers.size());
    EXPECT_GT(expectAtDistance(layers, 1.0f, 0.06f), 100);
}

// A plate floating over the box, listed first: where both have a layer of the same index the
// map holds the box's (the later mesh wins), so no point follows the plate's wider outline.
TEST(SlicePathGenerator, HeightMapLayerPathsKeepTheLaterMeshesLayers)
{
    const MeshData box = fenrik::test::boxMesh({0, 0, 0}, {10, 10, 5});
    const MeshData plate = fenrik::test::boxMesh({-4, -4, 7}, {14, 14, 8});
    SlicePathGenerator generator;
    const simulation::LayerPointMap layers = generator.heightMapLayerPaths(
        {SliceMesh{&plate}, SliceMesh{&box}}, LayerTool{1.0f, 1, 0.0f});
    EXPECT_GE(layers.size(), 5u);
    EXPECT_GT(expectAtDistance(layers, 1.0f, 0.06f), 100);
}

TEST(SlicePathGenerator, ZBandTrianglesAreDistinct)
{
    const SliceTriangle a{{0, 0, 0}, {1, 0, 0}, {0, 1, 1}, 0.0f, 1.0f};
    const SliceTriangle nearCopy{{0, 0, 0}, {1, 0, 0}, {0, 1.0002f, 1}, 0.0f, 1.0f};
    const SliceTriangle b{{0, 0, 2}, {1, 0, 2}, {0, 1.01f, 3}, 2.0f, 3.0f};
    const SliceTriangle high{{0, 0, 9}, {1, 0, 9}, {0, 1, 9.5f}, 9.0f, 9.5f};
    SlicePathGenerator generator;
    generator.setPlaneTriangles({{a, b}, {a, nearCopy, b}, {high}});
    EXPECT_EQ(generator.trianglesInZBand(0.5f, 2.0f).size(), 2u);
    EXPECT_EQ(generator.trianglesInZBand(1.5f, 1.9f).size(), 0u);
    EXPECT_EQ(generator.trianglesInZBand(-100.0f, 100.0f).size(), 3u);
}

TEST(SlicePathGenerator, HostCutterTestsUseTheKernelRules)
{
    const glm::vec3 k(0, 0, 0);
    EXPECT_FALSE(SlicePathGenerator::checkKniefIntersect(k, {0.5f, 0, 0}, 0.0f, {1.0f, 1, 0.0f}));
    EXPECT_TRUE(SlicePathGenerator::checkKniefIntersect(k, {0.5f, 0, 0.1f}, 0.0f, {1.0f, 1, 0.0f}));
    EXPECT_FALSE(
        SlicePathGenerator::checkKniefIntersect(k, {0.9f, 0, 0.1f}, 0.0f, {1.0f, 0, 0.0f}));
    EXPECT_TRUE(SlicePathGenerator::checkKniefIntersect(k, {0.1f, 0, 0.1f}, 0.0f, {1.0f, 4, 0.0f}));
    EXPECT_FALSE(SlicePathGenerator::checkKniefIntersect(k, {0, 0, 5.0f}, 0.0f, {1.0f, 2, 0.0f}));
    EXPECT_TRUE(
        SlicePathGenerator::checkKniefIntersect(k, {0.2f, 0, 0.5f}, 0.0f, {1.0f, 3, 0.7854f}));
    EXPECT_FALSE(SlicePathGenerator::checkKniefIntersect(k, {0, 0, 0.5f}, 0.0f, {1.0f, 6, 0.0f}));
}

simulation::LayerPointMap refinedBox(const LayerTool &tool)
{
    static const MeshData box = fenrik::test::boxMesh({0, 0, 0}, {8, 6, 2});
    SlicePathGenerator generator;
    return generator.refinedLayerPaths({SliceMesh{&box}}, tool);
}

TEST(SlicePathGenerator, RefinedPathsOfABoxKeepTheCutterAtItsRadius)
{
    const LayerTool tool{1.0f, 1, 0.0f};
    const simulation::LayerPointMap layers = refinedBox(tool);
    ASSERT_FALSE(layers.empty());
    int kept = 0;
    for (const auto &[index, lists] : layers) {
        for (const std::vector<glm::vec3> &points : lists) {
            for (const glm::vec3 &p : points) {
                // The shell's walls lean by a tenth of a degree on a 0.05 grid.
                EXPECT_NEAR(outsideDistance(p, 0, 8, 0, 6), 1.0f, 0.1f)
                    << p.x << "," << p.y << " layer " << index;
                ++kept;
            }
        }
    }
    EXPECT_GT(kept, 100);
}

TEST(SlicePathGenerator, RefinementOnTheHostEqualsTheDevice)
{
    if (!simulation::openClAvailable())
        GTEST_SKIP() << "no OpenCL platform with a GPU or CPU device is installed";
    for (const LayerTool tool : {LayerTool{1.0f, 1, 0.0f}, LayerTool{0.8f, 0, 0.0f}}) {
        const simulation::LayerPointMap device = refinedBox(tool);
        fenrik::test::ScopedEnvironment environment;
        environment.set(simulation::kOpenClSwitch, "off");
        const simulation::LayerPointMap host = refinedBox(tool);
        ASSERT_EQ(device.size(), host.size());
        for (const auto &[index, lists] : device) {
            ASSERT_EQ(lists.size(), host.at(index).size()) << index;
            for (std::size_t i = 0; i < lists.size(); ++i)
                EXPECT_EQ(lists[i], host.at(index)[i]) << "layer " << index;
        }
    }
}

// Every layer of the mesh sliced 0.5 apart, with the stored triangles of the slicing: what
// refinePaths and the host-checked refinement are given.
struct SlicedLayers
{
    std::vector<std::vector<LayerPath>> layers;
    std::vector<std::vector<SliceTriangle>> triangles;
};

SlicedLayers sliceLayers(const MeshData &mesh)
{
    MeshSlicer slicer;
    slicer.setTargetMesh(SliceMesh{&mesh});
    slicer.addPlanePolylineMeshes(glm::vec3(0.0f, 0.0f, 1.0f), 0.5f);
    SlicedLayers sliced;
    for (const std::vector<SlicePolygon> &plane : slicer.planePolygons())
        sliced.layers.push_back(simulation::layerPathsOf(plane));
    sliced.triangles = slicer.planeTriangles();
    return sliced;
}

// Both refinements of every third layer: what refinePaths keeps and what the host-checked
// refinement keeps of the same compensated paths against the same band of triangles.
struct RefinedPair
{
    float z = 0.0f;
    std::vector<std::vector<glm::vec3>> device;
    std::vector<std::vector<glm::vec3>> checked;
};

std::vector<RefinedPair> refineBothWays(const MeshData &mesh, const LayerTool &tool)
{
    const SlicedLayers sliced = sliceLayers(mesh);
    SlicePathGenerator generator;
    generator.setPlaneTriangles(sliced.triangles);
    std::vector<RefinedPair> pairs;
    for (std::size_t i = 1; i + 1 < sliced.layers.size(); i += 3) {
        const std::vector<LayerPath> &paths = sliced.layers[i];
        if (paths.empty())
            continue;
        RefinedPair pair;
        pair.z = paths.front().points.front().z;
        for (const LayerPath &path : generator.refinePaths(paths, tool))
            pair.device.push_back(path.points);
        std::vector<LayerPath> compensated = paths;
        simulation::compensateLayerPaths(compensated, tool.radius);
        const std::vector<simulation::Triangle_CL> triangles =
            generator.trianglesInZBand(pair.z, pair.z + 1.5f);
        for (const LayerPath &path : compensated)
            pair.checked.push_back(generator.refinePathHostChecked(path, triangles, tool));
        pairs.push_back(std::move(pair));
    }
    return pairs;
}

// The host-checked refinement tests the cutter against the nearest triangle only, the device
// refinement against every near one. On upright walls the nearest point is where a flat cutter
// touches first, so both keep the same points. On a sphere it is not: above the equator the
// wall leans in and the cutter's rim meets it below the nearest point, and below the equator
// the cutter's top meets the bulge above. The host-checked pass sees neither, so it keeps
// the cutter nearer the part and keeps samples the device pass rejects.
TEST(SlicePathGenerator, HostCheckedRefinementSeesOnlyTheNearestTriangle)
{
    const LayerTool tool{1.0f, 1, 0.0f};
    const MeshData box = fenrik::test::boxMesh({0, 0, 0}, {8, 6, 2});
    // Batches near the equator meet more than 500 triangles: the capacity grows.
    const MeshData sphere = fenrik::test::sphereMesh(6.0f, 96, 48, {0, 0, 6});
    const auto radial = [](const glm::vec3 &p) { return std::hypot(p.x, p.y); };
    for (const bool deviceOff : {false, true}) {
        fenrik::test::ScopedEnvironment environment;
        if (deviceOff)
            environment.set(simulation::kOpenClSwitch, "off");
        SCOPED_TRACE(deviceOff ? "host" : "device");
        int same = 0;
        for (const RefinedPair &pair : refineBothWays(box, tool)) {
            SCOPED_TRACE("box layer at " + std::to_string(pair.z));
            ASSERT_EQ(pair.checked, pair.device);
            for (const std::vector<glm::vec3> &points : pair.checked)
                same += static_cast<int>(points.size());
        }
        EXPECT_GT(same, 100);

        int nearer = 0;
        int extra = 0;
        for (const RefinedPair &pair : refineBothWays(sphere, tool)) {
            SCOPED_TRACE("sphere layer at " + std::to_string(pair.z));
            ASSERT_EQ(pair.checked.size(), pair.device.size());
            for (std::size_t j = 0; j < pair.checked.size(); ++j) {
                const std::vector<glm::vec3> &checked = pair.checked[j];
                const std::vector<glm::vec3> &device = pair.device[j];
                EXPECT_GE(checked.size(), device.size()) << "path " << j;
                if (checked.size() != device.size()) {
                    ++extra;
                    continue;
                }
                for (std::size_t k = 0; k < checked.size(); ++k) {
                    EXPECT_LE(radial(checked[k]), radial(device[k]) + 1e-4f) << "point " << k;
                    if (radial(checked[k]) < radial(device[k]) - 0.01f)
                        ++nearer;
                }
            }
        }
        EXPECT_GT(nearer, 0);
        EXPECT_GT(extra, 0);
    }
}

TEST(SlicePathGenerator, HostCheckedRefinementOfNothing)
{
    SlicePathGenerator generator;
    const LayerTool tool{1.0f, 1, 0.0f};
    EXPECT_TRUE(generator.refinePathHostChecked(LayerPath{}, {}, tool).empty());
    // With no triangles every sample is free and outside: all are kept, pushed out by R.
    LayerPath square = squarePath(4.0f, 1.0f);
    std::vector<LayerPath> compensated{square};
    simulation::compensateLayerPaths(compensated, tool.radius);
    const std::vector<glm::vec3> kept =
        generator.refinePathHostChecked(compensated.front(), {}, tool);
    EXPECT_FALSE(kept.empty());
    for (const glm::vec3 &p : kept)
        EXPECT_FLOAT_EQ(p.z, 1.0f);
}

TEST(SlicePathGenerator, RefinePathsKeepsFlagsAndDropsVanishedContours)
{
    SlicePathGenerator generator;
    EXPECT_TRUE(generator.refinePaths({}, LayerTool{}).empty());
    // A cavity 1.5 wide vanishes under a tool of radius 1.
    LayerPath slot;
    slot.clockwise = true;
    slot.points = {{0, 0, 1}, {0, 10, 1}, {1.5f, 10, 1}, {1.5f, 0, 1}};
    EXPECT_TRUE(generator.refinePaths({slot}, LayerTool{1.0f, 1, 0.0f}).empty());
    // With no stored triangles every sample is free and outside: all are kept.
    const std::vector<LayerPath> refined =
        generator.refinePaths({squarePath(4.0f, 1.0f)}, LayerTool{1.0f, 1, 0.0f});
    ASSERT_EQ(refined.size(), 1u);
    EXPECT_TRUE(refined[0].outer);
    EXPECT_FALSE(refined[0].points.empty());
}

} // namespace

namespace {

class CancelledContext : public JobContext
{
public:
    bool cancelled() const override { return true; }
    void progress(double, const QString & = QString()) override {}
};

TEST(SlicePathGenerator, CancelledJobsStop)
{
    const MeshData box = fenrik::test::boxMesh({0, 0, 0}, {8, 6, 2});
    const std::vector<simulation::Triangle_CL> triangles = simulation::trianglesOf(box);
    const std::vector<simulation::Point_CL> points = fenrik::test::gridOver(triangles, 20);
    CancelledContext cancelled;
    EXPECT_THROW(simulation::heightMapOnHost(points, triangles, 0.0f, &cancelled), JobCancelled);
    if (simulation::openClAvailable()) {
        const simulation::ClRuntime runtime;
        EXPECT_THROW(simulation::heightMapOnDevice(runtime, points, triangles, 0.0f, &cancelled),
                     JobCancelled);
    }
    SlicePathGenerator generator;
    EXPECT_THROW(generator.refinedLayerPaths({SliceMesh{&box}}, LayerTool{}, &cancelled),
                 JobCancelled);
    EXPECT_THROW(generator.heightMapLayerPaths({SliceMesh{&box}}, LayerTool{}, &cancelled),
                 JobCancelled);
}

} // namespace
