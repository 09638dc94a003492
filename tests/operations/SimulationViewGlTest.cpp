// The side panel's milling simulation with its 3D view: the real preview worker renders the
// cut stock, and without a worker the panel keeps the stock from above and says why.
#include "../project/ProjectTestSupport.h"
#include "../stocksim/GeneratedPrograms.h"

#include <operations/SimulationControls.h>
#include <operations/SimulationStockLayer.h>
#include <operations/SimulationView.h>
#include <project/ProjectManager.h>
#include <simulation/dexel/DexelVisualizer.h>
#include <simulation/dexel/GcodePreparation.h>

#include <support/ScopedEnvironment.h>
#include <support/ScreenLanguage.h>
#include <support/TestData.h>
#include <support/Wait.h>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QAbstractButton>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTranslator>
#include <QWheelEvent>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <set>

namespace {

// Polls like the frame timer until the view shows the stock of the last move, or gives up.
void playToTheEnd(SimulationControls &controls)
{
    controls.findChild<QPushButton *>("btnSimulationPlay")->click();
    controls.visualizer().waitFinished();
    QElapsedTimer waited;
    waited.start();
    SimulationView *view = controls.view();
    do {
        controls.poll();
        view->grabFramebuffer();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    } while ((view->framesShown() == 0 || view->shownMove() < controls.visualizer().totalMoves()) &&
             view->backend() != SimulationView::Backend::Unavailable &&
             waited.elapsed() < fenrik::test::guardMs(60000));
}

// Polls and paints until the view owes nothing: it does not poll, and a paint asks for no
// other of its own.
bool settle(SimulationControls &controls)
{
    SimulationView *view = controls.view();
    return fenrik::test::waitUntil(
        [&] {
            controls.poll();
            const int before = view->paints();
            view->grabFramebuffer();
            QCoreApplication::processEvents();
            return !view->isPolling() && view->paints() == before + 1;
        },
        30000);
}

// Pixels that differ from the view's background, and how many distinct greys they hold.
std::pair<int, int> stockPixels(const QImage &image)
{
    const QColor background = image.pixelColor(2, 2);
    int count = 0;
    std::set<int> shades;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) +
                    std::abs(c.blue() - background.blue()) >
                30) {
                ++count;
                shades.insert(c.lightness() / 8);
            }
        }
    return {count, int(shades.size())};
}

// The worker's device settings in a folder of the test's own.
struct IsolatedDeviceSettings
{
    IsolatedDeviceSettings()
    {
        environment.set("FENRIK_OPENCL_CONFIG_PATH",
                        folder.filePath(QStringLiteral("opencl_device.ini")).toUtf8());
    }
    QTemporaryDir folder;
    fenrik::test::ScopedEnvironment environment;
};

TEST(SimulationView, WorkerRendersTheCutStockInThePanel)
{
    const QString shots = qEnvironmentVariable("FENRIK_SCREENSHOT_DIR");
    const IsolatedDeviceSettings settings;
    for (const QString &language : {QStringLiteral("en"), QStringLiteral("zh_CN")}) {
        QTranslator translator;
        if (language == QLatin1String("zh_CN")) {
            ASSERT_TRUE(translator.load(QStringLiteral(":/translations/FenrikStudio_zh_CN.qm")));
            QCoreApplication::installTranslator(&translator);
        }
        SimulationControls controls{*ProjectManager::instance()};
        controls.view()->setWorkerProgram(fenrik::test::builtFile(SHADEHOST));
        controls.resize(300, 560);
        controls.show();
        controls.view()->grabFramebuffer();
        if (!controls.view()->isValid())
            GTEST_SKIP() << "no OpenGL context";
        controls.loadProgram(stocksimtest::combinedProgram());
        playToTheEnd(controls);
        SimulationView *view = controls.view();
        ASSERT_EQ(view->backend(), SimulationView::Backend::Gpu) << view->failureText().toStdString();
        EXPECT_TRUE(view->isVisible());
        EXPECT_GE(view->shownMove(), controls.visualizer().totalMoves());
        const QImage image = view->grabFramebuffer();
        const auto [count, shades] = stockPixels(image);
        EXPECT_GT(count, image.width() * image.height() / 10) << "the stock fills the view";
        // A flat, uncut block shows a handful of shades; pockets, holes and the raster more.
        EXPECT_GT(shades, 8);
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            controls.grab().save(shots + QStringLiteral("/simulation_3d_%1.png").arg(language));
        }
        // Without the material only the tool stands in the view.
        view->setShowMaterial(false);
        EXPECT_LT(stockPixels(view->grabFramebuffer()).first, count / 4);
        QCoreApplication::removeTranslator(&translator);
    }
}

