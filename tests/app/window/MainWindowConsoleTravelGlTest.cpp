// The Device page's G-code console against the fake machine program on a port the system
// chooses, on the X screen with an empty HOME: sequences of lines typed as a user types them,
// each followed by the machine's own report of where it stands. No sequence leaves the
// machine past its travel, and no line inside the travel stays refused once the machine has
// reported what the check needs.
#include "FakeMachineWindowTest.h"
#include "MachineTestSupport.h"

#include <machine/ConfigManager.h>
#include <machine/ConnectionType.h>
#include <machine/session/SafetyManager.h>
#include <monitor/ControlWidgetDisplayPanel.h>
#include <monitor/DisplayGCodeMDIWdg.h>

#include <QAction>
#include <QMenu>

#include <cmath>
#include <iterator>
#include <memory>

namespace fenrik::test {

class MainWindowConsoleTravel : public FakeMachineWindowTest
{
protected:
    void SetUp() override
    {
        // Nearly every step waits for a few of the machine's reports: the session asks for
        // them often, as a user may set it to.
        ASSERT_TRUE(fenrik::test::loadQuickLinkConfig(settings.path(), "status_poll_interval=50\n"));
        FakeMachineWindowTest::SetUp();
    }

    void TearDown() override
    {
        FakeMachineWindowTest::TearDown();
        // The later tests of the program poll at the built-in pace again.
        EXPECT_TRUE(fenrik::test::loadDefaultLinkConfig(settings.path()));
    }

    // Connected, with the console's typing line at hand.
    void connectConsole(const QStringList &options = {})
    {
        ASSERT_NO_FATAL_FAILURE(connectByClicks(options));
        mdi = control()->gcodeText();
        ASSERT_TRUE(mdi);
        mdi->showTab(1);
        entry = mdi->findChild<QLineEdit *>(QStringLiteral("lineEdit_MDI_EnterCmd"));
        ASSERT_TRUE(entry);
    }

    // Types the line and presses Return; the reason it was refused, empty when it went out.
    QString type(const QString &line)
    {
        entry->setText(line);
        QTest::keyClick(entry, Qt::Key_Return);
        return mdi->lastRefusal();
    }

    // Writes the program into the test's folder and loads it as the page loads a file, until
    // its read ended.
    void loadProgramText(const QString &name, const char *text)
    {
        const QString path = programs.filePath(name);
        {
            QFile program(path);
            ASSERT_TRUE(program.open(QIODevice::WriteOnly));
            program.write(text);
        }
        ControlWidgetDisplayPanel *panel = control()->monitorPanel();
        control()->loadProgram(path);
        ASSERT_TRUE(waitUntil([&] { return panel->gCodeFilePath() == path && !panel->isLoading(); }, 20000));
    }

    // How many runs the page has sent out so far, counted from the call on.
    std::shared_ptr<int> countRuns(ControlWidgetDisplayPanel *panel)
    {
        auto runs = std::make_shared<int>(0);
        QObject::connect(panel, &ControlWidgetDisplayPanel::sigRunConfig, panel, [runs] { ++*runs; });
        return runs;
    }

    // The console's last lines, to tell what went out when a check fails.
    std::string consoleTail() const
    {
        std::string text;
        const auto &lines = mdi->consoleLines();
        for (std::size_t i = lines.size() > 12 ? lines.size() - 12 : 0; i < lines.size(); ++i)
            text += lines[i].text.toStdString();
        return text;
    }

    // The test's own lines put the machine at (x, y, z) with no offsets, in millimetres and
    // absolute; the console takes them as lines of others.
    bool putAt(double x, double y, double z = kStartZ)
    {
        MachineController *session = control()->machineController();
        for (const QString &line : {QStringLiteral("G92.1"), QStringLiteral("G10 L2 P1 X0 Y0 Z0"),
                                    QStringLiteral("G10 L2 P2 X0 Y0 Z0"),
                                    QStringLiteral("G21 G90 G54 G17 G53 G0 X%1 Y%2 Z%3").arg(x).arg(y).arg(z)})
            session->sendCommand(line, true);
        // A machine reporting in inches rounds to a ten-thousandth of one.
        const auto at = [](double reported, double wanted) { return std::abs(reported - wanted) < 3e-3; };
        return waitUntil([&] {
            const CNCStatus now = status();
            return now.state == CNCState::Idle && at(now.machinePos.x, x) && at(now.machinePos.y, y)
                   && at(now.machinePos.z, z) && at(now.workPos.x, x);
        }, 20000) && reports(3);
    }

