#include "SchemeSession.h"

#include "CNC3DSchemeServices.h"
#include "internal/CNC3DStrategy.h"

#include "Relief4DSchemeWgt.h"
#include "SchemeSetUpPage.h"
#include "SchemeStepWidget.h"
#include "SchemeStepsPage.h"

#include <geometry/Box3.h>
#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/PathType.h>
#include <project/Paths.h>
#include <project/ProjectManager.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <workarea/CutterPathDesignArea.h>
#include <workarea/DesignAreaController.h>
#include <workarea/board/PCBWorkflowController.h>
#include <workarea/TopClearancePlan.h>

#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <set>

namespace {

constexpr char kSessionName[] = "schemeSession";
// Preset count of a step that waits for the import to name all objects.
constexpr int kPresetAfterImport = -1;

} // namespace

SchemeSession::SchemeSession(ProjectManager &project, CutterPathDesignArea *area)
    : QObject(area), m_project(project), m_area(area)
{
    setObjectName(QLatin1String(kSessionName));
    connect(area, &CutterPathDesignArea::sigModelsImported, this, &SchemeSession::onModelsImported);
    // Back from the operations: the steps and their items are as the user left them.
    connect(area, &CutterPathDesignArea::sigBackToSchemeSteps, this,
            &SchemeSession::returnToSteps);
    // The steps and their items belong to the project that was closed.
    connect(area, &CutterPathDesignArea::sigProjectClosed, this, [this] {
        if (SchemeStepsPage *steps = SchemeStepsPage::existing(m_area))
            steps->clearSteps();
        m_steps.clear();
        m_stepPages.clear();
        // Gone for of() at once; the object itself once the close has returned.
        setObjectName(QString());
        deleteLater();
    });
    // A save while the steps are open keeps what their items hold.
    connect(area, &CutterPathDesignArea::sigCommitSchemeEditors, this, [this] {
        if (SchemeStepsPage *steps = SchemeStepsPage::existing(m_area))
            steps->saveAllSteps();
    });
}

SchemeSession *SchemeSession::of(const CutterPathDesignArea *area)
{
    return area ? area->findChild<SchemeSession *>(QLatin1String(kSessionName),
                                                   Qt::FindDirectChildrenOnly)
                : nullptr;
}

namespace {

// A board's page as the project stored it, or the set-up page.
void showStoredPcbPage(ProjectManager &project, CutterPathDesignArea *area)
{
    SchemeSetUpPage *page = SchemeSetUpPage::of(project, area);
    if (!page)
        return;
    if (!area->pcbBridge().restorePcbSchemePages(page, [page] { page->showForProject(); }))
        page->showForProject();
}

} // namespace

SchemeSession *SchemeSession::startProject(ProjectManager &manager, CutterPathDesignArea *area,
                                           SchemeType kind, const QList<QString> &modelFiles)
{
    if (!area)
        return nullptr;
    delete of(area);
    // A new project starts with the menu; its pages decide from here.
    area->sltEnableMenuList(true);
    // The area resets the scene and writes the kind with its stock defaults.
    area->sltSelectScheme(kind, {});
    if (SchemeStepsPage *steps = SchemeStepsPage::existing(area))
        steps->clearSteps();
    auto *session = new SchemeSession(manager, area);
    session->m_kind = kind;
    std::unique_ptr<SchemeStrategy> strategy = SchemeStrategy::createStrategy(kind, manager);
    strategy->applyScheme(session, modelFiles);
    if (SchemeSetUpPage *page = SchemeSetUpPage::of(manager, area))
        page->showForProject();
    return session;
}

