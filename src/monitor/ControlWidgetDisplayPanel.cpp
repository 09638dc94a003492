/*
 * Shows a machine's live status beside the loaded program and turns clicks into signals. Status
 * reports drive it: updateStatusDisplay stores a report, refreshes the readouts, advances the job
 * clock and ends in refreshControlStates, which derives what is enabled from the link, the last
 * state, the job and the loaded file. A new controller, a new preview or a lost link leads to that
 * same function. The form must be complete before the first retranslate or refresh, as both use
 * its widgets unguarded. The preview and the G-code view are borrowed and go back to their owners
 * before the panel dies.
 */
#include "ControlWidgetDisplayPanel.h"

#include "DisplayGCodeMDIWdg.h"
#include "internal/CircularControlWidget.h"
#include "internal/KnifeWorkSettingDlg.h"

#include <jobui/MachineDiagramWidget.h>
#include <jobui/MachiningTaskManager.h>
#include <jobui/OperationDetailsDlg.h>
#include <jobui/OperationDetailsCfgWorkOriginDlg.h>
#include <jobui/Probe3DTaskManager.h>
#include <jobui/WorkOriginApplier.h>
#include <machine/CNCStateManager.h>
#include <machine/session/MachineController.h>
#include <machine/session/SafetyManager.h>
#include <platform/Job.h>

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Default clock: milliseconds since the first call, from one timer shared by all panels. The first
// call returns about 0, so 0 is a valid time, and "not running" has to be marked by a negative
// value, as runningSince does with -1.
qint64 steadyMs()
{
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.elapsed();
}

// The index order of the position labels and of the machine and work arrays in
// updateStatusDisplay: X is 0 and A is 3.
constexpr char kAxes[] = "XYZA";

} // namespace

// An empty steadyClock selects steadyMs. A caller that passes its own clock controls the job time
// and the pause hold-off, which take their times from this member.
ControlWidgetDisplayPanel::ControlWidgetDisplayPanel(QWidget *parent, SteadyClock steadyClock)
    : QWidget(parent)
    , clock(steadyClock ? std::move(steadyClock) : SteadyClock(steadyMs))
{
    // Queued signal connections copy their arguments through the meta-type system, which has to
    // know the type by name.
    qRegisterMetaType<OperationRunConfig>("OperationRunConfig");
    setObjectName(QStringLiteral("ControlWidgetDisplayPanel"));
    originApplier = new WorkOriginApplier(
        clock, [] { return CNCStateManager::instance().machineStatus(); }, this);
    // The applier supplies only the origin; the command line is built here. When workOriginCommand
    // returns no value, nothing is sent.
    connect(originApplier, &WorkOriginApplier::sigWorkOriginConfigured, this, [this] {
        const QPointF origin = originApplier->expectedOrigin();
        if (const auto line = monitor::workOriginCommand(origin.x(), origin.y()))
            emit sigExecCommand(*line);
    });
    // The reason is kept as an enum value and not as text, so retranslate can build the sentence
    // again in another language.
    connect(originApplier, &WorkOriginApplier::originFailed, this, [this] {
        message = Message::OriginFailed;
        retranslate();
    });
    buildForm();
    installDrawerTiles();
    answerWatch = new QTimer(this);
    // Silence triggers no call by itself, so it has to be polled for. Six checks per limit keep
    // the delay small: were the limit 3000 ms, the timer would fire every 500 ms and notice the
    // silence at most about 500 ms late.
    answerWatch->setInterval(kNotAnsweringMs / 6);
    connect(answerWatch, &QTimer::timeout, this, &ControlWidgetDisplayPanel::checkAnswering);
    answerWatch->start();
    retranslate();
    refreshControlStates();
}

ControlWidgetDisplayPanel::~ControlWidgetDisplayPanel()
{
    // The views belong to others: they must not die with the panel, nor call it after.
    if (preview)
        preview->setReplayListener({});
    // Both calls take the borrowed widget out of the tabs and clear its parent; as a child of the
    // panel it would be deleted by the QWidget destructor. They also run retranslate, so they
    // belong in this body, where the members are still alive.
    setPreview(nullptr);
    setGCodeView(nullptr);
}

