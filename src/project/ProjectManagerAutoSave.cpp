// Auto-save: while there are edits that were neither saved nor auto-saved, the
// settings and the scene are written to <AppData>/temp/autosave so that a
// crashed session can be restored at the next start.

#include "ProjectManager.h"
#include "SceneStore.h"
#include "internal/Log.h"
#include "internal/ProjectKeys.h"
#include "internal/RecordJson.h"

#include <platform/AppDataPaths.h>
#include <platform/Job.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTimer>

namespace {

const char *const kMsgAutoSaveUnreadable = QT_TRANSLATE_NOOP(
    "ProjectManager", "Failed to read auto-saved project, the file may be corrupted");

QString autoSaveDir()
{
    return AppDataPaths::path(QStringLiteral("temp/autosave"));
}

// A new set is written here first and only then swapped in, so a crash or a
// failure while writing never leaves less than the previous complete set.
QString pendingDir()
{
    return AppDataPaths::path(QStringLiteral("temp/autosave.new"));
}

// Holds the previous set during the swap; used for recovery when the program
// died between the two renames.
QString previousDir()
{
    return AppDataPaths::path(QStringLiteral("temp/autosave.old"));
}

bool isCompleteSet(const QString &dirPath)
{
    const QDir dir(dirPath);
    return QFileInfo::exists(dir.filePath(ProjectFiles::kAutoSaveMarker)) &&
           QFileInfo::exists(dir.filePath(ProjectFiles::kAutoSaveScene)) &&
           QFileInfo::exists(dir.filePath(ProjectFiles::kAutoSaveProject));
}

// The folder that holds the auto-saved project, preferring the current one.
QString recoveryDir()
{
    const QString current = autoSaveDir();
    if (QFileInfo::exists(QDir(current).filePath(ProjectFiles::kAutoSaveMarker)))
        return current;
    if (isCompleteSet(previousDir()))
        return previousDir();
    return current;
}

} // namespace

void ProjectManager::sltAutoSaveProject()
{
    if (!m_autoSaveEnabled || !m_modified || !m_autoSavePending || m_autoSaveSuspendCount > 0)
        return;
    m_autoSaveTimer->stop();

    const QString pending = pendingDir();
    QDir(pending).removeRecursively();
    QDir().mkpath(pending);
    const QDir pendingFolder(pending);

    QFile projectFile(pendingFolder.filePath(ProjectFiles::kAutoSaveProject));
    if (!projectFile.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        qCWarning(lcProject) << "Auto-save cannot write" << projectFile.fileName() << ":"
                             << projectFile.errorString();
        restartAutoSaveTimer();
        return;
    }
    const QByteArray json = m_projectData.settingsDocument();
    const bool written = projectFile.write(json) == json.size() && projectFile.flush();
    projectFile.close();
    if (!written)
        qCWarning(lcProject) << "Auto-save cannot write" << projectFile.fileName() << ":"
                             << projectFile.errorString();

    QFile marker(pendingFolder.filePath(ProjectFiles::kAutoSaveMarker));
    const bool markerWritten = marker.open(QIODevice::WriteOnly);
    marker.close();
    if (!markerWritten)
        qCWarning(lcProject) << "Auto-save cannot write" << marker.fileName() << ":"
                             << marker.errorString();

    const QString scenePath = pendingFolder.filePath(ProjectFiles::kAutoSaveScene);
    QString sceneError;
    const bool sceneSaved = !m_sceneStore || m_sceneStore->saveScene(scenePath, sceneError);
    if (!sceneSaved)
        qCWarning(lcProject).noquote()
            << "Auto-save cannot write the scene" << scenePath << ":" << sceneError;

    if (!written || !markerWritten || !sceneSaved || !isCompleteSet(pending)) {
        // Keep the previous set and try again at the next tick.
        qCWarning(lcProject) << "Auto-save incomplete, previous auto-save kept";
        QDir(pending).removeRecursively();
        restartAutoSaveTimer();
        return;
    }

    const QString current = autoSaveDir();
    const QString previous = previousDir();
    QDir(previous).removeRecursively();
    if (QFileInfo::exists(current) && !QDir().rename(current, previous)) {
        qCWarning(lcProject) << "Auto-save cannot replace" << current;
        QDir(pending).removeRecursively();
        restartAutoSaveTimer();
        return;
    }
    if (!QDir().rename(pending, current)) {
        qCWarning(lcProject) << "Auto-save cannot move the new set to" << current;
        QDir().rename(previous, current);
        restartAutoSaveTimer();
        return;
    }
    QDir(previous).removeRecursively();

    m_autoSavePending = false;
    restartAutoSaveTimer();
}

bool ProjectManager::hasAutoSaveProject() const
{
    return isCompleteSet(recoveryDir());
}

bool ProjectManager::openAutoSaveProject(QString &error)
{
    InlineJobContext sameThread;
    ProjectOpening opening = readAutoSaveProject(m_sceneStore, sameThread);
    return applyAutoSaveProject(opening, error);
}

ProjectOpening ProjectManager::readAutoSaveProject(SceneStore *store, JobContext &job)
{
    // Shares of the whole: the settings, then the scene.
    constexpr double kSettingsRead = 0.1;
    ProjectOpening opening;
    const QDir folder(recoveryDir());
    opening.path = folder.path();
    job.throwIfCancelled();
    job.progress(0.0);
    if (!QFileInfo::exists(folder.filePath(ProjectFiles::kAutoSaveMarker))) {
        opening.error = tr("No auto-saved project file found");
        return opening;
    }
    // A damaged settings file is refused and kept: restoring it as an empty
    // project would silently replace the user's work by defaults.
    QFile projectFile(folder.filePath(ProjectFiles::kAutoSaveProject));
    // Read as bytes, as an opened project is.
    if (!projectFile.open(QIODevice::ReadOnly) ||
        !(opening.document = RecordJson::Document::parse(projectFile.readAll()))) {
        opening.error = tr(kMsgAutoSaveUnreadable);
        return opening;
    }
    projectFile.close();
    job.throwIfCancelled();
    job.progress(kSettingsRead);

    // The auto-save is kept when its scene cannot be read.
    finishOpeningRead(store, folder.filePath(ProjectFiles::kAutoSaveScene), job, kSettingsRead,
                      tr(kMsgAutoSaveUnreadable), opening);
    return opening;
}

bool ProjectManager::applyAutoSaveProject(ProjectOpening &opening, QString &error)
{
    error.clear();
    const auto dropScene = qScopeGuard([&] { opening.scene.reset(); });
    if (!opening.ok) {
        // A read that threw leaves no text of its own.
        error = opening.error.isEmpty() ? tr(kMsgAutoSaveUnreadable) : opening.error;
        return false;
    }
    if (!adoptOpenedScene(opening, tr(kMsgAutoSaveUnreadable), error))
        return false;
    m_projectData.fromJson(opening.document->root().value(ProjectKeys::project).toObject());
    checkStockMaterial();
    removeAutoSaveProject();
    m_untitled = true;
    m_projectOpen = true;
    return true;
}

void ProjectManager::removeAutoSaveProject()
{
    QDir(autoSaveDir()).removeRecursively();
    QDir(previousDir()).removeRecursively();
    QDir(pendingDir()).removeRecursively();
}
