/*
 * Runs an external command line tool that compresses or decompresses one file, and turns its exit,
 * its output and a progress file into signals. A run is either blocking, with a nested event loop
 * in runBlocking(), or asynchronous, started by startAsync() and followed by a poll timer. Both
 * kinds share one QProcess and the same status, error and output members, so one run at a time is
 * the rule. While m_blocking is set, the permanent started, finished and error slots stand aside
 * and the handlers local to runBlocking() decide the outcome.
 */
#include "internal/QuickLZProcess.h"

#include "LinkClock.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryFile>

#include <algorithm>

namespace {

constexpr char kAnotherRunning[] = "Another operation is already running";
// Also serves as a mark: while m_error equals this text, onProcessFinished() does not replace it
// with the tool's standard error.
constexpr char kTimedOutNoProgress[] = "Operation timed out - no progress";
constexpr char kExitedWithCode[] = "Process exited with code %1";
constexpr char kProgressTemplate[] = "fenrik-quicklz-progress-XXXXXX.tmp";
constexpr char kCompletedWord[] = "completed";

#ifdef Q_OS_WIN
constexpr char kToolName[] = "lzpack.exe";
#else
constexpr char kToolName[] = "lzpack";
#endif

QString progressFileTemplate()
{
    return QDir::temp().filePath(QString::fromLatin1(kProgressTemplate));
}

} // namespace

QuickLZProcess::QuickLZProcess(QObject *parent) : QuickLZProcess(nullptr, parent) {}

QuickLZProcess::QuickLZProcess(LinkClock *clock, QObject *parent)
    : QObject(parent), m_clock(clock), m_programPath(defaultProgramPath())
{
    // Registered by name so that the two types can travel as signal arguments over queued
    // connections.
    qRegisterMetaType<QuickLZProcess::Status>("QuickLZProcess::Status");
    qRegisterMetaType<QuickLZProcess::Operation>("QuickLZProcess::Operation");
    // A clock passed in is only borrowed and has to outlive this object. Without one, m_ownClock
    // keeps the system clock alive for as long as m_clock points to it.
    if (!m_clock) {
        m_ownClock = LinkClock::system();
        m_clock = m_ownClock.get();
    }
    m_pollTimer = m_clock->createTimer(false, [this] { updateProgress(); });
    // These connections last as long as the object and are made before those of a blocking run, so
    // for the same signal these slots run first.
    connect(&m_process, &QProcess::started, this, &QuickLZProcess::onProcessStarted);
    connect(&m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
            &QuickLZProcess::onProcessFinished);
    connect(&m_process, &QProcess::errorOccurred, this, &QuickLZProcess::onProcessError);
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &QuickLZProcess::onReadyRead);
    connect(&m_process, &QProcess::readyReadStandardError, this, &QuickLZProcess::onReadyRead);
}

QuickLZProcess::~QuickLZProcess()
{
    cancel();
    // No report may reach a half-destroyed object.
    m_process.disconnect(this);
    // Still running here means that cancel() only asked a blocking run to stop, or that the tool
    // did not end within its wait.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(1000);
    }
}

QString QuickLZProcess::defaultProgramPath()
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + QLatin1String(kToolName);
}

double QuickLZProcess::readProgressFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1.0;
    // The tool writes a few characters; more is not a progress file.
    const QString text = QString::fromUtf8(file.read(64)).trimmed();
    file.close();
    bool ok = false;
    const double value = text.toDouble(&ok);
    // -1 stands for "no reading": a missing or empty file, text that is no number, or a value
    // outside the range. "42.5" gives 42.5 and "101" gives -1. A NaN fails both comparisons and
    // gives -1 as well.
    return ok && value >= 0.0 && value <= 100.0 ? value : -1.0;
}

QStringList QuickLZProcess::compressArguments(const QString &input, const QString &output,
                                              int level)
{
    // Levels outside 1 to 3 are moved to the nearest end instead of refused: 0 becomes 1 and 9
    // becomes 3.
    const int clamped = std::clamp(level, 1, 3);
    return {QStringLiteral("-c"),      QStringLiteral("-i"),    input, QStringLiteral("-o"), output,
            QStringLiteral("--level"), QString::number(clamped)};
}

QStringList QuickLZProcess::decompressArguments(const QString &input, const QString &output)
{
    return {QStringLiteral("-d"), QStringLiteral("-i"), input, QStringLiteral("-o"), output};
}

