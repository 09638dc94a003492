#include "FileTransferManager.h"

#include "BaseStream.h"
#include "MachineFrame.h"
#include "XMODEM.h"
#include "internal/Bytes.h"
#include "internal/ConsoleArgument.h"
#include "internal/FileTransferJob.h"
#include "internal/Log.h"

#include <lzpack/LzpackContainer.h>
#include <lzpack/QlzFormat.h>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>

#include <stdexcept>

using Machine::Internal::toBytes;
using Machine::Internal::toVector;

namespace {

constexpr qint64 kMd5Block = 1048576;
constexpr int kUsbCommandPauseMs = 50;

constexpr char kMd5Cancelled[] = "MD5计算被取消";

struct MirrorRoot
{
    const char *remotePrefix;
    const char *localFolder;
};
const MirrorRoot kMirrorRoots[] = {{"/sd/gcodes", "/GCodes"}, {"/sd/videos", "/Videos"}};

QString transferModeFor(BaseStream &stream)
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

// A part of a machine path that may name a local folder or file.
bool isSafeMirrorPart(const QString &part)
{
    if (part.isEmpty() || part == QLatin1String("..") || part == QLatin1String("."))
        return false;
    for (const QChar c : part)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || c == QLatin1Char('\\'))
            return false;
    return true;
}

