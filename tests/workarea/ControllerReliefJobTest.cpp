// The 3D relief job: its requests per tool, and what a build stores in the record.
#include "ControllerFixture.h"
#include "ExportOnJob.h"

#include <support/Wait.h>

#include <cam/Relief3DGenerator.h>
#include <cam/TriDexelSimulation.h>
#include <preview/ToolpathBuilder.h>
#include <preview/TriDexelSessionSimulation.h>
#include <project/PathType.h>
#include <project/operation/Relief3DPath.h>
#include <render/primitives/GCodeGeometry.h>
#include <render/primitives/Geometry.h>
#include <render/scene/AxisNodeMesh.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace controllertest {
namespace {

using toolpath::PathGenParams;

std::unique_ptr<Tool> ballTool(double diameter, int number)
{
    std::unique_ptr<Tool> tool = flatTool(diameter, number, QStringLiteral("ball"));
    tool->setToolType(0);
    tool->setTipDiameter(diameter);
    return tool;
}

TEST(ControllerReliefJob, RequestsCarryEachToolsOwnValuesAndTheFirstTheRestSources)
{
    Relief3DPath record;
    std::vector<PathGenParams> requests;
    EXPECT_EQ(DesignAreaController::instance()->requests().relief3DRequests(record, requests),
              DesignAreaController::kNoTool);
    std::unique_ptr<Tool> rough = ballTool(6.0, 1);
    rough->setFluteLength(20.0);
    std::unique_ptr<Tool> finish = ballTool(2.0, 2);
    finish->setFluteLength(8.0);
    record.addTool(rough.release());
    record.addTool(finish.release());
    record.setPocketStrategy(1);
    record.setDirection(1);
    record.setBounding(2);
    record.setBoundOffset(0.5f);
    record.setToolContainment(1);
    record.setMachiningAllowance({0.3});
    record.setSideAllowance({0.2, 0.9});
    record.setFinishing({false, true});
    record.setReliefDirection(1);
    Relief3DPath earlier;
    earlier.setId("earlier-path");
    record.setRestMachiningPaths({&earlier});
    ASSERT_EQ(DesignAreaController::instance()->requests().relief3DRequests(record, requests), 0);
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].pathKind, toolpath::TwoWay);
    EXPECT_EQ(requests[0].clearDirection, 2);
    EXPECT_EQ(requests[1].bounding, 2);
    EXPECT_FLOAT_EQ(requests[1].boundOffset, 0.5f);
    EXPECT_EQ(requests[1].toolContainment, 1);
    EXPECT_EQ(requests[1].reliefDirection, 1);
    EXPECT_FLOAT_EQ(requests[0].fluteLength, 20.0f);
    EXPECT_FLOAT_EQ(requests[1].fluteLength, 8.0f);
    EXPECT_FLOAT_EQ(requests[0].axialAllowance, 0.3f);
    EXPECT_FLOAT_EQ(requests[1].axialAllowance, 0.0f) << "no entry: no allowance";
    EXPECT_FALSE(requests[0].finishing);
    EXPECT_TRUE(requests[1].finishing);
    EXPECT_FLOAT_EQ(requests[0].sideAllowance, 0.2f);
    EXPECT_FLOAT_EQ(requests[1].sideAllowance, 0.0f);
    EXPECT_EQ(requests[0].referencePathIds, std::vector<std::string>{"earlier-path"});
    EXPECT_TRUE(requests[1].referencePathIds.empty());
    EXPECT_FLOAT_EQ(requests[1].toolRadius, 1.0f);
}

class ControllerReliefScene : public ControllerTest
{
protected:
    // A ramp falling from z 0 to -4 along x over a 10 x 10 square, with a floor below.
    Mesh *addRamp()
    {
        const std::vector<glm::vec3> soup = {{0, 0, 0},   {10, 0, -4},  {10, 10, -4},
                                             {0, 0, 0},   {10, 10, -4}, {0, 10, 0},
                                             {0, 0, -5},  {10, 10, -5}, {10, 0, -5},
                                             {0, 0, -5},  {0, 10, -5},  {10, 10, -5}};
        auto *g = new Geometry;
        g->position.setData(soup);
        std::vector<std::uint32_t> indices(soup.size());
        for (std::uint32_t i = 0; i < indices.size(); ++i)
            indices[i] = i;
        g->indices.setData(indices);
        Mesh *mesh = scene->attachToAxisNode(new Mesh(g, nullptr, MeshKind::Ordinary));
        mesh->updateMatrixWorld();
        return mesh;
    }
    std::unique_ptr<Relief3DPath> reliefOf(Mesh *model)
    {
        auto record = std::make_unique<Relief3DPath>();
        record->addTool(ballTool(2.0, 1).release());
        record->setBounding(0);
        record->setPocketStrategy(0);
        record->setToolContainment(2);
        record->setFinishing({true});
        record->setRestMachining(true); // no sources ticked: a plain relief
        record->setSelectedMeshes({model->id});
        return record;
    }
};

