#include "BvhMeshes.h"
#include "BvhOracle.h"

#include <compute/bvh/Bvh.h>

#include <geometry/Box3.h>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <stdexcept>
#include <vector>

namespace {

using namespace bvhtest;
using simulation::BVHImp::BVHNode;
using simulation::BVHImp::ClosestTriangle;
using simulation::BVHImp::kMaxBvhDepth;
using simulation::BVHImp::kNoHit;
using simulation::BVHImp::ToolMap;

// Every leaf entry names a triangle once, and every inner node's box holds its children's.
void expectWellFormed(const BVH &bvh)
{
    std::vector<int> seen(bvh.triangleCount(), 0);
    std::vector<std::uint32_t> pending{0};
    while (!pending.empty() && bvh.triangleCount() > 0) {
        const BVHNode &node = bvh.nodes()[pending.back()];
        pending.pop_back();
        if (node.isLeaf()) {
            for (std::uint32_t i = 0; i < node.triCount; ++i)
                ++seen[bvh.triangleIndices()[node.leftFirst + i]];
            continue;
        }
        ASSERT_GE(node.leftFirst, 2u);
        ASSERT_LT(node.leftFirst + 1, bvh.nodesUsed());
        for (std::uint32_t c = node.leftFirst; c <= node.leftFirst + 1; ++c) {
            const BVHNode &child = bvh.nodes()[c];
            EXPECT_TRUE(child.minx >= node.minx && child.maxx <= node.maxx
                        && child.miny >= node.miny && child.maxy <= node.maxy
                        && child.minz >= node.minz && child.maxz <= node.maxz);
            pending.push_back(c);
        }
    }
    for (std::size_t i = 0; i < seen.size(); ++i)
        ASSERT_EQ(seen[i], 1) << "triangle " << i;
}

// The host nearest hit against brute force: same distance within 1e-6, and the reported
// triangle gives that distance on its own (ties may go either way).
void expectNearestMatchesBruteForce(const BVH &bvh, const std::vector<RayInput> &rays)
{
    const std::vector<Intersection> &expected = bruteNearestAllKept(bvh, rays);
    int hits = 0;
    for (std::size_t i = 0; i < rays.size(); ++i) {
        const RayInput &r = rays[i];
        BvhRay ray({r.Ox, r.Oy, r.Oz}, {r.Dx, r.Dy, r.Dz});
        const bool hit = bvh.intersectBvh(ray);
        ASSERT_TRUE(matchesBruteForce(expected[i], hit ? ray.hit.t : -1.0f)) << "ray " << i;
        if (hit) {
            ASSERT_EQ(triangleAlone(bvh, r, ray.hit.primitive), ray.hit.t) << "ray " << i;
            ++hits;
        }
    }
    // Enough of the rays meet the mesh for the comparison to mean something.
    EXPECT_GT(hits, static_cast<int>(rays.size() / 10));
}

TEST(Bvh, NearestHitEqualsBruteForceOnRealMeshes)
{
    std::vector<FlatMesh> meshes = realMeshes(false);
    meshes.push_back(reliefMesh(60));
    for (const FlatMesh &mesh : meshes) {
        SCOPED_TRACE(mesh.name);
        const BVH bvh(mesh.vertices, mesh.indices);
        expectWellFormed(bvh);
        EXPECT_LE(bvh.depth(), kMaxBvhDepth);
        expectNearestMatchesBruteForce(bvh, randomRays(bvh, 100000, 7));
    }
}

// The larger installed parts, with fewer rays so brute force stays quick.
TEST(Bvh, NearestHitEqualsBruteForceOnLargeSampleParts)
{
    int tested = 0;
    for (const char *path : {"/usr/share/opencascade/data/stl/bearing.stl",
                             "/usr/share/opencascade/data/stl/head.stl"}) {
        const std::optional<FlatMesh> mesh = readStlMesh(path);
        if (!mesh)
            continue;
        SCOPED_TRACE(path);
        const BVH bvh(mesh->vertices, mesh->indices);
        expectWellFormed(bvh);
        expectNearestMatchesBruteForce(bvh, randomRays(bvh, 3000, 11));
        ++tested;
    }
    if (tested == 0)
        GTEST_SKIP() << "no large OpenCASCADE STL samples installed";
}

TEST(Bvh, HostQueryFormsAgreeWithTheTraversal)
{
    const FlatMesh mesh = reliefMesh(20);
    const BVH bvh(mesh.vertices, mesh.indices);
    const std::vector<RayInput> rays = randomRays(bvh, 2000, 3);
    std::vector<float> array(5, 42.0f);
    bvh.queryBvhArrayCpu(rays, array);
    ASSERT_EQ(array.size(), rays.size());
    for (std::size_t i = 0; i < rays.size(); ++i) {
        const RayInput &r = rays[i];
        float d = 42.0f;
        const bool hit = bvh.raycastBvhNearest(r.Ox, r.Oy, r.Oz, r.Dx, r.Dy, r.Dz, &d);
        float d2 = 42.0f;
        ASSERT_EQ(bvh.raycastBvh(r, d2), hit);
        if (hit) {
            ASSERT_EQ(d, array[i]);
            ASSERT_EQ(d2, array[i]);
        } else {
            // A miss leaves the out value alone; the other forms say -1.
            ASSERT_EQ(d, 42.0f);
            ASSERT_EQ(d2, -1.0f);
            ASSERT_EQ(array[i], -1.0f);
        }
    }
}

// Two triangles far apart on x with equal centroid y and z: all seven x planes cost the same,
// the first wins, the children come in the pair 2-3 and node 1 stays unused. The right
// triangle is given first so hits report input numbers, not leaf positions.
TEST(Bvh, TwoTrianglesSplitAtTheFirstPlaneIntoNodesTwoAndThree)
{
    const std::vector<float> vertices = {100, 0, 0, 101, 0, 0, 100, 1, 0,
                                         0,   0, 0, 1,   0, 0, 0,   1, 0};
    const BVH bvh(vertices, {0, 1, 2, 3, 4, 5});
    EXPECT_EQ(bvh.nodesUsed(), 4u);
    const BVHNode *nodes = bvh.nodes();
    EXPECT_EQ(nodes[0].triCount, 0u);
    EXPECT_EQ(nodes[0].leftFirst, 2u);
    const BVHNode zero{};
    EXPECT_EQ(std::memcmp(&nodes[1], &zero, sizeof(BVHNode)), 0) << "node 1 is never used";
    EXPECT_EQ(nodes[2].triCount, 1u);
    EXPECT_EQ(nodes[3].triCount, 1u);
    EXPECT_EQ(bvh.triangleIndices()[nodes[2].leftFirst], 1u) << "left child: the x = 0 triangle";
    EXPECT_EQ(bvh.triangleIndices()[nodes[3].leftFirst], 0u);
    EXPECT_FLOAT_EQ(nodes[2].maxx, 1.0f);
    EXPECT_FLOAT_EQ(nodes[3].minx, 100.0f);

    BvhRay ray({0.25f, 0.25f, 5.0f}, {0.0f, 0.0f, -1.0f});
    ASSERT_TRUE(bvh.intersectBvh(ray));
    EXPECT_EQ(ray.hit.primitive, 1u);
    EXPECT_FLOAT_EQ(ray.hit.t, 5.0f);
    BvhRay right({100.25f, 0.25f, 5.0f}, {0.0f, 0.0f, -1.0f});
    ASSERT_TRUE(bvh.intersectBvh(right));
    EXPECT_EQ(right.hit.primitive, 0u);
}

// Rays along a box face: the origin's x (or y) equals the child box's minimum and the
// direction's x (or y) is zero, so the slab test meets 0 x inf. The hit on the triangle's edge
// must still be found.
TEST(Bvh, RaysRunningAlongABoxFaceFindTheirHit)
{
    const std::vector<float> vertices = {0, 0, 0, 1, 0, 0, 0, 1, 0,
                                         10, 0, 0, 11, 0, 0, 10, 1, 0};
    const BVH bvh(vertices, {0, 1, 2, 3, 4, 5});
    ASSERT_EQ(bvh.nodesUsed(), 4u);
    struct Case
    {
        RayInput ray;
        std::uint32_t triangle;
    };
    const Case cases[] = {
        {{0.0f, 0.25f, 5.0f, 0.0f, 0.0f, -1.0f}, 0},   // on the left box's min x face
        {{0.25f, 0.0f, 5.0f, 0.0f, 0.0f, -1.0f}, 0},   // on its min y face
        {{10.0f, 0.25f, -3.0f, 0.0f, 0.0f, 1.0f}, 1},  // the right box's min x face, upwards
        {{10.25f, 0.0f, 5.0f, 0.0f, 0.0f, -1.0f}, 1},  // its min y face
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.ray.Ox << ", " << c.ray.Oy << ", " << c.ray.Oz);
        BvhRay ray({c.ray.Ox, c.ray.Oy, c.ray.Oz}, {c.ray.Dx, c.ray.Dy, c.ray.Dz});
        ASSERT_TRUE(bvh.intersectBvh(ray));
        EXPECT_EQ(ray.hit.primitive, c.triangle);
        EXPECT_EQ(ray.hit.t, std::fabs(c.ray.Oz));
    }
}

