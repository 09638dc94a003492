/*
 * Drives the task wizard page the way a user and a machine would: buttons are clicked and fields
 * set by object name, machine reports are fed in through onStatusUpdated, and the outcome is read
 * from emitted signals, widget states and the shared job run settings. Time, machine status and
 * dialog answers come from the fixture, so waits and hold-offs are stepped by hand and no dialog
 * blocks. Positions are in millimetres, with anchor 1 at machine (-300, -200) and the four-axis
 * origin at X -308. An origin is applied in two steps: the page emits a request, then waits until
 * a status report shows the requested origin.
 */
#include "JobTestMachine.h"

#include <job/JobPageModals.h>
#include <job/JobRunSettings.h>
#include <job/MachiningTaskManager.h>
#include <widgets/CusComboBox.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>

#include <gtest/gtest.h>

namespace {

// The machine at MPos (-250, -150) with WPos (10, 20), so its
// work origin is (-260, -170): 40, 30 from anchor 1.
CNCStatus machineAt(double workX = 10, double workY = 20)
{
    // Only the fields the page's origin and model checks depend on here are overridden; the rest
    // stays as the common job test machine has it.
    CNCStatus status = jobTestMachine();
    status.machinePos.x = -250;
    status.machinePos.y = -150;
    status.workPos.x = workX;
    status.workPos.y = workY;
    // Code and name are separate inputs and are varied separately below: the rack test changes
    // only the code, the anchor test only the name.
    status.info.modelCode = int(MachineModel::Q5);
    status.info.modelName = "Q5";
    return status;
}

// Reports the origin (ox, oy) in machine coordinates.
void reportOrigin(CNCStatus &status, double ox, double oy)
{
    // The origin is machine position minus work position, so the machine stays where it is and
    // only the work position moves. With the machine at (-250, -150), origin (-290, -170) gives
    // work position (40, 20). The page learns of it only at the next onStatusUpdated, or when it
    // next asks for the status.
    status.workPos.x = status.machinePos.x - ox;
    status.workPos.y = status.machinePos.y - oy;
}

// Holds the page together with everything it asks from outside. The page gets lambdas that read
// nowMs and status at the time of the call, so assigning these members is enough to move the clock
// or the machine. Questions and warnings are recorded instead of shown.
class MachiningTaskManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The run settings are shared by the whole process; without this reset the choices of one
        // test would be the starting values of the next.
        job::jobRunSettings() = job::JobRunSettings();
        JobPageModals::question() = [this](QWidget *, const QString &title, const QString &text,
                                           QMessageBox::StandardButtons, QMessageBox::StandardButton) {
            // Title and text are joined by a bar, so a test can check the title with startsWith
            // and the closing question with endsWith. The answer is read when the question is
            // asked and may be changed between clicks.
            questions << title + QLatin1Char('|') + text;
            return answer;
        };
        JobPageModals::warning() = [this](QWidget *, const QString &, const QString &text) { warnings << text; };
        page = std::make_unique<MachiningTaskManager>(
            nullptr, [this] { return nowMs; }, [this] { return status; });
        // Width 60 and height 40 put the centre of the program at (30, 20), which the Z-probe
        // tests expect as the default point.
        page->setProgramBounds(QRectF(0, 0, 60, 40));
    }
    void TearDown() override
    {
        // The page goes first, while the handlers and the members its lambdas read still exist.
        // The handlers capture this fixture, so they must not stay installed after it is gone.
        page.reset();
        JobPageModals::reset();
    }

    template <typename T>
    T *child(const char *name) const
    {
        // Both the object name and the type must match, so renaming a widget in the page breaks
        // the lookup here. EXPECT is used because the fatal ASSERT macros cannot be used in a
        // function that returns a value.
        T *w = page->findChild<T *>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // QAbstractButton::click does nothing on a disabled button but does work on a hidden one. Some
    // tests rely on this to show that the page itself turns the click down.
    void click(const char *name) { child<QAbstractButton>(name)->click(); }
    UnitDoubleSpinBox *box(const char *name) const { return child<UnitDoubleSpinBox>(name); }

    CNCStatus status = machineAt();
    // Milliseconds, moved only by the tests; real time passing has no effect on what the page
    // reads here.
    qint64 nowMs = 1000;
    // No is the default, so a question a test did not expect is declined, and it still shows up in
    // questions.
    QMessageBox::StandardButton answer = QMessageBox::No;
    QStringList questions;
    QStringList warnings;
    std::unique_ptr<MachiningTaskManager> page;
};

