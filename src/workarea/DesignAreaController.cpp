#include "DesignAreaController.h"

#include "internal/Log.h"
#include "board/internal/PCBCopperAnalysis.h"

#include <operations/ImageAdjustHooks.h>
#include <preview/ToolpathBuilder.h>
#include <import/step/StepReader.h>
#include <import/step/StepTopShading.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/ModelFaceRecords.h>
#include <render/scene/Scene.h>
#include <render/scene/commands/CommandStack.h>

#include <platform/Job.h>
#include <project/ProjectManager.h>

#include <QFile>
#include <QFileInfo>

#include <unordered_set>

namespace {

// The model's face records read again from its STEP file; refused when the file no longer
// numbers the faces the mesh does.
bool readModelStepFaces(Mesh *mesh, const std::string &path)
{
    std::vector<FaceRecord> records;
    std::vector<std::vector<std::int32_t>> neighbours;
    std::int32_t numbered = 0;
    return readStepFaceRecords(path, records, neighbours, numbered) &&
           adoptStepFaceRecords(mesh, std::move(records), std::move(neighbours), numbered);
}

bool shadeModelFromStep(const std::string &path, std::vector<FaceRecord> &records,
                        const std::vector<std::vector<std::int32_t>> &neighbours,
                        const features::UcsTransform &t, double toolAngleDegrees,
                        double coneLimitDegrees, const std::vector<std::int32_t> &only)
{
    const std::unordered_set<std::int32_t> restricted(only.begin(), only.end());
    return computeTopShadingFromStep(path, records, neighbours, t, nullptr, toolAngleDegrees,
                                     coneLimitDegrees, only.empty() ? nullptr : &restricted);
}

DesignAreaController *madeController = nullptr;

} // namespace

DesignAreaController *DesignAreaController::instance(ProjectManager &project)
{
    // A local static, made after what its constructor first reaches: it goes at exit before
    // them, as it uses them while it goes.
    static DesignAreaController controller(project);
    madeController = &controller;
    return &controller;
}

DesignAreaController *DesignAreaController::instance()
{
    if (!madeController)
        qFatal("The work-area controller is used before it was made on a project");
    return madeController;
}

DesignAreaController::DesignAreaController(ProjectManager &project)
    : m_project(project), m_requests(m_project), m_export(m_project, m_requests, *this),
      m_tabs(*this), m_choice(*this), m_measures(*this),
      m_tracing(m_project, *this), m_stock(m_project, *this), m_placing(*this),
      m_contourPreviews(*this), m_edits(m_project, *this),
      m_jobs(m_project, m_requests, m_tabs, m_toolpaths, *this)
{
    resetScene();
    // The laser image dialog adjusts its pictures through the one controller.
    ImageAdjustHooks::selectImages() = [](const std::vector<std::string> &ids) {
        return instance()->selectOnlyImages(ids);
    };
    ImageAdjustHooks::apply() = [](double brightness, double contrast, double gamma) {
        instance()->adjustSelectedImage(brightness, contrast, gamma);
    };
}

DesignAreaController::~DesignAreaController()
{
    ImageAdjustHooks::selectImages() = nullptr;
    ImageAdjustHooks::apply() = nullptr;
}

CommandStack *DesignAreaController::commandStack() const
{
    return CommandStack::orShared(m_scene->commandStack);
}

void DesignAreaController::resetScene()
{
    // An operation still generating read the scene that goes: its end, even one already on its
    // way, is handed back as a stop.
    m_jobs.cancelOperationJob();
    // The history holds meshes of the scene that goes; the own builder is bound to it.
    m_ownBuilder.reset();
    // The toolpaths are those of its previews: a project opened again gets none of an earlier
    // session's for its file's previews.
    m_toolpaths.clear();
    if (m_scene)
        commandStack()->clear();
    auto fresh = std::make_unique<Scene>();
    // A face choice in progress and the match switches the cards show are the work area's,
    // not the project's: they stay as they were.
    if (m_scene)
        fresh->featureCache = m_scene->featureCache;
    if (sceneReplaced)
        sceneReplaced(fresh.get());
    m_scene = std::move(fresh);
    // What the board memos hold was read from the scene that went.
    forgetPcbBoardMemos();
    installProjectModels();
    m_scene->faceFeatureSources.isProjectFile = [this](const std::string &path) {
        return isProjectModelFile(QString::fromStdString(path));
    };
    m_scene->faceFeatureSources.readStepFaces = readModelStepFaces;
    m_scene->faceFeatureSources.shadeFromStep = shadeModelFromStep;
}

