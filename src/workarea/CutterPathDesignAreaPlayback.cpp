// The toolpath preview: the design view gives way to the milling simulation of the listed
// operations, with a loading indicator and then a playback bar over the 3D view.

#include "CutterPathDesignArea.h"

#include "DesignAreaController.h"
#include "PreviewSimulation.h"
#include "internal/Log.h"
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
#include <render/core/Camera.h>
#include <render/primitives/Mesh.h>
#include <render/scene/Scene.h>
#include <render/view/Application.h>
#include <render/view/MainWidget.h>
#include <widgets/BusyBar.h>
#include <widgets/MenuListWidget.h>

#include <QApplication>
#include <QButtonGroup>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>

#include <algorithm>
#include <cmath>

namespace {

const char *const kPreviewProcessing =
    QT_TRANSLATE_NOOP("CutterPathDesignArea", "Preview Processing...");
const char *const kPreparingSimulation =
    QT_TRANSLATE_NOOP("CutterPathDesignArea", "Preparing simulation...");
const char *const kPreparingTools =
    QT_TRANSLATE_NOOP("CutterPathDesignArea", "Preparing tool and collision data...");
const char *const kWarningTitle = QT_TRANSLATE_NOOP("CutterPathDesignArea", "Warning");
const char *const kRendererUnavailable =
    QT_TRANSLATE_NOOP("CutterPathDesignArea", "Preview renderer is unavailable.");
const char *const kInitFailed =
    QT_TRANSLATE_NOOP("CutterPathDesignArea", "Preview initialization failed.");

const char *const kPlayIcon = ":/images/ControlImage/preview_play.svg";
const char *const kPauseIcon = ":/images/ControlImage/preview_pause.svg";

constexpr int kLoadingPollMs = 50;
constexpr int kPlaybackTickMs = 100;
constexpr int kSliderMaximum = 1000;
// The preset entering a preview starts with: the fastest.
constexpr int kEnterSpeedPreset = 4;
// Speed buttons by id: their texts and the presets they pass.
constexpr const char *kSpeedTexts[] = {"1x", "5x", "10x", "20x"};
constexpr int kSpeedPresets[] = {0, 2, 3, 4};
constexpr int kMinBarWidth = 246;
constexpr int kMaxBarWidth = 700;
constexpr int kBarHeight = 48;
constexpr int kBarBottomGap = 100;
constexpr int kBarSideMargin = 20;
// Between the bar and the view cube.
constexpr int kBarCubeGap = 12;
// Pick modes of setMeshDisplayMode.
constexpr int kPickNone = 1;
constexpr int kPickAgain = 2;
constexpr int kPickUnchanged = 0;

int speedButtonOfPreset(int preset)
{
    for (int id = 0; id < int(std::size(kSpeedPresets)); ++id)
        if (kSpeedPresets[id] == preset)
            return id;
    return -1;
}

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
    m_timerPreviewLoading.setParent(this);
    m_timerPreviewLoading.setInterval(kLoadingPollMs);
    m_timerPlayback.setParent(this);
    m_timerPlayback.setInterval(kPlaybackTickMs);

    m_pPreviewCtrlPlayWgt = new QWidget(this);
    m_pPreviewCtrlPlayWgt->setObjectName(QStringLiteral("previewCtrlPlayWgt"));
    m_pPreviewCtrlPlayWgt->setFixedHeight(kBarHeight);
    m_pPreviewCtrlPlayWgt->setAttribute(Qt::WA_StyledBackground, true);
    m_pPreviewCtrlPlayWgt->setStyleSheet(QStringLiteral(
        "#previewCtrlPlayWgt { background: rgba(255, 255, 255, 230); border-radius: 8px; }"));
    auto *bar = new QHBoxLayout(m_pPreviewCtrlPlayWgt);
    bar->setSpacing(12);
    bar->setContentsMargins(10, 10, 10, 10);
    bar->setAlignment(Qt::AlignVCenter);

