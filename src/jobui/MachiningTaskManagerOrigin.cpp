/*
 * Keeps the stock mounting and work origin controls in step with the machine and carries an edited
 * origin to it. The form holds offsets from a reference code; editedOrigin turns them into a
 * machine point and machineOriginOffsets goes the other way. An apply asks the collision
 * questions, locks the controls, emits the request and waits until the target is reported, the
 * time limit passes or the panel refuses; finishOriginWait handles all three endings. The updating
 * flag marks values set by code and waitingForOrigin marks the wait, so the edit handlers test
 * both before they act.
 */
#include "MachiningTaskManager.h"

#include "internal/CollisionChecks.h"
#include "JobPageModals.h"
#include "JobRunSettings.h"
#include "WorkOriginAnchors.h"
#include "internal/MachiningTaskForm.h"
#include "internal/MachiningTaskHelpers.h"
#include "internal/MountChoiceCard.h"

#include <machine/CNCStateManager.h>
#include <widgets/CusComboBox.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

// ---- Set Stock ------------------------------------------------------------------------------

int MachiningTaskManager::mountChoice() const
{
    if (form->rbMountAnchor2->isChecked())
        return 1;
    if (form->rbMountCustom->isChecked())
        return 2;
    return 0;
}

// The card is read only in reverse mode, so a card left selected has no effect while the standard
// jaw is chosen. The codes are those of TaskState::jawSetup.
int MachiningTaskManager::jawSetup() const
{
    if (form->rbJawStandard->isChecked())
        return 0;
    return innerToothCard->isSelected() ? 1 : 2;
}

// Only the standard jaw takes its depth from the edit field; the two reverse setups have fixed
// depths.
double MachiningTaskManager::insertionDepth() const
{
    switch (jawSetup()) {
    case 0: return form->dStockDepth->value();
    case 1:
        return jobui::task::kInnerToothDepth;
    default:
        return jobui::task::kOuterToothDepth;
    }
}

// The two cards do not exclude each other by themselves here, so both are set on each choice to
// keep exactly one selected.
void MachiningTaskManager::selectJawCard(bool outer)
{
    if (updating || waitingForOrigin || !fourAxis || !form->rbJawReverse->isChecked())
        return;
    outerToothCard->setSelected(outer);
    innerToothCard->setSelected(!outer);
    refreshDiagram();
}

void MachiningTaskManager::showJawPanels()
{
    standardSetup->setVisible(form->rbJawStandard->isChecked());
    reverseSetup->setVisible(form->rbJawReverse->isChecked());
}

// A change between radio buttons also notifies for the button that is switched off, so only the
// checked sender counts. Each change of mode starts from defaults: the outer-tooth card for
// reverse, 13.5 for standard.
void MachiningTaskManager::on4AxisJawSetupChanged()
{
    auto *button = qobject_cast<QRadioButton *>(sender());
    if (updating || waitingForOrigin || !button || !button->isChecked())
        return;
    if (form->rbJawReverse->isChecked()) {
        outerToothCard->setSelected(true);
        innerToothCard->setSelected(false);
    } else {
        jobui::task::UpdatingGuard guard(updating);
        form->dStockDepth->setValue(kDefaultInsertionDepth);
    }
    showJawPanels();
    refreshDiagram();
}

void MachiningTaskManager::onStockDepthEdited()
{
    if (updating || waitingForOrigin || !fourAxis || !form->rbJawStandard->isChecked())
        return;
    refreshDiagram();
}

// ---- Set Origin -----------------------------------------------------------------------------

bool MachiningTaskManager::hasAnchor2() const
{
    return !jobui::task::modelIsQ7(now());
}

// Each item carries its reference code as data, because the index is not the code: without
// Anchor2, index 1 holds code 3. Look items up through selectOriginReference and not by position.
void MachiningTaskManager::fillOriginBox()
{
    jobui::task::UpdatingGuard guard(updating);
    QComboBox *box = form->comboBox_origin;
    box->clear();
    if (fourAxis) {
        box->addItem(tr("4Axis Origin"), 4);
    } else {
        box->addItem(tr("Anchor1"), 1);
        if (hasAnchor2())
            box->addItem(tr("Anchor2"), 2);
        box->addItem(tr("Current Pos"), 3);
    }
    box->setCurrentIndex(0);
}

