// The work area's side of a board project's workflow: it lends its move tool to the three
// alignment moves, closes the tool when the move ends, and gates its tool menu per page.

#include "CutterPathDesignArea.h"

#include "DesignAreaController.h"
#include "board/PCBAlignmentController.h"
#include "board/PCBAlignmentWidget.h"
#include "board/PCBWorkflowController.h"

#include <operations/KnifePathControl.h>
#include <operations/PreviewWidget.h>
#include <project/PcbProjectState.h>
#include <project/ProjectManager.h>
#include <render/view/MainWidget.h>
#include <widgets/MenuListWidget.h>

#include <QAbstractButton>
#include <QAction>
#include <QStackedWidget>
#include <QTimer>

PCBWorkflowController *CutterPathDesignArea::pcbWorkflowController() const
{
    return m_pPcbController.data();
}

// The connections are made on the plain pointer before ownership is handed over in the last line.
// m_pPcbController keeps access to the concrete class, while the rest of the work area goes
// through m_pPcbWorkflow.
void CutterPathDesignArea::createPcbWorkflow()
{
    auto workflow = std::make_unique<PCBWorkflowController>(
        *ProjectManager::instance(), DesignAreaController::instance(), m_sidePanel, this, m_view);
    PCBWorkflowController *pcb = workflow.get();
    m_pPcbController = pcb;
    connect(pcb, &PCBWorkflowController::sigViewUpdateRequested, this, [this] {
        if (m_view)
            m_view->requestFrame();
    });
    if (m_sidePanel) {
        connect(m_sidePanel, &QStackedWidget::currentChanged, this,
                &CutterPathDesignArea::refreshPcbMenuState);
        // A page's entry may drop or make a selection straight in the scene: the status bar
        // reads it once the page has settled.
        connect(m_sidePanel, &QStackedWidget::currentChanged, this,
                &CutterPathDesignArea::refreshSelectionBox, Qt::QueuedConnection);
    }
    // Changed board data is taken as the page shown anew.
    connect(pcb, &PCBWorkflowController::sigPCBDataChanged, this,
            &CutterPathDesignArea::refreshPcbMenuState);
    connect(pcb, &PCBWorkflowController::sigMappingValidityChanged, this,
            &CutterPathDesignArea::refreshPcbMenuState);
    // The numbers given to openMoveToolForPcb say what the move dialog is lent for: 1 registration
    // pins, 2 the top objects, 3 centre alignment. The dialog carries the number in its
    // kPcbMoveTarget property, where 0 means none.
    connect(pcb, &PCBWorkflowController::sigCenterAlignmentRequested, this,
            [this] { openMoveToolForPcb(3); });
    connect(pcb, &PCBWorkflowController::sigTopAlignmentMoveRequested, this,
            [this] { openMoveToolForPcb(2); });
    connect(pcb, &PCBWorkflowController::sigRegistrationPinPlacementModeChanged, this,
            [this](bool active) {
                if (active)
                    openMoveToolForPcb(1);
                else
                    endPcbMoveTarget(1);
            });
    // Only the end of the mode is handled here; the dialog is opened by
    // sigTopAlignmentMoveRequested above.
    connect(pcb, &PCBWorkflowController::sigTopAlignmentMoveModeChanged, this, [this](bool active) {
        if (!active)
            endPcbMoveTarget(2);
    });
    connect(pcb, &PCBWorkflowController::sigCenterAlignmentStateChanged, this,
            [this](bool active, int side, bool) {
                QWidget *dialog = moveDialog();
                // The state may change while the dialog is closed or serves another move, which
                // must then be left alone.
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

bool CutterPathDesignArea::onPcbAlignmentPage() const
{
    return m_pPcbWorkflow && m_sidePanel && isPCBAlignmentPage(m_sidePanel->currentWidget());
}

// Looks the dialog up by class name among all descendants at each call, so nothing has to track
// its lifetime. Callers must expect null while no such dialog exists.
QWidget *CutterPathDesignArea::moveDialog() const
{
    for (QWidget *w : findChildren<QWidget *>())
        if (w->inherits("MoveDlg"))
            return w;
    return nullptr;
}

bool CutterPathDesignArea::onPcbSchemePage() const
{
    // The operations list, its parameter dialogs and the preview are no scheme pages.
    const QWidget *shown = m_sidePanel ? m_sidePanel->currentWidget() : nullptr;
    return shown && shown != m_pathControl && shown != m_dialogHost && shown != m_previewPanel &&
           m_project.projectData().emSchemeType == SchemePCB;
}

// More than a query: on an alignment page it also starts that page's mode. Outside the scheme
// pages it allows the move and changes nothing.
bool CutterPathDesignArea::pcbMoveModeAllowed()
{
    if (!m_pPcbWorkflow || !onPcbSchemePage())
        return true;
    QWidget *shown = m_sidePanel->currentWidget();
    const int mode = pcbAlignmentPageMode(shown);
    // Mode 0 is a scheme page without an alignment mode; of these only the set-up page lets
    // objects be moved.
    if (mode == 0)
        return shown->objectName() == QLatin1String("pageSchemeSetUp");
    // Asked before the read-only test, so a top move already running is neither refused nor
    // started a second time.
    if (m_pPcbWorkflow->isTopMoveActive())
        return true;
    if (m_pPcbWorkflow->isDocumentReadOnly())
        return false;
    m_pPcbWorkflow->startAlignmentMode(mode);
    return true;
}

// Returns true only if tool 4 is chosen while the top move runs, and then leaves the modes as they
// are. Otherwise pin placement is ended first, except during openMoveToolForPcb's own click, which
// would cancel the very mode it opens the tool for.
bool CutterPathDesignArea::pcbMenuPrelude(int id)
{
    if (!m_pPcbWorkflow || m_bPcbOpeningMoveTool)
        return false;
    if (id == 4 && m_pPcbWorkflow->isTopMoveActive())
        return true;
    m_pPcbWorkflow->endPinPlacementMode();
    return false;
}

// Gates tools 4 and 9 on the alignment pages and lets other ids pass. Tool 9 is allowed only in
// mode 2, and a read-only document refuses both.
bool CutterPathDesignArea::pcbMenuToolAllowed(int id, bool topMoveWasRunning)
{
    if (!m_pPcbWorkflow || m_bPcbOpeningMoveTool || (id != 4 && id != 9) || !m_sidePanel)
        return true;
    const int mode = pcbAlignmentPageMode(m_sidePanel->currentWidget());
    if (mode == 0)
        return true;
    if (m_pPcbWorkflow->isDocumentReadOnly() || (id == 9 && mode != 2))
        return false;
    if (id == 4 && topMoveWasRunning) {
        m_pPcbWorkflow->refreshTopMoveSelection();
        return true;
    }
    // Has to come before the check below, which asks whether this call has set the top move going.
    m_pPcbWorkflow->startAlignmentMode(mode);
    // Closing the dialog ends the top-objects move it started.
    if (id == 4 && mode == 1 && m_pPcbWorkflow->isTopMoveActive())
        if (QWidget *dialog = moveDialog())
            dialog->setProperty(kPcbMoveTarget, 2);
    return true;
}

PCBWorkflowController *
CutterPathDesignArea::preparePcbSchemePages(QWidget *setUpPage, std::function<void()> backToSetUp)
{
    const ProjectData &project = m_project.projectData();
    if (!m_pPcbController || !m_sidePanel || project.emSchemeType != SchemePCB)
        return nullptr;
    m_pcbBackToSetUp = std::move(backToSetUp);
    PCBWorkflowController *pcb = m_pPcbController.data();
    // Connected only while there are no pages yet, so that later calls do not stack up
    // connections. The lambda reads the member when it fires and thus runs the callback given
    // last, not the first one.
    if (pcb->schemePageCount() == 0)
        connect(pcb, &PCBWorkflowController::sigBackToSetUpRequested, this, [this] {
            if (m_pcbBackToSetUp)
                m_pcbBackToSetUp();
        });
    pcb->buildSchemePages(setUpPage);
    return pcb;
}

bool CutterPathDesignArea::showPcbSchemePages(QWidget *setUpPage, std::function<void()> backToSetUp)
{
    PCBWorkflowController *pcb = preparePcbSchemePages(setUpPage, std::move(backToSetUp));
    if (!pcb)
        return false;
    pcb->commitPage(0);
    pcb->showSchemePage(pcb->nextPageIndex(0));
    return true;
}

// Returns false if the saved page is not found or is the set-up page, index 0. By then the pages
// are built and the project may already be marked modified by the recovery.
bool CutterPathDesignArea::restorePcbSchemePages(QWidget *setUpPage,
                                                 std::function<void()> backToSetUp)
{
    PCBWorkflowController *pcb = preparePcbSchemePages(setUpPage, std::move(backToSetUp));
    if (!pcb)
        return false;
    if (pcb->recoverDocumentFromScene())
        m_project.setProjectModified(true);
    const int index = pcb->restorePage(m_project.projectData().pcbProject.currentWizardPageId);
    if (index <= 0)
        return false;
    // The set-up page that would size the scene's stock is passed by.
    applyStockToScene();
    pcb->showSchemePage(index);
    return true;
}

void CutterPathDesignArea::refreshPcbMenuState()
{
    if (!m_pPcbWorkflow)
        return;
    // Index -1 tells the workflow that no scheme page is shown, even though the panel has a
    // current index of its own.
    int index = -1;
    if (onPcbSchemePage()) {
        index = m_sidePanel->currentIndex();
        if (m_pPcbController)
            m_pPcbController->registerPage(m_sidePanel->currentWidget());
    }
    m_pPcbWorkflow->updateMenuState(findChild<MenuListWidget *>(), m_modeActions[1], index);
}

void CutterPathDesignArea::openMoveToolForPcb(int target)
{
    auto *menu = findChild<MenuListWidget *>();
    if (!menu || !m_pPcbWorkflow)
        return;
    menu->setEnabled(true);
    m_pPcbWorkflow->updateMenuState(menu, m_modeActions[1],
                                    m_sidePanel ? m_sidePanel->currentIndex() : -1);
    auto *button = menu->findChild<QAbstractButton *>(QStringLiteral("MenuBtn_Move"));
    if (!button)
        return;
    // Unchecked first, so that the click opens the dialog rather than closing it.
    menu->sltCloseMenuCheckable(QStringLiteral("MoveDlg"));
    // Runs on the next turn of the event loop, after the menu has dealt with the close above. The
    // state may have changed by then, so the workflow, the alignment and the button are tested
    // again; if the button is destroyed first, the call is dropped.
    QTimer::singleShot(0, button, [this, target, button] {
        if (!m_pPcbWorkflow)
            return;
        if (target == 3 && !m_pPcbWorkflow->isCenterAlignmentActive())
            return;
        if (!button->isEnabled())
            return;
        // Raised only around the click, so that pcbMenuPrelude and pcbMenuToolAllowed let it
        // through without ending or starting a mode.
        m_bPcbOpeningMoveTool = true;
        button->click();
        m_bPcbOpeningMoveTool = false;
        QWidget *dialog = moveDialog();
        if (dialog && dialog->isVisible())
            dialog->setProperty(kPcbMoveTarget, target);
        if (target == 1)
            m_pPcbWorkflow->beginPinDrag();
        if (target != 3)
            return;
        if (dialog && !m_bCenterToCenter)
            QMetaObject::invokeMethod(dialog, "on_btnAlignCenter_clicked");
        // Picking begins with side 2. When the workflow later reports side 1, the handler in
        // createPcbWorkflow moves the dialog on to its next step.
        m_pPcbWorkflow->prepareCenterAlignmentPick(2);
    });
}

void CutterPathDesignArea::endPcbMoveTarget(int target)
{
    QWidget *dialog = moveDialog();
    if (!dialog || dialog->property(kPcbMoveTarget).toInt() != target)
        return;
    // Cleared before the dialog closes, so that pcbMoveDialogClosed finds 0 and does not end the
    // workflow's mode a second time.
    dialog->setProperty(kPcbMoveTarget, 0);
    QMetaObject::invokeMethod(dialog, "sltCloseWindow");
}

void CutterPathDesignArea::pcbMoveDialogClosed()
{
    QWidget *dialog = moveDialog();
    if (!dialog || !m_pPcbWorkflow)
        return;
    const int target = dialog->property(kPcbMoveTarget).toInt();
    // The target is read, then cleared before the workflow is told. Ending a mode can signal back
    // into endPcbMoveTarget, which then sees 0 and does not try to close the dialog again.
    dialog->setProperty(kPcbMoveTarget, 0);
    switch (target) {
    case 1:
        m_pPcbWorkflow->finishPinAlignmentMove();
        break;
    case 2:
        m_pPcbWorkflow->exitTopObjectsMoveMode();
        break;
    case 3:
        m_pPcbWorkflow->endCenterAlignment();
        break;
    default:
        break;
    }
}

void CutterPathDesignArea::pcbCenterToCenterLeft()
{
    if (!m_pPcbWorkflow || !m_pPcbWorkflow->isCenterAlignmentActive())
        return;
    // Put off until the current event is done; the workflow may be gone by then, hence the second
    // test.
    QTimer::singleShot(0, this, [this] {
        if (m_pPcbWorkflow)
            m_pPcbWorkflow->endCenterAlignment();
    });
}
