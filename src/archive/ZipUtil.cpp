// The writers of ZipUtil; the readers are in ZipUtilExtract.cpp.

#include "ZipUtil.h"

#include "internal/ArchiveWriter.h"
#include "internal/CopyBuffer.h"
#include "internal/Log.h"
#include "internal/ZipEntries.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStorageInfo>
#include <QTemporaryFile>

#include <libdeflate.h>
#include <zlib.h>

#include <filesystem>
#include <limits>
#include <new>
#include <system_error>

using ZipIo::ArchiveWriter;
using ZipIo::CopyBuffer;
using ZipIo::CopyResult;
using ZipIo::copyStream;

namespace {

// Head room the free-space estimate adds for zip headers and the central directory.
constexpr qint64 kSpaceMargin = 10 * 1024 * 1024;
// The zip library's memory level for deflated members (zlib's DEF_MEM_LEVEL).
constexpr int kDeflateMemLevel = 8;
// Skipped files named in a user message; the log has the complete list.
constexpr int kMaxNamesInMessage = 5;

// These texts are only marked for the translation tools here; tr() translates them at the moment
// of use, so the language then in force applies. The context has to stay the one tr() searches.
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
// %n takes the count given to tr(), which also selects the plural form; %1 is filled afterwards
// with the file names.
const char *const kMsgFilesSkipped =
    QT_TRANSLATE_NOOP("ZipUtil", "Could not add %n file(s) to the archive: %1");

// Log texts are not marked for translation, so they read the same in every user language.
const char *const kLogCompressFailed = "compressDir failed:";
const char *const kLogCreateZipFailed = "创建ZIP文件失败:";
const char *const kLogOpenFileFailed = "打开文件失败:";
const char *const kLogNothingToCompress = "没有要压缩的文件";
const char *const kLogFileMissing = "文件不存在:";
const char *const kLogWriteEntryFailed = "写入ZIP内容失败:";
const char *const kLogAppendOpenFailed = "追加模式打开ZIP文件失败:";
const char *const kLogCreateEntryFailed = "在ZIP中创建文件节点失败:";

// Renames `from` over `to` in one step; the target is never missing between.
bool replaceFile(const QString &from, const QString &to)
{
    // std::filesystem::rename replaces an existing target, which QFile::rename refuses to do. With
    // an error_code it reports failure through the code, not by throwing. toStdString() yields
    // UTF-8, which is what u8path expects.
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

ZipResult succeeded()
{
    ZipResult result;
    result.success = true;
    result.errorCode = ZipNoError;
    return result;
}

} // namespace

// Builds and logs a failure in one place, so callers return its result without logging the code
// again. An empty `path` falls back to the archive, so the result names a file whenever zipPath is
// given.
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
    // With source "/src", the file "/src/a/b.txt" becomes "a/b.txt". Entry names in a zip use
    // forward slashes, hence the replacement that follows.
    QString name = QDir(sourceDir).relativeFilePath(filePath);
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return name;
}

