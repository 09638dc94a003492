/*
 * Operates the job page, MachiningTaskManager, by clicking its child widgets and handing it
 * machine reports, then checks its signals, current page, stored JobRunSettings and, in the later
 * tests, the state of an attached diagram. The fixture supplies the clock, the machine status and
 * the message boxes, so a test moves time by raising nowMs and passes a changed status to
 * onStatusUpdated itself. Applying an origin has two parts: the page emits a request, then waits
 * until a report shows that origin, a refusal arrives or the time runs out. The run settings are
 * shared by the process and are reset before each test.
 */
#include "JobTestMachine.h"

#include <jobui/JobPageModals.h>
#include <jobui/JobRunSettings.h>
#include <jobui/MachineDiagramWidget.h>
#include <jobui/MachiningTaskManager.h>
#include <widgets/CusComboBox.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <QBuffer>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The machine at MPos (-250, -150) with WPos (10, 20), so its
// work origin is (-260, -170): 40, 30 from anchor 1.
CNCStatus machineAt(double workX = 10, double workY = 20)
{
    // Starts from the shared test geometry and adds positions and a model. Q5 offers anchor 2 and
    // does not trigger the tool-rack question, so tests that need something else change the model
    // themselves.
    CNCStatus status = jobTestMachine();
    status.machinePos.x = -250;
    status.machinePos.y = -150;
    status.workPos.x = workX;
    status.workPos.y = workY;
    status.info.modelCode = int(MachineModel::Q5);
    status.info.modelName = "Q5";
    return status;
}

// Reports the origin (ox, oy) in machine coordinates.
void reportOrigin(CNCStatus &status, double ox, double oy)
{
    // The machine position stays and only the work position changes, as origin = MPos - WPos. For
    // an origin X of -260 at MPos -250 the reported WPos is 10.
    status.workPos.x = status.machinePos.x - ox;
    status.workPos.y = status.machinePos.y - oy;
}

// Holds everything the page reads from outside as plain members, which a test may change at any
// time because the page gets them through callbacks.
class MachiningTaskManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The settings survive from one test to the next unless they are replaced here, and the
        // page both reads and writes them.
        jobui::jobRunSettings() = jobui::JobRunSettings();
        // Records title and text joined by a bar and returns the prepared answer at once, so no
        // dialog blocks the run. Tests count the entries to tell whether the page asked at all.
        JobPageModals::question() = [this](QWidget *, const QString &title, const QString &text,
                                           QMessageBox::StandardButtons, QMessageBox::StandardButton) {
            questions << title + QLatin1Char('|') + text;
            return answer;
        };
        JobPageModals::warning() = [this](QWidget *, const QString &, const QString &text) { warnings << text; };
        // The clock and the status are passed as callbacks that read the members, so the page sees
        // a new nowMs or status on its next call without being told.
        page = std::make_unique<MachiningTaskManager>(
            nullptr, [this] { return nowMs; }, [this] { return status; });
        page->setProgramBounds(QRectF(0, 0, 60, 40));
    }
    void TearDown() override
    {
        // The page goes first, while the hooks and members it uses still exist. The hooks are then
        // reset because they capture this fixture, which is about to be destroyed.
        page.reset();
        JobPageModals::reset();
    }

    // Looks a widget up by object name and type at any depth, so renaming a widget in the page
    // breaks the tests that use it.
    template <typename T>
    T *child(const char *name) const
    {
        T *w = page->findChild<T *>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // Works for push buttons, radio buttons and check boxes alike. Qt ignores click() on a
    // disabled button, so a click without effect can also mean that the page has locked the
    // button.
    void click(const char *name) { child<QAbstractButton>(name)->click(); }
    UnitDoubleSpinBox *box(const char *name) const { return child<UnitDoubleSpinBox>(name); }

    CNCStatus status = machineAt();
    qint64 nowMs = 1000;
    // The default is to decline, so a question a test did not prepare for never applies anything.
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
    EXPECT_DOUBLE_EQ(box("dWorkOriginXOffset")->value(), 40);
    EXPECT_DOUBLE_EQ(box("dWorkOriginYOffset")->value(), 30);
    EXPECT_FALSE(page->isOriginModified()) << "the fields start as the machine's origin";

    QSignalSpy origin(page.get(), &MachiningTaskManager::sigWorkOriginConfigured);
    QSignalSpy finished(page.get(), &MachiningTaskManager::sigShortcutActionFinished);
    QSignalSpy cancelled(page.get(), &MachiningTaskManager::sigTaskCancelled);
    box("dWorkOriginXOffset")->setValue(55.5);
    EXPECT_TRUE(page->isOriginModified());
    click("btnMain_ConfirmOrExec");
    ASSERT_EQ(origin.count(), 1);
    // The signal carries the reference first, then the X and Y offsets from it. They are offsets
    // and not machine coordinates.
    EXPECT_EQ(origin.at(0).at(0).toInt(), 1);
    EXPECT_DOUBLE_EQ(origin.at(0).at(1).toDouble(), 55.5);
    EXPECT_DOUBLE_EQ(origin.at(0).at(2).toDouble(), 30);
    EXPECT_TRUE(page->isWaitingForOrigin());
    EXPECT_EQ(child<QPushButton>("btnTxt_setOrigin")->text(), QStringLiteral("Setting..."));

    // Both buttons would normally leave or apply again. While the page waits, neither may cancel
    // the task or send a second request.
    click("btnTxt_cancel");
    click("btnMain_ConfirmOrExec");
    EXPECT_EQ(cancelled.count(), 0);
    EXPECT_EQ(origin.count(), 1);

    // A stale report changes nothing; one 1.2 um off the target is the target.
    nowMs += 200;
    page->onStatusUpdated(status);
    EXPECT_TRUE(page->isWaitingForOrigin());
    // The target in machine coordinates is anchor 1 plus the offsets, (-244.5, -170). The
    // comparison needs a tolerance because the reported positions are rounded.
    reportOrigin(status, -300 + 55.5 + 0.0012, -200 + 30 - 0.0012);
    page->onStatusUpdated(status);
    EXPECT_FALSE(page->isWaitingForOrigin());
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(warnings.isEmpty());
}

