/*
 * Checks a quadtree of level-of-detail patches: its shape, its range test and which patches it
 * selects for an eye. The expected selection is worked out by a separate recursion that uses the
 * distances alone and never touches the tree. Eyes are given in units of ten cells, while patch
 * origins and scales are in cells, so an eye is multiplied by ten before it is compared.
 */
#include <render/heightmap/LodNode.h>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <tuple>

using voxelpreview::Node;

namespace {

const std::vector<int> kRanges = {1, 3, 7, 15, 31, 63, 127};

TEST(LodNode, CentreDistanceDecidesTheRange)
{
    // In cells the eye is at (32, 32, 100), straight above the patch centre (32, 32, 0), so 100
    // away. Range 3 reaches 40 x 3 = 120 cells, range 1 only 40.
    Node node(64.0f, 1, 0, 0, 0, glm::vec3(0, 0, 1));
    const glm::vec3 eye(3.2f, 3.2f, 10.0f);
    EXPECT_TRUE(node.inRange(3.0f, eye));
    EXPECT_FALSE(node.inRange(1.0f, eye));
}

TEST(LodNode, SevenLevelTreeHas5461NodesAndOneCellLeaves)
{
    Node root(64.0f, 7, 0, 0, 0, glm::vec3(0, 0, 1));
    std::int64_t count = 0;
    std::function<void(const Node &)> walk = [&](const Node &n) {
        ++count;
        for (const auto &c : n.children)
            if (c)
                walk(*c);
    };
    walk(root);
    // Four children per node over seven levels: (4^7 - 1) / 3 = 5461.
    EXPECT_EQ(count, 5461);
    EXPECT_EQ(Node::nodeCount(7), 5461);
    const Node *last = &root;
    // The fourth child moves by half the scale on both axes: 32 + 16 + 8 + 4 + 2 + 1 = 63.
    while (last->children[3])
        last = last->children[3].get();
    EXPECT_EQ(last->scale, 1.0f);
    EXPECT_EQ(last->origin, glm::vec3(63, 63, 0));
    Node side(8.0f, 2, 0, 0, 0, glm::vec3(0, 1, 0));
    EXPECT_EQ(side.children[2]->origin, glm::vec3(0, 0, 4));
    Node under(8.0f, 2, 0, 0, 0, glm::vec3(0, 0, -1));
    EXPECT_EQ(under.children[2]->origin, glm::vec3(0, 4, 0));
    // With this normal the node gets no children, although three levels are asked for.
    Node odd(8.0f, 3, 0, 0, 0, glm::vec3(1, 0, 0));
    EXPECT_FALSE(odd.children[0]);
}

TEST(LodNode, FarEyeQueuesOnlyTheRoot)
{
    Node root(64.0f, 7, 0, 0, 0, glm::vec3(0, 0, 1));
    std::deque<Node *> queue;
    // The eye is 1e6 cells away, beyond the coarsest reach of 40 x 127 = 5080, yet select succeeds
    // and queues the root.
    EXPECT_TRUE(Node::select(&root, kRanges, 6, glm::vec3(1e5f, 0, 0), queue));
    ASSERT_EQ(queue.size(), 1u);
    EXPECT_EQ(queue.front(), &root);
}

// The patches a frame must draw, worked out from the distances alone: a patch at level k
// (0 finest) is opened when k > 0 and its plane centre is nearer than 40 x ranges[k - 1]
// cells; it is drawn when every ancestor is opened and it is not; it is drawn with the full
// patch when it is nearer than 40 x ranges[k] (else at its parent's range).
using Key = std::tuple<float, float, float>; // origin x, y, scale
struct Expected
{
    bool full;
    float range;
};

void bruteForce(float x, float y, float s, int k, const glm::vec3 &eyeCells, bool root,
                std::map<Key, Expected> &out, float parentRange)
{
    const float d = glm::distance(glm::vec3(x + s / 2, y + s / 2, 0.0f), eyeCells);
    // The k > 0 test has to come first, since level 0 would otherwise index before the start of
    // the ranges.
    const bool opened = k > 0 && d < 40.0f * kRanges[std::size_t(k - 1)];
    const bool near = d < 40.0f * kRanges[std::size_t(k)];
    if (!opened) {
        // A parent can be opened while a child's centre is still too far: a level 0 patch 41 cells
        // away misses 40 x 1 and takes its parent's range, 3.
        if (near)
            out[Key(x, y, s)] = {true, float(kRanges[std::size_t(k)])};
        else
            out[Key(x, y, s)] = {false, root ? float(kRanges[std::size_t(k)]) : parentRange};
        return;
    }
    const float h = s / 2;
    const float range = float(kRanges[std::size_t(k)]);
    bruteForce(x, y, h, k - 1, eyeCells, false, out, range);
    bruteForce(x + h, y, h, k - 1, eyeCells, false, out, range);
    bruteForce(x, y + h, h, k - 1, eyeCells, false, out, range);
    bruteForce(x + h, y + h, h, k - 1, eyeCells, false, out, range);
}

TEST(LodNode, SelectionMatchesTheDistanceRuleAndTilesTheRoot)
{
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> xy(-5.0f, 15.0f), z(0.0f, 20.0f);
    for (int trial = 0; trial < 60; ++trial) {
        Node root(64.0f, 7, 0, 0, 0, glm::vec3(0, 0, 1));
        const glm::vec3 eye(xy(rng), xy(rng), trial < 5 ? 0.05f * trial : z(rng));
        std::deque<Node *> queue;
        ASSERT_TRUE(Node::select(&root, kRanges, 6, eye, queue));
        std::map<Key, Expected> expected;
        bruteForce(0, 0, 64, 6, eye * 10.0f, true, expected, 0.0f);
        ASSERT_EQ(queue.size(), expected.size()) << "eye " << eye.x << "," << eye.y << "," << eye.z;
        double area = 0.0;
        std::set<Key> seen;
        for (const Node *n : queue) {
            const Key key(n->origin.x, n->origin.y, n->scale);
            // Equal counts, no duplicates and each key found below together prove that the two
            // selections are the same set.
            ASSERT_TRUE(seen.insert(key).second);
            auto it = expected.find(key);
            ASSERT_NE(it, expected.end()) << n->origin.x << "," << n->origin.y << " s " << n->scale;
            if (n != &root) {
                EXPECT_EQ(n->fullResolution, it->second.full);
            }
            EXPECT_EQ(n->range, it->second.range);
            area += double(n->scale) * n->scale;
        }
        EXPECT_EQ(area, 64.0 * 64.0);
    }
}

} // namespace
