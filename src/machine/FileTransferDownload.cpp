// Downloads: skipped when the local copy has the machine's MD5, received into a side file,
// decompressed when the machine sent an lzpack container, then saved over the destination in
// one step.
#include "FileTransferManager.h"

#include "BaseStream.h"
#include "CNCStateManager.h"
#include "QuickLZProcess.h"
#include "XMODEM.h"
#include "internal/FileTransferJob.h"
#include "internal/Log.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <fstream>
#include <stdexcept>

namespace {

constexpr char kDownloadCancelled[] = "下载被取消";
constexpr char kConfigFile[] = "config.txt";
constexpr char kCompressedSuffix[] = ".lz";
constexpr char kCompressedType[] = "lz";
constexpr qint64 kSaveBlock = 65536;
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

std::runtime_error downloadError(const QString &text)
{
    return std::runtime_error(text.toStdString());
}

} // namespace

void FileTransferManager::downloadPreOperations(const QString &remotePath, QString &destination)
{
    if (remotePath.endsWith(QLatin1String(kConfigFile))) {
        m_fileMode = ConfigDownload;
        return;
    }
    const bool compressing = CNCStateManager::instance().ftype() == QLatin1String(kCompressedType);
    m_fileMode = compressing ? CompressedDownload : PlainDownload;
    const QString folder = localMirrorDir(remotePath);
    if (folder.isEmpty())
        return;
    const QString name = remotePath.section(QLatin1Char('/'), -1);
    const QFileInfo mirror(folder + name);
    if (!compressing) {
        if (mirror.exists())
            destination = mirror.filePath();
        return;
    }
    if (mirror.exists()) {
        if (mirror.size() < kSmallFileBytes) {
            m_fileMode = MirroredSmallDownload;
            destination = mirror.filePath();
        }
        return;
    }
    const QString packedMirror =
        folder + QLatin1String(kCompressedSuffix) + QLatin1Char('/') + name;
    if (QFileInfo::exists(packedMirror))
        destination = packedMirror;
}

TransState FileTransferManager::executeDownload(const Job &job, QString &message)
{
    BaseStream &stream = *job.stream;
    const QString &destination = job.localPath;
    const QString receiveFile = destination + QStringLiteral(".tmp");
    TransState result = TRANSFER_ERROR;
    message = tr("message[Perform download operation]");
    bool streamPaused = false;
    try {
        const QString localMd5 =
            QFileInfo::exists(destination) ? calculateFileMd5(destination) : QString();
        stream.pauseOtherOperations();
        streamPaused = true;
        m_isEngineActive = true;
        if (!sendTransferCommand(&stream, "download", job.commandArgument))
            throw std::runtime_error("Failed to send download command");
        if (m_cancelRequested.load())
            throw std::runtime_error(kDownloadCancelled);
        const std::shared_ptr<XMODEM> engine = startEngine(stream);

        // The user's own data: made private before a byte arrives.
        QFile created(receiveFile);
        const bool made = created.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                          created.setPermissions(kOwnerOnly);
        created.close();
        std::ofstream output(QFile::encodeName(receiveFile).toStdString(),
                             std::ios::binary | std::ios::trunc);
        if (!made || !output) {
            result = LOCAL_FILE_ERROR;
            throw downloadError(QStringLiteral("Failed to create file: %1").arg(destination));
        }
        const auto progress = [&](int packetSize, int done, int total, int) {
            if (m_cancelRequested.load()) {
                engine->requestCancel();
                return;
            }
            reportProgress(packetSize, done, total);
        };
        result = engine->recv(output, localMd5, job.retryCount, job.timeoutSeconds, 0.1, progress);
        const QString response = engine->machineResponse();
        output.close();
        stopEngine(stream);
        streamPaused = false;
        if (output.fail()) {
            result = TRANSFER_ERROR;
            throw downloadError(
                QStringLiteral("Failed to save downloaded data: %1").arg(receiveFile));
        }

        const auto withMachineText = [&](const QString &text) {
            QString full = text + QStringLiteral("\n[%1]").arg(job.remotePath);
            if (!response.isEmpty())
                full += QLatin1Char('\n') + response;
            return full;
        };
        switch (result) {
        case DOWNLOAD_SUCCESS:
            downloadFinishedOperations(destination, receiveFile, job.remotePath);
            message = QStringLiteral("File downloaded successfully: [%1]").arg(job.remotePath) +
                      speedSuffix(m_currentBytes.load());
            break;
        case DOWNLOAD_SAME_MD5:
            QFile::remove(receiveFile);
            message = QStringLiteral(
                          "The file MD5 comparison is successful. No need to download the file: "
                          "[%1]")
                          .arg(job.remotePath);
            break;
        case DOWNLOAD_ALARM:
            QFile::remove(receiveFile);
            break;
        case DOWNLOAD_CANCELED_BY_USER:
            QFile::remove(receiveFile);
            message = QStringLiteral("Download failed, Studio canceled the download!");
            break;
        case DOWNLOAD_CANCELED_BY_MACHINE:
            QFile::remove(receiveFile);
            message = withMachineText(
                QStringLiteral("Download failed, the machine canceled the download!"));
            break;
        case DOWNLOAD_OPEN_FAILED:
            QFile::remove(receiveFile);
            message = withMachineText(
                QStringLiteral("Download failed, the machine could not open the file!"));
            break;
        case DOWNLOAD_FAILED:
            QFile::remove(receiveFile);
            message = QStringLiteral("Download failed, network timeout or communication error!");
            break;
        default:
            QFile::remove(receiveFile);
            qCDebug(lcMachineTransfer) << "# transState default value!";
            break;
        }
    } catch (const std::exception &e) {
        if (streamPaused)
            stopEngine(stream);
        m_isEngineActive = false;
        result = result == LOCAL_FILE_ERROR ? LOCAL_FILE_ERROR : TRANSFER_ERROR;
        message = QString::fromUtf8(e.what());
        qCCritical(lcMachineTransfer).noquote() << "Download processing failed: " + message;
        QFile::remove(receiveFile);
    }
    return result;
}