// The wait ends at exactly 3000 ms: at 2999 the page still waits, one millisecond later it gives
// up with a warning.
TEST_F(MachiningTaskManagerTest, OriginWithoutReportFailsAfterTheWaitAndCanBeRetried)
{
    page->startTask(1, MachiningTaskManager::SetOriginShortcut, false, GCodeHeaderInfo(), true);
    QSignalSpy origin(page.get(), &MachiningTaskManager::sigWorkOriginConfigured);
    QSignalSpy finished(page.get(), &MachiningTaskManager::sigShortcutActionFinished);
    box("dWorkOriginXOffset")->setValue(12);
    click("btnTxt_setOrigin");
    ASSERT_TRUE(page->isWaitingForOrigin());
    nowMs += 2999;
    // The tick slot is invoked by name, so the test needs neither an event loop nor real waiting;
    // the elapsed time comes from nowMs.
    QMetaObject::invokeMethod(page.get(), "__onOriginWaitTick");
    EXPECT_TRUE(page->isWaitingForOrigin());
    nowMs += 1;
    QMetaObject::invokeMethod(page.get(), "__onOriginWaitTick");
    EXPECT_FALSE(page->isWaitingForOrigin());
    ASSERT_EQ(warnings.count(), 1);
    EXPECT_EQ(warnings.at(0), QStringLiteral("Failed to set work origin. Please retry."));
    // After a failure the edit still counts as unapplied and the shortcut is not reported as
    // finished, which is what allows the retry below.
    EXPECT_TRUE(page->isOriginModified());
    EXPECT_EQ(finished.count(), 0);
    EXPECT_TRUE(child<QPushButton>("btnTxt_setOrigin")->isEnabled());
    EXPECT_DOUBLE_EQ(box("dWorkOriginXOffset")->value(), 12) << "the edit stays for a retry";

    // A refusal by the panel ends the wait at once.
    click("btnTxt_setOrigin");
    EXPECT_EQ(origin.count(), 2);
    // A refusal needs no clock or tick. It ends the wait directly and shows a warning just as the
    // timeout does.
    page->onOriginRefused();
    EXPECT_FALSE(page->isWaitingForOrigin());
    EXPECT_EQ(warnings.count(), 2);
}

TEST_F(MachiningTaskManagerTest, FourAxisOriginNeverCarriesAYOffset)
{
    GCodeHeaderInfo header;
    // The program lies symmetrically about the rotary axis, from Y -10 to 10.
    page->setProgramBounds(QRectF(0, -10, 80, 20));
    page->startTask(1, MachiningTaskManager::SetOriginShortcut, true, header, true);
    auto *origins = child<CusComboBox>("comboBox_origin");
    ASSERT_EQ(origins->count(), 1);
    // The item data holds the reference number that the signal later carries; 4 is the four-axis
    // origin and the only choice for such a job.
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
    answer = QMessageBox::No;
    click("btnTxt_setOrigin");
    ASSERT_EQ(questions.count(), 1);
    EXPECT_TRUE(questions.at(0).startsWith(QStringLiteral("Collision Risk|")));
    EXPECT_TRUE(questions.at(0).endsWith(QStringLiteral("\n\nApply this work origin anyway?")));
    EXPECT_EQ(origin.count(), 0);
    EXPECT_FALSE(page->isWaitingForOrigin());

    questions.clear();
    // 45 gives exactly -263. The comparison is strict, so the boundary itself needs no question.
    box("dWorkOriginXOffset")->setValue(45);
    click("btnTxt_setOrigin");
    EXPECT_TRUE(questions.isEmpty()) << "exactly the clearance is clear";
    EXPECT_EQ(origin.count(), 1);
}