// The shortcut applies the edited origin once and finishes only when the machine reports it;
// a report within rounding counts, and every navigation waits meanwhile.
TEST_F(MachiningTaskManagerTest, SetOriginShortcutFinishesWhenTheMachineReportsTheOrigin)
{
    page->startTask(1, MachiningTaskManager::SetOriginShortcut, false, GCodeHeaderInfo(), true);
    ASSERT_EQ(page->currentPage(), int(MachiningTaskManager::PageSetOrigin));
    // The machine's origin (-260, -170) less anchor 1 at (-300, -200) gives (40, 30).
    EXPECT_DOUBLE_EQ(box("dWorkOriginXOffset")->value(), 40);
    EXPECT_DOUBLE_EQ(box("dWorkOriginYOffset")->value(), 30);
    EXPECT_FALSE(page->isOriginModified()) << "the fields start as the machine's origin";

    // The spies are connected directly, so a signal emitted inside a click is already counted when
    // the click returns and no event loop is needed.
    QSignalSpy origin(page.get(), &MachiningTaskManager::sigWorkOriginConfigured);
    QSignalSpy finished(page.get(), &MachiningTaskManager::sigShortcutActionFinished);
    QSignalSpy cancelled(page.get(), &MachiningTaskManager::sigTaskCancelled);
    box("dWorkOriginXOffset")->setValue(55.5);
    EXPECT_TRUE(page->isOriginModified());
    click("btnMain_ConfirmOrExec");
    ASSERT_EQ(origin.count(), 1);
    // The request carries the reference first, then the X and Y offsets from it. Y was not edited
    // and goes along with its current value, 30.
    EXPECT_EQ(origin.at(0).at(0).toInt(), 1);
    EXPECT_DOUBLE_EQ(origin.at(0).at(1).toDouble(), 55.5);
    EXPECT_DOUBLE_EQ(origin.at(0).at(2).toDouble(), 30);
    EXPECT_TRUE(page->isWaitingForOrigin());
    EXPECT_EQ(child<QPushButton>("btnTxt_setOrigin")->text(), QStringLiteral("Setting..."));

    // Neither cancelling nor confirming gets through during the wait: the first would drop a task
    // whose origin is still on its way, the second would send the origin twice.
    click("btnTxt_cancel");
    click("btnMain_ConfirmOrExec");
    EXPECT_EQ(cancelled.count(), 0);
    EXPECT_EQ(origin.count(), 1);

    // A stale report changes nothing; one 1.2 um off the target is the target.
    nowMs += 200;
    // The status still gives offset 40 where 55.5 was asked for, so this report must not end the
    // wait. Only 200 ms have passed, far from the time limit.
    page->onStatusUpdated(status);
    EXPECT_TRUE(page->isWaitingForOrigin());
    // The target is machine (-244.5, -170); the report misses it by 0.0012 mm on both axes, in
    // opposite directions, so an exact comparison would never finish the wait.
    reportOrigin(status, -300 + 55.5 + 0.0012, -200 + 30 - 0.0012);
    page->onStatusUpdated(status);
    EXPECT_FALSE(page->isWaitingForOrigin());
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(warnings.isEmpty());
}

