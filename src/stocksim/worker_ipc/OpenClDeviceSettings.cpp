/*
 * Keeps the chosen OpenCL device and the state of the current renderer attempt in one INI file. An
 * attempt starts with beginOpenClRuntimeAttempt, passes through stage marks, and ends as success,
 * failure or cancelled. Each function builds its own QSettings on the path from
 * openClDeviceIniPath, so the file is the only state they share. The writers finish through
 * syncOwnerOnly, which flushes the values and then narrows the permissions.
 */
#include "OpenClDeviceSettings.h"

#include <gpucheck/OpenClDeviceIni.h>
#include <gpucheck/ProbeResult.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

#include <array>
#include <utility>

namespace stocksim::worker_ipc {

namespace Ini = OpenClDeviceIni;

namespace {

// QSettings takes the part before the slash as the group.
QString selected(QLatin1String key)
{
    return QString(Ini::kSelectedDeviceGroup) + QLatin1Char('/') + key;
}

// Reading and writing both walk this one table, so a field added here is stored and loaded alike.
// The fingerprint has a list of its own.
std::array<std::pair<QLatin1String, QString OpenClDeviceIdentity::*>, 6> identityKeys()
{
    namespace Keys = ProbeResultKeys;
    return {{{Keys::kPlatformName, &OpenClDeviceIdentity::platform_name},
             {Keys::kPlatformVendor, &OpenClDeviceIdentity::platform_vendor},
             {Keys::kDeviceName, &OpenClDeviceIdentity::device_name},
             {Keys::kDeviceVendor, &OpenClDeviceIdentity::device_vendor},
             {Keys::kDriverVersion, &OpenClDeviceIdentity::driver_version},
             {Keys::kDeviceType, &OpenClDeviceIdentity::device_type}}};
}

// The file is the user's alone, whoever made it first.
void syncOwnerOnly(QSettings &settings)
{
    // Syncing comes first because it creates a missing file, and permissions can be set only on a
    // file that exists.
    settings.sync();
    QFile::setPermissions(settings.fileName(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

QString openClDeviceIniPath()
{
    const QString configured = qEnvironmentVariable(Ini::kConfigPathVariable);
    if (!configured.isEmpty())
        return configured;
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Makes missing parent folders too. A configured path returns above without this, so its
    // folder must already exist.
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + Ini::kFileName;
}

OpenClDeviceIdentity readOpenClDeviceIni()
{
    const QSettings settings(openClDeviceIniPath(), QSettings::IniFormat);
    OpenClDeviceIdentity identity;
    for (const auto &[key, member] : identityKeys())
        identity.*member = settings.value(selected(key)).toString();
    return identity;
}

void writeSelectedOpenClDevice(const OpenClDeviceIdentity &identity)
{
    QSettings settings(openClDeviceIniPath(), QSettings::IniFormat);
    for (const auto &[key, member] : identityKeys())
        settings.setValue(selected(key), identity.*member);
    // The order is part of the fingerprint: changing it, or the separator, makes the same device
    // differ from a fingerprint stored earlier. It puts vendor before name, unlike identityKeys,
    // and leaves out the device type.
    const QStringList parts{identity.platform_vendor, identity.platform_name,
                            identity.device_vendor, identity.device_name, identity.driver_version};
    settings.setValue(selected(Ini::kFingerprint), parts.join(QLatin1Char('|')));
    syncOwnerOnly(settings);
}

void beginOpenClRuntimeAttempt()
{
    QSettings settings(openClDeviceIniPath(), QSettings::IniFormat);
    // Removing a group's name removes all keys under it. The selected device is not touched, so
    // the choice outlives the attempt.
    settings.remove(Ini::kDiagnosticsGroup);
    settings.remove(Ini::kCacheGroup);
    // General/probe_status stays: gpucheck finds an attempt that never ended by "success"
    // there beside "initializing" here, and would never see one if the attempt removed it.
    for (QLatin1String key :
         {Ini::kRuntimeFailureStage, Ini::kRuntimeErrorMessage, Ini::kRuntimeStartTime,
          Ini::kRuntimeFinishTime, Ini::kRuntimeStageTime, Ini::kProbeVersion, Ini::kForceReprobe,
          Ini::kRuntimeBlockedFingerprint})
        settings.remove(key);
    settings.setValue(Ini::kSelectedBackend, QString(Ini::kBackendPending));
    // Emptied here because markOpenClRuntimeSuccess does not write it; a reason from an earlier
    // failure would otherwise stand beside a success.
    settings.setValue(Ini::kFallbackReason, QString());
    settings.setValue(Ini::kRuntimeStatus, QString(Ini::kRuntimeInitializing));
    settings.setValue(Ini::kRuntimeStage, QString(Ini::kStageStarting));
    syncOwnerOnly(settings);
}

// Sets the status back to initializing each time, so call it only while the attempt runs: a mark
// after success, failure or cancellation would reopen a finished attempt.
void markOpenClRuntimeStage(const QString &stage)
{
    QSettings settings(openClDeviceIniPath(), QSettings::IniFormat);
    settings.setValue(Ini::kRuntimeStatus, QString(Ini::kRuntimeInitializing));
    settings.setValue(Ini::kRuntimeStage, stage);
    syncOwnerOnly(settings);
}

void markOpenClRuntimeSuccess()
{
    QSettings settings(openClDeviceIniPath(), QSettings::IniFormat);
    settings.setValue(Ini::kSelectedBackend, QString(Ini::kBackendOpenCl));
    settings.setValue(Ini::kRuntimeStatus, QString(Ini::kRuntimeSuccess));
    settings.setValue(Ini::kRuntimeStage, QString(Ini::kStageCompleted));
    syncOwnerOnly(settings);
}

// Leaves the stage as it was, so openClRuntimeStage can still tell how far the attempt came.
void markOpenClRuntimeFailure()
{
    QSettings settings(openClDeviceIniPath(), QSettings::IniFormat);
    settings.setValue(Ini::kRuntimeStatus, QString(Ini::kRuntimeFailed));
    settings.setValue(Ini::kSelectedBackend, QString(Ini::kBackendNativeCpu));
    settings.setValue(Ini::kFallbackReason, QString(Ini::kReasonWorkerRuntimeFailure));
    syncOwnerOnly(settings);
}

void cancelOpenClRuntimeAttempt()
{
    QSettings settings(openClDeviceIniPath(), QSettings::IniFormat);
    // Only an attempt still initializing can be cancelled. After a success or failure, or with no
    // status stored, this returns without writing, so shutdown code may call it whatever the
    // outcome.
    if (settings.value(Ini::kRuntimeStatus).toString() != Ini::kRuntimeInitializing)
        return;
    // The backend and the stage keep their last values; only the status tells of the cancellation.
    settings.setValue(Ini::kRuntimeStatus, QString(Ini::kRuntimeCancelled));
    syncOwnerOnly(settings);
}

QString openClRuntimeStage()
{
    const QSettings settings(openClDeviceIniPath(), QSettings::IniFormat);
    // The default stands in for an absent key only; a stage stored as empty text comes back empty.
    return settings.value(Ini::kRuntimeStage, QString(Ini::kStageUnknown)).toString();
}

} // namespace stocksim::worker_ipc
