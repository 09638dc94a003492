// Uploads: a file (hashed, compressed for machines that take compressed files, mirrored
// locally afterwards) or bytes held in memory.
#include "FileTransferManager.h"

#include "BaseStream.h"
#include "CNCStateManager.h"
#include "internal/ConsoleArgument.h"
#include "internal/QuickLZProcess.h"
#include "XMODEM.h"
#include "internal/FileTransferJob.h"
#include "internal/Log.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

constexpr char kUploadCancelled[] = "上传被取消";
constexpr char kCompressionCancelled[] = "Compression canceled.";
constexpr char kSourceMissing[] = "The upload source file does not exist.";
constexpr char kCompressFailed[] = "Failed to compress the upload file: %1";
constexpr char kCommandFailed[] = "Failed to send upload command";
constexpr char kUnreadable[] = "无法打开文件: ";
constexpr char kUploadException[] = "Upload Exception: %1";
constexpr char kEngineFailed[] = "File upload failed";
constexpr char kUploadTemplate[] = "fenrik-upload-XXXXXX.lz";
constexpr char kCompressedFileType[] = "lz";
constexpr qint64 kCopyBlock = 65536;

std::runtime_error uploadError(const QString &text)
{
    return std::runtime_error(text.toStdString());
}

// The copy replaces the old mirror file only once it is complete.
bool copyReplacing(const QString &from, const QString &to)
{
    QFile source(from);
    QSaveFile target(to);
    const bool fresh = !QFileInfo::exists(to);
    if (!source.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly))
        return false;
    if (fresh && !target.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    while (!source.atEnd()) {
        const QByteArray block = source.read(kCopyBlock);
        if (block.isEmpty() || target.write(block) != block.size())
            return false;
    }
    return target.commit();
}

} // namespace

std::shared_ptr<XMODEM> FileTransferManager::startUpload(BaseStream &stream,
                                                         const QString &remotePath,
                                                         bool &streamPaused)
{
    emit uploadTransferStarting();
    // Paused before the command: the machine's first answer must reach the engine.
    stream.pauseOtherOperations();
    streamPaused = true;
    m_isEngineActive = true;
    if (!sendTransferCommand(&stream, "upload", remotePath))
        throw std::runtime_error(kCommandFailed);
    return startEngine(stream);
}

TransState FileTransferManager::failedUpload(BaseStream &stream, bool streamPaused,
                                             const std::exception &error, QString &message)
{
    if (streamPaused)
        stopEngine(stream);
    m_isEngineActive = false;
    message = QString::fromLatin1(kUploadException).arg(QString::fromUtf8(error.what()));
    return m_cancelRequested.load() ? UPLOAD_CANCELED_BY_USER : UPLOAD_FAILED;
}

TransState FileTransferManager::executeUpload(const Job &job, QString &message)
{
    BaseStream &stream = *job.stream;
    QTemporaryFile compressed(QDir::temp().filePath(QString::fromLatin1(kUploadTemplate)));
    TransState result = UPLOAD_FAILED;
    bool streamPaused = false;
    try {
        emit uploadChecksumStarting();
        const QString md5 = calculateFileMd5(job.localPath);
        QString path = job.localPath;
        uploadPreOperations(path, compressed);
        if (m_cancelRequested.load())
            throw std::runtime_error(kUploadCancelled);

        const std::shared_ptr<XMODEM> engine = startUpload(stream, job.remotePath, streamPaused);

        std::ifstream input(QFile::encodeName(path).toStdString(), std::ios::binary);
        if (!input)
            throw uploadError(QString::fromUtf8(kUnreadable) + path);
        const auto progress = [&](int packetSize, int done, int total, int) {
            if (m_cancelRequested.load()) {
                engine->requestCancel();
                emit transferCancled(path, job.remotePath, qlonglong(packetSize) * done,
                                     qlonglong(packetSize) * total);
                return;
            }
            reportProgress(packetSize, done, total);
        };
        result = engine->send(input, md5, job.timeoutSeconds, progress);
        input.close();
        stopEngine(stream);
        streamPaused = false;

        switch (result) {
        case UPLOAD_SUCCESS:
            message = QStringLiteral("File uploaded successfully: %1").arg(job.localPath) +
                      speedSuffix(m_totalBytes);
            uploadFinishedOperations(job.localPath, job.remotePath);
            break;
        case UPLOAD_CANCELED_BY_USER:
            message = QStringLiteral("Studio canceled the upload");
            break;
        case UPLOAD_ALARM:
            message = engine->machineResponse();
            break;
        case UPLOAD_CANCELED_BY_MACHINE:
            message = QStringLiteral("File uploaded failed");
            break;
        default:
            message = QString::fromLatin1(kEngineFailed);
            break;
        }
    } catch (const std::exception &e) {
        result = failedUpload(stream, streamPaused, e, message);
    }
    if (!compressed.fileName().isEmpty() && QFile::exists(compressed.fileName()) &&
        !compressed.remove()) {
        message = QStringLiteral("Could not remove the temporary upload file: %1")
                      .arg(compressed.errorString());
        result = UPLOAD_FAILED;
    }
    return result;
}

