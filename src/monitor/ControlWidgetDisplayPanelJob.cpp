// The machining job page of the monitor panel: shown in place of the view, its requests
// turned into the panel's run configurations and origins.
#include "ControlWidgetDisplayPanel.h"

#include <jobui/GCodeHeaderInfo.h>
#include <jobui/JobRunSettings.h>
#include <jobui/MachineDiagramWidget.h>
#include <jobui/MachiningTaskManager.h>
#include <jobui/OperationDetailsDlg.h>
#include <jobui/OperationDetailsCfgAutoLevelingDlg.h>
#include <jobui/OperationDetailsCfgZProbeDlg.h>

#include <QBoxLayout>
#include <QGridLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>

// Wraps the existing view tabs in a stack with the job page behind them, and connects the page's
// requests to the panel. The tabs and the diagram must exist already. Two stacks are nested:
// viewStack chooses between tabs and job view, and stackedMachineTask chooses what the job view
// shows.
void ControlWidgetDisplayPanel::buildJobPage(QLayout *viewLayout, QLayout *runRow)
{
    viewStack = new QStackedWidget(this);
    viewStack->setObjectName(QStringLiteral("stackedWidget_view"));
    // The first widget added to a stack becomes its current one, so the panel starts on the tabs
    // and isJobPageShown starts out false.
    viewStack->addWidget(viewTabs);
    jobView = new QWidget(viewStack);
    jobView->setObjectName(QStringLiteral("widget_jobView"));
    auto *jobColumn = new QVBoxLayout(jobView);
    jobColumn->setContentsMargins(0, 0, 0, 0);
    jobColumn->setSpacing(12);
    m_jobPage = new MachiningTaskManager(jobView, clock);
    m_jobPage->setDiagram(diagram);
    jobColumn->addLayout(buildDirectRunHeader(jobView));
    // Kept as a member because moveDiagramToJobView later adds the diagram to this row and takes
    // it out again.
    jobRow = new QHBoxLayout;
    jobRow->setContentsMargins(0, 0, 0, 0);
    jobColumn->addLayout(jobRow, 1);
    // Page 0 the wizard, page 1 the direct run's summary.
    stackedMachineTask = new QStackedWidget(jobView);
    stackedMachineTask->setObjectName(QStringLiteral("stackedWidget_machineTask"));
    stackedMachineTask->addWidget(m_jobPage);
    stackedMachineTask->addWidget(buildDirectRun(stackedMachineTask));
    // A stretch of 3 against the diagram's 2: 1000 free pixels split into about 600 and 400,
    // subject to minimum widths.
    jobRow->addWidget(stackedMachineTask, 3);
    viewStack->addWidget(jobView);
    // Only a box layout takes a stretch factor here; in another kind of layout the stack is added
    // without one.
    if (auto *box = qobject_cast<QBoxLayout *>(viewLayout))
        box->addWidget(viewStack, 1);
    else
        viewLayout->addWidget(viewStack);
    btnJobSetup = new QPushButton(this);
    btnJobSetup->setObjectName(QStringLiteral("btnTxt_JobSetup"));
    if (auto *box = qobject_cast<QBoxLayout *>(runRow))
        box->insertWidget(0, btnJobSetup);
    connect(btnJobSetup, &QPushButton::clicked, this, &ControlWidgetDisplayPanel::showJobPage);

    // The panel may refuse the origin. The page has to be told, as it cannot see the result of its
    // own signal.
    connect(m_jobPage, &MachiningTaskManager::sigWorkOriginConfigured, this, [this](int anchor, double x, double y) {
        if (!applyWorkOrigin(anchor, x, y, true))
            m_jobPage->onOriginRefused();
    });
    connect(m_jobPage, &MachiningTaskManager::sigExecCommand, this, [this](const QString &command) {
        // Commands from the page are dropped without notice when there is no connection.
        if (isConnected())
            emit sigExecCommand(command);
    });
    connect(m_jobPage, &MachiningTaskManager::sigScanMarginRequested, this, [this] {
        // Each request starts from a fresh configuration, so options set for an earlier one cannot
        // carry over. The false sent with it is the flag the run dialog's handler calls bBuffer.
        OperationRunConfig config = jobRequestConfig();
        config.bScanMargin = true;
        emit sigRunConfig(config, false);
    });
    connect(m_jobPage, &MachiningTaskManager::sigAutoLevelingRunRequested, this,
            [this](int nx, int ny, int height, int reference, double x, double y) {
                OperationRunConfig config = jobRequestConfig();
                config.bAutoLeveling = true;
                config.nXPoints = nx;
                config.nYPoints = ny;
                config.dClearanceHeight = height;
                // Levelling turns the Z probe on as well and passes its reference point, so a
                // single request covers both.
                config.bAutoZProbe = true;
                config.setZProbePoint(reference, x, y);
                emit sigRunConfig(config, false);
            });
    connect(m_jobPage, &MachiningTaskManager::sigZProbeRunRequested, this, [this](int reference, double x, double y) {
        OperationRunConfig config = jobRequestConfig();
        config.bAutoZProbe = true;
        config.setZProbePoint(reference, x, y);
        emit sigRunConfig(config, false);
    });
    connect(m_jobPage, &MachiningTaskManager::sigTaskRunRequested, this, [this] {
        const jobui::JobRunSettings &settings = jobui::jobRunSettings();
        // The page closes before the job starts, which puts the diagram back in the tabs and
        // refreshes the controls first.
        closeJobPage();
        setRunOptionLamps(settings.scanMargin, settings.autoZProbe, settings.autoLeveling);
        // The page has asked its collision questions already.
        startJob();
    });
    // These three signals end the page in the same way. For the 3D probe this connection is made
    // before the one further down, and Qt calls slots in the order they were connected, so the
    // page is already closed when the probe wizard is asked for.
    for (auto done : {&MachiningTaskManager::sigTaskCancelled, &MachiningTaskManager::sigShortcutActionFinished,
                      &MachiningTaskManager::sig3DProbeRequested})
        connect(m_jobPage, done, this, &ControlWidgetDisplayPanel::closeJobPage);
    // Only the direct run's set-up steps confirm back to a summary.
    connect(m_jobPage, &MachiningTaskManager::sigConfirmedBackToSummary, this,
            &ControlWidgetDisplayPanel::showRunSummary);
    connect(m_jobPage, &MachiningTaskManager::sigStopProcess, this, &ControlWidgetDisplayPanel::sigStopProcess);
    connect(m_jobPage, &MachiningTaskManager::sig3DProbeRequested, this, [this] {
        // Must be set before the wizard is requested: enterTaskPage reads it to decide whether to
        // come back to the job page.
        probeFromJobPage = true;
        sltBtn3DProbeClicked();
        // The wizard could not open (the camera switch failed): the job page comes back.
        if (!isProbePageShown())
            enterTaskPage(0);
    });
    buildRunConfigDialog(runRow);
}

