#pragma once

#include "ProjectData.h"

#include <archive/ZipUtil.h>

#include <QJsonObject>
#include <QObject>
#include <QSize>
#include <QString>
#include <QVector>

#include <memory>
#include <string>

class DesignItem;
class JobContext;
class PreparedScene;
class Paths;
class QImage;
class QSettings;
class QTimer;
class SceneStore;

namespace RecordJson {
class Document;
}

// A project archive read by ProjectManager::readProjectArchive (or an auto-save read by
// readAutoSaveProject) and not yet applied: its unpacked members, its settings and its
// prepared scene.
struct ProjectOpening
{
    QString path;
    // Where the members were unpacked; removed once the opening is applied or dropped.
    // Empty for an auto-save, which is read in place.
    QString staging;
    // The settings member, parsed; null until it is read.
    std::shared_ptr<const RecordJson::Document> document;
    // Null when the archive has no scene member.
    std::shared_ptr<PreparedScene> scene;
    // A user text, translated, when the read failed.
    QString error;
    bool ok = false;
};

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

    // The record being edited; not owned. A record being freed stops being it (forgetPath).
    Paths *currentPath() const { return m_currentPath; }
    void setCurrentPath(Paths *path) { m_currentPath = path; }
    // Called by a record as it is freed, on any thread.
    static void forgetPath(const Paths *record);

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
    // Refuses an archive whose members pass archiveLimits() before writing
    // any; the staging folder is removed on every failure.
    bool openProjectFile(const QString &path, QString &error);
    // The two parts of openProjectFile. The first unpacks, parses and reads the scene through
    // `store` (may be null) with nothing of the open project touched: any thread, progress
    // and Stop through `job` (JobCancelled is thrown, the unpacked members removed). The
    // second, on the GUI thread, puts the read project in place of the open one; on failure
    // the open project stays as it was. Either way the unpacked members are removed.
    static ProjectOpening readProjectArchive(const QString &path, const ZipLimits &limits,
                                             const ZipOutputOpener &memberOpener,
                                             SceneStore *store, JobContext &job);
    bool applyProjectOpening(ProjectOpening &opening, QString &error);
    const ZipOutputOpener &memberOpener() const { return m_memberOpener; }
    // readThumbnail(path, archiveLimits(), image, error), at full size.
    bool readProjectThumbnail(const QString &path, QImage &image, QString &error);
    static QString saveErrorText(const ZipResult &result);
    // The user text for a ZipErrorCode of a failed extraction on open.
    static QString openErrorText(int errorCode);

    // Caps on what opening a project archive may inflate, in bytes, and on
    // the thumbnail's sides in pixels. Real projects stay far below them.
    static constexpr qint64 kMaxProjectJsonBytes = qint64(256) << 20;
    static constexpr qint64 kMaxThumbnailBytes = qint64(16) << 20;
    // The scene and any other member.
    static constexpr qint64 kMaxMemberBytes = ZipLimits::kDefaultEntryBytes;
    static constexpr qint64 kMaxArchiveBytes = ZipLimits::kDefaultTotalBytes;
    static constexpr int kMaxThumbnailSide = 4096;
    // The byte caps above, by member.
    static ZipLimits defaultArchiveLimits();
    // Tests lower the caps.
    void setArchiveLimits(const ZipLimits &limits) { m_archiveLimits = limits; }
    const ZipLimits &archiveLimits() const { return m_archiveLimits; }
    // Opens the staging file of each member in openProjectFile; empty: the
    // file itself. Tests hand in devices whose writes fail.
    void setMemberOpener(const ZipOutputOpener &opener) { m_memberOpener = opener; }

    // Reads and decodes the thumbnail of the archive at `path`, bounded by
    // `limits`; an image with a side beyond kMaxThumbnailSide is refused
    // before it is decoded. A valid `fitInto` decodes it scaled down to fit.
    // Any thread may call.
    static bool readThumbnail(const QString &path, const ZipLimits &limits, QImage &image,
                              QString &error, const QSize &fitInto = QSize());

    void resetPathConfigs();
    static bool copyDirectory(const QString &source, const QString &destination);

    // Auto-save and recovery.
    bool hasAutoSaveProject() const;
    bool openAutoSaveProject(QString &error);
    // The two parts of openAutoSaveProject, as those of openProjectFile. The first reads the
    // auto-saved settings and scene through `store` (may be null) with nothing of the program
    // touched: any thread, progress and Stop through `job` (JobCancelled is thrown). The
    // second, on the GUI thread, makes it the open project and only then removes the
    // auto-save; on failure the auto-save is kept and nothing changes.
    static ProjectOpening readAutoSaveProject(SceneStore *store, JobContext &job);
    bool applyAutoSaveProject(ProjectOpening &opening, QString &error);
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
    // The end of a read: the scene at `scenePath` (empty: none) prepared through `store` (may
    // be null) as the share from `sceneFrom` to the end of `job`, then `opening` marked ok.
    // False, with `failure` and the store's reason in opening.error, when the store cannot
    // read the scene.
    static bool finishOpeningRead(SceneStore *store, const QString &scenePath, JobContext &job,
                                  double sceneFrom, const QString &failure,
                                  ProjectOpening &opening);
    // Hands the scene an opening read to the scene store; false, with `failure` and the
    // store's reason in `error`, when the store refuses it.
    bool adoptOpenedScene(ProjectOpening &opening, const QString &failure, QString &error);
    // The open project's design items and models, none of them left current, for the
    // background disposal to free: a large project takes long to free.
    struct RetiredRecords
    {
        // Out of line: the records' types are only declared here.
        RetiredRecords();
        RetiredRecords(RetiredRecords &&) noexcept;
        ~RetiredRecords();
        bool empty() const { return items.empty() && models.empty(); }
        std::map<int, std::unique_ptr<DesignItem>> items;
        std::vector<std::unique_ptr<Graphics>> models;
    };
    RetiredRecords takeRecords();
    // `text`, then why on a line of its own when the reason is known.
    static QString withReason(const QString &text, const QString &reason);
    // addRecentFile of a path known not to be empty, within settings already open on the
    // settings file.
    static void addRecentFile(QSettings &settings, const QString &path);
    // The user's form of a scene store's reason; empty when it gave none.
    static QString sceneWriteReason(const QString &error);
    static QString sceneReadReason(const QString &error);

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
    ZipLimits m_archiveLimits = defaultArchiveLimits();
    ZipOutputOpener m_memberOpener;
};
