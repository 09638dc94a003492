/*
 * Reads and writes zip archives one whole entry at a time, with each entry held in memory on its
 * way through. Writing goes through Writer, which builds the new archive apart from the target and
 * puts it in place only when finish() succeeds, so an early return leaves the previous archive as
 * it was. Extraction checks the sizes declared by the whole directory first, then walks the
 * entries, noting failures and going on to the next. The repack functions join the two halves:
 * they unpack into a folder, change a file there and zip the folder back over the archive.
 */
#include "ZipFunctions.h"

#include "ZipUtil.h"
#include "internal/Log.h"
#include "internal/ZipEntries.h"

#include <platform/FileUtil.h>

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

const char *const kLogAddInZip = "=====[FILE ADD IN ZIP]=====";
const char *const kLogPolicy = "policy:";

// How an entry is stored. Writers start out always compressing and the
// helpers switch to automatic, which stores data that deflate would enlarge.
enum CompressionPolicy
{
    AlwaysCompress,
    NeverCompress,
    AutoCompress
};

// Compresses the data once just to measure it; the entry is deflated again by the zip library when
// it is written. With 100 bytes of input, a qCompress result of 108 counts as 98 and is worth
// deflating, while 110 counts as 100, a tie, and the data is stored. Empty data is stored too.
bool deflateShrinks(const QByteArray &data)
{
    // qCompress adds a 4-byte length and 6 bytes of zlib framing around the
    // raw deflate stream a zip entry holds.
    constexpr int kFraming = 10;
    return !data.isEmpty() && qCompress(data).size() - kFraming < data.size();
}

// A new archive built beside the target and renamed over it by finish().
class Writer
{
public:
    explicit Writer(const QString &zipPath) : m_file(zipPath), m_zip(&m_file)
    {
        // Closing the zip must leave the device open, because finish() still has to look at its
        // error and decide whether to commit.
        m_zip.setAutoClose(false);
        m_zip.setZip64Enabled(true);
        m_zip.setUtf8Enabled(true);
        ZipEntries::useUtf8Names(m_zip);
    }

    ~Writer()
    {
        // Cancelled before the zip is closed: closing can still write a directory through the
        // device, and nothing of an unfinished archive may replace the target.
        if (!m_done)
            m_file.cancelWriting();
        m_zip.close();
    }

    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    bool open()
    {
        // Unbuffered, so that Qt holds no data back and a failed write already shows in
        // m_file.error() when finish() checks it.
        return m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) &&
               m_zip.open(QuaZip::mdCreate);
    }

    // Applies to entries added from now on; those already written keep their method.
    void setPolicy(CompressionPolicy policy) { m_policy = policy; }

    // `info` names the entry and gives its time stamp.
    bool add(const QuaZipNewInfo &info, const QByteArray &data)
    {
        // The order of the tests matters for cost: the trial compression runs under AutoCompress
        // alone. Method 0, passed to open() below, stores the data as it is.
        const bool deflate =
            m_policy == AlwaysCompress || (m_policy == AutoCompress && deflateShrinks(data));
        QuaZipFile entry(&m_zip);
        if (!entry.open(QIODevice::WriteOnly, info, nullptr, 0, deflate ? Z_DEFLATED : 0))
            return false;
        const bool written = entry.write(data) == data.size();
        // Closing completes the entry and can fail by itself, so the zip error is read after it
        // and not right after the write.
        entry.close();
        return written && entry.getZipError() == ZIP_OK;
    }

    bool addFile(const QString &entryName, const QString &filePath)
    {
        QFile file(filePath);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        // readAll() returns whatever it got before an error, so the error check below is what
        // keeps a half-read file from being added as if complete.
        const QByteArray data = file.readAll();
        if (file.error() != QFileDevice::NoError)
            return false;
        return add(QuaZipNewInfo(entryName, filePath), data);
    }

    bool finish()
    {
        // Closing writes the central directory, so both error states are final only afterwards.
        // The commit comes last, and when it fails m_done stays false.
        m_zip.close();
        if (m_zip.getZipError() != ZIP_OK || m_file.error() != QFileDevice::NoError)
            return false;
        m_done = m_file.commit();
        return m_done;
    }

    QString errorString() const { return m_file.errorString(); }