SchemeSession *SchemeSession::restoreProject(ProjectManager &manager, CutterPathDesignArea *area)
{
    if (!area)
        return nullptr;
    const ProjectData &project = manager.projectData();
    const auto kind = static_cast<SchemeType>(project.emSchemeType);
    const bool guided = kind == Scheme2DCNC || kind == Scheme2DLaser || kind == Scheme3DRelief ||
                        kind == Scheme3DCNC;
    delete of(area);
    area->sltEnableMenuList(true);
    // The operations list heads with the set-up summary, whichever page the project opens on,
    // and the scene draws the stock the project holds.
    SchemeSetUpPage::of(manager, area);
    area->applyStockToScene();
    if (SchemeStepsPage *steps = SchemeStepsPage::existing(area))
        steps->clearSteps();
    if (kind == SchemePCB && project.bCurSchemeWidget) {
        // A board comes back on its own page.
        auto *session = new SchemeSession(manager, area);
        session->m_kind = kind;
        showStoredPcbPage(manager, area);
        return session;
    }
    if (!guided || !project.bCurSchemeWidget)
        return nullptr;
    // Showing pages rewrites the stored place: it is read before any page shows.
    const QString storedId = project.strCNC3DSchemePageId;
    const int storedIndex = project.nSchemePageIndex;
    auto *session = new SchemeSession(manager, area);
    session->m_kind = kind;
    SchemeStrategy::createStrategy(kind, manager)->restoreSchemeSteps(session);
    for (SchemeStepWidget *step : session->stepPages())
        step->loadFromProject();
    // Back on the page it was saved on. A 3D milling project finds it by id, as its hole
    // steps may have come or gone since; an index past the steps means the last one.
    SchemeStepsPage *steps = SchemeStepsPage::existing(area);
    const int last = steps ? steps->stepCount() : 0;
    int index = storedIndex;
    if (kind == Scheme3DCNC)
        index = steps ? steps->indexOfPageId(storedId) : 0;
    index = index < 1 ? 0 : std::min(index, last);
    if (steps && index >= 1) {
        steps->showStepAt(index - 1);
        return session;
    }
    if (SchemeSetUpPage *page = SchemeSetUpPage::of(manager, area))
        page->showForProject();
    return session;
}

QList<QWidget *> SchemeSession::pages() const
{
    QList<QWidget *> pages;
    for (const QPointer<QWidget> &page : m_pages) {
        if (page)
            pages << page.data();
    }
    return pages;
}

QList<Paths *> SchemeSession::buildPaths(QList<PathOrigin> *origins, QString *error)
{
    std::unique_ptr<SchemeStrategy> strategy = SchemeStrategy::createStrategy(m_kind, m_project);
    QList<Paths *> paths = strategy->buildPaths(this);
    if (strategy->schemeType() == Scheme3DCNC)
        renumberTools(paths);
    if (origins) {
        origins->clear();
        for (const Paths *path : paths) {
            PathOrigin origin;
            strategy->pathOrigin(path, origin);
            origins->append(origin);
        }
    }
    if (error)
        *error = strategy->lastError();
    return paths;
}

bool SchemeSession::workspaceHoldsModel() const
{
    Scene *scene = DesignAreaController::instance()->scene();
    if (!scene)
        return false;
    // Group meshes (kind 256) stay behind empty when their models were deleted.
    constexpr int kGroupKind = 256;
    const auto names = [scene](const Graphics *graphic) {
        if (!graphic)
            return false;
        for (const std::string &id : graphic->getListMeshesUuids()) {
            const Mesh *mesh = scene->findMeshRecursive(id);
            if (mesh && (mesh->kind != kGroupKind || !mesh->children.empty()))
                return true;
        }
        return false;
    };
    const ProjectData &project = m_project.projectData();
    for (const auto &graphic : project.lst3DModels)
        if (names(graphic.get()))
            return true;
    for (const auto &item : project.designItems) {
        if (!item.second)
            continue;
        for (const Graphics *graphic : item.second->getGraphicsList())
            if (names(graphic))
                return true;
    }
    return false;
}

void SchemeSession::recordModelInfo()
{
    ProjectData &project = m_project.projectData();
    DesignAreaController *controller = DesignAreaController::instance();
    std::vector<std::string> ids;
    for (const auto &graphic : project.lst3DModels) {
        if (!graphic)
            continue;
        controller->selectGraphicsMeshes(*graphic);
        for (const std::string &id : graphic->getListMeshesUuids())
            ids.push_back(id);
    }
    if (ids.empty())
        return;
    const Box3 box = controller->selectionBoxInOrigin();
    if (!box.isEmpty()) {
        const glm::vec3 size = box.size();
        project.stModelInfo.modelLength = size.x;
        project.stModelInfo.modelWidth = size.y;
        project.stModelInfo.modelHeight = size.z;
    }
    // A bar is carved from its surface in towards its axis, where a board is cut down from its
    // top: as deep as its radius, or for a square bar from its farther faces.
    const StockInfo &stock = project.stStockInfo;
    const double radius = stock.StockShape == 0 ? stock.diameter / 2.0
                                                : std::max(stock.width, stock.height) / 2.0;
    if (m_kind == Scheme4DRelief && radius > 0.0) {
        project.stModelInfo.requiredCutDepth = static_cast<float>(radius);
        return;
    }
    project.stModelInfo.requiredCutDepth =
        static_cast<float>(controller->stock().depthBelowStockTop(ids).value_or(-99999.0));
}

