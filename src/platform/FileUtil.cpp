#include "FileUtil.h"

#include "internal/Log.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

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
