#include "GpuProbe.h"

#include "Latin1Text.h"
#include "OpenClDeviceIni.h"
#include "internal/ProbeCandidate.h"
#include "ProbeResult.h"
#include "internal/Log.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

#include <array>

namespace {

namespace Ini = OpenClDeviceIni;
namespace Keys = ProbeResultKeys;

constexpr QLatin1String kVendorOption = latin1Text("--vendor");
// How often a running child is checked against its time limit.
constexpr int kFinishPollMs = 100;

// Result texts copied into a candidate record and into SelectedDevice, in file order.
constexpr std::array<QLatin1String, 7> kDeviceTextKeys{
    {Keys::kPlatformName, Keys::kPlatformVendor, Keys::kDeviceName, Keys::kDeviceVendor,
     Keys::kDriverVersion, Keys::kOpenClVersion, Keys::kDeviceType}};

QString settingsPath()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QDir().mkpath(dir);
    return dir + QLatin1Char('/') + Ini::kFileName;
}

void flush(QSettings &settings)
{
    settings.sync();
    if (settings.status() != QSettings::NoError)
        qCWarning(lcGpuCheck) << "could not write" << settings.fileName();
}

QString resultText(const QJsonObject &result, QLatin1String key)
{
    return result.value(key).toString();
}

// The keys this run owns. A fresh probe removes only these, so that whatever other programs
// keep in the same file survives a re-probe.
void removeProbeKeys(QSettings &settings)
{
    for (QLatin1String key :
         {Ini::kSchemaVersion, Ini::kProbeVersion, Ini::kForceReprobe, Ini::kProbeStatus,
          Ini::kProbeTime, Ini::kSelectedBackend, Ini::kSelectedCandidate, Ini::kFallbackReason,
          Ini::kRuntimeStatus, Ini::kRuntimeErrorMessage})
        settings.remove(key);

    settings.beginGroup(Ini::kSelectedDeviceGroup);
    for (QLatin1String key : kDeviceTextKeys)
        settings.remove(key);
    for (QLatin1String key :
         {Keys::kPlatformIndex, Keys::kDeviceIndex, Ini::kFingerprint, Ini::kAbTest})
        settings.remove(key);
    settings.endGroup();

    for (const ProbeCandidate &candidate : kProbeCandidates)
        settings.remove(candidate.groupName());
    settings.remove(QString(Ini::kCandidateGroupPrefix) + Ini::kProbeRecordName);
}

bool previousRuntimeCrashed(const QSettings &settings, const QString &probeStatus)
{
    return probeStatus == Ini::kStatusSuccess &&
           settings.value(Ini::kRuntimeStatus).toString() == Ini::kRuntimeInitializing;
}

bool previousChoiceReusable(const QSettings &settings, const QString &probeStatus)
{
    if (probeStatus != Ini::kStatusSuccess ||
        settings.value(Ini::kSelectedBackend).toString() != Ini::kBackendOpenCl)
        return false;
    for (QLatin1String key :
         {Keys::kPlatformName, Keys::kDeviceName, Keys::kDeviceVendor, Keys::kDriverVersion}) {
        if (settings.value(QString(Ini::kSelectedDeviceGroup) + QLatin1Char('/') + key)
                .toString()
                .isEmpty())
            return false;
    }
    return settings.value(Ini::kSchemaVersion).toInt() == Ini::kSchemaVersionValue &&
           settings.value(Ini::kProbeVersion).toInt() == Ini::kProbeVersionValue &&
           !settings.value(Ini::kForceReprobe, false).toBool();
}

// What one child run produced.
struct ChildOutcome
{
    QJsonObject result;
    bool passed = false;
    bool crashed = false;
    int exitCode = -1;
    QString standardError;
    QString message;
};

ChildOutcome collectOutcome(QProcess &child)
{
    ChildOutcome outcome;
    const QByteArray standardOutput = child.readAllStandardOutput();
    outcome.standardError = QString::fromUtf8(child.readAllStandardError());
    outcome.crashed = child.exitStatus() == QProcess::CrashExit;
    outcome.exitCode = child.exitCode();

    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(standardOutput, &parseError);
    if (document.isObject())
        outcome.result = document.object();
    const bool parsed = parseError.error == QJsonParseError::NoError;

    const QJsonObject &r = outcome.result;
    outcome.passed = parsed && r.value(Keys::kOk).toBool() &&
                     resultText(r, Keys::kStage) == QLatin1String("completed") &&
                     r.value(Keys::kOpenClError).toInt(-1) == 0 &&
                     !resultText(r, Keys::kPlatformName).isEmpty() &&
                     !resultText(r, Keys::kDeviceName).isEmpty() &&
                     !resultText(r, Keys::kDeviceVendor).isEmpty();

    outcome.message = resultText(r, Keys::kErrorMessage);
    if (outcome.message.isEmpty()) {
        outcome.message = Ini::kInvalidOutputMessage +
                          (parsed ? outcome.standardError : parseError.errorString());
    }
    return outcome;
}

