#include "LineMeshes.h"

#include <preview/internal/SceneSelectionGeneration.h>
#include <preview/ToolpathBuilder.h>

#include <render/primitives/DrillGeometry.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>
#include <toolpath/ToolpathError.h>
#include <toolpath/path/PathHelper.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

using namespace toolpath;

namespace preview {
namespace {

// The moves of the builder's last run; none before one.
std::vector<PathMove> workMoves(const ToolpathBuilder &builder)
{
    const std::shared_ptr<PathHelper> work = builder.ownedPathWork();
    return work ? work->moves : std::vector<PathMove>{};
}


using test::addLineMesh;
using test::hubLog;
using test::HubLog;
using test::namedMeshes;
using test::rectOutline;

// Half the absolute shoelace sum of a ring whose last point repeats its first.
double ringArea(const std::vector<glm::dvec2> &ring)
{
    double sum = 0.0;
    for (std::size_t i = 0; i + 1 < ring.size(); ++i)
        sum += ring[i].x * ring[i + 1].y - ring[i + 1].x * ring[i].y;
    return std::abs(sum) / 2.0;
}

// The spacing most fill lines of a 0 degree fill keep: the most frequent gap between the
// heights of the horizontal cuts, to 0.001.
double commonFillSpacing(const std::vector<PathMove> &moves)
{
    std::vector<double> heights;
    for (std::size_t i = 1; i < moves.size(); ++i)
        if (moves[i].kind == gcode::kCutMoveKind && moves[i].y == moves[i - 1].y &&
            moves[i].x != moves[i - 1].x)
            heights.push_back(moves[i].y);
    std::sort(heights.begin(), heights.end());
    heights.erase(std::unique(heights.begin(), heights.end(),
                              [](double a, double b) { return std::abs(a - b) < 1e-6; }),
                  heights.end());
    std::map<long, int> gaps;
    for (std::size_t i = 1; i < heights.size(); ++i)
        ++gaps[std::lround((heights[i] - heights[i - 1]) * 1000.0)];
    long common = 0;
    int best = 0;
    for (const auto &[gap, count] : gaps)
        if (count > best) {
            best = count;
            common = gap;
        }
    return double(common) / 1000.0;
}

class SelectionGeneration : public ::testing::Test
{
protected:
    void SetUp() override { hubLog() = HubLog{}; }

    Mesh *shape(const std::vector<glm::vec2> &outline) { return addLineMesh(scene, outline); }

    // A flat end mill of radius 1, its tip radius the same, two levels deep.
    static PathGenParams request(std::int32_t kind)
    {
        PathGenParams params = test::flatEndRequest(kind, 1.0f);
        params.tipRadius = 1.0f;
        return params;
    }

    // The caller's records of a clipped or selection run.
    struct Records
    {
        std::vector<std::string> names;
        std::vector<PathGenParams> requests;
        MeshNameMap nameMap;
    };

    void clipped(ToolpathBuilder &builder, const std::vector<Mesh *> &meshes,
                 const PathGenParams &params, const std::vector<glm::dvec2> *boundary,
                 Records &records)
    {
        builder.generateLayersClipped(meshes, params, 0.0f, records.names, records.requests,
                                      boundary, records.nameMap);
    }

    std::int32_t fromSelection(ToolpathBuilder &builder, const std::vector<Mesh *> &selection,
                               const PathGenParams &params, Records &records, double start = 0.0,
                               double end = 2.0)
    {
        scene.selectMeshes(selection, true);
        return generateFromSceneSelection(params, scene, builder, start, end, records.names,
                                          records.requests, records.nameMap);
    }

