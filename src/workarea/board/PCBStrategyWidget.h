#pragma once

// The strategy pages of a board: the Top side, the Bottom side and the drills. A side page
// shows one collapsible card per process that has mapped layers on the side (copper
// isolation, silkscreen laser, solder-mask opening, dowel pins, board outline) and the
// board-outline cards; the drill page shows the drill card. The panel keeps no strategy data:
// each card reads the board document and each control writes it through the plain rules of
// the pcb area, marks the project modified and emits sigStrategyChanged. The copper tool
// analysis runs as a job off the GUI thread, with its progress and a Stop button on the page.
// GUI thread only.

#include <QJsonValue>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>
#include <utility>

class CutterCmbWgt;
class Tool;
class ProjectData;
class ProjectManager;
class PcbProjectState;
class PcbSceneHost;
class Job;
class PcbPageButtons;
class QBoxLayout;
class QCheckBox;
class QFrame;
class QHideEvent;
class QShowEvent;
class QLabel;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QTimer;
class QVBoxLayout;
struct PcbLayerStrategy;
struct PcbOutlineSideStatus;

class PCBStrategyWidget : public QWidget
{
    Q_OBJECT

public:
    // project: the open board's project the page edits, which outlives the page.
    explicit PCBStrategyWidget(ProjectManager &project, QWidget *parent = nullptr);
    ~PCBStrategyWidget() override;

    // The work area whose scene holds the board's layers (may be null: no scene).
    void setDesignArea(PcbSceneHost *designArea);
    // side 1 Top, 2 Bottom; the drill page machines the drill layers of that side.
    void configure(int boardMode, int side);
    void setDrillPage(bool drill);
    bool isDrillPage() const { return m_drill; }
    int side() const { return m_side; }
    QString pageId() const;
    bool isOutlineSelectionActive() const { return m_outlineSelecting; }
    PcbPageButtons *buttons() const { return m_buttons; }

    // Brings the document in step with the mapped layers and rebuilds the cards.
    void refreshStrategyCards();
    void rebuildCards();
    void settleCards();
    int cardCount() const;
    // Marks the cards of the layer type as failed in the last generation and scrolls the
    // first of them into view; 0 does nothing.
    void showGenerationError(int layerType);
    void keepScrollAnchor();
    void scheduleOutlineSelectionStart();
    // Brings the first card of the process (a layer type code) to the user's eye; false when
    // the page has none.
    bool focusProcess(int process);
    int focusedProcess() const { return m_focusedProcess; }
    // Hands the page's process switches to the document, before a generation.
    void commitParameters();

    // -- the panel's edits of the document; each marks the project modified and emits
    // sigStrategyChanged when it changed something --
    void setProcessEnabled(int layerType, bool on);
    void setProcessParameter(int layerType, const QString &key, const QJsonValue &value);
    void setProcessTool(int layerType, const QString &toolId, int slot = 0);
    void setDrillGroupTool(const QString &groupId, const QString &toolId);
    void setSilkscreenParameter(const QString &key, const QJsonValue &value);
    void updateSummary();
    void syncExpandAllState();
    void setAllCardsCollapsed(bool collapsed);
    void setCurrentLayerOnly(int layerType, bool checked);

    // -- the drill tool entries of the drill card --
    void setActiveDrillToolEntry(const QString &entryId);
    QString activeDrillToolEntry() const { return m_lastDrillEntryId; }
    void scrollToDrillToolEntry(const QString &entryId);
    void onAddDrillTool();
    void onDrillToolEntryToolChanged(const QString &entryId, const Tool &tool);
    void onDeleteDrillToolEntry(const QString &entryId);
    void onResetDrillTools();

    // -- what the workflow asks of the page --
    bool isCurrentLayerOnlyActive() const { return m_currentLayerOnly != -1; }
    // -1 none, -2 the manual board outline, else a layer type.
    int currentLayerOnly() const { return m_currentLayerOnly; }
    bool outlineShownForCurrentLayer() const;
    QStringList currentLayerOnlySourceIds() const;
    void clearGenerationErrors();

    // -- the copper tool analysis --
    void scheduleCopperToolAnalysis();
    // Starts the analysis when it is due; true when a run started.
    bool analyseCopperTools();
    bool isAnalysing() const { return m_analysing; }
    // The last copper tool analysis's reason or warning, empty when it had none.
    QString copperNote() const { return m_copperNote; }
    // Asks a running analysis to stop; the strategy is left as it was.
    void stopCopperToolAnalysis();
    // The project the page worked for is closed: a running analysis stops, what it found is
    // dropped rather than given to the next project, and the closed project's note goes.
    void dropProjectAnalysis();

signals:
    void sigStrategyChanged();
    void sigCopperToolReplaced();
    void sigOutlineUseCurrentSelectionRequested(int side);
    void sigOutlineSelectionCleared(int side);
    void sigOutlineModeChanged(int side, int mode);
    void sigOutlineSourceSideChanged(int side);
    void sigOutlineSourceFileChanged(int side, const QString &sourceId);
    void sigCurrentLayerOnlyVisibilityChanged(int side, bool enabled);
    // A copper tool analysis ended: stored tells whether its tools were kept.
    void sigCopperAnalysisStarted();
    void sigCopperAnalysisFinished(bool stored);

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct CardParts
    {
        QFrame *card = nullptr;
        QFrame *header = nullptr;
        QLabel *title = nullptr;
        QWidget *body = nullptr;
        QVBoxLayout *bodyLayout = nullptr;
    };
    class OutlineSelectionRow;

