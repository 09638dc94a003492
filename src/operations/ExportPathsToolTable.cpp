// The tool table of the export dialog: rows, number changes, batch and automatic numbering,
// the clash check before leaving, and the row look.
#include "ExportPathsWidget.h"

#include "internal/ToolNumberAssignDialog.h"
#include "internal/ToolNumberEditWidget.h"
#include "internal/Texts.h"
#include "internal/ToolTableDelegates.h"

#include <project/Paths.h>
#include <project/ProjectManager.h>
#include <project/Tool.h>
#include <project/operation/ToolNumbering.h>
#include <sections/SectionModals.h>

#include <QAction>
#include <QCursor>
#include <QEvent>
#include <QHeaderView>
#include <QHoverEvent>
#include <QLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include <algorithm>

namespace {
// Header minimum, column fitting and neighbour resizing share this width, so four columns need at
// least 4 * 80 = 320 pixels.
constexpr int kMinSection = 80;
constexpr int kColumns = 4;

// Shown as they stand; machine operators know the tools by these names.
QString toolTypeName(int type)
{
    // Type 1 and unknown numbers fall through to "Flat End".
    switch (type) {
    case 0: return QStringLiteral("Ball Nose");
    case 2: return QStringLiteral("V-Bit");
    case 3: return QStringLiteral("Engraving");
    case 4: return QStringLiteral("Bull Nose");
    case 5: return QStringLiteral("Drill");
    case 6: return QStringLiteral("Thread");
    case 7: return QStringLiteral("Tapered Ball Nose");
    default: return QStringLiteral("Flat End");
    }
}

QTableWidgetItem *fixedItem(const QString &text)
{
    auto *item = new QTableWidgetItem(text);
    item->setFlags(item->flags() & ~Qt::ItemIsEditable);
    item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return item;
}
} // namespace

// Runs from the constructor after the table, the button and both actions exist, since it uses all
// of them.
void ExportPathsWidget::setupToolTable()
{
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(32);
    QHeaderView *header = m_table->horizontalHeader();
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setMinimumSectionSize(kMinSection);
    // updateHeaderWidth shares out the spare width itself, so the header must not stretch its last
    // section as well.
    header->setStretchLastSection(false);
    header->setSectionResizeMode(QHeaderView::Interactive);
    const int widths[kColumns] = {80, 150, 150, 150};
    for (int c = 0; c < kColumns; ++c)
        m_table->setColumnWidth(c, widths[c]);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setMouseTracking(true);
    m_table->viewport()->setMouseTracking(true);
    m_table->viewport()->setAttribute(Qt::WA_Hover);
    // Mouse and resize events of a table arrive at its viewport, so the filter sits there and not
    // on the table.
    m_table->viewport()->installEventFilter(this);
    // The delegate gets the address of m_hoveredRow, so later changes reach it without another
    // call.
    m_delegate = new BorderDelegate(&m_hoveredRow, m_table);
    m_table->setItemDelegate(m_delegate);
    connect(header, &QHeaderView::sectionResized, this, &ExportPathsWidget::resizeNeighbourSection);
    connect(m_table->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this](const QItemSelection &selected, const QItemSelection &deselected) {
                // Rows that lose the selection need new styling as much as those that gain it, as
                // the editor widget covers the cell's own highlight.
                for (const QModelIndex &index : selected.indexes() + deselected.indexes())
                    refreshRowStyle(index.row());
            });

    m_toolNumMenu = new QMenu(m_setToolNumber);
    m_toolNumMenu->setAttribute(Qt::WA_TranslucentBackground);
    m_toolNumMenu->setWindowFlags(m_toolNumMenu->windowFlags() | Qt::FramelessWindowHint |
                                  Qt::NoDropShadowWindowHint);
    m_toolNumMenu->setFixedWidth(140);
    m_toolNumMenu->addAction(m_batchAssign);
    m_toolNumMenu->addAction(m_autoAssign);
    connect(m_setToolNumber, &QPushButton::clicked, this, &ExportPathsWidget::onShowToolNumMenu);
}

