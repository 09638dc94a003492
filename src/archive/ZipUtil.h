#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <memory>

// Outcome codes of ZipUtil::compressDirectory, ZipUtil::errorCodeFor and the
// readers (extractArchive, readEntry).
enum ZipErrorCode : int
{
    ZipNoError = 0,
    ZipSourceMissing = 1,
    ZipCannotCreateFolder = 2,
    ZipNoPermission = 3,
    ZipFileInUse = 4,
    ZipDiskFull = 5,
    ZipLibraryError = 6,
    // Not returned by ZipUtil; reported as a failure to create the archive.
    ZipCannotCreateArchive = 7,
    ZipWriteInterrupted = 8,
    ZipUnknownError = 9,
    // A member declares more data than its cap in ZipLimits allows.
    ZipEntryTooLarge = 10,
    // The members together declare more data than ZipLimits::totalBytes.
    ZipArchiveTooLarge = 11,
    // Missing or unreadable archive or entry, refused entry name, CRC error,
    // or data that ends before or runs past the size the member declares.
    ZipDamagedArchive = 12,
    // The disk filled up while a member was written out.
    ZipExtractDiskFull = 13,
};

// Caps on what reading an archive may inflate, in bytes. The defaults lie far
// beyond any project and keep a whole member within what a QByteArray holds.
struct ZipLimits
{
    static constexpr qint64 kDefaultEntryBytes = qint64(1) << 30;
    static constexpr qint64 kDefaultTotalBytes = qint64(4) << 30;

    // Any member not named in namedEntryBytes.
    qint64 entryBytes = kDefaultEntryBytes;
    // All members of one archive together.
    qint64 totalBytes = kDefaultTotalBytes;
    // Caps of particular members, by exact entry name.
    QHash<QString, qint64> namedEntryBytes;

    qint64 capFor(const QString &entryName) const
    {
        return namedEntryBytes.value(entryName, entryBytes);
    }
};

namespace ZipIo {
class ArchiveWriter;
}

// One member of an archive written by ZipUtil::compressMembers.
struct ZipSource
{
    // The entry name; one ending in '/' is a folder without data.
    QString entryName;
    // The member's bytes, unless filePath names the file that holds them.
    QByteArray data;
    QString filePath;
    // Written as is instead of deflated: for data that is compressed already.
    bool stored = false;
    // Set by ZipUtil::deflateMember: `data` holds the member deflated, `inflatedSize` and
    // `crc` are the size and CRC-32 of the member's own bytes.
    bool deflated = false;
    qint64 inflatedSize = 0;
    quint32 crc = 0;
    // zlib took the bytes for text, which the zip library records in the entry.
    bool text = false;
};

// Opens the file a member is extracted to for writing. A null or unopened
// device (whose error() says why) fails that member. Lets tests hand in
// devices whose writes fail.
using ZipOutputOpener = std::function<std::unique_ptr<QFileDevice>(const QString &path)>;

// Result of ZipUtil::compressDirectory and the readers. `message` is meant for the user
// (translated, or Qt's file error text); `path` names the file or folder the
// failure concerns, the archive itself when nothing more specific applies.
struct ZipResult
{
    bool success = false;
    int errorCode = ZipUnknownError;
    QString message;
    QString path;
};

// Packs folders and files into zip archives and takes them out again. Archives
// are written with deflate at zlib's default level (members marked stored as
// they are), zip64 extensions and UTF-8 entry names; entries take their time
// stamps from the files they come from, members from memory the time of writing.
//
// Writers never leave a half-written archive behind: a new archive is built
// beside the target and replaces it only once complete, so a failure keeps the
// previous file byte for byte. Readers never write outside the destination
// folder. Every failure is logged. Stateless; any thread may call, each on its
// own archive.
class ZipUtil : public QObject
{
    Q_OBJECT

public:
    ZipUtil() = delete;

    // Zips the whole tree below `sourceDir` (hidden files included, folders as
    // "name/" entries) into `zipPath`. A file that cannot be read fails the
    // whole archive; the message then names the files concerned.
    static ZipResult compressDirectory(const QString &sourceDir, const QString &zipPath);
    // Zips the members in the order given, the same way and with the same results as
    // compressDirectory; a file that cannot be read fails the archive at once.
    static ZipResult compressMembers(const QVector<ZipSource> &members, const QString &zipPath);
    // Deflates a member held in memory (neither stored nor a folder, not deflated yet) as
    // compressMembers would, so that the work can be done beforehand on any thread: the
    // archive comes out the same. False leaves the member as it was, for compressMembers.
    static bool deflateMember(ZipSource &member);
    // compressDirectory(...).success.
    static bool tryCompressDirectory(const QString &sourceDir, const QString &zipPath);

