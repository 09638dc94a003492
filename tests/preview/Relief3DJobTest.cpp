// The 3D relief run headless from the scene's snapshot for every boundary and strategy: passes
// for each tool inside the boundary, the same again from the same snapshot, and a Stop that
// ends the run.
#include "ReliefScene.h"

#include <cam/Relief3DGenerator.h>
#include <platform/Job.h>
#include <platform/StoppableWork.h>
#include <preview/ReliefSnapshot.h>

#include <geometry/Box3.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace relieftest {
namespace {

using glm::vec3;
using toolpath::PathGenParams;

struct ReliefCase
{
    const char *name;
    std::int32_t bounding;
    std::int32_t pathKind;
    bool finishing;
    bool secondTool;
    bool turnedFrame;
};

class ReliefJob : public ReliefTest, public ::testing::WithParamInterface<ReliefCase>
{
protected:
    Mesh *addSquareOutline(float x0, float y0, float x1, float y1)
    {
        auto *g = new Geometry;
        g->position.setData({{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, {x0, y0, 0}});
        return addModel(new Mesh(g, nullptr, MeshKind::Shape));
    }
};

TEST_P(ReliefJob, EachToolCutsWithinTheBoundaryAndASecondRunMakesTheSame)
{
    const ReliefCase &c = GetParam();
    const std::vector<vec3> soup = tenthSizeHead(vec3(3.0f, -2.0f, 0.0f));
    if (soup.empty())
        GTEST_SKIP() << "occt-misc head.stl is not installed";
    if (c.turnedFrame) {
        node->setMatrix(glm::translate(glm::rotate(glm::mat4(1.0f), glm::radians(30.0f),
                                                   vec3(0, 0, 1)),
                                       vec3(4.0f, -7.0f, 1.5f)),
                        false);
        node->updateMatrixWorld();
    }
    Mesh *head = addModel(soupModel(soup));
    addGrid(-9, -20, 15, 16);
    std::vector<Mesh *> targets{head};
    if (c.bounding == 2)
        targets.push_back(addSquareOutline(-4, -10, 8, 6));

    PathGenParams q = ballRequest(1.5f, 2.0f);
    q.bounding = c.bounding;
    q.pathKind = c.pathKind;
    q.finishing = c.finishing;
    q.stepOver = 60.0;
    q.sideAllowance = 0.2f;
    std::vector<PathGenParams> further;
    if (c.secondTool) {
        PathGenParams small = ballRequest(0.75f, 1.0f);
        small.pathKind = c.pathKind;
        small.bounding = c.bounding;
        small.finishing = true;
        small.stepOver = 70.0;
        further.push_back(small);
    }

    const cam::Relief3DInput input = preview::relief3DInputOf(scene, targets, q, further);
    InlineJobContext job;
    const cam::OperationResult made = cam::generateRelief3D(input, job);
    ASSERT_EQ(made.code, 0);
    std::vector<std::int32_t> keys;
    for (const auto &entry : made.passes)
        keys.push_back(entry.first);
    const std::vector<std::int32_t> tools = c.secondTool ? std::vector<std::int32_t>{0, 1}
                                                          : std::vector<std::int32_t>{0};
    EXPECT_EQ(keys, tools);
    EXPECT_GT(made.processingTime, 0.0);

    // Where the tool may cut, in the work frame: the grid's rectangle (world), the outline's or
    // the head's box, both under the node, grown by the tool.
    const glm::mat4 toWork = glm::inverse(node->worldMatrix);
    Box3 reach;
    if (c.bounding == 1) {
        for (const vec3 &corner : Box3::fromPoints(vec3(-9, -20, 0), vec3(15, 16, 0)).corners())
            reach.expandByPoint(vec3(toWork * glm::vec4(corner, 1.0f)));
    } else if (c.bounding == 2) {
        reach = Box3::fromPoints(vec3(-4, -10, 0), vec3(8, 6, 0));
    } else {
        for (const vec3 &p : soup)
            reach.expandByPoint(p);
    }
    const float grow = 1.5f + 0.2f + 1e-3f;
    std::size_t points = 0;
    for (const auto &[layer, paths] : made.passes) {
        for (std::size_t i = 0; i < paths.size(); ++i) {
            const toolpath::Toolpath &path = *paths[i];
            ASSERT_EQ(path.kinds.size(), path.size());
            for (std::size_t k = 0; k < path.size(); ++k) {
                const vec3 &p = path.positions[k];
                ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
                if (path.kinds[k] != toolpath::MoveKind::Cut)
                    continue;
                EXPECT_GE(p.x, reach.min.x - grow) << "layer " << layer << " path " << i << " move " << k;
                EXPECT_LE(p.x, reach.max.x + grow) << "layer " << layer << " path " << i << " move " << k;
                EXPECT_GE(p.y, reach.min.y - grow) << "layer " << layer << " path " << i << " move " << k;
                EXPECT_LE(p.y, reach.max.y + grow) << "layer " << layer << " path " << i << " move " << k;
            }
            points += path.size();
        }
    }
    EXPECT_GT(points, 20u) << "a relief this small still has passes";

    // The run keeps nothing between runs: the same snapshot gives the same passes.
    const cam::OperationResult again = cam::generateRelief3D(input, job);
    ASSERT_EQ(again.code, 0);
    ASSERT_EQ(again.passes.size(), made.passes.size());
    EXPECT_EQ(again.processingTime, made.processingTime);
    for (const auto &[layer, paths] : made.passes) {
        ASSERT_EQ(again.passes.at(layer).size(), paths.size()) << "layer " << layer;
        for (std::size_t i = 0; i < paths.size(); ++i) {
            EXPECT_EQ(again.passes.at(layer)[i]->positions, paths[i]->positions);
            EXPECT_EQ(again.passes.at(layer)[i]->kinds, paths[i]->kinds);
            EXPECT_EQ(again.passes.at(layer)[i]->retractBefore, paths[i]->retractBefore);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Boundaries, ReliefJob,
    ::testing::Values(ReliefCase{"ModelOutlineRings", 0, toolpath::Offset, true, false, false},
                      ReliefCase{"ModelOutlineLinesTwoTools", 0, toolpath::TwoWay, false, true,
                                 false},
                      ReliefCase{"GridLinesTurnedFrame", 1, toolpath::TwoWay, false, false, true},
                      ReliefCase{"GridRingsTwoTools", 1, toolpath::Offset, true, true, false},
                      ReliefCase{"VectorRings", 2, toolpath::Offset, true, false, true},
                      ReliefCase{"VectorLinesTwoTools", 2, toolpath::TwoWay, false, true, false}),
    [](const ::testing::TestParamInfo<ReliefCase> &info) { return info.param.name; });

// Asks for Stop at the first progress report: the run ends before its next tool.
class StopAtFirstReport : public JobContext
{
public:
    bool cancelled() const override { return reports > 0; }
    void progress(double, const QString &) override { ++reports; }
    int reports = 0;
};

// Asks for Stop from its third look on: the run's own checks before the first tool take two.
// The first OpenCL query's search, run aside, reads Stop by the clock: not counted.
class StopAtThirdLook : public JobContext
{
public:
    bool cancelled() const override { return inStoppableWait() ? looks >= 3 : ++looks >= 3; }
    void progress(double, const QString &) override {}
    mutable int looks = 0;
};

TEST_F(ReliefTest, StopIsSeenWhileAToolDropsOntoThePart)
{
    Mesh *box = addModel(soupModel(boxTriangles({0, 0, -6}, {10, 10, 0})));
    PathGenParams q = ballRequest(1.5f, 2.0f);
    q.bounding = 0;
    q.finishing = true;
    const cam::Relief3DInput input = preview::relief3DInputOf(scene, {box}, q, {});
    StopAtThirdLook stop;
    EXPECT_THROW(cam::generateRelief3D(input, stop), JobCancelled);
    EXPECT_EQ(stop.looks, 3);
}

TEST_F(ReliefTest, StopEndsTheHeadlessRunAndATargetlessRunMakesNothing)
{
    Mesh *box = addModel(soupModel(boxTriangles({0, 0, -6}, {10, 10, 0})));
    PathGenParams q = ballRequest(1.5f, 2.0f);
    q.bounding = 0;
    q.finishing = true;
    const cam::Relief3DInput input = preview::relief3DInputOf(scene, {box}, q, {});
    StopAtFirstReport stop;
    EXPECT_THROW(cam::generateRelief3D(input, stop), JobCancelled);
    EXPECT_GT(stop.reports, 0);

    InlineJobContext job;
    EXPECT_EQ(cam::generateRelief3D(input, job).code, 0);
    const cam::Relief3DInput none = preview::relief3DInputOf(scene, {}, q, {});
    const cam::OperationResult nothing = cam::generateRelief3D(none, job);
    EXPECT_EQ(nothing.code, cam::kReliefNothingMade);
    EXPECT_TRUE(nothing.passes.empty());
    EXPECT_EQ(nothing.processingTime, 0.0);

    PathGenParams drill = q;
    drill.toolType = 5;
    const cam::Relief3DInput refused = preview::relief3DInputOf(scene, {box}, drill, {});
    EXPECT_EQ(cam::generateRelief3D(refused, job).code, cam::kReliefToolRefused);
}

// The highest cut of a run's passes, and how many cuts there are.
std::pair<float, std::size_t> highestCut(const cam::OperationResult &made)
{
    float top = -1e30f;
    std::size_t cuts = 0;
    for (const auto &[layer, paths] : made.passes)
        for (const auto &path : paths)
            for (std::size_t k = 0; k < path->size(); ++k)
                if (path->kinds[k] == toolpath::MoveKind::Cut) {
                    top = std::max(top, path->positions[k].z);
                    ++cuts;
                }
    return {top, cuts};
}

// The tool rests on the part in the node's frame: a node lifted by 7 leaves the box's top at 0
// there, not at its world height. Only models make the part: a line mesh over the box is none.
TEST_F(ReliefTest, TheToolRestsOnTheModelsInTheWorkFrame)
{
    node->setMatrix(glm::translate(glm::mat4(1.0f), vec3(0, 0, 7)), false);
    node->updateMatrixWorld();
    Mesh *box = addModel(soupModel(boxTriangles({0, 0, -6}, {10, 10, 0})));
    Mesh *lid = soupModel(boxTriangles({-5, -5, 2}, {15, 15, 3}));
    lid->kind = MeshKind::Shape;
    addModel(lid);
    PathGenParams q = ballRequest(1.5f, 2.0f);
    q.bounding = 0;
    q.finishing = true;
    const cam::Relief3DInput input = preview::relief3DInputOf(scene, {box}, q, {});
    ASSERT_EQ(input.part.size(), 1u) << "the line mesh is no part";
    EXPECT_EQ(input.part[0].toWork, glm::inverse(node->worldMatrix) * box->worldMatrix);

    InlineJobContext job;
    const cam::OperationResult made = cam::generateRelief3D(input, job);
    ASSERT_EQ(made.code, 0);
    const auto [top, cuts] = highestCut(made);
    ASSERT_GT(cuts, 0u);
    EXPECT_NEAR(top, 0.0f, 1e-3f) << "the ball's tip on the box's top in the work frame";
}

// The part's index lists are the import's: one naming a position the mesh does not hold fails
// the run, nothing kept; a trailing entry that makes no triangle is left out.
TEST_F(ReliefTest, APartIndexPastItsPositionsFailsTheRun)
{
    Mesh *box = addModel(soupModel(boxTriangles({0, 0, -6}, {10, 10, 0})));
    struct Case
    {
        const char *name;
        std::vector<std::uint32_t> indices;
        std::int32_t code;
    };
    const Case cases[] = {
        {"an index past the positions", {0, 1, 2, 0, 2, 40}, toolpath::kGenerationFailed},
        {"a trailing entry", {0, 1, 2, 0, 2, 3, 1}, toolpath::kGenerationDone},
    };
    PathGenParams q = ballRequest(1.5f, 2.0f);
    q.bounding = 0;
    q.finishing = true;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto *g = new Geometry;
        g->position.setData({{20, 0, -1}, {30, 0, -1}, {30, 10, -1}, {20, 10, -1}});
        g->indices.setData(c.indices);
        Mesh *imported = addModel(new Mesh(g, nullptr, MeshKind::Ordinary));
        const cam::Relief3DInput input = preview::relief3DInputOf(scene, {box}, q, {});
        ASSERT_EQ(input.part.size(), 2u);
        InlineJobContext job;
        const cam::OperationResult made = cam::generateRelief3D(input, job);
        EXPECT_EQ(made.code, c.code);
        EXPECT_EQ(made.passes.empty(), c.code != toolpath::kGenerationDone);
        node->remove(imported);
        delete imported;
    }
}

// A simulation that loads at once and leaves a slab over the parts, or never loads.
class SlabSimulation final : public toolpath::TriDexelSimulation
{
public:
    explicit SlabSimulation(bool loads) : loads(loads) {}
    void load(const std::string &, float) override
    {
        state.ready = loads;
        state.moveCount = 3;
    }
    toolpath::TriDexelStatus status() const override { return state; }
    void play() override { state.currentMove = state.moveCount; }
    bool takeResultMesh(toolpath::TriDexelResultMesh &out) override
    {
        for (const vec3 &p : boxTriangles({-5, -5, -1}, {35, 15, 0})) {
            out.indices.push_back(static_cast<std::uint32_t>(out.vertices.size()));
            out.vertices.push_back({p.x, p.y, p.z, 0, 0, 1});
        }
        return true;
    }
    bool loads;
    toolpath::TriDexelStatus state;
};

// Stops from its nth look on, the reads around the calls run aside not counted.
class StopAtLook : public JobContext
{
public:
    explicit StopAtLook(int n) : at(n) {}
    bool cancelled() const override { return inStoppableWait() ? looks >= at : ++looks >= at; }
    void progress(double, const QString &) override {}
    int at;
    mutable int looks = 0;
};

TEST_F(ReliefTest, ARestRunCutsOnItsSimulatedStockAndStopsInTheWait)
{
    std::vector<vec3> soup = boxTriangles({0, 0, -6}, {10, 10, 0});
    const std::vector<vec3> second = boxTriangles({20, 0, -4}, {30, 10, 0});
    soup.insert(soup.end(), second.begin(), second.end());
    Mesh *model = addModel(soupModel(soup));
    addGrid(-5, -5, 35, 15);
    PathGenParams q = ballRequest(1.0f, 1.0f);
    q.pathKind = toolpath::TwoWay;
    q.useReferencePaths = true;
    q.referencePathIds = {"earlier"};
    const std::string program = "G0 Z5\nG1 X10 F100\n";
    cam::Relief3DInput input = preview::relief3DInputOf(scene, {model}, q, {});
    // One source whose program the export writes as it is: a four-axis job alone.
    gcode::ExportOperation source;
    source.fourAxisJob = true;
    source.pathState = 1;
    source.fourAxisProgram = program;
    input.restSources.operations = {source};
    ASSERT_FALSE(cam::reliefRestProgram(input.restSources).empty());
    input.restSimulation = [] { return std::make_unique<SlabSimulation>(true); };
    InlineJobContext job;
    const cam::OperationResult made = cam::generateRelief3D(input, job);

    ASSERT_EQ(made.code, 0);
    ASSERT_EQ(made.passes.count(0), 1u);
    ASSERT_FALSE(made.passes.at(0).empty());
    EXPECT_GT(made.processingTime, 0.0);

    // A simulation that never loads fails by the deadline, read on the run's clock.
    std::chrono::steady_clock::time_point now{};
    input.clock = [&now] { return now += std::chrono::milliseconds(1); };
    input.restWait = std::chrono::milliseconds(50);
    input.restSimulation = [] { return std::make_unique<SlabSimulation>(false); };
    EXPECT_EQ(cam::generateRelief3D(input, job).code, cam::kReliefRestFailed);
    EXPECT_LE(now.time_since_epoch(), std::chrono::milliseconds(60));
    // Stop ends the wait: asked for at the third look, the second one in the wait.
    input.restWait = std::chrono::hours(1);
    StopAtLook stop(3);
    EXPECT_THROW(cam::generateRelief3D(input, stop), JobCancelled);
    EXPECT_EQ(stop.looks, 3);
    // Without a simulation or a program the rest passes are not made as full passes.
    input.restSimulation = nullptr;
    EXPECT_EQ(cam::generateRelief3D(input, job).code, cam::kReliefRestFailed);
    input.restSimulation = [] { return std::make_unique<SlabSimulation>(true); };
    input.restSources = cam::ReliefRestSources();
    EXPECT_EQ(cam::generateRelief3D(input, job).code, cam::kReliefRestFailed);
}

} // namespace
} // namespace relieftest