// Pins the limit of the wait at 3000 ms: at 2999 the page still waits, one millisecond later it
// gives up. A failed wait must leave the edit and the button ready for another try.
TEST_F(MachiningTaskManagerTest, OriginWithoutReportFailsAfterTheWaitAndCanBeRetried)
{
    page->startTask(1, MachiningTaskManager::SetOriginShortcut, false, GCodeHeaderInfo(), true);
    QSignalSpy origin(page.get(), &MachiningTaskManager::sigWorkOriginConfigured);
    QSignalSpy finished(page.get(), &MachiningTaskManager::sigShortcutActionFinished);
    box("dWorkOriginXOffset")->setValue(12);
    click("btnTxt_setOrigin");
    ASSERT_TRUE(page->isWaitingForOrigin());
    nowMs += 2999;
    // The tick is called by name, so the timer need not fire and the fixture's clock alone
    // decides. The name must stay that of an invokable method; otherwise the call only returns
    // false and the page never times out here.
    QMetaObject::invokeMethod(page.get(), "__onOriginWaitTick");
    EXPECT_TRUE(page->isWaitingForOrigin());
    nowMs += 1;
    QMetaObject::invokeMethod(page.get(), "__onOriginWaitTick");
    EXPECT_FALSE(page->isWaitingForOrigin());
    ASSERT_EQ(warnings.count(), 1);
    EXPECT_EQ(warnings.at(0), QStringLiteral("Failed to set work origin. Please retry."));
    // The machine still has offset 40, so the 12 in the field remains an unapplied edit.
    EXPECT_TRUE(page->isOriginModified());
    EXPECT_EQ(finished.count(), 0);
    EXPECT_TRUE(child<QPushButton>("btnTxt_setOrigin")->isEnabled());
    EXPECT_DOUBLE_EQ(box("dWorkOriginXOffset")->value(), 12) << "the edit stays for a retry";

    // A refusal by the panel ends the wait at once.
    click("btnTxt_setOrigin");
    EXPECT_EQ(origin.count(), 2);
    // The clock has not moved since the second click, so it is the refusal and not the time limit
    // that ends this wait. It warns as well, which makes two warnings.
    page->onOriginRefused();
    EXPECT_FALSE(page->isWaitingForOrigin());
    EXPECT_EQ(warnings.count(), 2);
}

// A four-axis job offers one reference, number 4, and locks Y at zero. The machine's own Y origin
// must leak neither into the field nor into the request.
TEST_F(MachiningTaskManagerTest, FourAxisOriginNeverCarriesAYOffset)
{
    GCodeHeaderInfo header;
    // QRectF takes x, y, width and height: the program runs from X 0 to 80 and from Y -10 to 10.
    // As it starts at X 0, its edge nearest the chuck lies right at the work origin.
    page->setProgramBounds(QRectF(0, -10, 80, 20));
    page->startTask(1, MachiningTaskManager::SetOriginShortcut, true, header, true);
    auto *origins = child<CusComboBox>("comboBox_origin");
    ASSERT_EQ(origins->count(), 1);
    EXPECT_EQ(origins->itemData(0).toInt(), 4);
    EXPECT_DOUBLE_EQ(box("dWorkOriginYOffset")->value(), 0);
    EXPECT_FALSE(box("dWorkOriginYOffset")->isEnabled());
    QSignalSpy origin(page.get(), &MachiningTaskManager::sigWorkOriginConfigured);
    // 100 mm from the four-axis origin keeps the program well clear of the chuck.
    box("dWorkOriginXOffset")->setValue(100);
    click("btnTxt_setOrigin");
    ASSERT_EQ(origin.count(), 1);
    EXPECT_EQ(origin.at(0).at(0).toInt(), 4);
    EXPECT_DOUBLE_EQ(origin.at(0).at(2).toDouble(), 0);
    EXPECT_TRUE(questions.isEmpty());
}

// Too close to the chuck asks first; refusing sends nothing.
TEST_F(MachiningTaskManagerTest, ChuckRiskAsksBeforeApplying)
{
    page->setProgramBounds(QRectF(0, -10, 80, 20));
    page->startTask(1, MachiningTaskManager::SetOriginShortcut, true, GCodeHeaderInfo(), true);
    QSignalSpy origin(page.get(), &MachiningTaskManager::sigWorkOriginConfigured);
    // Chuck X -308 + 45 = -263 is the boundary; the four-axis origin X is -308.
    box("dWorkOriginXOffset")->setValue(44.9);
    // Offset 44.9 puts the program's edge at -263.1, 0.1 mm past the boundary.
    answer = QMessageBox::No;
    click("btnTxt_setOrigin");
    ASSERT_EQ(questions.count(), 1);
    EXPECT_TRUE(questions.at(0).startsWith(QStringLiteral("Collision Risk|")));
    EXPECT_TRUE(questions.at(0).endsWith(QStringLiteral("\n\nApply this work origin anyway?")));
    EXPECT_EQ(origin.count(), 0);
    EXPECT_FALSE(page->isWaitingForOrigin());

    // Cleared so that the check below sees only what the second click asks. Offset 45 lands
    // exactly on -263, which fixes the comparison as strict.
    questions.clear();
    box("dWorkOriginXOffset")->setValue(45);
    click("btnTxt_setOrigin");
    EXPECT_TRUE(questions.isEmpty()) << "exactly the clearance is clear";
    EXPECT_EQ(origin.count(), 1);
}

