#include "LineMeshes.h"

#include <preview/MeshOrdering.h>
#include <toolpath/fitting/PathGenParams.h>

#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>
#include <stdexcept>

namespace {

using toolpath::MeshGroup;
using toolpath::test::makeLineMesh;

// Line meshes under a coordinate node placed at (100, 50): start points are measured in the
// node's frame, not the scene's.
class MeshOrdering : public testing::Test
{
protected:
    void SetUp() override
    {
        scene.addAxisNode(glm::vec3(100.0f, 50.0f, 0.0f), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1),
                          std::string());
        ASSERT_NE(scene.currentAxisNode(), nullptr);
    }

    // A line mesh under the node whose start point lies distance away from the node origin
    // along x.
    Mesh *meshAt(float distance)
    {
        std::unique_ptr<Mesh> mesh =
            makeLineMesh({{distance, 0.0f}, {distance + 1.0f, 0.0f}, {distance, 1.0f}});
        Mesh *raw = mesh.get();
        EXPECT_EQ(scene.attachToAxisNode(mesh.release()), raw);
        return raw;
    }

    Scene scene;
};

TEST_F(MeshOrdering, SortsLineMeshesByStartPointDistance)
{
    std::vector<Mesh *> meshes{meshAt(5), meshAt(1), meshAt(3)};
    const std::vector<Mesh *> byDistance{meshes[1], meshes[2], meshes[0]};
    std::sort(meshes.begin(), meshes.end(), toolpath::MeshDistanceOrder(scene, {0, 0}, false));
    EXPECT_EQ(meshes, byDistance);
    std::sort(meshes.begin(), meshes.end(), toolpath::MeshDistanceOrder(scene, {0, 0}, true));
    EXPECT_EQ(meshes, (std::vector<Mesh *>{byDistance[2], byDistance[1], byDistance[0]}));
    // From a reference beyond them the order turns round.
    std::sort(meshes.begin(), meshes.end(), toolpath::MeshDistanceOrder(scene, {6, 0}, false));
    EXPECT_EQ(meshes, (std::vector<Mesh *>{byDistance[2], byDistance[1], byDistance[0]}));
}

TEST_F(MeshOrdering, StartPointIsTakenInTheNodeFrame)
{
    // A top-level mesh at scene x 101 starts 1 from the node origin.
    std::unique_ptr<Mesh> outside = makeLineMesh({{101, 50}, {102, 50}, {101, 51}});
    outside->updateMatrixWorld();
    const toolpath::MeshStartFrame frame(scene);
    const glm::vec3 start = frame.startPoint(*outside);
    EXPECT_FLOAT_EQ(start.x, 1.0f);
    EXPECT_FLOAT_EQ(start.y, 0.0f);
    Mesh *far = meshAt(4);
    EXPECT_TRUE(toolpath::MeshDistanceOrder(scene, {0, 0}, false)(outside.get(), far));
}

TEST_F(MeshOrdering, SortsGroupsByTheirFirstMesh)
{
    std::vector<MeshGroup> groups{{meshAt(5), meshAt(0)}, {meshAt(1), meshAt(9)}, {meshAt(3)}};
    const MeshGroup nearest = groups[1];
    const MeshGroup farthest = groups[0];
    std::sort(groups.begin(), groups.end(), toolpath::MeshGroupDistanceOrder(scene, {0, 0}, false));
    EXPECT_EQ(groups.front(), nearest);
    EXPECT_EQ(groups.back(), farthest);
    std::sort(groups.begin(), groups.end(), toolpath::MeshGroupDistanceOrder(scene, {0, 0}, true));
    EXPECT_EQ(groups.front(), farthest);

    // From the path request's start position.
    toolpath::PathGenParams params;
    params.startX = 5.5f;
    params.startY = 0.0f;
    std::sort(groups.begin(), groups.end(), toolpath::MeshGroupDistanceOrder(scene, params));
    EXPECT_EQ(groups.front(), farthest);
    EXPECT_EQ(groups.back(), nearest);
}

