// The toolpath preview: the design view gives way to the milling simulation of the listed
// operations, with a loading indicator and then a playback bar over the 3D view.

#include "CutterPathDesignArea.h"

#include "DesignAreaController.h"
#include "PreviewPlaybackBar.h"
#include "PreviewSimulation.h"
#include "internal/Log.h"
#include "internal/OffStockNotice.h"
#include "internal/Texts.h"

#include <operations/PreviewWidget.h>
#include <platform/Job.h>
#include <operations/SimulationControls.h>
#include <operations/SimulationStockLayer.h>
#include <project/DesignItem.h>
#include <project/Graphics.h>
#include <project/PathType.h>
#include <project/ProjectManager.h>
#include <project/operation/Chamfer3DPath.h>
#include <project/operation/Contour3DPath.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>
#include <render/view/Application.h>
#include <render/view/MainWidget.h>
#include <widgets/MenuListWidget.h>

#include <QApplication>
#include <QPointer>
#include <QProgressDialog>
#include <QStackedWidget>

#include <algorithm>
#include <iterator>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

const char *const kPreviewProcessing =
    QT_TRANSLATE_NOOP("CutterPathDesignArea", "Preview Processing...");
const char *const kWarningTitle = QT_TRANSLATE_NOOP("CutterPathDesignArea", "Warning");
const char *const kRendererUnavailable =
    QT_TRANSLATE_NOOP("CutterPathDesignArea", "Preview renderer is unavailable.");

// The dialog's steps while the preview's program is written.
constexpr int kProgramSteps = 1000;
// Pick modes of setMeshDisplayMode.
constexpr int kPickNone = 1;
constexpr int kPickAgain = 2;
constexpr int kPickUnchanged = 0;

std::vector<std::string> contourIdsOf(const Paths &record)
{
    if (const auto *contour = dynamic_cast<const Contour3DPath *>(&record))
        return contour->getContourMeshIds();
    if (const auto *chamfer = dynamic_cast<const Chamfer3DPath *>(&record))
        return chamfer->getContourMeshIds();
    return {};
}

} // namespace

void CutterPathDesignArea::buildPreviewPlayback()
{
    PreviewPlaybackBar::Hooks hooks;
    hooks.previewActive = [this] { return bPreviewActive; };
    hooks.closeProgress = [this] { closePreviewProgress(); };
    hooks.warn = [this](const QString &text) { tellUser(tr(kWarningTitle), text); };
    m_playback = std::make_unique<PreviewPlaybackBar>(this, m_view, std::move(hooks));
    if (m_previewPanel && m_previewPanel->simulation())
        m_playback->setSimulation(makePanelSimulation(*m_previewPanel->simulation()));
    // The panel switches material, tool, toolpath lines and texture on its simulation itself.
    if (m_previewPanel) {
        // The 3D view's stock follows the panel's material and tool switches.
        connect(m_previewPanel, &PreviewWidget::showMaterialChanged, this, [this](bool show) {
            if (SimulationStockLayer *layer = previewStockLayer())
                layer->setShowMaterial(show);
            m_view->requestFrame();
        });
        connect(m_previewPanel, &PreviewWidget::showToolChanged, this, [this](bool show) {
            if (SimulationStockLayer *layer = previewStockLayer())
                layer->setShowTool(show);
            m_view->requestFrame();
        });
        // The run moves on without the view's frames too (after a pause, by the panel's own
        // buttons): the view looks again whether its stock is behind, or it would keep its
        // timer stopped on a stock left behind the run.
        if (SimulationControls *controls = m_previewPanel->simulation())
            connect(controls, &SimulationControls::runMoved, this,
                    [this] { m_view->rescheduleRepaint(false); });
        connect(m_previewPanel, &PreviewWidget::showSpeedChanged, this,
                &CutterPathDesignArea::sltShowSpeedChanged);
        connect(m_previewPanel, &PreviewWidget::onDisplayModelStateChanged, this,
                &CutterPathDesignArea::sltShowModelChanged);
    }
}

SimulationStockLayer *CutterPathDesignArea::previewStockLayer() const
{
    Application *app = m_view ? m_view->app() : nullptr;
    return app ? dynamic_cast<SimulationStockLayer *>(app->simulationPreview.get()) : nullptr;
}

