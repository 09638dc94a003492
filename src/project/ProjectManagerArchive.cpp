// The project archive (*.fks): a zip of the project settings ("fenrik.prj"),
// the scene ("fenrik.bin"), an empty marker ("fenrik"), a thumbnail
// ("prjImg.png") and the project's operation templates ("configure/").
// A save stages only the scene and the thumbnail, which the work area writes as files, in
// <AppData>/temp/prj; an open writes out only the scene and the templates.

#include "Graphics.h"
#include "LibraryLists.h"
#include "ProjectDefaultConfig.h"
#include "ProjectManager.h"
#include "SceneStore.h"
#include "internal/Log.h"
#include "internal/ProjectKeys.h"
#include "internal/RecordJson.h"

#include <archive/ZipUtil.h>
#include <geometry/mesh/SideTask.h>
#include <platform/AppDataPaths.h>
#include <platform/BackgroundDisposal.h>
#include <platform/Job.h>

#include <QBuffer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QScopeGuard>
#include <QSettings>
#include <QTimer>

namespace {

// A scene file of this size or less holds no scene worth keeping.
constexpr qint64 kMinSceneFileSize = 32;

// These texts are marked for translation here and stay untranslated until passed to tr(). The
// context "ProjectManager" has to match the class whose tr() looks them up, or the lookup finds
// nothing and the English text is shown.
const char *const kMsgExtractFailed = QT_TRANSLATE_NOOP(
    "ProjectManager", "Failed to extract project file, the file may be corrupted");
const char *const kMsgThumbnailExtractFailed = QT_TRANSLATE_NOOP(
    "ProjectManager", "Failed to extract project thumbnail, the project file may be corrupted");
const char *const kMsgThumbnailDecodeFailed =
    QT_TRANSLATE_NOOP("ProjectManager", "Failed to decode project thumbnail image");
const char *const kMsgThumbnailTooLarge =
    QT_TRANSLATE_NOOP("ProjectManager", "The project thumbnail is too large.");
// The %1 in this text and the next takes the bare file name, without its folder, filled in by
// readProjectArchive after translation.
const char *const kMsgEmptyProjectFile = QT_TRANSLATE_NOOP(
    "ProjectManager", "The file \"%1\" is empty: it holds no FenrikStudio project. It may have "
                      "been cut short while it was copied or saved. Open another copy of the "
                      "project, or the auto-saved project if one is offered at start.");
const char *const kMsgNotAProjectFile = QT_TRANSLATE_NOOP(
    "ProjectManager", "The file \"%1\" is not a FenrikStudio project. Open a project saved by "
                      "FenrikStudio (.fks); to bring a model, drawing or picture in, start a "
                      "project and use Import in the work area.");
// Serves both as the whole error for an archive found incomplete and as the first line above the
// scene store's reason, which withReason adds.
const char *const kMsgContentIncomplete =
    QT_TRANSLATE_NOOP("ProjectManager", "Project file content is incomplete or corrupted");

// Removed and made anew at the start of each save and removed again at its end, so nothing that
// must outlive a save belongs here.
QString stagingDir()
{
    return AppDataPaths::path(QStringLiteral("temp/prj"));
}

// Each archive read starts by removing this folder, so two reads must not overlap, and an opening
// must be applied or dropped before the next read starts.
QString openStagingDir()
{
    return AppDataPaths::path(QStringLiteral("temp/prj-open"));
}

// The open project's working set of templates: a save packs the files found here, while applying
// an opened project and resetPathConfigs replace them.
QString templatesDir()
{
    return AppDataPaths::path(ProjectFiles::kTemplatesDir);
}

// Only read from: resetPathConfigs copies these files into templatesDir().
QString installedTemplatesDir()
{
    return AppDataPaths::path(ProjectFiles::kInstalledTemplatesDir);
}

// Clears the top level only: subfolders and their content stay. Hidden and system files are listed
// explicitly because QDir::Files alone would pass over them. For a folder that does not exist the
// list is empty and nothing happens.
void removeFilesIn(const QString &dirPath)
{
    QDir dir(dirPath);
    const QStringList files = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : files)
        dir.remove(name);
}

} // namespace

