// The workbench's "test slice z" over the main window's work area on the X screen: the export
// panel's pocket is written by the window's export job, simulated on the project's stock on a
// job of the workbench while the window answers, and shown as the stock left, the pocket lower
// than the rest of its top; a Stop shows nothing, and a run replaces the stock of the last.
#include "WindowTestSupport.h"

#include "../../workarea/CalculateOnJob.h"

#include <diagnostics/workbench/DiagnosticActionQueue.h>
#include <platform/Job.h>
#include <diagnostics/workbench/DiagnosticWorkbench.h>
#include <operations/ExportPathsWidget.h>
#include <project/DesignItem.h>
#include <project/Tool.h>
#include <project/operation/Pocket2DPath.h>
#include <render/primitives/Geometry.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <render/view/Application.h>
#include <render/view/MainWidget.h>
#include <workarea/DesignAreaController.h>
#include <workarea/ProgramExport.h>

#include <support/ImGuiClicks.h>

#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <sstream>
#include <string>
#include <thread>

namespace fenrik::test {
namespace {

// Rows of the workbench's Image menu.
constexpr int kSliceZRow = 6;
constexpr char kSlicedStockName[] = "DexelVoxelMeshImGui";

// The stock: 40 x 30 x 10 mm; the pocket 2 mm deep in a 10 mm square.
constexpr float kLength = 40.0f, kWidth = 30.0f, kHeight = 10.0f;
constexpr float kPocketSide = 10.0f, kPocketDepth = 2.0f;
// Passes of the long program's raster: a second or more of simulation on an idle machine.
constexpr int kLongPasses = 1500;

// The program with its cuts replaced by a raster over the whole stock, a pass 1 µm deeper than
// the last from 0.5 mm down: a long program of the same tool.
std::string lengthened(const std::string &program)
{
    std::istringstream in(program);
    std::string head, tail, line;
    bool cutting = false, ended = false;
    while (std::getline(in, line)) {
        cutting = cutting || line.rfind("G1", 0) == 0;
        ended = ended || line == "M05";
        if (!cutting)
            head += line + '\n';
        else if (ended)
            tail += line + '\n';
    }
    std::string raster;
    char move[64];
    for (int pass = 0; pass < kLongPasses; ++pass)
        for (int row = 0; row <= 150; ++row) {
            std::snprintf(move, sizeof move, "G1 X%d Y%.1f Z%.3f F800\n", row % 2 ? 0 : 40,
                          row * 0.2, -0.5 - 0.001 * pass);
            raster += move;
        }
    return head + raster + tail;
}

class MainWindowSliceZ : public WindowTest
{
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "no X display";
        WindowTest::SetUp();
        ProjectManager::instance()->setSceneStore(DesignAreaController::instance());
        window->resize(1280, 900);
        window->show();
        area = startProject(ModeVector2D);
        ASSERT_TRUE(area);
        if (auto *selector = window->findChild<ModeSelectorWidget *>())
            selector->hide();
        window->activateWindow();
        ASSERT_TRUE(waitUntil([&] { return window->isActiveWindow(); }, 3000));
        QTest::keyClick(window, Qt::Key_D, Qt::ControlModifier | Qt::ShiftModifier);
        view = area->view();
        frame();
        if (!view->app())
            GTEST_SKIP() << "no GL context";
        ASSERT_TRUE(waitUntil([&] {
            frame();
            const auto &passes = view->app()->framePasses;
            return std::find(passes.begin(), passes.end(), "workbench") != passes.end();
        }));
        ASSERT_TRUE(workbench::settings().exportPanelProgram);

        ProjectManager *manager = ProjectManager::instance();
        ProjectData &project = manager->projectData();
        project.emCurMachiningAngle = 0;
        if (!manager->currentDesignItem())
            project.designItems[0] = std::make_unique<DesignItem>();
        StockInfo &stock = project.stStockInfo;
        stock.StockShape = 1;
        stock.length = kLength;
        stock.width = kWidth;
        stock.height = kHeight;
        ASSERT_TRUE(scene()->currentAxisNode());
    }

