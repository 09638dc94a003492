// The cards of a strategy page: every card is built from the same frame (a header with the
// collapse button and the title, a body with the enable row, a settings container shown while
// the process is on) and holds no data of its own; each control shows a field of the board
// document and writes it back through the panel's edits.

#include "PCBStrategyWidget.h"

#include "internal/PCBStrategyPageParts.h"

#include "PCBStrategySync.h"

#include <operations/CutterCmbWgt.h>
#include <pcb/PcbOutlineState.h>
#include <pcb/PcbProcessParameters.h>
#include <pcb/PcbStrategySync.h>
#include <pcb/PcbToolRules.h>
#include <project/PcbProjectState.h>
#include <project/ProjectData.h>
#include <project/ProjectManager.h>
#include <widgets/UnitDoubleSpinBox.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace workarea::strategy {

// A style sheet rule that selects on a dynamic property is matched when the widget is polished, so
// a changed property shows only after the style is taken off and put on again.
void cardRepolish(QWidget *widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

QString holeGroupsText()
{
    return PCBStrategyWidget::tr(
        "Round holes and routed slots are grouped by finished diameter or slot width.");
}

QString outlineDescription()
{
    return PCBStrategyWidget::tr(
        "Board contour machining (toolpath generation is reserved for the last stage).");
}

UnitDoubleSpinBox *cardMillimetreField(double min, double max, int decimals, double step,
                                       QWidget *parent)
{
    auto *field = new UnitDoubleSpinBox(parent);
    field->setRange(min, max);
    field->setDecimals(decimals);
    field->setSingleStep(step);
    // The text is looked up for translation with its leading space and trimmed afterwards;
    // dropping the space from the key would miss the existing translations.
    field->setUnitText(PCBStrategyWidget::tr(" mm").trimmed());
    field->setFixedWidth(196);
    return field;
}

} // namespace workarea::strategy

using namespace workarea::strategy;

// -- card frame --

PCBStrategyWidget::CardParts PCBStrategyWidget::cardSkeleton(int layerType, bool attention,
                                                             bool drillBody)
{
    // The card is a child of the page's contents but is not yet in the page's layout: placing it
    // is left to the caller, as are the title's text and the body's rows.
    CardParts parts;
    parts.card = new QFrame(scrollAreaWidgetContents);
    parts.card->setObjectName(QStringLiteral("strategyCard"));
    parts.card->setProperty("pcbLayerType", layerType);
    // Layer type 0 never carries the error mark, not even while m_errorLayerType is 0 itself.
    parts.card->setProperty("generationError", layerType != 0 && layerType == m_errorLayerType);
    parts.card->setProperty("attention", attention);
    parts.card->setMinimumWidth(0);
    // With the width hint ignored and no minimum, a long title or a wide row cannot push the card
    // beyond the width the page gives it.
    parts.card->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *column = new QVBoxLayout(parts.card);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    parts.header = new QFrame(parts.card);
    parts.header->setObjectName(QStringLiteral("strategyCardHeader"));
    parts.header->setMinimumHeight(38);
    parts.header->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    auto *headerRow = new QHBoxLayout(parts.header);
    headerRow->setContentsMargins(7, 7, 7, 7);
    headerRow->setSpacing(8);
    parts.title = new QLabel(parts.header);
    parts.title->setObjectName(QStringLiteral("strategyTitle"));
    parts.title->setWordWrap(true);
    parts.title->setTextFormat(Qt::PlainText);
    parts.title->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // Aligned in its cell, a wrapping label keeps the narrow width of its size hint and cuts
    // its last lines: it fills the cell and aligns its text instead.
    parts.title->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    headerRow->addWidget(parts.title, 1);
    column->addWidget(parts.header);
    parts.body = new QWidget(parts.card);
    parts.body->setObjectName(QStringLiteral("strategyCardBody"));
    parts.bodyLayout = new QVBoxLayout(parts.body);
    if (drillBody)
        parts.bodyLayout->setContentsMargins(10, 10, 7, 10);
    else
        parts.bodyLayout->setContentsMargins(10, 10, 10, 10);
    parts.bodyLayout->setSpacing(8);
    column->addWidget(parts.body);
    return parts;
}

