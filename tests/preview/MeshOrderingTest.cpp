/*
 * Checks that line meshes, and groups of them, sort by how far their start point lies from a
 * reference point, measured in the frame of the scene's axis node. The fixture places that node
 * and hangs meshes under it at known distances, so the tests can sort with the comparators and
 * compare with an order worked out by hand. A group is ranked by its first mesh, a mesh or group
 * without a start point makes the comparison throw, and a scene without a node is measured in its
 * own frame.
 */
#include "LineMeshes.h"

#include <preview/internal/MeshOrdering.h>
#include <toolpath/fitting/PathGenParams.h>

#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace {

using preview::MeshGroup;
using preview::test::makeLineMesh;

// Line meshes under a coordinate node placed at (100, 50): start points are measured in the
// node's frame, not the scene's.
class MeshOrdering : public testing::Test
{
protected:
    void SetUp() override
    {
        scene.addAxisNode(glm::vec3(100.0f, 50.0f, 0.0f), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1),
                          std::string());
        // A fatal failure in SetUp keeps the test body from running, so no test measures against a
        // node that was not made.
        ASSERT_NE(scene.currentAxisNode(), nullptr);
    }

    // A line mesh under the node whose start point lies distance away from the node origin
    // along x.
    Mesh *meshAt(float distance)
    {
        std::unique_ptr<Mesh> mesh =
            makeLineMesh({{distance, 0.0f}, {distance + 1.0f, 0.0f}, {distance, 1.0f}});
        // Taken before release(), after which the unique_ptr holds null and could no longer give
        // the pointer to compare and return.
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
    std::sort(meshes.begin(), meshes.end(), preview::MeshDistanceOrder(scene, {0, 0}, false));
    EXPECT_EQ(meshes, byDistance);
    std::sort(meshes.begin(), meshes.end(), preview::MeshDistanceOrder(scene, {0, 0}, true));
    EXPECT_EQ(meshes, (std::vector<Mesh *>{byDistance[2], byDistance[1], byDistance[0]}));
    // From a reference beyond them the order turns round.
    std::sort(meshes.begin(), meshes.end(), preview::MeshDistanceOrder(scene, {6, 0}, false));
    // From x 6 the meshes at 5, 3 and 1 lie 1, 3 and 5 away.
    EXPECT_EQ(meshes, (std::vector<Mesh *>{byDistance[2], byDistance[1], byDistance[0]}));
}

TEST_F(MeshOrdering, StartPointIsTakenInTheNodeFrame)
{
    // A top-level mesh at scene x 101 starts 1 from the node origin.
    std::unique_ptr<Mesh> outside = makeLineMesh({{101, 50}, {102, 50}, {101, 51}});
    outside->updateMatrixWorld();
    const preview::MeshStartFrame frame(scene);
    const glm::vec3 start = frame.startPoint(*outside);
    EXPECT_FLOAT_EQ(start.x, 1.0f);
    EXPECT_FLOAT_EQ(start.y, 0.0f);
    Mesh *far = meshAt(4);
    EXPECT_TRUE(preview::MeshDistanceOrder(scene, {0, 0}, false)(outside.get(), far));
}

TEST_F(MeshOrdering, SortsGroupsByTheirFirstMesh)
{
    // The second meshes, at 0 and 9, would change the order if they counted: by its nearest mesh
    // the first group would lead with 0, but by first meshes the keys are 5, 1 and 3.
    std::vector<MeshGroup> groups{{meshAt(5), meshAt(0)}, {meshAt(1), meshAt(9)}, {meshAt(3)}};
    const MeshGroup nearest = groups[1];
    const MeshGroup farthest = groups[0];
    std::sort(groups.begin(), groups.end(), preview::MeshGroupDistanceOrder(scene, {0, 0}, false));
    EXPECT_EQ(groups.front(), nearest);
    EXPECT_EQ(groups.back(), farthest);
    std::sort(groups.begin(), groups.end(), preview::MeshGroupDistanceOrder(scene, {0, 0}, true));
    EXPECT_EQ(groups.front(), farthest);

    // From the path request's start position.
    toolpath::PathGenParams params;
    // From 5.5 the first meshes at 5, 3 and 1 are 0.5, 2.5 and 4.5 away, which reverses the order
    // seen from the origin.
    params.startX = 5.5f;
    params.startY = 0.0f;
    std::sort(groups.begin(), groups.end(), preview::MeshGroupDistanceOrder(scene, params));
    EXPECT_EQ(groups.front(), farthest);
    EXPECT_EQ(groups.back(), nearest);
}

TEST_F(MeshOrdering, MeshesWithoutAStartPointAreRejected)
{
    Mesh *good = meshAt(1);
    Mesh empty(std::string("empty"));
    const preview::MeshDistanceOrder order(scene, {0, 0}, false);
    EXPECT_THROW(order(good, &empty), std::out_of_range);
    const preview::MeshGroupDistanceOrder groupOrder(scene, {0, 0}, false);
    EXPECT_THROW(groupOrder(MeshGroup{good}, MeshGroup{}), std::out_of_range);
}

TEST(MeshOrderingWithoutNode, UsesTheSceneFrame)
{
    Scene scene;
    std::unique_ptr<Mesh> mesh = makeLineMesh({{3, 4}, {5, 4}, {3, 6}});
    mesh->updateMatrixWorld();
    const glm::vec3 start = preview::MeshStartFrame(scene).startPoint(*mesh);
    EXPECT_FLOAT_EQ(start.x, 3.0f);
    EXPECT_FLOAT_EQ(start.y, 4.0f);
}

} // namespace