// Two triangles of an installed sample part sharing a vertex, met there by a ray from 434 mm
// away, and a copy of the first one lifted 2 mm off the ray beside it. The triangle test rounds
// the first one's distance 0.003 short of the vertex, before its (widened) box starts; the
// second one, alone in the nearer subtree, gives the exact distance first. The first one's box
// is tested only after that hit and must not be pruned against it, or the traversal answers
// differently from brute force.
TEST(Bvh, AHitRoundedBeforeItsBoxIsNotPruned)
{
    const float a[9] = {0x1.fd5cacp-5f,  -0x1.173388p+4f, -0x1.99cc7ep+6f,
                        -0x1.3ce00ap-3f, -0x1.1ab852p+4f, -0x1.9cc0d2p+6f,
                        0x1.1ea34cp-3f,  -0x1.15b63cp+4f, -0x1.98c154p+6f};
    const float b[9] = {-0x1.3ce00ap-3f, -0x1.1ab852p+4f, -0x1.9cc0d2p+6f,
                        -0x1.176ebep-4f, -0x1.1ab852p+4f, -0x1.9c2a64p+6f,
                        -0x1.6d7824p-4f, -0x1.48462p+5f,  -0x1.9c5688p+6f};
    std::vector<float> vertices(a, a + 9);
    vertices.insert(vertices.end(), b, b + 9);
    for (int k = 0; k < 9; ++k)
        vertices.push_back(a[k] + (k % 3 == 2 ? 2.0f : 0.0f));
    const BVH bvh(vertices, {0, 1, 2, 3, 4, 5, 6, 7, 8});
    // Root: the second triangle alone, then a node over the first one and its copy.
    ASSERT_EQ(bvh.nodesUsed(), 6u);
    ASSERT_EQ(bvh.triangleIndices()[bvh.nodes()[2].leftFirst], 1u);
    const RayInput r{-0x1.3ce00ap-3f, -0x1.c3de44p+8f, -0x1.9cc0d2p+6f, 0.0f, 1.0f, 0.0f};
    ASSERT_LT(bruteNearest(bvh, r).t, triangleAlone(bvh, r, 1)) << "the fixture lost its point";
    float d = 0.0f;
    ASSERT_TRUE(bvh.raycastBvh(r, d));
    EXPECT_TRUE(matchesBruteForce(bvh, r, d));
}

