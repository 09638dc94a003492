#include "MachineTestSupport.h"
#include "ManualLinkClock.h"
#include "fake/FakeMachine.h"

#include <camera/VideoOverlayWidget.h>
#include <camera/VideoStreamManager.h>
#include <monitor/internal/CircularControlWidget.h>
#include <monitor/ControlWidgetDisplayPanel.h>
#include <monitor/internal/SetPointDrawers.h>
#include <monitor/DisplayGCodeMDIWdg.h>
#include <jobui/OperationDetailsCfgAutoLevelingDlg.h>
#include <jobui/OperationDetailsCfgZProbeDlg.h>
#include <jobui/JobPageModals.h>
#include <widgets/MyMessageBox.h>
#include <widgets/UnclosableProgressDialog.h>
#include <jobui/MachineDiagramWidget.h>
#include <jobui/JobRunSettings.h>
#include <jobui/MachiningTaskManager.h>
#include <jobui/OperationDetailsCfgWorkOriginDlg.h>
#include <jobui/OperationDetailsDlg.h>
#include <jobui/ConfirmWidget.h>
#include <jobui/Probe3DProgressDlg.h>
#include <jobui/Probe3DTaskManager.h>
#include <jobui/WirelessPairingDialog.h>
#include <widgets/UnitDoubleSpinBox.h>
#include <jobui/OperationRunConfig.h>
#include <jobui/WorkOriginApplier.h>
#include <jobui/MachineDiagramWidget.h>
#include <monitor/MachineWait.h>
#include <gcode/export/GcodeExport.h>
#include <QBuffer>
#include <monitor/internal/MachineRecognitionPreparation.h>

#include <machine/CNCStateManager.h>
#include <machine/ConfigManager.h>
#include <machine/ConnectionManager.h>
#include <machine/FileTransferManager.h>
#include <machine/XMODEM.h>
#include <machine/session/MachineController.h>
#include <machine/session/MotionController.h>
#include <machine/session/SafetyManager.h>

#include <support/Gui.h>
#include <widgets/WidgetResources.h>
#include <support/TempAppData.h>
#include <support/Wait.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QSlider>
#include <QTest>
#include <QRegularExpression>
#include <QButtonGroup>
#include <QPainter>
#include <QStyleOptionButton>
#include <jobui/MachineRecognitionDialog.h>
#include <QLabel>
#include <QStackedWidget>
#include <QLineEdit>
#include <QEventLoop>
#include <QTimer>
#include <QTabWidget>
#include <QRadioButton>
#include <QProgressBar>
#include <QListWidget>
#include <monitor/internal/KnifeWorkSettingDlg.h>
#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTranslator>
#include <QCoreApplication>
#include <QFutureWatcher>
#include <QMutex>
#include <QMutexLocker>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>

namespace {

using fenrik::test::waitUntil;

QByteArray statusText(const char *state, double x, double y, double z, const QByteArray &extra = {})
{
    // Work zero at machine (20, 30, 0).
    return QByteArray("<") + state + QString::asprintf("|MPos:%.3f,%.3f,%.3f|WPos:%.3f,%.3f,%.3f",
                                                       x, y, z, x - 20, y - 30, z).toLatin1()
           + "|C:3,0,0,0" + extra + "|FS:0,0>";
}

// Four cuts at F600 around a square of that side, with rapids between. Line 11 is the last
// that moves, the program's length in lines.
QByteArray squareProgram(int side = 100)
{
    const QByteArray s = QByteArray::number(side);
    return "G21 G90\nM6 T1\nM3 S10000\nG0 Z5\nG0 X0 Y0\nG1 Z-1 F300\n"
           "G1 X" + s + " Y0 F600\nG1 X" + s + " Y" + s + "\nG1 X0 Y" + s + "\nG1 X0 Y0\nG0 Z5\nM5\nM30\n";
}
constexpr int kSquareLines = 11;

// The machine position after the fake's last moves: it takes absolute moves in work
// coordinates at work zero (20, 30, 0); each axis it moved since `seen` is taken over.
void followMoves(const FakeMachine::Position &p, FakeMachine::Position &seen, double at[3])
{
    const double now[3] = {p.x, p.y, p.z};
    const double last[3] = {seen.x, seen.y, seen.z};
    const double zero[3] = {20, 30, 0};
    for (int a = 0; a < 3; ++a) {
        if (now[a] != last[a])
            at[a] = now[a] + zero[a];
    }
    seen = p;
}

// Stand-ins for the preview and the G-code view of the control page.
class RecordingView : public MonitorProgramPreview, public MonitorGCodeView
{
public:
    QWidget *widget() override { return &label; }
    void showProgram(const QString &path) override { shown << path; }
    void setDisplayLine(int line) override { lines << line; }
    void setCurrentLine(int line) override { lines << line; }
    void clearProgram() override { shown << QString(); }
    void showTab(int tab) override { tabs << tab; }

    QLabel label;
    QStringList shown;
    QList<int> lines;
    QList<int> tabs;
};

// A preview with a replay: records what the panel asks of it and reports its playing state
// back as the real one does.
class ReplayView : public RecordingView
{
public:
    bool isPlaying() const override { return playing; }
    void playPreview(bool play) override
    {
        calls << (play ? QStringLiteral("play") : QStringLiteral("pause"));
        playing = play;
        if (listener.state)
            listener.state(play);
    }
    void setDisplayProgress(double fraction) override
    {
        calls << QStringLiteral("progress %1").arg(fraction);
    }
    void setPlaybackIndex(int line) override { calls << QStringLiteral("index %1").arg(line); }
    void showWholeToolpath() override { calls << QStringLiteral("whole"); }
    void setPlaySpeed(double factor) override { calls << QStringLiteral("speed %1").arg(factor); }
    void setVisibleTools(const std::vector<int> &tools) override
    {
        calls << QStringLiteral("tools %1").arg(tools.size());
    }
    void setVisibleToolpaths(const std::vector<int> &toolpaths) override
    {
        calls << QStringLiteral("toolpaths %1").arg(toolpaths.size());
    }
    void setReplayListener(ReplayListener replay) override { listener = std::move(replay); }

    bool playing = false;
    QStringList calls;
    ReplayListener listener;
};

class MonitorPanelTest : public ::testing::Test
{
protected:
    // The panel at a window's size, laid out, for the style sheet tests.
    void showStyled()
    {
        panel->resize(1200, 800);
        panel->show();
        QCoreApplication::processEvents();
    }

