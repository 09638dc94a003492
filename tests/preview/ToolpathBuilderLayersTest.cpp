#include "LineMeshes.h"

#include <preview/ToolpathBuilder.h>
#include <preview/ToolpathMesh.h>

#include <render/primitives/GCodeGeometry.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <toolpath/Toolpath.h>
#include <toolpath/ToolpathError.h>
#include <toolpath/path/PassRequest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

using namespace toolpath;

namespace preview {
namespace {

using test::addLineMesh;
using test::hubLog;
using test::HubLog;
using test::makeLineMesh;
using test::namedMeshes;
using test::rectOutline;

// ---- shared rules ----

PathGenParams depthRequest(float start, float end, float step, bool last, float finish)
{
    PathGenParams params;
    params.startDepth = start;
    params.endDepth = end;
    params.stepDown = step;
    params.enableLastLayer = last;
    params.finishStepDown = finish;
    return params;
}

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
        const PathGenParams params = depthRequest(c.start, c.end, c.step, c.last, c.finish);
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
        const PathGenParams params = depthRequest(c.start, c.end, c.step, c.last, c.finish);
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
        {"one way", OneWay, 1, 3, 0, 0, 1, 0.5f, false, 40, kOneWayFillPass, -3.5, 2.4},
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
    Mesh *square(float x, float y) { return addLineMesh(scene, rectOutline(x, y, x + 2, y + 2)); }

    // An open polyline from `from` to `to` through a point beside them.
    Mesh *stroke(glm::vec2 from, glm::vec2 to)
    {
        // The closing segment's last position dropped: the line ends at to.
        Mesh *mesh = addLineMesh(scene, {from, from + glm::vec2(0.5f, 0.5f), to});
        mesh->geometry->position.values.pop_back();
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

// ---- the plain dispatch ----

// A point of a preview and the kind of the move that reaches it.
struct PreviewPoint
{
    glm::vec3 p;
    MoveKind kind;
};

// The moves of the gcode_polyline previews named, in map order: the previews draw each move
// as a segment pair of the kind of the move, so the moves are the segment ends without the
// repeats where segments join (the first point takes its first move's kind).
std::vector<PreviewPoint> previewPoints(const Scene &scene, const MeshNameMap &names)
{
    std::vector<PreviewPoint> out;
    for (Mesh *mesh : namedMeshes(scene, names)) {
        const auto *geometry = dynamic_cast<const GCodeGeometry *>(mesh->geometry);
        if (!geometry || mesh->name != preview::kToolpathMeshName)
            continue;
        const Toolpath &path = *geometry->sourceToolpath;
        for (std::size_t i = 0; i < path.size(); ++i) {
            if (i > 0 && path.positions[i] == path.positions[i - 1])
                continue;
            out.push_back({path.positions[i], path.kinds[i]});
        }
    }
    return out;
}

double distanceToSegment(const glm::dvec2 &p, const glm::dvec2 &a, const glm::dvec2 &b)
{
    const glm::dvec2 ab = b - a;
    const double len2 = glm::dot(ab, ab);
    const double t = len2 > 0.0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0, 1.0) : 0.0;
    return glm::length(p - (a + t * ab));
}

// Whether every point of the box [lo, hi] (sampled every 0.5) lies within reach of a feed
// move at depth z: the tool, reach wide, cleared the whole box at that depth.
bool feedsCover(const std::vector<PreviewPoint> &path, glm::dvec2 lo, glm::dvec2 hi, float z,
                double reach)
{
    std::vector<std::pair<glm::dvec2, glm::dvec2>> feeds;
    for (std::size_t i = 1; i < path.size(); ++i)
        if (path[i].kind == MoveKind::Cut && std::abs(path[i].p.z - z) < 1e-4f &&
            std::abs(path[i - 1].p.z - z) < 1e-4f)
            feeds.emplace_back(glm::dvec2(path[i - 1].p), glm::dvec2(path[i].p));
    for (double x = lo.x; x <= hi.x + 1e-9; x += 0.5)
        for (double y = lo.y; y <= hi.y + 1e-9; y += 0.5) {
            bool covered = false;
            for (const auto &f : feeds)
                if (distanceToSegment({x, y}, f.first, f.second) <= reach) {
                    covered = true;
                    break;
                }
            if (!covered) {
                ADD_FAILURE() << "not cut at (" << x << ", " << y << ") z " << z;
                return false;
            }
        }
    return true;
}

class BuilderDispatch : public ::testing::Test
{
protected:
    void SetUp() override { hubLog() = HubLog{}; }