// A node whose triangles share one centroid cannot be split on any axis: one leaf holds them.
TEST(Bvh, TrianglesSharingOneCentroidStayInOneLeaf)
{
    std::vector<float> vertices;
    const int count = 40;
    for (int i = 0; i < count; ++i) {
        // Turned copies of one triangle about the origin: the vertex sum is zero.
        const float a = static_cast<float>(i) * 0.15f;
        for (int k = 0; k < 3; ++k) {
            const float b = a + static_cast<float>(k) * 2.0943952f;
            vertices.insert(vertices.end(), {0.0f, std::cos(b) * 5.0f, std::sin(b) * 5.0f});
        }
    }
    // Exact zero sums: the third vertex is minus the other two.
    for (int i = 0; i < count; ++i) {
        float *v = vertices.data() + i * 9;
        v[7] = -(v[1] + v[4]);
        v[8] = -(v[2] + v[5]);
    }
    std::vector<std::uint32_t> indices;
    for (std::uint32_t i = 0; i < 3 * count; ++i)
        indices.push_back(i);
    const BVH bvh(vertices, indices);
    EXPECT_EQ(bvh.nodesUsed(), 2u);
    EXPECT_EQ(bvh.nodes()[0].triCount, static_cast<std::uint32_t>(count));
    EXPECT_EQ(bvh.nodes()[0].leftFirst, 0u);
    for (const RayInput &r : randomRays(bvh, 500, 5)) {
        float d = -1.0f;
        bvh.raycastBvh(r, d);
        ASSERT_TRUE(matchesBruteForce(bvh, r, d));
    }
}

