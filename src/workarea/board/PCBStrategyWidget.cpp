/*
 * Runs the strategy page of one board side, or of drilling: a fixed frame is built once, and its
 * scroll area is refilled with process cards. Showing the page calls refreshStrategyCards, which
 * synchronises the strategies, rebuilds the cards and schedules the copper tool analysis. Edits go
 * through setters that write to the board state, mark the project modified and emit a signal, or
 * stop early when the state function answers false. m_refreshing keeps one refresh from starting
 * inside another. The analysis job runs beside the page and has to end before the page is
 * destroyed.
 */
#include "PCBStrategyWidget.h"

#include "internal/PCBStrategyPageParts.h"

#include "PcbSceneHost.h"
#include "PCBBoardGeneration.h"
#include "internal/PCBOutlineState.h"
#include "PCBSchemePages.h"
#include "PCBStrategySync.h"

#include <pcb/PcbOutlineState.h>
#include <pcb/PcbProcessParameters.h>
#include <pcb/PcbStrategySync.h>
#include <platform/Job.h>
#include <project/DesignItem.h>
#include <project/Paths.h>
#include <project/PcbProjectState.h>
#include <project/ProjectManager.h>
#include <sections/SectionModals.h>

#include <QCheckBox>
#include <QEvent>
#include <QHideEvent>
#include <QShowEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <set>
#include <stdexcept>
#include <utility>

using namespace workarea::strategy;

