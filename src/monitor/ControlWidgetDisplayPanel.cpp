#include "ControlWidgetDisplayPanel.h"

#include "internal/CircularControlWidget.h"
#include "internal/KnifeWorkSettingDlg.h"

#include <gcode/reader/GcodeLineGeometry.h>
#include <gcode/reader/GcodeViewer.h>
#include <gcode/reader/GcodeMotionParser.h>
#include <jobui/JobRunSettings.h>
#include <jobui/MachineDiagramWidget.h>
#include <jobui/OperationDetailsDlg.h>
#include <jobui/OperationDetailsCfgWorkOriginDlg.h>
#include <jobui/Probe3DTaskManager.h>
#include <jobui/WorkOriginAnchors.h>
#include <jobui/MachiningTaskManager.h>
#include <jobui/WorkOriginApplier.h>
#include <machine/CNCStateManager.h>
#include <machine/ConnectionManager.h>
#include <machine/session/MachineController.h>
#include <machine/session/SafetyManager.h>
#include <platform/DialogFolders.h>
#include <platform/Job.h>
#include <platform/StoppableWork.h>

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QGraphicsDropShadowEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QSlider>
#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

qint64 steadyMs()
{
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.elapsed();
}

constexpr char kAxes[] = "XYZA";
constexpr int kPictureButtonSize = 28;
constexpr char kPreviousOpenKey[] = "Project/previousOpenNC";
constexpr char kPreviousExportKey[] = "Project/previousExport";

} // namespace

ControlWidgetDisplayPanel::ControlWidgetDisplayPanel(QWidget *parent, SteadyClock steadyClock)
    : QWidget(parent)
    , clock(steadyClock ? std::move(steadyClock) : SteadyClock(steadyMs))
{
    qRegisterMetaType<OperationRunConfig>("OperationRunConfig");
    setObjectName(QStringLiteral("ControlWidgetDisplayPanel"));
    originApplier = new WorkOriginApplier(
        clock, [] { return CNCStateManager::instance().machineStatus(); }, this);
    connect(originApplier, &WorkOriginApplier::sigWorkOriginConfigured, this, [this] {
        const QPointF origin = originApplier->expectedOrigin();
        if (const auto line = monitor::workOriginCommand(origin.x(), origin.y()))
            emit sigExecCommand(*line);
    });
    connect(originApplier, &WorkOriginApplier::originFailed, this, [this] {
        message = Message::OriginFailed;
        retranslate();
    });
    buildForm();
    installDrawerTiles();
    answerWatch = new QTimer(this);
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
        if (isConnected() && machineState == int(CNCState::Idle) && !jobActive())
            emit sigSetHomeAllAxes();
    });

    auto *moves = new QGridLayout;
    btnQuickMove = makeButton("btnTxt_QuickMove");
    quickMoveMenu = new QMenu(btnQuickMove);
    quickMoveMenu->setObjectName(QStringLiteral("menu_QuickMove"));
    for (int i = 0; i < kQuickMoveEntries; ++i) {
        quickMoveActions[i] = new QAction(btnQuickMove);
        connect(quickMoveActions[i], &QAction::triggered, this,
                [this, i] { onQuickMove(kQuickMoveOrder[i]); });
        quickMoveMenu->addAction(quickMoveActions[i]);
    }
    connect(btnQuickMove, &QPushButton::clicked, this, &ControlWidgetDisplayPanel::showQuickMoveMenu);
    moves->addWidget(btnQuickMove, 0, 0);
    btnWorkOrigin = makeButton("btnTxt_WorkOrigin");
    connect(btnWorkOrigin, &QPushButton::clicked, this, [this] {
        OperationDetailsCfgWorkOriginDlg *dialog = workOriginDialog();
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
    times->insertLayout(3, lampRow);

    btnMainRun = makeButton("btnMainRun");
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

    auto *controls = new QWidget(this);
    controls->setLayout(left);
    auto *main = new QHBoxLayout(this);
    main->addWidget(buildVisionCalibration(controls));
    buildProbePage();
    buildRecognition();
    main->addLayout(right, 1);
}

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
    QWidget *old = preview ? preview->widget() : nullptr;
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
        preview->setPlaySpeed(cmbPlaySpeed->currentText().toDouble());
    }
    refreshControlStates();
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

