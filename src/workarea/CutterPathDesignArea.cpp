#include "CutterPathDesignArea.h"

#include "board/PCBWorkflowController.h"

#include "DesignAreaController.h"
#include "board/PCBBoardGeneration.h"
#include "board/PcbWorkflowHooks.h"
#include "PreviewPlaybackBar.h"
#include "PreviewSimulation.h"
#include "internal/Log.h"
#include "internal/OffStockNotice.h"

#include <operations/KnifePathControl.h>
#include <operations/PreviewWidget.h>
#include <operations/SimulationControls.h>
#include <operations/TabPickHooks.h>
#include <project/ProjectDefaultConfig.h>
#include <project/ProjectManager.h>

#include <import/ImportResult.h>
#include <render/view/Application.h>
#include <render/view/MainWidget.h>
#include <render/core/Camera.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/CameraFit.h>
#include <render/scene/Scene.h>
#include <render/scene/gizmo/GizmoController.h>
#include <sections/SectionModals.h>
#include <widgets/MyMessageBox.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QScopeGuard>
#include <QShowEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// A new project's stock, mm.
constexpr double kNewStockLength = 100.0;
constexpr double kNewStockWidth = 100.0;
constexpr double kNewStockHeight = 20.0;
constexpr double kNewFourAxisStockSize = 35.0;

} // namespace

CutterPathDesignArea::CutterPathDesignArea(qreal devicePixelRatio, QWidget *parent)
    : CutterPathDesignArea(DesignAreaController::instance()->project(), devicePixelRatio, parent)
{
}

CutterPathDesignArea::CutterPathDesignArea(ProjectManager &project, qreal devicePixelRatio,
                                           QWidget *parent)
    : QWidget(parent), m_project(project),
      m_checks(project, *DesignAreaController::instance(), this,
               [this](const QString &title, const QString &text) { tellUser(title, text); }),
      m_schemePrep(*DesignAreaController::instance(),
                   [this](Paths *record, std::function<void(std::int32_t)> done) {
                       return generateToolpath(record, std::move(done));
                   }),
      dDevicePixelRatio(devicePixelRatio)
{
    DesignAreaController *controller = DesignAreaController::instance();
    m_project.setSceneStore(controller);
    m_view = new MainWidget(this, static_cast<float>(devicePixelRatio), controller->scene());
    m_offStock = new OffStockNotice(this, m_view, m_project, [this] { refreshSelectionBox(); });
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The operations panel beside the view, under the view's tool row.
    auto *row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(buildOperationsPanel());
    row->addWidget(buildViewColumn(), 1);
    layout->addLayout(row, 1);
    initViewTools();
    initEditActions();
    buildPreviewPlayback();
    m_import =
        new ModelImportQueue(this, [this](const ModelImportQueue::Request &request,
                                          std::vector<ImportResult> read, const QString &error) {
            placeImportedFiles(request, std::move(read), error);
        });
    connect(m_import, &ModelImportQueue::stopped, this, &CutterPathDesignArea::sigImportStopped);
    m_view->applicationReady = [this] {
        if (Application *app = m_view->app()) {
            if (onViewReady)
                onViewReady(*app);
            app->workbenchShown = m_bWorkbenchShown;
        }
        importNow(m_import->takeHeld(), false);
    };
    controller->sceneReplaced = [this](Scene *scene) { m_view->setScene(scene); };
    controller->sceneLoaded = [this] {
        m_view->frameModels();
        // An opening goes on to show its pages, and the set-up page's stock fits the view to
        // the whole work area from above: the models are framed again at its end.
        m_bFrameWhenLoaded = bProjectLoading;
    };
    connectViewSignals();
    connectChooseSignals();
    PcbPageBridge::Hooks pcbHooks;
    pcbHooks.isOwnPage = [this](const QWidget *shown) {
        return shown == m_pathControl || shown == m_dialogHost || shown == m_previewPanel;
    };
    pcbHooks.moveAction = [this] { return m_modeActions[1]; };
    pcbHooks.centerToCenterRunning = [this] { return m_bCenterToCenter; };
    pcbHooks.applyStock = [this] { applyStockToScene(); };
    m_pcb =
        std::make_unique<PcbPageBridge>(this, m_sidePanel, m_view, m_project, std::move(pcbHooks));
    // A page's entry may drop or make a selection straight in the scene: the status bar
    // reads it once the page has settled.
    if (m_sidePanel)
        connect(m_sidePanel, &QStackedWidget::currentChanged, this,
                &CutterPathDesignArea::refreshSelectionBox, Qt::QueuedConnection);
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
    // The export's picture is drawn at once with the view's context, not on a later frame: a
    // view that does not paint (hidden, minimised) cannot hold the export up.
    controller->programExport().imageRenderer = [this](const std::vector<std::string> &uuids,
                                                       int width, int height) {
        Application *app = m_view->app();
        if (!app)
            return QImage();
        m_view->makeCurrent();
        const QImage image = app->renderCapture(uuids, width, height, 2, true);
        m_view->doneCurrent();
        return image;
    };
    controller->viewApplication = [this] { return m_view->app(); };
    controller->warn = [this](const QString &title, const QString &text) {
        if (showWarning)
            showWarning(title, text);
        else
            MyMessageBox::warning(this, title, text);
    };
    controller->gizmoAnchor = [this](glm::vec3 &world) {
        Application *app = m_view->app();
        if (!app || !app->gizmoController || app->gizmoController->targets.empty())
            return false;
        world = app->gizmoController->target.position;
        return true;
    };
    controller->pickRequester = [this](bool pick) {
        if (Application *app = m_view->app())
            app->pendingClick = pick;
    };
}