// Builds the parts that stay for the page's whole life, from top to bottom in the order they join
// root. The cards are not made here: verticalLayoutStrategies stays empty until a refresh.
PCBStrategyWidget::PCBStrategyWidget(ProjectManager &project, QWidget *parent)
    : QWidget(parent), m_project(project)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("PCBStrategyWidget"));
    resize(360, 720);
    setStyleSheet(QString());
    auto *root = new QVBoxLayout(this);
    root->setObjectName(QStringLiteral("verticalLayoutRoot"));
    root->setSpacing(10);
    root->setContentsMargins(12, 14, 12, 8);
    labelTitle = new QLabel(this);
    labelTitle->setObjectName(QStringLiteral("labelTitle"));
    QFont font = labelTitle->font();
    font.setBold(true);
    labelTitle->setFont(font);
    root->addWidget(labelTitle);
    labelDescription = new QLabel(this);
    labelDescription->setObjectName(QStringLiteral("labelDescription"));
    labelDescription->setWordWrap(true);
    root->addWidget(labelDescription);
    auto *line = new QFrame(this);
    line->setObjectName(QStringLiteral("lineSeparator"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    root->addWidget(line);
    strategySummaryBar = new QWidget(this);
    strategySummaryBar->setObjectName(QStringLiteral("strategySummaryBar"));
    auto *summaryRow = new QHBoxLayout(strategySummaryBar);
    summaryRow->setObjectName(QStringLiteral("horizontalLayoutSummary"));
    summaryRow->setContentsMargins(0, 0, 0, 0);
    labelSummary = new QLabel(strategySummaryBar);
    labelSummary->setObjectName(QStringLiteral("labelSummary"));
    summaryRow->addWidget(labelSummary);
    summaryRow->addSpacerItem(new QSpacerItem(20, 20, QSizePolicy::Expanding));
    strategyAllExpand = new QCheckBox(strategySummaryBar);
    strategyAllExpand->setObjectName(QStringLiteral("strategyAllExpand"));
    strategyAllExpand->setFixedSize(24, 24);
    // Stays disabled until syncExpandAllState finds at least one card with a collapse button.
    strategyAllExpand->setEnabled(false);
    summaryRow->addWidget(strategyAllExpand);
    root->addWidget(strategySummaryBar);
    // The copper analysis runs beside the page: its progress and Stop stand here.
    // Its words stand above the bar: beside it the narrow page cut them short.
    copperAnalysisBar = new QWidget(this);
    copperAnalysisBar->setObjectName(QStringLiteral("copperAnalysisBar"));
    auto *analysisColumn = new QVBoxLayout(copperAnalysisBar);
    analysisColumn->setContentsMargins(0, 0, 0, 0);
    analysisColumn->setSpacing(4);
    auto *analysisRow = new QHBoxLayout;
    analysisRow->setContentsMargins(0, 0, 0, 0);
    analysisRow->setSpacing(8);
    copperAnalysisLabel = new QLabel(copperAnalysisBar);
    copperAnalysisLabel->setObjectName(QStringLiteral("copperAnalysisLabel"));
    copperAnalysisLabel->setWordWrap(true);
    copperAnalysisProgress = new QProgressBar(copperAnalysisBar);
    copperAnalysisProgress->setObjectName(QStringLiteral("copperAnalysisProgress"));
    copperAnalysisProgress->setRange(0, 100);
    copperAnalysisStop = new QPushButton(copperAnalysisBar);
    copperAnalysisStop->setObjectName(QStringLiteral("copperAnalysisStop"));
    analysisColumn->addWidget(copperAnalysisLabel);
    analysisColumn->addLayout(analysisRow);
    analysisRow->addWidget(copperAnalysisProgress, 1);
    analysisRow->addWidget(copperAnalysisStop);
    copperAnalysisBar->hide();
    root->addWidget(copperAnalysisBar);
    connect(copperAnalysisStop, &QPushButton::clicked, this,
            &PCBStrategyWidget::stopCopperToolAnalysis);
    labelEmpty = new QLabel(this);
    labelEmpty->setObjectName(QStringLiteral("labelEmpty"));
    labelEmpty->setMinimumHeight(160);
    labelEmpty->setAlignment(Qt::AlignCenter);
    labelEmpty->setWordWrap(true);
    root->addWidget(labelEmpty);
    scrollArea = new QScrollArea(this);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setFrameShape(QFrame::NoFrame);
    // With no horizontal bar, anything wider than the viewport would be cut off out of reach. The
    // contents therefore ignore their width hint and take the width the page gives them.
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea->setWidgetResizable(true);
    QSizePolicy scrollPolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    scrollPolicy.setVerticalStretch(1);
    scrollArea->setSizePolicy(scrollPolicy);
    scrollAreaWidgetContents = new QWidget;
    scrollAreaWidgetContents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    scrollAreaWidgetContents->setGeometry(0, 0, 326, 520);
    scrollAreaWidgetContents->setMinimumWidth(0);
    scrollAreaWidgetContents->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    verticalLayoutStrategies = new QVBoxLayout(scrollAreaWidgetContents);
    verticalLayoutStrategies->setObjectName(QStringLiteral("verticalLayoutStrategies"));
    verticalLayoutStrategies->setSpacing(10);
    verticalLayoutStrategies->setContentsMargins(0, 0, 2, 0);
    scrollArea->setWidget(scrollAreaWidgetContents);
    scrollArea->hide();
    root->addWidget(scrollArea, 1);
    m_buttons = new PcbPageButtons(this);
    root->addWidget(m_buttons);
    connect(strategyAllExpand, &QCheckBox::toggled, this, &PCBStrategyWidget::setAllCardsCollapsed);
    m_copperJob = std::make_unique<Job>();
    // The fraction is rounded to whole percent: 0.346 becomes 35.1 and is cut to 35.
    connect(m_copperJob.get(), &Job::progressed, this, [this](double fraction, const QString &) {
        // The bar never moves back.
        const int value = static_cast<int>(fraction * 100.0 + 0.5);
        if (value > copperAnalysisProgress->value())
            copperAnalysisProgress->setValue(value);
    });
    // Whichever run ends, however its answer went.
    connect(m_copperJob.get(), &Job::finished, this, &PCBStrategyWidget::checkHeldCopperTool);
    retranslateUi();
}

PCBStrategyWidget::~PCBStrategyWidget()
{
    // The job's done callback touches the panel: it is stopped and joined first.
    if (m_copperJob)
        m_copperJob->cancel();
    // Destroying the job in the destructor's body means it ends while the labels and the other
    // members still exist.
    m_copperJob.reset();
}

void PCBStrategyWidget::setDesignArea(PcbSceneHost *designArea)
{
    m_designArea = designArea;
}

void PCBStrategyWidget::configure(int boardMode, int side)
{
    m_boardMode = boardMode;
    // Any side but 1 and 2 becomes 0. With side 0 refreshStrategyCards returns before it
    // synchronises or builds anything, unless the drill page takes its side from the board mode.
    m_side = side == 2 ? 2 : side == 1 ? 1 : 0;
    retranslateUi();
}

void PCBStrategyWidget::setDrillPage(bool drill)
{
    m_drill = drill;
    strategySummaryBar->setVisible(!m_drill);
    retranslateUi();
}

QString PCBStrategyWidget::pageId() const
{
    if (m_drill)
        return QStringLiteral("strategy_drill");
    return m_side == 2 ? QStringLiteral("strategy_bottom") : QStringLiteral("strategy_top");
}

bool PCBStrategyWidget::readOnly() const
{
    return board().preservedNewerSchema;
}

// The status is worked out afresh at each call, so callers that need several of its fields keep
// the result. Without a design area it is asked for with a null scene.
PcbOutlineSideStatus PCBStrategyWidget::outlineStatus(int side) const
{
    PcbSceneOutlineServices services(m_project, m_designArea ? m_designArea->scene() : nullptr);
    return pcbOutlineStatusForSide(board(), side, services);
}

void PCBStrategyWidget::markModified()
{
    m_project.setProjectModified(true);
}

// Brings the page in line with the document. The synchronisation must run before rebuildCards,
// since the cards are built from the strategies it leaves behind. A call made during a refresh, or
// while a tool replacement is being announced, is dropped and not queued.
void PCBStrategyWidget::refreshStrategyCards()
{
    if (m_refreshing || m_notifyingToolReplacement)
        return;
    // Cleared before the test for a side, so a page without one does not keep the counts of an
    // earlier refresh.
    setProperty("pcbDuplicateRoundHoles", 0);
    setProperty("pcbDuplicateSlots", 0);
    const int layerOnlyBefore = m_currentLayerOnly;
    PcbProjectState &pcb = board();
    m_boardMode = static_cast<int>(pcb.boardMode);
    if (m_drill)
        m_side = pcbDrillSideForBoardMode(pcb.boardMode);
    if (m_side == 0)
        return;
    m_refreshing = true;
    // A selection in progress is broken off first: the meshes get their pickability back before
    // the cards are replaced.
    if (m_outlineSelecting && m_designArea)
        restoreOutlinePickability(m_designArea->scene());
    m_outlineSelecting = false;
    // Marks the project modified itself when the document changed; a read-only document is
    // left as it is.
    const PcbStrategySyncResult sync =
        synchronizePcbStrategies(m_project, m_designArea ? m_designArea->scene() : nullptr, m_side,
                                 sceneDrillInvalidation(cardProject(), m_designArea));
    setProperty("pcbDuplicateRoundHoles", sync.duplicateRoundHoles);
    setProperty("pcbDuplicateSlots", sync.duplicateSlots);
    rebuildCards();
    // The single-layer view ends when its layer has no strategy or no sources left, as there would
    // be nothing to show. Here -1 means that no such view is on, while -2 takes its source from
    // the outline status and has no layer strategy to look up.
    if (m_currentLayerOnly != -1 && m_currentLayerOnly != -2 && m_currentLayerOnly != 6) {
        const PcbLayerStrategy *s =
            pcbFindLayerStrategy(pcb, m_side, static_cast<PcbLayerType>(m_currentLayerOnly));
        if (!s || s->sourceIds.isEmpty()) {
            m_currentLayerOnly = -1;
            for (QCheckBox *box : findChildren<QCheckBox *>())
                if (box->property("currentLayerOnlyKey").isValid()) {
                    const QSignalBlocker quiet(box);
                    box->setChecked(false);
                }
        }
    }
    // Cleared before the signal below, so that a listener calling setCurrentLayerOnly or a refresh
    // is not turned away.
    m_refreshing = false;
    scheduleCopperToolAnalysis();
    // Also sent when the view has just ended: with 3 before and -1 now, listeners hear false and
    // can show the other layers again. With -1 both before and after, nothing is sent.
    if (layerOnlyBefore != -1 || m_currentLayerOnly != -1)
        emit sigCurrentLayerOnlyVisibilityChanged(m_side, m_currentLayerOnly != -1);
}

int PCBStrategyWidget::cardCount() const
{
    return scrollAreaWidgetContents
        ->findChildren<QFrame *>(QStringLiteral("strategyCard"), Qt::FindDirectChildrenOnly)
        .size();
}

// Updates the counts but does not rebuild the cards, so the rows of a card follow its switch
// through their own connections.
void PCBStrategyWidget::setProcessEnabled(int layerType, bool on)
{
    if (!pcbSetProcessEnabled(board(), m_side, static_cast<PcbLayerType>(layerType), on))
        return;
    markModified();
    updateSummary();
    emit sigStrategyChanged();
}

void PCBStrategyWidget::setProcessParameter(int layerType, const QString &key,
                                            const QJsonValue &value)
{
    PcbProjectState &pcb = board();
    if (!pcbSetProcessParameter(pcb, m_side, static_cast<PcbLayerType>(layerType), key, value))
        return;
    if (layerType == static_cast<int>(PcbLayerType::Drill) &&
        key == QLatin1String("registrationPinEndDepthMm")) {
        // The dowel-pin toolpaths were made for the old depth: they are to be made again.
        std::set<std::string> pins;
        // First the mesh ids of all pins are gathered, then each path that shares at least one of
        // them is reset. With pins a and b, a path over b and x is reset and a path over x alone
        // is left as it is.
        for (const PcbRegistrationPinPosition &pin : pcb.registrationPins.positions)
            for (const QString &id : pin.geometryReference.meshUuids)
                pins.insert(id.toStdString());
        for (const auto &item : cardProject().designItems) {
            if (!item.second)
                continue;
            for (Paths *path : item.second->getPathList()) {
                const std::vector<std::string> meshes = path->getSelectedMeshes();
                if (std::none_of(meshes.begin(), meshes.end(),
                                 [&](const std::string &m) { return pins.count(m) > 0; }))
                    continue;
                path->setPathState(0);
                // The path state is reset even without a design area; only the display of its
                // G-code meshes needs one.
                if (m_designArea)
                    for (const auto &entry : path->getGcodeMeshUuidMap())
                        for (const std::string &uuid : entry.second)
                            m_designArea->setMeshDisplayMode(uuid, false, 1);
            }
        }
    }
    markModified();
    emit sigStrategyChanged();
}

void PCBStrategyWidget::setSilkscreenParameter(const QString &key, const QJsonValue &value)
{
    setProcessParameter(static_cast<int>(PcbLayerType::Silkscreen), key, value);
}

void PCBStrategyWidget::setProcessTool(int layerType, const QString &toolId, int slot)
{
    bool replaced = false;
    if (!pcbSetProcessTool(board(), m_side, static_cast<PcbLayerType>(layerType), toolId, slot,
                           &replaced))
        return;
    markModified();
    if (layerType == static_cast<int>(PcbLayerType::Copper))
        checkChosenCopperTool(toolId);
    // Only one of the two signals goes out per change. While the flag is set refreshStrategyCards
    // returns at once, so a directly connected listener that asks for a refresh cannot rebuild the
    // cards while the tool list's own signal is still being handled.
    if (replaced) {
        m_notifyingToolReplacement = true;
        emit sigCopperToolReplaced();
        m_notifyingToolReplacement = false;
    } else {
        emit sigStrategyChanged();
    }
}

void PCBStrategyWidget::setDrillGroupTool(const QString &groupId, const QString &toolId)
{
    if (!pcbSetDrillGroupTool(board(), m_side, groupId, toolId))
        return;
    markModified();
    emit sigStrategyChanged();
}

void PCBStrategyWidget::commitParameters()
{
    if (readOnly())
        return;
    for (QFrame *card :
         scrollAreaWidgetContents->findChildren<QFrame *>(QStringLiteral("strategyCard"))) {
        const int type = card->property("pcbLayerType").toInt();
        // A card without the property reads as 0 and is passed over. Below, a disabled switch is
        // passed over too, so only switches the user could change are stored.
        if (type <= 0)
            continue;
        for (QCheckBox *enable : card->findChildren<QCheckBox *>())
            if (enable->property("cardEnable").toBool() && enable->isEnabled())
                setProcessEnabled(type, enable->isChecked());
    }
}

void PCBStrategyWidget::updateSummary()
{
    const PcbProjectState &pcb = board();
    bool offered = false;
    bool on = false;
    const int outlineSide = pcbEffectiveOutlineSide(pcb);
    // The outline is looked at only on the page of the side that is also drilled, so it does not
    // enter the counts of both sides. On the drill page both flags stay false.
    if (!m_drill && m_side == pcbDrillSideForBoardMode(pcb.boardMode) && outlineSide != 0) {
        const PcbOutlineSideStatus status = outlineStatus(outlineSide);
        offered = status.sideInUse && !status.mappedOutlineAvailable;
        on = status.ready && status.machiningEnabled;
    }
    const PcbStrategySummary summary = pcbStrategySummary(pcb, m_side, offered, on);
    labelSummary->setText(
        tr("%1 processes  ·  %2 enabled").arg(summary.processes).arg(summary.enabled));
}

void PCBStrategyWidget::syncExpandAllState()
{
    const QList<QCheckBox *> buttons = scrollAreaWidgetContents->findChildren<QCheckBox *>(
        QStringLiteral("strategyCardCollapseButton"));
    // The test for an empty list is needed because all_of is true for one. With three cards of
    // which two are collapsed, the box is unchecked. The signals are blocked below, or setting the
    // box would run setAllCardsCollapsed and collapse or open the cards.
    const bool all =
        !buttons.isEmpty() && std::all_of(buttons.begin(), buttons.end(),
                                          [](const QCheckBox *b) { return b->isChecked(); });
    const QSignalBlocker quiet(strategyAllExpand);
    strategyAllExpand->setEnabled(!buttons.isEmpty());
    strategyAllExpand->setChecked(all);
}

void PCBStrategyWidget::setAllCardsCollapsed(bool collapsed)
{
    // The flag stands while the cards toggle one after the other; the overall box is matched once,
    // after the last of them.
    m_bulkCollapse = true;
    for (QCheckBox *button : scrollAreaWidgetContents->findChildren<QCheckBox *>(
             QStringLiteral("strategyCardCollapseButton")))
        if (button->isChecked() != collapsed)
            button->setChecked(collapsed);
    m_bulkCollapse = false;
    syncExpandAllState();
}

void PCBStrategyWidget::setCurrentLayerOnly(int layerType, bool checked)
{
    if (m_refreshing)
        return;
    // One layer at most can be chosen. Checking the box of layer 2 clears the boxes of the other
    // layers, and unchecking it goes back to -1. The signals are blocked so that setting the other
    // boxes does not call this method again.
    m_currentLayerOnly = checked ? layerType : -1;
    for (QCheckBox *box : findChildren<QCheckBox *>()) {
        const QVariant key = box->property("currentLayerOnlyKey");
        if (!key.isValid())
            continue;
        const QSignalBlocker quiet(box);
        box->setChecked(key.toInt() == m_currentLayerOnly);
    }
    emit sigCurrentLayerOnlyVisibilityChanged(m_side, m_currentLayerOnly != -1);
}

bool PCBStrategyWidget::outlineShownForCurrentLayer() const
{
    return m_currentLayerOnly == -1 || m_currentLayerOnly == -2 ||
           m_currentLayerOnly == static_cast<int>(PcbLayerType::Outline);
}

QStringList PCBStrategyWidget::currentLayerOnlySourceIds() const
{
    // An empty list comes back with no single-layer view, but also when the chosen layer has no
    // strategy or source. Callers must not read it as the view being off.
    if (m_currentLayerOnly == -1)
        return {};
    if (m_currentLayerOnly == -2) {
        const PcbOutlineSideStatus status = outlineStatus(m_side);
        return status.sourceId.isEmpty() ? QStringList() : QStringList(status.sourceId);
    }
    const PcbLayerStrategy *s =
        pcbFindLayerStrategy(board(), m_side, static_cast<PcbLayerType>(m_currentLayerOnly));
    return s ? s->sourceIds : QStringList();
}

void PCBStrategyWidget::showGenerationError(int layerType)
{
    if (layerType == 0)
        return;
    m_errorLayerType = layerType;
    for (QFrame *card :
         scrollAreaWidgetContents->findChildren<QFrame *>(QStringLiteral("strategyCard"))) {
        // Set on each card, so an error shown earlier on another card goes away. The repolish is
        // needed because Qt does not restyle a widget when a dynamic property changes.
        card->setProperty("generationError", card->property("pcbLayerType").toInt() == layerType);
        cardRepolish(card);
    }
    // Scrolling waits for the event loop, and the card is looked up again by its type: a pointer
    // kept from above could belong to a card that has been rebuilt since.
    QTimer::singleShot(0, this, [this, layerType] {
        for (QFrame *card :
             scrollAreaWidgetContents->findChildren<QFrame *>(QStringLiteral("strategyCard")))
            if (card->property("pcbLayerType").toInt() == layerType) {
                scrollArea->ensureWidgetVisible(card, 0, 24);
                return;
            }
    });
}

void PCBStrategyWidget::clearGenerationErrors()
{
    m_errorLayerType = 0;
    for (QFrame *card :
         scrollAreaWidgetContents->findChildren<QFrame *>(QStringLiteral("strategyCard")))
        if (card->property("generationError").toBool()) {
            card->setProperty("generationError", false);
            cardRepolish(card);
        }
}

bool PCBStrategyWidget::focusProcess(int process)
{
    m_focusedProcess = 0;
    for (QFrame *card :
         scrollAreaWidgetContents->findChildren<QFrame *>(QStringLiteral("strategyCard"))) {
        // Process 0 is refused by name, since a card without the property would read as 0 and
        // match. A failed search leaves m_focusedProcess at 0.
        if (card->property("pcbLayerType").toInt() != process || process == 0)
            continue;
        m_focusedProcess = process;
        card->setFocus(Qt::OtherFocusReason);
        scrollArea->ensureWidgetVisible(card, 0, 24);
        return true;
    }
    return false;
}

void PCBStrategyWidget::keepScrollAnchor()
{
    if (!m_scrollAnchor || !m_scrollAnchor->isVisible())
        return;
    m_anchorOffset = m_scrollAnchor->mapTo(scrollArea->viewport(), QPoint(0, 0)).y();
    m_anchorPending = true;
    restoreScrollLater();
}

void PCBStrategyWidget::restoreScrollLater()
{
    if (!m_anchorPending)
        return;
    QTimer::singleShot(0, this, [this] {
        // While an analysis is queued or running the cards may still change height, so the anchor
        // stays pending. This timer does not repeat: a later call of restoreScrollLater has to
        // finish the work.
        if (!m_anchorPending || m_copperAnalysisQueued || m_analysing)
            return;
        m_anchorPending = false;
        if (!m_scrollAnchor || !m_scrollAnchor->isVisible())
            return;
        // Lays out the cards now, so the position measured next is the final one.
        verticalLayoutStrategies->activate();
        const int now = m_scrollAnchor->mapTo(scrollArea->viewport(), QPoint(0, 0)).y();
        QScrollBar *bar = scrollArea->verticalScrollBar();
        // Moves the bar by as much as the anchor has shifted. If the anchor stood at 120, now
        // stands at 200 and the bar is at 300, the new value is 200 + 300 - 120 = 380.
        bar->setValue(now + bar->value() - m_anchorOffset);
    });
}

void PCBStrategyWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    refreshStrategyCards();
    // The number goes up at each showing and each hiding, so it identifies one visit. Starting
    // from 0, a showing gives 1, hiding 2 and the next showing 3; a notice queued with 1 no longer
    // matches and is dropped.
    setProperty("pcbDrillVisit", property("pcbDrillVisit").toInt() + 1);
    QTimer::singleShot(0, this, &PCBStrategyWidget::showCheck);
    if (m_drill) {
        const int visit = property("pcbDrillVisit").toInt();
        QTimer::singleShot(0, this, [this, visit] { showDuplicateHolesNotice(visit); });
    }
}

