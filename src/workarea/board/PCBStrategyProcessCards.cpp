// The process cards of a strategy page: copper, solder mask, silkscreen and the dowel pins,
// each with its tool rows, depths and laser settings.

#include "PCBStrategyWidget.h"

#include "internal/PCBStrategyPageParts.h"

#include "PCBStrategySync.h"

#include <operations/CutterCmbWgt.h>
#include <pcb/PcbProcessParameters.h>
#include <pcb/PcbStrategySync.h>
#include <pcb/PcbToolRules.h>
#include <project/PcbProjectState.h>
#include <sections/SectionModals.h>
#include <widgets/UnitDoubleSpinBox.h>
#include <widgets/UnitSpinBox.h>

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

using namespace workarea::strategy;

namespace {

// The texts are looked up in PCBStrategyWidget's translation context, since a free function has no
// tr of its own. A type outside the five cases still gets a readable title.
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

} // namespace

// Adds one card at the end of verticalLayoutStrategies, so the cards stand in the order of the
// calls. The shared frame comes first: title, enabling switch and collapsible container. The type
// then decides what fills it: end depth for copper and mask, tools for copper, mask and outline,
// laser values for silkscreen, pin settings for drilling. The inputs made here take their values
// before they are connected, so building a card writes nothing back to the strategy.
void PCBStrategyWidget::buildProcessCard(int type, const PcbLayerStrategy &strategy)
{
    const PcbProjectState &pcb = board();
    const bool locked = readOnly();
    CardParts parts = cardSkeleton(type, cardAttention(type, strategy));
    parts.title->setText(processCardTitle(type));
    QCheckBox *enable = switchBox(
        type == kCardSilk ? tr("Enable laser processing") : tr("Enable machining"), parts.card);
    // commitParameters finds the enabling switch by this property. A card holds other check boxes
    // too, such as the tab switch of the outline card, and those must not be taken for the process
    // being on.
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
        // An id that findSource does not know is skipped, so the label lists only sources the
        // board still has. A source without a display name is listed under its original file name.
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
    // The box got its state above, before this connection. The flag covers toggles that happen
    // while refreshStrategyCards runs, which must not be stored as the user's choice.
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
        // setProcessEnabled does not rebuild the cards, so the row follows the switch through its
        // own connection and needs the right state set once here.
        row->setVisible(strategy.machiningEnabled);
        connect(enable, &QCheckBox::toggled, row, &QWidget::setVisible);
        // Copper waits for the end of editing because onCopperDepthEdited refreshes the cards and
        // schedules the tool analysis; doing that on each value change would replace the field
        // while the user is still typing. The mask depth only stores a parameter, so it can follow
        // each change of the value.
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
    // When pcbSetCopperEndDepth answers false, the project is not marked, the cards stay and no
    // signal goes out. A value arriving while a refresh runs is dropped before it reaches the
    // board.
    if (m_refreshing || !pcbSetCopperEndDepth(board(), m_side, value))
        return;
    // The refresh analyses the copper tools again for the new depth.
    markModified();
    refreshStrategyCards();
    emit sigStrategyChanged();
}