TEST_F(ControllerReliefScene, ABuildStoresItsMapAndTimeAndTheNextReplacesThem)
{
    Mesh *model = addRamp();
    std::unique_ptr<Relief3DPath> record = reliefOf(model);
    ASSERT_EQ(calculateOnJob(*record), 0);
    const auto first = record->getGcodeMeshUuidMap();
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first.begin()->first, 0);
    EXPECT_GT(record->getProcessingTime(), 0.0);
    EXPECT_NE(record->getProcessingTime(), 3210.0);
    EXPECT_EQ(previewsInScene(*record), first.begin()->second.size());

    ASSERT_EQ(calculateOnJob(*record), 0);
    expectGone(first);
    EXPECT_GT(previewsInScene(*record), 0u);

    // A build that makes nothing is no success and leaves the earlier previews, their
    // toolpaths and time as they were (the record is marked failed by the work area).
    record->setSelectedMeshes({});
    const auto second = record->getGcodeMeshUuidMap();
    const double time = record->getProcessingTime();
    const std::int32_t answer = calculateOnJob(*record);
    EXPECT_LT(answer, 0);
    EXPECT_FALSE(DesignAreaController::jobResultMessage(PathType::kRelief3D, answer).isEmpty());
    EXPECT_EQ(record->getGcodeMeshUuidMap(), second);
    EXPECT_EQ(previewsInScene(*record), second.begin()->second.size());
    EXPECT_NE(controller->toolpathStore().find(record->getId(), second), nullptr);
    EXPECT_EQ(record->getProcessingTime(), time);
}

TEST_F(ControllerReliefScene, ARecordWithoutToolsIsNoSuccessAndKeepsItsPreviews)
{
    Mesh *model = addRamp();
    std::unique_ptr<Relief3DPath> record = reliefOf(model);
    ASSERT_EQ(calculateOnJob(*record), 0);
    const auto made = record->getGcodeMeshUuidMap();
    Relief3DPath toolless;
    toolless.setSelectedMeshes({model->id});
    toolless.setGcodeMeshUuidMap(made);
    const std::int32_t answer = calculateOnJob(toolless);
    EXPECT_EQ(answer, DesignAreaController::kNoTool);
    EXPECT_FALSE(DesignAreaController::jobResultMessage(PathType::kRelief3D, answer).isEmpty());
    EXPECT_EQ(toolless.getGcodeMeshUuidMap(), made) << "nothing ran, nothing is taken away";
    EXPECT_EQ(previewsInScene(*record), made.begin()->second.size());
}

TEST_F(ControllerReliefScene, RestMachiningWithoutASimulationFailsAndSaysSo)
{
    Mesh *model = addRamp();
    std::unique_ptr<Relief3DPath> record = reliefOf(model);
    std::unique_ptr<Relief3DPath> earlier = reliefOf(model);
    earlier->setId("earlier");
    ASSERT_EQ(calculateOnJob(*earlier), 0);
    record->setRestMachiningPaths({earlier.get()});
    controller->jobs().reliefSimulationFactory = [] { return nullptr; };
    const std::int32_t answer = calculateOnJob(*record);
    EXPECT_EQ(answer, cam::kReliefRestFailed);
    EXPECT_FALSE(DesignAreaController::jobResultMessage(PathType::kRelief3D, answer).isEmpty());
    EXPECT_TRUE(record->getGcodeMeshUuidMap().empty());
}