void PCBStrategyWidget::showDuplicateHolesNotice(int visit)
{
    // Queued at a showing: the page may have been left or shown again since.
    if (!isVisible() || property("pcbDrillVisit").toInt() != visit)
        return;
    const int round = property("pcbDuplicateRoundHoles").toInt();
    const int slotHoles = property("pcbDuplicateSlots").toInt();
    const std::pair<int, int> found(round, slotHoles);
    if (round + slotHoles <= 0) {
        // Counts of zero are remembered too. If duplicates are then found again, even as many as
        // before, the pair differs from the stored one and the user is told once more.
        m_duplicatesTold = found;
        return;
    }
    if (found == m_duplicatesTold)
        return;
    m_duplicatesTold = found;
    SectionModals::inform(this, tr("Duplicate holes"),
                          tr("Ignored %1 duplicate holes.\nRound holes: %2; slots: %3.\n"
                             "Duplicate holes will be machined only once. Original files and "
                             "layers are preserved.")
                              .arg(round + slotHoles)
                              .arg(round)
                              .arg(slotHoles));
}

void PCBStrategyWidget::hideEvent(QHideEvent *event)
{
    setProperty("pcbDrillVisit", property("pcbDrillVisit").toInt() + 1);
    // The next showing may start the outline selection by itself again, and a scroll position
    // waiting to be restored is given up.
    m_autoOutlineSelectionTried = false;
    m_anchorPending = false;
    QWidget::hideEvent(event);
}

