/*
 * Models a machine's SD card in one of two stores: maps in memory, or a real folder on disk once
 * one has been opened. Callers pass paths as the machine writes them; these are first turned into
 * plain paths and, for a card in a folder, then into local ones, where an empty result means the
 * path is refused. Operations that change the card report a short reason through an optional
 * string when they fail. Size limits are checked before a write changes anything.
 */
#include "FakeSdCard.h"

#include <platform/FileUtil.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

const char kCardRoot[] = "/sd";
// These limits hold for a card kept in a folder; plainPath() returns before it checks them when
// the card is in memory.
constexpr int kMaxPathChars = 1024;
constexpr int kMaxNameBytes = 255;
constexpr int kMaxDepth = 16;

const char kNoSpace[] = "no space left";
const char kBadPath[] = "invalid path";

// The escape bytes of the machine's console, in the order 0x01..0x05.
const char kEscaped[] = " ?*!~";

// Returns false every time, so a failing branch can return it directly or write "done ||
// setError(...)"; a null error is allowed.
bool setError(QString *error, const char *text)
{
    if (error)
        *error = QString::fromLatin1(text);
    return false;
}

// Judges one path part, after unescaping and splitting at the slashes. The length counts UTF-8
// bytes: 127 letters of two bytes each make 254 and pass, 128 make 256 and fail. Refusing ".."
// keeps a path from climbing out of the card folder.
bool acceptableName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")
        || name.toUtf8().size() > kMaxNameBytes)
        return false;
    return std::none_of(name.begin(), name.end(), [](QChar c) {
        return c.unicode() < 0x20 || c == QLatin1Char('\\') || c.unicode() == 0x7F;
    });
}

// Shared by list() and remove(). It takes in hidden and system entries, so a folder holding just a
// hidden file does not count as empty.
QDir::Filters listingFilter()
{
    return QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;
}

void sortEntries(QList<FakeSdCard::Entry> &entries)
{
    // Folders come first, then names by character code, so "B" stands before "a".
    std::sort(entries.begin(), entries.end(),
              [](const FakeSdCard::Entry &a, const FakeSdCard::Entry &b) {
                  if (a.folder != b.folder)
                      return a.folder;
                  return a.name < b.name;
              });
}

} // namespace

// The character 0x01 becomes a space, 0x02 "?", and so on up to 0x05 "~". A second pass changes
// nothing, as no such character is left, so plain paths may go through plainPath() again.
QString FakeSdCard::unescape(const QString &text)
{
    QString plain = text;
    for (int i = 0; i < 5; ++i)
        plain.replace(QChar(ushort(i + 1)), QLatin1Char(kEscaped[i]));
    return plain;
}

// The reverse of unescape(): "my part.nc" becomes "my", the character 0x01 and "part.nc".
QString FakeSdCard::escapeName(const QString &name)
{
    QString escaped = name;
    for (int i = 0; i < 5; ++i)
        escaped.replace(QLatin1Char(kEscaped[i]), QChar(ushort(i + 1)));
    return escaped;
}

bool FakeSdCard::openFolder(const QString &folder, QString *error)
{
    QFileInfo info(folder);
    // Checked before exists(), which follows a link and would report on its target.
    if (info.isSymLink())
        return setError(error, "the card folder is a link");
    if (!info.exists()) {
        if (!QDir().mkpath(folder))
            return setError(error, "cannot make the card folder");
        QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                          | QFileDevice::ExeOwner);
    } else if (!info.isDir()) {
        return setError(error, "the card folder is not a folder");
    }
    // Has to come before the makeFolder() call below, since localPath() builds on m_root. The
    // canonical path has links in the parent folders resolved.
    m_root = QFileInfo(folder).canonicalFilePath();
    if (m_root.isEmpty())
        return setError(error, "cannot read the card folder");
    m_files.clear();
    m_times.clear();
    m_folders.clear();
    if (!hasFolder(QStringLiteral("/sd/gcodes")))
        makeFolder(QStringLiteral("/sd/gcodes"));
    return true;
}