private:
    // Declared before m_zip, which is given its address: members are built in this order and
    // destroyed in reverse, so the device outlives the zip that writes to it.
    QSaveFile m_file;
    QuaZip m_zip;
    CompressionPolicy m_policy = AlwaysCompress;
    bool m_done = false;
};

// Reads the current entry whole; false when it is damaged or declares more
// than the default cap for its name.
bool readCurrent(QuaZip &zip, QByteArray &data)
{
    const QString name = zip.getCurrentFileName();
    // Every outcome other than Ok becomes a plain false, so callers cannot tell an oversized entry
    // from a damaged one.
    return ZipEntries::readCurrent(zip, ZipLimits().capFor(name), data) ==
           ZipEntries::EntryRead::Ok;
}

bool writeWhole(const QString &path, const QByteArray &data)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The flush pushes buffered bytes out while the result can still be seen. The parent folder
    // must exist already, since opening a file creates no folders.
    const bool written = out.write(data) == data.size() && out.flush();
    out.close();
    return written && out.error() == QFileDevice::NoError;
}

QString lastPathPart(const QString &path)
{
    // "a/b.txt" gives "b.txt", a path without a slash comes back whole, and "a/" gives an empty
    // string. split() keeps empty parts, so there is a last one to take.
    return path.split(QLatin1Char('/')).last();
}

bool decompressImpl(const QString &zipPath, const QString &destDir, bool createParents)
{
    qCDebug(lcZip).noquote() << "decompress" << zipPath << destDir;
    if (!QFileInfo::exists(zipPath))
        return false;
    if (!QDir(destDir).exists())
        QDir().mkdir(destDir);
    // The zip library refuses archives without members, so they are recognised before it is asked;
    // extracting nothing counts as success.
    if (ZipUtil::isEmptyArchive(zipPath))
        return true;

    QuaZip zip(zipPath);
    if (!ZipEntries::openForReading(zip)) {
        qCDebug(lcZip).noquote() << "cannot open" << zipPath;
        return false;
    }
    QString offender;
    // Runs over the directory before the first entry is extracted, so a refused archive has put no
    // files into the destination.
    const ZipErrorCode sizes = ZipEntries::checkDeclaredSizes(zip, ZipLimits(), &offender);
    if (sizes != ZipNoError) {
        qCDebug(lcZip).noquote() << "refused archive" << zipPath << sizes << offender;
        return false;
    }
    // One bad entry does not stop the walk: the remaining entries are still extracted and the
    // result reports that something went wrong.
    bool allGood = true;
    const bool any = zip.getEntriesCount() > 0;
    for (bool more = any && zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        const QString name = zip.getCurrentFileName();
        if (createParents)
            qCDebug(lcZip).noquote() << "==============================" << name;
        const QString target = ZipUtil::entryTargetPath(destDir, name);
        if (target.isEmpty()) {
            qCDebug(lcZip).noquote() << "refused entry outside the destination:" << name;
            allGood = false;
            continue;
        }
        // Folder entries are created in both modes. This is how nested files can be written
        // without createParents, provided their folder's entry comes first.
        if (ZipEntries::isFolder(name)) {
            qCDebug(lcZip).noquote()
                << (createParents ? "======[CREATE DIR]" : "CREATE THE PATH") << target;
            if (!QDir().mkpath(target))
                allGood = false;
            continue;
        }
        // The entry is read completely before its target is opened, so a damaged one leaves a file
        // already at that path untouched.
        QByteArray data;
        if (!readCurrent(zip, data)) {
            qCDebug(lcZip).noquote() << "damaged entry" << name;
            allGood = false;
            continue;
        }
        if (createParents) {
            // For "a/b/c.txt" the folder is "a/b", which is only logged; the path created comes
            // from `target`, which entryTargetPath has checked. An existing target needs no
            // folder.
            const QStringList parts = name.split(QLatin1Char('/'));
            if (!QFileInfo::exists(target) && parts.size() > 1) {
                const QString folder = parts.mid(0, parts.size() - 1).join(QLatin1Char('/'));
                qCDebug(lcZip).noquote() << "=====[FORCE CREATE DIR]" << folder;
                QDir().mkpath(QFileInfo(target).absolutePath());
            }
        } else {
            qCDebug(lcZip).noquote() << name << data.size();
        }
        if (!writeWhole(target, data)) {
            if (createParents)
                qCDebug(lcZip).noquote() << "======[CREATE FILE FAILED]" << target;
            else
                qCDebug(lcZip).noquote() << "FILE" << QFileInfo(target).fileName() << "OPEN FAILED";
            allGood = false;
        }
    }
    // The walk ends with false both after the last entry and at an unreadable record; the zip
    // error tells the two apart.
    if (any && zip.getZipError() != UNZ_OK) {
        qCDebug(lcZip).noquote() << "damaged zip directory" << zipPath;
        allGood = false;
    }
    return allGood;
}

