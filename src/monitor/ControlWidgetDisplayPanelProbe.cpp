// The 3D probe of the monitor panel: its wizard page, the probing cycles it asks for with
// their progress dialog, and the wireless probe's pairing dialog.
#include "ControlWidgetDisplayPanel.h"

#include "internal/MachineRecognitionPreparation.h"

#include <jobui/JobRunSettings.h>
#include <jobui/MachiningTaskManager.h>
#include <jobui/Probe3DProgressDlg.h>
#include <jobui/Probe3DTaskManager.h>
#include <jobui/WirelessPairingDialog.h>
#include <machine/AdvancedProcessingManager.h>
#include <machine/session/MachineController.h>
#include <widgets/MyMessageBox.h>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <stdexcept>

// Opens the probe wizard page, sends the cycles the wizard asks for and follows each one with a
// progress dialog. A request goes through sendProbeCycle, which hands it to the controller's
// processing manager, marks the wizard as probing and emits the progress signal; its direct
// connection runs the dialog inside that emit. The cycle's end arrives separately, as a done
// signal or an alarm, and both are ignored unless the wizard is marked as probing. That mark is
// the state the whole sequence shares, so it has to be set before the dialog runs and cleared on
// every way out.
Q_LOGGING_CATEGORY(lcPanelProbe, "fenrik.monitor.probe")

void ControlWidgetDisplayPanel::buildProbePage()
{
    btn3DProbe = new QPushButton(pageMdi);
    btn3DProbe->setObjectName(QStringLiteral("btnTxt_3DProbe"));
    btnWpPairing = new QPushButton(pageMdi);
    btnWpPairing->setObjectName(QStringLiteral("btnTxt_WpPairing"));
    // Below the vision calibration, among the machine commands.
    if (auto *column = qobject_cast<QVBoxLayout *>(widgetBtnGroup->layout())) {
        auto *row = new QHBoxLayout;
        row->addWidget(btn3DProbe);
        row->addWidget(btnWpPairing);
        column->addLayout(row);
    }
    connect(btn3DProbe, &QPushButton::clicked, this, [this] {
        // Cleared only on this button's path; the slot itself leaves the flag alone, so another
        // caller can set it beforehand.
        probeFromJobPage = false;
        sltBtn3DProbeClicked();
    });
    connect(btnWpPairing, &QPushButton::clicked, this, &ControlWidgetDisplayPanel::on_btnTxt_WpPairing_clicked);

    page3DProbe = new QWidget(stackedControl);
    page3DProbe->setObjectName(QStringLiteral("page_3DProbe"));
    label3DProbe = new QLabel(page3DProbe);
    label3DProbe->setObjectName(QStringLiteral("label_3DProbe"));
    btn3DProbeCancel = new QPushButton(page3DProbe);
    btn3DProbeCancel->setObjectName(QStringLiteral("btnTxt_3DProbeCancel"));
    // The wizard gets a function instead of a copy, so each call reads the panel's latest status.
    m_probeWizard = new Probe3DTaskManager(page3DProbe, [this] { return lastStatus; });
    m_probeWizard->setObjectName(QStringLiteral("widget_3DProbeTaskManager"));
    auto *title = new QHBoxLayout;
    title->addWidget(label3DProbe, 1);
    title->addWidget(btn3DProbeCancel);
    auto *column = new QVBoxLayout(page3DProbe);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(title);
    column->addWidget(m_probeWizard, 1);
    stackedControl->addWidget(page3DProbe);

    connect(btn3DProbeCancel, &QPushButton::clicked, this, &ControlWidgetDisplayPanel::on_btnTxt_3DProbeCancel_clicked);
    connect(m_probeWizard, &Probe3DTaskManager::sigSetDatas, this, &ControlWidgetDisplayPanel::slt3DProbeRequested);
    connect(m_probeWizard, &Probe3DTaskManager::sigXYZProbe, this,
            [this](double height, double diameter, bool buffer) { slt3DProbeXYZRequested(height, diameter, buffer); });
    connect(m_probeWizard, &Probe3DTaskManager::sigSetchangeTLO, this,
            [this](const std::string &tool) { emit sigSetchangeTLO(tool); });
    // Direct, so the emit in sendProbeCycle returns only after the progress slot has finished with
    // its dialog.
    connect(this, &ControlWidgetDisplayPanel::sig3DProbeProgress, this, &ControlWidgetDisplayPanel::slt3DProbeProgress,
            Qt::DirectConnection);
    // The same widget also serves as the recognition wizard.
    setRecognitionWizard(m_probeWizard);
}