QString fingerprintOf(const QJsonObject &result)
{
    return QStringList{
        resultText(result, Keys::kPlatformVendor), resultText(result, Keys::kPlatformName),
        resultText(result, Keys::kDeviceVendor), resultText(result, Keys::kDeviceName),
        resultText(result, Keys::kDriverVersion)}
        .join(QLatin1Char('|'));
}

void selectCandidate(QSettings &settings, const ProbeCandidate &candidate,
                     const ChildOutcome &outcome)
{
    const QString group = candidate.groupName();
    writeProbeCandidate(settings, candidate.displayName, Ini::kCandidateSuccess, QString(),
                        outcome.exitCode, outcome.result);

    settings.beginGroup(group);
    if (outcome.crashed) {
        settings.setValue(Ini::kCandidateCleanupStatus, QString(Ini::kCleanupCrashed));
        settings.setValue(Ini::kCandidateCleanupWarning, singleLineText(outcome.standardError));
    } else if (outcome.exitCode != 0) {
        settings.setValue(Ini::kCandidateCleanupStatus, QString(Ini::kCleanupNonzeroExit));
    } else {
        settings.setValue(Ini::kCandidateCleanupStatus, QString(Ini::kCleanupNormal));
    }
    settings.endGroup();

    const QJsonObject &r = outcome.result;
    settings.beginGroup(Ini::kSelectedDeviceGroup);
    for (QLatin1String key : kDeviceTextKeys)
        settings.setValue(key, resultText(r, key));
    settings.setValue(Keys::kPlatformIndex, r.value(Keys::kPlatformIndex).toInt(-1));
    settings.setValue(Keys::kDeviceIndex, r.value(Keys::kDeviceIndex).toInt(-1));
    settings.setValue(Ini::kFingerprint, fingerprintOf(r));
    settings.setValue(Ini::kAbTest, QString(Ini::kAbTestPassed));
    settings.endGroup();

    settings.setValue(Ini::kSelectedCandidate, QString(candidate.displayName));
    settings.setValue(Ini::kSelectedBackend, QString(Ini::kBackendOpenCl));
    settings.setValue(Ini::kProbeStatus, QString(Ini::kStatusSuccess));
    settings.setValue(Ini::kFallbackReason, QString());

    for (const ProbeCandidate &other : kProbeCandidates) {
        settings.beginGroup(other.groupName());
        if (settings.value(Ini::kCandidateStatus).toString() == Ini::kCandidatePending) {
            settings.setValue(Ini::kCandidateStatus, QString(Ini::kCandidateNotTested));
            settings.setValue(Ini::kCandidateErrorMessage, QString(Ini::kNotTestedMessage));
        }
        settings.endGroup();
    }
    flush(settings);
}

// Runs one child to its end. Returns true and fills `outcome` when the child finished (normally
// or by a crash); otherwise the candidate record has been written already.
bool runCandidate(QSettings &settings, const GpuProbeSetup &setup, const QString &program,
                  const ProbeCandidate &candidate, ChildOutcome &outcome)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(program, {kVendorOption, candidate.vendorArgument}, QIODevice::ReadWrite);
    if (!child.waitForStarted(setup.startTimeoutMs)) {
        writeProbeCandidate(settings, candidate.displayName, Ini::kCandidateFailed,
                            child.errorString(), -1, QJsonObject());
        return false;
    }
    QElapsedTimer monotonic;
    monotonic.start();
    const std::function<qint64()> clock =
        setup.clock ? setup.clock
                    : std::function<qint64()>([&monotonic] { return monotonic.elapsed(); });
    const qint64 started = clock();
    // waitForFinished() also answers false for a child that is already gone.
    while (!child.waitForFinished(kFinishPollMs) && child.state() != QProcess::NotRunning) {
        if (clock() - started < setup.finishTimeoutMs)
            continue;
        qCWarning(lcGpuCheck) << "probe child for" << candidate.vendorArgument
                              << "did not finish; killing it";
        child.kill();
        child.waitForFinished(setup.killWaitMs);
        writeProbeCandidate(settings, candidate.displayName, Ini::kCandidateTimeout,
                            QString::fromUtf8(child.readAllStandardError()), -1, QJsonObject());
        return false;
    }
    outcome = collectOutcome(child);
    return true;
}

} // namespace

QString defaultProbeProgramPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/gpucheck");
}

QString singleLineText(const QString &text)
{
    QString line = text;
    line.replace(QLatin1Char('\r'), QLatin1Char(' '));
    line.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return line.trimmed();
}

