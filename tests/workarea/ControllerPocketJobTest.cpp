// The 2D pocket run on the controller's operation job: the same toolpaths and program as the
// generation on the GUI thread, and a stopped or failed run leaves the record, its previews
// and the stored toolpaths as they were.

#include "ControllerFixture.h"
#include "ExportOnJob.h"

#include <support/Wait.h>

#include <render/primitives/Geometry.h>

#include <QTimer>

#include <optional>

namespace controllertest {
namespace {

using PocketJob = ControllerTest;

// The answer of the record's pocket run on the job, waited for on this thread's event loop.
std::int32_t runOnJob(DesignAreaController &controller, Pocket2DPath &record,
                      bool stopAtOnce = false)
{
    std::optional<std::int32_t> answer;
    const std::int32_t started =
        controller.jobs().startPocket2DJob(record, [&answer](std::int32_t a) { answer = a; });
    if (started != DesignAreaController::kJobStarted)
        return started;
    if (stopAtOnce)
        controller.jobs().cancelOperationJob();
    EXPECT_TRUE(fenrik::test::waitUntil([&] { return answer.has_value(); }, 60000));
    return answer.value_or(toolpath::kGenerationFailed);
}

std::vector<std::unique_ptr<Tool>> twoTools()
{
    std::vector<std::unique_ptr<Tool>> tools;
    tools.push_back(flatTool(6.0, 1, QStringLiteral("6 Flat")));
    tools.push_back(flatTool(2.0, 2, QStringLiteral("2 Flat")));
    return tools;
}

TEST_F(PocketJob, WritesTheProgramTheGuiThreadsGenerationWrites)
{
    Mesh *outline = addOutline({{0, 0}, {50, 0}, {50, 35}, {0, 35}});
    Mesh *island = addOutline({{20, 12}, {30, 12}, {30, 22}, {20, 22}});
    std::unique_ptr<Pocket2DPath> record = pocketOf({outline, island}, twoTools());
    record->setPathState(1);
    ASSERT_EQ(calculateOnJob(*record), 0);
    QString error;
    const std::string inline_ = exportOnJob({record.get()}, 0, &error);
    ASSERT_FALSE(inline_.empty()) << error.toStdString();
    const auto inlineMap = record->getGcodeMeshUuidMap();

    ASSERT_EQ(runOnJob(*controller, *record), 0);
    EXPECT_NE(record->getGcodeMeshUuidMap(), inlineMap) << "new previews replace the old";
    EXPECT_EQ(previewsInScene(*record), [&] {
        std::size_t n = 0;
        for (const auto &e : record->getGcodeMeshUuidMap())
            n += e.second.size();
        return n;
    }());
    expectGone(inlineMap);
    EXPECT_EQ(record->getGcodeMeshUuidMap().size(), 2u) << "a layer per tool";
    ASSERT_NE(controller->toolpathStore().find(record->getId(), record->getGcodeMeshUuidMap()),
              nullptr);
    EXPECT_EQ(exportOnJob({record.get()}, 0, &error), inline_);
}

TEST_F(PocketJob, AStoppedOrFailedRunLeavesTheRecordAsItWas)
{
    Mesh *outline = addOutline({{0, 0}, {50, 0}, {50, 35}, {0, 35}});
    std::unique_ptr<Pocket2DPath> record = pocketOf({outline}, twoTools());
    ASSERT_EQ(runOnJob(*controller, *record), 0);
    const auto map = record->getGcodeMeshUuidMap();
    const double time = record->getProcessingTime();
    const std::size_t previews = previewsInScene(*record);
    ASSERT_GT(previews, 0u);
    auto unchanged = [&] {
        EXPECT_EQ(record->getGcodeMeshUuidMap(), map);
        EXPECT_EQ(record->getProcessingTime(), time);
        EXPECT_EQ(previewsInScene(*record), previews);
        EXPECT_NE(controller->toolpathStore().find(record->getId(), map), nullptr);
    };

    // Stopped at once, on a run long enough not to end first.
    record->getTools().front()->setStepDown(0.001);
    record->getTools().at(1)->setStepDown(0.001);
    EXPECT_EQ(runOnJob(*controller, *record, true), toolpath::kGenerationStopped);
    unchanged();

    // The Stop of the progress display, pressed during the run, reaches the job as well.
    std::optional<std::int32_t> answer;
    ASSERT_EQ(controller->jobs().startPocket2DJob(*record, [&](std::int32_t a) { answer = a; }),
              DesignAreaController::kJobStarted);
    // The controller's job outlives the test: the Stop must not reach the next test's runs.
    const QMetaObject::Connection stop = QObject::connect(
        controller->jobs().operationJob(), &Job::progressed, controller->jobs().operationJob(),
        [&] { controller->jobs().cancelOperationJob(); });
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return answer.has_value(); }, 60000));
    QObject::disconnect(stop);
    EXPECT_EQ(*answer, toolpath::kGenerationStopped);
    unchanged();
    record->getTools().front()->setStepDown(3.0);
    record->getTools().at(1)->setStepDown(1.0);

    // An open line among the shapes: refused by the generator, nothing replaced.
    Mesh *open = addOutline({{60, 0}, {70, 0}, {70, 5}});
    std::vector<glm::vec3> lines = open->geometry->position.values;
    lines.resize(4);
    open->geometry->position.setData(lines);
    record->setSelectedMeshes({outline->id, open->id});
    EXPECT_EQ(runOnJob(*controller, *record), toolpath::kShapeNotClosed);
    unchanged();
}