SimulationStockLayer *CutterPathDesignArea::showPreviewStock(const std::string &program)
{
    Application *app = m_view ? m_view->app() : nullptr;
    SimulationControls *controls = m_previewPanel ? m_previewPanel->simulation() : nullptr;
    if (!app || !controls)
        return nullptr;
    SimulationStockLayer *layer = previewStockLayer();
    if (!layer && !program.empty()) {
        // The view's stand-in layer draws nothing: the preview's own takes its place.
        auto made = std::make_unique<SimulationStockLayer>(controls->visualizer(),
                                                           controls->cpuStockSessions());
        layer = made.get();
        app->simulationPreview = std::move(made);
    }
    // Entering the preview switched material and tool on through the panel's boxes, which a
    // layer made here starts with too.
    if (layer)
        layer->setProgram(program);
    m_view->requestFrame();
    return layer;
}

void CutterPathDesignArea::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (m_playback)
        m_playback->place();
    if (m_offStock)
        m_offStock->place();
}

void CutterPathDesignArea::closePreviewProgress()
{
    if (!m_pProgressDlg)
        return;
    m_pProgressDlg->reset();
    m_pProgressDlg->hide();
    m_pProgressDlg->setWindowModality(Qt::WindowModal);
}

void CutterPathDesignArea::showEditMenu(bool show)
{
    if (auto *menu = findChild<MenuListWidget *>())
        menu->setVisible(show);
}

void CutterPathDesignArea::sltPreviewPath(const QList<Paths *> &lstPathInfo)
{
    ProjectData &project = m_project.projectData();
    DesignAreaController *controller = DesignAreaController::instance();
    if (project.b4DType) {
        m_emSavedMachiningAngle = project.emCurMachiningAngle;
        project.emCurMachiningAngle = 0;
        sltChangeCoordinate(0);
    }
    bPreviewActive = true;
    m_sidePanel->setCurrentWidget(m_previewPanel);
    showEditMenu(false);
    m_playback->hide();
    m_setPreviewMeshIds.clear();
    PreviewDisplayFlags flags;
    flags.showToolPath = false;
    flags.showMaterial = true;
    flags.showTool = true;
    flags.showModel = false;
    flags.showTexture = true;
    flags.quickRender = false;
    m_previewPanel->setDisplaySettings(flags);
    m_playback->enter();

    // Hidden before the window draws again: a frame of a board's tens of thousands of
    // toolpath meshes costs a software GL most of a second.
    if (!lstPathInfo.isEmpty())
        m_setPreviewMeshIds = previewMeshIds(lstPathInfo);
    controller->clearSelectionHighlight();
    std::vector<std::string> hidden;
    for (const auto &graphic : project.lst3DModels)
        if (graphic)
            for (const std::string &id : graphic->getListMeshesUuids())
                hidden.push_back(id);
    for (const auto &entry : project.designItems) {
        if (!entry.second)
            continue;
        // The drawings, pictures and board layers lie on the stock's top: shown, they would
        // cover what the run cuts or burns there, as the unticked model box says they are not.
        for (const Graphics *graphic : entry.second->getGraphicsList())
            if (graphic)
                for (const std::string &id : graphic->getListMeshesUuids())
                    hidden.push_back(id);
        for (const Paths *record : entry.second->getPathList()) {
            if (!record)
                continue;
            // Every pass, as leaving brings every pass back: a laser record has no tool
            // record, and its passes stood over the burns.
            for (auto &[tool, ids] : record->getGcodeMeshUuidMap())
                hidden.insert(hidden.end(), std::make_move_iterator(ids.begin()),
                              std::make_move_iterator(ids.end()));
        }
    }
    controller->setMeshesDisplayMode(hidden, false, kPickNone);

    HeldProgressDialog *progress = progressDialog();
    // A Stop of an earlier run left the dialog cancelled.
    progress->reset();
    progress->setLabelText(tr(kPreviewProcessing));
    progress->setCancelButtonText(tr(workarea::texts::kStop));
    progress->setRange(0, 0);
    progress->setWindowModality(Qt::NonModal);
    progress->present();
    QApplication::processEvents();
    // A Stop taken with the events above, before there is a job to stop.
    if (progress->wasCanceled()) {
        sltExitPreview();
        return;
    }

    if (lstPathInfo.isEmpty()) {
        closePreviewProgress();
        m_playback->place();
        m_playback->bar()->hide();
        return;
    }
    // The program is written on a job: the dialog shows how far it is, and its Stop
    // (progressDialog) stops the job and leaves the preview.
    const bool pcb = previewUsesPcbMaterial(lstPathInfo);
    const int run = ++m_nPreviewRun;
    controller->programExport().afterStoppedExportJob(
        this, [this, lstPathInfo, run, pcb] { startPreviewProgram(lstPathInfo, run, pcb); });
}