// A code that is not in the box leaves the selection as it was, so callers cannot assume that the
// change took place.
void MachiningTaskManager::selectOriginReference(int reference)
{
    const int index = form->comboBox_origin->findData(reference);
    if (index >= 0) {
        jobui::task::UpdatingGuard guard(updating);
        form->comboBox_origin->setCurrentIndex(index);
    }
}

// In a three-axis wizard job the mount buttons win over the box. The box decides for a custom
// mount, for four-axis jobs and for the other kinds; if it is empty, the result is 4 or 1.
int MachiningTaskManager::originReference() const
{
    if (kind == Wizard && !fourAxis) {
        if (form->rbMountAnchor2->isChecked())
            return 2;
        if (form->rbMountAnchor1->isChecked())
            return 1;
    }
    const QVariant current = form->comboBox_origin->currentData();
    if (current.isValid())
        return current.toInt();
    return fourAxis ? 4 : 1;
}

// Gives a point in machine coordinates. The Y offset is left out for four-axis jobs, whatever the
// field holds, and an unknown reference code is measured from anchor 1.
QPointF MachiningTaskManager::editedOrigin() const
{
    const CNCStatus s = now();
    const auto anchor = jobui::anchorFromCode(originReference());
    const QPointF base =
        jobui::anchorBasePoint(anchor ? *anchor : jobui::WorkOriginAnchor::Anchor1, s);
    return base + QPointF(form->dWorkOriginXOffset->value(), fourAxis ? 0.0 : form->dWorkOriginYOffset->value());
}

// The reverse of editedOrigin: a machine origin of (50, 40) and a base of (10, 15) give offsets
// (40, 25). Y is forced to 0 only for reference 4, so callers that need a zero Y in four-axis jobs
// for other references set it themselves.
QPointF MachiningTaskManager::machineOriginOffsets(int reference) const
{
    const CNCStatus s = now();
    const auto anchor = jobui::anchorFromCode(reference);
    const QPointF offsets =
        jobui::currentWorkOrigin(s) -
        jobui::anchorBasePoint(anchor ? *anchor : jobui::WorkOriginAnchor::Anchor1, s);
    return QPointF(offsets.x(), reference == 4 && fourAxis ? 0.0 : offsets.y());
}

bool MachiningTaskManager::originMatchesMachine() const
{
    return jobui::originReached(editedOrigin(), now());
}

// Sets which controls are shown and enabled from the job kind, the axis mode, the mount choice and
// the wait. It can be called repeatedly, and must be called again once waitingForOrigin changes,
// as the enabled states are not bound to that flag. It leaves the X offset's enabled state to
// applyOrigin and finishOriginWait.
void MachiningTaskManager::prepareOriginControls()
{
    form->label->show();
    form->comboBox_origin->show();
    const int mount = mountChoice();
    // With an anchor mount the reference follows the mount choice, and the box is locked further
    // down for these two kinds. A custom mount keeps the reference picked in the box.
    if (!fourAxis && (kind == Wizard || kind == AutoProbeShortcut) && mount != 2)
        selectOriginReference(mount == 1 ? 2 : 1);
    if (fourAxis) {
        const int r = originReference();
        if (r != 3 && r != 4)
            selectOriginReference(4);
    }
    form->lblNote_setOriginInfo->setVisible(!fourAxis);
    form->label_OriginOffsetY->setVisible(!fourAxis);
    form->dWorkOriginYOffset->setVisible(!fourAxis);
    form->lblWarn_Origin->setVisible(fourAxis);
    if (fourAxis) {
        jobui::task::UpdatingGuard guard(updating);
        form->dWorkOriginYOffset->setValue(0);
        form->dWorkOriginYOffset->setEnabled(false);
    } else {
        form->dWorkOriginYOffset->setEnabled(!waitingForOrigin);
    }
    updateSameAsCam();
    form->btnTxt_setOrigin->setEnabled(!waitingForOrigin);
    form->btnTxt_ScanMargin->setEnabled(!waitingForOrigin && scanAllowed);
    form->comboBox_origin->setComboEnabled(!waitingForOrigin
                                           && (fourAxis || mount == 2 || kind == Settings || kind == SetOriginShortcut));
    form->chkSwitch_scanMargin->setEnabled(!waitingForOrigin && kind != SetOriginShortcut);
}

