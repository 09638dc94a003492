#include "ZipUtil.h"

#include "internal/Log.h"
#include "internal/ZipEntries.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>
#include <quazip/quazipnewinfo.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>
#include <QTemporaryFile>

#include <filesystem>
#include <memory>
#include <system_error>

namespace {

// File data moves through one buffer of this size per operation.
constexpr qint64 kBufferSize = 4 * 1024 * 1024;
// Head room the free-space estimate adds for zip headers and the central directory.
constexpr qint64 kSpaceMargin = 10 * 1024 * 1024;
// A write error with less room than this left on the volume is taken for a full disk.
constexpr qint64 kFullDiskSlack = kBufferSize;
// Skipped files named in a user message; the log has the complete list.
constexpr int kMaxNamesInMessage = 5;

const char *const kMsgSourceMissing =
    QT_TRANSLATE_NOOP("ZipUtil", "Source directory not found: %1");
const char *const kMsgCannotCreateDir = QT_TRANSLATE_NOOP("ZipUtil", "Cannot create directory: %1");
const char *const kMsgFolderNotWritable =
    QT_TRANSLATE_NOOP("ZipUtil", "Destination folder is not writable: %1");
const char *const kMsgTargetReadOnly = QT_TRANSLATE_NOOP("ZipUtil", "Target file is read-only: %1");
const char *const kMsgNoSpace =
    QT_TRANSLATE_NOOP("ZipUtil", "Available: %1 bytes, required: ~%2 bytes");
const char *const kMsgCreateFailed =
    QT_TRANSLATE_NOOP("ZipUtil", "Failed to create compressed file, error code: %1");
const char *const kMsgCompressFailed =
    QT_TRANSLATE_NOOP("ZipUtil", "Failed to compress file, error code: %1");
const char *const kMsgFilesSkipped =
    QT_TRANSLATE_NOOP("ZipUtil", "Could not add %n file(s) to the archive: %1");

const char *const kLogCompressFailed = "compressDir failed:";
const char *const kLogCreateZipFailed = "创建ZIP文件失败:";
const char *const kLogOpenFileFailed = "打开文件失败:";
const char *const kLogOpenZipFailed = "打开ZIP文件失败:";
const char *const kLogCreateDestFailed = "创建解压目录失败:";
const char *const kLogOpenEntryFailed = "打开ZIP内部文件失败:";
const char *const kLogCreateTargetFailed = "在目标位置创建文件失败:";
const char *const kLogEntryNotFound = "ZIP中未找到文件:";
const char *const kLogEntryStreamFailed = "读取ZIP中的文件流失败:";
const char *const kLogCreateExtractFailed = "创建提取文件失败:";
const char *const kLogNothingToCompress = "没有要压缩的文件";
const char *const kLogFileMissing = "文件不存在:";
const char *const kLogWriteEntryFailed = "写入ZIP内容失败:";
const char *const kLogAppendOpenFailed = "追加模式打开ZIP文件失败:";
const char *const kLogCreateEntryFailed = "在ZIP中创建文件节点失败:";
const char *const kLogCreateDirFailed = "创建目录失败:";

enum class CopyResult
{
    Ok,
    ReadFailed,
    WriteFailed
};

// The copy buffer of one operation, left uninitialised: zeroing 4 MiB for
// every call would cost more than copying a typical project member.
class CopyBuffer
{
public:
    CopyBuffer() : m_data(new char[kBufferSize]) {}
    char *data() const { return m_data.get(); }
    qint64 size() const { return kBufferSize; }

private:
    std::unique_ptr<char[]> m_data;
};

// Streams `in` into `out` until `in` reports its end. Every read and write
// result is checked: a short write or a read error is never taken for the end.
CopyResult copyStream(QIODevice &in, QIODevice &out, CopyBuffer &buffer)
{
    for (;;) {
        const qint64 got = in.read(buffer.data(), buffer.size());
        if (got < 0)
            return CopyResult::ReadFailed;
        if (got == 0)
            return CopyResult::Ok;
        if (out.write(buffer.data(), got) != got)
            return CopyResult::WriteFailed;
    }
}

// An archive under construction. It is written to a temporary file beside the
// target, unbuffered so every write error reaches the zip library at once, and
// renamed over the target only by commit(); destroying it uncommitted removes
// the temporary file and leaves the target as it was.
class ArchiveWriter
{
public:
    explicit ArchiveWriter(const QString &zipPath) : m_file(zipPath), m_zip(&m_file)
    {
        m_zip.setAutoClose(false);
        m_zip.setZip64Enabled(true);
        m_zip.setUtf8Enabled(true);
        ZipEntries::useUtf8Names(m_zip);
    }