// Checked means collapsed. The button goes in front of the title, and the result is null when the
// header has no horizontal layout or the card or body is missing.
QCheckBox *PCBStrategyWidget::collapseButton(const CardParts &parts)
{
    auto *headerRow = qobject_cast<QHBoxLayout *>(parts.header->layout());
    if (!headerRow || !parts.card || !parts.body)
        return nullptr;
    auto *button = new QCheckBox(parts.header);
    button->setObjectName(QStringLiteral("strategyCardCollapseButton"));
    button->setFixedSize(24, 24);
    headerRow->insertWidget(0, button, 0, Qt::AlignVCenter);
    parts.card->setProperty("collapsed", false);
    QFrame *card = parts.card;
    QWidget *body = parts.body;
    // The button is a descendant of the captured card, so the connection ends with it. Only the
    // body is hidden; the header stays, or there would be nothing left to expand the card with.
    // During a bulk change the expand-all state is not recomputed for each card.
    connect(button, &QCheckBox::toggled, this, [this, card, body](bool collapsed) {
        body->setVisible(!collapsed);
        card->setProperty("collapsed", collapsed);
        cardRepolish(card);
        if (!m_bulkCollapse)
            syncExpandAllState();
    });
    return button;
}

// Null for an empty text, which enableRowAndContainer uses to leave the button out.
QWidget *PCBStrategyWidget::descriptionButton(QWidget *parent, const QString &text)
{
    if (text.isEmpty())
        return nullptr;
    auto *button = new QToolButton(parent);
    button->setObjectName(QStringLiteral("strategyDescriptionInfo"));
    button->setAutoRaise(true);
    button->setIcon(QIcon(QStringLiteral(":/images/Basic/info.svg")));
    button->setIconSize(QSize(16, 16));
    button->setToolTip(text);
    button->setAccessibleName(text);
    return button;
}

QCheckBox *PCBStrategyWidget::switchBox(const QString &text, QWidget *parent)
{
    auto *box = new QCheckBox(text, parent);
    box->setObjectName(QStringLiteral("chkSwitchPCBStrategy"));
    box->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    box->setMinimumHeight(20);
    return box;
}

// Adds the enable row, when there is a switch or a description to put in it, and below it the
// settings container, which is made in either case. The returned layout is the container's, for
// the caller to fill.
QVBoxLayout *PCBStrategyWidget::enableRowAndContainer(const CardParts &parts, QCheckBox *enable,
                                                      bool enabled, const QString &description,
                                                      QWidget **container)
{
    if (!parts.bodyLayout || !parts.card)
        return nullptr;
    if (enable || !description.isEmpty()) {
        auto *row = new QWidget(parts.body);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(8);
        if (enable) {
            enable->setParent(row);
            rowLayout->addWidget(enable, 0, Qt::AlignLeft | Qt::AlignTop);
        }
        // The stretch keeps the switch at the left edge and the info button at the right, also
        // when one of them is absent.
        rowLayout->addStretch(1);
        if (QWidget *info = descriptionButton(row, description))
            rowLayout->addWidget(info, 0, Qt::AlignRight | Qt::AlignTop);
        parts.bodyLayout->addWidget(row);
    }
    auto *settings = new QWidget(parts.card);
    auto *layout = new QVBoxLayout(settings);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    parts.bodyLayout->addWidget(settings);
    // The first state comes from the enabled argument and not from the switch, whose signal fires
    // on changes only. The caller has to check the switch to match, or the two stay opposed with
    // every click.
    settings->setVisible(enabled);
    if (enable)
        connect(enable, &QCheckBox::toggled, settings, &QWidget::setVisible);
    if (container)
        *container = settings;
    return layout;
}

