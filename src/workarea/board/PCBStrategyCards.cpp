// The cards of a strategy page: every card is built from the same frame (a header with the
// collapse button and the title, a body with the enable row, a settings container shown while
// the process is on) and holds no data of its own; each control shows a field of the board
// document and writes it back through the panel's edits.

#include "PCBStrategyWidget.h"

#include "../DesignAreaController.h"
#include "PCBBoardGeneration.h"
#include "internal/PCBOutlineState.h"
#include "PCBStrategySync.h"

#include <operations/CutterCmbWgt.h>
#include <pcb/PcbDrillToolEntries.h>
#include <pcb/PcbHoleGroups.h>
#include <pcb/PcbOutlineState.h>
#include <pcb/PcbProcessParameters.h>
#include <pcb/PcbStrategySync.h>
#include <pcb/PcbToolRules.h>
#include <project/PcbProjectState.h>
#include <project/ProjectData.h>
#include <project/ProjectManager.h>
#include <sections/SectionModals.h>
#include <widgets/UnitDoubleSpinBox.h>
#include <widgets/UnitSpinBox.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <memory>

namespace {

ProjectData &cardProject()
{
    return ProjectManager::instance()->projectData();
}

PcbProjectState &board()
{
    return cardProject().pcbProject;
}

// The drill tool list's edits on the open board; the operations drilling holes whose group
// an edit changed are sent back to be generated.
PcbDrillEntryEditor drillEntries(const PcbToolLibrary &library, DesignAreaController *area)
{
    return PcbDrillEntryEditor{board(), library, sceneDrillInvalidation(cardProject(), area)};
}

void cardRepolish(QWidget *widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

constexpr int kCardCopper = static_cast<int>(PcbLayerType::Copper);
constexpr int kCardMask = static_cast<int>(PcbLayerType::Soldermask);
constexpr int kCardSilk = static_cast<int>(PcbLayerType::Silkscreen);
constexpr int kCardDrill = static_cast<int>(PcbLayerType::Drill);
constexpr int kCardOutline = static_cast<int>(PcbLayerType::Outline);

const QString kCardMiddleDot = QString::fromUtf8("  \u00b7  ");

QString cardSideName(int side)
{
    return side == 2 ? PCBStrategyWidget::tr("Bottom") : PCBStrategyWidget::tr("Top");
}

// A number written with three decimals and no trailing zeros, in bold, with its unit.
QString formatHoleSizeHtml(double size)
{
    QString s = QString::number(size, 'f', 3);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return QStringLiteral("<b>%1&nbsp;mm</b>").arg(s);
}

// Round holes and other features apart, each size once, smallest first; the texts are
// escaped before the sizes go in, so a translation cannot inject markup.
QString holeSummaryHtml(QList<PcbDrillFeature> features, bool unassigned)
{
    std::stable_sort(features.begin(), features.end(),
                     [](const PcbDrillFeature &a, const PcbDrillFeature &b) {
                         return a.featureSizeMm < b.featureSizeMm;
                     });
    QStringList round;
    QStringList other;
    for (const PcbDrillFeature &f : features) {
        QStringList &list = f.featureType == PcbDrillFeatureType::RoundHole ? round : other;
        const QString text = formatHoleSizeHtml(f.featureSizeMm);
        if (!list.contains(text))
            list << text;
    }
    QStringList lines;
    if (unassigned)
        lines << PCBStrategyWidget::tr("Unassigned holes — add or change tools before calculating.")
                     .toHtmlEscaped();
    if (!round.isEmpty())
        lines << PCBStrategyWidget::tr("Holes: %1").toHtmlEscaped().arg(round.join(kCardMiddleDot));
    if (!other.isEmpty())
        lines << PCBStrategyWidget::tr("Slot holes: %1")
                     .toHtmlEscaped()
                     .arg(other.join(kCardMiddleDot));
    if (features.isEmpty())
        lines << PCBStrategyWidget::tr("No assigned holes").toHtmlEscaped();
    return lines.join(QStringLiteral("<br/>"));
}

QLabel *holeSummaryLabel(const QList<PcbDrillFeature> &features, bool unassigned, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(unassigned ? QStringLiteral("unassignedDrillHoles")
                                    : QStringLiteral("strategyProcess"));
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setText(holeSummaryHtml(features, unassigned));
    return label;
}

QString processCardTitle(int layerType)
{
    switch (layerType) {
    case kCardCopper:
        return PCBStrategyWidget::tr("Copper Layer");
    case kCardMask:
        return PCBStrategyWidget::tr("Solder Mask Opening");
    case kCardSilk:
        return PCBStrategyWidget::tr("Silkscreen Laser");
    case kCardDrill:
        return PCBStrategyWidget::tr("Dowel Pins");
    case kCardOutline:
        return PCBStrategyWidget::tr("Outline Layer");
    default:
        return PCBStrategyWidget::tr("PCB Layer");
    }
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
    field->setUnitText(PCBStrategyWidget::tr(" mm").trimmed());
    field->setFixedWidth(196);
    return field;
}

} // namespace

// The select, confirm and cancel buttons of the outline setup card with the poll that
// counts the selected contours while the user picks them.
class PCBStrategyWidget::OutlineSelectionRow
{
public:
    PCBStrategyWidget *panel = nullptr;
    QPushButton *select = nullptr;
    QPushButton *confirm = nullptr;
    QPushButton *cancel = nullptr;
    QTimer *timer = nullptr;
    bool hasOutline = false;
    bool enabled = false;

