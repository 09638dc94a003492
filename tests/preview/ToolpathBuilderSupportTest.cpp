#include "LineMeshes.h"
#include "PocketChecks.h"

#include <cam/SupportLevels.h>
#include <preview/ToolpathBuilder.h>
#include <toolpath/path/PassRequest.h>
#include <toolpath/path/PathHelper.h>

#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace toolpath;

namespace preview {
namespace {

using test::hubLog;
using test::HubLog;
using test::makeLineMesh;
using test::rectOutline;

constexpr double kPi = 3.14159265358979323846;

std::vector<glm::vec2> circleOutline(float cx, float cy, float radius, int segments)
{
    std::vector<glm::vec2> points;
    for (int i = 0; i < segments; ++i) {
        const double a = 2.0 * kPi * i / segments;
        points.emplace_back(cx + radius * static_cast<float>(std::cos(a)),
                            cy + radius * static_cast<float>(std::sin(a)));
    }
    return points;
}

Polyline polylineOf(const std::vector<glm::vec2> &outline)
{
    Polyline line;
    for (const glm::vec2 &p : outline)
        line.emplace_back(p.x, p.y);
    return line;
}

// The distinct z of the cutting moves, rounded to 1e-4.
std::set<long> feedLevels(const std::vector<ToolpathPoint> &moves)
{
    std::set<long> levels;
    for (const ToolpathPoint &m : moves)
        if (m.kind == kCutMoveKind)
            levels.insert(std::lround(m.z * 1e4));
    return levels;
}

// The levels' plan these tests cut with: ring order 4, 3 mm inward, the request's direction.
cam::SupportLevelPlan levelPlan(std::int32_t mode, float layerStep, std::int32_t layerCount,
                                float stepSpacing)
{
    cam::SupportLevelPlan plan;
    plan.mode = mode;
    plan.orderCode = 4;
    plan.layerStep = layerStep;
    plan.layerCount = layerCount;
    plan.contourOffset = -3.0f;
    plan.stepSpacing = stepSpacing;
    plan.keepDirection = true;
    return plan;
}

std::size_t rapidsTo(const std::vector<ToolpathPoint> &moves, double z)
{
    std::size_t count = 0;
    for (const ToolpathPoint &m : moves)
        if (m.kind == kTravelMoveKind && std::abs(m.z - z) < 1e-9)
            ++count;
    return count;
}

class SupportRoute : public ::testing::Test
{
protected:
    void SetUp() override { hubLog() = HubLog{}; }

    Mesh *addShape(const std::vector<glm::vec2> &outline, float z = 0.0f)
    {
        return test::addLineMesh(scene, outline, z);
    }

    static PathGenParams request(PathKind kind)
    {
        PathGenParams params;
        params.pathKind = kind;
        params.toolRadius = 3.0f;
        params.stepOver = 40.0; // 2.4 mm with a 6 mm cutter
        params.startDepth = 0.0f;
        params.endDepth = 2.0f;
        params.stepDown = 1.0f;
        params.startZ = 5.0f;
        params.feedRate = 600.0f;
        params.plungeFeedRate = 300.0f;
        return params;
    }

    std::int32_t runSupportAware(ToolpathBuilder &builder, PathGenParams params,
                                 bool depthFromTop = false)
    {
        std::int32_t result = 99;
        names = builder.generateForWorkArea(params, result, true, depthFromTop);
        return result;
    }

