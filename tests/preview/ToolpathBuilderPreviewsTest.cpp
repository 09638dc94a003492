/*
 * Runs a ToolpathBuilder against a real scene and inspects the line meshes it leaves there. The
 * fixture's axis node sits at x = 100, so inputs are placed in world coordinates while the
 * expected points are in the node's own, 100 lower in x. After a preview or build call, the result
 * is looked up by name in the node's toolpath list or by the returned id. Positions are read two
 * by two as drawn segments, so the checks compare summed lengths and look for single points
 * without depending on the vertex order. Builders without a scene are expected to produce nothing.
 */
#include "LineMeshes.h"

#include <preview/ToolpathBuilder.h>

#include <render/primitives/Geometry.h>
#include <render/primitives/Material.h>
#include <render/primitives/Mesh.h>
#include <render/primitives/MeshBasicMaterial.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <toolpath/ToolpathError.h>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

using namespace toolpath;

namespace preview {
namespace {

using test::addLineMesh;
using test::makeLineMesh;
using test::rectOutline;

// ---- the builder's previews ----

class BuilderPreviewsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Work frame shifted by 100 in x: previews must come out in the node's coordinates.
        const std::string uuid = scene.addAxisNode(glm::vec3(100, 0, 0), glm::vec3(0, 1, 0),
                                                   glm::vec3(0, 0, 1), std::string());
        node = scene.findAxisNodeMesh(uuid);
        // A fatal failure in SetUp keeps the test body from running, so the tests use node without
        // checking it again.
        ASSERT_NE(node, nullptr);
    }

    // Keeps the order of the node's list; the tests rely on it when they take made[1] as the later
    // preview.
    std::vector<Mesh *> previewsNamed(const std::string &name) const
    {
        std::vector<Mesh *> found;
        // Toolpath-kind meshes hang in the node's toolpath list.
        for (Mesh *child : node->toolpathMeshes)
            if (child->name == name)
                found.push_back(child);
        return found;
    }

    Scene scene;
    AxisNodeMesh *node = nullptr;
};

// The reference points into the mesh's geometry, so it is good only while that mesh and its
// positions last.
const std::vector<glm::vec3> &positionsOf(const Mesh &mesh)
{
    return mesh.geometry->position.values;
}

// The summed length of the position pairs: each pair is one drawn segment.
double pairLength(const std::vector<glm::vec3> &positions)
{
    double length = 0.0;
    // Steps by two, so the jump from one segment's end to the next one's start is not counted:
    // (0,0) (3,0) (3,5) (3,9) gives 3 + 4 = 7. An empty list gives 0 and an odd last point is
    // ignored.
    for (std::size_t i = 0; i + 1 < positions.size(); i += 2)
        length += glm::distance(glm::dvec3(positions[i]), glm::dvec3(positions[i + 1]));
    return length;
}

// Matches a vertex within 0.02 on each axis and ignores z. A point in the middle of a segment is
// not found, only its ends are.
bool hasPointAt(const std::vector<glm::vec3> &positions, float x, float y)
{
    return std::any_of(positions.begin(), positions.end(), [&](const glm::vec3 &p) {
        return std::abs(p.x - x) < 0.02f && std::abs(p.y - y) < 0.02f;
    });
}

TEST_F(BuilderPreviewsTest, TestPreviewShowsTheFrameOrTheOuterOutlineOnly)
{
    // World 100..200 is work 0..100 under the node.
    Mesh *outer = addLineMesh(scene, rectOutline(100, 0, 200, 100));
    // Work 20..40 on both axes, which adds a perimeter of 4 x 20 = 80 when the hole is drawn.
    Mesh *hole = addLineMesh(scene, rectOutline(120, 20, 140, 40));
    ToolpathBuilder builder(&scene);

    builder.testPreview({outer, hole}, 1);
    std::vector<Mesh *> made = previewsNamed("gcode_test");
    ASSERT_EQ(made.size(), 1u);
    const auto &frame = positionsOf(*made[0]);
    EXPECT_EQ(frame.size() % 2, 0u);
    EXPECT_NEAR(pairLength(frame), 400.0 + 80.0, 0.1);
    EXPECT_TRUE(hasPointAt(frame, 20, 20));
    EXPECT_TRUE(hasPointAt(frame, 0, 100));
    EXPECT_TRUE(
        std::all_of(frame.begin(), frame.end(), [](const glm::vec3 &p) { return p.z == 0; }));
    const auto &colours = made[0]->geometry->color.values;
    ASSERT_EQ(colours.size(), frame.size());
    EXPECT_EQ(colours.front(), glm::vec3(0, 1, 1));

    // The second call adds a mesh beside the first one, so the new preview is made[1]. With 0 only
    // the outer 4 x 100 remains.
    builder.testPreview({outer, hole}, 0);
    made = previewsNamed("gcode_test");
    ASSERT_EQ(made.size(), 2u);
    const auto &outerOnly = positionsOf(*made[1]);
    EXPECT_NEAR(pairLength(outerOnly), 400.0, 0.1);
    EXPECT_FALSE(hasPointAt(outerOnly, 20, 20));
}