void SchemeSession::addStepsAfterSetUp()
{
    if (m_kind != Scheme3DCNC)
        return;
    if (m_steps.empty()) {
        SchemeStrategy::createStrategy(m_kind, m_project)->restoreSchemeSteps(this);
        return;
    }
    // Models placed or hidden since the last pass may have brought or taken the holes: the
    // hole steps follow them, and the steps that stay keep their pages and items.
    const QList<SchemeStepConfig> wanted =
        cnc3dStepConfigs(refreshHoleSchemeLists(m_project.projectData()));
    const auto same = [](const SchemeStepConfig &a, const SchemeStepConfig &b) {
        return a.pathType == b.pathType &&
               (a.pathType != PathType::kPocket3D || a.variant == b.variant);
    };
    bool unchanged = static_cast<std::size_t>(wanted.size()) == m_steps.size();
    for (std::size_t i = 0; unchanged && i < m_steps.size(); ++i)
        unchanged = same(wanted[static_cast<int>(i)], m_steps[i]);
    if (unchanged)
        return;
    std::vector<SchemeStepConfig> oldSteps;
    std::vector<QPointer<SchemeStepWidget>> oldPages;
    oldSteps.swap(m_steps);
    oldPages.swap(m_stepPages);
    std::vector<bool> kept(oldSteps.size(), false);
    for (const SchemeStepConfig &config : wanted) {
        std::size_t j = 0;
        while (j < oldSteps.size() && (kept[j] || !same(oldSteps[j], config)))
            ++j;
        if (j == oldSteps.size()) {
            addSchemeStep(config);
            continue;
        }
        kept[j] = true;
        m_steps.push_back(oldSteps[j]);
        m_stepPages.push_back(oldPages[j]);
    }
    if (SchemeStepsPage *steps = SchemeStepsPage::existing(m_area))
        steps->arrangeSteps(stepPages());
    emit stepsChanged();
}

