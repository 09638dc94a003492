// Downloads: skipped when the local copy has the machine's MD5, received into a side file,
// decompressed when the machine sent an lzpack container, then renamed over the destination,
// which must be a regular file or nothing: a link there is never written through.
#include "FileTransferManager.h"

#include "BaseStream.h"
#include "CNCStateManager.h"
#include "internal/QuickLZProcess.h"
#include "XMODEM.h"
#include "internal/FileTransferJob.h"
#include "internal/Log.h"

#include <platform/FileUtil.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <ext/stdio_filebuf.h>
#include <ostream>
#include <stdexcept>

#include <unistd.h>

namespace {

constexpr char kDownloadCancelled[] = "下载被取消";
constexpr char kConfigFile[] = "config.txt";
constexpr char kCompressedSuffix[] = ".lz";
constexpr char kCompressedType[] = "lz";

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
    const QString mirror = folder + name;
    // Looked at without following links: a link under the file's name stays the destination,
    // and the download then refuses to write through it.
    const FileEntry mirrorEntry = fileEntryAt(mirror);
    if (!compressing) {
        if (mirrorEntry != FileEntry::Missing)
            destination = mirror;
        return;
    }
    if (mirrorEntry != FileEntry::Missing) {
        if (mirrorEntry == FileEntry::Other || QFileInfo(mirror).size() < kSmallFileBytes) {
            m_fileMode = MirroredSmallDownload;
            destination = mirror;
        }
        return;
    }
    const QString packedMirror =
        folder + QLatin1String(kCompressedSuffix) + QLatin1Char('/') + name;
    if (fileEntryAt(packedMirror) != FileEntry::Missing)
        destination = packedMirror;
}

TransState FileTransferManager::executeDownload(const Job &job, QString &message)
{
    BaseStream &stream = *job.stream;
    const QString &destination = job.localPath;
    // Beside the destination, so that the finished file replaces it by a rename; a fresh name,
    // created only if nothing is there, owner-only, and removed unless it took the file's place.
    QTemporaryFile received(destination + QStringLiteral(".XXXXXX.tmp"));
    TransState result = TRANSFER_ERROR;
    message = tr("message[Perform download operation]");
    bool streamPaused = false;
    try {
        const FileEntry existing = fileEntryAt(destination);
        if (existing == FileEntry::Other) {
            result = LOCAL_FILE_ERROR;
            throw downloadError(
                tr("The download was refused: %1 is a link or not a regular file.")
                    .arg(destination));
        }
        const QString localMd5 =
            existing == FileEntry::RegularFile ? calculateFileMd5(destination) : QString();
        stream.pauseOtherOperations();
        streamPaused = true;
        m_isEngineActive = true;
        if (!sendTransferCommand(&stream, "download", job.commandArgument))
            throw std::runtime_error("Failed to send download command");
        if (m_cancelRequested.load())
            throw std::runtime_error(kDownloadCancelled);
        const std::shared_ptr<XMODEM> engine = startEngine(stream);

        // The user's own data: made private before a byte arrives.
        const bool made = received.open() && received.setPermissions(kOwnerOnly);
        const QString receiveFile = received.fileName();
        // Written through the descriptor made exclusively: the name is not looked up again,
        // so nothing swapped in under it in the meantime is written through.
        __gnu_cxx::stdio_filebuf<char> outputFile(made ? ::dup(received.handle()) : -1,
                                                  std::ios::out | std::ios::binary);
        std::ostream output(&outputFile);
        if (!made || !outputFile.is_open()) {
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
        const double pauseSeconds =
            std::chrono::duration<double>(engine->timing().receivePause).count();
        result = engine->recv(output, localMd5, job.retryCount, job.timeoutSeconds, pauseSeconds,
                              progress);
        const QString response = engine->machineResponse();
        output.flush();
        if (!outputFile.close())
            output.setstate(std::ios::failbit);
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
            downloadFinishedOperations(destination, received, job.remotePath);
            message = QStringLiteral("File downloaded successfully: [%1]").arg(job.remotePath) +
                      speedSuffix(m_currentBytes.load());
            break;
        case DOWNLOAD_SAME_MD5:
            message = QStringLiteral(
                          "The file MD5 comparison is successful. No need to download the file: "
                          "[%1]")
                          .arg(job.remotePath);
            break;
        case DOWNLOAD_ALARM:
            message = response;
            break;
        case DOWNLOAD_CANCELED_BY_USER:
            message = QStringLiteral("Download failed, Studio canceled the download!");
            break;
        case DOWNLOAD_CANCELED_BY_MACHINE:
            message = withMachineText(
                QStringLiteral("Download failed, the machine canceled the download!"));
            break;
        case DOWNLOAD_OPEN_FAILED:
            message = withMachineText(
                QStringLiteral("Download failed, the machine could not open the file!"));
            break;
        case DOWNLOAD_FAILED:
            message = QStringLiteral("Download failed, network timeout or communication error!");
            break;
        default:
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
                                                     QTemporaryFile &received,
                                                     const QString &remotePath)
{
    if (destination.isEmpty())
        throw std::runtime_error("Download destination is empty");
    QTemporaryFile *finished = &received;
    QTemporaryFile unpacked(destination + QStringLiteral(".decompressed.XXXXXX"));
    const FileMode mode = m_fileMode.load();
    // Decided from what arrived, not from the size of an older local copy.
    if ((mode == CompressedDownload || mode == MirroredSmallDownload) &&
        isQuickLzCompressed(received.fileName(), remotePath)) {
        if (!unpacked.open())
            throw downloadError(QStringLiteral("Failed to create decompression file: %1")
                                    .arg(unpacked.errorString()));
        unpacked.close();
        QuickLZProcess lzpack;
        if (!m_lzpackProgram.isEmpty())
            lzpack.setProgramPath(m_lzpackProgram);
        if (!lzpack.decompressFile(received.fileName(), unpacked.fileName(), kLzpackTimeoutMs))
            throw downloadError(
                QStringLiteral("Failed to decompress downloaded file: %1").arg(lzpack.lastError()));
        finished = &unpacked;
    }

    // The decompressor writes by name: its result is made private again before it is moved.
    QString error;
    if (!QFile::setPermissions(finished->fileName(), kOwnerOnly) ||
        !replaceRegularFile(finished->fileName(), destination, &error))
        throw downloadError(QStringLiteral("Failed to save downloaded file: %1")
                                .arg(error.isEmpty() ? destination : error));
    finished->setAutoRemove(false);
}
