// The work area's side of a board project's workflow: it lends its move tool to the three
// alignment moves, closes the tool when the move ends, and gates its tool menu per page.

#include "PcbPageBridge.h"

#include "DesignAreaController.h"
#include "board/PcbWorkflowHooks.h"
#include "board/PCBAlignmentController.h"
#include "board/PCBAlignmentWidget.h"
#include "board/PCBWorkflowController.h"

#include <project/PcbProjectState.h>
#include <project/ProjectManager.h>
#include <render/view/MainWidget.h>
#include <widgets/MenuListWidget.h>

#include <QAbstractButton>
#include <QAction>
#include <QStackedWidget>
#include <QTimer>

PcbPageBridge::PcbPageBridge(QWidget *page, QStackedWidget *sidePanel, MainWidget *view,
                             ProjectManager &project, Hooks hooks)
    : m_page(page), m_sidePanel(sidePanel), m_view(view), m_project(project),
      m_hooks(std::move(hooks))
{
    // The workflow is held locally while its signals are connected and is handed over to
    // m_workflow at the end of the constructor.
    auto workflow = std::make_unique<PCBWorkflowController>(
        m_project, DesignAreaController::instance(), m_sidePanel, page, m_view);
    PCBWorkflowController *pcb = workflow.get();
    // m_controller does not own the object. As a QPointer it turns null by itself when the
    // workflow is destroyed or replaced.
    m_controller = pcb;
    connect(pcb, &PCBWorkflowController::sigViewUpdateRequested, this, [this] {
        if (m_view)
            m_view->requestFrame();
    });
    if (m_sidePanel)
        connect(m_sidePanel, &QStackedWidget::currentChanged, this,
                &PcbPageBridge::refreshPcbMenuState);
    // Changed board data is taken as the page shown anew.
    connect(pcb, &PCBWorkflowController::sigPCBDataChanged, this,
            &PcbPageBridge::refreshPcbMenuState);
    connect(pcb, &PCBWorkflowController::sigMappingValidityChanged, this,
            &PcbPageBridge::refreshPcbMenuState);
    connect(pcb, &PCBWorkflowController::sigCenterAlignmentRequested, this,
            [this] { openMoveToolForPcb(3); });
    connect(pcb, &PCBWorkflowController::sigTopAlignmentMoveRequested, this,
            [this] { openMoveToolForPcb(2); });
    // One signal drives both ends: true opens the tool for the pins, false closes the dialog, but
    // only if it still serves them.
    connect(pcb, &PCBWorkflowController::sigRegistrationPinPlacementModeChanged, this,
            [this](bool active) {
                if (active)
                    openMoveToolForPcb(1);
                else
                    endPcbMoveTarget(1);
            });
    // Only the end of the move matters here; its start opens the tool through the request signal
    // above or through the user's own click.
    connect(pcb, &PCBWorkflowController::sigTopAlignmentMoveModeChanged, this, [this](bool active) {
        if (!active)
            endPcbMoveTarget(2);
    });
    // State changes count only while the dialog is marked for the centre alignment, so a dialog
    // opened for something else is neither closed nor advanced.
    connect(pcb, &PCBWorkflowController::sigCenterAlignmentStateChanged, this,
            [this](bool active, int side, bool) {
                QWidget *dialog = moveDialog();
                if (!dialog || dialog->property(kPcbMoveTarget).toInt() != 3)
                    return;
                if (!active)
                    endPcbMoveTarget(3);
                else if (side == 1)
                    // The dialog shows its next step: the Top reference.
                    QMetaObject::invokeMethod(dialog, "sltUpdateMoveDlgInfo", Q_ARG(int, 1));
            });
    setPcbWorkflow(std::move(workflow));
}

// Defined here because the header only declares PcbWorkflowHooks, and unique_ptr needs the full
// type to delete it.
PcbPageBridge::~PcbPageBridge() = default;

void PcbPageBridge::setPcbWorkflow(std::unique_ptr<PcbWorkflowHooks> workflow)
{
    m_workflow = std::move(workflow);
}

void PcbPageBridge::dropPcbWorkflow()
{
    // The disconnect must come first: if pages leave the panel while the workflow is destroyed,
    // currentChanged would otherwise call refreshPcbMenuState() in the middle of it.
    if (m_sidePanel)
        QObject::disconnect(m_sidePanel, nullptr, this, nullptr);
    m_workflow.reset();
}

PCBWorkflowController *PcbPageBridge::pcbWorkflowController() const
{
    return m_controller.data();
}

int PcbPageBridge::executionSideOf(int machiningAngle)
{
    switch (machiningAngle) {
    case 0:
        return 1;
    case 1:
        return 2;
    default:
        return 0;
    }
}

bool PcbPageBridge::onPcbAlignmentPage() const
{
    return m_workflow && m_sidePanel && isPCBAlignmentPage(m_sidePanel->currentWidget());
}