// A project left while its operation generates (closed, or a new scheme chosen) gets none of
// what the job makes: neither the scene nor the store of the one after it.
TEST_F(PocketJob, AProjectLeftWhileItGeneratesGetsNoneOfIt)
{
    Mesh *outline = addOutline({{0, 0}, {50, 0}, {50, 35}, {0, 35}});
    std::unique_ptr<Pocket2DPath> record = pocketOf({outline}, twoTools());
    std::optional<std::int32_t> answer;
    ASSERT_EQ(controller->jobs().startPocket2DJob(*record, [&](std::int32_t a) { answer = a; }),
              DesignAreaController::kJobStarted);
    // What the work area's leaving of a project does to the controller; the job's end is
    // delivered on this thread's loop, so after it.
    controller->resetScene();
    manager->clearProject();
    scene = controller->scene();
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return answer.has_value(); }, 60000));
    EXPECT_EQ(*answer, toolpath::kGenerationStopped);
    EXPECT_TRUE(record->getGcodeMeshUuidMap().empty());
    EXPECT_EQ(controller->toolpathStore().size(), 0u);

    // The next project's own run is not refused for the stopped one.
    ASSERT_TRUE(scene->setCurrentAxisNode(
        scene->addAxisNode(glm::vec3(0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1), std::string())));
    Mesh *again = addOutline({{0, 0}, {50, 0}, {50, 35}, {0, 35}});
    std::unique_ptr<Pocket2DPath> next = pocketOf({again}, twoTools());
    EXPECT_EQ(runOnJob(*controller, *next), 0);
    EXPECT_GT(previewsInScene(*next), 0u);
}

// A run started right after a project is left, while the left one's stopped run is still on its
// way back, is not refused for it: it generates and delivers, and the left one delivers nothing.
TEST_F(PocketJob, ARunStartedWhileALeftProjectsRunIsOnItsWayBackGoesAhead)
{
    Mesh *outline = addOutline({{0, 0}, {50, 0}, {50, 35}, {0, 35}});
    std::unique_ptr<Pocket2DPath> left = pocketOf({outline}, twoTools());
    std::optional<std::int32_t> leftAnswer;
    ASSERT_EQ(controller->jobs().startPocket2DJob(*left, [&](std::int32_t a) { leftAnswer = a; }),
              DesignAreaController::kJobStarted);
    controller->resetScene();
    manager->clearProject();
    scene = controller->scene();
    ASSERT_TRUE(scene->setCurrentAxisNode(
        scene->addAxisNode(glm::vec3(0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1), std::string())));
    Mesh *again = addOutline({{0, 0}, {40, 0}, {40, 30}, {0, 30}});
    std::unique_ptr<Pocket2DPath> next = pocketOf({again}, twoTools());
    // No event has run since the reset: the left run's end cannot have been handed back yet.
    ASSERT_FALSE(leftAnswer.has_value());
    std::optional<std::int32_t> nextAnswer;
    ASSERT_EQ(controller->jobs().startPocket2DJob(*next, [&](std::int32_t a) { nextAnswer = a; }),
              DesignAreaController::kJobStarted);
    ASSERT_TRUE(fenrik::test::waitUntil(
        [&] { return leftAnswer.has_value() && nextAnswer.has_value(); }, 60000));
    EXPECT_EQ(*leftAnswer, toolpath::kGenerationStopped);
    EXPECT_TRUE(left->getGcodeMeshUuidMap().empty());
    EXPECT_EQ(previewsInScene(*left), 0u);
    EXPECT_EQ(*nextAnswer, 0);
    EXPECT_GT(previewsInScene(*next), 0u);
    ASSERT_NE(controller->toolpathStore().find(next->getId(), next->getGcodeMeshUuidMap()),
              nullptr);
    EXPECT_EQ(controller->toolpathStore().size(), 1u) << "the next record's alone";
    // The job is free again for the run after.
    EXPECT_EQ(runOnJob(*controller, *next), 0);
}

// The generation runs beside this thread: its event loop keeps beating until the answer.
TEST_F(PocketJob, TheEventLoopRunsWhileItGenerates)
{
    Mesh *outline = addOutline({{0, 0}, {50, 0}, {50, 35}, {0, 35}});
    std::vector<std::unique_ptr<Tool>> tools;
    tools.push_back(flatTool(1.0, 1, QStringLiteral("1 Flat")));
    tools.front()->setStepDown(0.002);
    std::unique_ptr<Pocket2DPath> record = pocketOf({outline}, std::move(tools), 3.0);
    int ticks = 0;
    int ticksAtAnswer = -1;
    QTimer pulse;
    QObject::connect(&pulse, &QTimer::timeout, [&] { ++ticks; });
    pulse.start(1);
    std::optional<std::int32_t> answer;
    ASSERT_EQ(controller->jobs().startPocket2DJob(*record,
                                                  [&](std::int32_t a) {
                                                      answer = a;
                                                      ticksAtAnswer = ticks;
                                                  }),
              DesignAreaController::kJobStarted);
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return answer.has_value(); }, 60000));
    EXPECT_EQ(*answer, 0);
    EXPECT_GT(ticksAtAnswer, 2);
}

} // namespace
} // namespace controllertest