    Scene scene;
    MeshNameMap names;
};

// ---- a pocket through the builder ----

TEST_F(SupportRoute, PocketPassesStayInsideAndCoverTheRegion)
{
    // 100 x 60 with a round island of radius 10, a 6 mm cutter at 2.4 mm stepover: every feed
    // keeps the tool inside and off the island, and together they reach all the tool can.
    const auto outer = rectOutline(0, 0, 100, 60);
    const auto island = circleOutline(50, 30, 10, 72);
    const Polylines region{polylineOf(outer), polylineOf(island)};
    struct Case
    {
        const char *name;
        PathKind kind;
        float angle;
    };
    const std::vector<Case> cases = {
        {"zig-zag at 0 degrees", TwoWay, 0.0f},
        {"zig-zag at 30 degrees", TwoWay, 30.0f},
        {"offset rings", Offset, 0.0f},
    };
    Mesh *a = addShape(outer);
    Mesh *b = addShape(island);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ToolpathBuilder builder(&scene);
        builder.setInputMeshes({a, b});
        PathGenParams params = request(c.kind);
        params.parallelAngle = c.angle;
        ASSERT_EQ(runSupportAware(builder, params), kGenerationDone);
        EXPECT_EQ(test::previewsInScene(scene, names), 1u);
        ASSERT_TRUE(builder.ownedPathWork());
        const std::vector<ToolpathPoint> &moves = builder.ownedPathWork()->moves;
        EXPECT_EQ(feedLevels(moves), (std::set<long>{-10000, -20000}));

        const toolpathtest::FeedContainment inside =
            toolpathtest::checkFeedsInside(moves, region, 3.0, 1e-3);
        EXPECT_GT(inside.samples, 0u);
        EXPECT_EQ(inside.outside, 0u) << inside.firstFault;
        EXPECT_EQ(inside.tooClose, 0u) << inside.firstFault;
        const toolpathtest::Coverage covered = toolpathtest::checkCoverage(
            moves, region, 3.0, 3.0 + toolpathtest::scallop(3.0, 2.4), 0.5);
        EXPECT_GT(covered.samples, 0u);
        EXPECT_EQ(covered.uncovered, 0u) << covered.firstFault;

        // One progress step per level of the one group; the busy state ends.
        ASSERT_FALSE(hubLog().started.empty());
        EXPECT_EQ(hubLog().started.front(), (std::pair<std::string, int>{"1/1", 2}));
        EXPECT_EQ(hubLog().busy.back(), false);
        hubLog() = HubLog{};
    }
}

TEST_F(SupportRoute, NearlyClosedOutlineIsCutAsClosed)
{
    // The outline's ends lie 0.0005 apart: within the closed check, so it must be ringed as
    // a closed region, never as an open stroke whose rings stand outside it.
    const auto corners = rectOutline(0, 0, 40, 30);
    Mesh *mesh = makeLineMesh(corners).release();
    mesh->geometry->position.values.back().x += 0.0005f;
    scene.add(mesh);
    mesh->updateMatrixWorld();
    const Polylines region{polylineOf(corners)};
    for (PathKind kind : {Offset, OnPathInside}) {
        SCOPED_TRACE(kind);
        ToolpathBuilder builder(&scene);
        builder.setInputMeshes({mesh});
        ASSERT_EQ(runSupportAware(builder, request(kind)), kGenerationDone);
        ASSERT_TRUE(builder.ownedPathWork());
        const toolpathtest::FeedContainment inside =
            toolpathtest::checkFeedsInside(builder.ownedPathWork()->moves, region, 3.0, 1e-3);
        EXPECT_GT(inside.samples, 0u);
        EXPECT_EQ(inside.outside, 0u) << inside.firstFault;
        EXPECT_EQ(inside.tooClose, 0u) << inside.firstFault;
    }
}

TEST_F(SupportRoute, ContourIsRaisedOverTheTabsOfItsShape)
{
    // A box tab 4 long and 1.5 high on the bottom edge of a 40 x 20 outline at x 20: the
    // outside contour 3 out passes over it at the tab's top (1.5 above the end depth 2) for
    // the tab's length plus the tool's diameter, and runs at its levels elsewhere.
    Mesh *shape = addShape(rectOutline(0, 0, 40, 20));
    Mesh *marker = makeLineMesh(rectOutline(19, -1, 21, 1)).release();
    shape->add(marker);
    shape->updateMatrixWorld();
    SupportTabItem tab;
    tab.shape = 1;
    tab.length = 4.0f;
    tab.width = 1.5f;
    tab.position = {20.0f, 0.0f};
    tab.meshId = marker->id;
    tab.meshUuid = shape->id;
    tab.normal = {1.0f, 0.0f, 0.0f};
    PathGenParams params = request(OnPathOutside);
    params.supportTabList = {tab};
    ToolpathBuilder builder(&scene);
    builder.setInputMeshes({shape});
    ASSERT_EQ(runSupportAware(builder, params), kGenerationDone);
    ASSERT_TRUE(builder.ownedPathWork());
    ASSERT_EQ(builder.ownedPathWork()->supports.size(), 1u);
    // Cut segments along the bottom edge: those over the tab's middle run at its top.
    bool raised = false;
    bool level = false;
    const std::vector<ToolpathPoint> &moves = builder.ownedPathWork()->moves;
    for (std::size_t i = 1; i < moves.size(); ++i) {
        const ToolpathPoint &a = moves[i - 1];
        const ToolpathPoint &b = moves[i];
        ASSERT_TRUE(std::isfinite(b.x) && std::isfinite(b.y) && std::isfinite(b.z));
        if (b.kind != kCutMoveKind || std::abs(a.y + 3.0) > 1e-3 || std::abs(b.y + 3.0) > 1e-3)
            continue;
        const double low = std::min(a.x, b.x);
        const double high = std::max(a.x, b.x);
        if (high > 16.0 && low < 24.0) {
            EXPECT_GE(std::min(a.z, b.z), -0.5 - 1e-4) << "x " << low << " to " << high;
            raised = true;
        }
        level = level || (high < 15.01 && std::abs(b.z + 2.0) < 1e-4);
    }
    EXPECT_TRUE(raised);
    EXPECT_TRUE(level);

    // Without the tab the same edge runs at the levels throughout.
    params.supportTabList.clear();
    ASSERT_EQ(runSupportAware(builder, params), kGenerationDone);
    EXPECT_TRUE(builder.ownedPathWork()->supports.empty());
}

// A frame whose hole holds a round island 2 from the hole's side, and a part 2 beside the
// frame, all within a tool's diameter of each other: the outside contour keeps the tool off
// every outline, on both routes, and cuts at the levels. Each outline offset alone ran the
// tool through the island and the part.
TEST_F(SupportRoute, OutsideContourKeepsOffOutlinesNearEachOther)
{
    const std::vector<std::vector<glm::vec2>> outlines{
        rectOutline(0, 0, 60, 40), rectOutline(15, 10, 45, 30), circleOutline(22, 20, 5, 72),
        rectOutline(62, 0, 72, 40)};
    std::vector<Mesh *> meshes;
    Polylines drawn;
    for (const auto &outline : outlines) {
        meshes.push_back(addShape(outline));
        drawn.push_back(polylineOf(outline));
    }
    auto edgeDistance = [&drawn](const glm::dvec2 &p) {
        double best = std::numeric_limits<double>::infinity();
        for (const Polyline &ring : drawn)
            for (std::size_t i = 0; i < ring.size(); ++i) {
                const glm::dvec2 a = ring[i], b = ring[(i + 1) % ring.size()];
                const double t =
                    std::clamp(glm::dot(p - a, b - a) / glm::dot(b - a, b - a), 0.0, 1.0);
                best = std::min(best, glm::distance(p, a + t * (b - a)));
            }
        return best;
    };
    auto insideDrawn = [&drawn](const glm::dvec2 &p) {
        bool inside = false;
        for (const Polyline &ring : drawn)
            for (std::size_t i = 0, j = ring.size() - 1; i < ring.size(); j = i++)
                if ((ring[i].y > p.y) != (ring[j].y > p.y) &&
                    p.x < (ring[j].x - ring[i].x) * (p.y - ring[i].y) / (ring[j].y - ring[i].y) +
                              ring[i].x)
                    inside = !inside;
        return inside;
    };
    for (bool supportAware : {true, false}) {
        SCOPED_TRACE(supportAware ? "support-aware" : "plain");
        ToolpathBuilder builder(&scene);
        builder.setInputMeshes(meshes);
        PathGenParams params = request(OnPathOutside);
        std::int32_t result = 99;
        names = builder.generateForWorkArea(params, result, supportAware, false);
        ASSERT_EQ(result, kGenerationDone);
        ASSERT_TRUE(builder.ownedPathWork());
        const std::vector<ToolpathPoint> &moves = builder.ownedPathWork()->moves;
        EXPECT_EQ(feedLevels(moves), (std::set<long>{-10000, -20000}));
        std::size_t samples = 0;
        for (std::size_t i = 1; i < moves.size(); ++i) {
            if (moves[i].kind != kCutMoveKind)
                continue;
            const glm::dvec2 a(moves[i - 1].x, moves[i - 1].y), b(moves[i].x, moves[i].y);
            const int steps = std::max(1, int(std::ceil(glm::distance(a, b) / 0.1)));
            for (int k = 0; k <= steps; ++k) {
                const glm::dvec2 p = a + (b - a) * (double(k) / steps);
                ++samples;
                ASSERT_FALSE(insideDrawn(p)) << p.x << "," << p.y;
                ASSERT_GE(edgeDistance(p), 3.0 - 0.01) << p.x << "," << p.y;
            }
        }
        EXPECT_GT(samples, 0u);
    }
}

// ---- levels and refusals ----

TEST_F(SupportRoute, LevelsStepTowardTheEndDepth)
{
    Mesh *shape = addShape(rectOutline(0, 0, 40, 30));
    struct Case
    {
        const char *name;
        bool lastLayer;
        std::set<long> levels; // z * 1e4
    };
    const std::vector<Case> cases = {
        {"even steps", false, {-16667, -33333, -50000}},
        {"finishing level", true, {-15000, -30000, -45000, -50000}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ToolpathBuilder builder(&scene);
        builder.setInputMeshes({shape});
        PathGenParams params = request(OnPathInside);
        params.endDepth = 5.0f;
        params.stepDown = 2.0f;
        params.enableLastLayer = c.lastLayer;
        params.finishStepDown = 0.5f;
        ASSERT_EQ(runSupportAware(builder, params), kGenerationDone);
        ASSERT_TRUE(builder.ownedPathWork());
        EXPECT_EQ(feedLevels(builder.ownedPathWork()->moves), c.levels);
        // A contour ends with one rapid up to the retract height.
        EXPECT_EQ(builder.ownedPathWork()->moves.back().kind, kTravelMoveKind);
        EXPECT_DOUBLE_EQ(builder.ownedPathWork()->moves.back().z, 5.0);
    }
}

TEST_F(SupportRoute, ProgressCountsEveryGroupsLevels)
{
    // Three separate shapes, 0 to 5 in steps of 2 with a finishing level: 3 x (3 + 1).
    std::vector<Mesh *> shapes{addShape(rectOutline(0, 0, 20, 10)),
                               addShape(rectOutline(40, 0, 60, 10)),
                               addShape(rectOutline(80, 0, 100, 10))};
    ToolpathBuilder builder(&scene);
    builder.setInputMeshes(shapes);
    PathGenParams params = request(OnPathOutside);
    params.endDepth = 5.0f;
    params.stepDown = 2.0f;
    params.enableLastLayer = true;
    params.finishStepDown = 0.5f;
    ASSERT_EQ(runSupportAware(builder, params), kGenerationDone);
    ASSERT_EQ(hubLog().started.size(), 1u);
    EXPECT_EQ(hubLog().started[0], (std::pair<std::string, int>{"1/1", 12}));
    EXPECT_EQ(hubLog().steps.size(), 13u);
    EXPECT_EQ(test::previewsInScene(scene, names), 3u);
    EXPECT_EQ(hubLog().busy, (std::vector<bool>{true, false}));
}

TEST_F(SupportRoute, StopEndsTheRunAtThePassItArrivesIn)
{
    // Offset rings report a step per ring and level: a Stop during the third pass ends the
    // run there, the busy state closes and the group's passes get no preview.
    Mesh *shape = addShape(rectOutline(0, 0, 40, 30));
    ToolpathBuilder builder(&scene);
    builder.setInputMeshes({shape});
    hubLog().onStep = [&builder](int step) {
        if (step == 3)
            builder.requestStop();
    };
    EXPECT_EQ(runSupportAware(builder, request(Offset)), kGenerationStopped);
    // The hook holds this builder: later tests' runs must not reach it.
    hubLog().onStep = nullptr;
    EXPECT_EQ(hubLog().steps.back(), 3);
    EXPECT_EQ(hubLog().busy.back(), false);
    EXPECT_EQ(test::previewsInScene(scene, names), 0u);
}

TEST_F(SupportRoute, RequestsThePassesCannotBeBuiltFromAreRefused)
{
    Mesh *shape = addShape(rectOutline(0, 0, 40, 30));
    struct Case
    {
        const char *name;
        PathKind kind;
        float startDepth, endDepth, stepDown, toolRadius;
        double stepOver;
    };
    const std::vector<Case> cases = {
        {"start below the end", OnPathInside, 3.0f, 2.0f, 1.0f, 3.0f, 40.0},
        {"zero step down", OnPathInside, 0.0f, 2.0f, 0.0f, 3.0f, 40.0},
        {"step down not a number", Offset, 0.0f, 2.0f, std::nanf(""), 3.0f, 40.0},
        {"no tool radius", OnPathOutside, 0.0f, 2.0f, 1.0f, 0.0f, 40.0},
        {"end depth infinite", OnLine, 0.0f, INFINITY, 1.0f, 3.0f, 40.0},
        {"clearing without stepover", TwoWay, 0.0f, 2.0f, 1.0f, 3.0f, 0.0},
        {"a million levels", Offset, 0.0f, 1000.0f, 0.0001f, 3.0f, 40.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        hubLog() = HubLog{};
        ToolpathBuilder builder(&scene);
        builder.setInputMeshes({shape});
        PathGenParams params = request(c.kind);
        params.startDepth = c.startDepth;
        params.endDepth = c.endDepth;
        params.stepDown = c.stepDown;
        params.toolRadius = c.toolRadius;
        params.stepOver = c.stepOver;
        EXPECT_EQ(runSupportAware(builder, params), kInvalidRequest);
        EXPECT_TRUE(names.empty());
        EXPECT_EQ(hubLog().busy, std::vector<bool>{false});
    }
}

// ---- depths from the objects ----

TEST_F(SupportRoute, DepthsComeFromEachObjectsHeight)
{
    // objectEndDepth 3 below each shape's own height: the shape at z 2 is cut down to z -1;
    // the shape at z 5 would end above the start depth and is left alone.
    Mesh *low = addShape(rectOutline(0, 0, 20, 10), 2.0f);
    Mesh *high = addShape(rectOutline(40, 0, 60, 10), 5.0f);
    ToolpathBuilder builder(&scene);
    builder.setInputMeshes({low, high});
    PathGenParams params = request(OnPathInside);
    params.objectEndDepth = 3.0f;
    params.pathOrder = 1;
    ASSERT_EQ(runSupportAware(builder, params, true), kGenerationDone);
    EXPECT_EQ(test::previewsInScene(scene, names), 1u);
    // The last group run (the low one: the high one was skipped) left its passes.
    ASSERT_TRUE(builder.ownedPathWork());
    EXPECT_EQ(feedLevels(builder.ownedPathWork()->moves), (std::set<long>{-10000}));
}

TEST_F(SupportRoute, ObjectHeightHoldsUnderATurnedCoordinateNode)
{
    // The work frame's z points down the world's: an outline rising from world z 1 to 3 lies
    // between work z -1 and -3, so its lowest point is the box's world maximum. With end depth
    // 3 below it the cut ends at 6, not at 4 as the box's minimum corner alone would give.
    ASSERT_FALSE(scene.addAxisNode({0, 0, 0}, {0, 1, 0}, {0, 0, -1}, "").empty());
    std::vector<glm::vec3> positions;
    const auto corners = rectOutline(0, 0, 20, 10);
    for (std::size_t i = 0; i < corners.size(); ++i) {
        positions.emplace_back(corners[i], 1.0f + 2.0f * (i == 2));
        positions.emplace_back(corners[(i + 1) % corners.size()],
                               1.0f + 2.0f * ((i + 1) % corners.size() == 2));
    }
    auto *geometry = new Geometry;
    geometry->position.setData(positions);
    geometry->drawMode = kDrawLines;
    auto *shape = new Mesh(geometry, nullptr, 2);
    scene.add(shape);
    shape->updateMatrixWorld();
    ToolpathBuilder builder(&scene);
    builder.setInputMeshes({shape});
    PathGenParams params = request(OnPathInside);
    params.objectEndDepth = 3.0f;
    ASSERT_EQ(runSupportAware(builder, params, true), kGenerationDone);
    ASSERT_TRUE(builder.ownedPathWork());
    const std::set<long> levels = feedLevels(builder.ownedPathWork()->moves);
    ASSERT_FALSE(levels.empty());
    EXPECT_EQ(*levels.begin(), -60000);
    EXPECT_EQ(levels.size(), 6u);
}

// ---- the level driver ----

TEST_F(SupportRoute, LevelDriverPassesRetractsAndClampedDepths)
{
    // 40 x 30, tool 3, rings 2.4 apart: offset clearing gives several rings, each cut on its
    // own down through all levels and followed by its own rapid up to startZ.
    Mesh *shape = addShape(rectOutline(0, 0, 40, 30));
    struct Case
    {
        const char *name;
        std::int32_t mode;
        float layerStep;
        std::int32_t layerCount;
        bool lastLayer;
        std::set<long> levels;
        // Passes per contour unit (each ring for offset rings, else the whole set) and
        // whether each unit has its own retract.
        std::int32_t passesPerUnit;
        bool retractPerUnit;
    };
    const std::vector<Case> cases = {
        {"contour", kContourPass, 1.0f, 2, false, {-10000, -20000}, 2, false},
        {"contour with finishing level",
         kContourPass,
         0.75f,
         2,
         true,
         {-7500, -15000, -20000},
         3,
         false},
        {"no levels, finishing only", kContourPass, 1.0f, 0, true, {-20000}, 1, false},
        {"offset rings", kOffsetClearingPass, 1.0f, 2, false, {-10000, -20000}, 2, true},
        {"offset rings clamped at the end depth",
         kOffsetClearingPass,
         1.5f,
         3,
         false,
         {-15000, -20000},
         3,
         true},
        {"zig-zag with finishing level",
         kZigZagFillPass,
         1.0f,
         2,
         true,
         {-10000, -20000},
         3,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        hubLog() = HubLog{};
        ToolpathBuilder builder(&scene);
        builder.resetContours({shape});
        PathGenParams params = request(OnPathInside);
        params.enableLastLayer = c.lastLayer;
        params.finishStepDown = 0.25f;
        builder.generateSupportAwareLevels(params,
                                           levelPlan(c.mode, c.layerStep, c.layerCount, 2.4f));
        ASSERT_TRUE(builder.ownedPathWork());
        const std::vector<ToolpathPoint> &moves = builder.ownedPathWork()->moves;
        EXPECT_EQ(feedLevels(moves), c.levels);
        const std::size_t retracts = rapidsTo(moves, 5.0);
        ASSERT_GE(retracts, 1u);
        const std::size_t units = c.retractPerUnit ? retracts : 1;
        if (c.retractPerUnit)
            EXPECT_GE(units, 3u);
        else
            EXPECT_EQ(retracts, 1u);
        EXPECT_EQ(hubLog().steps.size(), units * static_cast<std::size_t>(c.passesPerUnit));
        EXPECT_EQ(moves.back().kind, kTravelMoveKind);
        EXPECT_DOUBLE_EQ(moves.back().z, 5.0);
        const toolpathtest::FeedContainment inside = toolpathtest::checkFeedsInside(
            moves, Polylines{polylineOf(rectOutline(0, 0, 40, 30))}, 3.0, 1e-3);
        EXPECT_EQ(inside.outside, 0u) << inside.firstFault;
        EXPECT_EQ(inside.tooClose, 0u) << inside.firstFault;
    }
}

TEST_F(SupportRoute, HelicalContourGetsItsLevelsFinishAndRetract)
{
    // One contour ring: two levels, the finishing lap and the retract lap, each a progress
    // step; the helix stays inside the square and reaches the end depth.
    Mesh *square = addShape(rectOutline(0, 0, 20, 20));
    ToolpathBuilder builder(&scene);
    builder.resetContours({square});
    PathGenParams params = request(OnPathInside);
    params.useHelix = true;
    params.enableLastLayer = true;
    params.useHelixRetract = true;
    params.retractLayerDepth = 1.0;
    builder.generateSupportAwareLevels(params, levelPlan(kContourPass, 1.0f, 2, 0.0f));
    EXPECT_EQ(hubLog().steps.size(), 4u);
    ASSERT_TRUE(builder.ownedPathWork());
    const std::vector<ToolpathPoint> moves = builder.ownedPathWork()->moves;
    ASSERT_FALSE(moves.empty());
    double lowest = 0.0;
    for (const ToolpathPoint &m : moves) {
        EXPECT_TRUE(std::isfinite(m.x) && std::isfinite(m.y) && std::isfinite(m.z));
        lowest = std::min(lowest, m.z);
    }
    EXPECT_NEAR(lowest, -2.0, 1e-6);
    const toolpathtest::FeedContainment inside = toolpathtest::checkFeedsInside(
        moves, Polylines{polylineOf(rectOutline(0, 0, 20, 20))}, 3.0, 1e-3);
    EXPECT_GT(inside.samples, 0u);
    EXPECT_EQ(inside.outside, 0u) << inside.firstFault;
}

// ---- machining order ----

TEST(SupportRouteOrder, LinesWalkToTheNearestNextStartOnManyShapes)
{
    // The lone lines of an on-the-line run are walked from each line's end to the nearest
    // start left; the walk is looked up in a grid, so it must give the order a by-hand walk
    // gives, also where starts cluster in columns and repeat exactly.
    Scene scene;
    std::mt19937 random(38);
    std::uniform_real_distribution<float> coordinate(-200.0f, 200.0f);
    std::vector<Mesh *> meshes;
    std::vector<glm::dvec2> starts;
    const glm::vec2 along(1.0f, 0.5f);
    for (int i = 0; i < 1500; ++i) {
        glm::vec2 p(coordinate(random), coordinate(random));
        if (i % 50 == 0)
            p = {5.0f, 5.0f};
        if (i % 7 == 0)
            p.x = std::round(p.x / 20.0f) * 20.0f;
        // An open line: its first position is p, its last p + along.
        auto *geometry = new Geometry;
        geometry->position.setData({glm::vec3(p, 0.0f), glm::vec3(p + along, 0.0f)});
        geometry->drawMode = kDrawLines;
        auto *mesh = new Mesh(geometry, nullptr, 2);
        scene.add(mesh);
        mesh->updateMatrixWorld();
        meshes.push_back(mesh);
        starts.emplace_back(p.x, p.y);
    }
    std::vector<glm::dvec2> expected;
    std::vector<bool> taken(meshes.size(), false);
    glm::dvec2 from(3.0, -7.0);
    for (std::size_t step = 0; step < meshes.size(); ++step) {
        std::size_t best = 0;
        double bestDistance = std::numeric_limits<double>::infinity();
        for (std::size_t i = 0; i < meshes.size(); ++i) {
            const double d = glm::length(starts[i] - from);
            if (!taken[i] && d < bestDistance) {
                best = i;
                bestDistance = d;
            }
        }
        taken[best] = true;
        expected.push_back(starts[best]);
        from = glm::dvec2(glm::vec2(starts[best]) + along);
    }
    ToolpathBuilder builder(&scene);
    PathGenParams params;
    params.pathOrder = 0;
    params.startX = 3.0f;
    params.startY = -7.0f;
    std::vector<Mesh *> ordered = meshes;
    builder.orderMeshes(ordered, params, true);
    std::vector<glm::dvec2> got;
    for (const Mesh *mesh : ordered) {
        const glm::vec3 &p = mesh->geometry->position.values.front();
        got.emplace_back(p.x, p.y);
    }
    EXPECT_EQ(got, expected);
}

} // namespace
} // namespace preview