void ControlWidgetDisplayPanel::buildForm()
{
    const auto makeLabel = [this](const char *name) {
        auto *label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(name));
        return label;
    };
    const auto makeButton = [this](const char *name) {
        auto *button = new QPushButton(this);
        button->setObjectName(QString::fromLatin1(name));
        return button;
    };

    for (int a = 0; a < 4; ++a) {
        const QString axis = QString(QLatin1Char(kAxes[a]));
        labelMachinePos[a] = makeLabel("label_MachinePos");
        // Replaces the shared name from makeLabel, so that each axis label has a name of its own,
        // such as label_MachinePosX.
        labelMachinePos[a]->setObjectName(QStringLiteral("label_MachinePos") + axis);
        labelWorkPos[a] = makeLabel("label_WorkPos");
        labelWorkPos[a]->setObjectName(QStringLiteral("label_WorkPos") + axis);
    }
    labelState = makeLabel("label_MachineState");
    labelFeed = makeLabel("label_Feedrate");
    labelSpindle = makeLabel("label_PrincipalAxis");
    labelTool = makeLabel("label_Tool");
    // The machine's second feed and spindle values, the laser power and scale and the tool
    // length offset.
    labelFeed2 = makeLabel("label_MachineFeedrate");
    labelSpindle2 = makeLabel("label_MachinePrincipalAxis");
    labelLaser = makeLabel("label_WorkLaser");
    labelLaserScale = makeLabel("label_MachineLaser");
    labelToolLength = makeLabel("label_MachinePrincipalAxisTLO");
    captionState = makeLabel("label_StateCaption");
    auto *readouts = new QVBoxLayout;
    readouts->addWidget(buildReadoutTiles());
    auto *stateRow = new QHBoxLayout;
    stateRow->addWidget(captionState);
    stateRow->addWidget(labelState, 1);
    readouts->addLayout(stateRow);

    jogPad = new CircularControlWidget(this);
    connect(jogPad, &CircularControlWidget::sigSetJog, this,
            &ControlWidgetDisplayPanel::onJogRequested);
    connect(jogPad, &CircularControlWidget::sigSetHomeAllAxes, this, [this] {
        // Checked again at the click, so a request is dropped if the link or the state changed
        // after the pad was last enabled.
        if (isConnected() && machineState == int(CNCState::Idle) && !jobActive())
            emit sigSetHomeAllAxes();
    });

    auto *moves = new QGridLayout;
    btnQuickMove = makeButton("btnTxt_QuickMove");
    quickMoveMenu = new QMenu(btnQuickMove);
    quickMoveMenu->setObjectName(QStringLiteral("menu_QuickMove"));
    for (int i = 0; i < kQuickMoveEntries; ++i) {
        quickMoveActions[i] = new QAction(btnQuickMove);
        // An entry's position and its target are separate: position i runs kQuickMoveOrder[i],
        // while retranslate names the entries by position. Changing the order of the menu means
        // changing kQuickMoveOrder, the text list in retranslate and kPathOriginEntry together.
        connect(quickMoveActions[i], &QAction::triggered, this,
                [this, i] { onQuickMove(kQuickMoveOrder[i]); });
        quickMoveMenu->addAction(quickMoveActions[i]);
    }
    connect(btnQuickMove, &QPushButton::clicked, this, &ControlWidgetDisplayPanel::showQuickMoveMenu);
    moves->addWidget(btnQuickMove, 0, 0);
    btnWorkOrigin = makeButton("btnTxt_WorkOrigin");
    connect(btnWorkOrigin, &QPushButton::clicked, this, [this] {
        OperationDetailsCfgWorkOriginDlg *dialog = workOriginDialog();
        // Set at every opening, since another program may have been loaded after the last one.
        dialog->setFourAxisMode(programRotary);
        dialog->open();
    });
    moves->addWidget(btnWorkOrigin, 0, 1);
    btnReset = makeButton("btnTxt_Reset");
    btnUnlock = makeButton("btnTxt_Unlock");
    connect(btnReset, &QPushButton::clicked, this, &ControlWidgetDisplayPanel::on_btnTxt_Reset_clicked);
    connect(btnUnlock, &QPushButton::clicked, this, &ControlWidgetDisplayPanel::on_btnTxt_Unlock_clicked);
    moves->addWidget(btnReset, 3, 0);
    moves->addWidget(btnUnlock, 3, 1);
    buildTaskButtons(moves, 4);

    auto *left = new QVBoxLayout;
    buildControlArea(left, readouts, moves);

    diagram = new MachineDiagramWidget(this);
    labelFile = makeLabel("label_GCodeFileName");
    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("progressBar_Process"));
    // The range counts in tenths of a percent, so 500 is half way.
    progressBar->setRange(0, 1000);
    progressBar->setValue(0);
    progressBar->setTextVisible(true);
    captionElapsed = makeLabel("label_caption");
    captionRemaining = makeLabel("label_caption");
    labelElapsed = makeLabel("label_ElapsedTime");
    labelRemaining = makeLabel("label_RemainingTime");
    captionLines = makeLabel("label_linenumber");
    labelLines = makeLabel("lblGCodePlayLines");
    labelPercent = makeLabel("lblProgressValue");
    auto *times = new QHBoxLayout;
    times->addWidget(captionElapsed);
    times->addWidget(labelElapsed);
    times->addSpacing(12);
    times->addWidget(captionLines);
    times->addWidget(labelLines);
    times->addSpacing(12);
    times->addWidget(labelPercent);
    times->addStretch(1);
    times->addWidget(captionRemaining);
    times->addWidget(labelRemaining);

    auto *lampRow = new QHBoxLayout;
    const char *lampNames[3] = {"label_Profile_Icon", "label_Detection_Icon", "label_Leveling_Icon"};
    for (int i = 0; i < 3; ++i) {
        lamps[i] = makeLabel(lampNames[i]);
        lamps[i]->setProperty("lit", false);
        lampRow->addWidget(lamps[i]);
    }
    lampRow->addStretch(1);
    setRunOptionLamps(false, false, false);
    // Index 3 is the place after the elapsed caption, its value and the first spacing, so the
    // lamps land in front of the line count. An item added earlier in this row shifts that place.
    times->insertLayout(3, lampRow);

    btnMainRun = makeButton("btnMainRun");
    // Takes its name from the same constant that showPauseButtonLook compares with, so the first
    // refresh does not need to polish the button again.
    btnPause = makeButton(kPauseButtonName);
    btnEnd = makeButton("btnImgProgressEnd");
    btnStop = makeButton("btnImgProgressStop");
    connect(btnMainRun, &QPushButton::clicked, this, &ControlWidgetDisplayPanel::on_btnMainRun_clicked);
    connect(btnPause, &QPushButton::clicked, this,
            &ControlWidgetDisplayPanel::on_btnImgProgressPause_clicked);
    connect(btnEnd, &QPushButton::clicked, this, &ControlWidgetDisplayPanel::on_btnImgProgressEnd_clicked);
    connect(btnStop, &QPushButton::clicked, this,
            &ControlWidgetDisplayPanel::on_btnImgProgressStop_clicked);
    auto *runRow = new QHBoxLayout;
    runRow->addWidget(btnMainRun);
    runRow->addWidget(btnPause);
    runRow->addWidget(btnEnd);
    runRow->addWidget(btnStop);

    labelJobEnd = makeLabel("label_JobEnd");
    labelJobEnd->setWordWrap(true);
    labelJobEnd->setStyleSheet(QStringLiteral("color:#b3261e;"));
    labelJobEnd->hide();

    labelMessage = makeLabel("label_Message");
    labelMessage->setWordWrap(true);
    labelMessage->setStyleSheet(QStringLiteral("color:#b3261e;"));

    btnOpen = makeButton("btnOpenGCode");
    connect(btnOpen, &QPushButton::clicked, this, &ControlWidgetDisplayPanel::on_btnOpenGCode_clicked);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(labelFile, 1);
    fileRow->addLayout(buildStorageAndRecording());
    fileRow->addWidget(btnOpen);
    auto *right = new QVBoxLayout;
    right->addLayout(fileRow);
    viewTabs = new QTabWidget(this);
    viewTabs->setObjectName(QStringLiteral("tabWidget_view"));
    viewTabs->setTabBarAutoHide(true);
    viewTabs->addTab(diagram, tr("Bed"));
    buildCameraView(fileRow);
    buildJobPage(right, runRow);
    right->addLayout(buildReplayRow());
    right->addWidget(progressBar);
    right->addLayout(times);
    right->addWidget(labelJobEnd);
    right->addLayout(runRow);
    right->addWidget(labelMessage);

    // The left column is wrapped in a widget because buildVisionCalibration takes a widget and
    // returns what goes into the main layout in its place.
    auto *controls = new QWidget(this);
    controls->setLayout(left);
    auto *main = new QHBoxLayout(this);
    main->addWidget(buildVisionCalibration(controls));
    buildProbePage();
    buildRecognition();
    main->addLayout(right, 1);
}