// Apart from the wizard condition, this repeats the tests at the top of
// on_btnTxt_AutoSetOffset_clicked; change the two together.
void MachiningTaskManager::updateSameAsCam()
{
    form->btnTxt_AutoSetOffset->setEnabled(kind == Wizard && stockRectKnown && !waitingForOrigin
                                           && !(!fourAxis && mountChoice() == 2));
}

// The controls come first because they select the reference from which the offsets are then
// measured.
void MachiningTaskManager::enterOriginPage()
{
    prepareOriginControls();
    // A resumed task already has its values in the form, so nothing is loaded over them; only the
    // run settings are written again.
    if (resuming) {
        if (kind == Wizard || kind == Settings) {
            storeOriginInSettings();
            jobui::jobRunSettings().setScanMargin(form->chkSwitch_scanMargin->isChecked());
        }
        return;
    }
    if (kind == Settings) {
        loadOriginFromSettings();
        loadScanMarginFromSettings();
    } else if (kind == Wizard) {
        // After one confirmed origin the wizard keeps the fields on a return to this page, so
        // offsets the user has typed since are not replaced by the machine's.
        if (!originAppliedOnce)
            fillOffsetsFromMachine();
    } else {
        loadScanMarginFromSettings();
        fillOffsetsFromMachine();
    }
    if (fourAxis) {
        {
            jobui::task::UpdatingGuard guard(updating);
            form->dWorkOriginYOffset->setValue(0);
        }
        if (kind != Wizard || !originAppliedOnce)
            applyChuckClearanceRule();
    }
    // Loaded or raised offsets may differ from the machine's origin, so the state is decided by
    // comparison, even after loadOriginFromSettings has marked them as applied.
    if (originMatchesMachine())
        markApplied();
    else
        markModified();
    if (kind == Wizard) {
        storeOriginInSettings();
        jobui::jobRunSettings().setScanMargin(form->chkSwitch_scanMargin->isChecked());
    }
}

// The guard makes onOffsetEdited ignore these values, which would otherwise count as an edit by
// the user.
void MachiningTaskManager::fillOffsetsFromMachine()
{
    jobui::task::UpdatingGuard guard(updating);
    const QPointF offsets = machineOriginOffsets(originReference());
    form->dWorkOriginXOffset->setValue(offsets.x());
    form->dWorkOriginYOffset->setValue(fourAxis ? 0 : offsets.y());
}

// Setting the text also takes the button back from "Setting..." after a failed wait; markApplied
// does the same after a good one.
void MachiningTaskManager::markModified()
{
    originModified = true;
    form->btnTxt_setOrigin->setText(tr("Apply Settings"));
    updateButtons();
    refreshDiagram();
}

// Records the reference and offsets in the form as the applied set. It sends nothing to the
// machine, so call it only when the form is known to agree with it.
void MachiningTaskManager::markApplied()
{
    originModified = false;
    form->btnTxt_setOrigin->setText(tr("Apply Settings"));
    appliedReference = originReference();
    appliedOffsetX = form->dWorkOriginXOffset->value();
    appliedOffsetY = fourAxis ? 0 : form->dWorkOriginYOffset->value();
    appliedValid = true;
    refreshDiagram();
    updateButtons();
}

void MachiningTaskManager::onMountModeChanged()
{
    // A call without a sending button is let through; a button that has just been switched off is
    // not.
    auto *button = qobject_cast<QRadioButton *>(sender());
    if (updating || waitingForOrigin || (button && !button->isChecked()))
        return;
    if (!fourAxis) {
        // Moves the reference to the newly chosen anchor before the offsets are measured. The
        // machine's origin stays where it is and only its offsets change. A custom mount keeps the
        // current numbers.
        prepareOriginControls();
        if (mountChoice() != 2)
            fillOffsetsFromMachine();
    }
    refreshDiagram();
}

void MachiningTaskManager::onWorkOriginBaseChanged()
{
    if (updating || waitingForOrigin)
        return;
    fillOffsetsFromMachine();
    // The fresh offsets describe the machine's own origin, but a four-axis job drops Y, so the
    // result can still differ from the machine and is compared first.
    if (fourAxis) {
        {
            jobui::task::UpdatingGuard guard(updating);
            form->dWorkOriginYOffset->setValue(0);
        }
        if (originMatchesMachine())
            markApplied();
        else
            markModified();
    } else {
        markApplied();
    }
}

