// The camera calibration page of the monitor panel.

#include "ControlWidgetDisplayPanel.h"

#include "MonitorCommands.h"

#include <machine/CNCStateManager.h>
#include <machine/session/MachineController.h>
#include <widgets/MyMessageBox.h>
#include <widgets/UnclosableProgressDialog.h>

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr int kVisionCalDialogWidth = 420;
// Only these models carry the camera the calibration is for.
bool hasCamera(qint32 modelCode)
{
    // The model code arrives as a plain integer, so the enum values are cast to match it. Any
    // other code gives false, which keeps the calibration button hidden.
    return modelCode == qint32(MachineModel::V3KATC) || modelCode == qint32(MachineModel::V3K);
}

} // namespace

// Puts the given controls page and a new calibration page into one stack and returns the stack for
// the caller to place. The controls page must already have a layout, and widgetBtnGroup must exist
// with its own, because both are used without a check.
QWidget *ControlWidgetDisplayPanel::buildVisionCalibration(QWidget *controlsPage)
{
    pageMdi = controlsPage;
    pageMdi->setObjectName(QStringLiteral("page_MDI"));
    pageMdi->layout()->setContentsMargins(0, 0, 0, 0);
    btnVisionCal = new QPushButton(pageMdi);
    btnVisionCal->setObjectName(QStringLiteral("btnTxt_VisionCal"));
    // Stays hidden and disabled until updateVisionCalibrationUi finds a connected machine of a
    // fitting model.
    btnVisionCal->hide();
    btnVisionCal->setEnabled(false);
    // Below the quick moves, among the machine commands.
    widgetBtnGroup->layout()->addWidget(btnVisionCal);
    connect(btnVisionCal, &QPushButton::clicked, this,
            &ControlWidgetDisplayPanel::on_btnTxt_VisionCal_clicked);

    pageVisionCal = new QWidget(this);
    pageVisionCal->setObjectName(QStringLiteral("page_visionCal"));
    labelVisionCalTitle = new QLabel(pageVisionCal);
    labelVisionCalTitle->setObjectName(QStringLiteral("label_visionCal_title"));
    btnCancelVCal = new QPushButton(pageVisionCal);
    btnCancelVCal->setObjectName(QStringLiteral("btnCancelVCal"));
    auto *diagramLabel = new QLabel(pageVisionCal);
    diagramLabel->setObjectName(QStringLiteral("label_visionCal_diagram"));
    labelVisionCalDesc = new QLabel(pageVisionCal);
    labelVisionCalDesc->setObjectName(QStringLiteral("label_visionCal_desc"));
    labelVisionCalDesc->setWordWrap(true);
    btnStartVCal = new QPushButton(pageVisionCal);
    btnStartVCal->setObjectName(QStringLiteral("btnStartVCal"));
    connect(btnCancelVCal, &QPushButton::clicked, this,
            &ControlWidgetDisplayPanel::on_btnCancelVCal_clicked);
    connect(btnStartVCal, &QPushButton::clicked, this,
            &ControlWidgetDisplayPanel::on_btnStartVCal_clicked);
    auto *titleRow = new QHBoxLayout;
    titleRow->addWidget(labelVisionCalTitle, 1);
    titleRow->addWidget(btnCancelVCal);
    auto *column = new QVBoxLayout(pageVisionCal);
    column->setContentsMargins(0, 0, 0, 0);
    column->addLayout(titleRow);
    column->addWidget(diagramLabel, 1);
    column->addWidget(labelVisionCalDesc);
    column->addWidget(btnStartVCal);
    column->addStretch(1);

    // Created after all the other widgets on purpose: retranslateVisionCalibration and
    // updateVisionCalibrationUi take a non-null stack as the sign that the labels and buttons
    // exist. Created earlier, it would let a refresh during the build reach null pointers.
    stackedControl = new QStackedWidget(this);
    stackedControl->setObjectName(QStringLiteral("stackedWidget_control"));
    stackedControl->addWidget(pageMdi);
    stackedControl->addWidget(pageVisionCal);
    stackedControl->setCurrentWidget(pageMdi);
    connect(&CNCStateManager::instance(), &CNCStateManager::sigVisionCalibrationFinished, this,
            &ControlWidgetDisplayPanel::onVisionCalibrationFinished);
    retranslateVisionCalibration();
    return stackedControl;
}

void ControlWidgetDisplayPanel::retranslateVisionCalibration()
{
    // The form may refresh itself while it is still being built.
    if (!stackedControl)
        return;
    btnVisionCal->setText(tr("Vision Calibration"));
    labelVisionCalTitle->setText(tr("Vision Calibration"));
    btnCancelVCal->setText(tr("Cancel"));
    labelVisionCalDesc->setText(
        tr("Place the vision calibration board as shown, then insert the locating pins."));
    btnStartVCal->setText(tr("Start Calibration"));
    // The dialog is made at the first start, so until then it has no texts to refresh.
    if (visionCalDialog) {
        visionCalDialog->setWindowTitle(tr("Vision Calibration"));
        visionCalDialog->setLabelText(tr("Calibrating vision. Please wait for the machine to finish..."));
        // Through the dialog, which otherwise puts its own "Cancel" back on a language change.
        visionCalDialog->setCancelButtonText(tr("Stop"));
    }
}

bool ControlWidgetDisplayPanel::visionCalSupported() const
{
    // The connection is tested first, so a model code held in the shared status counts for nothing
    // without a link.
    return machineController && machineController->isConnected()
           && hasCamera(CNCStateManager::instance().machineStatus().info.modelCode);
}

