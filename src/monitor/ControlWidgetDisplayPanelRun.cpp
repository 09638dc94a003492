// A job on the monitor panel: its start, progress, overrides, pause, end and stop.
#include "ControlWidgetDisplayPanel.h"

#include <jobui/JobRunSettings.h>
#include <jobui/MachineDiagramWidget.h>
#include <jobui/MachiningTaskManager.h>
#include <machine/CNCStateManager.h>
#include <machine/ConnectionManager.h>
#include <machine/session/MachineController.h>

#include <QLabel>
#include <QProgressBar>

#include <algorithm>
#include <cmath>

// Follows a job from the start button to its end and passes the operator's commands on as signals.
// A start goes from the lamps through runConfigForJob into startJobWith, which emits the
// configuration once its checks pass or leaves a message saying why not. The way back is
// lastStatus and machineState, from which updateProgress fills the display and the pause and end
// checks decide. The run's own record (jobSeen, the alarm flag and the elapsed time) lasts until
// resetRunProgress clears it. Here a job counts as executing once the machine reports a line above
// 0.
bool ControlWidgetDisplayPanel::isJobExecuting() const
{
    return CNCStateManager::instance().machineStatus().playLine > 0;
}

void ControlWidgetDisplayPanel::updateProgress()
{
    const QString jobEnd = jobEndText();
    labelJobEnd->setText(jobEnd);
    labelJobEnd->setVisible(!jobEnd.isEmpty());
    // The machine reports "not playing" both before a job and after it. jobSeen tells the two
    // apart; without it a program just loaded would show as finished.
    if (!haveStatus || !jobSeen) {
        progressBar->setValue(0);
        progressBar->setFormat(QStringLiteral("0%"));
        labelPercent->setText(QStringLiteral("0%"));
        labelLines->setText(QStringLiteral("0/%1").arg(programLines));
        labelElapsed->setText(formatDuration(0));
        labelRemaining->setText(QStringLiteral("-"));
        return;
    }
    const bool finished = !lastStatus.playing;
    // A job the machine halted shows the line it stopped at, not its end.
    const bool halted = finished && jobEndedInAlarm;
    // The clamp keeps a reported line outside the program from showing as more than the total or
    // less than 0.
    const int line = halted     ? jobLastLine
                     : finished ? programLines
                                : std::clamp(lastStatus.playLine, 0, programLines);
    // The time-line follows the machine between line reports and through long lines; the
    // share of lines is the fallback for a program without one.
    double fraction = programLines > 0 ? double(line) / double(programLines) : 0.0;
    if (estimate.isValid() && !finished)
        fraction = double(estimate.progressFraction());
    // A finished job shows 100% even if the estimate had not reached its end or the program has no
    // lines. Reaching the last line counts as well, while the machine still reports playing.
    if ((finished && !halted) || (programLines > 0 && line >= programLines))
        fraction = 1.0;
    // The bar counts in thousandths and the label in whole percent: 0.256 sets the bar to 256 and
    // the text to 26%.
    progressBar->setValue(int(std::lround(fraction * 1000)));
    // The bar says the same rounded percentage as the label beside it.
    const QString percent = QStringLiteral("%1%").arg(int(fraction * 100 + 0.5));
    progressBar->setFormat(percent);
    labelPercent->setText(percent);
    labelLines->setText(QStringLiteral("%1/%2").arg(line).arg(programLines));
    diagram->setProgressLine(line);
    if (preview)
        preview->setDisplayLine(line);
    if (gcodeView)
        gcodeView->setCurrentLine(line);
    // elapsedMs holds the stretches already run and runningSince the start of the current one, or
    // -1 while the clock stands. With 60000 ms stored and a stretch begun 5000 ms ago, 65 seconds
    // are shown.
    const qint64 runMs = elapsedMs + (runningSince >= 0 ? clock() - runningSince : 0);
    labelElapsed->setText(formatDuration(float(runMs / 1000)));
    if (!estimate.isValid() || halted) {
        labelRemaining->setText(QStringLiteral("-"));
        return;
    }
    const float override = float(lastStatus.feed.overridePercent);
    labelRemaining->setText(formatRemainingTime(finished ? 0 : estimate.remainingSeconds(override)));
}