// Maps the archive writer's error code to a user text and puts the writer's own message, if it
// gave one, on a second line. Codes without a text of their own end in the general one, so the
// result is never empty.
QString ProjectManager::saveErrorText(const ZipResult &result)
{
    QString text;
    // Any int may arrive here; the enum's underlying type holds it.
    switch (static_cast<ZipErrorCode>(result.errorCode)) {
    case ZipCannotCreateFolder:
        text = tr("Unable to create the destination folder.");
        break;
    case ZipNoPermission:
        text = tr("Unable to save to the selected location. You do not have write permission.");
        break;
    case ZipFileInUse:
        text = tr("The file is being used by another program. Please close it and try again.");
        break;
    case ZipDiskFull:
        text = tr("Not enough disk space to save the project.");
        break;
    case ZipWriteInterrupted:
        text = tr("Save was interrupted.");
        break;
    case ZipSourceMissing:
    case ZipLibraryError:
    case ZipCannotCreateArchive:
        text = tr("Failed to create the project file.");
        break;
    case ZipNoError:
    case ZipUnknownError:
    default:
        text = tr("Failed to save the project.");
        break;
    }
    return withReason(text, result.message);
}

// With an empty reason the text comes back unchanged, so callers can pass an optional reason
// straight through without leaving a trailing line break.
QString ProjectManager::withReason(const QString &text, const QString &reason)
{
    return reason.isEmpty() ? text : text + QLatin1Char('\n') + reason;
}

// Returns an empty string for an empty error, which withReason then drops. A bare "could not be
// written:" with nothing after it is thus never shown.
QString ProjectManager::sceneWriteReason(const QString &error)
{
    return error.isEmpty() ? QString() : tr("The scene could not be written: %1").arg(error);
}

// The counterpart for reading, used both when a scene is prepared and when the store refuses to
// adopt it.
QString ProjectManager::sceneReadReason(const QString &error)
{
    return error.isEmpty() ? QString() : tr("The scene could not be read: %1").arg(error);
}

// Unlike saveErrorText it takes only the code, so the extraction's own message does not reach the
// user. Codes not listed are reported as a possibly corrupted file.
QString ProjectManager::openErrorText(int errorCode)
{
    switch (errorCode) {
    case ZipEntryTooLarge:
        return tr("The project file holds a part too large to open. The file may be damaged.");
    case ZipArchiveTooLarge:
        return tr("The project file unpacks to more data than a project can hold. The file may "
                  "be damaged.");
    case ZipExtractDiskFull:
        return tr("The disk is full. Free some space and open the project again.");
    default:
        return tr(kMsgExtractFailed);
    }
}

// Starts from the general caps and tightens them for two members by name: the settings may inflate
// to 256 << 20 = 268435456 bytes, the thumbnail to 16 << 20 = 16777216. The names must be those
// the archive is written with, or the general entry cap would apply instead.
ZipLimits ProjectManager::defaultArchiveLimits()
{
    ZipLimits limits;
    limits.entryBytes = kMaxMemberBytes;
    limits.totalBytes = kMaxArchiveBytes;
    limits.namedEntryBytes.insert(ProjectFiles::kProjectMember, kMaxProjectJsonBytes);
    limits.namedEntryBytes.insert(ProjectFiles::kThumbnailMember, kMaxThumbnailBytes);
    return limits;
}

