#pragma once

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class MainWidget;
class PCBWorkflowController;
class PcbWorkflowHooks;
class ProjectManager;
class QAction;
class QStackedWidget;
class QWidget;

// The design page's side of a board project's workflow: the workflow it makes for itself, its
// move tool lent to the three alignment moves and closed when the move ends, its tool menu
// gated per side-panel page, and the board's scheme pages after the set-up page. GUI thread
// only.
class PcbPageBridge : public QObject
{
    Q_OBJECT

public:
    // What the bridge asks of the page.
    struct Hooks
    {
        // The shown side-panel page is one of the page's own (operations list, parameter
        // dialog, preview): no scheme page.
        std::function<bool(const QWidget *shown)> isOwnPage;
        // The move action of the view's left-button modes.
        std::function<QAction *()> moveAction;
        // A centre-to-centre move of the move tool is under way.
        std::function<bool()> centerToCenterRunning;
        // The scene's stock sized from the project, as the set-up page would.
        std::function<void()> applyStock;
    };

    // Which alignment move the open move dialog serves, a property of the dialog: 0 none,
    // 1 registration pins, 2 the Top side's objects, 3 the centre alignment.
    static constexpr const char *kPcbMoveTarget = "pcbAlignmentMoveTarget";

    // Makes the page's board workflow with its pages on sidePanel. page holds the tool menu and
    // the move dialog; all three outlive the bridge.
    PcbPageBridge(QWidget *page, QStackedWidget *sidePanel, MainWidget *view,
                  ProjectManager &project, Hooks hooks);
    ~PcbPageBridge() override;

    // The board workflow the page tells: the side of the face made current, the target pick
    // of a centre-to-centre move first, and a re-check once the selection has moved in a
    // board project. Null: none of that.
    void setPcbWorkflow(std::unique_ptr<PcbWorkflowHooks> workflow);
    PcbWorkflowHooks *pcbWorkflow() const { return m_workflow.get(); }
    // The workflow goes before the page's side panel; its page changes meanwhile are not taken.
    void dropPcbWorkflow();
    // The board workflow the bridge made; null once another was set.
    PCBWorkflowController *pcbWorkflowController() const;
    // The board side a face is machined from: TOP 1, BOTTOM 2, any other face 0.
    static int executionSideOf(int machiningAngle);
    // The open move dialog, if any.
    QWidget *moveDialog() const;

    // Opens the move tool for an alignment move once the menu has settled (a turn later).
    void openMoveToolForPcb(int target);
    // Closes the move dialog when it serves that target.
    void endPcbMoveTarget(int target);
    // The move dialog closed, or left its centre-to-centre mode: the alignment it served ends.
    void pcbMoveDialogClosed();
    void pcbCenterToCenterLeft();
    // The side panel shows a board alignment page: moves there stay in the board's plane.
    bool onPcbAlignmentPage() const;
    // The board checks of the move mode ("W"): false when the mode must stay as it is, on a
    // board project's scheme page that is neither its set-up nor an alignment page, or on an
    // alignment page of a read-only document. An alignment page starts its move.
    bool pcbMoveModeAllowed();
    // The board checks of a tool-menu button, for the user's clicks only: the prelude ends
    // the pin placement and tells whether the top-objects move ran (move button); the check
    // is false when the tool must stay shut on an alignment page.
    bool pcbMenuPrelude(int id);
    bool pcbMenuToolAllowed(int id, bool topMoveWasRunning);
    // After the set-up page of a board project: shows its layer-mapping page, from where the
    // board workflow leads through the alignment and strategy pages; back from the mapping
    // page runs backToSetUp. False for any other project, which goes on as before.
    bool showPcbSchemePages(QWidget *setUpPage, std::function<void()> backToSetUp);
    // A board project opened on its scheme pages: back on the page it was saved on (the
    // mapping page when that page is gone and the board has files); false when that is the
    // set-up page, which the caller shows.
    bool restorePcbSchemePages(QWidget *setUpPage, std::function<void()> backToSetUp);
    // The menu rules for the side panel's page: its index on a board's page, else -1.
    void refreshPcbMenuState();

private:
    bool onPcbSchemePage() const;
    PCBWorkflowController *preparePcbSchemePages(QWidget *setUpPage,
                                                 std::function<void()> backToSetUp);

    QWidget *m_page;
    QStackedWidget *m_sidePanel;
    MainWidget *m_view;
    ProjectManager &m_project;
    Hooks m_hooks;
    std::unique_ptr<PcbWorkflowHooks> m_workflow;
    QPointer<PCBWorkflowController> m_controller;
    std::function<void()> m_backToSetUp;
    // Set while the board workflow itself opens the move tool.
    bool m_openingMoveTool = false;
};
