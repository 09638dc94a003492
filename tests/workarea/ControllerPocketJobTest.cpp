// The 2D pocket run on the controller's operation job: the same toolpaths and program as the
// generation on the GUI thread, and a stopped or failed run leaves the record, its previews
// and the stored toolpaths as they were.

#include "ControllerFixture.h"
#include "ExportOnJob.h"

#include <support/Wait.h>

#include <cam/ToolpathStore.h>
#include <render/primitives/Geometry.h>
#include <toolpath/Toolpath.h>

#include <support/BoostRegions.h>

#include <boost/geometry/algorithms/area.hpp>
#include <boost/geometry/algorithms/correct.hpp>
#include <boost/geometry/algorithms/perimeter.hpp>

#include <QTimer>

#include <algorithm>
#include <cmath>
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

namespace bgref = fenrik::test::bgref;

// The area the discs of the radius sweep along the stored cuts of a layer at the depth.
bgref::Region sweptAt(const cam::StoredLayers &layers, std::int32_t layer, double radius,
                      float depth)
{
    bgref::Lines cuts;
    for (const cam::StoredToolpath &stored : layers.at(layer)) {
        if (!stored.value.path)
            continue;
        const toolpath::Toolpath &path = *stored.value.path;
        for (std::size_t i = 1; i < path.size(); ++i) {
            const glm::vec3 &a = path.positions[i - 1];
            const glm::vec3 &b = path.positions[i];
            if (toolpath::isCutting(path.kinds[i]) && a.z <= depth + 1e-4f &&
                b.z <= depth + 1e-4f && (a.x != b.x || a.y != b.y))
                cuts.push_back(bgref::Line{{a.x, a.y}, {b.x, b.y}});
        }
    }
    bgref::Region swept;
    bgref::buffer(cuts, swept, radius, 360);
    return swept;
}

// A line fill with two tools and an allowance as Calculate makes and stores it, on a pocket
// turned off the axes and away from the origin (a gap narrower than the first tool, a round
// island, square corners), against the true rest: the region less the allowance, minus the
// first tool's discs along its stored cuts. The second tool cuts all of it its disc reaches,
// and none of the allowance, which every tool's request holds.
TEST_F(PocketJob, AFurtherToolCutsAllTheRestAndLeavesTheAllowance)
{
    const double allowance = 0.2, big = 2.0, small = 0.5;
    const double turn = 0.41;
    const glm::dvec2 shift{57.3, -31.9};
    const auto place = [&](std::vector<glm::dvec2> points) {
        for (glm::dvec2 &p : points)
            p = shift + glm::dvec2(std::cos(turn) * p.x - std::sin(turn) * p.y,
                                   std::sin(turn) * p.x + std::cos(turn) * p.y);
        return points;
    };
    const auto box = [](double x0, double y0, double x1, double y1) {
        return std::vector<glm::dvec2>{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    };
    std::vector<glm::dvec2> round;
    for (int k = 0; k < 24; ++k) {
        const double a = 2 * 3.14159265358979 * k / 24;
        round.emplace_back(30 + 3 * std::cos(a), 12 + 3 * std::sin(a));
    }
    const std::vector<std::vector<glm::dvec2>> rings = {place(box(0, 0, 42, 24)),
                                                        place(box(3.2, 6, 12, 18)), place(round),
                                                        place(box(18, 0.5, 22, 3))};
    std::vector<Mesh *> outlines;
    bgref::Polygon region;
    for (std::size_t i = 0; i < rings.size(); ++i) {
        std::vector<glm::vec2> drawn;
        std::vector<bgref::Point> ring;
        for (const glm::dvec2 &p : rings[i]) {
            drawn.emplace_back(float(p.x), float(p.y));
            ring.emplace_back(double(float(p.x)), double(float(p.y)));
        }
        ring.push_back(ring.front());
        outlines.push_back(addOutline(drawn));
        if (i == 0)
            region.outer().assign(ring.begin(), ring.end());
        else
            region.inners().emplace_back(ring.begin(), ring.end());
    }
    boost::geometry::correct(region);
    std::vector<std::unique_ptr<Tool>> tools;
    tools.push_back(flatTool(2 * big, 1, QStringLiteral("4 Flat")));
    tools.push_back(flatTool(2 * small, 2, QStringLiteral("1 Flat")));
    std::unique_ptr<Pocket2DPath> record = pocketOf(outlines, std::move(tools));
    record->setPositionOffset(allowance);
    ASSERT_EQ(record->getPocketStrategy(), 1) << "a line fill";
    ASSERT_EQ(runOnJob(*controller, *record), 0);
    const cam::StoredLayers *stored =
        controller->toolpathStore().find(record->getId(), record->getGcodeMeshUuidMap());
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(stored->size(), 2u);

    const bgref::Region whole{region};
    bgref::Region target, centres, reach;
    bgref::buffer(whole, target, -allowance, 360);
    bgref::buffer(whole, centres, -(allowance + small), 360);
    bgref::buffer(centres, reach, small, 360);
    const bgref::Region first = sweptAt(*stored, 0, big, -2.0f);
    const bgref::Region second = sweptAt(*stored, 1, small, -2.0f);
    bgref::Region rest, reachable, uncut, intoAllowance;
    bgref::difference(target, first, rest);
    bgref::intersection(rest, reach, reachable);
    ASSERT_GT(boost::geometry::area(reachable), 1.0) << "the fixture leaves rest to the tool";
    bgref::difference(reachable, second, uncut);
    EXPECT_LT(bgref::widestPiece(uncut), 5e-3)
        << boost::geometry::area(uncut) << " mm2 of rest left uncut";
    bgref::difference(second, target, intoAllowance);
    EXPECT_LT(bgref::widestPiece(intoAllowance), 5e-3)
        << boost::geometry::area(intoAllowance) << " mm2 of the allowance cut";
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