    ~ArchiveWriter()
    {
        // Cancel first so closing the zip below writes nothing more.
        if (!m_committed)
            m_file.cancelWriting();
        m_zip.close();
    }

    ArchiveWriter(const ArchiveWriter &) = delete;
    ArchiveWriter &operator=(const ArchiveWriter &) = delete;

    bool openFile() { return m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    bool openZip() { return m_zip.open(QuaZip::mdCreate); }

    bool addFolder(const QString &entryName, const QString &folderPath)
    {
        QuaZipFile entry(&m_zip);
        if (!entry.open(QIODevice::WriteOnly, QuaZipNewInfo(entryName, folderPath)))
            return false;
        entry.close();
        return entry.getZipError() == ZIP_OK;
    }

    // Adds `source`, already open for reading. A read failure leaves a broken
    // entry behind, so the caller must not commit after one.
    CopyResult addFile(const QString &entryName, QFile &source, CopyBuffer &buffer)
    {
        QuaZipFile entry(&m_zip);
        if (!entry.open(QIODevice::WriteOnly, QuaZipNewInfo(entryName, source.fileName())))
            return CopyResult::WriteFailed;
        const CopyResult copied = copyStream(source, entry, buffer);
        entry.close();
        if (copied == CopyResult::Ok && entry.getZipError() != ZIP_OK)
            return CopyResult::WriteFailed;
        return copied;
    }

    // Writes the central directory; the target is not touched yet.
    void closeZip() { m_zip.close(); }
    int zipError() const { return m_zip.getZipError(); }
    QFileDevice::FileError fileError() const { return m_file.error(); }
    QString fileErrorString() const { return m_file.errorString(); }

    // Syncs and renames the finished archive over the target.
    bool commit()
    {
        m_committed = m_file.commit();
        return m_committed;
    }

private:
    QSaveFile m_file;
    QuaZip m_zip;
    bool m_committed = false;
};

std::unique_ptr<QFileDevice> openPlainFile(const QString &path)
{
    auto file = std::make_unique<QFile>(path);
    file->open(QIODevice::WriteOnly | QIODevice::Truncate);
    return file;
}

// Why writing an extracted member to `out` failed. Qt reports ENOSPC as a
// resource error; a short write without any error, or a write or create
// error with almost no room left, is taken for a full disk too.
ZipErrorCode extractWriteFailure(const QFileDevice &out, const QString &target)
{
    switch (out.error()) {
    case QFileDevice::NoError:
    case QFileDevice::ResourceError:
        return ZipExtractDiskFull;
    case QFileDevice::PermissionsError:
        return ZipNoPermission;
    case QFileDevice::WriteError:
    case QFileDevice::OpenError: {
        const QStorageInfo storage(QFileInfo(target).absolutePath());
        if (storage.isValid() && storage.bytesAvailable() >= 0 &&
            storage.bytesAvailable() < kFullDiskSlack)
            return ZipExtractDiskFull;
        return ZipUnknownError;
    }
    default:
        return ZipUnknownError;
    }
}

// Writes the entry just made current in `zip` to `target`, replacing it. A
// failed member is removed again, never left half written.
ZipErrorCode extractCurrentEntry(QuaZip &zip, const QString &entryName, const QString &target,
                                 qint64 cap, const ZipOutputOpener &openOutput,
                                 CopyBuffer &buffer)
{
    std::unique_ptr<QFileDevice> out = openOutput ? openOutput(target) : openPlainFile(target);
    if (!out || !out->isOpen()) {
        qCWarning(lcZip) << kLogCreateTargetFailed << target
                         << (out ? out->errorString() : QString());
        // A device that did not open without saying why tells nothing about the disk.
        if (!out || out->error() == QFileDevice::NoError)
            return ZipUnknownError;
        return extractWriteFailure(*out, target);
    }
    const ZipEntries::EntryRead read = ZipEntries::readCurrent(
        zip, cap, buffer.data(), buffer.size(),
        [&out](const char *data, qint64 size) { return out->write(data, size) == size; });
    const bool flushed = read != ZipEntries::EntryRead::Ok || out->flush();
    out->close();

    ZipErrorCode code = ZipNoError;
    switch (read) {
    case ZipEntries::EntryRead::Ok:
        if (!flushed || out->error() != QFileDevice::NoError)
            code = extractWriteFailure(*out, target);
        break;
    case ZipEntries::EntryRead::SinkFailed:
        code = extractWriteFailure(*out, target);
        break;
    case ZipEntries::EntryRead::TooLarge:
        code = ZipEntryTooLarge;
        break;
    case ZipEntries::EntryRead::Damaged:
        code = ZipDamagedArchive;
        break;
    }
    if (code == ZipNoError)
        return code;
    if (read == ZipEntries::EntryRead::Ok || read == ZipEntries::EntryRead::SinkFailed)
        qCWarning(lcZip) << "Cannot write extracted file" << target << "code" << code << ":"
                         << out->errorString();
    else
        qCWarning(lcZip) << "Zip entry refused" << entryName << "code" << code;
    out.reset();
    // The target path, not the device: a substituted device is not ours to remove.
    QFile::remove(target);
    return code;
}

// Renames `from` over `to` in one step; the target is never missing between.
bool replaceFile(const QString &from, const QString &to)
{
    std::error_code error;
    std::filesystem::rename(std::filesystem::u8path(from.toStdString()),
                            std::filesystem::u8path(to.toStdString()), error);
    if (error) {
        qCWarning(lcZip) << "Cannot replace" << to << ":"
                         << QString::fromStdString(error.message());
        return false;
    }
    return true;
}

// Opens the archive with entryName as its current entry; logs why not.
bool openAtEntry(QuaZip &zip, const QString &zipPath, const QString &entryName)
{
    if (!ZipEntries::openForReading(zip)) {
        qCWarning(lcZip) << "ZipUtil::extractFile" << kLogOpenZipFailed << zipPath;
        return false;
    }
    if (!zip.setCurrentFile(entryName, QuaZip::csDefault)) {
        qCWarning(lcZip) << zipPath << kLogEntryNotFound << entryName;
        return false;
    }
    return true;
}

} // namespace

ZipResult ZipUtil::makeFailure(int code, const QString &message, const QString &path,
                               const QString &zipPath)
{
    ZipResult result;
    result.success = false;
    result.errorCode = code;
    result.message = message;
    result.path = path.isEmpty() ? zipPath : path;
    qCWarning(lcZip) << kLogCompressFailed << code << result.message << result.path;
    return result;
}

QString ZipUtil::relativeEntryName(const QString &sourceDir, const QString &filePath)
{
    QString name = QDir(sourceDir).relativeFilePath(filePath);
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return name;
}

ZipResult ZipUtil::compressDirectory(const QString &sourceDir, const QString &zipPath)
{
    ZipResult result;

    const QDir source(sourceDir);
    if (sourceDir.isEmpty() || !source.exists())
        return makeFailure(ZipSourceMissing, tr(kMsgSourceMissing).arg(sourceDir), sourceDir,
                           zipPath);

    const QFileInfo target(zipPath);
    const QString folder = target.absolutePath();
    if (!QDir(folder).exists() && !QDir().mkpath(folder))
        return makeFailure(ZipCannotCreateFolder, tr(kMsgCannotCreateDir).arg(folder), folder,
                           zipPath);
    if (!QFileInfo(folder).isWritable())
        return makeFailure(ZipNoPermission, tr(kMsgFolderNotWritable).arg(folder), folder, zipPath);

    if (target.exists()) {
        if (!target.isWritable())
            return makeFailure(ZipNoPermission, tr(kMsgTargetReadOnly).arg(zipPath), zipPath,
                               zipPath);
        // Opening for append shows whether another program holds the file.
        QFile probe(zipPath);
        if (!probe.open(QIODevice::Append)) {
            const int code =
                probe.error() == QFileDevice::PermissionsError ? ZipNoPermission : ZipFileInUse;
            return makeFailure(code, probe.errorString(), zipPath, zipPath);
        }
        probe.close();
    }

    const qint64 required = directorySize(sourceDir) + kSpaceMargin;
    const QStorageInfo storage(folder);
    if (storage.isValid() && storage.bytesAvailable() >= 0 && storage.bytesAvailable() < required) {
        return makeFailure(ZipDiskFull, tr(kMsgNoSpace).arg(storage.bytesAvailable()).arg(required),
                           folder, zipPath);
    }

    ArchiveWriter writer(zipPath);
    if (!writer.openFile()) {
        qCWarning(lcZip) << kLogCreateZipFailed << zipPath;
        const int code = errorCodeFor(writer.fileError());
        return makeFailure(code == ZipUnknownError ? ZipLibraryError : code,
                           writer.fileErrorString(), zipPath, zipPath);
    }
    if (!writer.openZip()) {
        qCWarning(lcZip) << kLogCreateZipFailed << zipPath;
        return makeFailure(ZipLibraryError, tr(kMsgCreateFailed).arg(writer.zipError()), zipPath,
                           zipPath);
    }

    // A write error means the archive device failed (full disk, lost volume):
    // nothing after it can succeed. A source file that cannot be read only
    // spoils the save, so the walk goes on to name every such file.
    auto writeFailure = [&]() {
        const QFileDevice::FileError fileError = writer.fileError();
        if (fileError == QFileDevice::NoError)
            return makeFailure(ZipLibraryError, tr(kMsgCompressFailed).arg(writer.zipError()),
                               zipPath, zipPath);
        // Qt reports a full disk as a resource error on some systems and as
        // a write error on others; the free space left tells them apart.
        int code = errorCodeFor(fileError);
        if (fileError == QFileDevice::WriteError || fileError == QFileDevice::ResourceError) {
            const QStorageInfo now(folder);
            if (now.isValid() && now.bytesAvailable() >= 0 && now.bytesAvailable() < kFullDiskSlack)
                code = ZipDiskFull;
            else if (code == ZipDiskFull)
                code = ZipLibraryError;
        } else if (code == ZipUnknownError) {
            code = ZipLibraryError;
        }
        return makeFailure(code, writer.fileErrorString(), zipPath, zipPath);
    };

    CopyBuffer buffer;
    QStringList skipped;
    QString firstSkipped;
    QDirIterator it(sourceDir,
                    QDir::Dirs | QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        const QString entryName = relativeEntryName(sourceDir, path);
        if (info.isDir()) {
            if (!writer.addFolder(entryName + QLatin1Char('/'), path))
                return writeFailure();
            continue;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            qCWarning(lcZip) << kLogOpenFileFailed << info.absoluteFilePath();
            skipped.append(entryName);
            if (firstSkipped.isEmpty())
                firstSkipped = info.absoluteFilePath();
            continue;
        }
        const CopyResult added = writer.addFile(entryName, file, buffer);
        if (added == CopyResult::WriteFailed)
            return writeFailure();
        if (added == CopyResult::ReadFailed) {
            qCWarning(lcZip) << "Cannot read" << info.absoluteFilePath() << ":"
                             << file.errorString();
            skipped.append(entryName);
            if (firstSkipped.isEmpty())
                firstSkipped = info.absoluteFilePath();
        }
    }

    writer.closeZip();
    if (writer.zipError() != ZIP_OK || writer.fileError() != QFileDevice::NoError)
        return writeFailure();
    if (!skipped.isEmpty()) {
        qCWarning(lcZip) << "Files left out of" << zipPath << ":" << skipped;
        QStringList named = skipped.mid(0, kMaxNamesInMessage);
        if (skipped.size() > kMaxNamesInMessage)
            named.append(QStringLiteral("..."));
        return makeFailure(ZipLibraryError,
                           tr(kMsgFilesSkipped, nullptr, int(skipped.size()))
                               .arg(named.join(QStringLiteral(", "))),
                           firstSkipped, zipPath);
    }
    if (!writer.commit())
        return writeFailure();

    result.success = true;
    result.errorCode = ZipNoError;
    return result;
}

bool ZipUtil::tryCompressDirectory(const QString &sourceDir, const QString &zipPath)
{
    return compressDirectory(sourceDir, zipPath).success;
}

QString ZipUtil::entryTargetPath(const QString &destDir, const QString &entryName)
{
    QString name = entryName;
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const bool driveLetter = name.size() >= 2 && name.at(1) == QLatin1Char(':');
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || driveLetter)
        return QString();

