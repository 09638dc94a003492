// The 2D profile and the 2D drilling on the controller's operation job: the program of an
// inline run, the drill markers kept in the record's map among the toolpaths they mark, the
// tab markers hidden afterwards, and a stopped run that leaves the record as it was, also when the
// Stop comes inside a V-carve's one large group.

#include "ControllerFixture.h"
#include "ExportOnJob.h"

#include <support/Wait.h>

#include <project/operation/Contour2DPath.h>
#include <project/operation/Drill2DPath.h>
#include <project/operation/Pocket2DPath.h>
#include <project/operation/PathTabs.h>
#include <project/operation/SupportTabInfo.h>
#include <project/operation/VCarvePath.h>

#include <QScopeGuard>

#include <optional>

namespace controllertest {
namespace {

using ShapeJobs = ControllerTest;

void setUp(Paths &record, const std::vector<Mesh *> &targets, double toolDiameter, double depth)
{
    setUpRecord(record, targets, flatTool(toolDiameter, 1, QStringLiteral("Mill")), depth);
}

std::int32_t runOnJob(DesignAreaController &controller, Paths &record, bool stopAtOnce = false)
{
    std::optional<std::int32_t> answer;
    const std::int32_t started =
        controller.jobs().startShapeJob(record, [&answer](std::int32_t a) { answer = a; });
    if (started != DesignAreaController::kJobStarted)
        return started;
    if (stopAtOnce)
        controller.jobs().cancelOperationJob();
    EXPECT_TRUE(fenrik::test::waitUntil([&] { return answer.has_value(); }, 60000));
    return answer.value_or(toolpath::kGenerationFailed);
}

TEST_F(ShapeJobs, AProfileWithTabsWritesTheInlineRunsProgramAndHidesItsMarkers)
{
    Mesh *plate = addOutline({{0, 0}, {60, 0}, {60, 40}, {0, 40}});
    Mesh *hole = addOutline({{20, 15}, {30, 15}, {30, 25}, {20, 25}});
    Contour2DPath record;
    setUp(record, {plate, hole}, 3.0, 3.0);
    record.setContourPosition(0);
    PathTabs tabs;
    tabs.setSupportTabs(1);
    tabs.setTabsShape(1);
    tabs.setTabsLayout(1);
    tabs.setTabsWidth(5.0);
    tabs.setTabsHeight(1.0);
    tabs.tabsAutoNums = 4;
    record.setTabs(tabs);
    record.setPathState(1);
    ASSERT_EQ(calculateOnJob(record), 0);
    ASSERT_FALSE(record.getSupportTabList().empty());
    QString error;
    const std::string inline_ = exportOnJob({&record}, 0, &error);
    ASSERT_FALSE(inline_.empty()) << error.toStdString();
    const auto inlineMap = record.getGcodeMeshUuidMap();

    // The markers show while the tabs are edited; the run hides them.
    controller->setTabMarkersVisible(record.getSupportTabList(), true);
    ASSERT_EQ(runOnJob(*controller, record), 0);
    for (const SupportTabInfo &tab : record.getSupportTabList()) {
        Mesh *marker = controller->scene()->findMeshRecursive(tab.idmesh);
        ASSERT_NE(marker, nullptr);
        EXPECT_FALSE(marker->isVisible());
    }
    expectGone(inlineMap);
    ASSERT_NE(controller->toolpathStore().find(record.getId(), record.getGcodeMeshUuidMap()),
              nullptr);
    EXPECT_EQ(exportOnJob({&record}, 0, &error), inline_);
}

TEST_F(ShapeJobs, DrillingKeepsAMarkerBeforeEachHolesToolpath)
{
    std::vector<Mesh *> holes;
    for (float x : {40.0f, 10.0f, 25.0f})
        holes.push_back(addOutline({{x - 2, 8}, {x + 2, 8}, {x + 2, 12}, {x - 2, 12}}));
    Drill2DPath record;
    setUp(record, holes, 3.0, 3.0);
    record.setPathState(1);
    ASSERT_EQ(calculateOnJob(record), 0);
    QString error;
    const std::string inline_ = exportOnJob({&record}, 0, &error);
    ASSERT_FALSE(inline_.empty()) << error.toStdString();

    ASSERT_EQ(runOnJob(*controller, record), 0);
    const auto map = record.getGcodeMeshUuidMap();
    ASSERT_EQ(map.size(), 1u);
    const std::vector<std::string> &names = map.at(0);
    ASSERT_EQ(names.size(), 6u);
    for (std::size_t i = 0; i < names.size(); ++i) {
        Mesh *mesh = controller->scene()->findMeshRecursive(names[i]);
        ASSERT_NE(mesh, nullptr) << i;
        EXPECT_EQ(mesh->kind, i % 2 == 0 ? MeshKind::Hidden : MeshKind::Toolpath) << i;
    }
    EXPECT_EQ(exportOnJob({&record}, 0, &error), inline_);
}

TEST_F(ShapeJobs, AStoppedRunLeavesTheRecordAsItWas)
{
    Mesh *plate = addOutline({{0, 0}, {60, 0}, {60, 40}, {0, 40}});
    Contour2DPath contour;
    setUp(contour, {plate}, 3.0, 3.0);
    Drill2DPath drill;
    setUp(drill, {plate}, 3.0, 3.0);
    for (Paths *record : std::vector<Paths *>{&contour, &drill}) {
        SCOPED_TRACE(record->getType());
        ASSERT_EQ(runOnJob(*controller, *record), 0);
        const auto map = record->getGcodeMeshUuidMap();
        const double time = record->getProcessingTime();
        const std::size_t previews = previewsInScene(*record);
        ASSERT_GT(previews, 0u);
        // A run long enough not to end before the Stop.
        record->getTools().front()->setStepDown(0.0005);
        EXPECT_EQ(runOnJob(*controller, *record, true), toolpath::kGenerationStopped);
        EXPECT_EQ(record->getGcodeMeshUuidMap(), map);
        EXPECT_EQ(record->getProcessingTime(), time);
        EXPECT_EQ(previewsInScene(*record), previews);
        EXPECT_NE(controller->toolpathStore().find(record->getId(), map), nullptr);
    }
}

TEST_F(ShapeJobs, AStopInsideAVCarvesOneGroupLeavesTheRecordAsItWas)
{
    Mesh *plate = addOutline({{0, 0}, {60, 0}, {60, 40}, {0, 40}});
    VCarvePath record;
    std::unique_ptr<Tool> vbit = flatTool(6.0, 1, QStringLiteral("6 V 90"));
    vbit->setToolType(2);
    vbit->setAngle(90.0);
    setUpRecord(record, {plate}, std::move(vbit), 2.0);
    ASSERT_EQ(runOnJob(*controller, record), 0);
    const auto map = record.getGcodeMeshUuidMap();
    const double time = record.getProcessingTime();
    const std::size_t previews = previewsInScene(record);
    ASSERT_GT(previews, 0u);

    // Thousands of layers in the plate's one group; the Stop comes with the run's first
    // report, which it sends just before the group.
    record.getTools().front()->setStepDown(0.0005);
    std::optional<std::int32_t> answer;
    ASSERT_EQ(controller->jobs().startShapeJob(record, [&answer](std::int32_t a) { answer = a; }),
              DesignAreaController::kJobStarted);
    ASSERT_NE(controller->jobs().operationJob(), nullptr);
    const QMetaObject::Connection stop =
        QObject::connect(controller->jobs().operationJob(), &Job::progressed,
                         [&] { controller->jobs().cancelOperationJob(); });
    EXPECT_TRUE(fenrik::test::waitUntil([&] { return answer.has_value(); }, 60000));
    QObject::disconnect(stop);
    EXPECT_EQ(answer.value_or(toolpath::kGenerationFailed), toolpath::kGenerationStopped);
    EXPECT_FALSE(controller->jobs().operationJob()->isRunning());
    EXPECT_EQ(record.getGcodeMeshUuidMap(), map);
    EXPECT_EQ(record.getProcessingTime(), time);
    EXPECT_EQ(previewsInScene(record), previews);
    EXPECT_NE(controller->toolpathStore().find(record.getId(), map), nullptr);
}

// Slots 2.9 and 2.8 mm wide beside a 20 mm square, for a 3 mm tool: the square is cut, the
// slots cannot be, and the user is told which outlines got no cut instead of a bare success:
// by name, or where an imported drawing's shape has none, by where it lies.
TEST_F(ShapeJobs, NamesTheOutlinesTooNarrowForTheTool)
{
    Mesh *square = addOutline({{0, 0}, {20, 0}, {20, 20}, {0, 20}});
    Mesh *slot = addOutline({{30, 0}, {32.9f, 0}, {32.9f, 20}, {30, 20}});
    Mesh *unnamed = addOutline({{40, 0}, {42.8f, 0}, {42.8f, 20}, {40, 20}});
    square->name = "Square";
    slot->name = "Slot";
    std::vector<std::pair<QString, QString>> told;
    controller->warn = [&told](const QString &title, const QString &text) {
        told.emplace_back(title, text);
    };
    const auto unset = qScopeGuard([this] { controller->warn = nullptr; });
    Pocket2DPath pocket;
    setUp(pocket, {square, slot, unnamed}, 3.0, 1.0);
    Contour2DPath inside;
    setUp(inside, {square, slot, unnamed}, 3.0, 1.0);
    inside.setContourPosition(1);
    for (Paths *record : std::vector<Paths *>{&pocket, &inside}) {
        SCOPED_TRACE(record->getType());
        told.clear();
        ASSERT_EQ(runOnJob(*controller, *record), 0);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_TRUE(told[0].second.contains(QStringLiteral("Slot"))) << told[0].second.toStdString();
        EXPECT_TRUE(told[0].second.contains(QStringLiteral("X41.4 Y10.0")))
            << told[0].second.toStdString();
        EXPECT_FALSE(told[0].second.contains(QStringLiteral("Square")))
            << told[0].second.toStdString();

        // Both cut: nothing to tell.
        told.clear();
        record->getTools().front()->setDiameter(2.0);
        ASSERT_EQ(runOnJob(*controller, *record), 0);
        EXPECT_TRUE(told.empty()) << told.front().second.toStdString();
        record->getTools().front()->setDiameter(3.0);
    }
}

} // namespace
} // namespace controllertest