ZipResult ZipUtil::compressDirectory(const QString &sourceDir, const QString &zipPath)
{
    const QDir source(sourceDir);
    // An empty path needs its own test, because QDir takes it for the current directory, which
    // exists; without it the program's working folder would be archived.
    if (sourceDir.isEmpty() || !source.exists())
        return makeFailure(ZipSourceMissing, tr(kMsgSourceMissing).arg(sourceDir), sourceDir,
                           zipPath);

    // Counts the files at full size, as if nothing would compress: 5,000,000 bytes of files ask
    // for 15,485,760 bytes free.
    const qint64 required = directorySize(sourceDir) + kSpaceMargin;
    const ZipResult ready = checkTarget(zipPath, required);
    if (!ready.success)
        return ready;
    const QString folder = QFileInfo(zipPath).absolutePath();
    ArchiveWriter writer(zipPath);
    const ZipResult opened = openWriter(writer, zipPath);
    if (!opened.success)
        return opened;
    // Reads the writer's errors at the moment it is called, so it must be called before anything
    // else changes them.
    auto writeFailure = [&]() { return writerFailure(writer, folder, zipPath); };

    // A source file that cannot be read only spoils the save, so the walk goes on to name
    // every such file.
    CopyBuffer buffer;
    QStringList skipped;
    QString firstSkipped;
    // Subfolders are entered, but links to folders are not followed, so a link pointing back up
    // cannot make the walk endless. Such a link is stored as a plain folder entry.
    QDirIterator it(sourceDir,
                    QDir::Dirs | QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        const QString entryName = relativeEntryName(sourceDir, path);
        // Folders get entries of their own, marked by the trailing slash, so that empty ones
        // survive too. There is no content to read, so a failure here is always one of writing.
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
        // The two failures part ways here: a write failure ends the save at once, while a read
        // failure is recorded and the walk continues with an archive that will not be committed.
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

    // Closing writes the central directory, so the errors are checked after it. They come before
    // the skipped files, because a failing archive device is the more serious cause to report.
    writer.closeZip();
    if (writer.zipError() != ZIP_OK || writer.fileError() != QFileDevice::NoError)
        return writeFailure();
    // Returns without reaching commit(), so one unreadable file is enough to fail the whole save.
    // With 7 files skipped, the message gives the count 7, five names and "...", and the result's
    // path is the first skipped file.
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

    return succeeded();
}

// Finds the foreseeable obstacles before any data is compressed, so that each gets its own error
// code. A missing destination folder is created on the way and stays even when a later check
// fails.
ZipResult ZipUtil::checkTarget(const QString &zipPath, qint64 required)
{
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
            // The write permission looked fine just before, so an error other than a permission
            // one is taken to mean that another program holds the file. Append mode leaves the
            // content as it is.
            const int code =
                probe.error() == QFileDevice::PermissionsError ? ZipNoPermission : ZipFileInUse;
            return makeFailure(code, probe.errorString(), zipPath, zipPath);
        }
        probe.close();
    }

    // When the volume or its free space cannot be determined, the check is passed over and a full
    // disk is left for writerFailure to report. The old archive's size is not counted as space to
    // be gained.
    const QStorageInfo storage(folder);
    if (storage.isValid() && storage.bytesAvailable() >= 0 && storage.bytesAvailable() < required) {
        return makeFailure(ZipDiskFull, tr(kMsgNoSpace).arg(storage.bytesAvailable()).arg(required),
                           folder, zipPath);
    }
    return succeeded();
}

// Opens in two stages, the file and then the zip on top of it, because they report errors
// differently: the first through Qt's file error, the second through a zip library code.
ZipResult ZipUtil::openWriter(ZipIo::ArchiveWriter &writer, const QString &zipPath)
{
    if (!writer.openFile()) {
        qCWarning(lcZip) << kLogCreateZipFailed << zipPath;
        const int code = errorCodeFor(writer.fileError());
        // A file error without a code of its own is reported as ZipLibraryError, so callers do not
        // receive ZipUnknownError from here.
        return makeFailure(code == ZipUnknownError ? ZipLibraryError : code,
                           writer.fileErrorString(), zipPath, zipPath);
    }
    if (!writer.openZip()) {
        qCWarning(lcZip) << kLogCreateZipFailed << zipPath;
        return makeFailure(ZipLibraryError, tr(kMsgCreateFailed).arg(writer.zipError()), zipPath,
                           zipPath);
    }
    return succeeded();
}

// A write error means the archive device failed (full disk, lost volume):
// nothing after it can succeed.
ZipResult ZipUtil::writerFailure(const ZipIo::ArchiveWriter &writer, const QString &folder,
                                 const QString &zipPath)
{
    // Without a file error the zip library itself failed, and its code is the only detail there
    // is.
    const QFileDevice::FileError fileError = writer.fileError();
    if (fileError == QFileDevice::NoError)
        return makeFailure(ZipLibraryError, tr(kMsgCompressFailed).arg(writer.zipError()),
                           zipPath, zipPath);
    // Qt reports a full disk as a resource error on some systems and as
    // a write error on others; the free space left tells them apart.
    int code = errorCodeFor(fileError);
    // With ample space a write error changes from ZipDiskFull to ZipLibraryError, while a resource
    // error stays ZipWriteInterrupted. Below kFullDiskSlack both become ZipDiskFull. Unknown free
    // space is handled like ample space.
    if (fileError == QFileDevice::WriteError || fileError == QFileDevice::ResourceError) {
        const QStorageInfo now(folder);
        if (now.isValid() && now.bytesAvailable() >= 0 && now.bytesAvailable() < ZipIo::kFullDiskSlack)
            code = ZipDiskFull;
        else if (code == ZipDiskFull)
            code = ZipLibraryError;
    } else if (code == ZipUnknownError) {
        code = ZipLibraryError;
    }
    return makeFailure(code, writer.fileErrorString(), zipPath, zipPath);
}

