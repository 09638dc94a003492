/*
 * Coordinates the alignment pages of a board with the scene, the page stack and the menu bar,
 * leaving the alignment work itself to a PCBAlignmentController it owns. Page signals connected in
 * registerPage are checked against the read-only state where they would edit, then passed to that
 * controller, whose own signals are relayed or used to end competing modes. An application-wide
 * event filter keeps the move dialog hidden while an alignment page does the moving in the view,
 * and m_capturedMoveDialog remembers that dialog until exitCapturedMove closes it. Pin placement
 * and the Top objects move exclude each other, so starting one finishes the other. Menu gating
 * stores each control's own enabled state as a property on the control and gives it back once the
 * gate no longer applies.
 */
#include "PCBWorkflowController.h"

#include "PcbSceneHost.h"
#include "PCBAlignmentController.h"
#include "PCBAlignmentWidget.h"
#include "internal/PCBLayerVisibility.h"
#include "PCBSchemePages.h"

#include <project/PcbProjectState.h>
#include <project/ProjectManager.h>
#include <widgets/BaseRoundedWgt.h>

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QStackedWidget>
#include <QVariant>

namespace {

// Marks a page whose signals are already connected, so registering it again does not make each
// request run twice.
constexpr char kBoundProperty[] = "pcbWorkflowControllerBound";

// Matches buttons by object name, so renaming one in the menu bar disables it on these pages.
// Mirror passes for kind 2 only: with kind 1, MenuBtn_Mirror gives false while MenuBtn_Move gives
// true.
bool allowedOnAlignmentPage(const QString &name, int kind)
{
    return name == QLatin1String("MenuBtn_Move") || name == QLatin1String("MenuBtn_Undo") ||
           name == QLatin1String("MenuBtn_Redo") ||
           (kind == 2 && name == QLatin1String("MenuBtn_Mirror"));
}

// Gives the object the wanted state, keeping its own the first time they differ.
template <typename T> void gate(T *object, bool wanted)
{
    const char *key = PCBWorkflowController::kOriginalEnabled;
    // The state is saved once and not overwritten by later calls. An enabled button gated to false
    // stores true; a following gate to true finds the property valid and leaves it, so ungate
    // still restores the button's own state rather than a gated one.
    if (!object->property(key).isValid() && object->isEnabled() != wanted)
        object->setProperty(key, object->isEnabled());
    object->setEnabled(wanted);
}

// Undoes gate. An object whose state never differed from the wanted one has no saved value and is
// left as it is.
template <typename T> void ungate(T *object)
{
    const char *key = PCBWorkflowController::kOriginalEnabled;
    const QVariant original = object->property(key);
    if (!original.isValid())
        return;
    object->setEnabled(original.toBool());
    // An invalid QVariant removes the dynamic property, so the next gate saves a fresh state.
    object->setProperty(key, QVariant());
}

// A document flagged as preserved from a newer schema counts as read-only throughout this
// controller.
bool readOnlyDocument(ProjectManager &project)
{
    return project.projectData().pcbProject.preservedNewerSchema;
}

} // namespace

// The alignment controller is made a child of this object, so Qt's ownership deletes it. Its
// signals are connected here once, and pages join later through registerPage.
PCBWorkflowController::PCBWorkflowController(ProjectManager &project, PcbSceneHost *designArea,
                                             QStackedWidget *pageStack, QWidget *host,
                                             QWidget *view, QObject *parent)
    : QObject(parent), m_project(project), m_designArea(designArea), m_pageStack(pageStack),
      m_host(host)
{
    m_alignment = new PCBAlignmentController(project, designArea, pageStack, view, this);
    // Starting placement ends the Top move, since both would act on the selection in the view.
    // When placement ends, a move dialog captured for the pins goes with it; one captured on a
    // kind 2 page stays.
    connect(m_alignment, &PCBAlignmentController::sigRegistrationPinPlacementModeChanged, this,
            [this](bool active) {
                if (active)
                    exitTopObjectsMove();
                else if (m_capturedDuringPinPlacement)
                    exitCapturedMove();
                showPinPlacement(active);
                emit sigRegistrationPinPlacementModeChanged(active);
            });
    connect(m_alignment, &PCBAlignmentController::sigCenterAlignmentRequested, this, [this] {
        // The centre alignment works in the move dialog itself.
        exitCapturedMove();
        exitTopObjectsMove();
        emit sigCenterAlignmentRequested();
    });
    connect(m_alignment, &PCBAlignmentController::sigCenterAlignmentStateChanged, this,
            &PCBWorkflowController::sigCenterAlignmentStateChanged);
    connect(m_alignment, &PCBAlignmentController::sigViewUpdateRequested, this,
            &PCBWorkflowController::sigViewUpdateRequested);
    connect(m_alignment, &PCBAlignmentController::sigValidityMayHaveChanged, this,
            &PCBWorkflowController::sigMappingValidityChanged);
    if (pageStack)
        // A centre alignment and an in-view move belong to the page they were started on.
        connect(pageStack, &QStackedWidget::currentChanged, this, [this] {
            exitCapturedMove();
            m_alignment->stopCenterAlignment(true);
        });
    // Filtering at the application lets the controller see the move dialog's Show event without a
    // reference to the dialog, whoever opens it.
    if (QCoreApplication *app = QCoreApplication::instance())
        app->installEventFilter(this);
}