    void TearDown() override
    {
        // A test that failed half-way leaves no run, and no stretch held, to the next.
        if (gate)
            release();
        workbench::settings().sliceZFollower = nullptr;
        if (workbench::sliceZRunning()) {
            if (QProgressDialog *dialog = progress())
                dialog->cancel();
            waitUntil([] { return !workbench::sliceZRunning(); }, 60000);
        }
        if (windowsExport)
            workbench::settings().exportPanelProgram = windowsExport;
        panel.reset();
        DiagnosticActionQueue::release();
        if (window)
            ProjectManager::instance()->setProjectModified(false);
        WindowTest::TearDown();
    }

    Scene *scene() const { return DesignAreaController::instance()->scene(); }
    void frame() { view->grabFramebuffer(); }

    // A calculated pocket in a square of the work frame from (x0, y0), checked in a fresh
    // export panel.
    void checkPocket(float x0, float y0)
    {
        Paths *record = addPocket(x0, y0);
        ASSERT_TRUE(record);
        panel = std::make_unique<ExportPathsWidget>(*ProjectManager::instance());
        panel->clearExportState();
        panel->setPathsBySurface({{0, {record}}});
        panel->rebuildPathTree(true);
        ASSERT_EQ(ExportPathsWidget::liveCheckedPaths(), QList<Paths *>{record});
    }

    // A calculated pocket in a square of the work frame from (x0, y0), made in `storage` when
    // given (that of a pocket record), added to the current design item; null on failure.
    Paths *addPocket(float x0, float y0, void *storage = nullptr)
    {
        std::vector<glm::vec3> positions;
        const glm::vec2 corners[] = {{x0, y0},
                                     {x0 + kPocketSide, y0},
                                     {x0 + kPocketSide, y0 + kPocketSide},
                                     {x0, y0 + kPocketSide}};
        for (int i = 0; i < 4; ++i) {
            positions.emplace_back(corners[i], 0.0f);
            positions.emplace_back(corners[(i + 1) % 4], 0.0f);
        }
        auto *geometry = new Geometry;
        geometry->position.setData(positions);
        geometry->drawMode = kDrawLines;
        Mesh *outline = scene()->attachToAxisNode(new Mesh(geometry, nullptr, MeshKind::Shape));
        if (!outline)
            return nullptr;
        outline->updateMatrixWorld();

        auto tool = std::make_unique<Tool>();
        tool->setId(QStringLiteral("tool-1"));
        tool->setgID(QStringLiteral("g-1"));
        tool->setToolName(QStringLiteral("2 mm flat"));
        tool->setToolNumber(1);
        tool->setToolType(1);
        tool->setDiameter(2.0);
        tool->setTipDiameter(0.0);
        tool->setStepDown(1.0);
        tool->setStepOver(50.0);
        tool->setFeedrate(800);
        tool->setPlungeFeedrate(300);
        tool->setSpindleSpeed(12000);
        tool->setHandleDiameter(2.0);
        tool->setStickoutLength(20.0);
        tool->setShoulderLength(15.0);
        tool->setFluteLength(12.0);
        std::unique_ptr<Pocket2DPath> record(storage ? new (storage) Pocket2DPath
                                                     : new Pocket2DPath);
        record->setPathName(QStringLiteral("Pocket 1"));
        record->setSelectedMeshes({outline->id});
        PathDepth depth;
        depth.setStartDepth(0.0);
        depth.setEndDepth(kPocketDepth);
        depth.setFinishStepDown(0.0);
        record->setDepth(depth);
        PathSafePosition safe;
        safe.setSafeZ(15.0);
        safe.setStartZ(5.0);
        record->setSafePosition(safe);
        record->setPocketStrategy(1);
        record->addTool(tool.release());
        EXPECT_EQ(controllertest::calculateOnJob(*DesignAreaController::instance(), *record), 0);
        record->setPathState(1);
        DesignItem *item = ProjectManager::instance()->currentDesignItem();
        QList<Paths *> list = item->getPathList();
        list.append(record.release());
        item->setPathList(list);
        return list.last();
    }

