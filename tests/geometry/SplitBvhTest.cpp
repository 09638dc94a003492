/*
 * Builds SplitBvh trees over generated meshes and checks their size, their statistics text, their
 * query answers against a brute-force oracle and their flattening into one node array. The
 * generators return triangles, which bvhoracle::boxesOf turns into the boxes that build takes; the
 * query test hands the triangles to the oracle directly. Settings such as maxSplitDepth and
 * sahBins are set on a tree before it is built. The tests share no state, but the order in which a
 * generator emits its triangles matters, because triangleIndices refers to them by position.
 */
#include <geometry/SplitBvh.h>

#include <support/BvhOracle.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <random>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using bvhoracle::Triangle;

namespace {

// The other two corners lie within 3 of the first on each axis, so no box is wider than 6. A seed
// repeats its mesh within one build, but the standard leaves the distribution's algorithm open, so
// tests should not expect particular coordinates.
std::vector<Triangle> randomSoup(int count, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> at(-50.0f, 50.0f);
    std::uniform_real_distribution<float> near(-3.0f, 3.0f);
    std::vector<Triangle> out;
    for (int i = 0; i < count; ++i) {
        const glm::vec3 a(at(rng), at(rng), at(rng));
        out.push_back({a, a + glm::vec3(near(rng), near(rng), near(rng)),
                       a + glm::vec3(near(rng), near(rng), near(rng))});
    }
    return out;
}

// A height field of two triangles per cell: a closed surface as the view
// sees it from above.
std::vector<Triangle> terrain(int cells)
{
    std::vector<Triangle> out;
    // Heights depend on the grid corner alone, so neighbouring cells compute identical shared
    // corners and the surface has no cracks.
    const auto height = [](int x, int y) { return std::sin(x * 0.3f) * std::cos(y * 0.2f) * 4.0f; };
    for (int y = 0; y < cells; ++y) {
        for (int x = 0; x < cells; ++x) {
            const glm::vec3 p00(x, y, height(x, y)), p10(x + 1, y, height(x + 1, y));
            const glm::vec3 p01(x, y + 1, height(x, y + 1));
            const glm::vec3 p11(x + 1, y + 1, height(x + 1, y + 1));
            out.push_back({p00, p10, p11});
            out.push_back({p00, p11, p01});
        }
    }
    return out;
}

// Small triangles on a grid with long thin ones lying diagonally across
// it: whichever side an object split files a long one on, it spans the whole
// grid, which a spatial split relieves.
constexpr std::uint32_t kSmallSlivers = 32 * 32;

std::vector<Triangle> slivers()
{
    std::vector<Triangle> out;
    // The small triangles must come first: the test on copies tells the two kinds apart by index,
    // 0 to 1023 small and 1024 to 1031 long. With legs of 0.5 on a unit grid, no two small boxes
    // touch.
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const float fx = static_cast<float>(x), fy = static_cast<float>(y);
            out.push_back({{fx, fy, 0}, {fx + 0.5f, fy, 0}, {fx, fy + 0.5f, 0.1f}});
        }
    }
    for (int k = 0; k < 8; ++k) {
        const float d = 0.5f * static_cast<float>(k);
        // For k = 2, d is 1 and the box spans x 1 to 32 and y 0 to 31.01, though the triangle
        // fills only a thin strip of it. Its z range of 0.05 to 0.06 lies inside the small ones' 0
        // to 0.1, so the boxes really overlap.
        out.push_back({{d, 0, 0.05f}, {32, 32 - d, 0.05f}, {32, 32 - d + 0.01f, 0.06f}});
    }
    return out;
}

