/*
 * Shows the PCB sources as cards on which the user assigns board side and layer type, selects a
 * file, hides it or asks for its deletion. items is the model, and the cards, the hidden set and
 * the selection refer to it by source id. setSources converts the project's sources and passes
 * them to setItems, which rebuilds all cards; later edits change an item in place and only refresh
 * existing widgets. Results leave through signals. A deletion is merely requested, and the card
 * stays until a new list is set.
 */
#include "PCBLayerMappingPanel.h"

#include "MiddleElideLabel.h"
#include "internal/PCBMappingComboBox.h"
#include "PCBSchemePages.h"
#include "PCBWorkflowController.h"

#include <project/PcbProjectState.h>
#include <widgets/WidgetResources.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLayoutItem>
#include <QMouseEvent>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QStandardItemModel>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// The choice texts lie in tables outside the class and are translated by hand with this context.
// It has to equal the one in the QT_TRANSLATE_NOOP entries, or the lookups find no translation.
const char kMappingContext[] = "PCBLayerMappingPanel";
const char kCardName[] = "mappingCard";
// Property for widgets inside a card whose press must not select the card. rebuildCards sets it
// and eventFilter reads it.
const char kIgnoreCardSelection[] = "ignoreCardSelection";

// One combo row: text is the untranslated source string, and value is the enum number that is
// stored as the row's data and reported back on a choice.
struct Choice
{
    const char *text;
    int value;
};
const Choice kSideChoices[] = {
    {QT_TRANSLATE_NOOP("PCBLayerMappingPanel", "Top"), int(PcbSourceSide::Top)},
    {QT_TRANSLATE_NOOP("PCBLayerMappingPanel", "Bottom"), int(PcbSourceSide::Bottom)},
    {QT_TRANSLATE_NOOP("PCBLayerMappingPanel", "Shared"), int(PcbSourceSide::SharedMechanical)}};
// Unknown and Ignore have no row, so the user can't pick them, though an item may still arrive
// with either.
const Choice kTypeChoices[] = {
    {QT_TRANSLATE_NOOP("PCBLayerMappingPanel", "Copper"), int(PcbLayerType::Copper)},
    {QT_TRANSLATE_NOOP("PCBLayerMappingPanel", "Soldermask"), int(PcbLayerType::Soldermask)},
    {QT_TRANSLATE_NOOP("PCBLayerMappingPanel", "Silkscreen"), int(PcbLayerType::Silkscreen)},
    {QT_TRANSLATE_NOOP("PCBLayerMappingPanel", "Drill"), int(PcbLayerType::Drill)},
    {QT_TRANSLATE_NOOP("PCBLayerMappingPanel", "Solderpaste"), int(PcbLayerType::Solderpaste)},
    {QT_TRANSLATE_NOOP("PCBLayerMappingPanel", "Outline"), int(PcbLayerType::Outline)}};

// MappingItem carries side and type as plain ints, so the enum values are cast once here for the
// comparisons below.
constexpr int kTop = int(PcbSourceSide::Top);
constexpr int kBottom = int(PcbSourceSide::Bottom);
constexpr int kShared = int(PcbSourceSide::SharedMechanical);
constexpr int kUnknownSide = int(PcbSourceSide::Unknown);
constexpr int kUnknownType = int(PcbLayerType::Unknown);
constexpr int kDrill = int(PcbLayerType::Drill);
constexpr int kOutline = int(PcbLayerType::Outline);
constexpr int kIgnore = int(PcbLayerType::Ignore);