// The tool-rack band asks only on the rack machine; Cancel sends nothing.
TEST_F(MachiningTaskManagerTest, ToolRackRiskAsksOnlyOnTheRackMachine)
{
    page->setProgramBounds(QRectF(0, 0, 50, 40));
    for (const int model : {int(MachineModel::Q5), int(MachineModel::V3KATC)}) {
        SCOPED_TRACE(model);
        // Starts each pass from a fresh status, then changes only the model code. The name stays
        // Q5, so the rack check must depend on the code.
        status = machineAt();
        status.info.modelCode = model;
        questions.clear();
        page->startTask(1, MachiningTaskManager::SetOriginShortcut, false, GCodeHeaderInfo(), true);
        QSignalSpy origin(page.get(), &MachiningTaskManager::sigWorkOriginConfigured);
        // Origin Y -50: the program reaches Y -10, into the band from -25.
        box("dWorkOriginXOffset")->setValue(100);
        box("dWorkOriginYOffset")->setValue(150);
        answer = QMessageBox::Cancel;
        // On Q5 the request goes out without a question. On the rack machine the prepared Cancel
        // has to stop it before anything is sent.
        click("btnTxt_setOrigin");
        if (model == int(MachineModel::V3KATC)) {
            EXPECT_EQ(questions.count(), 1);
            EXPECT_EQ(origin.count(), 0);
        } else {
            EXPECT_TRUE(questions.isEmpty());
            EXPECT_EQ(origin.count(), 1);
        }
        // Ends the wait that the Q5 pass began; otherwise the page would enter the next pass still
        // waiting for an origin.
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
    // With No the page moves on at once and the field returns from 70 to the applied 40, without
    // any request to the machine.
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
    // With Yes the request goes out but the page stays, since the step may only change once the
    // origin really holds.
    answer = QMessageBox::Yes;
    click("btnMain_nextOrRun");
    EXPECT_EQ(questions.count(), 1);
    ASSERT_EQ(origin.count(), 1);
    EXPECT_EQ(page->currentPage(), int(MachiningTaskManager::PageSetOrigin));
    click("btnTxt_StepRun");
    EXPECT_EQ(page->currentPage(), int(MachiningTaskManager::PageSetOrigin)) << "no navigation while waiting";
    // Reports the requested origin, (-230, -170). This both ends the wait and carries out the
    // postponed step to Auto Probe.
    reportOrigin(status, -300 + 70, -200 + 30);
    page->onStatusUpdated(status);
    EXPECT_EQ(page->currentPage(), int(MachiningTaskManager::PageAutoProbe));
    // The run settings take the origin with the confirmed values: reference 1, which is anchor 1,
    // and X 70.
    EXPECT_EQ(jobui::jobRunSettings().originReference, 1);
    EXPECT_DOUBLE_EQ(jobui::jobRunSettings().originOffsetX, 70);
}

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
        // Only the name is changed and the model code remains Q5, so the list of references
        // follows the name.
        status.info.modelName = c.model;
        page->startTask(1, MachiningTaskManager::Settings, c.fourAxis, GCodeHeaderInfo(), true);
        auto *origins = child<CusComboBox>("comboBox_origin");
        QList<int> got;
        for (int i = 0; i < origins->count(); ++i)
            got << origins->itemData(i).toInt();
        EXPECT_EQ(got, c.references);
        // The page is never shown, so isVisible would be false for each widget. isHidden tells
        // whether the button itself was hidden.
        EXPECT_EQ(!child<QRadioButton>("rbMountAnchor2")->isHidden(), c.references.contains(2));
    }
}

// In the shortcut the counts follow the program and the switches stay off; Level Now and Probe
// Now still ask for their action.
TEST_F(MachiningTaskManagerTest, AutoProbeShortcutTakesItsCountsFromTheProgram)
{
    // The counts follow the size of the program on each axis separately: 40 mm gives 3 points and
    // 200 mm gives 9.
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
    // The signal starts with the X and Y counts and ends with the probe point: reference 2, the
    // Path Origin, and the offset to the program's centre, 40 / 2 = 20 and 200 / 2 = 100.
    EXPECT_EQ(level.at(0).at(0).toInt(), 3);
    EXPECT_EQ(level.at(0).at(1).toInt(), 9);
    EXPECT_EQ(level.at(0).at(2).toInt(), 5);
    EXPECT_EQ(level.at(0).at(3).toInt(), 2);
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
    // Switching the probe on stores the choice at once. The offset starts at the centre of the 60
    // x 40 program, so X is 30.
    zSwitch->click();
    EXPECT_TRUE(jobui::jobRunSettings().autoZProbe);
    EXPECT_DOUBLE_EQ(box("dZProbeXOffset")->value(), 30);
    box("dZProbeXOffset")->setValue(12);
    // Reference 1 is the Work Origin, which shows 0. The 12 typed before must survive this detour
    // and return with reference 2, while the untouched Y still shows the centre, 20.
    reference->setCurrentIndex(reference->findData(1));
    EXPECT_DOUBLE_EQ(box("dZProbeXOffset")->value(), 0);
    EXPECT_EQ(jobui::jobRunSettings().zProbeReference, 1);
    reference->setCurrentIndex(reference->findData(2));
    EXPECT_DOUBLE_EQ(box("dZProbeXOffset")->value(), 12);
    EXPECT_DOUBLE_EQ(box("dZProbeYOffset")->value(), 20);

    // Turned off first, so that the next check proves that levelling switches the probe on. The
    // switch is then locked, because levelling includes the probe.
    zSwitch->click();
    child<QCheckBox>("chkSwitch_autoLevel")->click();
    EXPECT_TRUE(zSwitch->isChecked());
    EXPECT_FALSE(zSwitch->isEnabled());
    EXPECT_TRUE(jobui::jobRunSettings().autoLeveling);
    EXPECT_TRUE(jobui::jobRunSettings().autoZProbe);
}