void SchemeSession::generateOperations(std::function<void(bool)> done)
{
    if (!m_area) {
        if (done)
            done(false);
        return;
    }
    // A run under way works on the records a new one would prepare: the area refuses it.
    if (m_area->isGenerating()) {
        m_area->generateSchemePaths({}, {});
        if (done)
            done(false);
        return;
    }
    DesignAreaController *controller = DesignAreaController::instance();
    // The run's hooks use the strategy until its last item has ended.
    const std::shared_ptr<SchemeStrategy> strategy =
        SchemeStrategy::createStrategy(m_kind, m_project);
    if (!strategy->prepareGeneration(this, controller)) {
        // A run without records tells why the preparation failed.
        CutterPathDesignArea::SchemeRunHooks refused;
        refused.emptyReason = strategy->lastError().isEmpty()
                                  ? CutterPathDesignArea::generationFailedMessage(-1, 0, QString())
                                  : strategy->lastError();
        m_area->generateSchemePaths({}, refused);
        if (done)
            done(false);
        return;
    }
    QList<Paths *> paths = strategy->buildPaths(this);
    const bool milling = strategy->schemeType() == Scheme3DCNC;
    // The records are gone once a run fails: where each came from is kept aside.
    QList<PathOrigin> origins;
    for (const Paths *path : paths) {
        PathOrigin origin;
        strategy->pathOrigin(path, origin);
        origins << origin;
    }
    CutterPathDesignArea::SchemeRunHooks hooks;
    hooks.accept = [strategy, controller](Paths *path) {
        return strategy->preparePath(path, controller);
    };
    if (strategy->storesPathsItself())
        hooks.commit = [strategy, controller](const QList<Paths *> &done) {
            return strategy->commitPaths(done, controller);
        };
    hooks.emptyReason = strategy->lastError();
    hooks.doneNotice = strategy->lastNotice();
    hooks.contoursFromBodies = milling;
    hooks.smallHoleContours = [](const std::vector<std::string> &bodies) {
        return CNC3DSchemeServices::instance().smallHoleContours(bodies);
    };
    hooks.itemIndex = [strategy](const Paths *path) {
        PathOrigin origin;
        return strategy->pathOrigin(path, origin) ? origin.entryIndex : -1;
    };
    hooks.stepOf = [strategy](const Paths *path, int &type, bool &variant) {
        PathOrigin origin;
        if (!strategy->pathOrigin(path, origin))
            return false;
        type = origin.stepType;
        variant = origin.variant;
        return true;
    };
    hooks.planTopClearance = [](const std::vector<std::string> &bodies,
                                const FaceSelectionMap &faces) {
        return CNC3DSchemeServices::instance().planTopClearance(bodies, faces);
    };
    hooks.topClearanceContours = [](const TopClearancePlan &plan) {
        return CNC3DSchemeServices::instance().buildTopClearanceContours(plan);
    };
    hooks.topClearanceTool = [](const QString &name, const std::vector<std::string> &bodies,
                                double depth) {
        return CNC3DSchemeServices::instance().recommendTopClearanceTool(name, bodies, depth);
    };
    hooks.bodyIdsOfMeshes = [](const std::vector<std::string> &ids,
                               std::vector<std::string> &bodies) {
        return CNC3DSchemeServices::instance().bodyIdsOfMeshes(ids, bodies);
    };
    hooks.bodiesBottomDepth = [](const std::vector<std::string> &ids, double &depth) {
        return CNC3DSchemeServices::instance().bodiesBottomDepth(ids, depth);
    };
    hooks.mayFindNothing = [strategy](const Paths *path) {
        PathOrigin origin;
        return strategy->pathOrigin(path, origin) && origin.mayFindNothing;
    };
    // The top-clearance pockets get their tools in the run: the numbers follow them.
    if (milling)
        hooks.numberTools = [](const QList<Paths *> &done) { renumberTools(done); };
    // A 3D run that fails on a later item keeps the toolpaths made before it, for export.
    hooks.keepMadeOnFailure = m_kind == Scheme3DCNC || m_kind == Scheme3DRelief;
    const QPointer<SchemeSession> self(this);
    m_area->generateSchemePaths(
        paths, hooks,
        [self, strategy, origins, done = std::move(done)](const SchemeRunResult &result) {
            // The session went with its project while the run's last job ran.
            if (!self)
                return;
            const bool generated = self->schemeRunEnded(*strategy, origins, result);
            if (done)
                done(generated);
        });
}

bool SchemeSession::schemeRunEnded(SchemeStrategy &strategy, const QList<PathOrigin> &origins,
                                   const SchemeRunResult &result)
{
    if (result.answer == 0)
        return true;
    // The operations list shows what was made and the failed item; the steps stay behind its
    // return button.
    if (result.keptToolpaths > 0)
        return false;
    strategy.abortGeneration(this, DesignAreaController::instance());
    if (result.failedIndex >= 0 && result.failedIndex < origins.size())
        showFailedItem(origins[result.failedIndex]);
    return false;
}

void SchemeSession::returnToSteps()
{
    ProjectData &project = m_project.projectData();
    // The run made the project a custom one; its steps are this session's kind again.
    project.emSchemeType = m_kind;
    project.bCurSchemeWidget = true;
    if (m_kind == SchemePCB) {
        showStoredPcbPage(m_project, m_area);
        return;
    }
    SchemeStepsPage *steps = SchemeStepsPage::existing(m_area);
    const int stored = project.nSchemePageIndex;
    if (steps && steps->stepCount() > 0) {
        steps->showStepAt(std::clamp(stored - 1, 0, steps->stepCount() - 1));
        return;
    }
    if (SchemeSetUpPage *page = SchemeSetUpPage::of(m_project, m_area))
        page->showForProject();
}

void SchemeSession::showFailedItem(const PathOrigin &origin)
{
    SchemeStepsPage *steps = SchemeStepsPage::existing(m_area);
    if (!steps || origin.entryIndex < 0)
        return;
    for (int i = 0; i < steps->stepCount(); ++i) {
        SchemeStepWidget *step = steps->step(i);
        if (!step || !step->isStep(origin.stepType, origin.variant))
            continue;
        steps->showStepAt(i);
        step->selectItem(origin.entryIndex);
        return;
    }
}