void ControlWidgetDisplayPanel::setMachineController(MachineController *controller)
{
    machineController = controller;
    attachProbeDialogs(controller);
    if (controller) {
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

bool ControlWidgetDisplayPanel::jobActive() const
{
    return haveStatus && lastStatus.playing;
}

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

void ControlWidgetDisplayPanel::updateStatusDisplay(const CNCStatus &status)
{
    const bool wasActive = jobActive();
    const bool enteredAlarm = status.state == CNCState::Alarm && (!haveStatus || lastStatus.state != CNCState::Alarm);
    lastStatus = status;
    lastReportAt = clock();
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
    if (status.info.modelCode != appliedModel)
        applyMachineModel(status.info.modelCode);
    showStorage(status.sdUsedMb, status.sdTotalMb);
    setAutoSwitchStates(status.vacuumAuto, status.airBlowAuto, status.bedCleanAuto, status.extOutAuto,
                        status.antiStaticAuto, status.delayRecordAuto != 0);

    diagram->setToolPosition(QPointF(status.machinePos.x, status.machinePos.y));
    const QPointF workOffset(status.machinePos.x - status.workPos.x,
                             status.machinePos.y - status.workPos.y);
    diagram->setWorkOffset(workOffset);
    // The origin marker moves only when the offset did, not on every report.
    if (!diagramOffsetKnown || std::abs(workOffset.x() - diagramOffset.x()) >= kDiagramOffsetStep
        || std::abs(workOffset.y() - diagramOffset.y()) >= kDiagramOffsetStep) {
        diagramOffsetKnown = true;
        diagramOffset = workOffset;
        diagram->updateWorkOrigin(status);
    }

    // Elapsed time counts while the job runs; pause and hold freeze it.
    const qint64 now = clock();
    // A tool change and a report's A field above 0 hold the clock as a pause does.
    const bool running = status.playing && status.state != CNCState::Pause && status.state != CNCState::Hold
                         && !status.tool.toolChangePending && status.aValue <= 0;
    if (!status.playing && wasActive)
        setRunOptionLamps(false, false, false);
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
        if (status.state == CNCState::Alarm) {
            jobAlarmSeen = true;
            jobHaltReason = status.haltReason;
        }
    }
    if (!status.playing && wasActive && (jobAlarmSeen || status.state == CNCState::Alarm)) {
        // Whatever comes after (an unlock, a reset), the job did not run to its end.
        jobEndedInAlarm = true;
        if (status.state == CNCState::Alarm)
            jobHaltReason = status.haltReason;
    }
    if (status.playing)
        estimate.update(now, running, status.playLine, float(status.feed.overridePercent));
    if (running && runningSince < 0)
        runningSince = now;
    if (!running && runningSince >= 0) {
        elapsedMs += now - runningSince;
        runningSince = -1;
    }
    updateProgress();
    refreshControlStates();
}

void ControlWidgetDisplayPanel::showDrawerValues(const CNCStatus &status)
{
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
    const bool shown[kSwitchCount] = {model == 0 || model == 4 || q7, model == 0 || model == 1 || model == 4,
                                      q7, q7, q7, q7};
    for (int i = 0; i < kSwitchCount; ++i) {
        switchLabels[i]->setVisible(shown[i]);
        switches[i]->setVisible(shown[i]);
    }
}

void ControlWidgetDisplayPanel::setGCodeViewMode(int mode)
{
    if (!gcodeView)
        return;
    gcodeView->showTab(mode == 1 ? 1 : 0);
    if (mode == 1 && viewTabs->indexOf(gcodeView->widget()) >= 0)
        viewTabs->setCurrentWidget(gcodeView->widget());
}

bool ControlWidgetDisplayPanel::isJobExecuting() const
{
    return CNCStateManager::instance().machineStatus().playLine > 0;
}

void ControlWidgetDisplayPanel::updateProgress()
{
    const QString jobEnd = jobEndText();
    labelJobEnd->setText(jobEnd);
    labelJobEnd->setVisible(!jobEnd.isEmpty());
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
    const int line = halted     ? jobLastLine
                     : finished ? programLines
                                : std::clamp(lastStatus.playLine, 0, programLines);
    // The time-line follows the machine between line reports and through long lines; the
    // share of lines is the fallback for a program without one.
    double fraction = programLines > 0 ? double(line) / double(programLines) : 0.0;
    if (estimate.isValid() && !finished)
        fraction = double(estimate.progressFraction());
    if ((finished && !halted) || (programLines > 0 && line >= programLines))
        fraction = 1.0;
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
    const qint64 runMs = elapsedMs + (runningSince >= 0 ? clock() - runningSince : 0);
    labelElapsed->setText(formatDuration(float(runMs / 1000)));
    if (!estimate.isValid() || halted) {
        labelRemaining->setText(QStringLiteral("-"));
        return;
    }
    const float override = float(lastStatus.feed.overridePercent);
    labelRemaining->setText(formatRemainingTime(finished ? 0 : estimate.remainingSeconds(override)));
}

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

void ControlWidgetDisplayPanel::checkAnswering()
{
    // Status polls pause while a file moves over the link or a console file command waits
    // for its answer: then the machine's other bytes tell it answers. A link still to come
    // up is shown as such.
    bool now = true;
    const ConnectionManager *link = machineController ? machineController->connectionManager() : nullptr;
    if (isConnected() && link && !machineController->isInitializing() && !link->isTransferring()) {
        const qint64 quiet = link->msSinceActivity();
        now = (lastReportAt >= 0 && clock() - lastReportAt < kNotAnsweringMs)
              || (quiet >= 0 && quiet < kNotAnsweringMs);
    }
    if (!isConnected())
        lastReportAt = -1;
    if (now == answering)
        return;
    answering = now;
    // The last state it reported is not the one it is in.
    if (haveStatus)
        labelState->setText(answering ? stateText(lastStatus.state) : tr("Not answering"));
    refreshControlStates();
    emit sigAnsweringChanged(answering);
}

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

void ControlWidgetDisplayPanel::setRunOptionLamps(bool profile, bool detection, bool leveling)
{
    // Green, red and yellow when lit, grey when not.
    static const char *const colours[3] = {"#2e9d4f", "#d93025", "#e6b000"};
    const bool lit[3] = {profile, detection, leveling};
    for (int i = 0; i < 3; ++i) {
        lamps[i]->setProperty("lit", lit[i]);
        lamps[i]->setFixedSize(14, 14);
        lamps[i]->setStyleSheet(QStringLiteral("border-radius:7px;background:%1;")
                                    .arg(QLatin1String(lit[i] ? colours[i] : "#b8bec6")));
    }
}

bool ControlWidgetDisplayPanel::runOptionLamp(int index) const
{
    return index >= 0 && index < 3 && lamps[index]->property("lit").toBool();
}

void ControlWidgetDisplayPanel::handleDisconnect()
{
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

QString ControlWidgetDisplayPanel::settingsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/config.ini");
}

void ControlWidgetDisplayPanel::on_btnOpenGCode_clicked()
{
    QSettings settings(settingsPath(), QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    QString start = settings.value(QLatin1String(kPreviousOpenKey)).toString();
    if (start.isEmpty())
        start = settings.value(QLatin1String(kPreviousExportKey)).toString();
    if (start.isEmpty())
        start = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/GCodes");
    start = DialogFolders::startPath(start);
    const QString path = fileChooser ? fileChooser(this, start)
                                     : QFileDialog::getOpenFileName(this, tr("Select File"), start,
                                                                    tr("All files (*.*)"));
    if (path.isEmpty())
        return;
    settings.setValue(QLatin1String(kPreviousOpenKey), QFileInfo(path).absolutePath());
    if (path.endsWith(QLatin1String(".fks"))) {
        emit sigOpenProject(path);
        return;
    }
    if (loadGCode(path))
        CNCStateManager::instance().setJobFilePath(QByteArray());
}

namespace monitor {

// Everything the panel takes from a program file, read without touching the panel.
struct LoadedProgram
{
    enum class Failure { None, OpenFailed, NotText, LoadFailed, Cancelled };
    Failure failure = Failure::None;
    QString path;
    int lines = 0;
    QRectF bounds;
    // False for a program that cuts nowhere; a straight cut has bounds of no height.
    bool boundsKnown = false;
    std::optional<ProgramExtent> extent;
    std::vector<std::int32_t> timeline;
    std::vector<MachineDiagramWidget::Segment> segments;
    ProgramHeader header;
    ProgramEvents events;
    std::vector<int> tools;
    std::vector<KnifeWorkSettingDlg::ToolPathEntry> toolpaths;
    // Read on the worker; finished and measured on the GUI thread, which the viewer's
    // publishing steps need; then handed to the preview, so the file is read once.
    std::unique_ptr<GcodeViewer> viewer;
};

} // namespace monitor

// The viewer's steps after the read, on the GUI thread.
static bool finishProgramRead(monitor::LoadedProgram &loaded)
{
    GcodeViewer &viewer = *loaded.viewer;
    viewer.finishLoad();
    if (viewer.totalLines() <= 0)
        return false;
    viewer.estimateSeconds();
    const GcodeLineGeometry geometry = viewer.buildLineGeometry();
    loaded.segments.reserve(geometry.vertices.size() / 2);
    for (std::size_t i = 0; i + 1 < geometry.vertices.size(); i += 2) {
        const GcodeVertex &a = geometry.vertices[i];
        const GcodeVertex &b = geometry.vertices[i + 1];
        loaded.segments.push_back(
            {QPointF(a.x, a.y), QPointF(b.x, b.y), int(b.line), b.power <= 0.0f});
    }
    // In the program's own coordinates: the reader places the moves on the stock for drawing,
    // but the machine probes and checks where the program cuts relative to the work origin.
    const BoundingBox &box = viewer.programWorkBounds();
    loaded.bounds = box.valid ? QRectF(QPointF(box.min[0], box.min[1]),
                                       QPointF(box.max[0], box.max[1]))
                              : QRectF();
    loaded.boundsKnown = box.valid;
    if (const BoundingBox &all = viewer.programExtent(); all.valid)
        loaded.extent = monitor::ProgramExtent{{all.min[0], all.min[1], all.min[2]}, {all.max[0], all.max[1], all.max[2]}};
    loaded.lines = viewer.totalLines();
    loaded.timeline = viewer.timeline();
    const std::vector<std::int32_t> tools = viewer.toolNumbers();
    loaded.tools.assign(tools.begin(), tools.end());
    for (const GcodeToolpathInfo &toolpath : viewer.toolpaths())
        loaded.toolpaths.push_back({toolpath.number, QString::fromStdString(toolpath.name)});
    return true;
}

monitor::LoadedProgram ControlWidgetDisplayPanel::readProgram(const QString &path,
                                                              JobContext &context)
{
    using Failure = monitor::LoadedProgram::Failure;
    // Tests hold the read here to make things happen while it runs.
    probeStoppableCall("program read");
    monitor::LoadedProgram loaded;
    loaded.path = path;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        loaded.failure = Failure::OpenFailed;
        return loaded;
    }
    if (monitor::checkTextProgram(file) != monitor::TextCheck::Text) {
        loaded.failure = Failure::NotText;
        return loaded;
    }
    auto viewer = std::make_unique<GcodeViewer>();
    viewer->setTimelineEnabled(true);
    bool read = false;
    try {
        viewer->openFile(path.toStdString(), [&context](std::int64_t done, std::int64_t total) {
            if (total > 0)
                context.progress(0.9 * double(done) / double(total));
            return !context.cancelled();
        });
        read = true;
    } catch (const std::exception &) {
        read = false;
    }
    if (context.cancelled()) {
        loaded.failure = Failure::Cancelled;
        return loaded;
    }
    if (!read) {
        loaded.failure = Failure::LoadFailed;
        return loaded;
    }
    file.seek(0);
    loaded.header = monitor::parseProgramHeader(file);
    file.seek(0);
    loaded.events = monitor::scanProgramEvents(file);
    loaded.viewer = std::move(viewer);
    context.progress(1.0);
    return loaded;
}

bool ControlWidgetDisplayPanel::loadGCode(const QString &path)
{
    InlineJobContext context;
    return applyProgram(readProgram(path, context));
}

void ControlWidgetDisplayPanel::loadGCodeInBackground(const QString &path)
{
    if (!loadJob) {
        loadJob = std::make_unique<Job>();
        connect(loadJob.get(), &Job::progressed, this,
                [this](double fraction, const QString &) { emit loadProgress(fraction); });
    }
    if (loadJob->isRunning()) {
        // The newest request wins; the running read is dropped when it ends.
        pendingLoad = path;
        loadJob->cancel();
        return;
    }
    loadJob->start<monitor::LoadedProgram>(
        [path](JobContext &context) { return readProgram(path, context); },
        [this](JobResult<monitor::LoadedProgram> result) {
            const QString next = pendingLoad;
            pendingLoad.clear();
            if (!next.isEmpty()) {
                loadGCodeInBackground(next);
                return;
            }
            if (!result.ok()) {
                // A cancel or a failed read leaves the loaded program in place.
                if (!result.cancelled) {
                    message = Message::LoadFailed;
                    retranslate();
                }
                emit loadFinished(false, result.cancelled);
                return;
            }
            const bool cancelled =
                result.value->failure == monitor::LoadedProgram::Failure::Cancelled;
            emit loadFinished(applyProgram(std::move(*result.value)), cancelled);
        });
}

void ControlWidgetDisplayPanel::cancelLoad()
{
    pendingLoad.clear();
    if (loadJob)
        loadJob->cancel();
}

bool ControlWidgetDisplayPanel::isLoading() const
{
    return loadJob && loadJob->isRunning();
}

bool ControlWidgetDisplayPanel::applyProgram(monitor::LoadedProgram &&loaded)
{
    using Failure = monitor::LoadedProgram::Failure;
    switch (loaded.failure) {
    case Failure::None:
        if (!finishProgramRead(loaded)) {
            message = Message::LoadFailed;
            retranslate();
            return false;
        }
        break;
    case Failure::Cancelled:
        return false;
    case Failure::OpenFailed:
    case Failure::NotText:
    case Failure::LoadFailed:
        message = loaded.failure == Failure::OpenFailed ? Message::OpenFailed
                  : loaded.failure == Failure::NotText  ? Message::NotText
                                                        : Message::LoadFailed;
        retranslate();
        return false;
    }
    // Everything is read; only now the panel's program changes.
    gcodeFilePath = loaded.path;
    programLines = loaded.lines;
    programBounds = loaded.bounds;
    programBoundsKnown = loaded.boundsKnown;
    programExtent = loaded.extent;
    // Second -> source line of the program's time estimate.
    buildTimelineRuns(estimate, std::vector<int>(loaded.timeline.begin(), loaded.timeline.end()));
    programEvents = std::move(loaded.events);
    header = std::move(loaded.header);
    jobSeen = false;
    jobEndedInAlarm = false;
    fillCheckLists(loaded);
    programToolCount = int(loaded.tools.size());
    programToolpathCount = int(loaded.toolpaths.size());
    {
        const QSignalBlocker blocker(sliderGcodePlay);
        sliderGcodePlay->setValue(0);
    }
    diagram->setProgram(std::move(loaded.segments), programBounds);
    // A four-axis job is one whose program turns the A axis; the job settings follow it.
    programRotary = loaded.viewer && loaded.viewer->usesRotaryAxis;
    // The program's extents are now in the machine variable table.
    diagram->setRotaryMode(programRotary);
    diagram->updateFromStatus();
    showThumbnail(loaded.viewer ? loaded.viewer->thumbnailText : std::string());
    if (preview)
        preview->showReadProgram(gcodeFilePath, std::move(loaded.viewer));
    if (gcodeView)
        gcodeView->showProgram(gcodeFilePath);
    jobPageProgramLoaded();
    message = Message::None;
    retranslate();
    updateProgress();
    refreshControlStates();
    return true;
}

void ControlWidgetDisplayPanel::fillCheckLists(const monitor::LoadedProgram &loaded)
{
    // The lists take their mode from what they are filled with.
    const auto makeList = [this] {
        auto list = std::make_unique<KnifeWorkSettingDlg>();
        connect(list.get(), &KnifeWorkSettingDlg::sigSelectionChanged, this,
                [this](std::vector<int> ids, KnifeWorkSettingDlg::DisplayMode shown) {
                    sltSelectionChanged(std::move(ids), int(shown));
                });
        return list;
    };
    if (!m_toolCheckList)
        m_toolCheckList = makeList();
    if (!m_toolpathCheckList)
        m_toolpathCheckList = makeList();
    m_toolCheckList->setTools(loaded.tools, header.toolNames);
    m_toolpathCheckList->setToolPaths(loaded.toolpaths, header.toolpaths);
}

QLayout *ControlWidgetDisplayPanel::buildNudgesAndSwitches()
{
    auto *grid = new QGridLayout;
    // Steps kept as item data so no text decides a distance; both start at 1 (deg, mm).
    const auto makeSteps = [this](const char *name, std::initializer_list<double> steps) {
        auto *box = new QComboBox(this);
        box->setObjectName(QLatin1String(name));
        for (const double step : steps)
            box->addItem(QString::number(step), step);
        box->setCurrentIndex(box->findData(1.0));
        return box;
    };
    comboBox = makeSteps("comboBox", {90, 10, 1, 0.1});
    comboBox_2 = makeSteps("comboBox_2", {10, 1, 0.1, 0.01, 0.005});
    // Button name, jog direction, step list, rotary, grid cell.
    struct Nudge
    {
        const char *name;
        const char *direction;
        QComboBox *steps;
        bool rotary;
        int row;
        int column;
    };
    const Nudge nudges[4] = {{"btnSubA", "A-", comboBox, true, 0, 0},
                             {"btnAddA", "A+", comboBox, true, 2, 0},
                             {"btnAddZ", "Z+", comboBox_2, false, 0, 1},
                             {"btnSubZ", "Z-", comboBox_2, false, 2, 1}};
    for (int i = 0; i < 4; ++i) {
        const Nudge &n = nudges[i];
        auto *button = new QPushButton(this);
        button->setObjectName(QLatin1String(n.name));
        button->setText(QLatin1String(n.direction));
        const std::string direction = n.direction;
        QComboBox *steps = n.steps;
        const bool rotary = n.rotary;
        connect(button, &QPushButton::clicked, this,
                [this, direction, steps, rotary] { onJogRequested(direction, steps->currentData().toDouble(), rotary); });
        grid->addWidget(button, n.row, n.column);
        btnNudge[i] = button;
    }
    grid->addWidget(comboBox, 1, 0);
    grid->addWidget(comboBox_2, 1, 1);
    // The nudges and their step lists stand out of the card by a soft shadow.
    for (QWidget *raised : {static_cast<QWidget *>(btnNudge[0]), static_cast<QWidget *>(btnNudge[1]),
                            static_cast<QWidget *>(btnNudge[2]), static_cast<QWidget *>(btnNudge[3]),
                            static_cast<QWidget *>(comboBox), static_cast<QWidget *>(comboBox_2)}) {
        auto *shadow = new QGraphicsDropShadowEffect(raised);
        shadow->setBlurRadius(10);
        shadow->setColor(QColor(0, 0, 0, 46));
        shadow->setOffset(0, 1);
        raised->setGraphicsEffect(shadow);
    }

    for (int i = 0; i < kSwitchCount; ++i) {
        const monitor::AutoSwitch &entry = monitor::kAutoSwitches[i];
        switchLabels[i] = new QLabel(this);
        switches[i] = new QCheckBox(this);
        switches[i]->setObjectName(QLatin1String(entry.objectName));
        connect(switches[i], &QCheckBox::clicked, this,
                [this, i](bool checked) {
                    emit sigExecCommand(monitor::autoSwitchCommand(i, checked));
                    switchClickTimes[i] = clock();
                });
        grid->addWidget(switchLabels[i], 3 + i, 0);
        grid->addWidget(switches[i], 3 + i, 1);
    }
    return grid;
}

void ControlWidgetDisplayPanel::setAutoSwitchStates(bool vacuum, bool blow, bool bedClean, bool extOut,
                                                    bool antiStatic, bool delayRecord)
{
    // Indexed as kAutoSwitches: vacuum, external output, blow, bed clean, static, time-lapse.
    const bool states[kSwitchCount] = {vacuum, extOut, blow, bedClean, antiStatic, delayRecord};
    const qint64 now = clock();
    for (int i = 0; i < kSwitchCount; ++i) {
        // A fresh click stands until the machine had time to report it.
        if (switchClickTimes[i] >= 0 && now - switchClickTimes[i] < kSwitchHoldOffMs)
            continue;
        switches[i]->setChecked(states[i]);
    }
}

void ControlWidgetDisplayPanel::refreshControlStates()
{
    updateVisionCalibrationUi();
    updateRecognitionUi();
    const bool connected = isConnected();
    const CNCState state = CNCState(machineState);
    const bool active = jobActive();
    const bool idle = connected && answering && state == CNCState::Idle && !active;
    // Motion by hand only at Idle with no job: a paused job must resume where it stopped.
    jogPad->setEnabled(idle);
    for (QPushButton *button : btnNudge)
        button->setEnabled(idle);
    btnQuickMove->setEnabled(idle);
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
    for (QWidget *control : {static_cast<QWidget *>(btnGcodePlayOrStop),
                             static_cast<QWidget *>(sliderGcodePlay),
                             static_cast<QWidget *>(btnPlayToStart),
                             static_cast<QWidget *>(btnPlayToEnd),
                             static_cast<QWidget *>(btnPlaySpeedUp),
                             static_cast<QWidget *>(btnPlaySpeedDown)})
        control->setEnabled(replay);
    // Not while the 3D probe wizard has the controls column.
    btnMainRun->setEnabled(idle && !gcodeFilePath.isEmpty() && !isProbePageShown());
    btnDirectMainRun->setEnabled(idle && !gcodeFilePath.isEmpty() && !programRotary);
    btnJobSetup->setEnabled(idle && !gcodeFilePath.isEmpty() && !isProbePageShown());
    btnRunOptions->setEnabled(idle && !gcodeFilePath.isEmpty());
    refreshTaskButtons();
    if (!idle && m_runConfigDialog->isVisible())
        m_runConfigDialog->hide();
    const bool paused = state == CNCState::Pause || state == CNCState::Hold;
    btnPause->setEnabled(pauseOrResumeAllowed());
    btnEnd->setEnabled(endAllowed());
    btnStop->setEnabled(connected);
    // The job page's stop is the same emergency stop as the panel's.
    m_jobPage->setStopEnabled(connected);
    // A new program while one runs would take the job's progress and tool check with it.
    btnOpen->setEnabled(!active || state == CNCState::Idle);
    btnToolList->setEnabled(!active && programToolCount >= 1);
    btnToolpathList->setEnabled(!active && programToolpathCount >= 1);
    btn3DProbe->setEnabled(idle && !isJobPageShown());
    // Hidden on the models without a wireless probe (applyMachineModel).
    btnWpPairing->setEnabled(idle);
    // Reset stops everything, as Stop does; unlock is how an alarm is left.
    btnReset->setEnabled(connected);
    btnUnlock->setEnabled(connected && (state == CNCState::Alarm || !active));
    // The pause button keeps the look of a click until the machine had time to answer it.
    const bool holdOff = lastPauseClick >= 0 && clock() - lastPauseClick < kPauseHoldOffMs;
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
    btnPause->setObjectName(name);
    btnPause->style()->unpolish(btnPause);
    btnPause->style()->polish(btnPause);
    btnPause->update();
}

void ControlWidgetDisplayPanel::onJogRequested(const std::string &direction, double step, bool rotary)
{
    if (!isConnected() || machineState != int(CNCState::Idle) || jobActive())
        return;
    if (direction.size() != 2 || !std::isfinite(step) || step <= 0)
        return;
    const char axis = direction[0];
    const double sign = direction[1] == '-' ? -1.0 : 1.0;
    const int index = int(std::string("XYZA").find(axis));
    if (index < 0)
        return;
    const double current[4] = {lastStatus.machinePos.x, lastStatus.machinePos.y,
                               lastStatus.machinePos.z, lastStatus.machinePos.a};
    const std::optional<monitor::AxisRange> travel = axisTravel(axis);
    if (!travel) {
        message = Message::NoTravel;
        retranslate();
        return;
    }
    if (!travel->contains(current[index] + sign * step)) {
        message = Message::OutsideTravel;
        retranslate();
        return;
    }
    message = Message::None;
    retranslate();
    emit sigSetJog(direction, step, rotary);
}

void ControlWidgetDisplayPanel::setMenuRunner(MenuRunner runner)
{
    menuRunner = std::move(runner);
}

void ControlWidgetDisplayPanel::showQuickMoveMenu()
{
    quickMoveMenu->setMinimumWidth(btnQuickMove->width());
    const QPoint at = btnQuickMove->mapToGlobal(QPoint(0, btnQuickMove->height()));
    if (menuRunner)
        menuRunner(*quickMoveMenu, at);
    else
        quickMoveMenu->exec(at);
}

void ControlWidgetDisplayPanel::onQuickMove(int index)
{
    if (!isConnected() || machineState != int(CNCState::Idle) || jobActive())
        return;
    if (index != 5) {
        // The Q7 family has no second anchor to go to.
        const auto model = MachineModel(lastStatus.info.modelCode);
        if (index == 4 && (model == MachineModel::Q7 || model == MachineModel::Q7Pro)) {
            warn(tr("Warning"), tr("Anchor2 is not available for current machine."));
            return;
        }
        if (const auto line = monitor::quickMoveCommand(index))
            emit sigExecCommand(*line);
        return;
    }
    // The loaded program's origin, in machine coordinates, with the whole program on the bed.
    if (gcodeFilePath.isEmpty() || !programBoundsKnown) {
        message = Message::NoProgram;
        retranslate();
        return;
    }
    const double offsetX = lastStatus.machinePos.x - lastStatus.workPos.x;
    const double offsetY = lastStatus.machinePos.y - lastStatus.workPos.y;
    const auto x = axisTravel('X');
    const auto y = axisTravel('Y');
    const QRectF placed = programBounds.translated(offsetX, offsetY);
    if (!x || !y || !x->contains(offsetX) || !y->contains(offsetY) || !x->contains(placed.left())
        || !x->contains(placed.right()) || !y->contains(placed.top()) || !y->contains(placed.bottom())) {
        message = Message::OutsideTravel;
        retranslate();
        return;
    }
    // The machine takes the program's lower corner in work coordinates.
    const auto line = monitor::pathOriginCommand(programBounds.left(), programBounds.top());
    if (!line) {
        message = Message::OutsideTravel;
        retranslate();
        return;
    }
    message = Message::None;
    retranslate();
    emit sigExecCommand(*line);
}

void ControlWidgetDisplayPanel::onSetWorkOrigin(int anchorIndex, double x, double y)
{
    applyWorkOrigin(anchorIndex, x, y, false);
}

void ControlWidgetDisplayPanel::prepareOriginChecks()
{
    const auto travelX = axisTravel('X');
    const auto travelY = axisTravel('Y');
    if (travelX && travelY)
        originApplier->setTravel(WorkOriginApplier::Travel{travelX->min, travelX->max, travelY->min, travelY->max});
    else
        originApplier->setTravel(std::nullopt);
    originApplier->setProgram(programBounds, programRotary);
}

bool ControlWidgetDisplayPanel::applyWorkOrigin(int anchorIndex, double x, double y, bool risksAccepted)
{
    if (!isConnected() || machineState != int(CNCState::Idle) || jobActive())
        return false;
    prepareOriginChecks();
    // The job page has asked about the risks itself; no other producer has.
    if (risksAccepted)
        originApplier->setRiskQuestion([](WorkOriginApplier::Risk) { return true; });
    const WorkOriginApplier::Refusal refusal = originApplier->apply(anchorIndex, x, y);
    originApplier->setRiskQuestion({});
    switch (refusal) {
    case WorkOriginApplier::Refusal::None:
        message = Message::None;
        break;
    case WorkOriginApplier::Refusal::Declined:
        message = Message::CollisionRisk;
        break;
    default:
        message = Message::OutsideTravel;
        break;
    }
    retranslate();
    return refusal == WorkOriginApplier::Refusal::None;
}

OperationDetailsCfgWorkOriginDlg *ControlWidgetDisplayPanel::workOriginDialog()
{
    if (!m_originDialog) {
        // Without a parent, as a top-level window of its own; owned here.
        m_originDialog = std::make_unique<OperationDetailsCfgWorkOriginDlg>();
        m_originDialog->setWindowModality(Qt::ApplicationModal);
        connect(m_originDialog.get(), &OperationDetailsCfgWorkOriginDlg::sigAnchorConfigured, this,
                &ControlWidgetDisplayPanel::onSetWorkOrigin);
        // The probe cycle moves the machine: only at Idle with no job, like the jog pad.
        connect(m_originDialog.get(), &OperationDetailsCfgWorkOriginDlg::sigXYZProbe, this,
                [this](const QString &command) {
                    if (isConnected() && machineState == int(CNCState::Idle) && !jobActive())
                        emit sigExecCommand(command);
                });
    }
    return m_originDialog.get();
}

void ControlWidgetDisplayPanel::sltGetControlPointValue(QString name, double value)
{
    if (!isConnected() || machineState != int(CNCState::Idle) || jobActive() || !std::isfinite(value))
        return;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    double v[4] = {nan, nan, nan, nan};
    const int index = name.size() == 1 ? int(QByteArray("XYZA").indexOf(name.at(0).toLatin1())) : -1;
    if (index < 0)
        return;
    // Setting the work position moves the work origin to MPos - value: it has to stay on the
    // machine's travel like every other origin, and in X and Y clear of the chuck and the
    // tool rack as the job page's origins are.
    if (index < 2) {
        QPointF origin = jobui::currentWorkOrigin(lastStatus);
        if (index == 0)
            origin.setX(lastStatus.machinePos.x - value);
        else
            origin.setY(lastStatus.machinePos.y - value);
        prepareOriginChecks();
        const WorkOriginApplier::Refusal refusal = originApplier->check(origin);
        if (refusal != WorkOriginApplier::Refusal::None) {
            message = refusal == WorkOriginApplier::Refusal::Declined ? Message::CollisionRisk : Message::OutsideTravel;
            retranslate();
            return;
        }
    } else if (index == 2) {
        const auto travel = axisTravel('Z');
        if (!travel || !travel->contains(lastStatus.machinePos.z - value)) {
            message = Message::OutsideTravel;
            retranslate();
            return;
        }
    }
    v[index] = value;
    emit sigSetCoordinateOriginPt(v[0], v[1], v[2], v[3]);
}

namespace {

bool overrideAccepted(int percent)
{
    return percent >= 1 && percent <= ControlWidgetDisplayPanel::kMaxOverridePercent;
}

} // namespace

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

bool ControlWidgetDisplayPanel::startJobWith(const OperationRunConfig &config)
{
    if (!isConnected() || machineState != int(CNCState::Idle) || jobActive()) {
        message = Message::NotReady;
        retranslate();
        return false;
    }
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
    if (!programFitsTravel())
        return false;
    message = Message::None;
    retranslate();
    emit sigRunConfig(config, true);
    return true;
}

bool ControlWidgetDisplayPanel::programFitsTravel()
{
    // The whole program, at the work origin the machine reports now, inside its travel.
    if (!programExtent)
        return true;
    const std::array<double, 3> offset{lastStatus.machinePos.x - lastStatus.workPos.x,
                                       lastStatus.machinePos.y - lastStatus.workPos.y,
                                       lastStatus.machinePos.z - lastStatus.workPos.z};
    const std::array<std::optional<monitor::AxisRange>, 3> travel{axisTravel('X'), axisTravel('Y'), axisTravel('Z')};
    const int axis = monitor::axisLeavingTravel(*programExtent, offset, travel);
    if (axis < 0)
        return true;
    message = travel[std::size_t(axis)] ? Message::ProgramOutsideTravel : Message::ProgramNoTravel;
    messageAxis = "XYZ"[axis];
    retranslate();
    return false;
}

OperationRunConfig ControlWidgetDisplayPanel::runConfigForJob() const
{
    return runConfigWith(runOptionLamp(0), runOptionLamp(1), runOptionLamp(2));
}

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
    setRunOptionLamps(false, false, false);
}

