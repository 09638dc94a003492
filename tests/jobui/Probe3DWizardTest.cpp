/*
 * Drives the confirmation dialog, the progress dialog and the step-by-step 3D probing wizard
 * through their real buttons and slots, and checks result codes, emitted signals and finished
 * command lines. The wizard tests share a fixture that hands the wizard a machine status by
 * callback, so a test changes the spindle tool simply by writing to the fixture's copy.
 * Confirmations run in a real modal loop but are answered from a queue, and their titles and texts
 * are kept for later checks. Several tests connect the wizard to a real processing manager and
 * capture its output, which covers the path from chosen card to command text.
 */
#include "JobTestMachine.h"

#include <jobui/ConfirmWidget.h>
#include <jobui/Probe3DProgressDlg.h>
#include <jobui/Probe3DTaskManager.h>
#include <machine/AdvancedProcessingManager.h>
#include <widgets/CustomClickedLabels.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs exec() and delivers the event once the dialog's own loop runs.
int execWith(QDialog &dialog, const std::function<void()> &inLoop)
{
    // A zero timer fires only when an event loop runs, so the callback acts on a dialog that is
    // already executing. The callback must end the dialog, otherwise exec() never returns and the
    // test hangs.
    QTimer::singleShot(0, &dialog, inLoop);
    return dialog.exec();
}

// Delivers the press synchronously: the dialog has handled it when this returns, so a caller may
// check its state on the next line. No release event is sent.
void key(QWidget *w, int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, k, modifiers);
    QApplication::sendEvent(w, &press);
}

// A done code of 13 is set beforehand to show that Escape ignores it: exec() must give 0, the
// value of QDialog::Rejected, and sigConfirm must stay silent.
TEST(ConfirmWidget, EscapeEndsWithoutConfirmAndReturnsReject)
{
    ConfirmWidget dialog(nullptr, QStringLiteral("q"));
    dialog.setConfirmResult(13);
    QSignalSpy confirmed(&dialog, &ConfirmWidget::sigConfirm);
    EXPECT_EQ(execWith(dialog, [&] { key(&dialog, Qt::Key_Escape); }), 0);
    EXPECT_EQ(confirmed.count(), 0);
}

// One dialog is executed three times in a row, so this also requires that an earlier ending leaves
// nothing behind that disturbs the next run.
TEST(ConfirmWidget, AltF4AndCloseEndWithCancelCode)
{
    ConfirmWidget dialog;
    dialog.setConfirmResult(13);
    EXPECT_EQ(execWith(dialog, [&] { key(&dialog, Qt::Key_F4, Qt::AltModifier); }), ConfirmWidget::kCancelled);
    EXPECT_EQ(execWith(dialog, [&] { dialog.close(); }), ConfirmWidget::kCancelled);
    EXPECT_EQ(execWith(dialog, [&] { dialog.cancelButton->click(); }), ConfirmWidget::kCancelled);
}

// Ctrl held with Alt+F4 must not count as the close shortcut. The confirm click is needed to leave
// the loop, and the result 12 shows that the click, not the key, ended the dialog.
TEST(ConfirmWidget, CtrlAltF4DoesNotEndIt)
{
    ConfirmWidget dialog;
    dialog.setConfirmResult(12);
    const int result = execWith(dialog, [&] {
        key(&dialog, Qt::Key_F4, Qt::AltModifier | Qt::ControlModifier);
        EXPECT_TRUE(dialog.isVisible());
        dialog.confirmButton->click();
    });
    EXPECT_EQ(result, 12);
}

TEST(ConfirmWidget, ConfirmEmitsOnceAndEndsWithDoneCode)
{
    ConfirmWidget dialog;
    dialog.setConfirmResult(13);
    QSignalSpy confirmed(&dialog, &ConfirmWidget::sigConfirm);
    EXPECT_EQ(execWith(dialog, [&] { dialog.confirmButton->click(); }), 13);
    EXPECT_EQ(confirmed.count(), 1);
}

// Without setConfirmResult() a confirm click must still end the dialog, but with kCancelled, so an
// owner comparing against its own done code does not take it for a confirmation.
TEST(ConfirmWidget, ConfirmWithoutADoneCodeDoesNotCountAsAnyOwnersCode)
{
    ConfirmWidget dialog;
    EXPECT_EQ(execWith(dialog, [&] { dialog.confirmButton->click(); }), ConfirmWidget::kCancelled);
}

