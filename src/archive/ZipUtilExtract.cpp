// The readers of ZipUtil: extraction, single entries and listings.

#include "ZipUtil.h"

#include "internal/CopyBuffer.h"
#include "internal/Log.h"
#include "internal/ZipEntries.h"

#include <quazip/quazip.h>
#include <quazip/quazipfileinfo.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QStorageInfo>

#include <memory>

using ZipIo::CopyBuffer;

namespace {

// Reads zip archives through QuaZip: unpacks a whole tree, pulls out single entries, and lists or
// looks up names. Whole extraction first tests for an entry-less archive, then checks the declared
// sizes, then walks the entries in order; each one goes either into a byte array the caller asked
// for or to a path that entryTargetPath has approved. Single-entry calls place the QuaZip object
// on the named entry first, because ZipEntries::readCurrent reads whichever entry is current. Both
// routes turn the reader's outcome into a ZipErrorCode or a bool and log the cause.
const char *const kLogOpenZipFailed = "打开ZIP文件失败:";
const char *const kLogCreateDestFailed = "创建解压目录失败:";
const char *const kLogOpenEntryFailed = "打开ZIP内部文件失败:";
const char *const kLogCreateTargetFailed = "在目标位置创建文件失败:";
const char *const kLogEntryNotFound = "ZIP中未找到文件:";
const char *const kLogEntryStreamFailed = "读取ZIP中的文件流失败:";
const char *const kLogCreateExtractFailed = "创建提取文件失败:";

std::unique_ptr<QFileDevice> openPlainFile(const QString &path)
{
    auto file = std::make_unique<QFile>(path);
    // The result of open() is not looked at here; extractCurrentEntry asks isOpen() and takes the
    // reason from error().
    file->open(QIODevice::WriteOnly | QIODevice::Truncate);
    return file;
}

// Why writing an extracted member to `out` failed. Qt reports ENOSPC as a
// resource error; a short write without any error, or a write or create
// error with almost no room left, is taken for a full disk too.
ZipErrorCode extractWriteFailure(const QFileDevice &out, const QString &target)
{
    // NoError counts as a full disk because a short write may leave no error behind. A caller
    // whose device merely failed to open must therefore sort out NoError before calling, as
    // extractCurrentEntry does.
    switch (out.error()) {
    case QFileDevice::NoError:
    case QFileDevice::ResourceError:
        return ZipExtractDiskFull;
    case QFileDevice::PermissionsError:
        return ZipNoPermission;
    case QFileDevice::WriteError:
    case QFileDevice::OpenError: {
        // The folder is queried rather than the target, which may not exist when creating it
        // failed. bytesAvailable() is negative when the size is unknown, and that must not pass
        // for a nearly full disk.
        const QStorageInfo storage(QFileInfo(target).absolutePath());
        if (storage.isValid() && storage.bytesAvailable() >= 0 &&
            storage.bytesAvailable() < ZipIo::kFullDiskSlack)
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
    // This path returns before the removal at the end, so whatever already stood at a target that
    // could not be opened is not deleted.
    if (!out || !out->isOpen()) {
        qCWarning(lcZip) << kLogCreateTargetFailed << target
                         << (out ? out->errorString() : QString());
        // A device that did not open without saying why tells nothing about the disk.
        if (!out || out->error() == QFileDevice::NoError)
            return ZipUnknownError;
        return extractWriteFailure(*out, target);
    }
    // The callback reports success only when the full block was taken, so a short write ends the
    // read as WriteFailed instead of leaving a gap in the file.
    const ZipEntries::EntryRead read = ZipEntries::readCurrent(
        zip, cap, buffer.data(), buffer.size(),
        [&out](const char *data, qint64 size) { return out->write(data, size) == size; });
    // QFile buffers writes, so a full disk may show only when the buffer is pushed out. The
    // outcome is taken here because close() returns nothing. After a failed read the flush is
    // skipped, since the file is removed anyway.
    const bool flushed = read != ZipEntries::EntryRead::Ok || out->flush();
    out->close();

    ZipErrorCode code = ZipNoError;
    switch (read) {
    case ZipEntries::EntryRead::Ok:
        // An entry that was read whole still fails if its bytes did not all reach the disk.
        if (!flushed || out->error() != QFileDevice::NoError)
            code = extractWriteFailure(*out, target);
        break;
    case ZipEntries::EntryRead::WriteFailed:
        code = extractWriteFailure(*out, target);
        break;
    case ZipEntries::EntryRead::TooLarge:
        code = ZipEntryTooLarge;
        break;
    case ZipEntries::EntryRead::CannotOpen:
    case ZipEntries::EntryRead::Damaged:
        code = ZipDamagedArchive;
        break;
    }
    if (code == ZipNoError)
        return code;
    // The device's error text is logged just for failures on the output side; for a refused or
    // damaged entry the device has nothing to explain.
    if (read == ZipEntries::EntryRead::Ok || read == ZipEntries::EntryRead::WriteFailed)
        qCWarning(lcZip) << "Cannot write extracted file" << target << "code" << code << ":"
                         << out->errorString();
    else
        qCWarning(lcZip) << "Zip entry refused" << entryName << "code" << code;
    out.reset();
    // The target path, not the device: a substituted device is not ours to remove.
    QFile::remove(target);
    return code;
}

// Opens the archive with entryName as its current entry; logs why not.
bool openAtEntry(QuaZip &zip, const QString &zipPath, const QString &entryName)
{
    if (!ZipEntries::openForReading(zip)) {
        qCWarning(lcZip) << "ZipUtil::extractFile" << kLogOpenZipFailed << zipPath;
        return false;
    }
    // csDefault compares names as the platform does: ignoring case on Windows, exactly elsewhere.
    if (!zip.setCurrentFile(entryName, QuaZip::csDefault)) {
        qCWarning(lcZip) << zipPath << kLogEntryNotFound << entryName;
        return false;
    }
    return true;
}

} // namespace

// Works on the path text first and on the disk second. With destination /data/out, "a/../b.txt"
// becomes /data/out/b.txt and is accepted, while "../out2/x" becomes /data/out2/x and gives an
// empty string.
QString ZipUtil::entryTargetPath(const QString &destDir, const QString &entryName)
{
    QString name = entryName;
    // This must come before the tests below, or "..\x" would count as one harmless name on systems
    // where the backslash is an ordinary character.
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Any name with a colon in second place is refused, on every platform.
    const bool driveLetter = name.size() >= 2 && name.at(1) == QLatin1Char(':');
    if (name.isEmpty() || name.startsWith(QLatin1Char('/')) || driveLetter)
        return QString();

    const QString base = QDir::cleanPath(QDir(destDir).absolutePath());
    const QString target = QDir::cleanPath(base + QLatin1Char('/') + name);
    // The closing slash keeps a sibling such as /data/out2 from matching /data/out. A root
    // destination already ends in one and must not get a second.
    const QString prefix = base.endsWith(QLatin1Char('/')) ? base : base + QLatin1Char('/');
    if (target != base && !target.startsWith(prefix))
        return QString();

    // A link already inside the destination could carry the entry elsewhere.
    for (QString step = target; step.size() > prefix.size();
         step = step.left(step.lastIndexOf(QLatin1Char('/')))) {
        // For /data/out/a/b.txt this tests the file, then /data/out/a, and stops at /data/out,
        // which is shorter than the prefix. The destination itself may thus be a link. The last
        // part is tested too, since writing through a linked file would land at the link's goal.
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
    // An archive with entries normally begins with an entry header, so this signature at offset 0
    // already sets the empty one apart.
    if (record.size() != kEndRecordSize || !record.startsWith("PK\x05\x06"))
        return false;
    // Zip numbers are little-endian: bytes 05 00 give 5. The cast to quint8 keeps bytes above 127
    // from turning negative.
    auto field16 = [&](int at) { return quint8(record[at]) | (quint8(record[at + 1]) << 8); };
    // Covers offsets 4 to 19, the disk numbers, counts, directory size and offset, in 16-bit
    // steps; the comment length at 20 may be non-zero.
    for (int at = 4; at < 20; at += 2) {
        if (field16(at) != 0)
            return false;
    }
    // The file must end exactly where its comment does: with a comment of 5 bytes it has to be 27
    // bytes long.
    return file.size() == kEndRecordSize + field16(20);
}

// Failures come in two kinds: those that make going on pointless return at once, the rest go
// through noteFailure and the walk continues.
ZipResult ZipUtil::extractArchive(const QString &zipPath, const QString &destDir,
                                  const ZipLimits &limits, const ZipOutputOpener &openOutput,
                                  QHash<QString, QByteArray> *inMemory)
{
    QSet<QString> wanted;
    // What the caller gave beside each name is room to read that member into.
    QHash<QString, QByteArray> rooms;
    if (inMemory) {
        for (auto it = inMemory->cbegin(); it != inMemory->cend(); ++it)
            wanted.insert(it.key());
        // The swap empties the caller's hash, so a return before the walk leaves no reserved but
        // unread values in it. The names had to be collected first.
        rooms.swap(*inMemory);
    }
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
    // Comes after the destination is created, so an empty archive still yields its folder and
    // counts as success.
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
    // Keeps the first failure alone; later ones appear just in the log.
    auto noteFailure = [&](int code, const QString &path) {
        if (result.success)
            result = failure(code, path);
    };
    CopyBuffer buffer;
    const bool any = zip.getEntriesCount() > 0;
    // The step to the next entry sits in the loop header, so each continue below still advances.
    for (bool more = any && zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info)) {
            qCWarning(lcZip) << "Unreadable entry header in" << zipPath;
            noteFailure(ZipDamagedArchive, zipPath);
            continue;
        }
        // Members wanted in memory skip the path checks, since their names never become a path on
        // disk.
        if (wanted.contains(info.name)) {
            QByteArray &data = (*inMemory)[info.name];
            // take() moves the array out instead of sharing it; a second holder would make the
            // first write detach and lose the reserved room. If the name occurs again, the room is
            // gone and the later entry replaces the earlier bytes.
            data = rooms.take(info.name);
            const ZipEntries::EntryRead read =
                ZipEntries::readCurrent(zip, limits.capFor(info.name), data);
            if (read == ZipEntries::EntryRead::TooLarge)
                return failure(ZipEntryTooLarge, info.name);
            if (read != ZipEntries::EntryRead::Ok) {
                qCWarning(lcZip) << "Zip entry refused" << info.name << "in" << zipPath;
                inMemory->remove(info.name);
                noteFailure(ZipDamagedArchive, info.name);
            }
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
        // A folder may already stand where the file belongs, and a name such as "." leads to the
        // destination itself. Neither can be opened as a file, so the entry is refused before
        // trying.
        if (QFileInfo(target).isDir()) {
            qCWarning(lcZip) << kLogCreateTargetFailed << target;
            noteFailure(ZipDamagedArchive, target);
            continue;
        }
        if (!ensureParentDirectory(target)) {
            noteFailure(ZipCannotCreateFolder, QFileInfo(target).absolutePath());
            continue;
        }
        // One buffer serves all entries of the walk.
        const ZipErrorCode code = extractCurrentEntry(zip, info.name, target,
                                                      limits.capFor(info.name), openOutput, buffer);
        // Nothing after a full disk or an oversized member can succeed.
        if (code == ZipExtractDiskFull || code == ZipEntryTooLarge)
            return failure(code, target);
        if (code != ZipNoError)
            noteFailure(code, target);
    }
    // goToNextFile() returns false at the end of the directory and on an error alike; the error
    // code tells the two apart, so a listing that breaks off is not taken for complete.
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
    // Damaged is the starting value, so an archive that does not open, an absent entry and a
    // failed read all report it; the other outcomes overwrite it.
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
    case ZipEntries::EntryRead::CannotOpen:
    case ZipEntries::EntryRead::Damaged:
    case ZipEntries::EntryRead::WriteFailed:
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
    // Finding the entry comes before any change on disk: a wrong name creates no folder and no
    // temporary file.
    if (!openAtEntry(zip, zipPath, entryName))
        return false;
    if (!ensureParentDirectory(targetPath))
        return false;
    // QSaveFile writes to a temporary file and puts it in place of the target on commit(), so the
    // exits before that leave an existing target untouched.
    QSaveFile out(targetPath);
    if (!out.open(QIODevice::WriteOnly)) {
        qCWarning(lcZip) << kLogCreateExtractFailed << targetPath;
        return false;
    }
    CopyBuffer buffer;
    const ZipEntries::EntryRead read = ZipEntries::readCurrent(
        zip, ZipLimits().capFor(entryName), buffer.data(), buffer.size(),
        [&out](const char *data, qint64 size) { return out.write(data, size) == size; });
    if (read == ZipEntries::EntryRead::WriteFailed) {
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
    // Errors from buffered writes can surface as late as this, so the extraction counts only once
    // commit() succeeds.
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
    // Looks up the name in the directory without reading the data, so true does not promise that
    // the entry can be extracted.
    return zip.setCurrentFile(entryName, QuaZip::csDefault);
}

QStringList ZipUtil::getFileList(const QString &zipPath)
{
    // Checked first so that an archive without entries gives an empty list without a warning in
    // the log.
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
