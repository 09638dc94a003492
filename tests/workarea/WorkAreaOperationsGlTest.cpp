// The operations list on the work-area page on screen: beside the 3D view, with an operation
// added from it. With FENRIK_SCREENSHOT_DIR set the page is saved there.
#include "WorkAreaPageFixture.h"

#include <support/ScreenLanguage.h>
#include <support/Wait.h>
#include <support/TestData.h>

#include <operations/AddKnifeTypeDlg.h>
#include <operations/KnifePathControl.h>
#include <operations/SimulationControls.h>
#include <operations/SimulationView.h>
#include <simulation/dexel/DexelVisualizer.h>
#include <sections/SectionModals.h>
#include <project/DesignItem.h>
#include <project/PathType.h>
#include <project/Paths.h>
#include <render/view/Application.h>
#include <workarea/DesignAreaController.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QPushButton>
#include <QToolButton>
#include <QTranslator>

namespace fenrik::test {
namespace {

class WorkAreaOperations : public WorkAreaPageTest
{
protected:
    // A pocket added and previewed from the list: the side panel's simulation, with the real
    // preview worker; null when the panel does not show.
    SimulationControls *previewOnePocket();
    // Polls like the frame timer until the panel's 3D view shows the run's last move, the
    // view gives up, or a minute passed.
    static void waitUntilTheViewShowsTheEnd(SimulationControls &simulation)
    {
        QElapsedTimer waited;
        waited.start();
        while ((simulation.view()->framesShown() == 0 ||
                simulation.view()->shownMove() < simulation.visualizer().totalMoves()) &&
               simulation.view()->backend() != SimulationView::Backend::Unavailable &&
               waited.elapsed() < guardMs(60000)) {
            simulation.poll();
            simulation.view()->grabFramebuffer();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
    }
};

TEST_F(WorkAreaOperations, ListSitsBesideTheViewAndAddsOperations)
{
    openPage();
    KnifePathControl *list = area->pathControl();
    ASSERT_TRUE(list->isVisible());
    EXPECT_LE(list->mapTo(area.get(), QPoint(list->width(), 0)).x(),
              view->mapTo(area.get(), QPoint(0, 0)).x());
    list->findChild<QPushButton *>("btnTxtAddPath")->click();
    // The add dialog stands over the view and leaves the window usable.
    AddKnifeTypeDlg *add = area->addPathDialog();
    ASSERT_TRUE(add->isVisible());
    EXPECT_FALSE(add->isModal());
    EXPECT_TRUE(QRect(view->mapToGlobal(QPoint(0, 0)), view->size())
                    .contains(add->frameGeometry().center()));
    add->typeButton(PathType::kPocket2D)->click();
    ASSERT_NE(ProjectManager::instance()->currentDesignItem(), nullptr);
    EXPECT_EQ(ProjectManager::instance()->currentDesignItem()->getPathList().size(), 1);
    EXPECT_EQ(list->cards().size(), 1);

    const QString dir = qEnvironmentVariable("FENRIK_SCREENSHOT_DIR");
    if (!dir.isEmpty()) {
        area->resize(1100, 760);
        view->grabFramebuffer();
        QDir().mkpath(dir);
        area->grab().save(dir + QStringLiteral("/work_area_page.png"));
    }
}

// The program hooks its developer overlay in through onViewReady: it runs once, with the view's
// own application, when the side panel's simulation is already there to be handed over.
TEST_F(WorkAreaOperations, ViewReadyGetsTheViewsApplicationAndThePanelsSimulation)
{
    int calls = 0;
    Application *ready = nullptr;
    SimulationControls *handed = nullptr;
    openPage([&](Application &app) {
        ++calls;
        ready = &app;
        handed = area->simulationControls();
    });
    view->grabFramebuffer();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(ready, view->app());
    ASSERT_NE(handed, nullptr);
    EXPECT_EQ(handed, area->findChild<SimulationControls *>());
}

// Preview Path on the page: the side panel shows the milling simulation of the previewed
// program, played to its end, in English and in Simplified Chinese.
TEST_F(WorkAreaOperations, PreviewShowsTheMillingSimulationBesideTheView)
{
    for (const QString &language : {QStringLiteral("en"), QStringLiteral("zh_CN")}) {
        QTranslator translator;
        if (language == QLatin1String("zh_CN")) {
            ASSERT_TRUE(translator.load(QStringLiteral(":/translations/FenrikStudio_zh_CN.qm")));
            QCoreApplication::installTranslator(&translator);
        }
        openPage();
        if (!view->app())
            return;
        KnifePathControl *list = area->pathControl();
        // The real preview worker, as the program starts it from its own folder.
        if (auto *panel = area->findChild<SimulationControls *>())
            panel->view()->setWorkerProgram(builtFile(SHADEHOST));
        list->findChild<QPushButton *>("btnTxtAddPath")->click();
        // The add dialog is not modal: its type button is clicked where it stands.
        area->addPathDialog()->typeButton(PathType::kPocket2D)->click();
        ASSERT_EQ(ProjectManager::instance()->currentDesignItem()->getPathList().size(), 1);
        // The export dialog offers generated toolpaths; the user accepts what it checked.
        ProjectManager::instance()->currentDesignItem()->getPathList().first()->setPathState(1);
        SectionModals::execDialog() = [](QDialog *) { return int(QDialog::Accepted); };
        list->findChild<QPushButton *>("btnTxtMainPrevierPath")->click();
        SectionModals::reset();
        ASSERT_TRUE(area->isPreviewActive());
        auto *simulation = area->findChild<SimulationControls *>();
        ASSERT_NE(simulation, nullptr);
        ASSERT_TRUE(simulation->isVisible());
        // The program is written on the export job.
        ASSERT_TRUE(fenrik::test::waitUntil([&] { return simulation->visualizer().isLoaded(); }));
        simulation->findChild<QPushButton *>("btnSimulationPlay")->click();
        simulation->visualizer().waitFinished();
        simulation->poll();
        EXPECT_FALSE(simulation->statusText().isEmpty());
        // The stock reaches the 3D view once the worker is up and has rendered it.
        waitUntilTheViewShowsTheEnd(*simulation);
        EXPECT_EQ(simulation->view()->backend(), SimulationView::Backend::Gpu)
            << simulation->view()->failureText().toStdString();
        EXPECT_GT(simulation->view()->framesShown(), 0);
        const QString dir = qEnvironmentVariable("FENRIK_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            area->resize(1100, 900);
            view->grabFramebuffer();
            QDir().mkpath(dir);
            area->grab().save(dir + QStringLiteral("/work_area_simulation_%1.png").arg(language));
        }
        QCoreApplication::removeTranslator(&translator);
        area->closeProject();
        area.reset();
        ProjectManager::instance()->clearProject();
    }
}

// The panel's Controls section on the page: switched on from the panel, it runs a G-code file
// chosen through its dialog straight in the panel's 3D view, in English and Simplified Chinese.
SimulationControls *WorkAreaOperations::previewOnePocket()
{
    KnifePathControl *list = area->pathControl();
    auto *simulation = area->findChild<SimulationControls *>();
    if (!simulation)
        return nullptr;
    simulation->view()->setWorkerProgram(builtFile(SHADEHOST));
    list->findChild<QPushButton *>("btnTxtAddPath")->click();
    area->addPathDialog()->typeButton(PathType::kPocket2D)->click();
    ProjectManager::instance()->currentDesignItem()->getPathList().first()->setPathState(1);
    SectionModals::execDialog() = [](QDialog *) { return int(QDialog::Accepted); };
    list->findChild<QPushButton *>("btnTxtMainPrevierPath")->click();
    SectionModals::reset();
    // The program is written on the export job.
    fenrik::test::waitUntil(
        [] { return !DesignAreaController::instance()->programExport().isExportJobRunning(); });
    return simulation->isVisible() ? simulation : nullptr;
}

TEST_F(WorkAreaOperations, PanelControlsRunAFileFromThePage)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString program = folder.filePath(QStringLiteral("slot.nc"));
    {
        QFile f(program);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(";@FNK|STOCK|id=cuboid|length=50|width=50|height=20\n"
                ";@FNK|TOOL|number=1|type=Flat End|diameter=4|flutelength=20\n"
                "T1 M3 S10000\nG0 X5 Y25 Z5\nG1 Z-5 F500\nG1 X45\nG1 Y40\n");
    }
    for (const QString &language : {QStringLiteral("en"), QStringLiteral("zh_CN")}) {
        const ScreenLanguage screen(language);
        ASSERT_TRUE(screen.loaded(language));
        openPage();
        if (!view->app())
            return;
        SimulationControls *simulation = previewOnePocket();
        ASSERT_NE(simulation, nullptr);

        simulation->findChild<QToolButton *>("btnSimulationControlsSwitch")->click();
        ASSERT_TRUE(simulation->showSimulationControls());
        simulation->chooseProgramFile = [&](QWidget *, const QString &, const QString &,
                                            const QString &) { return program; };
        simulation->findChild<QPushButton *>("btnSimulationSelectFile")->click();
        simulation->findChild<QPushButton *>("btnSimulationStartMilling")->click();
        ASSERT_TRUE(simulation->visualizer().isLoaded());
        simulation->visualizer().waitFinished();
        waitUntilTheViewShowsTheEnd(*simulation);
        EXPECT_TRUE(simulation->visualizer().isFinished());
        EXPECT_GT(simulation->view()->framesShown(), 0);
        const QString dir = qEnvironmentVariable("FENRIK_SCREENSHOT_DIR");
        if (!dir.isEmpty()) {
            area->resize(1100, 1300);
            view->grabFramebuffer();
            QDir().mkpath(dir);
            area->grab().save(dir + QStringLiteral("/work_area_simulation_controls_%1.png")
                                        .arg(language));
        }
        area->closeProject();
        area.reset();
        ProjectManager::instance()->clearProject();
    }
}

} // namespace
} // namespace fenrik::test
