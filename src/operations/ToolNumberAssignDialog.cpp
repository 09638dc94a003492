/*
 * Lets the user change the numbers of several tools in one table and gives back a map from tool
 * key to number. The constructor turns the lists into m_entries, and fillTable puts an editor in
 * each row that writes its number straight into the entry. Confirm copies the entries to m_result;
 * Cancel leaves m_result alone. One row index ties together entry, table items and editor, so rows
 * must not be sorted, inserted or removed after filling. The event filter keeps the editors on
 * their cells and tracks the hovered row.
 */
#include "internal/ToolNumberAssignDialog.h"

#include "internal/ToolNumberEditWidget.h"
#include "internal/ToolTableDelegates.h"

#include <QCursor>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHoverEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {
constexpr int kRowHeight = 32;
constexpr int kHeaderHeight = 40;
// A longer list keeps this height and scrolls.
constexpr int kShownRows = 5;

// Name D6 and type Drill give "D6|Drill". Tools that agree in both share one key and so one row.
QString fallbackKey(const QString &name, const QString &typeName)
{
    return name + QLatin1Char('|') + typeName;
}
} // namespace

ToolNumberAssignDialog::ToolNumberAssignDialog(const QStringList &toolNames,
                                               const QStringList &toolTypeNames,
                                               const QStringList &toolNumbers, QWidget *parent,
                                               const QStringList &toolKeys)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ToolNumberAssignDialog"));
    setFixedSize(400, 270);
    // Lists of unequal length: only the rows all three describe.
    const int rows = std::min({toolNames.size(), toolTypeNames.size(), toolNumbers.size()});
    // The first row of a key wins. Keys A, B, A with numbers 1, 2, 5 give two entries, and A keeps
    // 1.
    QSet<QString> seen;
    for (int i = 0; i < rows; ++i) {
        // The key list may be shorter than the others or have empty places; those rows use name
        // and type instead.
        const QString key = i < toolKeys.size() && !toolKeys.at(i).isEmpty()
                                ? toolKeys.at(i)
                                : fallbackKey(toolNames.at(i), toolTypeNames.at(i));
        if (seen.contains(key))
            continue;
        seen.insert(key);
        // Text that is not a number becomes 0 through toInt().
        m_entries.append({key, toolNames.at(i), toolTypeNames.at(i), toolNumbers.at(i).toInt()});
    }

    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(12, 12, 12, 12);
    outer->setSpacing(8);
    auto *tableRow = new QHBoxLayout;
    m_table = new QTableWidget(this);
    m_table->setObjectName(QStringLiteral("ToolNumberAssignTable"));
    m_scrollBar = new QScrollBar(Qt::Vertical, this);
    m_scrollBar->setObjectName(QStringLiteral("ToolNumberAssignScrollBar"));
    tableRow->addWidget(m_table);
    tableRow->addSpacing(6);
    tableRow->addWidget(m_scrollBar, 0, Qt::AlignTop);
    outer->addLayout(tableRow);
    outer->addStretch(1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_cancel = new QPushButton(this);
    m_cancel->setFixedSize(97, 32);
    m_confirm = new QPushButton(this);
    m_confirm->setObjectName(QStringLiteral("btnMain_Confirm"));
    m_confirm->setFixedSize(97, 32);
    m_confirm->setCursor(Qt::PointingHandCursor);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_confirm);
    outer->addLayout(buttons);
    connect(m_confirm, &QPushButton::clicked, this, &ToolNumberAssignDialog::onConfirmClicked);
    connect(m_cancel, &QPushButton::clicked, this, &ToolNumberAssignDialog::onCancelClicked);

    m_table->setColumnCount(2);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Fixed);
    m_table->setColumnWidth(0, 100);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setAlternatingRowColors(true);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(kRowHeight);
    m_table->horizontalHeader()->setFixedHeight(kHeaderHeight);
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setMouseTracking(true);
    m_table->viewport()->setMouseTracking(true);
    m_table->viewport()->setAttribute(Qt::WA_Hover);
    m_table->viewport()->installEventFilter(this);
    // The delegate gets the address of m_hoveredRow, not its value, so it can read the current row
    // at each paint. A change of that row must be followed by a repaint of the viewport.
    m_delegate = new HoverRowDelegate(&m_hoveredRow, m_table);
    m_table->setItemDelegate(m_delegate);
    // Comes after the column count is set, since header labels go only to columns that exist, and
    // after both buttons are made.
    retranslate();

    fillTable();

    // With a frame of 1 pixel, three rows need 2 + 96 + 40 = 138 pixels, and eight rows stop at
    // five: 2 + 160 + 40 = 202.
    const int height = 2 * m_table->frameWidth() +
                       kRowHeight * std::min(int(m_entries.size()), kShownRows) + kHeaderHeight;
    m_table->setFixedHeight(height);
    m_scrollBar->setFixedHeight(height);
    // The table's own bar stays off; this one beside it drives it.
    QScrollBar *inner = m_table->verticalScrollBar();
    // The signals below report only later changes, so the present range and page step are copied
    // once by hand.
    m_scrollBar->setRange(inner->minimum(), inner->maximum());
    m_scrollBar->setPageStep(inner->pageStep());
    connect(inner, &QScrollBar::rangeChanged, m_scrollBar, &QScrollBar::setRange);
    // The two bars drive each other. This does not loop, because setValue with the value already
    // held emits nothing.
    connect(inner, &QScrollBar::valueChanged, m_scrollBar, &QScrollBar::setValue);
    connect(m_scrollBar, &QScrollBar::valueChanged, inner, &QScrollBar::setValue);
    m_scrollBar->setVisible(m_entries.size() > kShownRows);
}