// Replaces one view's tab with another's; either pointer may be null. removeTab takes a page out
// without deleting it, so ownership is given up separately by clearing the parent. The new tab
// starts without a title and gets it from retranslate, which finds it through the preview and
// gcodeView members: the caller must store the new view there before calling this.
void ControlWidgetDisplayPanel::setViewTab(QWidget *old, QWidget *now)
{
    if (old) {
        const int index = viewTabs->indexOf(old);
        if (index >= 0)
            viewTabs->removeTab(index);
        // Handed back to its owner.
        old->setParent(nullptr);
    }
    if (now)
        viewTabs->addTab(now, QString());
    retranslate();
}

void ControlWidgetDisplayPanel::setPreview(MonitorProgramPreview *newPreview)
{
    // Read before the member changes, as the old widget cannot be reached through it afterwards.
    QWidget *old = preview ? preview->widget() : nullptr;
    // The listener's callbacks capture this panel, so a preview that is being let go must not keep
    // them. When the same preview is set again, its listener is simply replaced further down.
    if (preview && preview != newPreview)
        preview->setReplayListener({});
    preview = newPreview;
    setViewTab(old, preview ? preview->widget() : nullptr);
    // The program preview is the panel's main view; the bed diagram sits beside it.
    if (preview) {
        viewTabs->setCurrentWidget(preview->widget());
        preview->setReplayListener(
            {[this](double fraction) { onReplayProgress(fraction); },
             [this](bool playing) { onReplayState(playing); }});
        // The speed box may have been changed before this preview was attached, so its choice is
        // handed over now.
        preview->setPlaySpeed(cmbPlaySpeed->currentText().toDouble());
    }
    refreshControlStates();
    // A preview can arrive after a program was loaded; without this it would stay empty until the
    // next file. setGCodeView does the same for its view.
    if (preview && !gcodeFilePath.isEmpty())
        preview->showProgram(gcodeFilePath);
}

void ControlWidgetDisplayPanel::setGCodeView(MonitorGCodeView *view)
{
    QWidget *old = gcodeView ? gcodeView->widget() : nullptr;
    gcodeView = view;
    setViewTab(old, gcodeView ? gcodeView->widget() : nullptr);
    if (gcodeView && !gcodeFilePath.isEmpty())
        gcodeView->showProgram(gcodeFilePath);
}

// A null controller is allowed: isConnected is then false, and the refresh at the end turns off
// the controls that need a link.
void ControlWidgetDisplayPanel::setMachineController(MachineController *controller)
{
    machineController = controller;
    attachProbeDialogs(controller);
    if (controller) {
        // Unique, so that setting the same controller again does not make the slot run twice for
        // one signal.
        connect(controller, &MachineController::disconnected, this,
                &ControlWidgetDisplayPanel::handleDisconnect, Qt::UniqueConnection);
        connect(controller, &MachineController::connected, this,
                &ControlWidgetDisplayPanel::refreshControlStates, Qt::UniqueConnection);
        // A new link has its first report still to come.
        connect(controller, &MachineController::connected, this, [this] { lastReportAt = clock(); });
    }
    refreshControlStates();
}