// The tool-rack band asks only on the rack machine; Cancel sends nothing.
TEST_F(MachiningTaskManagerTest, ToolRackRiskAsksOnlyOnTheRackMachine)
{
    page->setProgramBounds(QRectF(0, 0, 50, 40));
    // Both passes use the same origin and program, and the model name stays Q5, so the model code
    // alone must decide whether the rack matters.
    for (const int model : {int(MachineModel::Q5), int(MachineModel::V3KATC)}) {
        SCOPED_TRACE(model);
        status = machineAt();
        status.info.modelCode = model;
        questions.clear();
        page->startTask(1, MachiningTaskManager::SetOriginShortcut, false, GCodeHeaderInfo(), true);
        // Created inside the loop, so the count starts at zero for each model.
        QSignalSpy origin(page.get(), &MachiningTaskManager::sigWorkOriginConfigured);
        // Origin Y -50: the program reaches Y -10, into the band from -25.
        box("dWorkOriginXOffset")->setValue(100);
        box("dWorkOriginYOffset")->setValue(150);
        answer = QMessageBox::Cancel;
        click("btnTxt_setOrigin");
        if (model == int(MachineModel::V3KATC)) {
            EXPECT_EQ(questions.count(), 1);
            EXPECT_EQ(origin.count(), 0);
        } else {
            EXPECT_TRUE(questions.isEmpty());
            EXPECT_EQ(origin.count(), 1);
        }
        // On the Q5 the origin was sent and the page is now waiting. The refusal ends that wait,
        // so the next pass does not start its task with an origin pending.
        page->onOriginRefused();
    }
}

// Leaving Set Origin with an unapplied edit asks once: No puts back the applied values, Yes
// moves on only after the machine reports the new origin.
TEST_F(MachiningTaskManagerTest, LeavingAnEditedOriginAsksAndYesWaitsForTheMachine)
{
    page->showTaskPage(false, GCodeHeaderInfo(), true);
    click("rbMountCustom");
    click("btnMain_nextOrRun");
    ASSERT_EQ(page->currentPage(), int(MachiningTaskManager::PageSetOrigin));
    box("dWorkOriginXOffset")->setValue(70);
    // No needs no machine: the page moves on at once and the field returns from 70 to 40.
    answer = QMessageBox::No;
    click("btnMain_nextOrRun");
    EXPECT_EQ(questions.count(), 1);
    EXPECT_EQ(page->currentPage(), int(MachiningTaskManager::PageAutoProbe));
    EXPECT_DOUBLE_EQ(box("dWorkOriginXOffset")->value(), 40);

    click("btnTxt_back");
    ASSERT_EQ(page->currentPage(), int(MachiningTaskManager::PageSetOrigin));
    questions.clear();
    box("dWorkOriginXOffset")->setValue(70);
    QSignalSpy origin(page.get(), &MachiningTaskManager::sigWorkOriginConfigured);
    answer = QMessageBox::Yes;
    click("btnMain_nextOrRun");
    EXPECT_EQ(questions.count(), 1);
    ASSERT_EQ(origin.count(), 1);
    EXPECT_EQ(page->currentPage(), int(MachiningTaskManager::PageSetOrigin));
    // This asks for the Run page during the wait. It must be dropped and not remembered: after the
    // report the page goes to Auto Probe, where the Next click was heading.
    click("btnTxt_StepRun");
    EXPECT_EQ(page->currentPage(), int(MachiningTaskManager::PageSetOrigin)) << "no navigation while waiting";
    // Offset 70 from anchor 1 is machine X -230; Y stays at offset 30, which is -170.
    reportOrigin(status, -300 + 70, -200 + 30);
    page->onStatusUpdated(status);
    EXPECT_EQ(page->currentPage(), int(MachiningTaskManager::PageAutoProbe));
    EXPECT_EQ(job::jobRunSettings().originReference, 1);
    EXPECT_DOUBLE_EQ(job::jobRunSettings().originOffsetX, 70);
}