void ExportPathsWidget::retranslateToolTable()
{
    m_batchAssign->setText(tr("Batch Assign"));
    m_autoAssign->setText(tr(Texts::kAutoAssign));
    m_table->setHorizontalHeaderLabels(
        {tr("Tool Number"), tr("Tool Name"), tr("Path Name"), tr("Tool Type")});
    m_setToolNumber->setText(tr("Set Tool Number"));
    // The number column keeps its header readable in every language.
    QHeaderView *header = m_table->horizontalHeader();
    header->setMinimumSectionSize(kMinSection);
    // The hint depends on the label text, so this follows setHorizontalHeaderLabels. The column is
    // only widened here, never narrowed.
    if (header->sectionSize(0) < header->sectionSizeHint(0))
        header->resizeSection(0, header->sectionSizeHint(0));
}

ToolNumberEditWidget *ExportPathsWidget::toolEditorAt(int row) const
{
    // Gives null for a row without an editor, which callers must check.
    return qobject_cast<ToolNumberEditWidget *>(m_table->cellWidget(row, 0));
}

// Reads the check marks back from the tree, then lists one row per tool of each checked path. A
// tool used by two paths gives two rows with the same key.
void ExportPathsWidget::refreshToolRows()
{
    refreshCheckedPaths();
    // These lists and m_toolTypes run parallel: index i is table row i in all of them, so they are
    // cleared and filled together.
    for (QStringList *list : {&m_pathNames, &m_toolNames, &m_toolTypeNames, &m_toolNumbers, &m_toolKeys})
        list->clear();
    m_toolTypes.clear();
    for (const Paths *record : checkedPaths()) {
        for (const Tool *tool : record->getTools()) {
            if (!tool)
                continue;
            m_pathNames << record->getPathName();
            m_toolNames << tool->getToolName();
            m_toolTypeNames << toolTypeName(tool->getToolType());
            m_toolTypes << tool->getToolType();
            m_toolNumbers << QString::number(tool->getToolNumber());
            m_toolKeys << toolIdentityKeyOrEmpty(tool);
        }
    }
    fillToolTable();
}

void ExportPathsWidget::fillToolTable()
{
    // The old hover index would point into rows that are about to go. Dropping the rows also
    // disposes of their editors.
    m_hoveredRow = -1;
    m_table->setRowCount(0);
    {
        const QSignalBlocker blocker(m_table);
        for (int i = 0; i < m_toolNames.size(); ++i) {
            m_table->insertRow(i);
            m_table->setItem(i, 0, fixedItem(QString()));
            auto *editor = new ToolNumberEditWidget(m_table);
            // The value is set before valueChanged is connected, so filling the table does not run
            // the number change logic.
            editor->setValue(m_toolNumbers.at(i).toInt());
            editor->setTable(m_table, i);
            // The captured row number stays right because rows are not moved or removed singly:
            // each change rebuilds the whole table with new editors.
            connect(editor, &ToolNumberEditWidget::valueChanged, this,
                    [this, i](int value) { onRowValueChanged(i, value); });
            connect(editor, &ToolNumberEditWidget::mouseEntered, this,
                    [this, i] { onEditWidgetMouseEntered(i); });
            connect(editor, &ToolNumberEditWidget::mouseLeft, this,
                    [this, i] { onEditWidgetMouseLeft(i); });
            m_table->setCellWidget(i, 0, editor);
            m_table->setItem(i, 1, fixedItem(m_toolNames.at(i)));
            m_table->setItem(i, 2, fixedItem(m_pathNames.at(i)));
            m_table->setItem(i, 3, fixedItem(m_toolTypeNames.at(i)));
            m_table->setRowHeight(i, 32);
        }
    }
    for (int i = 0; i < m_table->rowCount(); ++i)
        refreshRowStyle(i);
    m_table->viewport()->updateGeometry();
    m_table->viewport()->update();
    layoutEditors();
    // The second pass runs from the event loop, once pending layout work has settled the cell
    // positions.
    QTimer::singleShot(0, this, [this] { layoutEditors(); });
}