ToolNumberAssignDialog::~ToolNumberAssignDialog() = default;

void ToolNumberAssignDialog::retranslate()
{
    setWindowTitle(tr("Batch Assign"));
    m_table->setHorizontalHeaderLabels({tr("Tool Number"), tr("Tool Name")});
    m_cancel->setText(tr("Cancel"));
    m_confirm->setText(tr("Confirm"));
}

void ToolNumberAssignDialog::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::LanguageChange)
        retranslate();
}

// Null when the row has no cell widget or one of another type, so callers check the result.
ToolNumberEditWidget *ToolNumberAssignDialog::editorAt(int row) const
{
    return qobject_cast<ToolNumberEditWidget *>(m_table->cellWidget(row, 0));
}

void ToolNumberAssignDialog::fillTable()
{
    m_table->setRowCount(m_entries.size());
    for (int i = 0; i < m_entries.size(); ++i) {
        // Carries no text, since the editor lies over this cell; refreshRowBackground needs the
        // item to hold the row's highlight.
        auto *numberItem = new QTableWidgetItem;
        numberItem->setFlags(numberItem->flags() & ~Qt::ItemIsEditable);
        numberItem->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_table->setItem(i, 0, numberItem);
        auto *editor = new ToolNumberEditWidget(m_table);
        editor->setValue(m_entries.at(i).number);
        editor->setTable(m_table, i);
        editor->installEventFilter(this);
        // The row is captured by value and stays right as long as the rows keep their order.
        // NoUpdate moves the current cell without changing the selection.
        connect(editor, &ToolNumberEditWidget::valueChanged, this, [this, i](int value) {
            m_entries[i].number = value;
            m_table->selectionModel()->setCurrentIndex(m_table->model()->index(i, 0),
                                                       QItemSelectionModel::NoUpdate);
        });
        connect(editor, &ToolNumberEditWidget::mouseEntered, this,
                [this, i] { refreshRowEditors(i); });
        connect(editor, &ToolNumberEditWidget::mouseLeft, this,
                [this, i] { onEditWidgetMouseLeft(i); });
        // The table takes ownership of the editor here.
        m_table->setCellWidget(i, 0, editor);
        const Entry &entry = m_entries.at(i);
        auto *nameItem = new QTableWidgetItem(entry.toolName + QLatin1Char(' ') + entry.toolTypeName);
        nameItem->setFlags(nameItem->flags() & ~Qt::ItemIsEditable);
        nameItem->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        m_table->setItem(i, 1, nameItem);
        m_table->setRowHeight(i, kRowHeight);
    }
    m_table->viewport()->updateGeometry();
    m_table->viewport()->update();
    layoutEditors();
    // Runs once more from the event loop, when pending layout work may have changed the cell
    // rectangles used by the first pass.
    QTimer::singleShot(0, this, [this] { layoutEditors(); });
}