bool FileTransferManager::isQuickLzCompressed(const QString &path, const QString &remotePath) const
{
    // Two leading zero bytes are also how a plain binary file may start: only a file the
    // machine names as compressed, and that walks as a whole container, is unpacked.
    return CNCStateManager::instance().ftype() == QLatin1String(kCompressedType) &&
           remotePath.endsWith(QLatin1String(kCompressedSuffix)) && isLzpackContainer(path);
}

void FileTransferManager::downloadFinishedOperations(const QString &destination,
                                                     const QString &receiveFile,
                                                     const QString &remotePath)
{
    if (destination.isEmpty())
        throw std::runtime_error("Download destination is empty");
    QString source = receiveFile;
    QTemporaryFile unpacked(destination + QStringLiteral(".decompressed.XXXXXX"));
    const FileMode mode = m_fileMode.load();
    // Decided from what arrived, not from the size of an older local copy.
    if ((mode == CompressedDownload || mode == MirroredSmallDownload) &&
        isQuickLzCompressed(receiveFile, remotePath)) {
        if (!unpacked.open())
            throw downloadError(QStringLiteral("Failed to create decompression file: %1")
                                    .arg(unpacked.errorString()));
        source = unpacked.fileName();
        unpacked.close();
        QuickLZProcess lzpack;
        if (!m_lzpackProgram.isEmpty())
            lzpack.setProgramPath(m_lzpackProgram);
        if (!lzpack.decompressFile(receiveFile, source, kLzpackTimeoutMs))
            throw downloadError(
                QStringLiteral("Failed to decompress downloaded file: %1").arg(lzpack.lastError()));
    }

    QFile input(source);
    QSaveFile saved(destination);
    const bool fresh = !QFileInfo::exists(destination);
    const bool inputOpen = input.open(QIODevice::ReadOnly);
    if (!inputOpen || !saved.open(QIODevice::WriteOnly) ||
        (fresh && !saved.setPermissions(kOwnerOnly)))
        throw downloadError(QStringLiteral("Failed to open downloaded file for saving: %1")
                                .arg(inputOpen ? saved.errorString() : input.errorString()));
    while (!input.atEnd()) {
        const QByteArray block = input.read(kSaveBlock);
        if (block.isEmpty() || saved.write(block) != block.size())
            throw downloadError(
                QStringLiteral("Failed to write downloaded file: %1").arg(destination));
    }
    input.close();
    if (!saved.commit())
        throw downloadError(
            QStringLiteral("Failed to save downloaded file: %1").arg(saved.errorString()));
    if (!QFile::remove(receiveFile))
        throw downloadError(
            QStringLiteral("Failed to remove download temporary file: %1").arg(receiveFile));
}