    void SetUp() override
    {
        const QString path = QDir(settingsDir.path()).filePath(QStringLiteral("cnc_controller.ini"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[link]\nheartbeat_interval=20\nheartbeat_timeout=6000\n"
                   "grace_period=400\nreconnect_delay=60\nstable_time=300\n");
        file.close();
        ASSERT_TRUE(ConfigManager::instance().loadFromFile(path));

        port = machine.listenTcp();
        ASSERT_NE(port, 0);
        machine.setStatusReport(statusText("Idle", 50, 50, -10));
        // Z moves only between the soft limits the machine names.
        machine.addFile(QStringLiteral("/sd/config.txt"),
                        "coordinate.worksize_x = 300\nsoft_endstop.z_min = -100\nsoft_endstop.z_max = 50\n");
        auto ownClock = std::make_unique<fenrik::test::ManualLinkClock>();
        clock = ownClock.get();
        controller = std::make_unique<MachineController>(nullptr, std::move(ownClock));
        controller->connectionManager()->setAutoReconnect(false, 0);
        // The fake answers each request of the opening's file download at once: no pause
        // after each pass for it.
        XMODEM::Timing quick;
        quick.receivePause = std::chrono::milliseconds(0);
        controller->connectionManager()->fileTransferManager()->setEngineTiming(quick);
        SafetyManager *safety = controller->safetyManager();
        // The safety manager also checks each jog's distance against these ranges, so they
        // reach a little below zero for the short negative jogs.
        safety->setAxisLimits("X", -10, 300);
        safety->setAxisLimits("Y", -10, 200);
        safety->setAxisLimits("Z", -80, 10);
        safety->setSafeZHeight(-100);

        registerWidgetResources();
        panel = std::make_unique<ControlWidgetDisplayPanel>(nullptr, [this] { return nowMs; });
        panel->resize(1100, 680);
        panel->setMachineController(controller.get());
        wireLikeTheControlPage();
        ASSERT_TRUE(openSession());
        ASSERT_TRUE(showsMachineX("50.000"));
    }

    // The control page's side of the panel's signals, as far as these tests need it.
    void wireLikeTheControlPage()
    {
        QObject::connect(controller.get(), &MachineController::sigStatusDataReceived, panel.get(),
                         [this](const CNCStatus &status) { panel->updateStatusDisplay(status); });
        QObject::connect(panel.get(), &ControlWidgetDisplayPanel::sigSetJog, panel.get(),
                         [this](std::string direction, double step, bool rotary) {
                             try {
                                 controller->motionController()->jogAxis(direction, step, rotary);
                             } catch (const std::runtime_error &) {
                                 ++refusedByController;
                             }
                         });
        const auto send = [this](const QString &line) { controller->sendCommand(line, false); };
        QObject::connect(panel.get(), &ControlWidgetDisplayPanel::sigExecCommand, panel.get(), send);
        QObject::connect(panel.get(), &ControlWidgetDisplayPanel::sigRunConfig, panel.get(),
                         [this, send](const OperationRunConfig &, bool) {
                             send(QStringLiteral("play ") + panel->gCodeFilePath());
                         });
        QObject::connect(panel.get(), &ControlWidgetDisplayPanel::sigPauseProcess, panel.get(),
                         [send] { send(QString::fromLatin1(monitor::kPauseCommand)); });
        QObject::connect(panel.get(), &ControlWidgetDisplayPanel::sigResumeProcess, panel.get(),
                         [send] { send(QString::fromLatin1(monitor::kResumeCommand)); });
        QObject::connect(panel.get(), &ControlWidgetDisplayPanel::sigAbortProcess, panel.get(),
                         [send] { send(QString::fromLatin1(monitor::kAbortCommand)); });
        QObject::connect(panel.get(), &ControlWidgetDisplayPanel::sigReset, panel.get(),
                         [send] { send(QStringLiteral("reset")); });
        QObject::connect(panel.get(), &ControlWidgetDisplayPanel::sigUnlock, panel.get(),
                         [send] { send(QStringLiteral("$X")); });
        QObject::connect(panel.get(), &ControlWidgetDisplayPanel::sigStopProcess, panel.get(),
                         [this] { controller->sendEmergencyStop(); });
    }

    bool runUntil(const std::function<bool()> &done, int limitMs = 20000)
    {
        return clock->runUntil(done, MachineController::IO_PERIOD_MS, limitMs);
    }

    // The pause of a flow's waits between looks. The looks move the link clock on themselves;
    // the pause only lets the fake machine's thread answer and the replies come in.
    static void pauseForReplies()
    {
        QEventLoop loop;
        QTimer::singleShot(kReplyPauseMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    static constexpr int kReplyPauseMs = 5;

    bool openSession()
    {
        QSignalSpy finished(controller.get(), &MachineController::initSequenceFinished);
        if (!controller->open(ConnectionType::Wifi, QStringLiteral("127.0.0.1:%1").arg(port)))
            return false;
        // The opening's steps wait on the link's own timetable, a second of its clock, not on
        // the fake's answers: its clock runs ten times the wall clock's pace there, a look moving
        // it on by a few turns of the I/O loop.
        if (!clock->runUntil([&] { return finished.count() == 1; },
                             5 * MachineController::IO_PERIOD_MS, 20000, 10))
            return false;
        return finished.at(0).at(0).toBool();
    }

    template <typename T>
    T *child(const char *name) const
    {
        T *found = panel->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // A widget of the direct run's summary; the job page has widgets of the same names.
    template <typename T>
    T *summaryChild(const char *name) const
    {
        auto *stack = child<QStackedWidget>("stackedWidget_machineTask");
        T *found = stack ? stack->widget(1)->findChild<T *>(QString::fromLatin1(name)) : nullptr;
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // The camera view's check box, picture and stream of the panel, shown and offered.
    struct CameraView
    {
        QCheckBox *box = nullptr;
        VideoOverlayWidget *overlay = nullptr;
        VideoStreamManager *stream = nullptr;
    };
    CameraView offeredCamera()
    {
        CameraView view{child<QCheckBox>("radioButton_OpenCamera"),
                        child<VideoOverlayWidget>("videoOverlay"),
                        child<VideoStreamManager>("videoStreamManager")};
        panel->show();
        EXPECT_FALSE(view.overlay && view.overlay->isVisible());
        panel->onShowVideo(true);
        return view;
    }

    bool showsMachineX(const QString &text)
    {
        QLabel *label = child<QLabel>("label_MachinePosX");
        return label && runUntil([&] { return label->text() == text; });
    }

    // Scripts the fake's status and waits until the panel shows it.
    bool feed(const QByteArray &status, const std::function<bool()> &shown)
    {
        machine.setStatusReport(status);
        return runUntil(shown);
    }

    bool feedState(const char *state, double x, double y, double z, const QByteArray &extra = {})
    {
        const double values[3] = {x, y, z};
        const char *names[3] = {"label_MachinePosX", "label_MachinePosY", "label_MachinePosZ"};
        QLabel *stateLabel = child<QLabel>("label_MachineState");
        const QString stateName = panelStateText(state);
        return feed(statusText(state, x, y, z, extra), [&] {
            for (int a = 0; a < 3; ++a) {
                if (child<QLabel>(names[a])->text() != QString::number(values[a], 'f', 3))
                    return false;
            }
            return stateLabel->text() == stateName;
        });
    }

    // The state as the panel names it in the language in force.
    static QString panelStateText(const char *state)
    {
        return QCoreApplication::translate("ControlWidgetDisplayPanel", state);
    }

    QList<QByteArray> consoleLines() const
    {
        QList<QByteArray> lines;
        for (const FakeMachine::Frame &frame : machine.receivedFrames()) {
            if (frame.command == static_cast<quint8>(MachinePacketType::COMMAND))
                lines << frame.payload;
        }
        return lines;
    }

    // Every line sent so far has reached the fake.
    bool settle()
    {
        static int marker = 0;
        const QByteArray line = "settle " + QByteArray::number(++marker);
        controller->sendCommand(QString::fromLatin1(line), true);
        return runUntil([&] { return consoleLines().contains(line); });
    }

    int realtimeCount(char character) const
    {
        int count = 0;
        for (const FakeMachine::Frame &frame : machine.receivedFrames()) {
            if (frame.command == static_cast<quint8>(MachinePacketType::REALTIME)
                && frame.payload == QByteArray(1, character))
                ++count;
        }
        return count;
    }

    QString writeProgram(const QByteArray &text, const char *name = "square.nc")
    {
        const QString path = programDir.filePath(QString::fromLatin1(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }

    // Pictures of a widget in English and in Simplified Chinese.
    static void savePngEnAndZh(QWidget *widget, const QString &name)
    {
        QCoreApplication::processEvents();
        fenrik::test::savePng(widget, name + QStringLiteral("_en.png"));
        QTranslator chinese;
        ASSERT_TRUE(chinese.load(QStringLiteral(":/translations/FenrikStudio_zh_CN.qm")));
        QCoreApplication::installTranslator(&chinese);
        QCoreApplication::processEvents();
        fenrik::test::savePng(widget, name + QStringLiteral("_zh_CN.png"));
        QCoreApplication::removeTranslator(&chinese);
        QCoreApplication::processEvents();
    }

    // Chooses an entry of the quick-move menu: 0 clearance, 1 work origin, 2 path origin,
    // 3 anchor 1, 4 anchor 2. A disabled entry does nothing, as in the menu.
    void quickMove(int entry)
    {
        bool shown = false;
        panel->setMenuRunner([&](QMenu &menu, const QPoint &) {
            shown = true;
            ASSERT_EQ(menu.actions().size(), 5);
            menu.actions().at(entry)->trigger();
        });
        press("btnTxt_QuickMove");
        EXPECT_TRUE(shown);
    }

    QAction *quickMoveEntry(int entry) const
    {
        return child<QMenu>("menu_QuickMove")->actions().at(entry);
    }

    void press(const char *name)
    {
        QPushButton *button = child<QPushButton>(name);
        ASSERT_NE(button, nullptr);
        ASSERT_TRUE(button->isEnabled()) << name;
        button->click();
    }

    fenrik::test::TempAppData appData;
    QTemporaryDir settingsDir;
    QTemporaryDir programDir;
    FakeMachine machine;
    quint16 port = 0;
    fenrik::test::ManualLinkClock *clock = nullptr;
    std::unique_ptr<MachineController> controller;
    std::unique_ptr<ControlWidgetDisplayPanel> panel;
    qint64 nowMs = 1000;
    int refusedByController = 0;
};

TEST_F(MonitorPanelTest, JogsEveryAxisByTheChosenStepAndFollowsThePosition)
{
    struct Case
    {
        const char *button;
        double step;
        int axis;
        double sign;
    };
    const Case cases[] = {
        {"btnJogXPlus", 10, 0, 1},    {"btnJogXMinus", 0.5, 0, -1}, {"btnJogYPlus", 1, 1, 1},
        {"btnJogYMinus", 0.005, 1, -1}, {"btnJogZPlus", 5, 2, 1},     {"btnJogZMinus", 0.1, 2, -1},
    };
    double pos[3] = {50, 50, -10};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        const FakeMachine::Position before = machine.position();
        ASSERT_TRUE(panel->jogControl()->selectStep(c.step));
        press(c.button);
        ASSERT_TRUE(settle());
        const FakeMachine::Position after = machine.position();
        const double moved[3] = {after.x - before.x, after.y - before.y, after.z - before.z};
        for (int a = 0; a < 3; ++a)
            EXPECT_NEAR(moved[a], a == c.axis ? c.sign * c.step : 0.0, 1e-9) << "axis " << a;
        pos[c.axis] += c.sign * c.step;
        ASSERT_TRUE(feedState("Idle", pos[0], pos[1], pos[2]));
        EXPECT_EQ(child<QLabel>("label_MachinePosY")->text(), QString::number(pos[1], 'f', 3));
        EXPECT_EQ(child<QLabel>("label_WorkPosZ")->text(), QString::number(pos[2], 'f', 3));
    }
    EXPECT_EQ(refusedByController, 0);
}

TEST_F(MonitorPanelTest, EveryStepOfThePadJogsThatFarAndBack)
{
    for (double step : {10.0, 5.0, 1.0, 0.5, 0.1, 0.05, 0.01, 0.005}) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(panel->jogControl()->selectStep(step));
        for (const char *button : {"btnJogXPlus", "btnJogXMinus"}) {
            const FakeMachine::Position before = machine.position();
            press(button);
            ASSERT_TRUE(settle());
            const double expected = button == std::string("btnJogXPlus") ? step : -step;
            EXPECT_NEAR(machine.position().x - before.x, expected, 1e-9) << button;
        }
    }
    // The pad's steps are numbers, whatever the language shows.
    EXPECT_FALSE(panel->jogControl()->selectStep(90));
}

TEST_F(MonitorPanelTest, NudgesJogAAndZByTheirStepListsAndSwitchesSendTheirCommands)
{
    struct Jog
    {
        std::string direction;
        double step;
        bool rotary;
    };
    std::vector<Jog> jogs;
    QObject::connect(panel.get(), &ControlWidgetDisplayPanel::sigSetJog, panel.get(),
            [&jogs](std::string direction, double step, bool rotary) { jogs.push_back({direction, step, rotary}); });
    EXPECT_EQ(child<QComboBox>("comboBox")->currentData().toDouble(), 1.0);
    EXPECT_EQ(child<QComboBox>("comboBox_2")->currentData().toDouble(), 1.0);
    child<QComboBox>("comboBox_2")->setCurrentText(QStringLiteral("0.005"));
    press("btnSubZ");
    child<QComboBox>("comboBox")->setCurrentIndex(0);
    press("btnAddA");
    ASSERT_EQ(jogs.size(), 2u);
    EXPECT_EQ(jogs[0].direction, "Z-");
    EXPECT_DOUBLE_EQ(jogs[0].step, 0.005);
    EXPECT_FALSE(jogs[0].rotary);
    EXPECT_EQ(jogs[1].direction, "A+");
    EXPECT_DOUBLE_EQ(jogs[1].step, 90);
    EXPECT_TRUE(jogs[1].rotary);

    QSignalSpy commands(panel.get(), &ControlWidgetDisplayPanel::sigExecCommand);
    const struct
    {
        const char *name;
        const char *on;
        const char *off;
    } switches[] = {{"chkSwitchAutoVacuum", "M331", "M332"},        {"chkSwitchAutoBlow", "M331.1", "M332.1"},
                    {"chkSwitchAutoBedClean", "M331.2", "M332.2"},  {"chkSwitchAutoExtOut", "M331.3", "M332.3"},
                    {"chkSwitchAutoStatic", "M331.4", "M332.4"},    {"chkSwitchAutoDelayRecord", "M951", "M952"}};
    for (const auto &sw : switches) {
        SCOPED_TRACE(sw.name);
        commands.clear();
        QCheckBox *box = child<QCheckBox>(sw.name);
        box->click();
        box->click();
        ASSERT_EQ(commands.count(), 2);
        EXPECT_EQ(commands.at(0).at(0).toString(), QLatin1String(sw.on));
        EXPECT_EQ(commands.at(1).at(0).toString(), QLatin1String(sw.off));
    }
}

TEST_F(MonitorPanelTest, AClickedSwitchKeepsItsStateUntilTheMachineHadTimeToReport)
{
    QCheckBox *vacuum = child<QCheckBox>("chkSwitchAutoVacuum");
    QCheckBox *blow = child<QCheckBox>("chkSwitchAutoBlow");
    panel->setAutoSwitchStates(false, true, false, false, false, false);
    EXPECT_TRUE(blow->isChecked());
    vacuum->click();
    nowMs += ControlWidgetDisplayPanel::kSwitchHoldOffMs - 1;
    panel->setAutoSwitchStates(false, false, false, false, false, false);
    EXPECT_TRUE(vacuum->isChecked()) << "the report may predate the click";
    EXPECT_FALSE(blow->isChecked());
    nowMs += 1;
    panel->setAutoSwitchStates(false, false, false, false, false, false);
    EXPECT_FALSE(vacuum->isChecked()) << "the machine did not take the command";
    panel->setAutoSwitchStates(false, false, false, true, false, true);
    EXPECT_TRUE(child<QCheckBox>("chkSwitchAutoExtOut")->isChecked());
    EXPECT_TRUE(child<QCheckBox>("chkSwitchAutoDelayRecord")->isChecked());
    EXPECT_FALSE(child<QCheckBox>("chkSwitchAutoBedClean")->isChecked());
}

TEST_F(MonitorPanelTest, JogOrMoveOutsideTheTravelIsRefusedBeforeAnythingIsSent)
{
    ASSERT_TRUE(feedState("Idle", 295, 199.5, 8));
    // Placed at work zero (20, 30) a 290 mm square leaves the 300 mm travel.
    const QString program = writeProgram(squareProgram(290));
    ASSERT_TRUE(panel->loadGCode(program));
    ASSERT_TRUE(settle());
    const int linesBefore = consoleLines().size();
    const FakeMachine::Position before = machine.position();

    struct Case
    {
        const char *button;
        double step;
    };
    for (const Case &c : {Case{"btnJogXPlus", 10}, Case{"btnJogYPlus", 1}, Case{"btnJogZPlus", 5}}) {
        SCOPED_TRACE(c.button);
        ASSERT_TRUE(panel->jogControl()->selectStep(c.step));
        press(c.button);
        EXPECT_FALSE(panel->lastMessage().isEmpty());
    }
    quickMove(2);
    EXPECT_FALSE(panel->lastMessage().isEmpty());
    ASSERT_TRUE(settle());
    EXPECT_EQ(consoleLines().size(), linesBefore + 1); // the settle marker only
    EXPECT_EQ(machine.position().x, before.x);
    EXPECT_EQ(machine.position().z, before.z);
    EXPECT_EQ(refusedByController, 0);

    // Inside the travel the same jog goes out.
    ASSERT_TRUE(panel->jogControl()->selectStep(1));
    press("btnJogXPlus");
    EXPECT_TRUE(panel->lastMessage().isEmpty());
    ASSERT_TRUE(settle());
    EXPECT_NEAR(machine.position().x - before.x, 1.0, 1e-9);
}

TEST_F(MonitorPanelTest, PadJogsInMillimetresWhateverUnitsTheConsoleLeft)
{
    DisplayGCodeMDIWdg view;
    view.setMachineController(controller.get());
    panel->setGCodeView(&view);
    panel->refreshControlStates();
    auto *entry = view.findChild<QLineEdit *>(QStringLiteral("lineEdit_MDI_EnterCmd"));
    auto *send = view.findChild<QPushButton *>(QStringLiteral("btnTxtMain_MDI_Send"));
    ASSERT_TRUE(entry && send);
    entry->setText(QStringLiteral("G20"));
    send->click();
    ASSERT_TRUE(settle());
    ASSERT_TRUE(consoleLines().contains("G20")) << view.lastRefusal().toStdString();
    // The pad's check counted the step in millimetres: in inches it lands 25.4 times as far.
    for (const char *button : {"btnJogXPlus", "btnJogZMinus"}) {
        SCOPED_TRACE(button);
        const FakeMachine::Position before = machine.position();
        ASSERT_TRUE(panel->jogControl()->selectStep(5));
        press(button);
        ASSERT_TRUE(settle());
        const FakeMachine::Position after = machine.position();
        EXPECT_NEAR(std::abs(after.x - before.x) + std::abs(after.z - before.z), 5.0, 1e-9);
    }
    EXPECT_EQ(refusedByController, 0);
    panel->setGCodeView(nullptr);
}

TEST_F(MonitorPanelTest, BedDiagramFollowsTheWorkOriginAndTheLoadedProgram)
{
    MachineDiagramWidget *diagram = panel->machineDiagram();
    EXPECT_EQ(diagram->diagramState().workOrigin, QPointF(20, 30));
    // Machine positions on this bed are negative; work zero at (-210, -150).
    ASSERT_TRUE(feed("<Idle|MPos:-200.000,-150.000,-2.000|WPos:10.000,0.000,-2.000|C:3,0,0,0|FS:0,0>",
                     [&] { return diagram->diagramState().workOrigin == QPointF(-210, -150); }));
    ASSERT_TRUE(panel->loadGCode(writeProgram(squareProgram())));
    diagram->setToolpathAreaVisible(true);
    EXPECT_TRUE(diagram->diagramState().toolpathAreaVisible);
    EXPECT_EQ(diagram->diagramState().toolpathRect, QRectF(-210, -150, 100, 100));
}

// The camera models report model word 5 or 6 in the identity field.
QByteArray cameraStatus(const char *state)
{
    return QByteArray("<") + state + "|MPos:50.000,50.000,-10.000|WPos:30.000,20.000,-10.000"
           + "|C:5,0,0,0|FS:0,0>";
}

TEST_F(MonitorPanelTest, VisionCalibrationRunsOnCameraMachinesAtIdleUntilItsResultOrTheLink)
{
    QPushButton *open = child<QPushButton>("btnTxt_VisionCal");
    QPushButton *cancel = child<QPushButton>("btnCancelVCal");
    auto *stack = child<QStackedWidget>("stackedWidget_control");
    QWidget *page = child<QWidget>("page_visionCal");
    const auto sent = [&] {
        return int(consoleLines().count(QByteArray(monitor::kVisionCalStartCommand)));
    };
    const auto result = [&]() -> MyMessageBox * {
        for (MyMessageBox *box : panel->findChildren<MyMessageBox *>(QStringLiteral("visionCalResult")))
            if (box->isVisible())
                return box;
        return nullptr;
    };
    // A machine without a camera: nothing offered, a direct start sends nothing.
    EXPECT_TRUE(open->isHidden());
    panel->on_btnStartVCal_clicked();
    ASSERT_TRUE(settle());
    EXPECT_EQ(sent(), 0);

    ASSERT_TRUE(feed(cameraStatus("Run"), [&] { return !open->isHidden(); }));
    EXPECT_FALSE(open->isEnabled());
    panel->on_btnTxt_VisionCal_clicked();
    EXPECT_NE(stack->currentWidget(), page);

    ASSERT_TRUE(feed(cameraStatus("Idle"), [&] { return open->isEnabled(); }));
    press("btnTxt_VisionCal");
    EXPECT_EQ(stack->currentWidget(), page);
    press("btnStartVCal");
    ASSERT_TRUE(runUntil([&] { return sent() == 1; }));
    EXPECT_FALSE(cancel->isEnabled());
    panel->on_btnCancelVCal_clicked();
    EXPECT_EQ(stack->currentWidget(), page);
    auto *busy = panel->findChild<UnclosableProgressDialog *>(QStringLiteral("visionCalDialog"));
    ASSERT_NE(busy, nullptr);
    EXPECT_TRUE(busy->isVisible());

    // Failure wins over success on one line; the page stays for another try.
    CNCStateManager::instance().onNormalInfo("cal VCAL failed after VCAL succeeded\n");
    ASSERT_TRUE(runUntil([&] { return result() != nullptr; }));
    EXPECT_EQ(result()->windowTitle(), QStringLiteral("Vision Calibration Failed"));
    EXPECT_EQ(result()->text(), QStringLiteral("cal VCAL failed after VCAL succeeded"));
    EXPECT_FALSE(busy->isVisible());
    EXPECT_EQ(stack->currentWidget(), page);
    result()->close();

    // A success closes back to the controls; a second result line is not ours.
    press("btnStartVCal");
    ASSERT_TRUE(runUntil([&] { return sent() == 2; }));
    EXPECT_EQ(panel->findChild<UnclosableProgressDialog *>(QStringLiteral("visionCalDialog")), busy);
    CNCStateManager::instance().onNormalInfo("VCAL Succeeded\n");
    ASSERT_TRUE(runUntil([&] { return result() != nullptr; }));
    EXPECT_EQ(result()->windowTitle(), QStringLiteral("Vision Calibration Complete"));
    result()->done(QDialog::Accepted);
    EXPECT_NE(stack->currentWidget(), page);
    CNCStateManager::instance().onNormalInfo("VCAL Succeeded\n");
    QCoreApplication::processEvents();
    EXPECT_EQ(result(), nullptr);

    // The busy dialog's Stop stops the machine and ends the calibration; a late result is not
    // taken for it.
    QSignalSpy stops(panel.get(), &ControlWidgetDisplayPanel::sigStopProcess);
    press("btnTxt_VisionCal");
    press("btnStartVCal");
    ASSERT_TRUE(runUntil([&] { return sent() == 3; }));
    auto *stopCal = busy->findChild<QPushButton *>(QStringLiteral("btnStopVCal"));
    ASSERT_NE(stopCal, nullptr);
    EXPECT_TRUE(stopCal->isVisible());
    EXPECT_EQ(stopCal->text(), QStringLiteral("Stop"));
    savePngEnAndZh(busy, QStringLiteral("monitor_vision_calibration_busy"));
    // A change of language leaves it the panel's word.
    {
        QTranslator chinese;
        ASSERT_TRUE(chinese.load(QStringLiteral(":/translations/FenrikStudio_zh_CN.qm")));
        QCoreApplication::installTranslator(&chinese);
        QCoreApplication::processEvents();
        EXPECT_EQ(stopCal->text(), QCoreApplication::translate("ControlWidgetDisplayPanel", "Stop"));
        EXPECT_NE(stopCal->text(), QStringLiteral("Stop"));
        QCoreApplication::removeTranslator(&chinese);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(stopCal->text(), QStringLiteral("Stop"));
    stopCal->click();
    EXPECT_EQ(stops.count(), 1);
    EXPECT_FALSE(busy->isVisible());
    ASSERT_NE(result(), nullptr);
    EXPECT_EQ(result()->text(), QStringLiteral("The vision calibration was stopped."));
    EXPECT_TRUE(cancel->isEnabled());
    result()->close();
    CNCStateManager::instance().onNormalInfo("VCAL Succeeded\n");
    QCoreApplication::processEvents();
    EXPECT_EQ(result(), nullptr);

    // A machine that never reports a result is stopped once the time is up, not before.
    press("btnStartVCal");
    ASSERT_TRUE(runUntil([&] { return sent() == 4; }));
    // Each status refreshes the panel; the test refreshes it directly.
    nowMs += ControlWidgetDisplayPanel::kVisionCalTimeoutMs - 1;
    panel->refreshControlStates();
    EXPECT_TRUE(busy->isVisible());
    EXPECT_EQ(stops.count(), 1);
    nowMs += 1;
    panel->refreshControlStates();
    ASSERT_NE(result(), nullptr);
    EXPECT_EQ(stops.count(), 2);
    EXPECT_FALSE(busy->isVisible());
    EXPECT_EQ(result()->text(), QStringLiteral("The machine did not report a vision calibration result in time."));
    result()->close();

    // Losing the machine ends a running calibration as failed.
    press("btnStartVCal");
    ASSERT_TRUE(runUntil([&] { return sent() == 5; }));
    EXPECT_TRUE(busy->isVisible());
    controller->close(true);
    ASSERT_TRUE(runUntil([&] { return result() != nullptr; }));
    EXPECT_EQ(result()->text(),
              QStringLiteral("The device was disconnected. The vision calibration result is unavailable."));
    EXPECT_NE(stack->currentWidget(), page);
    EXPECT_TRUE(open->isHidden());
}

// The quick-move button opens one menu of the five places; each entry sends its move, and the
// path origin waits for a program.
TEST_F(MonitorPanelTest, QuickMoveMenuSendsEachPlace)
{
    QSignalSpy lines(panel.get(), &ControlWidgetDisplayPanel::sigExecCommand);
    EXPECT_EQ(child<QPushButton>("btnTxt_QuickMove")->text(), QStringLiteral("QuickMove..."));
    struct Case
    {
        const char *text;
        const char *command;
    };
    const Case cases[] = {{"Clearance", "M496.1"}, {"Work Origin", "M496.2"}, {"Path Origin", nullptr},
                          {"Anchor1", "M496.3"}};
    for (int entry = 0; entry < int(std::size(cases)); ++entry) {
        const Case &c = cases[entry];
        SCOPED_TRACE(c.text);
        EXPECT_EQ(quickMoveEntry(entry)->text(), QString::fromLatin1(c.text));
        lines.clear();
        quickMove(entry);
        if (!c.command) {
            EXPECT_FALSE(quickMoveEntry(entry)->isEnabled());
            EXPECT_EQ(lines.count(), 0);
            continue;
        }
        ASSERT_EQ(lines.count(), 1);
        EXPECT_EQ(lines.at(0).at(0).toString(), QString::fromLatin1(c.command));
    }
    EXPECT_EQ(quickMoveEntry(4)->text(), QStringLiteral("Anchor2"));
    ASSERT_TRUE(panel->loadGCode(writeProgram(squareProgram(60))));
    EXPECT_TRUE(quickMoveEntry(2)->isEnabled());
    panel->show();
    savePngEnAndZh(panel.get(), QStringLiteral("panel_quick_move"));
    panel->setMenuRunner([](QMenu &menu, const QPoint &at) {
        menu.popup(at);
        savePngEnAndZh(&menu, QStringLiteral("panel_quick_move_menu"));
        menu.hide();
    });
    press("btnTxt_QuickMove");
}

// The path origin is the program's lower corner in work coordinates, not the work origin.
TEST_F(MonitorPanelTest, MovesToThePathOriginInsideTheTravel)
{
    ASSERT_TRUE(feedState("Idle", 60, 40, -2));
    ASSERT_TRUE(panel->loadGCode(writeProgram("G21 G90\nM6 T1\nM3 S10000\nG0 Z5\nG0 X12.5 Y-3\nG1 Z-1 F300\n"
                                              "G1 X80 Y-3 F600\nG1 X80 Y50\nG0 Z5\nM30\n")));
    quickMove(2);
    quickMove(1);
    ASSERT_TRUE(settle());
    const QList<QByteArray> lines = consoleLines();
    EXPECT_TRUE(lines.contains("G21 G90 M496.5 X12.500 Y-3.000"));
    EXPECT_TRUE(lines.contains("M496.2"));
}

// Any program that cuts has a path origin: one without a tool change or spindle start, and one
// whose cuts run along a single line.
TEST_F(MonitorPanelTest, PathOriginOfProgramsWithoutToolsOrArea)
{
    ASSERT_TRUE(feedState("Idle", 60, 40, -2));
    struct Case
    {
        const char *name;
        const char *program;
    };
    const Case cases[] = {
        {"no_tool.nc", "G21 G90\nG0 Z5\nG0 X12.5 Y-3\nG1 Z-1 F300\nG1 X80 Y-3 F600\nG1 X80 Y50\nG0 Z5\nM30\n"},
        {"line.nc", "G21 G90\nM6 T1\nM3 S10000\nG0 Z5\nG0 X12.5 Y-3\nG1 Z-1 F300\nG1 X80 Y-3 F600\nG0 Z5\nM30\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(panel->loadGCode(writeProgram(c.program, c.name)));
        const int before = consoleLines().count("G21 G90 M496.5 X12.500 Y-3.000");
        quickMove(2);
        EXPECT_TRUE(panel->lastMessage().isEmpty()) << panel->lastMessage().toStdString();
        ASSERT_TRUE(settle());
        EXPECT_EQ(consoleLines().count("G21 G90 M496.5 X12.500 Y-3.000"), before + 1);
    }
    // Rapid moves alone cut nothing: there is no path origin to go to.
    ASSERT_TRUE(panel->loadGCode(writeProgram("G21 G90\nG0 X10 Y10\nG0 X50 Y20\nM30\n", "rapids.nc")));
    quickMove(2);
    EXPECT_EQ(panel->lastMessage(), QStringLiteral("Load a G-code program first."));
}

// The second anchor exists on every model but the Q7 family, where it warns and sends nothing.
TEST_F(MonitorPanelTest, SecondAnchorMoveIsRefusedOnTheQ7Family)
{
    QStringList warnings;
    panel->setWarningBox([&](QWidget *, const QString &, const QString &text) { warnings << text; });
    QSignalSpy lines(panel.get(), &ControlWidgetDisplayPanel::sigExecCommand);
    struct Case
    {
        const char *modelField;
        bool sent;
    };
    const Case cases[] = {{"|C:3,0,0,0", false}, {"|C:4,0,0,0", false}, {"|C:1,0,0,0", true}, {"|C:5,0,0,0", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.modelField);
        const double x = 60 + (&c - std::begin(cases));
        QByteArray report = statusText("Idle", x, 40, -2);
        report.replace("|C:3,0,0,0", c.modelField);
        ASSERT_TRUE(feed(report, [&] {
            return child<QLabel>("label_MachinePosX")->text() == QString::number(x, 'f', 3);
        }));
        warnings.clear();
        lines.clear();
        EXPECT_TRUE(quickMoveEntry(4)->isVisible());
        quickMove(4);
        if (c.sent) {
            ASSERT_EQ(lines.count(), 1);
            EXPECT_EQ(lines.at(0).at(0).toString(), QStringLiteral("M496.4"));
            EXPECT_TRUE(warnings.isEmpty());
        } else {
            EXPECT_EQ(lines.count(), 0);
            EXPECT_EQ(warnings, QStringList{QStringLiteral("Anchor2 is not available for current machine.")});
        }
    }
}

TEST_F(MonitorPanelTest, WorkOriginFromAnAnchorOrThePositionStaysOnTheBed)
{
    QSignalSpy lines(panel.get(), &ControlWidgetDisplayPanel::sigExecCommand);
    panel->onSetWorkOrigin(3, 10, 20);
    ASSERT_EQ(lines.count(), 1);
    EXPECT_EQ(lines.at(0).at(0).toString(), QStringLiteral("G21 G10L2P0X60.000Y70.000"));
    // The default anchor 1 lies at X -360, off this machine's travel; so do NaN and far points.
    panel->onSetWorkOrigin(1, 0, 0);
    panel->onSetWorkOrigin(3, std::nan(""), 0);
    panel->onSetWorkOrigin(3, 0, 1e300);
    panel->onSetWorkOrigin(3, 0, -61);
    EXPECT_EQ(lines.count(), 1);
    EXPECT_FALSE(panel->lastMessage().isEmpty());
    panel->onSetWorkOrigin(1, 400, 250);
    ASSERT_EQ(lines.count(), 2);
    EXPECT_EQ(lines.at(1).at(0).toString(), QStringLiteral("G21 G10L2P0X39.842Y15.432"));
}

// The run-configuration dialog of the panel: opened from its button, its Run leaves as the
// panel's run configuration, its switches reach the machine and its origins take the checked
// route of the other origins.
TEST_F(MonitorPanelTest, RunOptionsDialogReachesTheMachineThroughThePanel)
{
    QStringList warnings;
    JobPageModals::warning() = [&](QWidget *, const QString &, const QString &text) { warnings << text; };
    EXPECT_FALSE(child<QPushButton>("btnTxt_RunOptions")->isEnabled()) << "no program yet";
    ASSERT_TRUE(panel->loadGCode(writeProgram(squareProgram(60), "options.nc")));
    press("btnTxt_RunOptions");
    OperationDetailsDlg *dialog = panel->runConfigDialog();
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->runConfig().dXMax, 60);
    EXPECT_EQ(dialog->runConfig().dYMax, 60);

    QSignalSpy runs(panel.get(), &ControlWidgetDisplayPanel::sigRunConfig);
    QPushButton *run = dialog->findChild<QPushButton *>(QStringLiteral("btnTxtMain_Details_Run"));
    run->click();
    dialog->findChild<QCheckBox *>(QStringLiteral("chkSwitch_AutoVacuum"))->click();
    run->click();
    ASSERT_EQ(runs.count(), 1) << warnings.join('|').toStdString();
    const auto config = runs.at(0).at(0).value<OperationRunConfig>();
    EXPECT_TRUE(runs.at(0).at(1).toBool());
    EXPECT_TRUE(config.bScanMargin);
    EXPECT_DOUBLE_EQ(config.dXMax, 60);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(panel->runOptionLamp(0));
    ASSERT_TRUE(settle());
    EXPECT_TRUE(consoleLines().contains("M331"));
    EXPECT_FALSE(dialog->isFourAxis());

    QSignalSpy lines(panel.get(), &ControlWidgetDisplayPanel::sigExecCommand);
    dialog->onAnchorConfigured(3, 10, 20);
    dialog->onAnchorConfigured(3, 0, 1e300);
    ASSERT_EQ(lines.count(), 1);
    EXPECT_EQ(lines.at(0).at(0).toString(), QStringLiteral("G21 G10L2P0X60.000Y70.000"));

    // The Z-probe and levelling settings open from their Config buttons and come back.
    press("btnTxt_RunOptions");
    dialog->findChild<QPushButton *>(QStringLiteral("btnBrdrConfigAutoZProbe"))->click();
    auto *zProbe = dialog->findChild<OperationDetailsCfgZProbeDlg *>();
    ASSERT_TRUE(zProbe && zProbe->isVisible());
    zProbe->findChild<QRadioButton *>(QStringLiteral("rbWorkOrigin"))->setChecked(true);
    zProbe->findChild<QPushButton *>(QStringLiteral("btnTxtMain_ZProbe_OK"))->click();
    EXPECT_FALSE(zProbe->isVisible());
    EXPECT_EQ(dialog->runConfig().nZProbeOriginRef, 1);
    dialog->findChild<QPushButton *>(QStringLiteral("btnBrdrConfigAutoLeveling"))->click();
    auto *leveling = dialog->findChild<OperationDetailsCfgAutoLevelingDlg *>();
    ASSERT_TRUE(leveling && leveling->isVisible());
    leveling->findChild<QPushButton *>(QStringLiteral("btnTxtMain_AutoLeveling_OK"))->click();
    EXPECT_FALSE(leveling->isVisible());
    dialog->hide();

    // A program that turns the A axis makes it a four-axis run.
    ASSERT_TRUE(panel->loadGCode(writeProgram("G21 G90\nM6 T1\nG0 X0 Y0 A0\nG1 Z-1 F300\nG1 X20 A90 F600\nM30\n",
                                              "wrap.nc")));
    EXPECT_TRUE(dialog->isFourAxis());
    JobPageModals::reset();
}

TEST_F(MonitorPanelTest, ResetAndUnlockReachTheMachine)
{
    press("btnTxt_Reset");
    ASSERT_TRUE(feedState("Alarm", 50, 50, -10));
    press("btnTxt_Unlock");
    ASSERT_TRUE(settle());
    const QList<QByteArray> lines = consoleLines();
    EXPECT_TRUE(lines.contains("reset"));
    EXPECT_TRUE(lines.contains("$X"));
}

TEST_F(MonitorPanelTest, RunsPausesResumesAndEndsAProgramWithProgressFollowingTheMachine)
{
    const QString program = writeProgram(squareProgram());
    ASSERT_TRUE(panel->loadGCode(program));
    QProgressBar *bar = child<QProgressBar>("progressBar_Process");
    QPushButton *pause = child<QPushButton>("btnImgProgressPause");
    EXPECT_FALSE(pause->isEnabled());

    press("btnMainRun");
    ASSERT_TRUE(settle());
    EXPECT_TRUE(consoleLines().contains(("play " + program).toUtf8()));

    ASSERT_TRUE(feedState("Run", 70, 30, -1, "|P:7,0,0"));
    nowMs += 1000;
    ASSERT_TRUE(feedState("Run", 71, 30, -1, "|P:7,0,0"));
    const int atLine7 = bar->value();
    EXPECT_GT(atLine7, 0);
    EXPECT_LT(atLine7, 1000);
    EXPECT_EQ(child<QLabel>("lblGCodePlayLines")->text(), QStringLiteral("7/%1").arg(kSquareLines));
    EXPECT_FALSE(child<QPushButton>("btnMainRun")->isEnabled());
    EXPECT_FALSE(panel->jogControl()->isEnabled());
    EXPECT_EQ(panel->machineDiagram()->progressLine(), 7);

    press("btnImgProgressPause");
    ASSERT_TRUE(settle());
    EXPECT_TRUE(consoleLines().contains(monitor::kPauseCommand));
    ASSERT_TRUE(feedState("Pause", 80, 30, -1, "|P:8,0,0"));
    // Paused: no jog, Resume offered once the hold-off is over.
    EXPECT_FALSE(panel->jogControl()->isEnabled());
    nowMs += ControlWidgetDisplayPanel::kPauseHoldOffMs + 1;
    ASSERT_TRUE(feedState("Pause", 80, 30.5, -1, "|P:8,0,0"));
    EXPECT_EQ(pause->text(), QStringLiteral("Resume"));
    // The style sheet shows the resume picture by the button's name.
    EXPECT_EQ(pause->objectName(), QLatin1String(ControlWidgetDisplayPanel::kResumeButtonName));
    EXPECT_EQ(pause->toolTip(), QStringLiteral("Resume"));

    press(ControlWidgetDisplayPanel::kResumeButtonName);
    ASSERT_TRUE(settle());
    EXPECT_TRUE(consoleLines().contains(monitor::kResumeCommand));
    EXPECT_EQ(pause->objectName(), QLatin1String(ControlWidgetDisplayPanel::kPauseButtonName));
    ASSERT_TRUE(feedState("Run", 100, 60, -1, "|P:9,0,0"));
    EXPECT_GT(bar->value(), atLine7);

    press("btnImgProgressEnd");
    ASSERT_TRUE(settle());
    EXPECT_TRUE(consoleLines().contains(monitor::kAbortCommand));
    ASSERT_TRUE(feedState("Idle", 20, 30, 5));
    EXPECT_EQ(bar->value(), 1000);
    EXPECT_TRUE(child<QPushButton>("btnMainRun")->isEnabled());
    EXPECT_FALSE(pause->isEnabled());
}

TEST_F(MonitorPanelTest, StopWorksFromEveryState)
{
    ASSERT_TRUE(panel->loadGCode(writeProgram(squareProgram())));
    struct Case
    {
        const char *state;
        QByteArray extra;
    };
    const Case cases[] = {{"Idle", {}},        {"Run", "|P:3,0,0"},   {"Pause", "|P:3,0,0"},
                          {"Hold", "|P:3,0,0"}, {"Alarm", {}},         {"Home", {}},
                          {"Jog", {}},          {"Sleep", {}},         {"Tool", "|P:4,0,0"}};
    double x = 10;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.state);
        x += 1;
        ASSERT_TRUE(feedState(c.state, x, 30, -1, c.extra));
        const int before = realtimeCount('\x18');
        press("btnImgProgressStop");
        ASSERT_TRUE(runUntil([&] { return realtimeCount('\x18') == before + 1; }));
    }
}

TEST_F(MonitorPanelTest, AFailedLoadKeepsThePreviousProgram)
{
    const QString good = writeProgram(squareProgram());
    ASSERT_TRUE(panel->loadGCode(good));
    const QString bad = writeProgram(QByteArray("\x00\x01\x02\xff\xfe", 5), "broken.nc");
    EXPECT_FALSE(panel->loadGCode(bad));
    EXPECT_EQ(panel->gCodeFilePath(), good);
    EXPECT_FALSE(panel->lastMessage().isEmpty());
    press("btnMainRun");
    ASSERT_TRUE(settle());
    EXPECT_TRUE(consoleLines().contains(("play " + good).toUtf8()));
}

TEST_F(MonitorPanelTest, CheckListsAppearOnTheFirstLoadAndFollowEveryLoad)
{
    EXPECT_EQ(panel->toolCheckList(), nullptr);
    EXPECT_FALSE(panel->loadGCode(writeProgram(QByteArray("\x00\x01\x02\xff", 4), "broken.nc")));
    EXPECT_EQ(panel->toolCheckList(), nullptr) << "a failed load makes no lists";

    ASSERT_TRUE(panel->loadGCode(writeProgram(";@FNK|BEGIN\n;@FNK|TOOL|number=1|name=Flat\n;@FNK|END\n"
                                              "T1 M6\nM3 S1000\nG1 X10 Y0 F300\nT2 M6\nG1 X10 Y10\nM5\n",
                                              "tools.nc")));
    KnifeWorkSettingDlg *tools = panel->toolCheckList();
    ASSERT_NE(tools, nullptr);
    ASSERT_NE(panel->toolpathCheckList(), nullptr);
    EXPECT_EQ(tools->parent(), nullptr);
    EXPECT_EQ(tools->displayMode(), KnifeWorkSettingDlg::Tool);
    EXPECT_EQ(panel->toolpathCheckList()->displayMode(), KnifeWorkSettingDlg::ToolPath);
    QStringList texts;
    for (int i = 0; i < tools->listWidget()->count(); ++i)
        texts << tools->listWidget()->itemWidget(tools->listWidget()->item(i))->findChild<QLabel *>()->text();
    EXPECT_EQ(texts, (QStringList{"T1(Flat)", "T2"}));

    ASSERT_TRUE(panel->loadGCode(writeProgram(squareProgram())));
    EXPECT_EQ(panel->toolCheckList(), tools) << "created once, refilled";
}

TEST_F(MonitorPanelTest, RunIsRefusedWhenTheMountedToolDoesNotSuitTheProgram)
{
    // Its own units and distance mode: only the tool decides.
    ASSERT_TRUE(panel->loadGCode(writeProgram("G21 G90\nG0 X0 Y0\nM3 S10000\nG1 X10 F300\nM5\n", "nochange.nc")));
    QSignalSpy runs(panel.get(), &ControlWidgetDisplayPanel::sigRunConfig);
    CNCStatus status = CNCStateManager::instance().machineStatus();
    status.state = CNCState::Idle;
    for (int tool : {SpecialTool::Empty, SpecialTool::Probe, SpecialTool::LaserModule, SpecialTool::WiredProbe}) {
        SCOPED_TRACE(tool);
        status.tool.toolNumber = tool;
        panel->updateStatusDisplay(status);
        press("btnMainRun");
        EXPECT_FALSE(panel->lastMessage().isEmpty());
    }
    EXPECT_EQ(runs.count(), 0);
    status.tool.toolNumber = 3;
    panel->updateStatusDisplay(status);
    QString toolText;
    EXPECT_EQ(panel->checkToolForRun(3, toolText), unsigned(monitor::ToolCheck::ConfirmMountedTool));
    EXPECT_EQ(toolText, QStringLiteral("T3"));
    press("btnMainRun");
    EXPECT_EQ(runs.count(), 1);
}

// Without a console following the machine's modes, a program that leaves its units or
// distance mode to the machine starts after a line setting the ones its extent was read in;
// one naming a coordinate system the machine has not reported is refused.
TEST_F(MonitorPanelTest, ModesAProgramLeavesToAMachineNotHeardFromAreSetBeforeItRuns)
{
    QSignalSpy runs(panel.get(), &ControlWidgetDisplayPanel::sigRunConfig);
    CNCStatus status = CNCStateManager::instance().machineStatus();
    status.state = CNCState::Idle;
    status.tool.toolNumber = 3;
    panel->updateStatusDisplay(status);
    struct Case
    {
        const char *program;
        QByteArray sent;
    };
    const Case cases[] = {
        {"G0 X0 Y0\nG1 X10 F300\n", "G21 G90"},
        {"G21\nG0 X0 Y0\n", "G90"},
        {"G90\nG0 X0 Y0\n", "G21"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.program);
        ASSERT_TRUE(panel->loadGCode(writeProgram(c.program, "modes.nc")));
        const int before = runs.count();
        const int sent = consoleLines().count(c.sent);
        press("btnMainRun");
        EXPECT_EQ(runs.count(), before + 1) << panel->lastMessage().toStdString();
        EXPECT_TRUE(runUntil([&] { return consoleLines().count(c.sent) > sent; }));
    }
    ASSERT_TRUE(panel->loadGCode(writeProgram("G21 G90 G54\nG0 X0 Y0\n", "system.nc")));
    const int before = runs.count();
    press("btnMainRun");
    EXPECT_EQ(runs.count(), before);
    EXPECT_TRUE(panel->lastMessage().contains(QLatin1String("G54"))) << panel->lastMessage().toStdString();
}

// The program's A words are held to the machine's A travel as a console line's are, at the
// A work offset in force, from where A stands for moves before the program places it, and
// through a G92 on A; a refusal names the line and the console's reason.
TEST_F(MonitorPanelTest, RunHoldsTheProgramsAWordsToTheATravel)
{
    controller->safetyManager()->setAxisLimits("A", -90, 90);
    QSignalSpy runs(panel.get(), &ControlWidgetDisplayPanel::sigRunConfig);
    CNCStatus status = CNCStateManager::instance().machineStatus();
    status.state = CNCState::Idle;
    status.tool.toolNumber = 3;
    // A stands at 30 in the machine's frame, 10 in the work frame.
    status.machinePos.a = 30;
    status.workPos.a = 10;
    panel->updateStatusDisplay(status);
    const QString leaves = QStringLiteral("The move leaves the machine's travel on A.");
    struct Case
    {
        const char *name;
        const char *program;
        // 0 when the program starts.
        int refusedLine;
    };
    const Case cases[] = {
        {"inside at the offset", "G21 G90\nG0 X0 Y0\nG0 A60\nG0 A-110\n", 0},
        {"past the top", "G21 G90\nG0 X0 Y0\nG0 A60\nG0 A71\nG0 A0\n", 4},
        {"past the bottom", "G21 G90\nG0 X0 Y0\nG0 A-111\nG0 A0\n", 3},
        {"relative from where A stands", "G21 G91\nG0 X0 Y0\nG0 A50\nG0 A15\nG0 A-200\n", 4},
        {"relative after a position", "G21 G90\nG0 X0 Y0 A60\nG91 G0 A20\n", 3},
        {"a frame set by G92", "G21 G90\nG0 X0 Y0\nG0 A-50\nG92 A0\nG0 A100\n", 0},
        {"past the top after G92", "G21 G90\nG0 X0 Y0\nG0 A-50\nG92 A0\nG0 A121\n", 5},
        {"degrees in inch mode too", "G20 G90\nG0 X0 Y0\nG0 A60\n", 0},
        {"in a comment", "G21 G90\nG0 X0 Y0 (A500)\n", 0},
        // The first line out is named, not the one going furthest.
        {"first past the top before the highest", "G21 G90\nG0 X0 Y0\nG0 A71\nG0 A0\nG0 A80\n", 3},
        {"first past the bottom before the lowest", "G21 G90\nG0 X0 Y0\nG0 A-111\nG0 A0\nG0 A-150\n", 3},
        {"past the bottom first, then further past both ends",
         "G21 G90\nG0 X0 Y0\nG0 A-111\nG0 A71\nG0 A-150\nG0 A100\n", 3},
        {"past the top first, then further past both ends",
         "G21 G90\nG0 X0 Y0\nG0 A71\nG0 A-111\nG0 A100\nG0 A-150\n", 3},
        {"relative, first past the top", "G21 G91\nG0 X0 Y0\nG0 A40\nG0 A25\nG0 A-20\nG0 A30\n", 4},
        {"relative, first past the bottom", "G21 G91\nG0 X0 Y0\nG0 A-125\nG0 A100\nG0 A-150\n", 3},
        {"after G92, first past the top", "G21 G90\nG0 X0 Y0\nG0 A-50\nG92 A0\nG0 A121\nG0 A0\nG0 A140\n", 5},
        {"G92 on a relative start, first past the top",
         "G21 G91\nG0 X0 Y0\nG0 A10\nG92 A0\nG90 G0 A55\nG0 A0\nG0 A70\n", 5},
        {"G92 moving the frame past the bottom later",
         "G21 G90\nG0 X0 Y0\nG0 A-100\nG0 A0\nG92 A100\nG0 A-15\nG0 A-100\n", 6},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(panel->loadGCode(writeProgram(c.program, "rotary.nc")));
        const int before = runs.count();
        press("btnMainRun");
        if (c.refusedLine == 0) {
            EXPECT_EQ(runs.count(), before + 1) << panel->lastMessage().toStdString();
        } else {
            EXPECT_EQ(runs.count(), before);
            EXPECT_EQ(panel->lastMessage().toStdString(),
                      QStringLiteral("Line %1 of the program: %2").arg(c.refusedLine).arg(leaves).toStdString());
        }
    }
    // No A travel: no A word is run, as no console line moves A.
    controller->safetyManager()->setAxisLimits("A", 10, -10);
    ASSERT_TRUE(panel->loadGCode(writeProgram("G21 G90\nG0 X0 Y0\nG0 A1\n", "rotary.nc")));
    const int before = runs.count();
    press("btnMainRun");
    EXPECT_EQ(runs.count(), before);
    EXPECT_EQ(panel->lastMessage().toStdString(),
              QStringLiteral("Line 3 of the program: The machine's travel on A is not known, so the move "
                             "cannot be checked.")
                  .toStdString());
}

// Every state code, with and without a job, connected and not.
TEST_F(MonitorPanelTest, RuleTableOverStatesJobsAndConnection)
{
    ASSERT_TRUE(panel->loadGCode(writeProgram(squareProgram())));
    QPushButton *run = child<QPushButton>("btnMainRun");
    QPushButton *pause = child<QPushButton>("btnImgProgressPause");
    QPushButton *end = child<QPushButton>("btnImgProgressEnd");
    QPushButton *stop = child<QPushButton>("btnImgProgressStop");
    QPushButton *quick = child<QPushButton>("btnTxt_QuickMove");
    QAction *origin = quickMoveEntry(2);
    QPushButton *reset = child<QPushButton>("btnTxt_Reset");
    QPushButton *unlock = child<QPushButton>("btnTxt_Unlock");
    QPushButton *open = child<QPushButton>("btnOpenGCode");
    QPushButton *tools = child<QPushButton>("pushButton_KnifeWorkSetting");
    QPushButton *toolpaths = child<QPushButton>("pushButton_ToolPathSetting");
    QPushButton *probe = child<QPushButton>("btnTxt_3DProbe");
    QPushButton *pairing = child<QPushButton>("btnTxt_WpPairing");
    QPushButton *jobStop = panel->jobPage()->findChild<QPushButton *>(QStringLiteral("btnImgStop"));
    ASSERT_NE(jobStop, nullptr);
    // The square program names tools but no toolpaths.
    ASSERT_TRUE(tools->isEnabled());
    ASSERT_FALSE(toolpaths->isEnabled());
    for (bool connected : {true, false}) {
        if (!connected) {
            controller->close(true);
            ASSERT_TRUE(runUntil([&] { return !controller->isConnected(); }));
        }
        for (int state = 0; state <= 11; ++state) {
            for (bool job : {false, true}) {
                SCOPED_TRACE(testing::Message() << "connected " << connected << " state " << state
                                                << " job " << job);
                CNCStatus status;
                status.state = CNCState(state);
                status.playing = job;
                status.playLine = job ? 3 : 0;
                panel->updateStatusDisplay(status);
                const bool idle = connected && state == int(CNCState::Idle) && !job;
                EXPECT_EQ(stop->isEnabled(), connected);
                EXPECT_EQ(reset->isEnabled(), connected);
                EXPECT_EQ(unlock->isEnabled(), connected && (!job || state == int(CNCState::Alarm)));
                EXPECT_EQ(panel->jogControl()->isEnabled(), idle);
                EXPECT_EQ(quick->isEnabled(), idle);
                EXPECT_EQ(origin->isEnabled(), idle);
                EXPECT_EQ(run->isEnabled(), idle);
                // Pause while the job runs its lines, resume from any pause or hold; end a job
                // that runs or stands paused, not one waiting on a tool or in an alarm.
                const bool paused = state == int(CNCState::Pause) || state == int(CNCState::Hold);
                EXPECT_EQ(pause->isEnabled(), connected && ((state == int(CNCState::Run) && job) || paused));
                EXPECT_EQ(end->isEnabled(), connected && job && (state == int(CNCState::Run) || paused));
                EXPECT_EQ(jobStop->isEnabled(), connected);
                // No other program while one runs; its filters wait for the job too.
                EXPECT_EQ(open->isEnabled(), !job || state == int(CNCState::Idle));
                EXPECT_EQ(tools->isEnabled(), !job);
                EXPECT_FALSE(toolpaths->isEnabled());
                EXPECT_EQ(probe->isEnabled(), idle);
                EXPECT_EQ(pairing->isEnabled(), idle);
            }
        }
    }
}

TEST_F(MonitorPanelTest, PauseButtonHoldsItsClickUntilTheMachineHadTimeToAnswer)
{
    ASSERT_TRUE(panel->loadGCode(writeProgram(squareProgram())));
    QPushButton *pause = child<QPushButton>("btnImgProgressPause");
    QSignalSpy pauses(panel.get(), &ControlWidgetDisplayPanel::sigPauseProcess);
    CNCStatus status;
    status.state = CNCState::Run;
    status.playing = true;
    // Before its first line the job has nothing to pause at.
    status.playLine = 0;
    panel->updateStatusDisplay(status);
    EXPECT_FALSE(pause->isEnabled());
    panel->on_btnImgProgressPause_clicked();
    EXPECT_EQ(pauses.count(), 0);
    status.playLine = 3;
    panel->updateStatusDisplay(status);
    EXPECT_EQ(pause->text(), QStringLiteral("Pause"));
    pause->click();
    EXPECT_EQ(pauses.count(), 1);
    EXPECT_EQ(pause->text(), QStringLiteral("Resume"));
    // The machine still reports Run: the click's look stays for the hold-off.
    nowMs += ControlWidgetDisplayPanel::kPauseHoldOffMs - 1;
    panel->updateStatusDisplay(status);
    EXPECT_EQ(pause->text(), QStringLiteral("Resume"));
    nowMs += 2;
    panel->updateStatusDisplay(status);
    EXPECT_EQ(pause->text(), QStringLiteral("Pause"));
}

TEST_F(MonitorPanelTest, ViewsGetOnlyProgramsThatLoadedAndFollowTheLine)
{
    RecordingView previewView;
    RecordingView textView;
    panel->setPreview(&previewView);
    panel->setGCodeView(&textView);
    const QString good = writeProgram(squareProgram());
    ASSERT_TRUE(panel->loadGCode(good));
    EXPECT_FALSE(panel->loadGCode(writeProgram(QByteArray("\x00\x01\xff", 3), "broken.nc")));
    EXPECT_EQ(previewView.shown, QStringList{good});
    EXPECT_EQ(textView.shown, QStringList{good});
    ASSERT_TRUE(feedState("Run", 60, 40, -1, "|P:8,0,0"));
    ASSERT_FALSE(previewView.lines.isEmpty());
    EXPECT_EQ(previewView.lines.last(), 8);
    EXPECT_EQ(textView.lines.last(), 8);
    panel->setPreview(nullptr);
    EXPECT_EQ(previewView.label.parent(), nullptr);
    // A view still set when the panel goes is handed back, not deleted.
    panel.reset();
    EXPECT_EQ(textView.label.parent(), nullptr);
}

// The replay row drives the preview: a drag pauses a running replay and resumes it where it
// was dropped, To start leaves the replay where it was, and a running job takes the controls.
TEST_F(MonitorPanelTest, ReplayControlsDriveThePreviewAndYieldToARunningJob)
{
    ReplayView view;
    panel->setPreview(&view);
    // Handed back before the view goes, however the test ends.
    const std::shared_ptr<void> detach(nullptr, [this](void *) {
        if (panel)
            panel->setPreview(nullptr);
    });
    auto *play = panel->findChild<QPushButton *>(QStringLiteral("btnPlayStart"));
    auto *slider = panel->findChild<QSlider *>(QStringLiteral("sliderGcodePlay"));
    auto *toStart = panel->findChild<QPushButton *>(QStringLiteral("btnPlayToStart"));
    auto *speed = panel->findChild<QComboBox *>(QStringLiteral("cmbPlaySpeed"));
    auto *tools = panel->findChild<QPushButton *>(QStringLiteral("pushButton_KnifeWorkSetting"));
    ASSERT_TRUE(play && slider && toStart && speed && tools);
    // Nothing to replay and no lists before a program.
    EXPECT_FALSE(play->isEnabled());
    EXPECT_FALSE(tools->isEnabled());
    EXPECT_EQ(speed->currentText(), QStringLiteral("1"));
    ASSERT_TRUE(panel->loadGCode(writeProgram(squareProgram())));
    EXPECT_TRUE(play->isEnabled());
    EXPECT_TRUE(tools->isEnabled());
    view.calls.clear();

    play->click();
    EXPECT_EQ(play->objectName(), QStringLiteral("btnPlayPause"));
    // The replay reports its progress into the slider, which does not echo it back.
    view.listener.progress(0.25);
    EXPECT_EQ(slider->value(), 250);
    slider->setSliderDown(true);
    slider->setValue(600);
    slider->setSliderDown(false);
    ASSERT_GE(view.calls.size(), 3);
    EXPECT_EQ(view.calls.first(), QStringLiteral("play"));
    EXPECT_EQ(view.calls.at(1), QStringLiteral("pause"));
    EXPECT_TRUE(view.calls.contains(QStringLiteral("progress 0.6")));
    EXPECT_EQ(view.calls.last(), QStringLiteral("play"));

    // Paused, a drag leaves it paused; To start draws from the start without a replay call.
    play->click();
    EXPECT_EQ(play->objectName(), QStringLiteral("btnPlayStart"));
    view.calls.clear();
    slider->setSliderDown(true);
    slider->setSliderDown(false);
    toStart->click();
    EXPECT_FALSE(view.calls.contains(QStringLiteral("play")));
    EXPECT_EQ(view.calls.last(), QStringLiteral("index 0"));
    EXPECT_EQ(slider->value(), 0);

    speed->setCurrentIndex(speed->findText(QStringLiteral("2")));
    EXPECT_EQ(view.calls.last(), QStringLiteral("speed 2"));

    // While the machine runs the program the preview shows the job; no replay controls.
    ASSERT_TRUE(feedState("Run", 60, 40, -1, "|P:4,0,0"));
    EXPECT_FALSE(play->isEnabled());
    EXPECT_FALSE(slider->isEnabled());
    EXPECT_FALSE(toStart->isEnabled());
    EXPECT_TRUE(speed->isEnabled());
    panel->setPreview(nullptr);
    // Detached, the panel no longer hears the view.
    EXPECT_FALSE(view.listener.progress);
}

TEST_F(MonitorPanelTest, OpenButtonLoadsProgramsRoutesProjectsAndLeavesTheFileAlone)
{
    const QString program = writeProgram(";@FNK|BEGIN\n;@FNK|TOOL|number=3|name=Ball 2mm\n;@FNK|END\n"
                                         "G0 X0 Y0\nM3 S9000\nG1 X10 F300\nM5\n",
                                         "header.nc");
    QFile::setPermissions(program, QFile::ReadOwner);
    const QDateTime modified = QFileInfo(program).lastModified();
    QString chosen = program;
    QString startFolder;
    panel->setFileChooser([&](QWidget *, const QString &start) {
        startFolder = start;
        return chosen;
    });
    press("btnOpenGCode");
    EXPECT_EQ(panel->gCodeFilePath(), program);
    EXPECT_EQ(panel->toolNames().value(3), QStringLiteral("Ball 2mm"));
    QString toolText;
    EXPECT_EQ(panel->checkToolForRun(3, toolText), unsigned(monitor::ToolCheck::ConfirmMountedTool));
    EXPECT_EQ(toolText, QStringLiteral("T3(Ball 2mm)"));
    EXPECT_EQ(QFileInfo(program).permissions() & QFile::WriteOwner, 0);
    EXPECT_EQ(QFileInfo(program).lastModified(), modified);

    // The next dialog starts in the folder of the last pick.
    press("btnOpenGCode");
    EXPECT_EQ(startFolder, programDir.path());

    QSignalSpy projects(panel.get(), &ControlWidgetDisplayPanel::sigOpenProject);
    chosen = programDir.filePath(QStringLiteral("job.fks"));
    press("btnOpenGCode");
    ASSERT_EQ(projects.count(), 1);
    EXPECT_EQ(projects.at(0).at(0).toString(), chosen);
    EXPECT_EQ(panel->gCodeFilePath(), program);

    chosen = writeProgram(QByteArray("\x7f" "ELF\x02\x01\x01\x00\x00", 9), "tool.bin");
    press("btnOpenGCode");
    EXPECT_EQ(panel->lastMessage(), QStringLiteral("Only text-based NC/G-code files are supported."));
    EXPECT_EQ(panel->gCodeFilePath(), program);
    chosen.clear();
    press("btnOpenGCode");
    EXPECT_EQ(panel->gCodeFilePath(), program);
}

TEST_F(MonitorPanelTest, StorageUsageShowsOnlyWhatTheMachineReported)
{
    QLabel *used = child<QLabel>("label_sdused");
    QProgressBar *bar = child<QProgressBar>("progressBar");
    panel->show();
    struct Case
    {
        quint32 usedMb, totalMb;
        bool shown;
        const char *text;
        int percent;
    };
    // Floating point throughout: 5 of 1000 MB is 1 %, not 0 by integer division; a used
    // figure above the total stays at 100.
    for (const Case &c : {Case{512, 1024, true, "Storage:[0.50/1.00GB]", 50},
                          Case{5, 1000, true, "Storage:[0.00/0.98GB]", 1},
                          Case{2048, 1024, true, "Storage:[2.00/1.00GB]", 100},
                          Case{100, 0, false, "", 0}}) {
        SCOPED_TRACE(c.text);
        CNCStatus status;
        status.state = CNCState::Idle;
        status.sdUsedMb = c.usedMb;
        status.sdTotalMb = c.totalMb;
        panel->updateStatusDisplay(status);
        EXPECT_EQ(used->isVisible(), c.shown);
        EXPECT_EQ(bar->isVisible(), c.shown);
        if (c.shown) {
            EXPECT_EQ(used->text(), QLatin1String(c.text));
            EXPECT_EQ(bar->value(), c.percent);
        }
    }
    // The recording toggle shows its time only while it is on.
    QCheckBox *record = child<QCheckBox>("radioButton_StartRecode");
    QLabel *recordTime = child<QLabel>("label_videoRecodeTime");
    record->show();
    record->setChecked(true);
    EXPECT_TRUE(recordTime->isVisible());
    record->setChecked(false);
    EXPECT_FALSE(recordTime->isVisible());
}

TEST_F(MonitorPanelTest, LampsGoOutWhenTheJobEndsAndProgressResets)
{
    ASSERT_TRUE(panel->loadGCode(writeProgram(squareProgram())));
    panel->setRunOptionLamps(true, false, true);
    EXPECT_TRUE(panel->runOptionLamp(0));
    EXPECT_FALSE(panel->runOptionLamp(1));
    EXPECT_TRUE(panel->runOptionLamp(2));
    ASSERT_TRUE(feedState("Run", 60, 40, -1, "|P:8,0,0"));
    EXPECT_TRUE(panel->runOptionLamp(0));
    ASSERT_TRUE(feedState("Idle", 60, 41, -1));
    EXPECT_FALSE(panel->runOptionLamp(0));
    EXPECT_FALSE(panel->runOptionLamp(2));
    EXPECT_EQ(child<QProgressBar>("progressBar_Process")->value(), 1000);
    panel->resetRunProgress();
    EXPECT_EQ(child<QProgressBar>("progressBar_Process")->value(), 0);
    EXPECT_EQ(panel->machineDiagram()->progressLine(), 0);

    // Stop ends the job's progress and options at once, before the machine reports it.
    panel->setRunOptionLamps(true, true, true);
    ASSERT_TRUE(feedState("Run", 60, 40, -1, "|P:11,0,0"));
    ASSERT_EQ(child<QProgressBar>("progressBar_Process")->value(), 1000);
    QSignalSpy stops(panel.get(), &ControlWidgetDisplayPanel::sigStopProcess);
    press("btnImgProgressStop");
    EXPECT_EQ(stops.count(), 1);
    EXPECT_EQ(child<QProgressBar>("progressBar_Process")->value(), 0);
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(panel->runOptionLamp(i)) << i;
}

// A lost link ends a job-page task: nothing is left waiting on a machine that is gone.
TEST_F(MonitorPanelTest, DisconnectClosesTheJobPage)
{
    ASSERT_TRUE(panel->loadGCode(writeProgram(squareProgram())));
    panel->showJobPage();
    ASSERT_TRUE(panel->isJobPageShown());
    controller->close(true);
    ASSERT_TRUE(runUntil([&] { return !controller->isConnected(); }));
    EXPECT_FALSE(panel->isJobPageShown());
}

TEST_F(MonitorPanelTest, WorkCoordinatesOnlyAtIdleOverridesAlsoDuringAJob)
{
    QSignalSpy points(panel.get(), &ControlWidgetDisplayPanel::sigSetCoordinateOriginPt);
    QSignalSpy feeds(panel.get(), &ControlWidgetDisplayPanel::sigSetSpeedVal);
    QSignalSpy spindles(panel.get(), &ControlWidgetDisplayPanel::sigSetspindleVal);
    panel->sltGetControlPointValue(QStringLiteral("Y"), 12.5);
    ASSERT_EQ(points.count(), 1);
    EXPECT_TRUE(std::isnan(points.at(0).at(0).toDouble()));
    EXPECT_EQ(points.at(0).at(1).toDouble(), 12.5);
    EXPECT_TRUE(std::isnan(points.at(0).at(2).toDouble()));
    EXPECT_TRUE(std::isnan(points.at(0).at(3).toDouble()));
    panel->sltGetControlPointValue(QStringLiteral("Q"), 1);
    panel->sltGetControlPointValue(QStringLiteral("X"), std::nan(""));
    // Machine X at 50: a work X of 100 puts the origin at -50, off the -10..300 travel.
    panel->sltGetControlPointValue(QStringLiteral("X"), 100);
    panel->sltGetControlPointValue(QStringLiteral("X"), -1e300);
    EXPECT_EQ(points.count(), 1);
    EXPECT_FALSE(panel->lastMessage().isEmpty());

    ASSERT_TRUE(panel->loadGCode(writeProgram(squareProgram())));
    ASSERT_TRUE(feedState("Run", 60, 40, -1, "|P:8,0,0"));
    panel->sltGetControlPointValue(QStringLiteral("Z"), 0);
    EXPECT_EQ(points.count(), 1);
    panel->sltGetControlSpeedValue(150);
    panel->sltGetControlSpindleVal(80);
    panel->sltGetControlSpeedValue(0);
    panel->sltGetControlSpindleVal(100000);
    ASSERT_EQ(feeds.count(), 1);
    EXPECT_EQ(feeds.at(0).at(0).toInt(), 150);
    ASSERT_EQ(spindles.count(), 1);
    EXPECT_EQ(spindles.at(0).at(0).toInt(), 80);
}

// The waits of the automatic workflows, against the fake machine's status.
TEST_F(MonitorPanelTest, WaitsEndOnArrivalAlarmDisconnectStopAndTimeOut)
{
    // Each look at the wait's clock also lets the session poll the machine.
    qint64 waitMs = 0;
    qint64 waitStep = 10;
    const monitor::WaitClock waitClock{[&] {
                                           for (int i = 0; i < 10; ++i)
                                               clock->advance(MachineController::IO_PERIOD_MS);
                                           return waitMs += waitStep;
                                       },
                                       pauseForReplies};
    const auto context = [&] {
        monitor::PositioningContext c;
        c.controller = controller.get();
        return c;
    };
    const auto atX = [](double x) {
        return [x](const CNCStatus &s) { return s.state == CNCState::Idle && std::abs(s.machinePos.x - x) <= 0.01; };
    };

    machine.setStatusReport(statusText("Idle", 60, 40, -1));
    monitor::PositioningContext arrive = context();
    EXPECT_TRUE(monitor::waitForStatus(arrive, atX(60), 120000, waitClock));
    EXPECT_TRUE(arrive.failure.isEmpty());

    machine.setStatusReport(statusText("Alarm", 61, 40, -1));
    monitor::PositioningContext alarm = context();
    EXPECT_FALSE(monitor::waitForStatus(alarm, atX(70), 120000, waitClock));
    EXPECT_EQ(alarm.failure, monitor::interruptedText());

    machine.setStatusReport(statusText("Run", 62, 40, -1));
    ASSERT_TRUE(runUntil([] { return CNCStateManager::instance().machineStatus().state == CNCState::Run; }));
    monitor::PositioningContext stop = context();
    int looks = 0;
    stop.stopRequested = [&] { return ++looks > 3; };
    EXPECT_FALSE(monitor::waitForStatus(stop, atX(70), 120000, waitClock));
    EXPECT_EQ(stop.failure, monitor::cancelledText());

    monitor::PositioningContext late = context();
    waitStep = 30000;
    EXPECT_FALSE(monitor::waitForStatus(late, atX(70), 120000, waitClock));
    EXPECT_EQ(late.failure, monitor::timedOutText());
    // Plain waits without a context time out too.
    EXPECT_FALSE(monitor::waitUntil([] { return false; }, 120000, waitClock));

    waitStep = 10;
    controller->close(true);
    monitor::PositioningContext gone = context();
    EXPECT_FALSE(monitor::waitForStatus(gone, atX(62), 120000, waitClock));
    EXPECT_EQ(gone.failure, monitor::notConnectedText());
}

// Over a machine point: Z up first, then X and Y, then Z down at the descent feed.
TEST_F(MonitorPanelTest, PointMoveRaisesZBeforeCrossingAndDescendsAtAFeed)
{
    ASSERT_TRUE(feedState("Idle", 50, 50, -10));
    ASSERT_TRUE(settle());
    const int from = consoleLines().size();
    // The fake takes the absolute moves in work coordinates; its status follows each axis
    // it moved, at work zero (20, 30, 0).
    double at[3] = {50, 50, -10};
    FakeMachine::Position seen = machine.position();
    const auto follow = [&] {
        followMoves(machine.position(), seen, at);
        machine.setStatusReport(statusText("Idle", at[0], at[1], at[2]));
    };
    qint64 waitMs = 0;
    const monitor::WaitClock waitClock{[&] {
                                           follow();
                                           for (int i = 0; i < 10; ++i)
                                               clock->advance(MachineController::IO_PERIOD_MS);
                                           return waitMs += 10;
                                       },
                                       pauseForReplies};
    monitor::PositioningContext context;
    context.controller = controller.get();
    ASSERT_TRUE(monitor::moveAboveMachinePoint(context, *controller->motionController(), 120, 90, -20, -2, 300,
                                               120000, waitClock))
        << context.failure.toStdString();
    const QList<QByteArray> lines = consoleLines().mid(from);
    QList<QByteArray> moves;
    for (const QByteArray &line : lines) {
        if (line.startsWith("G90 G"))
            moves << line;
    }
    ASSERT_EQ(moves.size(), 3) << lines.join(" | ").constData();
    EXPECT_EQ(moves.at(0), QByteArray("G90 G21 G0 Z-2"));
    EXPECT_EQ(moves.at(1), QByteArray("G90 G21 G0 X100 Y60"));
    EXPECT_EQ(moves.at(2), QByteArray("G90 G21 G1 Z-20 F300.000"));
}

TEST_F(MonitorPanelTest, ControlsFollowConnectionAndDisconnect)
{
    EXPECT_TRUE(panel->jogControl()->isEnabled());
    EXPECT_TRUE(child<QPushButton>("btnImgProgressStop")->isEnabled());
    controller->close(true);
    ASSERT_TRUE(runUntil([&] { return !controller->isConnected(); }));
    panel->refreshControlStates();
    EXPECT_FALSE(panel->jogControl()->isEnabled());
    EXPECT_FALSE(child<QPushButton>("btnImgProgressStop")->isEnabled());
    EXPECT_FALSE(child<QPushButton>("btnMainRun")->isEnabled());
}

// The second values of feed and spindle, the laser and the tool length offset are shown as
// the machine reports them, and handed on to the set-point drawers.
TEST_F(MonitorPanelTest, StatusShowsLaserToolLengthAndSecondValuesAndHandsThemOn)
{
    QSignalSpy zDelta(panel.get(), &ControlWidgetDisplayPanel::sigUpdateZMaxDelta);
    QSignalSpy tools(panel.get(), &ControlWidgetDisplayPanel::sigUpdateToolInfo);
    QSignalSpy lasers(panel.get(), &ControlWidgetDisplayPanel::sigUpdateLaserState);
    CNCStatus status;
    status.state = CNCState::Idle;
    status.feed.feedRate = 1200;
    status.feed.feedRate2 = 1187.25;
    status.spindle.speed = 18000;
    status.spindle.speed2 = 17950.5;
    status.laser.value3 = 35.5;
    status.laser.scalePercent = 80;
    status.tool.toolNumber = SpecialTool::WiredProbe;
    status.tool.toolLengthOffset = -12.3456789;
    status.zMaxDelta = 0.25;
    panel->updateStatusDisplay(status);
    EXPECT_EQ(child<QLabel>("label_Feedrate")->text(), QStringLiteral("1200"));
    EXPECT_EQ(child<QLabel>("label_MachineFeedrate")->text(), QStringLiteral("1187.25"));
    EXPECT_EQ(child<QLabel>("label_MachinePrincipalAxis")->text(), QStringLiteral("17950.5"));
    EXPECT_EQ(child<QLabel>("label_WorkLaser")->text(), QStringLiteral("35.5"));
    EXPECT_EQ(child<QLabel>("label_MachineLaser")->text(), QStringLiteral("80%"));
    EXPECT_EQ(child<QLabel>("label_MachinePrincipalAxisTLO")->text(), QStringLiteral("TLO:-12.3457"));
    ASSERT_EQ(zDelta.count(), 1);
    EXPECT_DOUBLE_EQ(zDelta.at(0).at(0).toDouble(), 0.25);
    ASSERT_EQ(tools.count(), 1);
    EXPECT_EQ(tools.at(0).at(0).value<ToolInfo>().toolNumber, SpecialTool::WiredProbe);
    ASSERT_EQ(lasers.count(), 1);
    EXPECT_DOUBLE_EQ(lasers.at(0).at(0).value<LaserState>().scalePercent, 80.0);
}

// The line counter and percentage follow the reported line; a tool change and an A report
// above 0 stop the elapsed clock like a pause.
TEST_F(MonitorPanelTest, LinesPercentAndElapsedFollowTheRunningJob)
{
    ASSERT_TRUE(panel->loadGCode(writeProgram(squareProgram())));
    QLabel *lines = child<QLabel>("lblGCodePlayLines");
    QLabel *percent = child<QLabel>("lblProgressValue");
    QLabel *elapsed = child<QLabel>("label_ElapsedTime");
    EXPECT_EQ(lines->text(), QStringLiteral("0/%1").arg(kSquareLines));
    EXPECT_EQ(percent->text(), QStringLiteral("0%"));
    CNCStatus status;
    status.state = CNCState::Run;
    status.playing = true;
    status.playLine = 7;
    panel->updateStatusDisplay(status);
    EXPECT_EQ(lines->text(), QStringLiteral("7/%1").arg(kSquareLines));
    // The percentage is the program time done, not the share of lines: the first report only
    // starts the time-line, the next moves it to line 7 and on by the time that passed.
    EXPECT_EQ(percent->text(), QStringLiteral("0%"));
    nowMs += 4000;
    panel->updateStatusDisplay(status);
    EXPECT_EQ(elapsed->text(), QStringLiteral("4s"));
    EXPECT_NE(percent->text(), QStringLiteral("0%"));
    EXPECT_NE(percent->text(), QStringLiteral("%1%").arg(int(7.0 / kSquareLines * 100 + 0.5)));
    EXPECT_EQ(child<QProgressBar>("progressBar_Process")->text(), percent->text());

    struct Hold
    {
        const char *name;
        bool toolChange;
        int aValue;
    };
    for (const Hold &hold : {Hold{"tool change", true, 0}, Hold{"A report above 0", false, 1}}) {
        SCOPED_TRACE(hold.name);
        status.tool.toolChangePending = hold.toolChange;
        status.aValue = hold.aValue;
        panel->updateStatusDisplay(status);
        nowMs += 30000;
        panel->updateStatusDisplay(status);
        EXPECT_EQ(elapsed->text(), QStringLiteral("4s"));
        status.tool.toolChangePending = false;
        status.aValue = 0;
        panel->updateStatusDisplay(status);
    }
    status.playLine = kSquareLines;
    panel->updateStatusDisplay(status);
    EXPECT_EQ(lines->text(), QStringLiteral("%1/%1").arg(kSquareLines));
    EXPECT_EQ(percent->text(), QStringLiteral("100%"));
}

// Each model shows the auxiliary outputs it has and, where it takes a wireless probe, its
// pairing.
TEST_F(MonitorPanelTest, MachineModelDecidesTheSwitchesAndThePairing)
{
    struct Case
    {
        int model;
        // Vacuum, ExtOut, Blow, Bed clean, Anti-static, Time-lapse.
        bool switches[6];
        bool pairing;
    };
    const Case cases[] = {
        {0, {true, true, false, false, false, false}, true},
        {1, {false, true, false, false, false, false}, false},
        {2, {true, false, true, true, true, true}, false},
        {3, {true, false, true, true, true, true}, false},
        {4, {true, true, false, false, false, false}, true},
        {5, {false, false, false, false, false, false}, true},
        {6, {false, false, false, false, false, false}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.model);
        CNCStatus status;
        status.state = CNCState::Idle;
        status.info.modelCode = c.model;
        panel->updateStatusDisplay(status);
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(monitor::kAutoSwitches[i].objectName);
            EXPECT_EQ(!child<QCheckBox>(monitor::kAutoSwitches[i].objectName)->isHidden(), c.switches[i]);
        }
        EXPECT_EQ(!child<QPushButton>("btnTxt_WpPairing")->isHidden(), c.pairing);
    }
}

// The program's style sheet on the application for one test.
struct ProgramSheet
{
    ProgramSheet() { qApp->setStyleSheet(programStyleSheet()); }
    ~ProgramSheet() { qApp->setStyleSheet(QString()); }
};

// Pixels of the widget's picture within a small distance of the colour.
int pixelsNear(const QImage &image, const QColor &colour)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += std::abs(c.red() - colour.red()) < 30 && std::abs(c.green() - colour.green()) < 30
                     && std::abs(c.blue() - colour.blue()) < 30;
        }
    return count;
}

int pixelsNear(QWidget *widget, const QColor &colour)
{
    return pixelsNear(widget->grab().toImage(), colour);
}

// The colours of the style sheet's button pictures: plain, under the pointer and disabled.
const QColor kPictureDark(0x1D, 0x1F, 0x21);
const QColor kPictureBlue(0x17, 0x77, 0xFC);
const QColor kPictureGrey(0xB8, 0xBA, 0xBD);

// A new object name takes effect on the look only once the style is re-applied.
void repolishAs(QPushButton *button, const char *name)
{
    button->setObjectName(QLatin1String(name));
    button->style()->unpolish(button);
    button->style()->polish(button);
}

// The button as the style paints it in the given extra state; offscreen there is no pointer to
// hover with, so the state goes straight into the option.
QImage paintedAs(QPushButton *button, QStyle::State extra)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    option.state |= extra;
    QImage image(button->size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    button->style()->drawControl(QStyle::CE_PushButton, &option, &painter, button);
    return image;
}

// Under the program's style sheet: the A and Z nudges show their axis colours, not another
// page's "+" picture, and a disabled switch keeps the picture of its state.
TEST_F(MonitorPanelTest, StyleColoursTheNudgesAndKeepsADisabledSwitchsState)
{
    const ProgramSheet sheet;
    panel->resize(1200, 800);
    panel->show();
    QCoreApplication::processEvents();
    for (const char *name : {"btnAddA", "btnSubA"}) {
        SCOPED_TRACE(name);
        EXPECT_GT(pixelsNear(child<QPushButton>(name), QColor(0xFF, 0x91, 0x22)), 3);
    }
    for (const char *name : {"btnAddZ", "btnSubZ"}) {
        SCOPED_TRACE(name);
        EXPECT_GT(pixelsNear(child<QPushButton>(name), QColor(0x17, 0x77, 0xFC)), 3);
    }
    // The storage bar has its own blue, not the job bar's.
    CNCStatus storage;
    storage.state = CNCState::Idle;
    storage.sdUsedMb = 512;
    storage.sdTotalMb = 1024;
    panel->updateStatusDisplay(storage);
    QCoreApplication::processEvents();
    EXPECT_GT(pixelsNear(child<QProgressBar>("progressBar"), QColor(0x00, 0x78, 0xD7)), 3);
    EXPECT_EQ(pixelsNear(child<QProgressBar>("progressBar"), QColor(0x17, 0x77, 0xFC)), 0);
    savePngEnAndZh(panel.get(), QStringLiteral("monitor_styled"));

    QCheckBox *vacuum = child<QCheckBox>("chkSwitchAutoVacuum");
    vacuum->show();
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        vacuum->setChecked(on);
        vacuum->setEnabled(true);
        const QImage enabled = vacuum->grab().toImage();
        vacuum->setEnabled(false);
        EXPECT_EQ(vacuum->grab().toImage(), enabled);
    }
    // The two states do look different.
    vacuum->setChecked(true);
    const QImage checked = vacuum->grab().toImage();
    vacuum->setChecked(false);
    EXPECT_NE(vacuum->grab().toImage(), checked);
}

// A drawer's request goes out only in a state that allows it: switching an output on and the
// tool commands at Idle, switching off whenever connected, nothing without a link.
TEST_F(MonitorPanelTest, DrawerRequestsFollowTheStateWhenTheyArrive)
{
    struct Case
    {
        const char *name;
        const char *signal;
        std::function<void()> request;
        bool atIdle;
        bool duringRun;
    };
    ControlWidgetDisplayPanel *p = panel.get();
    const std::vector<Case> cases = {
        {"spindle on", SIGNAL(sigSetspindleSHVal(bool, int)), [p] { p->sltGetControlSpindleSwitchVal(true, 12000); },
         true, false},
        {"spindle on at no speed", SIGNAL(sigSetspindleSHVal(bool, int)),
         [p] { p->sltGetControlSpindleSwitchVal(true, 0); }, false, false},
        {"spindle off", SIGNAL(sigSetspindleSHVal(bool, int)), [p] { p->sltGetControlSpindleSwitchVal(false, 0); },
         true, true},
        {"laser on", SIGNAL(sigSetEnbleLaserVal(bool, int)), [p] { p->sltGetControlEnbleLaserVal(true, 30); }, true,
         false},
        {"laser off", SIGNAL(sigSetEnbleLaserVal(bool, int)), [p] { p->sltGetControlEnbleLaserVal(false, 0); }, true,
         true},
        {"laser test on", SIGNAL(sigSetLaserVal(bool)), [p] { p->sltGetControlLaserVal(true); }, true, false},
        {"laser test off", SIGNAL(sigSetLaserVal(bool)), [p] { p->sltGetControlLaserVal(false); }, true, true},
        {"external output mode", SIGNAL(sigExtoutMode(bool)), [p] { p->sltGetControlExtOutMode(true); }, true,
         false},
        {"calibrate", SIGNAL(sigSetCalibrate()), [p] { p->sltGetControlCalibrate(); }, true, false},
        {"drop tool", SIGNAL(sigDropTool()), [p] { p->sltGetControlDropTool(); }, true, false},
        {"tool number", SIGNAL(sigSetTLO(std::string)), [p] { p->sltGetControlSetTLO("3"); }, true, false},
        {"tool change", SIGNAL(sigSetchangeTLO(std::string)), [p] { p->sltGetControlChangeTLO("3"); }, true, false},
        {"probe change", SIGNAL(sigSetchangeTLO(std::string)), [p] { p->sltGetControlChangeTLO("e"); }, true, false},
        // The safety limits' highest tool number is 20, as for a console line's T word.
        {"highest tool change", SIGNAL(sigSetchangeTLO(std::string)), [p] { p->sltGetControlChangeTLO("20"); },
         true, false},
        {"tool change past the highest", SIGNAL(sigSetchangeTLO(std::string)),
         [p] { p->sltGetControlChangeTLO("21"); }, false, false},
        {"tool number past the highest", SIGNAL(sigSetTLO(std::string)), [p] { p->sltGetControlSetTLO("999"); },
         false, false},
    };
    const auto count = [&](const Case &c) {
        QSignalSpy spy(panel.get(), c.signal);
        c.request();
        return spy.count();
    };
    ASSERT_TRUE(feedState("Idle", 50, 50, -10));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(count(c), c.atIdle ? 1 : 0);
    }
    ASSERT_TRUE(feedState("Run", 60, 40, -1, "|P:8,0,0"));
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " during a job");
        EXPECT_EQ(count(c), c.duringRun ? 1 : 0);
    }
    ASSERT_TRUE(feedState("Idle", 50, 50, -10));
    controller->close(true);
    ASSERT_TRUE(runUntil([&] { return !controller->isConnected(); }));
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " without a link");
        EXPECT_EQ(count(c), 0);
    }
}