// A click sends its command once; a report within the hold-off keeps the user's state, a later
// one takes the machine's without sending anything.
TEST_F(MachiningTaskManagerTest, AssistSwitchesSendOnClickAndFollowTheMachineAfterTheHoldOff)
{
    page->showTaskPage(false, GCodeHeaderInfo(), true);
    click("btnTxt_StepAssist");
    QSignalSpy commands(page.get(), &MachiningTaskManager::sigExecCommand);
    auto *vacuum = child<QCheckBox>("chkSwitch_AutoVacuum");
    // The status keeps reporting the vacuum as off throughout, so it contradicts the click and the
    // hold-off decides which of the two is shown.
    vacuum->click();
    ASSERT_EQ(commands.count(), 1);
    EXPECT_EQ(commands.at(0).at(0).toString(), QStringLiteral("M331"));
    nowMs += 1999;
    page->onStatusUpdated(status);
    EXPECT_TRUE(vacuum->isChecked());
    // The hold-off ends at exactly 2000 ms. From then on the report wins, and the switch changes
    // without a command, or the page would answer the machine's own state with an order.
    nowMs += 1;
    page->onStatusUpdated(status);
    EXPECT_FALSE(vacuum->isChecked());
    EXPECT_EQ(commands.count(), 1);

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
        // The second click switches off. The off command is the on command with its number one
        // higher, so M331.3 becomes M332.3 and M951 becomes M952; only one of the two replacements
        // can match in a row.
        click(name);
        EXPECT_EQ(commands.at(1).at(0).toString(), QString::fromLatin1(command).replace(QStringLiteral("M331"), QStringLiteral("M332")).replace(QStringLiteral("M951"), QStringLiteral("M952")));
    }
}

TEST_F(MachiningTaskManagerTest, MetalStockTurnsAntiStaticOffOnce)
{
    status.antiStaticAuto = true;
    status.info.modelCode = int(MachineModel::Q7);
    // The report turns the switch on first, so that there is something for the metal stock to turn
    // off.
    page->onStatusUpdated(status);
    auto *antiStatic = child<QCheckBox>("chkSwitch_AutoStaticElecRemoval");
    ASSERT_TRUE(antiStatic->isChecked());
    GCodeHeaderInfo metal;
    metal.materialIsMetal = true;
    QSignalSpy commands(page.get(), &MachiningTaskManager::sigExecCommand);
    // Opening the task with a metal header sends the off command once and locks the switch.
    page->showTaskPage(false, metal, true);
    ASSERT_EQ(commands.count(), 1);
    EXPECT_EQ(commands.at(0).at(0).toString(), QStringLiteral("M332.4"));
    EXPECT_FALSE(antiStatic->isChecked());
    EXPECT_FALSE(antiStatic->isEnabled());
    click("btnTxt_StepAssist");
    // 5000 ms is well past the 2000 ms hold-off, so it is the metal stock and not the hold-off
    // that keeps the switch off against a report that still says on.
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
    // The third entry stands for 9 points, as the summary and the stored settings show below. Y is
    // left at its count of 3.
    child<CusComboBox>("comboBox_Ponints_X")->setCurrentIndex(2);
    click("btnTxt_StepRun");
    ASSERT_EQ(page->currentPage(), int(MachiningTaskManager::PageRun));
    EXPECT_EQ(child<QPushButton>("btnMain_nextOrRun")->text(), QStringLiteral("Run"));
    EXPECT_EQ(child<QLabel>("lblOriginInfo")->text(), QStringLiteral("(40.000, 30.000) from Anchor1"));
    EXPECT_EQ(child<QLabel>("lblScanMarginInfo")->text(), QStringLiteral("Off"));
    EXPECT_EQ(child<QLabel>("lblLevelingInfo")->text(), QStringLiteral("On, X Points:9  Y Points: 3  Height: 5"));
    // The probe reads On although its own switch was never clicked, because levelling turned it
    // on. Its point is the centre of the 60 x 40 program.
    EXPECT_EQ(child<QLabel>("lblZProbeInfo")->text(), QStringLiteral("On, (30.000, 20.000) from Path Origin"));
    QSignalSpy run(page.get(), &MachiningTaskManager::sigTaskRunRequested);
    click("btnMain_nextOrRun");
    EXPECT_EQ(run.count(), 1);
    // Read after the click, so this checks what the panel will find when it handles the run
    // request.
    const jobui::JobRunSettings &settings = jobui::jobRunSettings();
    EXPECT_TRUE(settings.autoLeveling);
    EXPECT_EQ(settings.levelingPointsX, 9);
    EXPECT_EQ(settings.originReference, 1);
    EXPECT_DOUBLE_EQ(settings.originOffsetX, 40);
}