// Builds the run options dialog, its two settings dialogs and the button that shows it. It runs at
// the end of buildJobPage, when the set-up button already holds place 0 of the row and this button
// can take place 1.
void ControlWidgetDisplayPanel::buildRunConfigDialog(QLayout *runRow)
{
    m_runConfigDialog = new OperationDetailsDlg(this);
    m_runConfigDialog->hide();
    m_runConfigDialog->adjustSize();
    // The Z-probe and levelling settings open over the dialog and report back to it.
    auto *zProbe = new OperationDetailsCfgZProbeDlg(m_runConfigDialog);
    connect(zProbe, &OperationDetailsCfgZProbeDlg::sigZProbeConfigured, m_runConfigDialog,
            &OperationDetailsDlg::onZProbeAnchorConfigured);
    // The opener holds a plain pointer. It stays valid because the Z-probe dialog is a child of
    // the dialog that uses the opener. The chosen values return through the signal connected
    // above.
    m_runConfigDialog->setZProbeOpener([zProbe](QWidget *, int anchor, double x, double y) {
        zProbe->setZProbeConfig(anchor, x, y);
        zProbe->open();
    });
    auto *leveling = new OperationDetailsCfgAutoLevelingDlg(m_runConfigDialog);
    connect(leveling, &OperationDetailsCfgAutoLevelingDlg::sigUpdateLevelingConfig, m_runConfigDialog,
            &OperationDetailsDlg::onLevelingConfigured);
    m_runConfigDialog->setLevelingOpener([leveling](QWidget *, QRectF area) {
        // The levelling dialog takes edges, not a size: a QRectF at (10, 20), 100 wide and 50
        // high, is passed as 10, 20, 110, 70.
        leveling->setLevelingArea(area.left(), area.top(), area.right(), area.bottom());
        leveling->open();
    });
    connect(m_runConfigDialog, &OperationDetailsDlg::sigRunAllConfig, this,
            [this](const OperationRunConfig &config, bool bBuffer) {
                // With bBuffer set the chosen options are first copied to the panel's lamps, even
                // if one of the checks below then refuses the run. Those checks stop at the first
                // failure, so sendProgramModes is not reached unless limits and travel have
                // passed. A refusal returns before the hide, which leaves the dialog open.
                if (bBuffer)
                    setRunOptionLamps(config.bScanMargin, config.bAutoZProbe, config.bAutoLeveling);
                // A run from here is held to the limits and the travel as the Run button's is.
                if (bBuffer && (!programWithinLimits() || !programFitsTravel() || !sendProgramModes()))
                    return;
                emit sigRunConfig(config, bBuffer);
                m_runConfigDialog->hide();
            });
    connect(m_runConfigDialog, &OperationDetailsDlg::sigWorkOriginConfigured, this,
            &ControlWidgetDisplayPanel::onSetWorkOrigin);
    connect(m_runConfigDialog, &OperationDetailsDlg::sigExecCommand, this, [this](const QString &command) {
        if (isConnected())
            emit sigExecCommand(command);
    });
    btnRunOptions = new QPushButton(this);
    btnRunOptions->setObjectName(QStringLiteral("btnTxt_RunOptions"));
    if (auto *box = qobject_cast<QBoxLayout *>(runRow))
        box->insertWidget(1, btnRunOptions);
    connect(btnRunOptions, &QPushButton::clicked, this, &ControlWidgetDisplayPanel::showRunConfigDialog);
}