TEST_F(MonitorPanelTest, ToolNumberPastTheHighestIsRefusedWithTheReason)
{
    ASSERT_TRUE(feedState("Idle", 50, 50, -10));
    std::vector<std::string> changes;
    QObject::connect(panel.get(), &ControlWidgetDisplayPanel::sigSetchangeTLO, panel.get(),
                     [&changes](const std::string &tool) { changes.push_back(tool); });
    panel->sltGetControlChangeTLO("21");
    EXPECT_TRUE(changes.empty());
    EXPECT_TRUE(panel->lastMessage().contains(QLatin1String("20"))) << panel->lastMessage().toStdString();
    panel->sltGetControlChangeTLO("7");
    EXPECT_EQ(changes, std::vector<std::string>{"7"});
    EXPECT_TRUE(panel->lastMessage().isEmpty());
}

// Entering Alarm brings the G-code view's console, with the machine's messages, to the front;
// staying in Alarm does not pull it there again.
TEST_F(MonitorPanelTest, AnAlarmShowsTheConsoleOnceOnEntering)
{
    RecordingView text;
    panel->setGCodeView(&text);
    auto *tabs = child<QTabWidget>("tabWidget_view");
    ASSERT_TRUE(feedState("Idle", 50, 50, -10));
    EXPECT_TRUE(text.tabs.isEmpty());
    ASSERT_TRUE(feedState("Alarm", 50, 50, -10));
    EXPECT_EQ(text.tabs, QList<int>{1});
    EXPECT_EQ(tabs->currentWidget(), &text.label);
    tabs->setCurrentIndex(0);
    ASSERT_TRUE(feedState("Alarm", 51, 50, -10));
    EXPECT_EQ(text.tabs, QList<int>{1});
    EXPECT_EQ(tabs->currentIndex(), 0);
    ASSERT_TRUE(feedState("Idle", 50, 50, -10));
    ASSERT_TRUE(feedState("Alarm", 50, 50, -10));
    EXPECT_EQ(text.tabs, (QList<int>{1, 1}));
    panel->setGCodeViewMode(0);
    EXPECT_EQ(text.tabs, (QList<int>{1, 1, 0}));
    panel->setGCodeView(nullptr);
}