    const QString base = QDir::cleanPath(QDir(destDir).absolutePath());
    const QString target = QDir::cleanPath(base + QLatin1Char('/') + name);
    const QString prefix = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
    if (target != base && !target.startsWith(prefix))
        return QString();

    // A link already inside the destination could carry the entry elsewhere.
    for (QString step = target; step.size() > prefix.size();
         step = step.left(step.lastIndexOf(QLatin1Char('/')))) {
        if (QFileInfo(step).isSymLink())
            return QString();
    }
    return target;
}

bool ZipUtil::isEmptyArchive(const QString &zipPath)
{
    // End of central directory record: signature, two disk numbers, two
    // entry counts, directory size and offset, comment length.
    constexpr int kEndRecordSize = 22;
    QFile file(zipPath);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray record = file.read(kEndRecordSize);
    if (record.size() != kEndRecordSize || !record.startsWith("PK\x05\x06"))
        return false;
    auto field16 = [&](int at) { return quint8(record[at]) | (quint8(record[at + 1]) << 8); };
    for (int at = 4; at < 20; at += 2) {
        if (field16(at) != 0)
            return false;
    }
    return file.size() == kEndRecordSize + field16(20);
}

ZipResult ZipUtil::extractArchive(const QString &zipPath, const QString &destDir,
                                  const ZipLimits &limits, const ZipOutputOpener &openOutput)
{
    auto failure = [&zipPath](int code, const QString &path) {
        ZipResult result;
        result.errorCode = code;
        result.path = path.isEmpty() ? zipPath : path;
        return result;
    };
    ZipResult done;
    done.success = true;
    done.errorCode = ZipNoError;

    if (!QDir(destDir).exists() && !QDir().mkpath(destDir)) {
        qCWarning(lcZip) << kLogCreateDestFailed << destDir;
        return failure(ZipCannotCreateFolder, destDir);
    }
    if (isEmptyArchive(zipPath))
        return done;
    QuaZip zip(zipPath);
    if (!ZipEntries::openForReading(zip)) {
        qCWarning(lcZip) << "ZipUtil::extractAll" << kLogOpenZipFailed << zipPath;
        return failure(ZipDamagedArchive, zipPath);
    }
    // Sizes are checked before anything is written: an archive that would
    // fill the disk is refused whole.
    QString offender;
    const ZipErrorCode sizes = ZipEntries::checkDeclaredSizes(zip, limits, &offender);
    if (sizes != ZipNoError) {
        qCWarning(lcZip) << "Zip archive refused:" << zipPath << "code" << sizes << offender;
        return failure(sizes, offender.isEmpty() ? zipPath : offender);
    }

    ZipResult result = done;
    auto noteFailure = [&](int code, const QString &path) {
        if (result.success)
            result = failure(code, path);
    };
    CopyBuffer buffer;
    const bool any = zip.getEntriesCount() > 0;
    for (bool more = any && zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info)) {
            qCWarning(lcZip) << "Unreadable entry header in" << zipPath;
            noteFailure(ZipDamagedArchive, zipPath);
            continue;
        }
        const QString target = entryTargetPath(destDir, info.name);
        if (target.isEmpty()) {
            qCWarning(lcZip) << "Refused zip entry outside the destination:" << info.name;
            noteFailure(ZipDamagedArchive, info.name);
            continue;
        }
        if (ZipEntries::isFolder(info.name)) {
            if (!QDir().mkpath(target)) {
                qCWarning(lcZip) << kLogCreateDirFailed << target;
                noteFailure(ZipCannotCreateFolder, target);
            }
            continue;
        }
        if (QFileInfo(target).isDir()) {
            qCWarning(lcZip) << kLogCreateTargetFailed << target;
            noteFailure(ZipDamagedArchive, target);
            continue;
        }
        if (!ensureParentDirectory(target)) {
            noteFailure(ZipCannotCreateFolder, QFileInfo(target).absolutePath());
            continue;
        }
        const ZipErrorCode code = extractCurrentEntry(zip, info.name, target,
                                                      limits.capFor(info.name), openOutput, buffer);
        // Nothing after a full disk or an oversized member can succeed.
        if (code == ZipExtractDiskFull || code == ZipEntryTooLarge)
            return failure(code, target);
        if (code != ZipNoError)
            noteFailure(code, target);
    }
    if (any && zip.getZipError() != UNZ_OK) {
        qCWarning(lcZip) << "Zip directory of" << zipPath << "is damaged, error"
                         << zip.getZipError();
        noteFailure(ZipDamagedArchive, zipPath);
    }
    zip.close();
    return result;
}