bool ControlWidgetDisplayPanel::isConnected() const
{
    return machineController && machineController->isConnected();
}

// Without a report there is no job. handleDisconnect clears haveStatus, so the last report of a
// lost machine cannot keep the panel locked as if its job were still running.
bool ControlWidgetDisplayPanel::jobActive() const
{
    return haveStatus && lastStatus.playing;
}

// No value means that the travel is not known, not that it is unlimited. That is the answer
// without a controller or safety manager, for a limit that is NaN or infinite, and for a minimum
// above the maximum. Equal limits pass as a range of zero length.
std::optional<monitor::AxisRange> ControlWidgetDisplayPanel::axisTravel(char axis) const
{
    if (!machineController || !machineController->safetyManager())
        return std::nullopt;
    const SafetyManager *safety = machineController->safetyManager();
    const std::string name(1, axis);
    monitor::AxisRange range{safety->getAxisMin(name), safety->getAxisMax(name)};
    if (!std::isfinite(range.min) || !std::isfinite(range.max) || range.min > range.max)
        return std::nullopt;
    return range;
}

// Takes in one report. changeEvent also calls this with the stored report to redo the texts; the
// previous and the new report are then the same, so no job start, job end or alarm entry is
// detected a second time.
void ControlWidgetDisplayPanel::updateStatusDisplay(const CNCStatus &status)
{
    // These two values compare the new report with the previous one, so they must be taken before
    // lastStatus and haveStatus are overwritten. Later in the function a job's start or end and
    // the entry into an alarm could no longer be recognised.
    const bool wasActive = jobActive();
    const bool enteredAlarm = status.state == CNCState::Alarm && (!haveStatus || lastStatus.state != CNCState::Alarm);
    lastStatus = status;
    lastReportAt = clock();
    // The first report after a silence ends it; the signal goes out only on that change, not with
    // every report.
    if (!answering) {
        answering = true;
        emit sigAnsweringChanged(true);
    }
    originApplier->onStatus(status);
    if (m_jobPage)
        m_jobPage->onStatusUpdated(status);
    haveStatus = true;
    machineState = int(status.state);
    if (status.state == CNCState::Alarm)
        handle3DProbeAlarm();
    // Only on entry into the alarm. If this ran for each report like the call above, the user
    // could not switch to another tab while the alarm lasts.
    if (enteredAlarm)
        setGCodeViewMode(1);
    if (m_probeWizard)
        m_probeWizard->updateRunButton();
    const double machine[4] = {status.machinePos.x, status.machinePos.y, status.machinePos.z,
                               status.machinePos.a};
    const double work[4] = {status.workPos.x, status.workPos.y, status.workPos.z, status.workPos.a};
    for (int a = 0; a < 4; ++a) {
        labelMachinePos[a]->setText(QString::number(machine[a], 'f', 3));
        labelWorkPos[a]->setText(QString::number(work[a], 'f', 3));
    }
    labelState->setText(stateText(status.state));
    labelFeed->setText(QString::number(status.feed.feedRate, 'g', 6));
    labelSpindle->setText(QString::number(status.spindle.speed, 'g', 6));
    labelTool->setText(toolText(status.tool.toolNumber));
    showDrawerValues(status);
    emit sigUpdateZMaxDelta(status.zMaxDelta);
    emit sigUpdateToolInfo(status.tool);
    emit sigUpdateFeedState(status.feed);
    emit sigUpdateLaserState(status.laser);
    emit sigUpdateSpindleState(status);
    // Reports repeat the model, but the visibility of the controls has to be worked out only when
    // it differs from the one last applied.
    if (status.info.modelCode != appliedModel)
        applyMachineModel(status.info.modelCode);
    showStorage(status.sdUsedMb, status.sdTotalMb);
    setAutoSwitchStates(status.vacuumAuto, status.airBlowAuto, status.bedCleanAuto, status.extOutAuto,
                        status.antiStaticAuto, status.delayRecordAuto != 0);

    diagram->setToolPosition(QPointF(status.machinePos.x, status.machinePos.y));
    // Machine position minus work position gives the work origin in machine coordinates: with
    // machine X at 120 and work X at 20, the origin lies at 100.
    const QPointF workOffset(status.machinePos.x - status.workPos.x,
                             status.machinePos.y - status.workPos.y);
    diagram->setWorkOffset(workOffset);
    // The origin marker moves only when the offset did, not on every report.
    if (!diagramOffsetKnown || std::abs(workOffset.x() - diagramOffset.x()) >= kDiagramOffsetStep
        || std::abs(workOffset.y() - diagramOffset.y()) >= kDiagramOffsetStep) {
        // Stored only when the marker is moved. Later offsets are thus compared with the one
        // drawn, not with the last report, so a slow drift still shows once it adds up to
        // kDiagramOffsetStep.
        diagramOffsetKnown = true;
        diagramOffset = workOffset;
        diagram->updateWorkOrigin(status);
    }

    // Elapsed time counts while the job runs; pause and hold freeze it.
    const qint64 now = clock();
    // A tool change and a report's A field above 0 hold the clock as a pause does.
    const bool running = status.playing && status.state != CNCState::Pause && status.state != CNCState::Hold
                         && !status.tool.toolChangePending && status.aValue <= 0;
    // True for one report only, the first without the job; the next block is its counterpart for
    // the first report with one.
    if (!status.playing && wasActive)
        setRunOptionLamps(false, false, false);
    // The previous job's values are cleared at the start of the next job and not at its own end,
    // so its time, last line and alarm reason stay available in between. This has to come before
    // the clock code below, or it would discard the stretch that the same report opens there.
    if (status.playing && !wasActive) {
        jobSeen = true;
        elapsedMs = 0;
        runningSince = -1;
        estimate.reset();
        jobLastLine = 0;
        jobAlarmSeen = false;
        jobEndedInAlarm = false;
    }
    if (status.playing) {
        jobLastLine = std::clamp(status.playLine, 0, programLines);
        // Remembered while the job runs, because the report that ends the job may already show
        // another state.
        if (status.state == CNCState::Alarm) {
            jobAlarmSeen = true;
            jobHaltReason = status.haltReason;
        }
    }
    // An alarm end is recognised in two ways: an earlier report of the job was in Alarm, or the
    // ending report itself is. For example, a playing report in Alarm followed by an Idle one
    // without a job counts through jobAlarmSeen.
    if (!status.playing && wasActive && (jobAlarmSeen || status.state == CNCState::Alarm)) {
        // Whatever comes after (an unlock, a reset), the job did not run to its end.
        jobEndedInAlarm = true;
        // If the state has already moved on, the reason kept from the alarm report during the job
        // stands.
        if (status.state == CNCState::Alarm)
            jobHaltReason = status.haltReason;
    }
    if (status.playing)
        estimate.update(now, running, status.playLine, float(status.feed.overridePercent));
    // The job time is the sum of finished stretches in elapsedMs plus an open one that began at
    // runningSince, where -1 means that none is open. Example: a job runs from 1000 to 4000,
    // pauses and resumes at 9000. elapsedMs is then 3000 and runningSince 9000, which makes 4000
    // ms at clock time 10000.
    if (running && runningSince < 0)
        runningSince = now;
    // The end of a job closes the open stretch in the same way as a pause, since running is false
    // for both.
    if (!running && runningSince >= 0) {
        elapsedMs += now - runningSince;
        runningSince = -1;
    }
    updateProgress();
    refreshControlStates();
}