void MachiningTaskManager::onOffsetEdited()
{
    if (updating || waitingForOrigin)
        return;
    markModified();
}

// Fills in the offset of the program's origin corner from the stock corner. For 100 x 60 stock,
// corner 2 gives (50, 30) and corner 3 gives (0, 60); other codes give (0, 0). A four-axis job
// uses the jaw end for X and leaves Y at 0. The values are only an edit until they are applied.
void MachiningTaskManager::on_btnTxt_AutoSetOffset_clicked()
{
    if (!stockRectKnown || waitingForOrigin || (!fourAxis && mountChoice() == 2))
        return;
    double x = 0;
    double y = 0;
    if (fourAxis) {
        x = jobui::jawEndOffset(insertionDepth(), now().geometry);
    } else {
        const double l = header.stockLength;
        const double w = header.stockWidth;
        switch (header.originCorner) {
        case 1: x = l; break;
        case 2: x = l / 2; y = w / 2; break;
        case 3: y = w; break;
        case 4: x = l; y = w; break;
        default: break;
        }
    }
    {
        jobui::task::UpdatingGuard guard(updating);
        form->dWorkOriginXOffset->setValue(x);
        form->dWorkOriginYOffset->setValue(y);
    }
    markModified();
}

// Judges the edited origin, not the machine's. True means there is no risk or the user answered
// Yes; closing the dialog does not count as consent.
bool MachiningTaskManager::passesChuckCheck()
{
    if (!jobui::chuckRisk(programBounds, fourAxis, editedOrigin(), now().geometry))
        return true;
    return JobPageModals::ask(this, tr("Collision Risk"),
                              tr("The work origin is closer to the rotary chuck than the recommended clearance. If "
                                 "the toolpath reaches this area, the tool may hit the chuck or the jaws.\n\nApply "
                                 "this work origin anyway?"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
           == QMessageBox::Yes;
}

// The origin is a parameter so that one question serves both the target of an apply and, through
// confirmToolRackRisk, the origin already in the machine.
bool MachiningTaskManager::passesToolRackCheck(const QPointF &origin, bool isFourAxis)
{
    if (!jobui::toolRackRisk(now(), programBounds, isFourAxis, origin))
        return true;
    return JobPageModals::ask(
               this, tr("Collision Risk"),
               tr("The toolpath machining area overlaps the tool rack warning area. The spindle housing may collide "
                  "with the tool rack during machining.\nCheck the stock position and tool length to make sure "
                  "there is enough clearance.\nSelect Ignore to accept this risk and continue the current operation. "
                  "Select Cancel or close this dialog to stop the current operation and return to the current page "
                  "to check or adjust the setup."),
               QMessageBox::Ignore | QMessageBox::Cancel, QMessageBox::Cancel, QMessageBox::Warning)
           == QMessageBox::Ignore;
}

bool MachiningTaskManager::confirmToolRackRisk(bool isFourAxis)
{
    return passesToolRackCheck(jobui::currentWorkOrigin(now()), isFourAxis);
}

// False means either that there is no risk or that the user declined; the caller cannot tell these
// apart.
bool MachiningTaskManager::offerAutomaticClearance()
{
    if (!jobui::chuckRisk(programBounds, fourAxis, jobui::currentWorkOrigin(now()), now().geometry))
        return false;
    return JobPageModals::ask(this, tr("Collision Risk"),
                              tr("The current toolpath is closer to the rotary chuck than the recommended clearance. "
                                 "The tool may hit the chuck or the jaws.\n\nApply automatic clearance?"),
                              QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes)
           == QMessageBox::Yes;
}

// Sets X to the minimum even if it was larger, unlike applyChuckClearanceRule, and only marks the
// edit; applyOrigin has to follow to send it.
void MachiningTaskManager::applyAutomaticClearance()
{
    {
        jobui::task::UpdatingGuard guard(updating);
        form->dWorkOriginXOffset->setValue(
            jobui::minimumChuckOffset(programBounds, now().geometry));
        form->dWorkOriginYOffset->setValue(0);
    }
    markModified();
}

// Only ever raises X: a minimum of 20 turns 15 into 20 and leaves 25 alone. Bounds without width,
// such as a default QRectF, give no minimum to work from. The 1e-9 keeps rounding noise from
// rewriting an equal value.
void MachiningTaskManager::applyChuckClearanceRule()
{
    if (!fourAxis || !(programBounds.left() < programBounds.right()))
        return;
    const double minimum = jobui::minimumChuckOffset(programBounds, now().geometry);
    if (minimum > form->dWorkOriginXOffset->value() + 1e-9) {
        jobui::task::UpdatingGuard guard(updating);
        form->dWorkOriginXOffset->setValue(minimum);
    }
}

void MachiningTaskManager::on_btnTxt_setOrigin_clicked()
{
    if (waitingForOrigin)
        return;
    if (!passesChuckCheck())
        return;
    applyOrigin();
}

void MachiningTaskManager::applyOrigin()
{
    const QPointF target = editedOrigin();
    // Declining also drops the page change and the notice queued behind this apply, so that a
    // later apply does not carry them out.
    if (!passesToolRackCheck(target, fourAxis)) {
        notifyAfterApply = false;
        pendingPageValid = false;
        return;
    }
    // The target is kept for the wait, so reports are compared with the point that was requested
    // and not with the form.
    expectedOriginX = target.x();
    expectedOriginY = target.y();
    originModified = true;
    waitingForOrigin = true;
    applyStartedMs = clock();
    form->btnTxt_setOrigin->setText(tr("Setting..."));
    form->btnTxt_setOrigin->setEnabled(false);
    form->btnTxt_ScanMargin->setEnabled(false);
    form->comboBox_origin->setComboEnabled(false);
    form->chkSwitch_scanMargin->setEnabled(false);
    form->dWorkOriginXOffset->setEnabled(false);
    form->dWorkOriginYOffset->setEnabled(false);
    updateSameAsCam();
    updateButtons();
    originTimer->start();
    // Last: the panel may refuse at once, which ends the wait through onOriginRefused.
    emit sigWorkOriginConfigured(originReference(), form->dWorkOriginXOffset->value(),
                                 fourAxis ? 0.0 : form->dWorkOriginYOffset->value());
}

// Reports and the timer can both end the wait. Whichever comes first clears waitingForOrigin, so
// the other finds nothing to finish.
void MachiningTaskManager::onStatusUpdated(const CNCStatus &report)
{
    if (waitingForOrigin &&
        jobui::originReached(QPointF(expectedOriginX, expectedOriginY), report)) {
        finishOriginWait(true);
        return;
    }
    if (followingMachine)
        followMachineOrigin();
    updateAssistSwitches(report);
}

void MachiningTaskManager::followMachineOrigin()
{
    // The user's own edit or apply takes over from the probe's result.
    if (originModified || waitingForOrigin) {
        followingMachine = false;
        return;
    }
    // Matching offsets are left alone, so repeated reports of the same origin do not refill the
    // form or write the settings again.
    if (currentPage() != PageSetOrigin || originMatchesMachine())
        return;
    fillOffsetsFromMachine();
    markApplied();
    if (kind == Wizard || kind == Settings)
        storeOriginInSettings();
}

void MachiningTaskManager::__onOriginWaitTick()
{
    if (!waitingForOrigin)
        return;
    // Success is tested before the time limit, so an origin reached just before a late tick still
    // counts. With a start at 1000 ms, a tick at 3700 keeps waiting and one at 4000 fails.
    if (jobui::originReached(QPointF(expectedOriginX, expectedOriginY), now()))
        finishOriginWait(true);
    else if (clock() - applyStartedMs >= kOriginWaitLimitMs)
        finishOriginWait(false);
}

void MachiningTaskManager::onOriginRefused()
{
    // A refusal that arrives after the wait has ended is ignored.
    if (waitingForOrigin)
        finishOriginWait(false);
}

// Ends only the state of the wait. The controls locked by applyOrigin stay locked until the caller
// enables them, as finishOriginWait does.
void MachiningTaskManager::stopOriginWait()
{
    originTimer->stop();
    waitingForOrigin = false;
    // Every job start, resetPage and a confirmed origin end the following too.
    followingMachine = false;
}

void MachiningTaskManager::finishOriginWait(bool ok)
{
    // Must come first: prepareOriginControls and updateSameAsCam read waitingForOrigin and would
    // keep the controls locked.
    stopOriginWait();
    form->dWorkOriginXOffset->setEnabled(true);
    form->dWorkOriginYOffset->setEnabled(!fourAxis);
    // The typed offsets stay in the form as an unapplied edit for another try, while the queued
    // page change and notice are dropped. The state is settled before the warning opens.
    if (!ok) {
        notifyAfterApply = false;
        pendingPageValid = false;
        prepareOriginControls();
        markModified();
        JobPageModals::warn(this, tr("Warning"), tr("Failed to set work origin. Please retry."));
        return;
    }
    originAppliedOnce = true;
    prepareOriginControls();
    if (diagram) {
        diagram->setScanMargin(form->chkSwitch_scanMargin->isChecked());
        diagram->setTrackMachineOrigin(true);
    }
    markApplied();
    if (kind == Wizard || kind == Settings) {
        storeOriginInSettings();
        jobui::jobRunSettings().setScanMargin(form->chkSwitch_scanMargin->isChecked());
    }
    // Both requests are cleared before they are acted on, so code reached from showPage or from a
    // connected slot does not find them still pending.
    if (pendingPageValid) {
        pendingPageValid = false;
        showPage(pendingPage);
    }
    if (notifyAfterApply) {
        notifyAfterApply = false;
        if (kind == Settings)
            emit sigConfirmedBackToSummary();
        else if (kind == SetOriginShortcut)
            emit sigShortcutActionFinished();
    }
}

// Restores the mount button and the reference together for three-axis jobs, since either one may
// decide originReference.
void MachiningTaskManager::loadOriginFromSettings()
{
    const jobui::JobRunSettings &settings = jobui::jobRunSettings();
    {
        jobui::task::UpdatingGuard guard(updating);
        int reference = 1;
        if (fourAxis) {
            reference = settings.originReference == 3 ? 3 : 4;
        } else if (settings.originReference == 1) {
            form->rbMountAnchor1->setChecked(true);
        } else if (settings.originReference == 2 && !form->rbMountAnchor2->isHidden()) {
            // isHidden tells whether the button itself was hidden; isVisible would also be false
            // while the page around it is not shown.
            form->rbMountAnchor2->setChecked(true);
            reference = 2;
        } else {
            form->rbMountCustom->setChecked(true);
            reference = settings.originReference == 3 ? 3 : 1;
        }
        selectOriginReference(reference);
        form->dWorkOriginXOffset->setValue(settings.originOffsetX);
        form->dWorkOriginYOffset->setValue(fourAxis ? 0 : settings.originOffsetY);
    }
    markApplied();
}

// Measures the machine's origin from the current reference and does not read the offset fields, so
// an edit that is not applied yet does not reach the settings.
void MachiningTaskManager::storeOriginInSettings()
{
    const int r = originReference();
    const QPointF offsets = machineOriginOffsets(r);
    jobui::jobRunSettings().setOrigin(r, offsets.x(), fourAxis ? 0 : offsets.y());
}

// The guard keeps the toggle handler from acting, so the diagram is updated here directly.
void MachiningTaskManager::loadScanMarginFromSettings()
{
    jobui::task::UpdatingGuard guard(updating);
    form->chkSwitch_scanMargin->setChecked(jobui::jobRunSettings().scanMargin);
    setDiagramScanMargin(jobui::jobRunSettings().scanMargin);
}

void MachiningTaskManager::on_chkSwitch_scanMargin_toggled(bool checked)
{
    if (updating || waitingForOrigin)
        return;
    setDiagramScanMargin(checked);
    // The shortcut kinds change only the diagram and leave the saved run setting as it was.
    if (kind == Wizard || kind == Settings)
        jobui::jobRunSettings().setScanMargin(checked);
}

void MachiningTaskManager::on_btnTxt_ScanMargin_clicked()
{
    if (waitingForOrigin || !scanAllowed)
        return;
    // Emphasises the margin even if the switch is off; refreshDiagram later puts it back to the
    // switch's state on the pages after Set Stock.
    setDiagramScanMargin(true);
    emit sigScanMarginRequested();
}