TEST_F(MonitorPanelTest, ElapsedFreezesWhilePausedAndOverrideScalesRemaining)
{
    // 1000 mm sides: minutes of cutting, so that the remaining time in whole minutes halves.
    ASSERT_TRUE(panel->loadGCode(writeProgram(squareProgram(1000))));
    QLabel *elapsed = child<QLabel>("label_ElapsedTime");
    QLabel *remaining = child<QLabel>("label_RemainingTime");
    CNCStatus status;
    status.state = CNCState::Run;
    status.playing = true;
    status.playLine = 7;
    panel->updateStatusDisplay(status);
    nowMs += 5000;
    panel->updateStatusDisplay(status);
    EXPECT_EQ(elapsed->text(), QStringLiteral("5s"));
    const QString atFull = remaining->text();
    status.state = CNCState::Pause;
    panel->updateStatusDisplay(status);
    nowMs += 60000;
    panel->updateStatusDisplay(status);
    EXPECT_EQ(elapsed->text(), QStringLiteral("5s"));
    EXPECT_EQ(remaining->text(), atFull) << "a pause does not count as program time done";
    status.state = CNCState::Run;
    status.feed.overridePercent = 200;
    panel->updateStatusDisplay(status);
    // "12m" or "1h05m": whole minutes, rounded up.
    const auto minutes = [](const QString &text) {
        static const QRegularExpression form(QStringLiteral("^(?:(\\d+)h)?(\\d+)m$"));
        const QRegularExpressionMatch m = form.match(text);
        return m.hasMatch() ? m.captured(1).toInt() * 60 + m.captured(2).toInt() : -1;
    };
    ASSERT_GT(minutes(atFull), 4) << atFull.toStdString();
    EXPECT_NEAR(minutes(remaining->text()), minutes(atFull) / 2.0, 1.0) << remaining->text().toStdString();
    // A program time that runs past the hour is written with hours.
    nowMs += 3 * 3600 * 1000;
    panel->updateStatusDisplay(status);
    EXPECT_EQ(elapsed->text(), QStringLiteral("3h00m05s"));
}

// Pictures of a real program on the bed at half way, in English and Simplified Chinese.
TEST_F(MonitorPanelTest, PanelPicturesInEnglishAndChinese)
{
    const QString freecad = QStringLiteral("/usr/share/freecad/Mod/Path/PathTests/test_linuxcnc_00.ngc");
    QByteArray rosette = "G21 G90\nM6 T1\nM3 S12000\nG0 Z5\n";
    for (int petal = 0; petal < 12; ++petal) {
        for (int i = 0; i <= 36; ++i) {
            const double t = i * M_PI / 36;
            const double r = 60 * std::sin(t);
            const double a = petal * M_PI / 6 + t / 6;
            const char *word = i == 0 ? "G0" : "G1";
            rosette += QString::asprintf("%s X%.3f Y%.3f F900\n", word, 100 + r * std::cos(a),
                                         80 + r * std::sin(a))
                           .toLatin1();
            if (i == 0)
                rosette += "G1 Z-1 F300\n";
        }
        rosette += "G0 Z5\n";
    }
    rosette += "M5\nM30\n";
    struct Program
    {
        QString path;
        const char *name;
    };
    std::vector<Program> programs = {{writeProgram(rosette, "rosette.nc"), "rosette"}};
    if (QFile::exists(freecad))
        programs.push_back({freecad, "freecad_contour"});

    for (const Program &program : programs) {
        SCOPED_TRACE(program.name);
        ASSERT_TRUE(panel->loadGCode(program.path));
        press("btnMainRun");
        const bool rosetteProgram = program.name == std::string("rosette");
        const int half = rosetteProgram ? 240 : 20;
        ASSERT_TRUE(feedState("Run", 120, 110, -1, "|P:" + QByteArray::number(half) + ",0,0"));
        nowMs += 30000;
        ASSERT_TRUE(feedState("Run", 121, 110, -1, "|P:" + QByteArray::number(half) + ",0,0"));
        // The FreeCAD contour gives no feed, so its cuts take no estimated time and its
        // time-line shows no progress before the end; its line counter does.
        if (rosetteProgram) {
            EXPECT_GT(child<QProgressBar>("progressBar_Process")->value(), 0);
        }
        EXPECT_TRUE(child<QLabel>("lblGCodePlayLines")->text().startsWith(QStringLiteral("%1/").arg(half)));
        fenrik::test::savePng(panel.get(), QStringLiteral("monitor_%1_en.png").arg(program.name));

        QTranslator chinese;
        ASSERT_TRUE(chinese.load(QStringLiteral(":/translations/FenrikStudio_zh_CN.qm")));
        QCoreApplication::installTranslator(&chinese);
        QCoreApplication::processEvents();
        EXPECT_NE(child<QPushButton>("btnMainRun")->text(), QStringLiteral("Run"));
        fenrik::test::savePng(panel.get(), QStringLiteral("monitor_%1_zh_CN.png").arg(program.name));
        QCoreApplication::removeTranslator(&chinese);
        QCoreApplication::processEvents();
        ASSERT_TRUE(feedState("Idle", 20, 30, 5));
    }
}

// Each anchor code lands on its own base point; the same table serves every origin route.
TEST_F(MonitorPanelTest, WorkOriginFromEachAnchorCode)
{
    QSignalSpy lines(panel.get(), &ControlWidgetDisplayPanel::sigExecCommand);
    // Machine at (50, 50); anchor 1 at (-360.158, -234.568), anchor 2 +(90, 45), the
    // four-axis origin +(-8, 37.5).
    const std::pair<int, const char *> cases[] = {
        {1, "G21 G10L2P0X39.842Y15.432"},
        {2, "G21 G10L2P0X129.842Y60.432"},
        {3, "G21 G10L2P0X450.000Y300.000"},
        {4, "G21 G10L2P0X31.842Y52.932"},
    };
    const std::pair<double, double> offsets[] = {{400, 250}, {400, 250}, {400, 250}, {400, 250}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(cases[i].first);
        lines.clear();
        panel->onSetWorkOrigin(cases[i].first, offsets[i].first, offsets[i].second);
        if (cases[i].first == 3) {
            // 450 lies off this machine's 300 mm travel.
            EXPECT_EQ(lines.count(), 0);
            continue;
        }
        ASSERT_EQ(lines.count(), 1);
        EXPECT_EQ(lines.at(0).at(0).toString().toStdString(), cases[i].second);
    }
    lines.clear();
    panel->onSetWorkOrigin(3, -20, -10);
    ASSERT_EQ(lines.count(), 1);
    EXPECT_EQ(lines.at(0).at(0).toString(), QStringLiteral("G21 G10L2P0X30.000Y40.000"));
    lines.clear();
    for (int unknown : {0, 5, -1})
        panel->onSetWorkOrigin(unknown, 400, 250);
    EXPECT_EQ(lines.count(), 0) << "an unknown code is not taken as anchor 1";
}

// The run button hands over the program's bounds and the job's levelling and Z-probe choices;
// their one probing line reaches the machine before the job.
TEST_F(MonitorPanelTest, RunConfigurationCarriesTheJobChoicesToOneProbingLine)
{
    ASSERT_TRUE(panel->loadGCode(writeProgram(squareProgram(60), "run.nc")));
    jobui::JobRunSettings &settings = jobui::jobRunSettings();
    settings.initForJob(false, {QRectF(0, 0, 60, 60), 0, 0, 0}, CNCStateManager::instance().machineStatus());
    settings.setZProbe(true, 2, 30, 10);
    settings.setLeveling(true, 3, 3, 4);
    QList<OperationRunConfig> configs;
    QObject::connect(panel.get(), &ControlWidgetDisplayPanel::sigRunConfig, panel.get(),
                     [&](const OperationRunConfig &config, bool) { configs << config; });
    CNCStatus status = CNCStateManager::instance().machineStatus();
    status.state = CNCState::Idle;
    status.tool.toolNumber = 1;
    panel->updateStatusDisplay(status);

    panel->setRunOptionLamps(false, true, false);
    press("btnMainRun");
    panel->setRunOptionLamps(true, true, true);
    press("btnMainRun");
    ASSERT_EQ(configs.size(), 2);
    EXPECT_DOUBLE_EQ(configs[0].dXMin, 0);
    EXPECT_DOUBLE_EQ(configs[0].dYMin, 0);
    EXPECT_DOUBLE_EQ(configs[0].dXMax, 60);
    EXPECT_DOUBLE_EQ(configs[0].dYMax, 60);
    const jobui::WorkSize work{340, 240};
    const auto zProbe = jobui::runConfigCommand(configs[0], true, work);
    const auto all = jobui::runConfigCommand(configs[1], true, work);
    ASSERT_TRUE(zProbe && all);
    EXPECT_EQ(zProbe->toStdString(), "buffer M495 X0.000Y0.000O30.000F10.000");
    EXPECT_EQ(all->toStdString(), "buffer M495 X0.000Y0.000C60.000D60.000O0F0A60.000B60.000I3J3H4.000");
}

// Typed commands go through the console-line check and the panel's command rule: no line
// break or control character reaches the machine, and Return obeys a disabled Send.
TEST_F(MonitorPanelTest, MdiLinesAreCheckedAndGatedLikeOtherCommands)
{
    DisplayGCodeMDIWdg view;
    view.setTimeText([] { return QStringLiteral("09:15:02"); });
    view.setMachineController(controller.get());
    panel->setGCodeView(&view);
    panel->refreshControlStates();
    auto *entry = view.findChild<QLineEdit *>(QStringLiteral("lineEdit_MDI_EnterCmd"));
    auto *send = view.findChild<QPushButton *>(QStringLiteral("btnTxtMain_MDI_Send"));
    ASSERT_TRUE(entry && send);
    ASSERT_TRUE(view.sendEnabled());
    // Motion is checked from where the machine's reports say it stands.
    ASSERT_TRUE(runUntil([&] { return view.lineChecker().settled(); }));

    entry->setText(QStringLiteral("  G21 G90 G0 X12 Y3  "));
    QTest::keyClick(entry, Qt::Key_Return);
    entry->setText(QStringLiteral("G0 X1\nG0 X400"));
    send->click();
    EXPECT_FALSE(view.lastRefusal().isEmpty());
    EXPECT_EQ(entry->text(), QStringLiteral("G0 X1\nG0 X400")) << "kept for mending";
    entry->setText(QStringLiteral("G0 X1") + QChar(0x18));
    send->click();
    ASSERT_TRUE(settle());
    QList<QByteArray> lines = consoleLines();
    EXPECT_TRUE(lines.contains("G21 G90 G0 X12 Y3")) << view.lastRefusal().toStdString();
    for (const QByteArray &line : lines) {
        EXPECT_FALSE(line.contains("X400")) << line.toStdString();
        EXPECT_FALSE(line.contains('\x18'));
    }

    ASSERT_TRUE(feedState("Run", 60, 60, -1));
    EXPECT_FALSE(view.sendEnabled());
    entry->setText(QStringLiteral("G0 X77"));
    QTest::keyClick(entry, Qt::Key_Return);
    ASSERT_TRUE(feedState("Idle", 60, 60, -1));
    ASSERT_TRUE(settle());
    EXPECT_FALSE(consoleLines().contains("G0 X77")) << "Return sent while Send was disabled";

    ASSERT_TRUE(panel->loadGCode(writeProgram(squareProgram(), "mdi.nc")));
    view.showTab(1);
    panel->findChild<QTabWidget *>(QStringLiteral("tabWidget_view"))->setCurrentWidget(&view);
    panel->show();
    entry->setText(QStringLiteral("G0 X1\nG0 X400"));
    send->click();
    savePngEnAndZh(panel.get(), QStringLiteral("monitor_mdi"));
    view.showTab(0);
    view.setCurrentLine(7);
    savePngEnAndZh(panel.get(), QStringLiteral("monitor_gcode_text"));

    entry->setText(QStringLiteral(" CLEAR "));
    send->click();
    EXPECT_TRUE(view.consoleLines().empty());
    panel->setGCodeView(nullptr);
}

// The panel's work-origin dialog: its choice goes through the panel's one origin route, and
// its XYZ probe line is written in fixed decimals.
TEST_F(MonitorPanelTest, WorkOriginDialogAppliesThroughThePanelRoute)
{
    QSignalSpy lines(panel.get(), &ControlWidgetDisplayPanel::sigExecCommand);
    press("btnTxt_WorkOrigin");
    OperationDetailsCfgWorkOriginDlg *dialog = panel->workOriginDialog();
    ASSERT_TRUE(dialog->isVisible());
    auto *current = dialog->findChild<QRadioButton *>(QStringLiteral("radioButton_CurrentPos"));
    auto *anchor1 = dialog->findChild<QRadioButton *>(QStringLiteral("radioButton_Anchor1"));
    auto *x = dialog->findChild<UnitDoubleSpinBox *>(QStringLiteral("doubleSpin_X_Offset"));
    auto *y = dialog->findChild<UnitDoubleSpinBox *>(QStringLiteral("doubleSpin_Y_Offset"));
    ASSERT_TRUE(current && anchor1 && x && y);
    current->setChecked(true);
    anchor1->setChecked(true);
    // Pre-filled with the present origin (20, 30) from anchor 1 at (-360.158, -234.568).
    EXPECT_NEAR(x->value(), 380.158, 1e-9);
    EXPECT_NEAR(y->value(), 264.568, 1e-9);
    x->setValue(390.158);
    dialog->findChild<QPushButton *>(QStringLiteral("btnTxtMain_Details_OK"))->click();
    ASSERT_EQ(lines.count(), 1);
    EXPECT_EQ(lines.at(0).at(0).toString(), QStringLiteral("G21 G10L2P0X30.000Y30.000"));
    EXPECT_FALSE(dialog->isVisible());

    dialog->open();
    savePngEnAndZh(dialog, QStringLiteral("work_origin_dialog"));
    dialog->findChild<QPushButton *>(QStringLiteral("pushButton_SetByXYZProbe"))->click();
    dialog->findChild<QPushButton *>(QStringLiteral("btnTxtMain_Details_OK"))->click();
    ASSERT_EQ(lines.count(), 2);
    EXPECT_EQ(lines.at(1).at(0).toString(), QStringLiteral("M495.3 H9.000 D3.175"));
}

// A base point the machine lacks is never reported, also when it was checked before.
TEST_F(MonitorPanelTest, WorkOriginDialogRevalidatesTheBasePointOnShowAndOk)
{
    CNCStatus q7 = CNCStateManager::instance().machineStatus();
    OperationDetailsCfgWorkOriginDlg dialog(nullptr, [&] { return q7; });
    QSignalSpy chosen(&dialog, &OperationDetailsCfgWorkOriginDlg::sigAnchorConfigured);
    auto *anchor2 = dialog.findChild<QRadioButton *>(QStringLiteral("radioButton_Anchor2"));
    anchor2->setChecked(true);
    q7.info.modelCode = int(MachineModel::Q7);
    dialog.findChild<QPushButton *>(QStringLiteral("btnTxtMain_Details_OK"))->click();
    EXPECT_EQ(chosen.count(), 0) << "the stale choice is refreshed, not sent";
    EXPECT_FALSE(anchor2->isEnabled());
    EXPECT_EQ(dialog.anchorIndex(), 1);
    dialog.findChild<QPushButton *>(QStringLiteral("btnTxtMain_Details_OK"))->click();
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toInt(), 1);

    dialog.setFourAxisMode(true);
    EXPECT_EQ(dialog.anchorIndex(), 4);
    // Offsets are bounded by the bed: a typed 1e300 cannot reach the machine.
    auto *x = dialog.findChild<UnitDoubleSpinBox *>(QStringLiteral("doubleSpin_X_Offset"));
    x->setValue(1e300);
    EXPECT_LE(x->value(), 2 * q7.geometry.worksizeX);
}

// The panel waits for the machine to report the origin it sent; without a report within 3 s
// it says so, and a report within rounding of the target is taken as reached.
TEST_F(MonitorPanelTest, WorkOriginIsConfirmedByTheMachineOrReportedAsFailed)
{
    WorkOriginApplier *applier = panel->workOriginApplier();
    QSignalSpy confirmed(applier, &WorkOriginApplier::originConfirmed);
    panel->onSetWorkOrigin(3, -10, -20);
    ASSERT_TRUE(applier->isWaiting());
    EXPECT_EQ(applier->expectedOrigin(), QPointF(40, 30));
    nowMs += 200;
    // MPos (50, 50) with WPos (9.9995, 20.0004): the origin within report rounding of (40, 30).
    machine.setStatusReport("<Idle|MPos:50.000,50.000,-10.000|WPos:9.9995,20.0004,-10.000|C:3,0,0,0|FS:0,0>");
    ASSERT_TRUE(runUntil([&] { return confirmed.count() == 1; }));
    EXPECT_TRUE(panel->lastMessage().isEmpty());

    machine.setStatusReport(statusText("Idle", 50, 50, -10));
    ASSERT_TRUE(feedState("Idle", 50, 50, -10));
    panel->onSetWorkOrigin(3, 5, 5);
    nowMs += 3000;
    applier->onWaitTick();
    EXPECT_FALSE(applier->isWaiting());
    EXPECT_EQ(panel->lastMessage(), QStringLiteral("Failed to set work origin. Please retry."));
}

// The job page replaces the view: its origin reaches the machine by the panel's route and
// counts once the machine reports it; Run starts the job with the page's choices.
TEST_F(MonitorPanelTest, JobPageSetsTheOriginThroughThePanelAndRunsTheJob)
{
    ASSERT_TRUE(panel->loadGCode(writeProgram(squareProgram(60), "job.nc")));
    MachiningTaskManager *page = panel->jobPage();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(panel->isJobPageShown());
    press("btnTxt_JobSetup");
    ASSERT_TRUE(panel->isJobPageShown());
    EXPECT_EQ(page->currentPage(), int(MachiningTaskManager::PageSetStock));

    QSignalSpy lines(panel.get(), &ControlWidgetDisplayPanel::sigExecCommand);
    QSignalSpy configs(panel.get(), &ControlWidgetDisplayPanel::sigRunConfig);
    page->findChild<QRadioButton *>(QStringLiteral("rbMountCustom"))->click();
    page->findChild<QPushButton *>(QStringLiteral("btnMain_nextOrRun"))->click();
    ASSERT_EQ(page->currentPage(), int(MachiningTaskManager::PageSetOrigin));
    // Work zero at (20, 30) from anchor 1 (-360.158, -234.568); 10 mm further in X.
    auto *x = page->findChild<UnitDoubleSpinBox *>(QStringLiteral("dWorkOriginXOffset"));
    EXPECT_DOUBLE_EQ(x->value(), 380.158);
    x->setValue(390.158);
    page->findChild<QPushButton *>(QStringLiteral("btnTxt_setOrigin"))->click();
    ASSERT_EQ(lines.count(), 1);
    EXPECT_EQ(lines.at(0).at(0).toString(), QStringLiteral("G21 G10L2P0X30.000Y30.000"));
    ASSERT_TRUE(page->isWaitingForOrigin());
    machine.setStatusReport("<Idle|MPos:50.000,50.000,-10.000|WPos:20.000,20.000,-10.000|C:3,0,0,0|FS:0,0>");
    ASSERT_TRUE(runUntil([&] { return !page->isWaitingForOrigin(); }));
    EXPECT_FALSE(page->isOriginModified());
    savePngEnAndZh(panel.get(), QStringLiteral("panel_job_origin"));

    page->findChild<QPushButton *>(QStringLiteral("btnTxt_StepRun"))->click();
    ASSERT_EQ(page->currentPage(), int(MachiningTaskManager::PageRun));
    savePngEnAndZh(panel.get(), QStringLiteral("panel_job_run"));
    page->findChild<QPushButton *>(QStringLiteral("btnMain_nextOrRun"))->click();
    EXPECT_FALSE(panel->isJobPageShown());
    ASSERT_EQ(configs.count(), 1);
    EXPECT_TRUE(configs.at(0).at(1).toBool());
    EXPECT_EQ(jobui::jobRunSettings().originReference, 1);
    EXPECT_DOUBLE_EQ(jobui::jobRunSettings().originOffsetX, 390.158);
}