void ControlWidgetDisplayPanel::showDrawerValues(const CNCStatus &status)
{
    // Format 'g' with six digits drops trailing zeros, so 0.5 stays 0.5, but it changes to
    // exponent form for large values: 1234567 reads 1.23457e+06.
    labelFeed2->setText(QString::number(status.feed.feedRate2, 'g', 6));
    labelSpindle2->setText(QString::number(status.spindle.speed2, 'g', 6));
    labelLaser->setText(QString::number(status.laser.value3, 'g', 6));
    labelLaserScale->setText(QString::number(status.laser.scalePercent, 'g', 6) + QLatin1Char('%'));
    labelToolLength->setText(QStringLiteral("TLO:") + QString::number(status.tool.toolLengthOffset, 'g', 6));
}

void ControlWidgetDisplayPanel::applyMachineModel(int model)
{
    appliedModel = model;
    applyDrawerModel(model);
    // The wireless probe is paired on the models that take one.
    if (btnWpPairing)
        btnWpPairing->setVisible(model == 0 || model == 4 || model == 5);
    // The auxiliary outputs each model has, in the order of monitor::kAutoSwitches: vacuum,
    // external output, blow, bed clean, anti-static, time-lapse.
    const bool q7 = model == 2 || model == 3;
    // Models 0 and 4 show the first two outputs, model 1 only the second, models 2 and 3 all but
    // the second, and any other model none. The columns must stay in the order of kAutoSwitches,
    // from which retranslate takes the labels.
    const bool shown[kSwitchCount] = {model == 0 || model == 4 || q7, model == 0 || model == 1 || model == 4,
                                      q7, q7, q7, q7};
    for (int i = 0; i < kSwitchCount; ++i) {
        switchLabels[i]->setVisible(shown[i]);
        switches[i]->setVisible(shown[i]);
    }
}

// Any mode other than 1 selects the view's tab 0. Only mode 1 also brings the view itself to the
// front, which is how an alarm makes it visible.
void ControlWidgetDisplayPanel::setGCodeViewMode(int mode)
{
    if (!gcodeView)
        return;
    gcodeView->showTab(mode == 1 ? 1 : 0);
    if (mode == 1 && viewTabs->indexOf(gcodeView->widget()) >= 0)
        viewTabs->setCurrentWidget(gcodeView->widget());
}

void ControlWidgetDisplayPanel::handleDisconnect()
{
    // Cleared before the calls below, so that anything they run which asks jobActive already finds
    // no job.
    haveStatus = false;
    lastStatus = CNCStatus();
    machineState = 0;
    // A cycle cut off from its machine has not set the origin as far as anyone here knows.
    handle3DProbeAlarm();
    radioButton_OpenCamera->setChecked(false);
    radioButton_OpenCamera->setEnabled(false);
    stopVideo();
    // A task waiting on the machine would wait for a machine that is gone.
    closeJobPage();
    m_jobPage->resetTaskState();
    refreshControlStates();
}