bool ZipUtil::extractAll(const QString &zipPath, const QString &destDir)
{
    return extractArchive(zipPath, destDir).success;
}

ZipResult ZipUtil::readEntry(const QString &zipPath, const QString &entryName, QByteArray &data,
                             const ZipLimits &limits)
{
    data.clear();
    ZipResult result;
    result.path = zipPath;
    result.errorCode = ZipDamagedArchive;
    QuaZip zip(zipPath);
    if (!openAtEntry(zip, zipPath, entryName))
        return result;
    switch (ZipEntries::readCurrent(zip, limits.capFor(entryName), data)) {
    case ZipEntries::EntryRead::Ok:
        result.success = true;
        result.errorCode = ZipNoError;
        return result;
    case ZipEntries::EntryRead::TooLarge:
        qCWarning(lcZip) << "Zip entry too large:" << entryName << "in" << zipPath;
        result.errorCode = ZipEntryTooLarge;
        return result;
    case ZipEntries::EntryRead::Damaged:
    case ZipEntries::EntryRead::SinkFailed:
        break;
    }
    qCWarning(lcZip) << kLogEntryStreamFailed << entryName << "in" << zipPath;
    return result;
}

bool ZipUtil::extractFile(const QString &zipPath, const QString &entryName, QByteArray &data)
{
    return readEntry(zipPath, entryName, data).success;
}