// Fills the tool part of a copper, mask or outline card. The rows sit in one section widget, so a
// single connection to the enabling switch shows or hides them together. Copper gets two tool
// slots and the button for the second; mask and outline get one slot, read from toolId. Notes on
// missing tools, the unconfirmed outline and the copper analysis go below the rows.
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
        // Tab support belongs to the board and not to this strategy, so it goes through its own
        // setter and not through setProcessParameter.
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
    // Stays null for mask and outline. It is used below only for slot 1, which only copper has, so
    // a second slot for another type would need a button as well.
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
        // A short list is expected: with one stored id, slot 0 gets that id and slot 1 an empty
        // string. Without the size test copperIds[1] would read past the end.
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
        // An absent flag counts as true, so the second row shows until it is deleted. A stored
        // second tool overrides the flag: with false and the ids a and b the row shows; with false
        // and an empty second id it is hidden. The add button takes the opposite state.
        const bool shown = strategy.parameters.value("copperSecondToolVisible").toBool(true) ||
                           (copperIds.size() > 1 && !copperIds[1].isEmpty());
        combo->setVisible(shown);
        addSecond->setVisible(!shown);
        connect(combo, &CutterCmbWgt::sigDelete, this, [this, combo, addSecond] {
            if (readOnly() ||
                !SectionModals::ask(this, tr("Delete tool"),
                                    tr("Delete this tool from the machining strategy?")))
                return;
            // The list falls back to the single entry None before the row is hidden, so adding the
            // row again does not show the deleted tool.
            Tool none;
            none.setToolName(tr("None"));
            combo->resetCutterList(none, {none});
            // Clearing the id matters as much as the flag below: a second id left in copperToolIds
            // would show the row again when the card is next built, whatever the flag says.
            setProcessTool(kCardCopper, QString(), 1);
            setProcessParameter(kCardCopper, QStringLiteral("copperSecondToolVisible"), false);
            combo->hide();
            addSecond->show();
        });
        connect(addSecond, &QPushButton::clicked, this, [this, combo, addSecond] {
            if (readOnly())
                return;
            // Adding stores only that the row is shown. A tool picked in it later reaches
            // setProcessTool with slot 1.
            setProcessParameter(kCardCopper, QStringLiteral("copperSecondToolVisible"), true);
            combo->show();
            addSecond->hide();
        });
    }
    if (type == kCardMask) {
        // A list of "None" alone says nothing: the card tells what the process takes.
        const PcbToolLibrary library = pcbToolLibrarySnapshot();
        Tool chosen;
        // Both lookups must come up empty before the note appears. A strategy whose tool is still
        // in the library gets no note, even when no tool of the mask kind is found. chosen only
        // receives the result of the lookup and is not read.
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
        // An empty saved note leaves m_copperNote alone, so its earlier text survives a rebuild of
        // the cards. The label is created even without a text and is then hidden, which keeps
        // m_copperNoteLabel pointing at a label of the current card.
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

// Makes one block with depth and drill for each registration-pin group on this side. The drill
// belongs to its group, but the end depth is one parameter of the strategy: with two groups, both
// fields edit the same registrationPinEndDepthMm.
void PCBStrategyWidget::buildDowelPins(const PcbLayerStrategy &strategy, QVBoxLayout *layout,
                                       QWidget *card, QCheckBox *enable)
{
    const bool locked = readOnly();
    layout->setSizeConstraint(QLayout::SetMinimumSize);
    bool any = false;
    for (const PcbDrillGroup &group : board().drillGroups) {
        // The finite test is needed beside the comparison: NaN <= 0.0 is false, so a NaN diameter
        // would otherwise pass. A group without features is skipped as well, since it has no hole
        // to summarise.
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
        // A stored depth wins over the default. Showing the default does not store it, as the
        // field is connected only afterwards, so an unset parameter stays unset and the next build
        // can take the default of another drill.
        depth->setValue(strategy.parameters.value("registrationPinEndDepthMm").toDouble(unset));
        depth->setEnabled(!locked);
        rowLayout->addWidget(depth);
        column->addWidget(depthRow);
        depthRow->setVisible(strategy.machiningEnabled);
        connect(enable, &QCheckBox::toggled, depthRow, &QWidget::setVisible);
        // Taken when editing ends or a step is made, not on every key.
        connect(depth, &UnitDoubleSpinBox::editingFinished, this, [this, depth] {
            // A changed pin depth also resets the toolpaths that use the pins, in
            // setProcessParameter, so a write costs more than storing a number.
            setProcessParameter(kCardDrill, QStringLiteral("registrationPinEndDepthMm"),
                                depth->value());
        });
        CutterCmbWgt *combo =
            createToolCombo(group.toolId, static_cast<int>(PcbToolKind::DowelPinDrill), settings);
        combo->setEnabled(!locked);
        column->addWidget(combo);
        // The id is copied because the lambda lives as long as the list widget, while group refers
        // to an entry of drillGroups that may be gone by then.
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

// Shows the silkscreen parameters as PcbSilkscreenParameters::read gives them, one form row per
// editable value. Each change goes through setSilkscreenParameter under its own key, so a further
// value needs a field, a connection and a key that read knows.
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
    // Makes one row with a decimal field; the rows stand in the order of the calls, because addRow
    // appends. Range and decimals are set before the value, so the value is taken under its final
    // limits. The captures by reference hold only while this function runs, so the lambda must not
    // be kept.
    const auto number = [&](const QString &label, const char *name, double min, double max,
                            int decimals, double step, const QString &unit, double value) {
        auto *field = new UnitDoubleSpinBox(section);
        field->setObjectName(QLatin1String(name));
        field->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        field->setRange(min, max);
        field->setDecimals(decimals);
        field->setSingleStep(step);
        // The translated unit can carry a leading space: " mm/min" reaches the field as "mm/min".
        field->setUnitText(unit.trimmed());
        field->setValue(value);
        field->setEnabled(!locked);
        form->addRow(label, field);
        return field;
    };
    // The counterpart for whole numbers. The scan angle asks for negatives and the passes do not,
    // and the sign is settled before the range is set.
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