// An empty result hides the label in updateProgress. The reason is filled in last, so a percent
// sign followed by a digit in its text is not taken for a placeholder.
QString ControlWidgetDisplayPanel::jobEndText() const
{
    if (!jobEndedInAlarm || lastStatus.playing)
        return QString();
    const QString reason = CNCStateManager::translatedHaltReason(jobHaltReason);
    return reason.isEmpty()
               ? tr("The job stopped at line %1 of %2: the machine went into an alarm.")
                     .arg(jobLastLine)
                     .arg(programLines)
               : tr("The job stopped at line %1 of %2: the machine went into an alarm (%3).")
                     .arg(jobLastLine)
                     .arg(programLines)
                     .arg(reason);
}

// Starts from "answering", so a closed link, one being initialized and one moving a file are not
// reported as silent.
void ControlWidgetDisplayPanel::checkAnswering()
{
    // Status polls pause while a file moves over the link or a console file command waits
    // for its answer: then the machine's other bytes tell it answers. A link still to come
    // up is shown as such.
    bool now = true;
    const ConnectionManager *link = machineController ? machineController->connectionManager() : nullptr;
    if (isConnected() && link && !machineController->isInitializing() && !link->isTransferring()) {
        // Either a recent status report or other recent traffic is enough. Negative times mean
        // there has been none yet and do not count.
        const qint64 quiet = link->msSinceActivity();
        now = (lastReportAt >= 0 && clock() - lastReportAt < kNotAnsweringMs)
              || (quiet >= 0 && quiet < kNotAnsweringMs);
    }
    // Forgets the last report with the link, so that the next connection is not judged by a time
    // from the previous one.
    if (!isConnected())
        lastReportAt = -1;
    // The label, the controls and the signal follow changes alone, so repeated calls with the same
    // result cost nothing.
    if (now == answering)
        return;
    answering = now;
    // The last state it reported is not the one it is in.
    if (haveStatus)
        labelState->setText(answering ? stateText(lastStatus.state) : tr("Not answering"));
    refreshControlStates();
    emit sigAnsweringChanged(answering);
}

// Clears the run's record but not the program, so the display returns to 0 of the program's lines.
// The fields must be cleared before updateProgress, which reads them.
void ControlWidgetDisplayPanel::resetRunProgress()
{
    jobSeen = false;
    jobEndedInAlarm = false;
    elapsedMs = 0;
    runningSince = -1;
    diagram->setProgressLine(0);
    if (preview)
        preview->setDisplayLine(0);
    updateProgress();
}

// The "lit" property is more than a look: runOptionLamp reads it back, and runConfigForJob builds
// the next job's options from it. The order of profile, detection and leveling must match the
// indexes used there.
void ControlWidgetDisplayPanel::setRunOptionLamps(bool profile, bool detection, bool leveling)
{
    // Green, red and yellow when lit, grey when not.
    static const char *const colours[3] = {"#2e9d4f", "#d93025", "#e6b000"};
    const bool lit[3] = {profile, detection, leveling};
    for (int i = 0; i < 3; ++i) {
        lamps[i]->setProperty("lit", lit[i]);
        lamps[i]->setFixedSize(14, 14);
        // A radius of half the fixed size of 14 makes the lamp round.
        lamps[i]->setStyleSheet(QStringLiteral("border-radius:7px;background:%1;")
                                    .arg(QLatin1String(lit[i] ? colours[i] : "#b8bec6")));
    }
}

bool ControlWidgetDisplayPanel::runOptionLamp(int index) const
{
    // The range is tested before the array is touched, so an index without a lamp reads as unlit.
    return index >= 0 && index < 3 && lamps[index]->property("lit").toBool();
}

namespace {

bool overrideAccepted(int percent)
{
    // Both ends are accepted; 0 and negative values are not.
    return percent >= 1 && percent <= ControlWidgetDisplayPanel::kMaxOverridePercent;
}

} // namespace

// A value outside the accepted range or without a connection is dropped without a message. Spindle
// and laser below follow the same rule.
void ControlWidgetDisplayPanel::sltGetControlSpeedValue(int value)
{
    if (isConnected() && overrideAccepted(value))
        emit sigSetSpeedVal(value);
}