void ToolNumberAssignDialog::layoutEditors()
{
    // Keeps a nested call, set off while the editors are being moved, from starting a second pass.
    if (m_layingOut)
        return;
    m_layingOut = true;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        // visualRect is in viewport coordinates, which suit the editors because setCellWidget
        // makes them children of the viewport. An editor already in place gets no move event, so
        // the layouts deferred by the event filter come to an end.
        if (QWidget *editor = m_table->cellWidget(row, 0))
            editor->setGeometry(m_table->visualRect(m_table->model()->index(row, 0)));
    }
    m_layingOut = false;
}

void ToolNumberAssignDialog::refreshRowEditors(int row)
{
    if (row == m_hoveredRow)
        return;
    const int old = m_hoveredRow;
    // Set before the backgrounds are refreshed, because refreshRowBackground compares against it.
    // Going from row 2 to row 4, row 2 would otherwise still count as hovered and keep its colour.
    // A negative row means that none is hovered.
    m_hoveredRow = row;
    if (old >= 0) {
        refreshRowBackground(old);
        if (ToolNumberEditWidget *editor = editorAt(old))
            editor->setHovered(false);
    }
    if (row >= 0) {
        refreshRowBackground(row);
        if (ToolNumberEditWidget *editor = editorAt(row))
            editor->setHovered(true);
    }
    m_table->viewport()->update();
}

void ToolNumberAssignDialog::refreshRowBackground(int row)
{
    QTableWidgetItem *item = m_table->item(row, 0);
    if (!item)
        return;
    const bool selected = m_table->selectionModel()->isRowSelected(row, QModelIndex());
    if (row == m_hoveredRow || selected)
        item->setBackground(QColor(229, 243, 255));
    else
        item->setData(Qt::BackgroundRole, QVariant());
}

void ToolNumberAssignDialog::onEditWidgetMouseEntered(int row)
{
    refreshRowEditors(row);
}

void ToolNumberAssignDialog::onEditWidgetMouseLeft(int)
{
    // Leaving the editor may only mean moving to the name in the same row, so the row is looked up
    // from the cursor instead of being cleared.
    refreshRowEditors(tooltable::rowUnderCursor(m_table));
}

bool ToolNumberAssignDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (qobject_cast<ToolNumberEditWidget *>(watched)) {
        // Something has moved the editor, such as the table scrolling. It is put back on its cell
        // from the event loop, not in the middle of the move.
        if (event->type() == QEvent::Move)
            QTimer::singleShot(0, this, [this] { layoutEditors(); });
    } else if (watched == m_table->viewport()) {
        switch (event->type()) {
        case QEvent::Enter:
        case QEvent::HoverEnter:
            layoutEditors();
            QTimer::singleShot(0, this, [this] { layoutEditors(); });
            break;
        case QEvent::LayoutRequest:
        case QEvent::Resize:
            QTimer::singleShot(0, this, [this] { layoutEditors(); });
            break;
        default:
            break;
        }
        // An empty result means the event says nothing about hovering, and the hovered row stays
        // as it is.
        if (const std::optional<int> row = tooltable::hoveredRowFromEvent(m_table, event))
            refreshRowEditors(*row);
    }
    // The filter only watches; the events go on to the base class and their own widgets.
    return QDialog::eventFilter(watched, event);
}

void ToolNumberAssignDialog::onConfirmClicked()
{
    // Cleared first, so the map holds just the entries of this confirmation. It is complete before
    // accept() closes the dialog and the caller can read it.
    m_result.clear();
    for (const Entry &entry : m_entries) {
        const QString key =
            entry.key.isEmpty() ? fallbackKey(entry.toolName, entry.toolTypeName) : entry.key;
        m_result[key] = entry.number;
    }
    accept();
}

void ToolNumberAssignDialog::onCancelClicked()
{
    // Numbers already changed in m_entries are not carried into m_result.
    reject();
}