    // Image > "test slice z", by mouse.
    void chooseSliceZ()
    {
        const auto draw = [this] { frame(); };
        imguiClick(*view, imguiMenuCentre("Image"), draw, 1);
        imguiClick(*view, imguiMenuItemCentre(kSliceZRow), draw);
    }

    QProgressDialog *progress() const
    {
        return window->findChild<QProgressDialog *>(QStringLiteral("sliceZProgress"));
    }

    // The dialog's Stop, clicked as the user would.
    void clickStop()
    {
        QProgressDialog *dialog = progress();
        ASSERT_TRUE(dialog);
        ASSERT_TRUE(dialog->isVisible());
        auto *button = dialog->findChild<QPushButton *>();
        ASSERT_TRUE(button);
        EXPECT_EQ(button->text(), QStringLiteral("Stop"));
        button->click();
        EXPECT_FALSE(dialog->isVisible());
    }

    // The run ends with `stocks` sliced stocks shown and nothing left queued.
    void nothingShown(std::size_t stocks)
    {
        ASSERT_TRUE(runEnds());
        settle();
        EXPECT_EQ(slicedStocks().size(), stocks);
        EXPECT_TRUE(DiagnosticActionQueue::instance().empty());
        EXPECT_FALSE(progress()->isVisible());
    }

    // How far each stretch of the simulation got; the first report of the held one waits on
    // the simulation's thread until release(), so that a Stop clicked meanwhile lands inside
    // that stretch.
    struct StretchGate
    {
        std::mutex mutex;
        std::condition_variable changed;
        workbench::SliceZStretch held = workbench::SliceZStretch::Reading;
        bool reached = false;
        bool released = false;
        // Per stretch, the furthest it told; below 0 while it never began.
        double furthest[3] = {-1.0, -1.0, -1.0};
    };

    void holdIn(workbench::SliceZStretch stretch)
    {
        gate = std::make_shared<StretchGate>();
        gate->held = stretch;
        workbench::settings().sliceZFollower = [gate = gate](workbench::SliceZStretch which,
                                                             double done) {
            std::unique_lock<std::mutex> lock(gate->mutex);
            double &furthest = gate->furthest[int(which)];
            furthest = std::max(furthest, done);
            if (which != gate->held || gate->reached)
                return;
            gate->reached = true;
            gate->changed.notify_all();
            // Bounded, so that a test that never releases it still ends.
            gate->changed.wait_for(lock, std::chrono::minutes(2), [&] { return gate->released; });
        };
    }

    // Draws frames until the held stretch has begun.
    bool heldStretchReached()
    {
        return waitUntil(
            [&] {
                frame();
                const std::lock_guard<std::mutex> lock(gate->mutex);
                return gate->reached;
            },
            120000);
    }

    void release()
    {
        const std::lock_guard<std::mutex> lock(gate->mutex);
        gate->released = true;
        gate->changed.notify_all();
    }

    double furthest(workbench::SliceZStretch stretch)
    {
        const std::lock_guard<std::mutex> lock(gate->mutex);
        return gate->furthest[int(stretch)];
    }

    // The window's export goes on writing each program, which is then made long; `answered`
    // is set as the export hands it over.
    void lengthenPrograms()
    {
        const auto exporting = workbench::settings().exportPanelProgram;
        workbench::settings().exportPanelProgram =
            [this, exporting](std::function<void(std::string)> done) {
                return exporting([this, done](std::string program) {
                    answered = true;
                    done(program.empty() ? program : lengthened(program));
                });
            };
    }

    // "test slice z" on a long program, frames drawn until its export has handed the program
    // over: the simulation works from then on.
    bool startLongSimulation()
    {
        answered = false;
        lengthenPrograms();
        chooseSliceZ();
        return waitUntil(
            [&] {
                frame();
                return answered;
            },
            120000);
    }

    // Draws frames until the run has ended.
    bool runEnds()
    {
        return waitUntil(
            [&] {
                frame();
                return !workbench::sliceZRunning();
            },
            240000);
    }