    // Drops the link and connects again, as a user does from the device popup.
    bool reconnect()
    {
        MachineController *session = control()->machineController();
        click(control()->findChild<QPushButton *>(QStringLiteral("btnImgDisconnectDev")));
        if (!waitUntil([&] { return !session->isConnected(); }))
            return false;
        QSignalSpy finished(session, &MachineController::initSequenceFinished);
        if (!control()->sltConnectDev(fake.tcpAddress(), ConnectionType::Wifi, QStringLiteral("Fake Mill")))
            return false;
        return waitUntil([&] { return finished.count() > 0; }, 30000) && finished.at(0).at(0).toBool()
               && waitUntil([&] { return label("lblDeviceState") == QLatin1String("Idle"); }) && reports(3);
    }

    // Below the top of the fake machine's Z travel (-120 to 30 mm), so arcs in the XZ and YZ
    // planes have room.
    static constexpr double kStartZ = -40;

    QTemporaryDir settings;
    // The programs the tests load.
    QTemporaryDir programs;
    DisplayGCodeMDIWdg *mdi = nullptr;
    QLineEdit *entry = nullptr;
};

// What a typed line must come to: sent (at once, or once the machine has reported what the
// check needs), or refused every time with a reason holding `why`.
struct ConsoleStep
{
    const char *line;
    const char *why = nullptr;
};

constexpr char kReconnect[] = "(reconnect)";

// Console sequences from the open issue and around it, each from a known machine position with
// no offsets. The machine's travel is what its configuration reports (a 420 mm work area from
// -15 mm); the test's own lines between cases are lines of others to the console.
TEST_F(MainWindowConsoleTravel, TypedSequencesNeverLeaveTheTravelAndInsideMovesGoOut)
{
    OwnModalHandling own;
    ASSERT_NO_FATAL_FAILURE(connectConsole());
    SafetyManager *safety = control()->machineController()->safetyManager();
    ASSERT_TRUE(safety);
    // From the machine's configuration, not from the ten metres of the default ranges.
    EXPECT_DOUBLE_EQ(safety->getAxisMin("X"), -15);
    EXPECT_DOUBLE_EQ(safety->getAxisMax("X"), 405);
    EXPECT_DOUBLE_EQ(safety->getAxisMin("Y"), -15);
    EXPECT_DOUBLE_EQ(safety->getAxisMax("Y"), 405);
    EXPECT_DOUBLE_EQ(safety->getAxisMin("Z"), -120);
    EXPECT_DOUBLE_EQ(safety->getAxisMax("Z"), 30);

    struct Case
    {
        const char *name;
        double x, y;
        std::vector<ConsoleStep> steps;
        // Where the machine ends on X.
        double endX;
    };
    const char *travelX = "travel on X";
    const char *travelY = "travel on Y";
    const char *travelZ = "travel on Z";
    // Past the travel on two axes: the refusal names one of them.
    const char *travelAny = "the machine's travel on";
    const Case cases[] = {
        {"relative moves add up", 1, 200,
         {{"G21 G91 G0 X150"}, {"G21 G91 G0 X150"}, {"G21 G91 G0 X150", travelX}, {"G21 G91 G0 X150", travelX}},
         301},
        {"G92 moves the check with it", 10, 200,
         {{"G92 X0"}, {"G21 G90 G0 X415", travelX}, {"G21 G90 G0 X394"}, {"G92 X-1000"}, {"G0 X0", travelX},
          {"G92.1"}, {"G0 X20"}},
         20},
        {"a full circle 600 mm across", 1, 200,
         {{"G17 G21 G91 G2 X0 Y0 I-300 J0 F500", travelX}, {"G17 G21 G91 G2 X0 Y0 I0 J150 F500", travelY},
          {"G17 G21 G91 G2 X0 Y0 I100 J0 F500"}},
         1},
        {"G10 L20 then absolute moves", 10, 200,
         {{"G10 L20 P1 X0 Y0 Z0"}, {"G21 G90 G0 X100"}, {"G90 G0 X400", travelX}, {"G10 L2 P1 X0 Y0"},
          {"G90 G0 X400"}},
         400},
        {"mixed units", 100, 200,
         {{"G20"}, {"G91 G0 X14", travelX}, {"G91 G0 X4"}, {"G21 G0 X150"}, {"G0 X100", travelX},
          {"G20 G90 G0 X1"}},
         25.4},
        {"arcs in each plane", 200, 200,
         {{"G18 G21 G91 G2 X0 Z0 I-300 K0 F500", travelAny}, {"G19 G21 G91 G2 Y0 Z0 J300 K0 F500", travelAny},
          {"G18 G21 G91 G2 X0 Z0 I-50 K0 F500"}, {"G19 G21 G91 G3 Y0 Z0 J-50 K0 F500"},
          {"G17 G21 G91 G3 X0 Y0 I-50 J0 F500"}},
         200},
        {"G53 moves and offsets set then cleared", 10, 200,
         {{"G92 X-1000"}, {"G21 G53 G0 X400"}, {"G53 G0 X410", travelX}, {"G90 G0 X0", travelX}, {"G92.1"},
          {"G90 G0 X0"}},
         0},
        {"another coordinate system", 10, 200,
         {{"G10 L2 P2 X300"}, {"G21 G90 G55"}, {"G0 X150", travelX}, {"G0 X50"}, {"G54"}, {"G0 X50"}},
         50},
        {"a reconnect in between", 100, 200,
         {{"G21 G92 X0"}, {kReconnect}, {"G21 G90 G0 X350", travelX}, {"G21 G90 G0 X300"},
          {"G91 G0 X10", travelX}},
         400},
        {"Z down and up to its limits", 100, 200,
         {{"G21 G91 G0 Z-50"}, {"G21 G91 G0 Z-50", travelZ}, {"G21 G90 G53 G0 Z31", travelZ}, {"G53 G0 Z30"},
          {"G91 G0 Z1", travelZ}, {"G92 Z0"}, {"G90 G0 Z-151", travelZ}, {"G90 G1 Z-150 F300"},
          {"G91 G1 Z-1 F300", travelZ}},
         100},
        {"a helix past the bottom of Z", 100, 200,
         {{"G17 G21 G91 G2 X0 Y0 Z-90 I10 J0 F500", travelZ}, {"G17 G21 G91 G2 X0 Y0 Z-70 I10 J0 F500"}},
         100},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(putAt(c.x, c.y)) << "the machine never came to its start";
        for (const ConsoleStep &step : c.steps) {
            SCOPED_TRACE(step.line);
            if (step.line == kReconnect) {
                ASSERT_TRUE(reconnect());
                continue;
            }
            QString why = type(QString::fromLatin1(step.line));
            if (step.why) {
                EXPECT_TRUE(why.contains(QLatin1String(step.why))) << why.toStdString() << "\n" << consoleTail();
                QCoreApplication::processEvents();
                saveScreenshot(mdi->grab(), QStringLiteral("device_console_refusal"));
                EXPECT_EQ(entry->text().toStdString(), step.line) << "kept for mending";
            } else {
                // Inside the travel: refused at most until the machine has reported what the
                // check needs.
                for (int tries = 0; !why.isEmpty() && tries < 10; ++tries) {
                    EXPECT_TRUE(why.contains(QLatin1String("in a moment"))) << why.toStdString();
                    ASSERT_TRUE(reports(3));
                    why = type(QString::fromLatin1(step.line));
                }
                EXPECT_TRUE(why.isEmpty()) << why.toStdString();
            }
            ASSERT_TRUE(reports(3));
            const CNCStatus now = status();
            EXPECT_TRUE(now.machinePos.x >= -15 && now.machinePos.x <= 405 && now.machinePos.y >= -15
                        && now.machinePos.y <= 405 && now.machinePos.z >= -120 && now.machinePos.z <= 30)
                << now.machinePos.x << ", " << now.machinePos.y << ", " << now.machinePos.z << "\n"
                << consoleTail();
        }
        ASSERT_TRUE(waitUntil([&] { return status().state == CNCState::Idle; }));
        EXPECT_NEAR(status().machinePos.x, c.endX, 1e-3);
    }

    // A real-time command shows in the console by its name, not as a control character.
    control()->stopJob();
    ASSERT_TRUE(waitUntil([&] {
        const auto &lines = mdi->consoleLines();
        return !lines.empty() && lines.back().text.contains(QLatin1String("Real-time command"));
    }));
    for (const DisplayGCodeMDIWdg::ConsoleLine &line : mdi->consoleLines())
        EXPECT_FALSE(line.text.contains(QChar(0x18))) << line.text.toStdString();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    EXPECT_TRUE(fake.stop()) << fake.standardError().toStdString();
}

// Run holds the whole program, rapids too, to the machine's travel at the work origin the
// machine reports: refused with the axis named where it would leave it, started where it fits.
TEST_F(MainWindowConsoleTravel, RunChecksTheProgramAgainstTheTravelAtTheWorkOrigin)
{
    OwnModalHandling own;
    ASSERT_NO_FATAL_FAILURE(connectConsole());
    ASSERT_NO_FATAL_FAILURE(loadProgramText(QStringLiteral("wide.nc"), "M6 T1\nG21 G90\nG0 X0 Y0 Z5\nG1 Z-1 F300\nG1 X300 Y100 F600\nG0 Z5\nG0 X0 Y390\n"));
    ControlWidgetDisplayPanel *panel = control()->monitorPanel();
    auto *run = panel->findChild<QPushButton *>(QStringLiteral("btnMainRun"));
    ASSERT_TRUE(run);
    const std::shared_ptr<int> runs = countRuns(panel);
    // The program's tool in the spindle, so only the travel decides.
    ASSERT_TRUE(type(QStringLiteral("M6 T1")).isEmpty()) << mdi->lastRefusal().toStdString();
    ASSERT_TRUE(waitUntil([&] { return status().tool.toolNumber == 1; }));

    struct Case
    {
        const char *name;
        double x, y, z;
        // Empty when the program fits.
        const char *why;
    };
    const Case cases[] = {
        {"past the end of X", 200, 10, 0, "travel on X"},
        // Only the last rapid reaches that far.
        {"a rapid past the end of Y", 10, 20, 0, "travel on Y"},
        // The plunge to Z-1 goes below the bottom of Z, the rapids to Z5 above its top.
        {"a plunge past the bottom of Z", 10, 10, -119.5, "travel on Z"},
        {"a rapid past the top of Z", 10, 10, 26, "travel on Z"},
        {"fits", 10, 10, 0, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(putAt(c.x, c.y, c.z));
        ASSERT_TRUE(type(QStringLiteral("G21 G92 X0 Y0 Z0")).isEmpty()) << mdi->lastRefusal().toStdString();
        ASSERT_TRUE(waitUntil([&] {
            return status().workPos.x == 0 && status().workPos.y == 0 && status().workPos.z == 0;
        }));
        ASSERT_TRUE(reports(3));
        ASSERT_TRUE(waitUntil([&] { return run->isEnabled(); }));
        const int runsBefore = *runs;
        click(run);
        if (*c.why) {
            EXPECT_TRUE(panel->lastMessage().contains(QLatin1String(c.why))) << panel->lastMessage().toStdString();
            EXPECT_EQ(*runs, runsBefore) << "the run went out";
            QCoreApplication::processEvents();
            saveScreenshot(panel->grab(), QStringLiteral("device_run_outside_travel"));
            ASSERT_TRUE(reports(3));
            EXPECT_FALSE(status().playing) << "the program started";
            // Run uploads before it starts: nothing went to the card.
            EXPECT_FALSE(QFile::exists(QDir(fake.sdFolder()).filePath(QStringLiteral("gcodes/wide.nc"))));
        } else {
            ASSERT_TRUE(waitUntil([&] { return status().playing; }, 30000))
                << panel->lastMessage().toStdString() << boxes.join('\n').toStdString();
            ASSERT_TRUE(waitUntil([&] { return !status().playing && status().state == CNCState::Idle; }, 60000));
        }
    }
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    EXPECT_TRUE(fake.stop()) << fake.standardError().toStdString();
}

// Programs loaded as a user loads them and started with Run, each from machine (100, 200, -40)
// with no offsets: what would leave the travel, a feed, speed or tool past the machine's, and
// what the check cannot place (frames it does not follow, modes the program leaves to the
// machine) is refused with the line named and nothing sent; the rest runs.
TEST_F(MainWindowConsoleTravel, RunHoldsEachProgramToTheLimitsWithItsOwnModes)
{
    OwnModalHandling own;
    ASSERT_NO_FATAL_FAILURE(connectConsole());
    // Tool 1 in the spindle: the programs' own tool words decide.
    ASSERT_TRUE(type(QStringLiteral("M6 T1")).isEmpty()) << mdi->lastRefusal().toStdString();
    ASSERT_TRUE(waitUntil([&] { return status().tool.toolNumber == 1; }));
    ControlWidgetDisplayPanel *panel = control()->monitorPanel();
    auto *open = panel->findChild<QPushButton *>(QStringLiteral("btnOpenGCode"));
    auto *run = panel->findChild<QPushButton *>(QStringLiteral("btnMainRun"));
    ASSERT_TRUE(open && run);
    const std::shared_ptr<int> runs = countRuns(panel);
    QTemporaryDir files;
    QString chosen;
    panel->setFileChooser([&](QWidget *, const QString &) { return chosen; });

    struct Case
    {
        const char *name;
        const char *program;
        // In the refusal; empty when the program runs.
        const char *why;
        // Typed into the console before the program is loaded.
        const char *typed = nullptr;
    };
    const Case cases[] = {
        // X20 in inches is 508 mm: read in millimetres it would fit.
        {"inches read as inches", "G20 G90\nG0 X10 Y5 Z-1\nG1 X16 F20\n", "travel on X"},
        {"the same numbers in millimetres", "G21 G90\nG0 X10 Y5 Z-1\nG1 X16 F20\n", ""},
        {"a relative program starts where the machine stands", "G21 G91\nG0 X310\n", "travel on X"},
        {"relative moves joined by positions", "G21 G91\nG0 X10\nG90 G0 X50\n", "work origin on X"},
        {"a full circle bulging past the travel", "G21 G90 G17\nG0 X300 Y200\nG2 X300 Y200 I60 J0 F500\n",
         "travel on X"},
        {"a half circle passing its end points", "G21 G90 G17\nG0 X350 Y100\nG3 X350 Y300 I0 J100 F500\n",
         "travel on X"},
        {"an arc in XZ", "G21 G90 G18\nG0 X100 Y200 Z-40\nG2 X100 Z-40 I0 K50 F500\n", "travel on Z"},
        {"an arc in YZ", "G21 G90 G19\nG0 X100 Y300 Z-40\nG3 Y300 Z-40 J60 K0 F500\n", "travel on Y"},
        {"a machine-coordinate move", "G21 G90\nG0 X10\nG53 G0 X10\n", "Line 3 of the program: G53"},
        {"a work offset set by G10 L2", "G21 G90\nG10 L2 P1 X300\nG0 X150\n", "Line 2 of the program: G10"},
        {"a work offset set by G10 L20", "G21 G90\nG10 L20 P1 X0\nG0 X150\n", "G10"},
        {"a G92 shift inside the program", "G21 G90\nG0 X0\nG92 X-350\nG0 X100\n", "travel on X"},
        {"a G92 shift dropped", "G21 G90\nG92.1\nG0 X10\n", "G92.1"},
        {"another coordinate system", "G21 G90 G55\nG0 X10\n", "Line 1 of the program: G55"},
        {"the coordinate system in force", "G21 G90 G54\nG0 X10 Y10 Z-1\n", ""},
        {"a tool-length offset", "G21 G90\nG43 H1\nG0 Z0\n", "G43"},
        {"a given tool length", "G21 G90\nG43.1 Z-50\nG0 Z0\n", "G43.1"},
        {"a drilling cycle's R plane above the travel",
         "G21 G90 G17 G99\nG0 X100 Y200 Z10\nG81 X120 Y200 Z-10 R40 F300\nG80\n", "travel on Z"},
        {"a rapid past the travel", "G21 G90\nG0 X420\nG1 X10 F300\n", "travel on X"},
        {"a feed above the machine's", "G21 G90\nG1 X10 F150000\n", "Line 2 of the program: The feed"},
        // 5000 in/min is 127000 mm/min.
        {"an inch feed above the machine's", "G20 G90\nG1 X1 F5000\n", "mm/min"},
        {"inverse-time feed", "G21 G90 G93\nG1 X10 F2\n", "G93"},
        {"feed per revolution", "G21 G90 G95\nG1 X10 F0.1\n", "G95"},
        {"a spindle speed above the machine's", "G21 G90\nM3 S30000\nG1 X10 F300\n", "Line 2 of the program: The spindle"},
        {"a spindle speed below 0", "G21 G90\nM3 S-100\nG1 X10 F300\n", "Line 2 of the program: The spindle"},
        {"a feed of 0", "G21 G90\nG1 X10 F0\n", "Line 2 of the program: The feed"},
        {"a tool above the machine's", "G21 G90\nM6 T25\nG1 X10 F300\n", "Line 2 of the program: The tool number"},
        {"a block delete", "G21 G90\nG0 X10\n/G0 X500\n", "\"/\""},
        {"a one-move program", "G21 G90\nG0 X410\n", "travel on X"},
        // Turned about X by A, the point lies at Z 0; the machine's Z goes to 200.
        {"a turning program's own Z past the travel", "G21 G90\nG0 X10 Y0 Z200 A90\nG1 X20 F300\n",
         "travel on Z"},
        {"no units, the machine in inches", "G90\nG0 X1 Y1 Z-1\n", "add G21", "G20"},
        {"no units, the machine in millimetres", "G90\nG0 X1 Y1 Z-1\n", "", "G21"},
        {"no distance mode, the machine relative", "G21\nG0 X1 Y1 Z-1\n", "add G90", "G91"},
    };
    int number = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(putAt(100, 200));
        const QString name = QStringLiteral("program%1.nc").arg(++number);
        chosen = files.filePath(name);
        {
            QFile program(chosen);
            ASSERT_TRUE(program.open(QIODevice::WriteOnly));
            program.write(c.program);
        }
        // The console has followed the machine's modes again: it asks once it is idle.
        ASSERT_TRUE(waitUntil([&] {
            const MdiLineChecker::Modal &m = mdi->lineChecker().state().modal;
            return m.inch && m.absolute && m.system;
        }, 20000));
        if (c.typed) {
            ASSERT_TRUE(type(QString::fromLatin1(c.typed)).isEmpty()) << mdi->lastRefusal().toStdString();
            ASSERT_TRUE(reports(3));
        }
        click(open);
        ASSERT_TRUE(waitUntil([&] { return panel->gCodeFilePath() == chosen && !panel->isLoading(); }, 20000));
        ASSERT_TRUE(waitUntil([&] { return run->isEnabled(); }));
        const int runsBefore = *runs;
        click(run);
        if (*c.why) {
            EXPECT_TRUE(panel->lastMessage().contains(QLatin1String(c.why))) << panel->lastMessage().toStdString();
            EXPECT_EQ(*runs, runsBefore) << "the run went out";
            ASSERT_TRUE(reports(3));
            EXPECT_FALSE(status().playing) << "the program started";
            EXPECT_FALSE(QFile::exists(QDir(fake.sdFolder()).filePath(QStringLiteral("gcodes/") + name)))
                << "the program went to the machine";
        } else {
            ASSERT_TRUE(waitUntil([&] { return status().playing; }, 30000))
                << panel->lastMessage().toStdString() << boxes.join('\n').toStdString();
            ASSERT_TRUE(waitUntil([&] { return !status().playing && status().state == CNCState::Idle; }, 60000));
        }
    }
    QCoreApplication::processEvents();
    saveScreenshot(panel->grab(), QStringLiteral("device_run_program_refused"));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    EXPECT_TRUE(fake.stop()) << fake.standardError().toStdString();
}

// A program that leaves its units and distance mode to the machine, started while the console
// has not heard the modes other lines left (inches, relative): it runs in the millimetres and
// absolute positions its extent was checked in.
TEST_F(MainWindowConsoleTravel, AProgramLeavingItsModesOpenRunsInTheModesItWasCheckedIn)
{
    OwnModalHandling own;
    ASSERT_NO_FATAL_FAILURE(connectConsole());
    ASSERT_TRUE(type(QStringLiteral("M6 T1")).isEmpty()) << mdi->lastRefusal().toStdString();
    ASSERT_TRUE(waitUntil([&] { return status().tool.toolNumber == 1; }));
    ASSERT_TRUE(putAt(100, 200));
    ASSERT_NO_FATAL_FAILURE(loadProgramText(QStringLiteral("open modes.nc"), "G0 X10 Y20 Z-1\nG1 X12 F300\n"));
    ControlWidgetDisplayPanel *panel = control()->monitorPanel();
    auto *run = panel->findChild<QPushButton *>(QStringLiteral("btnMainRun"));
    ASSERT_TRUE(run);
    ASSERT_TRUE(waitUntil([&] { return run->isEnabled(); }));
    // Lines of others, and Run before the console could ask what they left.
    control()->machineController()->sendCommand(QStringLiteral("G20 G91"), true);
    click(run);
    ASSERT_TRUE(waitUntil([&] { return status().playing; }, 30000))
        << panel->lastMessage().toStdString() << boxes.join('\n').toStdString();
    ASSERT_TRUE(waitUntil([&] { return !status().playing && status().state == CNCState::Idle; }, 60000));
    ASSERT_TRUE(reports(3));
    EXPECT_NEAR(status().machinePos.x, 12, 1e-3);
    EXPECT_NEAR(status().machinePos.y, 20, 1e-3);
    EXPECT_NEAR(status().machinePos.z, -1, 1e-3);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    EXPECT_TRUE(fake.stop()) << fake.standardError().toStdString();
}

// The path-origin move is read in millimetres and absolute whatever the console left in force:
// it ends at the program's lower corner, inside the travel.
TEST_F(MainWindowConsoleTravel, ThePathOriginMoveIsReadInMillimetresAndAbsolute)
{
    OwnModalHandling own;
    ASSERT_NO_FATAL_FAILURE(connectConsole());
    ASSERT_NO_FATAL_FAILURE(loadProgramText(QStringLiteral("corner.nc"), "G21 G90\nG0 X20 Y30 Z5\nG1 Z-1 F300\nG1 X60 Y70 F600\n"));
    ControlWidgetDisplayPanel *panel = control()->monitorPanel();
    // The quick-move menu's entry picked as a user picks it.
    panel->setMenuRunner([](QMenu &menu, const QPoint &) {
        for (QAction *action : menu.actions())
            if (action->text() == QLatin1String("Path Origin"))
                action->trigger();
    });
    auto *quickMove = panel->findChild<QPushButton *>(QStringLiteral("btnTxt_QuickMove"));
    ASSERT_TRUE(quickMove);
    for (const char *modes : {"G20", "G91"}) {
        SCOPED_TRACE(modes);
        ASSERT_TRUE(putAt(100, 200));
        ASSERT_TRUE(type(QString::fromLatin1(modes)).isEmpty()) << mdi->lastRefusal().toStdString();
        ASSERT_TRUE(reports(3));
        ASSERT_TRUE(waitUntil([&] { return quickMove->isEnabled(); }));
        click(quickMove);
        ASSERT_TRUE(waitUntil([&] {
            return status().state == CNCState::Idle && std::abs(status().machinePos.x - 20) < 1e-3
                   && std::abs(status().machinePos.y - 30) < 1e-3;
        }, 20000))
            << status().machinePos.x << ", " << status().machinePos.y << " " << panel->lastMessage().toStdString();
    }
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    EXPECT_TRUE(fake.stop()) << fake.standardError().toStdString();
}

// A machine whose configuration names no limits on Z: Z keeps the user's own range, so the
// console's Z moves and a program that plunges still go out (the configuration's work area
// says nothing of Z: refusing every Z move would refuse the machine for ever).
TEST_F(MainWindowConsoleTravel, ZMovesGoOutWhereTheMachineNamesNoZTravel)
{
    OwnModalHandling own;
    ASSERT_TRUE(QDir().mkpath(card.filePath(QStringLiteral("sd"))));
    {
        QFile config(card.filePath(QStringLiteral("sd/config.txt")));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write("wifi.machine_name = Fake Mill\ncoordinate.worksize_x = 420\ncoordinate.worksize_y = 420\n"
                     "coordinate.anchor1_x = 0\ncoordinate.anchor1_y = 0\n");
    }
    ASSERT_NO_FATAL_FAILURE(connectConsole());
    ASSERT_TRUE(putAt(100, 100, 0));
    for (const char *line : {"G21 G91 G0 Z-1", "G21 G91 G1 X1 Z-1 F300", "G17 G21 G91 G2 X0 Y0 Z-1 I5 J0 F300",
                             "G21 G90 G53 G0 Z-5"}) {
        SCOPED_TRACE(line);
        QString why = type(QString::fromLatin1(line));
        for (int tries = 0; why.contains(QLatin1String("in a moment")) && tries < 10; ++tries) {
            ASSERT_TRUE(reports(3));
            why = type(QString::fromLatin1(line));
        }
        EXPECT_TRUE(why.isEmpty()) << why.toStdString();
        ASSERT_TRUE(reports(3));
    }
    QString why = type(QStringLiteral("G21 G91 G0 X1"));
    for (int tries = 0; !why.isEmpty() && tries < 10; ++tries) {
        ASSERT_TRUE(reports(3));
        why = type(QStringLiteral("G21 G91 G0 X1"));
    }
    EXPECT_TRUE(why.isEmpty()) << why.toStdString();
    ASSERT_TRUE(waitUntil([&] { return status().machinePos.x == 102; }));
    EXPECT_LT(status().machinePos.z, 0);

    // The program's tool in the spindle, so only the travel decides.
    ASSERT_TRUE(type(QStringLiteral("M6 T1")).isEmpty()) << mdi->lastRefusal().toStdString();
    ASSERT_TRUE(waitUntil([&] { return status().tool.toolNumber == 1; }));
    ASSERT_NO_FATAL_FAILURE(loadProgramText(QStringLiteral("plunge.nc"), "M6 T1\nG21 G90\nG0 X0 Y0\nG1 Z-1 F300\nG1 X10 F600\n"));
    ControlWidgetDisplayPanel *panel = control()->monitorPanel();
    auto *run = panel->findChild<QPushButton *>(QStringLiteral("btnMainRun"));
    ASSERT_TRUE(run);
    ASSERT_TRUE(waitUntil([&] { return run->isEnabled(); }));
    click(run);
    ASSERT_TRUE(waitUntil([&] { return status().playing; }, 30000)) << panel->lastMessage().toStdString();
    ASSERT_TRUE(waitUntil([&] { return !status().playing && status().state == CNCState::Idle; }, 60000));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    EXPECT_TRUE(fake.stop()) << fake.standardError().toStdString();
}

// A machine that reports in inches gives its offsets in inches too: the console holds moves in
// another coordinate system to the travel in millimetres, so none ends past it.
TEST_F(MainWindowConsoleTravel, OffsetsOfAMachineReportingInInchesAreHeldInMillimetres)
{
    OwnModalHandling own;
    ASSERT_NO_FATAL_FAILURE(connectConsole({QStringLiteral("--report-inches")}));
    ASSERT_TRUE(waitUntil([&] { return CNCStateManager::instance().machineInfo().inchReport; }));
    ASSERT_TRUE(putAt(10, 200));
    // Lines of others: the console asks the machine for its offsets again.
    control()->machineController()->sendCommand(QStringLiteral("G10 L2 P2 X300"), true);
    ASSERT_TRUE(reports(3));
    const ConsoleStep steps[] = {
        // Each line picks its coordinate system itself, so only the machine's reply gives the
        // offset it is checked with.
        {"G21 G90 G55 G0 X150", "travel on X"},
        {"G21 G90 G55 G0 X104", nullptr},
        {"G21 G90 G54 G0 X20", nullptr},
        {"G21 G90 G55 G0 X-100"},
    };
    const double endsAt[] = {10, 404, 20, 200};
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const ConsoleStep &step = steps[i];
        SCOPED_TRACE(step.line);
        QString why = type(QString::fromLatin1(step.line));
        for (int tries = 0; why.contains(QLatin1String("in a moment")) && tries < 10; ++tries) {
            ASSERT_TRUE(reports(3));
            why = type(QString::fromLatin1(step.line));
        }
        if (step.why)
            EXPECT_TRUE(why.contains(QLatin1String(step.why))) << why.toStdString() << "\n" << consoleTail();
        else
            EXPECT_TRUE(why.isEmpty()) << why.toStdString();
        ASSERT_TRUE(reports(3));
        ASSERT_TRUE(waitUntil([&] { return status().state == CNCState::Idle; }));
        EXPECT_NEAR(status().machinePos.x, endsAt[i], 3e-3) << consoleTail();
        EXPECT_LE(status().machinePos.x, 405 + 3e-3);
    }
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    EXPECT_TRUE(fake.stop()) << fake.standardError().toStdString();
}

} // namespace fenrik::test