void ControlWidgetDisplayPanel::showMessage(const QString &text)
{
    labelMessage->setText(text);
}

void ControlWidgetDisplayPanel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslate();
        if (haveStatus)
            updateStatusDisplay(lastStatus);
    }
    QWidget::changeEvent(event);
}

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
        labelState->setText(answering ? stateText(lastStatus.state) : tr("Not answering"));
        labelTool->setText(toolText(lastStatus.tool.toolNumber));
    }
    labelFile->setText(gcodeFilePath.isEmpty() ? tr("No program loaded")
                                               : QFileInfo(gcodeFilePath).fileName());
    viewTabs->setTabText(viewTabs->indexOf(diagram), tr("Bed"));
    if (preview && viewTabs->indexOf(preview->widget()) >= 0)
        viewTabs->setTabText(viewTabs->indexOf(preview->widget()), tr("Preview"));
    if (gcodeView && viewTabs->indexOf(gcodeView->widget()) >= 0)
        viewTabs->setTabText(viewTabs->indexOf(gcodeView->widget()), tr("G-code"));
    btnOpen->setText(tr("Open"));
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
    const QString quickMoves[kQuickMoveEntries] = {tr("Clearance"), tr("Work Origin"), tr("Path Origin"),
                                                   tr("Anchor1"), tr("Anchor2")};
    for (int i = 0; i < kQuickMoveEntries; ++i)
        quickMoveActions[i]->setText(quickMoves[i]);
    btnWorkOrigin->setText(tr("Set Work Origin"));
    btnReset->setText(tr("Reset"));
    btnUnlock->setText(tr("Unlock"));
    switch (message) {
    case Message::None: messageText.clear(); break;
    case Message::OutsideTravel: messageText = tr("The move is outside the machine's travel."); break;
    case Message::OriginFailed: messageText = tr("Failed to set work origin. Please retry."); break;
    case Message::CollisionRisk: messageText = tr("The work origin was not applied: the toolpath would come too close to the rotary chuck or the tool rack."); break;
    case Message::NoTravel: messageText = tr("The machine's travel is not known."); break;
    case Message::ProgramOutsideTravel:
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

QLayout *ControlWidgetDisplayPanel::buildReplayRow()
{
    const auto makeButton = [this](const char *name, void (ControlWidgetDisplayPanel::*slot)()) {
        auto *button = new QPushButton(this);
        button->setObjectName(QString::fromLatin1(name));
        // The style sheet draws each as a picture.
        button->setFixedSize(kPictureButtonSize, kPictureButtonSize);
        connect(button, &QPushButton::clicked, this, slot);
        return button;
    };
    btnPlayToStart = makeButton("btnPlayToStart", &ControlWidgetDisplayPanel::on_btnPlayToStart_clicked);
    btnGcodePlayOrStop =
        makeButton("btnPlayStart", &ControlWidgetDisplayPanel::on_btnGcodePlayOrStop_clicked);
    btnPlayToEnd = makeButton("btnPlayToEnd", &ControlWidgetDisplayPanel::on_btnPlayToEnd_clicked);
    btnPlaySpeedDown =
        makeButton("btnPlaySpeedDown", &ControlWidgetDisplayPanel::on_btnPlaySpeedDown_clicked);
    btnPlaySpeedUp = makeButton("btnPlaySpeedUp", &ControlWidgetDisplayPanel::on_btnPlaySpeedUp_clicked);
    btnPlaySpeedDown->hide();
    btnPlaySpeedUp->hide();
    sliderGcodePlay = new QSlider(Qt::Horizontal, this);
    sliderGcodePlay->setObjectName(QStringLiteral("sliderGcodePlay"));
    sliderGcodePlay->setRange(0, 1000);
    connect(sliderGcodePlay, &QSlider::sliderPressed, this,
            &ControlWidgetDisplayPanel::on_sliderGcodePlay_sliderPressed);
    connect(sliderGcodePlay, &QSlider::sliderReleased, this,
            &ControlWidgetDisplayPanel::on_sliderGcodePlay_sliderReleased);
    connect(sliderGcodePlay, &QSlider::valueChanged, this,
            &ControlWidgetDisplayPanel::on_sliderGcodePlay_valueChanged);
    cmbPlaySpeed = new QComboBox(this);
    cmbPlaySpeed->setObjectName(QStringLiteral("cmbPlaySpeed"));
    for (const char *factor : {"0.25", "0.5", "1", "1.25", "1.5", "2", "4", "6", "10", "16"})
        cmbPlaySpeed->addItem(QString::fromLatin1(factor));
    cmbPlaySpeed->setCurrentIndex(cmbPlaySpeed->findText(QStringLiteral("1")));
    connect(cmbPlaySpeed, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ControlWidgetDisplayPanel::on_cmbPlaySpeed_currentIndexChanged);
    btnToolList = makeButton("pushButton_KnifeWorkSetting",
                             &ControlWidgetDisplayPanel::on_pushButton_KnifeWorkSetting_clicked);
    btnToolpathList = new QPushButton(this);
    btnToolpathList->setObjectName(QStringLiteral("pushButton_ToolPathSetting"));
    btnToolpathList->setFixedSize(kPictureButtonSize, kPictureButtonSize);
    connect(btnToolpathList, &QPushButton::clicked, this,
            &ControlWidgetDisplayPanel::sltBtnToolPathSettingClicked);
    btnToolList->setEnabled(false);
    btnToolpathList->setEnabled(false);
    // Two rows, so the replay does not widen the panel: transport and slider, then speed and
    // the two filters.
    auto *transport = new QHBoxLayout;
    transport->addWidget(btnPlayToStart);
    transport->addWidget(btnGcodePlayOrStop);
    transport->addWidget(btnPlayToEnd);
    transport->addWidget(btnPlaySpeedDown);
    transport->addWidget(sliderGcodePlay, 1);
    transport->addWidget(btnPlaySpeedUp);
    auto *filters = new QHBoxLayout;
    filters->addWidget(cmbPlaySpeed);
    filters->addStretch(1);
    filters->addWidget(btnToolList);
    filters->addWidget(btnToolpathList);
    auto *row = new QVBoxLayout;
    row->addLayout(transport);
    row->addLayout(filters);
    return row;
}

void ControlWidgetDisplayPanel::onReplayState(bool playing)
{
    // The style sheet keys the button's picture on its name.
    btnGcodePlayOrStop->setObjectName(playing ? QStringLiteral("btnPlayPause")
                                              : QStringLiteral("btnPlayStart"));
    btnGcodePlayOrStop->style()->unpolish(btnGcodePlayOrStop);
    btnGcodePlayOrStop->style()->polish(btnGcodePlayOrStop);
    retranslate();
    btnGcodePlayOrStop->update();
}

void ControlWidgetDisplayPanel::onReplayProgress(double fraction)
{
    if (sliderGcodePlay->isSliderDown())
        return;
    const QSignalBlocker blocker(sliderGcodePlay);
    sliderGcodePlay->setValue(int(std::lround(std::clamp(fraction, 0.0, 1.0) * 1000.0)));
}

void ControlWidgetDisplayPanel::on_btnGcodePlayOrStop_clicked()
{
    if (!preview)
        return;
    const bool playing = preview->isPlaying();
    preview->playPreview(!playing);
    onReplayState(!playing);
}

void ControlWidgetDisplayPanel::on_sliderGcodePlay_sliderPressed()
{
    if (!preview)
        return;
    sliderPressed = preview->isPlaying();
    if (sliderPressed)
        preview->playPreview(false);
}

void ControlWidgetDisplayPanel::on_sliderGcodePlay_valueChanged(int value)
{
    if (!preview || !sliderGcodePlay->isSliderDown())
        return;
    preview->setDisplayProgress(value / 1000.0);
}

void ControlWidgetDisplayPanel::on_sliderGcodePlay_sliderReleased()
{
    if (!preview)
        return;
    if (sliderPressed)
        preview->playPreview(true);
    sliderPressed = false;
}

void ControlWidgetDisplayPanel::on_btnPlayToStart_clicked()
{
    if (!preview)
        return;
    const QSignalBlocker blocker(sliderGcodePlay);
    sliderGcodePlay->setValue(0);
    preview->setPlaybackIndex(0);
}

void ControlWidgetDisplayPanel::on_btnPlayToEnd_clicked()
{
    if (!preview)
        return;
    const QSignalBlocker blocker(sliderGcodePlay);
    sliderGcodePlay->setValue(sliderGcodePlay->maximum());
    preview->showWholeToolpath();
}

void ControlWidgetDisplayPanel::on_btnPlaySpeedDown_clicked()
{
    if (preview)
        preview->halvePlaySpeed();
}

void ControlWidgetDisplayPanel::on_btnPlaySpeedUp_clicked()
{
    if (preview)
        preview->doublePlaySpeed();
}

void ControlWidgetDisplayPanel::on_cmbPlaySpeed_currentIndexChanged(int index)
{
    bool ok = false;
    const double factor = cmbPlaySpeed->itemText(index).toDouble(&ok);
    if (preview && ok)
        preview->setPlaySpeed(factor);
}

void ControlWidgetDisplayPanel::showCheckList(KnifeWorkSettingDlg *list, QPushButton *under)
{
    // Below the button, right edges aligned.
    const QPoint corner = under->mapToGlobal(QPoint(0, 0));
    list->adjustSize();
    list->move(corner.x() + under->width() - list->width(), corner.y() + under->height());
    list->raise();
    list->activateWindow();
    list->show();
}

void ControlWidgetDisplayPanel::on_pushButton_KnifeWorkSetting_clicked()
{
    if (!m_toolCheckList)
        return;
    // Switching lists draws every toolpath again before tools are chosen.
    if (m_toolpathCheckList && lastListToolpath)
        m_toolpathCheckList->resetSelection();
    lastListToolpath = false;
    showCheckList(m_toolCheckList.get(), btnToolList);
}

void ControlWidgetDisplayPanel::sltBtnToolPathSettingClicked(bool)
{
    if (!m_toolpathCheckList)
        return;
    if (m_toolCheckList && !lastListToolpath)
        m_toolCheckList->resetSelection();
    lastListToolpath = true;
    showCheckList(m_toolpathCheckList.get(), btnToolpathList);
}

void ControlWidgetDisplayPanel::sltSelectionChanged(std::vector<int> maskIds, int mode)
{
    if (!preview)
        return;
    if (mode == KnifeWorkSettingDlg::ToolPath)
        preview->setVisibleToolpaths(maskIds);
    else
        preview->setVisibleTools(maskIds);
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
    if (totalMb == 0) {
        storageBar->hide();
        labelSdUsed->hide();
        return;
    }
    labelSdUsed->setText(tr("Storage:[") + QString::number(usedMb / 1024.0, 'f', 2) + QLatin1Char('/')
                         + QString::number(totalMb / 1024.0, 'f', 2) + QStringLiteral("GB]"));
    // Floating point: a used share below one percent must not read as 0 by integer division.
    const double percent = std::clamp(double(usedMb) / double(totalMb) * 100.0, 0.0, 100.0);
    storageBar->setValue(int(std::floor(percent + 0.5)));
    storageBar->show();
    labelSdUsed->show();
}