    // Draws frames until a sliced stock is shown (the export job, then the simulation from the
    // workbench's queue at a frame).
    bool stockShown(int ms)
    {
        return waitUntil(
            [&] {
                frame();
                return !slicedStocks().empty();
            },
            ms);
    }

    std::vector<Mesh *> slicedStocks() const
    {
        std::vector<Mesh *> found;
        if (AxisNodeMesh *node = scene()->currentAxisNode())
            node->traverse([&found](Mesh *mesh) {
                if (mesh->name == kSlicedStockName)
                    found.push_back(mesh);
            });
        return found;
    }

    // The exports the item starts, through the window's own hook.
    void countExports()
    {
        workbench::settings().exportPanelProgram = [this](std::function<void(std::string)> done) {
            Job *started = windowsExport(std::move(done));
            exports += started ? 1 : 0;
            return started;
        };
    }

    // Lets the events and frames of an item that starts nothing run out.
    void settle()
    {
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
            frame();
        }
    }

    CutterPathDesignArea *area = nullptr;
    MainWidget *view = nullptr;
    std::unique_ptr<ExportPathsWidget> panel;
    std::function<Job *(std::function<void(std::string)>)> windowsExport;
    int exports = 0;
    bool answered = false;
    std::shared_ptr<StretchGate> gate;
    // The job a stand-in export names as its own.
    Job standInExport;
};

TEST_F(MainWindowSliceZ, ThePocketOfTheExportPanelIsCutIntoTheStockShown)
{
    checkPocket(5.0f, 5.0f);
    chooseSliceZ();
    // The export job, then the simulation from the workbench's queue at a frame.
    ASSERT_TRUE(stockShown(240000));
    const std::vector<Mesh *> stocks = slicedStocks();
    ASSERT_EQ(stocks.size(), 1u);
    Mesh *stock = stocks.front();
    EXPECT_EQ(stock->parent, scene()->currentAxisNode());
    const std::vector<glm::vec3> &positions = stock->geometry->position.values;
    ASSERT_GT(positions.size(), 0u);
    // One vertex per triangle corner.
    EXPECT_EQ(positions.size() % 3, 0u);
    EXPECT_EQ(stock->geometry->indices.values.size(), positions.size());

    // In the world the stock's middle is at the origin.
    stock->updateMatrixWorld();
    glm::vec3 low(std::numeric_limits<float>::max()), high(-std::numeric_limits<float>::max());
    std::vector<glm::vec3> world;
    for (const glm::vec3 &p : positions) {
        world.push_back(glm::vec3(stock->worldMatrix * glm::vec4(p, 1.0f)));
        low = glm::min(low, world.back());
        high = glm::max(high, world.back());
    }
    const glm::vec3 half(kLength / 2, kWidth / 2, kHeight / 2);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(low[k], -half[k], 0.11f) << "axis " << k;
        EXPECT_NEAR(high[k], half[k], 0.11f) << "axis " << k;
    }
    // The pocket's floor: a square of the pocket's size below the top, nowhere else.
    const float floorZ = half.z - kPocketDepth;
    glm::vec2 floorLow(std::numeric_limits<float>::max()),
        floorHigh(-std::numeric_limits<float>::max());
    std::size_t onFloor = 0;
    for (const glm::vec3 &p : world)
        if (std::fabs(p.z - floorZ) < 0.06f) {
            ++onFloor;
            floorLow = glm::min(floorLow, glm::vec2(p));
            floorHigh = glm::max(floorHigh, glm::vec2(p));
        }
    ASSERT_GT(onFloor, 0u) << "no pocket floor at z " << floorZ;
    EXPECT_NEAR(floorHigh.x - floorLow.x, kPocketSide, 0.25f);
    EXPECT_NEAR(floorHigh.y - floorLow.y, kPocketSide, 0.25f);
    // Where the outline lies on the stock: the new project's origin is the stock's corner.
    EXPECT_NEAR(floorLow.x, -half.x + 5.0f, 0.15f);
    EXPECT_NEAR(floorLow.y, -half.y + 5.0f, 0.15f);
    // Nothing between the floor and the top but the pocket's walls.
    for (const glm::vec3 &p : world)
        if (p.z > floorZ + 0.06f && p.z < half.z - 0.06f) {
            EXPECT_TRUE(p.x > floorLow.x - 0.06f && p.x < floorHigh.x + 0.06f &&
                        p.y > floorLow.y - 0.06f && p.y < floorHigh.y + 0.06f)
                << p.x << " " << p.y << " " << p.z;
        }
    frame();
    saveScreenshot(QPixmap::fromImage(view->grabFramebuffer()),
                   QStringLiteral("workbench_slice_z"));
}