bool ZipUtil::extractFile(const QString &zipPath, const QString &entryName,
                          const QString &targetPath)
{
    QuaZip zip(zipPath);
    if (!openAtEntry(zip, zipPath, entryName))
        return false;
    if (!ensureParentDirectory(targetPath))
        return false;
    QSaveFile out(targetPath);
    if (!out.open(QIODevice::WriteOnly)) {
        qCWarning(lcZip) << kLogCreateExtractFailed << targetPath;
        return false;
    }
    CopyBuffer buffer;
    const ZipEntries::EntryRead read = ZipEntries::readCurrent(
        zip, ZipLimits().capFor(entryName), buffer.data(), buffer.size(),
        [&out](const char *data, qint64 size) { return out.write(data, size) == size; });
    if (read == ZipEntries::EntryRead::SinkFailed) {
        qCWarning(lcZip) << "Cannot extract" << entryName << "to" << targetPath << ":"
                         << out.errorString();
        out.cancelWriting();
        return false;
    }
    if (read != ZipEntries::EntryRead::Ok) {
        qCWarning(lcZip) << kLogOpenEntryFailed << entryName << "damaged or too large";
        out.cancelWriting();
        return false;
    }
    if (!out.commit()) {
        qCWarning(lcZip) << kLogCreateExtractFailed << targetPath << out.errorString();
        return false;
    }
    return true;
}

