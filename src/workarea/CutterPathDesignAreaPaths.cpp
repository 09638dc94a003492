// The operations side panel of the work-area page: the list of operations, the add-operation
// dialog and the one parameter dialog shown at a time, and generation on their request.
#include "CutterPathDesignArea.h"

#include "DesignAreaController.h"
#include "internal/OperationBounds.h"
#include "board/internal/PCBSharedOutline.h"
#include "internal/Log.h"
#include "board/internal/SceneNames.h"

#include <operations/AddKnifeTypeDlg.h>
#include <platform/Job.h>
#include <operations/BasePathWgt.h>
#include <operations/KnifePathControl.h>
#include <operations/KnifePathDragWdg.h>
#include <sections/SectionModals.h>
#include <operations/PathDialogFactory.h>
#include <operations/PreviewWidget.h>
#include <operations/SimulationControls.h>
#include <operations/TabPickHooks.h>
#include <sections/PathToolWidget.h>
#include <project/DesignItem.h>
#include <project/PathType.h>
#include <project/operation/RotationV4DPath.h>
#include <project/Paths.h>
#include <project/ProjectManager.h>
#include <project/operation/Contour2DPath.h>
#include <project/operation/Drill2DPath.h>
#include <project/operation/Pocket2DPath.h>
#include <render/primitives/Mesh.h>
#include <render/view/MainWidget.h>

#include <QHash>
#include <QRect>
#include <QMetaObject>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <optional>

namespace {
constexpr int kSidePanelWidth = 356;
} // namespace

