#include "CutterPathDesignArea.h"

#include "DesignAreaController.h"
#include "board/PcbWorkflowHooks.h"
#include "PreviewPlaybackBar.h"
#include "internal/Texts.h"

#include <operations/KnifePathControl.h>
#include <project/ProjectManager.h>

#include <render/view/Application.h>
#include <render/view/MainWidget.h>
#include <render/scene/Sigs.h>
#include <render/primitives/Mesh.h>
#include <render/scene/AxisNodeMesh.h>
#include <render/scene/Scene.h>
#include <render/scene/gizmo/GizmoController.h>

#include <QCoreApplication>
#include <QCursor>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QProgressDialog>
#include <QStackedWidget>
#include <QTimer>

#include <algorithm>

#include <glm/mat4x4.hpp>

namespace {

// The view's cursor while a move by centres waits for its target: an arrow
// with a four-way cross. Drawn here rather than shipped as a picture.
QCursor centerMoveCursor()
{
    QPixmap pixmap(24, 24);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath arrow;
    arrow.moveTo(2, 1);
    arrow.lineTo(2, 15);
    arrow.lineTo(6, 11);
    arrow.lineTo(9, 17);
    arrow.lineTo(11, 16);
    arrow.lineTo(8, 10);
    arrow.lineTo(13, 10);
    arrow.closeSubpath();
    p.setPen(QPen(Qt::white, 1.5));
    p.setBrush(Qt::black);
    p.drawPath(arrow);
    p.setPen(QPen(Qt::black, 2));
    p.drawLine(17, 13, 17, 23);
    p.drawLine(12, 18, 22, 18);
    return QCursor(pixmap, 2, 1);
}

} // namespace

void CutterPathDesignArea::connectViewSignals()
{
    Sigs *hub = Sigs::instance();
    const std::weak_ptr<int> alive = m_hubGuard;
    hub->transformApplied.connect([this, alive](const MessageTransform &message) {
        if (!alive.expired())
            onSelectionTransformed(message);
    });
    hub->selectionModified.connect([this, alive](const Sigs::MeshList &, bool ignore) {
        if (!alive.expired() && !ignore)
            refreshSelectionBox();
    });
    hub->moveStarted.connect([this, alive](Mesh *mesh) {
        if (!alive.expired())
            onCenterToCenterReferencePicked(mesh);
    });
    hub->moveFinished.connect([this, alive](Mesh *mesh) {
        if (!alive.expired())
            onCenterToCenterTargetPicked(mesh);
    });
    hub->progressStarted.connect([this, alive](const QString &text, std::int32_t maximum) {
        if (!alive.expired())
            onCalculationProgress(text, maximum);
    });
    hub->progressStep.connect([this, alive](std::int32_t value) {
        if (!alive.expired())
            onCalculationStep(value);
    });
    hub->progressVisible.connect([this, alive](bool busy) {
        if (!alive.expired())
            onCalculationBusy(busy);
    });
}

void CutterPathDesignArea::onSelectionTransformed(const MessageTransform &)
{
    // The message's own matrix is that of the first mesh only; the anchor
    // comes from the gizmo, which frames the whole selection. A move from the dialog or a key
    // leaves the gizmo where the selection was: it is put back on it first (a drag of its own
    // keeps it on the selection already).
    Application *app = m_view->app();
    if (app && app->gizmoController && !app->gizmoController->targets.empty() &&
        !app->gizmoController->isDragging())
        app->gizmoController->refresh();
    refreshSelectionBox();
    // A board's alignment looks at the placement once the move has settled.
    if (boardWorkflow() && m_project.projectData().emSchemeType == SchemePCB)
        QTimer::singleShot(0, this, [this] {
            if (boardWorkflow())
                boardWorkflow()->onObjectsMoved();
        });
}

void CutterPathDesignArea::refreshSelectionBox()
{
    Scene *scene = DesignAreaController::instance()->scene();
    Application *app = m_view->app();
    if (scene->selection.empty()) {
        m_ptSelectionPos = glm::vec3(0.0f);
        m_ptSelectionSize = glm::vec3(0.0f);
        showSelectionStatus();
        return;
    }
    m_ptSelectionSize = scene->selectionBoundingBox().size();
    glm::vec3 anchor = scene->selectionBoundingBox().center();
    if (app && app->gizmoController && !app->gizmoController->targets.empty())
        anchor = app->gizmoController->target.position;
    const AxisNodeMesh *node = scene->currentAxisNode();
    const glm::mat4 toFrame = node ? glm::inverse(node->worldMatrix) : glm::mat4(1.0f);
    m_ptSelectionPos = glm::vec3(toFrame * glm::vec4(anchor, 1.0f));
    showSelectionStatus();
}

void CutterPathDesignArea::onCenterToCenterReferencePicked(Mesh *mesh)
{
    if (!mesh)
        return;
    m_view->setCursor(centerMoveCursor());
    m_ptC2CRefCenter = mesh->worldBoundingBox().center();
    // Read now: the frame may be gone by the time the target is picked.
    const AxisNodeMesh *frame = Scene::findAxisNodeAncestor(mesh);
    m_bC2CRefBelow = frame && frame->worldMatrix[3].z < 0.0f;
    m_bCenterToCenter = true;
    // The view's next click picks the target.
    if (Application *app = m_view->app())
        app->selectionMode = 2;
    emit sigUpdateMoveDlgInfo(1);
}