void ControlWidgetDisplayPanel::showRunConfigDialog()
{
    // Without a loaded program an empty rectangle is passed, so bounds left over from an earlier
    // program are not offered.
    m_runConfigDialog->setProgramBounds(gcodeFilePath.isEmpty() ? QRectF() : programBounds);
    m_runConfigDialog->setFourAxis(programRotary);
    m_runConfigDialog->prepareForMode(OperationDetailsDlg::RunMode);
    m_runConfigDialog->show();
    // Brings the dialog to the front when it was already open behind another window, where show
    // alone would change nothing.
    m_runConfigDialog->raise();
}

// Common start for the page's probe, levelling and margin requests. It fills in the area and the
// axis mode; each caller then switches on what it needs.
OperationRunConfig ControlWidgetDisplayPanel::jobRequestConfig() const
{
    OperationRunConfig config;
    config.dXMin = programBounds.left();
    // The rectangle's top is its smallest Y, as Qt counts downwards. Bounds at (0, 5), 80 by 40,
    // give X from 0 to 80 and Y from 5 to 45.
    config.dYMin = programBounds.top();
    config.dXMax = programBounds.right();
    config.dYMax = programBounds.bottom();
    config.bFourAxis = jobui::jobRunSettings().fourAxis;
    return config;
}

