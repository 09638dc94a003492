#include "PCBSchemePages.h"

#include "PCBWorkflowController.h"

#include <project/PcbProjectState.h>

#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <QStyle>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <array>

namespace {

// Combo entries in value order: index i is the enum value i.
constexpr std::array<const char *, 4> kSideNames = {
    QT_TRANSLATE_NOOP("PCBLayerMappingPanel", "Unknown side"),
    QT_TRANSLATE_NOOP("PCBLayerMappingPanel", "Top"),
    QT_TRANSLATE_NOOP("PCBLayerMappingPanel", "Bottom"),
    QT_TRANSLATE_NOOP("PCBLayerMappingPanel", "Both sides (mechanical)")};
constexpr std::array<const char *, 8> kTypeNames = {
    QT_TRANSLATE_NOOP("PCBLayerMappingPanel", "Unknown type"),
    QT_TRANSLATE_NOOP("PCBLayerMappingPanel", "Copper"),
    QT_TRANSLATE_NOOP("PCBLayerMappingPanel", "Solder mask"),
    QT_TRANSLATE_NOOP("PCBLayerMappingPanel", "Silkscreen"),
    QT_TRANSLATE_NOOP("PCBLayerMappingPanel", "Drill"),
    QT_TRANSLATE_NOOP("PCBLayerMappingPanel", "Solder paste"),
    QT_TRANSLATE_NOOP("PCBLayerMappingPanel", "Board outline"),
    QT_TRANSLATE_NOOP("PCBLayerMappingPanel", "Ignore")};

QString shownName(const PcbSource &source)
{
    if (!source.originalFileName.isEmpty())
        return source.originalFileName;
    return source.displayName.isEmpty() ? source.sourceId : source.displayName;
}

QVBoxLayout *scrolledList(QWidget *page, QVBoxLayout *column, QWidget *&list)
{
    auto *scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    list = new QWidget(scroll);
    auto *layout = new QVBoxLayout(list);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 1);
    return layout;
}

// The frame every board page shares: a bold title, a hint, a scrolled list and the buttons.
struct PageFrame
{
    QLabel *title = nullptr;
    QLabel *hint = nullptr;
    QVBoxLayout *column = nullptr;
};
PageFrame pageFrame(QWidget *page, const char *titleName, const char *hintName)
{
    PageFrame frame;
    frame.column = new QVBoxLayout(page);
    frame.column->setContentsMargins(12, 12, 12, 12);
    frame.title = new QLabel(page);
    frame.title->setObjectName(QLatin1String(titleName));
    QFont font = frame.title->font();
    font.setBold(true);
    frame.title->setFont(font);
    frame.column->addWidget(frame.title);
    frame.hint = new QLabel(page);
    frame.hint->setObjectName(QLatin1String(hintName));
    frame.hint->setWordWrap(true);
    frame.column->addWidget(frame.hint);
    return frame;
}

// A turn of the wheel over a closed choice scrolls the list of files, not the choice: a user
// scrolling down the cards would otherwise remap the file under the pointer.
class PCBMappingComboBox : public QComboBox
{
public:
    using QComboBox::QComboBox;

protected:
    void wheelEvent(QWheelEvent *event) override
    {
        if (view() && view()->isVisible())
            QComboBox::wheelEvent(event);
        else
            event->ignore();
    }
};

bool sourceNeedsReview(const PcbSource &source)
{
    return source.mappingState == QLatin1String("NeedsReview") ||
           source.mappingState == QLatin1String("Conflict");
}

// Where a file's card stands: the ones the user must look at (or that keep their import place)
// first, then the outline, then each side's layers from the copper outwards.
int cardSortRank(const PcbSource &source)
{
    if (source.preserveImportMappingPosition || sourceNeedsReview(source))
        return 0;
    if (source.layerType == PcbLayerType::Outline)
        return 1;
    static const int top[] = {11, 2, 3, 4, 11, 5};
    static const int bottom[] = {11, 6, 7, 8, 9, 10};
    const int type = static_cast<int>(source.layerType);
    if (type < 1 || type > 5)
        return 11;
    if (source.sourceSide == PcbSourceSide::Top)
        return top[type];
    if (source.sourceSide == PcbSourceSide::Bottom)
        return bottom[type];
    return 11;
}