void CutterPathDesignArea::startPreviewProgram(const QList<Paths *> &records, int run, bool pcb)
{
    // Left, or entered again, while a stopped export was ending.
    if (run != m_nPreviewRun || !bPreviewActive)
        return;
    HeldProgressDialog *progress = progressDialog();
    if (progress->wasCanceled()) {
        sltExitPreview();
        return;
    }
    // A stopped export's end hid it.
    progress->present();
    DesignAreaController *controller = DesignAreaController::instance();
    const QPointer<CutterPathDesignArea> self(this);
    QString why;
    const bool started = controller->programExport().startExportJob(
        records, 1,
        [self, run, pcb](ProgramExport::ExportAnswer answer) {
            if (!answer.error.isEmpty())
                qCWarning(lcWorkarea).noquote() << "Preview program:" << answer.error;
            if (self)
                self->previewProgramMade(run, pcb, answer.text, answer.cancelled);
        },
        &why);
    if (!started) {
        qCWarning(lcWorkarea).noquote() << "No preview program:" << why;
        previewProgramMade(run, pcb, std::string(), false);
        return;
    }
    progress->setRange(0, kProgramSteps);
    progress->setValue(0);
    disconnect(m_previewJobProgress);
    m_previewJobProgress = connect(controller->programExport().exportJob(), &Job::progressed, this,
                                   [this, run](double fraction, const QString &) {
                                       if (m_nPreviewRun == run && bPreviewActive)
                                           progressDialog()->setValue(
                                               static_cast<int>(fraction * kProgramSteps));
                                   });
    m_playback->rewind();
    m_playback->place();
}

void CutterPathDesignArea::previewProgramMade(int run, bool pcb, const std::string &program,
                                              bool cancelled)
{
    // A preview left, or entered again, meanwhile has no use for this program.
    if (run != m_nPreviewRun || !bPreviewActive)
        return;
    if (cancelled) {
        sltExitPreview();
        return;
    }
    if (PreviewSimulation *simulation = m_playback->simulation()) {
        qCDebug(lcWorkarea) << "PCB preview material:" << (pcb ? "PCB" : "standard");
        simulation->setPcbMaterial(pcb);
        simulation->load(program);
        showPreviewStock(program);
        m_playback->startLoading();
    } else {
        closePreviewProgress();
        m_playback->bar()->hide();
        tellUser(tr(kWarningTitle), tr(kRendererUnavailable));
    }
    m_playback->rewind();
    m_playback->place();
}

void CutterPathDesignArea::sltExitPreview()
{
    // A program still being written for the preview is not wanted any more.
    ++m_nPreviewRun;
    if (bPreviewActive)
        DesignAreaController::instance()->programExport().cancelExportJob();
    m_playback->stop(bPreviewActive);
    showPreviewStock(std::string());
    closePreviewProgress();
    const bool wasInPreview = bPreviewActive;
    bPreviewActive = false;
    m_setPreviewMeshIds.clear();
    sltBackToPathList(nullptr);
    showEditMenu(true);
    m_playback->hide();
    if (!wasInPreview)
        return;
    ProjectData &project = m_project.projectData();
    if (project.b4DType) {
        project.emCurMachiningAngle = m_emSavedMachiningAngle;
        sltChangeCoordinate(m_emSavedMachiningAngle);
    }
    std::vector<DesignAreaController::MeshDisplayMode> modes;
    for (const auto &graphic : project.lst3DModels)
        if (graphic)
            for (const std::string &id : graphic->getListMeshesUuids())
                modes.push_back({id, graphic->getShowState(), kPickAgain});
    for (const auto &entry : project.designItems) {
        if (!entry.second)
            continue;
        for (const Graphics *graphic : entry.second->getGraphicsList())
            if (graphic)
                for (const std::string &id : graphic->getListMeshesUuids())
                    modes.push_back({id, graphic->getShowState(), kPickAgain});
        for (const Paths *record : entry.second->getPathList()) {
            if (!record)
                continue;
            for (const auto &[tool, ids] : record->getGcodeMeshUuidMap())
                for (const std::string &id : ids)
                    modes.push_back({id, record->getShowState(), kPickAgain});
            const int type = record->getType();
            if (type == PathType::kContour3D || type == PathType::kChamfer3D)
                for (const std::string &id : contourIdsOf(*record))
                    modes.push_back({id, false, kPickUnchanged});
        }
    }
    DesignAreaController::instance()->setMeshesDisplayModes(modes);
}