    void refresh(int n) const
    {
        const bool selecting = panel->m_outlineSelecting;
        select->setProperty("outlineSelectionDraft", selecting);
        select->setEnabled(enabled);
        cancel->setEnabled(enabled);
        confirm->setEnabled(enabled && n >= 1);
        QString icon;
        if (selecting) {
            select->setText(n < 1 ? PCBStrategyWidget::tr("Select")
                                  : PCBStrategyWidget::tr("%1 Objects").arg(n));
            icon = n < 1 ? QStringLiteral(":/images/ToolPath/btnChoose0Obj.svg")
                         : QStringLiteral(":/images/ToolPath/btnChooseHaveObj.svg");
            confirm->setVisible(n >= 1);
            cancel->setVisible(true);
        } else if (hasOutline) {
            select->setText(PCBStrategyWidget::tr("Selected"));
            icon = QStringLiteral(":/images/ToolPath/btnChooseHaveObjSucc.svg");
            confirm->setVisible(false);
            cancel->setVisible(true);
        } else {
            select->setText(PCBStrategyWidget::tr("Select"));
            icon = QStringLiteral(":/images/ToolPath/btnChoose0Obj.svg");
            confirm->setVisible(false);
            cancel->setVisible(false);
        }
        select->setIcon(QIcon(icon));
        cardRepolish(select);
    }
    int selectedCount() const
    {
        DesignAreaController *area = panel->m_designArea;
        return countSelectedOutlineContours(cardProject(), panel->m_side,
                                            area ? area->scene() : nullptr);
    }
};

// -- card frame --

PCBStrategyWidget::CardParts PCBStrategyWidget::cardSkeleton(int layerType, bool attention,
                                                             bool drillBody)
{
    CardParts parts;
    parts.card = new QFrame(scrollAreaWidgetContents);
    parts.card->setObjectName(QStringLiteral("strategyCard"));
    parts.card->setProperty("pcbLayerType", layerType);
    parts.card->setProperty("generationError", layerType != 0 && layerType == m_errorLayerType);
    parts.card->setProperty("attention", attention);
    parts.card->setMinimumWidth(0);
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
    connect(button, &QCheckBox::toggled, this, [this, card, body](bool collapsed) {
        body->setVisible(!collapsed);
        card->setProperty("collapsed", collapsed);
        cardRepolish(card);
        if (!m_bulkCollapse)
            syncExpandAllState();
    });
    return button;
}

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
    box->setChecked(enabled && layerType == m_currentLayerOnly);
    layout->addWidget(box);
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
                    combo->resetCutterList(tool, tools);
                    return combo;
                }
        }
    Tool none;
    none.setToolName(tr("None"));
    QList<Tool> choices{none};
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
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        delete item;
    }
    m_scrollAnchor = nullptr;
}

bool PCBStrategyWidget::cardAttention(int layerType, const PcbLayerStrategy &strategy) const
{
    if (!strategy.machiningEnabled)
        return false;
    if (layerType == kCardCopper) {
        const QStringList ids = jsonArrayToStringList(strategy.parameters.value("copperToolIds"));
        return ids.isEmpty() || ids.first().trimmed().isEmpty();
    }
    if (layerType == kCardMask || layerType == kCardOutline)
        return strategy.toolId.trimmed().isEmpty();
    if (layerType == kCardDrill) {
        bool any = false;
        for (const PcbDrillGroup &g : board().drillGroups) {
            if (static_cast<int>(g.executionSide) != m_side || g.features.isEmpty() ||
                !std::isfinite(g.nominalToolDiameterMm) || g.nominalToolDiameterMm <= 0.0)
                continue;
            any = true;
            if (g.toolId.trimmed().isEmpty())
                return true;
        }
        return !any;
    }
    return false;
}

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
        verticalLayoutStrategies->addStretch(1);
        labelEmpty->setVisible(count == 0);
        scrollArea->setVisible(count > 0);
        settleCards();
        syncExpandAllState();
        return;
    }
    const PcbOutlineSideStatus status = outlineStatus(m_side);
    m_copperToolsChoosable =
        outlineSide != 0 &&
        pcbCopperOutlineUsable(outlineSide == m_side ? status : outlineStatus(outlineSide));
    if (status.sideInUse && (m_side == 1 || status.isOutlineSide)) {
        buildOutlineSetupCard(status);
        count = 1;
    }
    for (const int type : {kCardCopper, kCardSilk, kCardMask, kCardDrill, kCardOutline}) {
        const PcbLayerStrategy *s =
            pcbFindLayerStrategy(pcb, m_side, static_cast<PcbLayerType>(type));
        if (!s || !pcbProcessCardShown(pcb, m_side, *s))
            continue;
        buildProcessCard(type, *s);
        ++count;
    }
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
    syncExpandAllState();
}