// Works out the state of the controls anew from current facts and does not rely on what it set
// before, so it may be called at any time and any number of times once the form is built. Code
// that changes one of those facts, such as the link, the state, the job, the file or the page
// shown, has to call it afterwards.
void ControlWidgetDisplayPanel::refreshControlStates()
{
    updateVisionCalibrationUi();
    updateRecognitionUi();
    const bool connected = isConnected();
    const CNCState state = CNCState(machineState);
    const bool active = jobActive();
    // The state alone is not enough: a report carries the job flag separately, so Idle can come
    // with a job still active, and hand motion must stay locked then. The answering flag also
    // locks these controls when reports stop although the link is still open.
    const bool idle = connected && answering && state == CNCState::Idle && !active;
    // Motion by hand only at Idle with no job: a paused job must resume where it stopped.
    jogPad->setEnabled(idle);
    for (QPushButton *button : btnNudge)
        button->setEnabled(idle);
    btnQuickMove->setEnabled(idle);
    // Besides an idle machine, this entry needs a loaded program.
    quickMoveActions[kPathOriginEntry]->setEnabled(idle && !gcodeFilePath.isEmpty());
    // The job page sets the origin itself while it is shown.
    btnWorkOrigin->setEnabled(idle && !isJobPageShown());
    drawerTiles[TileX]->setEnabled(!isJobPageShown());
    drawerTiles[TileY]->setEnabled(!isJobPageShown());
    // Typed commands take the same rule as the motion controls.
    if (gcodeView)
        gcodeView->setSendEnabled(idle);
    // While a job runs the preview shows its progress, not a replay.
    const bool replay = preview && !gcodeFilePath.isEmpty() && !active;
    // The casts give the list one element type; from pointers to different widget classes the
    // compiler could not deduce one.
    for (QWidget *control : {static_cast<QWidget *>(btnGcodePlayOrStop),
                             static_cast<QWidget *>(sliderGcodePlay),
                             static_cast<QWidget *>(btnPlayToStart),
                             static_cast<QWidget *>(btnPlayToEnd),
                             static_cast<QWidget *>(btnPlaySpeedUp),
                             static_cast<QWidget *>(btnPlaySpeedDown)})
        control->setEnabled(replay);
    // Not while the 3D probe wizard has the controls column.
    btnMainRun->setEnabled(idle && !gcodeFilePath.isEmpty() && !isProbePageShown());
    // A rotary program closes only this direct start; the Run button does not look at
    // programRotary.
    btnDirectMainRun->setEnabled(idle && !gcodeFilePath.isEmpty() && !programRotary);
    btnJobSetup->setEnabled(idle && !gcodeFilePath.isEmpty() && !isProbePageShown());
    btnRunOptions->setEnabled(idle && !gcodeFilePath.isEmpty());
    refreshTaskButtons();
    // Once the machine is no longer idle, the options can no longer lead to a start, so the dialog
    // does not stay open over a state that has passed.
    if (!idle && m_runConfigDialog->isVisible())
        m_runConfigDialog->hide();
    const bool paused = state == CNCState::Pause || state == CNCState::Hold;
    btnPause->setEnabled(pauseOrResumeAllowed());
    btnEnd->setEnabled(endAllowed());
    // Needs only the link. It does not depend on the state, on a job or on the answering flag, so
    // Stop stays available when the machine has gone silent.
    btnStop->setEnabled(connected);
    // The job page's stop is the same emergency stop as the panel's.
    m_jobPage->setStopEnabled(connected);
    // A new program while one runs would take the job's progress and tool check with it.
    btnOpen->setEnabled(!active || state == CNCState::Idle);
    // The lists need at least one entry to show, and they stay closed while a job is active.
    btnToolList->setEnabled(!active && programToolCount >= 1);
    btnToolpathList->setEnabled(!active && programToolpathCount >= 1);
    btn3DProbe->setEnabled(idle && !isJobPageShown());
    // Hidden on the models without a wireless probe (applyMachineModel).
    btnWpPairing->setEnabled(idle);
    // Reset stops everything, as Stop does; unlock is how an alarm is left.
    btnReset->setEnabled(connected);
    // While a job is active, unlock is offered only in Alarm; without a job it is offered in any
    // state.
    btnUnlock->setEnabled(connected && (state == CNCState::Alarm || !active));
    // The pause button keeps the look of a click until the machine had time to answer it.
    const bool holdOff = lastPauseClick >= 0 && clock() - lastPauseClick < kPauseHoldOffMs;
    // Right after a click the reports may still carry the old state, and following them would flip
    // the button back at once. When the hold-off is over, the next call brings the button in line
    // with the reported state, even if the machine did not act on the click. A negative
    // lastPauseClick means there is no click to wait for.
    if (!holdOff && pauseShowsResume != paused) {
        pauseShowsResume = paused;
        retranslate();
    }
    showPauseButtonLook();
    closeDisallowedDrawer();
}

void ControlWidgetDisplayPanel::showPauseButtonLook()
{
    // The style sheet picks the picture by object name, so a change needs a re-polish; only
    // then, as polishing with the full style sheet is costly at the status rate.
    const QString name = QLatin1String(pauseShowsResume ? kResumeButtonName : kPauseButtonName);
    if (btnPause->objectName() == name)
        return;
    // The object name doubles as the button's state, so code that looks the button up by name must
    // expect either of the two names.
    btnPause->setObjectName(name);
    btnPause->style()->unpolish(btnPause);
    btnPause->style()->polish(btnPause);
    btnPause->update();
}

void ControlWidgetDisplayPanel::showMessage(const QString &text)
{
    // Writes only to the label. The next retranslate puts messageText back, so a message that has
    // to last needs a Message value instead.
    labelMessage->setText(text);
}

