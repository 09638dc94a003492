// Maintenance reminder after 50 running hours and the spindle overheating
// warning.
#include "MachineController.h"

#include "../LinkClock.h"
#include "../internal/StateMachineManager.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <chrono>

namespace {

constexpr char kSchemaKey[] = "maintenance/schema_version";

// Steady time does not jump when the wall clock is set. onSpindleOverheated() compares heartbeat
// times with a deadline made from this value, so both must come from the same clock.
qint64 steadyNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

// Empty when the platform names no data folder; callers treat that as a failure.
QString MachineController::maintenanceSettingsPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return folder.isEmpty() ? QString() : folder + QStringLiteral("/maintenance.ini");
}

// Hex keeps characters with a meaning in settings keys out of the serial part: "A/1" becomes
// 412f31 instead of opening another group.
QString MachineController::maintenanceKey(const QString &serial)
{
    return QStringLiteral("maintenance/%1/last_completed_running_seconds")
        .arg(QString::fromLatin1(serial.toUtf8().toHex()));
}

// Starts the check for a new session. State 0 waits for the first status, 1 means the machine was
// idle, and 2 means the check is over. Old connections are cut first so packets are not handled
// twice, and the captured session number rejects queued packets of an earlier session.
void MachineController::startMaintenanceWatch()
{
    m_maintenance.state = 0;
    const quint64 session = m_sessionId;
    disconnect(m_statusConnection);
    disconnect(m_infoConnection);
    m_statusConnection = connect(
        m_stateMachine.get(), &StateMachineManager::statusPacketReceived, this,
        [this, session](const QByteArray &data) { onInitialStatusPacket(session, data); },
        Qt::QueuedConnection);
    m_infoConnection = connect(
        m_stateMachine.get(), &StateMachineManager::normalInfoReceived, this,
        [this, session](const QByteArray &data) { onMaintenanceInfo(session, data); },
        Qt::QueuedConnection);
}

void MachineController::dropMaintenanceInfo()
{
    // Set as well as disconnecting, because packets already queued may still arrive and are turned
    // away by the state.
    m_maintenance.state = 2;
    disconnect(m_infoConnection);
}

// The first readable status decides for the whole session: Idle lets the check go on, any other
// word ends it.
void MachineController::onInitialStatusPacket(quint64 session, const QByteArray &data)
{
    if (session != m_sessionId || m_maintenance.state != 0 || !isConnected())
        return;
    const int close = data.indexOf('>');
    // Also covers a missing '>' (-1) and an empty "<>" (1).
    if (!data.startsWith('<') || close <= 1)
        return;
    const int bar = data.indexOf('|');
    // The word ends at the first bar or, without one, at the bracket: "<Idle|...>" and "<Idle>"
    // both have end 5 and give "Idle".
    const int end = bar >= 0 && bar < close ? bar : close;
    const QByteArray word = data.mid(1, end - 1).trimmed();
    if (word.isEmpty())
        return;
    disconnect(m_statusConnection);
    if (word == "Idle") {
        m_maintenance.state = 1;
        checkMaintenanceDue();
    } else {
        dropMaintenanceInfo();
    }
}

// Serial and running time come in separate packets and are kept even before the idle status is
// known. Each one triggers the check, so their order does not matter.
void MachineController::onMaintenanceInfo(quint64 session, const QByteArray &data)
{
    if (session != m_sessionId || m_maintenance.state == 2 || !isConnected())
        return;
    const QByteArray serialTag = "sn = ";
    const QByteArray timeTag = "sys-time-data = ";
    int at = data.indexOf(serialTag);
    if (at >= 0) {
        const QString serial = QString::fromUtf8(data.mid(at + serialTag.size())).trimmed();
        if (!serial.isEmpty())
            m_maintenance.serial = serial;
        checkMaintenanceDue();
        return;
    }
    at = data.indexOf(timeTag);
    if (at < 0)
        return;
    const QList<QByteArray> fields = data.mid(at + timeTag.size()).split(',');
    if (fields.size() < 3)
        return;
    bool ok = false;
    // The running time is the third comma-separated field: "10,20,3600" gives 3600 seconds.
    const qint64 seconds = fields.at(2).trimmed().toLongLong(&ok, 10);
    if (!ok || seconds < 0)
        return;
    m_maintenance.runningSeconds = seconds;
    checkMaintenanceDue();
}

