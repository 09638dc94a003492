/*
 * Puts the same queries to the BVH's OpenCL methods and to their Cpu counterparts and compares the
 * answers. The first group of cases needs a working device and checks through the returned
 * QueryPath that it was really used, since a silent fall back to the host would make every
 * comparison pass. The last two cases take the device away and expect Host with the same values.
 * Output vectors often start with a wrong size or a marker value, so a query that leaves old
 * contents in place is caught.
 */
#include "DeviceChecks.h"
#include "BvhMeshes.h"
#include "BvhOracle.h"

#include <compute/bvh/Bvh.h>
#include <compute/opencl/ClRuntime.h>

#include <support/LogCapture.h>
#include <support/ScopedEnvironment.h>

#include <gtest/gtest.h>

#include <QDir>

#include <cmath>
#include <cstring>
#include <vector>

using fenrik::test::sameBits;

namespace {

using namespace bvhtest;
using simulation::BVHImp::QueryPath;
using simulation::BVHImp::ToolMap;

// The device traversal writes out the host's arithmetic with contraction off, so its results are
// the host twin's bit for bit: the tolerance of every BVH kernel is zero.
TEST(BvhDevice, NearestHitEqualsBruteForceOnRealMeshes)
{
    SKIP_WITHOUT_OPENCL();
    std::vector<FlatMesh> meshes = realMeshes(false);
    // The generated relief guarantees a mesh to test even when none of the sample parts is
    // installed.
    meshes.push_back(reliefMesh(60));
    for (const FlatMesh &mesh : meshes) {
        SCOPED_TRACE(mesh.name);
        BVH bvh(mesh.vertices, mesh.indices);
        ASSERT_EQ(bvh.initBvhOpenCl(), 0);
        // The host case's rays: the brute-force answers it worked out serve here too.
        const std::vector<RayInput> rays = randomRays(bvh, 100000, 7);
        // Already the right size but filled with a distance no check expects: a kernel that skips
        // a ray leaves 123 there and fails the comparison.
        std::vector<float> device(rays.size(), 123.0f);
        ASSERT_EQ(bvh.queryBvhArrayOpenCl(rays, device), QueryPath::Device);
        std::vector<float> host;
        bvh.queryBvhArrayCpu(rays, host);
        ASSERT_EQ(device.size(), rays.size());
        // The reference points into a store that lives as long as the process and is matched on
        // the bytes of triangles and rays, so count and seed must stay equal to another case's for
        // its answers to be reused.
        const std::vector<Intersection> &expected = bruteNearestAllKept(bvh, rays);
        for (std::size_t i = 0; i < rays.size(); ++i) {
            // Two separate checks: brute force shows the distance is right to within 1e-6, and the
            // bit comparison shows that host and device agree exactly. The second alone would pass
            // if both were wrong in the same way.
            ASSERT_TRUE(matchesBruteForce(expected[i], device[i])) << "ray " << i;
            ASSERT_TRUE(sameBits(device[i], host[i]))
                << "ray " << i << ": device " << device[i] << ", host " << host[i];
        }
    }
}

TEST(BvhDevice, ToolQueriesEqualTheirHostTwins)
{
    SKIP_WITHOUT_OPENCL();
    std::vector<FlatMesh> meshes = realMeshes(false);
    meshes.push_back(reliefMesh(40));
    for (const FlatMesh &mesh : meshes) {
        SCOPED_TRACE(mesh.name);
        BVH bvh(mesh.vertices, mesh.indices);
        const glm::vec3 lo = bvh.boundsMin(), size = bvh.boundsExtent();
        // The tool scales with the part, 3% of its larger horizontal side but at least 0.5. The
        // 40-cell relief is 40 wide, which gives a radius of 1.2 and, with k = 6, a 13 x 13 map of
        // 0.2 steps that starts 5 above the highest point.
        const float radius = std::max(0.5f, std::max(size.x, size.y) * 0.03f);
        const ToolMap tool = ballToolMap(radius, 6, lo.z + size.z + 5.0f);
        // Drop queries straight down on a grid over the part and beyond its edges, and tilted
        // ones for the cylinder kernel.
        std::vector<RayInput> down, tilted;
        for (int y = 0; y < 40; ++y) {
            for (int x = 0; x < 40; ++x) {
                // Runs from 10% before the part to 10% past it: on a 40 wide part x = 0 gives -4
                // and x = 39 gives 44. The outer queries are there to miss.
                const float px = lo.x - size.x * 0.1f + size.x * 1.2f * static_cast<float>(x) / 39;
                const float py = lo.y - size.y * 0.1f + size.y * 1.2f * static_cast<float>(y) / 39;
                down.push_back({px, py, 0.0f, 0.0f, 0.0f, -1.0f});
                // The x tilt varies between -0.3 and 0.3 from query to query while y stays at 0.2.
                // The directions are not unit length.
                const float tx = 0.3f * std::sin(static_cast<float>(x + 3 * y));
                tilted.push_back({px, py, lo.z + size.z + 5.0f, tx, 0.2f, -1.0f});
            }
        }
        for (const bool cylinder : {false, true}) {
            const std::vector<RayInput> &rays = cylinder ? tilted : down;
            // Three entries for 1600 queries: the device call has to resize the output itself. No
            // explicit set-up comes before it either, so the query must bring up the device on its
            // own.
            std::vector<float> host, device(3, 5.0f);
            if (cylinder) {
                bvh.queryBvhArrayCylinderCpu(rays, tool, host);
                ASSERT_EQ(bvh.queryBvhArrayCylinderOpenCl(rays, tool, device), QueryPath::Device);
            } else {
                bvh.queryBvhArrayAllCpu(rays, tool, host);
                ASSERT_EQ(bvh.queryBvhArrayAllOpenCl(rays, tool, device), QueryPath::Device);
            }
            ASSERT_EQ(device.size(), rays.size());
            int contacts = 0;
            for (std::size_t i = 0; i < rays.size(); ++i) {
                ASSERT_TRUE(sameBits(device[i], host[i]))
                    << (cylinder ? "cylinder" : "drop") << " query " << i << ": device "
                    << device[i] << ", host " << host[i];
                // Equal bits would also come out if every query missed, so contacts are counted to
                // prove that the 1600 queries contain both hits and misses.
                contacts += host[i] != tool.noContact;
            }
            EXPECT_GT(contacts, 100);
            EXPECT_LT(contacts, static_cast<int>(rays.size())) << "some queries miss the part";
        }
    }
}

TEST(BvhDevice, DepthMapEqualsItsHostTwin)
{
    SKIP_WITHOUT_OPENCL();
    std::vector<FlatMesh> meshes = realMeshes(false);
    meshes.push_back(reliefMesh(30));
    for (const FlatMesh &mesh : meshes) {
        SCOPED_TRACE(mesh.name);
        BVH bvh(mesh.vertices, mesh.indices);
        std::vector<float> host, device;
        // The sides differ on purpose: exchanging width and height would keep the 14287 cells but
        // put the depths in the wrong places.
        bvh.queryBvhMapCpu(157, 91, host);
        ASSERT_EQ(bvh.queryBvhMapOpenCl(157, 91, device), QueryPath::Device);
        ASSERT_EQ(device.size(), host.size());
        for (std::size_t i = 0; i < host.size(); ++i)
            ASSERT_TRUE(sameBits(device[i], host[i])) << "cell " << i;
    }
}

TEST(BvhDevice, EmptyAndDeepTreesAnswerLikeTheHost)
{
    SKIP_WITHOUT_OPENCL();
    // Two vertices and no triangle. Rays must then give -1, tool queries the map's own noContact
    // value and every map cell -1, all still reported as Device.
    BVH empty({0, 0, 0, 5, 5, 5}, {});
    std::vector<float> out(2, 9.0f);
    ASSERT_EQ(empty.queryBvhArrayOpenCl({{1, 1, 10, 0, 0, -1}, {0, 0, 0, 1, 0, 0}}, out),
              QueryPath::Device);
    EXPECT_EQ(out, (std::vector<float>{-1.0f, -1.0f}));
    const ToolMap tool{{0.0f, 1.0f, 0.0f, 1.0f}, 2, 2, 0.5f, 10.0f, -99.0f, 0.0f};
    // The output still holds two entries from the ray query and must shrink to one.
    ASSERT_EQ(empty.queryBvhArrayAllOpenCl({{1, 1, 10, 0, 0, -1}}, tool, out), QueryPath::Device);
    EXPECT_EQ(out, std::vector<float>{-99.0f});
    ASSERT_EQ(empty.queryBvhMapOpenCl(2, 2, out), QueryPath::Device);
    EXPECT_EQ(out, std::vector<float>(4, -1.0f));

    // The walls that would build a tree deeper than the device's 32-entry stack.
    const FlatMesh walls = deepWalls();
    BVH deep(walls.vertices, walls.indices);
    const std::vector<RayInput> rays = raysAlongTheWalls();
    std::vector<float> host, device;
    deep.queryBvhArrayCpu(rays, host);
    ASSERT_EQ(deep.queryBvhArrayOpenCl(rays, device), QueryPath::Device);
    // Whole vectors are compared, so a size mismatch fails as well. Brute force then confirms the
    // distances, because host and device could lose the same subtree.
    EXPECT_EQ(device, host);
    for (std::size_t i = 0; i < rays.size(); ++i)
        EXPECT_TRUE(matchesBruteForce(deep, rays[i], device[i]));
}

TEST(BvhDevice, SetUpTwiceChangesNothingAndReleaseLeavesTheHost)
{
    SKIP_WITHOUT_OPENCL();
    const FlatMesh mesh = reliefMesh(10);
    BVH bvh(mesh.vertices, mesh.indices);
    // Building the tree alone must not set up the device.
    EXPECT_FALSE(bvh.openClReady());
    ASSERT_EQ(bvh.initBvhOpenCl(), 0);
    // A repeated set-up has to report success again and leave the BVH usable, which the query
    // below confirms.
    ASSERT_EQ(bvh.initBvhOpenCl(), 0);
    EXPECT_TRUE(bvh.openClReady());
    const std::vector<RayInput> rays = randomRays(bvh, 500, 2);
    std::vector<float> host, out;
    bvh.queryBvhArrayCpu(rays, host);
    ASSERT_EQ(bvh.queryBvhArrayOpenCl(rays, out), QueryPath::Device);
    EXPECT_EQ(out, host);
    bvh.releaseBvhOpenCl();
    EXPECT_FALSE(bvh.openClReady());
    // After the release the query must not bring the device back. It answers from the host and
    // replaces these three stale entries with 500 results.
    out.assign(3, 77.0f);
    EXPECT_EQ(bvh.queryBvhArrayOpenCl(rays, out), QueryPath::Host);
    EXPECT_EQ(out, host);
}

// A BVH whose device set-up failed: set-up says so in one log line and every query still
// fills its whole output from the host twin; nothing stale survives.
void expectEveryQueryOnTheHost(const fenrik::test::LogCapture &log)
{
    const FlatMesh mesh = reliefMesh(10);
    BVH bvh(mesh.vertices, mesh.indices);
    // The caller must have disabled the device and started the log capture before this point,
    // since the warning counted at the end is expected from the set-up.
    EXPECT_EQ(bvh.initBvhOpenCl(), -1);
    const std::vector<RayInput> rays = randomRays(bvh, 300, 4);
    std::vector<float> host, out(rays.size(), 55.0f);
    bvh.queryBvhArrayCpu(rays, host);
    EXPECT_EQ(bvh.queryBvhArrayOpenCl(rays, out), QueryPath::Host);
    EXPECT_EQ(out, host);
    const ToolMap tool = ballToolMap(1.0f, 3, 10.0f);
    std::vector<float> hostDrop, drop(rays.size(), 55.0f);
    bvh.queryBvhArrayAllCpu(rays, tool, hostDrop);
    EXPECT_EQ(bvh.queryBvhArrayAllOpenCl(rays, tool, drop), QueryPath::Host);
    EXPECT_EQ(drop, hostDrop);
    bvh.queryBvhArrayCylinderCpu(rays, tool, hostDrop);
    EXPECT_EQ(bvh.queryBvhArrayCylinderOpenCl(rays, tool, drop), QueryPath::Host);
    EXPECT_EQ(drop, hostDrop);
    // Seven entries against the 200 cells of a 20 x 10 map, so the fallback has to resize as well
    // as fill.
    std::vector<float> hostMap, map(7, 55.0f);
    bvh.queryBvhMapCpu(20, 10, hostMap);
    EXPECT_EQ(bvh.queryBvhMapOpenCl(20, 10, map), QueryPath::Host);
    EXPECT_EQ(map, hostMap);
    // One warning in total, although four queries follow the failed set-up: falling back must not
    // log again.
    EXPECT_EQ(log.warnings().size(), 1) << log.text().toStdString();
}

TEST(BvhDevice, SwitchedOffFallsBackToTheHostWithOneLogLine)
{
    fenrik::test::ScopedEnvironment env;
    // Has to be set before the helper builds its BVH and tries the set-up.
    env.set(simulation::kOpenClSwitch, "off");
    fenrik::test::LogCapture log({QStringLiteral("fenrik.simulation")});
    expectEveryQueryOnTheHost(log);
    EXPECT_TRUE(log.contains(QStringLiteral("FENRIK_OPENCL=off"))) << log.text().toStdString();
}

// Run by its own CTest entry with OCL_ICD_VENDORS pointing at an empty folder, so the loader
// finds no platform at all.
TEST(BvhWithoutPlatform, QueriesAnswerOnTheHostWithOneLogLine)
{
    const QByteArray vendors = qgetenv("OCL_ICD_VENDORS");
    // In an ordinary run a platform may be found, set-up would succeed and the helper's checks
    // would fail, so the case skips unless the variable names an empty folder.
    if (vendors.isEmpty() || !QDir(QString::fromLocal8Bit(vendors)).isEmpty())
        GTEST_SKIP() << "runs with OCL_ICD_VENDORS pointing at an empty folder";
    fenrik::test::LogCapture log({QStringLiteral("fenrik.simulation")});
    expectEveryQueryOnTheHost(log);
}

} // namespace