void PCBStrategyWidget::showCheck()
{
    if (m_autoOutlineSelectionTried || !isVisible() || m_drill || readOnly())
        return;
    const PcbOutlineSideStatus s = outlineStatus(m_side);
    // The flag is set only when a start is really scheduled, so a showing whose outline is ready,
    // or has no source, does not use up the attempt.
    if (s.isOutlineSide && !s.ready && !s.sourceId.isEmpty() &&
        (!s.mappedOutlineAvailable || s.contourMode == 2)) {
        m_autoOutlineSelectionTried = true;
        scheduleOutlineSelectionStart();
    }
}

void PCBStrategyWidget::scheduleOutlineSelectionStart()
{
    // Two attempts, at once and after 100 ms, for the button may not be visible at the first. If
    // the first has started the selection, m_outlineSelecting makes the second return.
    QTimer::singleShot(0, this, &PCBStrategyWidget::startOutlineSelection);
    QTimer::singleShot(100, this, &PCBStrategyWidget::startOutlineSelection);
}

void PCBStrategyWidget::startOutlineSelection()
{
    if (m_refreshing || m_outlineSelecting)
        return;
    auto *button = findChild<QPushButton *>(QStringLiteral("outlineSelectionButton"));
    if (!button || !button->isVisible() || !button->isEnabled())
        return;
    button->click();
    if (!m_outlineSelecting || !m_designArea)
        return;
    const PcbOutlineSideStatus s = outlineStatus(m_side);
    // The contours are selected beforehand only when exactly the needed number was detected. In
    // mode 2 with one contour found, or otherwise with three, the selection is open but the choice
    // is left to the user.
    const int needed = s.contourMode == 2 ? 2 : 1;
    if (s.detectedMeshUuids.size() != needed)
        return;
    std::vector<std::string> ids;
    for (const QString &id : s.detectedMeshUuids)
        ids.push_back(id.toStdString());
    m_designArea->selectMeshesByUuid(ids);
}