// The card's look follows its properties: the style sheet is applied again after each change.
void repolish(QWidget *widget)
{
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

// The shown name falls back from the original file name to the display name and then to the id.
// Unsupported and Error become one flag, while Empty is kept apart because needsAttention excuses
// an empty file.
MappingItem itemFrom(const PcbSource &source)
{
    MappingItem item;
    item.sourceId = source.sourceId;
    item.displayName = !source.originalFileName.isEmpty() ? source.originalFileName
                       : !source.displayName.isEmpty()    ? source.displayName
                                                          : source.sourceId;
    item.path = source.originalFilePath;
    item.sourceSide = int(source.sourceSide);
    item.layerType = int(source.layerType);
    item.needsReview = source.mappingState == QLatin1String("NeedsReview") ||
                       source.mappingState == QLatin1String("Conflict");
    // Worked out only here. onCardComboChanged clears needsReview but not this flag, so settling a
    // review does not by itself cost the card its place at the front.
    item.pinned = source.preserveImportMappingPosition || item.needsReview;
    const PcbParserStatus status = source.parserState.status;
    item.parseProblem = status == PcbParserStatus::Unsupported || status == PcbParserStatus::Error;
    item.empty = status == PcbParserStatus::Empty;
    return item;
}

QString joined(const QStringList &names)
{
    return names.join(QStringLiteral(", "));
}

} // namespace

// Lower ranks come first: pinned cards, the outline, top layers, bottom layers. A Bottom
// Silkscreen item has column 2 and so rank 8; Top Solderpaste has column 4 and rank 5. This needs
// the enum values from Copper to Solderpaste to be consecutive and in the order of the columns.
int pcbMappingCardSortRank(const MappingItem &item)
{
    if (item.pinned)
        return 0;
    if (item.layerType == kOutline)
        return 1;
    // Columns: Copper, Soldermask, Silkscreen, Drill, Solderpaste.
    static const int top[] = {2, 3, 4, 11, 5};
    static const int bottom[] = {6, 7, 8, 9, 10};
    const int column = item.layerType - int(PcbLayerType::Copper);
    // Types outside the five columns would index past the tables. They get the last rank, as do
    // Top Drill and items that are on neither Top nor Bottom.
    if (column < 0 || column > 4)
        return 11;
    if (item.sourceSide == kTop)
        return top[column];
    if (item.sourceSide == kBottom)
        return bottom[column];
    return 11;
}