// The dialog is never shown here, so isVisible() would be false for its buttons whatever their
// state; isHidden() reads the explicit hide flag instead. A progress bar whose minimum and maximum
// are both 0 is drawn by Qt as a busy indicator, hence the maximum of 0 while probing and 100 once
// there is an outcome.
TEST(Probe3DProgressDlg, OutcomesSwitchButtonsBarAndIcon)
{
    Probe3DProgressDlg dialog;
    dialog.showInProgress();
    EXPECT_FALSE(dialog.stopButton->isHidden());
    EXPECT_TRUE(dialog.confirmButton->isHidden());
    EXPECT_EQ(dialog.progressBar->maximum(), 0);

    dialog.showComplete();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Probing Complete"));
    EXPECT_TRUE(dialog.stopButton->isHidden());
    EXPECT_FALSE(dialog.confirmButton->isHidden());
    EXPECT_EQ(dialog.progressBar->maximum(), 100);
    EXPECT_TRUE(dialog.progressBar->styleSheet().contains(QStringLiteral("#18CB59")));
    // The outcome colour and the rounded corners must be present together: a style sheet set for
    // the colour replaces the previous one, so it has to repeat the radius.
    EXPECT_TRUE(dialog.progressBar->styleSheet().contains(QStringLiteral("border-radius: 6px")));
    EXPECT_TRUE(dialog.statusIcon->styleSheet().contains(QStringLiteral("success.svg")));

    dialog.showFailed();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Probing Failed"));
    EXPECT_TRUE(dialog.progressBar->styleSheet().contains(QStringLiteral("#FF8109")));
    EXPECT_TRUE(dialog.statusIcon->styleSheet().contains(QStringLiteral("warning.svg")));

    // Going back from an outcome to progress must undo it, including the icon's style, because the
    // same dialog can serve several runs.
    dialog.showInProgress();
    EXPECT_TRUE(dialog.statusIcon->styleSheet().isEmpty());
    EXPECT_EQ(dialog.progressBar->maximum(), 0);
    EXPECT_FALSE(dialog.stopButton->isHidden());
}

// Both buttons only report the click. Whoever owns the dialog decides when it goes away, so it
// must still be visible after Stop and after Confirm.
TEST(Probe3DProgressDlg, NeitherButtonClosesIt)
{
    Probe3DProgressDlg dialog;
    dialog.show();
    dialog.showInProgress();
    QSignalSpy stop(&dialog, &Probe3DProgressDlg::sigStopClicked);
    dialog.stopButton->click();
    dialog.showComplete();
    QSignalSpy confirm(&dialog, &Probe3DProgressDlg::sigConfirmClicked);
    dialog.confirmButton->click();
    EXPECT_EQ(stop.count(), 1);
    EXPECT_EQ(confirm.count(), 1);
    EXPECT_TRUE(dialog.isVisible());
}

// The wizard with a machine whose status the test sets, and confirmations answered by a
// script: "confirm", "cancel" (the Cancel button) or "escape".
class Probe3DWizard : public ::testing::Test
{
protected:
    // The status callback returns the fixture's machine as it is at the moment of the call, so
    // changes made after construction reach the wizard the next time it asks. The defaults put the
    // probe in the spindle; tests about tool changes override that.
    void SetUp() override
    {
        machine = jobTestMachine();
        machine.info.modelCode = int(MachineModel::Q5);
        machine.tool.toolNumber = SpecialTool::Probe;
        wizard = std::make_unique<Probe3DTaskManager>(nullptr, [this] { return machine; });
        wizard->resize(480, 560);
        // Stands in for the wizard's own way of running a confirmation. It records title and text
        // before answering, so refused dialogs are logged too, and an empty queue means confirm.
        // The dialog still runs its own loop, so the wizard receives genuine result codes.
        wizard->setConfirmRunner([this](ConfirmWidget &dialog) {
            titles << dialog.windowTitle();
            texts << dialog.messageLabel->text();
            const QString answer = answers.isEmpty() ? QStringLiteral("confirm") : answers.takeFirst();
            if (answer == QLatin1String("escape"))
                return execWith(dialog, [&] { key(&dialog, Qt::Key_Escape); });
            if (answer == QLatin1String("cancel"))
                return execWith(dialog, [&] { dialog.cancelButton->click(); });
            return execWith(dialog, [&] { dialog.confirmButton->click(); });
        });
    }

