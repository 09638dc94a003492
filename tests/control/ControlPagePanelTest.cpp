// The device-control panel on the page: its requests, and jobs it loads and starts.
#include "ControlPageMachineFixture.h"

#include <control/GCodeGLWidget.h>
#include <gcode/header/GcodeHeaderWriter.h>
#include <jobui/JobRunSettings.h>
#include <jobui/MachiningTaskManager.h>
#include <jobui/OperationRunConfig.h>
#include <machine/session/SafetyManager.h>
#include <monitor/DisplayGCodeMDIWdg.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include <limits>
#include <vector>

namespace controlpagetest {

// The device-control sub-page is the monitor panel: it reads the program the page loads, and
// each of its requests reaches the machine as the one command the page's action sends.
TEST_F(ControlPageMachineTest, MonitorPanelRequestsReachTheMachineAsTheirCommands)
{
    ASSERT_TRUE(connectWifi());
    ControlWidgetDisplayPanel *panel = page->monitorPanel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isAncestorOf(page->gcodeView()));

    struct Case
    {
        const char *name;
        std::function<void()> request;
        QByteArray line;
    };
    const double none = std::numeric_limits<double>::quiet_NaN();
    const std::vector<Case> cases = {
        {"pause", [&] { emit panel->sigPauseProcess(); }, "suspend"},
        {"resume", [&] { emit panel->sigResumeProcess(); }, "resume"},
        {"abort", [&] { emit panel->sigAbortProcess(); }, "abort"},
        {"console", [&] { emit panel->sigExecCommand(QStringLiteral("M8")); }, "M8"},
        {"feed", [&] { emit panel->sigSetSpeedVal(150); }, "M220 S150"},
        {"spindle", [&] { emit panel->sigSetspindleVal(80); }, "M223 S80"},
        {"laser", [&] { emit panel->sigSetLaserScale(40); }, "M325 S40"},
        {"home", [&] { emit panel->sigSetHomeAllAxes(); }, "$H"},
        {"unlock", [&] { emit panel->sigUnlock(); }, "$X"},
        {"reset", [&] { emit panel->sigReset(); }, "reset"},
        {"work X", [&] { emit panel->sigSetCoordinateOriginPt(12.5, none, none, none); },
         "G21 G10L20P0 X12.5000"},
        {"3D probe tool", [&] { emit panel->sigSetchangeTLO("d"); }, "M6T9999"},
        {"tool drop", [&] { emit panel->sigDropTool(); }, "M6T-1"},
        {"tool calibration", [&] { emit panel->sigSetCalibrate(); }, "M491"},
        {"tool number", [&] { emit panel->sigSetTLO("3"); }, "M493.2T3"},
        {"laser test", [&] { emit panel->sigSetLaserVal(false); }, "M324"},
        {"spindle off", [&] { emit panel->sigSetspindleSHVal(false, 0); }, "M332"},
    };
    for (const Case &each : cases) {
        SCOPED_TRACE(each.name);
        each.request();
        EXPECT_TRUE(waitUntil([&] { return sawLine(each.line); }, 5000))
            << consoleLines().join('|').toStdString();
    }

    // The program the page loads is read by the panel too, and its run button starts it
    // through the page's upload.
    // The fake machine has tool 2 mounted; the program asks for it.
    const QString path = writeProgram(QStringLiteral("panel.nc"), "M6 T2\n" + program(30));
    ASSERT_TRUE(loadIntoPanel(path));
    EXPECT_EQ(page->loadedProgramPath(), path);
    ASSERT_TRUE(waitUntil([&] { return label("lblDeviceState") == QLatin1String("Idle"); }));
    auto *run = panel->findChild<QPushButton *>(QStringLiteral("btnMainRun"));
    ASSERT_TRUE(run);
    EXPECT_TRUE(clickUntilPlaying(run, "/sd/gcodes/panel.nc")) << notStarted();
    EXPECT_TRUE(machine.hasFile(QStringLiteral("/sd/gcodes/panel.nc")));
}

