#pragma once

#include "ProjectData.h"

#include <QObject>
#include <QString>
#include <QVector>

#include <string>

class DesignItem;
class Paths;
class QImage;
class QTimer;
class SceneStore;
struct ZipResult;

// The process-wide model of the open project: its settings record, file path,
// state flags, the operation record being edited, auto-save and the project
// archive. GUI thread only; the first instance() call must come from there,
// since the auto-save timer lives on the calling thread.
class ProjectManager : public QObject
{
    Q_OBJECT

public:
    static ProjectManager *instance();
    ~ProjectManager() override;

    // Auto-save period in milliseconds.
    static constexpr int kAutoSaveIntervalMs = 90000;

    ProjectData &projectData() { return m_projectData; }
    StockInfo stockInfo() const { return m_projectData.stStockInfo; }
    MaterialInfo materialInfo() const { return m_projectData.stStockInfo.material; }
    void setProjectData(const ProjectData &data);

    QString projectFilePath() const { return m_projectFilePath; }
    void setProjectFilePath(const QString &path) { m_projectFilePath = path; }
    bool isProjectModified() const { return m_modified; }
    // Also marks (or clears) pending changes for auto-save.
    void setProjectModified(const bool &modified);
    bool isUntitled() const { return m_untitled; }
    void setUntitled(bool untitled) { m_untitled = untitled; }
    bool isProjectOpen() const { return m_projectOpen; }
    void setProjectOpen(bool open) { m_projectOpen = open; }
    bool isAutoSavePending() const { return m_autoSavePending; }

    // The record being edited; not owned.
    Paths *currentPath() const { return m_currentPath; }
    void setCurrentPath(Paths *path) { m_currentPath = path; }

    void suspendAutoSave();
    void resumeAutoSave();
    bool isAutoSaveSuspended() const { return m_autoSaveSuspendCount > 0; }
    const QTimer *autoSaveTimer() const { return m_autoSaveTimer; }

    // The design item of the current machining angle, or null; owned by projectData().
    DesignItem *currentDesignItem();
    // First record with this id, by ascending design-item key then list order; not owned.
    Paths *findPathById(const std::string &id);

    bool newProject();
    bool clearProject();

    // The work area's scene access; not owned, may be null (no scene is then
    // written, so saving fails). Set by the work area when it exists.
    void setSceneStore(SceneStore *store) { m_sceneStore = store; }
    SceneStore *sceneStore() const { return m_sceneStore; }

    // Project archive (*.fks). Errors are user texts, translated.
    bool saveProjectFile(const QString &path, QString &error);
    bool openProjectFile(const QString &path, QString &error);
    bool readProjectThumbnail(const QString &path, QImage &image, QString &error);
    static QString saveErrorText(const ZipResult &result);
    void resetPathConfigs();
    static bool copyDirectory(const QString &source, const QString &destination);

    // Auto-save and recovery.
    bool hasAutoSaveProject() const;
    bool openAutoSaveProject(QString &error);
    // Drops the auto-saved project (the user declined to restore it).
    void removeAutoSaveProject();

    // Recent projects, newest first, at most kMaxRecentFiles.
    static constexpr int kMaxRecentFiles = 15;
    bool loadRecentFiles(QVector<QString> &files);
    bool addRecentFile(const QString &path);
    bool removeRecentFile(const QString &path, QString &error);
    bool clearRecentFiles();
    bool deleteProjectFile(const QString &path, QString &error);

signals:
    void sigPathListChanged();
    // A failure the user must see now (the UI shows it as a warning box).
    void sigShowWarning(const QString &title, const QString &text);

public slots:
    void sltAutoSaveProject();

protected:
    // Only instance() creates the manager (tests derive to get fresh ones).
    ProjectManager();

private:
    void checkStockMaterial();
    void restartAutoSaveTimer();

    QString m_projectFilePath;
    ProjectData m_projectData;
    bool m_modified = false;
    bool m_autoSaveEnabled = true;
    bool m_autoSavePending = false;
    bool m_untitled = true;
    bool m_projectOpen = false;
    Paths *m_currentPath = nullptr;
    QTimer *m_autoSaveTimer = nullptr; // child of this manager
    int m_autoSaveSuspendCount = 0;
    SceneStore *m_sceneStore = nullptr;
};