bool ZipUtil::fileExistsInZip(const QString &zipPath, const QString &entryName)
{
    QuaZip zip(zipPath);
    if (!ZipEntries::openForReading(zip)) {
        qCWarning(lcZip) << "ZipUtil::fileExistsInZip" << kLogOpenZipFailed << zipPath;
        return false;
    }
    return zip.setCurrentFile(entryName, QuaZip::csDefault);
}

QStringList ZipUtil::getFileList(const QString &zipPath)
{
    if (isEmptyArchive(zipPath))
        return {};
    QuaZip zip(zipPath);
    if (!ZipEntries::openForReading(zip)) {
        qCWarning(lcZip) << "ZipUtil::getFileList" << kLogOpenZipFailed << zipPath;
        return {};
    }
    QStringList names;
    const QStringList all = zip.getFileNameList();
    for (const QString &name : all) {
        if (!ZipEntries::isFolder(name))
            names.append(name);
    }
    return names;
}

bool ZipUtil::compressFiles(const QStringList &filePaths, const QString &zipPath)
{
    if (filePaths.isEmpty()) {
        qCWarning(lcZip) << kLogNothingToCompress;
        return false;
    }
    if (!ensureParentDirectory(zipPath))
        return false;
    ArchiveWriter writer(zipPath);
    if (!writer.openFile() || !writer.openZip()) {
        qCWarning(lcZip) << kLogCreateZipFailed << zipPath << writer.fileErrorString();
        return false;
    }
    CopyBuffer buffer;
    bool allAdded = true;
    for (const QString &path : filePaths) {
        const QFileInfo info(path);
        if (!info.exists()) {
            qCWarning(lcZip) << kLogFileMissing << path;
            allAdded = false;
            continue;
        }
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            qCWarning(lcZip) << kLogOpenFileFailed << path;
            allAdded = false;
            continue;
        }
        const CopyResult added = writer.addFile(info.fileName(), file, buffer);
        if (added != CopyResult::Ok) {
            qCWarning(lcZip) << kLogWriteEntryFailed << info.fileName();
            return false;
        }
    }
    writer.closeZip();
    if (!allAdded || writer.zipError() != ZIP_OK || writer.fileError() != QFileDevice::NoError) {
        qCWarning(lcZip) << "Archive not written:" << zipPath << "zip error" << writer.zipError()
                         << writer.fileErrorString();
        return false;
    }
    if (!writer.commit()) {
        qCWarning(lcZip) << "Archive not written:" << zipPath << writer.fileErrorString();
        return false;
    }
    return true;
}