QString QuickLZProcess::processErrorText(QProcess::ProcessError error)
{
    switch (error) {
    // The tool by the name it has on this system: "lzpack.exe" named a file Linux never had.
    case QProcess::FailedToStart:
        return QStringLiteral("Failed to start %1. Please check the path.")
            .arg(QLatin1String(kToolName));
    case QProcess::Crashed:
        return QStringLiteral("%1 crashed.").arg(QLatin1String(kToolName));
    case QProcess::Timedout:
        return QStringLiteral("Operation timed out.");
    case QProcess::ReadError:
        return QStringLiteral("Error reading from process.");
    case QProcess::WriteError:
        return QStringLiteral("Error writing to process.");
    default:
        return QStringLiteral("Unknown error occurred.");
    }
}

bool QuickLZProcess::compressFile(const QString &input, const QString &output, int level,
                                  int timeoutMs, std::function<bool()> cancelRequested)
{
    // cancelRequested is called on this thread, once before the tool starts and then at each poll,
    // so it should return quickly.
    return runBlocking(compressArguments(input, output, level), Compress, timeoutMs,
                       cancelRequested);
}

bool QuickLZProcess::decompressFile(const QString &input, const QString &output, int timeoutMs)
{
    return runBlocking(decompressArguments(input, output), Decompress, timeoutMs, {});
}

void QuickLZProcess::setStatus(Status status)
{
    // Stored before the signal, so that a slot asking for the status already gets the new one.
    m_status = status;
    emit statusChanged(status);
}

bool QuickLZProcess::runBlocking(QStringList arguments, Operation operation, int timeoutMs,
                                 const std::function<bool()> &cancelRequested)
{
    // m_blocking covers what the status does not: slots called before Running is set can re-enter
    // this function, and so can code run by the nested event loop.
    if (m_status == Running || m_blocking) {
        emit errorOccurred(QString::fromLatin1(kAnotherRunning));
        return false;
    }
    resetState();
    m_blocking = true;
    // Clears the flag on each way out, early returns and exceptions included. Left set, it would
    // silence the permanent slots and refuse the next blocking run.
    struct BlockingScope
    {
        bool &flag;
        ~BlockingScope() { flag = false; }
    } scope{m_blocking};
    // Cleared before operationStarted goes out, so that a cancel() called from a slot of that
    // signal is kept and found by the check before the start.
    m_cancelled = false;
    m_operation = operation;
    emit operationStarted(operation);

    // Made exclusively under a random name: a planted link cannot redirect the tool's writes.
    QTemporaryFile progressFile(progressFileTemplate());
    if (!progressFile.open()) {
        m_status = Failed;
        m_error = progressFile.errorString();
        m_operation = NoOperation;
        emit errorOccurred(m_error);
        emit operationFinished(false);
        return false;
    }
    // The random name exists only once open() has succeeded. Closing leaves the file on disk for
    // the tool to write to; it is deleted when progressFile goes out of scope.
    const QString progressPath = progressFile.fileName();
    progressFile.close();
    arguments << QStringLiteral("--progress-file") << progressPath;
    m_process.setProgram(m_programPath);
    m_process.setArguments(arguments);

    m_startTime = m_clock->nowMs();
    setStatus(Running);
    emit progress(0);
    bool result = false;
    bool timedOut = false;

    QEventLoop loop;
    double lastReading = -1.0;
    qint64 lastChange = m_startTime;
    // A stalled or silent tool is always ended, also when the caller gave no time-out.
    const int stallMs = timeoutMs > 0 ? timeoutMs : kDefaultStallMs;
    // Joins the two ways to cancel: cancel() called from a slot, and the caller's own function,
    // which may be empty.
    const auto cancelAsked = [&] { return m_cancelled || (cancelRequested && cancelRequested()); };

    const std::unique_ptr<LinkTimer> poll = m_clock->createTimer(false, [&] {
        // cancel() records the request in m_cancelled, so it holds even if cancelRequested()
        // returns false later. The loop goes on until the killed process reports its end.
        if (cancelAsked()) {
            cancel();
            return;
        }
        if (timedOut)
            return;
        const double reading = readProgressFile(progressPath);
        const qint64 now = m_clock->nowMs();
        if (reading >= 0.0) {
            // Capped at 99, because 100 is left to reportOutcome() once the tool has exited well.
            emit progress(std::min(99, static_cast<int>(reading)));
            // The limit is on time without change, not on the whole run. With timeoutMs at 5000, a
            // reading of 10 first seen at 1000 ms may stand until 6000 ms; a poll at 6001 ms that
            // still reads 10 ends the tool. A new value restarts the count. Until the first
            // reading arrives, time counts from the start.
            if (reading != lastReading) {
                lastReading = reading;
                lastChange = now;
                return;
            }
            if (now - lastChange <= stallMs)
                return;
        } else if (now - m_startTime <= stallMs) {
            return;
        }
        // Set before the kill, since the finished handler needs it to tell a stall from a crash.
        timedOut = true;
        m_process.kill();
    });

    const auto finishRun = [&](bool success) {
        poll->stop();
        result = success;
        reportOutcome(success);
        loop.quit();
    };
    // This handler and the next capture locals by reference and are connected for this run alone.
    const QMetaObject::Connection finished =
        connect(&m_process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
                [&](int exitCode, QProcess::ExitStatus exitStatus) {
                    m_output += QString::fromUtf8(m_process.readAllStandardOutput());
                    const QString standardError =
                        QString::fromUtf8(m_process.readAllStandardError()).trimmed();
                    // The first reason that applies wins: cancel, stall, standard error, exit
                    // code. The exit code is used only when nothing else has left a text, so a
                    // silent exit with 2 gives "Process exited with code 2".
                    if (m_cancelled)
                        m_error = tr("Compression canceled.");
                    else if (timedOut)
                        m_error = QString::fromLatin1(kTimedOutNoProgress);
                    else if (!standardError.isEmpty())
                        m_error = standardError;
                    else if (exitCode != 0 && m_error.trimmed().isEmpty())
                        m_error = QString::fromLatin1(kExitedWithCode).arg(exitCode);
                    m_error = m_error.trimmed();
                    // The exit code alone is not enough: the tool may end normally with 0 just
                    // before a kill reaches it, and a cancelled or stalled run must still count as
                    // failed.
                    finishRun(!m_cancelled && !timedOut && exitStatus == QProcess::NormalExit &&
                              exitCode == 0);
                });
    const QMetaObject::Connection failed =
        connect(&m_process, &QProcess::errorOccurred, this, [&](QProcess::ProcessError error) {
            m_error = processErrorText(error);
            if (error != QProcess::FailedToStart) {
                // The finished report follows and decides.
                m_process.kill();
                return;
            }
            // No finished signal follows a failed start, so the run has to be ended here.
            finishRun(false);
        });

    // Last chance before the tool exists: a request made by now means that it is not started at
    // all.
    if (cancelAsked()) {
        m_cancelled = true;
        m_status = Failed;
        m_error = tr("Compression canceled.");
        m_operation = NoOperation;
        emit operationFinished(false);
    } else {
        poll->start(kPollMs);
        m_process.start(QIODevice::ReadWrite);
        // A failed start can be reported from within start(). finishRun() has then already called
        // quit(), which does nothing to a loop that is not running, and exec() would wait for an
        // end that never comes. The status is no longer Running in that case.
        if (m_status == Running)
            loop.exec();
    }
    // Both lambdas refer to locals of this call, so they must be gone before it returns; a later
    // run on the same process would otherwise call into dead variables.
    disconnect(finished);
    disconnect(failed);
    return result;
}

