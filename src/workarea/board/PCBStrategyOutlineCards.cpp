// The board-outline cards of a strategy page: the setup card that picks the outline contours
// and the card of the outline cut.

#include "PCBStrategyWidget.h"

#include "internal/PCBStrategyPageParts.h"

#include "PcbSceneHost.h"
#include "internal/PCBOutlineState.h"

#include <operations/CutterCmbWgt.h>
#include <pcb/PcbOutlineState.h>
#include <pcb/PcbProcessParameters.h>
#include <pcb/PcbStrategySync.h>
#include <pcb/PcbToolRules.h>
#include <project/PcbProjectState.h>

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

using namespace workarea::strategy;

namespace {

QString cardSideName(int side)
{
    // Only 2 gives the bottom name; any other value reads as top.
    return side == 2 ? PCBStrategyWidget::tr("Bottom") : PCBStrategyWidget::tr("Top");
}

} // namespace

// The select, confirm and cancel buttons of the outline setup card with the poll that
// counts the selected contours while the user picks them.
class PCBStrategyWidget::OutlineSelectionRow
{
public:
    // The widgets and the timer belong to their Qt parent and the panel to its own, so this class
    // only borrows the pointers and deletes none of them.
    PCBStrategyWidget *panel = nullptr;
    QPushButton *select = nullptr;
    QPushButton *confirm = nullptr;
    QPushButton *cancel = nullptr;
    QTimer *timer = nullptr;
    // This and the flag below are filled in once while the card is built. They do not follow later
    // changes of the outline, which need a newly built card.
    bool hasOutline = false;
    bool enabled = false;

    // Shows one of three states: picking, outline present, or nothing chosen. The count only
    // affects the text and icon while picking. With a count of 0 the button reads "Select" and
    // confirm is hidden; with 3 it reads "3 Objects" and confirm appears. Outside picking, callers
    // pass 0.
    void refresh(int n) const
    {
        // Read from the panel and not stored here, so handlers must change the panel's flag before
        // they call refresh.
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
        // Needed for style rules that depend on the property set at the top, which Qt does not
        // re-evaluate by itself.
        cardRepolish(select);
    }
    // Counts anew from the scene on each call and keeps no result, so the timer and the confirm
    // button each see the current selection.
    int selectedCount() const
    {
        PcbSceneHost *area = panel->m_designArea;
        return countSelectedOutlineContours(panel->m_project, panel->m_side,
                                            area ? area->scene() : nullptr);
    }
};