    Mesh *shape(const std::vector<glm::vec2> &outline) { return addLineMesh(scene, outline); }

    // A flat end mill of radius 1.5 two levels deep, half its diameter apart.
    static PathGenParams request(std::int32_t kind) { return test::flatEndRequest(kind, 1.5f); }

    MeshNameMap run(ToolpathBuilder &builder, PathGenParams params, std::int32_t &result)
    {
        result = 99;
        return builder.generateForWorkArea(params, result, false, false);
    }

    std::vector<PreviewPoint> points(const MeshNameMap &names) const
    {
        return previewPoints(scene, names);
    }

    Scene scene;
};

TEST_F(BuilderDispatch, PocketsAreClearedInsideTheOutlineAtEveryLevel)
{
    // A 40 x 30 pocket, also drawn with its ends 0.0005 apart (closed for the closed check):
    // every feed keeps the tool's radius from the walls, reaches no deeper than the end depth
    // and the feeds of each level sweep the whole pocket.
    struct Case
    {
        const char *name;
        std::int32_t kind;
        float gap;
    };
    const std::vector<Case> cases = {
        {"zig-zag", TwoWay, 0},
        {"one-way lines", OneWay, 0},
        {"rings", Offset, 0},
        {"zig-zag of a nearly closed outline", TwoWay, 0.0005f},
        {"rings of a nearly closed outline", Offset, 0.0005f},
        {"inside contour of a nearly closed outline", OnPathInside, 0.0005f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        hubLog() = HubLog{};
        Mesh *pocket = shape(rectOutline(0, 0, 40, 30));
        pocket->geometry->position.values.back().x += c.gap;
        ToolpathBuilder builder(&scene);
        builder.setInputMeshes({pocket});
        std::int32_t result = 0;
        const std::vector<PreviewPoint> path = points(run(builder, request(c.kind), result));
        ASSERT_EQ(result, kGenerationDone);
        ASSERT_FALSE(path.empty());
        for (const PreviewPoint &pt : path) {
            if (pt.kind != MoveKind::Cut)
                continue;
            EXPECT_GE(pt.p.x, 1.5f - 1e-3f);
            EXPECT_LE(pt.p.x, 38.5f + 1e-3f);
            EXPECT_GE(pt.p.y, 1.5f - 1e-3f);
            EXPECT_LE(pt.p.y, 28.5f + 1e-3f);
            EXPECT_GE(pt.p.z, -2.0f - 1e-5f);
        }
        if (c.kind != OnPathInside) {
            for (float z : {-1.0f, -2.0f})
                EXPECT_TRUE(feedsCover(path, {1.5, 1.5}, {38.5, 28.5}, z, 1.5 + 1e-3));
        }
        EXPECT_EQ(hubLog().started, (std::vector<std::pair<std::string, int>>{{"1/1", 2}}));
        EXPECT_EQ(hubLog().steps, (std::vector<int>{1, 2, 3}));
        scene.removeMesh(pocket);
    }
}

TEST_F(BuilderDispatch, LaterToolsCutOnlyWhatTheFirstLeft)
{
    Mesh *pocket = shape(rectOutline(0, 0, 40, 30));
    ToolpathBuilder builder(&scene);
    builder.setInputMeshes({pocket});
    PathGenParams small = request(Offset);
    small.toolRadius = 0.5f;
    PathGenParams smaller = small;
    smaller.toolRadius = 0.25f;
    builder.setLayerParams({small, smaller});
    std::int32_t result = 0;
    const MeshNameMap names = run(builder, request(Offset), result);
    ASSERT_EQ(result, kGenerationDone);
    // Each tool's texts carry the first tool's total.
    EXPECT_EQ(hubLog().started,
              (std::vector<std::pair<std::string, int>>{{"1/3", 2}, {"2/3", 2}, {"3/3", 2}}));
    ASSERT_EQ(names.size(), 3u);
    ASSERT_EQ(names.count(1), 1u);

    // The second tool stays in the strip along the walls that the first tool's radius could
    // not reach, and clears that strip.
    const std::vector<PreviewPoint> second = points({{1, names.at(1)}});
    ASSERT_FALSE(second.empty());
    for (const PreviewPoint &pt : second) {
        if (pt.kind != MoveKind::Cut)
            continue;
        const float wall = std::min({pt.p.x, 40.0f - pt.p.x, pt.p.y, 30.0f - pt.p.y});
        EXPECT_GE(wall, 0.5f - 1e-3f);
        EXPECT_LE(wall, 2.0f + 1e-3f);
    }
    EXPECT_TRUE(feedsCover(second, {0.5, 0.5}, {39.5, 0.5}, -2.0f, 0.5 + 1e-3));

    // A second run leaves only its own previews, those of every tool.
    builder.setMeshNameMap(names);
    const MeshNameMap again = run(builder, request(Offset), result);
    ASSERT_EQ(result, kGenerationDone);
    EXPECT_TRUE(namedMeshes(scene, names).empty());
    EXPECT_EQ(namedMeshes(scene, again).size(), 3u);
}

TEST_F(BuilderDispatch, SupportRouteLaterToolsCutOnlyWhatTheFirstLeft)
{
    // The work area's 2D pockets take the support-aware route: there too the second tool
    // clears the strip along the walls that the first tool's radius could not reach.
    Mesh *pocket = shape(rectOutline(0, 0, 40, 30));
    ToolpathBuilder builder(&scene);
    builder.setInputMeshes({pocket});
    PathGenParams small = request(Offset);
    small.toolRadius = 0.5f;
    builder.setLayerParams({small});
    PathGenParams first = request(Offset);
    std::int32_t result = 99;
    const MeshNameMap names = builder.generateForWorkArea(first, result, true, false);
    ASSERT_EQ(result, kGenerationDone);
    ASSERT_EQ(names.count(1), 1u);
    const std::vector<PreviewPoint> second = points({{1, names.at(1)}});
    ASSERT_FALSE(second.empty());
    for (const PreviewPoint &pt : second) {
        if (pt.kind != MoveKind::Cut)
            continue;
        const float wall = std::min({pt.p.x, 40.0f - pt.p.x, pt.p.y, 30.0f - pt.p.y});
        EXPECT_GE(wall, 0.5f - 1e-3f);
        EXPECT_LE(wall, 2.0f + 1e-3f);
    }
    EXPECT_TRUE(feedsCover(second, {0.5, 0.5}, {39.5, 0.5}, -2.0f, 0.5 + 1e-3));
}

TEST_F(BuilderDispatch, LaterToolWithNothingLeftKeepsTheFirstToolsPasses)
{
    // The first tool's rings leave no strip in a pocket barely wider than the tool.
    Mesh *pocket = shape(rectOutline(0, 0, 3.2f, 3.2f));
    ToolpathBuilder builder(&scene);
    builder.setInputMeshes({pocket});
    PathGenParams small = request(Offset);
    small.toolRadius = 0.5f;
    builder.setLayerParams({small});
    std::int32_t result = 0;
    const MeshNameMap names = run(builder, request(Offset), result);
    EXPECT_EQ(result, kNoRegionLeft);
    EXPECT_EQ(namedMeshes(scene, names).size(), 1u);
    EXPECT_EQ(hubLog().busy.back(), false);
}

// ---- drilling ----

TEST_F(BuilderDispatch, DrillCyclesPlaceTheirPointsAtTheHoleCentre)
{
    struct Case
    {
        const char *name;
        std::int32_t cycle;
        float end;
        bool last;
        // z and whether the tool feeds to it, in order.
        std::vector<std::pair<float, bool>> points;
    };
    const std::vector<Case> cases = {
        {"straight", 0, 2, false, {{-1, true}, {-2, true}}},
        {"retract to a height",
         1,
         3,
         false,
         {{-1, true}, {2, false}, {-2, true}, {2, false}, {-3, true}, {2, false}}},
        {"retract by a step",
         2,
         2,
         false,
         {{-1, true}, {-0.5f, false}, {-2, true}, {-1.5f, false}}},
        // Finishing 0.5 left: the deepest point stops above the end depth.
        {"finishing allowance", 0, 2, true, {{-0.75f, true}, {-1.5f, true}}},
        {"unknown cycle", 7, 2, false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Scene local;
        Mesh *hole = makeLineMesh(rectOutline(10, 10, 14, 14)).release();
        local.add(hole);
        hole->updateMatrixWorld();
        ToolpathBuilder builder(&local);
        builder.setInputMeshes({hole});
        PathGenParams params = request(Drill);
        params.toolRadius = 1;
        params.endDepth = c.end;
        params.retractMode = c.cycle;
        params.retractZ = 2;
        params.retractDistance = 0.5f;
        params.enableLastLayer = c.last;
        params.finishStepDown = 0.5f;
        std::int32_t result = 99;
        const MeshNameMap names = builder.generateForWorkArea(params, result, false, false);
        ASSERT_EQ(result, kGenerationDone);
        const std::vector<PreviewPoint> got = previewPoints(local, names);
        ASSERT_EQ(got.size(), c.points.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_FLOAT_EQ(got[i].p.x, 12.0f) << i;
            EXPECT_FLOAT_EQ(got[i].p.y, 12.0f) << i;
            EXPECT_NEAR(got[i].p.z, c.points[i].first, 1e-5f) << i;
            // The first point is where the drawing starts; every later one shows its move.
            if (i > 0) {
                EXPECT_EQ(got[i].kind == MoveKind::Cut, c.points[i].second) << i;
            }
        }
        // The marker and both records come whatever the cycle made.
        ASSERT_EQ(names.size(), 1u);
        EXPECT_EQ(names.at(0).size(), c.points.empty() ? 1u : 2u);
        EXPECT_EQ(builder.passParams().size(), 2u);
    }
}

TEST_F(BuilderDispatch, DrillMarkersFollowTheHolesAndGoWithTheNextRun)
{
    // The work frame sits at x 100: hole passes are in it, markers at the holes in the world.
    const std::string node = scene.addAxisNode({100, 0, 0}, {0, 1, 0}, {0, 0, 1}, "");
    ASSERT_NE(scene.findAxisNodeMesh(node), nullptr);
    Mesh *far = shape(rectOutline(140, 10, 144, 14));
    Mesh *near = shape(rectOutline(110, 10, 114, 14));
    ToolpathBuilder builder(&scene);
    builder.setInputMeshes({far, near});
    PathGenParams params = request(Drill);
    std::int32_t result = 0;
    const MeshNameMap first = run(builder, params, result);
    ASSERT_EQ(result, kGenerationDone);
    ASSERT_EQ(first.size(), 1u);
    const std::vector<Mesh *> made = namedMeshes(scene, first);
    ASSERT_EQ(made.size(), 4u);
    // Nearest the start position first: its marker, then its passes.
    EXPECT_EQ(made[0]->kind, 128);
    EXPECT_EQ(made[0]->parent, scene.findAxisNodeMesh(node));
    const glm::vec3 centre(made[0]->worldMatrix[3]);
    EXPECT_NEAR(centre.x, 112.0f, 1e-4f);
    EXPECT_NEAR(centre.y, 12.0f, 1e-4f);
    const auto &firstPasses =
        *dynamic_cast<const GCodeGeometry &>(*made[1]->geometry).sourceToolpath;
    EXPECT_FLOAT_EQ(firstPasses.positions[0].x, 12.0f);
    EXPECT_EQ(made[2]->kind, 128);
    EXPECT_NEAR(made[2]->worldMatrix[3].x, 142.0f, 1e-4f);

    // A second run leaves only its own previews.
    builder.setMeshNameMap(first);
    const MeshNameMap second = run(builder, params, result);
    ASSERT_EQ(result, kGenerationDone);
    EXPECT_TRUE(namedMeshes(scene, first).empty());
    EXPECT_EQ(namedMeshes(scene, second).size(), 4u);
    std::size_t markers = 0;
    scene.findAxisNodeMesh(node)->traverse([&](Mesh *m) { markers += m->kind == 128 ? 1 : 0; });
    EXPECT_EQ(markers, 2u);
}

TEST_F(BuilderDispatch, SupportRouteDrillsEveryHoleNearestFirst)
{
    // The work area's 2D drilling may come by the support-aware entry too.
    Mesh *far = shape(rectOutline(40, 10, 44, 14));
    Mesh *near = shape(rectOutline(10, 10, 14, 14));
    ToolpathBuilder builder(&scene);
    builder.setInputMeshes({far, near});
    PathGenParams params = request(Drill);
    std::int32_t result = 99;
    const MeshNameMap names = builder.generateForWorkArea(params, result, true, false);
    ASSERT_EQ(result, kGenerationDone);
    const std::vector<Mesh *> made = namedMeshes(scene, names);
    ASSERT_EQ(made.size(), 4u);
    EXPECT_EQ(made[0]->kind, 128);
    EXPECT_NEAR(made[0]->worldMatrix[3].x, 12.0f, 1e-4f);
    EXPECT_EQ(made[2]->kind, 128);
    EXPECT_NEAR(made[2]->worldMatrix[3].x, 42.0f, 1e-4f);
    EXPECT_EQ(hubLog().busy.back(), false);
}

TEST_F(BuilderDispatch, StopBetweenHolesKeepsTheHolesDrilled)
{
    Mesh *a = shape(rectOutline(0, 0, 4, 4));
    Mesh *b = shape(rectOutline(10, 0, 14, 4));
    Mesh *c = shape(rectOutline(20, 0, 24, 4));
    ToolpathBuilder builder(&scene);
    builder.setInputMeshes({a, b, c});
    // Stop pressed while the first hole's step is shown.
    hubLog().onStep = [&builder](int step) {
        if (step == 2)
            builder.requestStop();
    };
    std::int32_t result = 0;
    const MeshNameMap names = run(builder, request(Drill), result);
    hubLog().onStep = nullptr;
    EXPECT_EQ(result, kGenerationStopped);
    EXPECT_EQ(hubLog().started, (std::vector<std::pair<std::string, int>>{{"1/1", 3}}));
    EXPECT_EQ(hubLog().busy, (std::vector<bool>{true, false}));
    // The first hole's marker and passes stay named for the next run to remove.
    EXPECT_EQ(namedMeshes(scene, names).size(), 2u);
}

// ---- refused requests ----

TEST_F(BuilderDispatch, RequestsThatWouldCutWhereTheyShouldNotAreRefused)
{
    Mesh *pocket = shape(rectOutline(0, 0, 40, 30));
    struct Case
    {
        const char *name;
        std::function<void(PathGenParams &)> change;
        std::vector<PathGenParams> layers;
    };
    PathGenParams badLayer = request(Offset);
    badLayer.stepDown = 0;
    const std::vector<Case> cases = {
        {"no tool radius", [](PathGenParams &p) { p.toolRadius = 0; }, {}},
        {"tool radius not a number", [](PathGenParams &p) { p.toolRadius = std::nanf(""); }, {}},
        {"negative finishing allowance",
         [](PathGenParams &p) {
             p.enableLastLayer = true;
             p.finishStepDown = -1;
         },
         {}},
        {"zig-zag without a stepover", [](PathGenParams &p) { p.stepOver = 0; }, {}},
        {"engraving rings without a tip",
         [](PathGenParams &p) {
             p.pathKind = Offset;
             p.toolType = 3;
             p.tipRadius = 0;
         },
         {}},
        {"flat ramp",
         [](PathGenParams &p) {
             p.useRamping = true;
             p.rampAngle = 0;
         },
         {}},
        {"drill retract below the top",
         [](PathGenParams &p) {
             p.pathKind = Drill;
             p.retractMode = 1;
             p.retractZ = -1;
         },
         {}},
        {"drill retract downwards",
         [](PathGenParams &p) {
             p.pathKind = Drill;
             p.retractMode = 2;
             p.retractDistance = -0.5f;
         },
         {}},
        {"drill from below the end",
         [](PathGenParams &p) {
             p.pathKind = Drill;
             p.startDepth = 3;
         },
         {}},
        {"later tool without a step", [](PathGenParams &p) { p.pathKind = Offset; }, {badLayer}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        hubLog() = HubLog{};
        ToolpathBuilder builder(&scene);
        builder.setInputMeshes({pocket});
        builder.setLayerParams(c.layers);
        PathGenParams params = request(TwoWay);
        c.change(params);
        std::int32_t result = 0;
        const MeshNameMap names = run(builder, params, result);
        EXPECT_EQ(result, kInvalidRequest);
        EXPECT_TRUE(names.empty());
        EXPECT_TRUE(hubLog().steps.empty());
        EXPECT_EQ(hubLog().busy, std::vector<bool>{false});
    }
}

// ---- lines and other kinds ----

TEST_F(BuilderDispatch, OpenLinesAreCutAlongThemselves)
{
    // Two open strokes, the far one first in the selection.
    Mesh *farLine = shape({{50, 0}, {60, 0}, {60, 10}});
    farLine->geometry->position.values.pop_back();
    farLine->geometry->position.values.pop_back();
    Mesh *nearLine = shape({{0, 0}, {20, 0}, {20, 10}});
    nearLine->geometry->position.values.pop_back();
    nearLine->geometry->position.values.pop_back();
    ToolpathBuilder builder(&scene);
    builder.setInputMeshes({farLine, nearLine});
    std::int32_t result = 0;
    const MeshNameMap names = run(builder, request(OnLine), result);
    ASSERT_EQ(result, kGenerationDone);
    EXPECT_EQ(hubLog().started, (std::vector<std::pair<std::string, int>>{{"1/1", 4}}));
    const std::vector<Mesh *> made = namedMeshes(scene, names);
    ASSERT_EQ(made.size(), 2u);
    const std::vector<PreviewPoint> nearPath = points({{0, {made[0]->id}}});
    ASSERT_FALSE(nearPath.empty());
    // Both ends are reached and every point lies on the line, at both levels.
    int ends = 0;
    for (const PreviewPoint &pt : nearPath) {
        const glm::dvec2 p(pt.p);
        const double d = std::min(distanceToSegment(p, {0, 0}, {20, 0}),
                                  distanceToSegment(p, {20, 0}, {20, 10}));
        EXPECT_LT(d, 1e-3) << p.x << ", " << p.y;
        ends += glm::length(p - glm::dvec2(20, 10)) < 1e-3 || glm::length(p) < 1e-3 ? 1 : 0;
    }
    EXPECT_EQ(ends, 4);
}

TEST_F(BuilderDispatch, KindsOutsideTheListStillNeedClosedShapes)
{
    Mesh *a = shape(rectOutline(0, 0, 10, 10));
    Mesh *b = shape(rectOutline(20, 0, 30, 10));
    ToolpathBuilder builder(&scene);
    builder.setInputMeshes({a, b});
    std::int32_t result = 0;
    run(builder, request(9), result);
    EXPECT_EQ(result, kGenerationDone);
    EXPECT_EQ(hubLog().started, (std::vector<std::pair<std::string, int>>{{"1/1", 4}}));
    EXPECT_EQ(builder.passParams().size(), 2u);

    b->geometry->position.values.pop_back();
    run(builder, request(9), result);
    EXPECT_EQ(result, kShapeNotClosed);
}

// ---- tabs ----

TEST_F(BuilderDispatch, TabsLiftTheContourOnlyAtTheirOwnShape)
{
    // An outside contour 1 away from a 20 x 10 rectangle; the tab sits on its lower side.
    Mesh *part = shape(rectOutline(0, 0, 20, 10));
    Mesh *other = shape(rectOutline(50, 0, 60, 10));
    auto *marker = new Mesh("tab");
    const SupportTabItem tab = test::boxTabBelow(*part, *marker);
    PathGenParams params = request(OnPathOutside);
    params.toolRadius = 1;
    params.supportTabList = {tab};

    for (Mesh *owner : {part, other}) {
        SCOPED_TRACE(owner == part ? "tab of the shape" : "tab of another shape");
        owner->add(marker);
        owner->updateMatrixWorld();
        ToolpathBuilder builder(&scene);
        builder.setInputMeshes({part});
        std::int32_t result = 0;
        const std::vector<PreviewPoint> path = points(run(builder, params, result));
        ASSERT_EQ(result, kGenerationDone);
        // Points on the lower side within the tab's footprint (4 long with the tool).
        bool raised = false;
        bool deepOverTab = false;
        for (const PreviewPoint &pt : path) {
            if (std::abs(pt.p.y + 1.0f) > 1e-3f || std::abs(pt.p.x - 10.0f) > 1.9f)
                continue;
            raised = raised || std::abs(pt.p.z + 1.0f) < 1e-4f;
            deepOverTab = deepOverTab || pt.p.z < -1.0f - 1e-4f;
        }
        // Over its own shape's tab the deepest pass lifts to the tab's top; another shape's
        // tab leaves the pass alone.
        EXPECT_EQ(raised, owner == part);
        EXPECT_FALSE(deepOverTab);
        owner->remove(marker);
    }
    delete marker;
}

// ---- the debug generation ----

} // namespace
} // namespace preview