QWidget *PcbPageBridge::moveDialog() const
{
    // The dialog is found by its class name, so its header is not needed. A hidden dialog is
    // returned as well; a caller that needs it on screen has to test that itself.
    for (QWidget *w : m_page->findChildren<QWidget *>())
        if (w->inherits("MoveDlg"))
            return w;
    return nullptr;
}

bool PcbPageBridge::onPcbSchemePage() const
{
    // The operations list, its parameter dialogs and the preview are no scheme pages.
    const QWidget *shown = m_sidePanel ? m_sidePanel->currentWidget() : nullptr;
    return shown && !m_hooks.isOwnPage(shown) && m_project.projectData().emSchemeType == SchemePCB;
}

bool PcbPageBridge::pcbMoveModeAllowed()
{
    // Pages outside the board's scheme are not restricted. Past this point m_sidePanel and its
    // current page are known to exist.
    if (!m_workflow || !onPcbSchemePage())
        return true;
    QWidget *shown = m_sidePanel->currentWidget();
    const int mode = pcbAlignmentPageMode(shown);
    if (mode == 0)
        return shown->objectName() == QLatin1String("pageSchemeSetUp");
    // A top-objects move already running is left as it is, not started again, and this is tested
    // before the read-only check.
    if (m_workflow->isTopMoveActive())
        return true;
    if (m_workflow->isDocumentReadOnly())
        return false;
    m_workflow->startAlignmentMode(mode);
    return true;
}

bool PcbPageBridge::pcbMenuPrelude(int id)
{
    // The click made by openMoveToolForPcb() can come through here too. Without the flag it would
    // end the very pin placement that asked for the tool.
    if (!m_workflow || m_openingMoveTool)
        return false;
    // The result is meant for topMoveWasRunning in pcbMenuToolAllowed(). In this case the pin
    // placement is not touched.
    if (id == 4 && m_workflow->isTopMoveActive())
        return true;
    m_workflow->endPinPlacementMode();
    return false;
}

bool PcbPageBridge::pcbMenuToolAllowed(int id, bool topMoveWasRunning)
{
    // Only buttons 4 and 9 are checked; any other one, and the bridge's own click, passes.
    if (!m_workflow || m_openingMoveTool || (id != 4 && id != 9) || !m_sidePanel)
        return true;
    const int mode = pcbAlignmentPageMode(m_sidePanel->currentWidget());
    if (mode == 0)
        return true;
    // Button 9 is accepted on mode 2 pages only: on a mode 1 page it is refused, while button 4
    // goes on to the steps below.
    if (m_workflow->isDocumentReadOnly() || (id == 9 && mode != 2))
        return false;
    // A running move only takes over the current selection; starting the mode again is skipped.
    if (id == 4 && topMoveWasRunning) {
        m_workflow->refreshTopMoveSelection();
        return true;
    }
    m_workflow->startAlignmentMode(mode);
    // Closing the dialog ends the top-objects move it started.
    if (id == 4 && mode == 1 && m_workflow->isTopMoveActive())
        if (QWidget *dialog = moveDialog())
            dialog->setProperty(kPcbMoveTarget, 2);
    return true;
}

PCBWorkflowController *PcbPageBridge::preparePcbSchemePages(QWidget *setUpPage,
                                                            std::function<void()> backToSetUp)
{
    const ProjectData &project = m_project.projectData();
    if (!m_controller || !m_sidePanel || project.emSchemeType != SchemePCB)
        return nullptr;
    // The callback is kept in a member, so the connection below, made once, runs the one passed
    // most recently.
    m_backToSetUp = std::move(backToSetUp);
    PCBWorkflowController *pcb = m_controller.data();
    // A page count of zero marks the first preparation. Connecting on each call would run the
    // callback several times for one signal.
    if (pcb->schemePageCount() == 0)
        connect(pcb, &PCBWorkflowController::sigBackToSetUpRequested, this, [this] {
            if (m_backToSetUp)
                m_backToSetUp();
        });
    pcb->buildSchemePages(setUpPage);
    return pcb;
}

bool PcbPageBridge::showPcbSchemePages(QWidget *setUpPage, std::function<void()> backToSetUp)
{
    PCBWorkflowController *pcb = preparePcbSchemePages(setUpPage, std::move(backToSetUp));
    if (!pcb)
        return false;
    pcb->commitPage(0);
    pcb->showSchemePage(pcb->nextPageIndex(0));
    return true;
}