// A new program shows the picture of the project the controls were made on.
TEST(SimulationView, AProgramTakesThePictureOfTheControlsProject)
{
    const IsolatedDeviceSettings settings;
    fenrik::test::FreshProjectManager own;
    QImage picture(6, 4, QImage::Format_RGB32);
    picture.fill(Qt::darkRed);
    QBuffer encoded(&own.projectData().arrPrjImage);
    encoded.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&encoded, "PNG"));
    ProjectData &shared = ProjectManager::instance()->projectData();
    const QByteArray kept = shared.arrPrjImage;
    shared.arrPrjImage.clear();

    SimulationControls controls{own};
    controls.resize(300, 560);
    controls.show();
    SimulationView *view = controls.view();
    view->grabFramebuffer();
    if (!view->isValid()) {
        shared.arrPrjImage = kept;
        GTEST_SKIP() << "no OpenGL context";
    }
    view->setProgram("G0 X1 Y1 Z1\n");
    const QSize shown = view->projectPictureSize();
    shared.arrPrjImage = kept;
    EXPECT_EQ(shown, QSize(6, 4));
}

// A 30 x 20 mm board, program zero at its top front left corner; a 1 mm end mill isolates a
// 10 x 6 mm pad through the copper.
const char kBoard[] = ";@FNK|STOCK|id=cuboid|length=30|width=20|height=1.6\n"
                      ";@FNK|ORIGIN|x=-15|y=-10|z=0.8\n"
                      ";@FNK|TOOL|number=1|type=Flat End|diameter=1|flutelength=5\n"
                      "T1 M3 S10000\nG0 X10 Y7 Z1\nG1 Z-0.1 F300\nG1 X20\nG1 Y13\nG1 X10\n"
                      "G1 Y7\nG0 Z1\n";

bool copperLike(const QColor &c)
{
    return c.red() > c.green() + 20 && c.green() > c.blue() + 20 && c.red() > 120;
}

bool substrateLike(const QColor &c)
{
    return c.green() > c.red() + 20 && c.green() > c.blue();
}

TEST(SimulationView, PcbBoardsShowTheirCopperAndTheIsolationCuts)
{
    const QString shots = qEnvironmentVariable("FENRIK_SCREENSHOT_DIR");
    const IsolatedDeviceSettings settings;
    SimulationControls controls{*ProjectManager::instance()};
    controls.view()->setWorkerProgram(fenrik::test::builtFile(SHADEHOST));
    controls.view()->setSurfaceKind(1);
    controls.resize(300, 560);
    controls.show();
    controls.view()->grabFramebuffer();
    if (!controls.view()->isValid())
        GTEST_SKIP() << "no OpenGL context";
    controls.loadProgram(kBoard);
    playToTheEnd(controls);
    SimulationView *view = controls.view();
    ASSERT_EQ(view->backend(), SimulationView::Backend::Gpu) << view->failureText().toStdString();
    const QImage image = view->grabFramebuffer();
    if (!shots.isEmpty()) {
        QDir().mkpath(shots);
        image.save(shots + QStringLiteral("/simulation_pcb.png"));
    }
    int copper = 0, substrate = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            copper += copperLike(c) ? 1 : 0;
            substrate += substrateLike(c) ? 1 : 0;
        }
    EXPECT_GT(copper, image.width() * image.height() / 10) << "the board's copper face";
    EXPECT_GT(substrate, 50) << "the isolation cut through it";

    // The standard shading knows no copper.
    view->setSurfaceKind(0);
    controls.loadProgram(kBoard);
    playToTheEnd(controls);
    const QImage plain = view->grabFramebuffer();
    int plainCopper = 0;
    for (int y = 0; y < plain.height(); ++y)
        for (int x = 0; x < plain.width(); ++x)
            plainCopper += copperLike(plain.pixelColor(x, y)) ? 1 : 0;
    EXPECT_LT(plainCopper, copper / 10);
}