// A failed unpack of an existing archive must not be zipped back over it.
bool unpackForRepack(const QString &zipPath, const QString &workDir)
{
    const bool unpacked = decompress(zipPath, workDir);
    // decompress returns before creating any folder when the archive is missing, yet the callers
    // go on to write into workDir.
    QDir().mkpath(workDir);
    return unpacked || !QFileInfo::exists(zipPath);
}

bool replaceWithFiles(const QString &zipPath, const QList<QPair<QString, QString>> &fileAndNames,
                      bool numbered)
{
    // Only an existing archive is replaced. In each pair the file path comes first and the entry
    // name second, the reverse of addFile's parameters.
    if (!QFileInfo::exists(zipPath))
        return false;
    Writer writer(zipPath);
    if (!writer.open())
        return false;
    qCDebug(lcZip).noquote() << kLogPolicy << int(AlwaysCompress);
    writer.setPolicy(AutoCompress);
    for (int i = 0; i < fileAndNames.size(); ++i) {
        if (numbered)
            qCDebug(lcZip).noquote() << "ADD FILE NUMBER:" << i;
        if (!writer.addFile(fileAndNames.at(i).second, fileAndNames.at(i).first)) {
            qCDebug(lcZip).noquote() << "cannot add" << fileAndNames.at(i).first;
            return false;
        }
    }
    return writer.finish();
}

} // namespace

bool compressZip(const QString &sourceDir, const QString &zipPath)
{
    qCDebug(lcZip).noquote() << "compressZip" << sourceDir;
    // Listed before the writer opens, so the file it builds beside the target is not picked up
    // when zipPath lies inside sourceDir.
    const QStringList files = collectFolderFiles(sourceDir);
    Writer writer(zipPath);
    if (!writer.open()) {
        qCDebug(lcZip).noquote() << "QZipWriter is not exists"
                                 << sourceDir + QStringLiteral(".zip");
        return false;
    }
    const QDir source(sourceDir);
    bool allAdded = true;
    // The loop runs to the end so that the log names every file that failed. The policy stays
    // AlwaysCompress here, unlike in the functions that replace an archive's content.
    for (int i = 0; i < files.size(); ++i) {
        const QString &path = files.at(i);
        const QString name = source.relativeFilePath(path);
        qCDebug(lcZip).noquote() << path << "|" << i << "|" << name;
        if (!QFileInfo::exists(path)) {
            qCDebug(lcZip).noquote() << "file is not exists:" << path;
            allAdded = false;
            continue;
        }
        if (!writer.addFile(name, path)) {
            qCDebug(lcZip).noquote() << "file is open failed:" << path;
            allAdded = false;
        }
    }
    if (!allAdded)
        return false;
    if (!writer.finish()) {
        qCDebug(lcZip).noquote() << "cannot write" << zipPath << writer.errorString();
        return false;
    }
    return true;
}

bool decompress(const QString &zipPath, const QString &destDir)
{
    return decompressImpl(zipPath, destDir, true);
}

bool decompressWithoutParents(const QString &zipPath, const QString &destDir)
{
    return decompressImpl(zipPath, destDir, false);
}