// A job with the Z probe and levelling chosen: the page queues exactly one probing line in
// front of the job, and a typed console line reaches the machine only after its check.
TEST_F(ControlPageMachineTest, JobWithProbingQueuesOneProbingLineAndMdiLinesAreChecked)
{
    ControlWidgetDisplayPanel *panel = connectIdlePanel();
    DisplayGCodeMDIWdg *mdi = page->gcodeText();
    ASSERT_TRUE(panel && mdi);

    auto *entry = mdi->findChild<QLineEdit *>(QStringLiteral("lineEdit_MDI_EnterCmd"));
    ASSERT_TRUE(entry);
    entry->setText(QStringLiteral("G0 X1\rG0 X900"));
    QTest::keyClick(entry, Qt::Key_Return);
    // A motion line leaving the travel is held back like the panel's own moves; the text stays
    // for the user to mend.
    SafetyManager *safety = page->machineController()->safetyManager();
    ASSERT_TRUE(safety);
    const double oldMin = safety->getAxisMin("X"), oldMax = safety->getAxisMax("X");
    safety->setAxisLimits("X", -10, 300);
    // Lines of others went out at the connection: the console sees the machine settle after.
    QSignalSpy reports(page->machineController(), &MachineController::sigStatusDataReceived);
    ASSERT_TRUE(waitUntil([&] { return reports.count() >= 3 && mdi->lineChecker().settled(); }));
    entry->setText(QStringLiteral("G90 G0 X800"));
    QTest::keyClick(entry, Qt::Key_Return);
    EXPECT_EQ(entry->text(), QStringLiteral("G90 G0 X800"));
    EXPECT_TRUE(mdi->lastRefusal().contains(QLatin1Char('X'))) << mdi->lastRefusal().toStdString();
    entry->setText(QStringLiteral("G21 G90 G0 X12"));
    QTest::keyClick(entry, Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return sawLine("G21 G90 G0 X12"); }, 5000)) << mdi->lastRefusal().toStdString();
    safety->setAxisLimits("X", oldMin, oldMax);
    entry->setText(QStringLiteral("M8"));
    QTest::keyClick(entry, Qt::Key_Return);
    EXPECT_TRUE(waitUntil([&] { return sawLine("M8"); }, 5000));
    for (const QByteArray &line : consoleLines()) {
        EXPECT_FALSE(line.contains("X900")) << line.toStdString();
        EXPECT_FALSE(line.contains("X800")) << line.toStdString();
    }

    const QString path = writeProgram(QStringLiteral("probed.nc"), "M6 T2\n" + program(30));
    ASSERT_TRUE(loadIntoPanel(path));
    jobui::JobRunSettings &settings = jobui::jobRunSettings();
    settings.initForJob(false, {QRectF(0, 0, 99, 36), 0, 0, 0}, CNCStateManager::instance().machineStatus());
    settings.setZProbe(true, 2, 10, 10);
    settings.setLeveling(true, 5, 3, 5);
    panel->setRunOptionLamps(false, true, true);
    const MachineGeometry &g = CNCStateManager::instance().machineStatus().geometry;
    const auto probing =
        jobui::runConfigCommand(panel->runConfigForJob(), true, {g.worksizeX, g.worksizeY});
    ASSERT_TRUE(probing);
    EXPECT_TRUE(probing->startsWith(QStringLiteral("buffer M495 X"))) << probing->toStdString();
    EXPECT_TRUE(probing->contains(QStringLiteral("I5J3H5.000"))) << probing->toStdString();

    auto *run = panel->findChild<QPushButton *>(QStringLiteral("btnMainRun"));
    ASSERT_TRUE(run);
    ASSERT_TRUE(clickUntilPlaying(run, "/sd/gcodes/probed.nc")) << notStarted();
    const QList<QByteArray> lines = consoleLines();
    EXPECT_EQ(lines.count(probing->toUtf8()), 1);
    EXPECT_LT(lines.indexOf(probing->toUtf8()), lines.indexOf("play /sd/gcodes/probed.nc"));
    panel->setRunOptionLamps(false, false, false);
    settings = jobui::JobRunSettings();
}