bool PcbPageBridge::restorePcbSchemePages(QWidget *setUpPage, std::function<void()> backToSetUp)
{
    PCBWorkflowController *pcb = preparePcbSchemePages(setUpPage, std::move(backToSetUp));
    if (!pcb)
        return false;
    // The recovery goes before restorePage(), so the page is picked with the recovered data in
    // place, and the project is marked as modified because its data changed.
    if (pcb->recoverDocumentFromScene())
        m_project.setProjectModified(true);
    const int index = pcb->restorePage(m_project.projectData().pcbProject.currentWizardPageId);
    // The caller then shows the set-up page itself, so the stock is not applied here. The scheme
    // pages have been prepared all the same.
    if (index <= 0)
        return false;
    // The set-up page that would size the scene's stock is passed by.
    m_hooks.applyStock();
    pcb->showSchemePage(index);
    return true;
}

void PcbPageBridge::refreshPcbMenuState()
{
    if (!m_workflow)
        return;
    // An index of -1 tells the menu rules that no scheme page is shown, which includes the
    // operations list and the preview.
    int index = -1;
    if (onPcbSchemePage()) {
        index = m_sidePanel->currentIndex();
        if (m_controller)
            m_controller->registerPage(m_sidePanel->currentWidget());
    }
    m_workflow->updateMenuState(m_page->findChild<MenuListWidget *>(), m_hooks.moveAction(), index);
}

void PcbPageBridge::openMoveToolForPcb(int target)
{
    auto *menu = m_page->findChild<MenuListWidget *>();
    if (!menu || !m_workflow)
        return;
    // The menu is enabled and its rules are brought up to date before the click, because a
    // disabled button is given up on below.
    menu->setEnabled(true);
    m_workflow->updateMenuState(menu, m_hooks.moveAction(),
                                m_sidePanel ? m_sidePanel->currentIndex() : -1);
    auto *button = menu->findChild<QAbstractButton *>(QStringLiteral("MenuBtn_Move"));
    if (!button)
        return;
    // Unchecked first, so that the click opens the dialog rather than closing it.
    menu->sltCloseMenuCheckable(QStringLiteral("MoveDlg"));
    // The button is the timer's context, so the call is dropped if the button is destroyed first.
    // The conditions are tested again inside, as they may change before the event loop gets there.
    QTimer::singleShot(0, button, [this, target, button] {
        if (!m_workflow)
            return;
        if (target == 3 && !m_workflow->isCenterAlignmentActive())
            return;
        if (!button->isEnabled())
            return;
        // click() runs its handlers before returning, so the flag covers exactly the bridge's own
        // click and not a later one by the user.
        m_openingMoveTool = true;
        button->click();
        m_openingMoveTool = false;
        QWidget *dialog = moveDialog();
        // The mark is set after the click, once the dialog is up. A dialog that stayed hidden is
        // not marked, so its closing ends no alignment.
        if (dialog && dialog->isVisible())
            dialog->setProperty(kPcbMoveTarget, target);
        if (target == 1)
            m_workflow->beginPinDrag();
        if (target != 3)
            return;
        if (dialog && !m_hooks.centerToCenterRunning())
            QMetaObject::invokeMethod(dialog, "on_btnAlignCenter_clicked");
        // The pick starts with side 2. When the state signal later reports side 1, the handler in
        // the constructor moves the dialog to its next step.
        m_workflow->prepareCenterAlignmentPick(2);
    });
}

void PcbPageBridge::endPcbMoveTarget(int target)
{
    QWidget *dialog = moveDialog();
    // If the pin placement ends (1) while the dialog serves the centre alignment (3), the numbers
    // differ and the dialog stays open.
    if (!dialog || dialog->property(kPcbMoveTarget).toInt() != target)
        return;
    // The mark is cleared before closing, so that pcbMoveDialogClosed(), if the closing leads
    // there, reads 0 and does not end the move a second time.
    dialog->setProperty(kPcbMoveTarget, 0);
    QMetaObject::invokeMethod(dialog, "sltCloseWindow");
}

void PcbPageBridge::pcbMoveDialogClosed()
{
    QWidget *dialog = moveDialog();
    if (!dialog || !m_workflow)
        return;
    // The target is read and cleared before the move is ended. Ending it can emit a mode signal
    // that leads to endPcbMoveTarget(), which then finds 0 and leaves the dialog alone. A dialog
    // never marked also reads as 0.
    const int target = dialog->property(kPcbMoveTarget).toInt();
    dialog->setProperty(kPcbMoveTarget, 0);
    switch (target) {
    case 1:
        m_workflow->finishPinAlignmentMove();
        break;
    case 2:
        m_workflow->exitTopObjectsMoveMode();
        break;
    case 3:
        m_workflow->endCenterAlignment();
        break;
    default:
        break;
    }
}

void PcbPageBridge::pcbCenterToCenterLeft()
{
    if (!m_workflow || !m_workflow->isCenterAlignmentActive())
        return;
    // The alignment ends one event-loop turn later, after the current handler has returned; by
    // then the workflow may be gone, hence the second check.
    QTimer::singleShot(0, this, [this] {
        if (m_workflow)
            m_workflow->endCenterAlignment();
    });
}