void ControlWidgetDisplayPanel::sltGetControlSpindleVal(int scale)
{
    if (isConnected() && overrideAccepted(scale))
        emit sigSetspindleVal(scale);
}

void ControlWidgetDisplayPanel::sltGetControlLaserScale(int value)
{
    if (isConnected() && overrideAccepted(value))
        emit sigSetLaserScale(value);
}

// Needs a connection and no particular state, so it can go out during an alarm too. Unlock is the
// same.
void ControlWidgetDisplayPanel::on_btnTxt_Reset_clicked()
{
    if (isConnected())
        emit sigReset();
}

void ControlWidgetDisplayPanel::on_btnTxt_Unlock_clicked()
{
    if (isConnected())
        emit sigUnlock();
}

void ControlWidgetDisplayPanel::on_btnMainRun_clicked()
{
    // The question about the tool rack is asked when a start is possible at all. Without a
    // connection or a program it is skipped, and startJobWith then gives the reason. The page gets
    // the bounds of the current program before it is asked. A refusal ends here, with nothing
    // sent.
    if (m_jobPage && isConnected() && !gcodeFilePath.isEmpty()) {
        m_jobPage->setProgramBounds(programBounds);
        if (!m_jobPage->confirmToolRackRisk(programRotary))
            return;
    }
    startJob();
}

void ControlWidgetDisplayPanel::startJob()
{
    startJobWith(runConfigForJob());
}

// The checks run in order and the first that fails decides the message. True means that the
// request was emitted, not that the machine has begun.
bool ControlWidgetDisplayPanel::startJobWith(const OperationRunConfig &config)
{
    if (!isConnected() || machineState != int(CNCState::Idle) || jobActive()) {
        message = Message::NotReady;
        retranslate();
        return false;
    }
    // Tested before the tool, because checkToolForRun also refuses an empty path and the operator
    // would then read about a wrong tool.
    if (gcodeFilePath.isEmpty()) {
        message = Message::NoProgram;
        retranslate();
        return false;
    }
    QString toolText;
    if (checkToolForRun(lastStatus.tool.toolNumber, toolText) == unsigned(monitor::ToolCheck::Refused)) {
        message = Message::WrongTool;
        retranslate();
        return false;
    }
    // The order matters: sendProgramModes() is reached when both range checks have passed, so a
    // program that does not fit sends no modes.
    if (!programWithinLimits() || !programFitsTravel() || !sendProgramModes())
        return false;
    message = Message::None;
    retranslate();
    emit sigRunConfig(config, true);
    return true;
}

// A program without a known extent passes. Otherwise a failure sets the message and the axis
// letter itself, so the caller just returns.
bool ControlWidgetDisplayPanel::programFitsTravel()
{
    // The whole program, at the work origin the machine reports now, inside its travel.
    if (!programExtent)
        return true;
    // Machine position less work position gives the work origin in machine coordinates. At machine
    // X -100 and work X 20 the origin is at -120, and a program from X 0 to 50 lies between -120
    // and -70.
    const std::array<double, 3> offset{lastStatus.machinePos.x - lastStatus.workPos.x,
                                       lastStatus.machinePos.y - lastStatus.workPos.y,
                                       lastStatus.machinePos.z - lastStatus.workPos.z};
    const std::array<std::optional<monitor::AxisRange>, 3> travel{axisTravel('X'), axisTravel('Y'), axisTravel('Z')};
    // Works on a copy: shifting programExtent itself would add the shift again at the next start.
    monitor::ProgramExtent extent = *programExtent;
    const std::array<double, 3> shift = programStartShift();
    for (std::size_t k = 0; k < 3; ++k) {
        extent.min[k] += shift[k];
        extent.max[k] += shift[k];
    }
    const int axis = monitor::axisLeavingTravel(extent, offset, travel);
    if (axis < 0)
        return true;
    // An axis with a known range was left by the program; one without a range cannot be checked
    // and gets its own message. Index 1 gives the letter Y.
    message = travel[std::size_t(axis)] ? Message::ProgramOutsideTravel : Message::ProgramNoTravel;
    messageAxis = "XYZ"[axis];
    retranslate();
    return false;
}

OperationRunConfig ControlWidgetDisplayPanel::runConfigForJob() const
{
    return runConfigWith(runOptionLamp(0), runOptionLamp(1), runOptionLamp(2));
}