// Item data holds the reference numbers, and the list is compared in order. The radio button for
// mounting at anchor 2 must agree with the list, or a user could mount on an anchor that cannot be
// chosen as origin.
TEST_F(MachiningTaskManagerTest, AnchorTwoOnlyForThreeAxisJobsOnMachinesThatHaveIt)
{
    struct Case
    {
        const char *model;
        bool fourAxis;
        QList<int> references;
    };
    const Case cases[] = {
        {"Q5", false, {1, 2, 3}},
        {"Q7", false, {1, 3}},
        {"Q7Pro", false, {1, 3}},
        {"Q5", true, {4}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.model) + (c.fourAxis ? " 4-axis" : ""));
        // Only the name changes while the code stays that of the Q5, so the anchors offered follow
        // the name.
        status.info.modelName = c.model;
        page->startTask(1, MachiningTaskManager::Settings, c.fourAxis, GCodeHeaderInfo(), true);
        auto *origins = child<CusComboBox>("comboBox_origin");
        QList<int> got;
        for (int i = 0; i < origins->count(); ++i)
            got << origins->itemData(i).toInt();
        EXPECT_EQ(got, c.references);
        // The page is never shown, so isVisible would be false for all its children; isHidden
        // tells whether this button itself was hidden.
        EXPECT_EQ(!child<QRadioButton>("rbMountAnchor2")->isHidden(), c.references.contains(2));
    }
}

// In the shortcut the counts follow the program and the switches stay off; Level Now and Probe
// Now still ask for their action.
TEST_F(MachiningTaskManagerTest, AutoProbeShortcutTakesItsCountsFromTheProgram)
{
    // A long, narrow program makes the two counts differ, 3 for the 40 mm side and 9 for the 200
    // mm side, so swapped axes would be noticed.
    page->setProgramBounds(QRectF(0, 0, 40, 200));
    page->startTask(2, MachiningTaskManager::AutoProbeShortcut, false, GCodeHeaderInfo(), true);
    EXPECT_EQ(child<CusComboBox>("comboBox_Ponints_X")->currentText(), QStringLiteral("3"));
    EXPECT_EQ(child<CusComboBox>("comboBox_Ponints_Y")->currentText(), QStringLiteral("9"));
    EXPECT_FALSE(child<QCheckBox>("chkSwitch_autoLevel")->isChecked());
    EXPECT_FALSE(child<QCheckBox>("chkSwitch_autoLevel")->isEnabled());
    EXPECT_FALSE(child<QCheckBox>("chkSwitch_autoZProbe")->isEnabled());
    // isVisibleTo asks whether the button would show if the page did, which works although the
    // page is not on screen.
    EXPECT_FALSE(child<QPushButton>("btnMain_ConfirmOrExec")->isVisibleTo(page.get()));

    QSignalSpy level(page.get(), &MachiningTaskManager::sigAutoLevelingRunRequested);
    QSignalSpy probe(page.get(), &MachiningTaskManager::sigZProbeRunRequested);
    click("btnTxt_AutoLevel");
    click("btnTxt_ZProbe");
    ASSERT_EQ(level.count(), 1);
    EXPECT_EQ(level.at(0).at(0).toInt(), 3);
    EXPECT_EQ(level.at(0).at(1).toInt(), 9);
    EXPECT_EQ(level.at(0).at(2).toInt(), 5);
    EXPECT_EQ(level.at(0).at(3).toInt(), 2);
    // The point sent is the centre of the program: 40 / 2 = 20 and 200 / 2 = 100.
    EXPECT_DOUBLE_EQ(level.at(0).at(4).toDouble(), 20);
    EXPECT_DOUBLE_EQ(level.at(0).at(5).toDouble(), 100);
    ASSERT_EQ(probe.count(), 1);
    EXPECT_EQ(probe.at(0).at(0).toInt(), 2);
}