    CustomClickedLabels *card(const char *name) const
    {
        auto *found = wizard->findChild<CustomClickedLabels *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Finds the button by object name and returns null if no child matches, so the names used in
    // the tests must equal those set in the wizard.
    QPushButton *button(const char *name) const { return wizard->findChild<QPushButton *>(QLatin1String(name)); }

    CNCStatus machine;
    std::unique_ptr<Probe3DTaskManager> wizard;
    // Used up from the front, one entry per confirmation. Entries left over would answer later
    // dialogs, so tests assign the list right before the click it is meant for.
    QStringList answers;
    QStringList titles;
    QStringList texts;
};

// Walks the whole path with untouched settings: 0, 3 and 7 are card ids, and the last of them
// raises the tool check before step 3. With the probe already in the spindle that check only asks
// for confirmation and requests no tool change. The final click passes the start confirmation
// through the empty queue, and the connections are direct, so the command is in the list when
// click() returns.
TEST_F(Probe3DWizard, DefaultBossCornerBecomesTheTopLeftCycle)
{
    AdvancedProcessingManager probing;
    std::vector<std::string> sent;
    probing.setCommandExecutor([&](const std::string &line) { sent.push_back(line); });
    QObject::connect(wizard.get(), &Probe3DTaskManager::sigSetDatas, &probing, &AdvancedProcessingManager::start3DProbe);
    int tools = 0;
    QObject::connect(wizard.get(), &Probe3DTaskManager::sigSetchangeTLO, [&](std::string) { ++tools; });

    wizard->showStep(0);
    wizard->sltWgt0Clicked(0);
    EXPECT_EQ(wizard->currentStep(), 1);
    wizard->sltWgt1Clicked(3);
    EXPECT_EQ(wizard->currentStep(), 2);
    wizard->sltWgt2Clicked(7);
    EXPECT_EQ(titles.value(0), QStringLiteral("Tool Confirmation"));
    EXPECT_EQ(tools, 0);
    EXPECT_EQ(wizard->currentStep(), 3);
    button("btnMainNext")->click();
    EXPECT_EQ(wizard->currentStep(), 4);
    EXPECT_TRUE(button("btnMainNext")->isEnabled());
    button("btnMainNext")->click();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], "M480.1 X20.000 Y20.000 Z2.000 D2.000");
}

// Refusing the tool check must neither request a tool change nor move on. The second pass relies
// on this, since it clicks the position card again from step 2 without going back.
TEST_F(Probe3DWizard, EscapeOnTheToolCheckStaysOnThePositionStep)
{
    machine.tool.toolNumber = 5;
    int tools = 0;
    QObject::connect(wizard.get(), &Probe3DTaskManager::sigSetchangeTLO, [&](std::string) { ++tools; });
    wizard->sltWgt0Clicked(0);
    wizard->sltWgt1Clicked(3);
    for (const char *answer : {"escape", "cancel"}) {
        answers = QStringList{QLatin1String(answer)};
        wizard->sltWgt2Clicked(8);
        EXPECT_EQ(wizard->currentStep(), 2) << answer;
    }
    EXPECT_EQ(tools, 0);
}

// One row of the tool check table: the status given to the wizard, the title expected on the first
// confirmation and the text expected with the tool change signal.
struct ToolCheckCase
{
    int model;
    int variant;
    int tool;
    const char *title;
    const char *changeTo;
};

