// The drill card of a strategy page: the hole groups with their tools and the list of drill
// tool entries the user adds, changes, deletes and resets.

#include "PCBStrategyWidget.h"

#include "internal/PCBStrategyPageParts.h"

#include "PcbSceneHost.h"
#include "PCBBoardGeneration.h"
#include "PCBStrategySync.h"

#include <operations/CutterCmbWgt.h>
#include <pcb/PcbDrillToolEntries.h>
#include <pcb/PcbHoleGroups.h>
#include <pcb/PcbStrategySync.h>
#include <pcb/PcbToolRules.h>
#include <project/PcbProjectState.h>
#include <project/ProjectData.h>
#include <sections/SectionModals.h>

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

using namespace workarea::strategy;

namespace {

// The drill tool list's edits on the open board; the operations drilling holes whose group
// an edit changed are sent back to be generated.
PcbDrillEntryEditor drillEntries(ProjectData &project, const PcbToolLibrary &library,
                                 PcbSceneHost *area)
{
    // Each caller uses the editor as a temporary for a single call and keeps the library snapshot
    // in a named local, so the library outlives the editor that was given it.
    return PcbDrillEntryEditor{project.pcbProject, library, sceneDrillInvalidation(project, area)};
}

// Rich text collapses runs of spaces, so on a label the dot shows with a single space on either
// side.
const QString kCardMiddleDot = QString::fromUtf8("  \u00b7  ");

// A number written with three decimals and no trailing zeros, in bold, with its unit.
QString formatHoleSizeHtml(double size)
{
    // The text always uses a point, whatever the user's locale, which the trimming below depends
    // on. 0.8 becomes "0.800" and then "0.8"; 1.0 becomes "1.000", then "1." and finally "1";
    // 0.0004 rounds to "0.000" and ends as "0".
    QString s = QString::number(size, 'f', 3);
    // Zeros are only cut after a decimal point. If the precision were ever set to 0, trimming
    // without this test would turn 10 into 1.
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    // The non-breaking space keeps a number and its unit on one line when the label wraps.
    return QStringLiteral("<b>%1&nbsp;mm</b>").arg(s);
}

// Round holes and other features apart, each size once, smallest first; the texts are
// escaped before the sizes go in, so a translation cannot inject markup.
QString holeSummaryHtml(QList<PcbDrillFeature> features, bool unassigned)
{
    // The list is a by-value parameter, so sorting it leaves the caller's order alone.
    std::stable_sort(features.begin(), features.end(),
                     [](const PcbDrillFeature &a, const PcbDrillFeature &b) {
                         return a.featureSizeMm < b.featureSizeMm;
                     });
    QStringList round;
    QStringList other;
    for (const PcbDrillFeature &f : features) {
        // Every type other than a round hole lands in the second list and is shown under "Slot
        // holes".
        QStringList &list = f.featureType == PcbDrillFeatureType::RoundHole ? round : other;
        // Duplicates are found by the formatted text and not by the number, so 0.8001 and 0.8002
        // both read 0.8 and appear once. Round holes of 1.0, 0.8 and 0.8 with a slot of 2.5 give
        // "Holes: 0.8 mm · 1 mm" and "Slot holes: 2.5 mm".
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
    // Each feature goes into one of the two lists, so this line appears exactly when neither of
    // the two above does, and the result is never empty.
    if (features.isEmpty())
        lines << PCBStrategyWidget::tr("No assigned holes").toHtmlEscaped();
    return lines.join(QStringLiteral("<br/>"));
}

} // namespace

namespace workarea::strategy {

// Builds the label for either use: the warning about holes without a tool, or the sizes one tool
// entry drills. The caller's flag chooses the object name, by which style sheets and lookups can
// tell the two apart, and adds the warning line to the text.
QLabel *holeSummaryLabel(const QList<PcbDrillFeature> &features, bool unassigned, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setObjectName(unassigned ? QStringLiteral("unassignedDrillHoles")
                                    : QStringLiteral("strategyProcess"));
    // The text is always escaped markup, so the format is fixed. With automatic detection a line
    // without tags, such as "No assigned holes", could be taken for plain text and show its
    // entities literally.
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    // The ignored width hint lets a long list of sizes wrap inside the card instead of widening
    // it.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setText(holeSummaryHtml(features, unassigned));
    return label;
}

} // namespace workarea::strategy

// Assembles the card from the top down: reset button in the header, the enable row, then the
// settings with the scrolled tool list. The order of the addWidget calls is the order on screen.
void PCBStrategyWidget::buildDrillCard(const PcbLayerStrategy &strategy)
{
    const bool locked = readOnly();
    CardParts parts = cardSkeleton(kCardDrill, cardAttention(kCardDrill, strategy), true);
    parts.title->setText(tr("Drill Layer"));
    // The cast relies on cardSkeleton giving the header a QHBoxLayout. Any other layout type
    // yields null, so the two have to be changed together.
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
    // The returned pointer is tested before each use below, so the card also works without a
    // collapse control.
    QCheckBox *collapse = collapseButton(parts);

    auto *row = new QWidget(parts.body);
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(8);
    QCheckBox *enable = switchBox(tr("Enable machining"), row);
    enable->setProperty("cardEnable", true);
    // The state is set before the toggled signal is connected, so building the card does not write
    // the value back to the strategy.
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
    // There is no sideways scrolling: with the ignored width policy of the contents, rows take the
    // width of the viewport and their labels wrap.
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
    // Keeps the contents at least as tall as the rows need, so a long list scrolls instead of
    // being squeezed together.
    entries->setSizeConstraint(QLayout::SetMinimumSize);
    // Passing listColumn as the outer layout puts the warning about unassigned holes above the
    // scroll area, where it stays in view while the list scrolls. The call has to come after the
    // divider and before the scroll area is added, since the position follows from that order.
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
    // Takes up the spare height below the button, so a short list stays at the top.
    entries->addStretch(1);
    // The scroll area takes ownership of the contents, which were created without a parent. Their
    // layout must already be set at this point, or Qt would not show them.
    scroll->setWidget(contents);
    listColumn->addWidget(scroll, 1);
    column->addWidget(listBox, 1);

    QFrame *card = parts.card;
    // Works out the card's height behaviour from both switches each time. An open card expands and
    // takes a stretch of 1; a disabled or collapsed one drops to stretch 0 and its hinted height.
    // Enabled but collapsed therefore counts as closed.
    const auto size = [this, card, enable, collapse] {
        const bool open = enable->isChecked() && !(collapse && collapse->isChecked());
        card->setSizePolicy(QSizePolicy::Ignored,
                            open ? QSizePolicy::Expanding : QSizePolicy::Maximum);
        verticalLayoutStrategies->setStretchFactor(card, open ? 1 : 0);
    };
    // Visibility and size follow the switch in every case; only the write to the strategy is held
    // back while the page refreshes itself.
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
    // Runs after addWidget because setStretchFactor only affects a widget that is already in the
    // layout.
    size();
}

// -- the drill tool entries --

void PCBStrategyWidget::buildDrillToolEntries(QVBoxLayout *entries, QWidget *contents,
                                              QVBoxLayout *outer)
{
    // Adds the warning about unassigned holes first, then one framed row per tool entry of this
    // side. The outer layout may be null, in which case the warning goes into the scrolled list
    // with the rows.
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
    // The remembered entry may have been deleted or belong to the other side. Forgetting it here
    // leaves no row marked active and keeps a later scroll from looking for a row that does not
    // exist.
    if (!m_lastDrillEntryId.isEmpty() &&
        std::none_of(list.begin(), list.end(), [this](const PcbDrillToolEntry &e) {
            return e.entryId == m_lastDrillEntryId;
        }))
        m_lastDrillEntryId.clear();
    // One snapshot serves all rows, so their delete checks are answered against the same library.
    const PcbToolLibrary library = pcbToolLibrarySnapshot();
    for (const PcbDrillToolEntry &entry : list) {
        auto *row = new QFrame(contents);
        row->setObjectName(QStringLiteral("drillToolEntry"));
        row->setProperty("entryId", entry.entryId);
        row->setProperty("toolId", entry.toolId);
        // Set while the row is being built, so it needs no repolish here; setActiveDrillToolEntry
        // has to do one when it changes the value later.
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
        // Stops the row layout from pressing the combo below its own minimum height.
        combo->setMinimumHeight(combo->minimumSizeHint().height());
        combo->setDeleteVisible(true);
        combo->setEnabled(!locked);
        // The delete button is reached by its object name inside the combo. If no child has that
        // name the row is still built, and onDeleteDrillToolEntry repeats the check anyway.
        if (auto *remove = combo->findChild<QPushButton *>(QStringLiteral("btnDeleteCutter"))) {
            QString reason;
            const bool deletable = drillEntries(cardProject(), library, m_designArea)
                                       .canDeleteDrillToolEntry(m_side, entry.entryId, &reason);
            // On a locked page the button stays disabled even if this passes true, because its
            // parent combo is disabled. When deletion is refused, the reason becomes the tooltip.
            remove->setEnabled(deletable);
            remove->setToolTip(deletable ? tr("Delete tool") : reason);
            remove->setStyleSheet(
                QStringLiteral("QPushButton:disabled { image: "
                               "url(:/images/ObjectImage/Knife_btnClearWdg_disable.svg); }"));
        }
        column->addWidget(combo);
        // The handlers run long after this function returns, when the list that entry refers to is
        // gone, so they capture their own copy of the id.
        const QString id = entry.entryId;
        connect(combo, &CutterCmbWgt::sigCutterChanged, this,
                [this, id](const Tool &tool) { onDrillToolEntryToolChanged(id, tool); });
        connect(combo, &CutterCmbWgt::sigDelete, this, [this, id] { onDeleteDrillToolEntry(id); });
        // One entry can serve several groups. Their features are pooled before the label is made,
        // so a size that occurs in two groups is listed once.
        QList<PcbDrillFeature> holes;
        for (const PcbDrillGroup &g : pcb.drillGroups)
            if (static_cast<int>(g.executionSide) == m_side && entry.groupKeys.contains(g.groupKey))
                holes << g.features;
        // An entry without holes gets no label at all, so the "No assigned holes" text does not
        // come up in these rows.
        if (!holes.isEmpty())
            column->addWidget(holeSummaryLabel(holes, false, row));
        // Tags and filters every nested widget, so the entry can be read from whichever child
        // receives an event. This must stay after the combo and the label are created, as widgets
        // added later would be missed.
        for (QWidget *inside : row->findChildren<QWidget *>()) {
            inside->setProperty("drillToolEntryId", entry.entryId);
            inside->installEventFilter(this);
        }
        entries->addWidget(row);
    }
}

// Moves the highlight between existing rows without rebuilding the list. An empty id or the one
// already active changes nothing.
void PCBStrategyWidget::setActiveDrillToolEntry(const QString &entryId)
{
    if (entryId.isEmpty() || entryId == m_lastDrillEntryId)
        return;
    m_lastDrillEntryId = entryId;
    for (QFrame *row :
         scrollAreaWidgetContents->findChildren<QFrame *>(QStringLiteral("drillToolEntry"))) {
        // Rows whose state stays the same are skipped, so usually just the old and the new active
        // row are restyled.
        const bool active = row->property("entryId").toString() == entryId;
        if (row->property("active").toBool() == active)
            continue;
        row->setProperty("active", active);
        // Qt does not re-evaluate style sheet rules when a dynamic property changes, so the row
        // has to be repolished for the new look to show.
        cardRepolish(row);
    }
}

void PCBStrategyWidget::scrollToDrillToolEntry(const QString &entryId)
{
    // Looked up on each call, because the delayed calls from finishDrillToolAction carry only an
    // id and the card may have been replaced or removed since.
    auto *scroll = findChild<QScrollArea *>(QStringLiteral("drillToolsScroll"));
    if (!scroll || !scroll->widget())
        return;
    // Brings the contents to their current size first, as the scroll range and row positions could
    // otherwise still be those from before the last change.
    scroll->widget()->adjustSize();
    for (QFrame *row : scroll->widget()->findChildren<QFrame *>(QStringLiteral("drillToolEntry")))
        if (row->property("entryId").toString() == entryId) {
            scroll->ensureWidgetVisible(row, 0, 0);
            return;
        }
}

// Common ending of adding a tool and changing one: show the message, refresh the cards, then, if
// something changed, mark the project, signal it and scroll to the active entry.
void PCBStrategyWidget::finishDrillToolAction(bool changed, const QString &message, bool scroll)
{
    if (!message.isEmpty())
        SectionModals::inform(this, tr("Drill tools"), message);
    // Comes before the test of changed, so the cards are also refreshed after a refused edit, when
    // the combo may still show the tool that was not accepted.
    refreshStrategyCards();
    if (!changed)
        return;
    markModified();
    emit sigStrategyChanged();
    if (!m_drill || !scroll)
        return;
    // Read after the refresh, since buildDrillToolEntries clears the id if its entry is gone.
    const QString id = m_lastDrillEntryId;
    // The first attempt runs as soon as control returns to the event loop; the repeats at 100 and
    // 300 ms catch row positions that settle later. With this as the context object, pending
    // timers do nothing once the widget is destroyed.
    for (const int delay : {0, 100, 300})
        QTimer::singleShot(delay, this, [this, id] { scrollToDrillToolEntry(id); });
}

void PCBStrategyWidget::onAddDrillTool()
{
    if (m_refreshing)
        return;
    const PcbToolLibrary library = pcbToolLibrarySnapshot();
    const bool ok = drillEntries(cardProject(), library, m_designArea).addDrillToolEntry(m_side);
    if (ok) {
        // A new entry has no tool, so it stands last.
        const QList<PcbDrillToolEntry> entries = pcbDrillToolEntries(board(), m_side);
        if (!entries.isEmpty())
            m_lastDrillEntryId = entries.last().entryId;
    }
    // No message is passed, so an add that fails only refreshes the cards.
    finishDrillToolAction(ok, QString(), true);
}

void PCBStrategyWidget::onDrillToolEntryToolChanged(const QString &entryId, const Tool &tool)
{
    if (m_refreshing)
        return;
    // Made active before the edit, so the following refresh marks this row again and the scroll
    // has an entry to look for.
    setActiveDrillToolEntry(entryId);
    QString reason;
    const PcbToolLibrary library = pcbToolLibrarySnapshot();
    const bool ok = drillEntries(cardProject(), library, m_designArea)
                        .replaceDrillEntryTool(m_side, entryId, tool.getId(), &reason);
    // The result and the reason are passed on separately, so a message is shown whenever the
    // editor supplies one, even for an accepted change.
    finishDrillToolAction(ok, reason, true);
}

void PCBStrategyWidget::onDeleteDrillToolEntry(const QString &entryId)
{
    if (m_refreshing)
        return;
    setActiveDrillToolEntry(entryId);
    QString reason;
    const PcbToolLibrary library = pcbToolLibrarySnapshot();
    // Checked before the question is put, so the user is not asked to confirm a deletion that
    // would be refused.
    if (!drillEntries(cardProject(), library, m_designArea)
             .canDeleteDrillToolEntry(m_side, entryId, &reason)) {
        if (!reason.isEmpty())
            SectionModals::inform(this, tr("Drill tools"), reason);
        refreshStrategyCards();
        return;
    }
    if (!SectionModals::ask(this, tr("Delete drill tool"),
                            tr("Delete this tool? Its holes will be reassigned to the remaining "
                               "tools. Holes without a suitable tool will be marked unassigned.")))
        return;
    // The editor is created again after the dialog and not kept from the check above. The deletion
    // reports through its own result and reason.
    const bool ok = drillEntries(cardProject(), library, m_designArea)
                        .deleteDrillToolEntry(m_side, entryId, &reason);
    if (!reason.isEmpty())
        SectionModals::inform(this, tr("Drill tools"), reason);
    // These are the steps of finishDrillToolAction without the scrolling, as the deleted row is no
    // longer there to scroll to.
    refreshStrategyCards();
    if (ok) {
        markModified();
        emit sigStrategyChanged();
    }
}

void PCBStrategyWidget::onResetDrillTools()
{
    // The order matters: the question opens only if the page is neither refreshing nor read-only.
    if (m_refreshing || readOnly() ||
        !SectionModals::ask(this, tr("Reset drill tools"),
                            tr("Restore the system-recommended tools for ordinary holes on this "
                               "side? Manual tool changes will be cleared. Dowel Pins will keep "
                               "their settings.")))
        return;
    const PcbToolLibrary library = pcbToolLibrarySnapshot();
    drillEntries(cardProject(), library, m_designArea).resetDrillTools(m_side);
    // Once confirmed, a reset always counts as a change: the cards are refreshed, the project is
    // marked and the signal is sent.
    refreshStrategyCards();
    markModified();
    emit sigStrategyChanged();
}