// An origin the panel refuses (off the bed) ends the page's wait at once, with its warning.
TEST_F(MonitorPanelTest, JobPageOriginRefusedByThePanelEndsTheWait)
{
    QStringList warnings;
    JobPageModals::warning() = [&](QWidget *, const QString &, const QString &text) { warnings << text; };
    ASSERT_TRUE(panel->loadGCode(writeProgram(squareProgram(60), "job.nc")));
    MachiningTaskManager *page = panel->jobPage();
    page->startTask(1, MachiningTaskManager::SetOriginShortcut, false, GCodeHeaderInfo(), true);
    QSignalSpy lines(panel.get(), &ControlWidgetDisplayPanel::sigExecCommand);
    page->findChild<UnitDoubleSpinBox *>(QStringLiteral("dWorkOriginXOffset"))->setValue(5000);
    page->findChild<QPushButton *>(QStringLiteral("btnMain_ConfirmOrExec"))->click();
    EXPECT_EQ(lines.count(), 0);
    EXPECT_FALSE(page->isWaitingForOrigin());
    EXPECT_EQ(warnings, QStringList{QStringLiteral("Failed to set work origin. Please retry.")});
    JobPageModals::reset();

    // Another program ends the task on the page.
    press("btnTxt_JobSetup");
    ASSERT_TRUE(panel->isJobPageShown());
    ASSERT_TRUE(panel->loadGCode(writeProgram(squareProgram(40), "other.nc")));
    EXPECT_FALSE(panel->isJobPageShown());
    EXPECT_EQ(page->currentPage(), int(MachiningTaskManager::PageSetStock));
}

// While the job page is up the bed diagram sits beside it and shows the page's step; closing
// the page gives the diagram back to the view tabs.
TEST_F(MonitorPanelTest, JobPageDrawsIntoTheBedDiagramBesideIt)
{
    ASSERT_TRUE(panel->loadGCode(writeProgram(squareProgram(60), "job.nc")));
    MachineDiagramWidget *diagram = panel->machineDiagram();
    auto *tabs = panel->findChild<QTabWidget *>(QStringLiteral("tabWidget_view"));
    ASSERT_NE(tabs, nullptr);
    ASSERT_GE(tabs->indexOf(diagram), 0);
    press("btnTxt_JobSetup");
    ASSERT_TRUE(panel->isJobPageShown());
    MachiningTaskManager *page = panel->jobPage();
    EXPECT_EQ(page->machineDiagram(), diagram);
    EXPECT_EQ(tabs->indexOf(diagram), -1);
    EXPECT_TRUE(diagram->isVisibleTo(panel.get()));
    EXPECT_FALSE(diagram->diagramState().workOriginVisible);
    page->findChild<QPushButton *>(QStringLiteral("btnTxt_StepSetOrigin"))->click();
    EXPECT_TRUE(diagram->diagramState().workOriginVisible);
    EXPECT_EQ(diagram->diagramState().legendMode, 1);
    savePngEnAndZh(panel.get(), QStringLiteral("panel_job_diagram"));
    page->findChild<QPushButton *>(QStringLiteral("btnTxt_StepAutoProbe"))->click();
    page->findChild<QCheckBox *>(QStringLiteral("chkSwitch_autoLevel"))->click();
    EXPECT_TRUE(diagram->diagramState().autoLevelVisible);
    EXPECT_TRUE(diagram->diagramState().zProbeVisible);
    savePngEnAndZh(panel.get(), QStringLiteral("panel_job_diagram_probe"));

    page->findChild<QPushButton *>(QStringLiteral("btnTxt_cancel"))->click();
    EXPECT_FALSE(panel->isJobPageShown());
    const int tab = tabs->indexOf(diagram);
    ASSERT_GE(tab, 0);
    EXPECT_EQ(tabs->tabText(tab), QStringLiteral("Bed"));
}

// Camera models over Wi-Fi offer the camera; anything else leaves the check box disabled.
TEST_F(MonitorPanelTest, CameraIsOfferedOnlyForCameraModelsOverWifi)
{
    const int cameraModels[] = {2, 3, 5, 6};
    const int otherModels[] = {-1, 0, 1, 4, 7};
    for (ConnectionType type : {ConnectionType::Usb, ConnectionType::Wifi, ConnectionType::Serial,
                                ConnectionType::Bluetooth}) {
        for (int model : cameraModels)
            EXPECT_EQ(ControlWidgetDisplayPanel::cameraStreamOffered(type, model),
                      type == ConnectionType::Wifi)
                << int(type) << " " << model;
        for (int model : otherModels)
            EXPECT_FALSE(ControlWidgetDisplayPanel::cameraStreamOffered(type, model))
                << int(type) << " " << model;
    }
    auto *box = child<QCheckBox>("radioButton_OpenCamera");
    EXPECT_FALSE(box->isEnabled());
    EXPECT_FALSE(box->isChecked());
    panel->onShowVideo(true);
    EXPECT_TRUE(box->isEnabled());
    panel->onShowVideo(false);
    EXPECT_FALSE(box->isEnabled());
}

TEST_F(MonitorPanelTest, ConnectAddressKeepsTheHostPart)
{
    const struct
    {
        const char *raw;
        const char *host;
    } cases[] = {{"192.168.1.20:8080", "192.168.1.20"},
                 {"10.0.0.5", "10.0.0.5"},
                 {"", ""},
                 {"machine.local:23:9", "machine.local"}};
    for (const auto &c : cases) {
        panel->setConnectAddress(c.raw);
        EXPECT_EQ(panel->connectAddress(), QLatin1String(c.host)) << c.raw;
    }
}

// Fake frames stand in for the machine's stream: the worker's own connection attempts to a
// closed port only ever report a loss, which keeps the overlay while the camera is wanted.
TEST_F(MonitorPanelTest, CameraSwitchesOnAtOnceShowsFramesAndSwitchesOff)
{
    const CameraView camera = offeredCamera();
    ASSERT_TRUE(camera.box && camera.overlay && camera.stream);
    panel->setConnectAddress(QStringLiteral("127.0.0.1:%1").arg(port).toStdString());
    QSignalSpy starts(camera.stream, &VideoStreamManager::operateStart);
    QSignalSpy stops(camera.stream, &VideoStreamManager::operateStop);

    camera.box->click();
    ASSERT_EQ(starts.count(), 1);
    EXPECT_EQ(starts.at(0).at(0).toString(), QStringLiteral("ws://127.0.0.1:82/ws_video"));
    // Shown before any connection, and empty while none comes.
    EXPECT_TRUE(camera.overlay->isVisible());
    EXPECT_TRUE(camera.overlay->frame().isNull());
    EXPECT_EQ(panel->videoFrameCount(), 0u);

    QImage frame(64, 48, QImage::Format_RGB32);
    frame.fill(Qt::green);
    emit camera.stream->connectionStatusChanged(true);
    emit camera.stream->newFrameReceived(frame);
    emit camera.stream->newFrameReceived(frame);
    EXPECT_EQ(camera.overlay->frame(), frame);
    EXPECT_EQ(panel->lastVideoFrame(), frame);
    EXPECT_EQ(panel->videoFrameCount(), 2u);
    // An inset over the preview; a click makes it the whole view and a second one the inset again.
    const QRect view = camera.overlay->parentWidget()->rect();
    const QRect inset(10, 10, view.width() / 3, view.width() / 4);
    EXPECT_EQ(camera.overlay->geometry(), inset);
    fenrik::test::click(camera.overlay);
    EXPECT_EQ(camera.overlay->geometry(), view);
    fenrik::test::click(camera.overlay);
    EXPECT_EQ(camera.overlay->geometry(), inset);

    // A loss while wanted empties the picture only.
    emit camera.stream->connectionStatusChanged(false);
    EXPECT_TRUE(camera.overlay->isVisible());
    EXPECT_TRUE(camera.overlay->frame().isNull());
    EXPECT_EQ(panel->lastVideoFrame(), frame);

    camera.box->click();
    EXPECT_FALSE(camera.box->isChecked());
    EXPECT_EQ(stops.count(), 1);
    EXPECT_FALSE(camera.overlay->isVisible());
    // A late connection report after the stop does not bring it back for good.
    emit camera.stream->connectionStatusChanged(false);
    EXPECT_FALSE(camera.overlay->isVisible());
}

TEST_F(MonitorPanelTest, CameraClickWithoutAConnectionStartsNothing)
{
    ControlWidgetDisplayPanel bare(nullptr, [] { return qint64(0); });
    auto *box = bare.findChild<QCheckBox *>(QStringLiteral("radioButton_OpenCamera"));
    auto *stream = bare.findChild<VideoStreamManager *>(QStringLiteral("videoStreamManager"));
    auto *overlay = bare.findChild<VideoOverlayWidget *>(QStringLiteral("videoOverlay"));
    ASSERT_TRUE(box && stream && overlay);
    bare.show();
    bare.onShowVideo(true);
    bare.setConnectAddress("127.0.0.1");
    QSignalSpy starts(stream, &VideoStreamManager::operateStart);
    QSignalSpy stops(stream, &VideoStreamManager::operateStop);
    box->click();
    EXPECT_TRUE(box->isChecked());
    box->click();
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(starts.count(), 0);
    EXPECT_EQ(stops.count(), 0);
    EXPECT_FALSE(overlay->isVisible());
}

// The stream peer is unauthenticated: only the host the camera was offered for, and only a
// plain host that cannot change the address's port or path.
TEST_F(MonitorPanelTest, CameraStreamsOnlyFromAnOfferedPlainHost)
{
    auto *box = child<QCheckBox>("radioButton_OpenCamera");
    auto *stream = child<VideoStreamManager>("videoStreamManager");
    ASSERT_TRUE(box && stream);
    QSignalSpy starts(stream, &VideoStreamManager::operateStart);
    EXPECT_FALSE(panel->startVideo(QStringLiteral("127.0.0.1")));
    panel->onShowVideo(true);
    for (const char *bad : {"", "evil.example/x?", "user@127.0.0.1", "127.0.0.1:99", "a b", "-x"})
        EXPECT_FALSE(panel->startVideo(QLatin1String(bad))) << bad;
    EXPECT_EQ(starts.count(), 0);
    panel->setConnectAddress("host@evil:1");
    box->click();
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(starts.count(), 0);
    EXPECT_TRUE(panel->startVideo(QStringLiteral("127.0.0.1")));
    EXPECT_EQ(starts.count(), 1);
}

TEST_F(MonitorPanelTest, DisconnectSwitchesTheCameraOffAndDisablesIt)
{
    const CameraView camera = offeredCamera();
    ASSERT_TRUE(camera.box && camera.overlay && camera.stream);
    panel->setConnectAddress("127.0.0.1");
    camera.box->click();
    ASSERT_TRUE(camera.overlay->isVisible());
    QSignalSpy stops(camera.stream, &VideoStreamManager::operateStop);
    controller->close(true);
    ASSERT_TRUE(runUntil([&] { return !controller->isConnected() && !camera.box->isEnabled(); }));
    EXPECT_FALSE(camera.box->isChecked());
    EXPECT_GE(stops.count(), 1);
    EXPECT_FALSE(camera.overlay->isVisible());
}

// The 3D probe from the panel: the wizard's confirmations are answered with their confirm
// button, and the panel's modal dialogs are shown without a loop of their own so the test can
// drive the machine while they are up.
class MonitorProbeTest : public MonitorPanelTest
{
protected:
    void SetUp() override
    {
        MonitorPanelTest::SetUp();
        if (HasFatalFailure())
            return;
        panel->setDialogRunner([this](QDialog &dialog) {
            QStringList labels;
            for (QLabel *label : dialog.findChildren<QLabel *>())
                labels << label->text();
            opened << dialog.windowTitle() + QStringLiteral(": ") + labels.join(QLatin1Char(' '));
            dialog.show();
            return 0;
        });
        panel->probeWizard()->setConfirmRunner([](ConfirmWidget &dialog) {
            dialog.confirmButton->click();
            return dialog.result();
        });
    }

    // The wired probe (tool 9999) in the spindle, in the given state.
    static QByteArray probeStatus(const char *state)
    {
        return statusText(state, 50, 50, -10, "|T:9999,0");
    }

    bool probeInSpindle()
    {
        return feed(probeStatus("Idle"), [&] { return panel->probeWizard() && probeToolReported(); });
    }

    // Opens the wizard and starts the default boss corner at Top-Left.
    void runBossCorner()
    {
        press("btnTxt_3DProbe");
        ASSERT_TRUE(panel->isProbePageShown());
        Probe3DTaskManager *wizard = panel->probeWizard();
        wizard->sltWgt0Clicked(0);
        wizard->sltWgt1Clicked(3);
        wizard->sltWgt2Clicked(7);
        ASSERT_EQ(wizard->currentStep(), 3);
        wizard->sltBtnNext();
        ASSERT_EQ(wizard->currentStep(), 4);
        wizard->sltBtnNext();
        ASSERT_TRUE(wizard->isProbing()) << opened.join('\n').toStdString();
    }

    bool probeToolReported() const
    {
        return CNCStateManager::instance().machineStatus().tool.toolNumber == SpecialTool::WiredProbe
               && lastToolShown();
    }
    bool lastToolShown() const
    {
        QLabel *tool = panel->findChild<QLabel *>(QStringLiteral("label_Tool"));
        return tool && tool->text() == QCoreApplication::translate("ControlWidgetDisplayPanel", "3D Probe");
    }

    static constexpr char kCycle[] = "M480.1 X20.000 Y20.000 Z2.000 D2.000";
    QStringList opened;
};

TEST_F(MonitorProbeTest, CycleReachesTheMachineAndItsDoneReplyCompletesTheDialog)
{
    machine.setConsoleReplies(kCycle, {"Done ATC"});
    ASSERT_TRUE(probeInSpindle());
    runBossCorner();
    ASSERT_TRUE(runUntil([&] { return consoleLines().contains(kCycle); }));
    Probe3DProgressDlg *progress = panel->probeProgressDialog();
    ASSERT_NE(progress, nullptr);
    ASSERT_TRUE(runUntil([&] { return progress->windowTitle() == QStringLiteral("Probing Complete"); }));
    EXPECT_FALSE(panel->probeWizard()->isProbing());
    EXPECT_FALSE(panel->isProbePageShown());
    progress->confirmButton->click();
    EXPECT_FALSE(progress->isVisible());
}

TEST_F(MonitorProbeTest, NoContactAlarmShowsTheFailureAndOffersTheRunAgain)
{
    ASSERT_TRUE(probeInSpindle());
    runBossCorner();
    ASSERT_TRUE(panel->probeWizard()->isProbing());
    Probe3DProgressDlg *progress = panel->probeProgressDialog();
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->windowTitle(), QStringLiteral("Probing in Progress"));
    ASSERT_TRUE(feed(probeStatus("Alarm"), [&] { return !panel->probeWizard()->isProbing(); }));
    EXPECT_EQ(progress->windowTitle(), QStringLiteral("Probing Failed"));
    EXPECT_EQ(panel->probeWizard()->currentStep(), 4);
    EXPECT_TRUE(panel->isProbePageShown());
}

TEST_F(MonitorProbeTest, LostLinkDuringTheCycleShowsTheFailure)
{
    ASSERT_TRUE(probeInSpindle());
    runBossCorner();
    Probe3DProgressDlg *progress = panel->probeProgressDialog();
    ASSERT_NE(progress, nullptr);
    machine.dropLink();
    ASSERT_TRUE(runUntil([&] { return !panel->probeWizard()->isProbing(); }));
    EXPECT_EQ(progress->windowTitle(), QStringLiteral("Probing Failed"));
}

TEST_F(MonitorProbeTest, StopDuringTheCycleAsksTheMachineToStop)
{
    ASSERT_TRUE(probeInSpindle());
    QSignalSpy stops(panel.get(), &ControlWidgetDisplayPanel::sigStopProcess);
    runBossCorner();
    panel->probeProgressDialog()->stopButton->click();
    EXPECT_EQ(stops.count(), 1);
    EXPECT_TRUE(panel->probeWizard()->isProbing());
}

TEST_F(MonitorProbeTest, WithoutALinkNothingIsSentAndTheUserIsTold)
{
    ASSERT_TRUE(probeInSpindle());
    controller->close(true);
    ASSERT_TRUE(runUntil([&] { return !controller->isConnected(); }));
    const int before = consoleLines().size();
    panel->slt3DProbeRequested(0, 1, 20, 20, 2, 2);
    EXPECT_EQ(consoleLines().size(), before);
    EXPECT_FALSE(panel->probeWizard()->isProbing());
    ASSERT_FALSE(opened.isEmpty());
    EXPECT_TRUE(opened.last().contains(QStringLiteral("Machine not connected!"))) << opened.last().toStdString();
}

TEST_F(MonitorProbeTest, WithoutACameraTheWizardOpensAtOnce)
{
    ASSERT_NE(CNCStateManager::instance().machineStatus().info.modelCode, int(MachineModel::V3KATC));
    ASSERT_NE(CNCStateManager::instance().machineStatus().info.modelCode, int(MachineModel::V3K));
    const int before = consoleLines().size();
    press("btnTxt_3DProbe");
    EXPECT_TRUE(panel->isProbePageShown());
    EXPECT_EQ(consoleLines().size(), before);
}

TEST_F(MonitorProbeTest, ManualToolSettingSendsTheXyzCycle)
{
    press("btnTxt_3DProbe");
    Probe3DTaskManager *wizard = panel->probeWizard();
    wizard->sltWgt0Clicked(2);
    wizard->sltWgt2Clicked(9);
    wizard->sltBtnNext();
    wizard->sltBtnNext();
    ASSERT_TRUE(runUntil([&] { return consoleLines().contains("M495.3 H9.000 D3.175"); }));
}

// The job page hands over to the wizard and gets the task back where it was: after a cancel
// as it was left, after a finished probe with the origin the machine now reports. The probe
// button alone never brings the job page back.
TEST_F(MonitorProbeTest, JobPageHandsOverToTheWizard)
{
    ASSERT_TRUE(panel->loadGCode(writeProgram(squareProgram(60), "probe.nc")));
    panel->showJobPage();
    MachiningTaskManager *page = panel->jobPage();
    page->findChild<QPushButton *>(QStringLiteral("btnTxt_StepSetOrigin"))->click();
    ASSERT_EQ(page->currentPage(), int(MachiningTaskManager::PageSetOrigin));
    QPushButton *button = page->findChild<QPushButton *>(QStringLiteral("btn3DProbe"));
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->isEnabled());
    button->click();
    EXPECT_FALSE(panel->isJobPageShown());
    EXPECT_TRUE(panel->isProbePageShown());
    EXPECT_EQ(panel->probeWizard()->currentStep(), 0);
    // The run and the job set-up wait while the probe wizard has the controls column.
    EXPECT_FALSE(child<QPushButton>("btnMainRun")->isEnabled());
    EXPECT_FALSE(child<QPushButton>("btnTxt_JobSetup")->isEnabled());
    press("btnTxt_3DProbeCancel");
    EXPECT_FALSE(panel->isProbePageShown());
    ASSERT_TRUE(panel->isJobPageShown());
    EXPECT_TRUE(child<QPushButton>("btnTxt_JobSetup")->isEnabled());
    EXPECT_EQ(page->currentPage(), int(MachiningTaskManager::PageSetOrigin));
    EXPECT_EQ(page->machineDiagram(), panel->machineDiagram());

    // A finished probe: the page shows the machine's new origin as applied.
    machine.setConsoleReplies(kCycle, {"Done ATC"});
    ASSERT_TRUE(probeInSpindle());
    page->findChild<QPushButton *>(QStringLiteral("btn3DProbe"))->click();
    ASSERT_TRUE(panel->isProbePageShown());
    Probe3DTaskManager *wizard = panel->probeWizard();
    wizard->sltWgt0Clicked(0);
    wizard->sltWgt1Clicked(3);
    wizard->sltWgt2Clicked(7);
    wizard->sltBtnNext();
    wizard->sltBtnNext();
    ASSERT_TRUE(wizard->isProbing()) << opened.join('\n').toStdString();
    machine.setStatusReport("<Idle|MPos:50.000,50.000,-10.000|WPos:25.000,15.000,-10.000|C:3,0,0,0|T:9999,0|FS:0,0>");
    ASSERT_TRUE(runUntil([&] { return panel->isJobPageShown(); }));
    EXPECT_EQ(page->currentPage(), int(MachiningTaskManager::PageSetOrigin));
    EXPECT_FALSE(page->isOriginModified());
    ASSERT_TRUE(runUntil([&] {
        return std::abs(page->findChild<UnitDoubleSpinBox *>(QStringLiteral("dWorkOriginXOffset"))->value()
                        - (25 + 360.158)) < 1e-6;
    }));
    page->findChild<QPushButton *>(QStringLiteral("btnTxt_cancel"))->click();
    EXPECT_FALSE(panel->isJobPageShown());

    // The probe button alone: cancelling leaves the job page closed.
    press("btnTxt_3DProbe");
    ASSERT_TRUE(panel->isProbePageShown());
    press("btnTxt_3DProbeCancel");
    EXPECT_FALSE(panel->isProbePageShown());
    EXPECT_FALSE(panel->isJobPageShown());
}

TEST_F(MonitorProbeTest, PairingSucceedsOnTheMachinesReport)
{
    machine.setConsoleReplies("M471", {"WP PAIR SUCCESS"});
    WirelessPairingDialog *pairing = panel->wirelessPairingDialog();
    ASSERT_NE(pairing, nullptr);
    press("btnTxt_WpPairing");
    ASSERT_TRUE(pairing->isVisible());
    QPushButton *start = pairing->findChild<QPushButton *>(QStringLiteral("btnTxtMain_Start"));
    start->click();
    EXPECT_EQ(pairing->pairingState(), WirelessPairingDialog::Pairing);
    EXPECT_EQ(start->text(), QStringLiteral("30"));
    ASSERT_TRUE(runUntil([&] { return pairing->pairingState() == WirelessPairingDialog::Success; }));
    EXPECT_TRUE(consoleLines().contains("M471"));
    EXPECT_TRUE(start->isEnabled());
}

TEST_F(MonitorProbeTest, PairingTimesOutAfterTheCountdownAndCanStartAgain)
{
    WirelessPairingDialog *pairing = panel->wirelessPairingDialog();
    press("btnTxt_WpPairing");
    QPushButton *start = pairing->findChild<QPushButton *>(QStringLiteral("btnTxtMain_Start"));
    start->click();
    for (int tick = 1; tick < WirelessPairingDialog::kPairingSeconds; ++tick)
        QMetaObject::invokeMethod(pairing, "onTimerTick");
    EXPECT_EQ(start->text(), QStringLiteral("1"));
    // Hidden and shown again while pairing: the countdown goes on.
    pairing->hide();
    pairing->show();
    EXPECT_EQ(pairing->pairingState(), WirelessPairingDialog::Pairing);
    QMetaObject::invokeMethod(pairing, "onTimerTick");
    EXPECT_EQ(pairing->pairingState(), WirelessPairingDialog::Timeout);
    EXPECT_EQ(start->text(), QStringLiteral("Start Pairing"));
    // A late success changes nothing; showing again returns to the start.
    QMetaObject::invokeMethod(pairing, "onPairingSuccess");
    EXPECT_EQ(pairing->pairingState(), WirelessPairingDialog::Timeout);
    pairing->hide();
    pairing->show();
    EXPECT_EQ(pairing->pairingState(), WirelessPairingDialog::Idle);
    start->click();
    EXPECT_EQ(start->text(), QStringLiteral("30"));
    ASSERT_TRUE(runUntil([&] { return consoleLines().count("M471") == 2; }));
}

TEST_F(MonitorProbeTest, PairingWithoutALinkSaysSoInsteadOfCountingDown)
{
    controller->close(true);
    ASSERT_TRUE(runUntil([&] { return !controller->isConnected(); }));
    WirelessPairingDialog *pairing = panel->wirelessPairingDialog();
    // The button waits for a link at Idle; the dialog still checks for itself.
    EXPECT_FALSE(child<QPushButton>("btnTxt_WpPairing")->isEnabled());
    panel->on_btnTxt_WpPairing_clicked();
    pairing->findChild<QPushButton *>(QStringLiteral("btnTxtMain_Start"))->click();
    EXPECT_EQ(pairing->pairingState(), WirelessPairingDialog::Idle);
    EXPECT_EQ(pairing->secondsLeft(), 0);
    bool told = false;
    for (QLabel *label : pairing->findChildren<QLabel *>())
        told = told || (label->isVisibleTo(pairing) && label->text().contains(QStringLiteral("not connected")));
    EXPECT_TRUE(told);
}

TEST_F(MonitorProbeTest, ProbePagePictures)
{
    panel->show();
    savePngEnAndZh(panel.get(), QStringLiteral("monitor_probe_buttons"));
    press("btnTxt_3DProbe");
    savePngEnAndZh(panel.get(), QStringLiteral("monitor_probe_page"));
    panel->probeWizard()->sltWgt0Clicked(0);
    savePngEnAndZh(panel.get(), QStringLiteral("monitor_probe_type"));
    EXPECT_TRUE(panel->isProbePageShown());
}

TEST(WirelessPairingDialog, WithoutAControllerStartDoesNotCrash)
{
    WirelessPairingDialog dialog(nullptr);
    dialog.show();
    dialog.findChild<QPushButton *>(QStringLiteral("btnTxtMain_Start"))->click();
    EXPECT_EQ(dialog.pairingState(), WirelessPairingDialog::Idle);
    QMetaObject::invokeMethod(&dialog, "onPairingSuccess");
    EXPECT_EQ(dialog.pairingState(), WirelessPairingDialog::Idle);
}

// The camera machine of the recognition tests, at work zero (20, 30, 0).
QByteArray cameraAt(const char *state, double x, double y, double z, const QByteArray &extra = {})
{
    return QByteArray("<") + state
           + QString::asprintf("|MPos:%.3f,%.3f,%.3f|WPos:%.3f,%.3f,%.3f", x, y, z, x - 20, y - 30, z).toLatin1()
           + "|C:5,0,0,0" + extra + "|FS:0,0>";
}

// The wizard's side of the recognition, recording what the panel hands it.
class RecordingWizard : public QObject, public MachineRecognitionWizard
{
public:
    QObject *recognitionObject() override { return this; }
    quint64 requestId() const override { return id; }
    double firstY() const override { return y[0]; }
    double secondY() const override { return y[1]; }
    void setMachineRecognitionFrames(const QImage &first, const QImage &second, double firstY,
                                     double secondY) override
    {
        frames << first << second;
        y[0] = firstY;
        y[1] = secondY;
    }
    void setMachineRecognitionResult(const QImage &, const QList<MachineRecognitionPoint> &points,
                                     const QString &message, const QList<MachineRecognitionOutline> &) override
    {
        results << message;
        pointCount = points.size();
    }
    void setMachineRecognitionFailed(const QString &errorText) override { failures << errorText; }
    void machineRecognitionPointMoveFinished(bool reached) override { moveOutcomes << reached; }

    QList<bool> moveOutcomes;
    quint64 id = 7;
    double y[2] = {-70.0, -100.0};
    QList<QImage> frames;
    QStringList results;
    QStringList failures;
    int pointCount = -1;
};

// A wizard that asks through its own signals, as the 3D-probe wizard does.
class SignallingWizard : public RecordingWizard
{
    Q_OBJECT

signals:
    void sigPrepareMachineRecognition(int probeType);
    void sigRequestMachineRecognition(int probeType, QImage firstFrame, QImage secondFrame);
    void sigMoveToMachineRecognitionPoint(MachineRecognitionPoint point, int probeTool);
};

constexpr char kCameraDocument[] = R"({"schema_version":1,"demo_only":false,"K":[1,0,0,0,1,0,0,0,1],"D":[0,0,0,0,0]})";
constexpr char kCalibrationDocument[] =
    R"({"schema_version":1,"param_version":4,"valid":true,"demo_only":false,"generation":0,)"
    R"("homography_view0":[1,0,0,0,1,0,0,0,1],"homography_view1":[1,0,0,0,1,0,0,0,1],)"
    R"("machine_xy_matrix":[1,0,0,0,1,0,0,0,1],"captures":[1,2],"measured_baseline_mm":30})";