void QuickLZProcess::compress(const QString &inputPath, const QString &outputPath, int level)
{
    if (m_status == Running) {
        emit errorOccurred(QString::fromLatin1(kAnotherRunning));
        return;
    }
    startAsync(compressArguments(inputPath, outputPath, level), Compress);
}

void QuickLZProcess::compress(const QString &inputPath, const QString &outputPath)
{
    compress(inputPath, outputPath, 3);
}

void QuickLZProcess::decompress(const QString &inputPath, const QString &outputPath)
{
    if (m_status == Running) {
        emit errorOccurred(QString::fromLatin1(kAnotherRunning));
        return;
    }
    startAsync(decompressArguments(inputPath, outputPath), Decompress);
}

void QuickLZProcess::startAsync(QStringList arguments, Operation operation)
{
    resetState();
    m_operation = operation;
    emit operationStarted(operation);
    auto file = std::make_unique<QTemporaryFile>(progressFileTemplate());
    if (!file->open()) {
        m_status = Failed;
        m_error = file->errorString();
        m_operation = NoOperation;
        emit errorOccurred(m_error);
        emit operationFinished(false);
        return;
    }
    file->close();
    arguments << QStringLiteral("--progress-file") << file->fileName();
    // Kept as a member because the tool goes on writing after this function returns, and
    // destroying the object would delete the file.
    m_asyncProgressFile = std::move(file);
    m_asyncLastReading = -1.0;
    // The stall count begins at launch, so a tool that never writes a reading is ended too.
    m_asyncLastChange = m_clock->nowMs();
    m_process.setProgram(m_programPath);
    m_process.setArguments(arguments);
    m_process.start(QIODevice::ReadWrite);
    m_pollTimer->start(kAsyncPollMs);
}

