#pragma once

#include "TransState.h"
#include "XMODEM.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>

class BaseStream;
class QThread;
class QTemporaryFile;

// Moves whole files between the host and the machine's SD card, one transfer at a time, on a
// thread of its own: hashes the file with MD5, compresses uploads with lzpack for machines
// that take compressed files ("lz" file type), announces the transfer with a file command
// frame, drives the packet engine over the stream and keeps copies of the machine's programs
// in a local mirror folder. Downloads land in a side file and replace the destination only
// once complete, decompressed when the machine sent a compressed container.
//
// Start and cancel on the thread that owns the manager; transferFinished is emitted there,
// once per started transfer, after isRunning() turned false. The flags may be read from any
// thread. The stream must outlive the transfer.
class FileTransferManager : public QObject
{
    Q_OBJECT

public:
    enum FileMode : int
    {
        NoFileMode = 0,
        FirmwareImage = 1,
        CompressedUpload = 2,
        SmallUpload = 3,
        PlainUpload = 4,
        ConfigDownload = 5,
        CompressedDownload = 6,
        MirroredSmallDownload = 7,
        PlainDownload = 8,
    };

    // Files up to this size go uncompressed; smaller mirror copies count as small downloads.
    static constexpr qint64 kSmallFileBytes = 4096;
    static constexpr int kLzpackTimeoutMs = 300000;

    explicit FileTransferManager(QObject *parent = nullptr);
    // Cancels a running transfer and waits for its thread.
    ~FileTransferManager() override;

    // rawRemotePath, when not empty, is sent as the machine listed it, without escaping.
    // timeoutSeconds is the packet engine's wait per machine request.
    bool startDownload(BaseStream *stream, const QString &remotePath, const QString &localPath,
                       const QString &rawRemotePath, int retryCount, double timeoutSeconds);
    bool startUpload(BaseStream *stream, const QString &localPath, const QString &remotePath,
                     int retryCount, double timeoutSeconds);
    bool startUploadData(BaseStream *stream, const QByteArray &data, const QString &remotePath,
                         int retryCount, double timeoutSeconds);
    void cancelTransfer();

    // A transfer was started and has not been reported yet.
    bool isRunning() const { return m_isTransferring.load(); }
    // The running transfer's packet engine owns the stream.
    bool isStreamHeld() const { return m_isEngineActive.load(); }
    FileMode fileMode() const { return m_fileMode.load(); }

    // Waits for the running transfer's thread and reports its result now, for owners that
    // must have it gone. Returns at once when none runs.
    void waitForFinished();

    // The file's MD5 as 32 lower-case hex digits; stops between blocks on a cancel request.
    // Throws std::runtime_error when it cannot read the file or was cancelled.
    QString calculateFileMd5(const QString &path);
    static QString fileMd5(const QString &path);

    // The local folder (with a trailing "/") that mirrors the folder of a file under
    // "/sd/gcodes" or "/sd/videos", created when missing; empty for any other remote path,
    // for one with "..", empty or control-character parts or backslashes, and when it cannot
    // be created under the mirror root.
    static QString localMirrorDir(const QString &remotePath);
    // The console escaping of a remote path (space, ?, *, !, ~ as 0x01..0x05).
    static QString escapeRemotePath(const QString &remotePath);
    // Whether the file is a whole lzpack container: every packet header walked, sizes
    // consistent, the two-byte sum exactly at the end.
    static bool isLzpackContainer(const QString &path);

    // Why an upload failed, told by the message its transferFinished carried.
    enum class UploadFailure
    {
        PackerNotStarted, // lzpack could not be started
        PackingFailed,    // lzpack ran but did not pack the file
        SourceUnreadable, // the local file is gone or cannot be read
        CommandNotSent,   // the machine was never asked to take the file
        TransferFailed,   // the packet transfer broke off
        Other,
    };
    static UploadFailure uploadFailureOf(const QString &message);

    // The lzpack tool to run; empty for the one beside the program.
    void setLzpackProgram(const QString &path) { m_lzpackProgram = path; }
    // Pacing of the packet engine for the following transfers; unset, the engine's own.
    void setEngineTiming(const XMODEM::Timing &timing) { m_engineTiming = timing; }

signals:
    void transferStarted(bool isUpload, QString filename);
    void transferProgress(qlonglong currentBytes, qlonglong totalBytes, double percent);
    // For UPLOAD_ALARM and DOWNLOAD_ALARM the message is the machine's alarm text.
    void transferFinished(TransState transState, QString message, bool isUpload);
    void transferLog(QString log);
    void transferCancled(QString sourceFile, QString destinationPath, qlonglong currentBytes,
                         qlonglong totalBytes);
    void transferCancledFileData(QByteArray fileData, qlonglong currentBytes, qlonglong totalBytes);
    void sigCompressFileFinished(int totalFileBlocks);
    void uploadCompressionProgress(int percent);
    void uploadChecksumStarting();
    void uploadTransferStarting();

private slots:
    void onThreadFinished();

private:
    struct Job;
    bool refuseStart(BaseStream *stream, const char *busy, const char *noStream) const;
    void launch(std::shared_ptr<Job> job);
    void run(const Job &job);

    TransState executeUpload(const Job &job, QString &message);
    TransState executeUploadData(const Job &job, QString &message);
    TransState executeDownload(const Job &job, QString &message);
    void uploadPreOperations(QString &path, QTemporaryFile &compressed);
    void uploadFinishedOperations(const QString &localPath, const QString &remotePath);
    void downloadPreOperations(const QString &remotePath, QString &destination);
    // Moves what arrived in `received` (unpacked when it is a container) over the destination;
    // throws when that fails.
    void downloadFinishedOperations(const QString &destination, QTemporaryFile &received,
                                    const QString &remotePath);
    bool isQuickLzCompressed(const QString &path, const QString &remotePath) const;
    bool sendTransferCommand(BaseStream *stream, const char *verb, const QString &argument);
    std::shared_ptr<XMODEM> startEngine(BaseStream &stream);
    void stopEngine(BaseStream &stream);
    QString speedSuffix(qint64 bytes) const;
    // The engine's packet count as bytes done and a percentage.
    void reportProgress(int packetSize, int done, int total);
    // Pauses the stream, asks the machine to take the file and starts the engine.
    std::shared_ptr<XMODEM> startUpload(BaseStream &stream, const QString &remotePath,
                                        bool &streamPaused);
    // Ends an upload that threw: the stream resumes and the message says why.
    TransState failedUpload(BaseStream &stream, bool streamPaused, const std::exception &error,
                            QString &message);

    std::atomic<bool> m_isTransferring{false};
    std::atomic<bool> m_isEngineActive{false};
    std::atomic<bool> m_cancelRequested{false};
    QThread *m_thread = nullptr; // owned
    bool m_finishPending = false;
    TransState m_transState = TRANSFER_ERROR;
    QString m_message;
    std::mutex m_engineMutex;
    std::weak_ptr<XMODEM> m_xmodem; // under m_engineMutex
    std::atomic<qint64> m_currentBytes{0};
    qint64 m_totalBytes = 0;
    qint64 m_startTime = 0;
    bool m_isUpload = false;
    QString m_fileName;
    std::atomic<FileMode> m_fileMode{NoFileMode};
    QString m_lzpackProgram;
    std::optional<XMODEM::Timing> m_engineTiming;
};
