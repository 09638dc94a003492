#pragma once

#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class LinkClock;
class LinkTimer;
class QTemporaryFile;

// Runs the lzpack tool beside the program to compress an upload or decompress a download,
// following its progress file. The blocking forms wait in a local event loop, so they need no
// event loop of their own on the calling thread; the slots start a run and report only by
// signals. A run whose progress stands still longer than its time-out (30000 ms when none is
// given) is ended. Lives on, and is used from, the thread that created it; one run at a time.
class QuickLZProcess : public QObject
{
    Q_OBJECT

public:
    enum Status
    {
        Idle = 0,
        Running = 1,
        Completed = 2,
        Failed = 3
    };
    Q_ENUM(Status)
    enum Operation
    {
        Compress = 0,
        Decompress = 1,
        NoOperation = 2
    };
    Q_ENUM(Operation)

    // Ends a run whose progress stands still this long when the caller gives no time-out.
    static constexpr int kDefaultStallMs = 30000;
    static constexpr int kPollMs = 100;
    static constexpr int kAsyncPollMs = 1000;

    // Times by the system clock.
    explicit QuickLZProcess(QObject *parent = nullptr);
    // Times by clock, which must outlive the object; its timers run on this thread.
    explicit QuickLZProcess(LinkClock *clock, QObject *parent = nullptr);
    // Kills a running tool.
    ~QuickLZProcess() override;

    // Level is forced into 1..3. cancelRequested is asked at every poll (may be empty).
    bool compressFile(const QString &input, const QString &output, int level, int timeoutMs,
                      std::function<bool()> cancelRequested = {});
    bool decompressFile(const QString &input, const QString &output, int timeoutMs);

    void cancel();

    QString lastError() const { return m_error; }
    // The error text of a process that failed so.
    static QString processErrorText(QProcess::ProcessError error);
    Status status() const { return m_status; }
    bool isRunning() const { return m_status == Running; }
    Operation currentOperation() const { return m_operation; }
    QString collectedOutput() const { return m_output; }
    QString programPath() const { return m_programPath; }
    void setProgramPath(const QString &path) { m_programPath = path; }

    // The tool's path beside the running program, with the platform's executable suffix.
    static QString defaultProgramPath();
    // The percentage a progress file holds, or -1 when it holds none (missing, empty, not a
    // number, outside 0..100).
    static double readProgressFile(const QString &path);

public slots:
    void compress(const QString &inputPath, const QString &outputPath, int level);
    void compress(const QString &inputPath, const QString &outputPath);
    void decompress(const QString &inputPath, const QString &outputPath);

signals:
    void progress(int percent);
    void statusChanged(QuickLZProcess::Status status);
    void operationStarted(QuickLZProcess::Operation op);
    void operationFinished(bool success);
    void errorOccurred(QString error);
    void outputReceived(QString output);

private slots:
    void onProcessStarted();
    void onProcessFinished(int exitCode, QProcess::ExitStatus exitStatus);
    void onProcessError(QProcess::ProcessError error);
    void onReadyRead();
    void updateProgress();

private:
    static QStringList compressArguments(const QString &input, const QString &output, int level);
    static QStringList decompressArguments(const QString &input, const QString &output);
    bool runBlocking(QStringList arguments, Operation operation, int timeoutMs,
                     const std::function<bool()> &cancelRequested);
    void startAsync(QStringList arguments, Operation operation);
    void resetState();
    void removeAsyncProgressFile();
    void setStatus(Status status);
    // Ends a run that has its error text: status, signals, no operation left.
    void reportOutcome(bool success);

    std::unique_ptr<LinkClock> m_ownClock;
    LinkClock *m_clock = nullptr;
    QProcess m_process;
    QString m_programPath;
    Operation m_operation = NoOperation;
    Status m_status = Idle;
    QString m_error;
    QString m_output;
    qint64 m_startTime = 0;
    std::unique_ptr<LinkTimer> m_pollTimer;
    // The asynchronous run's progress file: made exclusively, so nobody can plant a link there.
    std::unique_ptr<QTemporaryFile> m_asyncProgressFile;
    double m_asyncLastReading = -1.0;
    qint64 m_asyncLastChange = 0;
    bool m_blocking = false;
    bool m_cancelled = false;
};