TEST(SimulationView, ControlsSectionFitsThePanelInEnglishAndChinese)
{
    const QString shots = qEnvironmentVariable("FENRIK_SCREENSHOT_DIR");
    for (const QString &language : {QStringLiteral("en"), QStringLiteral("zh_CN")}) {
        const fenrik::test::ScreenLanguage screen(language);
        ASSERT_TRUE(screen.loaded(language));
        SimulationControls controls{*ProjectManager::instance()};
        controls.setShowSimulationControls(true);
        controls.loadProgram(kBoard);
        controls.resize(300, controls.sizeHint().height());
        controls.show();
        QCoreApplication::processEvents();
        if (language == QLatin1String("zh_CN")) {
            EXPECT_EQ(controls.findChild<QPushButton *>("btnSimulationStartMilling")->text(),
                      QStringLiteral("2. 开始铣削"));
        }
        // Every text of the section shows whole at the panel's width.
        for (QAbstractButton *b : controls.findChildren<QAbstractButton *>()) {
            if (b->isVisible()) {
                EXPECT_LE(b->sizeHint().width(), b->width() + 1)
                    << b->objectName().toStdString() << " " << language.toStdString();
            }
        }
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            controls.grab().save(shots + QStringLiteral("/simulation_controls_%1.png").arg(language));
        }
        controls.stopSimulation();
    }
}