void MachineController::onInitSequenceFinishedForMaintenance(bool success)
{
    if (m_maintenance.state == 2)
        return;
    m_maintenance.initSucceeded = false;
    if (!success)
        return;
    const quint64 session = m_sessionId;
    // Success counts only once control is back in the event loop, and only if the session is still
    // the same by then.
    m_clock->singleShot(0, this, [this, session] {
        if (session != m_sessionId)
            return;
        m_maintenance.initSucceeded = true;
        checkMaintenanceDue();
    });
}

// Called whenever one of its conditions may have been met; the last one to arrive gets through.
// Until then it returns without side effects.
void MachineController::checkMaintenanceDue()
{
    if (m_maintenance.state != 1 || !m_maintenance.initSucceeded || !isConnected())
        return;
    if (!m_maintenance.modelTracksRunTime) {
        dropMaintenanceInfo();
        return;
    }
    if (m_maintenance.serial.isEmpty() || m_maintenance.runningSeconds < 0)
        return;
    // Ends the watch before anything can fail, so the settings are evaluated and an error is
    // logged at most once per session.
    dropMaintenanceInfo();
    const QString path = maintenanceSettingsPath();
    const QString unreadable = tr("Could not read or initialize the maintenance settings file.");
    if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath())) {
        emit sigAppendMdiLog(unreadable, MdiLogType::Error);
        return;
    }
    QSettings settings(path, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError) {
        emit sigAppendMdiLog(unreadable, MdiLogType::Error);
        return;
    }
    if (!settings.contains(QLatin1String(kSchemaKey)))
        settings.setValue(QLatin1String(kSchemaKey), 1);
    bool ok = false;
    // A machine without an entry counts as last maintained at 0 seconds.
    const qint64 stored = settings.value(maintenanceKey(m_maintenance.serial), 0).toLongLong(&ok);
    // Forces the write now, so that a file that cannot be written shows up in status().
    settings.sync();
    if (settings.status() != QSettings::NoError || !ok || stored < 0) {
        emit sigAppendMdiLog(unreadable, MdiLogType::Error);
        return;
    }
    // The difference must exceed the interval; being equal is not enough. A counter below the
    // stored value gives no reminder.
    if (m_maintenance.runningSeconds >= stored
        && m_maintenance.runningSeconds - stored > MAINTENANCE_INTERVAL_S) {
        m_maintenance.reminderActive = true;
        emit sigMaintenanceReminder(m_sessionId);
    }
}

// False means the maintenance could not be recorded. An outdated session, a declined reminder or a
// lost connection returns true, as there is nothing to record.
bool MachineController::completeMaintenance(qulonglong sessionId, bool confirmed)
{
    if (sessionId != m_sessionId || !m_maintenance.reminderActive)
        return true;
    m_maintenance.reminderActive = false;
    if (!confirmed || !isConnected())
        return true;
    const QString path = maintenanceSettingsPath();
    if (path.isEmpty())
        return false;
    QSettings settings(path, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return false;
    const QString key = maintenanceKey(m_maintenance.serial);
    // Invalid when there was no entry, which tells the rollback below whether to restore a value
    // or remove the key.
    const QVariant previous = settings.value(key);
    // Records the running time seen when the check ran, since later packets are no longer taken
    // in.
    settings.setValue(key, m_maintenance.runningSeconds);
    settings.sync();
    if (settings.status() == QSettings::NoError)
        return true;
    if (previous.isValid())
        settings.setValue(key, previous);
    else
        settings.remove(key);
    settings.sync();
    return false;
}

void MachineController::onSpindleOverheated(qlonglong heartbeatTimeUs)
{
    // Microseconds are scaled to nanoseconds to match the deadline. One warning stays open until
    // it is acknowledged, however many heartbeats report the heat.
    if (!isConnected() || m_spindleWarningShown || heartbeatTimeUs * 1000 < m_spindleSnoozeUntilNs)
        return;
    m_spindleWarningShown = true;
    emit sigSpindleWarning();
}

void MachineController::acknowledgeSpindleWarning()
{
    if (!m_spindleWarningShown)
        return;
    m_spindleWarningShown = false;
    // The quiet period runs from the acknowledgement, not from the warning.
    m_spindleSnoozeUntilNs = steadyNowNs() + SPINDLE_SNOOZE_S * 1000000000LL;
}