// Every triangle at the same place: no split separates them.
std::vector<Triangle> stacked(int count)
{
    return std::vector<Triangle>(static_cast<std::size_t>(count),
                                 Triangle{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
}

std::string statistics(const SplitBvh &bvh)
{
    std::ostringstream out;
    bvh.printStatistics(out);
    return out.str();
}

} // namespace

TEST(SplitBvh, ThreeTrianglesMakeOneLeafInInputOrder)
{
    const std::vector<BvhBox> boxes = bvhoracle::boxesOf(randomSoup(3, 1));
    SplitBvh bvh;
    bvh.build(boxes.data(), 3);
    EXPECT_EQ(bvh.height(), 0u);
    EXPECT_EQ(bvh.nodeCount(), 1);
    EXPECT_EQ(bvh.triangleIndices, (std::vector<std::uint32_t>{0, 1, 2}));
    ASSERT_NE(bvh.root(), nullptr);
    EXPECT_EQ(bvh.root()->kind, 1u);
    // A full binary tree over 3 triangles has 2 * 3 - 1 = 5 nodes; this one has 1, hence 1 / 5 - 1
    // = -80%. The whole text is compared, so a changed default or wording fails here.
    EXPECT_EQ(statistics(bvh), "Class name: SplitBvh\n"
                               "SAH: enabled (forced)\n"
                               "SAH bins: 16\n"
                               "Max split depth: 48\n"
                               "Min node overlap: 1e-05\n"
                               "Number of triangles: 3\n"
                               "Number of triangle refs: 3\n"
                               "Ref duplication: 0%\n"
                               "Number of nodes: 1\n"
                               "Number of nodes in corresponding non-split BVH: 5\n"
                               "Node overhead: -80%\n"
                               "Tree height: 0\n");
}

TEST(SplitBvh, AnswersBoxAndRayQueriesLikeBruteForce)
{
    const struct
    {
        const char *name;
        std::vector<Triangle> triangles;
    } meshes[] = {
        {"soup", randomSoup(3000, 2)}, {"terrain", terrain(40)},   {"slivers", slivers()},
        {"stacked", stacked(50)},      {"four", randomSoup(4, 3)},
    };
    for (const auto &mesh : meshes) {
        // Depth 0 rules out spatial splits, so each triangle is referenced once; 48 is the default
        // that the statistics above print.
        for (const int depth : {0, 48}) {
            SCOPED_TRACE(std::string(mesh.name) + " split depth " + std::to_string(depth));
            SplitBvh bvh;
            bvh.maxSplitDepth = depth;
            // This call also builds the tree; the sizes read below depend on it.
            bvhoracle::expectQueriesMatchBruteForce(bvh, mesh.triangles, 200, 11);
            const auto n = static_cast<int>(mesh.triangles.size());
            if (depth == 0) {
                EXPECT_EQ(bvh.triangleIndices.size(), mesh.triangles.size());
                // Without copies there are at most n leaves, and a full binary tree with n leaves
                // has 2n - 1 nodes.
                EXPECT_LE(bvh.nodeCount(), 2 * n - 1);
                EXPECT_NE(statistics(bvh).find("Ref duplication: 0%\n"), std::string::npos);
            }
            // The budget bounds what splits add.
            EXPECT_LE(bvh.nodeCount(), static_cast<int>(1.3 * (2 * n - 1)) + 1);
            // For the mesh of four, 1.3 * 7 = 9.1 allows 9 references and, with the one added
            // above, 10 nodes.
            EXPECT_LE(bvh.triangleIndices.size(), static_cast<std::size_t>(1.3 * (2 * n - 1)));
        }
    }
}

TEST(SplitBvh, SplitsLongTrianglesThatOverlapTheirNeighbours)
{
    const std::vector<Triangle> triangles = slivers();
    const std::vector<BvhBox> boxes = bvhoracle::boxesOf(triangles);
    SplitBvh bvh;
    bvh.build(boxes.data(), static_cast<int>(boxes.size()));
    EXPECT_GT(bvh.triangleIndices.size(), triangles.size());
    std::multiset<std::uint32_t> counts(bvh.triangleIndices.begin(), bvh.triangleIndices.end());
    bool longOneDuplicated = false;
    for (std::uint32_t i = kSmallSlivers; i < triangles.size(); ++i)
        longOneDuplicated = longOneDuplicated || counts.count(i) > 1;
    EXPECT_TRUE(longOneDuplicated);
    // A small one never needs a copy.
    for (std::uint32_t i = 0; i < kSmallSlivers; ++i)
        ASSERT_EQ(counts.count(i), 1u) << i;
}

TEST(SplitBvh, RefusesWhatItCannotBuild)
{
    SplitBvh bvh;
    const std::vector<BvhBox> none;
    EXPECT_THROW(bvh.build(none.data(), 0), std::invalid_argument);
    std::vector<BvhBox> boxes = bvhoracle::boxesOf(randomSoup(8, 4));
    // One bad coordinate in a box that is neither first nor last, so the check has to look past
    // the ends.
    boxes[5].max.y = std::numeric_limits<float>::infinity();
    EXPECT_THROW(bvh.build(boxes.data(), 8), std::invalid_argument);
    boxes[5].max.y = std::numeric_limits<float>::quiet_NaN();
    EXPECT_THROW(bvh.build(boxes.data(), 8), std::invalid_argument);
    boxes = bvhoracle::boxesOf(randomSoup(8, 4));
    bvh.sahBins = 0;
    EXPECT_THROW(bvh.build(boxes.data(), 8), std::invalid_argument);
    // Too many triangles for the node counts is refused before memory is spent.
    bvh.sahBins = 16;
    // The count is 1073741823 but only 8 boxes exist, so the refusal must come before the boxes
    // are read. Here 2n - 1 still fits an int, while 1.3 times that, about 2.8e9, does not.
    EXPECT_THROW(bvh.build(boxes.data(), std::numeric_limits<int>::max() / 2),
                 std::invalid_argument);
}

TEST(SplitBvh, NodePoolKeepsHandedOutNodesInPlace)
{
    SplitBvh bvh;
    bvh.resetNodes(2);
    SplitBvhNode *a = bvh.allocateNode();
    SplitBvhNode *b = bvh.allocateNode();
    // Written before the pool has to grow: growth that moved the nodes would leave a and b
    // dangling and lose these values.
    a->count = 7;
    b->count = 8;
    SplitBvhNode *c = bvh.allocateNode(); // past the block: a new one
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, a);
    EXPECT_NE(c, b);
    EXPECT_EQ(a->count, 7u);
    EXPECT_EQ(b->count, 8u);
    EXPECT_EQ(bvh.nodeCount(), 3);
    EXPECT_EQ(bvh.root(), a);
}