// The job page from start to finish on the machine: a program with a header as the export
// writes it, the origin Same As CAM from its stock corner, applied and confirmed by the
// machine's report, levelling over the program's extent, then exactly one probing line in
// front of the job.
TEST_F(ControlPageMachineTest, JobPageTakesTheHeaderSetsTheOriginLevelsAndRuns)
{
    ControlWidgetDisplayPanel *panel = connectIdlePanel();
    ASSERT_TRUE(panel);

    gcode::ExportProject project;
    project.stockLength = 80;
    project.stockWidth = 50;
    project.stockHeight = 12;
    project.originId = 4; // the far corner: Same As CAM is (length, width) from the anchor
    const QByteArray header = QByteArray::fromStdString(gcode::writeGcodeHeader(project, {}));
    ASSERT_TRUE(header.contains(";@FNK|"));
    const QString path = writeProgram(QStringLiteral("headed.nc"), header + "M6 T2\n" + program(100));
    ASSERT_TRUE(loadIntoPanel(path));

    // The extent in the program's own coordinates, not where the reader placed it on the stock.
    const OperationRunConfig bounds = panel->runConfigForJob();
    EXPECT_DOUBLE_EQ(bounds.dXMin, 0);
    EXPECT_DOUBLE_EQ(bounds.dYMin, 0);
    EXPECT_DOUBLE_EQ(bounds.dXMax, 99);
    EXPECT_DOUBLE_EQ(bounds.dYMax, 36);
    auto *setup = panel->findChild<QPushButton *>(QStringLiteral("btnTxt_JobSetup"));
    ASSERT_TRUE(setup);
    setup->click();
    MachiningTaskManager *job = panel->jobPage();
    ASSERT_TRUE(job && panel->isJobPageShown());
    const auto button = [&](const char *name) {
        auto *found = job->findChild<QPushButton *>(QLatin1String(name));
        EXPECT_TRUE(found) << name;
        return found;
    };
    button("btnMain_nextOrRun")->click();
    ASSERT_EQ(job->currentPage(), int(MachiningTaskManager::PageSetOrigin));
    auto *offsetX = job->findChild<UnitDoubleSpinBox *>(QStringLiteral("dWorkOriginXOffset"));
    auto *offsetY = job->findChild<UnitDoubleSpinBox *>(QStringLiteral("dWorkOriginYOffset"));
    ASSERT_TRUE(offsetX && offsetY);
    ASSERT_TRUE(button("btnTxt_AutoSetOffset")->isEnabled());
    button("btnTxt_AutoSetOffset")->click();
    EXPECT_DOUBLE_EQ(offsetX->value(), 80);
    EXPECT_DOUBLE_EQ(offsetY->value(), 50);

    const MachineGeometry g = CNCStateManager::instance().machineStatus().geometry;
    const double x = g.anchor1X + 80;
    const double y = g.anchor1Y + 50;
    const QByteArray origin = "G21 G10L2P0X" + QByteArray::number(x, 'f', 3) + "Y" + QByteArray::number(y, 'f', 3);
    button("btnTxt_setOrigin")->click();
    ASSERT_TRUE(waitUntil([&] { return sawLine(origin); }, 5000)) << consoleLines().join('|').toStdString();
    ASSERT_TRUE(job->isWaitingForOrigin());
    // The machine takes the new origin: its work position is the machine position less it.
    machine.setStatusReport("<Idle|MPos:0.000,0.000,0.000|WPos:" + QByteArray::number(-x, 'f', 3) + ","
                            + QByteArray::number(-y, 'f', 3) + ",0.000|C:2,0,0,0|FS:0,0>");
    ASSERT_TRUE(waitUntil([&] { return !job->isWaitingForOrigin(); }, 5000));

    button("btnTxt_StepAutoProbe")->click();
    ASSERT_EQ(job->currentPage(), int(MachiningTaskManager::PageAutoProbe));
    auto *level = job->findChild<QCheckBox *>(QStringLiteral("chkSwitch_autoLevel"));
    ASSERT_TRUE(level && level->isEnabled());
    level->click();
    ASSERT_TRUE(jobui::jobRunSettings().autoLeveling);
    button("btnTxt_StepRun")->click();
    ASSERT_EQ(job->currentPage(), int(MachiningTaskManager::PageRun));
    ASSERT_TRUE(clickUntilPlaying(button("btnMain_nextOrRun"), "/sd/gcodes/headed.nc"))
        << notStarted();
    EXPECT_FALSE(panel->isJobPageShown());

    const QList<QByteArray> lines = consoleLines();
    EXPECT_EQ(lines.count(origin), 1) << "the origin went out once";
    QList<QByteArray> probing;
    for (const QByteArray &line : lines)
        if (line.contains("M495"))
            probing << line;
    ASSERT_EQ(probing.size(), 1) << lines.join('|').toStdString();
    // The program spans 0..99 x 0..36: 5 by 3 points over that extent, probed at the origin.
    EXPECT_TRUE(probing[0].startsWith("buffer M495 X0.000Y0.000")) << probing[0].toStdString();
    EXPECT_TRUE(probing[0].contains("A99.000B36.000I5J3")) << probing[0].toStdString();
    EXPECT_LT(lines.indexOf(probing[0]), lines.indexOf("play /sd/gcodes/headed.nc"));
    panel->setRunOptionLamps(false, false, false);
    jobui::jobRunSettings() = jobui::JobRunSettings();
}

// A program the panel cannot read leaves the one it had: the page's program stays too.
TEST_F(ControlPageMachineTest, AProgramThePanelCannotReadKeepsThePreviousOne)
{
    ControlWidgetDisplayPanel *panel = page->monitorPanel();
    const QString good = writeProgram(QStringLiteral("good.nc"), program(10));
    ASSERT_TRUE(loadIntoPanel(good));
    QByteArray binary(256, '\0');
    const QString bad = writeProgram(QStringLiteral("bad.nc"), binary);
    QSignalSpy finished(panel, &ControlWidgetDisplayPanel::loadFinished);
    panel->loadGCodeInBackground(bad);
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
    EXPECT_FALSE(finished.at(0).at(0).toBool());
    EXPECT_EQ(panel->gCodeFilePath(), good);
    EXPECT_EQ(page->loadedProgramPath(), good);
    EXPECT_FALSE(panel->lastMessage().isEmpty());
}

} // namespace controlpagetest