// Writes members from three kinds of source in the given order: data deflated beforehand, plain
// data in memory, and files on disk. Unlike compressDirectory it stops at the first file it cannot
// read, and nothing is committed then.
ZipResult ZipUtil::compressMembers(const QVector<ZipSource> &members, const QString &zipPath)
{
    qint64 required = kSpaceMargin;
    // A deflated member counts with its inflated size, so the estimate is the same whether or not
    // deflateMember has run on it: 1,000 bytes deflated to 300 still count as 1,000.
    for (const ZipSource &member : members)
        required += !member.filePath.isEmpty() ? QFileInfo(member.filePath).size()
                    : member.deflated          ? member.inflatedSize
                                               : member.data.size();
    const ZipResult ready = checkTarget(zipPath, required);
    if (!ready.success)
        return ready;
    const QString folder = QFileInfo(zipPath).absolutePath();
    ArchiveWriter writer(zipPath);
    const ZipResult opened = openWriter(writer, zipPath);
    if (!opened.success)
        return opened;

    CopyBuffer buffer;
    for (const ZipSource &member : members) {
        // Tested first because `data` then holds compressed bytes; the branch for plain data would
        // compress them a second time. The size and checksum of the original go along, since they
        // cannot be read off those bytes.
        if (member.deflated) {
            if (!writer.addDeflated(member.entryName, member.data, member.inflatedSize, member.crc,
                                    member.text))
                return writerFailure(writer, folder, zipPath);
            continue;
        }
        // An empty file path is what marks a member as held in memory, even when its data is
        // empty.
        if (member.filePath.isEmpty()) {
            if (!writer.addData(member.entryName, member.data, member.stored))
                return writerFailure(writer, folder, zipPath);
            continue;
        }
        QFile file(member.filePath);
        if (!file.open(QIODevice::ReadOnly)) {
            qCWarning(lcZip) << kLogOpenFileFailed << member.filePath;
            return makeFailure(ZipLibraryError,
                               tr(kMsgFilesSkipped, nullptr, 1).arg(member.entryName),
                               member.filePath, zipPath);
        }
        const CopyResult added = writer.addFile(member.entryName, file, buffer, member.stored);
        if (added == CopyResult::WriteFailed)
            return writerFailure(writer, folder, zipPath);
        if (added == CopyResult::ReadFailed) {
            qCWarning(lcZip) << "Cannot read" << member.filePath << ":" << file.errorString();
            return makeFailure(ZipLibraryError,
                               tr(kMsgFilesSkipped, nullptr, 1).arg(member.entryName),
                               member.filePath, zipPath);
        }
    }
    writer.closeZip();
    // The order of the tests matters: commit() runs only when closing left no error, and a failed
    // commit takes the same way out.
    if (writer.zipError() != ZIP_OK || writer.fileError() != QFileDevice::NoError
        || !writer.commit())
        return writerFailure(writer, folder, zipPath);
    return succeeded();
}