TEST_F(MeshOrdering, MeshesWithoutAStartPointAreRejected)
{
    Mesh *good = meshAt(1);
    Mesh empty(std::string("empty"));
    const toolpath::MeshDistanceOrder order(scene, {0, 0}, false);
    EXPECT_THROW(order(good, &empty), std::out_of_range);
    const toolpath::MeshGroupDistanceOrder groupOrder(scene, {0, 0}, false);
    EXPECT_THROW(groupOrder(MeshGroup{good}, MeshGroup{}), std::out_of_range);
}

TEST(MeshOrderingWithoutNode, UsesTheSceneFrame)
{
    Scene scene;
    std::unique_ptr<Mesh> mesh = makeLineMesh({{3, 4}, {5, 4}, {3, 6}});
    mesh->updateMatrixWorld();
    const glm::vec3 start = toolpath::MeshStartFrame(scene).startPoint(*mesh);
    EXPECT_FLOAT_EQ(start.x, 3.0f);
    EXPECT_FLOAT_EQ(start.y, 4.0f);
}

// ---- ordering by the request's path order ----

// An open polyline mesh through the points (kind 2), one position pair per segment: its
// first position is points.front(), its last points.back().
std::unique_ptr<Mesh> makeOpenLineMesh(const std::vector<glm::vec2> &points)
{
    std::vector<glm::vec3> positions;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        positions.emplace_back(points[i], 0.0f);
        positions.emplace_back(points[i + 1], 0.0f);
    }
    auto *geometry = new Geometry;
    geometry->position.setData(positions);
    geometry->drawMode = kDrawLines;
    return std::make_unique<Mesh>(geometry, nullptr, 2);
}

class PathOrder : public MeshOrdering
{
protected:
    // An open mesh under the node from start to end (node frame).
    Mesh *openMesh(const glm::vec2 &start, const glm::vec2 &end)
    {
        std::unique_ptr<Mesh> mesh = makeOpenLineMesh({start, (start + end) * 0.5f, end});
        Mesh *raw = mesh.get();
        EXPECT_EQ(scene.attachToAxisNode(mesh.release()), raw);
        return raw;
    }

    static toolpath::PathGenParams request(int pathOrder, float startX = 0, float startY = 0)
    {
        toolpath::PathGenParams params;
        params.pathOrder = pathOrder;
        params.startX = startX;
        params.startY = startY;
        return params;
    }
};