GCodeHeaderInfo ControlWidgetDisplayPanel::programHeaderInfo() const
{
    GCodeHeaderInfo info;
    info.materialUuid = header.materialId;
    info.stockLength = header.stockLength;
    info.stockWidth = header.stockWidth;
    info.stockHeight = header.stockHeight;
    info.originCorner = header.originIndex;
    return info;
}

// Opens the wizard for the current program. The page is filled completely before revealJobPage
// brings it into view.
void ControlWidgetDisplayPanel::showJobPage()
{
    m_jobPage->setStopEnabled(jobActive());
    lendDiagramToJobPage(programBounds);
    m_jobPage->set3DProbeDisabled(programRotary);
    m_jobPage->showTaskPage(programRotary, programHeaderInfo(), !gcodeFilePath.isEmpty());
    revealJobPage();
}

// The diagram is a single widget shared by the tabs and the job page. Lending it physically moves
// it, so each path that lends it must end in revealJobPage or give it back.
void ControlWidgetDisplayPanel::lendDiagramToJobPage(const QRectF &bounds)
{
    m_jobPage->setProgramBounds(bounds);
    moveDiagramToJobView(true);
    m_jobPage->setDiagram(diagram);
}

void ControlWidgetDisplayPanel::revealJobPage()
{
    // The direct run may have left its summary, page 1, in front; the wizard is page 0.
    stackedMachineTask->setCurrentIndex(0);
    showDirectRunButton();
    viewStack->setCurrentWidget(jobView);
    // Comes after the switch because refreshTaskButtons depends on isJobPageShown, which is true
    // from the line above on.
    refreshControlStates();
}

void ControlWidgetDisplayPanel::buildTaskButtons(QGridLayout *grid, int row)
{
    btnSetOrigin = new QPushButton(this);
    btnSetOrigin->setObjectName(QStringLiteral("btnTxt_SetOrigin"));
    btnAutoProbe = new QPushButton(this);
    btnAutoProbe->setObjectName(QStringLiteral("btnTxt_AutoProbe"));
    grid->addWidget(btnSetOrigin, row, 0);
    grid->addWidget(btnAutoProbe, row, 1);
    connect(btnSetOrigin, &QPushButton::clicked, this, [this] {
        startSetupTask(MachiningTaskManager::PageSetOrigin, MachiningTaskManager::SetOriginShortcut);
    });
    connect(btnAutoProbe, &QPushButton::clicked, this, [this] {
        startSetupTask(MachiningTaskManager::PageAutoProbe, MachiningTaskManager::AutoProbeShortcut);
    });
}

// Opens the job page directly at one set-up step. It refuses when the machine is not idle or the
// page is already shown.
void ControlWidgetDisplayPanel::startSetupTask(int page, int kind)
{
    // A click that was queued behind a state change is checked again here.
    if (!idleForCommands() || isJobPageShown())
        return;
    // The auto probe needs a loaded program, while setting the origin works without one.
    // refreshTaskButtons uses the same conditions, so a change to one belongs in the other.
    if (kind == MachiningTaskManager::AutoProbeShortcut && gcodeFilePath.isEmpty())
        return;
    m_jobPage->setStopEnabled(jobActive());
    lendDiagramToJobPage(gcodeFilePath.isEmpty() ? QRectF() : programBounds);
    m_jobPage->set3DProbeDisabled(programRotary);
    m_jobPage->startTask(page, kind, programRotary, programHeaderInfo(), !gcodeFilePath.isEmpty());
    revealJobPage();
}

void ControlWidgetDisplayPanel::refreshTaskButtons()
{
    // Not while the job page holds a task of its own.
    const bool ready = idleForCommands() && !isJobPageShown();
    btnSetOrigin->setEnabled(ready);
    btnAutoProbe->setEnabled(ready && !gcodeFilePath.isEmpty());
}