// The Z-probe point: Work Origin is the origin itself, Path Origin the remembered edit or the
// centre of the program; levelling brings the Z probe with it.
TEST_F(MachiningTaskManagerTest, ZProbeReferenceAndLevellingInTheWizard)
{
    page->showTaskPage(false, GCodeHeaderInfo(), true);
    click("btnTxt_StepAutoProbe");
    ASSERT_EQ(page->currentPage(), int(MachiningTaskManager::PageAutoProbe));
    auto *reference = child<CusComboBox>("comboBox_probe");
    auto *zSwitch = child<QCheckBox>("chkSwitch_autoZProbe");
    zSwitch->click();
    EXPECT_TRUE(job::jobRunSettings().autoZProbe);
    EXPECT_DOUBLE_EQ(box("dZProbeXOffset")->value(), 30);
    // Only X is edited. Back on Path Origin, X must be the remembered 12 while Y is still the
    // centre, 20.
    box("dZProbeXOffset")->setValue(12);
    // The entries are found by their data, not their position: 1 is Work Origin, 2 is Path Origin.
    reference->setCurrentIndex(reference->findData(1));
    EXPECT_DOUBLE_EQ(box("dZProbeXOffset")->value(), 0);
    EXPECT_EQ(job::jobRunSettings().zProbeReference, 1);
    reference->setCurrentIndex(reference->findData(2));
    EXPECT_DOUBLE_EQ(box("dZProbeXOffset")->value(), 12);
    EXPECT_DOUBLE_EQ(box("dZProbeYOffset")->value(), 20);

    // The Z probe is switched off first, so that finding it on afterwards proves levelling did it.
    // Levelling also locks the switch, so the two cannot be separated by a click.
    zSwitch->click();
    child<QCheckBox>("chkSwitch_autoLevel")->click();
    EXPECT_TRUE(zSwitch->isChecked());
    EXPECT_FALSE(zSwitch->isEnabled());
    EXPECT_TRUE(job::jobRunSettings().autoLeveling);
    EXPECT_TRUE(job::jobRunSettings().autoZProbe);
}

// A click sends its command once; a report within the hold-off keeps the user's state, a later
// one takes the machine's without sending anything.
TEST_F(MachiningTaskManagerTest, AssistSwitchesSendOnClickAndFollowTheMachineAfterTheHoldOff)
{
    page->showTaskPage(false, GCodeHeaderInfo(), true);
    click("btnTxt_StepAssist");
    QSignalSpy commands(page.get(), &MachiningTaskManager::sigExecCommand);
    auto *vacuum = child<QCheckBox>("chkSwitch_AutoVacuum");
    vacuum->click();
    ASSERT_EQ(commands.count(), 1);
    EXPECT_EQ(commands.at(0).at(0).toString(), QStringLiteral("M331"));
    // The hold-off is 2000 ms: at 1999 the click still wins, at 2000 the report does. The status
    // never says the vacuum is on, so the switch then falls back to off.
    nowMs += 1999;
    page->onStatusUpdated(status);
    EXPECT_TRUE(vacuum->isChecked());
    nowMs += 1;
    page->onStatusUpdated(status);
    EXPECT_FALSE(vacuum->isChecked());
    // Following the machine must not emit a command; otherwise a report would be answered with an
    // order to the machine.
    EXPECT_EQ(commands.count(), 1);

    // Each row gives the command for switching on. Switching off uses the next number with the
    // same suffix, so M331.3 becomes M332.3 and M951 becomes M952.
    const std::pair<const char *, const char *> rows[] = {
        {"chkSwitch_AutoExtOut", "M331.3"}, {"chkSwitch_AutoBlow", "M331.1"},
        {"chkSwitch_AutoBedClean", "M331.2"}, {"chkSwitch_AutoStaticElecRemoval", "M331.4"},
        {"chkSwitch_AutoDelayRecord", "M951"},
    };
    for (const auto &[name, command] : rows) {
        commands.clear();
        click(name);
        ASSERT_EQ(commands.count(), 1) << name;
        EXPECT_EQ(commands.at(0).at(0).toString(), QLatin1String(command));
        click(name);
        EXPECT_EQ(commands.at(1).at(0).toString(), QString::fromLatin1(command).replace(QStringLiteral("M331"), QStringLiteral("M332")).replace(QStringLiteral("M951"), QStringLiteral("M952")));
    }
}

TEST_F(MachiningTaskManagerTest, MetalStockTurnsAntiStaticOffOnce)
{
    status.antiStaticAuto = true;
    status.info.modelCode = int(MachineModel::Q7);
    // No click came before this report, so no hold-off applies and the switch takes the machine's
    // state at once.
    page->onStatusUpdated(status);
    auto *antiStatic = child<QCheckBox>("chkSwitch_AutoStaticElecRemoval");
    ASSERT_TRUE(antiStatic->isChecked());
    GCodeHeaderInfo metal;
    metal.materialIsMetal = true;
    QSignalSpy commands(page.get(), &MachiningTaskManager::sigExecCommand);
    page->showTaskPage(false, metal, true);
    ASSERT_EQ(commands.count(), 1);
    EXPECT_EQ(commands.at(0).at(0).toString(), QStringLiteral("M332.4"));
    EXPECT_FALSE(antiStatic->isChecked());
    EXPECT_FALSE(antiStatic->isEnabled());
    click("btnTxt_StepAssist");
    // 5000 ms is well past the hold-off and the status still reports anti-static on, so only the
    // metal stock keeps the switch off. No second command may follow either.
    nowMs += 5000;
    page->onStatusUpdated(status);
    EXPECT_FALSE(antiStatic->isChecked()) << "the machine's report does not turn it back on";
    EXPECT_EQ(commands.count(), 1);
}