    m_pPreviewPlaybackWgt = new QWidget(m_pPreviewCtrlPlayWgt);
    m_pPreviewPlaybackWgt->setObjectName(QStringLiteral("previewPlaybackWgt"));
    auto *playback = new QHBoxLayout(m_pPreviewPlaybackWgt);
    playback->setSpacing(12);
    playback->setContentsMargins(0, 0, 0, 0);
    m_pBtnPreviewPlayOrStop = new QPushButton(m_pPreviewPlaybackWgt);
    m_pBtnPreviewPlayOrStop->setObjectName(QStringLiteral("btnPreviewPlayOrStop"));
    m_pBtnPreviewPlayOrStop->setFixedSize(28, 28);
    m_pBtnPreviewPlayOrStop->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_pBtnPreviewPlayOrStop->setFlat(true);
    m_pBtnPreviewPlayOrStop->setIconSize(QSize(16, 16));
    playback->addWidget(m_pBtnPreviewPlayOrStop);
    m_pSliderPreview = new QSlider(Qt::Horizontal, m_pPreviewPlaybackWgt);
    m_pSliderPreview->setObjectName(QStringLiteral("sliderPreview"));
    m_pSliderPreview->setFixedHeight(16);
    m_pSliderPreview->setRange(0, kSliderMaximum);
    m_pSliderPreview->setValue(0);
    playback->addWidget(m_pSliderPreview, 1);
    auto *speeds = new QWidget(m_pPreviewPlaybackWgt);
    speeds->setObjectName(QStringLiteral("previewSpeedBtnGroup"));
    speeds->setFixedSize(134, 28);
    speeds->setAttribute(Qt::WA_StyledBackground, true);
    auto *speedRow = new QHBoxLayout(speeds);
    speedRow->setSpacing(3);
    speedRow->setContentsMargins(3, 3, 3, 3);
    speedRow->setAlignment(Qt::AlignCenter);
    m_pSpeedBtnGroup = new QButtonGroup(this);
    m_pSpeedBtnGroup->setExclusive(true);
    for (int id = 0; id < int(std::size(kSpeedTexts)); ++id) {
        // The factors read the same in every language.
        auto *button = new QPushButton(QLatin1String(kSpeedTexts[id]), speeds);
        button->setCheckable(true);
        button->setFlat(true);
        button->setFixedHeight(22);
        button->setProperty("previewSpeedBtn", true);
        m_pSpeedBtnGroup->addButton(button, id);
        speedRow->addWidget(button);
    }
    m_pSpeedBtnGroup->button(0)->setChecked(true);
    playback->addWidget(speeds);
    bar->addWidget(m_pPreviewPlaybackWgt, 1);

    m_pPreviewLoadingWgt = new QWidget(m_pPreviewCtrlPlayWgt);
    m_pPreviewLoadingWgt->setObjectName(QStringLiteral("previewLoadingWgt"));
    auto *loading = new QHBoxLayout(m_pPreviewLoadingWgt);
    loading->setSpacing(12);
    loading->setContentsMargins(0, 0, 0, 0);
    loading->addStretch();
    auto *label = new QLabel(tr(kPreparingSimulation), m_pPreviewLoadingWgt);
    label->setObjectName(QStringLiteral("labelPreviewLoading"));
    loading->addWidget(label);
    auto *busy = new BusyBar(m_pPreviewLoadingWgt);
    busy->setObjectName(QStringLiteral("progressPreviewLoading"));
    busy->setTextVisible(false);
    busy->setFixedSize(160, 8);
    loading->addWidget(busy);
    loading->addStretch();
    bar->addWidget(m_pPreviewLoadingWgt, 1);

    setPlayIcon(false);
    m_pPreviewCtrlPlayWgt->hide();
    m_pPreviewPlaybackWgt->hide();
    m_pPreviewLoadingWgt->hide();
    m_pPreviewCtrlPlayWgt->raise();

    connect(&m_timerPreviewLoading, &QTimer::timeout, this,
            &CutterPathDesignArea::pollPreviewLoading);
    connect(m_pBtnPreviewPlayOrStop, &QPushButton::clicked, this,
            &CutterPathDesignArea::playOrPausePreview);
    connect(&m_timerPlayback, &QTimer::timeout, this, &CutterPathDesignArea::tickPreviewPlayback);
    connect(m_pSliderPreview, &QSlider::sliderMoved, this, &CutterPathDesignArea::seekPreview);
    connect(m_pSpeedBtnGroup, &QButtonGroup::idClicked, this,
            &CutterPathDesignArea::changePreviewSpeed);