// Lays out the page without cards. As items is still empty, the closing calls leave the empty
// notice in place of the scroll area and the show-all box disabled.
PCBLayerMappingPanel::PCBLayerMappingPanel(QWidget *parent) : QWidget(parent)
{
    // The cards' delete picture.
    registerWidgetResources();
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("PCBLayerMappingPanel"));
    resize(360, 720);
    setMinimumSize(0, 0);
    // The page's white ground comes from the style sheet.
    setAttribute(Qt::WA_StyledBackground, true);

    verticalLayoutRoot = new QVBoxLayout(this);
    verticalLayoutRoot->setObjectName(QStringLiteral("verticalLayoutRoot"));
    verticalLayoutRoot->setSpacing(12);
    verticalLayoutRoot->setContentsMargins(16, 16, 16, 8);

    horizontalLayoutHeader = new QHBoxLayout;
    horizontalLayoutHeader->setObjectName(QStringLiteral("horizontalLayoutHeader"));
    horizontalLayoutHeader->setSpacing(8);
    labelTitle = new QLabel(this);
    labelTitle->setObjectName(QStringLiteral("labelTitle"));
    horizontalLayoutHeader->addWidget(labelTitle);
    horizontalLayoutHeader->addItem(
        new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayoutRoot->addLayout(horizontalLayoutHeader);

    labelDescription = new QLabel(this);
    labelDescription->setObjectName(QStringLiteral("labelDescription"));
    labelDescription->setWordWrap(true);
    verticalLayoutRoot->addWidget(labelDescription);

    lineSeparator = new QFrame(this);
    lineSeparator->setObjectName(QStringLiteral("lineSeparator"));
    lineSeparator->setFrameShape(QFrame::HLine);
    lineSeparator->setFrameShadow(QFrame::Sunken);
    verticalLayoutRoot->addWidget(lineSeparator);

    horizontalLayoutSummary = new QHBoxLayout;
    horizontalLayoutSummary->setObjectName(QStringLiteral("horizontalLayoutSummary"));
    labelSummary = new QLabel(this);
    labelSummary->setObjectName(QStringLiteral("labelSummary"));
    labelSummary->setTextFormat(Qt::PlainText);
    labelSummary->setWordWrap(true);
    // The count takes the row's room: squeezed beside the spacer it would wrap mid-phrase.
    horizontalLayoutSummary->addWidget(labelSummary, 1);
    chkIsShowMappingAll = new QCheckBox(this);
    chkIsShowMappingAll->setObjectName(QStringLiteral("chkIsShowMappingAll"));
    chkIsShowMappingAll->setMinimumSize(24, 24);
    chkIsShowMappingAll->setMaximumSize(24, 24);
    chkIsShowMappingAll->setLayoutDirection(Qt::RightToLeft);
    chkIsShowMappingAll->setChecked(true);
    horizontalLayoutSummary->addWidget(chkIsShowMappingAll);
    horizontalLayoutSummary->addItem(
        new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayoutRoot->addLayout(horizontalLayoutSummary);

    labelEmpty = new QLabel(this);
    labelEmpty->setObjectName(QStringLiteral("labelEmpty"));
    labelEmpty->setMinimumHeight(180);
    labelEmpty->setAlignment(Qt::AlignCenter);
    labelEmpty->setWordWrap(true);
    verticalLayoutRoot->addWidget(labelEmpty);

    scrollArea = new QScrollArea(this);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    scrollArea->setFrameShape(QFrame::NoFrame);
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The contents follow the viewport's width. With the horizontal bar switched off, a card that
    // couldn't shrink would be cut off, hence the yielding size policy of the file name in
    // rebuildCards.
    scrollArea->setWidgetResizable(true);
    scrollAreaWidgetContents = new QWidget;
    scrollAreaWidgetContents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    scrollAreaWidgetContents->setGeometry(0, 0, 326, 500);
    verticalLayoutMappings = new QVBoxLayout(scrollAreaWidgetContents);
    verticalLayoutMappings->setObjectName(QStringLiteral("verticalLayoutMappings"));
    verticalLayoutMappings->setSpacing(10);
    verticalLayoutMappings->setContentsMargins(0, 0, 2, 0);
    scrollArea->setWidget(scrollAreaWidgetContents);
    verticalLayoutRoot->addWidget(scrollArea);

    labelHint = new QLabel(this);
    labelHint->setObjectName(QStringLiteral("labelHint"));
    labelHint->setWordWrap(true);
    verticalLayoutRoot->addWidget(labelHint);

    m_buttons = new PcbPageButtons(this);
    verticalLayoutRoot->addWidget(m_buttons);

    // clicked comes from the user's action and not from setChecked, so setting the box from code
    // does not hide or show files.
    connect(chkIsShowMappingAll, &QCheckBox::clicked, this,
            &PCBLayerMappingPanel::setAllSourcesVisible);
    retranslateUi();
    updateSummary();
    updateVisibilityToggles();
}

// Replaces the whole list, so choices made on the cards survive only if the given sources already
// carry them.
void PCBLayerMappingPanel::setSources(const QList<PcbSource> &sources)
{
    QList<MappingItem> built;
    built.reserve(sources.size());
    for (const PcbSource &source : sources)
        built << itemFrom(source);
    setItems(built);
}

// Hidden and selected state outlasts a new list wherever the id is still in it: with A and B
// hidden, a list of B and C keeps B hidden and shows C. A selection that falls away is cleared
// without sigSourceSelected, whereas the visibility signal is sent on each call.
void PCBLayerMappingPanel::setItems(const QList<MappingItem> &newItems)
{
    items = newItems;
    QSet<QString> listed;
    for (const MappingItem &item : items)
        listed.insert(item.sourceId);
    hiddenSources.intersect(listed);
    if (!listed.contains(selectedSource))
        selectedSource.clear();
    // Comes after the pruning above, because the new cards are drawn from selectedSource and
    // hiddenSources.
    rebuildCards();
    emit sigSourceVisibilityChanged();
}

void PCBLayerMappingPanel::rebuildCards()
{
    // takeAt hands over only the layout item, so the widget is deleted separately. For the stretch
    // at the end widget() is null, and deleting null does nothing.
    while (QLayoutItem *entry = verticalLayoutMappings->takeAt(0)) {
        delete entry->widget();
        delete entry;
    }
    // The entries hold raw pointers to the widgets just deleted, so the map is emptied before
    // anything looks a card up.
    cards.clear();

    QList<MappingItem> sorted = items;
    // A stable sort keeps cards of equal rank in the order of the list. Sorting a copy leaves
    // items in the order it was given.
    std::stable_sort(sorted.begin(), sorted.end(), [](const MappingItem &a, const MappingItem &b) {
        return pcbMappingCardSortRank(a) < pcbMappingCardSortRank(b);
    });
    for (const MappingItem &item : sorted) {
        const QString id = item.sourceId;
        const bool attention = needsAttention(item);
        Card card;
        card.box = new QGroupBox(scrollAreaWidgetContents);
        card.box->setObjectName(QLatin1String(kCardName));
        card.box->setProperty("sourceId", id);
        card.box->setProperty("selected", id == selectedSource);
        card.box->setProperty("review", attention);
        card.box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        QFont titleFont = card.box->font();
        titleFont.setBold(attention);
        card.box->setFont(titleFont);
        card.layout = new QVBoxLayout(card.box);
        // 32 leaves room for the group box title, which refreshCard sets only on cards that need
        // attention. The others have no title and get 8.
        card.layout->setContentsMargins(10, attention ? 32 : 8, 10, 9);
        card.layout->setSpacing(7);

        auto *header = new QHBoxLayout;
        header->setContentsMargins(0, 0, 0, 0);
        header->setSpacing(6);
        card.fileName = new MiddleElideLabel(card.box);
        card.fileName->setObjectName(QStringLiteral("mappingFileName"));
        card.fileName->setToolTip(PCBWorkflowController::displayPathForSourceKey(item.path));
        card.fileName->setMinimumWidth(0);
        // Ignored together with the zero minimum lets the label become narrower than its text, so
        // a long name can't push the card beyond the panel.
        card.fileName->setSizePolicy(QSizePolicy::Ignored,
                                     card.fileName->sizePolicy().verticalPolicy());
        QFont nameFont = font();
        nameFont.setWeight(63);
        card.fileName->setFont(nameFont);
        card.fileName->setFullText(item.displayName);
        header->addWidget(card.fileName, 1);
        card.shown = new QCheckBox(card.box);
        card.shown->setObjectName(QStringLiteral("chkIsShowMappingSource"));
        card.shown->setProperty("sourceId", id);
        card.shown->setProperty(kIgnoreCardSelection, true);
        card.shown->setFixedSize(24, 24);
        card.shown->setLayoutDirection(Qt::RightToLeft);
        header->addWidget(card.shown);
        card.remove = new QToolButton(card.box);
        card.remove->setObjectName(QStringLiteral("mappingDeleteButton"));
        card.remove->setProperty(kIgnoreCardSelection, true);
        card.remove->setAutoRaise(true);
        card.remove->setFixedSize(20, 20);
        card.remove->setIcon(
            QIcon(QStringLiteral(":/images/ControlImage/FileStrorage_Delete.svg")));
        card.remove->setIconSize(QSize(16, 16));
        header->addWidget(card.remove, 0, Qt::AlignRight | Qt::AlignVCenter);
        card.layout->addLayout(header);

        auto *choices = new QHBoxLayout;
        choices->setContentsMargins(0, 0, 0, 0);
        choices->setSpacing(8);
        card.side = new PCBMappingComboBox(card.box);
        card.side->setObjectName(QStringLiteral("pcbSideCombo"));
        // Rows go in with their values only; retranslateCard fills in the texts once the card is
        // complete.
        for (const Choice &choice : kSideChoices)
            card.side->addItem(QString(), choice.value);
        card.type = new PCBMappingComboBox(card.box);
        card.type->setObjectName(QStringLiteral("pcbLayerTypeCombo"));
        for (const Choice &choice : kTypeChoices)
            card.type->addItem(QString(), choice.value);
        for (PCBMappingComboBox *combo : {card.side, card.type}) {
            combo->setFont(font());
            choices->addWidget(combo, 1);
        }
        // findData returns -1 for a value that has no row, such as Unknown, and index -1 leaves
        // the combo with nothing chosen.
        card.side->setCurrentIndex(card.side->findData(item.sourceSide));
        card.type->setCurrentIndex(card.type->findData(item.layerType));
        card.layout->addLayout(choices);

        // The handlers hold a copy of the id and not the item, which belongs to the local sorted
        // list and is gone when this method returns.
        connect(card.shown, &QCheckBox::clicked, this, [this, id] { toggleSourceVisible(id); });
        PCBMappingComboBox *side = card.side;
        PCBMappingComboBox *type = card.type;
        // Whichever combo was used, both values are sent, so onCardComboChanged gets the full
        // pair. A combo with nothing chosen has invalid data, which toInt reads as 0.
        const auto chosen = [this, id, side, type] {
            onCardComboChanged(id, side->currentData().toInt(), type->currentData().toInt());
        };
        // activated is sent for user choices only, and also when the current entry is picked
        // again. With currentIndexChanged a file under review could not be confirmed as it stands.
        connect(card.side, qOverload<int>(&QComboBox::activated), this, chosen);
        connect(card.type, qOverload<int>(&QComboBox::activated), this, chosen);
        connect(card.remove, &QToolButton::clicked, this,
                [this, id] { emit sigDeleteSourceRequested(id); });

        // A press anywhere on the card points the file out, but on its own switches.
        card.box->installEventFilter(this);
        // A press goes to the innermost widget first, so the box's own filter would miss those a
        // child handles. Only children that exist now are reached, hence the place after all of
        // them are made.
        for (QWidget *inside : card.box->findChildren<QWidget *>())
            inside->installEventFilter(this);
        verticalLayoutMappings->addWidget(card.box);
        cards.insert(id, card);
        retranslateCard(card);
    }
    // The stretch takes up the spare height, so a few cards stay together at the top.
    verticalLayoutMappings->addStretch();
    updateSummary();
    updateVisibilityToggles();
    // refreshCard finds its card through the map, so it runs once all are in. It adds what depends
    // on the other files: titles, tooltips and the locking of the Outline entry.
    for (const MappingItem &item : items)
        refreshCard(item.sourceId);
}

// The pointer leads into items and must not be kept across a change of the list. An unknown id
// gives null, which callers use to test whether a file is listed.
const MappingItem *PCBLayerMappingPanel::itemOf(const QString &sourceId) const
{
    for (const MappingItem &item : items)
        if (item.sourceId == sourceId)
            return &item;
    return nullptr;
}

// The order of the tests counts. A second outline is flagged even on an empty file, but apart from
// that empty and ignored files are excused before review, parse problems and unknown values are
// looked at. Shared suits only drill and outline, so a Shared Copper file is flagged.
bool PCBLayerMappingPanel::needsAttention(const MappingItem &item) const
{
    if (item.layerType == kOutline && !otherOutlineNames(item.sourceId).isEmpty())
        return true;
    if (item.empty || item.layerType == kIgnore)
        return false;
    if (item.needsReview || item.parseProblem)
        return true;
    if (item.sourceSide == kUnknownSide || item.layerType == kUnknownType)
        return true;
    return item.sourceSide == kShared && item.layerType != kDrill && item.layerType != kOutline;
}

// Leaves out one file, so that a card hears only of its rivals: with outlines A and B, the result
// for A is B's name. updateSummary passes a null id to get the whole list.
QStringList PCBLayerMappingPanel::otherOutlineNames(const QString &exceptId) const
{
    QStringList names;
    for (const MappingItem &item : items)
        if (item.layerType == kOutline && item.sourceId != exceptId)
            names << (item.displayName.isEmpty() ? item.sourceId : item.displayName);
    return names;
}

// Counts afresh from items, so it has to be called after each change to them. The number shown as
// unmapped is what needsAttention flags, which includes files under review or with parse problems.
void PCBLayerMappingPanel::updateSummary()
{
    const int count = items.size();
    const int unmapped =
        static_cast<int>(std::count_if(items.begin(), items.end(), [this](const MappingItem &item) {
            return needsAttention(item);
        }));
    QString text = unmapped > 0 ? tr("%1 files  ·  %2 unmapped").arg(count).arg(unmapped)
                                : tr("%1 files").arg(count);
    const QStringList outlines = otherOutlineNames(QString());
    // The combos refuse a second outline, but a list given to setItems may bring several. All are
    // named, because changing any of them can help settle the conflict.
    if (outlines.size() > 1)
        text += QLatin1Char('\n') +
                tr("Only one file can be mapped as Outline. Change the layer type or remove the "
                   "extra files: %1")
                    .arg(joined(outlines));
    labelSummary->setTextFormat(Qt::PlainText);
    labelSummary->setWordWrap(true);
    labelSummary->setText(text);
    labelSummary->setProperty("hasUnmapped", unmapped > 0);
    repolish(labelSummary);
    // The notice and the card list take turns: one of them is shown, depending on whether there
    // are items.
    labelEmpty->setVisible(items.isEmpty());
    scrollArea->setVisible(!items.isEmpty());
}

// Brings one card in line with its item without rebuilding it. The title and the Outline entry
// depend on the other files too, so a change to one item calls for a refresh of all cards.
void PCBLayerMappingPanel::refreshCard(const QString &sourceId)
{
    const MappingItem *item = itemOf(sourceId);
    const auto found = cards.constFind(sourceId);
    if (!item || found == cards.constEnd())
        return;
    const Card &card = found.value();
    const bool attention = needsAttention(*item);
    const QStringList others = otherOutlineNames(sourceId);
    const bool conflict = item->layerType == kOutline && !others.isEmpty();
    // A conflict also counts as attention, so it is asked first to get the more exact title. When
    // two files are mapped as Outline, both cards carry it.
    card.box->setTitle(conflict ? tr("Outline conflict") : attention ? tr("Unmapped") : QString());
    card.box->setToolTip(conflict
                             ? tr("Only one Outline source is allowed. Also mapped as Outline: %1")
                                   .arg(joined(others))
                             : QString());
    card.box->setProperty("review", attention);
    QMargins margins = card.layout->contentsMargins();
    margins.setTop(attention ? 32 : 8);
    card.layout->setContentsMargins(margins);

    {
        // The index is set from the stored item here, so signals are held back to keep it from
        // looking like a new choice.
        const QSignalBlocker quiet(card.side);
        card.side->setCurrentIndex(card.side->findData(item->sourceSide));
        card.side->setProperty("unassigned", item->sourceSide == kUnknownSide);
        repolish(card.side);
    }
    {
        const QSignalBlocker quiet(card.type);
        card.type->setCurrentIndex(card.type->findData(item->layerType));
        // Only one file may be the outline: the entry waits until that one is changed.
        const bool outlineFree = item->layerType == kOutline || others.isEmpty();
        const QString why = outlineFree ? QString()
                                        : tr("Outline is already assigned to: %1. Change that "
                                             "mapping or remove the file first.")
                                              .arg(joined(others));
        // A single row can be disabled only through a QStandardItemModel, which QComboBox uses by
        // default. With another model the entry stays open, and onCardComboChanged still refuses
        // the choice.
        if (auto *model = qobject_cast<QStandardItemModel *>(card.type->model()))
            if (QStandardItem *entry = model->item(card.type->findData(kOutline))) {
                entry->setEnabled(outlineFree);
                entry->setToolTip(why);
            }
        card.type->setChoiceToolTip(why);
        card.type->setProperty("unassigned", item->layerType == kUnknownType);
        repolish(card.type);
    }
    repolish(card.box);
    card.box->update();
}

// Checks the user's choice, stores it in items, refreshes the cards and only then sends the
// signals, so listeners find the panel already up to date. An unknown id is dropped without a
// signal.
void PCBLayerMappingPanel::onCardComboChanged(const QString &sourceId, int sourceSide,
                                              int layerType)
{
    // An ignored file still belongs to a side: anything else is taken as Top.
    bool forced = false;
    if (layerType == kIgnore && sourceSide != kTop && sourceSide != kBottom) {
        // The replaced side may equal the stored one, and the equality test below would then
        // return early. With Shared and Ignore given for an item held as Top and Ignore, forced
        // still leads to the refresh that sets the side combo back to Top.
        sourceSide = kTop;
        forced = true;
    }
    auto found = std::find_if(items.begin(), items.end(), [&sourceId](const MappingItem &item) {
        return item.sourceId == sourceId;
    });
    if (found == items.end())
        return;
    MappingItem &item = *found;
    // A second outline is refused in place: the card shows the stored choice again and says
    // which file holds the outline.
    if (layerType == kOutline && item.layerType != kOutline &&
        !otherOutlineNames(sourceId).isEmpty()) {
        refreshCard(sourceId);
        return;
    }
    // Picking the same pair again does nothing, unless the file is under review: the choice then
    // counts as a confirmation, clears the flag and is announced.
    if (sourceSide == item.sourceSide && layerType == item.layerType && !item.needsReview &&
        !forced)
        return;
    item.sourceSide = sourceSide;
    item.layerType = layerType;
    item.needsReview = false;
    const QList<MappingItem> listed = items;
    // All cards are refreshed, since one file's change can lock or free Outline on the others:
    // once A gives it up, B's entry is enabled again.
    for (const MappingItem &each : listed)
        refreshCard(each.sourceId);
    updateSummary();
    emit sigMappingChanged(sourceId, sourceSide, layerType);
    emit sigItemsChanged();
}

// An id that isn't listed clears the selection. Nothing is sent when the selection stays as it is,
// and emitSignal false lets a caller set it without hearing back.
void PCBLayerMappingPanel::selectSource(const QString &sourceId, bool emitSignal)
{
    const QString chosen = itemOf(sourceId) ? sourceId : QString();
    if (chosen == selectedSource)
        return;
    selectedSource = chosen;
    // Each box compares its own sourceId property with the choice, so the card that loses the
    // selection and the one that gains it are both redrawn in one pass.
    for (QGroupBox *box :
         scrollAreaWidgetContents->findChildren<QGroupBox *>(QLatin1String(kCardName))) {
        box->setProperty("selected",
                         !chosen.isEmpty() && box->property("sourceId").toString() == chosen);
        repolish(box);
        box->update();
    }
    if (emitSignal)
        emit sigSourceSelected(chosen);
}

// Serves all card boxes and the widgets inside them. The ignore flag is read from the pressed
// widget itself, so only the marked switches are exempt. The event is passed on and not swallowed,
// so a combo still opens while its card is selected.
bool PCBLayerMappingPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton &&
        !watched->property(kIgnoreCardSelection).toBool()) {
        // Climbs from the pressed widget to its card, which holds the id; from the file name that
        // is one step. If a child leaves the press unhandled, it arrives again through the box,
        // and selectSource then finds nothing to change.
        for (QObject *at = watched; at && at != this; at = at->parent())
            if (at->objectName() == QLatin1String(kCardName)) {
                selectSource(at->property("sourceId").toString(), true);
                break;
            }
    }
    return QWidget::eventFilter(watched, event);
}

