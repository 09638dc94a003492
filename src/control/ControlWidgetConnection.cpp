// The control page's link to a machine: connecting to a device, the states of the connection,
// the machine's initialisation after it and the page without a device.

#include "ControlWidget.h"
#include "internal/MachinePictures.h"

#include "internal/ControlTexts.h"
#include "internal/Log.h"

#include <logging/DisplayText.h>
#include <machine/CNCStateManager.h>
#include <machine/CNCStatus.h>
#include <machine/CommandDispatcher.h>
#include <machine/ConnectionManager.h>
#include <machine/session/MachineController.h>
#include <widgets/MyMessageBox.h>
#include <widgets/TooltipLabel.h>

#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <cmath>

using namespace ControlTexts;

namespace {

using MachinePictures::kNoDevicePicture;
using MachinePictures::modelPicture;

// Builds the style sheet for the link icon. The usb picture sits in the default branch, so a type
// that is neither Wi-Fi nor Bluetooth gets it too.
QString connectionIcon(ConnectionType type)
{
    switch (type) {
    case ConnectionType::Wifi:
        return QStringLiteral("image: url(:/images/ControlImage/wifi.svg)");
    case ConnectionType::Bluetooth:
        return QStringLiteral("image: url(:/images/ControlImage/BlueTooth.svg)");
    default:
        return QStringLiteral("image: url(:/images/ControlImage/usb.svg)");
    }
}

// Reads the model code from the shared machine status, so the answer is whatever that status holds
// at the moment of the call.
int currentMachineType()
{
    return CNCStateManager::instance().machineStatus().info.modelCode;
}

QString currentStateText()
{
    return QString::fromUtf8(CNCStateManager::instance().stateText());
}

} // namespace

// Puts the page back to its look without a machine and closes the link. The disconnect button, an
// initialisation that failed without a retry, a failed reconnection and a removed device end here.
// The manual flag is passed to the controller's close() and changes nothing else in this method.
void ControlWidget::resetToNoDevice(bool manual)
{
    closePrompt();
    m_bToolState = false;
    if (m_pMachineControl)
        m_pMachineControl->close(manual);
    m_strDeviceName.clear();
    m_pDeviceName->setTooltipText(tr(kNoDevice));
    m_pRename->hide();
    m_pDisconnect->hide();
    m_pConnectState->hide();
    m_pDevicePic->setStyleSheet(QString::fromLatin1(kNoDevicePicture));
    m_pConnTypeIcon->setStyleSheet(QStringLiteral("image: none;"));
    CNCStateManager::instance().resetStatus();
    // The state is given as a literal here instead of being read through currentStateText() as in
    // the other handlers.
    updateStateDependentControls(QStringLiteral("N/A"));
    m_pDeviceState->clear();
    m_pDeviceState->hide();
    m_bModelInfoReceived = false;
    m_pUpdateIcon->setStyleSheet(QString());
}

void ControlWidget::on_btnImgDisconnectDev_clicked()
{
    resetToNoDevice(true);
}

// Opens the link and, when that works, dresses the page for the machine. On failure it returns
// false before touching a label, so the page keeps its earlier look.
bool ControlWidget::sltConnectDev(const QString &strDevAddress, ConnectionType emConnType,
                                  const QString &strDeviceName)
{
    qCDebug(lcControl).noquote() << "sltConnectDev" << strDevAddress;
    if (!m_pMachineControl || !m_pMachineControl->open(emConnType, strDevAddress))
        return false;
    QString name = strDeviceName;
    // A name from the caller wins; the configured one replaces an empty name. onInitFinished()
    // looks the configured name up again once the machine is initialised.
    if (name.isEmpty())
        name = CNCStateManager::instance().configValue(QStringLiteral("wifi.machine_name"));
    // The name comes from the machine or the network: shown with its controls replaced.
    m_strDeviceName = DisplayText::safeName(name);
    m_pDeviceName->setTooltipText(m_strDeviceName);
    m_pDevicePic->setStyleSheet(modelPicture(currentMachineType()));
    m_pConnTypeIcon->setStyleSheet(connectionIcon(emConnType));
    m_pRename->show();
    m_pDisconnect->show();
    return true;
}

