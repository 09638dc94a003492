// The camera calibration files: fetched from the machine's SD card into the
// application data folder and checked before recognition may use them.
#include "MachineController.h"

#include "../LinkClock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>

namespace {

// The remote paths are fixed, so both files are fetched from the same folder on the card, the
// input always before the result.
constexpr char kRemoteInput[] = "/sd/.VCal/VCalInput.json";
constexpr char kRemoteResult[] = "/sd/.VCal/VCalResult.json";
// These bare names serve twice: calibrationPath() puts them below the application data folder, and
// reportCalibrationProgress() shows them to the user.
constexpr char kInputName[] = "VCalInput.json";
constexpr char kResultName[] = "VCalResult.json";
// Calibration files are a few kilobytes; anything far larger is not one.
constexpr qint64 kMaxCalibrationFileSize = 4 * 1024 * 1024;

QString calibrationPath(const char *name)
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QLatin1String(name));
}

// Gives an empty object for a file that cannot be opened, is too large, does not parse or has no
// object at its root. Callers need no separate error check, because both validators reject an
// empty object: its schema_version reads as 0, not 1.
QJsonObject readCalibrationObject(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxCalibrationFileSize)
        return QJsonObject();
    return QJsonDocument::fromJson(file.read(kMaxCalibrationFileSize)).object();
}

// Reads a whole number. An absent key gives the caller's default, while a value of another type or
// with a fraction gives -1, so 4.0 yields 4 but 4.5 and "4" yield -1.
int intOf(const QJsonObject &object, const char *key, int missing = 0)
{
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined())
        return missing;
    // The fallback has a fraction on purpose: it can never equal its own integer cast, so a
    // string, bool or null ends up as -1.
    const double number = value.toDouble(-1.5);
    return number == static_cast<int>(number) ? static_cast<int>(number) : -1;
}

// Looks at type and length alone; the elements themselves are not inspected.
bool arrayOf(const QJsonObject &object, const char *key, int size)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isArray() && value.toArray().size() == size;
}

// The flag has to be present as a JSON false. An absent flag, a 0 or the string "false" does not
// pass.
bool falseFlag(const QJsonObject &object, const char *key)
{
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isBool() && !value.toBool();
}

// An empty path counts as not usable, which is how clearing the member paths forces a new download
// in startRecognition().
bool usableFile(const QString &path)
{
    const QFileInfo info(path);
    return !path.isEmpty() && info.isFile() && info.isReadable() && info.size() > 0;
}

} // namespace

bool MachineController::isValidCalibrationInput(const QJsonObject &object)
{
    return intOf(object, "schema_version") == 1 && falseFlag(object, "demo_only")
           && arrayOf(object, "K", 9) && arrayOf(object, "D", 5);
}

bool MachineController::isValidCalibrationResult(const QJsonObject &object)
{
    // A generation of 0 is accepted. An absent one takes the default -1 and a mistyped one becomes
    // -1, so the one comparison rejects both.
    return intOf(object, "schema_version") == 1 && intOf(object, "param_version") == 4
           && object.value(QLatin1String("valid")).toBool(false) && falseFlag(object, "demo_only")
           && intOf(object, "generation", -1) >= 0 && arrayOf(object, "homography_view0", 9)
           && arrayOf(object, "homography_view1", 9) && arrayOf(object, "machine_xy_matrix", 9)
           && arrayOf(object, "captures", 2)
           && object.value(QLatin1String("measured_baseline_mm")).isDouble();
}

// The answer goes out through visionCalibrationFilesReady, either at once or when the download it
// starts has finished.
void MachineController::startRecognition()
{
    if (!isConnected()) {
        emit visionCalibrationFilesReady(false, tr("The machine is not connected."));
        return;
    }
    // A download already under way ends with the same signal, so a second request is dropped
    // without an answer of its own.
    if (m_calibrationStage != 0)
        return;
    if (m_initInProgress || m_waitingInitialStatus) {
        emit visionCalibrationFilesReady(
            false, tr("Machine initialization is still in progress. Please wait before recognition."));
        return;
    }
    // Checked on disk each time, because a file may have vanished since its path was stored. The
    // content was validated before the path was set and is not parsed again.
    if (usableFile(m_calibrationInputPath) && usableFile(m_calibrationResultPath)) {
        emit visionCalibrationFilesReady(true, QString());
        return;
    }
    if (m_connectionManager->isTransferring()) {
        emit visionCalibrationFilesReady(
            false,
            tr("Another file transfer is in progress. Please retry recognition after it finishes."));
        return;
    }
    startCalibrationDownload();
}

// Starts the two-step download. m_calibrationStage is 1 while the input file is fetched, 2 for the
// result file and 0 when idle.
void MachineController::startCalibrationDownload()
{
    resetCalibrationDownload();
    const QString local = calibrationPath(kInputName);
    if (!QDir().mkpath(QFileInfo(local).absolutePath())) {
        finishCalibrationDownload(
            tr("Cannot create the local calibration directory. Recognition is unavailable."));
        return;
    }
    m_calibrationStage = 1;
    // Taken after the reset, which bumps the counter. The progress signal below can run slots that
    // cancel or restart the download; the generation then differs and this call must not start a
    // transfer of its own.
    const quint64 generation = m_calibrationGeneration;
    reportCalibrationProgress(0);
    if (generation != m_calibrationGeneration || m_calibrationStage != 1)
        return;
    if (!isConnected()) {
        finishCalibrationDownload(tr("The machine is not connected."));
        return;
    }
    if (!m_connectionManager->downloadFile(QString::fromLatin1(kRemoteInput), local))
        finishCalibrationDownload(tr("Failed to start camera parameter download."));
}