// Tries the typed number and puts the old one back when the user declines. Should that setValue
// emit valueChanged again, the comparison with the old number ends the round.
void ExportPathsWidget::onRowValueChanged(int row, int value)
{
    if (row < 0 || row >= m_toolNumbers.size())
        return;
    const int old = m_toolNumbers.at(row).toInt();
    if (value == old)
        return;
    // The table is rebuilt on success; the editor may be gone by then.
    const QPointer<ToolNumberEditWidget> editor = toolEditorAt(row);
    if (!applyToolNumber(row, value) && editor)
        editor->setValue(old);
}

// Asks up to two questions before anything is written: one when another tool holds the number, one
// when the change reaches more than one toolpath. Declining either returns false and leaves the
// project as it was.
bool ExportPathsWidget::applyToolNumber(int row, int number)
{
    if (row < 0 || row >= m_toolKeys.size())
        return false;
    const QString key = m_toolKeys.at(row);
    const QList<Paths *> paths = allProjectPaths(m_project.projectData());
    if (isToolNumberTakenByOther(paths, key, number, nullptr) &&
        !SectionModals::ask(this, tr(Texts::kExportTips), tr(Texts::kNumberTakenByOtherTool)))
        return false;
    // A stand-alone tool carries the planned number into the conflict check, so the project's own
    // tools stay unchanged while the user decides.
    Tool planned;
    planned.setId(key);
    planned.setToolName(m_toolNames.at(row));
    planned.setToolNumber(number);
    const ToolNumberConflictReport report = checkToolNumberConflicts(paths, {&planned}, nullptr);
    if (report.paths.size() > 1 &&
        !SectionModals::ask(this, tr(Texts::kExportTips),
                            tr(Texts::kNumberChangesToolpaths).arg(report.paths.size())))
        return false;
    applyAssignments({{key, number}});
    return true;
}

// Single, batch and automatic numbering all end here. The map goes from tool key to number, so
// each tool gets one number however many rows show it.
void ExportPathsWidget::applyAssignments(const QMap<QString, int> &numbers)
{
    const QList<Paths *> paths = allProjectPaths(m_project.projectData());
    // The leading :: is needed: inside the class the plain name finds the member applyToolNumber,
    // which hides the free function.
    for (auto it = numbers.cbegin(); it != numbers.cend(); ++it)
        ::applyToolNumber(paths, it.key(), it.value());
    m_project.setProjectModified(true);
    // The check marks are read from the old tree first, then the tree is rebuilt from them.
    // Passing false keeps it from checking paths the user left out.
    refreshToolRows();
    rebuildPathTree(false);
    emit sigUpdatePathListInfo();
}

// Hands the current rows to the dialog and applies its result only when it was accepted, so
// cancelling changes nothing.
void ExportPathsWidget::on_actionBatchAssign_triggered()
{
    if (m_toolNames.isEmpty())
        return;
    ToolNumberAssignDialog dialog(m_toolNames, m_toolTypeNames, m_toolNumbers, this, m_toolKeys);
    if (SectionModals::exec(&dialog) != QDialog::Accepted)
        return;
    applyAssignments(dialog.assignments());
}

void ExportPathsWidget::on_actionAutoAssign_triggered()
{
    if (m_toolNames.isEmpty())
        return;
    // Only an explicit No stops it; closing the box goes on.
    if (SectionModals::choose(this, tr(Texts::kAutoAssign), tr(Texts::kAutoAssignOverwrites),
                              {tr("Yes"), tr("No")}) == 1)
        return;
    QMap<QString, int> numbers;
    int next = 1;
    // Numbers follow the order in which the tools first appear. Rows with keys A, B, A give A = 1
    // and B = 2, so the table then shows 1, 2, 1.
    for (const QString &key : qAsConst(m_toolKeys)) {
        if (!numbers.contains(key))
            numbers.insert(key, next++);
    }
    applyAssignments(numbers);
}