QString md5Of(QFile &file, const std::atomic<bool> *cancel)
{
    QCryptographicHash hash(QCryptographicHash::Md5);
    qint64 total = 0;
    while (!file.atEnd()) {
        if (cancel && cancel->load()) {
            file.close();
            throw std::runtime_error(kMd5Cancelled);
        }
        const QByteArray block = file.read(kMd5Block);
        if (block.isEmpty())
            break;
        hash.addData(block);
        total += block.size();
        // Lets the link's other threads in while a large file is hashed.
        if (total % kMd5Block == 0)
            QThread::msleep(1);
    }
    file.close();
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace

FileTransferManager::FileTransferManager(QObject *parent) : QObject(parent)
{
    qRegisterMetaType<TransState>("TransState");
}

FileTransferManager::~FileTransferManager()
{
    cancelTransfer();
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
}

bool FileTransferManager::refuseStart(BaseStream *stream, const char *busy,
                                      const char *noStream) const
{
    if (m_isTransferring.load()) {
        qCWarning(lcMachineTransfer).noquote() << busy;
        return true;
    }
    if (!stream) {
        qCCritical(lcMachineTransfer).noquote() << noStream;
        return true;
    }
    return false;
}

bool FileTransferManager::startUpload(BaseStream *stream, const QString &localPath,
                                      const QString &remotePath, int retryCount,
                                      double timeoutSeconds)
{
    if (m_isTransferring.load()) {
        qCWarning(lcMachineTransfer) << "Another transfer is in progress";
        return false;
    }
    const QFileInfo source(localPath);
    if (!source.exists() || !source.isFile()) {
        qCCritical(lcMachineTransfer).noquote() << "File does not exist: " + localPath;
        return false;
    }
    if (refuseStart(stream, "Another transfer is in progress", "Stream is null"))
        return false;
    auto job = std::make_shared<Job>();
    job->kind = Job::Kind::Upload;
    job->stream = stream;
    job->localPath = localPath;
    job->remotePath = remotePath;
    job->retryCount = retryCount;
    job->timeoutSeconds = timeoutSeconds;
    m_totalBytes = source.size();
    m_isUpload = true;
    m_fileName = source.fileName();
    launch(job);
    return true;
}

bool FileTransferManager::startUploadData(BaseStream *stream, const QByteArray &data,
                                          const QString &remotePath, int retryCount,
                                          double timeoutSeconds)
{
    if (refuseStart(stream, "Another transfer is in progress fileData transfering...",
                    "Stream is null, fileData transfering..."))
        return false;
    auto job = std::make_shared<Job>();
    job->kind = Job::Kind::UploadData;
    job->stream = stream;
    job->data = data;
    job->remotePath = remotePath;
    job->retryCount = retryCount;
    job->timeoutSeconds = timeoutSeconds;
    m_totalBytes = data.size();
    m_isUpload = true;
    m_fileName = remotePath.section(QLatin1Char('/'), -1);
    launch(job);
    return true;
}

bool FileTransferManager::startDownload(BaseStream *stream, const QString &remotePath,
                                        const QString &localPath, const QString &rawRemotePath,
                                        int retryCount, double timeoutSeconds)
{
    if (refuseStart(stream, "Another transfer is in progress, Downloading",
                    "Stream is null, Downloading"))
        return false;
    QString destination = localPath;
    downloadPreOperations(remotePath, destination);
    auto job = std::make_shared<Job>();
    job->kind = Job::Kind::Download;
    job->stream = stream;
    job->remotePath = remotePath;
    job->localPath = destination;
    job->commandArgument = rawRemotePath.isEmpty() ? escapeRemotePath(remotePath) : rawRemotePath;
    job->retryCount = retryCount;
    job->timeoutSeconds = timeoutSeconds;
    m_totalBytes = 0;
    m_isUpload = false;
    m_fileName = QFileInfo(destination).fileName();
    launch(job);
    return true;
}

void FileTransferManager::launch(std::shared_ptr<Job> job)
{
    // The previous transfer has been reported; its thread is only returning.
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
    m_isTransferring = true;
    m_cancelRequested = false;
    m_isEngineActive = false;
    m_currentBytes = 0;
    m_startTime = QDateTime::currentMSecsSinceEpoch();
    m_finishPending = true;
    m_thread = QThread::create([this, job] { run(*job); });
    connect(m_thread, &QThread::finished, this, &FileTransferManager::onThreadFinished);
    m_thread->start(QThread::InheritPriority);
    emit transferStarted(m_isUpload, m_fileName);
}

void FileTransferManager::run(const Job &job)
{
    QString message;
    TransState state = TRANSFER_ERROR;
    switch (job.kind) {
    case Job::Kind::Upload:
        state = executeUpload(job, message);
        break;
    case Job::Kind::UploadData:
        state = executeUploadData(job, message);
        break;
    case Job::Kind::Download:
        state = executeDownload(job, message);
        break;
    }
    m_transState = state;
    m_message = message;
}

void FileTransferManager::cancelTransfer()
{
    if (!m_isTransferring.load() || m_cancelRequested.exchange(true))
        return;
    qCInfo(lcMachineTransfer) << "Cancelling file transfer";
    m_isEngineActive = false;
    emit transferLog(tr("Transfer is canceled manually."));
    std::lock_guard<std::mutex> lock(m_engineMutex);
    if (const std::shared_ptr<XMODEM> engine = m_xmodem.lock()) {
        qCInfo(lcMachineTransfer) << "Cancelling XMODEM modem directly";
        engine->requestCancel();
    }
}

void FileTransferManager::waitForFinished()
{
    if (!m_thread)
        return;
    m_thread->wait();
    onThreadFinished();
}

void FileTransferManager::onThreadFinished()
{
    if (!m_finishPending)
        return;
    m_finishPending = false;
    const TransState state = m_transState;
    const QString message = m_message;
    const bool isUpload = m_isUpload;
    m_isTransferring = false;
    m_isEngineActive = false;
    {
        std::lock_guard<std::mutex> lock(m_engineMutex);
        m_xmodem.reset();
    }
    qCInfo(lcMachineTransfer).noquote()
        << QStringLiteral("Transfer thread finished, duration: %1 ms")
               .arg(QDateTime::currentMSecsSinceEpoch() - m_startTime);
    emit transferFinished(state, message, isUpload);
}

bool FileTransferManager::sendTransferCommand(BaseStream *stream, const char *verb,
                                              const QString &argument)
{
    if (!stream)
        return false;
    const QString command = QLatin1String(verb) + QLatin1Char(' ') + argument;
    const bool upload = qstrcmp(verb, "upload") == 0;
    qCInfo(lcMachineTransfer).noquote()
        << (upload ? "Sending upload command: " : "Sending download command: ") + command;
    stream->sendForTransfer(
        toVector(MachineFrame::build(MachinePacketType::FILE_COMMAND, command.toUtf8())));
    if (stream->type() == BaseStream::TYPE_USB)
        QThread::msleep(kUsbCommandPauseMs);
    qCInfo(lcMachineTransfer).noquote()
        << (upload ? "Upload command sent: " : "Download command sent: ") + argument;
    return true;
}

std::shared_ptr<XMODEM> FileTransferManager::startEngine(BaseStream &stream)
{
    auto engine = std::make_shared<XMODEM>(
        [&stream](int count, double timeout) {
            return toBytes(stream.readForTransfer(count, timeout));
        },
        [&stream](const QByteArray &frame) { stream.sendForTransfer(toVector(frame)); },
        transferModeFor(stream));
    engine->setLinkState([&stream] { return stream.isOpen(); });
    if (m_engineTiming)
        engine->setTiming(*m_engineTiming);
    std::lock_guard<std::mutex> lock(m_engineMutex);
    m_xmodem = engine;
    if (m_cancelRequested.load())
        engine->requestCancel();
    return engine;
}

void FileTransferManager::stopEngine(BaseStream &stream)
{
    m_isEngineActive = false;
    {
        std::lock_guard<std::mutex> lock(m_engineMutex);
        m_xmodem.reset();
    }
    stream.resumeOtherOperations();
}

void FileTransferManager::reportProgress(int packetSize, int done, int total)
{
    const qlonglong current = qlonglong(packetSize) * done;
    m_currentBytes = current;
    emit transferProgress(current, qlonglong(packetSize) * total,
                          total < 1 ? 0.0 : double(done) * 100.0 / total);
}

QString FileTransferManager::speedSuffix(qint64 bytes) const
{
    const qint64 elapsed = QDateTime::currentMSecsSinceEpoch() - m_startTime;
    if (elapsed <= 0)
        return {};
    const double kbPerSecond = double(bytes) / 1024.0 / (double(elapsed) / 1000.0);
    return tr(" (Speed: %1 KB/s)").arg(QString::number(kbPerSecond, 'f', 1));
}

QString FileTransferManager::calculateFileMd5(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(std::string(kMd5Unreadable) + path.toStdString());
    return md5Of(file, &m_cancelRequested);
}

QString FileTransferManager::fileMd5(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(std::string(kMd5Unreadable) + path.toStdString());
    return md5Of(file, nullptr);
}

QString FileTransferManager::escapeRemotePath(const QString &remotePath)
{
    return QString::fromStdString(
        Machine::Internal::escapeConsoleArgument(remotePath.toStdString()));
}

QString FileTransferManager::localMirrorDir(const QString &remotePath)
{
    // Machine paths become local folders: only the two mirrored trees, and nothing in them
    // that could climb out or name something other than a plain folder.
    for (const MirrorRoot &root : kMirrorRoots) {
        const QString prefix = QLatin1String(root.remotePrefix);
        if (!remotePath.startsWith(prefix + QLatin1Char('/')))
            continue;
        const QStringList parts = remotePath.mid(prefix.size() + 1).split(QLatin1Char('/'));
        for (const QString &part : parts)
            if (!isSafeMirrorPart(part))
                return {};
        const QString appData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        if (appData.isEmpty())
            return {};
        QString base = appData + QLatin1String(root.localFolder);
        base.replace(QLatin1Char('\\'), QLatin1Char('/'));
        QString folder = base;
        for (int i = 0; i + 1 < parts.size(); ++i) {
            folder += QLatin1Char('/') + parts.at(i);
            // Checked before anything is created below it: a planted link leads elsewhere.
            const QFileInfo level(folder);
            if (level.isSymLink() || (level.exists() && !level.isDir()))
                return {};
        }
        if (!QDir().mkpath(folder))
            return {};
        // A link planted inside the mirror must not lead elsewhere.
        const QString canonicalBase = QFileInfo(base).canonicalFilePath();
        const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
        if (canonicalBase.isEmpty() ||
            (canonicalFolder != canonicalBase &&
             !canonicalFolder.startsWith(canonicalBase + QLatin1Char('/'))))
            return {};
        return folder + QLatin1Char('/');
    }
    return {};
}

bool FileTransferManager::isLzpackContainer(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const qint64 size = file.size();
    if (size < qint64(lzpack::kChecksumSize))
        return false;
    const qint64 end = size - qint64(lzpack::kChecksumSize);
    qint64 at = 0;
    bool sawShortChunk = false;
    while (at < end) {
        // Only the last chunk may hold fewer bytes than a full one.
        if (sawShortChunk || end - at < qint64(lzpack::kLengthFieldSize))
            return false;
        const QByteArray field = file.read(qint64(lzpack::kLengthFieldSize));
        if (field.size() != int(lzpack::kLengthFieldSize))
            return false;
        quint32 length = 0;
        for (const char c : field)
            length = (length << 8) | quint8(c);
        at += qint64(lzpack::kLengthFieldSize);
        if (length < lzpack::kQlzShortHeaderSize || qint64(length) > end - at)
            return false;
        const QByteArray head =
            file.read(std::min<qint64>(length, qint64(lzpack::kQlzLongHeaderSize)));
        lzpack::QlzHeader header;
        if (!lzpack::qlzReadHeader(reinterpret_cast<const std::uint8_t *>(head.constData()),
                                   std::size_t(head.size()), header) ||
            header.packetSize != length || header.uncompressedSize == 0 ||
            header.uncompressedSize > lzpack::kChunkSize)
            return false;
        sawShortChunk = header.uncompressedSize < lzpack::kChunkSize;
        at += length;
        if (!file.seek(at))
            return false;
    }
    return at == end;
}