// An input that an uncapped build turns into a tree deeper than the device's stack: the cap
// makes the deep end one bigger leaf, and the answers stay exact.
TEST(Bvh, ADegenerateDeepInputIsCappedToTheStacks)
{
    const FlatMesh walls = deepWalls();
    const BVH bvh(walls.vertices, walls.indices);
    EXPECT_LE(bvh.depth(), kMaxBvhDepth);
    EXPECT_LE(kMaxBvhDepth, simulation::BVHImp::kDeviceStackSize);
    expectWellFormed(bvh);
    int hits = 0;
    for (const RayInput &r : raysAlongTheWalls()) {
        float d = 0.0f;
        hits += bvh.raycastBvh(r, d);
        EXPECT_TRUE(matchesBruteForce(bvh, r, d));
    }
    EXPECT_GE(hits, 8);
}

TEST(Bvh, AnEmptyTriangleSetAnswersEveryQueryWithNoHit)
{
    // Vertices without indices, and nothing at all.
    const BVH withVertices({0, 0, 0, 5, 5, 5}, {});
    const BVH nothing(std::vector<float>{}, {});
    EXPECT_EQ(nothing.boundsMin(), glm::vec3(1.0f));
    EXPECT_EQ(nothing.boundsExtent(), glm::vec3(-2.0f));
    for (const BVH *bvh : {&withVertices, &nothing}) {
        EXPECT_EQ(bvh->triangleCount(), 0u);
        float d = 7.0f;
        EXPECT_FALSE(bvh->raycastBvhNearest(1, 1, 10, 0, 0, -1, &d));
        EXPECT_EQ(d, 7.0f);
        EXPECT_FALSE(bvh->raycastBvh({1, 1, 10, 0, 0, -1}, d));
        EXPECT_EQ(d, -1.0f);
        std::vector<float> out;
        bvh->queryBvhArrayCpu({{1, 1, 10, 0, 0, -1}, {0, 0, 0, 1, 0, 0}}, out);
        EXPECT_EQ(out, (std::vector<float>{-1.0f, -1.0f}));
        ToolMap tool{{0.0f, 1.0f, 0.0f, 1.0f}, 2, 2, 0.5f, 10.0f, -99.0f, 0.0f};
        bvh->queryBvhArrayAllCpu({{1, 1, 10, 0, 0, -1}}, tool, out);
        EXPECT_EQ(out, std::vector<float>{-99.0f});
        bvh->queryBvhArrayCylinderCpu({{1, 1, 10, 0, 0, -1}}, tool, out);
        EXPECT_EQ(out, std::vector<float>{-99.0f});
        EXPECT_TRUE(bvh->trianglesInBox(Box3::fromPoints(glm::vec3(-10), glm::vec3(10))).empty());
        EXPECT_FALSE(bvh->closestPoint(glm::vec3(0.0f)).found);
    }
    std::vector<float> map;
    withVertices.queryBvhMapCpu(3, 3, map);
    EXPECT_EQ(map, std::vector<float>(9, -1.0f));
}

TEST(Bvh, BoundsIncludeVerticesNoTriangleUses)
{
    const std::vector<float> vertices = {0, 0, 0, 1, 0, 0, 0, 1, 0, -7, 20, 3, 2, -4, -1};
    const BVH bvh(vertices, {0, 1, 2});
    EXPECT_EQ(bvh.boundsMin(), glm::vec3(-7.0f, -4.0f, -1.0f));
    EXPECT_EQ(bvh.boundsExtent(), glm::vec3(9.0f, 24.0f, 4.0f));
    EXPECT_FLOAT_EQ(bvh.nodes()[0].minx, 0.0f) << "the tree itself spans the triangles only";
}

