// The watch of a machine's over-the-air upgrade after a firmware upload.
#include "ControlWidget.h"
#include "internal/ControlTexts.h"
#include "internal/Log.h"

#include <machine/CNCStateManager.h>
#include <machine/CNCStatus.h>
#include <machine/FileSystemNetworkManager.h>
#include <machine/session/MachineController.h>

#include <QElapsedTimer>
#include <QProgressDialog>
#include <QTimer>

using namespace ControlTexts;

namespace {

// The values match the numbers in the machine's status. OtaNone means that no upgrade state is
// known, and the watch then relies on replies to the model command.
enum OtaStatus : qint8 {
    OtaNone = -1,
    OtaIdle = 0,
    OtaMainBoard = 1,
    OtaMotionBoard = 2,
    OtaFailed = 3,
    OtaSucceeded = 4,
};

// Milliseconds since the first call, which starts the timer and returns about 0. Differences
// between two calls are what counts, and changes to the wall clock do not disturb them where Qt
// has a monotonic clock.
qint64 steadyMs()
{
    static QElapsedTimer timer;
    if (!timer.isValid())
        timer.start();
    return timer.elapsed();
}

} // namespace

// Restarts the machine after the upload, shows the progress dialog and begins the watch. A machine
// that reports an upgrade state, or is of the Q5 family, is watched at once; others get a start
// delay first.
void ControlWidget::sltResetFirmware()
{
    if (!m_pMachineControl) {
        qCWarning(lcControl) << "AAAA_MachineController is NULL!";
        return;
    }
    if (FileSystemNetworkManager *files = m_pMachineControl->fileSystemManager())
        files->resetMachine();
    delete m_pOtaProgressDlg;
    m_pOtaProgressDlg = new QProgressDialog(this);
    m_pOtaProgressDlg->setObjectName(QStringLiteral("otaProgress"));
    m_pOtaProgressDlg->setLabelText(tr(kOtaUpgrading));
    m_pOtaProgressDlg->setCancelButton(nullptr);
    // An empty range makes a busy bar without a percentage. The motion board stage later sets a
    // maximum of 100.
    m_pOtaProgressDlg->setRange(0, 0);
    m_pOtaProgressDlg->setWindowModality(Qt::WindowModal);
    m_pOtaProgressDlg->setMinimumDuration(0);
    m_pOtaProgressDlg->setWindowTitle(tr(kOtaTitle));
    m_pOtaProgressDlg->setWindowFlag(Qt::WindowCloseButtonHint, false);
    m_pOtaProgressDlg->setMinimumWidth(320);
    m_pOtaProgressDlg->setAutoClose(false);
    m_pOtaProgressDlg->setAutoReset(false);
    m_pOtaProgressDlg->show();

    const CNCStatus status = CNCStateManager::instance().machineStatus();
    // Decided once for the whole watch: the ticks follow this flag even if the reported status
    // changes later.
    m_bHasOta = status.otaStatus != OtaNone;
    const qint32 model = status.info.modelCode;
    const bool q5Family =
        model == qint32(MachineModel::Q5) || model == qint32(MachineModel::Q5Option8);
    if (!m_bHasOta && !q5Family) {
        qCDebug(lcControl) << "No OTA and non-Sorvika machine, waiting 60 seconds before starting timer";
        QTimer::singleShot(kOtaStartDelayMs, this, [this] {
            // Replies received during the delay do not count; the watch needs one that comes after
            // it.
            m_bModelInfoReceived = false;
            startOtaTimer();
        });
        return;
    }
    qCDebug(lcControl) << "Has OTA or Sorvika machine, starting timer immediately";
    startOtaTimer();
}

// Replaces an earlier timer, so that two watches do not tick side by side.
void ControlWidget::startOtaTimer()
{
    delete m_pOtaTimer;
    m_pOtaTimer = new QTimer(this);
    connect(m_pOtaTimer, &QTimer::timeout, this, &ControlWidget::sltResetFirmwareLoop);
    m_pOtaTimer->start(m_nOtaTickMs);
}