// The recognition flows against the fake machine: the machine follows every move, the camera
// sends a frame of the size in force at each look of the flow's clock, and the engine stands in
// for the detection library.
class RecognitionPreparationTest : public MonitorPanelTest
{
protected:
    void SetUp() override
    {
        MonitorPanelTest::SetUp();
        if (HasFatalFailure())
            return;
        SafetyManager *safety = controller->safetyManager();
        safety->setAxisLimits("X", -100, 300);
        safety->setAxisLimits("Y", -200, 200);
        machine.addFile(QStringLiteral("/sd/.VCal/VCalInput.json"), kCameraDocument);
        machine.addFile(QStringLiteral("/sd/.VCal/VCalResult.json"), kCalibrationDocument);
        machine.setConsoleReplies("VStreamResolution 15", {"VSTREAM resolution set 1600x1200"});
        machine.setConsoleReplies("VStreamResolution 13", {"VSTREAM resolution set 1280x720"});
        ASSERT_TRUE(feed(cameraAt("Idle", 50, 50, -10), [&] {
            return CNCStateManager::instance().machineStatus().info.modelCode == 5;
        }));
        seen = machine.position();
        stream = child<VideoStreamManager>("videoStreamManager");
        panel->show();
        panel->onShowVideo(true);
        panel->setConnectAddress("127.0.0.1");
        panel->setWarningBox([this](QWidget *, const QString &title, const QString &text) {
            warnings << title + QStringLiteral(": ") + text;
        });
        MachineRecognitionEngine engine;
        engine.validateCalibration = [this](const MachineRecognitionInput &input, RecognitionCalibration *c,
                                            QString *error) {
            validated << input.calibration_file;
            if (!calibrationError.isEmpty()) {
                *error = calibrationError;
                return false;
            }
            c->image_width_px = calibratedSize.width();
            c->image_height_px = calibratedSize.height();
            c->view_y_mm[0] = -70.0;
            c->view_y_mm[1] = -100.0;
            return true;
        };
        engine.run = [this](const MachineRecognitionInput &input) {
            MachineRecognitionResult result;
            {
                QMutexLocker lock(&runMutex);
                runs << input;
            }
            if (input.capture_y_mm[0] != -100.0 || input.calibration_file.isEmpty())
                result.error = QStringLiteral("refused");
            else
                result.message = QStringLiteral("found one");
            result.points = resultPoints.isEmpty() ? QList<MachineRecognitionPoint>{MachineRecognitionPoint()}
                                                   : resultPoints;
            result.outlines = resultOutlines;
            result.image = QImage(480, 360, QImage::Format_RGB32);
            result.image.fill(QColor(90, 120, 150));
            result.diagnosticsRunId = QStringLiteral("run");
            result.diagnosticFiles << qMakePair(QStringLiteral("algorithm_input.json"), QByteArray("{}"));
            return result;
        };
        engine.exportDiagnostics = [this](const QString &runId, const QList<QPair<QString, QByteArray>> &files,
                                          const QString &folder, QString *saved, QString *) {
            exported << runId + QLatin1Char(' ') + folder + QLatin1Char(' ') + files.value(0).first;
            *saved = folder + QStringLiteral("/run");
            return true;
        };
        panel->setRecognitionEngine(engine);
        panel->setRecognitionClock({[this] {
            // The hook first: what it changes is what the next status report says. The
            // position is taken before it: the fake records a line before it moves, so a move
            // the hook did not see yet is not reported as reached either.
            const FakeMachine::Position before = machine.position();
            if (lookHook)
                lookHook();
            follow(before);
            for (int i = 0; i < 10; ++i)
                clock->advance(MachineController::IO_PERIOD_MS);
            if (cameraLive) {
                emit stream->connectionStatusChanged(true);
                emit stream->newFrameReceived(cameraFrame());
            }
            return flowMs += lookMs;
        }, pauseForReplies});
    }

    // The status follows each axis the fake was last moved on, unless the test holds it.
    void follow() { follow(machine.position()); }
    void follow(const FakeMachine::Position &position)
    {
        followMoves(position, seen, at);
        machine.setStatusReport(cameraAt(state, at[0], at[1] + yError, at[2], toolReport));
    }

    QImage cameraFrame() const
    {
        // The size the last resolution command asked for.
        bool capture = false;
        for (const QByteArray &line : consoleLines())
            if (line.startsWith("VStreamResolution "))
                capture = line == "VStreamResolution 15";
        QImage frame(capture ? QSize(1600, 1200) : QSize(1280, 720), QImage::Format_RGB32);
        frame.fill(QColor(40, 90, 160));
        return frame;
    }

    // The run count is reached and every run's result was handled (its watcher is gone).
    bool runFinished(int count)
    {
        QMutexLocker lock(&runMutex);
        return runs.size() == count && panel->findChildren<QFutureWatcherBase *>().isEmpty();
    }

    QList<QByteArray> moves() const
    {
        QList<QByteArray> found;
        for (const QByteArray &line : consoleLines())
            if (line.startsWith("G90 G") || line.startsWith("VStreamResolution"))
                found << line;
        return found;
    }

    // A point of the first corner kind with verified machine coordinates, inside the travel.
    static MachineRecognitionPoint cornerPoint(double x, double y, double z)
    {
        MachineRecognitionPoint point;
        point.code = 0;
        point.pixel = QPointF(100, 80);
        point.machineValid = true;
        point.machineX = x;
        point.machineY = y;
        point.measuredZ = z;
        return point;
    }

    // A probe in the spindle, as the status reports it.
    bool mountProbe(int tool = SpecialTool::WiredProbe)
    {
        toolReport = "|T:" + QByteArray::number(tool) + ",0";
        follow();
        return runUntil([tool] { return CNCStateManager::instance().machineStatus().tool.toolNumber == tool; });
    }

    // An axis word's value in a move line, NaN without one.
    static double word(const QByteArray &line, char axis)
    {
        const QRegularExpression form(QStringLiteral("%1(-?[0-9.]+)").arg(QLatin1Char(axis)));
        const QRegularExpressionMatch m = form.match(QString::fromLatin1(line));
        return m.hasMatch() ? m.captured(1).toDouble() : std::numeric_limits<double>::quiet_NaN();
    }

    VideoStreamManager *stream = nullptr;
    QByteArray toolReport;
    QList<MachineRecognitionPoint> resultPoints;
    QList<MachineRecognitionOutline> resultOutlines;
    RecordingWizard wizard;
    FakeMachine::Position seen;
    double at[3] = {50, 50, -10};
    double yError = 0;
    const char *state = "Idle";
    bool cameraLive = true;
    std::function<void()> lookHook;
    qint64 flowMs = 0;
    qint64 lookMs = 100;
    QSize calibratedSize{1600, 1200};
    QString calibrationError;
    QStringList warnings;
    QStringList validated;
    QStringList exported;
    QMutex runMutex;
    QList<MachineRecognitionInput> runs;
};

TEST_F(RecognitionPreparationTest, TakesAFrameAtEachCalibratedPositionAndRunsTheRecognition)
{
    panel->setRecognitionWizard(&wizard);
    QSignalSpy stops(stream, &VideoStreamManager::operateStop);
    ASSERT_TRUE(panel->storedRecognitionRequest().calibration_file.isEmpty());
    panel->prepareMachineRecognition(BossCorner);
    ASSERT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
    // View 1 first, then view 0, each over Z first; the camera back at 1280x720 at the end.
    const QList<QByteArray> expected = {"VStreamResolution 15", "G90 G21 G0 Z-3",          "G90 G21 G0 X-25 Y-130",
                                        "G90 G21 G0 Z-3",           "G90 G21 G0 X-25 Y-100",   "VStreamResolution 13"};
    EXPECT_EQ(moves(), expected);
    ASSERT_EQ(wizard.frames.size(), 2);
    EXPECT_EQ(wizard.frames.at(0).size(), QSize(1600, 1200));
    EXPECT_EQ(wizard.frames.at(1).size(), QSize(1600, 1200));
    EXPECT_DOUBLE_EQ(wizard.y[0], -100.0);
    EXPECT_DOUBLE_EQ(wizard.y[1], -70.0);
    const MachineRecognitionInput &stored = panel->storedRecognitionRequest();
    EXPECT_EQ(stored.probe_type, BossCorner);
    EXPECT_EQ(stored.calibration_file, controller->calibrationResultPath());
    EXPECT_EQ(stored.camera_file, controller->calibrationInputPath());
    EXPECT_FALSE(stored.calibration_file.isEmpty());
    EXPECT_TRUE(stored.frames[0].isNull());
    // The camera was off before: it was switched on for the capture and is off again.
    EXPECT_GE(stops.count(), 1);
    EXPECT_FALSE(child<VideoOverlayWidget>("videoOverlay")->isVisible());

    // The run: the stored paths with the wizard's frames and Ys; delivered to the current request.
    panel->requestMachineRecognition(BossCorner, wizard.frames.at(0), wizard.frames.at(1));
    ASSERT_TRUE(waitUntil([&] { return wizard.results.size() + wizard.failures.size() == 1; }, 20000));
    EXPECT_EQ(wizard.results, QStringList{QStringLiteral("found one")});
    EXPECT_EQ(wizard.pointCount, 1);
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs.at(0).calibration_file, stored.calibration_file);
    EXPECT_DOUBLE_EQ(runs.at(0).capture_y_mm[1], -70.0);

    // A request the wizard left before its result came is dropped.
    panel->requestMachineRecognition(BossCorner, wizard.frames.at(0), wizard.frames.at(1));
    ++wizard.id;
    ASSERT_TRUE(waitUntil([&] { return runFinished(2); }, 20000));
    EXPECT_EQ(wizard.results.size(), 1);
    EXPECT_TRUE(wizard.failures.isEmpty());
}

TEST_F(RecognitionPreparationTest, TheWizardsSignalsDriveThePreparationAndTheRun)
{
    auto *asking = new SignallingWizard;
    panel->setRecognitionWizard(asking);
    emit asking->sigPrepareMachineRecognition(PocketCorner);
    ASSERT_EQ(asking->frames.size(), 2);
    EXPECT_EQ(panel->storedRecognitionRequest().probe_type, PocketCorner);
    emit asking->sigRequestMachineRecognition(PocketCorner, asking->frames.at(0), asking->frames.at(1));
    ASSERT_TRUE(waitUntil([&] { return asking->results.size() == 1; }, 20000));
    EXPECT_EQ(runs.value(0).probe_type, PocketCorner);

    // A wizard gone before its result came gets nothing, and nothing breaks.
    emit asking->sigRequestMachineRecognition(PocketCorner, asking->frames.at(0), asking->frames.at(1));
    delete asking;
    ASSERT_TRUE(waitUntil([&] { return runFinished(2); }, 20000));
    panel->requestMachineRecognition(PocketCorner, QImage(), QImage());
    EXPECT_TRUE(panel->findChildren<QFutureWatcherBase *>().isEmpty());
}

// The panel's own 3D-probe wizard is the one its recognition serves.
TEST_F(RecognitionPreparationTest, ThePanelsProbeWizardTakesTheFramesAndTheResult)
{
    Probe3DTaskManager *probe = panel->probeWizard();
    ASSERT_NE(probe, nullptr);
    emit probe->sigPrepareMachineRecognition(BossCorner);
    ASSERT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(probe->firstFrame().size(), QSize(1600, 1200));
    EXPECT_EQ(probe->secondFrame().size(), QSize(1600, 1200));
    EXPECT_DOUBLE_EQ(probe->firstY(), -100.0);
    EXPECT_DOUBLE_EQ(probe->secondY(), -70.0);
    emit probe->sigRequestMachineRecognition(BossCorner, probe->firstFrame(), probe->secondFrame());
    ASSERT_TRUE(waitUntil([&] { return probe->recognitionMessage() == QLatin1String("found one"); }, 20000));
    EXPECT_EQ(probe->recognitionPoints().size(), 1);
    EXPECT_EQ(probe->recognitionImage().size(), QSize(480, 360));
}

// On the camera models the wizard opens only once the camera runs at its capture size.
TEST_F(RecognitionPreparationTest, TheProbeWizardOpensAfterTheCameraSwitch)
{
    press("btnTxt_3DProbe");
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(moves(), QList<QByteArray>{"VStreamResolution 15"});
    EXPECT_TRUE(panel->isProbePageShown());
    EXPECT_EQ(panel->probeWizard()->currentStep(), 0);
    for (QWidget *w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible() && w->windowTitle() == QLatin1String("Setting machine video resolution"));

    press("btnTxt_3DProbeCancel");
    ASSERT_FALSE(panel->isProbePageShown());
    machine.setConsoleReplies("VStreamResolution 15", {"VSTREAM resolution failed: busy"});
    press("btnTxt_3DProbe");
    EXPECT_EQ(warnings, QStringList{QStringLiteral("Setting machine video resolution: VSTREAM resolution failed: busy")});
    EXPECT_FALSE(panel->isProbePageShown());

    // A machine that never confirms: given up after 10 s.
    warnings.clear();
    machine.setConsoleReplies("VStreamResolution 15", {"ok"});
    lookMs = 1000;
    press("btnTxt_3DProbe");
    EXPECT_EQ(warnings, QStringList{QStringLiteral("Setting machine video resolution: Machine video resolution was "
                                                   "not confirmed within 10 seconds.")});
    EXPECT_FALSE(panel->isProbePageShown());
}

// A second request while the machine is on its way to a capture position is refused.
TEST_F(RecognitionPreparationTest, APreparationAskedForDuringOneIsRefused)
{
    panel->setRecognitionWizard(&wizard);
    int nested = 0;
    lookHook = [&] {
        if (nested == 0 && moves().contains("G90 G21 G0 Z-3")) {
            ++nested;
            panel->prepareMachineRecognition(BossCorner);
        }
    };
    panel->prepareMachineRecognition(BossCorner);
    EXPECT_EQ(nested, 1);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(moves().count("VStreamResolution 15"), 1);
    EXPECT_EQ(wizard.frames.size(), 2);
}

// The page may drop the panel while the flow waits: the flow ends there and touches nothing.
TEST_F(RecognitionPreparationTest, APanelDeletedDuringAWaitEndsTheFlow)
{
    panel->setRecognitionWizard(&wizard);
    ControlWidgetDisplayPanel *flowPanel = panel.get();
    lookHook = [&] {
        if (panel && moves().contains("G90 G21 G0 Z-3")) {
            cameraLive = false;
            panel.reset();
        }
    };
    flowPanel->prepareMachineRecognition(BossCorner);
    EXPECT_EQ(panel, nullptr);
    EXPECT_TRUE(wizard.frames.isEmpty());
    EXPECT_TRUE(warnings.isEmpty());
}

// A machine that never sends the calibration files does not hold the window: Stop ends the
// wait, and nothing else is asked of the machine.
TEST_F(RecognitionPreparationTest, StopEndsTheWaitForTheCalibrationFiles)
{
    panel->setRecognitionWizard(&wizard);
    QSignalSpy stopped(panel.get(), &ControlWidgetDisplayPanel::sigStopProcess);
    machine.setSilent(true);
    int looks = 0;
    lookHook = [&] {
        auto *dialog = panel->findChild<MachineRecognitionPreparationDialog *>(
            QStringLiteral("machineRecognitionPreparationDialog"));
        if (dialog && ++looks == 3) {
            EXPECT_EQ(dialog->step(), QStringLiteral("Checking and downloading machine calibration files..."));
            dialog->stopButton()->click();
        }
    };
    panel->prepareMachineRecognition(BossCorner);
    machine.setSilent(false);
    EXPECT_EQ(looks, 3);
    EXPECT_EQ(stopped.count(), 1);
    EXPECT_EQ(warnings, QStringList{QStringLiteral(
                            "Machine recognition preparation: The recognition positioning operation was cancelled.")});
    EXPECT_TRUE(moves().isEmpty());
    EXPECT_TRUE(validated.isEmpty());
}

TEST_F(RecognitionPreparationTest, ARequestWithoutAPreparationFailsThroughTheWizard)
{
    panel->setRecognitionWizard(&wizard);
    panel->requestMachineRecognition(BossCorner, QImage(), QImage());
    ASSERT_TRUE(waitUntil([&] { return wizard.failures.size() == 1; }, 20000));
    EXPECT_EQ(wizard.failures.at(0), QStringLiteral("refused"));
    EXPECT_TRUE(wizard.results.isEmpty());
}

// Each failure shows one box, leaves the wizard without frames and the stored request at its
// defaults; once the camera was switched, it is always switched back.
TEST_F(RecognitionPreparationTest, FailuresShowOneBoxAndRestoreTheCamera)
{
    panel->setRecognitionWizard(&wizard);
    const QString title = QStringLiteral("Machine recognition preparation: ");
    const QList<QByteArray> none;
    const QList<QByteArray> onlyCamera = {"VStreamResolution 15", "VStreamResolution 13"};

    calibratedSize = QSize(1280, 720);
    panel->prepareMachineRecognition(BossCorner);
    EXPECT_EQ(warnings, QStringList{title + QStringLiteral("The machine calibration must use the 1600x1200 capture resolution.")});
    EXPECT_EQ(moves(), none);
    calibratedSize = QSize(1600, 1200);

    warnings.clear();
    calibrationError = QStringLiteral("Invalid calibration image size.");
    panel->prepareMachineRecognition(BossCorner);
    EXPECT_EQ(warnings, QStringList{title + calibrationError});
    calibrationError.clear();

    warnings.clear();
    machine.setConsoleReplies("VStreamResolution 15", {"VSTREAM resolution failed: busy"});
    machine.setConsoleReplies("VStreamResolution 13", {"VSTREAM resolution failed: busy"});
    panel->prepareMachineRecognition(BossCorner);
    EXPECT_EQ(warnings, QStringList{title
                                    + QStringLiteral("Failed to set recognition video resolution: VSTREAM resolution "
                                                     "failed: busy\nFailed to restore machine video resolution: "
                                                     "VSTREAM resolution failed: busy")});
    EXPECT_EQ(moves(), onlyCamera);
    // A machine that never confirms: the change gives up after 10 s, the restore is still sent.
    warnings.clear();
    machine.setConsoleReplies("VStreamResolution 15", {"ok"});
    machine.setConsoleReplies("VStreamResolution 13", {"VSTREAM resolution set 1280x720"});
    lookMs = 1000;
    panel->prepareMachineRecognition(BossCorner);
    lookMs = 100;
    EXPECT_EQ(warnings, QStringList{title + QStringLiteral("Failed to set recognition video resolution: Machine video "
                                                           "resolution was not confirmed within 10 seconds.")});
    EXPECT_EQ(consoleLines().last(), QByteArray("VStreamResolution 13"));
    machine.setConsoleReplies("VStreamResolution 15", {"VSTREAM resolution set 1600x1200"});

    // A link that offers no camera stream (not Wi-Fi): nothing is streamed from anywhere.
    warnings.clear();
    QSignalSpy starts(stream, &VideoStreamManager::operateStart);
    panel->onShowVideo(false);
    panel->prepareMachineRecognition(BossCorner);
    panel->onShowVideo(true);
    EXPECT_EQ(warnings, QStringList{title + QStringLiteral("The machine camera did not provide a video frame.")});
    EXPECT_EQ(starts.count(), 0);
    EXPECT_EQ(moves().count("VStreamResolution 15"), 2);

    // No camera picture at all: the frame wait gives up, and no move goes out.
    warnings.clear();
    cameraLive = false;
    panel->prepareMachineRecognition(BossCorner);
    EXPECT_EQ(warnings, QStringList{title + QStringLiteral("The machine camera did not provide a video frame.")});
    EXPECT_EQ(moves().count("G90 G21 G0 Z-3"), 0);
    cameraLive = true;

    // Y 0.02 mm off: the XY wait never ends and times out.
    warnings.clear();
    yError = 0.02;
    lookMs = 4000;
    panel->prepareMachineRecognition(BossCorner);
    lookMs = 100;
    EXPECT_EQ(warnings,
              QStringList{title + QStringLiteral("The machine did not reach the recognition position in time.")})
        << warnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(consoleLines().last(), QByteArray("VStreamResolution 13"));
    yError = 0;

    EXPECT_TRUE(wizard.frames.isEmpty());
    EXPECT_TRUE(panel->storedRecognitionRequest().calibration_file.isEmpty());
}

// The moves are the machine's: an alarm ends the flow at once, and the dialog's Stop stops the
// machine and the flow; the camera goes back either way.
TEST_F(RecognitionPreparationTest, AnAlarmOrTheDialogsStopEndsTheMoves)
{
    panel->setRecognitionWizard(&wizard);
    QSignalSpy stopped(panel.get(), &ControlWidgetDisplayPanel::sigStopProcess);
    lookHook = [this] {
        if (moves().contains("G90 G21 G0 Z-3"))
            state = "Alarm";
    };
    panel->prepareMachineRecognition(BossCorner);
    EXPECT_EQ(warnings, QStringList{QStringLiteral("Machine recognition preparation: Machine positioning was interrupted.")});
    EXPECT_EQ(consoleLines().last(), QByteArray("VStreamResolution 13"));
    EXPECT_FALSE(moves().contains("G90 G21 G0 X-25 Y-130"));

    state = "Idle";
    follow();
    ASSERT_TRUE(runUntil([] { return CNCStateManager::instance().machineStatus().state == CNCState::Idle; }));
    warnings.clear();
    const int before = moves().size();
    QString shownStep;
    lookHook = [&] {
        auto *dialog = panel->findChild<MachineRecognitionPreparationDialog *>(
            QStringLiteral("machineRecognitionPreparationDialog"));
        if (dialog && moves().size() > before + 1 && !dialog->stopRequested()) {
            shownStep = dialog->step();
            EXPECT_TRUE(dialog->isVisible());
            EXPECT_EQ(dialog->size(), QSize(360, 120));
            dialog->stopButton()->click();
        }
    };
    panel->prepareMachineRecognition(BossCorner);
    EXPECT_EQ(shownStep, QStringLiteral("Moving to the first recognition position..."));
    EXPECT_EQ(stopped.count(), 1);
    EXPECT_EQ(warnings,
              QStringList{QStringLiteral("Machine recognition preparation: The recognition positioning operation was cancelled.")});
    EXPECT_EQ(consoleLines().last(), QByteArray("VStreamResolution 13"));
    EXPECT_TRUE(wizard.frames.isEmpty());
}

TEST_F(RecognitionPreparationTest, WithoutTheMachineOrItsCalibrationFilesNothingMoves)
{
    machine.addFile(QStringLiteral("/sd/.VCal/VCalResult.json"), R"({"schema_version":1})");
    panel->prepareMachineRecognition(BossCorner);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings.at(0).startsWith(QStringLiteral("Machine recognition preparation: Invalid calibration result JSON.")))
        << warnings.at(0).toStdString();
    EXPECT_TRUE(validated.isEmpty());

    warnings.clear();
    controller->close(true);
    panel->prepareMachineRecognition(BossCorner);
    EXPECT_EQ(warnings, QStringList{QStringLiteral("Machine recognition preparation: The machine is not connected.")});
    EXPECT_TRUE(moves().isEmpty());
}

TEST(RecognitionPreparationDialog, EscapeAndTheCloseButtonDoNotEndIt)
{
    QWidget parent;
    parent.show();
    MachineRecognitionPreparationDialog dialog(QStringLiteral("Title"), QStringLiteral("Step"), &parent);
    dialog.show();
    QTest::keyClick(&dialog, Qt::Key_Escape);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(dialog.close());
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.windowModality(), Qt::WindowModal);
    EXPECT_FALSE(dialog.windowFlags() & Qt::WindowContextHelpButtonHint);
    dialog.done(QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
}

// The panel's own button: a camera machine over Wi-Fi at Idle runs the whole recognition and
// shows what it found.
TEST_F(RecognitionPreparationTest, ThePanelsButtonRecognisesAndShowsTheResult)
{
    QPushButton *button = child<QPushButton>("btnTxt_Recognition");
    ASSERT_TRUE(runUntil([&] { return button->isVisible() && button->isEnabled(); }));
    button->click();
    ASSERT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(waitUntil([&] { return panel->recognitionResultWindow() != nullptr; }, 20000));
    auto *points = panel->recognitionResultWindow()->findChild<QLabel *>(QStringLiteral("labelRecognitionPoints"));
    ASSERT_NE(points, nullptr);
    EXPECT_TRUE(points->text().startsWith(QStringLiteral("found one\nP1.")));
    EXPECT_TRUE(button->isEnabled());
    // A probe type the runner knows; it refuses any other before looking at the frames.
    ASSERT_FALSE(runs.isEmpty());
    EXPECT_EQ(runs.last().probe_type, BossCorner);

    // The record of the run goes only where the user says, and only when asked.
    EXPECT_TRUE(exported.isEmpty());
    auto *exportButton = panel->recognitionResultWindow()->findChild<QPushButton *>(
        QStringLiteral("btnTxtExportRecognitionDiagnostics"));
    ASSERT_NE(exportButton, nullptr);
    panel->setFolderChooser([](QWidget *, const QString &) { return QString(); });
    exportButton->click();
    EXPECT_TRUE(exported.isEmpty());
    panel->setFolderChooser([](QWidget *, const QString &) { return QStringLiteral("/chosen"); });
    exportButton->click();
    EXPECT_EQ(exported, QStringList{QStringLiteral("run /chosen algorithm_input.json")});
    EXPECT_EQ(warnings, QStringList{QStringLiteral("Export Recognition Diagnostics: The recognition diagnostics were "
                                                   "saved to /chosen/run.")});
    savePngEnAndZh(panel.get(), QStringLiteral("monitor_recognition_button"));

    // The step window and the result window as each language builds them.
    for (const char *language : {"en", "zh_CN"}) {
        QTranslator chinese;
        if (QByteArray(language) == "zh_CN") {
            ASSERT_TRUE(chinese.load(QStringLiteral(":/translations/FenrikStudio_zh_CN.qm")));
            QCoreApplication::installTranslator(&chinese);
        }
        bool shot = false;
        lookHook = [&] {
            auto *dialog = panel->findChild<MachineRecognitionPreparationDialog *>(
                QStringLiteral("machineRecognitionPreparationDialog"));
            if (!shot && dialog && moves().count("G90 G21 G0 Z-3") > 2) {
                shot = true;
                fenrik::test::savePng(dialog, QStringLiteral("monitor_recognition_step_%1.png").arg(QLatin1String(language)));
            }
        };
        delete panel->recognitionResultWindow();
        button->click();
        ASSERT_TRUE(waitUntil([&] { return panel->recognitionResultWindow() != nullptr; }, 20000));
        EXPECT_TRUE(shot);
        QCoreApplication::processEvents();
        fenrik::test::savePng(panel->recognitionResultWindow(),
                              QStringLiteral("monitor_recognition_result_%1.png").arg(QLatin1String(language)));
        QCoreApplication::removeTranslator(&chinese);
        lookHook = nullptr;
    }
}

// The preview comes plain: the result window draws the outlines and the numbered points over
// it, where their pixels lie on the picture.
TEST_F(RecognitionPreparationTest, TheResultWindowDrawsTheOutlinesAndPointsOverThePreview)
{
    resultPoints = {cornerPoint(120, 90, -60)};
    MachineRecognitionOutline outline;
    outline.points = {{40, 200}, {440, 200}, {440, 330}, {40, 330}};
    resultOutlines = {outline};
    QPushButton *button = child<QPushButton>("btnTxt_Recognition");
    ASSERT_TRUE(runUntil([&] { return button->isVisible() && button->isEnabled(); }));
    button->click();
    ASSERT_TRUE(waitUntil([&] { return panel->recognitionResultWindow() != nullptr; }, 20000));
    QCoreApplication::processEvents();
    auto *view = panel->recognitionResultWindow()->findChild<RecognitionImageView *>(
        QStringLiteral("recognitionImageView"));
    ASSERT_NE(view, nullptr);
    const QRect target = view->targetRect();
    ASSERT_FALSE(target.isEmpty());
    const QImage shown = view->grab().toImage();
    const auto onPicture = [&](double x, double y) {
        return QPoint(int(target.left() + x * target.width() / 480.0), int(target.top() + y * target.height() / 360.0));
    };
    const auto green = [](QRgb c) { return qGreen(c) > qRed(c) + 40 && qGreen(c) > qBlue(c); };
    const QRgb edge = shown.pixel(onPicture(240, 200));
    const QRgb plain = shown.pixel(onPicture(240, 265));
    EXPECT_TRUE(green(edge) || green(shown.pixel(onPicture(240, 200) + QPoint(0, 1)))) << std::hex << edge;
    EXPECT_FALSE(green(plain)) << std::hex << plain;
    EXPECT_EQ(QColor(shown.pixel(onPicture(100, 80) + QPoint(-6, 0))), QColor(QStringLiteral("#1677ff")));
}

// The probe goes up to the crossing height under the top of Z, across to the point, then down
// to it at the descent feed; the wizard hears that it is there.
TEST_F(RecognitionPreparationTest, TheProbeCrossesHighAndComesDownOverTheChosenPoint)
{
    controller->safetyManager()->setAxisLimits("Z", -100, 0);
    ASSERT_TRUE(mountProbe());
    auto *asking = new SignallingWizard;
    panel->setRecognitionWizard(asking);
    const MachineRecognitionPoint point = cornerPoint(120, 90, -60);
    QPointF xy;
    double z = 0;
    ASSERT_TRUE(point.machineTarget(&xy, &z, nullptr));
    const int before = moves().size();
    QStringList steps;
    lookHook = [&] {
        auto *dialog = panel->findChild<MachineRecognitionPreparationDialog *>(
            QStringLiteral("machineRecognitionPreparationDialog"));
        if (dialog && (steps.isEmpty() || steps.last() != dialog->step()))
            steps << dialog->step();
    };
    emit asking->sigMoveToMachineRecognitionPoint(point, SpecialTool::WiredProbe);
    lookHook = nullptr;
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(asking->moveOutcomes, QList<bool>{true});
    const QStringList expectedSteps = {QStringLiteral("Waiting for the 3D probe to be ready..."),
                                       QStringLiteral("Raising Z to the crossing height..."),
                                       QStringLiteral("Moving X/Y to the selected recognition position..."),
                                       QStringLiteral("Moving Z above the selected recognition surface...")};
    EXPECT_EQ(steps, expectedSteps);
    const QList<QByteArray> sent = moves().mid(before);
    ASSERT_EQ(sent.size(), 3) << sent.join(" | ").constData();
    // Work zero at machine (20, 30, 0).
    EXPECT_TRUE(sent.at(0).startsWith("G90 G21 G0 Z")) << sent.at(0).constData();
    EXPECT_NEAR(word(sent.at(0), 'Z'), -2.0, 1e-6);
    EXPECT_TRUE(std::isnan(word(sent.at(0), 'X')));
    EXPECT_TRUE(sent.at(1).startsWith("G90 G21 G0 X")) << sent.at(1).constData();
    EXPECT_NEAR(word(sent.at(1), 'X'), xy.x() - 20, 1e-6);
    EXPECT_NEAR(word(sent.at(1), 'Y'), xy.y() - 30, 1e-6);
    EXPECT_TRUE(std::isnan(word(sent.at(1), 'Z')));
    EXPECT_TRUE(sent.at(2).startsWith("G90 G21 G1 Z")) << sent.at(2).constData();
    EXPECT_NEAR(word(sent.at(2), 'Z'), z, 1e-6);
    EXPECT_NEAR(word(sent.at(2), 'F'), 600.0, 1e-6);
    delete asking;
}