// A worker that never answers: the attempt reads as started while it waits, and a stop before
// it ends leaves it cancelled, not as the last attempt's outcome.
TEST(SimulationView, ARendererStartStoppedWhileItWaitsIsCancelled)
{
    const IsolatedDeviceSettings isolated;
    const QString ini = isolated.folder.filePath(QStringLiteral("opencl_device.ini"));
    {
        QSettings earlier(ini, QSettings::IniFormat);
        earlier.setValue(QStringLiteral("Runtime/status"), QStringLiteral("success"));
        earlier.setValue(QStringLiteral("General/selected_backend"), QStringLiteral("opencl"));
    }
    const QString worker = isolated.folder.filePath(QStringLiteral("silent-worker"));
    {
        QFile script(worker);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nexec sleep 60\n");
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const auto value = [&ini](const char *key) {
        return QSettings(ini, QSettings::IniFormat).value(QLatin1String(key)).toString();
    };
    {
        SimulationControls controls{*ProjectManager::instance()};
        controls.view()->setWorkerProgram(worker);
        controls.resize(300, 560);
        controls.show();
        controls.view()->grabFramebuffer();
        if (!controls.view()->isValid())
            GTEST_SKIP() << "no OpenGL context";
        controls.loadProgram(stocksimtest::pocketProgram());
        ASSERT_EQ(controls.view()->backend(), SimulationView::Backend::Starting);
        EXPECT_EQ(value("Runtime/status"), QStringLiteral("initializing"));
        EXPECT_EQ(value("Runtime/stage"), QStringLiteral("starting"));
        EXPECT_EQ(value("General/selected_backend"), QStringLiteral("pending"));
    }
    EXPECT_EQ(value("Runtime/status"), QStringLiteral("cancelled"));
}

TEST(SimulationView, WithoutWorkerThePanelShowsTheCpuPreviewAndSaysWhy)
{
    for (const QString &language : {QStringLiteral("en"), QStringLiteral("zh_CN")}) {
        QTranslator translator;
        if (language == QLatin1String("zh_CN")) {
            ASSERT_TRUE(translator.load(QStringLiteral(":/translations/FenrikStudio_zh_CN.qm")));
            QCoreApplication::installTranslator(&translator);
        }
        QTemporaryDir folder;
        const QString ini = folder.filePath(QStringLiteral("opencl_device.ini"));
        fenrik::test::ScopedEnvironment environment;
        environment.set("FENRIK_OPENCL_CONFIG_PATH", ini.toUtf8());
        {
            // An earlier attempt's leftovers, which this one must not report as its own.
            QSettings earlier(ini, QSettings::IniFormat);
            earlier.setValue(QStringLiteral("Runtime/failure_stage"),
                             QStringLiteral("kernel_build"));
            earlier.setValue(QStringLiteral("Runtime/error_message"), QStringLiteral("old error"));
            earlier.setValue(QStringLiteral("Diagnostics/platform_count"), 3);
        }
        SimulationControls controls{*ProjectManager::instance()};
        controls.view()->setWorkerProgram(folder.filePath(QStringLiteral("no-such-worker")));
        controls.resize(300, 560);
        controls.show();
        controls.view()->grabFramebuffer();
        if (!controls.view()->isValid())
            GTEST_SKIP() << "no OpenGL context";
        controls.loadProgram(stocksimtest::pocketProgram());
        playToTheEnd(controls);
        SimulationView *view = controls.view();
        ASSERT_EQ(view->backend(), SimulationView::Backend::Cpu) << view->failureText().toStdString();
        EXPECT_TRUE(view->failureText().startsWith(
            QStringLiteral("OpenCL preview renderer initialization failed: ")))
            << view->failureText().toStdString();
        // The next start, and the device check, learn that the GPU preview did not come up.
        const QSettings settings(ini, QSettings::IniFormat);
        EXPECT_EQ(settings.value(QStringLiteral("Runtime/status")).toString(), QStringLiteral("failed"));
        EXPECT_FALSE(settings.contains(QStringLiteral("Runtime/failure_stage")));
        EXPECT_FALSE(settings.contains(QStringLiteral("Runtime/error_message")));
        EXPECT_FALSE(settings.contains(QStringLiteral("Diagnostics/platform_count")));
        const QLabel *reason = controls.findChild<QLabel *>("labelSimulationBackend");
        ASSERT_NE(reason, nullptr);
        EXPECT_TRUE(reason->isVisible());
        // In the user's words and language; the worker's own text is for the log.
        EXPECT_EQ(view->failure(), SimulationView::Failure::GpuStart);
        EXPECT_TRUE(reason->text().contains(SimulationView::failureReason(view->failure())))
            << reason->text().toStdString();
        EXPECT_FALSE(reason->text().contains(QStringLiteral("OpenCL")))
            << reason->text().toStdString();
        // The tri-dexel stock stands in the view, cut to the end of the run.
        EXPECT_TRUE(view->isVisible());
        EXPECT_FALSE(controls.findChild<QLabel *>("labelSimulationPicture")->isVisible());
        EXPECT_GE(view->shownMove(), controls.visualizer().totalMoves());
        const QImage image = view->grabFramebuffer();
        const auto [count, shades] = stockPixels(image);
        EXPECT_GT(count, image.width() * image.height() / 10);
        EXPECT_GT(shades, 4);
        const QString shots = qEnvironmentVariable("FENRIK_SCREENSHOT_DIR");
        if (!shots.isEmpty())
            controls.grab().save(shots + QStringLiteral("/simulation_cpu_%1.png").arg(language));
        EXPECT_TRUE(controls.visualizer().isFinished());
        QCoreApplication::removeTranslator(&translator);
    }
}

// A worker that is there but cannot serve (not executable, or gone as soon as it is forked)
// leaves no dark panel: the panel mills on the CPU and says why.
TEST(SimulationView, AWorkerThatCannotStartFallsBackToTheCpuPreview)
{
    const IsolatedDeviceSettings settings;
    struct Case
    {
        const char *name;
        const char *script;
        QFile::Permissions permissions;
    };
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner;
    const Case cases[] = {
        {"not executable", "#!/bin/sh\nexit 0\n", owner},
        {"exits at once", "#!/bin/sh\nexit 3\n", owner | QFile::ExeOwner},
        {"killed at once", "#!/bin/sh\nkill -9 $$\n", owner | QFile::ExeOwner},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString worker = settings.folder.filePath(QLatin1String(c.name));
        {
            QFile script(worker);
            ASSERT_TRUE(script.open(QIODevice::WriteOnly));
            script.write(c.script);
            script.close();
            script.setPermissions(c.permissions);
        }
        SimulationControls controls{*ProjectManager::instance()};
        controls.view()->setWorkerProgram(worker);
        controls.resize(300, 560);
        controls.show();
        SimulationView *view = controls.view();
        view->grabFramebuffer();
        if (!view->isValid())
            GTEST_SKIP() << "no OpenGL context";
        const QImage dark = view->grabFramebuffer();
        controls.loadProgram(stocksimtest::pocketProgram());
        playToTheEnd(controls);
        ASSERT_EQ(view->backend(), SimulationView::Backend::Cpu) << view->failureText().toStdString();
        const QLabel *reason = controls.findChild<QLabel *>("labelSimulationBackend");
        ASSERT_NE(reason, nullptr);
        EXPECT_TRUE(reason->isVisible());
        EXPECT_TRUE(reason->text().contains(SimulationView::failureReason(view->failure())))
            << reason->text().toStdString();
        EXPECT_FALSE(reason->text().contains(view->failureText())) << reason->text().toStdString();
        const QImage image = view->grabFramebuffer();
        EXPECT_NE(image, dark);
        EXPECT_GT(stockPixels(image).first, image.width() * image.height() / 10);
        EXPECT_GE(view->shownMove(), controls.visualizer().totalMoves());
    }
}

// Pixels that differ between two frames of the same size.
int changedPixels(const QImage &a, const QImage &b)
{
    int count = 0;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x) {
            const QColor p = a.pixelColor(x, y), q = b.pixelColor(x, y);
            count += std::abs(p.red() - q.red()) + std::abs(p.green() - q.green()) +
                                 std::abs(p.blue() - q.blue()) >
                             30
                         ? 1
                         : 0;
        }
    return count;
}