FileTransferManager::UploadFailure FileTransferManager::uploadFailureOf(const QString &message)
{
    const auto thrown = [&message](const QString &reason) {
        return message.startsWith(QString::fromLatin1(kUploadException).arg(reason));
    };
    const QString packing = QString::fromLatin1(kCompressFailed).arg(QString());
    if (thrown(packing)) {
        const QString notStarted = QuickLZProcess::processErrorText(QProcess::FailedToStart);
        return message.endsWith(packing + notStarted) ? UploadFailure::PackerNotStarted
                                                      : UploadFailure::PackingFailed;
    }
    if (thrown(QString::fromLatin1(kSourceMissing)) || thrown(QString::fromUtf8(kUnreadable)) ||
        thrown(QString::fromUtf8(kMd5Unreadable)))
        return UploadFailure::SourceUnreadable;
    if (thrown(QString::fromLatin1(kCommandFailed)))
        return UploadFailure::CommandNotSent;
    if (message == QLatin1String(kEngineFailed))
        return UploadFailure::TransferFailed;
    return UploadFailure::Other;
}

void FileTransferManager::uploadPreOperations(QString &path, QTemporaryFile &compressed)
{
    if (path.endsWith(QLatin1String(".bin"))) {
        m_fileMode = FirmwareImage;
        return;
    }
    if (CNCStateManager::instance().ftype() == QLatin1String(kCompressedFileType)) {
        const QFileInfo source(path);
        if (!source.exists())
            throw std::runtime_error(kSourceMissing);
        if (source.size() <= kSmallFileBytes) {
            m_fileMode = SmallUpload;
        } else {
            m_fileMode = CompressedUpload;
            if (m_cancelRequested.load())
                throw std::runtime_error(kCompressionCancelled);
            if (!compressed.open())
                throw uploadError(compressed.errorString());
            const QString packed = compressed.fileName();
            compressed.close();
            emit uploadCompressionProgress(0);
            QuickLZProcess lzpack;
            if (!m_lzpackProgram.isEmpty())
                lzpack.setProgramPath(m_lzpackProgram);
            connect(&lzpack, &QuickLZProcess::progress, &lzpack, [this](int percent) {
                if (!m_cancelRequested.load())
                    emit uploadCompressionProgress(percent);
            });
            const bool packedOk = lzpack.compressFile(path, packed, 3, kLzpackTimeoutMs,
                                                      [this] { return m_cancelRequested.load(); });
            if (m_cancelRequested.load())
                throw std::runtime_error(kCompressionCancelled);
            if (!packedOk)
                throw uploadError(QString::fromLatin1(kCompressFailed).arg(lzpack.lastError()));
            const qint64 size = source.size();
            path = packed;
            emit sigCompressFileFinished(int((size + kSmallFileBytes - 1) / kSmallFileBytes));
        }
    } else {
        m_fileMode = PlainUpload;
    }
    qCDebug(lcMachineTransfer).noquote() << "# __uploadPreOperations sourceFilePath : " + path;
}

void FileTransferManager::uploadFinishedOperations(const QString &localPath,
                                                   const QString &remotePath)
{
    const FileMode mode = m_fileMode.load();
    if (localPath.isEmpty() ||
        (mode != CompressedUpload && mode != SmallUpload && mode != PlainUpload))
        return;
    // The machine's form carries a blank as a control byte; the mirror holds the real name.
    const QString folder = localMirrorDir(QString::fromStdString(
        Machine::Internal::unescapeConsoleArgument(remotePath.toStdString())));
    if (folder.isEmpty())
        return;
    const QString dest = folder + QFileInfo(localPath).fileName();
    const QString canonical = QFileInfo(localPath).canonicalFilePath();
    if (!canonical.isEmpty() && canonical == QFileInfo(dest).canonicalFilePath())
        return;
    const bool copied = copyReplacing(localPath, dest);
    qCDebug(lcMachineTransfer).noquote()
        << "StudioLocalTmpFilePath" << dest << "from" << localPath << (copied ? "" : "failed");
}

TransState FileTransferManager::executeUploadData(const Job &job, QString &message)
{
    BaseStream &stream = *job.stream;
    TransState result = UPLOAD_FAILED;
    bool streamPaused = false;
    try {
        emit uploadChecksumStarting();
        const QString md5 = QString::fromLatin1(
            QCryptographicHash::hash(job.data, QCryptographicHash::Md5).toHex());
        if (m_cancelRequested.load())
            throw std::runtime_error(kUploadCancelled);
        const std::shared_ptr<XMODEM> engine = startUpload(stream, job.remotePath, streamPaused);
        std::istringstream input(std::string(job.data.constData(), std::size_t(job.data.size())),
                                 std::ios::binary);
        const auto progress = [&](int packetSize, int done, int total, int) {
            if (m_cancelRequested.load()) {
                engine->requestCancel();
                emit transferCancledFileData(job.data, qlonglong(packetSize) * done,
                                             qlonglong(packetSize) * total);
                return;
            }
            reportProgress(packetSize, done, total);
        };
        result = engine->send(input, md5, job.timeoutSeconds, progress);
        stopEngine(stream);
        streamPaused = false;
        if (result == UPLOAD_SUCCESS)
            message = QStringLiteral("File uploaded successfully, bin fileData") +
                      speedSuffix(m_totalBytes);
        else if (result == UPLOAD_CANCELED_BY_USER)
            message = QStringLiteral("File uploaded failed");
        else
            message = QString::fromLatin1(kEngineFailed);
    } catch (const std::exception &e) {
        result = failedUpload(stream, streamPaused, e, message);
    }
    return result;
}