// A point the probe cannot be brought to moves nothing: one box says why, and the wizard
// hears that the point was not reached.
TEST_F(RecognitionPreparationTest, APointOffTheTravelOrWithoutCoordinatesMovesNothing)
{
    controller->safetyManager()->setAxisLimits("Z", -100, 0);
    ASSERT_TRUE(mountProbe());
    panel->setRecognitionWizard(&wizard);
    MachineRecognitionPoint unverified = cornerPoint(120, 90, -60);
    unverified.machineValid = false;
    struct Case
    {
        const char *name;
        MachineRecognitionPoint point;
        QString text;
    };
    const QString outside = QStringLiteral("The selected recognition point lies outside the machine travel.");
    const Case cases[] = {
        {"X beyond the travel", cornerPoint(400, 90, -60), outside},
        {"Y beyond the travel", cornerPoint(120, -250, -60), outside},
        {"Z above the travel", cornerPoint(120, 90, -10), outside},
        {"no verified coordinates", unverified,
         QStringLiteral("The selected recognition point has no verified machine X, Y and Z coordinates.")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        warnings.clear();
        wizard.moveOutcomes.clear();
        const int before = moves().size();
        panel->moveToMachineRecognitionPoint(c.point, SpecialTool::WiredProbe);
        EXPECT_EQ(warnings, QStringList{QStringLiteral("Machine Recognition: ") + c.text});
        EXPECT_EQ(wizard.moveOutcomes, QList<bool>{false});
        EXPECT_EQ(moves().size(), before);
    }
}

// The waits end on the stop conditions: no probe in time, a new request of the wizard, an alarm
// on the way. Only the wizard that still waits is told.
TEST_F(RecognitionPreparationTest, ThePointMoveEndsOnTimeOutNewRequestAndAlarm)
{
    controller->safetyManager()->setAxisLimits("Z", -100, 0);
    panel->setRecognitionWizard(&wizard);
    const MachineRecognitionPoint point = cornerPoint(120, 90, -60);

    // No probe mounted: the wait for it times out and nothing moves.
    lookMs = 30000;
    int before = moves().size();
    panel->moveToMachineRecognitionPoint(point, SpecialTool::WiredProbe);
    EXPECT_EQ(warnings, QStringList{QStringLiteral("Machine Recognition: ") + monitor::timedOutText()});
    EXPECT_EQ(wizard.moveOutcomes, QList<bool>{false});
    EXPECT_EQ(moves().size(), before);

    // The wizard starts another request meanwhile: the flow ends and that wizard is not told.
    lookMs = 100;
    ASSERT_TRUE(mountProbe());
    warnings.clear();
    wizard.moveOutcomes.clear();
    lookHook = [this] { ++wizard.id; };
    panel->moveToMachineRecognitionPoint(point, SpecialTool::WiredProbe);
    lookHook = nullptr;
    EXPECT_EQ(warnings, QStringList{QStringLiteral("Machine Recognition: ") + monitor::cancelledText()});
    EXPECT_TRUE(wizard.moveOutcomes.isEmpty());

    // An alarm after the rise: no move across.
    warnings.clear();
    before = moves().size();
    lookHook = [&] {
        if (moves().size() > before)
            state = "Alarm";
    };
    panel->moveToMachineRecognitionPoint(point, SpecialTool::WiredProbe);
    lookHook = nullptr;
    EXPECT_EQ(warnings, QStringList{QStringLiteral("Machine Recognition: ") + monitor::interruptedText()});
    EXPECT_EQ(wizard.moveOutcomes, QList<bool>{false});
    ASSERT_EQ(moves().size(), before + 1);
    EXPECT_TRUE(moves().last().startsWith("G90 G21 G0 Z"));
}

// The whole road from the probe wizard's own control: the position step of a camera machine
// offers the recognition; its result dialog's confirmed point brings the probe over the point
// and the wizard on to its preparation step.
TEST_F(RecognitionPreparationTest, TheWizardsRecognitionControlLeadsToTheChosenPoint)
{
    controller->safetyManager()->setAxisLimits("Z", -100, 0);
    // This camera model takes the touch probe, tool 0.
    ASSERT_TRUE(mountProbe(SpecialTool::Probe));
    resultPoints = {cornerPoint(120, 90, -60)};
    press("btnTxt_3DProbe");
    ASSERT_TRUE(panel->isProbePageShown()) << warnings.join(QLatin1Char('\n')).toStdString();
    Probe3DTaskManager *probe = panel->probeWizard();
    probe->setConfirmRunner([](ConfirmWidget &dialog) {
        dialog.confirmButton->click();
        return dialog.result();
    });
    QPushButton *recognize = probe->findChild<QPushButton *>(QStringLiteral("btnTxtRecognizeWorkpiece"));
    ASSERT_NE(recognize, nullptr);
    probe->sltWgt0Clicked(0);
    EXPECT_FALSE(recognize->isVisible()) << "offered on the position step only";
    probe->sltWgt1Clicked(3);
    ASSERT_EQ(probe->currentStep(), 2);
    ASSERT_TRUE(recognize->isVisible());
    savePngEnAndZh(probe, QStringLiteral("monitor_recognition_wizard_position"));

    int shownPoints = -1;
    probe->setRecognitionDialogRunner([&](MachineRecognitionDialog &dialog) {
        dialog.show();
        EXPECT_TRUE(waitUntil([&] { return probe->recognitionPoints().size() == 1; }, 20000));
        shownPoints = dialog.pointGroup() ? int(dialog.pointGroup()->buttons().size()) : 0;
        dialog.selectPoint(0);
        fenrik::test::savePng(&dialog, QStringLiteral("monitor_recognition_points_en.png"));
        EXPECT_TRUE(dialog.confirmButton()->isEnabled());
        return int(QDialog::Accepted);
    });
    const int before = moves().size();
    recognize->click();
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(shownPoints, 1);
    EXPECT_EQ(probe->recognitionProbeType(), BossCorner);
    // The two capture stops, then the rise, the move across and the descent to the point.
    const QList<QByteArray> sent = moves().mid(before);
    ASSERT_GE(sent.size(), 3);
    EXPECT_TRUE(sent.at(sent.size() - 3).startsWith("G90 G21 G0 Z"));
    EXPECT_NEAR(word(sent.at(sent.size() - 2), 'X'), 120 + 5 - 20, 1e-6);
    EXPECT_TRUE(sent.last().startsWith("G90 G21 G1 Z"));
    EXPECT_EQ(probe->currentStep(), 3);
    MachineRecognitionPoint chosen;
    EXPECT_TRUE(probe->chosenRecognitionPoint(&chosen));
    EXPECT_TRUE(probe->isRecognitionDriven());
    EXPECT_FALSE(probe->isMovingToPoint());
    fenrik::test::savePng(probe, QStringLiteral("monitor_recognition_wizard_after.png"));

    // Back from there starts the choice again at the probe type.
    probe->sltBtnBack();
    EXPECT_EQ(probe->currentStep(), 1);
    EXPECT_FALSE(probe->isRecognitionDriven());
}

// The eight tiles open their drawers when the state allows it, and what the drawers send reaches
// the panel's machine requests, checked against the state when it arrives.
TEST_F(MonitorPanelTest, TilesOpenDrawersWhoseValuesReachTheMachineRequests)
{
    using P = ControlWidgetDisplayPanel;
    panel->show();
    const auto open = [&](P::DrawerTile tile) -> DrawerDialogBase * {
        // A press beside an open drawer only folds it; the next one opens.
        for (int t = 0; t < P::TileCount; ++t) {
            DrawerDialogBase *shown = panel->drawer(P::DrawerTile(t));
            if (shown && shown->isVisible()) {
                fenrik::test::click(panel->drawerTile(tile));
                if (!fenrik::test::waitUntil([&] { return !shown->isVisible(); }))
                    return nullptr;
            }
        }
        fenrik::test::click(panel->drawerTile(tile));
        DrawerDialogBase *d = panel->drawer(tile);
        if (d && !fenrik::test::waitUntil([&] { return d->isVisible() && !d->isAnimating(); }))
            return nullptr;
        return d;
    };
    const auto childOf = [](QWidget *d, const char *name) {
        QWidget *w = d ? d->findChild<QWidget *>(QString::fromLatin1(name)) : nullptr;
        EXPECT_NE(w, nullptr) << name;
        return w;
    };

    QSignalSpy points(panel.get(), &P::sigSetCoordinateOriginPt);
    auto *x = qobject_cast<SetPointWdg *>(open(P::TileX));
    ASSERT_NE(x, nullptr);
    EXPECT_TRUE(panel->drawerTile(P::TileX)->property("selected").toBool());
    qobject_cast<QPushButton *>(childOf(x, "btnBrdrZero"))->click();
    ASSERT_EQ(points.count(), 1);
    EXPECT_EQ(points.at(0).at(0).toDouble(), 0.0);
    EXPECT_TRUE(std::isnan(points.at(0).at(1).toDouble()));
    savePngEnAndZh(x, QStringLiteral("drawer_axis_x"));

    // Opening another tile closes the first drawer; the same drawer comes back later.
    auto *feedDrawer = qobject_cast<SetControlPatametWdg *>(open(P::TileFeed));
    ASSERT_NE(feedDrawer, nullptr);
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return !x->isVisible(); }));
    auto *feedSlider = qobject_cast<QSlider *>(childOf(feedDrawer, "horizontalSlider_ScaleRate"));
    ASSERT_TRUE(runUntil([&] { return feedSlider->value() == 100; }));
    QSignalSpy feeds(panel.get(), &P::sigSetSpeedVal);
    qobject_cast<QPushButton *>(childOf(feedDrawer, "pushButton_Add"))->click();
    ASSERT_EQ(feeds.count(), 1);
    EXPECT_EQ(feeds.at(0).at(0).toInt(), 110);
    savePngEnAndZh(feedDrawer, QStringLiteral("drawer_feed"));

    auto *laser = qobject_cast<SetControlPatemetLaserWdg *>(open(P::TileLaser));
    ASSERT_NE(laser, nullptr);
    QSignalSpy laserMode(panel.get(), &P::sigSetEnbleLaserVal);
    auto *enable = qobject_cast<QCheckBox *>(childOf(laser, "chkSwitch_Enble_Laser"));
    enable->click();
    if (!enable->isChecked()) {
        ASSERT_EQ(laserMode.count(), 1);
    } else {
        enable->click();
        ASSERT_EQ(laserMode.count(), 2);
    }
    // Off goes out as the off code the hardware module turns into the laser-mode off command.
    EXPECT_FALSE(laserMode.last().at(0).toBool());
    EXPECT_EQ(laserMode.last().at(1).toInt(), 2);
    savePngEnAndZh(laser, QStringLiteral("drawer_laser"));

    auto *spindle = qobject_cast<SetControlPatemetPrincipalAxisWdg *>(open(P::TileSpindle));
    ASSERT_NE(spindle, nullptr);
    savePngEnAndZh(spindle, QStringLiteral("drawer_spindle"));

    auto *tlo = qobject_cast<SetControlPatemetPrincipalAxisTLOWdg *>(open(P::TileToolLength));
    ASSERT_NE(tlo, nullptr);
    qobject_cast<QPushButton *>(childOf(tlo, "pushButton_Change"))->click();
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return !tlo->isAnimating(); }));
    savePngEnAndZh(tlo, QStringLiteral("drawer_tool"));
    QSignalSpy calibrate(panel.get(), &P::sigSetCalibrate);
    qobject_cast<QPushButton *>(childOf(tlo, "pushButton_Calibrate"))->click();
    EXPECT_EQ(calibrate.count(), 1);

    auto *z = qobject_cast<SetPointWdg *>(open(P::TileZ));
    ASSERT_NE(z, nullptr);
    savePngEnAndZh(z, QStringLiteral("drawer_axis_z"));
    QSignalSpy cleared(panel.get(), &P::sigZClear);
    qobject_cast<QPushButton *>(childOf(z, "btnBrdrClear"))->click();
    EXPECT_EQ(cleared.count(), 1);
    auto *a = qobject_cast<SetPointWdg *>(open(P::TileA));
    ASSERT_NE(a, nullptr);
    savePngEnAndZh(a, QStringLiteral("drawer_axis_a"));
    QSignalSpy moves(panel.get(), &P::sigFastMove);
    panel->sltGetControlFastMove(std::numeric_limits<double>::quiet_NaN());
    panel->sltGetControlFastMove(std::numeric_limits<double>::infinity());
    EXPECT_EQ(moves.count(), 0);
    qobject_cast<QPushButton *>(childOf(a, "btnBrdrFastMove"))->click();
    ASSERT_EQ(moves.count(), 1);
    EXPECT_EQ(panel->drawer(P::TileA), a);

    // During a job: the axis tiles open nothing, the feed tile still does, and requests from a
    // drawer left open are refused when they arrive.
    ASSERT_TRUE(panel->loadGCode(writeProgram(squareProgram())));
    ASSERT_TRUE(feedState("Run", 60, 40, -1, "|P:8,0,0"));
    z->sltUpdateZMaxDelta(0);
    qobject_cast<QPushButton *>(childOf(z, "btnBrdrClear"))->click();
    qobject_cast<QPushButton *>(childOf(a, "btnBrdrFastMove"))->click();
    qobject_cast<QPushButton *>(childOf(x, "btnBrdrZero"))->click();
    EXPECT_EQ(cleared.count(), 1);
    EXPECT_EQ(moves.count(), 1);
    EXPECT_EQ(points.count(), 1);
    fenrik::test::click(panel->drawerTile(P::TileY));
    EXPECT_EQ(panel->drawer(P::TileY), nullptr);
    EXPECT_FALSE(panel->drawerTile(P::TileY)->property("selected").toBool());
    EXPECT_NE(open(P::TileFeed), nullptr);
}

// Folding the control area hides the readouts, jog pad and commands and shows the unfold picture;
// run and stop stay in reach. A second click brings back the start.
TEST_F(MonitorPanelTest, ControlAreaFoldsAndUnfoldsWithItsPicture)
{
    panel->show();
    auto *fold = panel->findChild<QPushButton *>(QStringLiteral("btnCollapseExpand"));
    auto *controls = panel->findChild<QWidget *>(QStringLiteral("groupBox_control"));
    auto *commands = panel->findChild<QWidget *>(QStringLiteral("widget_btnGroup"));
    auto *stop = panel->findChild<QPushButton *>(QStringLiteral("btnImgProgressStop"));
    ASSERT_NE(fold, nullptr);
    ASSERT_NE(controls, nullptr);
    ASSERT_NE(commands, nullptr);
    ASSERT_NE(stop, nullptr);
    EXPECT_TRUE(panel->jogControl()->isVisibleTo(controls));
    const auto picture = [&] {
        const QRegularExpressionMatch m =
            QRegularExpression(QStringLiteral("url\\((:[^)]+)\\)")).match(fold->styleSheet());
        return m.hasMatch() ? m.captured(1) : QString();
    };
    const QString unfolded = picture();
    EXPECT_TRUE(unfolded.endsWith(QLatin1String("Control_Expand.svg")));
    EXPECT_TRUE(QFile::exists(unfolded));
    const QString tipUnfolded = fold->toolTip();
    auto *view = panel->findChild<QTabWidget *>(QStringLiteral("tabWidget_view"));
    ASSERT_NE(view, nullptr);
    QCoreApplication::processEvents();
    const int viewWidth = view->width();

    fold->click();
    QCoreApplication::processEvents();
    EXPECT_GT(view->width(), viewWidth + 100) << "the view takes the folded column's room";
    EXPECT_FALSE(controls->isVisible());
    EXPECT_FALSE(commands->isVisible());
    EXPECT_FALSE(panel->jogControl()->isVisible());
    EXPECT_TRUE(stop->isVisible());
    EXPECT_TRUE(picture().endsWith(QLatin1String("Control_Collapse.svg")));
    EXPECT_TRUE(QFile::exists(picture()));
    EXPECT_NE(fold->toolTip(), tipUnfolded);
    savePngEnAndZh(panel.get(), QStringLiteral("monitor_panel_folded"));

    fold->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(view->width(), viewWidth);
    EXPECT_TRUE(controls->isVisible());
    EXPECT_TRUE(commands->isVisible());
    EXPECT_EQ(picture(), unfolded);
    EXPECT_EQ(fold->toolTip(), tipUnfolded);
}

// With a drawer open, a press on another tile or on the view only folds the drawer; the next
// press on a tile opens that tile's drawer, and a press on the view leaves no tile chosen.
TEST_F(MonitorPanelTest, PressBesideAnOpenDrawerOnlyFoldsIt)
{
    using P = ControlWidgetDisplayPanel;
    panel->show();
    const auto shownSettled = [](DrawerDialogBase *d) {
        return d && fenrik::test::waitUntil([&] { return d->isVisible() && !d->isAnimating(); });
    };
    fenrik::test::click(panel->drawerTile(P::TileFeed));
    DrawerDialogBase *feedDrawer = panel->drawer(P::TileFeed);
    ASSERT_TRUE(shownSettled(feedDrawer));

    // The X tile lies above the feed drawer, so the press misses the drawer.
    fenrik::test::click(panel->drawerTile(P::TileX));
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return !feedDrawer->isVisible(); }));
    EXPECT_EQ(panel->drawer(P::TileX), nullptr) << "the first press only folds";
    fenrik::test::click(panel->drawerTile(P::TileX));
    DrawerDialogBase *xDrawer = panel->drawer(P::TileX);
    ASSERT_TRUE(shownSettled(xDrawer));
    EXPECT_TRUE(panel->drawerTile(P::TileX)->property("selected").toBool());

    auto *view = panel->findChild<QTabWidget *>(QStringLiteral("tabWidget_view"));
    ASSERT_NE(view, nullptr);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(view->mapToGlobal(QPoint(2, 2))),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(QCoreApplication::sendEvent(view, &press)) << "consumed by the panel";
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return !xDrawer->isVisible(); }));
    for (int t = 0; t < P::TileCount; ++t)
        EXPECT_FALSE(panel->drawerTile(P::DrawerTile(t))->property("selected").toBool()) << t;

    // Without a drawer the view's press clears a chosen tile.
    panel->drawerTile(P::TileZ)->setProperty("selected", true);
    QMouseEvent again(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(view->mapToGlobal(QPoint(2, 2))),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    EXPECT_TRUE(QCoreApplication::sendEvent(view, &again));
    EXPECT_FALSE(panel->drawerTile(P::TileZ)->property("selected").toBool());
}

// While the job page is shown it sets X and Y itself: their tiles open nothing; Z still does.
TEST_F(MonitorPanelTest, JobPageLeavesTheXAndYTilesAlone)
{
    using P = ControlWidgetDisplayPanel;
    panel->show();
    ASSERT_TRUE(panel->loadGCode(writeProgram(squareProgram())));
    EXPECT_TRUE(child<QPushButton>("btnTxt_WorkOrigin")->isEnabled());
    panel->showJobPage();
    ASSERT_TRUE(panel->isJobPageShown());
    EXPECT_FALSE(child<QPushButton>("btnTxt_WorkOrigin")->isEnabled());
    EXPECT_FALSE(panel->drawerTile(P::TileX)->isEnabled());
    EXPECT_FALSE(panel->drawerTile(P::TileY)->isEnabled());
    EXPECT_TRUE(panel->drawerTile(P::TileZ)->isEnabled());
    for (P::DrawerTile tile : {P::TileX, P::TileY}) {
        fenrik::test::click(panel->drawerTile(tile));
        EXPECT_EQ(panel->drawer(tile), nullptr) << tile;
        EXPECT_FALSE(panel->drawerTile(tile)->property("selected").toBool()) << tile;
    }
    fenrik::test::click(panel->drawerTile(P::TileZ));
    DrawerDialogBase *z = panel->drawer(P::TileZ);
    ASSERT_NE(z, nullptr);
    EXPECT_TRUE(fenrik::test::waitUntil([&] { return z->isVisible(); }));

    panel->closeJobPage();
    EXPECT_TRUE(child<QPushButton>("btnTxt_WorkOrigin")->isEnabled());
    EXPECT_TRUE(panel->drawerTile(P::TileX)->isEnabled());
    EXPECT_TRUE(panel->drawerTile(P::TileY)->isEnabled());
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return !z->isVisible() || !z->isAnimating(); }));
    if (z->isVisible()) {
        fenrik::test::click(panel->drawerTile(P::TileX));
        ASSERT_TRUE(fenrik::test::waitUntil([&] { return !z->isVisible(); }));
    }
    fenrik::test::click(panel->drawerTile(P::TileX));
    EXPECT_NE(panel->drawer(P::TileX), nullptr);
}

// Each readout tile is one container with its picture above the work (or set) value and the
// machine's value; a press anywhere on it, its texts included, is the tile's; the style sheet
// frames the chosen tile and drops the frame when its drawer folds.
TEST_F(MonitorPanelTest, ReadoutTilesHoldPictureAndValuesAndFrameTheChosenOne)
{
    using P = ControlWidgetDisplayPanel;
    struct Tile
    {
        P::DrawerTile tile;
        const char *name;
        const char *icon;
        const char *upper;
        const char *lower;
        int row;
        int column;
    };
    const Tile tiles[] = {
        {P::TileX, "widget_WorkPointX", "label_Img_WorkPointX", "label_WorkPosX", "label_MachinePosX", 0, 0},
        {P::TileY, "widget_WorkPointY", "label_Img_WorkPointY", "label_WorkPosY", "label_MachinePosY", 0, 1},
        {P::TileZ, "widget_WorkPointZ", "label_Img_WorkPointZ", "label_WorkPosZ", "label_MachinePosZ", 0, 2},
        {P::TileA, "widget_WorkPointA", "label_Img_WorkPointA", "label_WorkPosA", "label_MachinePosA", 0, 3},
        {P::TileFeed, "widget_Feedrate", "label_Img_Feedrate", "label_Feedrate", "label_MachineFeedrate", 1, 0},
        {P::TileSpindle, "widget_PrincipalAxis", "label_Img_PrincipalAxis", "label_PrincipalAxis",
         "label_MachinePrincipalAxis", 1, 1},
        {P::TileLaser, "widget_Laser", "label_Img_Laser", "label_WorkLaser", "label_MachineLaser", 1, 2},
        {P::TileToolLength, "widget_PrincipalAxisTLO", "label_Img_PrincipalAxisTLO", "label_Tool",
         "label_MachinePrincipalAxisTLO", 1, 3},
    };
    const ProgramSheet sheet;
    showStyled();
    const QColor pictureGround(0xF4, 0xF6, 0xFA);
    QWidget *first = panel->drawerTile(P::TileX);
    for (const Tile &t : tiles) {
        SCOPED_TRACE(t.name);
        QWidget *tile = panel->drawerTile(t.tile);
        ASSERT_EQ(tile->objectName(), QLatin1String(t.name));
        auto *icon = tile->findChild<QLabel *>(QLatin1String(t.icon));
        auto *upper = tile->findChild<QLabel *>(QLatin1String(t.upper));
        auto *lower = tile->findChild<QLabel *>(QLatin1String(t.lower));
        ASSERT_TRUE(icon && upper && lower);
        EXPECT_LE(tile->height(), 42);
        EXPECT_EQ(icon->size(), QSize(32, 32));
        EXPECT_LT(upper->geometry().bottom(), lower->geometry().top() + 1) << "work value above";
        EXPECT_LT(icon->geometry().right(), upper->geometry().left());
        // The picture comes from the style sheet: without its image the label paints nothing.
        EXPECT_GT(pixelsNear(icon, pictureGround), 200);
        // Rows and columns as the card lays them out.
        const QPoint at = tile->mapTo(panel.get(), QPoint(0, 0)) - first->mapTo(panel.get(), QPoint(0, 0));
        EXPECT_EQ(at.y() > first->height() / 2, t.row == 1);
        EXPECT_EQ(qRound(double(at.x()) / tile->width()), t.column);
    }
    // Every value fits its tile in full.
    CNCStatus status;
    status.state = CNCState::Idle;
    status.machinePos = {-1234.567, -888.125, -99.5, -359.999};
    status.workPos = {-1234.567, -888.125, -99.5, -359.999};
    status.tool.toolNumber = 9999;
    status.tool.toolLengthOffset = -12.3456;
    panel->updateStatusDisplay(status);
    for (const Tile &t : tiles)
        for (const char *name : {t.upper, t.lower}) {
            auto *label = panel->drawerTile(t.tile)->findChild<QLabel *>(QLatin1String(name));
            EXPECT_LE(label->sizeHint().width(), label->width()) << name << " " << label->text().toStdString();
        }

    // The tool tile names the special tools and gives any other by its number.
    const std::pair<int, const char *> toolTexts[] = {
        {-1, "Empty"}, {0, "Probe"}, {8888, "Laser"}, {9999, "3D Probe"}, {3, "3"}, {12, "12"}};
    for (const auto &[number, text] : toolTexts) {
        status.tool.toolNumber = number;
        panel->updateStatusDisplay(status);
        EXPECT_EQ(child<QLabel>("label_Tool")->text(), QLatin1String(text)) << number;
    }

    // A press on the value text, routed by the window as the pointer's would be, opens the
    // tile's drawer.
    QWidget *z = panel->drawerTile(P::TileZ);
    const auto framed = [](QWidget *tile) {
        return tile->grab().toImage().pixelColor(tile->width() / 2, 0) == QColor(0xEA, 0xEB, 0xEE);
    };
    EXPECT_FALSE(framed(z));
    QLabel *value = z->findChild<QLabel *>(QStringLiteral("label_WorkPosZ"));
    QTest::mouseClick(panel->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      value->mapTo(panel.get(), value->rect().center()));
    DrawerDialogBase *drawer = panel->drawer(P::TileZ);
    ASSERT_NE(drawer, nullptr);
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return drawer->isVisible() && !drawer->isAnimating(); }));
    EXPECT_TRUE(z->property("selected").toBool());
    EXPECT_TRUE(framed(z));
    EXPECT_FALSE(framed(panel->drawerTile(P::TileX)));
    drawer->closeDrawer();
    ASSERT_TRUE(fenrik::test::waitUntil([&] { return !drawer->isVisible(); }));
    EXPECT_FALSE(z->property("selected").toBool());
    // The pointer is still over the tile, which frames it; away from it the frame goes.
    QTest::mouseMove(panel->windowHandle(), QPoint(panel->width() - 2, panel->height() - 2));
    QCoreApplication::processEvents();
    EXPECT_FALSE(z->underMouse());
    EXPECT_FALSE(framed(z));
    QTest::mouseMove(panel->windowHandle(), value->mapTo(panel.get(), value->rect().center()));
    QCoreApplication::processEvents();
    EXPECT_TRUE(z->underMouse());
    EXPECT_TRUE(framed(z));
    QTest::mouseMove(panel->windowHandle(), QPoint(panel->width() - 2, panel->height() - 2));
    QCoreApplication::processEvents();
    savePngEnAndZh(panel->findChild<QWidget *>(QStringLiteral("widget_ControPoint")),
                   QStringLiteral("monitor_readout_tiles"));
}