// Checks the path and folders first, then stages the scene, gathers the members and compresses
// them. The project's flags, its file path and the recent list change only after the archive is
// complete, so a failed save leaves the project still modified and under its old path.
bool ProjectManager::saveProjectFile(const QString &path, QString &error)
{
    error.clear();
    if (path.isEmpty()) {
        error = tr("Project save path is empty");
        return false;
    }
    const QFileInfo target(path);
    const QString targetDir = target.absolutePath();
    // Done before the staging folder or the timer is touched, so the failure can return directly
    // with nothing to undo.
    if (!QDir(targetDir).exists() && !QDir().mkpath(targetDir)) {
        error = tr("Unable to create the destination folder.");
        return false;
    }

    // Starting from an empty folder matters for the checks below: a scene or thumbnail found there
    // can only come from this save, not from an earlier one that was cut short.
    const QString staging = stagingDir();
    QDir stagingFolder(staging);
    if (stagingFolder.exists())
        stagingFolder.removeRecursively();
    if (!QDir().mkpath(staging)) {
        qCDebug(lcProject) << "ProjectManager::saveProjectFile" << "mkpath failed" << staging;
        error = tr("Failed to create temporary directory for saving.");
        return false;
    }

    // No timer tick may auto-save while the thumbnail's event loop runs.
    m_autoSaveTimer->stop();
    // The way out of every failure after the timer was stopped: it removes the staging folder and
    // starts the timer again. A plain return false from here on would leave auto-save stopped. It
    // returns false so that callers can return its result.
    auto fail = [&](const QString &text, bool warn) {
        error = text;
        if (warn)
            emit sigShowWarning(tr("error"), text);
        QDir(staging).removeRecursively();
        restartAutoSaveTimer();
        return false;
    };

    // The scene and the thumbnail come as files from the store; the settings and the
    // marker go from memory into the archive, the templates from where they are.
    const QString scenePath = stagingFolder.filePath(ProjectFiles::kSceneMember);
    QString sceneError;
    // Without a store this counts as saved, but no file appears in the fresh staging folder, so
    // the existence check below still ends the save.
    const bool sceneSaved = !m_sceneStore || m_sceneStore->saveScene(scenePath, sceneError);
    const QFileInfo sceneInfo(scenePath);
    qCDebug(lcProject) << "fenrik.bin size" << (sceneInfo.exists() ? sceneInfo.size() : 0);
    // The file is checked as well as the store's answer, since a store may report success and
    // leave next to nothing. With the limit of 32, a file of 32 bytes is refused and one of 33
    // passes.
    if (!sceneSaved || !sceneInfo.exists() || sceneInfo.size() <= kMinSceneFileSize) {
        if (sceneInfo.exists() && sceneInfo.size() < kMinSceneFileSize)
            QFile::remove(scenePath);
        return fail(withReason(tr("Save Bin File Error!"), sceneWriteReason(sceneError)), true);
    }

    // Set before the settings are turned into text, so the stored name matches the file. Only the
    // last suffix is dropped: "plate.v2.fks" gives "plate.v2".
    m_projectData.strProjectName = target.completeBaseName();
    ZipSource settingsMember;
    settingsMember.entryName = ProjectFiles::kProjectMember;
    // The document is taken here on the GUI thread as finished bytes; the worker gets only those
    // bytes and never touches m_projectData.
    settingsMember.data = m_projectData.settingsDocument();
#ifdef Q_OS_WIN
    // Written as a text file would be there.
    settingsMember.data.replace("\n", "\r\n");
#endif
    // The settings, most of the archive's deflating, are deflated on a worker while the
    // thumbnail is drawn here.
    geometry::SideTask<ZipSource> settingsDeflated([member = std::move(settingsMember)]() mutable {
        ZipUtil::deflateMember(member);
        return std::move(member);
    });
    QVector<ZipSource> members;
    // Holds the first place for the settings, which are still being deflated; members.first() is
    // replaced once the worker is done. Anything inserted ahead of it would be overwritten
    // instead.
    members.append(ZipSource());
    ZipSource scene;
    scene.entryName = ProjectFiles::kSceneMember;
    scene.filePath = scenePath;
    members.append(std::move(scene));
    // Has neither data nor a file path, so it is written as an empty member; only its name counts.
    ZipSource marker;
    marker.entryName = ProjectFiles::kMarkerMember;
    members.append(std::move(marker));

    // An entry name ending in a slash stands for a folder in a zip, so the archive has the
    // templates folder even when the project has no templates.
    ZipSource templatesFolder;
    templatesFolder.entryName = ProjectFiles::kTemplatesMember + QLatin1Char('/');
    members.append(std::move(templatesFolder));
    const QDir templates(templatesDir());
    // Takes the files of the top level only; templates in subfolders are not packed.
    const QStringList templateFiles = templates.entryList(QDir::Files);
    for (const QString &name : templateFiles) {
        // As with a failed copy, a template that cannot be read stays out.
        if (!QFileInfo(templates.filePath(name)).isReadable())
            continue;
        ZipSource file;
        file.entryName = ProjectFiles::kTemplatesMember + QLatin1Char('/') + name;
        file.filePath = templates.filePath(name);
        members.append(std::move(file));
    }

    if (m_sceneStore) {
        const QString thumbnailPath = stagingFolder.filePath(ProjectFiles::kThumbnailMember);
        // Gives no result, so the file's existence afterwards tells whether there is a thumbnail.
        // A save without one goes on: the picture is optional, the scene is not.
        m_sceneStore->renderThumbnail(thumbnailPath);
        if (QFileInfo::exists(thumbnailPath)) {
            // A PNG is deflated already.
            ZipSource thumbnail;
            thumbnail.entryName = ProjectFiles::kThumbnailMember;
            thumbnail.filePath = thumbnailPath;
            thumbnail.stored = true;
            members.append(std::move(thumbnail));
        }
    }

    // Takes the deflated settings back from the worker; it must come before compressMembers, which
    // would otherwise write the empty placeholder.
    members.first() = settingsDeflated.take();
    // The archive is written beside the target and renamed over it only when
    // complete, so a failed save leaves the previous file as it was.
    const ZipResult result = ZipUtil::compressMembers(members, path);
    if (!result.success)
        return fail(saveErrorText(result), true);

    {
        // The inner block ends the QSettings object here, which writes its changes out before the
        // steps below.
        QSettings settings(AppDataPaths::configIni(), QSettings::IniFormat);
        // Needed for paths with characters outside Latin-1, which the INI format would otherwise
        // write as escapes.
        settings.setIniCodec("UTF-8");
        settings.setValue(ProjectSettingsKeys::kPreviousSave, targetDir);
        // In the same session, so the settings file is written once.
        addRecentFile(settings, path);
    }
    // The result is not used: the archive is already in place, so defaults that cannot be written
    // do not turn the save into a failure.
    ProjectDefaultConfig::instance().saveFrom(m_projectData);
    m_modified = false;
    m_autoSavePending = false;
    m_untitled = false;
    restartAutoSaveTimer();
    m_projectFilePath = path;
    QDir(staging).removeRecursively();
    return true;
}