    ProjectData &cardProject() const;
    PcbProjectState &board() const;
    void retranslateUi();
    CardParts cardSkeleton(int layerType, bool attention, bool drillBody = false);
    QCheckBox *collapseButton(const CardParts &parts);
    QVBoxLayout *enableRowAndContainer(const CardParts &parts, QCheckBox *enable, bool enabled,
                                       const QString &description, QWidget **container);
    QWidget *descriptionButton(QWidget *parent, const QString &text);
    QCheckBox *switchBox(const QString &text, QWidget *parent);
    QCheckBox *currentLayerOnlyBox(int layerType, bool enabled, QBoxLayout *layout,
                                   QWidget *parent);
    CutterCmbWgt *createToolCombo(const QString &toolId, int kind, QWidget *parent);
    void buildProcessCard(int layerType, const PcbLayerStrategy &strategy);
    void buildToolSection(int layerType, const PcbLayerStrategy &strategy, QVBoxLayout *layout,
                          QWidget *card, QCheckBox *enable);
    void buildDowelPins(const PcbLayerStrategy &strategy, QVBoxLayout *layout, QWidget *card,
                        QCheckBox *enable);
    void buildLaserSection(const PcbLayerStrategy &strategy, QVBoxLayout *layout, QWidget *card);
    void buildDrillCard(const PcbLayerStrategy &strategy);
    void buildDrillToolEntries(QVBoxLayout *entries, QWidget *contents, QVBoxLayout *outer);
    void finishDrillToolAction(bool changed, const QString &message, bool scroll);
    void buildOutlineSetupCard(const PcbOutlineSideStatus &status);
    void buildOutlineCard();
    void clearCards();
    void restoreScrollLater();
    void showCheck();
    void showDuplicateHolesNotice(int visit);
    void startOutlineSelection();
    void onCopperDepthEdited(double value);
    void finishCopperAnalysis(bool stored);
    void showCopperNote(const QString &note);
    // Whether the engraving tool the user chose isolates every copper feature, checked beside
    // the page; the card says so when it does not. False when no check was started.
    bool checkChosenCopperTool(const QString &toolId);
    // Checks the bit held back by the run that just ended, if it is still chosen; on every end
    // of the copper job.
    void checkHeldCopperTool();
    bool cardAttention(int layerType, const PcbLayerStrategy &strategy) const;
    bool readOnly() const;
    PcbOutlineSideStatus outlineStatus(int side) const;
    void markModified();

    int m_boardMode = 0;
    int m_side = 1;
    int m_errorLayerType = 0;
    bool m_drill = false;
    bool m_refreshing = false;
    bool m_notifyingToolReplacement = false;
    bool m_copperAnalysisQueued = false;
    bool m_analysing = false;
    // Counts the projects the page has let go: a run started under another count was for a
    // closed project.
    int m_copperProject = 0;
    bool m_bulkCollapse = false;
    bool m_outlineSelecting = false;
    // The board outline is confirmed, so copper tools may be chosen (set by each rebuild).
    bool m_copperToolsChoosable = false;
    bool m_autoOutlineSelectionTried = false;
    QPointer<QWidget> m_scrollAnchor;
    int m_anchorOffset = 0;
    bool m_anchorPending = false;
    int m_currentLayerOnly = -1;
    int m_focusedProcess = 0;
    QString m_lastDrillEntryId;
    // The duplicate counts last told, so each new finding is told once.
    std::pair<int, int> m_duplicatesTold{0, 0};
    // What the last copper tool analysis of the side had to say: why it chose nothing, or
    // that its choice does not isolate every copper feature. Shown on the copper card.
    QString m_copperNote;
    QPointer<QLabel> m_copperNoteLabel;
    // The last bit picked while another copper run worked, or one whose check was for copper
    // that left the side, checked once that run ends; empty when none waits.
    QString m_heldCopperCheck;
    int m_heldCopperCheckSide = 0;

    ProjectManager &m_project;
    PcbSceneHost *m_designArea = nullptr;
    QLabel *labelTitle = nullptr;
    QLabel *labelDescription = nullptr;
    QWidget *strategySummaryBar = nullptr;
    QLabel *labelSummary = nullptr;
    QCheckBox *strategyAllExpand = nullptr;
    QLabel *labelEmpty = nullptr;
    QScrollArea *scrollArea = nullptr;
    QWidget *scrollAreaWidgetContents = nullptr;
    QVBoxLayout *verticalLayoutStrategies = nullptr;
    QWidget *copperAnalysisBar = nullptr;
    QLabel *copperAnalysisLabel = nullptr;
    QProgressBar *copperAnalysisProgress = nullptr;
    QPushButton *copperAnalysisStop = nullptr;
    PcbPageButtons *m_buttons = nullptr;
    std::unique_ptr<Job> m_copperJob;
};
