#pragma once

#include <functional>

// The board workflow of a circuit-board project as the work area sees it: it owns the
// in-view alignment, reports the alignment modes that need the work area's move tool, keeps
// its move dialog out of sight while the board is moved in the view, gates the tool menu on
// the alignment pages, and takes the picks of a centre alignment.
// GUI thread only.

#include "PcbWorkflowHooks.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QWidget>

#include <string>
#include <vector>

class PcbSceneHost;
class ProjectManager;
class Graphics;
class PCBAlignmentController;
class PCBAlignmentWidget;
class PCBLayerMappingPanel;
class PCBStrategyWidget;
class QStackedWidget;

class PCBWorkflowController : public QObject, public PcbWorkflowHooks
{
    Q_OBJECT

public:
    // project: the open project, which outlives the workflow; pageStack: the side panel that
    // holds the board's pages; host: the work area, whose 3D view the picks use (may be null).
    PCBWorkflowController(ProjectManager &project, PcbSceneHost *designArea,
                          QStackedWidget *pageStack, QWidget *host, QWidget *view,
                          QObject *parent = nullptr);
    ~PCBWorkflowController() override;

    // Property keeping a gated button's or action's own enabled state.
    static constexpr const char *kOriginalEnabled = "pcbOriginalEnabled";

    PCBAlignmentController *alignmentController() const { return m_alignment; }
    // Reads fabrication files (and zip archives of them) into layer entries of the current
    // face and sources of the board document; true when the document changed. What the
    // user is to be told (HTML, to be joined with "<br>" in one box) is in importMessages()
    // afterwards.
    bool importFiles(const QStringList &files);
    const QStringList &importMessages() const { return m_importMessages; }
    // Asked when a file of the same name is in the board already (1 other content, 2 not
    // comparable): true keeps both. Unset, the user is asked in a box.
    std::function<bool(const QString &, const QString &, int)> confirmKeepDuplicate;
    // A source key as the user knows the place: an archive member as archive path "!/" member.
    static QString displayPathForSourceKey(const QString &key);
    // The given paths (files or archives) that gave board layers.
    const QStringList &importedFiles() const { return m_importedFiles; }
    // Binds the signals of a board page once.
    void registerPage(QWidget *page);

    void setExecutionSide(int side) override;
    int executionSide() const { return m_side; }
    bool handleCenterAlignmentPick(Mesh *mesh) override;
    void setCenterAlignmentPickPoint(const glm::vec3 &world) override;
    void onObjectsMoved() override;
    void onCenterAlignmentRequested();
    bool isCenterAlignmentActive() const override;
    void prepareCenterAlignmentPick(int step) override;
    void endCenterAlignment() override;
    void finishPinAlignmentMove() override;
    void exitTopObjectsMoveMode() override;
    bool isTopMoveActive() const override;
    void endPinPlacementMode() override;
    void beginPinDrag() override;
    void updateMenuState(QWidget *menuBar, QAction *action, int pageIndex) override;
    // The move dialog the alignment took over and keeps hidden while the user moves in the
    // view, null when none.
    QWidget *capturedMoveDialog() const { return m_capturedMoveDialog.data(); }
    // Closes the taken-over move dialog; a pin placement that was its reason ends with it.
    void exitCapturedMove();
    bool isDocumentReadOnly() const override;
    void startAlignmentMode(int pageMode) override;
    void refreshTopMoveSelection() override;

    // -- the board's scheme pages (PCBWorkflowControllerPages.cpp) --
    // Scheme page indexes: 0 the set-up page, then the layer mapping, the Top and Bottom
    // alignment, the Top and Bottom strategy and the drill strategy pages, which are made once
    // and put on the page stack.
    void buildSchemePages(QWidget *setUpPage);
    int schemePageCount() const { return m_schemePages.size(); }
    QWidget *schemePage(int index) const;
    // The scheme index of a page, -1 for one that is no scheme page.
    int schemeIndexOf(const QWidget *page) const;
    // "setup" for 0 or an index out of range, else the page's own id.
    QString pageId(int index) const;
    // The first index with that id, -1 for an empty id or none.
    int indexOfPage(const QString &id) const;
    bool hasMachinableSide(int side) const;
    bool hasDrillSource() const;
    // The neighbour step from the board document, -1 when there is none.
    int nextPageIndex(int index) const;
    int previousPageIndex(int index) const;
    // The last strategy step that exists: its Next generates.
    bool isFinalPage(int index) const;
    bool isDrillStrategyPage(int index) const;
    // Whether Next may leave the page: on the mapping page every layer mapped, at most one
    // outline, none unreadable; on the final page a layer chosen to machine.
    bool canLeavePage(int index) const;
    // Places the mapped layers on their sides; a failure is shown and gives false.
    bool checkLayerPlacement(int index);
    // Whether the board's settings let Generate run (the final page's Next): the run's own
    // checks without the scene; error, when given, tells why not.
    // side and process, when given, name the card that holds it (0 for none).
    bool checkPcbGenerationPlan(QString *error, int *side = nullptr, int *process = nullptr) const;
    // The same checks against the layers, naming the side and process (0 for none) that
    // stop it: what Generate refuses, the page refuses first.
    bool validatePcbGenerationPlan(QString &error, int &side, int &process);
    // Shows the strategy page of the process (4 the drills, on the drill page) with it in view.
    void showStrategyProcess(int side, int process);
    // Every strategy page hands its switches to the document, before a generation.
    void commitStrategyPages();
    // The project is closed: what the pages work on beside them for it stops and is dropped.
    void dropProjectWork();
    // The Next work of a page; false keeps the page.
    bool commitPage(int index);
    // Makes the scheme page current and remembers it in the project.
    void showSchemePage(int index);
    // The page with that id, else the mapping page when the board has files, else the set-up
    // page, stored as the project's page; the index. A board stored on its set-up page whose
    // document holds later work (strategies, a checked Bottom face) comes back to that work.
    int restorePage(const QString &pageId);
    // The first page of the furthest work the board document holds; -1 for none.
    int reachedPageIndex() const;
    void onSchemePageChanged(int index);
    void refreshCurrentPage();
    // The board side (1 Top, 2 Bottom) the shown page works on, 0 for a page of no side.
    int shownSide() const;
    bool askKeepDuplicate(const QString &existingPath, const QString &incomingPath, int match);
    // After an import: the new layers take the shift the board was given before, then a board
    // standing out of the stock is moved onto its middle, the stock grown first when it is
    // smaller. True when anything moved.
    bool placeBoardOnStock(const QSet<QString> &sourcesBefore);
    // Shows again what the workflow hid and clears the highlight.
    void resetView();
    // The user's choice on the mapping page, stored in the document.
    void applySourceMapping(const QString &sourceId, int sourceSide, int layerType);
    void setSourceMachining(const QString &sourceId, bool enabled);
    PCBLayerMappingPanel *mappingPanel() const;