QWidget *CutterPathDesignArea::buildOperationsPanel()
{
    m_sidePanel = new QStackedWidget(this);
    m_sidePanel->setObjectName(QStringLiteral("stackedSidePanel"));
    m_sidePanel->setFixedWidth(kSidePanelWidth + 8);
    m_pathControl = new KnifePathControl(m_project, m_sidePanel);
    m_sidePanel->addWidget(m_pathControl);
    m_dialogHost = new QWidget(m_sidePanel);
    m_dialogHost->setObjectName(QStringLiteral("wgtPathDialogHost"));
    auto *hostLayout = new QVBoxLayout(m_dialogHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    m_sidePanel->addWidget(m_dialogHost);
    m_previewPanel = new PreviewWidget(m_project, m_sidePanel);
    m_previewPanel->setObjectName(QStringLiteral("widgetPreview"));
    m_sidePanel->addWidget(m_previewPanel);
    m_addPathDlg = new AddKnifeTypeDlg(this);
    m_addPathDlg->currentSelection = [] {
        return workarea::scene::idsOf(DesignAreaController::instance()->selectedMeshes());
    };
    connect(m_pathControl, &KnifePathControl::sigPreviewPath, this,
            &CutterPathDesignArea::sltPreviewPath);
    connect(m_previewPanel, &PreviewWidget::sigExitPreview, this,
            &CutterPathDesignArea::sltExitPreview);

    connect(m_pathControl, &KnifePathControl::sigOpenKnifeTypeDlg, this,
            &CutterPathDesignArea::sltOpenKnifeTypeDlg);
    connect(m_addPathDlg, &AddKnifeTypeDlg::sigAddCutterPath, m_pathControl,
            &KnifePathControl::sltAddCutterPath);
    connect(m_pathControl, &KnifePathControl::sigShowPathInfoWgt, this,
            &CutterPathDesignArea::sltShowPathInfoWgt);
    connect(m_pathControl, &KnifePathControl::sigApplyPath, this,
            [this](Paths *record) { sltApplyPath(record); });
    connect(m_pathControl, &KnifePathControl::sigDeletePath, this,
            &CutterPathDesignArea::sltDeleteToolPath);
    connect(m_pathControl, &KnifePathControl::sigExportToolPaths, this,
            &CutterPathDesignArea::sltExportToolPaths);
    connect(m_pathControl, &KnifePathControl::sigDeletePathMesh, this,
            &CutterPathDesignArea::sltDeletePathMash);
    connect(m_pathControl, &KnifePathControl::sigIsShowCutterPath, this,
            &CutterPathDesignArea::sltShowOrHideToolPath);
    connect(m_pathControl, &KnifePathControl::sigSendToMachine, this,
            &CutterPathDesignArea::sltSendToMachine);
    connect(m_pathControl, &KnifePathControl::sigBackSchemeWgt, this,
            &CutterPathDesignArea::sltBackToSchemeWgt);
    connect(m_pathControl, &KnifePathControl::sigRecalculatePaths, this,
            &CutterPathDesignArea::sltRecalculatePaths);
    connect(m_pathControl, &KnifePathControl::sigEditCoordinate, this,
            &CutterPathDesignArea::sltEditCoordinate);
    connect(this, &CutterPathDesignArea::sigEditCoordinateFinshed, m_pathControl,
            &KnifePathControl::sltEditCoordinateFinshed);
    connect(m_pathControl, &KnifePathControl::sigCurMachiningAngleChanged, this,
            &CutterPathDesignArea::sltChangeCoordinate);
    TabPickHooks::start() = [](Paths &, int shape, float length, float width,
                               std::vector<SupportTabInfo> &tabs) {
        // One tab handler at a time: a second would place every click's tab twice.
        DesignAreaController *controller = DesignAreaController::instance();
        controller->clearViewClickHandlers();
        controller->tabs().setTabPickMode(2, shape, length, width, tabs);
    };
    TabPickHooks::stop() = [] { DesignAreaController::instance()->tabs().exitTabAddMode(); };
    TabPickHooks::reshape() = [](int shape, float length, float width,
                                 std::vector<SupportTabInfo> &tabs) {
        DesignAreaController::instance()->tabs().updateTabShape(shape, length, width, tabs);
    };
    TabPickHooks::clearMarkers() = [](Paths &record) {
        DesignAreaController::instance()->tabs().removeTabMeshes(record);
    };
    m_pathControl->selectMeshes = [](const std::vector<std::string> &meshes) {
        return int(meshes.size());
    };
    return m_sidePanel;
}

QWidget *CutterPathDesignArea::sidePanel() const
{
    return m_sidePanel;
}

void CutterPathDesignArea::rebuildOperationsList()
{
    if (m_pathControl)
        m_pathControl->rebuildPathCards();
    sltBackToPathList(nullptr);
}

void CutterPathDesignArea::sltOpenKnifeTypeDlg()
{
    // A new project has no design item for its face until the first operation.
    ProjectData &project = m_project.projectData();
    if (!m_project.currentDesignItem())
        project.designItems[project.emCurMachiningAngle] = std::make_unique<DesignItem>();
    m_addPathDlg->vecCurSelectMeshes.clear();
    for (const Mesh *mesh : DesignAreaController::instance()->selectedMeshes()) {
        if (mesh)
            m_addPathDlg->vecCurSelectMeshes.push_back(mesh->id);
    }
    // Beside the view rather than over the window: the objects stay in sight and can still be
    // picked while the dialog is open.
    const QPoint centre = m_view->mapToGlobal(m_view->rect().center());
    QRect frame(centre - QPoint(m_addPathDlg->width() / 2, m_addPathDlg->height() / 2),
                m_addPathDlg->size());
    // Kept inside the window where the view is narrower than the dialog.
    const QRect window = this->window()->frameGeometry();
    frame.moveLeft(std::max(window.left(), std::min(frame.left(), window.right() - frame.width())));
    frame.moveTop(std::max(window.top(), std::min(frame.top(), window.bottom() - frame.height())));
    m_addPathDlg->move(frame.topLeft());
    m_addPathDlg->setModal(false);
    m_addPathDlg->show();
    m_addPathDlg->raise();
    m_addPathDlg->activateWindow();
}

void CutterPathDesignArea::sltShowPathInfoWgt(Paths *record)
{
    if (!record)
        return;
    if (!m_pathDialog || m_pathDialog->pathType() != record->getType()) {
        if (m_pathDialog)
            m_pathDialog->deleteLater();
        std::unique_ptr<BasePathWgt> dialog = createPathDialog(record->getType(), m_project);
        if (!dialog) {
            qCDebug(lcWorkarea) << "No parameter dialog for operation type" << record->getType();
            return;
        }
        m_pathDialog = dialog.release();
        m_pathDialog->setParent(m_dialogHost);
        m_pathDialog->setWindowFlags(Qt::Widget);
        m_dialogHost->layout()->addWidget(m_pathDialog);
        connect(m_pathDialog, &BasePathWgt::sigApplyPath, this, &CutterPathDesignArea::sltApplyPath);
        connect(m_pathDialog, &BasePathWgt::sigBackToPathList, this,
                &CutterPathDesignArea::sltBackToPathList);
        connect(m_pathDialog, &BasePathWgt::sigChangePathName, m_pathControl,
                &KnifePathControl::sltChangePathName);
        if (auto *tools = m_pathDialog->findChild<PathToolWidget *>())
            connect(tools, &PathToolWidget::sigToolNumberChanged, m_pathControl,
                    &KnifePathControl::sltUpdatePathListName);
    }
    m_pathDialog->setWindowTitle(pathDialogTitle(record->getType()));
    m_pathDialog->setPathInfo(record);
    m_pathDialog->setFixedWidth(kSidePanelWidth);
    m_pathDialog->show();
    m_sidePanel->setCurrentWidget(m_dialogHost);
    // The sections keep their folding per operation.
    if (!record->getId().empty()) {
        const QString id = QString::fromStdString(record->getId());
        for (QWidget *child : m_pathDialog->findChildren<QWidget *>())
            if (child->metaObject()->indexOfMethod("bindFoldPath(QString)") >= 0)
                QMetaObject::invokeMethod(child, "bindFoldPath", Qt::DirectConnection,
                                          Q_ARG(QString, id));
    }
}

QString CutterPathDesignArea::pathDialogTitle(int type)
{
    // Window titles, not translated: they name the dialog class's kind.
    static const QHash<int, QString> titles = {
        {PathType::kPocket2D, QStringLiteral("2D Pocket")},
        {PathType::kContour2D, QStringLiteral("2D Contour")},
        {PathType::kDrill2D, QStringLiteral("2D Drilling")},
        {PathType::kLaserImage, QStringLiteral("Laser Image")},
        {PathType::kLaserVector, QStringLiteral("Laser Vector")},
        {PathType::kVCarve, QStringLiteral("VCarve")},
        {PathType::kRelief3D, QStringLiteral("3D Relief")},
        {PathType::kPocket3D, QStringLiteral("3D Pocket")},
        {PathType::kContour3D, QStringLiteral("3D Contour")},
        {PathType::kThread2D, QStringLiteral("2D Thread")},
        {PathType::kDrill3D, QStringLiteral("3D Drilling")},
        {PathType::kRotationRelief, QStringLiteral("Rotary Carving")},
        {PathType::kThread3D, QStringLiteral("3D Thread")},
        {PathType::kChamfer2D, QStringLiteral("2D Chamfer")},
        {PathType::kChamfer3D, QStringLiteral("3D Chamfer")},
        {15, QStringLiteral("4Axis")},
        {PathType::kVTool, QStringLiteral("VTool")},
        {PathType::kTangentialCut, QStringLiteral("Tangential Cut")},
    };
    return titles.value(type);
}

void CutterPathDesignArea::sltBackToPathList(Paths *record)
{
    if (!m_sidePanel)
        return;
    if (!record) {
        m_sidePanel->setCurrentWidget(m_pathControl);
        return;
    }
    // Applied: its toolpath shows, and the project is kept at once.
    record->setShowState(true);
    m_project.setProjectModified(true);
    if (KnifePathDragWdg *card = m_pathControl->findPathCard(record->getId()))
        card->setPathInfo(record);
    m_pathControl->sltUpdatePathListName();
    // The dialog stays for the next change.
    m_project.sltAutoSaveProject();
}

void CutterPathDesignArea::sltDeletePathMash(const std::string &strPathID)
{
    Paths *record = m_project.findPathById(strPathID);
    if (!record || m_bGenerating)
        return;
    DesignAreaController *controller = DesignAreaController::instance();
    if (record->getType() == PathType::kContour2D || record->getType() == PathType::kContour3D)
        controller->tabs().removeTabMeshes(*record);
    // The map stays: the record still names what it made.
    controller->removePreviewMeshes(*record);
}

void CutterPathDesignArea::sltShowOrHideToolPath(const std::string &id,
                                                 const std::vector<int> &toolIndices, bool bFlag)
{
    DesignItem *item = m_project.currentDesignItem();
    if (!item)
        return;
    DesignAreaController *controller = DesignAreaController::instance();
    for (const Paths *record : item->getPathList()) {
        if (!record || record->getId() != id)
            continue;
        const auto &map = record->getGcodeMeshUuidMap();
        for (const int index : toolIndices) {
            const auto found = map.find(index);
            if (found == map.end())
                continue;
            for (const std::string &uuid : found->second)
                controller->setMeshDisplayMode(uuid, bFlag, 0);
        }
    }
}

CutterPathDesignArea::GenerationGuard::GenerationGuard(bool &flag, ProjectManager &project)
    : m_flag(flag), m_project(project)
{
    m_flag = true;
    m_project.suspendAutoSave();
}

CutterPathDesignArea::GenerationGuard::~GenerationGuard()
{
    m_project.resumeAutoSave();
    m_flag = false;
}

namespace {

// The larger side of the box around the record's objects in mm; 0 without objects.
double regionSize(const Paths &record)
{
    bool any = false;
    glm::vec3 low(0.0f);
    glm::vec3 high(0.0f);
    for (Mesh *mesh :
         DesignAreaController::instance()->findMeshesByUuid(record.getSelectedMeshes())) {
        const Box3 box = mesh->worldBoundingBox();
        if (box.isEmpty())
            continue;
        low = any ? glm::min(low, box.min) : box.min;
        high = any ? glm::max(high, box.max) : box.max;
        any = true;
    }
    return any ? double(std::max(high.x - low.x, high.y - low.y)) : 0.0;
}

} // namespace

QString CutterPathDesignArea::jobAnswerText(int pathType, std::int32_t answer) const
{
    if (answer == kOutOfBounds)
        return m_strBoundsRefusal;
    return OperationAnswers::jobResultMessage(pathType, answer);
}

std::int32_t CutterPathDesignArea::startPathJob(Paths &record,
                                               std::function<void(std::int32_t)> done)
{
    // Before any job: values whose work has no bound would keep this thread for hours, at
    // Calculate as at the regeneration of an opened project.
    m_strBoundsRefusal = OperationBounds::refusal(record, regionSize(record));
    if (!m_strBoundsRefusal.isEmpty()) {
        qCWarning(lcWorkarea).noquote()
            << "Operation" << record.getPathName() << "refused:" << m_strBoundsRefusal;
        return kOutOfBounds;
    }
    if (OperationJobs::runsAsOperationJob(record))
        return startOperationJob(
            [&record](std::function<void(std::int32_t)> finished) {
                return DesignAreaController::instance()->jobs().startShapeJob(record,
                                                                              std::move(finished));
            },
            std::move(done));
    if (record.getType() == PathType::kRotation4D)
        if (auto *job = dynamic_cast<RotationV4DPath *>(&record)) {
            // Filled on the job before its end is delivered.
            auto notice = std::make_shared<QString>();
            return startOperationJob(
                [job, notice](std::function<void(std::int32_t)> finished) {
                    return DesignAreaController::instance()->jobs().startFourAxisJob(
                        *job, std::move(finished), notice.get());
                },
                [this, notice, done = std::move(done)](std::int32_t answer) {
                    if (answer == 0 && !notice->isEmpty())
                        tellUser(tr("4-Axis"), *notice);
                    if (done)
                        done(answer);
                });
        }
    // No job builder makes the others: the record is kept, the user told.
    return kUnsupportedPath;
}

std::int32_t CutterPathDesignArea::startOperationJob(
    const std::function<std::int32_t(std::function<void(std::int32_t)>)> &start,
    std::function<void(std::int32_t)> done)
{
    DesignAreaController *controller = DesignAreaController::instance();
    // The job's end may come with the dialog's own events, before the dialog is set up: it is
    // held until then, so that the dialog is never left busy.
    struct Run
    {
        QMetaObject::Connection progress;
        bool shown = false;
        std::optional<std::int32_t> heldAnswer;
        std::function<void(std::int32_t)> done;
    };
    auto run = std::make_shared<Run>();
    run->done = std::move(done);
    const QPointer<CutterPathDesignArea> self(this);
    const auto end = [self, run](std::int32_t code) {
        // The page went while the job ran: nobody is left to tell.
        if (!self)
            return;
        disconnect(run->progress);
        self->onCalculationBusy(false);
        // The job's previews are in the scene: the still view draws them now, not when the
        // mouse next comes over it. Within a run of several the view draws once at the run's
        // end: a board's frame costs a software GL a third of a second, under the progress.
        if (!self->m_bBatchGenerating && !self->m_renewal)
            self->m_view->requestFrame();
        if (run->done)
            std::exchange(run->done, nullptr)(code);
    };
    const std::int32_t started = start([run, end](std::int32_t code) {
        if (!run->shown) {
            run->heldAnswer = code;
            return;
        }
        end(code);
    });
    if (started != DesignAreaController::kJobStarted)
        return started;
    // The dialog counts thousandths of the job; its Stop reaches the job (progressDialog).
    constexpr int kSteps = 1000;
    // The regeneration at open spans its operations: this one's share of the whole.
    const double before = m_renewal ? double(m_renewal->at) / m_renewal->count : 0.0;
    const double share = m_renewal ? 1.0 / m_renewal->count : 1.0;
    run->progress = connect(controller->jobs().operationJob(), &Job::progressed, this,
                            [this, before, share](double fraction, const QString &stage) {
                                QProgressDialog *dialog = progressDialog();
                                if (!stage.isEmpty() && !m_renewal)
                                    dialog->setLabelText(tr("Calculation Processing...(") +
                                                         stage + ")");
                                dialog->setValue(
                                    static_cast<int>((before + fraction * share) * kSteps));
                            });
    onCalculationProgress(QString(), kSteps);
    progressDialog()->setValue(static_cast<int>(before * kSteps));
    onCalculationBusy(true);
    run->shown = true;
    if (run->heldAnswer)
        end(*run->heldAnswer);
    return DesignAreaController::kJobStarted;
}

void CutterPathDesignArea::finishPathJob(Paths &record, std::int32_t answer)
{
    // The dialog has written its values into the record: the card shows them.
    if (KnifePathDragWdg *card = m_pathControl->findPathCard(record.getId()))
        card->setPathInfo(&record);
    const int state = answer == 0 ? 1 : 2;
    m_pathControl->updatePathState(record.getId(), state);
    record.setPathState(state);
    if (answer == 0)
        return;
    if (answer == DesignAreaController::kFourAxisRefused) {
        if (const auto *job = dynamic_cast<const RotationV4DPath *>(&record)) {
            tellUser(tr("4-Axis"),
                     tr("The four-axis program could not be generated: %1").arg(job->getLastError()));
            return;
        }
    }
    QString text;
    if (answer != kUnsupportedPath)
        text = jobAnswerText(record.getType(), answer);
    if (text.isEmpty())
        text = tr("The toolpath could not be generated.");
    tellUser(tr("Tips"), text);
}

std::int32_t CutterPathDesignArea::sltApplyPath(Paths *record)
{
    // The window stays live while the job runs: a second request, a delete or an auto-save
    // must not reach the records it works on. A scheme run under way keeps its batch.
    if (m_bGenerating)
        return kGenerationBusy;
    // Whatever follows, a batch that led here has ended: a later calculation's end must not
    // keep the progress dialog open.
    m_bBatchGenerating = false;
    if (!record)
        return kCheckRefused;
    auto *dialog = qobject_cast<BasePathWgt *>(sender());
    std::int32_t checked = m_checks.checkBeforeGeneration(*record, dialog);
    // Depths from the chosen objects are refused as a check is: before the job, told once.
    if (checked == 0)
        checked = m_checks.prepareFaceDepths(*record);
    if (checked == 0)
        checked = m_checks.checkToolReach(*record);
    m_pathControl->setNeedPreview(true);
    if (checked != 0) {
        record->setPathState(2);
        return kCheckRefused;
    }
    m_calculation.emplace(m_bGenerating, m_project);
    // A record of the project is looked up again at the end: the project may have let it go
    // meanwhile. One the caller holds outside the project is the caller's to keep.
    const std::string id = record->getId();
    const bool inProject = m_project.findPathById(id) == record;
    // The dialog applies a record its Calculate answered at once; one that came back later
    // is applied here, as its dialog would have.
    const QPointer<BasePathWgt> fromDialog = dialog;
    const std::int32_t started = startPathJob(*record, [this, record, id, inProject,
                                                        fromDialog](std::int32_t answer) {
        m_calculation.reset();
        Paths *alive = record;
        if (inProject && m_project.findPathById(id) != record)
            alive = nullptr;
        if (alive) {
            endCalculation(*alive, answer);
            if (answer == 0 && fromDialog)
                sltBackToPathList(alive);
        }
        emit sigPathCalculated(id, answer);
    });
    if (started == DesignAreaController::kJobStarted)
        return started;
    m_calculation.reset();
    endCalculation(*record, started);
    return started;
}

void CutterPathDesignArea::endCalculation(Paths &record, std::int32_t answer)
{
    if (answer == 0) {
        // These values made a toolpath: new operations of the type start from them.
        record.writeDefaultParamFile(record.defaultParamsJson());
        m_project.sltAutoSaveProject();
    }
    m_project.setProjectModified(true);
    finishPathJob(record, answer);
}

void CutterPathDesignArea::sltRecalculatePaths(const QList<Paths *> &lstPathInfo)
{
    m_bBatchGenerating = false;
    if (lstPathInfo.isEmpty()) {
        tellUser(tr("Warning"), nothingToGenerateMessage());
        return;
    }
    calculateInTurn(lstPathInfo, 0);
}

void CutterPathDesignArea::calculateInTurn(const QList<Paths *> &records, int at)
{
    for (; at < records.size(); ++at) {
        if (sltApplyPath(records[at]) != DesignAreaController::kJobStarted)
            continue;
        // The next one starts from this one's end.
        auto next = std::make_shared<QMetaObject::Connection>();
        *next = connect(this, &CutterPathDesignArea::sigPathCalculated, this,
                        [this, next, records, at] {
                            disconnect(*next);
                            calculateInTurn(records, at + 1);
                        });
        return;
    }
}

std::int32_t CutterPathDesignArea::generateToolpath(Paths *record,
                                                   std::function<void(std::int32_t)> done)
{
    if (!record)
        return kCheckRefused;
    if (const std::int32_t refused = m_checks.prepareFaceDepths(*record))
        return refused;
    return startPathJob(*record, std::move(done));
}

bool CutterPathDesignArea::hasExportableToolpath(const Paths &record)
{
    const cam::StoredLayers *stored = DesignAreaController::instance()->toolpathStore().find(
        record.getId(), record.getGcodeMeshUuidMap());
    if (!stored)
        return false;
    for (const auto &layer : *stored)
        for (const cam::StoredToolpath &t : layer.second)
            if (t.present && t.value.path)
                return true;
    return false;
}

void CutterPathDesignArea::dropUnrenewedPreviews(Paths &record)
{
    DesignAreaController::instance()->removePreviewMeshes(record);
    record.setGcodeMeshUuidMap({});
    record.setPathState(0);
    m_pathControl->updatePathState(record.getId(), 0);
}

struct CutterPathDesignArea::RenewalRun
{
    // The faces to go through, each with its operations by id.
    std::vector<std::pair<int, std::vector<std::string>>> faces;
    // The face under way, whether its side has been made current, and its next operation.
    std::size_t face = 0;
    bool entered = false;
    std::size_t next = 0;
    bool board = false;
    // The side shown when the regeneration started, and its face.
    int shown = 1;
    const DesignItem *item = nullptr;
    int renewed = 0;
    bool stopped = false;
    std::function<void(int)> done;
};

int CutterPathDesignArea::renewOpenedToolpaths(std::function<void(int)> done)
{
    ProjectManager *manager = &m_project;
    DesignItem *item = manager->currentDesignItem();
    if (!item || m_bGenerating) {
        if (done)
            done(0);
        return 0;
    }
    // Previews read from a project file carry the drawn lines only, not the passes a program
    // is written from: the calculated operations are made again from their stored values.
    const auto stale = [](const Paths *record) {
        return record && record->getPathState() == 1 && !record->getGcodeMeshUuidMap().empty() &&
               !hasExportableToolpath(*record);
    };
    ProjectData &project = manager->projectData();
    auto run = std::make_shared<RenewalRun>();
    run->board = project.holdsBoard();
    run->item = item;
    run->done = std::move(done);
    // A board's operations are on both sides' coordinates, each calculated on its own, as the
    // generation made them.
    int count = 0;
    const auto collect = [&](int side, const DesignItem &face) {
        std::vector<std::string> ids;
        for (const Paths *record : face.getPathList())
            if (stale(record))
                ids.push_back(record->getId());
        count += static_cast<int>(ids.size());
        if (!ids.empty())
            run->faces.emplace_back(side, std::move(ids));
    };
    if (!run->board) {
        collect(0, *item);
    } else {
        for (int side : {1, 2}) {
            const auto face = project.designItems.find(side - 1);
            if (face != project.designItems.end() && face->second)
                collect(side, *face->second);
        }
    }
    if (count == 0) {
        if (run->done)
            run->done(0);
        return 0;
    }
    m_calculation.emplace(m_bGenerating, m_project);
    m_bStopAsked = false;
    m_renewal = Renewal{0, count, QString()};
    run->shown = project.emCurMachiningAngle == 1 ? 2 : 1;
    renewInTurn(run);
    return count;
}

void CutterPathDesignArea::renewInTurn(const std::shared_ptr<RenewalRun> &run)
{
    ProjectManager *manager = &m_project;
    ProjectData &project = manager->projectData();
    while (run->face < run->faces.size()) {
        const auto &[side, ids] = run->faces[run->face];
        if (!std::exchange(run->entered, true) && run->board && !run->stopped) {
            const auto face = project.designItems.find(side - 1);
            const bool there = face != project.designItems.end() && face->second;
            if (!there || (manager->currentDesignItem() != face->second.get() &&
                           !activatePcbSide(*manager, side, DesignAreaController::instance()))) {
                m_renewal->at += static_cast<int>(ids.size() - run->next);
                run->next = ids.size();
            }
        }
        while (run->next < ids.size()) {
            const std::string id = ids[run->next++];
            Paths *record = manager->findPathById(id);
            if (!record)
                continue;
            if (run->stopped || m_bStopAsked) {
                run->stopped = true;
                dropUnrenewedPreviews(*record);
                continue;
            }
            m_renewal->name = record->getPathName();
            // The next operation starts from this one's end.
            const std::int32_t started = startPathJob(*record, [this, run, id](std::int32_t answer) {
                renewalAnswered(*run, id, answer);
                renewInTurn(run);
            });
            if (started == DesignAreaController::kJobStarted)
                return;
            renewalAnswered(*run, id, started);
        }
        ++run->face;
        run->entered = false;
        run->next = 0;
    }
    endRenewal(run);
}

void CutterPathDesignArea::renewalAnswered(RenewalRun &run, const std::string &id,
                                           std::int32_t answer)
{
    ++m_renewal->at;
    Paths *record = m_project.findPathById(id);
    if (!record)
        return;
    // A Stop that came after the job had ended leaves its result standing.
    if (m_bStopAsked && answer != 0) {
        run.stopped = true;
        qCInfo(lcWorkarea).noquote()
            << "Regeneration of the opened project stopped at" << record->getPathName();
        dropUnrenewedPreviews(*record);
        return;
    }
    // A refusal is told in a box: the progress makes way for it and comes back for the next
    // operation.
    if (answer != 0)
        progressDialog()->hide();
    finishPathJob(*record, answer);
    ++run.renewed;
}

void CutterPathDesignArea::endRenewal(const std::shared_ptr<RenewalRun> &run)
{
    // The side shown is shown again afterwards.
    if (run->board && m_project.currentDesignItem() != run->item)
        activatePcbSide(m_project, run->shown, DesignAreaController::instance());
    m_renewal.reset();
    onCalculationBusy(false);
    m_view->requestFrame();
    m_calculation.reset();
    if (run->done)
        std::exchange(run->done, nullptr)(run->renewed);
}

void CutterPathDesignArea::sltDeleteToolPath(const std::string &strPathID)
{
    if (m_bGenerating) {
        qCWarning(lcWorkarea) << "Not deleting an operation while a calculation runs";
        return;
    }
    // Any face's operation: the scheme flow deletes those of every face.
    for (auto &entry : m_project.projectData().designItems) {
        DesignItem *item = entry.second.get();
        if (!item)
            continue;
        QList<Paths *> list = item->getPathList();
        for (Paths *record : list) {
            if (!record || record->getId() != strPathID)
                continue;
            if (m_pathDialog && m_pathDialog->pathInfo() == record)
                sltBackToPathList(nullptr);
            DesignAreaController::instance()->removeOperationMeshes(record);
            if (m_project.currentPath() == record)
                m_project.setCurrentPath(nullptr);
            list.removeOne(record);
            item->setPathList(list);
            delete record;
            return;
        }
    }
}