bool PCBStrategyWidget::eventFilter(QObject *watched, QEvent *event)
{
    // A press anywhere on a drill tool row makes its entry the active one.
    if (event->type() == QEvent::MouseButtonPress) {
        // A widget without the property gives an empty id and changes nothing. The press is passed
        // on to the base class, so the control under the pointer still gets it.
        const QString id = watched->property("drillToolEntryId").toString();
        if (!id.isEmpty())
            setActiveDrillToolEntry(id);
    }
    return QWidget::eventFilter(watched, event);
}

// -- texts --

void PCBStrategyWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
        // The texts on the cards are set when they are built, so a new language needs a rebuild. A
        // hidden page can wait, as showEvent refreshes it.
        if (isVisible() && !m_refreshing)
            rebuildCards();
    }
    QWidget::changeEvent(event);
}

void PCBStrategyWidget::retranslateUi()
{
    setWindowTitle(tr("PCB Machining Strategy"));
    if (m_drill) {
        labelTitle->setText(tr("Drilling Strategy"));
        labelDescription->setText(
            tr("Enable drilling processes and assign suitable tools to each hole group."));
    } else if (m_side == 2) {
        labelTitle->setText(tr("Bottom Machining Strategy"));
        labelDescription->setText(
            tr("Enable the bottom-side PCB processes and assign their tools."));
    } else {
        labelTitle->setText(tr("Top Machining Strategy"));
        labelDescription->setText(tr("Enable the top-side PCB processes and assign their tools."));
    }
    // Filled only while empty, or a change of page or language would replace counts already shown
    // with zero.
    if (labelSummary->text().isEmpty())
        labelSummary->setText(tr("0 processes"));
    labelEmpty->setText(tr("No machining layers are available for this side."));
    copperAnalysisLabel->setText(tr("Analyzing available tools..."));
    copperAnalysisStop->setText(tr("Stop"));
}