TEST_F(MachiningTaskManagerTest, StepButtonsOnlyInTheWizardAndRestoreNeedsASavedState)
{
    // Without a saved state there is nothing to restore, and the call reports that by returning
    // false.
    EXPECT_FALSE(page->setupTaskPage(true));
    page->startTask(1, MachiningTaskManager::Settings, false, GCodeHeaderInfo(), true);
    // A task opened for its settings has one page only, so the click on a step must not leave it.
    click("btnTxt_StepRun");
    EXPECT_EQ(page->currentPage(), int(MachiningTaskManager::PageSetOrigin));
    EXPECT_FALSE(child<QWidget>("widget_MachineStep")->isVisibleTo(page.get()));

    // The 3D probe keeps the task; a cancelled probe brings back the edited fields.
    page->showTaskPage(false, GCodeHeaderInfo(), true);
    click("rbMountCustom");
    click("btnTxt_StepSetOrigin");
    // Left unapplied on purpose: the edit lives only in the field, and a probe that is cancelled
    // must not lose it.
    box("dWorkOriginXOffset")->setValue(77);
    QSignalSpy probe(page.get(), &MachiningTaskManager::sig3DProbeRequested);
    // Asking for the probe saves the task and sets the page back to its first step. The saved copy
    // is what setupTaskPage works from later.
    click("btn3DProbe");
    ASSERT_EQ(probe.count(), 1);
    EXPECT_TRUE(page->hasSavedTaskState());
    EXPECT_EQ(page->currentPage(), int(MachiningTaskManager::PageSetStock));
    // False stands for a cancelled probe. The call restores the page, the field and the unapplied
    // mark, and it uses up the saved state, so a second restore would find none.
    ASSERT_TRUE(page->setupTaskPage(false));
    EXPECT_EQ(page->currentPage(), int(MachiningTaskManager::PageSetOrigin));
    EXPECT_DOUBLE_EQ(box("dWorkOriginXOffset")->value(), 77);
    EXPECT_TRUE(page->isOriginModified());
    EXPECT_FALSE(page->hasSavedTaskState());
}

// After a finished probe the page follows the machine's origin, which may arrive after the page
// is back, until the user edits or applies an origin of their own.
TEST_F(MachiningTaskManagerTest, AfterAProbeTheOffsetsFollowTheMachineUntilAnEdit)
{
    page->showTaskPage(false, GCodeHeaderInfo(), true);
    click("rbMountCustom");
    click("btnTxt_StepSetOrigin");
    click("btn3DProbe");
    // True stands for a finished probe. The page returns to Set Origin and from now on copies the
    // origin out of the reports instead of keeping its saved fields.
    ASSERT_TRUE(page->setupTaskPage(true));
    ASSERT_EQ(page->currentPage(), int(MachiningTaskManager::PageSetOrigin));
    EXPECT_TRUE(page->isFollowingMachine());
    // Anchor 1 at (-300, -200): the probe's origin (-260, -150) is 40, 50 from it.
    reportOrigin(status, -260, -150);
    page->onStatusUpdated(status);
    EXPECT_DOUBLE_EQ(box("dWorkOriginXOffset")->value(), 40);
    EXPECT_DOUBLE_EQ(box("dWorkOriginYOffset")->value(), 50);
    // A followed value is the machine's own, so it does not count as an edit and leaving the page
    // raises no question.
    EXPECT_FALSE(page->isOriginModified());
    EXPECT_EQ(jobui::jobRunSettings().originOffsetX, 40) << "the wizard keeps the followed origin";

    // The next report would give X -250 + 300 = 50. The field must still show 12, since an edit
    // ends the following.
    box("dWorkOriginXOffset")->setValue(12);
    reportOrigin(status, -250, -150);
    page->onStatusUpdated(status);
    EXPECT_DOUBLE_EQ(box("dWorkOriginXOffset")->value(), 12) << "the user's edit stays";
    EXPECT_FALSE(page->isFollowingMachine());

    // A cancelled probe never follows.
    click("btn3DProbe");
    ASSERT_TRUE(page->setupTaskPage(false));
    EXPECT_FALSE(page->isFollowingMachine());
}