// What "test slice z" leaves alone: no mesh is added, and no export runs where it has no stock.
TEST_F(MainWindowSliceZ, DoesNothingWithoutToolpathsStockOrNode)
{
    ProgramExport &exporter = DesignAreaController::instance()->programExport();
    StockInfo &stock = ProjectManager::instance()->projectData().stStockInfo;
    windowsExport = workbench::settings().exportPanelProgram;
    countExports();

    // The export panel has no toolpaths: none was ever made, then none is checked.
    chooseSliceZ();
    settle();
    EXPECT_EQ(exports, 0);
    EXPECT_FALSE(exporter.isExportJobRunning());
    EXPECT_TRUE(slicedStocks().empty());

    checkPocket(5.0f, 5.0f);
    const struct
    {
        const char *name;
        double length;
        int shape;
        double diameter;
    } stocks[] = {{"no length", 0.0, 1, 50.0},
                  {"a length past a float", 1e39, 1, 50.0},
                  {"no number", std::nan(""), 1, 50.0},
                  {"a bar without diameter", kLength, 0, 0.0}};
    for (const auto &c : stocks) {
        SCOPED_TRACE(c.name);
        stock.length = c.length;
        stock.StockShape = c.shape;
        stock.diameter = c.diameter;
        chooseSliceZ();
        settle();
        EXPECT_EQ(exports, 0);
        EXPECT_FALSE(exporter.isExportJobRunning());
        EXPECT_TRUE(slicedStocks().empty());
    }
    stock.length = kLength;
    stock.StockShape = 1;

    // No coordinate node.
    const std::string node = scene()->currentAxisNodeUuid;
    scene()->currentAxisNodeUuid.clear();
    ASSERT_FALSE(scene()->currentAxisNode());
    chooseSliceZ();
    settle();
    scene()->currentAxisNodeUuid = node;
    ASSERT_TRUE(scene()->currentAxisNode());
    EXPECT_EQ(exports, 0);
    EXPECT_FALSE(exporter.isExportJobRunning());
    EXPECT_TRUE(slicedStocks().empty());

    // A program the simulation cannot run.
    int asked = 0;
    workbench::settings().exportPanelProgram = [&](std::function<void(std::string)> done) {
        ++asked;
        done("this is no program\n");
        return &standInExport;
    };
    chooseSliceZ();
    settle();
    ASSERT_TRUE(runEnds());
    settle();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(DiagnosticActionQueue::instance().empty());
    EXPECT_TRUE(slicedStocks().empty());
    countExports();

    // The panel still holds a record the project let go of.
    {
        DesignItem *item = ProjectManager::instance()->currentDesignItem();
        QList<Paths *> list = item->getPathList();
        ASSERT_EQ(ExportPathsWidget::liveCheckedPaths().size(), 1);
        Paths *checked = ExportPathsWidget::liveCheckedPaths().front();
        ASSERT_TRUE(list.removeOne(checked));
        item->setPathList(list);
        delete checked;
    }
    chooseSliceZ();
    settle();
    EXPECT_EQ(exports, 0);
    EXPECT_FALSE(exporter.isExportJobRunning());
    EXPECT_TRUE(slicedStocks().empty());

    panel->clearExportState();
    chooseSliceZ();
    settle();
    EXPECT_EQ(exports, 0);
    EXPECT_FALSE(exporter.isExportJobRunning());
    EXPECT_TRUE(slicedStocks().empty());
}