// Returns the control area to the MDI page and, if the job page had started the probe, restores
// that page where it left off.
void ControlWidgetDisplayPanel::enterTaskPage(int page)
{
    stackedControl->setCurrentWidget(pageMdi);
    // Only a probe the job page handed over returns to it; the probe button alone does not.
    const bool back = probeFromJobPage;
    // The flag serves one return. It is copied and cleared before any exit, so a later probe from
    // the button does not open the job page.
    probeFromJobPage = false;
    if (!back || !m_jobPage->hasSavedTaskState())
        return;
    lendDiagramToJobPage(gcodeFilePath.isEmpty() ? QRectF() : programBounds);
    // The diagram was lent before the page could say whether it can restore its step. On failure
    // the job view stays hidden, so the diagram must go back to the tabs or it would vanish with
    // it.
    if (!m_jobPage->setupTaskPage(page != 0)) {
        moveDiagramToJobView(false);
        return;
    }
    revealJobPage();
}

void ControlWidgetDisplayPanel::moveDiagramToJobView(bool toJobView)
{
    const int tab = viewTabs->indexOf(diagram);
    // A tab index below 0 means the diagram is in the job row already. Asking for the place it is
    // in does nothing, which makes repeated calls harmless: true with index -1 returns, true with
    // index 0 moves it.
    if (toJobView == (tab < 0))
        return;
    if (toJobView) {
        // removeTab takes the page out without deleting it, so the same widget can be placed in
        // the job row.
        viewTabs->removeTab(tab);
        jobRow->addWidget(diagram, 2);
        // Wide enough for the diagram's own legend row.
        diagram->setMinimumWidth(kJobViewDiagramWidth);
    } else {
        // The tab in use is remembered so that the returning diagram does not take the front. It
        // is null when no tab was left, and then the diagram itself is shown.
        QWidget *current = viewTabs->currentWidget();
        jobRow->removeWidget(diagram);
        // Lifts the width set for the job view, which would otherwise hold the whole tab area to
        // that minimum.
        diagram->setMinimumWidth(0);
        viewTabs->insertTab(0, diagram, tr("Bed"));
        viewTabs->setCurrentWidget(current ? current : diagram);
    }
    // Qt hides a widget when its parent changes; without this the diagram could stay invisible in
    // the job row.
    diagram->show();
}

// Brings the page and the run dialog to a newly loaded program. The page is closed first, which
// gives back the diagram, and its task state is reset before the new bounds and settings go in, so
// steps taken for the former program do not mix with them.
void ControlWidgetDisplayPanel::jobPageProgramLoaded()
{
    closeJobPage();
    m_jobPage->resetTaskState();
    m_jobPage->setProgramBounds(programBounds);
    m_jobPage->setDiagram(diagram);
    m_jobPage->applyTaskSettings(programRotary, programHeaderInfo());
    // Also set when the dialog is shown, but a dialog that is open during the load would otherwise
    // keep the old bounds.
    m_runConfigDialog->setProgramBounds(programBounds);
    m_runConfigDialog->setFourAxis(programRotary);
}

// Leaves the job page and undoes what showing it changed. Several signals lead here, so a call
// while the page is not shown returns at once.
void ControlWidgetDisplayPanel::closeJobPage()
{
    if (!isJobPageShown())
        return;
    // Switching the stack first makes isJobPageShown false for everything that follows, including
    // the control refresh at the end.
    viewStack->setCurrentWidget(viewTabs);
    stackedMachineTask->setCurrentIndex(0);
    m_jobPage->setDiagram(diagram);
    m_jobPage->resetPage();
    moveDiagramToJobView(false);
    refreshControlStates();
}

bool ControlWidgetDisplayPanel::isJobPageShown() const
{
    // The stack is null until buildJobPage has run; the test lets callers ask earlier and get
    // false.
    return viewStack && viewStack->currentWidget() == jobView;
}