TEST(SplitBvh, FlattensTwoLevelsIntoOneArray)
{
    const std::vector<BvhBox> boxesA = bvhoracle::boxesOf(randomSoup(40, 21));
    const std::vector<BvhBox> boxesB = bvhoracle::boxesOf(terrain(6));
    SplitBvh bottomA, bottomB, top;
    bottomA.build(boxesA.data(), static_cast<int>(boxesA.size()));
    bottomB.build(boxesB.data(), static_cast<int>(boxesB.size()));
    // Five instances: the two meshes placed apart.
    std::vector<BvhBox> instances;
    for (int i = 0; i < 5; ++i) {
        BvhBox b = i % 2 == 0 ? bottomA.bounds : bottomB.bounds;
        // Steps of 200 keep the instances apart: the soup reaches at most 53 either side of 0, and
        // the terrain runs from 0 to 6.
        b.min.x += 200.0f * i;
        b.max.x += 200.0f * i;
        instances.push_back(b);
    }
    top.build(instances.data(), 5);

    std::vector<FlatBvhNode> flat;
    const int root = flattenTwoLevel(top, {&bottomA, &bottomB}, instances.size(), flat);
    // Layout of flat: bottomA's nodes from 0, bottomB's behind them, then the top level from root,
    // which takes 10 slots for 5 instances whatever top.nodeCount() is.
    const int offsetB = bottomA.nodeCount();
    ASSERT_EQ(root, offsetB + bottomB.nodeCount());
    ASSERT_EQ(flat.size(), static_cast<std::size_t>(root + 10));

    // Walks from a root: every leaf entry once, children inside their parent.
    const auto entries = [&flat](int from) {
        std::vector<std::int32_t> out;
        std::vector<int> stack{from};
        while (!stack.empty()) {
            const FlatBvhNode &n = flat[static_cast<std::size_t>(stack.back())];
            stack.pop_back();
            // Marker 1 is a bottom leaf holding b entries from a on; marker 0 is an inner node
            // whose a and b are child positions in flat, already offset.
            if (n.marker == 1.0f) {
                for (int k = 0; k < n.b; ++k)
                    out.push_back(n.a + k);
                continue;
            }
            EXPECT_EQ(n.marker, 0.0f);
            for (const int child : {n.a, n.b}) {
                const FlatBvhNode &c = flat[static_cast<std::size_t>(child)];
                for (int axis = 0; axis < 3; ++axis) {
                    EXPECT_GE(c.box[axis], n.box[axis]);
                    EXPECT_LE(c.box[axis + 3], n.box[axis + 3]);
                }
                stack.push_back(child);
            }
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    // Entries count references, not triangles, since a split may list a triangle twice; B's begin
    // where A's end.
    std::vector<std::int32_t> expected(bottomA.triangleIndices.size());
    std::iota(expected.begin(), expected.end(), 0);
    EXPECT_EQ(entries(0), expected);
    expected.resize(bottomB.triangleIndices.size());
    std::iota(expected.begin(), expected.end(),
              static_cast<std::int32_t>(bottomA.triangleIndices.size()));
    EXPECT_EQ(entries(offsetB), expected);

    // Top leaves name their first instance by the complement in the marker.
    std::set<std::uint32_t> named;
    for (std::size_t i = static_cast<std::size_t>(root);
         i < static_cast<std::size_t>(root + top.nodeCount()); ++i) {
        const FlatBvhNode &n = flat[i];
        if (n.marker == 0.0f)
            continue;
        std::uint32_t bits = 0;
        // The bits of ~0 to ~4 read as a float are NaN, which differs from 0.0f and so passes the
        // check above; copying the bytes gets the integer back.
        std::memcpy(&bits, &n.marker, sizeof bits);
        EXPECT_EQ(n.a, 0);
        named.insert(~bits);
    }
    ASSERT_FALSE(named.empty());
    for (const std::uint32_t instance : named)
        EXPECT_LT(instance, 5u);
}