// Sets a common look first, link text visible and machine state hidden, and lets the cases correct
// it. A state without a case of its own keeps that look and the previous link text.
void ControlWidget::sltConnectionState(ConnectionState state)
{
    updateStateDependentControls(currentStateText());
    m_pConnectState->show();
    m_pDeviceState->hide();
    switch (state) {
    case ConnectionState::Connecting:
        m_pConnectState->setText(tr(kConnecting));
        break;
    case ConnectionState::Connected:
        m_pConnectState->hide();
        m_pDeviceState->show();
        // The link is back: what it said while it was gone is over.
        if (m_pNoticeKey == kLinkLostReconnecting)
            notice(nullptr);
        break;
    case ConnectionState::ConnectFailed:
        m_pConnectState->setText(tr(kConnectFailedShort));
        notice(kConnectFailedText);
        showWarning(kConnectionFailed, kConnectFailedText);
        break;
    case ConnectionState::Reconnecting:
        m_pConnectState->setText(tr(kReconnecting));
        notice(kLinkLostReconnecting);
        // A transfer caught by the lost link gets a limited time: the watchdog cancels it if the
        // link does not come back.
        if (m_pMachineControl->connectionManager()->isTransferring())
            armTransferWatchdog();
        break;
    case ConnectionState::ReconnectAttemptFailed:
        m_pConnectState->setText(tr(kReconnectFailedShort));
        break;
    case ConnectionState::ReconnectFailed:
        m_pConnectState->setText(tr(kReconnectFailedShort));
        notice(kReconnectFailedText);
        showWarning(kConnectionFailed, kReconnectFailedText);
        // The page is cleared three seconds later, so the failure text stays on it for a while.
        // The shot is bound to this widget and dies with it.
        QTimer::singleShot(3000, this, [this] { resetToNoDevice(false); });
        break;
    case ConnectionState::DeviceRemoved: {
        // The flag is copied and then cleared. Clearing it turns a pending watchdog shot into a
        // no-op, while the copy decides whether the disconnect notice and box appear.
        const bool armed = m_bTransferFailArmed;
        m_bTransferFailArmed = false;
        if (!armed) {
            notice(kDeviceDisconnectedText);
            // The zero delay lets this handler finish, resetToNoDevice() included, before the box
            // opens from the event loop.
            QTimer::singleShot(
                0, this, [this] { showWarning(kDeviceDisconnected, kDeviceDisconnectedText); });
        }
        resetToNoDevice(false);
        break;
    }
    default:
        break;
    }
}

// Starts one delayed check of a stalled transfer. The flag has two jobs: while set it prevents a
// second timer, and clearing it disarms the shot, which itself is not stopped.
void ControlWidget::armTransferWatchdog()
{
    if (m_bTransferFailArmed)
        return;
    m_bTransferFailArmed = true;
    QTimer::singleShot(m_nTransferWatchdogMs, this, [this] {
        // Disarmed in the meantime, by sltConnectMachine() or by the removal of the device, so
        // there is nothing to report.
        if (!m_bTransferFailArmed)
            return;
        m_bTransferFailArmed = false;
        if (m_pMachineControl && m_pMachineControl->connectionManager()->isTransferring())
            m_pMachineControl->connectionManager()->cancelTransfer();
        notice(kTransferFailedText);
        showWarning(kTransferFailed, kTransferFailedText);
    });
}

void ControlWidget::sltConnectMachine()
{
    m_bTransferFailArmed = false;
}