    // -- a file's layer in the view (PCBWorkflowControllerSources.cpp) --
    // Clears the highlight and selects the scene objects of that file; an empty id or one no
    // file has only clears.
    void showItemOf(const QString &sourceId);
    // Takes the scene objects of the files in the set out of the view (until the page
    // changes); objects the user hid stay hidden either way.
    void applyHiddenSources(const QSet<QString> &hidden);
    // After the user's OK: the file, its scene objects and its place in every layer
    // strategy go; false when nothing was removed.
    bool deleteSource(const QString &sourceId);
    // A page other than the mapping page is shown: the mapping page's choice is dropped.
    void onPageShown(QWidget *page);
    // A board whose stored document lists no files gets them back from the layers in the
    // scene, each for the user to check on the mapping page; true (and sigPCBDataChanged)
    // when the document changed that way. Called once a stored board is shown again.
    bool takePendingChange();
    // A stored board shown again: its outline selection checked against its layers, then its
    // files taken back from the scene where the document lost them; true when either changed.
    bool recoverDocumentFromScene();
    // Ends every in-view alignment mode and shows again what the workflow hid.
    void reset();

protected:
    // Takes over the work area's move dialog while an alignment moves in the view, and lets
    // it go when the user turns to something else.
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    // Previous on the first board step, and Next on the final one.
    void sigBackToSetUpRequested();
    void sigGenerateRequested();
    void sigViewUpdateRequested();
    void sigDerivedLayersChanged();
    void sigPCBDataChanged();
    // The board is larger than the stock, or the stock is a round bar: a block of this length
    // and width (mm) would hold it.
    void sigStockTooSmall(double length, double width);
    void sigMappingValidityChanged();
    void sigCenterAlignmentRequested();
    void sigTopAlignmentMoveRequested();
    void sigRegistrationPinPlacementModeChanged(bool active);
    void sigTopAlignmentMoveModeChanged(bool active);
    void sigCenterAlignmentStateChanged(bool active, int side, bool hasSource);

private:
    void onTopObjectsMoveRequested(PCBAlignmentWidget *page, bool active);
    void onCenterAlignmentToggled(bool active);
    // The shown alignment moves in the view rather than in the move dialog: the Bottom page,
    // or the Top page while it places the pins (then forPins), never in a centre alignment.
    bool movesInView(bool &forPins) const;
    void exitTopObjectsMove();
    void endTopObjectsMove();
    // The pin-placement buttons of the pages follow the mode.
    void showPinPlacement(bool active);
    void goNext(int index);
    void goPrevious(int index);
    void bindNavigation(QWidget *page);
    // The Next state of every board page from the document.
    void refreshNavigation();
    void showSideObjects(int side);
    // On the Top alignment page still current: its objects are selected, and the move is
    // switched on when they stick out of the bed, else the selection is let go.
    void offerTopMove(int index);
    // The page's count of processes and of those switched on, from the document.
    void updateStrategySummary(PCBStrategyWidget *page);
    // The strategy page's signals answered (PCBWorkflowControllerStrategy.cpp).
    void bindStrategyPage(PCBStrategyWidget *page);
    // The view narrowed to the layer of the page's "Show current layer only" card, or the
    // page side's layers when none is checked.
    void showStrategyLayers(PCBStrategyWidget *page);
    // The mapping page's rows from the document, a turn later.
    void refreshMappingRowsLater();

    ProjectManager &m_project;
    PcbSceneHost *m_designArea = nullptr;
    QPointer<QStackedWidget> m_pageStack;
    QPointer<QWidget> m_host;
    PCBAlignmentController *m_alignment = nullptr;
    int m_side = 0;
    // The Top alignment page has offered its move on this visit.
    bool m_topMoveArmed = false;
    // The side and process of the card a held Generate waits for, 0 for none.
    int m_heldSide = 0;
    int m_heldProcess = 0;
    QStringList m_importMessages;
    QStringList m_importedFiles;
    QList<QPointer<QWidget>> m_schemePages;
    QPointer<QWidget> m_capturedMoveDialog;
    bool m_capturedDuringPinPlacement = false;
};

// 1, 2 or 3 when a mesh id of the entry starts "pcb-derived-<n>:" (ids in order, n from 1),
// else 0: the entry was made from the board's data.
int pcbDerivedKind(const Graphics &entry);