// A file the user still has to look at before the board can go on.
bool sourceNeedsAttention(const PcbSource &source, int outlines)
{
    const PcbLayerType type = source.layerType;
    const PcbParserStatus status = source.parserState.status;
    if (type == PcbLayerType::Outline && outlines > 1)
        return true;
    if (status == PcbParserStatus::Empty || type == PcbLayerType::Ignore)
        return false;
    if (sourceNeedsReview(source) || status == PcbParserStatus::Unsupported ||
        status == PcbParserStatus::Error)
        return true;
    return source.sourceSide == PcbSourceSide::Unknown || type == PcbLayerType::Unknown ||
           (source.sourceSide == PcbSourceSide::SharedMechanical && type != PcbLayerType::Drill &&
            type != PcbLayerType::Outline);
}

} // namespace

bool pcbMappingNeedsReview(int sourceSide, int layerType)
{
    const auto side = static_cast<PcbSourceSide>(sourceSide);
    const auto type = static_cast<PcbLayerType>(layerType);
    if (type == PcbLayerType::Ignore)
        return false;
    return side == PcbSourceSide::Unknown || type == PcbLayerType::Unknown ||
           (side == PcbSourceSide::SharedMechanical && type != PcbLayerType::Drill &&
            type != PcbLayerType::Outline);
}

// -- the Previous / Next row --

PcbPageButtons::PcbPageButtons(QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    btnPrevious = new QPushButton(this);
    btnPrevious->setObjectName(QStringLiteral("btnPcbPagePrevious"));
    btnPrevious->setMinimumHeight(32);
    btnNext = new QPushButton(this);
    btnNext->setObjectName(QStringLiteral("btnPcbPageNext"));
    btnNext->setMinimumHeight(32);
    row->addWidget(btnPrevious);
    row->addWidget(btnNext);
    connect(btnPrevious, &QPushButton::clicked, this, &PcbPageButtons::sigPreviousRequested);
    connect(btnNext, &QPushButton::clicked, this, &PcbPageButtons::sigNextRequested);
    retranslateUi();
}

void PcbPageButtons::setNextState(bool enabled, bool generate)
{
    btnNext->setEnabled(enabled);
    m_generate = generate;
    retranslateUi();
}

bool PcbPageButtons::isNextEnabled() const
{
    return btnNext->isEnabled();
}

QString PcbPageButtons::nextText() const
{
    return btnNext->text();
}

void PcbPageButtons::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}

void PcbPageButtons::retranslateUi()
{
    btnPrevious->setText(tr("Previous"));
    btnNext->setText(m_generate ? tr("Generate Path") : tr("Next"));
}

// -- the layer-mapping page --

struct PCBLayerMappingPanel::Row
{
    QString sourceId;
    QFrame *card = nullptr;
    QLabel *title = nullptr;
    QLabel *name = nullptr;
    QLabel *state = nullptr;
    QComboBox *side = nullptr;
    QComboBox *type = nullptr;
    QCheckBox *shown = nullptr;
    QPushButton *remove = nullptr;
};

