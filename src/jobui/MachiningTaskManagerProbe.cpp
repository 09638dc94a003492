/*
 * Loads, enforces and stores the choices on the probing page, runs the assist switches and writes
 * the summary shown before a run. Page entry takes values from the shared run settings or derives
 * them from programBounds, then the rule methods decide from kind, fourAxis and the two switches
 * which controls can be used. Edits made by code run under a guard on updating, and the change
 * slots return while that flag is set. User edits refresh the diagram and, for the Wizard and
 * Settings kinds, go to the run settings. Assist clicks send commands, and status reports come
 * back into the same switches.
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

// ---- Auto Probe -----------------------------------------------------------------------------

QPointF MachiningTaskManager::programSpans() const
{
    // QRectF reports a negative size for inverted bounds. Clamping to 0 makes such a job look
    // empty, so half a span is 0 and pointCountsFromJob takes its fallback.
    return QPointF(std::max(programBounds.width(), 0.0), std::max(programBounds.height(), 0.0));
}

// Axis 0 reads the X box; any other value reads the Y box.
int MachiningTaskManager::levelingPoints(int axis) const
{
    return jobui::task::countOf(axis == 0 ? form->comboBox_Ponints_X : form->comboBox_Ponints_Y);
}

int MachiningTaskManager::clearanceHeight() const
{
    return jobui::task::countOf(form->comboBox_ClearanceHeight);
}

int MachiningTaskManager::zProbeReference() const
{
    // The data value 1 means the work origin and 2 the path origin, as the run page names them. A
    // box without a current item yields an invalid variant, which counts as 2.
    const QVariant current = form->comboBox_probe->currentData();
    return current.isValid() ? current.toInt() : 2;
}

// Selects reference 2 and fills the offsets. A remembered pair wins over the job size; without one
// the centre of the job is used, so a program of 80 by 50 gives 40 and 25.
void MachiningTaskManager::setDefaultZProbeOffsets()
{
    jobui::task::UpdatingGuard guard(updating);
    const int index = form->comboBox_probe->findData(2);
    // findData returns -1 if no entry carries the value 2, and the first entry is taken instead.
    form->comboBox_probe->setCurrentIndex(index >= 0 ? index : 0);
    const QPointF spans = programSpans();
    form->dZProbeXOffset->setValue(zOffsetsRemembered ? rememberedZOffsetX : spans.x() / 2);
    form->dZProbeYOffset->setValue(zOffsetsRemembered ? rememberedZOffsetY : spans.y() / 2);
}

void MachiningTaskManager::resetLeveling()
{
    jobui::task::UpdatingGuard guard(updating);
    form->chkSwitch_autoLevel->setChecked(false);
    // Index 1 is the default choice. A box with fewer than two entries has no such index and keeps
    // its selection.
    for (QComboBox *box : {form->comboBox_ClearanceHeight, form->comboBox_Ponints_X, form->comboBox_Ponints_Y})
        if (box->count() > 1)
            box->setCurrentIndex(1);
    applyLevelingRule();
}

// Derives each point count from the span of its own axis. Both spans must be positive: a job of
// 100 by 0 puts both boxes on index 1 rather than only the flat axis. Four-axis jobs also get
// index 1, with leveling switched off and locked.
void MachiningTaskManager::pointCountsFromJob()
{
    jobui::task::UpdatingGuard guard(updating);
    if (fourAxis) {
        form->chkSwitch_autoLevel->setChecked(false);
        form->chkSwitch_autoLevel->setEnabled(false);
        form->comboBox_Ponints_X->setCurrentIndex(1);
        form->comboBox_Ponints_Y->setCurrentIndex(1);
    } else {
        // This is not the final state on page entry, because applySwitchRule runs later and locks
        // the switch again for the AutoProbeShortcut kind.
        form->chkSwitch_autoLevel->setEnabled(true);
        const QPointF spans = programSpans();
        if (spans.x() > 0 && spans.y() > 0) {
            jobui::task::selectCount(form->comboBox_Ponints_X,
                                     jobui::levelingPointCount(spans.x()));
            jobui::task::selectCount(form->comboBox_Ponints_Y,
                                     jobui::levelingPointCount(spans.y()));
        } else {
            form->comboBox_Ponints_X->setCurrentIndex(1);
            form->comboBox_Ponints_Y->setCurrentIndex(1);
        }
    }
    applyLevelingRule();
}

// Four-axis jobs get reference 2 with zero offsets; other jobs get the remembered or centred
// offsets. The Z probe switch ends up off in both cases.
void MachiningTaskManager::zProbeDefaultsFromJob()
{
    {
        jobui::task::UpdatingGuard guard(updating);
        form->chkSwitch_autoZProbe->setChecked(false);
        form->widget_ZProbe->setVisible(!fourAxis);
        if (fourAxis) {
            const int index = form->comboBox_probe->findData(2);
            form->comboBox_probe->setCurrentIndex(index >= 0 ? index : 0);
            form->dZProbeXOffset->setValue(0);
            form->dZProbeYOffset->setValue(0);
        }
    }
    if (!fourAxis)
        setDefaultZProbeOffsets();
    applyZProbeGroupRule();
}

// The Settings kind reloads on each entry, and AutoProbeShortcut starts from values derived from
// the job. Other kinds load the saved settings only while the two loaded flags are not both set,
// so the user's switch choices survive leaving the page and coming back.
void MachiningTaskManager::enterProbePage()
{
    form->widget_autoLevelConfig->setVisible(!fourAxis);
    form->widget_ZProbe->setVisible(!fourAxis);
    form->btnTxt_recSetLevel->hide();
    form->btnTxt_recSetZProbe->setVisible(!fourAxis);
    form->btnTxt_recSetZProbe->setEnabled(!fourAxis);
    if (kind == Settings) {
        loadLevelingFromSettings();
        loadZProbeFromSettings();
        if (!fourAxis)
            setDefaultZProbeOffsets();
    } else if (kind == AutoProbeShortcut) {
        resetLeveling();
        pointCountsFromJob();
        zProbeDefaultsFromJob();
        jobui::task::UpdatingGuard guard(updating);
        form->chkSwitch_autoLevel->setChecked(false);
        form->chkSwitch_autoZProbe->setChecked(false);
    } else if (levelingLoaded && zProbeLoaded) {
        // Only the offsets are renewed here, so that a changed job size moves the probe point when
        // no pair is remembered.
        if (!fourAxis)
            setDefaultZProbeOffsets();
    } else {
        loadLevelingFromSettings();
        loadZProbeFromSettings();
        if (!fourAxis)
            setDefaultZProbeOffsets();
        // The defaults were filled in under the guard, so no change slot has stored them; the
        // wizard saves them explicitly.
        if (kind == Wizard)
            storeZProbeInSettings();
        levelingLoaded = zProbeLoaded = true;
    }
    // The rules have to follow all branches, because switches set under the guard do not reach the
    // toggle slots that would otherwise apply them.
    applyLevelingRule();
    applyZProbeGroupRule();
    applySwitchRule();
    form->btnTxt_AutoLevel->setVisible(kind == AutoProbeShortcut && !fourAxis);
    form->btnTxt_ZProbe->setVisible(kind == AutoProbeShortcut);
}

void MachiningTaskManager::applyLevelingRule()
{
    form->widget_autoLevelConfig->setVisible(!fourAxis);
    // The Settings and AutoProbeShortcut kinds can edit the counts with the switch off. The other
    // kinds must turn leveling on first.
    const bool boxes = kind == Settings || kind == AutoProbeShortcut || form->chkSwitch_autoLevel->isChecked();
    for (CusComboBox *box : {form->comboBox_ClearanceHeight, form->comboBox_Ponints_X, form->comboBox_Ponints_Y})
        box->setComboEnabled(!fourAxis && boxes);
    form->btnTxt_AutoLevel->setEnabled(!fourAxis);
}

// Decides which switches the user may operate. AutoProbeShortcut locks both, since its probing
// starts from the page's own buttons. For four axes only the Z probe switch is set, and the
// leveling switch keeps its current state.
void MachiningTaskManager::applySwitchRule()
{
    if (fourAxis) {
        form->chkSwitch_autoZProbe->setEnabled(kind != AutoProbeShortcut);
        return;
    }
    if (kind == AutoProbeShortcut) {
        form->chkSwitch_autoLevel->setEnabled(false);
        form->chkSwitch_autoZProbe->setEnabled(false);
        return;
    }
    form->chkSwitch_autoLevel->setEnabled(true);
    // Leveling requires the Z probe, so while leveling is on the Z probe switch is locked in its
    // on position.
    form->chkSwitch_autoZProbe->setEnabled(!form->chkSwitch_autoLevel->isChecked());
}

void MachiningTaskManager::applyZProbeGroupRule()
{
    // Four-axis jobs keep this group disabled even with the Z probe on, as their probe position is
    // fixed and the offsets are not for the user to choose.
    form->widget_ZProbe->setEnabled(!fourAxis
                                    && (kind == Settings || kind == AutoProbeShortcut
                                        || form->chkSwitch_autoZProbe->isChecked()));
}

void MachiningTaskManager::loadLevelingFromSettings()
{
    const jobui::JobRunSettings &settings = jobui::jobRunSettings();
    {
        jobui::task::UpdatingGuard guard(updating);
        form->chkSwitch_autoLevel->setChecked(settings.autoLeveling);
        jobui::task::selectCount(form->comboBox_Ponints_X, settings.levelingPointsX);
        jobui::task::selectCount(form->comboBox_Ponints_Y, settings.levelingPointsY);
        jobui::task::selectCount(form->comboBox_ClearanceHeight, settings.clearanceHeight);
        // Leveling implies the Z probe. loadZProbeFromSettings repeats this check after setting
        // its own switch, so the two loaders give the same result in either order: leveling saved
        // as on and Z probe saved as off shows both on.
        if (settings.autoLeveling)
            form->chkSwitch_autoZProbe->setChecked(true);
    }
    applyLevelingRule();
    applyZProbeGroupRule();
    applySwitchRule();
}

void MachiningTaskManager::loadZProbeFromSettings()
{
    const jobui::JobRunSettings &settings = jobui::jobRunSettings();
    {
        jobui::task::UpdatingGuard guard(updating);
        form->chkSwitch_autoZProbe->setChecked(settings.autoZProbe);
        // A stored reference other than 1 is read as 2. If the box lacks the entry, its selection
        // stays as it is.
        const int index = form->comboBox_probe->findData(settings.zProbeReference == 1 ? 1 : 2);
        if (index >= 0)
            form->comboBox_probe->setCurrentIndex(index);
        form->dZProbeXOffset->setValue(settings.zProbeOffsetX);
        form->dZProbeYOffset->setValue(settings.zProbeOffsetY);
        form->widget_ZProbe->setVisible(!fourAxis);
        if (form->chkSwitch_autoLevel->isChecked())
            form->chkSwitch_autoZProbe->setChecked(true);
    }
    applyZProbeGroupRule();
    applyLevelingRule();
    applySwitchRule();
}

void MachiningTaskManager::storeLevelingInSettings()
{
    jobui::jobRunSettings().setLeveling(form->chkSwitch_autoLevel->isChecked(), levelingPoints(0),
                                        levelingPoints(1), clearanceHeight());
}

void MachiningTaskManager::storeZProbeInSettings()
{
    jobui::JobRunSettings &settings = jobui::jobRunSettings();
    const bool on = form->chkSwitch_autoZProbe->isChecked();
    // For four axes only the switch state is new. The saved reference and offsets are passed back
    // unchanged, so the form values of a four-axis page do not replace those kept for flat jobs.
    if (fourAxis)
        settings.setZProbe(on, settings.zProbeReference, settings.zProbeOffsetX, settings.zProbeOffsetY);
    else
        settings.setZProbe(on, zProbeReference(), form->dZProbeXOffset->value(), form->dZProbeYOffset->value());
}

// Turning leveling on drags the Z probe switch along. Turning it off only unlocks that switch,
// which stays on until the user changes it.
void MachiningTaskManager::onAutoLevelSwitchToggled(bool checked)
{
    if (updating)
        return;
    if (checked) {
        {
            // Without the guard, setChecked would run onAutoZProbeSwitchToggled in the middle of
            // this change and store the form's reference and offsets.
            jobui::task::UpdatingGuard guard(updating);
            form->chkSwitch_autoZProbe->setChecked(true);
        }
        applyZProbeGroupRule();
    }
    applySwitchRule();
    applyLevelingRule();
    refreshDiagram();
    if (kind == Wizard || kind == Settings) {
        storeLevelingInSettings();
        if (checked) {
            // The guarded toggle above stored nothing, so the Z probe flag is saved here, with the
            // saved reference and offsets left alone.
            jobui::JobRunSettings &settings = jobui::jobRunSettings();
            settings.setZProbe(true, settings.zProbeReference, settings.zProbeOffsetX, settings.zProbeOffsetY);
        }
    }
}

// The argument is ignored because the rules and the store method read the state from the switch
// itself.
void MachiningTaskManager::onAutoZProbeSwitchToggled(bool)
{
    if (updating)
        return;
    applySwitchRule();
    applyZProbeGroupRule();
    refreshDiagram();
    if (kind == Wizard || kind == Settings)
        storeZProbeInSettings();
}

void MachiningTaskManager::onLevelingPointsChanged()
{
    if (updating)
        return;
    refreshDiagram();
    if (kind == Wizard || kind == Settings)
        storeLevelingInSettings();
}

// The work origin starts at zero offsets, while the path origin brings back the remembered pair or
// the job centre. With 12 and 8 remembered, choosing the work origin shows 0 and 0, and going back
// shows 12 and 8 again.
void MachiningTaskManager::onZProbeBaseChanged()
{
    if (updating)
        return;
    {
        jobui::task::UpdatingGuard guard(updating);
        if (zProbeReference() == 1) {
            form->dZProbeXOffset->setValue(0);
            form->dZProbeYOffset->setValue(0);
        } else {
            const QPointF spans = programSpans();
            form->dZProbeXOffset->setValue(zOffsetsRemembered ? rememberedZOffsetX : spans.x() / 2);
            form->dZProbeYOffset->setValue(zOffsetsRemembered ? rememberedZOffsetY : spans.y() / 2);
        }
    }
    refreshDiagram();
    if (kind == Wizard || kind == Settings)
        storeZProbeInSettings();
}

void MachiningTaskManager::onZProbeOffsetEdited()
{
    if (updating)
        return;
    // Only offsets from the path origin are remembered. One typed against the work origin has
    // another base and would be wrong when restored for reference 2.
    if (zProbeReference() == 2) {
        zOffsetsRemembered = true;
        rememberedZOffsetX = form->dZProbeXOffset->value();
        rememberedZOffsetY = form->dZProbeYOffset->value();
    }
    refreshDiagram();
    if (kind == Wizard || kind == Settings)
        storeZProbeInSettings();
}

// Puts the probe point back at the job centre and makes that the remembered pair, replacing what
// the user typed earlier. It does nothing while waitingForOrigin is set.
void MachiningTaskManager::on_btnTxt_recSetZProbe_clicked()
{
    if (fourAxis || waitingForOrigin)
        return;
    const QPointF spans = programSpans();
    {
        jobui::task::UpdatingGuard guard(updating);
        const int index = form->comboBox_probe->findData(2);
        if (index >= 0)
            form->comboBox_probe->setCurrentIndex(index);
        form->dZProbeXOffset->setValue(spans.x() / 2);
        form->dZProbeYOffset->setValue(spans.y() / 2);
    }
    zOffsetsRemembered = true;
    // Reading back from the boxes keeps the remembered pair equal to what they report, including
    // any rounding or limit they apply.
    rememberedZOffsetX = form->dZProbeXOffset->value();
    rememberedZOffsetY = form->dZProbeYOffset->value();
    applyZProbeGroupRule();
    refreshDiagram();
    if (kind == Wizard || kind == Settings)
        storeZProbeInSettings();
}

void MachiningTaskManager::on_btnTxt_AutoLevel_clicked()
{
    if (fourAxis)
        return;
    // The request carries the values now on the form, so a run from the shortcut uses edits that
    // were not written to the settings.
    emit sigAutoLevelingRunRequested(levelingPoints(0), levelingPoints(1), clearanceHeight(), zProbeReference(),
                                     form->dZProbeXOffset->value(), form->dZProbeYOffset->value());
}

void MachiningTaskManager::on_btnTxt_ZProbe_clicked()
{
    // There is no four-axis check here: enterProbePage offers this button for such jobs too, with
    // the reference and zero offsets set by zProbeDefaultsFromJob.
    emit sigZProbeRunRequested(zProbeReference(), form->dZProbeXOffset->value(), form->dZProbeYOffset->value());
}

// ---- Assist Options and Run -----------------------------------------------------------------

void MachiningTaskManager::assistClicked(int row, bool checked)
{
    const jobui::task::AssistRow &commands = jobui::task::kAssistCommands[row];
    // A row without an on command sends nothing and starts no hold-off.
    if (!commands.on)
        return;
    emit sigExecCommand(QString::fromLatin1(checked ? commands.on : commands.off));
    // The time of the click makes updateAssistSwitches ignore reports for this box for
    // kSwitchHoldOffMs, so a report that predates the command does not flip the switch back.
    lastUserToggle[form->assistSwitch[row]] = clock();
}

// Qt emits clicked for user actions and not for setChecked, so status updates can set these boxes
// without sending a command back to the machine.
void MachiningTaskManager::on_chkSwitch_AutoVacuum_clicked(bool checked)
{
    assistClicked(jobui::task::Vacuum, checked);
}

void MachiningTaskManager::on_chkSwitch_AutoBlow_clicked(bool checked)
{
    assistClicked(jobui::task::Blow, checked);
}

void MachiningTaskManager::on_chkSwitch_AutoBedClean_clicked(bool checked)
{
    assistClicked(jobui::task::BedClean, checked);
}

void MachiningTaskManager::on_chkSwitch_AutoExtOut_clicked(bool checked)
{
    assistClicked(jobui::task::ExtOut, checked);
}

void MachiningTaskManager::on_chkSwitch_AutoStaticElecRemoval_clicked(bool checked)
{
    assistClicked(jobui::task::AntiStatic, checked);
}

void MachiningTaskManager::on_chkSwitch_AutoDelayRecord_clicked(bool checked)
{
    assistClicked(jobui::task::TimeLapse, checked);
}

void MachiningTaskManager::updateAssistSwitches(const CNCStatus &report)
{
    const std::pair<int, bool> flags[] = {
        {jobui::task::Vacuum, report.vacuumAuto},
        {jobui::task::Blow, report.airBlowAuto},
        {jobui::task::BedClean, report.bedCleanAuto},
        {jobui::task::ExtOut, report.extOutAuto},
        {jobui::task::AntiStatic, report.antiStaticAuto},
        {jobui::task::TimeLapse, report.delayRecordAuto != 0},
    };
    const qint64 t = clock();
    for (const auto &[row, on] : flags) {
        QCheckBox *box = form->assistSwitch[row];
        const auto last = lastUserToggle.constFind(box);
        // Each box has its own hold-off, so a recent click on one switch does not delay the
        // others.
        if (last != lastUserToggle.constEnd() && t - *last < kSwitchHoldOffMs)
            continue;
        // For metal the switch stays off and disabled whatever the machine reports.
        // applyAntiStaticRule is what enables it again for other materials.
        if (row == jobui::task::AntiStatic && header.materialIsMetal) {
            box->setChecked(false);
            box->setEnabled(false);
            continue;
        }
        box->setChecked(on);
    }
}

void MachiningTaskManager::applyAntiStaticRule()
{
    QCheckBox *box = form->assistSwitch[jobui::task::AntiStatic];
    if (header.materialIsMetal) {
        // The off command goes out only if the box is checked at this moment, so calling this
        // again sends nothing more.
        if (box->isChecked()) {
            box->setChecked(false);
            emit sigExecCommand(
                QString::fromLatin1(jobui::task::kAssistCommands[jobui::task::AntiStatic].off));
            lastUserToggle[box] = clock();
        }
        box->setEnabled(false);
    } else {
        box->setEnabled(true);
    }
}

void MachiningTaskManager::enterAssistPage()
{
    const CNCStatus s = now();
    const int m = s.info.modelCode;
    // Code -1 stands for an unknown model. The rows that depend on it then keep their present
    // visibility, whereas the run page hides them.
    if (m != -1) {
        form->assistContainer[jobui::task::Vacuum]->setVisible(m != 1);
        form->assistContainer[jobui::task::ExtOut]->setVisible(m == 0 || m == 1 || m == 4);
        for (int row : {jobui::task::Blow, jobui::task::BedClean, jobui::task::AntiStatic})
            form->assistContainer[row]->setVisible(m == 2 || m == 3);
        form->assistContainer[jobui::task::Mql]->setVisible(m == 5 || m == 6);
    }
    form->assistContainer[jobui::task::Mql]->setEnabled(false);
    form->assistContainer[jobui::task::TimeLapse]->setVisible(jobui::task::modelIsQ7(s));
    updateAssistSwitches(s);
    applyAntiStaticRule();
}

void MachiningTaskManager::enterRunPage()
{
    const CNCStatus s = now();
    const int m = s.info.modelCode;
    const bool known = m != -1;
    form->runContainer[jobui::task::Vacuum]->setVisible(known &&
                                                        (m == 0 || m == 2 || m == 3 || m == 4));
    form->runContainer[jobui::task::ExtOut]->setVisible(known && (m == 0 || m == 1 || m == 4));
    for (int row : {jobui::task::Blow, jobui::task::BedClean, jobui::task::AntiStatic})
        form->runContainer[row]->setVisible(known && (m == 2 || m == 3));
    form->runContainer[jobui::task::TimeLapse]->setVisible(jobui::task::modelIsQ7(s));
    const QString on = tr("On");
    const QString off = tr("Off");
    // The texts come from the assist switches rather than the status report, so the summary shows
    // what the user sees on the assist page. Hidden rows are filled as well.
    for (int row = 0; row < 6; ++row)
        form->runValue[row]->setText(form->assistSwitch[row]->isChecked() ? on : off);

    // The offsets are computed for the same reference that selects the name, so the two always
    // agree. Codes other than 2, 3 and 4 are shown as Anchor1.
    const int r = originReference();
    const QPointF offsets = machineOriginOffsets(r);
    QString name;
    switch (r) {
    case 2: name = tr("Anchor2"); break;
    case 3: name = tr("Current Pos"); break;
    case 4: name = tr("4Axis Origin"); break;
    default: name = tr("Anchor1"); break;
    }
    // Offsets of 12.5 and 8 read "(12.500, 8.000) from Anchor1". Passing all three strings in one
    // arg call replaces the markers in a single pass, so inserted text is not searched for
    // markers.
    form->lblOriginInfo->setText(tr("(%1, %2) from %3")
                                     .arg(QString::number(offsets.x(), 'f', 3), QString::number(offsets.y(), 'f', 3),
                                          name));
    form->lblScanMarginInfo->setText(form->chkSwitch_scanMargin->isChecked() ? on : off);
    // The casts give the braced list a single element type, which the loop needs to deduce it from
    // different widget classes.
    for (QWidget *w : {static_cast<QWidget *>(form->summaryIcon[2]), static_cast<QWidget *>(form->summaryTitle[2]),
                       static_cast<QWidget *>(form->lblLevelingInfo)})
        w->setVisible(!fourAxis);
    // Four-axis jobs read as off even if the leveling switch is checked.
    if (fourAxis || !form->chkSwitch_autoLevel->isChecked())
        form->lblLevelingInfo->setText(off);
    else
        form->lblLevelingInfo->setText(on + QStringLiteral(", ")
                                       + tr("X Points:%1  Y Points: %2  Height: %3")
                                             .arg(levelingPoints(0))
                                             .arg(levelingPoints(1))
                                             .arg(clearanceHeight()));
    if (!form->chkSwitch_autoZProbe->isChecked())
        form->lblZProbeInfo->setText(off);
    else if (fourAxis)
        form->lblZProbeInfo->setText(on + QStringLiteral(", ") + tr("Fixed Pos"));
    else
        form->lblZProbeInfo->setText(
            on + QStringLiteral(", ")
            + tr("(%1, %2) from %3")
                  .arg(QString::number(form->dZProbeXOffset->value(), 'f', 3),
                       QString::number(form->dZProbeYOffset->value(), 'f', 3),
                       zProbeReference() == 1 ? tr("Work Origin") : tr("Path Origin")));
}
