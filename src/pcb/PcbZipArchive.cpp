/*
 * Unpacks the Gerber and drill files of a ZIP into numbered folders and reports each with its path
 * on disk, a zip: URL and its path in the archive. Members are walked once in directory order;
 * each passes the path, type, encryption, method and size checks before it may be skipped as a
 * folder, as metadata or for its suffix. Text files are written first and then judged by content.
 * The import is all or nothing: a failure clears the entries and removes the folders made so far.
 */
#include "PcbZipArchive.h"

#include "PcbFileClassification.h"

#include <archive/ZipReader.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTextCodec>
#include <QUrl>

namespace {

// In a ZIP the Unix file mode sits in the upper 16 bits of the external attributes and the DOS
// attributes in the low byte. The first three constants apply to the mode after shifting, the last
// to the unshifted value.
constexpr quint32 kUnixTypeMask = 0xF000;
constexpr quint32 kUnixDirectory = 0x4000;
constexpr quint32 kUnixRegular = 0x8000;
constexpr quint32 kDosDirectory = 0x10;
// Only marked for translation here; the text is translated where it is used, in the language then
// active.
const char *const kMsgOverLimit = QT_TRANSLATE_NOOP(
    "PcbZipArchive", "The ZIP exceeds the extraction limit (64 MiB per file, 256 MiB total).");
const char *const kMsgDamaged =
    QT_TRANSLATE_NOOP("PcbZipArchive", "ZIP entry is damaged or could not be written: %1");

// Archivers that do not flag UTF-8 names write either UTF-8 anyway or the
// Chinese code page; bytes that read back unchanged as UTF-8 are taken as such.
QString memberName(const ZipMemberInfo &info)
{
    if (info.hasUtf8Name() || info.name.toUtf8() == info.rawName)
        return info.name;
    // The codec can be absent from a Qt build. Latin-1 then gives every byte a character, so a
    // name always results.
    if (QTextCodec *gb = QTextCodec::codecForName("GB18030"))
        return gb->toUnicode(info.rawName);
    return QString::fromLatin1(info.rawName);
}

// Windows treats these names as devices whatever extension follows, so only the part before the
// first dot counts: "con.gbr" gives CON and is reserved. The superscript digits 1 to 3 are
// reserved after COM and LPT as well.
bool isReservedStem(const QString &part)
{
    const QString stem = part.section(QLatin1Char('.'), 0, 0).trimmed().toUpper();
    static const QStringList kNames = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    if (kNames.contains(stem))
        return true;
    if (stem.size() == 4 &&
        (stem.startsWith(QLatin1String("COM")) || stem.startsWith(QLatin1String("LPT")))) {
        const QChar last = stem[3];
        return (last >= QLatin1Char('1') && last <= QLatin1Char('9')) || last == QChar(0x00B9) ||
               last == QChar(0x00B2) || last == QChar(0x00B3);
    }
    return false;
}

// Removes what one extraction created, so a refused archive leaves nothing behind.
void removeCreated(const QString &destination, const QStringList &created)
{
    for (const QString &folder : created)
        QDir(QDir(destination).filePath(folder)).removeRecursively();
}

} // namespace

bool sanitizeZipEntryPath(const QString &name, QString &sanitized)
{
    sanitized.clear();
    QString path = name;
    // Must come before the split, or a ".." written with backslashes would pass as part of a
    // longer name.
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (path.isEmpty() || path.size() > 4096 || path.startsWith(QLatin1Char('/')))
        return false;
    QStringList kept;
    for (const QString &part : path.split(QLatin1Char('/'))) {
        // Empty and "." parts vanish, so "a//./b" becomes "a/b". A name such as "./" succeeds with
        // an empty result, which the caller has to handle.
        if (part.isEmpty() || part == QLatin1String("."))
            continue;
        // Windows drops trailing dots and spaces, so such a name would land on a different file
        // than the one checked.
        if (part == QLatin1String("..") || part.size() >= 256 || part.endsWith(QLatin1Char('.')) ||
            part.endsWith(QLatin1Char(' ')))
            return false;
        // The colon matters most here: on Windows it introduces a drive or an alternate data
        // stream.
        for (const QChar c : part)
            if (c.unicode() < 0x20 || QStringLiteral("<>:\"|?*").contains(c))
                return false;
        if (isReservedStem(part))
            return false;
        kept.append(part);
    }
    sanitized = kept.join(QLatin1Char('/'));
    return true;
}