PCBLayerMappingPanel::PCBLayerMappingPanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pcbLayerMappingPage"));
    const PageFrame frame = pageFrame(this, "lblMappingTitle", "lblMappingHint");
    m_title = frame.title;
    m_hint = frame.hint;
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("labelSummary"));
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setWordWrap(true);
    m_showAll = new QCheckBox(this);
    m_showAll->setObjectName(QStringLiteral("chkIsShowMappingAll"));
    m_showAll->setChecked(true);
    auto *summaryRow = new QHBoxLayout;
    summaryRow->addWidget(m_summary, 1);
    summaryRow->addWidget(m_showAll);
    frame.column->addLayout(summaryRow);
    connect(m_showAll, &QCheckBox::clicked, this, &PCBLayerMappingPanel::setAllSourcesVisible);
    m_empty = new QLabel(this);
    m_empty->setObjectName(QStringLiteral("labelEmpty"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_empty->setMinimumHeight(180);
    frame.column->addWidget(m_empty);
    m_listLayout = scrolledList(this, frame.column, m_list);
    m_backHint = new QLabel(this);
    m_backHint->setObjectName(QStringLiteral("labelHint"));
    m_backHint->setWordWrap(true);
    frame.column->addWidget(m_backHint);
    m_buttons = new PcbPageButtons(this);
    frame.column->addWidget(m_buttons);
    retranslateUi();
}

void PCBLayerMappingPanel::setSources(const QList<PcbSource> &sources)
{
    m_sources = sources;
    std::stable_sort(
        m_sources.begin(), m_sources.end(),
        [](const PcbSource &a, const PcbSource &b) { return cardSortRank(a) < cardSortRank(b); });
    for (Row *row : m_rows) {
        delete row->card;
        delete row;
    }
    m_rows.clear();
    QSet<QString> listed;
    for (const PcbSource &source : sources)
        listed.insert(source.sourceId);
    m_hidden.intersect(listed);
    if (!listed.contains(m_selected))
        m_selected.clear();
    for (const PcbSource &source : m_sources) {
        auto *row = new Row;
        row->sourceId = source.sourceId;
        row->card = new QFrame(m_list);
        row->card->setObjectName(QStringLiteral("pcbMappingCard"));
        row->card->setProperty("sourceId", source.sourceId);
        auto *grid = new QVBoxLayout(row->card);
        grid->setContentsMargins(4, 4, 4, 4);
        // "Unmapped" or "Outline conflict" over a card that waits for the user.
        row->title = new QLabel(row->card);
        row->title->setObjectName(QStringLiteral("mappingCardTitle"));
        grid->addWidget(row->title, 0, Qt::AlignLeft);
        auto *head = new QHBoxLayout;
        row->name = new QLabel(shownName(source), row->card);
        row->name->setObjectName(QStringLiteral("lblMappingFile"));
        row->name->setToolTip(
            PCBWorkflowController::displayPathForSourceKey(source.originalFilePath));
        row->name->setWordWrap(true);
        head->addWidget(row->name, 1);
        row->shown = new QCheckBox(row->card);
        row->shown->setObjectName(QStringLiteral("chkMappingShown"));
        row->shown->setChecked(!m_hidden.contains(source.sourceId));
        head->addWidget(row->shown);
        row->remove = new QPushButton(row->card);
        row->remove->setObjectName(QStringLiteral("btnMappingDelete"));
        head->addWidget(row->remove);
        grid->addLayout(head);
        // A click on the row points the file out in the view.
        row->card->installEventFilter(this);
        row->name->installEventFilter(this);
        auto *choices = new QHBoxLayout;
        row->side = new PCBMappingComboBox(row->card);
        row->side->setObjectName(QStringLiteral("cmbMappingSide"));
        row->type = new PCBMappingComboBox(row->card);
        row->type->setObjectName(QStringLiteral("cmbMappingType"));
        for (std::size_t i = 0; i < kSideNames.size(); ++i)
            row->side->addItem(QString());
        for (std::size_t i = 0; i < kTypeNames.size(); ++i)
            row->type->addItem(QString());
        row->side->setCurrentIndex(std::clamp(static_cast<int>(source.sourceSide), 0,
                                              static_cast<int>(kSideNames.size()) - 1));
        row->type->setCurrentIndex(std::clamp(static_cast<int>(source.layerType), 0,
                                              static_cast<int>(kTypeNames.size()) - 1));
        choices->addWidget(row->side, 1);
        choices->addWidget(row->type, 1);
        grid->addLayout(choices);
        row->state = new QLabel(row->card);
        row->state->setObjectName(QStringLiteral("lblMappingState"));
        row->state->setWordWrap(true);
        grid->addWidget(row->state);
        const QString id = source.sourceId;
        const auto report = [this, row, id] {
            // A second outline is refused in place: the card shows the stored choice again
            // and says which file holds the outline.
            const int type = row->type->currentIndex();
            if (type == static_cast<int>(PcbLayerType::Outline) &&
                !otherOutlineNames(id).isEmpty()) {
                const PcbSource *stored = sourceOf(id);
                if (stored && stored->layerType != PcbLayerType::Outline) {
                    const QSignalBlocker quiet(row->type);
                    row->type->setCurrentIndex(static_cast<int>(stored->layerType));
                    return;
                }
            }
            emit sigMappingChanged(id, row->side->currentIndex(), type);
        };
        connect(row->side, qOverload<int>(&QComboBox::activated), this, report);
        connect(row->type, qOverload<int>(&QComboBox::activated), this, report);
        connect(row->shown, &QCheckBox::toggled, this, [this, id](bool on) {
            if (on)
                m_hidden.remove(id);
            else
                m_hidden.insert(id);
            updateVisibilityToggles();
            emit sigSourceVisibilityChanged();
            // A hidden file is not pointed out; a shown one again when it is the chosen one.
            if (m_selected == id)
                emit sigSourceSelected(on ? id : QString());
        });
        connect(row->remove, &QPushButton::clicked, this,
                [this, id] { emit sigDeleteSourceRequested(id); });
        m_listLayout->insertWidget(m_listLayout->count() - 1, row->card);
        m_rows << row;
    }
    markSelectedRow();
    retranslateUi();
}

void PCBLayerMappingPanel::setAllSourcesVisible(bool shown)
{
    m_hidden.clear();
    if (!shown) {
        for (const Row *row : m_rows)
            m_hidden.insert(row->sourceId);
        clearSelection();
    }
    updateVisibilityToggles();
    emit sigSourceVisibilityChanged();
}

void PCBLayerMappingPanel::updateVisibilityToggles()
{
    bool anyShown = false;
    for (Row *row : m_rows) {
        const bool shown = !m_hidden.contains(row->sourceId);
        anyShown = anyShown || shown;
        const QSignalBlocker quiet(row->shown);
        row->shown->setChecked(shown);
    }
    const QSignalBlocker quiet(m_showAll);
    m_showAll->setChecked(anyShown);
    m_showAll->setEnabled(!m_rows.isEmpty());
    m_showAll->setToolTip(anyShown ? tr("Hide all files") : tr("Show all files"));
    m_showAll->setAccessibleName(m_showAll->toolTip());
}

void PCBLayerMappingPanel::selectSource(const QString &sourceId)
{
    const bool listed = std::any_of(m_rows.begin(), m_rows.end(),
                                    [&](const Row *row) { return row->sourceId == sourceId; });
    const QString chosen = listed ? sourceId : QString();
    if (chosen.isEmpty() && m_selected.isEmpty())
        return;
    m_selected = chosen;
    markSelectedRow();
    emit sigSourceSelected(m_hidden.contains(chosen) ? QString() : chosen);
}

void PCBLayerMappingPanel::markSelectedRow()
{
    int outlines = 0;
    for (const PcbSource &source : m_sources)
        outlines += source.layerType == PcbLayerType::Outline ? 1 : 0;
    for (int r = 0; r < m_rows.size(); ++r) {
        Row *row = m_rows[r];
        const bool on = !m_selected.isEmpty() && row->sourceId == m_selected;
        const bool review = sourceNeedsAttention(m_sources[r], outlines);
        if (row->card->property("selected").toBool() == on &&
            row->card->property("review").toBool() == review &&
            row->card->property("selected").isValid())
            continue;
        // The style sheet draws the chosen card and the ones waiting for the user.
        row->card->setProperty("selected", on);
        row->card->setProperty("review", review);
        row->card->style()->unpolish(row->card);
        row->card->style()->polish(row->card);
    }
}

bool PCBLayerMappingPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonPress)
        for (const Row *row : m_rows)
            if (watched == row->card || watched == row->name) {
                selectSource(row->sourceId);
                break;
            }
    return QWidget::eventFilter(watched, event);
}