// Runs both parts in a row on the calling thread. The read's own failure needs no check here,
// because applyProjectOpening returns its error and changes nothing when the opening is not ok.
bool ProjectManager::openProjectFile(const QString &path, QString &error)
{
    InlineJobContext sameThread;
    ProjectOpening opening =
        readProjectArchive(path, m_archiveLimits, m_memberOpener, m_sceneStore, sameThread);
    return applyProjectOpening(opening, error);
}

// Works only on its arguments and the staging folder, with no member of the manager, which lets it
// run on a worker. On success the staging folder is left in place, since applyProjectOpening still
// takes the templates from it; on failure it is removed here.
ProjectOpening ProjectManager::readProjectArchive(const QString &path, const ZipLimits &limits,
                                                  const ZipOutputOpener &memberOpener,
                                                  SceneStore *store, JobContext &job)
{
    // Shares of the whole: unpacking, then the scene.
    constexpr double kUnpacked = 0.3;
    ProjectOpening opening;
    opening.path = path;
    if (path.isEmpty()) {
        opening.error = tr("Project file path is empty");
        return opening;
    }
    // Apart from the save's staging folder: an auto-save may run while this reads.
    const QString staging = openStagingDir();
    // Recorded even though a failure removes the folder: applyProjectOpening then removes it once
    // more, which does no harm.
    opening.staging = staging;
    QDir stagingFolder(staging);
    if (stagingFolder.exists())
        stagingFolder.removeRecursively();
    auto fail = [&](const QString &text) {
        opening.error = text;
        QDir(staging).removeRecursively();
        return std::move(opening);
    };
    // Covers the exits that fail() does not see: throwIfCancelled leaves by an exception, and only
    // a guard runs then. It asks for the stop first because a normal return must keep the folder.
    const auto cleanUpOnStop = qScopeGuard([&] {
        if (job.cancelled())
            QDir(staging).removeRecursively();
    });

    job.throwIfCancelled();
    job.progress(0.0);
    {
        // A project is a zip archive: say so before the unpacking fails on anything else.
        QFile file(path);
        // A file that cannot be opened is not reported here; the extraction below meets it and
        // gives the error.
        if (file.open(QIODevice::ReadOnly)) {
            const QString name = QFileInfo(path).fileName();
            // Only the first two bytes decide, as zip records start with "PK". A zip of some other
            // origin passes here and is left to the later checks.
            const QByteArray head = file.read(4);
            if (head.isEmpty() && file.size() == 0)
                return fail(tr(kMsgEmptyProjectFile).arg(name));
            if (!head.startsWith("PK"))
                return fail(tr(kMsgNotAProjectFile).arg(name));
        }
    }
    // The settings, the marker and the thumbnail are read in memory; the scene and the
    // templates are wanted as files.
    QHash<QString, QByteArray> members{
        {ProjectFiles::kProjectMember, RecordJson::Document::spareBytes()},
        {ProjectFiles::kMarkerMember, QByteArray()},
        {ProjectFiles::kThumbnailMember, QByteArray()}};
    const ZipResult extracted =
        ZipUtil::extractArchive(path, staging, limits, memberOpener, &members);
    if (!extracted.success)
        return fail(openErrorText(extracted.errorCode));
    job.throwIfCancelled();
    job.progress(kUnpacked);
    if (!members.contains(ProjectFiles::kMarkerMember))
        return fail(tr(kMsgContentIncomplete));

    const auto settings = members.constFind(ProjectFiles::kProjectMember);
    QString parseError;
    // The order of the two tests matters: the iterator is dereferenced only when the member was
    // found. A missing member therefore leaves parseError empty, which is how the log line tells
    // the two cases apart.
    if (settings == members.cend()
        || !(opening.document = RecordJson::Document::parse(*settings, &parseError))) {
        qCWarning(lcProject) << "Cannot read project settings of" << path << ":"
                             << (parseError.isEmpty() ? QStringLiteral("no settings member")
                                                      : parseError);
        return fail(tr("Failed to read project configuration, the project file may be corrupted"));
    }

    // A scene that is there but cannot be read refuses the open: a later save
    // would replace it by an empty one.
    const QString scenePath = stagingFolder.filePath(ProjectFiles::kSceneMember);
    // An archive without a scene file passes an empty path and still opens; only a scene that
    // exists and cannot be prepared is an error.
    if (!finishOpeningRead(store, QFileInfo::exists(scenePath) ? scenePath : QString(), job,
                           kUnpacked, tr(kMsgContentIncomplete), opening))
        return fail(opening.error);
    return opening;
}