// A machine origin too close to the chuck: entering Set Origin moves the offset clear, and Run
// offers the automatic clearance, which takes the user back to Set Origin to apply it.
TEST_F(MachiningTaskManagerTest, ChuckClearanceOnEnteringSetOriginAndOnRun)
{
    page->setProgramBounds(QRectF(0, -10, 80, 20));
    // Work origin X -290: 18 mm from the four-axis origin, 45 needed.
    reportOrigin(status, -290, -170);
    page->startTask(1, MachiningTaskManager::SetOriginShortcut, true, GCodeHeaderInfo(), true);
    // The field is moved from 18 to the required 45 but nothing is sent. The value counts as an
    // edit that the user still has to apply.
    EXPECT_DOUBLE_EQ(box("dWorkOriginXOffset")->value(), 45);
    EXPECT_TRUE(page->isOriginModified());

    // Opens the wizard afresh, which drops the corrected field. Jumping straight to Run also skips
    // the correction made on entering Set Origin, so the check at Run is the only one left.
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
    // Accepting must not start the job, because the machine still has the old origin. The page
    // goes to Set Origin with 45 filled in and waits for the user to apply it.
    EXPECT_EQ(run.count(), 0);
    EXPECT_EQ(page->currentPage(), int(MachiningTaskManager::PageSetOrigin));
    EXPECT_DOUBLE_EQ(box("dWorkOriginXOffset")->value(), 45);
    EXPECT_TRUE(page->isOriginModified());

    // Declined, the job runs as set.
    answer = QMessageBox::No;
    // The task is opened again to get rid of the unapplied 45 from the accepted offer.
    page->showTaskPage(true, GCodeHeaderInfo(), true);
    click("btnTxt_StepRun");
    click("btnMain_nextOrRun");
    EXPECT_EQ(run.count(), 1);
}

// "Same As CAM" puts the origin on the stock corner the CAM origin sits on; without a known
// stock it does nothing.
TEST_F(MachiningTaskManagerTest, SameAsCamTakesTheCornerOfTheStock)
{
    // For the 80 x 60 stock, corners 0 and 1 are the near left and right ones, 2 is the centre, 3
    // and 4 are the far left and right ones.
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
        // Opened anew for each corner, so the edit from the previous row does not carry over.
        page->showTaskPage(false, header, true);
        click("btnTxt_StepSetOrigin");
        click("btnTxt_AutoSetOffset");
        EXPECT_DOUBLE_EQ(box("dWorkOriginXOffset")->value(), c.x);
        EXPECT_DOUBLE_EQ(box("dWorkOriginYOffset")->value(), c.y);
        EXPECT_TRUE(page->isOriginModified());
    }
    // One missing side makes the stock unknown. The button is locked, and the field keeps the
    // machine's own offset of 40.
    header.stockWidth = 0;
    page->showTaskPage(false, header, true);
    click("btnTxt_StepSetOrigin");
    EXPECT_FALSE(child<QPushButton>("btnTxt_AutoSetOffset")->isEnabled());
    click("btnTxt_AutoSetOffset");
    EXPECT_DOUBLE_EQ(box("dWorkOriginXOffset")->value(), 40);
    EXPECT_FALSE(page->isOriginModified());
}

// Adds a diagram to the page and checks the state it is given. No test here looks at pixels.
class MachiningTaskDiagramTest : public MachiningTaskManagerTest
{
protected:
    void SetUp() override
    {
        // The base SetUp has to run first, because it creates the page that the diagram is
        // attached to.
        MachiningTaskManagerTest::SetUp();
        diagram = std::make_unique<MachineDiagramWidget>();
        page->setDiagram(diagram.get());
    }
    void TearDown() override
    {
        // The diagram is destroyed before the page, which therefore has to cope with losing it
        // while still alive.
        diagram.reset();
        MachiningTaskManagerTest::TearDown();
    }
    const DiagramState &drawn() const { return diagram->diagramState(); }

    std::unique_ptr<MachineDiagramWidget> diagram;
};