void DesignAreaController::addProjectModelFile(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    const QMutexLocker lock(&m_modelFilesLock);
    if (!canonical.isEmpty())
        m_projectModelFiles.insert(canonical);
}

QSet<QString> DesignAreaController::modelFilesSnapshot() const
{
    const QMutexLocker lock(&m_modelFilesLock);
    return m_projectModelFiles;
}

void DesignAreaController::clearProjectModelFiles()
{
    const QMutexLocker lock(&m_modelFilesLock);
    m_projectModelFiles.clear();
}

namespace {

bool isModelFileIn(const QSet<QString> &modelFiles, const QString &path)
{
    const QFileInfo info(path);
    return info.isFile() && modelFiles.contains(info.canonicalFilePath());
}

} // namespace

bool DesignAreaController::isProjectModelFile(const QString &path) const
{
    return isModelFileIn(modelFilesSnapshot(), path);
}

bool DesignAreaController::saveScene(const QString &path, QString &error)
{
    error.clear();
    std::string why;
    if (m_scene->saveSceneFile(QFile::encodeName(path).toStdString(), &why))
        return true;
    error = QString::fromStdString(why);
    qCWarning(lcWorkarea).noquote() << "Cannot write scene file" << path << ":" << error;
    return false;
}

bool DesignAreaController::saveScene(const QString &path)
{
    QString error;
    return saveScene(path, error);
}

bool DesignAreaController::loadScene(const QString &path)
{
    QString error;
    return loadScene(path, error);
}

bool DesignAreaController::loadScene(const QString &path, QString &error)
{
    InlineJobContext sameThread;
    const std::shared_ptr<PreparedScene> prepared = prepareScene(path, sameThread, error);
    if (!prepared) {
        bLastLoadAccepted = false;
        return false;
    }
    return adoptScene(*prepared, error);
}

namespace {

class ReadScene : public PreparedScene
{
public:
    LoadedScene loaded;
};

} // namespace

std::shared_ptr<PreparedScene> DesignAreaController::prepareScene(const QString &path,
                                                                  JobContext &job,
                                                                  QString &error)
{
    error.clear();
    // The worker sees a copy of the model files, not the set the GUI thread may change.
    FaceFeatureSources sources;
    const QSet<QString> modelFiles = modelFilesSnapshot();
    sources.isProjectFile = [modelFiles](const std::string &file) {
        return isModelFileIn(modelFiles, QString::fromStdString(file));
    };
    sources.readStepFaces = readModelStepFaces;
    auto read = std::make_shared<ReadScene>();
    std::string why;
    if (!readLoadedScene(QFile::encodeName(path).toStdString(), sources, job, read->loaded,
                         &why)) {
        error = QString::fromStdString(why);
        qCWarning(lcWorkarea).noquote() << "Scene file not loaded:" << path << ":" << error;
        return nullptr;
    }
    return read;
}

bool DesignAreaController::adoptScene(PreparedScene &scene, QString &error)
{
    error.clear();
    auto *read = dynamic_cast<ReadScene *>(&scene);
    if (!read) {
        // A scene some other store prepared; nothing of it can be shown here.
        bLastLoadAccepted = false;
        error = QStringLiteral("scene prepared elsewhere");
        return false;
    }
    // The load frees the meshes it replaces; nothing may stay selected in them.
    m_scene->clearSelectionHighlight();
    m_scene->adoptLoadedScene(read->loaded);
    bLastLoadAccepted = true;
    // The scene file does not name the current node; a fresh scene takes
    // the first one, as the load made it current.
    if (!m_scene->currentAxisNode()) {
        const auto layer = m_scene->layers.find(m_scene->currentLayer);
        if (layer != m_scene->layers.end() && !layer->second.empty())
            if (auto *node = dynamic_cast<AxisNodeMesh *>(layer->second.front().get()))
                m_scene->currentAxisNodeUuid = node->id;
    }
    // The work-origin arrows stood where the last project, or no project, had its origin: a
    // new start never scaled them to the view and drew them a millimetre long.
    if (AxisNodeMesh *node = m_scene->currentAxisNode())
        m_scene->placeOriginMarker(*node);
    // The history spoke of meshes the load has replaced.
    commandStack()->clear();
    if (sceneLoaded)
        sceneLoaded();
    return true;
}

void DesignAreaController::renderThumbnail(const QString &path)
{
    if (thumbnailWriter)
        thumbnailWriter(path);
}