PCBWorkflowController::~PCBWorkflowController()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

// Tells whether a move dialog about to show should be hidden in favour of moving in the view. That
// holds on a kind 2 page, or on a kind 1 page during pin placement, and then forPins is true.
// forPins is reset first, so it is false on the early return too. A running centre alignment rules
// it out because it needs the dialog visible.
bool PCBWorkflowController::movesInView(bool &forPins) const
{
    forPins = false;
    const ProjectData &project = m_project.projectData();
    if (project.emSchemeType != SchemePCB || !project.bCurSchemeWidget || !m_pageStack ||
        !m_pageStack->isVisible() || m_alignment->hasCenterAlignmentSession())
        return false;
    const int kind = pcbAlignmentPageMode(m_pageStack->currentWidget());
    forPins = kind == 1 && m_alignment->isRegistrationPinPlacementActive();
    return kind == 2 || forPins;
}

bool PCBWorkflowController::eventFilter(QObject *watched, QEvent *event)
{
    // Every event of the program passes here: the type first, the project only for shows.
    const QEvent::Type type = event->type();
    if (type == QEvent::Show) {
        auto *widget = watched->isWidgetType() ? static_cast<QWidget *>(watched) : nullptr;
        // Only direct children of the host count, which keeps the costlier checks away from the
        // many other Show events.
        if (m_host && widget && widget->parentWidget() == m_host) {
            bool forPins = false;
            if (widget->inherits("MoveDlg") && movesInView(forPins)) {
                m_capturedMoveDialog = widget;
                m_capturedDuringPinPlacement = forPins;
                // Hiding sends a Hide event back through this filter, where it matches neither the
                // page stack nor the host and so does not end the capture just made.
                widget->hide();
                return true;
            }
            // Another rounded panel opening in the host takes over from the captured move. The
            // dialog itself is excluded, so showing it again does not close it here.
            if (m_capturedMoveDialog && widget != m_capturedMoveDialog &&
                qobject_cast<BaseRoundedWgt *>(widget))
                exitCapturedMove();
        }
    } else if (m_capturedMoveDialog) {
        if (type == QEvent::Hide && (watched == m_pageStack || watched == m_host)) {
            // With the stack or host hidden, the user has no view left to finish the move in.
            exitCapturedMove();
        } else if ((type == QEvent::KeyPress || type == QEvent::ShortcutOverride) && m_host &&
                   watched->isWidgetType() &&
                   static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
            // Escape is also the work area's cancel shortcut: then only the override is sent.
            auto *widget = static_cast<QWidget *>(watched);
            // The key is not consumed, so other handlers still get it. If both ShortcutOverride
            // and KeyPress arrive, the first clears the captured dialog and the second finds
            // nothing to close.
            if (widget == m_host || m_host->isAncestorOf(widget))
                exitCapturedMove();
        }
    }
    return QObject::eventFilter(watched, event);
}

// Ends the in-view move by closing the hidden dialog; harmless when none is captured.
void PCBWorkflowController::exitCapturedMove()
{
    // Taken first: what the closing sets off may come back here.
    const QPointer<QWidget> dialog = m_capturedMoveDialog;
    const bool forPins = m_capturedDuringPinPlacement;
    m_capturedMoveDialog = nullptr;
    m_capturedDuringPinPlacement = false;
    // Placement ends before the dialog closes. The mode change this sets off may return through
    // the constructor's connection, but the flag is already cleared, so it does not recurse.
    if (forPins && m_alignment->isRegistrationPinPlacementActive())
        m_alignment->finishRegistrationPinPlacement();
    // The QPointer is tested again because the dialog may have been destroyed meanwhile. The slot
    // is found by name at run time, so renaming it would still compile but no longer close the
    // dialog.
    if (dialog)
        QMetaObject::invokeMethod(dialog, "sltCloseWindow");
}