// Builds the card in which the user decides which side and source supply the outline, whether it
// is a single or a double line, and which contours it uses. Apart from the picking state, the
// handlers do not edit the project: they emit signals with the choice and leave the change to the
// receiver.
void PCBStrategyWidget::buildOutlineSetupCard(const PcbOutlineSideStatus &status)
{
    const PcbProjectState &pcb = board();
    const bool locked = readOnly();
    const int outlineSide = pcbEffectiveOutlineSide(pcb);
    // Contours can be edited only on the side that supplies the outline, on a page that is not
    // locked, and once a source is known.
    const bool enabled = !locked && m_side == outlineSide && !status.sourceId.isEmpty();
    // The value -2 is the key this card passes to currentLayerOnlyBox below. If the card cannot be
    // used, its hold on the single-layer view is given up here, before the box is built.
    if (!enabled && m_currentLayerOnly == -2)
        m_currentLayerOnly = -1;
    // A missing outline calls for attention only on the side that supplies it; the other page
    // stays quiet.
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
    // The switch exists only on side 1 of a double-sided board. Everywhere else useThis stays null
    // and the container is treated as switched on.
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
            // Switching off on side 1 hands the outline to side 2, so one of the two sides is
            // always named.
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
            // The first item added moves the combo's index from -1 to 0, which would send a change
            // signal. The blocker keeps filling and preselecting silent and ends with this scope,
            // before the user's changes are connected.
            const QSignalBlocker quiet(combo);
            for (const QString &id : pcbOutlineSourceCandidates(pcb, m_side)) {
                // A candidate id without a source in the project is skipped, so the list can be
                // shorter than the list of candidates.
                const PcbSource *source = pcb.findSource(id);
                if (!source)
                    continue;
                // The user sees the file name, or the display name if that is empty, while the id
                // travels as item data. Two sources with the same name therefore remain distinct.
                combo->addItem(source->originalFileName.isEmpty() ? source->displayName
                                                                  : source->originalFileName,
                               id);
                // The entry just added is at count() - 1. A loop counter would be wrong here as
                // soon as one candidate had been skipped.
                if (id == status.sourceId)
                    combo->setCurrentIndex(combo->count() - 1);
            }
        }
        // Unlike the enabled flag, this does not ask for a source id, because choosing a file here
        // is how a page without one gets it.
        combo->setEnabled(!locked && m_side == outlineSide);
        layout->addWidget(combo);
        connect(combo, qOverload<int>(&QComboBox::currentIndexChanged), this,
                [this, combo](int index) {
                    // An index of -1 means that no item is current, so there is no id to send.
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
    // The button is optional: descriptionButton may return null, and the row is then left with its
    // label and the stretch.
    if (QWidget *info = descriptionButton(container, description))
        modeRow->addWidget(info, 0, Qt::AlignRight | Qt::AlignVCenter);
    layout->addLayout(modeRow);
    auto *modes = new QWidget(container);
    auto *modesRow = new QHBoxLayout(modes);
    modesRow->setContentsMargins(0, 0, 0, 0);
    auto *single = new QRadioButton(tr("Single line"), modes);
    single->setObjectName(QStringLiteral("outlineSingleLine"));
    auto *twin = new QRadioButton(tr("Double line"), modes);
    // Contour mode 2 selects this button and every other value the single line. The choice is made
    // before the signals are connected, so it is not reported as a change.
    twin->setObjectName(QStringLiteral("outlineDoubleLine"));
    (status.contourMode == 2 ? twin : single)->setChecked(true);
    single->setEnabled(enabled);
    twin->setEnabled(enabled);
    modesRow->addWidget(single);
    modesRow->addWidget(twin);
    modesRow->addStretch(1);
    layout->addWidget(modes);
    m_scrollAnchor = single;
    // Switching modes toggles both radio buttons, one on and one off. Testing for on makes a
    // single signal out of the pair.
    connect(single, &QRadioButton::toggled, this, [this](bool on) {
        if (on && !m_refreshing)
            emit sigOutlineModeChanged(m_side, 1);
    });
    connect(twin, &QRadioButton::toggled, this, [this](bool on) {
        if (on && !m_refreshing)
            emit sigOutlineModeChanged(m_side, 2);
    });
    auto *message = new QLabel(status.message, container);
    // The message is shown literally, so characters that look like markup are not interpreted.
    message->setTextFormat(Qt::PlainText);
    message->setWordWrap(true);
    // The normal status name is used only if the outline is ready and this is the side that
    // supplies it; in all other cases the label carries the warning name.
    message->setObjectName(status.ready && m_side == outlineSide
                               ? QStringLiteral("outlineFallbackStatus")
                               : QStringLiteral("outlineFallbackWarning"));
    layout->addWidget(message);

    auto *selectionBox = new QWidget(container);
    auto *selectionRow = new QHBoxLayout(selectionBox);
    selectionRow->setContentsMargins(0, 0, 0, 0);
    selectionRow->setSpacing(0);
    // The handlers below each hold a copy of the pointer, which keeps the row alive after this
    // function returns. The copies go away with their connections when the buttons and the timer
    // are destroyed, and the last one frees the row.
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
    // A mapped outline used as a single line needs no picking, so the buttons are hidden in that
    // one case. A double line needs two contours to be picked, and an unmapped source always needs
    // a selection.
    selectionBox->setVisible(!status.mappedOutlineAvailable || status.contourMode == 2);
    layout->addWidget(selectionBox);
    // Both flags have to be set before the first refresh, which reads them to choose the buttons'
    // state.
    row->hasOutline = status.ready;
    row->enabled = enabled;
    // Being a child of the box, the timer ends with the card. It is not started here but only when
    // picking begins.
    row->timer = new QTimer(selectionBox);
    row->timer->setInterval(100);
    row->refresh(0);
    connect(row->select, &QPushButton::clicked, this, [this, row] {
        // An outline that is already set blocks a new pick; it has to be cleared with the cancel
        // button first.
        if (m_refreshing || m_outlineSelecting || row->hasOutline || !row->enabled)
            return;
        // Set before the refresh below, which would otherwise still show the idle state.
        m_outlineSelecting = true;
        if (m_designArea) {
            // Removes earlier highlights first, so they do not linger into the new pick.
            m_designArea->clearSelectionHighlight();
            // Only the outline source's contours can be picked while the outline is chosen.
            restrictPickingToOutlineSource(m_project, m_designArea->scene(), m_side);
        }
        row->refresh(0);
        row->timer->start();
    });
    // Polls every 100 ms while picking. If picking was ended elsewhere, the next tick notices the
    // cleared flag and stops the timer.
    connect(row->timer, &QTimer::timeout, this, [this, row] {
        if (m_outlineSelecting)
            row->refresh(row->selectedCount());
        else
            row->timer->stop();
    });
    connect(row->confirm, &QPushButton::clicked, this, [this, row] {
        if (!m_outlineSelecting)
            return;
        // Counted again at the click, because the number on the button can be up to one timer
        // interval old and the user may have deselected everything since. With nothing selected,
        // the buttons fall back to the empty state. This handler does not itself end the picking.
        if (row->selectedCount() > 0)
            emit sigOutlineUseCurrentSelectionRequested(m_side);
        else
            row->refresh(0);
    });
    // The button has two roles. During a pick it abandons the pick and emits nothing; otherwise,
    // if an outline exists, it asks for that outline to be cleared.
    connect(row->cancel, &QPushButton::clicked, this, [this, row] {
        if (m_outlineSelecting) {
            m_outlineSelecting = false;
            row->timer->stop();
            if (m_designArea) {
                m_designArea->clearSelectionHighlight();
                // Undoes the restriction set when picking began. Without it, objects outside the
                // outline source would stay unpickable after a cancelled pick.
                restoreOutlinePickability(m_designArea->scene());
            }
            // The flag is already cleared here, so the row returns to the idle look. A pick can
            // only start without an outline, so that is the plain "Select" button.
            row->refresh(0);
        } else if (row->hasOutline) {
            emit sigOutlineSelectionCleared(m_side);
        }
    });
    verticalLayoutStrategies->addWidget(parts.card);
}

// Builds the card for cutting the outline. It works on the side that supplies the outline and not
// on the page's own side, so the pages of both sides show the same status, tool and tab setting.
void PCBStrategyWidget::buildOutlineCard()
{
    const PcbProjectState &pcb = board();
    const bool locked = readOnly();
    const int outlineSide = pcbEffectiveOutlineSide(pcb);
    const PcbOutlineSideStatus status = outlineStatus(outlineSide);
    // May be null when that side has no record yet, so both uses below test it.
    const PcbOutlineFallback *fallback = pcbFindOutlineFallback(pcb, outlineSide);
    const bool enabled = !locked && status.ready;
    // Two cases ask for attention: the outline is not ready, or machining is on without a tool. A
    // tool id of blanks counts as none, and with machining off a missing tool does not matter.
    const bool attention = !status.ready || (status.machiningEnabled &&
                                             (!fallback || fallback->toolId.trimmed().isEmpty()));
    CardParts parts = cardSkeleton(kCardOutline, attention);
    parts.title->setText(tr("Outline Layer"));
    collapseButton(parts);
    QCheckBox *enable = switchBox(tr("Enable machining"), parts.card);
    // Shown as off while the outline is not ready, even if machining is enabled in the stored
    // settings. As the signal is connected further down, this display does not overwrite the
    // stored value.
    enable->setChecked(enabled && status.machiningEnabled);
    enable->setEnabled(enabled);
    QVBoxLayout *layout =
        enableRowAndContainer(parts, enable, enable->isChecked(), outlineDescription(), nullptr);
    QString where;
    // The hint depends on where the user can act: it names the side in use if the outline is
    // ready, points to the setup card if that is on this page, and otherwise names the other page.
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
    // Without a record the combo starts from an empty tool id.
    CutterCmbWgt *combo = createToolCombo(fallback ? fallback->toolId : QString(),
                                          static_cast<int>(PcbToolKind::OutlineCorn), settings);
    combo->setObjectName(QStringLiteral("strategyToolSlot0"));
    combo->setEnabled(enabled && status.machiningEnabled);
    column->addWidget(combo);
    // The enabled flag is the value from when the card was built, so switching machining on cannot
    // unlock the combo on a read-only page. The display follows at once, while the strategy is
    // written only outside a refresh.
    connect(enable, &QCheckBox::toggled, this, [this, settings, combo, enabled](bool checked) {
        settings->setVisible(checked);
        combo->setEnabled(enabled && checked);
        if (!m_refreshing)
            setProcessEnabled(kCardOutline, checked);
    });
    connect(combo, &CutterCmbWgt::sigCutterChanged, this,
            [this](const Tool &tool) { setProcessTool(kCardOutline, tool.getId(), 0); });
    connect(tab, &QCheckBox::toggled, this, [this](bool on) {
        // The refresh test comes first, so a refresh never reaches the setter. Only when the
        // setter returns true is the project marked as modified and the change signalled.
        if (m_refreshing || !pcbSetOutlineSupportEnabled(board(), on))
            return;
        markModified();
        emit sigStrategyChanged();
    });
    verticalLayoutStrategies->addWidget(parts.card);
}