// Compares each pair of rows and stops at the first two that share a number but hold different
// tools.
bool ExportPathsWidget::hasToolNumberConflict() const
{
    for (int i = 0; i < m_toolNumbers.size(); ++i) {
        for (int j = i + 1; j < m_toolNumbers.size(); ++j) {
            if (m_toolNumbers.at(i) != m_toolNumbers.at(j))
                continue;
            // Different keys still count as one tool when both name and type text agree, so copies
            // of a tool in several paths may share a number.
            const bool sameTool = m_toolKeys.at(i) == m_toolKeys.at(j) ||
                                  (m_toolNames.at(i) == m_toolNames.at(j) &&
                                   m_toolTypeNames.at(i) == m_toolTypeNames.at(j));
            if (!sameTool)
                return true;
        }
    }
    return false;
}

// Gate for both ways out of the dialog, export and sending. False means stay; an answer other than
// auto assign or cancel leaves with the numbers as they stand.
bool ExportPathsWidget::checkToolNumbersBeforeLeaving()
{
    if (!hasToolNumberConflict())
        return true;
    const int answer =
        SectionModals::choose(nullptr, tr(Texts::kExportTips), tr(Texts::kSameNumberDifferentTools),
                              {tr(Texts::kAutoAssign), tr("Continue"), tr("Cancel")});
    if (answer == 2)
        return false;
    if (answer == 0)
        on_actionAutoAssign_triggered();
    return true;
}

void ExportPathsWidget::onShowToolNumMenu()
{
    const auto *column = findChild<QLayout *>(QStringLiteral("verticalLayout"));
    const int spacing = column ? column->spacing() : 0;
    // Opens the menu above the button, with its lower edge one layout spacing over the button's
    // top. The size hint is used because the menu may not have been laid out yet.
    const QPoint at = m_setToolNumber->mapToGlobal(QPoint(0, 0)) -
                      QPoint(0, m_toolNumMenu->sizeHint().height() + spacing);
    m_toolNumMenu->popup(at);
}

// Makes the four columns fill the viewport exactly. At the starting widths of 80 + 3 * 150 = 530,
// a viewport of 700 gives the spare 170 to the name column, which becomes 320.
void ExportPathsWidget::updateHeaderWidth()
{
    QHeaderView *header = m_table->horizontalHeader();
    const int available = m_table->viewport()->width();
    // resizeSection makes the header report the change to resizeNeighbourSection. The flag
    // silences that slot, and below 320 pixels the minimum widths cannot fit anyway.
    if (m_resizingColumns || available < kMinSection * kColumns)
        return;
    m_resizingColumns = true;
    int total = 0;
    for (int c = 0; c < kColumns; ++c)
        total += header->sectionSize(c);
    int d = available - total;
    if (d >= 0) {
        header->resizeSection(1, header->sectionSize(1) + d);
    } else {
        // Columns shrink in this order, the number column last. With 500 pixels for 530, d is -30:
        // the name column drops from 150 to 120, d reaches 0 and the loop ends.
        for (int c : {1, 2, 3, 0}) {
            const int take = std::min(-d, header->sectionSize(c) - kMinSection);
            if (take > 0) {
                header->resizeSection(c, header->sectionSize(c) - take);
                d += take;
            }
            if (d >= 0)
                break;
        }
    }
    layoutEditors();
    m_resizingColumns = false;
}

