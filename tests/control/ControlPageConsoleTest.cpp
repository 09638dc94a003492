// The page's console lines, jogs, origins and ways out of an emergency stop on the machine.
#include "ControlPageMachineFixture.h"

#include <jobui/WorkOriginAnchors.h>
#include <machine/session/HardwareManager.h>
#include <machine/session/SafetyManager.h>
#include <monitor/DisplayGCodeMDIWdg.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>

#include <limits>
#include <optional>
#include <vector>

namespace controlpagetest {

// Console lines typed at the machine, each case from machine (100, 50, -5) with the work origin
// at the machine's zero and the modes unknown to the console (set by lines of others). Every
// refused line stays in the entry with its reason, none of them reaches the machine, and the
// machine never stands past its travel.
TEST_F(ControlPageMachineTest, MdiConsoleNeverMovesTheMachinePastItsTravel)
{
    machine.enableFirmware(FakeFirmware::Settings{});
    // Every case waits for a few status reports: the session asks for them often.
    ASSERT_TRUE(fenrik::test::loadQuickLinkConfig(settingsDir.path(), "status_poll_interval=40\n"));
    ASSERT_TRUE(connectIdlePanel());
    MachineController *controller = page->machineController();
    DisplayGCodeMDIWdg *mdi = page->gcodeText();
    SafetyManager *safety = controller->safetyManager();
    ASSERT_TRUE(mdi && safety);
    // The position check at the end of each case repeats this box in numbers, so a limit changed
    // here has to be changed there too.
    safety->setAxisLimits("X", -10, 300);
    safety->setAxisLimits("Y", -10, 200);
    safety->setAxisLimits("Z", -80, 10);
    auto *entry = mdi->findChild<QLineEdit *>(QStringLiteral("lineEdit_MDI_EnterCmd"));
    ASSERT_TRUE(entry);

    struct Step
    {
        const char *line;
        // Empty when the line goes out; else a part of the reason the console shows.
        const char *why;
    };
    struct Case
    {
        const char *name;
        // Steps run in order and nothing is put back between them, so the position and modes an
        // accepted line leaves count for the next one. In the second case X120 takes the machine
        // from 100 to 220; the same move again would end at 340, past 300. The "(again)" keeps the
        // refused line's text apart from the accepted one, which the console log already holds.
        std::vector<Step> steps;
    };
    // With X ending at 300: 8 inches are 203.2 mm and lead from 100 to 303.2, while 7 inches are
    // 177.8 mm and lead to 277.8. Naming the point at 100 X-900 puts the work zero at 1000, so X12
    // means 1012. Both arcs of 140 turn about (170, 50) with radius 70: counterclockwise dips to Y
    // -20, below -10, while clockwise peaks at Y 120. The full circle turns about (100, 130) with
    // radius 80 and reaches Y 210, above 200.
    const Case cases[] = {
        {"jog", {{"$J=G91 X900 F1000", "travel on X"}, {"$J=G21 G91 X100 F1000", ""}}},
        {"relative on its own line", {{"G21 G91", ""}, {"G0 X120", ""}, {"G0 X120 (again)", "travel on X"}}},
        {"inches on their own line", {{"G20", ""}, {"G0 X100", "travel on X"}}},
        {"inches and relative", {{"G20 G91", ""}, {"G0 X8", "travel on X"}, {"G0 X7", ""}}},
        {"G92", {{"G21 G92 X-900", ""}, {"G21 G90 G0 X12", "travel on X"}}},
        {"G10 L20", {{"G21 G10 L20 P0 X-900", ""}, {"G21 G90 G0 X12", "travel on X"}}},
        {"G28 through a point", {{"G28 X900", "G28"}, {"G28", "G28"}}},
        {"G53", {{"G21 G53 G0 X305", "travel on X"}, {"G21 G53 G0 X295", ""}}},
        {"huge radius", {{"G17 G21 G90 G2 X100 Y50 R1e300 F100", "E300"},
                         {"G17 G21 G90 G2 X100 Y60 R100000000 F100", "out of range"}}},
        {"feeds", {{"G21 G91 G1 X1 F1e308", "E308"}, {"G21 G91 G1 X1 F-100", "feed"},
                   {"G21 G91 G1 X1 F100000000", "out of range"}, {"G21 G91 G1 X1 F500", ""}}},
        {"arc extent", {{"G17 G21 G91 G3 X140 Y0 I70 J0 F100", "travel on Y"},
                        {"G17 G21 G91 G2 X140 Y0 I70 J0 F100", ""}}},
        {"full circle", {{"G17 G21 G91 G2 X0 Y0 I0 J80 F100", "travel on Y"}}},
        {"lower case and comments", {{"g21 g90 g0 x10 (x900)", ""}, {"g91 g0 x295", "travel on X"}}},
        {"parameters", {{"G21 G90 G0 X#1", "Parameters"}}},
        {"a buffered program line", {{"buffer G21 G90 G0 X900", "travel on X"}}},
        {"machine settings", {{"$130=900", "settings"}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The test's own lines put the machine back; the console takes them as lines of others.
        QSignalSpy reports(controller, &MachineController::sigStatusDataReceived);
        // The offsets go first, and their zeros mean the same in either unit, so a G20 left by the
        // case before does not matter. G21 G90 then restores the modes, and G53 makes the move
        // count from the machine's zero.
        for (const char *line : {"G92.1", "G10 L2 P1 X0 Y0 Z0", "G21 G90 G54 G53 G0 X100 Y50 Z-5"})
            controller->sendCommand(QString::fromLatin1(line), true);
        // The first report after them tells the console of these lines, two more settle it.
        ASSERT_TRUE(waitUntil([&] {
            // Empty while no machine position is known, so it is tested before it is read. Reports
            // sent while the machine is still elsewhere do not end the wait.
            const std::optional<MdiLineChecker::Axes> at = mdi->lineChecker().state().machine;
            return reports.count() >= 3 && mdi->lineChecker().settled() && at && (*at)[0] == 100
                   && (*at)[1] == 50;
        })) << "the console never saw the machine settle";
        // Collected here and looked for only after the marker below: right after a refusal, a
        // missing line could merely be one that has not arrived yet.
        std::vector<QByteArray> refused;
        for (const Step &step : c.steps) {
            SCOPED_TRACE(step.line);
            entry->setText(QString::fromLatin1(step.line));
            QTest::keyClick(entry, Qt::Key_Return);
            if (*step.why) {
                EXPECT_TRUE(mdi->lastRefusal().contains(QLatin1String(step.why)))
                    << mdi->lastRefusal().toStdString();
                EXPECT_EQ(entry->text(), QString::fromLatin1(step.line));
                refused.push_back(step.line);
            } else {
                // An accepted line also has to clear the reason of a refused one before it, as in
                // the arc case.
                EXPECT_TRUE(mdi->lastRefusal().isEmpty()) << mdi->lastRefusal().toStdString();
                EXPECT_TRUE(waitUntil([&] { return sawLine(step.line); }, 5000));
            }
        }
        // A dwell of zero moves nothing and only marks a place in the log. It is sent after the
        // steps, so a refused line still absent when it shows up was not sent. The case name makes
        // it unique, as the log grows over all cases.
        const QByteArray marker = QByteArray("G4 P0 (") + c.name + ")";
        controller->sendCommand(QString::fromLatin1(marker), true);
        ASSERT_TRUE(waitUntil([&] { return sawLine(marker); }));
        for (const QByteArray &line : refused)
            EXPECT_FALSE(sawLine(line)) << line.toStdString();
        const FakeMachine::Position at = machine.position();
        EXPECT_TRUE(at.x >= -10 && at.x <= 300 && at.y >= -10 && at.y <= 200 && at.z >= -80 && at.z <= 10)
            << at.x << ", " << at.y << ", " << at.z;
    }
}

// The page's own moves are checked in millimetres: an inch mode a console line left in force
// must not make a jog of the pad land 25.4 times as far.
TEST_F(ControlPageMachineTest, PadJogsKeepTheirMillimetresAfterAConsoleInchMode)
{
    machine.enableFirmware(FakeFirmware::Settings{});
    ControlWidgetDisplayPanel *panel = connectIdlePanel();
    ASSERT_TRUE(panel);
    SafetyManager *safety = page->machineController()->safetyManager();
    safety->setAxisLimits("X", -10, 300);
    auto *entry = page->gcodeText()->findChild<QLineEdit *>(QStringLiteral("lineEdit_MDI_EnterCmd"));
    auto *steps = panel->findChild<QComboBox *>(QStringLiteral("cmbJogStep"));
    auto *jog = panel->findChild<QPushButton *>(QStringLiteral("btnJogXPlus"));
    ASSERT_TRUE(entry && steps && jog);
    entry->setText(QStringLiteral("G20"));
    QTest::keyClick(entry, Qt::Key_Return);
    // The jog must not start before the machine has G20, or the test would run in millimetre mode
    // and prove nothing.
    ASSERT_TRUE(waitUntil([&] { return sawLine("G20"); }, 5000)) << page->gcodeText()->lastRefusal().toStdString();
    steps->setCurrentIndex(steps->findData(5.0));
    const FakeMachine::Position before = machine.position();
    jog->click();
    page->machineController()->sendCommand(QStringLiteral("G4 P0 (jogged)"), true);
    ASSERT_TRUE(waitUntil([&] { return sawLine("G4 P0 (jogged)"); })) << panel->lastMessage().toStdString();
    // 5 mm taken as inches would be 127 mm. The tolerance only absorbs rounding.
    EXPECT_NEAR(machine.position().x - before.x, 5.0, 1e-9);
}

// A stop the hardware raises holds the page's moves; the page's Unlock is the way out of it.
TEST_F(ControlPageMachineTest, UnlockEndsAHardwareEmergencyStopThePageHonours)
{
    machine.enableFirmware(FakeFirmware::Settings{});
    ControlWidgetDisplayPanel *panel = connectIdlePanel();
    ASSERT_TRUE(panel);
    MachineController *controller = page->machineController();
    controller->safetyManager()->setAxisLimits("X", -10, 300);
    auto *jog = panel->findChild<QPushButton *>(QStringLiteral("btnJogXPlus"));
    auto *unlock = panel->findChild<QPushButton *>(QStringLiteral("btnTxt_Unlock"));
    ASSERT_TRUE(jog && unlock);
    // Raised at the hardware manager but checked at the safety manager: the stop has to pass from
    // one to the other at once, as nothing waits in between.
    controller->hardwareManager()->emergencyStop();
    ASSERT_TRUE(controller->safetyManager()->isEmergencyStopActive());
    const FakeMachine::Position before = machine.position();
    jog->click();
    // This line still goes out during the stop, which shows that the link works and that the
    // missing jog is held rather than late.
    controller->sendCommand(QStringLiteral("G4 P0 (held)"), true);
    ASSERT_TRUE(waitUntil([&] { return sawLine("G4 P0 (held)"); }));
    EXPECT_EQ(machine.position().x, before.x);
    unlock->click();
    ASSERT_TRUE(waitUntil([&] { return sawLine("$X"); }, 5000));
    EXPECT_FALSE(controller->safetyManager()->isEmergencyStopActive());
    ASSERT_TRUE(waitUntil([&] { return label("lblDeviceState") == QLatin1String("Idle"); }));
    jog->click();
    // The test picks no jog step, so 1.0 is the step in force after connecting. The difference is
    // taken from the position before the stop.
    EXPECT_TRUE(waitUntil([&] { return machine.position().x - before.x == 1.0; }, 5000))
        << panel->lastMessage().toStdString();
}

// The origins the page sets are millimetres, also after a console G20: the machine reads their
// words in the units in force.
TEST_F(ControlPageMachineTest, OriginsKeepTheirMillimetresAfterAConsoleInchMode)
{
    machine.enableFirmware(FakeFirmware::Settings{});
    ControlWidgetDisplayPanel *panel = connectIdlePanel();
    ASSERT_TRUE(panel);
    MachineController *controller = page->machineController();
    SafetyManager *safety = controller->safetyManager();
    safety->setAxisLimits("X", -10, 300);
    safety->setAxisLimits("Y", -10, 200);
    auto *entry = page->gcodeText()->findChild<QLineEdit *>(QStringLiteral("lineEdit_MDI_EnterCmd"));
    ASSERT_TRUE(entry);
    const double none = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        const char *name;
        std::function<void()> set;
        // The machine point G0 X0 Y0 then reaches: the origin in machine coordinates.
        double x;
        double y;
    };
    // Read as inches, 40 would land at 1016 mm, and -20 would put the origin at 508 mm.
    const Case cases[] = {
        {"origin from the current position", [&] { panel->onSetWorkOrigin(int(jobui::WorkOriginAnchor::CurrentPosition), 40, 30); },
         40, 30},
        // Work (-20, -15) at machine (0, 0): the work zero lies at machine (20, 15).
        {"work coordinates", [&] { emit panel->sigSetCoordinateOriginPt(-20, -15, none, none); }, 20, 15},
    };
    // Does two jobs: it numbers the marker lines, and it equals the count of G20 lines the log has
    // to hold, since each case types one.
    int marker = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray back = "G4 P0 (back " + QByteArray::number(++marker) + ")";
        // The move comes first because G10 L20 gives the coordinates in its line to the point
        // where the machine stands. Only at machine (0, 0) does X0 Y0 put the G54 origin there
        // too. G21 also ends the inch mode of the case before.
        controller->sendCommand(QStringLiteral("G21 G90 G53 G0 X0 Y0"), true);
        controller->sendCommand(QStringLiteral("G21 G90 G54 G10 L20 P1 X0 Y0"), true);
        controller->sendCommand(QString::fromLatin1(back), true);
        ASSERT_TRUE(waitUntil([&] { return sawLine(back); }, 5000));
        ASSERT_TRUE(waitUntil([&] { return label("lblDeviceState") == QLatin1String("Idle"); }));
        entry->setText(QStringLiteral("G20"));
        QTest::keyClick(entry, Qt::Key_Return);
        // From the second case on the log already holds a G20, so sawLine would return at once;
        // the count rises only when this case's line arrives.
        ASSERT_TRUE(waitUntil([&] { return consoleLines().count("G20") == marker; }, 5000))
            << page->gcodeText()->lastRefusal().toStdString();
        const int before = consoleLines().size();
        c.set();
        ASSERT_TRUE(waitUntil([&] { return consoleLines().size() > before; }, 5000))
            << panel->lastMessage().toStdString();
        const QByteArray probe = "G4 P0 (at origin " + QByteArray::number(marker) + ")";
        // Without G53 the move goes by the work origin, so the machine point it ends at is the
        // origin itself.
        controller->sendCommand(QStringLiteral("G21 G90 G0 X0 Y0"), true);
        controller->sendCommand(QString::fromLatin1(probe), true);
        ASSERT_TRUE(waitUntil([&] { return sawLine(probe); }, 5000)) << consoleLines().join('|').toStdString();
        EXPECT_NEAR(machine.position().x, c.x, 1e-6) << consoleLines().join('|').toStdString();
        EXPECT_NEAR(machine.position().y, c.y, 1e-6);
    }
}

// Unlock, the panel's Reset and the alarm prompt's Reset end an emergency stop: spindle and laser
// answer again after each, and not before.
TEST_F(ControlPageMachineTest, EachWayOutOfAnEmergencyStopFreesSpindleAndLaser)
{
    boxes.stop();
    ControlWidgetDisplayPanel *panel = connectIdlePanel();
    ASSERT_TRUE(panel);
    MachineController *controller = page->machineController();
    HardwareManager *hardware = controller->hardwareManager();
    // ASSERT_TRUE leaves only the lambda, not the test: a missing button is reported, and the case
    // then goes on to its wait for the sent line.
    const auto click = [&](const char *name) {
        auto *button = panel->findChild<QPushButton *>(QLatin1String(name));
        ASSERT_TRUE(button) << name;
        button->click();
    };
    struct Case
    {
        const char *name;
        std::function<void()> wayOut;
        QByteArray sent;
    };
    // The machine's prompt for the state in `report`, answered with Reset.
    const auto promptReset = [&](const QByteArray &report) {
        machine.setStatusReport(report);
        MyMessageBox *prompt = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            prompt = page->findChild<MyMessageBox *>(QStringLiteral("machinePrompt"));
            return prompt && prompt->isVisible();
        }));
        QAbstractButton *confirm = nullptr;
        for (QAbstractButton *button : prompt->buttons())
            if (button->text() == QLatin1String("Reset"))
                confirm = button;
        ASSERT_TRUE(confirm);
        confirm->click();
    };
    // The alarm report carries H:21, a code whose prompt offers Reset. With H:1 the prompt offers
    // Unlock instead, and promptReset would find no button.
    const Case cases[] = {
        {"unlock", [&] { click("btnTxt_Unlock"); }, "$X"},
        {"panel reset", [&] { click("btnTxt_Reset"); }, "reset"},
        {"alarm prompt reset",
         [&] { promptReset("<Alarm|MPos:0.000,0.000,0.000|WPos:0.000,0.000,0.000|C:2,0,0,0|H:21|FS:0,0>"); },
         "reset"},
        {"sleep prompt reset",
         [&] { promptReset("<Sleep|MPos:0.000,0.000,0.000|WPos:0.000,0.000,0.000|C:2,0,0,0|FS:0,0>"); },
         "reset"},
    };
    int marker = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        hardware->emergencyStop();
        ASSERT_TRUE(controller->safetyManager()->isEmergencyStopActive());
        // The log runs through all four cases, so growth over these numbers counts, not presence:
        // the "reset" of the second case would otherwise pass for that of the third.
        const int spindles = consoleLines().count("M331");
        const int lasers = consoleLines().count("M3230");
        const int outs = consoleLines().count(c.sent);
        // Held: neither goes out while the stop lasts, and the page says so.
        QSignalSpy notices(page.get(), &ControlWidget::sigTransferNotice);
        // Each command has to be refused within the emit itself, as the notices are counted right
        // after, with no wait. The spy is new in each case, so two means one per command.
        emit panel->sigSetspindleSHVal(true, 10000);
        emit panel->sigSetEnbleLaserVal(true, 30);
        ASSERT_EQ(notices.count(), 2);
        for (const QList<QVariant> &notice : notices)
            EXPECT_EQ(notice.at(0).toString(), QLatin1String("The machine did not take the command."));
        const QByteArray held = "G4 P0 (held " + QByteArray::number(++marker) + ")";
        controller->sendCommand(QString::fromLatin1(held), true);
        ASSERT_TRUE(waitUntil([&] { return sawLine(held); }, 5000));
        EXPECT_EQ(consoleLines().count("M331"), spindles);
        EXPECT_EQ(consoleLines().count("M3230"), lasers);

        c.wayOut();
        ASSERT_TRUE(waitUntil([&] { return consoleLines().count(c.sent) > outs; }, 5000));
        EXPECT_FALSE(controller->safetyManager()->isEmergencyStopActive());
        EXPECT_FALSE(hardware->isEmergencyStopActive());
        // The prompt cases left an alarm or sleep report behind. The page has to show Idle before
        // spindle and laser are tried again, so that this state does not decide the result.
        machine.setStatusReport("<Idle|MPos:0.000,0.000,0.000|WPos:0.000,0.000,0.000|C:2,0,0,0|FS:0,0>");
        ASSERT_TRUE(waitUntil([&] { return label("lblDeviceState") == QLatin1String("Idle"); }));
        emit panel->sigSetspindleSHVal(true, 10000);
        emit panel->sigSetEnbleLaserVal(true, 30);
        EXPECT_TRUE(waitUntil([&] { return consoleLines().count("M331") > spindles; }, 5000));
        EXPECT_TRUE(waitUntil([&] { return consoleLines().count("M3230") > lasers; }, 5000));
        emit panel->sigSetspindleSHVal(false, 0);
        emit panel->sigSetEnbleLaserVal(false, 0);
        // Carries out pending deleteLater calls now. The next case looks its prompt up by name,
        // and a visible leftover would be taken for the new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(waitUntil([&] {
            MyMessageBox *left = page->findChild<MyMessageBox *>(QStringLiteral("machinePrompt"));
            return !left || !left->isVisible();
        }));
    }
}

} // namespace controlpagetest
