#include "FileTransferManager.h"

#include "BaseStream.h"
#include "MachineFrame.h"
#include "XMODEM.h"
#include "internal/Bytes.h"
#include "internal/Log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <fstream>
#include <sstream>

using Machine::Internal::toBytes;
using Machine::Internal::toVector;

struct FileTransferManager::Job
{
    bool upload = false;
    BaseStream *stream = nullptr;
    QString remotePath;
    QString localPath;
    QByteArray data; // upload of bytes held in memory
    bool fromMemory = false;
    int retryCount = 0;
    double timeoutSeconds = 0.0;
};

namespace {

QString modeForStream(BaseStream &stream)
{
    switch (stream.type()) {
    case BaseStream::TYPE_USB:
        return QString::fromLatin1(XMODEM::MODE_USB);
    case BaseStream::TYPE_WIFI:
        return QString::fromLatin1(XMODEM::MODE_WIFI);
    default:
        return QString::fromLatin1(XMODEM::MODE_SERIAL);
    }
}

} // namespace

FileTransferManager::FileTransferManager(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<TransState>("TransState");
}

FileTransferManager::~FileTransferManager()
{
    cancelTransfer();
    joinWorker();
}

bool FileTransferManager::begin(BaseStream *stream, const char *what)
{
    if (m_running.load()) {
        qCWarning(lcMachineTransfer).noquote() << "Another transfer is in progress" << what;
        return false;
    }
    if (!stream) {
        qCCritical(lcMachineTransfer).noquote() << "Stream is null" << what;
        return false;
    }
    return true;
}

bool FileTransferManager::startDownload(BaseStream *stream, const QString &remotePath,
                                        const QString &localPath, const QString &encodedRemotePath,
                                        int retryCount, double timeoutSeconds)
{
    if (!begin(stream, ", Downloading"))
        return false;
    auto job = std::make_shared<Job>();
    job->stream = stream;
    job->remotePath = encodedRemotePath.isEmpty() ? remotePath : encodedRemotePath;
    job->localPath = localPath;
    job->retryCount = retryCount;
    job->timeoutSeconds = timeoutSeconds;
    launch(job);
    emit transferStarted();
    return true;
}

bool FileTransferManager::startUpload(BaseStream *stream, const QString &localPath,
                                      const QString &remotePath, int retryCount,
                                      double timeoutSeconds)
{
    if (m_running.load()) {
        qCWarning(lcMachineTransfer) << "Another transfer is in progress";
        return false;
    }
    if (!QFileInfo(localPath).isFile()) {
        qCCritical(lcMachineTransfer).noquote() << "File does not exist: " + localPath;
        return false;
    }
    if (!begin(stream, ""))
        return false;
    auto job = std::make_shared<Job>();
    job->upload = true;
    job->stream = stream;
    job->localPath = localPath;
    job->remotePath = remotePath;
    job->retryCount = retryCount;
    job->timeoutSeconds = timeoutSeconds;
    launch(job);
    return true;
}

bool FileTransferManager::startUploadData(BaseStream *stream, const QByteArray &data,
                                          const QString &remotePath, int retryCount,
                                          double timeoutSeconds)
{
    if (!begin(stream, ""))
        return false;
    auto job = std::make_shared<Job>();
    job->upload = true;
    job->stream = stream;
    job->data = data;
    job->fromMemory = true;
    job->remotePath = remotePath;
    job->retryCount = retryCount;
    job->timeoutSeconds = timeoutSeconds;
    launch(job);
    return true;
}

void FileTransferManager::cancelTransfer()
{
    if (!m_running.load() || m_cancelling.exchange(true))
        return;
    qCInfo(lcMachineTransfer) << "Cancelling file transfer";
    emit transferLog(tr("Transfer is canceled manually."));
    std::lock_guard<std::mutex> lock(m_engineMutex);
    if (m_engine)
        m_engine->requestCancel();
}

void FileTransferManager::waitForFinished()
{
    joinWorker();
}