bool ControlWidgetDisplayPanel::visionCalReady() const
{
    // The running flag is needed beside the state: right after the start command machineState can
    // still read Idle, and a second start would otherwise pass.
    return visionCalSupported() && machineState == int(CNCState::Idle) && !visionCalRunning;
}

void ControlWidgetDisplayPanel::on_btnTxt_VisionCal_clicked()
{
    if (visionCalReady())
        stackedControl->setCurrentWidget(pageVisionCal);
}

void ControlWidgetDisplayPanel::on_btnStartVCal_clicked()
{
    // Asked again at the click, since the machine may have left Idle or the page may have changed
    // after the button was last enabled.
    if (!visionCalReady() || stackedControl->currentWidget() != pageVisionCal)
        return;
    // Built once and reused for later runs, so the stop handler is connected a single time.
    // Connecting it again at each start would run it several times for one click.
    if (!visionCalDialog) {
        visionCalDialog = new UnclosableProgressDialog(this);
        visionCalDialog->setObjectName(QStringLiteral("visionCalDialog"));
        // An empty range shows a busy bar, as no progress figure is kept during the run.
        visionCalDialog->setRange(0, 0);
        visionCalDialog->setMinimumWidth(kVisionCalDialogWidth);
        visionCalDialog->setMinimumDuration(0);
        // With closing and resetting off, the dialog does not end itself;
        // onVisionCalibrationFinished hides it.
        visionCalDialog->setAutoClose(false);
        visionCalDialog->setAutoReset(false);
        // The machine moves on its own while it calibrates: the dialog keeps the stop in reach.
        auto *stop = new QPushButton(visionCalDialog);
        stop->setObjectName(QStringLiteral("btnStopVCal"));
        visionCalDialog->setCancelButton(stop);
        // The stop goes out first, then the run ends through the same method as a reported result.
        // A result that comes in afterwards finds visionCalRunning false and is dropped.
        connect(visionCalDialog, &QProgressDialog::canceled, this, [this] {
            if (!visionCalRunning)
                return;
            if (isConnected())
                emit sigStopProcess();
            onVisionCalibrationFinished(false, tr("The vision calibration was stopped."));
        });
        retranslateVisionCalibration();
    }
    // Flag and start time are set before anything else runs. The UI update below measures the
    // timeout from this time, so an old value could end the new run at once, and a result arriving
    // during the emit would be dropped without the flag.
    visionCalRunning = true;
    visionCalStartedMs = clock();
    updateVisionCalibrationUi();
    visionCalDialog->show();
    emit sigExecCommand(QString::fromLatin1(monitor::kVisionCalStartCommand));
}

void ControlWidgetDisplayPanel::on_btnCancelVCal_clicked()
{
    if (!visionCalRunning)
        stackedControl->setCurrentWidget(pageMdi);
}

// Brings the buttons into line with the machine and also ends a run that timed out or lost its
// machine. The timeout is looked at when this method runs, so it has to be called again and again
// during a run.
void ControlWidgetDisplayPanel::updateVisionCalibrationUi()
{
    if (!stackedControl)
        return;
    const bool supported = visionCalSupported();
    const bool ready = visionCalReady();
    btnVisionCal->setVisible(supported);
    btnVisionCal->setEnabled(ready);
    btnStartVCal->setEnabled(ready);
    btnCancelVCal->setEnabled(!visionCalRunning);
    // A run started at 5000 ms ends at the first call where clock() reads 5000 +
    // kVisionCalTimeoutMs or more.
    if (supported && visionCalRunning && clock() - visionCalStartedMs >= kVisionCalTimeoutMs) {
        emit sigStopProcess();
        onVisionCalibrationFinished(false, tr("The machine did not report a vision calibration result in time."));
        return;
    }
    if (supported)
        return;
    // The machine is gone or has no camera: the calibration page is left first, then a run still
    // open is closed as failed.
    if (stackedControl->currentWidget() == pageVisionCal)
        stackedControl->setCurrentWidget(pageMdi);
    if (visionCalRunning)
        onVisionCalibrationFinished(
            false, tr("The device was disconnected. The vision calibration result is unavailable."));
}

// The one end of a run, reached from the machine's result, the Stop button, the timeout and the
// loss of the machine. Whichever comes first wins.
void ControlWidgetDisplayPanel::onVisionCalibrationFinished(bool succeeded, QString resultText)
{
    // A result this panel did not ask for, or a second line about the same run.
    if (!visionCalRunning)
        return;
    // Cleared before updateVisionCalibrationUi is called below: that method calls back here on a
    // timeout or a lost machine, and with the flag still set the two would call each other without
    // end.
    visionCalRunning = false;
    if (visionCalDialog)
        visionCalDialog->hide();
    updateVisionCalibrationUi();
    auto *box = new MyMessageBox(this);
    box->setObjectName(QStringLiteral("visionCalResult"));
    box->setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    box->setStandardButtons(QMessageBox::Ok);
    if (succeeded) {
        box->setIcon(MyMessageBox::Success);
        box->setWindowTitle(tr("Vision Calibration Complete"));
        box->setText(tr("The camera has been calibrated. Remove the vision calibration board, then "
                        "continue."));
    } else {
        box->setIcon(MyMessageBox::Warning);
        box->setWindowTitle(tr("Vision Calibration Failed"));
        box->setText(resultText);
    }
    // The result text may hold characters that look like markup; as plain text they are shown as
    // they are.
    box->setTextFormat(Qt::PlainText);
    // The box is shown without waiting for an answer, so it has to delete itself once closed.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    // After a success the controls come back when the message is closed. After a failure the page
    // is left as it is, so on a machine still connected the user can try again.
    if (succeeded)
        connect(box, &QDialog::finished, this, [this] { stackedControl->setCurrentWidget(pageMdi); });
    box->show();
}