// The same tool number can mean different things per model: tool 0 gets the plain confirmation on
// model 0 but the Info dialog on model 3, while 9999 gets the plain confirmation on models 1 and
// 6. Codes -1 and 7 cover unknown models, which must behave like manual loading.
TEST_F(Probe3DWizard, ToolCheckByModelAndSpindleTool)
{
    const ToolCheckCase cases[] = {
        {0, 0, 0, "Tool Confirmation", ""},   {0, 0, 3, "Info", "e"},  {4, 0, 3, "Info", "e"},
        {5, 0, -1, "Info", "e"},              {1, 0, 3, "Info", "d"},  {1, 1, 3, "Info", "d"},
        {1, 0, 9999, "Tool Confirmation", ""}, {2, 0, 3, "Info", "d"}, {3, 0, 0, "Info", "d"},
        {6, 0, 9999, "Tool Confirmation", ""}, {-1, 0, 3, "Info", "d"}, {7, 0, 3, "Info", "d"},
    };
    for (const ToolCheckCase &c : cases) {
        machine.info.modelCode = c.model;
        machine.info.modelOptions = c.variant;
        machine.tool.toolNumber = c.tool;
        // Both lists grow with each dialog, so without clearing them value(0) would still be the
        // first case's entry.
        titles.clear();
        texts.clear();
        std::vector<std::string> tools;
        QMetaObject::Connection c1 = QObject::connect(wizard.get(), &Probe3DTaskManager::sigSetchangeTLO,
                                                      [&](std::string t) { tools.push_back(t); });
        wizard->sltWgt0Clicked(0);
        wizard->sltWgt1Clicked(4);
        wizard->sltWgt2Clicked(11);
        const std::string where = "model " + std::to_string(c.model) + " variant " + std::to_string(c.variant)
                                  + " tool " + std::to_string(c.tool);
        EXPECT_EQ(titles.value(0), QLatin1String(c.title)) << where;
        EXPECT_EQ(wizard->currentStep(), 3) << where;
        // An empty changeTo stands for a case in which the change signal must not be emitted.
        if (*c.changeTo) {
            ASSERT_EQ(tools.size(), 1u) << where;
            EXPECT_EQ(tools[0], c.changeTo) << where;
        } else {
            EXPECT_TRUE(tools.empty()) << where;
        }
        // Unknown models and manual loading never promise an automatic change.
        const bool manual = texts.value(0).startsWith(QStringLiteral("Please load the 3D probe first!"));
        // Tools 0 and 9999 are left out of the wording check. For model 1 the variant decides: {1,
        // 0, 3} must ask for manual loading, while {1, 1, 3} is not checked for it. The check is
        // one-way and says nothing about the text of the remaining cases.
        if (c.tool != 0 && c.tool != 9999
            && (c.model == -1 || c.model == 7 || c.model == 2 || c.model == 3 || (c.model == 1 && !c.variant))) {
            EXPECT_TRUE(manual) << where;
        }
        // The lambda holds a reference to this pass's tools vector, which dies at the end of the
        // pass. Left connected, it would write to a destroyed vector on the next signal.
        QObject::disconnect(c1);
        wizard->showStep(0);
    }
}

// The wizard may reach the last step with tool 3 in the spindle, but the cycle must not start
// until a probe is reported there.
TEST_F(Probe3DWizard, RunWaitsForTheProbeInTheSpindle)
{
    machine.info.modelCode = int(MachineModel::Q7);
    machine.tool.toolNumber = 3;
    QSignalSpy cycles(wizard.get(), &Probe3DTaskManager::sigSetDatas);
    wizard->sltWgt0Clicked(0);
    wizard->sltWgt1Clicked(6);
    wizard->sltWgt2Clicked(20);
    button("btnMainNext")->click();
    ASSERT_EQ(wizard->currentStep(), 4);
    EXPECT_FALSE(button("btnMainNext")->isEnabled());
    // Calls the slot directly, past the disabled button, to show that the slot checks the tool
    // itself.
    wizard->sltRunClicked();
    EXPECT_EQ(cycles.count(), 0);
    machine.tool.toolNumber = SpecialTool::WiredProbe;
    // Changing the status sends no notification; the button state follows only when the wizard is
    // told to read the status again.
    wizard->updateRunButton();
    EXPECT_TRUE(button("btnMainNext")->isEnabled());
    button("btnMainNext")->click();
    ASSERT_EQ(cycles.count(), 1);
    EXPECT_EQ(cycles.at(0).at(0).toInt(), 2);
    EXPECT_EQ(cycles.at(0).at(1).toInt(), 1);
}

