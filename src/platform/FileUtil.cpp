#include "FileUtil.h"

#include "internal/Log.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// `active` holds the canonical paths of the folders being walked, so a
// symbolic link back to one of them is not followed round forever.
void collectInto(const QString &folderPath, QSet<QString> &active, QStringList &files)
{
    const QDir dir(folderPath);
    if (!dir.exists()) {
        qCDebug(lcPlatformFiles) << folderPath << "is not exists";
        return;
    }
    const QString canonical = dir.canonicalPath();
    if (active.contains(canonical)) {
        qCWarning(lcPlatformFiles) << "Folder link loops back, not followed:" << folderPath;
        return;
    }
    active.insert(canonical);

    const QFileInfoList entries = dir.entryInfoList();
    for (const QFileInfo &entry : entries) {
        const QString name = entry.fileName();
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            continue;
        if (entry.isDir())
            collectInto(entry.filePath(), active, files);
        else if (entry.isFile())
            files.append(entry.filePath());
    }
    active.remove(canonical);
}

} // namespace

QStringList collectFolderFiles(const QString &folderPath)
{
    QSet<QString> active;
    QStringList files;
    collectInto(folderPath, active, files);
    return files;
}

bool writeFileWhole(const QString &path, const QByteArray &data, QString *error,
                    QFileDevice::Permissions permissions)
{
    QSaveFile file(path);
    const bool opened = file.open(QIODevice::WriteOnly);
    // Flush before commit: Qt 5's commit() ignores an error of the final flush (a full disk)
    // and would rename the truncated file into place.
    if (!opened || (permissions && !file.setPermissions(permissions)) ||
        file.write(data) != data.size() || !file.flush() || !file.commit()) {
        if (error)
            *error = file.errorString();
        if (opened)
            file.cancelWriting();
        return false;
    }
    return true;
}

FileEntry fileEntryAt(const QString &path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? FileEntry::Missing : FileEntry::Other;
    return S_ISREG(info.st_mode) ? FileEntry::RegularFile : FileEntry::Other;
}

bool replaceRegularFile(const QString &source, const QString &path, QString *error)
{
    if (fileEntryAt(path) == FileEntry::Other) {
        if (error)
            *error = QStringLiteral("Not a regular file, left alone: %1").arg(path);
        return false;
    }
    // rename() replaces the name itself: even a link planted after the check above is
    // replaced, never written through.
    if (std::rename(QFile::encodeName(source).constData(), QFile::encodeName(path).constData())
        != 0) {
        if (error)
            *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}

StagedFile::~StagedFile()
{
    discard();
}

namespace {

// In pieces of a mebibyte: one write of tens of megabytes took the kernel ten times as long.
bool writeInPieces(QFileDevice &file, const char *data, qint64 size)
{
    constexpr qint64 kPiece = qint64(1) << 20;
    for (qint64 at = 0; at < size; at += kPiece) {
        const qint64 piece = std::min(kPiece, size - at);
        if (file.write(data + at, piece) != piece)
            return false;
    }
    return true;
}

} // namespace

bool StagedFile::write(const QString &path, const char *data, qint64 size, QString *error)
{
    discard();
    QTemporaryFile file(path + QStringLiteral(".XXXXXX"));
    file.setAutoRemove(true);
    if (!file.open() || !file.setPermissions(kOwnerOnly) || !writeInPieces(file, data, size) ||
        !file.flush() || ::fsync(file.handle()) != 0) {
        if (error)
            *error = file.errorString();
        return false;
    }
    file.close();
    file.setAutoRemove(false);
    m_target = path;
    m_staged = file.fileName();
    return true;
}

bool StagedFile::place(QString *error)
{
    if (m_staged.isEmpty()) {
        if (error)
            *error = QStringLiteral("nothing was written");
        return false;
    }
    if (!replaceRegularFile(m_staged, m_target, error)) {
        discard();
        return false;
    }
    m_staged.clear();
    return true;
}

void StagedFile::discard()
{
    if (!m_staged.isEmpty())
        QFile::remove(m_staged);
    m_staged.clear();
}