bool ProjectManager::finishOpeningRead(SceneStore *store, const QString &scenePath, JobContext &job,
                                       double sceneFrom, const QString &failure,
                                       ProjectOpening &opening)
{
    // With no store or no scene file, opening.scene stays null and the read still succeeds;
    // adoptOpenedScene later takes null as nothing to do.
    if (store && !scenePath.isEmpty()) {
        QString sceneError;
        // Maps the store's own 0 to 1 onto the rest of the job: with sceneFrom 0.3, a scene half
        // read shows as 0.3 + 0.5 * 0.7 = 0.65.
        JobPart sceneJob(job, sceneFrom, 1.0);
        opening.scene = store->prepareScene(scenePath, sceneJob, sceneError);
        if (!opening.scene) {
            opening.error = withReason(failure, sceneReadReason(sceneError));
            return false;
        }
    }
    job.throwIfCancelled();
    job.progress(1.0);
    // Set last, after the final stop check, since applyProjectOpening takes this flag alone as
    // proof that the document is there.
    opening.ok = true;
    return true;
}

// Adopting the scene is the last step that can refuse, so it comes before any record is replaced;
// from there on the method runs through to true. The opening is used up either way, as its staging
// folder and scene are dropped on return.
bool ProjectManager::applyProjectOpening(ProjectOpening &opening, QString &error)
{
    error.clear();
    const auto removeStaging = qScopeGuard([&] {
        if (!opening.staging.isEmpty())
            QDir(opening.staging).removeRecursively();
        opening.scene.reset();
    });
    if (!opening.ok) {
        error = opening.error;
        return false;
    }
    // Every check has run before the open project is replaced: a broken archive
    // leaves the current project as it was.
    if (!adoptOpenedScene(opening, tr(kMsgContentIncomplete), error))
        return false;
    const QDir stagingFolder(opening.staging);
    // The previous records are taken before the new ones are read and freed once they are
    // built: freeing beside the read would contend with it for the allocator.
    RetiredRecords retired = takeRecords();
    // Reads into lists that takeRecords has just emptied, so no record of the previous project can
    // mix with the new ones.
    m_projectData.fromJson(opening.document->root().value(ProjectKeys::project).toObject());
    // The file's name wins over the name stored in the settings, so a project file renamed outside
    // the program opens under its new name.
    m_projectData.strProjectName = QFileInfo(opening.path).completeBaseName();
    // Must follow fromJson, as it checks the material that was just read.
    checkStockMaterial();

    const QString templatesPath = templatesDir();
    // The old templates have to go first: they belong to the previous project, and QFile::rename
    // does not replace an existing file, so one of the same name would keep the archived one out.
    removeFilesIn(templatesPath);
    QDir().mkpath(templatesPath);
    const QDir archivedTemplates(stagingFolder.filePath(ProjectFiles::kTemplatesMember));
    const QStringList archivedFiles = archivedTemplates.entryList(QDir::Files);
    for (const QString &name : archivedFiles) {
        // Only the suffix "json" in lower case is taken; other files stay in the staging folder
        // and go with it. Moving works here because the guard removes that folder only on return.
        if (QFileInfo(name).suffix() == QLatin1String("json"))
            QFile::rename(archivedTemplates.filePath(name),
                          templatesPath + QLatin1Char('/') + name);
    }

    m_untitled = false;
    m_modified = false;
    m_projectOpen = true;
    m_projectFilePath = opening.path;
    if (!retired.empty())
        BackgroundDisposal::handOver(std::move(retired));
    return true;
}