// Each step of the wizard, from the machine at origin (-260, -170) with anchor 1 at
// (-300, -200) and a 100 x 50 stock on anchor 1.
TEST_F(MachiningTaskDiagramTest, WizardStepsDrawTheirItems)
{
    GCodeHeaderInfo header;
    header.stockLength = 100;
    header.stockWidth = 50;
    header.originCorner = 0;
    const QRectF stockOnAnchor1(-300, -200, 100, 50);
    const QPointF machineOrigin(-260, -170);
    // The rows run in order on one page and build on each other, so they cannot be moved or left
    // out singly. The two positions are compared only where the origin or probe flag of the row is
    // true.
    const struct Step
    {
        const char *what;
        std::function<void()> act;
        int page;
        bool origin;
        QPointF originAt;
        bool target;
        bool leveling;
        bool zProbe;
        QPointF zProbeAt;
    } steps[] = {
        {"open", [&] { page->showTaskPage(false, header, true); }, 0, false, machineOrigin, false, false, false, {}},
        {"set origin", [&] { click("btnTxt_StepSetOrigin"); }, 1, true, machineOrigin, false, false, false, {}},
        {"edit X", [&] { box("dWorkOriginXOffset")->setValue(55); }, 1, true, QPointF(-245, -170), true, false,
         false, {}},
        {"leave unapplied", [&] { click("btnTxt_StepAutoProbe"); }, 2, true, machineOrigin, false, false, false, {}},
        {"auto level on", [&] { child<QCheckBox>("chkSwitch_autoLevel")->click(); }, 2, true, machineOrigin, false,
         true, true, QPointF(-230, -150)},
        {"probe offset edited", [&] { box("dZProbeXOffset")->setValue(0); }, 2, true, machineOrigin, false, true,
         true, QPointF(-260, -150)},
        {"assist", [&] { click("btnTxt_StepAssist"); }, 3, true, machineOrigin, false, true, true,
         QPointF(-260, -150)},
        {"back to stock", [&] { click("btnTxt_StepSetStock"); }, 0, false, machineOrigin, false, false, false, {}},
    };
    // Editing X to 55 moves the drawn origin to -300 + 55 = -245 and shows the target. Leaving
    // without applying gets the default No, which returns the origin to -260. The probe point is
    // the origin plus its offset, first the centre (30, 20), giving (-230, -150), then with X 0.
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        step.act();
        ASSERT_EQ(page->currentPage(), step.page);
        EXPECT_EQ(drawn().legendMode, 1);
        EXPECT_EQ(drawn().workOriginVisible, step.origin);
        if (step.origin) {
            EXPECT_EQ(drawn().workOrigin, step.originAt);
        }
        EXPECT_EQ(drawn().targetRequested, step.target);
        EXPECT_EQ(drawn().autoLevelVisible, step.leveling);
        EXPECT_EQ(drawn().zProbeVisible, step.zProbe);
        if (step.zProbe) {
            EXPECT_EQ(drawn().zProbePoint, step.zProbeAt);
        }
        // Checked after each step because the stock belongs to the anchor it is mounted on, and an
        // edited origin must not move it.
        EXPECT_EQ(drawn().activeAnchor, 1);
        EXPECT_TRUE(drawn().stock.visible);
        EXPECT_EQ(drawn().stock.rect, stockOnAnchor1);
    }
}

// Anchor 2 moves the stock with it, a custom mount draws none, the settings kind draws the
// stock around the origin by the program's origin corner.
TEST_F(MachiningTaskDiagramTest, StockFollowsTheMountAndTheOriginCorner)
{
    GCodeHeaderInfo header;
    header.stockLength = 100;
    header.stockWidth = 50;
    header.materialUuid = QStringLiteral("7d1f3c2a-oak");
    page->showTaskPage(false, header, true);
    child<QRadioButton>("rbMountAnchor2")->click();
    EXPECT_EQ(drawn().activeAnchor, 2);
    // Anchor 2 is anchor 1 plus its offset: -300 + 90 = -210 and -200 + 45 = -155.
    EXPECT_EQ(drawn().stock.rect, QRectF(-210, -155, 100, 50));
    EXPECT_EQ(drawn().stock.label, header.materialUuid) << "the stock carries its material";
    EXPECT_TRUE(drawn().stock.secondLabel.isEmpty());
    child<QRadioButton>("rbMountCustom")->click();
    EXPECT_EQ(drawn().activeAnchor, 0);
    EXPECT_FALSE(drawn().stock.visible);

    // The offset runs from the origin to the lowest corner of the stock. With the origin on corner
    // 4, the far right one, the stock reaches back by its full size, (-100, -50); at the centre it
    // is half of that.
    const struct
    {
        int corner;
        QPointF offset;
    } corners[] = {{0, {0, 0}}, {1, {-100, 0}}, {2, {-50, -25}}, {3, {0, -50}}, {4, {-100, -50}}};
    for (const auto &c : corners) {
        SCOPED_TRACE(c.corner);
        header.originCorner = c.corner;
        page->startTask(MachiningTaskManager::PageSetOrigin, MachiningTaskManager::Settings, false, header, true);
        EXPECT_TRUE(drawn().stock.visible);
        EXPECT_EQ(drawn().stock.rect, QRectF(drawn().workOrigin + c.offset, QSizeF(100, 50)));
    }
    // Without a width there is no rectangle to draw, so the stock must disappear instead of
    // keeping the last one.
    header.stockWidth = 0;
    page->startTask(MachiningTaskManager::PageSetOrigin, MachiningTaskManager::Settings, false, header, true);
    EXPECT_FALSE(drawn().stock.visible);
}