QString FakeSdCard::plainPath(const QString &machinePath) const
{
    QString plain = unescape(machinePath);
    // Repeated, as one pass turns "///" into "//" only. "/sd//gcodes///a.nc/" ends as
    // "/sd/gcodes/a.nc"; a lone "/" is kept.
    while (plain.contains(QLatin1String("//")))
        plain.replace(QLatin1String("//"), QLatin1String("/"));
    if (plain.size() > 1 && plain.endsWith(QLatin1Char('/')))
        plain.chop(1);
    if (!isFolderBacked())
        return plain;
    if (plain.size() > kMaxPathChars)
        return {};
    if (plain == QLatin1String(kCardRoot))
        return plain;
    if (!plain.startsWith(QLatin1String(kCardRoot) + QLatin1Char('/')))
        return {};
    // The first four characters are "/sd/". No part can be empty here, as repeated and trailing
    // slashes are gone. At most 16 parts may follow the root.
    const QStringList parts = plain.mid(4).split(QLatin1Char('/'));
    if (parts.size() > kMaxDepth)
        return {};
    for (const QString &part : parts) {
        if (!acceptableName(part))
            return {};
    }
    return plain;
}

// Maps "/sd/gcodes/a.nc" to m_root plus "/gcodes/a.nc", and "/sd" to m_root itself. Parts that do
// not exist yet pass, so the result also serves for files and folders still to be made.
QString FakeSdCard::localPath(const QString &plain) const
{
    if (plain.isEmpty())
        return {};
    QString local = m_root;
    // A link anywhere on the way could lead out of the folder.
    for (const QString &part : plain.mid(4).split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        local += QLatin1Char('/') + part;
        if (QFileInfo(local).isSymLink())
            return {};
    }
    return local;
}

bool FakeSdCard::hasFile(const QString &path) const
{
    const QString plain = plainPath(path);
    if (!isFolderBacked())
        return m_files.contains(plain);
    const QString local = localPath(plain);
    return !local.isEmpty() && fileEntryAt(local) == FileEntry::RegularFile;
}

bool FakeSdCard::hasFolder(const QString &path) const
{
    const QString plain = plainPath(path);
    if (plain.isEmpty())
        return false;
    if (isFolderBacked()) {
        const QString local = localPath(plain);
        const QFileInfo info(local);
        return !local.isEmpty() && info.isDir() && !info.isSymLink();
    }
    if (plain == QLatin1String("/") || plain == QLatin1String(kCardRoot)
        || m_folders.contains(plain))
        return true;
    // In memory a folder also exists through the files in it: "/sd/gcodes/a.nc" alone makes
    // "/sd/gcodes" one. The slash in the prefix keeps "/sd/gc" from matching.
    const QString prefix = plain + QLatin1Char('/');
    return std::any_of(m_files.keyBegin(), m_files.keyEnd(),
                       [&](const QString &key) { return key.startsWith(prefix); });
}

QByteArray FakeSdCard::read(const QString &path) const
{
    const QString plain = plainPath(path);
    if (!isFolderBacked())
        return m_files.value(plain);
    const QString local = localPath(plain);
    if (local.isEmpty() || fileEntryAt(local) != FileEntry::RegularFile)
        return {};
    QFile file(local);
    // The size is checked first and the read is capped too, so a file that grows in between cannot
    // bring in more than the limit. An empty result can mean an empty file as well as a missing or
    // refused one.
    if (file.size() > m_limits.maxFileBytes || !file.open(QIODevice::ReadOnly))
        return {};
    return file.read(m_limits.maxFileBytes);
}

qint64 FakeSdCard::usedBytes() const
{
    qint64 used = 0;
    if (!isFolderBacked()) {
        for (const QByteArray &content : m_files)
            used += content.size();
        return used;
    }
    QDirIterator it(m_root, QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        if (!it.fileInfo().isSymLink())
            used += it.fileInfo().size();
    }
    return used;
}

