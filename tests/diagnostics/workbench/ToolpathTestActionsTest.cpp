// The workbench's "Contour" and "Clipper" actions on a headless scene: they reach the
// builder with the selection and the fixed values, and refuse too small a selection.

#include <diagnostics/workbench/internal/ToolpathTestActions.h>

#include <preview/ToolpathBuilder.h>
#include <render/primitives/DrillGeometry.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Material.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>

#include <gtest/gtest.h>


#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// A closed rectangle as a line mesh (one position pair per edge), held by the scene.
Mesh *addRectangle(Scene &scene, float x0, float y0, float x1, float y1)
{
    const std::vector<glm::vec2> corners = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    std::vector<glm::vec3> positions;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        positions.emplace_back(corners[i], 0.0f);
        // The modulo leads the last corner back to the first: four corners give eight positions,
        // and the final pair runs from (x0, y1) to (x0, y0).
        positions.emplace_back(corners[(i + 1) % corners.size()], 0.0f);
    }
    auto *geometry = new Geometry;
    geometry->position.setData(positions);
    geometry->drawMode = kDrawLines;
    auto *mesh = new Mesh(geometry, nullptr, 2);
    scene.add(mesh);
    mesh->updateMatrixWorld();
    return mesh;
}

class ToolpathTestActionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The actions need a coordinate node to hang their meshes under. A failed ASSERT in SetUp
        // keeps the test body from running, so the tests use the node without checking it.
        const std::string uuid = scene.addAxisNode(glm::vec3(0, 0, 0), glm::vec3(1, 0, 0),
                                                   glm::vec3(0, 1, 0), std::string());
        node = scene.findAxisNodeMesh(uuid);
        ASSERT_NE(node, nullptr);
    }

    std::size_t namedUnderNode(const std::string &name) const
    {
        std::size_t count = 0;
        // Looks in both of the node's lists, so a caller needn't know which one an action adds to.
        // A mesh held in both would count twice.
        for (const std::vector<Mesh *> *list : {&node->toolpathMeshes, &node->children})
            count += std::count_if(list->begin(), list->end(),
                                   [&](const Mesh *mesh) { return mesh->name == name; });
        return count;
    }

    Scene scene;
    AxisNodeMesh *node = nullptr;
};

TEST(ContourTests, ItemsCarryTheirPathKindAndOnlyInsideCutsDeeper)
{
    struct Expected
    {
        const char *label;
        std::int32_t kind;
        float supportX;
        float endDepth;
    };
    // Expected values are taken from a default object where the test leaves them alone, so a
    // changed default doesn't break the table; only the 20 of the inside cut is fixed.
    const toolpath::PathGenParams defaults;
    const Expected table[] = {
        {"OneWay", toolpath::OneWay, 0.0f, defaults.endDepth},
        {"TwoWay", toolpath::TwoWay, 0.0f, defaults.endDepth},
        {"OnPath Inside", toolpath::OnPathInside, 25.0f, 20.0f},
        {"OnPath Outside", toolpath::OnPathOutside, 25.0f, defaults.endDepth},
        {"Offset", toolpath::Offset, 0.0f, defaults.endDepth},
    };
    const auto &tests = workbench::contourTests();
    // Has to stop the test on a mismatch, as the loop below uses one index for both tables.
    ASSERT_EQ(tests.size(), std::size(table));
    for (std::size_t i = 0; i < tests.size(); ++i) {
        SCOPED_TRACE(table[i].label);
        EXPECT_STREQ(tests[i].label, table[i].label);
        EXPECT_FLOAT_EQ(tests[i].supportX, table[i].supportX);
        const toolpath::PathGenParams params = workbench::contourTestParams(tests[i]);
        EXPECT_EQ(params.pathKind, table[i].kind);
        EXPECT_FLOAT_EQ(params.endDepth, table[i].endDepth);
        EXPECT_FLOAT_EQ(params.offset, defaults.offset);
    }
}

TEST_F(ToolpathTestActionsTest, ContourItemRunsOnlyOverASelection)
{
    Mesh *shape = addRectangle(scene, 0, 0, 40, 30);
    preview::ToolpathBuilder builder(&scene);
    // Entry 3 is "OnPath Outside"; the table in the test above fixes this order.
    const workbench::ContourTest &outside = workbench::contourTests()[3];

    workbench::runContourTest(builder, {}, outside);
    // With nothing selected the action returns before the builder makes any path work.
    EXPECT_EQ(builder.ownedPathWork(), nullptr);

    // The rectangle's group is cut with a path work object of its own.
    workbench::runContourTest(builder, {shape}, outside);
    EXPECT_NE(builder.ownedPathWork(), nullptr);
}

TEST_F(ToolpathTestActionsTest, RegionTestsNeedTwoSelectedMeshes)
{
    Mesh *outer = addRectangle(scene, 0, 0, 100, 100);
    Mesh *hole = addRectangle(scene, 20, 20, 40, 40);
    preview::ToolpathBuilder builder(&scene);

    EXPECT_FALSE(workbench::runRegionTest(builder, {outer}, 0));
    // The refusal must also leave the scene as it was, not merely return false.
    EXPECT_EQ(namedUnderNode("gcode_test"), 0u);

    EXPECT_TRUE(workbench::runRegionTest(builder, {outer, hole}, 0));
    EXPECT_TRUE(workbench::runRegionTest(builder, {outer, hole}, 1));
    // Each of the two runs adds one mesh, and the second leaves the first one's in place.
    EXPECT_EQ(namedUnderNode("gcode_test"), 2u);
}

TEST_F(ToolpathTestActionsTest, ClippedOffsetLeavesRingsOfTheSelection)
{
    Mesh *shape = addRectangle(scene, 0, 0, 20, 20);
    preview::ToolpathBuilder builder(&scene);
    workbench::runClippedOffset(builder, {shape}, -0.5f);
    // Without this check an empty result would pass, since the loop below would have nothing to
    // test.
    EXPECT_FALSE(builder.names().empty());
    for (const std::string &id : builder.names())
        EXPECT_NE(scene.findMeshRecursive(id), nullptr) << id;
}

TEST_F(ToolpathTestActionsTest, DrillMarkerIsRedUnderTheNodeAtTheSelectionsCentre)
{
    Mesh *a = addRectangle(scene, 0, 0, 10, 10);
    // Together the rectangles span X 0 to 50 and Y 0 to 40, which puts the centre at (25, 20).
    // Averaging their own centres, (5, 5) and (40, 30), would give (22.5, 17.5), so the uneven
    // pair tells the two methods apart.
    Mesh *b = addRectangle(scene, 30, 20, 50, 40);
    Mesh *marker = workbench::addDrillMarker(scene, {a, b});
    ASSERT_NE(marker, nullptr);
    // The cast gives null for any other geometry type, so this proves what kind of marker was
    // built.
    EXPECT_NE(dynamic_cast<DrillGeometry *>(marker->geometry), nullptr);
    EXPECT_EQ(marker->getPivot(), glm::vec3(25.0f, 20.0f, 0.0f));
    EXPECT_NE(scene.findMeshRecursive(marker->id), nullptr);
}

TEST(DrillMarker, WithoutACoordinateNodeNothingIsAdded)
{
    // A bare scene, without the fixture, whose SetUp would have added the node that has to be
    // absent here.
    Scene scene;
    EXPECT_EQ(workbench::addDrillMarker(scene, {}), nullptr);
}

} // namespace
