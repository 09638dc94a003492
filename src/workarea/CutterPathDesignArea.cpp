#include "CutterPathDesignArea.h"

#include "DesignAreaController.h"
#include "internal/Log.h"

#include <project/ProjectDefaultConfig.h>
#include <project/ProjectManager.h>

#include <logging/DisplayText.h>
#include <render/view/Application.h>
#include <render/view/MainWidget.h>
#include <render/view/ModelLoader.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>

#include <QApplication>
#include <QFile>
#include <QVBoxLayout>

namespace {

// An import into a scene without coordinate nodes first gets the machine's,
// at the origin with the world axes, so the models have a node to go under.
void ensureAxisNode(Scene *scene)
{
    if (!scene->currentAxisNode() && scene->axisNodes().empty())
        scene->addAxisNode(glm::vec3(0.0f), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1), std::string());
}

} // namespace

CutterPathDesignArea::CutterPathDesignArea(qreal devicePixelRatio, QWidget *parent)
    : QWidget(parent), dDevicePixelRatio(devicePixelRatio)
{
    DesignAreaController *controller = DesignAreaController::instance();
    ProjectManager::instance()->setSceneStore(controller);
    m_view = new MainWidget(this, static_cast<float>(devicePixelRatio), controller->scene());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    initViewTools();
    m_view->applicationReady = [this] {
        const QStringList files = m_pendingImports;
        m_pendingImports.clear();
        importNow(files);
    };
    controller->sceneReplaced = [this](Scene *scene) { m_view->setScene(scene); };
    connectViewSignals();
    controller->thumbnailWriter = [this](const QString &path) {
        Application *app = m_view->app();
        if (!app)
            return;
        m_view->makeCurrent();
        const QImage image =
            app->renderCapture(app->scene->visibleModelUuids(), 256, 256, 2, false);
        m_view->doneCurrent();
        if (!image.isNull() && !image.save(path, "PNG"))
            qCWarning(lcWorkarea).noquote() << "Cannot write thumbnail" << path;
    };
}

CutterPathDesignArea::~CutterPathDesignArea()
{
    m_hubGuard.reset();
    DesignAreaController::instance()->sceneReplaced = nullptr;
    DesignAreaController::instance()->thumbnailWriter = nullptr;
    if (bModeCursorSet)
        QApplication::restoreOverrideCursor();
    if (bEventFilterActive && qApp)
        qApp->removeEventFilter(this);
}

void CutterPathDesignArea::closeProject()
{
    qCDebug(lcWorkarea) << "closeProject";
    if (bPreviewActive)
        sltExitPreview();
    endObjectChoice();
    DesignAreaController::instance()->resetScene();
    DesignAreaController::instance()->clearProjectModelFiles();
}

void CutterPathDesignArea::endObjectChoice() {}

void CutterPathDesignArea::setEventFilterActive(bool active)
{
    if (!active)
        endObjectChoice();
    if (active == bEventFilterActive || !qApp)
        return;
    bEventFilterActive = active;
    if (active)
        qApp->installEventFilter(this);
    else
        qApp->removeEventFilter(this);
}

void CutterPathDesignArea::setProjectLoading(bool loading)
{
    bProjectLoading = loading;
}

void CutterPathDesignArea::rebuildFromProject() {}

void CutterPathDesignArea::commitSchemeEditors() {}

void CutterPathDesignArea::setViewPaused(bool paused)
{
    bViewPaused = paused;
    m_view->setPaused(paused);
}

void CutterPathDesignArea::setDevicePixelRatio(qreal ratio)
{
    dDevicePixelRatio = ratio;
}

void CutterPathDesignArea::refreshMaterialChoice() {}

bool CutterPathDesignArea::isPreviewActive() const
{
    return bPreviewActive;
}

void CutterPathDesignArea::sltModeSelectorType(ModeSelectorType emModeSelect)
{
    qCDebug(lcWorkarea) << "Machining mode chosen:" << static_cast<int>(emModeSelect);
}

void CutterPathDesignArea::sltSelectScheme(SchemeType emSchemeType,
                                           const QList<QString> &lstModelFile)
{
    ProjectManager *manager = ProjectManager::instance();
    manager->setUntitled(true);
    DesignAreaController::instance()->resetScene();
    DesignAreaController::instance()->clearProjectModelFiles();
    ProjectData &project = manager->projectData();
    project.emSchemeType = emSchemeType;
    project.nGraphihcessMaxNum = 0;
    ProjectDefaultConfig::instance().applyTo(project);
    importModelFiles(lstModelFile);
}

void CutterPathDesignArea::importModelFiles(const QStringList &files)
{
    if (m_view->app())
        importNow(files);
    else
        m_pendingImports += files;
}

QStringList CutterPathDesignArea::importNow(const QStringList &files)
{
    Application *app = m_view->app();
    if (!app || files.isEmpty())
        return {};
    QStringList imported;
    QStringList failedFiles;
    QStringList failed;
    DesignAreaController *controller = DesignAreaController::instance();
    ensureAxisNode(app->scene);
    m_view->makeCurrent();
    for (const QString &file : files) {
        const std::vector<std::string> names =
            app->importModels(QFile::encodeName(file).toStdString(), 0, false);
        if (names.empty()) {
            const QString reason = app->modelLoader->lastError;
            qCWarning(lcWorkarea).noquote() << "Model not imported:" << file << ":" << reason;
            const QString shown = DisplayText::safeName(file);
            failed << (reason.isEmpty() ? shown : shown + QStringLiteral(": ") + reason);
            failedFiles << file;
        } else {
            controller->addProjectModelFile(file);
            imported << file;
        }
    }
    m_view->doneCurrent();
    m_view->update();
    emit sigModelsImported(imported, failedFiles);
    return failed;
}

void CutterPathDesignArea::sltExitPreview()
{
    bPreviewActive = false;
}