TEST(Bvh, IndicesPastTheVerticesAreRefused)
{
    const std::vector<float> vertices = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    EXPECT_THROW(BVH(vertices, {0, 1, 3}), std::invalid_argument);
    EXPECT_THROW(BVH(vertices, {0, 1, 0xffffffffu}), std::invalid_argument);
    // A trailing partial triangle is ignored, not read.
    const BVH partial(vertices, {0, 1, 2, 0, 1});
    EXPECT_EQ(partial.triangleCount(), 1u);
    const BVH list(std::vector<float>{0, 0, 0, 1, 0, 0, 0, 1, 0, 5, 5, 5});
    EXPECT_EQ(list.triangleCount(), 1u);
    EXPECT_EQ(list.boundsExtent(), glm::vec3(5.0f)) << "the trailing vertex still counts";
}

TEST(Bvh, TriangleTestEdgeCases)
{
    const std::vector<float> vertices = {0, 0, 0, 4, 0, 0, 0, 4, 0};
    const BVH bvh(vertices, {0, 1, 2});
    struct Case
    {
        const char *what;
        RayInput ray;
        float expected; // -1: no hit
    };
    const Case cases[] = {
        {"straight down", {1, 1, 3, 0, 0, -1}, 3.0f},
        {"unnormalised direction counts in its length", {1, 1, 3, 0, 0, -2}, 1.5f},
        {"starting on the surface ignores it", {1, 1, 0, 0, 0, -1}, -1.0f},
        {"closer than 1e-4 is ignored", {1, 1, 0.00005f, 0, 0, -1}, -1.0f},
        {"just beyond 1e-4 counts", {1, 1, 0.001f, 0, 0, -1}, 0.001f},
        {"parallel to the plane never hits", {-1, 1, 0, 1, 0, 0}, -1.0f},
        {"pointing away", {1, 1, 3, 0, 0, 1}, -1.0f},
        {"zero x and y: infinite reciprocals", {3.9f, 0.05f, -2, 0, 0, 1}, 2.0f},
    };
    for (const Case &c : cases) {
        float d = 0.0f;
        bvh.raycastBvh(c.ray, d);
        EXPECT_NEAR(d, c.expected, 1e-6f) << c.what;
    }
}

TEST(Bvh, RefitKeepsTheBuiltBoxes)
{
    const FlatMesh mesh = reliefMesh(12);
    BVH bvh(mesh.vertices, mesh.indices);
    const std::vector<BVHNode> before(bvh.nodes(), bvh.nodes() + bvh.nodesUsed());
    bvh.refitBvh();
    ASSERT_EQ(std::memcmp(before.data(), bvh.nodes(), before.size() * sizeof(BVHNode)), 0);
}

TEST(Bvh, SingleTriangleLeavesSplitDownToOneTriangle)
{
    const FlatMesh mesh = reliefMesh(8);
    BVH bvh(mesh.vertices, mesh.indices);
    bvh.setSingleTriangleLeaves(true);
    bvh.buildBvhTree();
    expectWellFormed(bvh);
    for (std::uint32_t k = 0; k < bvh.nodesUsed(); ++k) {
        if (k != 1 && bvh.nodes()[k].isLeaf()) {
            EXPECT_EQ(bvh.nodes()[k].triCount, 1u) << "node " << k;
        }
    }
    for (const RayInput &r : randomRays(bvh, 2000, 9)) {
        float d = -1.0f;
        bvh.raycastBvh(r, d);
        ASSERT_TRUE(matchesBruteForce(bvh, r, d));
    }
}

