// The recent-projects list in the settings file: stored oldest first,
// presented newest first, at most kMaxRecentFiles entries.

#include "ProjectManager.h"
#include "internal/ProjectKeys.h"

#include <platform/AppDataPaths.h>

#include <QFile>
#include <QSettings>

namespace {

QStringList readRecent(const QSettings &settings)
{
    return settings.value(ProjectSettingsKeys::kRecentFiles).toStringList();
}

void writeRecent(QSettings &settings, const QStringList &entries)
{
    settings.setValue(ProjectSettingsKeys::kRecentFiles, entries);
}

void writeRecent(const QStringList &entries)
{
    QSettings settings(AppDataPaths::configIni(), QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    writeRecent(settings, entries);
}

// Entries run oldest first here, so cutting at the front keeps the newest ones.
void dropOldest(QStringList &entries)
{
    while (entries.size() > ProjectManager::kMaxRecentFiles)
        entries.removeFirst();
}

} // namespace

// Appends to `files` without clearing it, so what the caller already had stays in front. A stored
// [a, "", b] is written back as [a, b] and yields b, a.
bool ProjectManager::loadRecentFiles(QVector<QString> &files)
{
    QSettings settings(AppDataPaths::configIni(), QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    const QStringList stored = readRecent(settings);
    QStringList entries = stored;
    entries.removeAll(QString());
    dropOldest(entries);
    if (entries != stored)
        writeRecent(settings, entries);
    for (auto it = entries.crbegin(); it != entries.crend(); ++it)
        files.append(*it);
    return true;
}

bool ProjectManager::addRecentFile(const QString &path)
{
    if (path.isEmpty())
        return false;
    QSettings settings(AppDataPaths::configIni(), QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    addRecentFile(settings, path);
    return true;
}

// Removing the path before appending it moves a known project to the newest end instead of listing
// it twice: [a, b, c] plus a becomes [b, c, a]. Trimming comes last so that the limit counts the
// new entry.
void ProjectManager::addRecentFile(QSettings &settings, const QString &path)
{
    QStringList entries = readRecent(settings);
    entries.removeAll(QString());
    entries.removeAll(path);
    entries.append(path);
    dropOldest(entries);
    writeRecent(settings, entries);
}

bool ProjectManager::removeRecentFile(const QString &path, QString &error)
{
    error.clear();
    if (path.isEmpty()) {
        error = tr("Project file path is empty");
        return false;
    }
    QVector<QString> newestFirst;
    loadRecentFiles(newestFirst);
    QStringList entries;
    // The loaded list is newest first, so walking it backwards restores the stored order: removing
    // b from [a, b, c] loads c, b, a and writes a, c.
    for (auto it = newestFirst.crbegin(); it != newestFirst.crend(); ++it) {
        if (*it != path)
            entries.append(*it);
    }
    writeRecent(entries);
    return true;
}

bool ProjectManager::clearRecentFiles()
{
    writeRecent(QStringList());
    return true;
}

bool ProjectManager::deleteProjectFile(const QString &path, QString &error)
{
    error.clear();
    if (path.isEmpty()) {
        error = tr("Project file path is empty");
        return false;
    }
    QFile file(path);
    // A file that is already gone counts as deleted and still loses its entry; one that cannot be
    // removed stays listed.
    if (file.exists() && !file.remove()) {
        error = tr("Unable to delete the project file: %1").arg(file.errorString());
        return false;
    }
    return removeRecentFile(path, error);
}