std::unordered_set<std::string>
CutterPathDesignArea::previewMeshIds(const QList<Paths *> &records) const
{
    const ProjectData &project = m_project.projectData();
    Scene *scene = DesignAreaController::instance()->scene();
    std::unordered_set<std::string> ids;
    // The models that some record works on, through one of their meshes or a mesh below one:
    // the records' meshes found in one walk, they and their ancestors looked up in one map of
    // the models' ids. A board has no model and tens of thousands of chosen outlines.
    std::vector<std::vector<std::string>> models;
    std::unordered_map<std::string, std::vector<std::size_t>> modelsOf;
    for (const auto &graphic : project.lst3DModels) {
        if (!graphic)
            continue;
        models.push_back(graphic->getListMeshesUuids());
        for (const std::string &id : models.back())
            modelsOf[id].push_back(models.size() - 1);
    }
    std::vector<bool> worked(models.size(), false);
    const auto mark = [&](const std::string &id) {
        const auto at = modelsOf.find(id);
        if (at != modelsOf.end())
            for (const std::size_t model : at->second)
                worked[model] = true;
    };
    if (!modelsOf.empty()) {
        std::vector<std::string> chosen;
        for (const Paths *record : records)
            if (record)
                for (const std::string &id : record->getSelectedMeshes())
                    chosen.push_back(id);
        for (const std::string &id : chosen)
            mark(id);
        if (scene) {
            std::unordered_set<const Mesh *> walked;
            for (const Mesh *found : scene->findMeshesRecursive(chosen))
                for (const Mesh *m = found; m && walked.insert(m).second; m = m->parent)
                    mark(m->id);
        }
    }
    for (std::size_t model = 0; model < models.size(); ++model)
        if (worked[model])
            ids.insert(models[model].begin(), models[model].end());
    // The drawings, pictures and layers of a face that a 2D operation of the list comes from.
    const auto isFlatType = [](int type) {
        return type == PathType::kPocket2D || type == PathType::kContour2D ||
               type == PathType::kDrill2D || type == PathType::kLaserImage ||
               type == PathType::kLaserVector || type == PathType::kVCarve ||
               type == PathType::kThread2D || type == PathType::kChamfer2D;
    };
    for (const auto &entry : project.designItems) {
        if (!entry.second)
            continue;
        const QList<Paths *> own = entry.second->getPathList();
        const bool listed = std::any_of(records.begin(), records.end(), [&](const Paths *r) {
            return r && own.contains(const_cast<Paths *>(r)) && isFlatType(r->getType());
        });
        if (!listed)
            continue;
        for (const Graphics *graphic : entry.second->getGraphicsList())
            if (graphic && graphic->getType() >= 0 && graphic->getType() <= 2)
                for (const std::string &id : graphic->getListMeshesUuids())
                    ids.insert(id);
    }
    return ids;
}

void CutterPathDesignArea::sltShowSpeedChanged(bool bValue)
{
    if (!bPreviewActive)
        return;
    m_playback->setFastest(bValue);
}

void CutterPathDesignArea::sltShowModelChanged(int state)
{
    if (!bPreviewActive)
        return;
    const bool visible = state == Qt::Checked;
    DesignAreaController *controller = DesignAreaController::instance();
    if (!m_setPreviewMeshIds.empty()) {
        controller->setMeshesDisplayMode(
            std::vector<std::string>(m_setPreviewMeshIds.begin(), m_setPreviewMeshIds.end()),
            visible, kPickNone);
        return;
    }
    ProjectManager *manager = &m_project;
    std::vector<std::string> ids;
    for (const auto &graphic : manager->projectData().lst3DModels)
        if (graphic)
            for (const std::string &id : graphic->getListMeshesUuids())
                ids.push_back(id);
    if (const DesignItem *item = manager->currentDesignItem())
        for (const Graphics *graphic : item->getGraphicsList())
            if (graphic)
                for (const std::string &id : graphic->getListMeshesUuids())
                    ids.push_back(id);
    controller->setMeshesDisplayMode(ids, visible, kPickNone);
}