QCheckBox *PCBStrategyWidget::currentLayerOnlyBox(int layerType, bool enabled, QBoxLayout *layout,
                                                  QWidget *parent)
{
    QCheckBox *box = switchBox(tr("Show current layer only"), parent);
    box->setProperty("currentLayerOnlyKey", layerType);
    box->setEnabled(enabled);
    // A disabled box is shown unchecked even when its layer is the one in m_currentLayerOnly.
    box->setChecked(enabled && layerType == m_currentLayerOnly);
    layout->addWidget(box);
    // Connected after setChecked, so building the box does not itself call setCurrentLayerOnly.
    connect(box, &QCheckBox::toggled, this,
            [this, layerType](bool checked) { setCurrentLayerOnly(layerType, checked); });
    return box;
}

// A tool row preset with the tool: the tools of its library group to choose from; a row
// without a tool offers "None" and the tools of the kind the process takes.
CutterCmbWgt *PCBStrategyWidget::createToolCombo(const QString &toolId, int kind, QWidget *parent)
{
    auto *combo = new CutterCmbWgt(parent);
    combo->setMinimumWidth(0);
    combo->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    combo->setShowCheckVisible(false);
    combo->setDeleteVisible(false);
    const PcbToolLibrary library = pcbToolLibrarySnapshot();
    const QList<ToolGroup> groups = library.groups();
    if (!toolId.isEmpty())
        for (const ToolGroup &group : groups) {
            const QList<Tool> tools = group.getTools();
            for (const Tool &tool : tools)
                if (tool.getId() == toolId) {
                    // The first group that holds the tool wins, and the whole group is offered
                    // with the tool preset. An id found in no group falls through to the "None"
                    // row below.
                    combo->resetCutterList(tool, tools);
                    return combo;
                }
        }
    Tool none;
    none.setToolName(tr("None"));
    QList<Tool> choices{none};
    // A negative kind adds no tools, which leaves "None" as the single choice.
    if (kind >= 0)
        choices << collectPcbToolsOfKind(groups, static_cast<PcbToolKind>(kind));
    combo->resetCutterList(none, choices);
    return combo;
}

// -- rebuild --