// Weighs the card as it would be after the write, taking off the file that is replaced. With 256
// MB in total and 250 used, putting 12 MB over a 10 MB file gives 252 and fits; as a new file it
// gives 262 and fails.
bool FakeSdCard::fits(const QString &plain, qint64 size, QString *error) const
{
    if (size > m_limits.maxFileBytes)
        return setError(error, kNoSpace);
    int files = 0;
    qint64 used = 0;
    qint64 replaced = 0;
    if (!isFolderBacked()) {
        files = m_files.size();
        used = usedBytes();
        replaced = m_files.value(plain).size();
    } else {
        QDirIterator it(m_root, QDir::Files | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            ++files;
            used += it.fileInfo().size();
        }
        const QString local = localPath(plain);
        if (fileEntryAt(local) == FileEntry::RegularFile)
            replaced = QFileInfo(local).size();
    }
    // Replacing a file that has content adds no file, so the file count does not matter then.
    if (replaced == 0 && files >= m_limits.maxFiles)
        return setError(error, kNoSpace);
    if (used - replaced + size > m_limits.maxTotalBytes)
        return setError(error, kNoSpace);
    return true;
}

bool FakeSdCard::write(const QString &path, const QByteArray &content, QString *error)
{
    const QString plain = plainPath(path);
    if (plain.isEmpty() || plain == QLatin1String(kCardRoot))
        return setError(error, kBadPath);
    if (!fits(plain, content.size(), error))
        return false;
    if (!isFolderBacked()) {
        m_files.insert(plain, content);
        m_times.insert(plain, QDateTime::currentDateTime());
        return true;
    }
    const QString local = localPath(plain);
    if (local.isEmpty() || fileEntryAt(local) == FileEntry::Other)
        return setError(error, kBadPath);
    const QString parent = QFileInfo(local).path();
    // Missing parent folders are made here, while makeFolder() and, on disk, move() ask for an
    // existing parent.
    if (!QFileInfo(parent).isDir() && !QDir().mkpath(parent))
        return setError(error, kBadPath);
    QString reason;
    if (!writeFileWhole(local, content, &reason, kOwnerOnly)) {
        if (error)
            *error = reason;
        return false;
    }
    return true;
}

bool FakeSdCard::makeFolder(const QString &path, QString *error)
{
    const QString plain = plainPath(path);
    if (plain.isEmpty() || hasFolder(plain) || hasFile(plain))
        return setError(error, "cannot make the folder");
    // For "/sd/gcodes/x" the parent is "/sd/gcodes". A top-level path such as "/sd" has an empty
    // parent and skips the check.
    const QString parent = plain.left(plain.lastIndexOf(QLatin1Char('/')));
    if (!parent.isEmpty() && !hasFolder(parent))
        return setError(error, "no such folder");
    if (!isFolderBacked()) {
        m_folders.insert(plain);
        return true;
    }
    const QString local = localPath(plain);
    if (local.isEmpty() || !QDir().mkdir(local))
        return setError(error, "cannot make the folder");
    QFile::setPermissions(local, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                     | QFileDevice::ExeOwner);
    return true;
}

bool FakeSdCard::remove(const QString &path, bool recursive, QString *error)
{
    const QString plain = plainPath(path);
    if (plain.isEmpty() || plain == QLatin1String(kCardRoot) || plain == QLatin1String("/"))
        return setError(error, kBadPath);
    if (!isFolderBacked()) {
        if (m_files.remove(plain) > 0) {
            m_times.remove(plain);
            return true;
        }
        if (!hasFolder(plain))
            return setError(error, "no such file");
        const QString prefix = plain + QLatin1Char('/');
        QStringList inside;
        // Keys are gathered first, as removing them during the walk would invalidate the iterator.
        for (auto it = m_files.keyBegin(); it != m_files.keyEnd(); ++it) {
            if (it->startsWith(prefix))
                inside << *it;
        }
        if (!inside.isEmpty() && !recursive)
            return setError(error, "folder not empty");
        for (const QString &key : inside) {
            m_files.remove(key);
            m_times.remove(key);
        }
        m_folders.remove(plain);
        // values() gives a copy, so the set can shrink inside the loop.
        for (const QString &folder : m_folders.values()) {
            if (folder.startsWith(prefix))
                m_folders.remove(folder);
        }
        return true;
    }
    const QString local = localPath(plain);
    if (local.isEmpty())
        return setError(error, kBadPath);
    if (fileEntryAt(local) == FileEntry::RegularFile)
        return QFile::remove(local) || setError(error, "cannot remove the file");
    const QFileInfo info(local);
    if (!info.isDir() || info.isSymLink())
        return setError(error, "no such file");
    QDir dir(local);
    if (!recursive && !dir.isEmpty(listingFilter()))
        return setError(error, "folder not empty");
    // removeRecursively takes links away without following them.
    return dir.removeRecursively() || setError(error, "cannot remove the folder");
}