void writeProbeCandidate(QSettings &settings, const QString &name, const QString &status,
                         const QString &message, int exitCode, const QJsonObject &result)
{
    settings.beginGroup(QString(Ini::kCandidateGroupPrefix) + name);
    settings.setValue(Ini::kCandidateStatus, status);
    settings.setValue(Ini::kCandidateExitCode, exitCode);
    settings.setValue(Ini::kCandidateErrorMessage, singleLineText(message));

    // The last progress line tells where a child that crashed or hung got stuck.
    const QStringList pieces = message.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (auto it = pieces.crbegin(); it != pieces.crend(); ++it) {
        const QString piece = it->trimmed();
        if (piece.startsWith(QLatin1String("stage="))) {
            settings.setValue(Ini::kCandidateLastStage, piece.mid(6));
            break;
        }
    }

    if (!result.isEmpty()) {
        for (QLatin1String key : kDeviceTextKeys)
            settings.setValue(key, resultText(result, key));
        settings.setValue(Keys::kStage, resultText(result, Keys::kStage));
        settings.setValue(Keys::kPlatformIndex, result.value(Keys::kPlatformIndex).toInt(-1));
        settings.setValue(Keys::kDeviceIndex, result.value(Keys::kDeviceIndex).toInt(-1));
        settings.setValue(Keys::kOpenClError, result.value(Keys::kOpenClError).toInt(0));
        settings.setValue(Keys::kBuildLog, singleLineText(resultText(result, Keys::kBuildLog)));
    }
    settings.endGroup();
    flush(settings);
}

void runGpuProbe()
{
    runGpuProbe(GpuProbeSetup());
}

void runGpuProbe(const GpuProbeSetup &setup)
{
    QSettings settings(settingsPath(), QSettings::IniFormat);
    const QString probeStatus = settings.value(Ini::kProbeStatus).toString();

    if (previousRuntimeCrashed(settings, probeStatus)) {
        qCWarning(lcGpuCheck) << "previous OpenCL start never finished; falling back to the CPU";
        settings.setValue(Ini::kRuntimeStatus, QString(Ini::kRuntimeCrashed));
        settings.setValue(Ini::kRuntimeErrorMessage, QString(Ini::kRuntimeCrashMessage));
        settings.setValue(Ini::kProbeStatus, QString(Ini::kStatusNoDevice));
        settings.setValue(Ini::kSelectedBackend, QString(Ini::kBackendNativeCpu));
        settings.setValue(Ini::kFallbackReason, QString(Ini::kReasonRuntimeCrash));
        flush(settings);
        return;
    }
    if (previousChoiceReusable(settings, probeStatus))
        return;

    removeProbeKeys(settings);
    settings.setValue(Ini::kSchemaVersion, Ini::kSchemaVersionValue);
    settings.setValue(Ini::kProbeVersion, Ini::kProbeVersionValue);
    settings.setValue(Ini::kProbeStatus, QString(Ini::kStatusProbing));
    settings.setValue(Ini::kProbeTime, QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    settings.setValue(Ini::kSelectedBackend, QString(Ini::kBackendNativeCpu));
    settings.setValue(Ini::kForceReprobe, false);
    flush(settings);

    const QString program =
        setup.probeProgram.isEmpty() ? defaultProbeProgramPath() : setup.probeProgram;
    if (!QFileInfo::exists(program)) {
        qCWarning(lcGpuCheck) << "probe program missing:" << program;
        writeProbeCandidate(settings, Ini::kProbeRecordName, Ini::kCandidateFailed,
                            Ini::kProbeMissingMessage + program, -1, QJsonObject());
        settings.setValue(Ini::kProbeStatus, QString(Ini::kStatusNoDevice));
        settings.setValue(Ini::kFallbackReason, QString(Ini::kReasonProbeMissing));
        flush(settings);
        return;
    }

    for (const ProbeCandidate &candidate : kProbeCandidates)
        settings.setValue(candidate.groupName() + QLatin1Char('/') + Ini::kCandidateStatus,
                          QString(Ini::kCandidatePending));
    flush(settings);

    for (const ProbeCandidate &candidate : kProbeCandidates) {
        ChildOutcome outcome;
        if (!runCandidate(settings, setup, program, candidate, outcome))
            continue;
        if (outcome.passed) {
            selectCandidate(settings, candidate, outcome);
            return;
        }
        writeProbeCandidate(settings, candidate.displayName,
                            outcome.crashed ? Ini::kCandidateCrashed : Ini::kCandidateFailed,
                            outcome.crashed ? outcome.standardError : outcome.message,
                            outcome.exitCode, outcome.result);
    }

    settings.setValue(Ini::kProbeStatus, QString(Ini::kStatusNoDevice));
    settings.setValue(Ini::kSelectedBackend, QString(Ini::kBackendNativeCpu));
    settings.setValue(Ini::kFallbackReason, QString(Ini::kReasonAllFailed));
    flush(settings);
}