void ControlWidgetDisplayPanel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        // Some texts come from a report and are not set in retranslate; showing the stored report
        // again translates those too. Before the first report there is nothing to repeat.
        if (haveStatus)
            updateStatusDisplay(lastStatus);
    }
    QWidget::changeEvent(event);
}

// Rebuilds the texts from stored state, so it serves as a refresh after a new message, a new view
// or a change of the pause button as well as on a language change. A text set elsewhere without
// its state being stored is lost here if this function also writes to that label.
void ControlWidgetDisplayPanel::retranslate()
{
    retranslateVisionCalibration();
    retranslateCameraView();
    retranslateProbe();
    retranslateRecognition();
    retranslateDirectRun();
    showCollapseLook();
    for (int i = 0; i < kSwitchCount; ++i)
        switchLabels[i]->setText(tr(monitor::kAutoSwitches[i].label));
    captionState->setText(tr("State"));
    captionElapsed->setText(tr("Elapsed"));
    captionRemaining->setText(tr("Remaining"));
    captionLines->setText(tr("Number of lines:"));
    lamps[0]->setToolTip(tr("Scan margin"));
    lamps[1]->setToolTip(tr("Z probe"));
    lamps[2]->setToolTip(tr("Auto leveling"));
    if (!haveStatus) {
        labelState->setText(stateText(CNCState::Unknown));
        labelTool->setText(toolText(SpecialTool::Empty));
    } else {
        // The last reported state may be out of date when the machine is silent, so it is not
        // presented as the current one.
        labelState->setText(answering ? stateText(lastStatus.state) : tr("Not answering"));
        labelTool->setText(toolText(lastStatus.tool.toolNumber));
    }
    labelFile->setText(gcodeFilePath.isEmpty() ? tr("No program loaded")
                                               : QFileInfo(gcodeFilePath).fileName());
    viewTabs->setTabText(viewTabs->indexOf(diagram), tr("Bed"));
    // A view may be missing, and a widget that is in no tab has index -1, so both are checked
    // first.
    if (preview && viewTabs->indexOf(preview->widget()) >= 0)
        viewTabs->setTabText(viewTabs->indexOf(preview->widget()), tr("Preview"));
    if (gcodeView && viewTabs->indexOf(gcodeView->widget()) >= 0)
        viewTabs->setTabText(viewTabs->indexOf(gcodeView->widget()), tr("G-code"));
    btnOpen->setText(tr("Open"));
    // The object name tells whether a replay is running: under btnPlayPause the next click pauses
    // it.
    btnGcodePlayOrStop->setToolTip(btnGcodePlayOrStop->objectName() == QLatin1String("btnPlayPause")
                                       ? tr("Pause replay")
                                       : tr("Replay"));
    btnPlayToStart->setToolTip(tr("To start"));
    btnPlayToEnd->setToolTip(tr("To end"));
    btnPlaySpeedDown->setToolTip(tr("Slower"));
    btnPlaySpeedUp->setToolTip(tr("Faster"));
    cmbPlaySpeed->setToolTip(tr("Replay speed"));
    btnToolList->setToolTip(tr("Tools"));
    btnToolpathList->setToolTip(tr("Toolpaths"));
    btnMainRun->setText(tr("Run"));
    btnJobSetup->setText(tr("Job Set-up"));
    btnRunOptions->setText(tr("Run Options"));
    btnSetOrigin->setText(tr("Set Origin"));
    btnAutoProbe->setText(tr("Auto Probe"));
    btnPause->setText(pauseShowsResume ? tr("Resume") : tr("Pause"));
    btnPause->setToolTip(btnPause->text());
    if (labelSdUsed && haveStatus)
        showStorage(lastStatus.sdUsedMb, lastStatus.sdTotalMb);
    btnEnd->setText(tr("End"));
    btnStop->setText(tr("Stop"));
    btnQuickMove->setText(tr("QuickMove..."));
    // In menu order, position by position the same as kQuickMoveOrder. kPathOriginEntry has to be
    // the index of Path Origin in this list, which is 2.
    const QString quickMoves[kQuickMoveEntries] = {tr("Clearance"), tr("Work Origin"), tr("Path Origin"),
                                                   tr("Anchor1"), tr("Anchor2")};
    for (int i = 0; i < kQuickMoveEntries; ++i)
        quickMoveActions[i]->setText(quickMoves[i]);
    btnWorkOrigin->setText(tr("Set Work Origin"));
    btnReset->setText(tr("Reset"));
    btnUnlock->setText(tr("Unlock"));
    // There is no default case, so the compiler can warn about a Message value that is not
    // handled; such a value would leave the previous text standing.
    switch (message) {
    case Message::None: messageText.clear(); break;
    case Message::OutsideTravel: messageText = tr("The move is outside the machine's travel."); break;
    case Message::OriginFailed: messageText = tr("Failed to set work origin. Please retry."); break;
    case Message::CollisionRisk: messageText = tr("The work origin was not applied: the toolpath would come too close to the rotary chuck or the tool rack."); break;
    case Message::NoTravel: messageText = tr("The machine's travel is not known."); break;
    case Message::ProgramOutsideTravel:
        // Whoever sets this message has to set messageAxis too. It is kept as a letter so that the
        // sentence can be built again in another language.
        messageText = tr("At the current work origin the program leaves the machine's travel on %1: "
                         "set the work origin so the program fits.")
                          .arg(QLatin1Char(messageAxis));
        break;
    case Message::ProgramNoTravel:
        messageText = tr("The machine has not reported its travel on %1, so the program cannot be checked "
                         "against it.")
                          .arg(QLatin1Char(messageAxis));
        break;
    case Message::LoadFailed: messageText = tr("Failed to parse G-code file."); break;
    case Message::NoProgram: messageText = tr("Load a G-code program first."); break;
    case Message::NotReady: messageText = tr("The machine is not ready to start a job."); break;
    case Message::OpenFailed: messageText = tr("Failed to open the file."); break;
    case Message::NotText: messageText = tr("Only text-based NC/G-code files are supported."); break;
    case Message::WrongTool:
        messageText = tr("The mounted tool does not suit this program. Change the tool first.");
        break;
    case Message::ProgramRefused: messageText = programRefusalText(); break;
    case Message::ToolOutOfRange:
        // The limits are fetched each time the text is built; without a controller or safety
        // manager, default ones take their place so that there is still a text to show.
        messageText = DisplayGCodeMDIWdg::limitText(
            MdiLineChecker::Verdict::ToolOutOfRange,
            machineController && machineController->safetyManager()
                ? machineController->safetyManager()->lineLimits()
                : MdiLineChecker::Limits{});
        break;
    }
    labelMessage->setText(messageText);
}