bool addFileToZipByRepack(const QString &zipPath, const QString &filePath, const QString &workDir)
{
    const QString fileName = QFileInfo(filePath).fileName();
    qCDebug(lcZip).noquote() << kLogAddInZip << workDir << fileName;
    // Whatever already lies in workDir ends up in the archive as well, because the whole folder is
    // zipped afterwards. Nothing here clears it before or after.
    if (!unpackForRepack(zipPath, workDir))
        return false;
    if (!QFileInfo::exists(filePath))
        return false;
    const QString copy = workDir + QLatin1Char('/') + fileName;
    // QFile::copy does not overwrite, so a file unpacked under the same name is removed first; the
    // added file thereby replaces that entry.
    if (QFileInfo::exists(copy))
        QFile::remove(copy);
    if (!QFile::copy(filePath, copy))
        return false;
    return compressZip(workDir, zipPath);
}

bool addDataToZipByRepack(const QString &zipPath, const QString &entryName, const QByteArray &data,
                          const QString &workDir)
{
    qCDebug(lcZip).noquote() << kLogAddInZip;
    if (!unpackForRepack(zipPath, workDir))
        return false;
    // writeWhole makes no folders: "a/b.txt" works only when "a" came out of the archive or was in
    // workDir before.
    const QString target = ZipUtil::entryTargetPath(workDir, entryName);
    if (target.isEmpty() || !writeWhole(target, data)) {
        qCDebug(lcZip).noquote() << "input file open failed"
                                 << workDir + QLatin1Char('/') + entryName;
        return false;
    }
    return compressZip(workDir, zipPath);
}

bool extractZipToFolder(const QString &zipPath, const QString &workDir)
{
    qCDebug(lcZip).noquote() << kLogAddInZip;
    return decompress(zipPath, workDir);
}

bool zipOneFile(const QString &zipPath, const QString &filePath)
{
    qCDebug(lcZip).noquote() << "===[INPUT ZIP]===1";
    return replaceWithFiles(zipPath, {qMakePair(filePath, lastPathPart(filePath))}, false);
}

bool zipFileList(const QString &zipPath, const QStringList &filePaths)
{
    QList<QPair<QString, QString>> pairs;
    for (const QString &path : filePaths)
        pairs.append(qMakePair(path, lastPathPart(path)));
    return replaceWithFiles(zipPath, pairs, true);
}

bool zipFilePairs(const QString &zipPath, const QList<QPair<QString, QString>> &fileAndNames)
{
    return replaceWithFiles(zipPath, fileAndNames, true);
}

bool zipData(const QString &zipPath, const QString &entryName, const QByteArray &data)
{
    qCDebug(lcZip).noquote() << "===[INPUT ZIP]===0";
    // No check for an existing archive, unlike replaceWithFiles: a missing one is created.
    Writer writer(zipPath);
    if (!writer.open())
        return false;
    qCDebug(lcZip).noquote() << kLogPolicy << int(AlwaysCompress);
    writer.setPolicy(AutoCompress);
    return writer.add(QuaZipNewInfo(entryName), data) && writer.finish();
}

QByteArray readZipEntry(const QString &zipPath, const QString &entryName)
{
    QuaZip zip(zipPath);
    if (!QFileInfo::exists(zipPath) || !ZipEntries::openForReading(zip) ||
        !zip.setCurrentFile(entryName, QuaZip::csSensitive))
        return QByteArray();
    QByteArray data;
    // A failed read may have filled part of `data`, so a fresh empty array is returned. An entry
    // of zero bytes gives the same result as a failure.
    if (!readCurrent(zip, data))
        return QByteArray();
    return data;
}

QStringList listZipEntries(const QString &zipPath)
{
    qCDebug(lcZip).noquote() << "[SHOW ZIP FILE]=============================================";
    QStringList names;
    QuaZip zip(zipPath);
    // A missing or unreadable archive gives the same empty list as one without entries.
    if (QFileInfo::exists(zipPath) && ZipEntries::openForReading(zip))
        names = zip.getFileNameList();
    for (const QString &name : qAsConst(names))
        qCDebug(lcZip).noquote() << "======[SHOW]" << name;
    qCDebug(lcZip).noquote() << "=============================================[SHOW ZIP FILE]";
    return names;
}

QStringList listZipFileEntries(const QString &zipPath)
{
    QuaZip zip(zipPath);
    if (!QFileInfo::exists(zipPath) || !ZipEntries::openForReading(zip))
        return {};
    QStringList files;
    const QStringList names = zip.getFileNameList();
    for (const QString &name : names) {
        if (!ZipEntries::isFolder(name))
            files.append(name);
    }
    return files;
}