// A four-axis job draws its stock on the rotary axis, shifted by the insertion depth (5 for the
// outer-tooth reverse set-up, the box for the standard one), and shows the jaw set-up chosen.
TEST_F(MachiningTaskDiagramTest, RotaryStockFollowsTheJawSetup)
{
    GCodeHeaderInfo header;
    header.stockLength = 80;
    header.stockWidth = 30;
    page->showTaskPage(true, header, true);
    ASSERT_TRUE(drawn().rotaryMode);
    EXPECT_EQ(drawn().outlineVariant, 2);
    // A deeper insertion pushes the stock towards the head, so the depth is subtracted from the
    // head's face. In Y the 30 mm wide stock is centred on the axis, hence 15 below it.
    const auto expected = [&](double depth) {
        return QRectF(diagram->rotaryHeadX() + MachineDiagramWidget::kRotaryHeadBodyWidth - depth,
                      diagram->rotaryAxisY() - 15, 80, 30);
    };
    EXPECT_EQ(drawn().stock.rect, expected(5));
    // Switching to the standard jaws replaces the fixed depth of 5 by the value of the depth box,
    // which starts at 13.5.
    child<QRadioButton>("rbJawStandard")->click();
    EXPECT_EQ(drawn().outlineVariant, 0);
    EXPECT_EQ(drawn().stock.rect, expected(13.5));
    // The box takes effect as soon as it changes, without a confirming click.
    box("dStockDepth")->setValue(8);
    EXPECT_EQ(drawn().stock.rect, expected(8));
}

// Cancelling leaves the diagram following the machine with no stock; a diagram that went
// away, or none at all, is never touched.
TEST_F(MachiningTaskDiagramTest, ResetAndAMissingDiagram)
{
    GCodeHeaderInfo header;
    header.stockLength = 100;
    header.stockWidth = 50;
    page->showTaskPage(false, header, true);
    click("btnTxt_StepSetOrigin");
    child<QCheckBox>("chkSwitch_scanMargin")->click();
    EXPECT_TRUE(drawn().scanMargin);
    page->resetPage();
    EXPECT_FALSE(drawn().stock.visible);
    EXPECT_FALSE(drawn().workOriginVisible);

    // The page does not own the diagram. Once it is destroyed, the page's pointer to it must read
    // as null.
    diagram.reset();
    EXPECT_EQ(page->machineDiagram(), nullptr);
    // These calls have no checks of their own. Each would normally update the diagram, and the
    // test passes if they get through without one.
    page->showTaskPage(false, header, true);
    click("btnTxt_StepSetOrigin");
    box("dWorkOriginXOffset")->setValue(12);
    page->applyTaskSettings(false, header);
    page->resetPage();
}

// The stock image that comes with the program is drawn when it decodes.
TEST_F(MachiningTaskDiagramTest, StockCarriesTheMaterialImage)
{
    GCodeHeaderInfo header;
    header.stockLength = 100;
    header.stockWidth = 50;
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(Qt::darkYellow);
    // The buffer writes straight into the header's byte array, so saving the image fills
    // materialImage. It must be opened for writing first.
    QBuffer buffer(&header.materialImage);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "PNG"));
    page->showTaskPage(false, header, true);
    EXPECT_EQ(drawn().stock.pixmap.size(), QSize(8, 4));

    // Bytes that do not decode cost only the picture; the stock itself is still drawn, with a null
    // pixmap.
    header.materialImage = QByteArray("not an image");
    page->showTaskPage(false, header, true);
    EXPECT_TRUE(drawn().stock.visible);
    EXPECT_TRUE(drawn().stock.pixmap.isNull());
}

// After a program load the diagram shows the stored choices around the machine's origin.
TEST_F(MachiningTaskDiagramTest, ProgramLoadDrawsTheStoredChoices)
{
    // Stored before the load, since applyTaskSettings takes these choices from the shared
    // settings. The wizard is never opened in this test.
    jobui::jobRunSettings().setLeveling(true, 7, 4, 5);
    jobui::jobRunSettings().setZProbe(true, 1, 3, 4);
    GCodeHeaderInfo header;
    header.stockLength = 100;
    header.stockWidth = 50;
    header.originCorner = 4;
    page->applyTaskSettings(false, header);
    EXPECT_EQ(drawn().workOrigin, QPointF(-260, -170));
    EXPECT_TRUE(drawn().workOriginVisible);
    EXPECT_TRUE(drawn().autoLevelVisible);
    EXPECT_EQ(drawn().autoLevelColumns, 7);
    EXPECT_EQ(drawn().autoLevelRows, 4);
    EXPECT_TRUE(drawn().zProbeVisible);
    // The stored probe offset (3, 4) is added to the work origin: -260 + 3 = -257 and -170 + 4 =
    // -166.
    EXPECT_EQ(drawn().zProbePoint, QPointF(-257, -166));
    // Origin corner 4 is the far right one, so the stock starts its full size before the origin:
    // -260 - 100 = -360 and -170 - 50 = -220.
    EXPECT_EQ(drawn().stock.rect, QRectF(-360, -220, 100, 50));
}

} // namespace