void SchemeSession::relayStartChooseObj(const std::vector<std::string> &ids, QWidget *widget,
                                        int type)
{
    emit sigStartChooseObj(ids, widget, type);
    invokeOnArea("sltStartChooseObj(std::vector<std::string>,QWidget*,int)", "sltStartChooseObj",
                 Q_ARG(std::vector<std::string>, ids), Q_ARG(QWidget *, widget), Q_ARG(int, type));
}

template<typename... Args>
void SchemeSession::invokeOnArea(const char *signature, const char *name, Args... args)
{
    if (m_area && m_area->metaObject()->indexOfMethod(signature) >= 0)
        QMetaObject::invokeMethod(m_area, name, Qt::DirectConnection, args...);
}

void SchemeSession::editCoordinate(bool showTop, bool fourAxis, int originCode)
{
    ProjectData &project = m_project.projectData();
    project.emOriginPoint = originCode;
    project.b4DType = fourAxis;
    // The stock and the face's work origin go into the scene before the models come: an
    // import places a model by the origin's corner of the stock. Setting up is no change the
    // user made.
    if (m_area) {
        const bool modified = m_project.isProjectModified();
        m_area->sltEditCoordinate(showTop, false, false, false,
                                  static_cast<OriginPoint>(originCode), fourAxis);
        m_project.setProjectModified(modified);
    }
    // The face the models are placed on: the import records them on its design item.
    if (!m_project.currentDesignItem())
        project.designItems[project.emCurMachiningAngle] = std::make_unique<DesignItem>();
}

void SchemeSession::importModelFiles(const QStringList &files)
{
    if (m_area && !files.isEmpty())
        m_area->importModelFiles(files);
}

void SchemeSession::chooseAllObjects(std::vector<std::string> &ids, int &count)
{
    collectObjectIds(ids, count);
}

void SchemeSession::collectObjectIds(std::vector<std::string> &ids, int &count)
{
    if (m_area && m_area->isImporting()) {
        // The models are placed later: the steps get them then.
        ids.clear();
        count = kPresetAfterImport;
        m_presetPending = true;
        return;
    }
    ids = projectObjectIds();
    count = static_cast<int>(ids.size());
}

QList<SchemeStepWidget *> SchemeSession::stepPages() const
{
    QList<SchemeStepWidget *> pages;
    for (const QPointer<SchemeStepWidget> &page : m_stepPages)
        if (page)
            pages << page.data();
    return pages;
}

QWidget *SchemeSession::addSchemeStep(const SchemeStepConfig &config)
{
    m_steps.push_back(config);
    SchemeStepWidget *page = nullptr;
    if (SchemeStepWidget::hasItems(config.pathType, config.schemeType)) {
        if (SchemeStepsPage *steps = SchemeStepsPage::of(m_project, m_area))
            page = steps->addStep(config);
    }
    m_stepPages.push_back(page);
    if (page) {
        connect(page, &SchemeStepWidget::sigStartChooseObj, this,
                &SchemeSession::relayStartChooseObj);
        // The page's choice ends with the item's, or later picks would overwrite the item.
        connect(page, &SchemeStepWidget::sigEndChooseObj, this, [this](bool contour) {
            invokeOnArea("sltEndChooseObj(bool)", "sltEndChooseObj", Q_ARG(bool, contour));
        });
        connect(page, &SchemeStepWidget::sigClearChooseObj, this,
                [this] { invokeOnArea("sltClearChooseObj()", "sltClearChooseObj"); });
        if (m_area) {
            // A 3D contour item's record goes to the work area, which makes its rings at once.
            connect(page, &SchemeStepWidget::sigGenerateContour, m_area.data(),
                    &CutterPathDesignArea::sltGenerateContour);
            connect(page, &SchemeStepWidget::sigClearContour, m_area.data(),
                    &CutterPathDesignArea::sltClearContour);
            connect(page, &SchemeStepWidget::sigCloseChooseDlg, m_area.data(),
                    &CutterPathDesignArea::sltCloseChooseDlg);
            connect(page, &SchemeStepWidget::sigHideSchemePreviewContours, m_area.data(),
                    &CutterPathDesignArea::clearSchemeContourPreviews);
        }
        emit stepsChanged();
        return page;
    }
    emit stepsChanged();
    return nullptr;
}