TEST_F(PathOrder, OrdersMeshesByEachPathOrder)
{
    // Start points (node frame): a (1, 0), b (3, 0), c (0, 2.5). Seen from the origin c comes
    // before b, but from a, b is nearer: the walk goes a, b, c. a ends at (0, 3), next to c,
    // so a walk going on from each mesh's last point goes a, c, b. The selection's centre
    // (node frame (2.1, 0.2) once the node's placement is taken off) has b nearest and c
    // farthest.
    Mesh *a = openMesh({1, 0}, {0, 3});
    Mesh *b = openMesh({3, 0}, {3, 1});
    Mesh *c = openMesh({0, 2.5f}, {0.5f, 2.5f});
    std::unique_ptr<Mesh> anchor = makeOpenLineMesh({{101.2f, 49.4f}, {103.0f, 51.0f}});
    anchor->updateMatrixWorld();
    scene.selection = {anchor.get()};
    ASSERT_NEAR(scene.selectionBoundingBox().center().x, 102.1f, 1e-4f);

    struct Case
    {
        const char *name;
        int pathOrder;
        toolpath::ChainFrom chainFrom;
        std::vector<Mesh *> expected;
    };
    const std::vector<Case> cases = {
        {"walk from first points", 0, toolpath::ChainFrom::FirstPoint, {a, b, c}},
        {"walk from last points", 0, toolpath::ChainFrom::LastPoint, {a, c, b}},
        {"selection order", 1, toolpath::ChainFrom::FirstPoint, {c, a, b}},
        {"inside out", 2, toolpath::ChainFrom::FirstPoint, {b, a, c}},
        {"outside in", 3, toolpath::ChainFrom::FirstPoint, {c, a, b}},
        {"unknown order", 7, toolpath::ChainFrom::FirstPoint, {c, a, b}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<Mesh *> meshes{c, a, b};
        toolpath::orderMeshesByPathOrder(scene, meshes, request(k.pathOrder), k.chainFrom);
        EXPECT_EQ(meshes, k.expected);
    }

    // Two meshes: the start distance alone decides, from the request's start position.
    std::vector<Mesh *> two{a, b};
    toolpath::orderMeshesByPathOrder(scene, two, request(0, 4, 0),
                                     toolpath::ChainFrom::FirstPoint);
    EXPECT_EQ(two, (std::vector<Mesh *>{b, a}));
}

TEST_F(PathOrder, GroupsWalkFromTheirFirstMesh)
{
    // The second member of the first group lies right next to group z; only first meshes
    // count, so the walk goes on to the nearer first mesh of group y.
    Mesh *x = openMesh({1, 0}, {1, 1});
    Mesh *nearZ = openMesh({9, 0}, {9, 1});
    Mesh *y = openMesh({4, 0}, {4, 1});
    Mesh *z = openMesh({10, 0}, {10, 1});
    const MeshGroup gx{x, nearZ};
    const MeshGroup gy{y};
    const MeshGroup gz{z};
    std::vector<MeshGroup> groups{gz, gy, gx};
    toolpath::orderMeshGroupsByPathOrder(scene, groups, request(0));
    EXPECT_EQ(groups, (std::vector<MeshGroup>{gx, gy, gz}));

    std::vector<MeshGroup> withEmpty{gx, MeshGroup{}};
    EXPECT_THROW(toolpath::orderMeshGroupsByPathOrder(scene, withEmpty, request(2)),
                 std::out_of_range);
    Mesh empty(std::string("empty"));
    std::vector<Mesh *> withoutPoints{x, &empty};
    EXPECT_THROW(toolpath::orderMeshesByPathOrder(scene, withoutPoints, request(0),
                                                  toolpath::ChainFrom::LastPoint),
                 std::out_of_range);
    std::vector<MeshGroup> none;
    toolpath::orderMeshGroupsByPathOrder(scene, none, request(0));
    EXPECT_TRUE(none.empty());
}

TEST(PathOrderWalk, MatchesTheNearestNeighbourWalkOnManyMeshes)
{
    // The walk is looked up in a spatial index; it must give the same order as picking the
    // nearest remaining mesh by hand, including where points cluster and repeat.
    Scene scene;
    std::mt19937 random(38);
    std::uniform_real_distribution<float> coordinate(-200.0f, 200.0f);
    std::vector<std::unique_ptr<Mesh>> owned;
    std::vector<Mesh *> meshes;
    std::vector<glm::vec2> starts;
    for (int i = 0; i < 1500; ++i) {
        glm::vec2 p(coordinate(random), coordinate(random));
        if (i % 50 == 0)
            p = {5.0f, 5.0f}; // exact repeats
        if (i % 7 == 0)
            p = glm::vec2(std::round(p.x / 20.0f) * 20.0f, p.y); // columns of equal x
        owned.push_back(makeOpenLineMesh({p, p + glm::vec2(1.0f, 0.5f)}));
        owned.back()->updateMatrixWorld();
        meshes.push_back(owned.back().get());
        starts.push_back(p);
    }
    std::vector<Mesh *> expected;
    std::vector<bool> taken(meshes.size(), false);
    glm::vec2 from(3.0f, -7.0f);
    for (std::size_t step = 0; step < meshes.size(); ++step) {
        std::size_t best = meshes.size();
        float bestDistance = std::numeric_limits<float>::infinity();
        for (std::size_t i = 0; i < meshes.size(); ++i) {
            const float d = glm::length(starts[i] - from);
            if (!taken[i] && d < bestDistance) {
                best = i;
                bestDistance = d;
            }
        }
        taken[best] = true;
        expected.push_back(meshes[best]);
        from = starts[best] + glm::vec2(1.0f, 0.5f);
    }
    std::vector<Mesh *> ordered = meshes;
    toolpath::PathGenParams params;
    params.pathOrder = 0;
    params.startX = 3.0f;
    params.startY = -7.0f;
    toolpath::orderMeshesByPathOrder(scene, ordered, params, toolpath::ChainFrom::LastPoint);
    EXPECT_EQ(ordered, expected);
}

} // namespace