TEST_F(BuilderPreviewsTest, TestPreviewOfNothingIsAnEmptyMeshAndNoSceneNothing)
{
    ToolpathBuilder builder(&scene);
    builder.testPreview({}, 0);
    const std::vector<Mesh *> made = previewsNamed("gcode_test");
    ASSERT_EQ(made.size(), 1u);
    EXPECT_TRUE(positionsOf(*made[0]).empty());

    ToolpathBuilder headless(nullptr);
    auto shape = makeLineMesh(rectOutline(0, 0, 10, 10));
    // The shape is a usable input, so the null scene alone is why nothing appears; the count stays
    // at the one mesh from the first builder.
    headless.testPreview({shape.get()}, 0);
    EXPECT_EQ(previewsNamed("gcode_test").size(), 1u);
}

TEST_F(BuilderPreviewsTest, ClipperPreviewRingsEachMeshOnItsOwn)
{
    Mesh *a = addLineMesh(scene, rectOutline(100, 0, 110, 10));
    Mesh *b = addLineMesh(scene, rectOutline(140, 0, 150, 10));
    ToolpathBuilder builder(&scene);
    // Plants a leftover name, so the empty names() after the call shows that the preview clears
    // the list.
    builder.setNames({"stale"});
    builder.setInputMeshes({a, b});
    PathGenParams params;
    params.pathKind = Offset;
    params.offset = -0.5;

    // The returned list is empty although two meshes were made; they can only be found through the
    // node.
    EXPECT_TRUE(builder.clipperTestPreview(params).empty());
    EXPECT_TRUE(builder.names().empty());
    const std::vector<Mesh *> made = previewsNamed("gcode_clipper");
    ASSERT_EQ(made.size(), 2u);
    for (std::size_t m = 0; m < 2; ++m) {
        SCOPED_TRACE(m);
        const auto &positions = positionsOf(*made[m]);
        ASSERT_FALSE(positions.empty());
        // World 100..110 and 140..150 are work 0..10 and 40..50, so the two squares start at 0 and
        // 40.
        const float x0 = m == 0 ? 0.0f : 40.0f;
        for (const glm::vec3 &p : positions) {
            EXPECT_GE(p.x, x0 + 0.49f);
            EXPECT_LE(p.x, x0 + 9.51f);
        }
        // The first ring 0.5 inside the square, closed: 4 x 9 long, whatever else follows.
        EXPECT_TRUE(hasPointAt(positions, x0 + 0.5f, 0.5f));
        EXPECT_GT(pairLength(positions), 36.0 - 0.1);
    }
    // The builder ends up holding one contour, that of the last mesh: its bounds start at 40,
    // where b lies, and not at 0.
    ASSERT_EQ(builder.contours().size(), 1u);
    EXPECT_NEAR(builder.bounds().min.x, 40.0, 1e-6);
}

TEST_F(BuilderPreviewsTest, ClipperPreviewStopsAtANullInput)
{
    Mesh *a = addLineMesh(scene, rectOutline(100, 0, 110, 10));
    ToolpathBuilder builder(&scene);
    // The third entry is valid again, so a count of one shows that the run ends at the null and
    // does not just skip it.
    builder.setInputMeshes({a, nullptr, a});
    PathGenParams params;
    params.offset = 0.1;
    EXPECT_TRUE(builder.clipperTestPreview(params).empty());
    EXPECT_EQ(previewsNamed("gcode_clipper").size(), 1u);
}