// Pages of other types and pages already bound are ignored, so the call may be repeated for the
// same page.
void PCBWorkflowController::registerPage(QWidget *page)
{
    auto *alignment = qobject_cast<PCBAlignmentWidget *>(page);
    if (!alignment || alignment->property(kBoundProperty).toBool())
        return;
    alignment->setProperty(kBoundProperty, true);
    const QPointer<PCBAlignmentWidget> held = alignment;
    connect(alignment, &PCBAlignmentWidget::sigTopObjectsMoveRequested, this,
            [this, held](bool active) {
                if (held)
                    onTopObjectsMoveRequested(held, active);
            });
    connect(alignment, &PCBAlignmentWidget::sigCenterAlignmentRequested, this,
            &PCBWorkflowController::onCenterAlignmentToggled);
    connect(alignment, &PCBAlignmentWidget::sigAutoAlignmentRequested, this, [this, held] {
        if (!held || readOnlyDocument(m_project) || isCenterAlignmentActive())
            return;
        m_alignment->runAutoAlignment(true);
        m_alignment->refreshPages();
    });
    connect(alignment, &PCBAlignmentWidget::sigRegistrationPinPlacementRequested, this,
            [this, held](bool active) {
                if (!active) {
                    endPinPlacementMode();
                    return;
                }
                if (readOnlyDocument(m_project)) {
                    if (held)
                        held->setPinPlacementActive(false);
                    return;
                }
                // When placement does not start, the page's control is switched back so that it
                // does not show a mode that is off.
                if (!m_alignment->beginRegistrationPinPlacement() && held)
                    held->setPinPlacementActive(false);
            });
    m_alignment->bindPage(alignment);
}

void PCBWorkflowController::showPinPlacement(bool active)
{
    if (!m_pageStack)
        return;
    for (int i = 0; i < m_pageStack->count(); ++i)
        if (auto *page = qobject_cast<PCBAlignmentWidget *>(m_pageStack->widget(i)))
            page->setPinPlacementActive(active);
}

void PCBWorkflowController::setExecutionSide(int side)
{
    // Any value but 1 or 2 becomes 0, meaning no side: 3 gives 0, and then neither the Top state
    // nor the pin display is switched on.
    m_side = side == 1 || side == 2 ? side : 0;
    m_alignment->setTopActive(m_side == 1);
    // The pins belong to the Top side's machining.
    m_alignment->updatePinDisplay(m_side == 1);
    const ProjectData &project = m_project.projectData();
    if (project.holdsBoard()) {
        // The files the mapping page keeps out of the view stay out.
        PCBLayerMappingPanel *panel = mappingPanel();
        const bool mapping = panel && m_pageStack && m_pageStack->currentWidget() == panel;
        showPcbSideLayers(m_project.projectData(), m_side, m_designArea,
                          mapping ? panel->hiddenSourceIds() : QSet<QString>());
    }
}

void PCBWorkflowController::setCenterAlignmentPickPoint(const glm::vec3 &world)
{
    m_alignment->setCenterAlignmentPickPoint(world);
}

bool PCBWorkflowController::handleCenterAlignmentPick(Mesh *mesh)
{
    return m_alignment->handleCenterAlignmentPick(mesh);
}

void PCBWorkflowController::onCenterAlignmentRequested()
{
    // Nothing is placed automatically: a moved board keeps the alignment the user confirmed.
}

bool PCBWorkflowController::isCenterAlignmentActive() const
{
    return m_alignment->hasCenterAlignmentSession();
}

void PCBWorkflowController::prepareCenterAlignmentPick(int step)
{
    m_alignment->enterCenterAlignmentStep(step);
}

void PCBWorkflowController::endCenterAlignment()
{
    m_alignment->stopCenterAlignment(true);
}

void PCBWorkflowController::finishPinAlignmentMove()
{
    m_alignment->finishRegistrationPinPlacement();
}

void PCBWorkflowController::beginPinDrag()
{
    m_alignment->beginPinDrag();
}

void PCBWorkflowController::onObjectsMoved()
{
    m_alignment->onSceneEditFinished();
}

// Unlike finishPinAlignmentMove, this also clears the highlight and asks for a redraw, and it does
// nothing when no placement is running.
void PCBWorkflowController::endPinPlacementMode()
{
    if (!m_alignment->isRegistrationPinPlacementActive())
        return;
    m_alignment->finishRegistrationPinPlacement();
    if (m_designArea)
        m_designArea->clearSelectionHighlight();
    emit sigViewUpdateRequested();
}

bool PCBWorkflowController::isDocumentReadOnly() const
{
    return readOnlyDocument(m_project);
}

// Mode 1 starts the Top objects move, mode 2 selects the objects of side 2, and any other value
// returns without a view update.
void PCBWorkflowController::startAlignmentMode(int pageMode)
{
    if (pageMode == 1) {
        // A move already under way is not begun again, but the pages' controls are still set below
        // so that they agree with it.
        if (!m_alignment->isTopObjectsMoveActive()) {
            m_alignment->finishRegistrationPinPlacement();
            m_alignment->beginTopObjectsMove();
        }
        if (m_pageStack)
            for (int i = 0; i < m_pageStack->count(); ++i)
                if (auto *page = qobject_cast<PCBAlignmentWidget *>(m_pageStack->widget(i));
                    page && page->pageKind() == 1)
                    page->setMoveTopObjectsActive(true);
    } else if (pageMode == 2) {
        m_alignment->selectSideObjects(2);
    } else {
        return;
    }
    emit sigViewUpdateRequested();
}