    // Extracts every entry below `destDir`, creating it when missing. Entries
    // that would land outside it (absolute names, ".." segments, links placed
    // in the destination) are refused. Fails when the archive cannot be read,
    // an entry is damaged (CRC, truncation) or any entry was refused or could
    // not be written; the other entries are still extracted. An archive whose
    // members declare more than `limits` allow is refused before anything is
    // written; a full disk stops at once. A member that fails is removed.
    // `openOutput` opens each target; empty: a plain file at the target path.
    // The result's message stays empty: the code tells the caller what to say.
    // Members named by the keys of `inMemory` are read into its values instead of
    // being written out, under the same limits; afterwards it holds just the named
    // members the archive has and that read whole. A value given with reserved room
    // (QByteArray::reserve) is filled in that room when the member fits it.
    static ZipResult extractArchive(const QString &zipPath, const QString &destDir,
                                    const ZipLimits &limits = ZipLimits(),
                                    const ZipOutputOpener &openOutput = ZipOutputOpener(),
                                    QHash<QString, QByteArray> *inMemory = nullptr);
    // extractArchive(zipPath, destDir).success.
    static bool extractAll(const QString &zipPath, const QString &destDir);

    // Reads one entry whole into `data`, refusing it (ZipEntryTooLarge) when
    // it declares more than its cap in `limits`. `data` is empty on failure.
    static ZipResult readEntry(const QString &zipPath, const QString &entryName, QByteArray &data,
                               const ZipLimits &limits = ZipLimits());
    // readEntry(zipPath, entryName, data).success.
    static bool extractFile(const QString &zipPath, const QString &entryName, QByteArray &data);
    // Writes one entry to `targetPath`, creating its folder; an existing file
    // is replaced only once the entry has been read completely. Bounded by
    // the default ZipLimits.
    static bool extractFile(const QString &zipPath, const QString &entryName,
                            const QString &targetPath);

    static bool fileExistsInZip(const QString &zipPath, const QString &entryName);
    // Names of the file entries in archive order (folder entries left out);
    // empty when the archive cannot be opened.
    static QStringList getFileList(const QString &zipPath);

    // Zips the files under their bare file names. False when the list is
    // empty or any file cannot be added; the previous archive is then kept.
    static bool compressFiles(const QStringList &filePaths, const QString &zipPath);
    static bool compressFile(const QString &filePath, const QString &zipPath);
    // Appends `filePath` under `entryName` (its file name when empty). A
    // missing archive is created with compressFile, which always uses the
    // file name.
    static bool addFileToZip(const QString &zipPath, const QString &filePath,
                             const QString &entryName = QString());

    // Creates the folder of `filePath` with all missing parents.
    static bool ensureParentDirectory(const QString &filePath);
    // Sum of the sizes of all non-hidden files below `dirPath`.
    static qint64 directorySize(const QString &dirPath);
    // WriteError 5, ResourceError 8, PermissionsError 3, anything else 9.
    static int errorCodeFor(QFileDevice::FileError error);

    // Where `entryName` is extracted to below `destDir`, or an empty string
    // when the entry must be refused because it would land outside: absolute
    // or drive-letter names, ".." segments leading out, or a symbolic link on
    // the way inside the destination. "\" counts as a separator. Names such as
    // "./" give the destination itself.
    static QString entryTargetPath(const QString &destDir, const QString &entryName);

    // True for a zip archive without any entry: the end record alone. The zip
    // library refuses to open those, so the readers check this first.
    static bool isEmptyArchive(const QString &zipPath);

private:
    static ZipResult makeFailure(int code, const QString &message, const QString &path,
                                 const QString &zipPath);
    static QString relativeEntryName(const QString &sourceDir, const QString &filePath);
    // Checks the target's folder, the target and the free space; success when writing
    // may start.
    static ZipResult checkTarget(const QString &zipPath, qint64 required);
    static ZipResult openWriter(ZipIo::ArchiveWriter &writer, const QString &zipPath);
    static ZipResult writerFailure(const ZipIo::ArchiveWriter &writer, const QString &folder,
                                   const QString &zipPath);
};