void CutterPathDesignArea::onCenterToCenterTargetPicked(Mesh *mesh)
{
    // The board's centre alignment takes its own picks, of the outline where the click was.
    if (mesh && boardWorkflow()) {
        if (Application *app = m_view->app(); app && app->mouseWorldPointValid) {
            // The view keeps the point in its current frame's coordinates.
            glm::vec4 at(glm::vec3(app->mouseWorldPoint), 1.0f);
            if (AxisNodeMesh *node = app->scene ? app->scene->currentAxisNode() : nullptr)
                at = node->worldMatrix * at;
            boardWorkflow()->setCenterAlignmentPickPoint(glm::vec3(at));
        }
        if (boardWorkflow()->handleCenterAlignmentPick(mesh))
            return;
    }
    const bool started = m_bCenterToCenter;
    m_bCenterToCenter = false;
    m_view->unsetCursor();
    Application *app = m_view->app();
    if (app)
        app->selectionMode = 0;
    if (!started || !mesh)
        return;
    const glm::vec3 target = mesh->worldBoundingBox().center();
    float dx = target.x - m_ptC2CRefCenter.x;
    const float dy = target.y - m_ptC2CRefCenter.y;
    // A bottom face's frame is turned over: its x runs against the world's.
    if (m_bC2CRefBelow)
        dx = -dx;
    // One undoable step, announced like any numeric move.
    DesignAreaController::instance()->scene()->moveSelection(dx, dy, 0.0f);
    if (app && app->gizmoController)
        app->gizmoController->refresh();
    refreshSelectionBox();
    emit sigUpdateMoveDlgInfo(2);
}

HeldProgressDialog *CutterPathDesignArea::progressDialog()
{
    if (!m_pProgressDlg) {
        m_pProgressDlg = new HeldProgressDialog(this);
        m_pProgressDlg->setObjectName(QStringLiteral("calculationProgress"));
        m_pProgressDlg->setWindowModality(Qt::WindowModal);
        // A calculation on this thread lets events through at its steps and sees Stop at its
        // next one; a job sees it at its next pass.
        connect(m_pProgressDlg, &QProgressDialog::canceled, this, [this] {
            m_bStopAsked = true;
            Sigs::instance()->calculationStopRequested = true;
            DesignAreaController::instance()->jobs().cancelOperationJob();
            DesignAreaController::instance()->programExport().cancelExportJob();
            // A preview whose program is written already stops loading it: the preview is
            // left, as a Stop while its program is written leaves it (previewProgramMade).
            if (bPreviewActive && m_playback->isLoading())
                QTimer::singleShot(0, this, [this] {
                    if (bPreviewActive)
                        sltExitPreview();
                });
        });
        m_pProgressDlg->setAutoClose(false);
        m_pProgressDlg->setAutoReset(false);
        // Shown when a calculation says so, never by the dialog's own timer or value: those
        // would show it before the calculation has given it the current language's texts.
        m_pProgressDlg->reset();
        m_pProgressDlg->hide();
    }
    return m_pProgressDlg;
}

void CutterPathDesignArea::onCalculationProgress(const QString &text, int maximum)
{
    QProgressDialog *dialog = progressDialog();
    dialog->setLabelText(text.isEmpty() ? tr("Calculation Processing...")
                                        : tr("Calculation Processing...(") + text + ")");
    dialog->setRange(0, maximum);
}

void CutterPathDesignArea::onCalculationStep(int value)
{
    QProgressDialog *dialog = progressDialog();
    int step = dialog->maximum() / 5;
    if (step == 0)
        step = 2;
    if (value != 1 && value % step != 0)
        return;
    dialog->setValue(value);
    // Keeps the window alive during a calculation on the GUI thread.
    QCoreApplication::processEvents();
}

void CutterPathDesignArea::onCalculationBusy(bool busy)
{
    HeldProgressDialog *dialog = progressDialog();
    if (busy) {
        // Here rather than once: the language may have changed since the last calculation.
        dialog->setLabelText(tr("Calculation Processing..."));
        if (m_renewal)
            dialog->setLabelText(tr("Calculating the opened project's toolpaths again: %1 "
                                    "(%2 of %3)")
                                     .arg(m_renewal->name)
                                     .arg(m_renewal->at + 1)
                                     .arg(m_renewal->count));
        dialog->setCancelButtonText(tr(workarea::texts::kStop));
        // A Stop of the last calculation left the dialog cancelled.
        const int maximum = dialog->maximum();
        const int value = dialog->value();
        dialog->reset();
        dialog->setRange(0, maximum);
        dialog->setValue(std::max(value, 0));
        dialog->present();
        return;
    }
    // The regeneration at open keeps it between its operations and hides it at its end.
    if (m_renewal)
        return;
    // A scheme step's batch keeps the dialog for its next item, unless the list is back.
    if (m_bBatchGenerating && m_sidePanel && m_sidePanel->currentWidget() != m_pathControl)
        return;
    // hide, not close: closing a progress dialog emits its cancel, which would ask the next
    // calculation to stop.
    dialog->hide();
    m_view->setFocus();
}