void PCBStrategyWidget::clearCards()
{
    // Retired widgets leave the contents at once (so no lookup finds them) and are deleted
    // later: the control whose signal asked for the rebuild may be among them.
    while (QLayoutItem *item = verticalLayoutStrategies->takeAt(0)) {
        // A stretch has no widget, so only its item is deleted. Deleting the item of a card does
        // not delete the card, which is why the widget is retired separately.
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    // The anchor is forgotten with the cards, so it cannot be left pointing at a retired one.
    m_scrollAnchor = nullptr;
}

ProjectData &PCBStrategyWidget::cardProject() const
{
    return m_project.projectData();
}

// A reference into the project's document, not a copy: although the method is const, what is
// written through it changes the board.
PcbProjectState &PCBStrategyWidget::board() const
{
    return cardProject().pcbProject;
}

// Tells whether a process that is switched on still lacks a tool. A process that is off never asks
// for attention, and neither does a type without a branch here, such as silk.
bool PCBStrategyWidget::cardAttention(int layerType, const PcbLayerStrategy &strategy) const
{
    if (!strategy.machiningEnabled)
        return false;
    if (layerType == kCardCopper) {
        const QStringList ids = jsonArrayToStringList(strategy.parameters.value("copperToolIds"));
        // Only the first copper tool counts: an empty first id asks for attention even if a second
        // one is set.
        return ids.isEmpty() || ids.first().trimmed().isEmpty();
    }
    if (layerType == kCardMask || layerType == kCardOutline)
        return strategy.toolId.trimmed().isEmpty();
    if (layerType == kCardDrill) {
        bool any = false;
        for (const PcbDrillGroup &g : board().drillGroups) {
            // Groups of the other side, without holes, or without a usable diameter need no tool
            // and are passed over. With tools "T1" and "" on two remaining groups the card asks
            // for attention; with "T1" and "T2" it does not.
            if (static_cast<int>(g.executionSide) != m_side || g.features.isEmpty() ||
                !std::isfinite(g.nominalToolDiameterMm) || g.nominalToolDiameterMm <= 0.0)
                continue;
            any = true;
            if (g.toolId.trimmed().isEmpty())
                return true;
        }
        // No group left to drill, while drilling is on, asks for attention as well.
        return !any;
    }
    return false;
}

// Builds the page anew from the board document. The old cards go first; a drill page then gets at
// most the drill card and returns early, while other pages get the outline setup, the process
// cards and the outline card, in that order.
void PCBStrategyWidget::rebuildCards()
{
    clearCards();
    const PcbProjectState &pcb = board();
    const int drillSide = pcbDrillSideForBoardMode(pcb.boardMode);
    const int outlineSide = pcbEffectiveOutlineSide(pcb);
    int count = 0;
    if (m_drill) {
        const PcbLayerStrategy *s = pcbFindLayerStrategy(pcb, m_side, PcbLayerType::Drill);
        if (s && !s->sourceIds.isEmpty()) {
            buildDrillCard(*s);
            count = 1;
        }
        // The stretch takes the spare height, so the cards stay together at the top.
        verticalLayoutStrategies->addStretch(1);
        labelEmpty->setVisible(count == 0);
        scrollArea->setVisible(count > 0);
        // Called after the scroll area's visibility is set, because settleCards does nothing while
        // the contents are hidden.
        settleCards();
        syncExpandAllState();
        return;
    }
    const PcbOutlineSideStatus status = outlineStatus(m_side);
    // Without an outline side (0) this is false and no status is asked for. The status already
    // read is reused when the outline lies on the page's own side.
    m_copperToolsChoosable =
        outlineSide != 0 &&
        pcbCopperOutlineUsable(outlineSide == m_side ? status : outlineStatus(outlineSide));
    // Side 1 shows the setup card whenever it is in use; the other side shows it only when it is
    // the outline side.
    if (status.sideInUse && (m_side == 1 || status.isOutlineSide)) {
        buildOutlineSetupCard(status);
        count = 1;
    }
    for (const int type : {kCardCopper, kCardSilk, kCardMask, kCardDrill, kCardOutline}) {
        const PcbLayerStrategy *s =
            pcbFindLayerStrategy(pcb, m_side, static_cast<PcbLayerType>(type));
        // The null test has to come first, since the second call takes the strategy by reference.
        if (!s || !pcbProcessCardShown(pcb, m_side, *s))
            continue;
        buildProcessCard(type, *s);
        ++count;
    }
    // This card belongs to the drill side's page, even when the outline lies on the other side;
    // the status tested is therefore the outline side's, not the page's.
    if (m_side == drillSide && outlineSide != 0) {
        const PcbOutlineSideStatus outline =
            outlineSide == m_side ? status : outlineStatus(outlineSide);
        if (outline.sideInUse && !outline.mappedOutlineAvailable) {
            buildOutlineCard();
            ++count;
        }
    }
    verticalLayoutStrategies->addStretch(1);
    labelEmpty->setVisible(count == 0);
    scrollArea->setVisible(count > 0);
    settleCards();
    updateSummary();
    // Runs last, once the new cards with their collapse buttons exist.
    syncExpandAllState();
}

// Cards added to a page that is up are shown by a queued call, and each of their nested rows
// then asks its parent for room one event turn after the other: until the last turn the rows
// were drawn over each other in too low a card. Shown here, the cards take their room at once.
void PCBStrategyWidget::settleCards()
{
    // This is false also when a parent is hidden; the cards are then shown along with the page.
    if (!scrollAreaWidgetContents->isVisible())
        return;
    // The name is the one cardSkeleton gives. Retired cards waiting for deletion have lost their
    // parent, so they are not found and not shown again.
    for (QFrame *card : scrollAreaWidgetContents->findChildren<QFrame *>(
             QStringLiteral("strategyCard"), Qt::FindDirectChildrenOnly))
        card->show();
    verticalLayoutStrategies->activate();
    // A null receiver delivers the pending layout requests of all this thread's objects, so the
    // nested rows are settled too before the next paint.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}