// hiddenSources decides, not the state the click left in the check box, which
// updateVisibilityToggles sets again from the set.
void PCBLayerMappingPanel::toggleSourceVisible(const QString &sourceId)
{
    if (!itemOf(sourceId))
        return;
    if (hiddenSources.contains(sourceId)) {
        hiddenSources.remove(sourceId);
    } else {
        hiddenSources.insert(sourceId);
        // A file out of the view is not pointed out.
        if (sourceId == selectedSource)
            selectSource(QString(), true);
    }
    updateVisibilityToggles();
    emit sigSourceVisibilityChanged();
}

// Hiding all files drops the selection as well. The ids are entered one by one, so a file that
// comes with a later list starts out visible.
void PCBLayerMappingPanel::setAllSourcesVisible(bool checked)
{
    hiddenSources.clear();
    if (!checked) {
        for (const MappingItem &item : items)
            hiddenSources.insert(item.sourceId);
        selectSource(QString(), true);
    }
    updateVisibilityToggles();
    emit sigSourceVisibilityChanged();
}

// Sets the boxes from hiddenSources. The common box is checked as soon as one file is shown: with
// one of three visible, the next click unchecks it and hides that one too. Without items it is
// unchecked and disabled.
void PCBLayerMappingPanel::updateVisibilityToggles()
{
    const bool anyShown = std::any_of(items.begin(), items.end(), [this](const MappingItem &item) {
        return !hiddenSources.contains(item.sourceId);
    });
    {
        const QSignalBlocker quiet(chkIsShowMappingAll);
        chkIsShowMappingAll->setChecked(anyShown);
    }
    const QString allText = anyShown ? tr("Hide all files") : tr("Show all files");
    chkIsShowMappingAll->setToolTip(allText);
    chkIsShowMappingAll->setAccessibleName(allText);
    chkIsShowMappingAll->setEnabled(!items.isEmpty());
    for (auto card = cards.constBegin(); card != cards.constEnd(); ++card) {
        const bool shown = !hiddenSources.contains(card.key());
        QCheckBox *box = card.value().shown;
        {
            const QSignalBlocker quiet(box);
            box->setChecked(shown);
        }
        const QString text = shown ? tr("Hide this file") : tr("Show this file");
        box->setToolTip(text);
        box->setAccessibleName(text);
    }
}