// The rectangle's top is its smaller Y, hence the minimum. Probe and leveling values are filled in
// when their option is on; otherwise those fields keep the defaults of OperationRunConfig. The
// fourth axis comes from the settings, not from the arguments.
OperationRunConfig ControlWidgetDisplayPanel::runConfigWith(bool scanMargin, bool zProbe, bool leveling) const
{
    OperationRunConfig config;
    config.dXMin = programBounds.left();
    config.dYMin = programBounds.top();
    config.dXMax = programBounds.right();
    config.dYMax = programBounds.bottom();
    const jobui::JobRunSettings &settings = jobui::jobRunSettings();
    config.bFourAxis = settings.fourAxis;
    config.bScanMargin = scanMargin;
    config.bAutoZProbe = zProbe;
    if (config.bAutoZProbe)
        config.setZProbePoint(settings.zProbeReference, settings.zProbeOffsetX, settings.zProbeOffsetY);
    config.bAutoLeveling = leveling;
    if (config.bAutoLeveling) {
        config.nXPoints = settings.levelingPointsX;
        config.nYPoints = settings.levelingPointsY;
        config.dClearanceHeight = settings.clearanceHeight;
    }
    return config;
}

// Returns the verdict as a number and puts the tool's name for the operator into toolText, which
// stays empty for verdicts that need no confirmation. Tool 3 named Flat gives "T3(Flat)", and
// without a name "T3".
unsigned ControlWidgetDisplayPanel::checkToolForRun(int currentTool, QString &toolText) const
{
    toolText.clear();
    if (gcodeFilePath.isEmpty())
        return unsigned(monitor::ToolCheck::Refused);
    const monitor::ToolCheck check = monitor::checkTool(programEvents, currentTool);
    if (check == monitor::ToolCheck::ConfirmLaser)
        toolText = tr("Laser");
    else if (check == monitor::ToolCheck::ConfirmSameTool || check == monitor::ToolCheck::ConfirmMountedTool) {
        toolText = QStringLiteral("T%1").arg(currentTool);
        const QString name = header.toolNames.value(currentTool);
        if (!name.isEmpty())
            toolText += QLatin1Char('(') + name + QLatin1Char(')');
    }
    return unsigned(check);
}

bool ControlWidgetDisplayPanel::pauseOrResumeAllowed() const
{
    if (!isConnected())
        return false;
    const CNCState state = CNCState(machineState);
    // A pause only once the job runs its lines; a resume from any pause or hold, so a hold the
    // machine took by itself can be left from here too.
    return (state == CNCState::Run && jobActive() && lastStatus.playLine > 0) || state == CNCState::Pause
           || state == CNCState::Hold;
}

// Stricter than a resume: a hold with no active job can be resumed but not ended.
bool ControlWidgetDisplayPanel::endAllowed() const
{
    const CNCState state = CNCState(machineState);
    return isConnected() && jobActive()
           && (state == CNCState::Run || state == CNCState::Pause || state == CNCState::Hold);
}

void ControlWidgetDisplayPanel::on_btnImgProgressPause_clicked()
{
    if (!pauseOrResumeAllowed())
        return;
    // The button changes at the click, before the machine reports its new state. pauseShowsResume
    // holds the look expected next: a pause makes it offer resume, and a resume makes it offer
    // pause.
    lastPauseClick = clock();
    const CNCState state = CNCState(machineState);
    if (state == CNCState::Pause || state == CNCState::Hold) {
        pauseShowsResume = false;
        emit sigResumeProcess();
    } else {
        pauseShowsResume = true;
        emit sigPauseProcess();
    }
    retranslate();
    showPauseButtonLook();
}

void ControlWidgetDisplayPanel::on_btnImgProgressEnd_clicked()
{
    if (endAllowed())
        emit sigAbortProcess();
}

void ControlWidgetDisplayPanel::on_btnImgProgressStop_clicked()
{
    // Stop is never gated on the state: it must work from anywhere while connected.
    if (isConnected())
        emit sigStopProcess();
    // The stopped job's progress and options are over at once; the machine's state follows.
    resetRunProgress();
    // With the lamps off, the next job runs without these options unless they are set again. Like
    // the reset above, this happens even when there is no connection.
    setRunOptionLamps(false, false, false);
}