// Deflates a member ahead of compressMembers, which then only has to write the bytes. False is not
// an error: the member is left unchanged and compressMembers handles it as it stands. Members
// already deflated, to be stored, read from a file or naming a folder are declined.
bool ZipUtil::deflateMember(ZipSource &member)
{
    if (member.deflated || member.stored || !member.filePath.isEmpty() ||
        member.entryName.endsWith(QLatin1Char('/')))
        return false;
    // The zip library's own settings for a deflated member: the bytes come out as its do.
    z_stream stream{};
    // The negative window size yields a raw deflate stream without zlib's header and trailer,
    // which is the form a zip entry holds.
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, kDeflateMemLevel,
                     Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    // Set up only after deflateInit2 succeeded; from here on each return releases the stream's
    // memory.
    const auto endStream = qScopeGuard([&] { deflateEnd(&stream); });
    const QByteArray &input = member.data;
    const uLong bound = deflateBound(&stream, uLong(input.size()));
    // Keeps the size within what the int conversions below can hold: a bound above 1,073,741,823
    // bytes is left to compressMembers.
    if (bound > uLong(std::numeric_limits<int>::max() / 2))
        return false;
    QByteArray output;
    try {
        output.resize(int(bound));
    } catch (const std::bad_alloc &) {
        // compressMembers deflates it as it writes, in little memory.
        return false;
    }
    // zlib takes the input through a non-const pointer but does not write to it, so the member's
    // data stays intact should deflating fail.
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input.constData()));
    stream.avail_in = uInt(input.size());
    stream.next_out = reinterpret_cast<Bytef *>(output.data());
    stream.avail_out = uInt(output.size());
    // The bound holds the whole stream, so one call finishes it.
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END)
        return false;
    // Cuts the buffer from the worst-case bound down to the bytes actually produced.
    output.resize(int(stream.total_out));
    // `input` refers to member.data, so the checksum and the size must be taken before that is
    // replaced by the output; afterwards they would describe the compressed bytes.
    member.crc = libdeflate_crc32(0, input.constData(), std::size_t(input.size()));
    member.inflatedSize = input.size();
    // zlib's own guess, made while deflating, whether the input looks like text.
    member.text = stream.data_type == Z_TEXT;
    member.data = std::move(output);
    member.deflated = true;
    return true;
}

bool ZipUtil::tryCompressDirectory(const QString &sourceDir, const QString &zipPath)
{
    // Drops the error code and message; the reason for a failure is then found only in the log.
    return compressDirectory(sourceDir, zipPath).success;
}

// Stores each file under its bare name, so "a/x.txt" and "b/x.txt" both become "x.txt". It skips
// checkTarget's checks and only makes sure that the parent folder exists.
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
    // Missing files and files that do not open are logged and passed over so that the log lists
    // them all, but a single one keeps the archive from being committed.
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
        // Failures to read and to write are treated alike here: the entry is already begun, so the
        // function gives up at once.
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
    // The zip library refuses an archive without members, so there is nothing to append to; a new
    // archive with this one entry takes its place.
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
        // The block closes the original before the copy is renamed over it, since an open file can
        // block its own replacement on Windows. The copy lies in the same folder, so the rename
        // stays on one volume.
        QFile original(zipPath);
        if (!original.open(QIODevice::ReadOnly) || !copy.open() ||
            copyStream(original, copy, buffer) != CopyResult::Ok || !copy.flush()) {
            qCWarning(lcZip) << kLogAppendOpenFailed << zipPath << copy.errorString();
            return false;
        }
        // Closed so that the zip library can open it by name; the temporary file itself remains on
        // disk. Temporary files are created for their owner alone, so the archive's own
        // permissions are carried over.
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
    // The entry is closed before the zip, whose closing writes the new central directory. Both
    // errors are read only after that, because either step can fail even when all data was copied.
    entry.close();
    zip.close();
    if (copied != CopyResult::Ok || entry.getZipError() != ZIP_OK || zip.getZipError() != ZIP_OK) {
        qCWarning(lcZip) << "Cannot append" << filePath << "to" << zipPath << "zip error"
                         << zip.getZipError();
        return false;
    }
    // The original is untouched up to this point. Each earlier return leaves the copy to be
    // deleted by QTemporaryFile.
    if (!replaceFile(copy.fileName(), zipPath))
        return false;
    // After the rename the copy's old name no longer belongs to it, so the destructor must not
    // delete whatever is found there.
    copy.setAutoRemove(false);
    return true;
}

bool ZipUtil::ensureParentDirectory(const QString &filePath)
{
    // A bare "out.zip" resolves to the current directory. mkpath creates all missing levels, not
    // just the last.
    const QString folder = QFileInfo(filePath).absolutePath();
    if (!QDir(folder).exists() && !QDir().mkpath(folder)) {
        qCWarning(lcZip) << kLogCreateDirFailed << folder;
        return false;
    }
    return true;
}

// Adds up the uncompressed sizes of the files below the folder for the free-space estimate;
// folders add nothing, and a folder without files gives 0.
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

// A first translation from the error kind alone. writerFailure corrects the disk-full and
// interrupted cases by the free space left, and it and openWriter turn ZipUnknownError into
// ZipLibraryError.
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