// The Run page sums up the choices and Run stores them for the panel's run configuration.
TEST_F(MachiningTaskManagerTest, RunSummaryAndRunRequest)
{
    page->showTaskPage(false, GCodeHeaderInfo(), true);
    click("btnTxt_StepAutoProbe");
    child<QCheckBox>("chkSwitch_autoLevel")->click();
    // The third entry is 9 points. Y keeps its 3, so the summary shows whether the two counts are
    // mixed up.
    child<CusComboBox>("comboBox_Ponints_X")->setCurrentIndex(2);
    click("btnTxt_StepRun");
    ASSERT_EQ(page->currentPage(), int(MachiningTaskManager::PageRun));
    EXPECT_EQ(child<QPushButton>("btnMain_nextOrRun")->text(), QStringLiteral("Run"));
    EXPECT_EQ(child<QLabel>("lblOriginInfo")->text(), QStringLiteral("(40.000, 30.000) from Anchor1"));
    EXPECT_EQ(child<QLabel>("lblScanMarginInfo")->text(), QStringLiteral("Off"));
    EXPECT_EQ(child<QLabel>("lblLevelingInfo")->text(), QStringLiteral("On, X Points:9  Y Points: 3  Height: 5"));
    // The Z probe was never clicked; it is on because levelling brings it, at the centre of the 60
    // by 40 program.
    EXPECT_EQ(child<QLabel>("lblZProbeInfo")->text(), QStringLiteral("On, (30.000, 20.000) from Path Origin"));
    QSignalSpy run(page.get(), &MachiningTaskManager::sigTaskRunRequested);
    click("btnMain_nextOrRun");
    EXPECT_EQ(run.count(), 1);
    const job::JobRunSettings &settings = job::jobRunSettings();
    EXPECT_TRUE(settings.autoLeveling);
    EXPECT_EQ(settings.levelingPointsX, 9);
    EXPECT_EQ(settings.originReference, 1);
    EXPECT_DOUBLE_EQ(settings.originOffsetX, 40);
}

TEST_F(MachiningTaskManagerTest, StepButtonsOnlyInTheWizardAndRestoreNeedsASavedState)
{
    // Nothing has been saved yet, so there is no state to restore and the call reports false.
    EXPECT_FALSE(page->setupTaskPage(true));
    page->startTask(1, MachiningTaskManager::Settings, false, GCodeHeaderInfo(), true);
    click("btnTxt_StepRun");
    // The click reaches the hidden step button, and the page must still stay where the Settings
    // task opened.
    EXPECT_EQ(page->currentPage(), int(MachiningTaskManager::PageSetOrigin));
    EXPECT_FALSE(child<QWidget>("widget_MachineStep")->isVisibleTo(page.get()));

    // The 3D probe keeps the task; a cancelled probe brings back the edited fields.
    page->showTaskPage(false, GCodeHeaderInfo(), true);
    click("rbMountCustom");
    click("btnTxt_StepSetOrigin");
    box("dWorkOriginXOffset")->setValue(77);
    QSignalSpy probe(page.get(), &MachiningTaskManager::sig3DProbeRequested);
    click("btn3DProbe");
    ASSERT_EQ(probe.count(), 1);
    EXPECT_TRUE(page->hasSavedTaskState());
    EXPECT_EQ(page->currentPage(), int(MachiningTaskManager::PageSetStock));
    // Restoring uses up the saved state, so a later call cannot bring back old fields. The edit of
    // 77 returns as an edit, still to be applied.
    ASSERT_TRUE(page->setupTaskPage(false));
    EXPECT_EQ(page->currentPage(), int(MachiningTaskManager::PageSetOrigin));
    EXPECT_DOUBLE_EQ(box("dWorkOriginXOffset")->value(), 77);
    EXPECT_TRUE(page->isOriginModified());
    EXPECT_FALSE(page->hasSavedTaskState());
}