    if (m_previewPanel && m_previewPanel->simulation())
        m_previewSimulation = makePanelSimulation(*m_previewPanel->simulation());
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

void CutterPathDesignArea::setPreviewSimulation(std::unique_ptr<PreviewSimulation> simulation)
{
    m_previewSimulation = std::move(simulation);
}

QRect CutterPathDesignArea::playbackBarGeometry(const QRect &view)
{
    // The view cube stands in the view's lower right corner: the bar keeps clear of it, left
    // of it where there is room, else above it.
    const glm::vec4 c = Camera::viewCubeViewport(float(view.width()));
    const QRect cube(view.left() + int(std::floor(c.x)),
                     view.top() + view.height() - int(std::ceil(c.y + c.w)), int(std::ceil(c.z)),
                     int(std::ceil(c.w)));
    int width = std::clamp(view.width() - 2 * kBarSideMargin, kMinBarWidth, kMaxBarWidth);
    int left = view.left() + (view.width() - width) / 2;
    int top = view.top() + view.height() - kBarBottomGap - kBarHeight;
    const int room = cube.left() - kBarCubeGap - (view.left() + kBarSideMargin);
    if (room >= kMinBarWidth) {
        width = std::min(width, room);
        left =
            std::min(view.left() + (view.width() - width) / 2, cube.left() - kBarCubeGap - width);
    } else {
        top = std::min(top, cube.top() - kBarCubeGap - kBarHeight);
    }
    return QRect(left, top, width, kBarHeight);
}

void CutterPathDesignArea::placePlaybackBar()
{
    if (!m_pPreviewCtrlPlayWgt || !m_view)
        return;
    const QRect view(m_view->mapTo(this, QPoint(0, 0)), m_view->size());
    m_pPreviewCtrlPlayWgt->setGeometry(playbackBarGeometry(view));
    // Raised only when a shown sibling lies above it: a raise repaints the bar even when it is
    // on top already, and over the GL view each repaint composes the whole window again, which
    // the loading poll did twenty times a second.
    const QObjectList &siblings = children();
    for (auto it = siblings.crbegin(); it != siblings.crend(); ++it) {
        if (*it == m_pPreviewCtrlPlayWgt)
            break;
        if ((*it)->isWidgetType() && !static_cast<QWidget *>(*it)->isHidden()) {
            m_pPreviewCtrlPlayWgt->raise();
            break;
        }
    }
}

void CutterPathDesignArea::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placePlaybackBar();
    placeStockNotice();
}

void CutterPathDesignArea::setPlayIcon(bool playing)
{
    m_pBtnPreviewPlayOrStop->setIcon(QIcon(QLatin1String(playing ? kPauseIcon : kPlayIcon)));
    m_pBtnPreviewPlayOrStop->setIconSize(QSize(16, 16));
}

void CutterPathDesignArea::closePreviewProgress()
{
    if (!m_pProgressDlg)
        return;
    m_pProgressDlg->reset();
    m_pProgressDlg->hide();
    m_pProgressDlg->setWindowModality(Qt::WindowModal);
}