// One tick of the watch. It asks for the model while connected, then judges either the reply or
// the upgrade status, and ends the watch on success, failure or timeout.
void ControlWidget::sltResetFirmwareLoop()
{
    // A result box runs its own event loop inside a tick; the ticks under it wait.
    if (m_bOtaBoxOpen || !m_pOtaTimer)
        return;
    if (!m_pMachineControl) {
        qCWarning(lcControl) << "m_pMachineControl is null, stopping timer";
        finishOtaWatch();
        return;
    }
    // A clock set in m_otaClock takes the place of the steady one, so the timeout can be driven
    // without real waiting.
    const qint64 now = m_otaClock ? m_otaClock() : steadyMs();
    // A negative start means that no time has been taken yet; the first tick sets it, so a delay
    // before the timer is not counted.
    if (m_nOtaStartedMs < 0)
        m_nOtaStartedMs = now;
    // The limit applies only to machines without an upgrade status; the others are watched until
    // their status settles.
    if (!m_bHasOta && now - m_nOtaStartedMs > kOtaModelTimeoutMs) {
        qCWarning(lcControl) << "Model command timeout, stopping timer after 1 minute";
        m_nOtaStartedMs = -1;
        finishOtaWatch();
        return;
    }
    if (m_pMachineControl->isConnected()) {
        qCDebug(lcControl) << "send command model!";
        m_pMachineControl->sendCommand(QStringLiteral("model"), true);
    }
    if (!m_bHasOta) {
        // No reply yet: the next tick asks again.
        if (!m_bModelInfoReceived)
            return;
        qCDebug(lcControl) << "get right model !";
        completeOtaWatch(false);
        return;
    }
    const CNCStatus status = CNCStateManager::instance().machineStatus();
    const qint8 ota = status.otaStatus;
    switch (ota) {
    case OtaIdle:
        // Idle has two meanings, told apart by the previous status. 2 followed by 0 means the
        // upgrade ran and is over; 0 followed by 0 means it has not started.
        if (m_nLastOtaStatus == OtaMainBoard || m_nLastOtaStatus == OtaMotionBoard
            || m_nLastOtaStatus == OtaSucceeded) {
            qCDebug(lcControl).noquote()
                << QStringLiteral("OTA status changed from %1 to 0, firmware upgrade considered successful")
                       .arg(m_nLastOtaStatus);
            completeOtaWatch(true);
            return;
        }
        qCDebug(lcControl) << "OTA status: 0 (idle), waiting for upgrade process to start...";
        m_nLastOtaStatus = OtaIdle;
        return;
    case OtaMainBoard:
        qCDebug(lcControl).noquote() << QStringLiteral("OTA status: 1 (upgrading main board), progress: %1%")
                                            .arg(status.otaProgress);
        if (m_pOtaProgressDlg)
            m_pOtaProgressDlg->setLabelText(tr(kOtaMainBoard));
        m_nLastOtaStatus = OtaMainBoard;
        return;
    case OtaMotionBoard:
        qCDebug(lcControl).noquote()
            << QStringLiteral("OTA status: 2 (upgrading motion control board), progress: %1%")
                   .arg(status.otaProgress);
        if (m_pOtaProgressDlg) {
            m_pOtaProgressDlg->setLabelText(tr(kOtaMotionBoard));
            m_pOtaProgressDlg->setMaximum(100);
            // The reported progress is kept within the bar: 130 becomes 100 and -5 becomes 0.
            m_pOtaProgressDlg->setValue(qBound<int>(0, status.otaProgress, 100));
        }
        m_nLastOtaStatus = OtaMotionBoard;
        return;
    case OtaFailed:
        qCDebug(lcControl) << "OTA status: 3 (upgrade failed)";
        // Set around the box because the timer keeps firing under it; without the flag the next
        // tick would open a second box.
        m_bOtaBoxOpen = true;
        showWarning(kOtaFailedTitle, kOtaFailedText);
        m_bOtaBoxOpen = false;
        m_nOtaStartedMs = -1;
        m_nLastOtaStatus = OtaIdle;
        finishOtaWatch();
        return;
    case OtaSucceeded:
        qCDebug(lcControl) << "OTA status: 4 (upgrade successful)";
        m_nLastOtaStatus = OtaSucceeded;
        m_bOtaBoxOpen = true;
        showWarning(kOtaSuccessTitle, kOtaSuccessText);
        m_bOtaBoxOpen = false;
        completeOtaWatch(true);
        return;
    // An unknown status is remembered and the watch goes on. A following 0 then counts as idle,
    // not as success.
    default:
        qCDebug(lcControl).noquote() << QStringLiteral("OTA status: unknown (%1)").arg(ota);
        m_nLastOtaStatus = ota;
        return;
    }
}

// Ends a successful watch. Start time and last status go back to their resting values, so the next
// upgrade is not judged by this one, and the version is asked for anew. The viaOta flag affects
// only the log.
void ControlWidget::completeOtaWatch(bool viaOta)
{
    if (viaOta)
        qCDebug(lcControl) << "OTA firmware upgrade completed!";
    qCDebug(lcControl).noquote()
        << "# new Version : "
        << QString::fromUtf8(CNCStateManager::instance().machineStatus().info.modelName);
    m_nOtaStartedMs = -1;
    m_nLastOtaStatus = OtaIdle;
    if (m_pMachineControl)
        m_pMachineControl->sendCommand(QStringLiteral("version"), false);
    finishOtaWatch();
}

void ControlWidget::finishOtaWatch()
{
    if (m_pOtaTimer) {
        m_pOtaTimer->stop();
        // deleteLater() is needed because this runs inside the timer's own timeout slot; deleting
        // it directly would destroy the sender during its signal.
        m_pOtaTimer->deleteLater();
        m_pOtaTimer = nullptr;
    }
    if (m_pOtaProgressDlg) {
        m_pOtaProgressDlg->close();
        m_pOtaProgressDlg->deleteLater();
        m_pOtaProgressDlg = nullptr;
    }
}

// Looks only at the first entry, and an empty list is ignored. The flag it sets is picked up by
// the next tick of the watch.
void ControlWidget::sltModelInfo(const QStringList &modelList)
{
    if (!modelList.isEmpty() && modelList.first().contains(QLatin1String("model")))
        m_bModelInfoReceived = true;
}

// Null once finishOtaWatch() has run, so callers must check the result.
QProgressDialog *ControlWidget::otaProgressDialog() const
{
    return m_pOtaProgressDlg;
}