// While the stock is simulated the window draws and answers its events, and the progress
// dialog shows how far the run is; at its end the stock is shown and the dialog goes.
TEST_F(MainWindowSliceZ, TheWindowAnswersWhileTheStockIsSimulated)
{
    checkPocket(5.0f, 5.0f);
    ASSERT_TRUE(startLongSimulation());
    // The simulation has its program now; a frame does not wait for it.
    frame();
    EXPECT_TRUE(slicedStocks().empty()) << "the frame waited for the simulation";
    bool eventRan = false, whileRunning = false;
    QTimer::singleShot(0, window, [&] {
        eventRan = true;
        whileRunning = workbench::sliceZRunning() && slicedStocks().empty();
    });
    ASSERT_TRUE(waitUntil(
        [&] {
            frame();
            return eventRan;
        },
        60000));
    EXPECT_TRUE(whileRunning);

    QProgressDialog *dialog = progress();
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(dialog->isModal());
    const int before = dialog->value();
    EXPECT_GT(dialog->maximum(), before);
    // Moves on as the moves are cut, or the run ended.
    EXPECT_TRUE(waitUntil(
        [&] {
            frame();
            return dialog->value() > before || !workbench::sliceZRunning();
        },
        60000));

    ASSERT_TRUE(runEnds());
    ASSERT_TRUE(stockShown(60000));
    EXPECT_EQ(slicedStocks().size(), 1u);
    EXPECT_FALSE(dialog->isVisible());
}

// Stop, while the program is written or simulated, shows nothing and leaves the stock of an
// earlier run as it was; the next run goes as any other.
TEST_F(MainWindowSliceZ, StopShowsNothing)
{
    checkPocket(5.0f, 5.0f);
    windowsExport = workbench::settings().exportPanelProgram;

    // While the stock is simulated.
    ASSERT_TRUE(startLongSimulation());
    ASSERT_TRUE(workbench::sliceZRunning());
    clickStop();
    nothingShown(0);

    // While the program is written: an export that runs until it is stopped.
    workbench::settings().exportPanelProgram = [this](std::function<void(std::string)> done) {
        standInExport.start<int>(
            [](JobContext &job) {
                while (!job.cancelled())
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                job.throwIfCancelled();
                return 0;
            },
            [done](JobResult<int> result) {
                done(result.cancelled ? std::string() : std::string("G0 X0\n"));
            });
        return &standInExport;
    };
    chooseSliceZ();
    ASSERT_TRUE(waitUntil(
        [&] {
            frame();
            return standInExport.isRunning();
        },
        60000));
    clickStop();
    nothingShown(0);
    EXPECT_FALSE(standInExport.isRunning());

    // A run to its end, then one stopped: the first's stock stays.
    workbench::settings().exportPanelProgram = windowsExport;
    chooseSliceZ();
    ASSERT_TRUE(runEnds());
    ASSERT_TRUE(stockShown(60000));
    Mesh *first = slicedStocks().front();
    ASSERT_TRUE(startLongSimulation());
    clickStop();
    nothingShown(1);
    EXPECT_EQ(slicedStocks(), std::vector<Mesh *>{first});
}

