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
    const QString documents =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir())
        return QDir::cleanPath(documents);
    return QDir::homePath();
}

} // namespace

QString startFolder(const QString &remembered)
{
    if (remembered.isEmpty() || QDir::isRelativePath(remembered))
        return fallbackFolder();
    QFileInfo info(QDir::cleanPath(remembered));
    // A remembered file, or a folder removed since: the closest folder that is still there.
    while (!info.isDir()) {
        const QString parent = info.absolutePath();
        if (parent == info.absoluteFilePath())
            return fallbackFolder();
        info = QFileInfo(parent);
    }
    return info.absoluteFilePath();
}

QString startFile(const QString &rememberedFolder, const QString &fileName)
{
    if (!fileName.isEmpty() && QDir::isAbsolutePath(fileName))
        return fileName;
    const QString folder = startFolder(rememberedFolder);
    return fileName.isEmpty() ? folder : QDir(folder).filePath(fileName);
}

QString startFolderFor(const QString &kind)
{
    QSettings config(AppDataPaths::configIni(), QSettings::IniFormat);
    config.setIniCodec("UTF-8");
    return startFolder(config.value(settingsKey(kind)).toString());
}

void remember(const QString &kind, const QString &chosenPath)
{
    if (chosenPath.isEmpty() || QDir::isRelativePath(chosenPath))
        return;
    const QFileInfo info(chosenPath);
    QSettings config(AppDataPaths::configIni(), QSettings::IniFormat);
    config.setIniCodec("UTF-8");
    config.setValue(settingsKey(kind), info.isDir() ? info.absoluteFilePath() : info.absolutePath());
}

} // namespace DialogFolders