// Defaulted here, where DesignItem and Graphics are complete types, as deleting through the
// unique_ptr members requires. Declaring the move constructor also rules out copies, so the
// records have a single owner on their way to the disposal.
ProjectManager::RetiredRecords::RetiredRecords() = default;
ProjectManager::RetiredRecords::RetiredRecords(RetiredRecords &&) noexcept = default;
ProjectManager::RetiredRecords::~RetiredRecords() = default;

// Moves the design items and models out of the project and makes sure none of them stays the
// current record. Call it on the GUI thread: forgetPath returns without effect on any other.
ProjectManager::RetiredRecords ProjectManager::takeRecords()
{
    RetiredRecords retired;
    retired.items = std::move(m_projectData.designItems);
    retired.models = std::move(m_projectData.lst3DModels);
    // A moved-from container is valid but not guaranteed to be empty, so both are cleared before
    // anything is read into them.
    m_projectData.designItems.clear();
    m_projectData.lst3DModels.clear();
    // Freed off this thread, the records can no longer forget themselves here.
    for (const auto &entry : retired.items)
        if (entry.second)
            for (const Paths *record : entry.second->getPathList())
                forgetPath(record);
    return retired;
}

bool ProjectManager::adoptOpenedScene(ProjectOpening &opening, const QString &failure,
                                      QString &error)
{
    // An archive without a scene, or a manager without a store, counts as success; the store is
    // then not told anything.
    if (!m_sceneStore || !opening.scene)
        return true;
    QString sceneError;
    if (m_sceneStore->adoptScene(*opening.scene, sceneError))
        return true;
    error = withReason(failure, sceneReadReason(sceneError));
    return false;
}

bool ProjectManager::readProjectThumbnail(const QString &path, QImage &image, QString &error)
{
    return readThumbnail(path, m_archiveLimits, image, error);
}