// Keeps the sum of two columns constant while the user drags one. The neighbour is the column to
// the right, or the one to the left for the last column.
void ExportPathsWidget::resizeNeighbourSection(int column, int oldWidth, int newWidth)
{
    if (m_resizingColumns || oldWidth == newWidth)
        return;
    QHeaderView *header = m_table->horizontalHeader();
    const int neighbour = column == kColumns - 1 ? column - 1 : column + 1;
    const int total = oldWidth + header->sectionSize(neighbour);
    // Both columns keep at least 80. Dragging column 0 from 80 to 200 beside a column of 150 gives
    // a total of 230, so column 0 stops at 150 and the neighbour at 80.
    const int width = std::max(kMinSection, std::min(newWidth, total - kMinSection));
    m_resizingColumns = true;
    header->resizeSection(column, width);
    header->resizeSection(neighbour, total - width);
    m_resizingColumns = false;
    QTimer::singleShot(0, this, [this] {
        layoutEditors();
        m_table->viewport()->update();
    });
}

// Puts each number editor exactly over its cell. It has to run again whenever columns, rows or the
// viewport change size.
void ExportPathsWidget::layoutEditors()
{
    for (int row = 0; row < m_table->rowCount(); ++row) {
        QWidget *editor = m_table->cellWidget(row, 0);
        const QRect cell = m_table->visualRect(m_table->model()->index(row, 0));
        if (editor && editor->geometry() != cell)
            editor->setGeometry(cell);
    }
}

void ExportPathsWidget::setHoveredRow(int row)
{
    if (row == m_hoveredRow)
        return;
    const int old = m_hoveredRow;
    // The new row is stored before the restyling, as refreshRowStyle compares against m_hoveredRow
    // and would otherwise mark the old row again.
    m_hoveredRow = row;
    if (old >= 0) {
        refreshRowStyle(old);
        if (ToolNumberEditWidget *editor = toolEditorAt(old))
            editor->setHovered(false);
    }
    if (row >= 0) {
        refreshRowStyle(row);
        if (ToolNumberEditWidget *editor = toolEditorAt(row))
            editor->setHovered(true);
    }
    m_table->viewport()->update();
}

void ExportPathsWidget::refreshRowStyle(int row)
{
    ToolNumberEditWidget *editor = toolEditorAt(row);
    if (!editor)
        return;
    // Hover and selection share one look, so a row that loses the hover stays marked while it is
    // selected.
    const bool marked =
        row == m_hoveredRow || m_table->selectionModel()->isRowSelected(row, QModelIndex());
    // The dot in the selector limits the colour to ToolNumberEditWidget itself, so child widgets
    // inside it keep their look.
    editor->setStyleSheet(marked ? QStringLiteral(
                                       ".ToolNumberEditWidget {  background-color: rgb(229, 243, 255);}")
                                 : QString());
}

void ExportPathsWidget::onEditWidgetMouseEntered(int row)
{
    setHoveredRow(row);
}

// The pointer may have moved to another cell of the same row, so the row is looked up again from
// the cursor and not simply cleared.
void ExportPathsWidget::onEditWidgetMouseLeft(int)
{
    setHoveredRow(tooltable::rowUnderCursor(m_table));
}

void ExportPathsWidget::on_tableWidget_currentCellChanged(int currentRow, int, int previousRow, int)
{
    // A row of -1 means there was or is no current cell, as after the table was emptied.
    if (previousRow >= 0)
        refreshRowStyle(previousRow);
    if (currentRow >= 0)
        refreshRowStyle(currentRow);
}

// Watches the viewport without consuming anything: each event still goes on to QDialog and the
// table.
bool ExportPathsWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (m_table && watched == m_table->viewport()) {
        switch (event->type()) {
        case QEvent::Resize:
            updateHeaderWidth();
            QTimer::singleShot(0, this, [this] { layoutEditors(); });
            break;
        case QEvent::LayoutRequest:
            QTimer::singleShot(0, this, [this] { layoutEditors(); });
            break;
        default:
            break;
        }
        // No value means the event says nothing about hovering, and the marked row stays.
        if (const std::optional<int> row = tooltable::hoveredRowFromEvent(m_table, event))
            setHoveredRow(*row);
    }
    return QDialog::eventFilter(watched, event);
}