void PCBWorkflowController::refreshTopMoveSelection()
{
    if (m_alignment->isTopObjectsMoveActive())
        m_alignment->selectSideObjects(1);
}

void PCBWorkflowController::exitTopObjectsMoveMode()
{
    exitTopObjectsMove();
}

bool PCBWorkflowController::isTopMoveActive() const
{
    return m_alignment->isTopObjectsMoveActive();
}

void PCBWorkflowController::onCenterAlignmentToggled(bool active)
{
    if (active)
        m_alignment->startCenterAlignment();
    else
        m_alignment->stopCenterAlignment(true);
}

void PCBWorkflowController::onTopObjectsMoveRequested(PCBAlignmentWidget *page, bool active)
{
    if (page->pageKind() != 1)
        return;
    // A read-only document refuses both directions; the control is set back off and no move signal
    // is sent.
    if (readOnlyDocument(m_project)) {
        page->setMoveTopObjectsActive(false);
        return;
    }
    if (active) {
        m_alignment->finishRegistrationPinPlacement();
        m_alignment->beginTopObjectsMove();
        emit sigTopAlignmentMoveRequested();
        return;
    }
    endTopObjectsMove();
}

void PCBWorkflowController::exitTopObjectsMove()
{
    if (!m_pageStack || m_pageStack->count() == 0)
        return;
    bool wasOn = false;
    for (int i = 0; i < m_pageStack->count(); ++i) {
        auto *page = qobject_cast<PCBAlignmentWidget *>(m_pageStack->widget(i));
        if (!page || page->pageKind() != 1)
            continue;
        // Read before the control is reset, so a page that showed the move as on still leads to
        // the closing signals even if the controller holds no active move. A second call in a row
        // finds both off and emits nothing.
        wasOn = wasOn || page->isMoveTopObjectsChecked();
        page->setMoveTopObjectsActive(false);
    }
    if (!wasOn && !m_alignment->isTopObjectsMoveActive())
        return;
    endTopObjectsMove();
}

// The shared ending for a move switched off on the page and one ended by another mode.
void PCBWorkflowController::endTopObjectsMove()
{
    m_alignment->finishTopObjectsMove();
    if (m_designArea)
        m_designArea->clearSelectionHighlight();
    emit sigTopAlignmentMoveModeChanged(false);
    emit sigViewUpdateRequested();
}

// Called with the page about to be judged by index; a negative index means no page and also stops
// a centre alignment. Outside a board, or with an index out of range, the controls get their own
// states back.
void PCBWorkflowController::updateMenuState(QWidget *menuBar, QAction *action, int pageIndex)
{
    if (pageIndex < 0)
        m_alignment->stopCenterAlignment(true);
    if (!menuBar || !action)
        return;
    const bool board = m_project.projectData().emSchemeType == SchemePCB;
    const bool gated = board && m_pageStack && pageIndex >= 0 && pageIndex < m_pageStack->count();
    const int kind = gated ? pcbAlignmentPageMode(m_pageStack->widget(pageIndex)) : 0;
    const bool readOnly = readOnlyDocument(m_project);
    // Only the page that moves in the view keeps the move dialog it took over.
    const bool movesInView =
        !readOnly && (kind == 2 || (kind == 1 && m_alignment->isRegistrationPinPlacementActive()));
    if (!movesInView)
        exitCapturedMove();
    for (QAbstractButton *button : menuBar->findChildren<QAbstractButton *>()) {
        const QString name = button->objectName();
        // Only buttons with the MenuBtn_ prefix are governed; MenuBtn_Basic stays as it is on
        // every page.
        if (!name.startsWith(QLatin1String("MenuBtn_")) || name == QLatin1String("MenuBtn_Basic"))
            continue;
        // On an alignment page of a read-only document the gate is false for all governed buttons,
        // Move and Undo included. Pages of kind 0 release the buttons instead.
        if (kind != 0)
            gate(button, !readOnly && allowedOnAlignmentPage(name, kind));
        else
            ungate(button);
    }
    // The set-up page leaves the action to the user.
    const bool setUp = gated && (pageIndex == 0 || m_pageStack->widget(pageIndex)->objectName() ==
                                                       QLatin1String("pageSchemeSetUp"));
    // On a board the action is enabled for the set-up page, read-only or not, and for alignment
    // pages of an editable document. A page of kind 0 at index 3 that is not the set-up page
    // therefore disables it.
    if (gated)
        gate(action, setUp || (kind != 0 && !readOnly));
    else
        ungate(action);
}
