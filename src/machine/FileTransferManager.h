#pragma once

#include "TransState.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

class BaseStream;
class XMODEM;

// Runs one packet file transfer at a time over a stream's transfer channel,
// on a worker thread of its own: announces the file with a FILE_COMMAND line,
// pauses the stream's ordinary traffic, drives the packet engine, and reports
// the outcome with transferFinished (emitted on the worker thread; connect
// queued or automatic). Start and cancel from one owner thread; the flags may
// be read from any thread. The stream must outlive the transfer.
class FileTransferManager : public QObject
{
    Q_OBJECT

public:
    explicit FileTransferManager(QObject *parent = nullptr);
    // Cancels a running transfer and waits for its worker.
    ~FileTransferManager() override;

    // An empty encodedRemotePath means the remote path as it stands.
    // timeoutSeconds is the packet engine's wait per machine request.
    bool startDownload(BaseStream *stream, const QString &remotePath, const QString &localPath,
                       const QString &encodedRemotePath, int retryCount, double timeoutSeconds);
    bool startUpload(BaseStream *stream, const QString &localPath, const QString &remotePath,
                     int retryCount, double timeoutSeconds);
    bool startUploadData(BaseStream *stream, const QByteArray &data, const QString &remotePath,
                         int retryCount, double timeoutSeconds);
    void cancelTransfer();

    // A transfer was started and its worker has not finished.
    bool isRunning() const { return m_running.load(); }
    // The running transfer has paused the stream's ordinary traffic.
    bool isStreamHeld() const { return m_streamHeld.load(); }

    // Waits for a finished worker to be joined; for owners and tests that
    // need the thread gone. Returns at once when none runs.
    void waitForFinished();

signals:
    void transferStarted();
    void transferProgress(qlonglong currentBytes, qlonglong totalBytes, double percent);
    void uploadCompressionProgress(int percent);
    void uploadChecksumStarting();
    void uploadTransferStarting();
    void transferFinished(TransState transState, QString message, bool isUpload);
    void sigCompressFileFinished(int totalFileBlocks);
    void transferLog(QString log);

private:
    struct Job;
    bool begin(BaseStream *stream, const char *what);
    void launch(std::shared_ptr<Job> job);
    void run(const std::shared_ptr<Job> &job);
    void joinWorker();

    std::atomic<bool> m_running{false};
    std::atomic<bool> m_streamHeld{false};
    std::atomic<bool> m_cancelling{false};
    std::mutex m_engineMutex;
    XMODEM *m_engine = nullptr; // the running transfer's, under m_engineMutex
    std::thread m_worker;
};