void QuickLZProcess::updateProgress()
{
    // The timer may tick before the process has reported its start; nothing is sent until
    // onProcessStarted() has set Running.
    if (m_status != Running || !m_asyncProgressFile)
        return;
    const qint64 now = m_clock->nowMs();
    const double reading = readProgressFile(m_asyncProgressFile->fileName());
    if (reading >= 0.0) {
        emit progress(static_cast<int>(reading));
        if (reading != m_asyncLastReading) {
            m_asyncLastReading = reading;
            m_asyncLastChange = now;
        }
    } else {
        // Without a reading, progress is an estimate of one percent per 100 ms: 2500 ms gives 25,
        // and from 9900 ms on it stays at 99. It leaves m_asyncLastChange alone, so the estimate
        // does not hold off the stall limit.
        emit progress(static_cast<int>(std::min<qint64>(99, (now - m_startTime) / 100)));
    }
    if (now - m_asyncLastChange > kDefaultStallMs) {
        // Set before the kill, so that the crash report which follows finds a text in place and
        // does not overwrite it.
        m_error = QString::fromLatin1(kTimedOutNoProgress);
        m_process.kill();
    }
}

void QuickLZProcess::onProcessStarted()
{
    // A blocking run reported its start already, and its time-outs count from then.
    if (m_blocking)
        return;
    m_status = Running;
    // The time estimate in updateProgress() counts from here, while the stall limit counts from
    // the launch.
    m_startTime = m_clock->nowMs();
    emit statusChanged(Running);
    emit progress(0);
}

void QuickLZProcess::onProcessFinished(int exitCode, QProcess::ExitStatus exitStatus)
{
    if (m_blocking)
        return;
    m_pollTimer->stop();
    m_output += QString::fromUtf8(m_process.readAllStandardOutput());
    const QString standardError = QString::fromUtf8(m_process.readAllStandardError()).trimmed();
    if (!standardError.isEmpty() && m_error != QLatin1String(kTimedOutNoProgress))
        m_error = standardError;
    else if (exitCode != 0 && m_error.trimmed().isEmpty())
        m_error = QString::fromLatin1(kExitedWithCode).arg(exitCode);
    m_error = m_error.trimmed();
    const bool success = exitStatus == QProcess::NormalExit && exitCode == 0;
    reportOutcome(success);
    removeAsyncProgressFile();
}

void QuickLZProcess::onProcessError(QProcess::ProcessError error)
{
    if (m_blocking)
        return;
    if (error != QProcess::FailedToStart) {
        // The finished report follows and ends the run.
        if (m_error.isEmpty())
            m_error = processErrorText(error);
        return;
    }
    m_pollTimer->stop();
    m_error = processErrorText(error);
    reportOutcome(false);
    removeAsyncProgressFile();
}

// Callers set m_error first, since the failure branch sends it. The status changes before the
// first signal, and operationFinished comes last. m_operation is cleared after that, so its slots
// can still see which operation ended.
void QuickLZProcess::reportOutcome(bool success)
{
    if (success) {
        m_status = Completed;
        emit progress(100);
        emit statusChanged(Completed);
    } else {
        setStatus(Failed);
        emit errorOccurred(m_error);
    }
    emit operationFinished(success);
    m_operation = NoOperation;
}

void QuickLZProcess::onReadyRead()
{
    // Either channel's signal lands here and both are drained. A blocking run uses this slot too,
    // so its finished handler only finds what arrived since.
    const QString output = QString::fromUtf8(m_process.readAllStandardOutput());
    const QString standardError = QString::fromUtf8(m_process.readAllStandardError());
    if (!output.isEmpty()) {
        m_output += output;
        emit outputReceived(output);
        // In an asynchronous run the word in one piece of output already shows 100. If it is split
        // over two reads nothing is sent here, and reportOutcome() still sends 100 on success.
        if (!m_blocking && output.contains(QLatin1String(kCompletedWord)))
            emit progress(100);
    }
    // The tool's line may come in pieces: trimmed only once the run has ended.
    if (!standardError.isEmpty())
        m_error += standardError;
}

void QuickLZProcess::cancel()
{
    // A blocking run cleans up after itself: the kill makes its finished handler set the error
    // text, report the failure and leave the loop.
    if (m_blocking) {
        m_cancelled = true;
        m_process.kill();
        return;
    }
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        // The finished report is delivered during this wait, so slots hear of the failure before
        // resetState() puts the status back to Idle.
        m_process.waitForFinished(1000);
    }
    removeAsyncProgressFile();
    resetState();
}

// Emits no signal, so listeners are not told of the return to Idle. It also drops the last run's
// error and output.
void QuickLZProcess::resetState()
{
    m_operation = NoOperation;
    m_status = Idle;
    m_error.clear();
    m_output.clear();
    m_startTime = 0;
    if (m_pollTimer)
        m_pollTimer->stop();
    removeAsyncProgressFile();
}

void QuickLZProcess::removeAsyncProgressFile()
{
    // Destroying the QTemporaryFile also deletes the file from disk.
    m_asyncProgressFile.reset();
}