// Yellow closed rings of the outline with the filled mesh after them, under the node.
TEST_F(BuilderPreviewsTest, ClippedMeshRingsOneOutlineTwiceTheCountAndFillsThem)
{
    Mesh *a = addLineMesh(scene, rectOutline(100, 0, 120, 10));
    ToolpathBuilder builder(&scene);
    PathGenParams params;
    params.offset = -0.5f;

    testing::internal::CaptureStdout();
    const std::vector<std::string> ids = builder.buildClippedGCodeMesh({a}, params, 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_EQ(ids.size(), 2u);
    // The ids come in a fixed order, rings first and fill second, and names() holds the same list.
    EXPECT_EQ(builder.names(), ids);
    Mesh *rings = scene.findMeshRecursive(ids[0]);
    Mesh *filled = scene.findMeshRecursive(ids[1]);
    ASSERT_NE(rings, nullptr);
    ASSERT_NE(filled, nullptr);
    EXPECT_EQ(rings->name, "gcode_clipper");
    EXPECT_EQ(rings->kind, MeshKind::Toolpath);
    EXPECT_EQ(rings->parent, node);
    EXPECT_EQ(filled->name, "filled_region");
    EXPECT_FALSE(filled->children.empty());
    const auto &positions = positionsOf(*rings);
    for (const glm::vec3 &c : rings->geometry->color.values)
        ASSERT_EQ(c, glm::vec3(1, 1, 0));
    // Twice the count: rings 0.5, 1, 1.5 and 2 inside, each drawn closed.
    EXPECT_TRUE(hasPointAt(positions, 0.5f, 0.5f));
    EXPECT_TRUE(hasPointAt(positions, 2.0f, 2.0f));
    EXPECT_FALSE(hasPointAt(positions, 2.5f, 2.5f));
    // Ring k lies 0.5 x k inside the 20 x 10 outline and measures (20 - k) by (10 - k), which adds
    // up to 56 + 52 + 48 + 44 = 200.
    const double perimeters = 2 * (19 + 9) + 2 * (18 + 8) + 2 * (17 + 7) + 2 * (16 + 6);
    EXPECT_NEAR(pairLength(positions), perimeters, 0.1);
    for (const glm::vec3 &p : positions) {
        EXPECT_GE(p.x, 0.49f);
        EXPECT_LE(p.x, 19.51f);
    }
}

TEST_F(BuilderPreviewsTest, ClippedMeshOfHolesCountsOnceAndZeroOffsetOnlyFills)
{
    Mesh *outer = addLineMesh(scene, rectOutline(100, 0, 140, 40));
    Mesh *hole = addLineMesh(scene, rectOutline(110, 10, 130, 30));
    ToolpathBuilder builder(&scene);
    PathGenParams params;
    params.offset = -0.5f;
    std::vector<std::string> ids = builder.buildClippedGCodeMesh({outer, hole}, params, 1);
    ASSERT_EQ(ids.size(), 2u);
    const auto &positions = positionsOf(*scene.findMeshRecursive(ids[0]));
    // One level: the outer ring 0.5 in and the hole's 0.5 out, nothing a second step in.
    EXPECT_TRUE(hasPointAt(positions, 0.5f, 0.5f));
    // The hole's left side is at work x = 10, so its ring runs at 9.5. The search covers the whole
    // side from y = 10 to 30 and does not ask for a vertex at the corner (9.5, 9.5).
    EXPECT_TRUE(std::any_of(positions.begin(), positions.end(), [](const glm::vec3 &p) {
        return std::abs(p.x - 9.5f) < 0.02f && p.y > 9.99f && p.y < 30.01f;
    })) << "the hole's ring";
    EXPECT_FALSE(hasPointAt(positions, 1.0f, 1.0f));

    // A zero offset gives no rings: the message is printed and the fill's id is the only one
    // returned.
    params.offset = 0.0f;
    testing::internal::CaptureStdout();
    ids = builder.buildClippedGCodeMesh({outer}, params, 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "no polyline can be generated");
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(scene.findMeshRecursive(ids[0])->name, "filled_region");

    // With no input meshes the call returns nothing and prints nothing, unlike the zero offset
    // above.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(builder.buildClippedGCodeMesh({}, params, 2).empty());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ToolpathBuilder headless(nullptr);
    EXPECT_TRUE(headless.buildClippedGCodeMesh({outer}, params, 2).empty());
}

} // namespace
} // namespace preview