    Scene scene;
};

// ---- clipped layers ----

TEST_F(SelectionGeneration, ClippedContoursKeepOnlyWhatLiesInsideTheBoundary)
{
    // A boundary crossing the 20 x 10 rectangle's right half; a second rectangle lies wholly
    // outside it.
    Mesh *crossing = shape(rectOutline(0, 0, 20, 10));
    Mesh *outside = shape(rectOutline(40, 0, 50, 10));
    const std::vector<glm::dvec2> boundary = {{10, -5}, {30, -5}, {30, 5}, {10, 5}};
    ToolpathBuilder builder(&scene);
    Records records;
    clipped(builder, {crossing, outside}, request(OnPathInside), &boundary, records);

    // The 10 x 5 piece inside, closed with its first point repeated at its end.
    ASSERT_EQ(builder.contours().size(), 1u);
    const FlaggedContour &piece = builder.contours()[0];
    ASSERT_GE(piece.points.size(), 5u);
    EXPECT_TRUE(piece.closed);
    EXPECT_EQ(piece.points.front(), piece.points.back());
    EXPECT_EQ(piece.edgeFlags, std::vector<std::uint8_t>(piece.points.size(), 0));
    EXPECT_NEAR(ringArea(piece.points), 50.0, 1e-6);
    for (const glm::dvec2 &p : piece.points) {
        EXPECT_TRUE(p.x >= 10 - 1e-9 && p.x <= 20 + 1e-9) << p.x;
        EXPECT_TRUE(p.y >= -1e-9 && p.y <= 5 + 1e-9) << p.y;
    }
    // The inside passes follow the piece a tool radius in, never the rest of the rectangle.
    const std::vector<PathMove> moves = workMoves(builder);
    ASSERT_FALSE(moves.empty());
    for (const PathMove &m : moves) {
        if (m.kind == gcode::kCutMoveKind) {
            EXPECT_TRUE(m.x >= 11 - 1e-3 && m.x <= 19 + 1e-3 && m.y >= 1 - 1e-3 && m.y <= 4 + 1e-3)
                << m.x << ", " << m.y;
        }
    }

    // The preview goes to the caller's records only.
    ASSERT_EQ(records.names.size(), 1u);
    ASSERT_EQ(records.requests.size(), 1u);
    EXPECT_EQ(records.requests[0].pathKind, OnPathInside);
    EXPECT_EQ(records.nameMap, (MeshNameMap{{0, records.names}}));
    EXPECT_EQ(namedMeshes(scene, records.nameMap).size(), 1u);
    EXPECT_TRUE(builder.getMeshNameMap().empty());
    EXPECT_TRUE(builder.passParams().empty());
    EXPECT_EQ(builder.getProcessingTime(), 0.0);
}

TEST_F(SelectionGeneration, BoundarySplittingAContourGivesClosedPiecesEachCutInside)
{
    // The boundary's two legs cross the rectangle; their joint lies above it. Each leg is a
    // closed piece of its own, and the inside contour runs inside each, a tool radius off its
    // sides: the two are never taken for one region with a hole.
    Mesh *crossing = shape(rectOutline(0, 0, 20, 10));
    const std::vector<glm::dvec2> boundary = {{2, -5},  {6, -5},  {6, 15},  {14, 15},
                                              {14, -5}, {18, -5}, {18, 20}, {2, 20}};
    ToolpathBuilder builder(&scene);
    Records records;
    clipped(builder, {crossing}, request(OnPathInside), &boundary, records);
    const std::vector<FlaggedContour> &contours = builder.contours();
    ASSERT_EQ(contours.size(), 2u);
    for (const FlaggedContour &c : contours) {
        EXPECT_TRUE(c.closed);
        EXPECT_EQ(c.points.front(), c.points.back());
        EXPECT_NEAR(ringArea(c.points), 40.0, 1e-6);
        for (const glm::dvec2 &p : c.points)
            EXPECT_TRUE((p.x >= 2 - 1e-9 && p.x <= 6 + 1e-9) ||
                        (p.x >= 14 - 1e-9 && p.x <= 18 + 1e-9))
                << p.x;
    }
    EXPECT_EQ(records.names.size(), 1u);
    ASSERT_TRUE(builder.ownedPathWork());
    std::size_t cuts = 0;
    bool left = false, right = false;
    for (const PathMove &m : builder.ownedPathWork()->moves) {
        if (m.kind != gcode::kCutMoveKind)
            continue;
        ++cuts;
        left = left || m.x < 10.0;
        right = right || m.x > 10.0;
        EXPECT_TRUE(((m.x >= 3 - 1e-3 && m.x <= 5 + 1e-3) ||
                     (m.x >= 15 - 1e-3 && m.x <= 17 + 1e-3)) &&
                    m.y >= 1 - 1e-3 && m.y <= 9 + 1e-3)
            << m.x << ", " << m.y;
    }
    EXPECT_GT(cuts, 0u);
    EXPECT_TRUE(left && right);
}

TEST_F(SelectionGeneration, ClippedContoursWithoutBoundaryAreTheMeshesOwn)
{
    // An outline and its hole.
    Mesh *outline = shape(rectOutline(0, 0, 20, 10));
    Mesh *hole = shape(rectOutline(5, 3, 15, 7));
    ToolpathBuilder builder(&scene);
    Records records;
    clipped(builder, {outline, hole}, request(OnPathInside), nullptr, records);
    ASSERT_EQ(builder.contours().size(), 2u);
    EXPECT_NEAR(ringArea(builder.contours()[0].points), 200.0, 1e-6);
    EXPECT_NEAR(ringArea(builder.contours()[1].points), 40.0, 1e-6);
    EXPECT_EQ(records.names.size(), 1u);

    // A boundary that meets no contour leaves nothing to cut and nothing recorded.
    const std::vector<glm::dvec2> away = {{100, 100}, {110, 100}, {110, 110}};
    Records none;
    clipped(builder, {outline, hole}, request(OnPathInside), &away, none);
    EXPECT_TRUE(builder.contours().empty());
    EXPECT_TRUE(none.names.empty());
    EXPECT_TRUE(none.nameMap.empty());
}

TEST_F(SelectionGeneration, ClippedFillLinesAreSpacedFromTheTipRadiusExceptForEngraving)
{
    struct Case
    {
        const char *name;
        std::int32_t toolType;
        double spacing;
    };
    // Radius 3, tip radius 0.5, 40 % stepover.
    const std::vector<Case> cases = {
        {"flat end: from the tip radius", 1, 0.4},
        {"engraving tool: from the radius", 3, 2.4},
    };
    Mesh *pocket = shape(rectOutline(0, 0, 40, 30));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PathGenParams params = request(TwoWay);
        params.toolType = c.toolType;
        params.toolRadius = 3;
        params.tipRadius = 0.5f;
        params.stepOver = 40;
        params.endDepth = 1;
        ToolpathBuilder builder(&scene);
        Records records;
        clipped(builder, {pocket}, params, nullptr, records);
        EXPECT_NEAR(commonFillSpacing(workMoves(builder)), c.spacing, 1e-3);
    }
}

TEST_F(SelectionGeneration, ClippedLayersTakeOnlyTheBuildersOwnTabs)
{
    // An outside contour 1 away from a 20 x 10 rectangle, a tab on its lower side.
    Mesh *part = shape(rectOutline(0, 0, 20, 10));
    auto *marker = new Mesh("tab");
    part->add(marker);
    part->updateMatrixWorld();
    const SupportTabItem tab = test::boxTabBelow(*part, *marker);

    struct Case
    {
        const char *name;
        bool requestTab;
        bool builderTab;
        std::size_t supports;
    };
    const std::vector<Case> cases = {
        {"tab of the request", true, false, 0},
        {"tab of the builder", false, true, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PathGenParams params = request(OnPathOutside);
        if (c.requestTab)
            params.supportTabList = {tab};
        ToolpathBuilder builder(&scene);
        if (c.builderTab)
            builder.lstSupportTabs = {tab};
        Records records;
        clipped(builder, {part}, params, nullptr, records);
        ASSERT_TRUE(builder.ownedPathWork());
        EXPECT_EQ(builder.ownedPathWork()->supports.size(), c.supports);
        // Over a tab the deepest level lifts to the tab's top.
        bool raised = false;
        for (const PathMove &m : workMoves(builder))
            if (std::abs(m.y + 1.0) < 1e-3 && std::abs(m.x - 10.0) < 1.9 &&
                std::abs(m.z + 1.0) < 1e-4)
                raised = true;
        EXPECT_EQ(raised, c.builderTab);
    }
}

// ---- the selection run ----

TEST_F(SelectionGeneration, SelectionRunsReportTheDispatchCodes)
{
    struct Case
    {
        const char *name;
        std::int32_t kind;
        std::vector<std::vector<glm::vec2>> outlines;
        bool openFirst;
        std::int32_t result;
        bool previews; // some previews made before the code
    };
    const std::vector<Case> cases = {
        {"an open shape in a pocket",
         TwoWay,
         {rectOutline(0, 0, 20, 10)},
         true,
         kShapeNotClosed,
         false},
        {"an open shape in rings",
         Offset,
         {rectOutline(0, 0, 20, 10)},
         true,
         kShapeNotClosed,
         false},
        {"crossing shapes",
         Offset,
         {rectOutline(0, 0, 20, 10), rectOutline(10, 5, 30, 15)},
         false,
         kNoMachinableRegion,
         false},
        {"crossing shapes of an inside contour",
         OnPathInside,
         {rectOutline(0, 0, 20, 10), rectOutline(10, 5, 30, 15)},
         false,
         kNoMachinableRegion,
         false},
        // One tool: the pocket is cut once and the run is done.
        {"zig-zag", TwoWay, {rectOutline(0, 0, 20, 10)}, false, kGenerationDone, true},
        {"rings", Offset, {rectOutline(0, 0, 2.2f, 2.2f)}, false, kGenerationDone, true},
        {"an inside contour",
         OnPathInside,
         {rectOutline(0, 0, 20, 10)},
         false,
         kGenerationDone,
         true},
        {"an open line", OnLine, {rectOutline(0, 0, 20, 10)}, true, kGenerationDone, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Mesh *> selection;
        for (const auto &outline : c.outlines)
            selection.push_back(shape(outline));
        if (c.openFirst)
            selection.front()->geometry->position.values.pop_back();
        ToolpathBuilder builder(&scene);
        Records records;
        EXPECT_EQ(fromSelection(builder, selection, request(c.kind), records), c.result);
        EXPECT_EQ(!records.names.empty(), c.previews);
        EXPECT_EQ(namedMeshes(scene, records.nameMap).size(), records.names.size());
        EXPECT_EQ(records.requests.size(), records.names.size());
        EXPECT_TRUE(builder.getMeshNameMap().empty());
        scene.selectMeshes({}, true);
        for (Mesh *mesh : selection)
            scene.removeMesh(mesh);
    }
    // The run announces nothing on the hub.
    EXPECT_TRUE(hubLog().started.empty());
    EXPECT_TRUE(hubLog().busy.empty());
}

TEST_F(SelectionGeneration, AFurtherToolWithNothingLeftEndsWithNoRegionLeft)
{
    // The scene-selection driver runs one tool; the selection run itself still takes further
    // tools: the same tool again finds nothing its first pass left.
    Mesh *pocket = shape(rectOutline(0, 0, 20, 10));
    ToolpathBuilder builder(&scene);
    PathGenParams params = request(TwoWay);
    builder.setLayerParams({params});
    Records records;
    EXPECT_EQ(builder.generateFromSelection(params, {pocket}, records.names, records.requests,
                                            records.nameMap),
              kNoRegionLeft);
    EXPECT_FALSE(records.names.empty());
}

TEST_F(SelectionGeneration, SelectionPocketTakesTheRunsDepths)
{
    Mesh *pocket = shape(rectOutline(0, 0, 40, 30));
    ToolpathBuilder builder(&scene);
    // Replaced by the request itself.
    builder.setLayerParams({request(Offset), request(Offset)});
    Records records;
    PathGenParams params = request(Offset);
    params.toolRadius = 2;
    params.tipRadius = 2;
    params.endDepth = 9;
    ASSERT_EQ(fromSelection(builder, {pocket}, params, records, 0.5, 1.5), kGenerationDone);
    ASSERT_FALSE(records.requests.empty());
    for (const PathGenParams &r : records.requests) {
        EXPECT_EQ(r.startDepth, 0.5f);
        EXPECT_EQ(r.endDepth, 1.5f);
        EXPECT_EQ(r.toolRadius, 2.0f);
    }
    ASSERT_EQ(records.nameMap.count(0), 1u);
    const std::vector<Mesh *> first = namedMeshes(scene, {{0, records.nameMap.at(0)}});
    ASSERT_EQ(first.size(), 1u);
    // Every cut lies between the run's start and end depth, 2 in from the walls.
    const std::vector<PathMove> moves = workMoves(builder);
    for (const PathMove &m : moves) {
        if (m.kind == gcode::kCutMoveKind) {
            EXPECT_TRUE(m.z <= -0.5 + 1e-6 && m.z >= -1.5 - 1e-6) << m.z;
            EXPECT_GE(std::min({m.x, 40 - m.x, m.y, 30 - m.y}), 2 - 1e-3);
        }
    }
}

TEST_F(SelectionGeneration, RequestsThePassesCannotBeBuiltFromAreRefused)
{
    Mesh *pocket = shape(rectOutline(0, 0, 20, 10));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char *name;
        std::int32_t kind;
        float tipRadius;
        double start, end;
    };
    const std::vector<Case> cases = {
        // A flat end spaces its fill lines by its tip radius here.
        {"zig-zag without a tip radius", TwoWay, 0.0f, 0, 2},
        {"rings without a tip radius", Offset, 0.0f, 0, 2},
        {"start below the end", OnPathInside, 1.0f, 3, 2},
        {"depth that is not a number", OnPathInside, 1.0f, 0, nan},
        {"depth no float holds", OnPathInside, 1.0f, 0, 1e300},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PathGenParams params = request(c.kind);
        params.tipRadius = c.tipRadius;
        ToolpathBuilder builder(&scene);
        Records records;
        EXPECT_EQ(fromSelection(builder, {pocket}, params, records, c.start, c.end),
                  kInvalidRequest);
        EXPECT_TRUE(records.names.empty());
    }
}

TEST_F(SelectionGeneration, StopEndsTheSelectionRunAndKeepsItsRecords)
{
    Mesh *a = shape(rectOutline(0, 0, 20, 10));
    Mesh *b = shape(rectOutline(40, 0, 60, 10));
    Mesh *c = shape(rectOutline(80, 0, 100, 10));
    ToolpathBuilder builder(&scene);
    // Two levels per shape: the stop comes during the second shape.
    hubLog().onStep = [&builder](int step) {
        if (step == 4)
            builder.requestStop();
    };
    Records records;
    PathGenParams params = request(OnPathInside);
    params.pathOrder = 1;
    const std::int32_t result = fromSelection(builder, {a, b, c}, params, records);
    hubLog().onStep = nullptr;
    EXPECT_EQ(result, kGenerationStopped);
    EXPECT_EQ(records.names.size(), 1u);
    EXPECT_EQ(namedMeshes(scene, records.nameMap).size(), 1u);

    // A stop belongs to its run.
    Records next;
    EXPECT_EQ(fromSelection(builder, {a, b, c}, params, next), kGenerationDone);
    EXPECT_EQ(next.names.size(), 3u);
}

TEST_F(SelectionGeneration, DrillingMarksEachHoleWithAMarkerThatFitsIt)
{
    // A small hole and a wide one, selected far one first; drilled nearest the start first.
    Mesh *wide = shape(rectOutline(30, 30, 40, 40));
    Mesh *small = shape(rectOutline(4, 4, 6, 6));
    ToolpathBuilder builder(&scene);
    PathGenParams params = request(Drill);
    params.retractMode = 1;
    params.retractZ = 1;
    Records records;
    ASSERT_EQ(fromSelection(builder, {wide, small}, params, records), kGenerationDone);

    // Per hole: its marker, then its preview; a copy of the request with each.
    ASSERT_EQ(records.names.size(), 4u);
    EXPECT_EQ(records.requests.size(), 4u);
    std::vector<float> radii;
    std::vector<glm::vec3> pivots;
    for (const std::string &id : records.names) {
        Mesh *mesh = scene.findMeshRecursive(id);
        ASSERT_TRUE(mesh);
        if (auto *drill = dynamic_cast<DrillGeometry *>(mesh->geometry)) {
            radii.push_back(drill->radius);
            pivots.emplace_back(mesh->worldMatrix[3]);
        }
    }
    EXPECT_EQ(radii, (std::vector<float>{1.0f, 2.5f}));
    ASSERT_EQ(pivots.size(), 2u);
    EXPECT_EQ(pivots[0], glm::vec3(5, 5, 0));
    EXPECT_EQ(pivots[1], glm::vec3(35, 35, 0));
    // The markers are the builder's to remove on its next run; the previews are the caller's.
    ASSERT_EQ(builder.getMeshNameMap().count(0), 1u);
    EXPECT_EQ(builder.getMeshNameMap().at(0),
              (std::vector<std::string>{records.names[0], records.names[2]}));
    EXPECT_EQ(records.nameMap.at(0),
              (std::vector<std::string>{records.names[1], records.names[3]}));

    // The last hole's levels: down to each level at its centre, back up to the retract height.
    std::vector<glm::dvec3> points;
    for (const PathMove &m : workMoves(builder))
        points.emplace_back(m.x, m.y, m.z);
    EXPECT_EQ(points,
              (std::vector<glm::dvec3>{{35, 35, -1}, {35, 35, 1}, {35, 35, -2}, {35, 35, 1}}));
}

} // namespace
} // namespace preview