// Both start offsets are filled in for each case, yet a single-axis card may send only its own:
// card 15 gives X12.500 Y0.000 although the Y box holds 7.25, and card 16 the reverse. Cards 10
// and 13 use both axes and send both values.
TEST_F(Probe3DWizard, CentreAxisCasesSendZeroForTheOtherAxis)
{
    AdvancedProcessingManager probing;
    std::vector<std::string> sent;
    probing.setCommandExecutor([&](const std::string &line) { sent.push_back(line); });
    QObject::connect(wizard.get(), &Probe3DTaskManager::sigSetDatas, &probing, &AdvancedProcessingManager::start3DProbe);
    machine.tool.toolNumber = SpecialTool::Probe;
    const std::pair<int, const char *> cases[] = {
        {15, "M480.10 X12.500 Y0.000 Z2.000 D2.000"}, {16, "M480.10 X0.000 Y7.250 Z2.000 D2.000"},
        {18, "M480.9 X12.500 Y0.000 Z2.000 D2.000"},  {19, "M480.9 X0.000 Y7.250 Z2.000 D2.000"},
        {13, "M480.8 X12.500 Y7.250 Z2.000 D2.000"},  {10, "M480.3 X12.500 Y7.250 Z2.000 D2.000"},
    };
    for (const auto &[cardId, expected] : cases) {
        sent.clear();
        wizard->sltWgt0Clicked(0);
        // Picks the step 1 card that leads to the position card: ids up to 10 belong to 3, 11 to
        // 14 to 4, 15 to 17 to 5 and higher ones to 6, so card 18 is reached through 6.
        wizard->sltWgt1Clicked(cardId <= 10 ? 3 : cardId <= 14 ? 4 : cardId <= 17 ? 5 : 6);
        wizard->sltWgt2Clicked(cardId);
        button("btnMainNext")->click();
        wizard->findChild<UnitDoubleSpinBox *>(QStringLiteral("edit4XStartOffset"))->setValue(12.5);
        wizard->findChild<UnitDoubleSpinBox *>(QStringLiteral("edit4YStartOffset"))->setValue(7.25);
        button("btnMainNext")->click();
        ASSERT_EQ(sent.size(), 1u) << cardId;
        EXPECT_EQ(sent[0], expected) << cardId;
    }
}

// A spin box clamps to its range, so setting -5 must leave a value of at least 0. The sign
// therefore cannot be typed in and then silently lost.
TEST_F(Probe3DWizard, StartOffsetsOfferNoSignToDrop)
{
    auto *x = wizard->findChild<UnitDoubleSpinBox *>(QStringLiteral("edit4XStartOffset"));
    x->setValue(-5);
    EXPECT_GE(x->value(), 0.0);
}

// Card 2 goes from step 0 straight to step 2, and Back must return to 0 rather than to the skipped
// type step. The run button is enabled although tool 3 is no probe, and the cycle leaves through
// sigXYZProbe, so sigSetDatas must stay silent.
TEST_F(Probe3DWizard, ManualToolSettingSkipsTypeAndSendsTheXyzCycle)
{
    machine.info.modelCode = int(MachineModel::Q7);
    machine.tool.toolNumber = 3;
    AdvancedProcessingManager probing;
    std::vector<std::string> sent;
    probing.setCommandExecutor([&](const std::string &line) { sent.push_back(line); });
    QObject::connect(wizard.get(), &Probe3DTaskManager::sigXYZProbe, &probing, &AdvancedProcessingManager::startXYZProbe);
    QSignalSpy cycles(wizard.get(), &Probe3DTaskManager::sigSetDatas);

    wizard->sltWgt0Clicked(2);
    EXPECT_EQ(wizard->currentStep(), 2);
    // The wizard is never shown, so isVisible() would be false; isVisibleTo() tells whether the
    // widget would appear if the wizard were.
    EXPECT_TRUE(wizard->findChild<QWidget *>(QStringLiteral("wgt2FindBossCorner"))->isVisibleTo(wizard.get()));
    button("btnTxtBack")->click();
    EXPECT_EQ(wizard->currentStep(), 0);
    wizard->sltWgt0Clicked(2);
    wizard->sltWgt2Clicked(9);
    EXPECT_EQ(titles.value(0), QStringLiteral("Tool Confirmation"));
    EXPECT_TRUE(texts.value(0).contains(QStringLiteral("carbide rod")));
    button("btnMainNext")->click();
    ASSERT_EQ(wizard->currentStep(), 4);
    EXPECT_FALSE(wizard->findChild<QWidget *>(QStringLiteral("wgtXStartOffset"))->isVisibleTo(wizard.get()));
    EXPECT_TRUE(button("btnMainNext")->isEnabled());
    button("btnMainNext")->click();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], "M495.3 H9.000 D3.175");
    EXPECT_EQ(cycles.count(), 0);
}