void CutterPathDesignArea::hidePreviewBar()
{
    m_pPreviewCtrlPlayWgt->hide();
    m_pPreviewLoadingWgt->hide();
    m_pPreviewPlaybackWgt->hide();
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
    m_bPreviewPlaying = false;
    m_sidePanel->setCurrentWidget(m_previewPanel);
    showEditMenu(false);
    hidePreviewBar();
    m_setPreviewMeshIds.clear();
    PreviewDisplayFlags flags;
    flags.showToolPath = false;
    flags.showMaterial = true;
    flags.showTool = true;
    flags.showModel = false;
    flags.showTexture = true;
    flags.quickRender = false;
    m_previewPanel->setDisplaySettings(flags);
    m_timerPlayback.stop();
    m_nPreviewSpeed = kEnterSpeedPreset;
    if (m_previewSimulation) {
        m_previewSimulation->reset();
        m_previewSimulation->setSpeedPreset(kEnterSpeedPreset);
    }
    if (QAbstractButton *button = m_pSpeedBtnGroup->button(speedButtonOfPreset(kEnterSpeedPreset))) {
        const QSignalBlocker blocker(m_pSpeedBtnGroup);
        button->setChecked(true);
    }
    setPlayIcon(false);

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
            for (const auto &[tool, ids] : record->getGcodeMeshUuidMap())
                hidden.insert(hidden.end(), ids.begin(), ids.end());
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
        placePlaybackBar();
        m_pPreviewCtrlPlayWgt->hide();
        return;
    }
    // The program is written on a job: the dialog shows how far it is, and its Stop
    // (progressDialog) stops the job and leaves the preview.
    const bool pcb = previewUsesPcbMaterial(lstPathInfo);
    const QPointer<CutterPathDesignArea> self(this);
    const int run = ++m_nPreviewRun;
    awaitStoppedExport();
    QString why;
    const bool started = controller->programExport().startExportJob(
        lstPathInfo, 1,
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
    constexpr int kSteps = 1000;
    progress->setRange(0, kSteps);
    progress->setValue(0);
    disconnect(m_previewJobProgress);
    m_previewJobProgress = connect(controller->programExport().exportJob(), &Job::progressed, this,
                                   [this, run](double fraction, const QString &) {
                                       if (m_nPreviewRun == run && bPreviewActive)
                                           progressDialog()->setValue(
                                               static_cast<int>(fraction * kSteps));
                                   });
    m_pSliderPreview->setValue(0);
    placePlaybackBar();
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
    if (m_previewSimulation) {
        qCDebug(lcWorkarea) << "PCB preview material:" << (pcb ? "PCB" : "standard");
        m_previewSimulation->setPcbMaterial(pcb);
        m_previewSimulation->load(program);
        showPreviewStock(program);
        m_timerPreviewLoading.start();
    } else {
        closePreviewProgress();
        m_pPreviewCtrlPlayWgt->hide();
        tellUser(tr(kWarningTitle), tr(kRendererUnavailable));
    }
    m_pSliderPreview->setValue(0);
    placePlaybackBar();
}

void CutterPathDesignArea::pollPreviewLoading()
{
    if (!bPreviewActive) {
        m_timerPreviewLoading.stop();
        return;
    }
    if (!m_previewSimulation) {
        m_timerPreviewLoading.stop();
        closePreviewProgress();
        m_pPreviewCtrlPlayWgt->hide();
        return;
    }
    const int state = m_previewSimulation->loadState();
    const bool shown = m_previewSimulation->hasProgram();
    if (shown) {
        closePreviewProgress();
        placePlaybackBar();
        m_pPreviewCtrlPlayWgt->show();
        if (auto *label = m_pPreviewLoadingWgt->findChild<QLabel *>(
                QStringLiteral("labelPreviewLoading")))
            label->setText(state == PreviewSimulation::PreparingTools ? tr(kPreparingTools)
                                                                      : tr(kPreparingSimulation));
        const bool ready = m_previewSimulation->canPlay();
        m_pPreviewLoadingWgt->setVisible(!ready);
        m_pPreviewPlaybackWgt->setVisible(ready);
    }
    if (m_previewSimulation->canPlay()) {
        if (shown)
            m_timerPreviewLoading.stop();
    } else if (state == PreviewSimulation::Error) {
        m_timerPreviewLoading.stop();
        closePreviewProgress();
        hidePreviewBar();
        const QString error = m_previewSimulation->loadError();
        tellUser(tr(kWarningTitle), error.isEmpty() ? tr(kInitFailed) : error);
    }
}

void CutterPathDesignArea::playOrPausePreview()
{
    if (!m_previewSimulation || !m_previewSimulation->canPlay())
        return;
    if (m_previewSimulation->isPlaying()) {
        m_bPreviewPlaying = false;
        setPlayIcon(false);
        m_timerPlayback.stop();
        m_previewSimulation->pause();
        m_pSliderPreview->setValue(
            int(m_pSliderPreview->maximum() * m_previewSimulation->progressFraction()));
        // The playback's ticks drew the 3D view's stock; paused, it still catches up with
        // the move the run stopped at.
        m_view->requestFrame();
        return;
    }
    // A stopped run mills a fresh stock first: the bar shows that loading again.
    const bool again = m_previewSimulation->loadState() == PreviewSimulation::Stopped;
    m_bPreviewPlaying = true;
    setPlayIcon(true);
    m_previewSimulation->play();
    if (again)
        m_timerPreviewLoading.start();
    if (!m_timerPlayback.isActive())
        m_timerPlayback.start();
}

