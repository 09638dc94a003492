// The tri-dexel panel's scene side on a headless scene: the cutter is rebuilt only when its
// shape changes, hidden (not removed) without a tool, posed from the status; the stock
// snapshot replaces the old stock mesh.

#include <diagnostics/workbench/internal/TriDexelPanel.h>

#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <vector>

namespace {

using tridexel::TriDexelStatus;

// The tool number is fixed at 1, so between two of these statuses only diameter, length, ball and
// move can differ. Position and rotation keep their defaults.
TriDexelStatus toolStatus(float diameter, float length, bool ball, std::uint64_t move = 0)
{
    TriDexelStatus status;
    status.cutterVisible = true;
    status.cutterToolNumber = 1;
    status.cutterDiameter = diameter;
    status.cutterFluteLength = length;
    status.cutterIsBall = ball;
    status.currentMove = move;
    return status;
}

std::pair<float, float> zRange(const Mesh &mesh)
{
    const auto &p = mesh.geometry->position.values;
    // Compares by Z alone. The mesh must have at least one position, as both results are
    // dereferenced.
    const auto [lo, hi] = std::minmax_element(p.begin(), p.end(), [](const glm::vec3 &a, const glm::vec3 &b) {
        return a.z < b.z;
    });
    return {lo->z, hi->z};
}

float maxRadius(const Mesh &mesh)
{
    // Measured from the Z axis, so it is the cutter's radius only while the mesh stands centred on
    // that axis.
    float r = 0.0f;
    for (const glm::vec3 &p : mesh.geometry->position.values)
        r = std::max(r, std::hypot(p.x, p.y));
    return r;
}

TEST(TriDexelCutterMesh, StandsOnItsTipAlongZ)
{
    struct Case
    {
        float diameter, length;
        bool ball;
        float top, radius;
    };
    // In the short ball case the expected top is 6, the ball's full diameter, and not the length
    // of 1. In the last case a tool of no size still gets 0.01 for both radius and height, so the
    // mesh never collapses to a point.
    const Case cases[] = {
        {6.0f, 20.0f, false, 20.0f, 3.0f},
        {6.0f, 20.0f, true, 20.0f, 3.0f},
        // Shorter than the ball's radius: the shank keeps 0.01 above the ball's centre.
        {6.0f, 1.0f, true, 6.0f, 3.0f},
        {0.0f, 0.0f, false, 0.01f, 0.01f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.diameter << " " << c.length << " " << c.ball);
        // No scene is involved here, so the test owns the mesh it gets and has to free it.
        std::unique_ptr<Mesh> mesh(workbench::buildTriDexelPanelCutterMesh(toolStatus(c.diameter, c.length, c.ball)));
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->name, "TriDexel G-code cutter");
        const auto [low, high] = zRange(*mesh);
        EXPECT_NEAR(low, 0.0f, 1e-4f);
        EXPECT_NEAR(high, c.top, 1e-4f);
        EXPECT_NEAR(maxRadius(*mesh), c.radius, 1e-3f);
        const std::size_t vertices = mesh->geometry->position.values.size();
        // An index at or past the vertex count would make drawing read beyond the position data.
        for (std::uint32_t index : mesh->geometry->indices.values)
            ASSERT_LT(index, vertices);
    }
}

TEST(TriDexelCutterRefresh, FollowsMovesShapesAndTheToolsDisappearance)
{
    workbench::TriDexelPanelState state;
    // No tool and no cutter mesh: there is nothing to draw and nothing to hide.
    EXPECT_FALSE(workbench::takeCutterRefresh(state, TriDexelStatus()));

    EXPECT_TRUE(workbench::takeCutterRefresh(state, toolStatus(6, 20, false, 3)));
    EXPECT_EQ(state.lastCutterMove, 3);
    // No mesh is built in this test, so the shape that was last built is filled in by hand: tool
    // 1, 6 across, 20 long, flat. The next calls are compared with it.
    state.cutterShape = {1, 6.0f, 20.0f, false};
    EXPECT_FALSE(workbench::takeCutterRefresh(state, toolStatus(6, 20, false, 3)));
    // A diameter off by about 0.000001 counts as the same shape, so rounding noise doesn't cause a
    // rebuild.
    EXPECT_FALSE(workbench::takeCutterRefresh(state, toolStatus(6.000001f, 20, false, 3)));
    EXPECT_TRUE(workbench::takeCutterRefresh(state, toolStatus(6, 20, true, 3)));
    EXPECT_TRUE(workbench::takeCutterRefresh(state, toolStatus(6, 20, false, 4)));

    // Once a cutter mesh exists, losing the tool does need a refresh, to hide it. The stored move
    // goes to -1, which no real move number equals, so a returning tool counts as changed whatever
    // move it returns on.
    state.cutterMeshId = "cutter";
    EXPECT_TRUE(workbench::takeCutterRefresh(state, TriDexelStatus()));
    EXPECT_EQ(state.lastCutterMove, -1);
}