QStringList PCBLayerMappingPanel::otherOutlineNames(const QString &exceptId) const
{
    QStringList names;
    for (const PcbSource &source : m_sources)
        if (source.layerType == PcbLayerType::Outline && source.sourceId != exceptId)
            names << (source.displayName.isEmpty() ? source.sourceId : source.displayName);
    return names;
}

const PcbSource *PCBLayerMappingPanel::sourceOf(const QString &sourceId) const
{
    for (const PcbSource &source : m_sources)
        if (source.sourceId == sourceId)
            return &source;
    return nullptr;
}

void PCBLayerMappingPanel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslateUi();
    QWidget::changeEvent(event);
}

void PCBLayerMappingPanel::retranslateUi()
{
    setWindowTitle(tr("PCB Layer Mapping"));
    m_title->setText(tr("PCB Layer Mapping"));
    m_hint->setText(tr("Review each imported file and assign its board side and layer type."));
    m_backHint->setText(tr("Use Back to return to file import."));
    int outlineCount = 0;
    for (const PcbSource &source : m_sources)
        outlineCount += source.layerType == PcbLayerType::Outline ? 1 : 0;
    for (int r = 0; r < m_rows.size(); ++r) {
        Row *row = m_rows[r];
        for (int i = 0; i < row->side->count(); ++i)
            row->side->setItemText(i, tr(kSideNames[static_cast<std::size_t>(i)]));
        for (int i = 0; i < row->type->count(); ++i)
            row->type->setItemText(i, tr(kTypeNames[static_cast<std::size_t>(i)]));
        row->shown->setText(tr("Show"));
        row->shown->setToolTip(tr("Show this file's layer in the view"));
        row->remove->setText(tr("Delete"));
        row->remove->setToolTip(tr("Delete this PCB file"));
        const PcbSource &source = m_sources[r];
        const QStringList others = otherOutlineNames(source.sourceId);
        const bool conflict = source.layerType == PcbLayerType::Outline && !others.isEmpty();
        const bool attention = sourceNeedsAttention(source, outlineCount);
        row->title->setText(conflict    ? tr("Outline conflict")
                            : attention ? tr("Unmapped")
                                        : QString());
        row->title->setVisible(!row->title->text().isEmpty());
        row->card->setToolTip(
            conflict ? tr("Only one Outline source is allowed. Also mapped as Outline: %1")
                           .arg(others.join(QStringLiteral(", ")))
                     : QString());
        // Only one file may be the outline: the entry waits until that one is changed.
        const int outlineEntry = static_cast<int>(PcbLayerType::Outline);
        const bool outlineFree = source.layerType == PcbLayerType::Outline || others.isEmpty();
        if (auto *model = qobject_cast<QStandardItemModel *>(row->type->model()))
            if (QStandardItem *entry = model->item(outlineEntry)) {
                entry->setEnabled(outlineFree);
                const QString why =
                    outlineFree ? QString()
                                : tr("Outline is already assigned to: %1. Change that mapping or "
                                     "remove the file first.")
                                      .arg(others.join(QStringLiteral(", ")));
                entry->setToolTip(why);
                row->type->setToolTip(why);
            }
        // The style sheet marks a choice still to be made.
        const auto markUnassigned = [](QComboBox *combo, bool unassigned) {
            if (combo->property("unassigned").toBool() == unassigned &&
                combo->property("unassigned").isValid())
                return;
            combo->setProperty("unassigned", unassigned);
            combo->style()->unpolish(combo);
            combo->style()->polish(combo);
        };
        markUnassigned(row->side, source.sourceSide == PcbSourceSide::Unknown);
        markUnassigned(row->type, source.layerType == PcbLayerType::Unknown);
        const PcbParserStatus status = source.parserState.status;
        QString state;
        if (status == PcbParserStatus::Unsupported || status == PcbParserStatus::Error)
            state = tr("This file could not be read.");
        else if (status == PcbParserStatus::Empty)
            state = tr("This file holds no board data.");
        else if (sourceNeedsReview(source))
            state = tr("Choose the side and the layer type of this file.");
        row->state->setText(state);
        row->state->setVisible(!state.isEmpty());
    }
    const QStringList outlineNames = otherOutlineNames(QString());
    const int outlines = static_cast<int>(outlineNames.size());
    const int unmapped = static_cast<int>(
        std::count_if(m_sources.begin(), m_sources.end(), [outlines](const PcbSource &source) {
            return sourceNeedsAttention(source, outlines);
        }));
    QString summary = unmapped > 0
                          ? tr("%1 files  ·  %2 unmapped").arg(m_sources.size()).arg(unmapped)
                          : tr("%1 files").arg(m_sources.size());
    if (outlines > 1)
        summary += QLatin1Char('\n') +
                   tr("Only one file can be mapped as Outline. Change the layer type or remove the "
                      "extra files: %1")
                       .arg(outlineNames.join(QStringLiteral(", ")));
    m_summary->setText(summary);
    // The style sheet draws the summary in the warning colour while files wait for the user.
    if (m_summary->property("hasUnmapped").toBool() != (unmapped > 0)) {
        m_summary->setProperty("hasUnmapped", unmapped > 0);
        m_summary->style()->unpolish(m_summary);
        m_summary->style()->polish(m_summary);
    }
    m_empty->setText(tr("No PCB files have been added."));
    m_empty->setVisible(m_sources.isEmpty());
    updateVisibilityToggles();
}