void FileTransferManager::joinWorker()
{
    if (m_worker.joinable() && m_worker.get_id() != std::this_thread::get_id())
        m_worker.join();
}

void FileTransferManager::launch(std::shared_ptr<Job> job)
{
    // The previous worker has cleared its flag and is only returning.
    joinWorker();
    m_cancelling = false;
    m_running = true;
    m_worker = std::thread([this, job] { run(job); });
}

void FileTransferManager::run(const std::shared_ptr<Job> &job)
{
    BaseStream &stream = *job->stream;
    XMODEM engine(
        [&stream](int count, double timeout) {
            return toBytes(stream.readForTransfer(count, timeout));
        },
        [&stream](const QByteArray &frame) { stream.sendForTransfer(toVector(frame)); },
        modeForStream(stream));
    engine.setLinkState([&stream] { return stream.isOpen(); });
    {
        std::lock_guard<std::mutex> lock(m_engineMutex);
        m_engine = &engine;
        if (m_cancelling.load())
            engine.requestCancel();
    }

    TransState outcome = job->upload ? UPLOAD_FAILED : DOWNLOAD_FAILED;
    QString message = job->remotePath;
    qlonglong totalBytes = 0;
    const auto progress = [this, &totalBytes](int packetSize, int sequence, int totalPackets, int) {
        const qlonglong total = totalBytes > 0 ? totalBytes : qlonglong(packetSize) * totalPackets;
        const qlonglong current = std::min(total, qlonglong(packetSize) * sequence);
        emit transferProgress(current, total,
                              totalPackets > 0 ? 100.0 * sequence / totalPackets : 0.0);
    };

    const auto announce = [&](const char *verb) {
        stream.pauseOtherOperations();
        m_streamHeld = true;
        const QByteArray line = QByteArray(verb) + ' ' + job->remotePath.toUtf8();
        stream.sendForTransfer(
            toVector(MachineFrame::build(MachinePacketType::FILE_COMMAND, line)));
    };

    if (job->upload) {
        QByteArray content = job->data;
        bool readable = true;
        if (!job->fromMemory) {
            QFile file(job->localPath);
            readable = file.open(QIODevice::ReadOnly);
            if (readable)
                content = file.readAll();
        }
        if (!readable) {
            outcome = LOCAL_FILE_ERROR;
            message = job->localPath;
        } else {
            emit uploadChecksumStarting();
            const QByteArray md5 =
                QCryptographicHash::hash(content, QCryptographicHash::Md5).toHex();
            totalBytes = content.size();
            emit uploadTransferStarting();
            announce("upload");
            std::istringstream in(std::string(content.constData(), std::size_t(content.size())),
                                  std::ios::binary);
            outcome = engine.send(in, QString::fromLatin1(md5), job->timeoutSeconds, progress);
        }
    } else {
        // Into a side file first, so a failed download never replaces a good copy.
        const QString partPath = job->localPath + QStringLiteral(".part");
        QDir().mkpath(QFileInfo(job->localPath).absolutePath());
        std::ofstream out(QFile::encodeName(partPath).toStdString(),
                          std::ios::binary | std::ios::trunc);
        if (!out) {
            outcome = LOCAL_FILE_ERROR;
            message = job->localPath;
        } else {
            announce("download");
            outcome =
                engine.recv(out, QString(), job->retryCount, job->timeoutSeconds, 0.0, progress);
            out.close();
            if (outcome == DOWNLOAD_SUCCESS) {
                QFile::remove(job->localPath);
                if (!QFile::rename(partPath, job->localPath)) {
                    outcome = LOCAL_FILE_ERROR;
                    message = job->localPath;
                }
            } else {
                QFile::remove(partPath);
                if (!engine.machineResponse().isEmpty())
                    message = engine.machineResponse();
            }
        }
    }

    {
        std::lock_guard<std::mutex> lock(m_engineMutex);
        m_engine = nullptr;
    }
    if (m_streamHeld.exchange(false))
        stream.resumeOtherOperations();
    m_running = false;
    emit transferFinished(outcome, message, job->upload);
}