// The stock shows before the run and, with the run paused on its way, cut as far as the run
// came, whichever preview draws the panel.
TEST(SimulationView, APausedRunShowsTheStockCutSoFar)
{
    const IsolatedDeviceSettings settings;
    for (const bool worker : {true, false}) {
        SCOPED_TRACE(worker ? "GPU worker" : "CPU preview");
        SimulationControls controls{*ProjectManager::instance()};
        controls.view()->setWorkerProgram(
            worker ? fenrik::test::builtFile(SHADEHOST)
                   : settings.folder.filePath(QStringLiteral("no-such-worker")));
        controls.resize(300, 560);
        controls.show();
        SimulationView *view = controls.view();
        view->grabFramebuffer();
        if (!view->isValid())
            GTEST_SKIP() << "no OpenGL context";
        controls.loadProgram(stocksimtest::finishingProgram());
        stocksim::DexelVisualizer &run = controls.visualizer();
        QImage uncut;
        const bool shown = fenrik::test::waitUntil(
            [&] {
                controls.poll();
                uncut = view->grabFramebuffer();
                QCoreApplication::processEvents();
                return stockPixels(uncut).first > uncut.width() * uncut.height() / 10;
            },
            60000);
        ASSERT_TRUE(shown) << "no stock before the run: " << view->failureText().toStdString();
        ASSERT_TRUE(settle(controls));
        uncut = view->grabFramebuffer();
        ASSERT_GT(run.totalMoves(), 400);
        const std::int32_t target = run.totalMoves() / 2;
        controls.seekToMove(target);
        ASSERT_TRUE(fenrik::test::waitUntil(
            [&] {
                controls.poll();
                QCoreApplication::processEvents();
                return run.currentMove() >= target && run.isPaused();
            },
            60000))
            << run.statusText() << " at " << run.currentMove() << " of " << run.totalMoves()
            << ", paused " << run.isPaused();
        ASSERT_FALSE(run.isFinished()) << "the run did not pause on its way";
        ASSERT_TRUE(settle(controls));
        EXPECT_EQ(view->backend(),
                  worker ? SimulationView::Backend::Gpu : SimulationView::Backend::Cpu)
            << view->failureText().toStdString();
        // The CPU preview's simulation counts moves of its own: its share of the run's is near.
        EXPECT_GE(view->shownMove(), worker ? target : target / 2);
        EXPECT_LT(view->shownMove(), run.totalMoves());
        const QImage half = view->grabFramebuffer();
        EXPECT_GT(changedPixels(uncut, half), 200) << "the panel shows no cut";
    }
}