TEST(TriDexelCutterMesh, HiddenWithoutAToolAndReposedWithoutRebuild)
{
    Scene scene;
    workbench::TriDexelPanelState state;
    TriDexelStatus status = toolStatus(4, 10, false);
    status.cutterPosition = {1.0f, 2.0f, 3.0f};
    status.cutterRotation = {0.0f, 0.0f, 0.0f, 0.0f};
    workbench::updateTriDexelCutterMesh(scene, state, status);
    Mesh *cutter = scene.findMeshRecursive(state.cutterMeshId);
    ASSERT_NE(cutter, nullptr);
    EXPECT_TRUE(cutter->isVisible());
    // A zero quaternion stands the cutter upright.
    EXPECT_EQ(cutter->worldMatrix, glm::translate(glm::mat4(1.0f), glm::vec3(1, 2, 3)));

    // Kept to show that hiding and moving leave the mesh in place: the id and the pointer must
    // both survive the next two updates.
    const std::string id = state.cutterMeshId;
    workbench::updateTriDexelCutterMesh(scene, state, TriDexelStatus());
    ASSERT_EQ(scene.findMeshRecursive(id), cutter);
    EXPECT_FALSE(cutter->isVisible());

    status.cutterPosition = {5.0f, 0.0f, 0.0f};
    workbench::updateTriDexelCutterMesh(scene, state, status);
    EXPECT_EQ(state.cutterMeshId, id);
    EXPECT_TRUE(cutter->isVisible());
    EXPECT_EQ(glm::vec3(cutter->worldMatrix[3]), glm::vec3(5, 0, 0));

    // The diameter goes from 4 to 8, which is a new shape: the old mesh leaves the scene and
    // another id is stored. From here on only ids are looked up, since the old pointer may no
    // longer be valid.
    workbench::updateTriDexelCutterMesh(scene, state, toolStatus(8, 10, false));
    EXPECT_NE(state.cutterMeshId, id);
    EXPECT_EQ(scene.findMeshRecursive(id), nullptr);
    ASSERT_NE(scene.findMeshRecursive(state.cutterMeshId), nullptr);
}

TEST(TriDexelStockMesh, SnapshotReplacesTheOldStockAndEmptyOnlyRemoves)
{
    Scene scene;
    workbench::TriDexelPanelState state;
    state.stockTransform = glm::translate(glm::mat4(1.0f), glm::vec3(10, 0, 0));
    tridexel::TriDexelMesh snapshot;
    // Six numbers per vertex, position and then normal. The normals are 2 long on purpose, as the
    // display mesh has to bring them to length 1.
    snapshot.vertices = {{0, 0, 0, 0, 0, 2}, {1, 0, 0, 0, 0, 2}, {0, 1, 0, 0, 0, 2}};
    snapshot.indices = {0, 1, 2};
    workbench::buildTriDexelStockDisplayMesh(scene, state, snapshot);
    Mesh *stock = scene.findMeshRecursive(state.stockMeshId);
    ASSERT_NE(stock, nullptr);
    EXPECT_EQ(stock->name, "TriDexel milling stock");
    const auto &positions = stock->geometry->position.values;
    // The vertex at X 1 shifted by 10 must appear as 11 in the positions themselves, so the stock
    // transform is worked into the vertices.
    EXPECT_NE(std::find(positions.begin(), positions.end(), glm::vec3(11, 0, 0)), positions.end());
    for (const glm::vec3 &n : stock->geometry->normal.values)
        EXPECT_NEAR(glm::length(n), 1.0f, 1e-5f);

    const std::string first = state.stockMeshId;
    // Even an unchanged snapshot is built anew: the first mesh goes and another takes its place.
    workbench::buildTriDexelStockDisplayMesh(scene, state, snapshot);
    EXPECT_EQ(scene.findMeshRecursive(first), nullptr);
    ASSERT_NE(scene.findMeshRecursive(state.stockMeshId), nullptr);

    const std::string second = state.stockMeshId;
    // The vertices stay, so a snapshot without indices is enough to count as empty. The old stock
    // is still removed, and the cleared id shows that nothing replaced it.
    snapshot.indices.clear();
    workbench::buildTriDexelStockDisplayMesh(scene, state, snapshot);
    EXPECT_EQ(scene.findMeshRecursive(second), nullptr);
    EXPECT_TRUE(state.stockMeshId.empty());
}

} // namespace