void MachineController::downloadCalibrationResult()
{
    const quint64 generation = m_calibrationGeneration;
    reportCalibrationProgress(0);
    if (generation != m_calibrationGeneration || m_calibrationStage != 2)
        return;
    if (!isConnected()) {
        finishCalibrationDownload(tr("The machine is not connected."));
        return;
    }
    if (!m_connectionManager->downloadFile(QString::fromLatin1(kRemoteResult),
                                           calibrationPath(kResultName)))
        finishCalibrationDownload(tr("Failed to start calibration result download."));
}

// Takes the outcome of either transfer; the stage tells which file it belongs to. Failures are
// sorted out first, so the code below them deals with a file that is in place locally.
void MachineController::onCalibrationTransferFinished(TransState transState,
                                                      const QString &message)
{
    if (transState == DOWNLOAD_ALARM) {
        // The message is the machine's alarm: the download stopped for it, not for a transfer.
        const QString alarm = message.trimmed();
        finishCalibrationDownload(
            alarm.isEmpty()
                ? tr("The machine raised an alarm, so the calibration download was stopped.")
                : tr("The machine raised an alarm, so the calibration download was stopped: %1")
                      .arg(alarm));
        return;
    }
    if (transState == DOWNLOAD_OPEN_FAILED) {
        finishCalibrationDownload(
            tr("The machine could not open a calibration JSON file. Recognition is unavailable.\n%1")
                .arg(message));
        return;
    }
    // An unchanged file counts as success too, but the local copy still has to pass validation.
    if (transState != DOWNLOAD_SUCCESS && transState != DOWNLOAD_SAME_MD5) {
        finishCalibrationDownload(message.isEmpty() ? tr("Failed to download calibration files.")
                                                    : message);
        return;
    }
    if (m_calibrationStage == 1) {
        const QString path = calibrationPath(kInputName);
        if (!isValidCalibrationInput(readCalibrationObject(path))) {
            finishCalibrationDownload(tr("Invalid camera parameter JSON. Recognition is unavailable."));
            return;
        }
        // Stored before the second file has arrived. If that one fails,
        // finishCalibrationDownload() clears both paths, so the files are usable only as a pair.
        m_calibrationInputPath = path;
        m_calibrationStage = 2;
        const quint64 generation = m_calibrationGeneration;
        // The second transfer starts from the event loop rather than inside the handler of the
        // first. An interruption in between changes the generation, and the callback then does
        // nothing.
        m_clock->singleShot(0, this, [this, generation] {
            if (generation == m_calibrationGeneration && m_calibrationStage == 2)
                downloadCalibrationResult();
        });
        return;
    }
    const QString path = calibrationPath(kResultName);
    if (!isValidCalibrationResult(readCalibrationObject(path))) {
        finishCalibrationDownload(tr("Invalid calibration result JSON. Recognition is unavailable."));
        return;
    }
    m_calibrationResultPath = path;
    finishCalibrationDownload(QString());
}

// Ends the download in either stage; an empty error means success. The state is back to idle
// before any signal goes out, so a slot may call startRecognition() again straight away.
void MachineController::finishCalibrationDownload(const QString &error)
{
    const bool wasInitializing = m_initInProgress;
    const quint64 generation = ++m_calibrationGeneration;
    m_calibrationStage = 0;
    if (!error.isEmpty()) {
        m_calibrationInputPath.clear();
        m_calibrationResultPath.clear();
        logWarning(error.toStdString());
        emit sigAppendMdiLog(error, MdiLogType::Error);
    }
    emit visionCalibrationFilesReady(error.isEmpty(), error);
    // Slots of the signal above may have started another download or ended initialization, in
    // which case this call no longer owns the sequence. Otherwise initialization completes as
    // successful even when calibration failed: missing files block recognition, not the machine.
    if (!wasInitializing || generation != m_calibrationGeneration || !m_initInProgress)
        return;
    progress(tr("Ready"), 100);
    if (generation == m_calibrationGeneration && m_initInProgress) {
        m_initInProgress = false;
        emit initSequenceFinished(true, QString());
    }
}

// Bumping the generation disables callbacks still pending from the old run. Listeners hear of an
// interruption only if a download was really running.
void MachineController::resetCalibrationDownload()
{
    const bool running = m_calibrationStage != 0;
    ++m_calibrationGeneration;
    m_calibrationStage = 0;
    m_calibrationInputPath.clear();
    m_calibrationResultPath.clear();
    if (running)
        emit visionCalibrationFilesReady(false, tr("Calibration download was interrupted."));
}

// Reports only as part of initialization. The input file covers 90 to 95 of the overall bar and
// the result file 95 to 99, leaving 100 to finishCalibrationDownload(). Half of the input file
// gives 90 + 250 / 100 = 92, half of the result 97.
void MachineController::reportCalibrationProgress(int percent)
{
    if (!m_initInProgress || m_calibrationStage == 0)
        return;
    const int clamped = percent < 1 ? 0 : (percent > 100 ? 100 : percent);
    const bool input = m_calibrationStage == 1;
    emit initSequenceProgress(tr("Downloading %1... %2%")
                                  .arg(QLatin1String(input ? kInputName : kResultName))
                                  .arg(clamped),
                              input ? 90 + 5 * clamped / 100 : 95 + 4 * clamped / 100);
}