// A flat square at z = 0: every probe ray from the start height meets it after exactly
// startHeight, so the drop height is the tallest tool cell less the centre offset.
TEST(Bvh, ToolDropOverAFlatFloor)
{
    const std::vector<float> vertices = {-50, -50, 0, 50, -50, 0, 50, 50, 0, -50, 50, 0};
    const BVH bvh(vertices, {0, 1, 2, 0, 2, 3});
    ToolMap tool{{0.0f, 2.0f, -1.0f, 1.0f}, 2, 2, 0.5f, 10.0f, -99.0f, 0.5f};
    std::vector<float> out;
    bvh.queryBvhArrayAllCpu({{0, 0, 0, 0, 0, -1}, {200, 0, 0, 0, 0, -1}}, tool, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_FLOAT_EQ(out[0], 1.5f);
    EXPECT_EQ(out[1], -99.0f) << "off the floor: the no-contact value";

    ToolMap outside = tool;
    outside.heights = {-1.0f, -2.0f, -0.5f, -3.0f};
    bvh.queryBvhArrayAllCpu({{0, 0, 0, 0, 0, -1}}, outside, out);
    EXPECT_EQ(out, std::vector<float>{-99.0f}) << "no cell of the tool: no contact";

    ToolMap wrong = tool;
    wrong.heights.pop_back();
    EXPECT_THROW(bvh.queryBvhArrayAllCpu({{0, 0, 0, 0, 0, -1}}, wrong, out),
                 std::invalid_argument);
    EXPECT_THROW(bvh.queryBvhArrayCylinderCpu({{0, 0, 0, 0, 0, -1}}, wrong, out),
                 std::invalid_argument);
}

// On the same floor the tilted-ray contact is a distance along the ray: the centre ray meets
// it after 10, and the tallest sampled cell h brings the contact to 10 - h + c.
TEST(Bvh, CylinderContactOverAFlatFloor)
{
    const std::vector<float> vertices = {-50, -50, 0, 50, -50, 0, 50, 50, 0, -50, 50, 0};
    const BVH bvh(vertices, {0, 1, 2, 0, 2, 3});
    // 3 x 3, centre value 1 at row 1 column 1; the tallest cell is 3.
    ToolMap tool{{0, 0.5f, 0, 3, 1, 0, 0, -1, 0}, 3, 3, 0.5f, 0.0f, -99.0f, 0.0f};
    std::vector<float> out;
    bvh.queryBvhArrayCylinderCpu({{0, 0, 10, 0, 0, -1}, {0, 0, 10, 0, 0, 1}}, tool, out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_FLOAT_EQ(out[0], 10.0f - 3.0f + 1.0f);
    EXPECT_EQ(out[1], -99.0f);
}

TEST(Bvh, DepthMapSpansTheBoundsCornerToCorner)
{
    // A triangle over x, y in [0, 4] at heights rising with x, and an unused vertex that
    // stretches the bounds to x = 8 so the right part of the map sees nothing.
    const std::vector<float> vertices = {0, 0, 0, 4, 0, 4, 0, 4, 0, 8, 4, 0};
    const BVH bvh(vertices, {0, 1, 2});
    std::vector<float> map;
    bvh.queryBvhMapCpu(9, 5, map);
    ASSERT_EQ(map.size(), 45u);
    // Cells are (w - 1) and (h - 1) steps apart: cell (2, 1) samples x = 2, y = 1.
    EXPECT_NEAR(1e6f - map[1 * 9 + 1], 1.0f, 0.1f);
    EXPECT_NEAR(1e6f - map[1 * 9 + 2], 2.0f, 0.1f);
    EXPECT_NEAR(1e6f - map[2 * 9 + 1], 1.0f, 0.1f);
    EXPECT_EQ(map[0 * 9 + 8], -1.0f) << "x = 8 lies beyond the triangle";
    EXPECT_EQ(map[4 * 9 + 8], -1.0f) << "cell (w-1, h-1) at the maximum corner: nothing there";
    EXPECT_THROW(bvh.queryBvhMapCpu(1, 5, map), std::invalid_argument);
    EXPECT_THROW(bvh.queryBvhMapCpu(70000, 70000, map), std::invalid_argument);
}

TEST(Bvh, BoxQueryEqualsBruteForce)
{
    std::vector<FlatMesh> meshes = realMeshes(false);
    meshes.push_back(reliefMesh(40));
    std::mt19937 rng(21);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (const FlatMesh &mesh : meshes) {
        SCOPED_TRACE(mesh.name);
        const BVH bvh(mesh.vertices, mesh.indices);
        const glm::vec3 lo = bvh.boundsMin(), size = bvh.boundsExtent();
        for (int q = 0; q < 2000; ++q) {
            const glm::vec3 c = lo + glm::vec3(unit(rng), unit(rng), unit(rng)) * size;
            const glm::vec3 half = glm::vec3(unit(rng), unit(rng), unit(rng)) * size * 0.08f;
            // Every fourth box is flat, lying exactly on the centre's coordinates.
            const Box3 box = Box3::fromPoints(c - half * (q % 4 ? 1.0f : 0.0f), c + half);
            std::vector<std::uint32_t> expected;
            for (std::uint32_t i = 0; i < bvh.triangleCount(); ++i) {
                const auto &t = bvh.triangles()[i];
                const glm::vec3 tlo(std::min({t.v0x, t.v1x, t.v2x}),
                                    std::min({t.v0y, t.v1y, t.v2y}),
                                    std::min({t.v0z, t.v1z, t.v2z}));
                const glm::vec3 thi(std::max({t.v0x, t.v1x, t.v2x}),
                                    std::max({t.v0y, t.v1y, t.v2y}),
                                    std::max({t.v0z, t.v1z, t.v2z}));
                if (glm::all(glm::lessThanEqual(tlo, box.max))
                    && glm::all(glm::greaterThanEqual(thi, box.min)))
                    expected.push_back(i);
            }
            ASSERT_EQ(bvh.trianglesInBox(box), expected) << "box " << q;
        }
    }
}

// Distance from p to triangle abc by another route than the query's: the plane projection
// when it falls inside, else the nearest of the three edges.
double referenceDistance(const glm::dvec3 &p, const glm::dvec3 &a, const glm::dvec3 &b,
                         const glm::dvec3 &c)
{
    const auto segment = [&p](const glm::dvec3 &s, const glm::dvec3 &e) {
        const glm::dvec3 d = e - s;
        const double len2 = glm::dot(d, d);
        const double k = len2 > 0 ? std::clamp(glm::dot(p - s, d) / len2, 0.0, 1.0) : 0.0;
        return glm::length(p - (s + d * k));
    };
    double best = std::min({segment(a, b), segment(b, c), segment(c, a)});
    const glm::dvec3 n = glm::cross(b - a, c - a);
    const double n2 = glm::dot(n, n);
    if (n2 > 0) {
        const glm::dvec3 q = p - n * (glm::dot(p - a, n) / n2);
        const bool inside = glm::dot(glm::cross(b - a, q - a), n) >= 0
                            && glm::dot(glm::cross(c - b, q - b), n) >= 0
                            && glm::dot(glm::cross(a - c, q - c), n) >= 0;
        if (inside)
            best = std::min(best, glm::length(p - q));
    }
    return best;
}

TEST(Bvh, ClosestPointEqualsBruteForce)
{
    std::vector<FlatMesh> meshes = realMeshes(false);
    meshes.push_back(reliefMesh(30));
    std::mt19937 rng(33);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (const FlatMesh &mesh : meshes) {
        SCOPED_TRACE(mesh.name);
        const BVH bvh(mesh.vertices, mesh.indices);
        const glm::vec3 lo = bvh.boundsMin(), size = bvh.boundsExtent();
        const auto distanceTo = [&](std::uint32_t i, const glm::dvec3 &p) {
            const auto &t = bvh.triangles()[i];
            return referenceDistance(p, {t.v0x, t.v0y, t.v0z}, {t.v1x, t.v1y, t.v1z},
                                     {t.v2x, t.v2y, t.v2z});
        };
        for (int q = 0; q < 500; ++q) {
            const glm::vec3 p =
                lo - size * 0.3f + glm::vec3(unit(rng), unit(rng), unit(rng)) * size * 1.6f;
            double best = std::numeric_limits<double>::infinity();
            for (std::uint32_t i = 0; i < bvh.triangleCount(); ++i)
                best = std::min(best, distanceTo(i, glm::dvec3(p)));
            const ClosestTriangle got = bvh.closestPoint(p);
            ASSERT_TRUE(got.found);
            const double scale = std::max(1.0, best);
            ASSERT_NEAR(got.distance, best, 1e-6 * scale) << "point " << q;
            ASSERT_NEAR(distanceTo(got.primitive, glm::dvec3(p)), best, 1e-6 * scale)
                << "point " << q << ": triangle " << got.primitive << " is not a nearest one";
            ASSERT_NEAR(glm::length(glm::dvec3(got.point) - glm::dvec3(p)), best, 1e-5 * scale);
        }
    }
}

} // namespace