// Cards added to a page that is up are shown by a queued call, and each of their nested rows
// then asks its parent for room one event turn after the other: until the last turn the rows
// were drawn over each other in too low a card. Shown here, the cards take their room at once.
void PCBStrategyWidget::settleCards()
{
    if (!scrollAreaWidgetContents->isVisible())
        return;
    for (QFrame *card : scrollAreaWidgetContents->findChildren<QFrame *>(
             QStringLiteral("strategyCard"), Qt::FindDirectChildrenOnly))
        card->show();
    verticalLayoutStrategies->activate();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

void PCBStrategyWidget::buildProcessCard(int type, const PcbLayerStrategy &strategy)
{
    const PcbProjectState &pcb = board();
    const bool locked = readOnly();
    CardParts parts = cardSkeleton(type, cardAttention(type, strategy));
    parts.title->setText(processCardTitle(type));
    QCheckBox *enable = switchBox(
        type == kCardSilk ? tr("Enable laser processing") : tr("Enable machining"), parts.card);
    enable->setProperty("cardEnable", true);
    enable->setChecked(strategy.machiningEnabled);
    enable->setEnabled(!locked);
    collapseButton(parts);
    const QString description = type == kCardOutline ? outlineDescription()
                                : type == kCardDrill ? holeGroupsText()
                                                     : QString();
    QVBoxLayout *layout =
        enableRowAndContainer(parts, enable, strategy.machiningEnabled, description, nullptr);
    if (type != kCardDrill) {
        // File names come from outside: shown as plain text, never as markup.
        QStringList names;
        for (const QString &id : strategy.sourceIds)
            if (const PcbSource *source = pcb.findSource(id))
                names << (source->displayName.isEmpty() ? source->originalFileName
                                                        : source->displayName);
        if (!names.isEmpty()) {
            auto *sources = new QLabel(names.join(QLatin1Char('\n')), parts.card);
            sources->setObjectName(QStringLiteral("strategySources"));
            sources->setTextFormat(Qt::PlainText);
            sources->setWordWrap(true);
            sources->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            layout->addWidget(sources);
        }
        currentLayerOnlyBox(type, true, layout, parts.card);
    }
    connect(enable, &QCheckBox::toggled, this, [this, type](bool checked) {
        if (!m_refreshing)
            setProcessEnabled(type, checked);
    });
    if (type == kCardCopper || type == kCardMask) {
        auto *row = new QWidget(parts.card);
        auto *rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(8);
        rowLayout->addWidget(new QLabel(tr("End Depth"), row));
        rowLayout->addStretch(1);
        UnitDoubleSpinBox *depth = cardMillimetreField(0.01, 100.0, 2, 0.01, row);
        depth->setObjectName(QStringLiteral("strategyEndDepth"));
        depth->setValue(pcbEndDepthMm(strategy));
        depth->setEnabled(!locked);
        rowLayout->addWidget(depth);
        layout->addWidget(row);
        row->setVisible(strategy.machiningEnabled);
        connect(enable, &QCheckBox::toggled, row, &QWidget::setVisible);
        if (type == kCardCopper)
            connect(depth, &UnitDoubleSpinBox::editingFinished, this,
                    [this, depth] { onCopperDepthEdited(depth->value()); });
        else
            connect(depth, qOverload<double>(&UnitDoubleSpinBox::valueChanged), this,
                    [this](double value) {
                        setProcessParameter(kCardMask, QStringLiteral("endDepthMm"), value);
                    });
    }
    if (type == kCardSilk)
        buildLaserSection(strategy, layout, parts.card);
    if (type == kCardCopper || type == kCardMask || type == kCardOutline)
        buildToolSection(type, strategy, layout, parts.card, enable);
    if (type == kCardDrill)
        buildDowelPins(strategy, layout, parts.card, enable);
    verticalLayoutStrategies->addWidget(parts.card);
}

void PCBStrategyWidget::onCopperDepthEdited(double value)
{
    if (m_refreshing || !pcbSetCopperEndDepth(board(), m_side, value))
        return;
    // The refresh analyses the copper tools again for the new depth.
    markModified();
    refreshStrategyCards();
    emit sigStrategyChanged();
}

void PCBStrategyWidget::buildToolSection(int type, const PcbLayerStrategy &strategy,
                                         QVBoxLayout *layout, QWidget *card, QCheckBox *enable)
{
    // The copper's tools are dropped while the outline is not confirmed (the synchronisation
    // does so at every showing), so none is offered until it is: a pick would be lost unseen.
    const bool waiting = type == kCardCopper && !m_copperToolsChoosable;
    const bool locked = readOnly() || waiting;
    auto *section = new QWidget(card);
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    layout->addWidget(section);
    section->setVisible(strategy.machiningEnabled);
    connect(enable, &QCheckBox::toggled, section, &QWidget::setVisible);
    if (type == kCardOutline) {
        QCheckBox *tab = switchBox(tr("Enable Tab"), section);
        tab->setChecked(board().outlineSupportEnabled);
        tab->setEnabled(!locked);
        column->addWidget(tab);
        connect(tab, &QCheckBox::toggled, this, [this](bool on) {
            if (m_refreshing || !pcbSetOutlineSupportEnabled(board(), on))
                return;
            markModified();
            emit sigStrategyChanged();
        });
    }
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto *label = new QLabel(tr("Machining tool"), section);
    label->setObjectName(QStringLiteral("strategyFieldLabel"));
    row->addWidget(label);
    row->addStretch(1);
    QPushButton *addSecond = nullptr;
    if (type == kCardCopper) {
        addSecond = new QPushButton(QStringLiteral("+"), section);
        addSecond->setObjectName(QStringLiteral("btnAddCopperTool"));
        addSecond->setFixedSize(24, 24);
        addSecond->setToolTip(tr("Add second tool"));
        addSecond->setAccessibleName(tr("Add second tool"));
        addSecond->setEnabled(!locked);
        row->addWidget(addSecond);
    }
    column->addLayout(row);
    const QStringList copperIds = jsonArrayToStringList(strategy.parameters.value("copperToolIds"));
    const int slotCount = type == kCardCopper ? 2 : 1;
    const int kind = type == kCardCopper ? static_cast<int>(PcbToolKind::CopperEngraving)
                     : type == kCardMask ? static_cast<int>(PcbToolKind::SolderMask)
                                         : static_cast<int>(PcbToolKind::OutlineCorn);
    for (int i = 0; i < slotCount; ++i) {
        const QString id = type == kCardCopper ? (i < copperIds.size() ? copperIds[i] : QString())
                                               : strategy.toolId;
        // The copper's second tool is the corn bit that clears large areas.
        CutterCmbWgt *combo =
            createToolCombo(id, i > 0 ? static_cast<int>(PcbToolKind::HoleCorn) : kind, section);
        combo->setObjectName(QStringLiteral("strategyToolSlot%1").arg(i));
        combo->setDeleteVisible(i > 0);
        combo->setEnabled(!locked);
        column->addWidget(combo);
        connect(combo, &CutterCmbWgt::sigCutterChanged, this,
                [this, type, i](const Tool &tool) { setProcessTool(type, tool.getId(), i); });
        if (i == 0)
            continue;
        const bool shown = strategy.parameters.value("copperSecondToolVisible").toBool(true) ||
                           (copperIds.size() > 1 && !copperIds[1].isEmpty());
        combo->setVisible(shown);
        addSecond->setVisible(!shown);
        connect(combo, &CutterCmbWgt::sigDelete, this, [this, combo, addSecond] {
            if (readOnly() ||
                !SectionModals::ask(this, tr("Delete tool"),
                                    tr("Delete this tool from the machining strategy?")))
                return;
            Tool none;
            none.setToolName(tr("None"));
            combo->resetCutterList(none, {none});
            setProcessTool(kCardCopper, QString(), 1);
            setProcessParameter(kCardCopper, QStringLiteral("copperSecondToolVisible"), false);
            combo->hide();
            addSecond->show();
        });
        connect(addSecond, &QPushButton::clicked, this, [this, combo, addSecond] {
            if (readOnly())
                return;
            setProcessParameter(kCardCopper, QStringLiteral("copperSecondToolVisible"), true);
            combo->show();
            addSecond->hide();
        });
    }
    if (type == kCardMask) {
        // A list of "None" alone says nothing: the card tells what the process takes.
        const PcbToolLibrary library = pcbToolLibrarySnapshot();
        Tool chosen;
        if (collectPcbToolsOfKind(library.groups(), PcbToolKind::SolderMask).isEmpty() &&
            !library.findTool(strategy.toolId, chosen)) {
            auto *none = new QLabel(
                tr("The tool library has no solder mask remover: an engraving tool named "
                   "\"Solder Mask Remover\", or one in a tool group named \"Solder Mask "
                   "Removal\". Add one in the tool library, or switch this process off."),
                section);
            none->setObjectName(QStringLiteral("solderMaskToolNote"));
            none->setTextFormat(Qt::PlainText);
            none->setWordWrap(true);
            none->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            column->addWidget(none);
        }
    }
    if (waiting) {
        auto *wait = new QLabel(tr("Confirm the board outline first: the copper tools are "
                                   "chosen once it is set."),
                                section);
        wait->setObjectName(QStringLiteral("copperToolsWaitForOutline"));
        wait->setWordWrap(true);
        wait->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        column->addWidget(wait);
    }
    if (type == kCardCopper) {
        // Under the tools it speaks of. Analysis texts are plain: numbers and tool names only.
        // A saved note of the strategy's tools comes back with a reopened board.
        const QString saved = pcbCopperToolNote(strategy);
        if (!saved.isEmpty())
            m_copperNote = saved;
        auto *note = new QLabel(m_copperNote, section);
        note->setObjectName(QStringLiteral("copperToolNote"));
        note->setTextFormat(Qt::PlainText);
        note->setWordWrap(true);
        note->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        note->setVisible(!m_copperNote.isEmpty());
        column->addWidget(note);
        m_copperNoteLabel = note;
    }
}

void PCBStrategyWidget::buildDowelPins(const PcbLayerStrategy &strategy, QVBoxLayout *layout,
                                       QWidget *card, QCheckBox *enable)
{
    const bool locked = readOnly();
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    bool any = false;
    for (const PcbDrillGroup &group : board().drillGroups) {
        if (static_cast<int>(group.executionSide) != m_side ||
            group.groupKey != QLatin1String("registration-pins") || group.features.isEmpty() ||
            !std::isfinite(group.nominalToolDiameterMm) || group.nominalToolDiameterMm <= 0.0)
            continue;
        any = true;
        auto *settings = new QWidget(card);
        settings->setObjectName(QStringLiteral("dowelPinsSettings"));
        auto *column = new QVBoxLayout(settings);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        layout->addWidget(settings);
        if (!strategy.sourceIds.isEmpty()) {
            auto *title = new QLabel(tr("Dowel Pins"), settings);
            title->setObjectName(QStringLiteral("strategyTitle"));
            column->addWidget(title);
        }
        auto *depthRow = new QWidget(settings);
        auto *rowLayout = new QHBoxLayout(depthRow);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(8);
        rowLayout->addWidget(new QLabel(tr("End Depth"), depthRow));
        rowLayout->addStretch(1);
        UnitDoubleSpinBox *depth = cardMillimetreField(0.01, 100.0, 2, 0.1, depthRow);
        depth->setObjectName(QStringLiteral("dowelPinsEndDepth"));
        // Unset, the depth the pins' drill reaches, as the plan takes it.
        Tool drill;
        const double unset = pcbToolLibrarySnapshot().findTool(group.toolId, drill)
                                 ? pcbDefaultDowelPinDepthMm(drill)
                                 : kPcbDowelPinEndDepthMm;
        depth->setValue(strategy.parameters.value("registrationPinEndDepthMm").toDouble(unset));
        depth->setEnabled(!locked);
        rowLayout->addWidget(depth);
        column->addWidget(depthRow);
        depthRow->setVisible(strategy.machiningEnabled);
        connect(enable, &QCheckBox::toggled, depthRow, &QWidget::setVisible);
        // Taken when editing ends or a step is made, not on every key.
        connect(depth, &UnitDoubleSpinBox::editingFinished, this, [this, depth] {
            setProcessParameter(kCardDrill, QStringLiteral("registrationPinEndDepthMm"),
                                depth->value());
        });
        CutterCmbWgt *combo =
            createToolCombo(group.toolId, static_cast<int>(PcbToolKind::DowelPinDrill), settings);
        combo->setEnabled(!locked);
        column->addWidget(combo);
        const QString groupId = group.groupId;
        connect(combo, &CutterCmbWgt::sigCutterChanged, this,
                [this, groupId](const Tool &tool) { setDrillGroupTool(groupId, tool.getId()); });
        column->addWidget(holeSummaryLabel(group.features, false, settings));
    }
    if (!any) {
        auto *label = new QLabel(
            tr("Hole diameters are unavailable; the source-level drill strategy is saved."), card);
        label->setObjectName(QStringLiteral("strategyProcess"));
        label->setWordWrap(true);
        layout->addWidget(label);
    }
}

void PCBStrategyWidget::buildLaserSection(const PcbLayerStrategy &strategy, QVBoxLayout *layout,
                                          QWidget *card)
{
    const bool locked = readOnly();
    const PcbSilkscreenParameters values = PcbSilkscreenParameters::read(strategy.parameters);
    auto *section = new QWidget(card);
    section->setObjectName(QStringLiteral("laserSection"));
    auto *column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *modeLabel = new QLabel(tr("Processing mode"), section);
    modeLabel->setObjectName(QStringLiteral("strategyFieldLabel"));
    column->addWidget(modeLabel);
    auto *mode = new QLabel(tr("Line"), section);
    mode->setObjectName(QStringLiteral("strategyProcess"));
    column->addWidget(mode);
    auto *form = new QFormLayout;
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(8);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    column->addLayout(form);
    using namespace PcbSilkscreenRange;
    const auto number = [&](const QString &label, const char *name, double min, double max,
                            int decimals, double step, const QString &unit, double value) {
        auto *field = new UnitDoubleSpinBox(section);
        field->setObjectName(QLatin1String(name));
        field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        field->setRange(min, max);
        field->setDecimals(decimals);
        field->setSingleStep(step);
        field->setUnitText(unit.trimmed());
        field->setValue(value);
        field->setEnabled(!locked);
        form->addRow(label, field);
        return field;
    };
    const auto whole = [&](const QString &label, const char *name, int min, int max, bool negatives,
                           const QString &unit, int value) {
        auto *field = new UnitSpinBox(section);
        field->setObjectName(QLatin1String(name));
        field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        field->setAllowNegative(negatives);
        field->setRange(min, max);
        field->setUnitText(unit.trimmed());
        field->setValue(value);
        field->setEnabled(!locked);
        form->addRow(label, field);
        return field;
    };
    UnitDoubleSpinBox *speed = number(tr("Speed"), "laserSpeed", kSpeedMin, kSpeedMax, 2, 1,
                                      tr(" mm/min"), values.speedMmPerMin);
    UnitDoubleSpinBox *power = number(tr("Laser power"), "laserPower", kPowerMin, kPowerMax, 1, 1,
                                      tr(" %"), values.powerPercent);
    UnitDoubleSpinBox *interval =
        number(tr("Line interval"), "laserLineInterval", kLineIntervalMin, kLineIntervalMax, 3,
               0.01, tr(" mm"), values.lineIntervalMm);
    auto *bidirectional = new QCheckBox(tr("Bidirectional fill"), section);
    bidirectional->setObjectName(QStringLiteral("laserBidirectional"));
    bidirectional->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bidirectional->setChecked(values.bidirectional);
    bidirectional->setEnabled(!locked);
    form->addRow(QString(), bidirectional);
    UnitSpinBox *angle = whole(tr("Scan angle"), "laserScanAngle", kScanAngleMin, kScanAngleMax,
                               true, tr("°"), values.scanAngleDeg);
    UnitDoubleSpinBox *zOffset = number(tr("Z offset"), "laserZOffset", kZOffsetMin, kZOffsetMax, 2,
                                        1, tr(" mm"), values.zOffsetMm);
    UnitSpinBox *passes =
        whole(tr("Passes"), "laserPasses", kPassesMin, kPassesMax, false, QString(), values.passes);
    layout->addWidget(section);
    section->hide();
    // Connected once the values are set, so building stores nothing.
    const auto bindDouble = [this](UnitDoubleSpinBox *field, const QString &key) {
        connect(field, qOverload<double>(&UnitDoubleSpinBox::valueChanged), this,
                [this, key](double value) { setSilkscreenParameter(key, value); });
    };
    bindDouble(speed, QStringLiteral("speedMmPerMin"));
    bindDouble(power, QStringLiteral("powerPercent"));
    bindDouble(interval, QStringLiteral("lineIntervalMm"));
    bindDouble(zOffset, QStringLiteral("zOffsetMm"));
    connect(bidirectional, &QCheckBox::toggled, this,
            [this](bool on) { setSilkscreenParameter(QStringLiteral("bidirectional"), on); });
    connect(angle, &UnitSpinBox::valueChanged, this,
            [this](int value) { setSilkscreenParameter(QStringLiteral("scanAngleDeg"), value); });
    connect(passes, &UnitSpinBox::valueChanged, this,
            [this](int value) { setSilkscreenParameter(QStringLiteral("passes"), value); });
}

void PCBStrategyWidget::buildDrillCard(const PcbLayerStrategy &strategy)
{
    const bool locked = readOnly();
    CardParts parts = cardSkeleton(kCardDrill, cardAttention(kCardDrill, strategy), true);
    parts.title->setText(tr("Drill Layer"));
    auto *headerRow = qobject_cast<QHBoxLayout *>(parts.header->layout());
    auto *reset = new QToolButton(parts.header);
    reset->setObjectName(QStringLiteral("btnImgResetDrillTools"));
    reset->setAutoRaise(true);
    reset->setIcon(QIcon(QStringLiteral(":/images/Basic/refresh.svg")));
    reset->setIconSize(QSize(18, 18));
    reset->setFixedSize(28, 28);
    reset->setToolTip(
        tr("Reset drill tools: restore default tools for ordinary holes on this side"));
    reset->setAccessibleName(tr("Reset drill tools"));
    reset->setEnabled(!locked);
    headerRow->addWidget(reset, 0, Qt::AlignRight | Qt::AlignVCenter);
    QCheckBox *collapse = collapseButton(parts);

    auto *row = new QWidget(parts.body);
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(8);
    QCheckBox *enable = switchBox(tr("Enable machining"), row);
    enable->setProperty("cardEnable", true);
    enable->setChecked(strategy.machiningEnabled);
    enable->setEnabled(!locked);
    rowLayout->addWidget(enable, 0, Qt::AlignLeft | Qt::AlignVCenter);
    rowLayout->addStretch(1);
    auto *info = new QToolButton(row);
    info->setObjectName(QStringLiteral("drillDescriptionInfo"));
    info->setAutoRaise(true);
    info->setIcon(QIcon(QStringLiteral(":/images/Basic/info.svg")));
    info->setIconSize(QSize(16, 16));
    info->setToolTip(holeGroupsText());
    info->setAccessibleName(holeGroupsText());
    info->setFixedSize(28, 28);
    rowLayout->addWidget(info, 0, Qt::AlignRight | Qt::AlignVCenter);
    parts.bodyLayout->addWidget(row);

    auto *settings = new QWidget(parts.body);
    settings->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    auto *column = new QVBoxLayout(settings);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    parts.bodyLayout->addWidget(settings, 1);
    settings->setVisible(strategy.machiningEnabled);
    currentLayerOnlyBox(kCardDrill, true, column, settings);
    auto *listBox = new QWidget(settings);
    auto *listColumn = new QVBoxLayout(listBox);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(8);
    auto *divider = new QFrame(listBox);
    divider->setObjectName(QStringLiteral("drillToolsDivider"));
    divider->setFixedHeight(1);
    listColumn->addWidget(divider);
    auto *scroll = new QScrollArea(listBox);
    scroll->setObjectName(QStringLiteral("drillToolsScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->setMinimumHeight(180);
    scroll->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Expanding);
    auto *contents = new QWidget;
    contents->setObjectName(QStringLiteral("drillToolsContents"));
    contents->setMinimumWidth(0);
    contents->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
    auto *entries = new QVBoxLayout(contents);
    entries->setContentsMargins(0, 0, 2, 0);
    entries->setSpacing(8);
    entries->setSizeConstraint(QLayout::SetMinimumSize);
    buildDrillToolEntries(entries, contents, listColumn);
    auto *addRow = new QHBoxLayout;
    auto *add = new QPushButton(tr("Add tool"), contents);
    add->setObjectName(QStringLiteral("btnDrillToolTest"));
    add->setCursor(Qt::ArrowCursor);
    add->setFixedHeight(36);
    add->setEnabled(!locked);
    addRow->addWidget(add, 1);
    entries->addLayout(addRow);
    connect(add, &QPushButton::clicked, this, &PCBStrategyWidget::onAddDrillTool);
    entries->addStretch(1);
    scroll->setWidget(contents);
    listColumn->addWidget(scroll, 1);
    column->addWidget(listBox, 1);

    QFrame *card = parts.card;
    const auto size = [this, card, enable, collapse] {
        const bool open = enable->isChecked() && !(collapse && collapse->isChecked());
        card->setSizePolicy(QSizePolicy::Ignored,
                            open ? QSizePolicy::Expanding : QSizePolicy::Maximum);
        verticalLayoutStrategies->setStretchFactor(card, open ? 1 : 0);
    };
    connect(enable, &QCheckBox::toggled, this, [this, settings, size](bool checked) {
        settings->setVisible(checked);
        size();
        if (!m_refreshing)
            setProcessEnabled(kCardDrill, checked);
    });
    if (collapse)
        connect(collapse, &QCheckBox::toggled, this, size);
    connect(reset, &QToolButton::clicked, this, &PCBStrategyWidget::onResetDrillTools);
    verticalLayoutStrategies->addWidget(card);
    size();
}

// -- the drill tool entries --

void PCBStrategyWidget::buildDrillToolEntries(QVBoxLayout *entries, QWidget *contents,
                                              QVBoxLayout *outer)
{
    const PcbProjectState &pcb = board();
    const bool locked = readOnly();
    for (const PcbDrillGroup &g : pcb.drillGroups)
        if (static_cast<int>(g.executionSide) == m_side &&
            g.groupKey == kPcbUnassignedDrillGroupKey) {
            if (outer)
                outer->addWidget(holeSummaryLabel(g.features, true, outer->parentWidget()));
            else
                entries->addWidget(holeSummaryLabel(g.features, true, contents));
        }
    const QList<PcbDrillToolEntry> list = pcbDrillToolEntries(pcb, m_side);
    if (!m_lastDrillEntryId.isEmpty() &&
        std::none_of(list.begin(), list.end(), [this](const PcbDrillToolEntry &e) {
            return e.entryId == m_lastDrillEntryId;
        }))
        m_lastDrillEntryId.clear();
    const PcbToolLibrary library = pcbToolLibrarySnapshot();
    for (const PcbDrillToolEntry &entry : list) {
        auto *row = new QFrame(contents);
        row->setObjectName(QStringLiteral("drillToolEntry"));
        row->setProperty("entryId", entry.entryId);
        row->setProperty("toolId", entry.toolId);
        row->setProperty("active", entry.entryId == m_lastDrillEntryId);
        row->setProperty("drillToolEntryId", entry.entryId);
        row->installEventFilter(this);
        auto *column = new QVBoxLayout(row);
        column->setSizeConstraint(QLayout::SetMinimumSize);
        column->setContentsMargins(8, 8, 8, 8);
        column->setSpacing(4);
        // A new entry offers "None" and the corn bits of the official library.
        CutterCmbWgt *combo =
            createToolCombo(entry.toolId, static_cast<int>(PcbToolKind::HoleCorn), row);
        combo->setMinimumHeight(combo->minimumSizeHint().height());
        combo->setDeleteVisible(true);
        combo->setEnabled(!locked);
        if (auto *remove = combo->findChild<QPushButton *>(QStringLiteral("btnDeleteCutter"))) {
            QString reason;
            const bool deletable = drillEntries(library, m_designArea)
                                       .canDeleteDrillToolEntry(m_side, entry.entryId, &reason);
            remove->setEnabled(deletable);
            remove->setToolTip(deletable ? tr("Delete tool") : reason);
            remove->setStyleSheet(
                QStringLiteral("QPushButton:disabled { image: "
                               "url(:/images/ObjectImage/Knife_btnClearWdg_disable.svg); }"));
        }
        column->addWidget(combo);
        const QString id = entry.entryId;
        connect(combo, &CutterCmbWgt::sigCutterChanged, this,
                [this, id](const Tool &tool) { onDrillToolEntryToolChanged(id, tool); });
        connect(combo, &CutterCmbWgt::sigDelete, this, [this, id] { onDeleteDrillToolEntry(id); });
        QList<PcbDrillFeature> holes;
        for (const PcbDrillGroup &g : pcb.drillGroups)
            if (static_cast<int>(g.executionSide) == m_side && entry.groupKeys.contains(g.groupKey))
                holes << g.features;
        if (!holes.isEmpty())
            column->addWidget(holeSummaryLabel(holes, false, row));
        for (QWidget *inside : row->findChildren<QWidget *>()) {
            inside->setProperty("drillToolEntryId", entry.entryId);
            inside->installEventFilter(this);
        }
        entries->addWidget(row);
    }
}

void PCBStrategyWidget::setActiveDrillToolEntry(const QString &entryId)
{
    if (entryId.isEmpty() || entryId == m_lastDrillEntryId)
        return;
    m_lastDrillEntryId = entryId;
    for (QFrame *row :
         scrollAreaWidgetContents->findChildren<QFrame *>(QStringLiteral("drillToolEntry"))) {
        const bool active = row->property("entryId").toString() == entryId;
        if (row->property("active").toBool() == active)
            continue;
        row->setProperty("active", active);
        cardRepolish(row);
    }
}

void PCBStrategyWidget::scrollToDrillToolEntry(const QString &entryId)
{
    auto *scroll = findChild<QScrollArea *>(QStringLiteral("drillToolsScroll"));
    if (!scroll || !scroll->widget())
        return;
    scroll->widget()->adjustSize();
    for (QFrame *row : scroll->widget()->findChildren<QFrame *>(QStringLiteral("drillToolEntry")))
        if (row->property("entryId").toString() == entryId) {
            scroll->ensureWidgetVisible(row, 0, 0);
            return;
        }
}

void PCBStrategyWidget::finishDrillToolAction(bool changed, const QString &message, bool scroll)
{
    if (!message.isEmpty())
        SectionModals::inform(this, tr("Drill tools"), message);
    refreshStrategyCards();
    if (!changed)
        return;
    markModified();
    emit sigStrategyChanged();
    if (!m_drill || !scroll)
        return;
    const QString id = m_lastDrillEntryId;
    for (const int delay : {0, 100, 300})
        QTimer::singleShot(delay, this, [this, id] { scrollToDrillToolEntry(id); });
}

void PCBStrategyWidget::onAddDrillTool()
{
    if (m_refreshing)
        return;
    const PcbToolLibrary library = pcbToolLibrarySnapshot();
    const bool ok = drillEntries(library, m_designArea).addDrillToolEntry(m_side);
    if (ok) {
        // A new entry has no tool, so it stands last.
        const QList<PcbDrillToolEntry> entries = pcbDrillToolEntries(board(), m_side);
        if (!entries.isEmpty())
            m_lastDrillEntryId = entries.last().entryId;
    }
    finishDrillToolAction(ok, QString(), true);
}

void PCBStrategyWidget::onDrillToolEntryToolChanged(const QString &entryId, const Tool &tool)
{
    if (m_refreshing)
        return;
    setActiveDrillToolEntry(entryId);
    QString reason;
    const PcbToolLibrary library = pcbToolLibrarySnapshot();
    const bool ok = drillEntries(library, m_designArea)
                        .replaceDrillEntryTool(m_side, entryId, tool.getId(), &reason);
    finishDrillToolAction(ok, reason, true);
}

void PCBStrategyWidget::onDeleteDrillToolEntry(const QString &entryId)
{
    if (m_refreshing)
        return;
    setActiveDrillToolEntry(entryId);
    QString reason;
    const PcbToolLibrary library = pcbToolLibrarySnapshot();
    if (!drillEntries(library, m_designArea).canDeleteDrillToolEntry(m_side, entryId, &reason)) {
        if (!reason.isEmpty())
            SectionModals::inform(this, tr("Drill tools"), reason);
        refreshStrategyCards();
        return;
    }
    if (!SectionModals::ask(this, tr("Delete drill tool"),
                            tr("Delete this tool? Its holes will be reassigned to the remaining "
                               "tools. Holes without a suitable tool will be marked unassigned.")))
        return;
    const bool ok =
        drillEntries(library, m_designArea).deleteDrillToolEntry(m_side, entryId, &reason);
    if (!reason.isEmpty())
        SectionModals::inform(this, tr("Drill tools"), reason);
    refreshStrategyCards();
    if (ok) {
        markModified();
        emit sigStrategyChanged();
    }
}

void PCBStrategyWidget::onResetDrillTools()
{
    if (m_refreshing || readOnly() ||
        !SectionModals::ask(this, tr("Reset drill tools"),
                            tr("Restore the system-recommended tools for ordinary holes on this "
                               "side? Manual tool changes will be cleared. Dowel Pins will keep "
                               "their settings.")))
        return;
    const PcbToolLibrary library = pcbToolLibrarySnapshot();
    drillEntries(library, m_designArea).resetDrillTools(m_side);
    refreshStrategyCards();
    markModified();
    emit sigStrategyChanged();
}

// -- the board-outline cards --

void PCBStrategyWidget::buildOutlineSetupCard(const PcbOutlineSideStatus &status)
{
    const PcbProjectState &pcb = board();
    const bool locked = readOnly();
    const int outlineSide = pcbEffectiveOutlineSide(pcb);
    const bool enabled = !locked && m_side == outlineSide && !status.sourceId.isEmpty();
    if (!enabled && m_currentLayerOnly == -2)
        m_currentLayerOnly = -1;
    CardParts parts = cardSkeleton(0, m_side == outlineSide && !status.ready);
    parts.title->setText(tr("Board Outline Setup"));
    collapseButton(parts);
    const QString description =
        status.mappedOutlineAvailable
            ? tr("A mapped Outline layer is available. Use it directly as a single line, or "
                 "select two nested contours to create a centerline.")
            : tr("No mapped Outline layer is available. Choose the source file that contains "
                 "the board contour.");
    auto *descriptionLabel = new QLabel(description, parts.body);
    descriptionLabel->setWordWrap(true);
    parts.bodyLayout->addWidget(descriptionLabel);
    QCheckBox *useThis = nullptr;
    if (m_side == 1 && pcb.boardMode == PcbBoardMode::DoubleSided) {
        useThis = switchBox(tr("Use this outline"), parts.card);
        useThis->setChecked(outlineSide == 1);
        useThis->setEnabled(!locked);
    }
    QWidget *container = nullptr;
    QVBoxLayout *layout = enableRowAndContainer(parts, useThis, !useThis || m_side == outlineSide,
                                                QString(), &container);
    if (useThis)
        connect(useThis, &QCheckBox::toggled, this, [this](bool checked) {
            if (!m_refreshing)
                emit sigOutlineSourceSideChanged(checked ? 1 : 2);
        });
    if (!status.mappedOutlineAvailable) {
        auto *label = new QLabel(tr("Board-outline source"), container);
        label->setObjectName(QStringLiteral("strategyFieldLabel"));
        layout->addWidget(label);
        auto *combo = new QComboBox(container);
        combo->setObjectName(QStringLiteral("outlineSourceCombo"));
        {
            const QSignalBlocker quiet(combo);
            for (const QString &id : pcbOutlineSourceCandidates(pcb, m_side)) {
                const PcbSource *source = pcb.findSource(id);
                if (!source)
                    continue;
                combo->addItem(source->originalFileName.isEmpty() ? source->displayName
                                                                  : source->originalFileName,
                               id);
                if (id == status.sourceId)
                    combo->setCurrentIndex(combo->count() - 1);
            }
        }
        combo->setEnabled(!locked && m_side == outlineSide);
        layout->addWidget(combo);
        connect(combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
                [this, combo](int index) {
                    if (!m_refreshing && index >= 0)
                        emit sigOutlineSourceFileChanged(m_side, combo->itemData(index).toString());
                });
    }
    currentLayerOnlyBox(-2, enabled, layout, container);
    auto *modeRow = new QHBoxLayout;
    modeRow->setContentsMargins(0, 0, 0, 0);
    modeRow->setSpacing(8);
    auto *modeLabel = new QLabel(tr("Board-outline mode"), container);
    modeLabel->setObjectName(QStringLiteral("strategyFieldLabel"));
    modeRow->addWidget(modeLabel, 0, Qt::AlignLeft | Qt::AlignVCenter);
    modeRow->addStretch(1);
    if (QWidget *info = descriptionButton(container, description))
        modeRow->addWidget(info, 0, Qt::AlignRight | Qt::AlignVCenter);
    layout->addLayout(modeRow);
    auto *modes = new QWidget(container);
    auto *modesRow = new QHBoxLayout(modes);
    modesRow->setContentsMargins(0, 0, 0, 0);
    auto *single = new QRadioButton(tr("Single line"), modes);
    single->setObjectName(QStringLiteral("outlineSingleLine"));
    auto *twin = new QRadioButton(tr("Double line"), modes);
    twin->setObjectName(QStringLiteral("outlineDoubleLine"));
    (status.contourMode == 2 ? twin : single)->setChecked(true);
    single->setEnabled(enabled);
    twin->setEnabled(enabled);
    modesRow->addWidget(single);
    modesRow->addWidget(twin);
    modesRow->addStretch(1);
    layout->addWidget(modes);
    m_scrollAnchor = single;
    connect(single, &QRadioButton::toggled, this, [this](bool on) {
        if (on && !m_refreshing)
            emit sigOutlineModeChanged(m_side, 1);
    });
    connect(twin, &QRadioButton::toggled, this, [this](bool on) {
        if (on && !m_refreshing)
            emit sigOutlineModeChanged(m_side, 2);
    });
    auto *message = new QLabel(status.message, container);
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    message->setObjectName(status.ready && m_side == outlineSide
                               ? QStringLiteral("outlineFallbackStatus")
                               : QStringLiteral("outlineFallbackWarning"));
    layout->addWidget(message);

    auto *selectionBox = new QWidget(container);
    auto *selectionRow = new QHBoxLayout(selectionBox);
    selectionRow->setContentsMargins(0, 0, 0, 0);
    selectionRow->setSpacing(0);
    auto row = std::make_shared<OutlineSelectionRow>();
    row->panel = this;
    row->select = new QPushButton(selectionBox);
    row->select->setObjectName(QStringLiteral("outlineSelectionButton"));
    row->select->setIconSize(QSize(16, 16));
    row->confirm = new QPushButton(selectionBox);
    row->confirm->setObjectName(QStringLiteral("outlineSelectionConfirmButton"));
    row->confirm->setFixedSize(32, 32);
    row->confirm->setToolTip(tr("Use the selected contours"));
    row->confirm->setIcon(QIcon(QStringLiteral(":/images/ToolPath/btnChooseOk.svg")));
    row->cancel = new QPushButton(selectionBox);
    row->cancel->setObjectName(QStringLiteral("outlineSelectionCancelButton"));
    row->cancel->setFixedSize(32, 32);
    row->cancel->setToolTip(tr("Cancel the selection"));
    row->cancel->setIcon(QIcon(QStringLiteral(":/images/ObjectImage/Knife_btnClearWdg.svg")));
    selectionRow->addWidget(row->select, 1);
    selectionRow->addWidget(row->confirm);
    selectionRow->addWidget(row->cancel);
    selectionBox->setVisible(!status.mappedOutlineAvailable || status.contourMode == 2);
    layout->addWidget(selectionBox);
    row->hasOutline = status.ready;
    row->enabled = enabled;
    row->timer = new QTimer(selectionBox);
    row->timer->setInterval(100);
    row->refresh(0);
    connect(row->select, &QPushButton::clicked, this, [this, row] {
        if (m_refreshing || m_outlineSelecting || row->hasOutline || !row->enabled)
            return;
        m_outlineSelecting = true;
        if (m_designArea) {
            m_designArea->clearSelectionHighlight();
            // Only the outline source's contours can be picked while the outline is chosen.
            restrictPickingToOutlineSource(cardProject(), m_designArea->scene(), m_side);
        }
        row->refresh(0);
        row->timer->start();
    });
    connect(row->timer, &QTimer::timeout, this, [this, row] {
        if (m_outlineSelecting)
            row->refresh(row->selectedCount());
        else
            row->timer->stop();
    });
    connect(row->confirm, &QPushButton::clicked, this, [this, row] {
        if (!m_outlineSelecting)
            return;
        if (row->selectedCount() > 0)
            emit sigOutlineUseCurrentSelectionRequested(m_side);
        else
            row->refresh(0);
    });
    connect(row->cancel, &QPushButton::clicked, this, [this, row] {
        if (m_outlineSelecting) {
            m_outlineSelecting = false;
            row->timer->stop();
            if (m_designArea) {
                m_designArea->clearSelectionHighlight();
                restoreOutlinePickability(m_designArea->scene());
            }
            row->refresh(0);
        } else if (row->hasOutline) {
            emit sigOutlineSelectionCleared(m_side);
        }
    });
    verticalLayoutStrategies->addWidget(parts.card);
}

void PCBStrategyWidget::buildOutlineCard()
{
    const PcbProjectState &pcb = board();
    const bool locked = readOnly();
    const int outlineSide = pcbEffectiveOutlineSide(pcb);
    const PcbOutlineSideStatus status = outlineStatus(outlineSide);
    const PcbOutlineFallback *fallback = pcbFindOutlineFallback(pcb, outlineSide);
    const bool enabled = !locked && status.ready;
    const bool attention = !status.ready || (status.machiningEnabled &&
                                             (!fallback || fallback->toolId.trimmed().isEmpty()));
    CardParts parts = cardSkeleton(kCardOutline, attention);
    parts.title->setText(tr("Outline Layer"));
    collapseButton(parts);
    QCheckBox *enable = switchBox(tr("Enable machining"), parts.card);
    enable->setChecked(enabled && status.machiningEnabled);
    enable->setEnabled(enabled);
    QVBoxLayout *layout =
        enableRowAndContainer(parts, enable, enable->isChecked(), outlineDescription(), nullptr);
    QString where;
    if (status.ready)
        where = tr("Manually selected %1 board outline").arg(cardSideName(outlineSide));
    else if (outlineSide == m_side)
        where = tr("Set the board outline in the setup section before machining.");
    else
        where = tr("Set the board outline on the %1 strategy page before machining.")
                    .arg(cardSideName(outlineSide));
    auto *sources = new QLabel(where, parts.card);
    sources->setObjectName(QStringLiteral("strategySources"));
    sources->setTextFormat(Qt::PlainText);
    sources->setWordWrap(true);
    sources->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(sources);
    currentLayerOnlyBox(kCardOutline, !status.sourceId.isEmpty(), layout, parts.card);
    auto *settings = new QWidget(parts.card);
    auto *column = new QVBoxLayout(settings);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    settings->setVisible(status.machiningEnabled);
    layout->addWidget(settings);
    QCheckBox *tab = switchBox(tr("Enable Tab"), settings);
    tab->setChecked(pcb.outlineSupportEnabled);
    tab->setEnabled(enabled);
    column->addWidget(tab);
    auto *label = new QLabel(tr("Machining tool"), settings);
    label->setObjectName(QStringLiteral("strategyFieldLabel"));
    column->addWidget(label);
    CutterCmbWgt *combo = createToolCombo(fallback ? fallback->toolId : QString(),
                                          static_cast<int>(PcbToolKind::OutlineCorn), settings);
    combo->setObjectName(QStringLiteral("strategyToolSlot0"));
    combo->setEnabled(enabled && status.machiningEnabled);
    column->addWidget(combo);
    connect(enable, &QCheckBox::toggled, this, [this, settings, combo, enabled](bool checked) {
        settings->setVisible(checked);
        combo->setEnabled(enabled && checked);
        if (!m_refreshing)
            setProcessEnabled(kCardOutline, checked);
    });
    connect(combo, &CutterCmbWgt::sigCutterChanged, this,
            [this](const Tool &tool) { setProcessTool(kCardOutline, tool.getId(), 0); });
    connect(tab, &QCheckBox::toggled, this, [this](bool on) {
        if (m_refreshing || !pcbSetOutlineSupportEnabled(board(), on))
            return;
        markModified();
        emit sigStrategyChanged();
    });
    verticalLayoutStrategies->addWidget(parts.card);
}