void PCBLayerMappingPanel::changeEvent(QEvent *event)
{
    // retranslateCard renews only the combo rows and the delete tooltip. Titles, conflict texts
    // and the summary depend on the state of the items, so they are composed again by the calls
    // after it.
    if (event->type() == QEvent::LanguageChange) {
        retranslateUi();
        for (const Card &card : qAsConst(cards))
            retranslateCard(card);
        updateSummary();
        updateVisibilityToggles();
        for (const MappingItem &item : qAsConst(items))
            refreshCard(item.sourceId);
    }
    QWidget::changeEvent(event);
}

void PCBLayerMappingPanel::retranslateUi()
{
    setWindowTitle(tr("PCB Layer Mapping"));
    labelTitle->setText(tr("PCB Layer Mapping"));
    labelDescription->setText(
        tr("Review each imported file and assign its board side and layer type."));
    // Only a placeholder: the constructor and changeEvent both call updateSummary afterwards,
    // which puts in the real counts. With the order reversed this text would stay on screen.
    labelSummary->setText(tr("0 files  ·  0 need review"));
    labelEmpty->setText(tr("No PCB files have been added."));
    labelHint->setText(tr("Use Back to return to file import."));
}

// Row i of a combo is paired with entry i of its table, which holds because rebuildCards fills the
// rows from the same tables in order. A row added elsewhere would break the pairing or read past
// the table's end. Values and the current choice are not touched.
void PCBLayerMappingPanel::retranslateCard(const Card &card)
{
    for (int i = 0; i < card.side->count(); ++i)
        card.side->setItemText(i,
                               QCoreApplication::translate(kMappingContext, kSideChoices[i].text));
    for (int i = 0; i < card.type->count(); ++i)
        card.type->setItemText(i,
                               QCoreApplication::translate(kMappingContext, kTypeChoices[i].text));
    card.remove->setToolTip(tr("Delete this PCB file"));
}