void CutterPathDesignArea::tellUser(const QString &title, const QString &text)
{
    if (showWarning)
        showWarning(title, text);
    else
        SectionModals::warn(this, title, text);
}

void CutterPathDesignArea::tellUser(const QString &title, const QString &text, int button)
{
    if (showWarning)
        showWarning(title, text);
    else
        SectionModals::warn(this, title, text, button);
}

CutterPathDesignArea::~CutterPathDesignArea()
{
    // The read winds down while the page goes; the job joins it when deleted.
    m_import->stop();
    m_playback->stop(bPreviewActive);
    m_hubGuard.reset();
    // The side panel may change pages while it goes; the board workflow goes before it.
    if (m_sidePanel)
        QObject::disconnect(m_sidePanel, nullptr, this, nullptr);
    m_pcb->dropPcbWorkflow();
    // The cards go with the page's children, after its members.
    disconnect(m_chooserGone);
    DesignAreaController::instance()->sceneReplaced = nullptr;
    DesignAreaController::instance()->sceneLoaded = nullptr;
    DesignAreaController::instance()->thumbnailWriter = nullptr;
    DesignAreaController::instance()->programExport().imageRenderer = nullptr;
    DesignAreaController::instance()->warn = nullptr;
    DesignAreaController::instance()->gizmoAnchor = nullptr;
    DesignAreaController::instance()->pickRequester = nullptr;
    DesignAreaController::instance()->viewApplication = nullptr;
    TabPickHooks::start() = nullptr;
    TabPickHooks::stop() = nullptr;
    TabPickHooks::reshape() = nullptr;
    TabPickHooks::clearMarkers() = nullptr;
    if (bModeCursorSet)
        QApplication::restoreOverrideCursor();
    if (bEventFilterActive && qApp)
        qApp->removeEventFilter(this);
}

void CutterPathDesignArea::dropProjectScene()
{
    stopImport();
    // What the notice named goes with the scene.
    m_offStock->tell({});
    if (PCBWorkflowController *pcb = boardController())
        pcb->dropProjectWork();
    DesignAreaController::instance()->resetScene();
    DesignAreaController::instance()->clearProjectModelFiles();
}

void CutterPathDesignArea::closeProject()
{
    qCDebug(lcWorkarea) << "closeProject";
    if (bPreviewActive)
        sltExitPreview();
    endObjectChoice();
    setChoosing(false);
    dropProjectScene();
    // The read-outs were the closed project's: the next one starts without them.
    clearStatusBar();
    rebuildOperationsList();
    if (m_pathControl)
        m_pathControl->setReturnButtonVisible(false);
    emit sigProjectClosed();
}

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

void CutterPathDesignArea::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (event->spontaneous() || bProjectLoading || m_bAskingNewProject)
        return;
    ProjectManager *manager = &m_project;
    if (manager->isProjectOpen() || manager->projectData().emSchemeType != SchemeNone)
        return;
    if (m_sidePanel)
        m_sidePanel->hide();
    m_bAskingNewProject = true;
    const auto asked = qScopeGuard([this] { m_bAskingNewProject = false; });
    emit sigNewProject();
}

void CutterPathDesignArea::showSidePanel()
{
    if (m_sidePanel)
        m_sidePanel->show();
}