// An open drawer folds as soon as the machine leaves the states its tile allows, before any of
// its buttons can send a command the new state forbids.
TEST_F(MonitorPanelTest, OpenDrawerFoldsWhenTheStateLeavesWhatItAllows)
{
    using P = ControlWidgetDisplayPanel;
    struct Case
    {
        P::DrawerTile tile;
        const char *state;
        bool staysOpen;
    };
    const Case cases[] = {
        {P::TileX, "Run", false},   {P::TileZ, "Hold", false},   {P::TileA, "Alarm", false},
        {P::TileToolLength, "Run", false}, {P::TileFeed, "Run", true}, {P::TileSpindle, "Run", true},
        {P::TileLaser, "Alarm", false},  {P::TileFeed, "Pause", false},
    };
    panel->show();
    for (const Case &c : cases) {
        ASSERT_TRUE(feedState("Idle", 60, 40, -2));
        for (int t = 0; t < P::TileCount; ++t) {
            DrawerDialogBase *shown = panel->drawer(P::DrawerTile(t));
            if (shown && shown->isVisible()) {
                shown->closeDrawer();
                ASSERT_TRUE(fenrik::test::waitUntil([&] { return !shown->isVisible(); }));
            }
        }
        fenrik::test::click(panel->drawerTile(c.tile));
        DrawerDialogBase *d = panel->drawer(c.tile);
        ASSERT_NE(d, nullptr) << c.tile;
        ASSERT_TRUE(fenrik::test::waitUntil([&] { return d->isVisible() && !d->isAnimating(); })) << c.tile;
        ASSERT_TRUE(feedState(c.state, 60, 40, -2)) << c.state;
        if (c.staysOpen) {
            EXPECT_TRUE(d->isVisible() && !d->isAnimating()) << c.tile << " " << c.state;
        } else {
            EXPECT_TRUE(fenrik::test::waitUntil([&] { return !d->isVisible(); })) << c.tile << " " << c.state;
        }
    }
}

// Under the program's style sheet the replay and filter buttons are pictures: dark when enabled,
// grey when disabled. The play button's picture follows its object name once re-polished, and
// the camera toggle is grey when disabled whether it is on or off.
TEST_F(MonitorPanelTest, StyleDrawsThePictureButtonsByStateAndName)
{
    const ProgramSheet sheet;
    showStyled();
    const QColor &dark = kPictureDark;
    const QColor &grey = kPictureGrey;
    for (const char *name : {"btnPlayToStart", "btnPlayToEnd", "btnPlaySpeedDown", "btnPlaySpeedUp",
                             "btnPlayStart", "pushButton_KnifeWorkSetting", "pushButton_ToolPathSetting"}) {
        SCOPED_TRACE(name);
        auto *button = child<QPushButton>(name);
        EXPECT_TRUE(button->text().isEmpty());
        EXPECT_FALSE(button->toolTip().isEmpty());
        button->setEnabled(true);
        EXPECT_GT(pixelsNear(button, dark), 10);
        EXPECT_EQ(pixelsNear(button, grey), 0);
        button->setEnabled(false);
        EXPECT_GT(pixelsNear(button, grey), 10);
        EXPECT_EQ(pixelsNear(button, dark), 0);
        button->setEnabled(true);
    }

    auto *play = child<QPushButton>("btnPlayStart");
    const QImage start = play->grab().toImage();
    const auto rename = [&](const char *name) { repolishAs(play, name); };
    rename("btnPlayPause");
    EXPECT_NE(play->grab().toImage(), start);
    rename("btnPlayStart");
    EXPECT_EQ(play->grab().toImage(), start);

    // The pause button's picture follows its name too, beside its word.
    auto *pause = child<QPushButton>(ControlWidgetDisplayPanel::kPauseButtonName);
    ASSERT_FALSE(pause->icon().isNull());
    EXPECT_FALSE(pause->text().isEmpty());
    const QImage pausePicture = pause->icon().pixmap(24).toImage();
    repolishAs(pause, ControlWidgetDisplayPanel::kResumeButtonName);
    EXPECT_NE(pause->icon().pixmap(24).toImage(), pausePicture);
    repolishAs(pause, ControlWidgetDisplayPanel::kPauseButtonName);
    EXPECT_EQ(pause->icon().pixmap(24).toImage(), pausePicture);
    EXPECT_FALSE(child<QPushButton>("btnImgProgressEnd")->icon().isNull());

    auto *camera = child<QCheckBox>("radioButton_OpenCamera");
    camera->setEnabled(true);
    camera->setChecked(false);
    const QImage off = camera->grab().toImage();
    camera->setChecked(true);
    EXPECT_NE(camera->grab().toImage(), off);
    camera->setEnabled(false);
    const QImage disabledOn = camera->grab().toImage();
    camera->setChecked(false);
    EXPECT_EQ(camera->grab().toImage(), disabledOn);
}

// The job's picture buttons under the program's style sheet: pause, resume and end turn blue under
// the pointer, show their plain picture while pressed and grey when disabled; stop shows its red
// picture beside its word on the panel's plain background rather than a red slab.
TEST_F(MonitorPanelTest, StyleGivesTheJobButtonsTheirHoverPressedAndDisabledPictures)
{
    const ProgramSheet sheet;
    showStyled();
    const QColor &dark = kPictureDark;
    const QColor &blue = kPictureBlue;
    const QColor &grey = kPictureGrey;
    auto *pause = child<QPushButton>(ControlWidgetDisplayPanel::kPauseButtonName);
    auto *end = child<QPushButton>("btnImgProgressEnd");
    struct Case {
        QPushButton *button;
        const char *name;
    };
    for (const Case &c : {Case{pause, ControlWidgetDisplayPanel::kPauseButtonName},
                          Case{pause, ControlWidgetDisplayPanel::kResumeButtonName}, Case{end, "btnImgProgressEnd"}}) {
        SCOPED_TRACE(c.name);
        repolishAs(c.button, c.name);
        c.button->setEnabled(true);
        const QImage plain = paintedAs(c.button, {});
        const QImage hovered = paintedAs(c.button, QStyle::State_MouseOver);
        const QImage pressed = paintedAs(c.button, QStyle::State_MouseOver | QStyle::State_Sunken);
        EXPECT_EQ(pixelsNear(plain, blue), 0);
        EXPECT_GT(pixelsNear(hovered, blue), 10);
        EXPECT_EQ(pixelsNear(pressed, blue), 0);
        EXPECT_GT(pixelsNear(pressed, dark), 10);
        c.button->setEnabled(false);
        const QImage disabled = paintedAs(c.button, {});
        EXPECT_GT(pixelsNear(disabled, grey), 10);
        EXPECT_EQ(pixelsNear(disabled, blue), 0);
    }
    repolishAs(pause, ControlWidgetDisplayPanel::kPauseButtonName);

    auto *stop = child<QPushButton>("btnImgProgressStop");
    stop->setEnabled(true);
    ASSERT_FALSE(stop->icon().isNull());
    EXPECT_FALSE(stop->text().isEmpty());
    // The open button shows its folder picture beside its word.
    auto *open = child<QPushButton>("btnOpenGCode");
    ASSERT_FALSE(open->icon().isNull());
    EXPECT_FALSE(open->text().isEmpty());
    EXPECT_GT(pixelsNear(open->icon().pixmap(24).toImage(), dark), 10);

    const QColor red(0xD9, 0x30, 0x25);
    const QImage stopImage = stop->grab().toImage();
    EXPECT_GT(pixelsNear(stopImage, red), 10);
    EXPECT_LT(pixelsNear(stopImage, red), stopImage.width() * stopImage.height() / 4);
    EXPECT_GT(pixelsNear(stopImage, dark), 3);
}

// A program's own picture shows over the view; one without, with an undecodable one or with one
// of an outsized image shows none, and a failed load keeps the picture of the program in place.
TEST_F(MonitorPanelTest, ProgramPictureShowsOverTheView)
{
    panel->show();
    const auto png = [](int width, int height) {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(Qt::red);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "PNG");
        return bytes;
    };
    const auto programWith = [&](const std::string &block, const char *name) {
        return writeProgram(squareProgram() + QByteArray::fromStdString(block), name);
    };
    const auto picture = [&]() -> QLabel * { return panel->findChild<QLabel *>(QStringLiteral("thumbnailLabel")); };

    ASSERT_TRUE(panel->loadGCode(programWith(gcode::thumbnailBlock(png(80, 60)), "pictured.nc")));
    ASSERT_NE(picture(), nullptr);
    EXPECT_TRUE(picture()->isVisible());
    ASSERT_FALSE(picture()->pixmap(Qt::ReturnByValue).isNull());
    // Scaled into the label, keeping its shape.
    EXPECT_EQ(picture()->pixmap(Qt::ReturnByValue).size(), QSize(199, 149));
    savePngEnAndZh(panel.get(), QStringLiteral("monitor_program_picture"));

    // A failed load leaves the loaded program's picture.
    EXPECT_FALSE(panel->loadGCode(writeProgram(QByteArray("\x01\x02\x03\x00\xff", 5), "binary.nc")));
    EXPECT_TRUE(picture()->isVisible());

    const struct
    {
        std::string block;
        const char *name;
    } none[] = {{std::string(), "plain.nc"},
                {";(thumbnail_image_begin)\n;@@@@notbase64@@@@\n;(thumbnail_image_end)\n", "garbled.nc"},
                {gcode::thumbnailBlock(png(3000, 8)), "outsized.nc"}};
    for (const auto &c : none) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(panel->loadGCode(programWith(c.block, c.name)));
        EXPECT_FALSE(picture()->isVisible());
        EXPECT_TRUE(picture()->pixmap(Qt::ReturnByValue).isNull());
    }
}

// A work position typed in an axis drawer moves the work origin, so it is held to the checks of
// every other origin: on the machine with the tool rack, a program put into the rack's band is
// refused before anything is sent, with the reason shown; a clear origin goes out.
TEST_F(MonitorPanelTest, DrawerWorkPositionIsHeldToTheOriginChecks)
{
    using P = ControlWidgetDisplayPanel;
    controller->safetyManager()->setAxisLimits("X", -400, 300);
    controller->safetyManager()->setAxisLimits("Y", -200, 200);
    ASSERT_TRUE(panel->loadGCode(writeProgram(squareProgram(60), "rack.nc")));
    panel->show();
    fenrik::test::click(panel->drawerTile(P::TileY));
    auto *y = qobject_cast<SetPointWdg *>(panel->drawer(P::TileY));
    ASSERT_NE(y, nullptr);
    auto *value = y->findChild<UnitDoubleSpinBox *>(QStringLiteral("dspbValue"));
    auto *set = y->findChild<QPushButton *>(QStringLiteral("btnBrdrSetPointAxis"));
    ASSERT_TRUE(value && set);
    QSignalSpy points(panel.get(), &P::sigSetCoordinateOriginPt);
    struct Case
    {
        const char *name;
        const char *modelWord;
        MachineModel model;
        double workY;
        bool sent;
    };
    // Machine (-150, 50) with the work origin at (-150, 30). The rack machine's band is the last
    // 50 mm of its 300 x 240 mm work area from anchor 1: X -375.158 to -75.158, Y -59.568 to
    // -9.568.
    const Case cases[] = {
        {"program from Y -30 into the band", "5", MachineModel::V3KATC, 80, false},
        {"program from Y 30, clear of it", "5", MachineModel::V3KATC, 20, true},
        {"no rack on this machine", "3", MachineModel::Q7, 80, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray report = QByteArray("<Idle|MPos:-150.000,50.000,-10.000|WPos:0.000,20.000,-10.000|C:")
                                  + c.modelWord + ",0,0,0|FS:0,0>";
        ASSERT_TRUE(feed(report, [&] {
            return CNCStateManager::instance().machineStatus().info.modelCode == int(c.model)
                   && panel->findChild<QLabel *>(QStringLiteral("label_MachinePosX"))->text() == "-150.000";
        }));
        const int before = points.count();
        value->setValue(c.workY);
        set->click();
        EXPECT_EQ(points.count() - before, c.sent ? 1 : 0);
        if (c.sent) {
            EXPECT_DOUBLE_EQ(points.last().at(1).toDouble(), c.workY);
        } else {
            EXPECT_EQ(panel->lastMessage(),
                      QStringLiteral("The work origin was not applied: the toolpath would come too close to the "
                                     "rotary chuck or the tool rack."));
        }
    }
}

// The Set Origin button opens the job page on its Set Origin step alone: Confirm sends the
// origin, and once the machine reports it the page gives the view back.
TEST_F(MonitorPanelTest, SetOriginButtonRunsTheOriginStepAlone)
{
    panel->show();
    ASSERT_TRUE(panel->loadGCode(writeProgram(squareProgram(60), "origin.nc")));
    MachiningTaskManager *page = panel->jobPage();
    press("btnTxt_SetOrigin");
    ASSERT_TRUE(panel->isJobPageShown());
    EXPECT_EQ(page->currentPage(), int(MachiningTaskManager::PageSetOrigin));
    EXPECT_EQ(page->taskKind(), int(MachiningTaskManager::SetOriginShortcut));
    EXPECT_TRUE(page->findChild<QLabel *>(QStringLiteral("lbltitle_setOrigin"))->isVisible());
    EXPECT_FALSE(child<QPushButton>("btnTxt_SetOrigin")->isEnabled()) << "one task at a time";
    EXPECT_FALSE(child<QPushButton>("btnTxt_AutoProbe")->isEnabled());
    savePngEnAndZh(panel.get(), QStringLiteral("panel_set_origin_shortcut"));

    QSignalSpy lines(panel.get(), &ControlWidgetDisplayPanel::sigExecCommand);
    page->findChild<UnitDoubleSpinBox *>(QStringLiteral("dWorkOriginXOffset"))->setValue(390.158);
    page->findChild<QPushButton *>(QStringLiteral("btnMain_ConfirmOrExec"))->click();
    ASSERT_EQ(lines.count(), 1);
    EXPECT_EQ(lines.at(0).at(0).toString(), QStringLiteral("G21 G10L2P0X30.000Y30.000"));
    EXPECT_TRUE(panel->isJobPageShown()) << "until the machine reports the origin";
    machine.setStatusReport("<Idle|MPos:50.000,50.000,-10.000|WPos:20.000,20.000,-10.000|C:3,0,0,0|FS:0,0>");
    ASSERT_TRUE(runUntil([&] { return !panel->isJobPageShown(); }));
    EXPECT_TRUE(child<QPushButton>("btnTxt_SetOrigin")->isEnabled());

    // Without a link the buttons start nothing.
    controller->close(true);
    ASSERT_TRUE(runUntil([&] { return !controller->isConnected(); }));
    EXPECT_FALSE(child<QPushButton>("btnTxt_SetOrigin")->isEnabled());
    EXPECT_FALSE(child<QPushButton>("btnTxt_AutoProbe")->isEnabled());
}

// The Auto Probe button opens the Auto Probe step alone, its grid chosen for the program, and
// Level Now levels at once. The machine probes the grid and compensates by itself; the panel
// sends the grid and shows the largest height difference the machine reports. Here the fake
// machine's bed is a known tilted plane, and the shown difference is that of the grid points
// the machine probes.
TEST_F(MonitorPanelTest, AutoProbeButtonLevelsTheGridTheMachineReportsBack)
{
    using P = ControlWidgetDisplayPanel;
    panel->show();
    fenrik::test::click(panel->drawerTile(P::TileZ));
    auto *zDrawer = qobject_cast<SetPointWdg *>(panel->drawer(P::TileZ));
    ASSERT_NE(zDrawer, nullptr);
    QObject::connect(panel.get(), &P::sigRunConfig, panel.get(), [this](const OperationRunConfig &config, bool buffer) {
        const MachineGeometry &g = CNCStateManager::instance().machineStatus().geometry;
        if (const auto line = jobui::runConfigCommand(config, buffer, {g.worksizeX, g.worksizeY}))
            controller->sendCommand(*line, false);
    });
    EXPECT_FALSE(child<QPushButton>("btnTxt_AutoProbe")->isEnabled()) << "nothing to probe without a program";
    ASSERT_TRUE(panel->loadGCode(writeProgram(squareProgram(100), "level.nc")));
    MachiningTaskManager *page = panel->jobPage();
    press("btnTxt_AutoProbe");
    ASSERT_TRUE(panel->isJobPageShown());
    EXPECT_EQ(page->currentPage(), int(MachiningTaskManager::PageAutoProbe));
    EXPECT_EQ(page->taskKind(), int(MachiningTaskManager::AutoProbeShortcut));
    // 100 mm: 5 points, as 100 / 3 is over 30 mm.
    EXPECT_EQ(page->findChild<QComboBox *>(QStringLiteral("comboBox_Ponints_X"))->currentText(), QStringLiteral("5"));
    savePngEnAndZh(panel.get(), QStringLiteral("panel_auto_probe_shortcut"));
    page->findChild<QPushButton *>(QStringLiteral("btnTxt_AutoLevel"))->click();
    const QByteArray expected = "M495 X0.000Y0.000O0F0A100.000B100.000I5J5H5.000";
    ASSERT_TRUE(runUntil([&] { return consoleLines().contains(expected); }));

    // The machine's grid from that line: I points over A mm from X, J points over B mm from Y,
    // the ends included. Its bed: z = 0.05 + 0.0021 x - 0.0013 y.
    double low = 1e9;
    double high = -1e9;
    for (int i = 0; i < 5; ++i) {
        for (int j = 0; j < 5; ++j) {
            const double z = 0.05 + 0.0021 * (i * 100.0 / 4) - 0.0013 * (j * 100.0 / 4);
            low = std::min(low, z);
            high = std::max(high, z);
        }
    }
    const double delta = high - low;
    ASSERT_TRUE(feed(statusText("Idle", 50, 50, -10, "|O:" + QByteArray::number(delta, 'f', 4)), [&] {
        return CNCStateManager::instance().machineStatus().zMaxDelta > 0;
    }));
    auto *shown = zDrawer->findChild<QLabel *>(QStringLiteral("label_max"));
    ASSERT_TRUE(runUntil([&] { return shown->text() != QStringLiteral("0.000"); }));
    EXPECT_NEAR(shown->text().toDouble(), 0.34, 1e-3);
    EXPECT_NEAR(shown->text().toDouble(), delta, 1e-3);
}

// A program that turns the A axis makes the job a four-axis one wherever the panel starts the
// job page: the rotary set-up, the four-axis origin with no Y offset, no 3D probe.
TEST_F(MonitorPanelTest, ARotaryProgramMakesTheJobPageFourAxis)
{
    ASSERT_TRUE(panel->loadGCode(writeProgram("G21 G90\nM6 T1\nG0 X0 Y0 A0\nG1 Z-1 F300\nG1 X20 A90 F600\nM30\n",
                                              "wrap.nc")));
    panel->show();
    MachiningTaskManager *page = panel->jobPage();
    for (const char *button : {"btnTxt_JobSetup", "btnTxt_SetOrigin"}) {
        SCOPED_TRACE(button);
        press(button);
        ASSERT_TRUE(panel->isJobPageShown());
        EXPECT_TRUE(jobui::jobRunSettings().fourAxis);
        // The jaw set-up instead of the anchors (the wizard starts on Set Stock).
        if (page->currentPage() == int(MachiningTaskManager::PageSetStock)) {
            EXPECT_TRUE(page->findChild<QWidget *>(QStringLiteral("widget_4axis"))->isVisibleTo(page));
            EXPECT_FALSE(page->findChild<QWidget *>(QStringLiteral("widget_3axis"))->isVisibleTo(page));
            page->findChild<QPushButton *>(QStringLiteral("btnTxt_StepSetOrigin"))->click();
        }
        EXPECT_FALSE(page->findChild<QPushButton *>(QStringLiteral("btn3DProbe"))->isEnabled());
        EXPECT_EQ(page->originReference(), 4);
        EXPECT_FALSE(page->findChild<QWidget *>(QStringLiteral("dWorkOriginYOffset"))->isEnabled());
        page->findChild<QPushButton *>(QStringLiteral("btnTxt_cancel"))->click();
        ASSERT_FALSE(panel->isJobPageShown());
    }
    // A three-axis program after it gives the three-axis page back.
    ASSERT_TRUE(panel->loadGCode(writeProgram(squareProgram(60), "flat.nc")));
    press("btnTxt_JobSetup");
    EXPECT_FALSE(jobui::jobRunSettings().fourAxis);
    EXPECT_TRUE(page->findChild<QPushButton *>(QStringLiteral("btn3DProbe"))->isEnabled());
}

// The direct run shows the job run settings in place of the wizard; its Run takes the summary's
// switches (levelling carries the Z probe with it) and leaves by the run button's route.
TEST_F(MonitorPanelTest, DirectRunRunsWithTheSummarySwitches)
{
    ASSERT_TRUE(panel->loadGCode(writeProgram(squareProgram(60), "job.nc")));
    panel->show();
    press("btnTxt_JobSetup");
    ASSERT_TRUE(panel->isJobPageShown());
    QPushButton *direct = child<QPushButton>("btnTxt_directRun");
    EXPECT_TRUE(direct->isVisibleTo(panel.get()));
    ASSERT_TRUE(direct->isEnabled());
    jobui::JobRunSettings &settings = jobui::jobRunSettings();
    settings.setOrigin(2, 10.5, 20.25);
    settings.setLeveling(true, 3, 9, 7);
    settings.setZProbe(true, 1, 12.5, 4);
    settings.setScanMargin(false);

    press("btnTxt_directRun");
    ASSERT_TRUE(panel->isDirectRunShown());
    EXPECT_FALSE(direct->isEnabled());
    EXPECT_EQ(summaryChild<QLabel>("lblOriginInfo")->text(), QStringLiteral("(10.500, 20.250) from Anchor2"));
    EXPECT_EQ(summaryChild<QLabel>("lblLevelingInfo")->text(), QStringLiteral("X Points:3 Y Points: 9 Height: 7"));
    EXPECT_EQ(summaryChild<QLabel>("lblZProbeInfo")->text(), QStringLiteral("(12.50, 4.00) from Work Origin"));
    auto *leveling = summaryChild<QCheckBox>("chkSwitchLeveling");
    auto *zProbe = summaryChild<QCheckBox>("chkSwitchZProbe");
    EXPECT_TRUE(leveling->isChecked());
    EXPECT_TRUE(zProbe->isChecked());
    EXPECT_FALSE(zProbe->isEnabled());
    savePngEnAndZh(panel.get(), QStringLiteral("panel_direct_run"));

    // Levelling off frees the Z probe and leaves it on.
    leveling->click();
    EXPECT_TRUE(zProbe->isEnabled());
    EXPECT_TRUE(zProbe->isChecked());
    summaryChild<QCheckBox>("chkSwitchScanMargin")->click();

    QSignalSpy configs(panel.get(), &ControlWidgetDisplayPanel::sigRunConfig);
    press("btnDirectMainRun");
    ASSERT_EQ(configs.count(), 1);
    EXPECT_TRUE(configs.at(0).at(1).toBool());
    const auto config = configs.at(0).at(0).value<OperationRunConfig>();
    EXPECT_TRUE(config.bScanMargin);
    EXPECT_FALSE(config.bAutoLeveling);
    EXPECT_TRUE(config.bAutoZProbe);
    EXPECT_FALSE(config.bFourAxis);
    EXPECT_EQ(config.nZProbeOriginRef, 1);
    // A work-origin point is kept relative to the program's lower corner.
    EXPECT_DOUBLE_EQ(config.dZProbeOffsetX, 12.5 - config.dXMin);
    EXPECT_DOUBLE_EQ(config.dXMax, 60);
    EXPECT_FALSE(panel->isJobPageShown());
    EXPECT_TRUE(panel->runOptionLamp(0));
    EXPECT_TRUE(panel->runOptionLamp(1));
    EXPECT_FALSE(panel->runOptionLamp(2));
}

// The summary's Run refuses as the run button does: nothing goes out while the machine is not
// at Idle, and the summary stays with the reason.
TEST_F(MonitorPanelTest, DirectRunRefusesUnlessTheMachineIsIdle)
{
    ASSERT_TRUE(panel->loadGCode(writeProgram(squareProgram(60), "job.nc")));
    press("btnTxt_JobSetup");
    press("btnTxt_directRun");
    ASSERT_TRUE(panel->isDirectRunShown());
    machine.setStatusReport(statusText("Alarm", 50, 50, -10));
    ASSERT_TRUE(runUntil([&] { return !summaryChild<QPushButton>("btnDirectMainRun")->isEnabled(); }));
    QSignalSpy configs(panel.get(), &ControlWidgetDisplayPanel::sigRunConfig);
    panel->on_btnDirectMainRun_clicked();
    EXPECT_EQ(configs.count(), 0);
    EXPECT_TRUE(panel->isDirectRunShown());
    EXPECT_FALSE(panel->lastMessage().isEmpty());
}

// Under the program's style sheet the summary's step buttons read as left-aligned dark text on
// no button face.
TEST_F(MonitorPanelTest, DirectRunSummaryStepsReadAsTextLines)
{
    const ProgramSheet sheet;
    showStyled();
    ASSERT_TRUE(panel->loadGCode(writeProgram(squareProgram(60), "job.nc")));
    press("btnTxt_JobSetup");
    press("btnTxt_directRun");
    ASSERT_TRUE(panel->isDirectRunShown());
    QCoreApplication::processEvents();
    const QColor buttonFace(0xEA, 0xEB, 0xEE);
    const QColor dark(0x1D, 0x1F, 0x21);
    for (const char *name : {"btnSetWorkOrigin", "btnSetAutoLeveling", "btnSetAutoZProbe"}) {
        SCOPED_TRACE(name);
        QPushButton *button = child<QPushButton>(name);
        const QImage image = button->grab().toImage();
        // Exactly the face colour, which the page around does not have.
        int face = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                face += image.pixelColor(x, y) == buttonFace;
        EXPECT_LT(face, image.width()) << "no button face";
        const int third = image.width() / 3;
        EXPECT_GT(pixelsNear(image.copy(0, 0, third, image.height()), dark), 10) << "text on the left";
        EXPECT_EQ(pixelsNear(image.copy(2 * third, 0, image.width() - 2 * third, image.height()), dark), 0);
    }
    savePngEnAndZh(panel.get(), QStringLiteral("panel_direct_run_styled"));
}

// Back returns to the wizard's page; the wizard's Run page itself has no direct run; Cancel
// leaves the job page, and the next visit starts on the wizard again.
TEST_F(MonitorPanelTest, DirectRunBackAndCancel)
{
    ASSERT_TRUE(panel->loadGCode(writeProgram(squareProgram(60), "job.nc")));
    press("btnTxt_JobSetup");
    MachiningTaskManager *page = panel->jobPage();
    QPushButton *direct = child<QPushButton>("btnTxt_directRun");
    press("btnTxt_directRun");
    ASSERT_TRUE(panel->isDirectRunShown());
    press("btnBack");
    EXPECT_FALSE(panel->isDirectRunShown());
    EXPECT_TRUE(panel->isJobPageShown());
    EXPECT_TRUE(direct->isEnabled());

    page->findChild<QPushButton *>(QStringLiteral("btnTxt_StepRun"))->click();
    ASSERT_EQ(page->currentPage(), int(MachiningTaskManager::PageRun));
    EXPECT_FALSE(direct->isEnabled());
    page->findChild<QPushButton *>(QStringLiteral("btnTxt_StepSetStock"))->click();
    EXPECT_TRUE(direct->isEnabled());

    press("btnTxt_directRun");
    press("btnTxt_directCancel");
    EXPECT_FALSE(panel->isJobPageShown());
    press("btnTxt_JobSetup");
    EXPECT_FALSE(panel->isDirectRunShown());
    EXPECT_EQ(page->currentPage(), int(MachiningTaskManager::PageSetStock));
}

// A set-up step opened from the summary runs on the wizard and confirms back to the summary,
// which then shows what was chosen there.
TEST_F(MonitorPanelTest, DirectRunStepConfirmsBackToTheSummary)
{
    ASSERT_TRUE(panel->loadGCode(writeProgram(squareProgram(60), "job.nc")));
    press("btnTxt_JobSetup");
    press("btnTxt_directRun");
    ASSERT_FALSE(summaryChild<QCheckBox>("chkSwitchLeveling")->isChecked());
    MachiningTaskManager *page = panel->jobPage();
    press("btnSetAutoLeveling");
    EXPECT_FALSE(panel->isDirectRunShown());
    ASSERT_TRUE(panel->isJobPageShown());
    EXPECT_EQ(page->currentPage(), int(MachiningTaskManager::PageAutoProbe));
    EXPECT_EQ(page->taskKind(), int(MachiningTaskManager::Settings));
    page->findChild<QCheckBox *>(QStringLiteral("chkSwitch_autoLevel"))->click();
    page->findChild<QPushButton *>(QStringLiteral("btnMain_ConfirmOrExec"))->click();
    ASSERT_TRUE(panel->isDirectRunShown());
    EXPECT_TRUE(summaryChild<QCheckBox>("chkSwitchLeveling")->isChecked());
    EXPECT_TRUE(summaryChild<QCheckBox>("chkSwitchZProbe")->isChecked());
    EXPECT_FALSE(child<QPushButton>("btnTxt_directRun")->isEnabled());
}

// A rotary program has no direct run: the button is hidden and a click does nothing.
TEST_F(MonitorPanelTest, DirectRunIsNotOfferedForARotaryProgram)
{
    ASSERT_TRUE(panel->loadGCode(writeProgram("G21 G90\nM6 T1\nG0 X0 Y0 A0\nG1 Z-1 F300\nG1 X20 A90 F600\nM30\n",
                                              "wrap.nc")));
    panel->show();
    press("btnTxt_JobSetup");
    ASSERT_TRUE(panel->isJobPageShown());
    QPushButton *direct = child<QPushButton>("btnTxt_directRun");
    EXPECT_FALSE(direct->isVisibleTo(panel.get()));
    EXPECT_FALSE(direct->isEnabled());
    panel->on_btnTxt_directRun_clicked();
    EXPECT_FALSE(panel->isDirectRunShown());
    panel->onWizardDirectRunAllowed(true);
    EXPECT_FALSE(direct->isEnabled());
}

} // namespace

#include "MonitorPanelTest.moc"