// The first click uses up the queued cancel and stays on step 0; the second finds the queue empty
// and is confirmed. Two titles prove that an earlier answer is not remembered.
TEST_F(Probe3DWizard, RodConfirmationAsksEveryTimeAndOnlyConfirmLeadsOn)
{
    answers = QStringList{QStringLiteral("cancel")};
    wizard->sltWgt0Clicked(1);
    EXPECT_EQ(wizard->currentStep(), 0);
    wizard->sltWgt0Clicked(1);
    EXPECT_EQ(wizard->currentStep(), 1);
    EXPECT_EQ(titles.size(), 2);
}

// The work origin in machine coordinates is machinePos minus workPos: -250 - 10 = -260 and -150 -
// 20 = -170. Offsets of 40 and 30 correspond to an anchor at -300, -200. With true the same
// position gives 48 and 0, as from an anchor at -308, -170.
TEST_F(Probe3DWizard, RecordsOriginOffsetFromAnchor)
{
    machine.machinePos.x = -250;
    machine.machinePos.y = -150;
    machine.workPos.x = 10;
    machine.workPos.y = 20;
    wizard->recordWorkOriginOffset(false);
    EXPECT_DOUBLE_EQ(wizard->workOriginOffsetX(), 40.0);
    EXPECT_DOUBLE_EQ(wizard->workOriginOffsetY(), 30.0);
    wizard->recordWorkOriginOffset(true);
    EXPECT_DOUBLE_EQ(wizard->workOriginOffsetX(), 48.0);
    EXPECT_DOUBLE_EQ(wizard->workOriginOffsetY(), 0.0);
}

} // namespace

namespace {

TEST_F(Probe3DWizard, CaptionsFollowTheAnimationTimeInHundredMillisecondFrames)
{
    // The pocket centre X&Y case: "X" captions up to 6900 ms, "Y" ones up to 15000 ms. No event
    // loop runs here, so the movie never starts and reports no frame delay: each frame counts
    // 100 ms, as a frame without a delay of its own does.
    wizard->sltWgt0Clicked(0);
    wizard->sltWgt1Clicked(6);
    wizard->sltWgt2Clicked(20);
    wizard->sltBtnNext();
    ASSERT_EQ(wizard->currentStep(), 4);
    // Kept outside the lambda so that successive calls continue where the last one stopped: each
    // frame is delivered once and in order, and advanceTo(69) after advanceTo(68) sends just frame
    // 69.
    int frame = 0;
    const auto advanceTo = [&](int last) {
        for (; frame <= last; ++frame)
            wizard->sltGifFrameChanged(frame);
    };
    advanceTo(68);
    EXPECT_EQ(wizard->shownCaption(), 0);
    advanceTo(69);
    EXPECT_EQ(wizard->shownCaption(), 1);
    advanceTo(149);
    EXPECT_EQ(wizard->shownCaption(), 1);
    // Past the last caption's end time no caption is shown, which is reported as -1. Leaving the
    // step with Back must give the same value.
    advanceTo(150);
    EXPECT_EQ(wizard->shownCaption(), -1);
    // The animation loops: back to the first caption.
    wizard->sltGifFrameChanged(0);
    EXPECT_EQ(wizard->shownCaption(), 0);
    wizard->sltBtnBack();
    EXPECT_EQ(wizard->currentStep(), 3);
    EXPECT_EQ(wizard->shownCaption(), -1);
}

} // namespace

namespace {

// A refused start confirmation must send nothing and keep step 4, so the next click can ask again.
// After the loop the queue is empty, and the last click is confirmed and starts exactly one cycle.
TEST_F(Probe3DWizard, OnlyTheStartConfirmationsConfirmStartsTheCycle)
{
    QSignalSpy cycles(wizard.get(), &Probe3DTaskManager::sigSetDatas);
    wizard->sltWgt0Clicked(0);
    wizard->sltWgt1Clicked(3);
    wizard->sltWgt2Clicked(9);
    button("btnMainNext")->click();
    ASSERT_EQ(wizard->currentStep(), 4);
    for (const char *answer : {"escape", "cancel"}) {
        answers = QStringList{QLatin1String(answer)};
        button("btnMainNext")->click();
        EXPECT_EQ(cycles.count(), 0) << answer;
        EXPECT_EQ(wizard->currentStep(), 4) << answer;
    }
    button("btnMainNext")->click();
    ASSERT_EQ(cycles.count(), 1);
    EXPECT_EQ(cycles.at(0).at(1).toInt(), 4);
}

} // namespace