bool ZipUtil::compressFile(const QString &filePath, const QString &zipPath)
{
    return compressFiles(QStringList{filePath}, zipPath);
}

bool ZipUtil::addFileToZip(const QString &zipPath, const QString &filePath,
                           const QString &entryName)
{
    if (!QFileInfo::exists(zipPath))
        return compressFile(filePath, zipPath);

    const QFileInfo info(filePath);
    if (!info.exists()) {
        qCWarning(lcZip) << kLogFileMissing << filePath;
        return false;
    }
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcZip) << kLogOpenFileFailed << filePath;
        return false;
    }

    const QString name = entryName.isEmpty() ? info.fileName() : entryName;
    CopyBuffer buffer;
    if (isEmptyArchive(zipPath)) {
        ArchiveWriter writer(zipPath);
        if (!writer.openFile() || !writer.openZip() ||
            writer.addFile(name, file, buffer) != CopyResult::Ok) {
            qCWarning(lcZip) << kLogCreateEntryFailed << name << writer.fileErrorString();
            return false;
        }
        writer.closeZip();
        return writer.zipError() == ZIP_OK && writer.fileError() == QFileDevice::NoError &&
               writer.commit();
    }

    // New entries are written over the old central directory, so a failure
    // half-way would ruin the archive in place. The work is done on a copy.
    QTemporaryFile copy(QFileInfo(zipPath).absoluteFilePath() + QStringLiteral(".XXXXXX"));
    {
        QFile original(zipPath);
        if (!original.open(QIODevice::ReadOnly) || !copy.open() ||
            copyStream(original, copy, buffer) != CopyResult::Ok || !copy.flush()) {
            qCWarning(lcZip) << kLogAppendOpenFailed << zipPath << copy.errorString();
            return false;
        }
        copy.close();
        copy.setPermissions(original.permissions());
    }

    QuaZip zip(copy.fileName());
    ZipEntries::useUtf8Names(zip);
    zip.setZip64Enabled(true);
    zip.setUtf8Enabled(true);
    if (!zip.open(QuaZip::mdAdd)) {
        qCWarning(lcZip) << kLogAppendOpenFailed << zipPath;
        return false;
    }
    QuaZipFile entry(&zip);
    if (!entry.open(QIODevice::WriteOnly, QuaZipNewInfo(name, filePath))) {
        qCWarning(lcZip) << kLogCreateEntryFailed << name;
        return false;
    }
    const CopyResult copied = copyStream(file, entry, buffer);
    entry.close();
    zip.close();
    if (copied != CopyResult::Ok || entry.getZipError() != ZIP_OK || zip.getZipError() != ZIP_OK) {
        qCWarning(lcZip) << "Cannot append" << filePath << "to" << zipPath << "zip error"
                         << zip.getZipError();
        return false;
    }
    if (!replaceFile(copy.fileName(), zipPath))
        return false;
    copy.setAutoRemove(false);
    return true;
}

bool ZipUtil::ensureParentDirectory(const QString &filePath)
{
    const QString folder = QFileInfo(filePath).absolutePath();
    if (!QDir(folder).exists() && !QDir().mkpath(folder)) {
        qCWarning(lcZip) << kLogCreateDirFailed << folder;
        return false;
    }
    return true;
}

qint64 ZipUtil::directorySize(const QString &dirPath)
{
    qint64 total = 0;
    QDirIterator it(dirPath, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        total += it.fileInfo().size();
    }
    return total;
}

int ZipUtil::errorCodeFor(QFileDevice::FileError error)
{
    switch (error) {
    case QFileDevice::WriteError:
        return ZipDiskFull;
    case QFileDevice::ResourceError:
        return ZipWriteInterrupted;
    case QFileDevice::PermissionsError:
        return ZipNoPermission;
    default:
        return ZipUnknownError;
    }
}