bool FakeSdCard::move(const QString &from, const QString &to, QString *error)
{
    const QString source = plainPath(from);
    const QString target = plainPath(to);
    // A folder cannot move into itself, as "/sd/a" to "/sd/a/b"; the added slash still allows
    // "/sd/a" to "/sd/ab".
    if (source.isEmpty() || target.isEmpty() || source == QLatin1String(kCardRoot)
        || target == QLatin1String(kCardRoot) || target.startsWith(source + QLatin1Char('/')))
        return setError(error, kBadPath);
    // Holds for both stores: a move does not replace an existing entry.
    if (hasFile(target) || hasFolder(target))
        return setError(error, "the target exists");
    if (!isFolderBacked()) {
        if (m_files.contains(source)) {
            m_files.insert(target, m_files.take(source));
            m_times.insert(target, m_times.take(source));
            return true;
        }
        if (!hasFolder(source))
            return setError(error, "no such file");
        const QString prefix = source + QLatin1Char('/');
        const QStringList keys = m_files.keys();
        for (const QString &key : keys) {
            if (key.startsWith(prefix)) {
                // With source "/sd/a" and target "/sd/b", the key "/sd/a/x.nc" keeps "/x.nc" and
                // becomes "/sd/b/x.nc".
                const QString moved = target + key.mid(source.size());
                m_files.insert(moved, m_files.take(key));
                m_times.insert(moved, m_times.take(key));
            }
        }
        m_folders.remove(source);
        // Recorded explicitly, so that a folder without files still exists after the move.
        m_folders.insert(target);
        return true;
    }
    const QString localSource = localPath(source);
    const QString localTarget = localPath(target);
    if (localSource.isEmpty() || localTarget.isEmpty() || !QFileInfo::exists(localSource))
        return setError(error, "no such file");
    if (!QFileInfo(QFileInfo(localTarget).path()).isDir())
        return setError(error, "no such folder");
    return QDir().rename(localSource, localTarget) || setError(error, "cannot move the file");
}

// Empties entries first, so a false result leaves no old names behind. Names come out plain;
// escapeName() is not applied here.
bool FakeSdCard::list(const QString &folder, QList<Entry> &entries) const
{
    entries.clear();
    const QString plain = plainPath(folder);
    if (!hasFolder(plain))
        return false;
    if (isFolderBacked()) {
        const QFileInfoList infos = QDir(localPath(plain)).entryInfoList(listingFilter());
        for (const QFileInfo &info : infos) {
            if (info.isSymLink() || (!info.isDir() && !info.isFile()))
                continue;
            entries.append({info.fileName(), info.isDir() ? 0 : info.size(), info.isDir(),
                            info.lastModified()});
        }
        sortEntries(entries);
        return true;
    }
    const QString prefix = plain == QLatin1String("/") ? plain : plain + QLatin1Char('/');
    // A set, because many files can share one subfolder and a made folder can hold files as well:
    // with prefix "/sd/", "gcodes/a.nc" and "gcodes/b.nc" yield "gcodes" once.
    QSet<QString> folders;
    for (auto it = m_files.constBegin(); it != m_files.constEnd(); ++it) {
        if (!it.key().startsWith(prefix))
            continue;
        const QString rest = it.key().mid(prefix.size());
        const int slash = rest.indexOf(QLatin1Char('/'));
        if (slash >= 0)
            folders.insert(rest.left(slash));
        else
            entries.append({rest, it.value().size(), false, m_times.value(it.key())});
    }
    for (const QString &made : m_folders) {
        if (made.startsWith(prefix) && !made.mid(prefix.size()).contains(QLatin1Char('/')))
            folders.insert(made.mid(prefix.size()));
    }
    // m_times is filled for files only, so folders in memory carry the time of the listing.
    for (const QString &name : folders)
        entries.append({name, 0, true, QDateTime::currentDateTime()});
    sortEntries(entries);
    return true;
}
