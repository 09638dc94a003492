#include "LineMeshes.h"

#include <preview/ToolpathBuilder.h>

#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>
#include <toolpath/path/PassRequest.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace toolpath {
namespace {

using test::makeLineMesh;
using test::rectOutline;

// ---- shared rules ----

TEST(BuilderDepthLevels, LevelsStepTowardTheEndDepth)
{
    struct Case
    {
        const char *name;
        float start, end, step;
        bool last;
        float finish;
        std::vector<double> levels; // ordinary levels' Z
        bool finalLevel;
    };
    const std::vector<Case> cases = {
        {"5 deep in steps of 2", 0, 5, 2, false, 0, {-5.0 / 3, -10.0 / 3, -5}, false},
        {"finishing 0.5 left for the last level", 0, 5, 2, true, 0.5f, {-1.5, -3, -4.5}, true},
        {"start below the top", 1, 3, 1, false, 0, {-2, -3}, false},
        {"finishing allowance deeper than the cut", 0, 2, 1, true, 3, {-2}, true},
        {"equal depths", 2, 2, 1, false, 0, {}, false},
        {"equal depths with the last level", 2, 2, 1, true, 0.5f, {-2}, true},
        // 0.2 / 0.1 in single precision is a hair above 2: no sliver of a third level.
        {"rounded whole number of steps", 0.1f, 0.3f, 0.1f, false, 0, {-0.2, -0.3}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PathGenParams params;
        params.startDepth = c.start;
        params.endDepth = c.end;
        params.stepDown = c.step;
        params.enableLastLayer = c.last;
        params.finishStepDown = c.finish;
        ToolpathBuilder::DepthLevels levels;
        ASSERT_TRUE(ToolpathBuilder::depthLevels(params, levels));
        ASSERT_EQ(levels.count, static_cast<std::int32_t>(c.levels.size()));
        for (std::int32_t i = 1; i <= levels.count; ++i)
            EXPECT_NEAR(levels.levelZ(i), c.levels[static_cast<std::size_t>(i - 1)], 1e-6) << i;
        EXPECT_EQ(levels.finalLevel, c.finalLevel);
        EXPECT_EQ(levels.total(), levels.count + (c.finalLevel ? 1 : 0));
        // Nothing is ever cut below the end depth.
        for (std::int32_t i = 1; i <= levels.count; ++i)
            EXPECT_GE(levels.levelZ(i), -double(c.end) - 1e-9);
    }
}

TEST(BuilderDepthLevels, RequestsWithoutSensibleLevelsAreRefused)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char *name;
        float start, end, step;
        bool last;
        float finish;
    };
    const std::vector<Case> cases = {
        {"start below the end", 3, 2, 1, false, 0},
        {"zero step", 0, 2, 0, false, 0},
        {"negative step", 0, 2, -1, false, 0},
        {"NaN step", 0, 2, nan, false, 0},
        {"infinite end", 0, inf, 1, false, 0},
        {"NaN start", nan, 2, 1, false, 0},
        {"NaN finishing allowance", 0, 2, 1, true, nan},
        {"negative finishing allowance", 0, 2, 1, true, -1},
        {"more levels than any job", 0, 1000, 0.001f, false, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PathGenParams params;
        params.startDepth = c.start;
        params.endDepth = c.end;
        params.stepDown = c.step;
        params.enableLastLayer = c.last;
        params.finishStepDown = c.finish;
        ToolpathBuilder::DepthLevels levels;
        EXPECT_FALSE(ToolpathBuilder::depthLevels(params, levels));
    }
}

TEST(BuilderPassPattern, PatternOffsetAndStepoverByKind)
{
    struct Case
    {
        const char *name;
        std::int32_t kind;
        std::int32_t toolType;
        float radius, angle, halfAngle, tip, offset;
        bool chamfer;
        double stepOver;
        std::int32_t pattern;
        double sideOffset, stepover;
    };
    // Depth 2 throughout.
    const std::vector<Case> cases = {
        {"V bit inside", OnPathInside, 2, 3, 90, 0, 1, 0.2f, false, 40, kContourPass, -2.2, 0},
        {"V bit wider than its radius", OnPathInside, 2, 1, 90, 0, 1, 0.2f, false, 40, kContourPass,
         -1.2, 0},
        {"flat outside", OnPathOutside, 1, 3, 0, 0, 1, 0.5f, false, 40, kContourPass, 3.5, 0},
        {"chamfer inside", OnPathInside, 2, 3, 90, 0, 1, 0.5f, true, 40, kContourPass, -0.5, 0},
        {"chamfer outside", OnPathOutside, 1, 3, 0, 0, 1, 0.5f, true, 40, kContourPass, 0.5, 0},
        {"one way", OneWay, 1, 3, 0, 0, 1, 0.5f, false, 40, kOneWayFillPass, 0, 0},
        {"zig-zag", TwoWay, 1, 3, 0, 0, 1, 0.5f, false, 40, kZigZagFillPass, -3.5, 2.4},
        {"rings ignore the allowance", Offset, 1, 3, 0, 0, 1, 0.5f, false, 40, kOffsetClearingPass,
         -3, 2.4},
        // Engraving: 2 tan 30 + 0.1, stepover from the tip.
        {"engraving rings", Offset, 3, 5, 0, 30, 0.1f, 0, false, 50, kOffsetClearingPass,
         -(2 * std::tan(M_PI / 6) + 0.1), 0.1},
        {"on the line", OnLine, 1, 3, 0, 0, 1, 0.5f, false, 40, kContourPass, 0, 0},
        {"unknown kind", 9, 1, 3, 0, 0, 1, 0.5f, false, 40, kOneWayFillPass, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PathGenParams params;
        params.pathKind = c.kind;
        params.toolType = c.toolType;
        params.toolRadius = c.radius;
        params.toolAngle = c.angle;
        params.toolHalfAngle = c.halfAngle;
        params.tipRadius = c.tip;
        params.offset = c.offset;
        params.isChamfer = c.chamfer;
        params.stepOver = c.stepOver;
        params.startDepth = 1;
        params.endDepth = 3;
        const ToolpathBuilder::PassPattern p = ToolpathBuilder::passPatternForRequest(params);
        EXPECT_EQ(p.pattern, c.pattern);
        EXPECT_NEAR(p.sideOffset, c.sideOffset, 1e-5);
        EXPECT_NEAR(p.stepover, c.stepover, 1e-6);
    }
}

TEST(BuilderPassPattern, DirectionCodeOnlyForClearing)
{
    const std::vector<std::int32_t> fromMode = {1, 0, 2, 3, 4, 4};
    for (std::int32_t pattern : {kZigZagFillPass, kOffsetClearingPass})
        for (std::int32_t mode = 0; mode < 6; ++mode)
            EXPECT_EQ(ToolpathBuilder::directionCode(pattern, mode),
                      fromMode[static_cast<std::size_t>(mode)])
                << pattern << " " << mode;
    for (std::int32_t pattern : {kOneWayFillPass, kContourPass, kDrillPointPass})
        for (std::int32_t mode = 0; mode < 6; ++mode)
            EXPECT_EQ(ToolpathBuilder::directionCode(pattern, mode), 4) << pattern << mode;
}

TEST(BuilderPassPattern, RestRadiusOfTheNextTool)
{
    PathGenParams layer;
    layer.toolType = 3;
    layer.toolRadius = 5;
    layer.toolAngle = 60;
    layer.tipRadius = 0.1f;
    layer.startDepth = 1;
    layer.endDepth = 3;
    EXPECT_NEAR(ToolpathBuilder::restRadius(layer), 1.2547, 1e-4);
    layer.toolRadius = 1;
    EXPECT_FLOAT_EQ(ToolpathBuilder::restRadius(layer), 1.0f);
    // Other tools cut with their radius whatever their angle.
    layer.toolType = 2;
    layer.toolRadius = 4;
    EXPECT_FLOAT_EQ(ToolpathBuilder::restRadius(layer), 4.0f);
}

// ---- machining order ----

class BuilderOrder : public ::testing::Test
{
protected:
    // A closed square of side 2 starting at (x, y), held by the scene.
    Mesh *square(float x, float y)
    {
        Mesh *mesh = makeLineMesh(rectOutline(x, y, x + 2, y + 2)).release();
        scene.add(mesh);
        mesh->updateMatrixWorld();
        return mesh;
    }

    // An open polyline from `from` to `to` through a point beside them.
    Mesh *stroke(glm::vec2 from, glm::vec2 to)
    {
        Mesh *mesh = makeLineMesh({from, from + glm::vec2(0.5f, 0.5f), to}).release();
        mesh->geometry->position.values.pop_back();
        scene.add(mesh);
        mesh->updateMatrixWorld();
        return mesh;
    }

    Scene scene;
};

TEST_F(BuilderOrder, GroupsChainFromTheStartPosition)
{
    // From the start (0, 0): a at 10, b at 30, c at 40. The nearest to a is c (30 away) rather
    // than b (about 31.6): the chain gives a, c, b where a sort by start distance gives a, b, c.
    Mesh *a = square(10, 0);
    Mesh *b = square(0, 30);
    Mesh *c = square(40, 0);
    ToolpathBuilder builder(&scene);
    PathGenParams params;
    params.pathOrder = 0;
    std::vector<std::vector<Mesh *>> groups = {{b}, {c}, {a}};
    builder.orderSupportGroups(groups, params);
    EXPECT_EQ(groups, (std::vector<std::vector<Mesh *>>{{a}, {c}, {b}}));

    // Two groups: only the distance from the start counts.
    params.startX = 0;
    params.startY = 40;
    std::vector<std::vector<Mesh *>> two = {{a}, {b}};
    builder.orderSupportGroups(two, params);
    EXPECT_EQ(two, (std::vector<std::vector<Mesh *>>{{b}, {a}}));

    // Selection order keeps the groups as they come.
    params.pathOrder = 1;
    std::vector<std::vector<Mesh *>> kept = {{c}, {a}, {b}};
    builder.orderSupportGroups(kept, params);
    EXPECT_EQ(kept, (std::vector<std::vector<Mesh *>>{{c}, {a}, {b}}));
}

TEST_F(BuilderOrder, InsideOutAndOutsideInFromTheSelectionCentre)
{
    Mesh *near = square(49, 49);
    Mesh *middle = square(70, 50);
    Mesh *far = square(0, 0);
    // The selection's box centre is (51, 51).
    Mesh *selected = square(50, 50);
    scene.selection = {selected};
    ToolpathBuilder builder(&scene);
    PathGenParams params;
    params.pathOrder = 2;
    std::vector<std::vector<Mesh *>> groups = {{far}, {near}, {middle}};
    builder.orderSupportGroups(groups, params);
    EXPECT_EQ(groups, (std::vector<std::vector<Mesh *>>{{near}, {middle}, {far}}));
    params.pathOrder = 3;
    builder.orderSupportGroups(groups, params);
    EXPECT_EQ(groups, (std::vector<std::vector<Mesh *>>{{far}, {middle}, {near}}));

    // Nothing selected: the distances count from the origin.
    scene.selection.clear();
    params.pathOrder = 2;
    builder.orderSupportGroups(groups, params);
    EXPECT_EQ(groups.front(), std::vector<Mesh *>{far});
}

TEST_F(BuilderOrder, DrillChainStartsWhereTheLastHoleEnded)
{
    // first runs from (1, 0) to (20, 0). Measured from its end, next (21, 0) is nearest;
    // measured from its start, other (0, 5) is.
    Mesh *first = stroke({1, 0}, {20, 0});
    Mesh *next = stroke({21, 0}, {22, 0});
    Mesh *other = stroke({0, 5}, {0, 6});
    ToolpathBuilder builder(&scene);
    PathGenParams params;
    std::vector<Mesh *> meshes = {other, next, first};
    builder.orderMeshes(meshes, params, true);
    EXPECT_EQ(meshes, (std::vector<Mesh *>{first, next, other}));
    builder.orderMeshes(meshes, params, false);
    EXPECT_EQ(meshes, (std::vector<Mesh *>{first, other, next}));

    // A mesh without positions cannot be placed: it goes last, null too.
    Mesh *empty = new Mesh("empty");
    scene.add(empty);
    std::vector<Mesh *> withEmpty = {empty, nullptr, other, first};
    builder.orderMeshes(withEmpty, params, true);
    EXPECT_EQ(withEmpty, (std::vector<Mesh *>{first, other, empty, nullptr}));
}

} // namespace
} // namespace toolpath