bool looksLikeFabricationText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QString text = QString::fromLatin1(file.read(65536)).trimmed().toUpper();
    // Drill files may start with a line holding only "%". Peeling it off makes M48 the first line
    // of "%", "M48".
    while (text.startsWith(QLatin1Char('%')))
        text = text.mid(1).trimmed();
    if (text.section(QLatin1Char('\n'), 0, 0).trimmed() == QLatin1String("M48"))
        return true;
    return text.contains(QLatin1String("%FS")) &&
           (text.contains(QLatin1String("%MO")) || text.contains(QLatin1String("G70*")) ||
            text.contains(QLatin1String("G71*")));
}

bool extractPcbZipArchive(const QString &archivePath, const QString &destination,
                          std::vector<ZipExtractedEntry> &entries, QString &error,
                          int &nestedArchives, QStringList &textMembers)
{
    // The results are reset before anything can fail. After a failure nestedArchives and
    // textMembers still hold what was found up to that point.
    entries.clear();
    error.clear();
    nestedArchives = 0;
    textMembers.clear();
    QStringList created;
    auto fail = [&](const QString &message) {
        error = message;
        entries.clear();
        removeCreated(destination, created);
        return false;
    };

    ZipReader zip(archivePath);
    if (!zip.open())
        return fail(QCoreApplication::translate("PcbZipArchive", "Cannot open the ZIP file."));
    const int count = zip.memberCount();
    if (count < 0 || count > kMaxZipEntries)
        return fail(
            QCoreApplication::translate("PcbZipArchive",
                                        "The ZIP file is invalid or contains more than %1 entries.")
                .arg(kMaxZipEntries));

    // Percent-encoding keeps the "!/" separator readable and leaves the slashes of the member path
    // as they are; a "#" in a name becomes %23.
    const QString archiveUrl =
        QStringLiteral("zip:") +
        QString::fromLatin1(
            QUrl::fromLocalFile(normalizedFilePath(archivePath)).toEncoded(QUrl::FullyEncoded)) +
        QStringLiteral("!/");
    // Sum of the declared sizes, skipped members included. It never exceeds kMaxZipTotalBytes, so
    // the subtraction in the limit test cannot go negative and wrap when cast to unsigned.
    qint64 total = 0;
    QSet<QString> seen;
    int n = 0;

    for (bool more = zip.toFirst(); more; more = zip.toNext()) {
        // Counts every member, skipped ones too: it names the folders and is compared with the
        // directory's count at the end.
        ++n;
        ZipMemberInfo info;
        if (n > kMaxZipEntries || !zip.current(info))
            return fail(QCoreApplication::translate("PcbZipArchive",
                                                    "Cannot read the ZIP file directory."));
        const QString name = memberName(info);
        // Zero means that no Unix type was recorded and is accepted. Symbolic links, devices and
        // the like have other values and are refused.
        const quint32 type = (info.externalAttributes >> 16) & kUnixTypeMask;
        QString path;
        if (!sanitizeZipEntryPath(name, path) ||
            (type != 0 && type != kUnixDirectory && type != kUnixRegular))
            return fail(
                QCoreApplication::translate("PcbZipArchive",
                                            "The ZIP contains an unsafe path or a special file: %1")
                    .arg(name));
        if (info.isEncrypted())
            return fail(QCoreApplication::translate("PcbZipArchive",
                                                    "Encrypted ZIP files are not supported."));
        // 0 is stored and 8 is Deflate.
        if (info.method != 0 && info.method != 8)
            return fail(QCoreApplication::translate("PcbZipArchive",
                                                    "Unsupported ZIP compression method: %1")
                            .arg(name));
        if (info.declaredSize > quint64(kMaxZipEntryBytes) ||
            info.declaredSize > quint64(kMaxZipTotalBytes - total))
            return fail(QCoreApplication::translate("PcbZipArchive", kMsgOverLimit));
        total += qint64(info.declaredSize);

        if (name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\')) ||
            type == kUnixDirectory || (info.externalAttributes & kDosDirectory))
            continue;
        // Case is folded because "Top.gbr" and "top.GBR" are one file on a case-insensitive
        // system. Files skipped further down are compared too.
        const QString folded = path.toCaseFolded();
        if (path.isEmpty() || seen.contains(folded))
            return fail(QCoreApplication::translate(
                            "PcbZipArchive", "The ZIP contains duplicate or empty file paths: %1")
                            .arg(name));
        seen.insert(folded);

        // macOS adds these as metadata companions. "._top.gbr" has a Gerber suffix but no Gerber
        // content.
        const QStringList parts = path.split(QLatin1Char('/'));
        if (parts.contains(QStringLiteral("__MACOSX")) ||
            parts.last().startsWith(QLatin1String("._")))
            continue;
        const QString suffix = QFileInfo(parts.last()).suffix().toLower();
        if (suffix == QLatin1String("zip")) {
            ++nestedArchives;
            continue;
        }
        if (!isSupportedPcbFileSuffix(parts.last()) || suffix == QLatin1String("gml"))
            continue;

        // A folder per member lets "a/top.gbr" and "b/top.gbr" keep their file names without
        // overwriting each other. The destination should hold no numbered folders beforehand,
        // since a failure would delete a reused one with its contents.
        const QString folder = QString::number(n);
        if (!QDir(destination).mkpath(folder))
            return fail(QCoreApplication::translate(
                "PcbZipArchive", "Cannot create the temporary extraction directory."));
        created.append(folder);
        const QString target = QDir(QDir(destination).filePath(folder)).filePath(parts.last());
        const QString cannotExtract =
            QCoreApplication::translate("PcbZipArchive", "Cannot extract ZIP entry: %1").arg(path);
        QFile output(target);
        if (!output.open(QIODevice::WriteOnly))
            return fail(cannotExtract);
        // The declared size passed the limits above, and no more than it is read.
        const ZipMemberRead read = zip.readCurrent(output, kMaxZipEntryBytes);
        // The result is kept because close() ignores errors of its own flush. Closing before the
        // switch matters too: Windows normally will not delete a file that is still open, and
        // fail() removes the folder.
        const bool flushed = output.flush();
        output.close();
        const QString damaged = QCoreApplication::translate("PcbZipArchive", kMsgDamaged).arg(path);
        switch (read) {
        case ZipMemberRead::Ok:
            if (!flushed || output.error() != QFileDevice::NoError)
                return fail(damaged);
            break;
        case ZipMemberRead::CannotOpen:
            return fail(cannotExtract);
        case ZipMemberRead::WriteFailed:
            return fail(QCoreApplication::translate("PcbZipArchive",
                                                    "Cannot completely extract ZIP entry: %1")
                            .arg(path));
        case ZipMemberRead::TooLarge:
            return fail(QCoreApplication::translate("PcbZipArchive", kMsgOverLimit));
        case ZipMemberRead::Damaged:
            return fail(damaged);
        }

        // The content test opens the file by its path, so it has to follow the close. A rejected
        // text file stays in its folder and only its archive path is reported.
        if (suffix == QLatin1String("txt") && !looksLikeFabricationText(target)) {
            if (!textMembers.contains(path))
                textMembers.append(path);
            continue;
        }
        entries.push_back(
            {target, archiveUrl + QString::fromLatin1(QUrl::toPercentEncoding(path, "/")), path});
    }
    // A walk that ended early would otherwise pass for a complete import with files missing.
    if (n != count || zip.directoryDamaged())
        return fail(
            QCoreApplication::translate("PcbZipArchive", "The ZIP file directory is damaged."));
    // Text members alone do not count, so an archive with nothing but notes fails and its folders
    // are removed.
    if (entries.empty())
        return fail(QCoreApplication::translate(
            "PcbZipArchive", "The ZIP contains no supported Gerber or drill files. Nested ZIP "
                             "files are not imported."));
    // The numbered folders now stay under the destination, and the entries point into them, so the
    // caller must keep them while it reads the files.
    return true;
}