// A simulation whose sources cut the stock down to a sheet far below the part.
class SheetLeftSimulation final : public toolpath::TriDexelSimulation
{
public:
    void load(const std::string &, float) override
    {
        state.ready = true;
        state.moveCount = 1;
    }
    toolpath::TriDexelStatus status() const override { return state; }
    void play() override { state.currentMove = state.moveCount; }
    bool takeResultMesh(toolpath::TriDexelResultMesh &out) override
    {
        out.vertices = {{-1000, -1000, -100, 0, 0, 1},
                        {1000, -1000, -100, 0, 0, 1},
                        {0, 1000, -100, 0, 0, 1}};
        out.indices = {0, 1, 2};
        return true;
    }

private:
    toolpath::TriDexelStatus state;
};

// Rest machining after sources that left nothing the tool can reach: the answer says that, not
// that no part of the models can be machined.
TEST_F(ControllerReliefScene, RestMachiningWithNothingLeftSaysSo)
{
    Mesh *model = addRamp();
    std::unique_ptr<Relief3DPath> earlier = reliefOf(model);
    earlier->setId("earlier");
    ASSERT_EQ(calculateOnJob(*earlier), 0);
    earlier->setPathState(1);
    controller->jobs().reliefSimulationFactory = [] {
        return std::make_unique<SheetLeftSimulation>();
    };
    std::unique_ptr<Relief3DPath> record = reliefOf(model);
    record->setRestMachiningPaths({earlier.get()});
    const std::int32_t answer = calculateOnJob(*record);
    EXPECT_EQ(answer, cam::kReliefRestNothingLeft);
    EXPECT_EQ(DesignAreaController::jobResultMessage(PathType::kRelief3D, answer).toStdString(),
              "The source toolpaths leave no material this tool can remove, so no rest machining "
              "tool path was made.");
    EXPECT_TRUE(record->getGcodeMeshUuidMap().empty());
}

// The cut points of a record's previews, in the origin node's frame.
std::vector<glm::vec3> cutPoints(Scene &scene, const Relief3DPath &record)
{
    std::vector<glm::vec3> points;
    for (const auto &entry : record.getGcodeMeshUuidMap())
        for (const std::string &uuid : entry.second) {
            Mesh *mesh = scene.findMeshRecursive(uuid);
            const auto *g = mesh ? dynamic_cast<const GCodeGeometry *>(mesh->geometry) : nullptr;
            if (!g || !g->sourceToolpath)
                continue;
            const toolpath::Toolpath &path = *g->sourceToolpath;
            for (std::size_t i = 0; i < path.size(); ++i)
                if (toolpath::isCutting(path.kinds[i]))
                    points.push_back(path.positions[i]);
        }
    return points;
}

// Where a ball of radius r whose tip ran through the points left the stock at (x, y): the
// lowest point of its surface there, or +inf where it never came.
float ballFloor(const std::vector<glm::vec3> &tips, float r, float x, float y)
{
    float floor = std::numeric_limits<float>::infinity();
    for (const glm::vec3 &t : tips) {
        const float d2 = (t.x - x) * (t.x - x) + (t.y - y) * (t.y - y);
        if (d2 < r * r)
            floor = std::min(floor, t.z + r - std::sqrt(r * r - d2));
    }
    return floor;
}

// Records what the work area loads, then plays it on the real session.
class RecordingSimulation final : public toolpath::TriDexelSimulation
{
public:
    RecordingSimulation(std::vector<toolpath::TriDexelStatus> &seen,
                        std::vector<std::string> &programs)
        : inner(preview::makeTriDexelSessionSimulation()), ends(seen), loaded(programs)
    {
    }
    void load(const std::string &program, float cellSize) override
    {
        loaded.push_back(program);
        inner->load(program, cellSize);
    }
    toolpath::TriDexelStatus status() const override { return inner->status(); }
    void play() override { inner->play(); }
    bool takeResultMesh(toolpath::TriDexelResultMesh &out) override
    {
        ends.push_back(inner->status());
        return inner->takeResultMesh(out);
    }

private:
    std::unique_ptr<toolpath::TriDexelSimulation> inner;
    std::vector<toolpath::TriDexelStatus> &ends;
    std::vector<std::string> &loaded;
};