void ControlWidgetDisplayPanel::retranslateProbe()
{
    btn3DProbe->setText(tr("3D Probe"));
    btnWpPairing->setText(tr("Pairing Wireless Probe"));
    label3DProbe->setText(tr("3D Probe"));
    btn3DProbeCancel->setText(tr("Cancel"));
}

void ControlWidgetDisplayPanel::setDialogRunner(DialogRunner runner)
{
    dialogRunner = std::move(runner);
}

// A runner, when set, replaces exec() for the dialogs of this page. It must be finished with the
// dialog when it returns, because showProbeTip passes one that lives on the stack.
int ControlWidgetDisplayPanel::runDialog(QDialog &dialog)
{
    return dialogRunner ? dialogRunner(dialog) : dialog.exec();
}

void ControlWidgetDisplayPanel::showProbeTip(const QString &text)
{
    MyMessageBox box(MyMessageBox::Information, tr("Tips"), text, QMessageBox::Ok, this);
    box.setObjectName(QStringLiteral("probeTips"));
    runDialog(box);
}

// Can be called again with the same controller: the unique connection keeps on3DProbeDone from
// running twice per signal, and the pairing dialog is created only once. A null controller changes
// nothing.
void ControlWidgetDisplayPanel::attachProbeDialogs(MachineController *controller)
{
    if (!controller)
        return;
    connect(controller, &MachineController::sig3DProbeDoneATC, this, &ControlWidgetDisplayPanel::on3DProbeDone,
            Qt::UniqueConnection);
    if (!m_pairingDialog)
        m_pairingDialog = new WirelessPairingDialog(controller, this);
}

bool ControlWidgetDisplayPanel::isProbePageShown() const
{
    return stackedControl->currentWidget() == page3DProbe;
}

// Models other than the two V3K ones need no switch and succeed at once. The error text matters
// only when the result is false.
bool ControlWidgetDisplayPanel::prepareProbeCamera(QString *error)
{
    const qint32 model = lastStatus.info.modelCode;
    if (model != qint32(MachineModel::V3KATC) && model != qint32(MachineModel::V3K))
        return true;
    const QString title = tr("Setting machine video resolution");
    MachineRecognitionPreparationDialog dialog(title, tr("Changing machine video resolution..."), this);
    // The switch waits on its own time-out; there is nothing to stop.
    dialog.stopButton()->hide();
    dialog.show();
    // The dialog is shown without exec(), so events are processed once here to let it paint before
    // the switch starts.
    QCoreApplication::processEvents();
    const bool ok = setMachineVideoResolution(kCaptureResolutionCode, QLatin1String(kCaptureSize), error);
    // Accepted merely closes the dialog, even after a failed switch; the outcome travels in ok.
    dialog.done(QDialog::Accepted);
    return ok;
}

// The camera is prepared before the page changes, so a failure leaves the user on the current page
// with a warning.
void ControlWidgetDisplayPanel::sltBtn3DProbeClicked()
{
    QString error;
    if (!prepareProbeCamera(&error)) {
        warn(tr("Setting machine video resolution"), error);
        return;
    }
    stackedControl->setCurrentWidget(page3DProbe);
    m_probeWizard->showStep(0);
    refreshControlStates();
}

void ControlWidgetDisplayPanel::on_btnTxt_3DProbeCancel_clicked()
{
    enterTaskPage(0);
    refreshControlStates();
}

void ControlWidgetDisplayPanel::on_btnTxt_WpPairing_clicked()
{
    if (m_pairingDialog)
        runDialog(*m_pairingDialog);
}

void ControlWidgetDisplayPanel::sltBtn3DPreviewClicked() {}