QString ControlWidgetDisplayPanel::stateText(CNCState state)
{
    switch (state) {
    case CNCState::Idle: return tr("Idle");
    case CNCState::Run: return tr("Run");
    case CNCState::Sleep: return tr("Sleep");
    case CNCState::Pause: return tr("Pause");
    case CNCState::Wait: return tr("Wait");
    case CNCState::Tool: return tr("Tool");
    case CNCState::Alarm: return tr("Alarm");
    case CNCState::Home: return tr("Home");
    case CNCState::Hold: return tr("Hold");
    case CNCState::Disable: return tr("Disable");
    case CNCState::Jog: return tr("Jog");
    // Leads to the return below the switch, which also covers a number in a report that matches
    // none of the listed states.
    case CNCState::Unknown: break;
    }
    return tr("Unknown");
}

QString ControlWidgetDisplayPanel::toolText(qint32 tool)
{
    switch (tool) {
    case SpecialTool::Empty: return tr("Empty");
    case SpecialTool::Probe: return tr("Probe");
    case SpecialTool::LaserModule: return tr("Laser");
    case SpecialTool::WiredProbe: return tr("3D Probe");
    // The tile's picture says it is a tool: the number alone.
    default: return QString::number(tool);
    }
}

QLayout *ControlWidgetDisplayPanel::buildStorageAndRecording()
{
    auto *row = new QHBoxLayout;
    row->setSpacing(4);
    labelSdUsed = new QLabel(this);
    labelSdUsed->setObjectName(QStringLiteral("label_sdused"));
    labelSdUsed->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    storageBar = new QProgressBar(this);
    storageBar->setObjectName(QStringLiteral("progressBar"));
    storageBar->setRange(0, 100);
    storageBar->setValue(0);
    storageBar->setTextVisible(false);
    storageBar->setMaximumSize(60, 16);
    // Both stay hidden until showStorage receives a total above 0.
    labelSdUsed->hide();
    storageBar->hide();
    row->addWidget(labelSdUsed);
    row->addWidget(storageBar);
    // The time-lapse recording toggle; kept hidden until the machines offer it from here.
    radioButton_StartRecode = new QCheckBox(this);
    radioButton_StartRecode->setObjectName(QStringLiteral("radioButton_StartRecode"));
    labelVideoRecodeTime = new QLabel(QStringLiteral("00:00:00"), this);
    labelVideoRecodeTime->setObjectName(QStringLiteral("label_videoRecodeTime"));
    labelVideoRecodeTime->setMinimumWidth(60);
    radioButton_StartRecode->hide();
    labelVideoRecodeTime->hide();
    connect(radioButton_StartRecode, &QCheckBox::toggled, this,
            &ControlWidgetDisplayPanel::on_radioButton_StartRecode_toggled);
    row->addWidget(radioButton_StartRecode);
    row->addWidget(labelVideoRecodeTime);
    return row;
}

void ControlWidgetDisplayPanel::on_radioButton_StartRecode_toggled(bool checked)
{
    labelVideoRecodeTime->setVisible(checked);
}

void ControlWidgetDisplayPanel::showStorage(quint32 usedMb, quint32 totalMb)
{
    // With a total of 0 there is no share to show, and leaving here also keeps the calculation
    // below from dividing by zero.
    if (totalMb == 0) {
        storageBar->hide();
        labelSdUsed->hide();
        return;
    }
    // 1024 MB make one GB here: 1536 used of 30720 reads "Storage:[1.50/30.00GB]".
    labelSdUsed->setText(tr("Storage:[") + QString::number(usedMb / 1024.0, 'f', 2) + QLatin1Char('/')
                         + QString::number(totalMb / 1024.0, 'f', 2) + QStringLiteral("GB]"));
    // Floating point: a used share below one percent must not read as 0 by integer division.
    const double percent = std::clamp(double(usedMb) / double(totalMb) * 100.0, 0.0, 100.0);
    // Adding 0.5 before floor rounds to the nearest whole percent: 300 of 30720 MB is about 0.98
    // percent and shows as 1. More used than the total has already been limited to 100.
    storageBar->setValue(int(std::floor(percent + 0.5)));
    storageBar->show();
    labelSdUsed->show();
}