// Stop is heard inside the stretches around the moves too, not only once they are over: the
// long program's read stops where it was, and so does the surface of the stock cut. Nothing is
// shown, and the next run goes to its end.
TEST_F(MainWindowSliceZ, StopIsHeardWhileTheTextIsReadAndTheSurfaceMade)
{
    using workbench::SliceZStretch;
    checkPocket(5.0f, 5.0f);
    windowsExport = workbench::settings().exportPanelProgram;
    const struct
    {
        const char *name;
        SliceZStretch held;
        bool longProgram;
    } cases[] = {{"the text read", SliceZStretch::Reading, true},
                 {"the surface made", SliceZStretch::Meshing, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        holdIn(c.held);
        workbench::settings().exportPanelProgram = windowsExport;
        if (c.longProgram)
            ASSERT_TRUE(startLongSimulation());
        else
            chooseSliceZ();
        ASSERT_TRUE(heldStretchReached());
        clickStop();
        release();
        nothingShown(0);
        EXPECT_LT(furthest(c.held), 1.0) << "the stretch ran to its end after the Stop";
        for (const SliceZStretch before : {SliceZStretch::Reading, SliceZStretch::Cutting})
            if (before < c.held)
                EXPECT_EQ(furthest(before), 1.0) << int(before);
        for (const SliceZStretch after : {SliceZStretch::Cutting, SliceZStretch::Meshing})
            if (after > c.held)
                EXPECT_LT(furthest(after), 0.0) << int(after) << " began after the Stop";
    }

    workbench::settings().sliceZFollower = nullptr;
    workbench::settings().exportPanelProgram = windowsExport;
    chooseSliceZ();
    ASSERT_TRUE(runEnds());
    ASSERT_TRUE(stockShown(60000));
    EXPECT_EQ(slicedStocks().size(), 1u);
}

// A run's stock replaces the one the last run showed, and a click while a run goes starts none.
TEST_F(MainWindowSliceZ, EachRunReplacesTheStockOfTheLast)
{
    checkPocket(5.0f, 5.0f);
    windowsExport = workbench::settings().exportPanelProgram;
    countExports();
    const auto shownAfter = [&](const std::string &last) -> Mesh * {
        Mesh *shown = nullptr;
        waitUntil(
            [&] {
                frame();
                for (Mesh *stock : slicedStocks())
                    if (stock->id != last)
                        shown = stock;
                return shown != nullptr;
            },
            240000);
        return shown;
    };
    chooseSliceZ();
    Mesh *first = shownAfter(std::string());
    ASSERT_TRUE(first);
    const std::string firstId = first->id;
    ASSERT_TRUE(runEnds());
    chooseSliceZ();
    Mesh *second = shownAfter(firstId);
    ASSERT_TRUE(second);
    // The next run frees this stock: only its name is read after that.
    const std::string secondId = second->id;
    ASSERT_TRUE(runEnds());
    settle();
    EXPECT_EQ(slicedStocks(), std::vector<Mesh *>{second});
    EXPECT_EQ(exports, 2);

    ASSERT_TRUE(startLongSimulation());
    ASSERT_TRUE(workbench::sliceZRunning());
    chooseSliceZ();
    ASSERT_TRUE(runEnds());
    settle();
    EXPECT_EQ(exports, 3);
    ASSERT_EQ(slicedStocks().size(), 1u);
    EXPECT_NE(slicedStocks().front()->id, secondId);
}

// The export panel's record was deleted and a new one made where it lay: the new one was never
// checked, and nothing is written.
TEST_F(MainWindowSliceZ, ARecordMadeWhereACheckedOneLayIsNotTakenForIt)
{
    checkPocket(5.0f, 5.0f);
    windowsExport = workbench::settings().exportPanelProgram;
    countExports();
    DesignItem *item = ProjectManager::instance()->currentDesignItem();
    QList<Paths *> list = item->getPathList();
    ASSERT_EQ(ExportPathsWidget::liveCheckedPaths().size(), 1);
    Paths *checked = ExportPathsWidget::liveCheckedPaths().front();
    ASSERT_TRUE(list.removeOne(checked));
    item->setPathList(list);
    // Freed but for its storage, which the next record takes.
    void *storage = checked;
    checked->~Paths();
    Paths *made = addPocket(20.0f, 15.0f, storage);
    ASSERT_EQ(static_cast<void *>(made), storage);
    ASSERT_EQ(made->getPathState(), 1);

    EXPECT_TRUE(ExportPathsWidget::liveCheckedPaths().isEmpty());
    chooseSliceZ();
    settle();
    ASSERT_TRUE(runEnds());
    settle();
    EXPECT_EQ(exports, 0);
    EXPECT_TRUE(slicedStocks().empty());
}

} // namespace
} // namespace fenrik::test