// A big ball first, then a small one over the same ramp, on the program's own simulation of
// the first: the rest passes lie only where the big ball left material, and the simulated
// stock does not stay in the scene.
TEST_F(ControllerReliefScene, RestMachiningSimulatesItsSourcesOnTheTriDexelStock)
{
    // The origin's node sits on the stock's top front left corner, as the work area places it
    // for that origin; the program is written in the node's frame.
    const StockInfo stock = ProjectManager::instance()->stockInfo();
    AxisNodeMesh *node = scene->currentAxisNode();
    node->setPosition(glm::vec3(-stock.length / 2, -stock.width / 2, stock.height / 2));
    node->updateMatrixWorld();
    Mesh *model = addRamp();
    // Roughing in layers: what the big ball took leaves no layer to the small one.
    const auto roughing = [this, model] {
        std::unique_ptr<Relief3DPath> r = reliefOf(model);
        r->setFinishing({false});
        return r;
    };
    // A plain relief of the small ball, for the count of a full run.
    std::unique_ptr<Relief3DPath> plain = roughing();
    ASSERT_EQ(calculateOnJob(*plain), 0);
    const std::size_t full = cutPoints(*scene, *plain).size();
    std::unique_ptr<Relief3DPath> earlier = roughing();
    earlier->setId("earlier");
    earlier->clearTools();
    earlier->addTool(ballTool(6.0, 1).release());
    // Rapids above the stock's top, as the exported program below needs them.
    PathSafePosition safe;
    safe.setSafeZ(15.0);
    safe.setStartZ(5.0);
    earlier->setSafePosition(safe);
    ASSERT_EQ(calculateOnJob(*earlier), 0);
    // What the job runner marks after a build: the export writes only calculated records.
    earlier->setPathState(1);
    const std::vector<glm::vec3> first = cutPoints(*scene, *earlier);
    ASSERT_FALSE(first.empty());

    std::vector<toolpath::TriDexelStatus> ends;
    std::vector<std::string> programs;
    controller->jobs().reliefSimulationFactory = [&ends, &programs] {
        return std::make_unique<RecordingSimulation>(ends, programs);
    };
    std::unique_ptr<Relief3DPath> record = roughing();
    record->setRestMachiningPaths({earlier.get()});
    const std::int32_t answer = calculateOnJob(*record);
    ASSERT_EQ(answer, 0) << DesignAreaController::jobResultMessage(PathType::kRelief3D, answer)
                                .toStdString();
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_FALSE(ends[0].failed);
    EXPECT_EQ(ends[0].currentMove, ends[0].moveCount);

    // The simulated stock, carried into the node's frame, is the project's stock box there.
    const glm::mat4 toNode = glm::inverse(node->worldMatrix) *
                             ends[0].stockTransform;
    const glm::vec3 low(toNode * glm::vec4(ends[0].stockMin, 1.0f));
    const glm::vec3 high(toNode * glm::vec4(ends[0].stockMax, 1.0f));
    const Box3 box = controller->stock().stockBoxInOrigin(stock.length, stock.width, stock.height);
    EXPECT_NEAR(glm::distance(low, box.min), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::distance(high, box.max), 0.0f, 1e-3f);

    const std::vector<glm::vec3> rest = cutPoints(*scene, *record);
    ASSERT_FALSE(rest.empty());
    // Each rest point: somewhere under the small ball the big one stayed above it by more than
    // the simulation's cell.
    const float small = 1.0f, big = 3.0f, slack = 0.6f;
    std::size_t outside = 0;
    for (const glm::vec3 &q : rest) {
        bool left = false;
        for (float dx = -small; dx <= small && !left; dx += 0.25f)
            for (float dy = -small; dy <= small && !left; dy += 0.25f) {
                const float d2 = dx * dx + dy * dy;
                if (d2 > small * small)
                    continue;
                const float tool = q.z + small - std::sqrt(small * small - d2);
                left = ballFloor(first, big, q.x + dx, q.y + dy) > tool - slack;
            }
        outside += left ? 0 : 1;
    }
    EXPECT_EQ(outside, 0u) << "of " << rest.size() << " rest points";
    // Not everything: the big ball did reach parts of the ramp.
    std::size_t reached = 0;
    for (const glm::vec3 &q : first)
        reached += ballFloor(first, big, q.x, q.y) < q.z + 0.1f ? 1 : 0;
    EXPECT_GT(reached, 0u);
    // The stock the big ball left trims the small ball's run.
    EXPECT_LT(rest.size(), full / 2) << "a full run has " << full;

    // Calculate runs the same rest relief on the operation job, its simulation made and played
    // on the job's thread: the same passes, point for point, and the same time.
    const double builderTime = record->getProcessingTime();
    ASSERT_TRUE(OperationJobs::runsAsOperationJob(*record));
    std::optional<std::int32_t> done;
    ASSERT_EQ(controller->jobs().startShapeJob(*record, [&done](std::int32_t a) { done = a; }),
              DesignAreaController::kJobStarted);
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return done.has_value(); }, 120000));
    ASSERT_EQ(*done, 0) << DesignAreaController::jobResultMessage(PathType::kRelief3D, *done)
                               .toStdString();
    EXPECT_EQ(ends.size(), 2u);
    EXPECT_EQ(cutPoints(*scene, *record), rest);
    EXPECT_EQ(record->getProcessingTime(), builderTime);
    // The job got the sources' stored toolpaths and wrote them itself: the program the export
    // writes of them, byte for byte, as the builder loaded.
    ASSERT_EQ(programs.size(), 2u);
    const std::string exported = exportOnJob({earlier.get()}, 0, nullptr);
    ASSERT_FALSE(exported.empty());
    EXPECT_EQ(programs[0], exported);
    EXPECT_EQ(programs[1], exported);
}