// Needs no manager and unpacks a single member, so a list of projects can show pictures without
// opening them. Each check comes before the costlier step it guards: the member's size, then the
// picture's sides, then the decoding.
bool ProjectManager::readThumbnail(const QString &path, const ZipLimits &limits, QImage &image,
                                   QString &error, const QSize &fitInto)
{
    error.clear();
    // Cleared at once, so that no failure leaves the caller with the picture of an earlier call.
    image = QImage();
    if (path.isEmpty()) {
        error = tr("Project file path is empty");
        return false;
    }
    QByteArray data;
    const ZipResult read = ZipUtil::readEntry(path, ProjectFiles::kThumbnailMember, data, limits);
    if (!read.success) {
        // Only passing the size cap gets its own text; every other reason, a missing thumbnail
        // included, is reported as a failed extraction.
        error = tr(read.errorCode == ZipEntryTooLarge ? kMsgThumbnailTooLarge
                                                      : kMsgThumbnailExtractFailed);
        return false;
    }
    if (data.isEmpty()) {
        error = tr("Project thumbnail data is empty");
        return false;
    }
    // The header gives the size; nothing is decoded before it passes.
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Invalid when the format is not recognised or its header gives no size; the picture is then
    // refused rather than decoded unchecked.
    const QSize size = reader.size();
    if (!size.isValid()) {
        error = tr(kMsgThumbnailDecodeFailed);
        return false;
    }
    // Both sides are tested, so 4096 x 4096 passes and 4097 x 10 does not.
    if (size.width() > kMaxThumbnailSide || size.height() > kMaxThumbnailSide) {
        qCWarning(lcProject) << "Thumbnail of" << path << "refused, size" << size;
        error = tr(kMsgThumbnailTooLarge);
        return false;
    }
    // Only ever shrinks: 800 x 600 into 200 x 200 gives 200 x 150, while a smaller picture keeps
    // its size. The lower bound of 1 x 1 is for extreme shapes: 4096 x 1 into 100 x 100 would come
    // out as 100 x 0, which is no size to decode to.
    if (fitInto.isValid() && (size.width() > fitInto.width() || size.height() > fitInto.height()))
        reader.setScaledSize(size.scaled(fitInto, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    if (!reader.read(&image)) {
        error = tr(kMsgThumbnailDecodeFailed);
        // A failed read may have left part of a picture behind; the caller gets a null image
        // instead.
        image = QImage();
        return false;
    }
    return true;
}

// Resets the whole material, not just its id, when the library has no category with that id, so no
// values of an unknown material stay in use. With an empty library every material is reset.
void ProjectManager::checkStockMaterial()
{
    MaterialInfo &material = m_projectData.stStockInfo.material;
    const QList<MaterialInfo> &categories = LibraryLists::instance().materialCategories;
    const bool known = std::any_of(categories.cbegin(), categories.cend(),
                                   [&](const MaterialInfo &c) { return c.id == material.id; });
    if (!known)
        material = MaterialInfo();
}

// Puts the installed templates in place of the project's own. The folder must be emptied first
// because copyDirectory skips files that already exist, so old templates would otherwise survive.
void ProjectManager::resetPathConfigs()
{
    const QString templatesPath = templatesDir();
    if (QDir(templatesPath).exists())
        removeFilesIn(templatesPath);
    else
        QDir().mkpath(templatesPath);
    copyDirectory(installedTemplatesDir(), templatesPath);
}

// Fills gaps and never overwrites. False means only that the source folder is missing; a single
// file that is skipped or fails to copy does not change the result.
bool ProjectManager::copyDirectory(const QString &source, const QString &destination)
{
    const QDir sourceDir(source);
    if (!sourceDir.exists()) {
        qCDebug(lcProject) << "Source directory does not exist.";
        return false;
    }
    QDir destinationDir(destination);
    // mkdir makes one level only, so the parent of the destination must already exist.
    if (!destinationDir.exists())
        QDir().mkdir(destination);
    QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = destinationDir.filePath(sourceDir.relativeFilePath(file));
        const QFileInfo targetInfo(target);
        // Subfolders are walked but not created: "sub/a.json" is copied only when the destination
        // already has a folder "sub".
        if (targetInfo.exists() || !targetInfo.absoluteDir().exists())
            continue;
        QFile::copy(file, target);
    }
    return true;
}