void CutterPathDesignArea::setProjectLoading(bool loading)
{
    bProjectLoading = loading;
    if (loading || !m_bFrameWhenLoaded)
        return;
    m_bFrameWhenLoaded = false;
    m_view->frameModels();
    // A board reopened on one of its sides' pages is seen from that side, as it was left.
    const PCBWorkflowController *pcb = boardController();
    const int side = pcb ? pcb->shownSide() : 0;
    if (side != 0 && m_view->app() && m_view->app()->camera) {
        Camera &camera = *m_view->app()->camera;
        viewAlongZ(camera, side == 1);
        camera.homeAbove = side == 1;
        m_view->requestFrame();
    }
}

void CutterPathDesignArea::rebuildFromProject()
{
    // An opened project's operations have no steps of this session to go back to.
    if (m_pathControl)
        m_pathControl->setReturnButtonVisible(false);
    showSidePanel();
    // A board's operations machine hidden meshes made from its layers, which are not saved.
    ProjectData &project = m_project.projectData();
    if (project.holdsBoard())
        restorePcbDerivedMeshes(project, DesignAreaController::instance());
    rebuildOperationsList();
    renewOpenedToolpaths();
    // Files written before a layer's colour was kept as its meshes' base colour reopen white.
    DesignAreaController::instance()->colorMeshesByEntries();
}

void CutterPathDesignArea::commitSchemeEditors()
{
    emit sigCommitSchemeEditors();
}

void CutterPathDesignArea::setWorkbenchShown(bool shown)
{
    m_bWorkbenchShown = shown;
    if (Application *app = m_view->app()) {
        app->workbenchShown = shown;
        m_view->requestFrame();
    }
}

void CutterPathDesignArea::setViewPaused(bool paused)
{
    bViewPaused = paused;
    m_view->setPaused(paused);
}

void CutterPathDesignArea::setDevicePixelRatio(qreal ratio)
{
    if (!(ratio > 0.0))
        return;
    dDevicePixelRatio = ratio;
    if (m_view)
        m_view->setPixelRatio(static_cast<float>(ratio));
}

void CutterPathDesignArea::refreshMaterialChoice() {}

bool CutterPathDesignArea::isPreviewActive() const
{
    return bPreviewActive;
}

int CutterPathDesignArea::setUpModeCode(ModeSelectorType mode)
{
    switch (mode) {
    case ModeVector2D:
    case ModeLaser:
        return 1;
    case Mode3DModel:
        return 4;
    case ModePCB:
        return 3;
    case ModeRelief3Axis:
    case ModeRotary4Axis:
        return 2;
    default:
        return 0;
    }
}

void CutterPathDesignArea::sltModeSelectorType(ModeSelectorType emModeSelect)
{
    qCDebug(lcWorkarea) << "Machining mode chosen:" << static_cast<int>(emModeSelect);
    m_nSetUpModeCode = setUpModeCode(emModeSelect);
    if (setUpModeChosen)
        setUpModeChosen(m_nSetUpModeCode);
}

void CutterPathDesignArea::sltSelectScheme(SchemeType emSchemeType,
                                           const QList<QString> &lstModelFile)
{
    ProjectManager *manager = &m_project;
    manager->setUntitled(true);
    dropProjectScene();
    ProjectData &project = manager->projectData();
    project.emSchemeType = emSchemeType;
    project.nGraphihcessMaxNum = 0;
    project.emCurMachiningAngle = 0;
    // The stock a kind starts from where its defaults file names none: a rotary job's bar is
    // far thinner than a flat job's block, so the previous project's never carries over.
    const bool fourAxis = emSchemeType == Scheme4DRelief || emSchemeType == SchemeCustom4D;
    project.b4DType = fourAxis;
    StockInfo &stock = project.stStockInfo;
    stock.StockShape = 1;
    stock.length = kNewStockLength;
    stock.width = fourAxis ? kNewFourAxisStockSize : kNewStockWidth;
    stock.height = fourAxis ? kNewFourAxisStockSize : kNewStockHeight;
    if (fourAxis)
        stock.diameter = kNewFourAxisStockSize;
    ProjectDefaultConfig::instance().applyTo(project);
    // The program's header names the machine and its feed limit: never none.
    ProjectDefaultConfig::completeMachine(project);
    showSidePanel();
    rebuildOperationsList();
    if (m_pathControl)
        m_pathControl->setReturnButtonVisible(false);
    importModelFiles(lstModelFile);
}

SimulationControls *CutterPathDesignArea::simulationControls() const
{
    return m_previewPanel ? m_previewPanel->simulation() : nullptr;
}

PCBWorkflowController *CutterPathDesignArea::boardController() const
{
    return m_pcb ? m_pcb->pcbWorkflowController() : nullptr;
}