void SchemeSession::addSchemePage(QWidget *page, bool)
{
    if (!page)
        return;
    page->setParent(nullptr);
    connect(this, &QObject::destroyed, page, &QObject::deleteLater);
    m_pages << page;
    // The page joins the side panel's scheme stack, so the set-up page leads on to it.
    if (SchemeStepsPage *steps = SchemeStepsPage::of(m_project, m_area))
        steps->addPage(page);
    // The four-axis relief page's support settings rebuild the supports on the work area.
    if (auto *relief = qobject_cast<Relief4DSchemeWgt *>(page); relief && m_area) {
        connect(relief, &Relief4DSchemeWgt::sigUpdateSupport, m_area.data(),
                &CutterPathDesignArea::sltUpdate4DSupport);
        // Its object choice runs in the work area, as a step's does: unwired, its Select
        // button started nothing and the form could never get its model.
        connect(relief, &Relief4DSchemeWgt::sigStartChooseObj, this,
                &SchemeSession::relayStartChooseObj);
        connect(relief, &Relief4DSchemeWgt::sigEndChooseObj, this, [this](bool contour) {
            invokeOnArea("sltEndChooseObj(bool)", "sltEndChooseObj", Q_ARG(bool, contour));
        });
        const QPointer<Relief4DSchemeWgt> held = relief;
        m_area->reliefPageModelIds = [held] {
            return held ? held->selectedObjectIds() : std::vector<std::string>();
        };
        m_area->reliefSupportSizesChanged = [held] {
            if (held)
                held->showSupportSizes();
        };
    }
    emit stepsChanged();
}

void SchemeSession::enterCustomMode(bool fourAxis)
{
    ProjectData &project = m_project.projectData();
    project.b4DType = fourAxis;
    project.bCurSchemeWidget = false;
    editCoordinate(true, fourAxis, fourAxis ? 11 : 0);
}

void SchemeSession::onModelsImported()
{
    if (!m_presetPending || (m_area && m_area->isImporting()))
        return;
    m_presetPending = false;
    const std::vector<std::string> ids = projectObjectIds();
    for (SchemeStepConfig &step : m_steps) {
        if (step.presetCount != kPresetAfterImport)
            continue;
        step.presetObjectIds = ids;
        step.presetCount = static_cast<int>(ids.size());
    }
    for (std::size_t i = 0; i < m_steps.size() && i < m_stepPages.size(); ++i)
        if (m_stepPages[i])
            m_stepPages[i]->setDefaultSelection(m_steps[i].presetObjectIds,
                                                m_steps[i].presetCount);
    emit stepsChanged();
}

std::vector<std::string> SchemeSession::projectObjectIds() const
{
    const ProjectData &project = m_project.projectData();
    Scene *scene = DesignAreaController::instance()->scene();
    std::vector<std::string> ids;
    std::set<std::string> seen;
    // A face's layer group with nothing drawn in it is no object: a body without material
    // would count for the top clearance and the depths.
    constexpr int kGroupKind = 256;
    const auto emptyGroup = [](const Mesh *mesh) {
        return mesh && mesh->kind == kGroupKind && mesh->children.empty();
    };
    const auto take = [&](const Graphics *graphic) {
        if (!graphic)
            return;
        for (const std::string &id : graphic->getListMeshesUuids()) {
            if (scene && emptyGroup(scene->findMeshRecursive(id)))
                continue;
            if (!id.empty() && seen.insert(id).second)
                ids.push_back(id);
        }
    };
    // The models placed on the work frame; "dgmesh" holds the 2D layers' drawing.
    if (scene) {
        if (AxisNodeMesh *node = scene->currentAxisNode()) {
            for (const Mesh *mesh : node->children) {
                if (mesh && mesh->name != "dgmesh" && !mesh->name.empty() && !emptyGroup(mesh) &&
                    seen.insert(mesh->name).second)
                    ids.push_back(mesh->name);
            }
        }
    }
    for (const auto &graphic : project.lst3DModels)
        take(graphic.get());
    for (const auto &item : project.designItems) {
        if (!item.second)
            continue;
        for (const Graphics *graphic : item.second->getGraphicsList())
            take(graphic);
    }
    return ids;
}

void SchemeSession::leavePcbWorkflowPage()
{
    if (PCBWorkflowController *pcb = m_area ? m_area->pcbBridge().pcbWorkflowController() : nullptr)
        pcb->reset();
}

void SchemeSession::reenterPcbWorkflowPage()
{
    if (PCBWorkflowController *pcb = m_area ? m_area->pcbBridge().pcbWorkflowController() : nullptr)
        pcb->refreshCurrentPage();
}