TEST_F(ControllerReliefScene, TheJobWritesTheProgramTheGuiThreadsBuildWrites)
{
    Mesh *model = addRamp();
    std::unique_ptr<Relief3DPath> record = reliefOf(model);
    record->setPathState(1);
    PathSafePosition safe;
    safe.setSafeZ(15.0);
    safe.setStartZ(5.0);
    record->setSafePosition(safe);
    ASSERT_TRUE(OperationJobs::runsAsOperationJob(*record));
    ASSERT_EQ(calculateOnJob(*record), 0);
    QString error;
    const std::string inline_ = exportOnJob({record.get()}, 0, &error);
    ASSERT_FALSE(inline_.empty()) << error.toStdString();
    const auto inlineMap = record->getGcodeMeshUuidMap();
    const double inlineTime = record->getProcessingTime();

    std::optional<std::int32_t> answer;
    ASSERT_EQ(controller->jobs().startShapeJob(*record, [&answer](std::int32_t a) { answer = a; }),
              DesignAreaController::kJobStarted);
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return answer.has_value(); }, 60000));
    ASSERT_EQ(*answer, 0);
    expectGone(inlineMap);
    EXPECT_EQ(record->getProcessingTime(), inlineTime);
    ASSERT_NE(controller->toolpathStore().find(record->getId(), record->getGcodeMeshUuidMap()),
              nullptr);
    EXPECT_EQ(exportOnJob({record.get()}, 0, &error), inline_);

    // Stopped at once, the job leaves the record, its previews and its program as they were.
    const auto map = record->getGcodeMeshUuidMap();
    answer.reset();
    ASSERT_EQ(controller->jobs().startShapeJob(*record, [&answer](std::int32_t a) { answer = a; }),
              DesignAreaController::kJobStarted);
    controller->jobs().cancelOperationJob();
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return answer.has_value(); }, 60000));
    EXPECT_EQ(*answer, toolpath::kGenerationStopped);
    EXPECT_EQ(record->getGcodeMeshUuidMap(), map);
    EXPECT_EQ(exportOnJob({record.get()}, 0, &error), inline_);
}

// A tool the relief cannot carve with is answered as that, on the job as inline: its code
// shares the number of a pocket's further tool left idle, which is no answer of a relief.
TEST_F(ControllerReliefScene, ARefusedToolIsToldAsSuchOnTheJob)
{
    Mesh *model = addRamp();
    std::unique_ptr<Relief3DPath> record = reliefOf(model);
    std::unique_ptr<Tool> drill = flatTool(2.0, 2, QStringLiteral("Drill"));
    drill->setToolType(5);
    record->addTool(drill.release());
    std::optional<std::int32_t> answer;
    ASSERT_EQ(controller->jobs().startShapeJob(*record, [&answer](std::int32_t a) { answer = a; }),
              DesignAreaController::kJobStarted);
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return answer.has_value(); }, 60000));
    EXPECT_EQ(*answer, cam::kReliefToolRefused);
    EXPECT_NE(*answer, DesignAreaController::kFurtherToolIdle);
    EXPECT_TRUE(record->getGcodeMeshUuidMap().empty());
}

} // namespace
} // namespace controllertest