// A laser program's burns: marked in the panel, warmer and darker than the stock, whichever
// preview draws it.
TEST(SimulationView, ALaserBurnIsDrawnCharred)
{
    const IsolatedDeviceSettings settings;
    // A 20 x 20 mm board; the beam burns along y 5 and y 15 at full and half power.
    stocksim::GcodePreparation job(";@FNK|STOCK|id=cuboid|length=20|width=20|height=5\n"
                                   ";@FNK|ORIGIN|id=0|x=-10|y=-10|z=2.5\n"
                                   "G90 G21\nM321\nG0 Z0\nM3\nG0 X4 Y5\n"
                                   "G1 X16 Y5 S1 F1000\nG1 X16 Y15 S0\nG1 X4 Y15 S0.5\n"
                                   "G0 X4 Y10\nM5\nM322\nM02\n",
                                   {});
    job.wait();
    ASSERT_EQ(job.error(), "");
    const std::string program = job.takePreparedProgram().text;
    const auto burnt = [](const QImage &image) {
        int count = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                count += c.red() - c.blue() >= 20 && c.red() + c.green() + c.blue() < 3 * 200
                             ? 1
                             : 0;
            }
        return count;
    };
    for (const bool worker : {true, false}) {
        SCOPED_TRACE(worker ? "GPU worker" : "CPU preview");
        SimulationControls controls{*ProjectManager::instance()};
        controls.view()->setWorkerProgram(
            worker ? fenrik::test::builtFile(SHADEHOST)
                   : settings.folder.filePath(QStringLiteral("no-such-worker")));
        controls.resize(300, 560);
        controls.show();
        SimulationView *view = controls.view();
        view->grabFramebuffer();
        if (!view->isValid())
            GTEST_SKIP() << "no OpenGL context";
        view->setShowTool(false);
        controls.loadProgram(program);
        playToTheEnd(controls);
        ASSERT_TRUE(settle(controls));
        ASSERT_EQ(view->backend(),
                  worker ? SimulationView::Backend::Gpu : SimulationView::Backend::Cpu)
            << view->failureText().toStdString();
        const QImage image = view->grabFramebuffer();
        EXPECT_GT(stockPixels(image).first, image.width() * image.height() / 10);
        // Two burnt lines of 12 mm across a board the view shows some 150 pixels wide.
        EXPECT_GT(burnt(image), 150) << "no burn drawn";
        const QString shots = qEnvironmentVariable("FENRIK_SCREENSHOT_DIR");
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            image.save(shots + QStringLiteral("/simulation_laser_%1.png")
                                   .arg(worker ? QStringLiteral("gpu") : QStringLiteral("cpu")));
        }
    }
}

