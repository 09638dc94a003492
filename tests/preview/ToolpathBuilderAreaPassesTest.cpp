// The builder's side of the area slicer: slice regions as line meshes and one level of passes.

#include "LineMeshes.h"

#include <preview/ToolpathBuilder.h>

#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>
#include <toolpath/ToolpathError.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

using namespace toolpath;

namespace preview {
namespace {

using test::makeLineMeshes;
using test::rectOutline;

// The XY box of a line mesh's positions: x0, y0, x1, y1.
std::vector<float> xyBox(const Mesh &mesh)
{
    // Inverted to start with, so the first point sets all four sides. A mesh without points keeps
    // the infinities and fails the comparison in expectBox.
    std::vector<float> box{INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (const glm::vec3 &p : mesh.geometry->position.values) {
        box[0] = std::min(box[0], p.x);
        box[1] = std::min(box[1], p.y);
        box[2] = std::max(box[2], p.x);
        box[3] = std::max(box[3], p.y);
    }
    return box;
}

void expectBox(const Mesh &mesh, float x0, float y0, float x1, float y1)
{
    const std::vector<float> box = xyBox(mesh);
    EXPECT_NEAR(box[0], x0, 1e-3);
    EXPECT_NEAR(box[1], y0, 1e-3);
    EXPECT_NEAR(box[2], x1, 1e-3);
    EXPECT_NEAR(box[3], y1, 1e-3);
}

class ToolpathBuilderAreaPassesTest : public ::testing::Test
{
protected:
    // The numbers the tests work from: radius 1 plus allowance 0.5 keeps a pass 1.5 off the wall,
    // and a step down above 0 is needed for passes to be made.
    static PathGenParams clearingRequest()
    {
        PathGenParams p;
        p.pathKind = Offset;
        p.toolType = 1;
        p.toolRadius = 1.0f;
        p.stepOver = 50.0;
        p.stepDown = 1.0f;
        p.radialAllowance = 0.5f;
        return p;
    }

    Scene scene;
    ToolpathBuilder builder{&scene};
};

TEST_F(ToolpathBuilderAreaPassesTest, RegionMeshesWithoutOffsetAreTheContoursClosed)
{
    const auto set = makeLineMeshes({rectOutline(0, 0, 10, 10), rectOutline(4, 4, 6, 6)});
    const std::vector<std::unique_ptr<Mesh>> made =
        builder.buildSliceRegionMeshes(set.meshes, {}, clearingRequest(), false, false);
    // The meshes come in the order of the contours. They belong to the caller through unique_ptr
    // and hang under no parent.
    ASSERT_EQ(made.size(), 2u);
    expectBox(*made[0], 0, 0, 10, 10);
    expectBox(*made[1], 4, 4, 6, 6);
    for (const auto &mesh : made) {
        EXPECT_EQ(mesh->name, "tempmesh");
        EXPECT_EQ(mesh->kind, 2);
        EXPECT_TRUE(mesh->isClosedPolyline());
        EXPECT_EQ(mesh->parent, nullptr);
    }
}

TEST_F(ToolpathBuilderAreaPassesTest, OffsetRegionGrowsTheOuterContourWhateverItsPlace)
{
    // The island comes first: the outer is found by nesting, not by order.
    const auto set = makeLineMeshes({rectOutline(4, 4, 6, 6), rectOutline(0, 0, 10, 10)});
    struct Case
    {
        std::int32_t containment;
        float grow; // twice the allowance plus the reach, once for containment 2
    };
    // With allowance 0.5 and radius 1, containment 1 gives 2 * 0.5 + 2 * 1 = 3 and containment 2
    // gives 2 * 0.5 + 1 = 2. The 10 wide outer box then runs from -3 to 13 or from -2 to 12.
    for (const Case c : {Case{1, 3.0f}, Case{2, 2.0f}}) {
        SCOPED_TRACE(c.containment);
        PathGenParams p = clearingRequest();
        p.toolContainment = c.containment;
        const std::vector<std::unique_ptr<Mesh>> made =
            builder.buildSliceRegionMeshes(set.meshes, {}, p, true, false);
        ASSERT_EQ(made.size(), 2u);
        // The outer contour comes out first although it went in second, and the island keeps its
        // size.
        expectBox(*made[0], -c.grow, -c.grow, 10 + c.grow, 10 + c.grow);
        expectBox(*made[1], 4, 4, 6, 6);
    }
}

TEST_F(ToolpathBuilderAreaPassesTest, ObstacleCoveringTheRegionLeavesOnlyTheIslands)
{
    const auto set = makeLineMeshes({rectOutline(0, 0, 10, 10), rectOutline(4, 4, 6, 6)});
    // Closed by repeating its first point, and wide enough to cover the grown outer box from -3 to
    // 13, so nothing of that contour is left to return.
    FlaggedContour cover({{-20, -20}, {30, -20}, {30, 30}, {-20, 30}, {-20, -20}});
    PathGenParams p = clearingRequest();
    p.toolContainment = 1;
    const std::vector<std::unique_ptr<Mesh>> made =
        builder.buildSliceRegionMeshes(set.meshes, {cover}, p, true, true);
    ASSERT_EQ(made.size(), 1u);
    expectBox(*made[0], 4, 4, 6, 6);
}

TEST_F(ToolpathBuilderAreaPassesTest, PassesStayOneReachAndTheAllowanceInside)
{
    const auto set = makeLineMeshes({rectOutline(0, 0, 10, 10)});
    for (std::int32_t kind : {static_cast<std::int32_t>(TwoWay), static_cast<std::int32_t>(Offset)}) {
        SCOPED_TRACE(kind);
        PathGenParams p = clearingRequest();
        p.pathKind = kind;
        const std::vector<PathMove> moves = builder.generateSlicePasses(set.meshes, {}, p, 0);
        ASSERT_FALSE(moves.empty());
        // Stays infinite when no cut is found, which fails the last check.
        double nearest = INFINITY;
        for (const PathMove &m : moves) {
            if (m.kind != gcode::kCutMoveKind)
                continue;
            // Distance to the nearest side of the square: a cut at (2, 5) gives the smallest of 2,
            // 5, 8 and 5, so 2.
            const double wall = std::min({m.x, m.y, 10.0 - m.x, 10.0 - m.y});
            EXPECT_GE(wall, 1.5 - 1e-3) << m.x << " " << m.y;
            EXPECT_EQ(m.z, 0.0);
            nearest = std::min(nearest, wall);
        }
        // The loop bounds the passes from below; this also asks that the outermost one reaches the
        // 1.5 limit and leaves no wider strip.
        EXPECT_NEAR(nearest, 1.5, 1e-2);
    }
}

TEST_F(ToolpathBuilderAreaPassesTest, NoPassesWithoutStepDownAndAnErrorForNonFiniteValues)
{
    const auto set = makeLineMeshes({rectOutline(0, 0, 10, 10)});
    PathGenParams p = clearingRequest();
    p.stepDown = 0.0f;
    EXPECT_TRUE(builder.generateSlicePasses(set.meshes, {}, p, 0).empty());
    EXPECT_TRUE(builder.generateSlicePasses({}, {}, clearingRequest(), 0).empty());
    // Starts from a fresh request, so the step down is 1 again and the NaN alone causes the error,
    // in both entries.
    p = clearingRequest();
    p.radialAllowance = NAN;
    EXPECT_THROW(builder.generateSlicePasses(set.meshes, {}, p, 0), ToolpathError);
    EXPECT_THROW(builder.buildSliceRegionMeshes(set.meshes, {}, p, true, false), ToolpathError);
}

} // namespace
} // namespace preview