// A machine origin too close to the chuck: entering Set Origin moves the offset clear, and Run
// offers the automatic clearance, which takes the user back to Set Origin to apply it.
TEST_F(MachiningTaskManagerTest, ChuckClearanceOnEnteringSetOriginAndOnRun)
{
    page->setProgramBounds(QRectF(0, -10, 80, 20));
    // Work origin X -290: 18 mm from the four-axis origin, 45 needed.
    reportOrigin(status, -290, -170);
    page->startTask(1, MachiningTaskManager::SetOriginShortcut, true, GCodeHeaderInfo(), true);
    EXPECT_DOUBLE_EQ(box("dWorkOriginXOffset")->value(), 45);
    EXPECT_TRUE(page->isOriginModified());

    // Starting the wizard drops the suggested 45, which was never sent; the machine is still at
    // -290 when Run checks it.
    page->showTaskPage(true, GCodeHeaderInfo(), true);
    QSignalSpy run(page.get(), &MachiningTaskManager::sigTaskRunRequested);
    // The step bar jumps past Set Origin; Run still catches the risk.
    click("btnTxt_StepRun");
    ASSERT_EQ(page->currentPage(), int(MachiningTaskManager::PageRun));
    answer = QMessageBox::Yes;
    questions.clear();
    click("btnMain_nextOrRun");
    ASSERT_EQ(questions.count(), 1);
    EXPECT_TRUE(questions.at(0).endsWith(QStringLiteral("Apply automatic clearance?")));
    EXPECT_EQ(run.count(), 0);
    EXPECT_EQ(page->currentPage(), int(MachiningTaskManager::PageSetOrigin));
    // The clearance is only filled in, not sent: the field counts as modified and the user has to
    // apply it before running.
    EXPECT_DOUBLE_EQ(box("dWorkOriginXOffset")->value(), 45);
    EXPECT_TRUE(page->isOriginModified());

    // Declined, the job runs as set.
    answer = QMessageBox::No;
    // The task is shown afresh with the machine still 18 mm from the four-axis origin, so the risk
    // is the same and only the answer differs.
    page->showTaskPage(true, GCodeHeaderInfo(), true);
    click("btnTxt_StepRun");
    click("btnMain_nextOrRun");
    EXPECT_EQ(run.count(), 1);
}

// "Same As CAM" puts the origin on the stock corner the CAM origin sits on; without a known
// stock it does nothing.
TEST_F(MachiningTaskManagerTest, SameAsCamTakesTheCornerOfTheStock)
{
    // The offsets follow from an 80 by 60 stock. Number 2 is its centre, 80 / 2 and 60 / 2; the
    // others are corners.
    const struct
    {
        int corner;
        double x, y;
    } cases[] = {{0, 0, 0}, {1, 80, 0}, {2, 40, 30}, {3, 0, 60}, {4, 80, 60}};
    GCodeHeaderInfo header;
    header.stockLength = 80;
    header.stockWidth = 60;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.corner);
        header.originCorner = c.corner;
        page->showTaskPage(false, header, true);
        click("btnTxt_StepSetOrigin");
        click("btnTxt_AutoSetOffset");
        EXPECT_DOUBLE_EQ(box("dWorkOriginXOffset")->value(), c.x);
        EXPECT_DOUBLE_EQ(box("dWorkOriginYOffset")->value(), c.y);
        // For number 2 the offsets are (40, 30), the same numbers the fields start with, and the
        // origin must still count as modified. Comparing the offsets alone would miss that.
        EXPECT_TRUE(page->isOriginModified());
    }
    // One missing dimension is enough to make the stock unknown, although the length is still 80.
    header.stockWidth = 0;
    page->showTaskPage(false, header, true);
    click("btnTxt_StepSetOrigin");
    EXPECT_FALSE(child<QPushButton>("btnTxt_AutoSetOffset")->isEnabled());
    click("btnTxt_AutoSetOffset");
    // Showing the task again has put back the machine's own offset, and the click on the disabled
    // button leaves it alone.
    EXPECT_DOUBLE_EQ(box("dWorkOriginXOffset")->value(), 40);
    EXPECT_FALSE(page->isOriginModified());
}

} // namespace