// True means the request was handed over without an exception, not that the probing succeeded.
// Without a manager or a connection, send is not called at all.
bool ControlWidgetDisplayPanel::sendProbeCycle(const std::function<void(AdvancedProcessingManager &)> &send)
{
    AdvancedProcessingManager *probing = machineController ? machineController->advancedProcessing() : nullptr;
    if (!probing) {
        showProbeTip(tr("3D Probe Detection Task Execution Failed!"));
        return false;
    }
    // A cycle handed to a closed link would only be refused; say so instead of waiting for it.
    if (!isConnected()) {
        showProbeTip(tr("Machine not connected!"));
        return false;
    }
    // The wizard is not yet marked as probing here, so a throwing send leaves nothing to undo.
    try {
        send(*probing);
    } catch (const std::exception &error) {
        qCWarning(lcPanelProbe) << "probe cycle not sent:" << error.what();
        showProbeTip(tr("3D Probe Detection Task Execution Failed!"));
        return false;
    }
    // Has to come before the emit: the dialog runs inside it, and a done signal or alarm arriving
    // meanwhile would be dropped if the mark were missing.
    m_probeWizard->setProbing(true);
    m_probeWizard->recordWorkOriginOffset(programRotary);
    emit sig3DProbeProgress();
    return true;
}

void ControlWidgetDisplayPanel::slt3DProbeRequested(int tabIndex, int modeId, double x, double y, double z, double d)
{
    // Capturing by reference works because sendProbeCycle calls the lambda before it returns and
    // does not keep it.
    sendProbeCycle([&](AdvancedProcessingManager &probing) { probing.start3DProbe(tabIndex, modeId, x, y, z, d); });
}

void ControlWidgetDisplayPanel::slt3DProbeXYZRequested(double height, double diameter, bool buffer)
{
    sendProbeCycle([&](AdvancedProcessingManager &probing) { probing.startXYZProbe(height, diameter, buffer); });
}

void ControlWidgetDisplayPanel::slt3DProbeProgress()
{
    // The dialog is built on first use and then reused, so its buttons are connected once and a
    // click is not handled several times in later cycles.
    if (!m_probeProgress) {
        m_probeProgress = new Probe3DProgressDlg(this, QString(), QString());
        connect(m_probeProgress, &Probe3DProgressDlg::sigConfirmClicked, m_probeProgress,
                [this] {
                    // Confirming also clears the mark, so a done signal that comes afterwards is
                    // ignored.
                    m_probeProgress->close();
                    m_probeWizard->setProbing(false);
                },
                Qt::DirectConnection);
        // Stop only passes the request on; the mark stays set until the cycle's end, an alarm or a
        // confirmation clears it.
        connect(m_probeProgress, &Probe3DProgressDlg::sigStopClicked, m_probeProgress,
                [this] { emit sigStopProcess(); }, Qt::DirectConnection);
    }
    if (isConnected()) {
        // Puts the reused dialog back from the complete or failed state of an earlier cycle.
        m_probeProgress->showInProgress();
        runDialog(*m_probeProgress);
        return;
    }
    showProbeTip(tr("Machine not connected!"));
    // Takes back the mark sendProbeCycle has just set, since the link was lost in between and no
    // dialog will follow the cycle.
    m_probeWizard->setProbing(false);
}

void ControlWidgetDisplayPanel::on3DProbeDone()
{
    // The controller's signal may belong to a cycle this wizard did not start or has already
    // closed; the page must not change then.
    if (!m_probeWizard->isProbing())
        return;
    // Usually runs while slt3DProbeProgress is still inside runDialog, so the open dialog itself
    // switches to its finished state.
    if (m_probeProgress)
        m_probeProgress->showComplete();
    enterTaskPage(1);
    m_probeWizard->setProbing(false);
    refreshControlStates();
}

// Tolerates a call before the probe page is built, and leaves alarms outside a probing cycle
// alone. Unlike a finished cycle, a failed one keeps the current page and only moves the wizard to
// another step.
void ControlWidgetDisplayPanel::handle3DProbeAlarm()
{
    if (!m_probeWizard || !m_probeWizard->isProbing())
        return;
    if (m_probeProgress)
        m_probeProgress->showFailed();
    m_probeWizard->setProbing(false);
    m_probeWizard->showStep(4);
}