void CutterPathDesignArea::tickPreviewPlayback()
{
    if (!bPreviewActive || !m_previewSimulation) {
        m_timerPlayback.stop();
        return;
    }
    // The 3D view's stock follows the run.
    m_view->requestFrame();
    const bool playing = m_previewSimulation->isPlaying();
    const double fraction = m_previewSimulation->progressFraction();
    const int value = int(m_pSliderPreview->maximum() * fraction);
    qCDebug(lcWorkarea) << "playback at" << fraction << m_pSliderPreview->maximum() << value;
    m_pSliderPreview->setValue(value);
    if (playing)
        return;
    if (!m_bPreviewPlaying) {
        m_timerPlayback.stop();
        setPlayIcon(false);
        return;
    }
    // Not playing while it should: the end of the program, a run stopped from the panel, or
    // a moment's wait below the end.
    if (fraction >= 1.0 || m_previewSimulation->loadState() == PreviewSimulation::Stopped) {
        m_bPreviewPlaying = false;
        m_timerPlayback.stop();
        setPlayIcon(false);
    }
}

void CutterPathDesignArea::seekPreview(int value)
{
    if (!m_previewSimulation || !m_previewSimulation->isReady())
        return;
    const double fraction = double(value) / double(m_pSliderPreview->maximum());
    if (m_bPreviewPlaying)
        m_previewSimulation->seekFraction(fraction);
    else
        m_previewSimulation->seekToMove(fraction);
    m_view->requestFrame();
}

void CutterPathDesignArea::changePreviewSpeed(int id)
{
    if (!bPreviewActive || !m_previewSimulation || !m_previewSimulation->canPlay())
        return;
    if (id < 0 || id >= int(std::size(kSpeedPresets)))
        return;
    const int preset = kSpeedPresets[id];
    if (preset == m_nPreviewSpeed)
        return;
    m_previewSimulation->setSpeedPreset(preset);
    m_nPreviewSpeed = preset;
}

void CutterPathDesignArea::sltExitPreview()
{
    // A program still being written for the preview is not wanted any more.
    ++m_nPreviewRun;
    if (bPreviewActive)
        DesignAreaController::instance()->programExport().cancelExportJob();
    m_timerPlayback.stop();
    m_timerPreviewLoading.stop();
    if (bPreviewActive && m_previewSimulation)
        m_previewSimulation->reset();
    showPreviewStock(std::string());
    closePreviewProgress();
    const bool wasInPreview = bPreviewActive;
    m_bPreviewPlaying = false;
    bPreviewActive = false;
    m_setPreviewMeshIds.clear();
    sltBackToPathList(nullptr);
    showEditMenu(true);
    hidePreviewBar();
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
    // the records' meshes found in one walk, their ancestors' ids in one set.
    std::vector<std::string> chosen;
    for (const Paths *record : records)
        if (record)
            for (const std::string &id : record->getSelectedMeshes())
                chosen.push_back(id);
    std::unordered_set<std::string> worked;
    if (scene) {
        for (const Mesh *found : scene->findMeshesRecursive(chosen))
            for (const Mesh *m = found; m; m = m->parent)
                if (!worked.insert(m->id).second)
                    break;
    }
    worked.insert(chosen.begin(), chosen.end());
    for (const auto &graphic : project.lst3DModels) {
        if (!graphic)
            continue;
        const std::vector<std::string> &own = graphic->getListMeshesUuids();
        if (std::any_of(own.begin(), own.end(),
                        [&worked](const std::string &id) { return worked.count(id) > 0; }))
            ids.insert(own.begin(), own.end());
    }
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
    m_nPreviewSpeed = bValue ? kEnterSpeedPreset : 0;
    if (m_previewSimulation)
        m_previewSimulation->setSpeedPreset(m_nPreviewSpeed);
    QAbstractButton *button = m_pSpeedBtnGroup->button(speedButtonOfPreset(m_nPreviewSpeed));
    if (button && !button->isChecked()) {
        const QSignalBlocker blocker(m_pSpeedBtnGroup);
        button->setChecked(true);
    }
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
    ProjectManager *manager = ProjectManager::instance();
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
