/*
 * Finds the closest surviving place for a remembered path, and keeps one last-used folder per
 * dialog kind in the settings file. startFolderFor() reads the entry remember() wrote and passes
 * it through startPath(), so a folder deleted in between is dealt with on reading, and the stored
 * entry stays as it was.
 */
#include "DialogFolders.h"

#include "AppDataPaths.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace DialogFolders {

namespace {

QString settingsKey(const QString &kind)
{
    return QStringLiteral("FileDialogs/") + kind;
}

QString fallbackFolder()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return QDir::cleanPath(documents);
    return QDir::homePath();
}

QString nearestFolder(const QString &path)
{
    QFileInfo info(QDir::cleanPath(path));
    while (!info.isDir()) {
        const QString parent = info.absolutePath();
        // The root is its own parent, so equality means nothing is left to climb. Otherwise
        // "/a/b/c.txt" with "b" gone tries "/a/b", then returns "/a".
        if (parent == info.absoluteFilePath())
            return fallbackFolder();
        info = QFileInfo(parent);
    }
    return info.absoluteFilePath();
}

} // namespace

QString startPath(const QString &remembered)
{
    if (remembered.isEmpty() || QDir::isRelativePath(remembered))
        return fallbackFolder();
    const QFileInfo info(QDir::cleanPath(remembered));
    // A remembered file, or a folder removed since: the closest folder that is still there.
    return info.exists() ? info.absoluteFilePath() : nearestFolder(remembered);
}

QString startFile(const QString &rememberedFolder, const QString &fileName)
{
    if (!fileName.isEmpty() && QDir::isAbsolutePath(fileName)) {
        const QFileInfo info(QDir::cleanPath(fileName));
        // The remembered folder plays no part here: "/a/gone/x.png" becomes "/a/x.png" when "gone"
        // no longer exists.
        return QDir(nearestFolder(info.absolutePath())).filePath(info.fileName());
    }
    QString folder = startPath(rememberedFolder);
    // startPath() may return an existing file; the proposed name must then go beside it, not below
    // it.
    if (!QFileInfo(folder).isDir())
        folder = QFileInfo(folder).absolutePath();
    return fileName.isEmpty() ? folder : QDir(folder).filePath(fileName);
}

QString startFolderFor(const QString &kind)
{
    QSettings config(AppDataPaths::configIni(), QSettings::IniFormat);
    config.setIniCodec("UTF-8");
    return startPath(config.value(settingsKey(kind)).toString());
}

void remember(const QString &kind, const QString &chosenPath)
{
    if (chosenPath.isEmpty() || QDir::isRelativePath(chosenPath))
        return;
    const QFileInfo info(chosenPath);
    QSettings config(AppDataPaths::configIni(), QSettings::IniFormat);
    config.setIniCodec("UTF-8");
    // A save target that does not exist yet is not a folder, so its parent is stored: "/a/new.png"
    // gives "/a".
    config.setValue(settingsKey(kind),
                    info.isDir() ? info.absoluteFilePath() : info.absolutePath());
}

} // namespace DialogFolders