// Creates the dialog at the first report and reuses it for later ones, until onInitFinished()
// destroys it.
void ControlWidget::onInitProgress(const QString &msg, int percent)
{
    if (!m_pInitProgressDlg) {
        m_pInitProgressDlg =
            new QProgressDialog(this, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
        m_pInitProgressDlg->setObjectName(QStringLiteral("initProgress"));
        m_pInitProgressDlg->setWindowModality(Qt::WindowModal);
        m_pInitProgressDlg->setWindowTitle(tr(kConnectingTitle));
        m_pInitProgressDlg->setCancelButton(nullptr);
        m_pInitProgressDlg->setMinimumDuration(0);
        m_pInitProgressDlg->setRange(0, 100);
        // With the Qt defaults the dialog would reset and hide itself on reaching 100. Both are
        // off, so it stays until onInitFinished() closes it.
        m_pInitProgressDlg->setAutoClose(false);
        m_pInitProgressDlg->setAutoReset(false);
    }
    if (m_pInitProgressDlg->isHidden())
        m_pInitProgressDlg->show();
    m_pInitProgressDlg->setLabelText(msg);
    m_pInitProgressDlg->setValue(percent);
}

// Ends the initialisation in one of three ways: an alarm during it drops the link, another failure
// offers a retry, and success fills in the page.
void ControlWidget::onInitFinished(bool success, const QString &errorMsg)
{
    if (m_pInitProgressDlg) {
        m_pInitProgressDlg->close();
        m_pInitProgressDlg->deleteLater();
        // Cleared at once because deleteLater() acts later; a retry then builds a new dialog
        // instead of reusing the dying one.
        m_pInitProgressDlg = nullptr;
    }
    if (!success) {
        if (errorMsg == QLatin1String("RECV_MACHINE_Transferring")) {
            // Not connected, and said why: the machine's alarm stopped reading its settings.
            const QString alarm =
                m_pMachineControl ? m_pMachineControl->initAlarmText() : QString();
            // The alarm text was fetched above, before this call closes the controller, and the
            // lambda carries its own copy.
            resetToNoDevice(true);
            QTimer::singleShot(0, this, [this, alarm] { reportTransferAlarm(alarm, true); });
            return;
        }
        notice(kInitFailedText, DisplayText::safeName(errorMsg));
        // The box opens from the event loop, after this slot has returned. Retry keeps the link
        // and starts the initialisation again; another answer, or a controller that is gone, leads
        // to the page without a device.
        QTimer::singleShot(0, this, [this, errorMsg] {
            const int answer = MyMessageBox::critical(this, tr(kInitFailedTitle),
                                                      tr(kInitFailedText).arg(errorMsg),
                                                      QMessageBox::Retry | QMessageBox::Cancel);
            if (answer == QMessageBox::Retry && m_pMachineControl)
                m_pMachineControl->retryInitialization();
            else
                resetToNoDevice(true);
        });
        return;
    }
    m_pDeviceState->show();
    qCDebug(lcControl).noquote() << "## onInitFinished : m_strGCodePath = " + m_strGCodePath;
    const QString name =
        CNCStateManager::instance().configValue(QStringLiteral("wifi.machine_name"));
    // An empty configured name leaves the one stored by sltConnectDev() in place.
    if (!name.isEmpty())
        m_strDeviceName = DisplayText::safeName(name);
    m_pDeviceName->setTooltipText(m_strDeviceName);
    m_pDevicePic->setStyleSheet(modelPicture(currentMachineType()));
    CNCStateManager::instance().setJobFilePath(QByteArray());
    // A program path kept from before the connection is loaded once. Clearing it stops the next
    // initialisation from loading the same file again.
    if (!m_strGCodePath.isEmpty()) {
        loadProgram(m_strGCodePath);
        m_strGCodePath.clear();
    }
    notice(nullptr);
    {
        const QString state = currentStateText();
        applyStateStyle(state);
        updateStateDependentControls(state);
    }
    // A machine met in the middle of a job is asked which file it runs.
    const CNCState state = CNCStateManager::instance().machineStatus().state;
    if (state == CNCState::Run || state == CNCState::Pause) {
        // The controller and its dispatcher are checked when the shot fires, not now, since the
        // link may have been closed during the delay.
        QTimer::singleShot(kRunningFileQueryDelayMs, this, [this] {
            if (m_pMachineControl && m_pMachineControl->commandDispatcher())
                m_pMachineControl->commandDispatcher()->sendPacket(kRunningFileQuery, QByteArray());
        });
    }
}