// A finished run's picture stands: the view stops polling, and polls such as its timer made
// paint nothing more; a zoom, and the run played again, bring new pictures by themselves.
TEST(SimulationView, AFinishedRunIsNotRedrawn)
{
    const IsolatedDeviceSettings settings;
    for (const bool worker : {true, false}) {
        SCOPED_TRACE(worker ? "GPU worker" : "CPU preview");
        SimulationControls controls{*ProjectManager::instance()};
        controls.view()->setWorkerProgram(
            worker ? fenrik::test::builtFile(SHADEHOST)
                   : settings.folder.filePath(QStringLiteral("no-such-worker")));
        controls.resize(300, 560);
        controls.show();
        SimulationView *view = controls.view();
        view->grabFramebuffer();
        if (!view->isValid())
            GTEST_SKIP() << "no OpenGL context";
        controls.loadProgram(stocksimtest::pocketProgram());
        playToTheEnd(controls);
        ASSERT_EQ(view->backend(),
                  worker ? SimulationView::Backend::Gpu : SimulationView::Backend::Cpu)
            << view->failureText().toStdString();
        ASSERT_TRUE(settle(controls)) << "the view still polls a finished run";
        const QImage finished = view->grabFramebuffer();
        const int paints = view->paints();
        for (int tick = 0; tick < 10; ++tick) {
            controls.poll();
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(view->paints(), paints);
        EXPECT_FALSE(view->isPolling());
        EXPECT_EQ(view->grabFramebuffer(), finished) << "a paint changed the picture";

        // Closer in: the new picture (the worker's frame) comes without a poll from outside.
        QWheelEvent wheel(QPointF(140, 140), QPointF(view->mapToGlobal(QPoint(140, 140))), QPoint(),
                          QPoint(0, 240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        const int zoomed = view->paints();
        QCoreApplication::sendEvent(view, &wheel);
        ASSERT_TRUE(fenrik::test::waitUntil(
            [&] { return view->paints() > zoomed && !view->isPolling(); }, 30000));
        // The worker's frame carries the camera it was made for: the old one would look the same.
        const QImage closer = view->grabFramebuffer();
        EXPECT_NE(closer, finished);
        EXPECT_GT(stockPixels(closer).first, stockPixels(finished).first);

        // Played again: the view polls with the run, and stops at its end once more.
        controls.play();
        controls.poll();
        EXPECT_TRUE(view->isPolling());
        playToTheEnd(controls);
        EXPECT_GE(view->shownMove(), controls.visualizer().totalMoves());
        EXPECT_TRUE(settle(controls));
        // Still closer in (the worker's frames of a replay may differ in a few shades).
        EXPECT_GT(stockPixels(view->grabFramebuffer()).first, stockPixels(finished).first);
    }
}

// A zoom first shows the worker's quick frame; once the camera rests the view asks for the
// sharper one by itself, without a poll or paint from outside, and only then stops polling.
TEST(SimulationView, AQuickFrameGivesWayToAStillOne)
{
    const IsolatedDeviceSettings settings;
    SimulationControls controls{*ProjectManager::instance()};
    SimulationView *view = controls.view();
    view->setWorkerProgram(fenrik::test::builtFile(SHADEHOST));
    // The camera's moves are timed by a clock of the test's own: the quick frame comes back
    // well within the time a moved camera is held, however fast the worker is.
    std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
    view->setInteractionClock([&now] { return now; });
    controls.resize(300, 560);
    controls.show();
    view->grabFramebuffer();
    if (!view->isValid())
        GTEST_SKIP() << "no OpenGL context";
    controls.loadProgram(stocksimtest::pocketProgram());
    playToTheEnd(controls);
    ASSERT_EQ(view->backend(), SimulationView::Backend::Gpu) << view->failureText().toStdString();
    now += std::chrono::seconds(10);
    ASSERT_TRUE(settle(controls));
    EXPECT_FALSE(view->showsQuickFrame()) << "a finished run rests on a quick frame";

    QWheelEvent wheel(QPointF(140, 140), QPointF(view->mapToGlobal(QPoint(140, 140))), QPoint(),
                      QPoint(0, 240), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(view, &wheel);
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return view->showsQuickFrame(); }, 30000));
    // The view either rests on the quick frame, or keeps painting it while the camera is held.
    const int quickPaints = view->paints();
    ASSERT_TRUE(fenrik::test::waitUntil(
        [&] { return !view->isPolling() || view->paints() > quickPaints + 2; }, 30000));
    ASSERT_TRUE(view->showsQuickFrame());
    const QImage quick = view->grabFramebuffer();
    // The camera rests: nothing but the view's own polls may bring the still frame.
    now += std::chrono::seconds(10);
    ASSERT_TRUE(fenrik::test::waitUntil(
        [&] { return !view->showsQuickFrame() && !view->isPolling(); }, 30000))
        << "the view stopped polling on a quick frame";
    EXPECT_NE(view->grabFramebuffer(), quick);
    EXPECT_FALSE(view->showsQuickFrame());
}

// The work area's stock layer and the panel's CPU preview show a program from one tri-dexel
// session, whichever of them asks first: the layer as a preview starts, the panel when its
// worker has failed; the next program, the panel first.
TEST(SimulationView, TheStockLayerAndTheCpuPreviewCutTheProgramOnce)
{
    const IsolatedDeviceSettings settings;
    SimulationControls controls{*ProjectManager::instance()};
    controls.view()->setWorkerProgram(settings.folder.filePath(QStringLiteral("no-such-worker")));
    controls.resize(300, 560);
    controls.show();
    SimulationView *view = controls.view();
    view->grabFramebuffer();
    if (!view->isValid())
        GTEST_SKIP() << "no OpenGL context";
    auto layer =
        std::make_unique<SimulationStockLayer>(controls.visualizer(), controls.cpuStockSessions());
    // The layer draws into the view's context here, as it does into the work area's.
    const auto drawLayer = [&] {
        view->makeCurrent();
        layer->renderSimulationFrame(nullptr);
        view->doneCurrent();
    };
    const std::string programs[] = {stocksimtest::pocketProgram(), stocksimtest::combinedProgram()};
    int round = 0;
    for (const std::string &program : programs) {
        SCOPED_TRACE(round);
        // As the work area starts a preview: the panel's run, then the layer.
        controls.loadProgram(program);
        layer->setProgram(program);
        controls.findChild<QPushButton *>("btnSimulationPlay")->click();
        controls.visualizer().waitFinished();
        ASSERT_TRUE(fenrik::test::waitUntil(
            [&] {
                controls.poll();
                drawLayer();
                view->grabFramebuffer();
                return view->backend() == SimulationView::Backend::Unavailable ||
                       (view->shownMove() >= controls.visualizer().totalMoves() &&
                        layer->meshesShown() > 0 && layer->shownFraction() >= 1.0f &&
                        !layer->isActive());
            },
            60000))
            << view->failureText().toStdString() << " " << layer->failureText();
        ASSERT_EQ(view->backend(), SimulationView::Backend::Cpu);
        EXPECT_EQ(controls.cpuSessionsMade(), round + 1);
        const QImage image = view->grabFramebuffer();
        EXPECT_GT(stockPixels(image).first, image.width() * image.height() / 10);
        EXPECT_GT(stockPixels(image).second, 4);
        ++round;
    }
    view->makeCurrent();
    layer.reset();
    view->doneCurrent();
}

// The panel's CPU preview cuts only while it is shown: a run played with the panel hidden
// leaves the program uncut, and the panel shown catches up with the run's end.
TEST(SimulationView, AHiddenPanelCutsNothingUntilShown)
{
    const IsolatedDeviceSettings settings;
    SimulationControls controls{*ProjectManager::instance()};
    controls.view()->setWorkerProgram(settings.folder.filePath(QStringLiteral("no-such-worker")));
    controls.resize(300, 560);
    SimulationView *view = controls.view();
    controls.loadProgram(stocksimtest::pocketProgram());
    controls.findChild<QPushButton *>("btnSimulationPlay")->click();
    controls.visualizer().waitFinished();
    ASSERT_TRUE(fenrik::test::waitUntil(
        [&] {
            controls.poll();
            return view->backend() != SimulationView::Backend::Starting &&
                   controls.visualizer().isFinished();
        },
        30000));
    ASSERT_EQ(view->backend(), SimulationView::Backend::Cpu) << view->failureText().toStdString();
    EXPECT_EQ(controls.cpuSessionsMade(), 0);
    EXPECT_FALSE(view->isPolling());

    controls.show();
    view->grabFramebuffer();
    if (!view->isValid())
        GTEST_SKIP() << "no OpenGL context";
    EXPECT_EQ(controls.cpuSessionsMade(), 1);
    ASSERT_TRUE(fenrik::test::waitUntil(
        [&] {
            view->grabFramebuffer();
            return view->shownMove() >= controls.visualizer().totalMoves() && !view->isPolling();
        },
        60000));
    const QImage image = view->grabFramebuffer();
    EXPECT_GT(stockPixels(image).first, image.width() * image.height() / 10);
    EXPECT_GT(stockPixels(image).second, 4);
}

} // namespace
