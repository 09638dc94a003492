/*
 * Arranges equally sized widgets in as many grid columns as the visible width holds. m_lstItems
 * keeps the order and is the source for each placement; the grid is emptied and refilled from it
 * in relayout. The column and item counts of the last placement let relayout return early, so it
 * can be called on every resize. Adding only records a widget, and relayout has to follow before
 * it appears in the grid.
 */
#include "internal/GridLayoutManager.h"

#include <QGridLayout>
#include <QLayoutItem>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace {

constexpr Qt::Alignment kItemAlignment = Qt::AlignHCenter | Qt::AlignTop;
// Spare width for the scroll bar and frame when there is no scroll area to ask.
constexpr int kNoScrollAreaAllowance = 20;

int leftRight(const QLayout *layout)
{
    const QMargins margins = layout->contentsMargins();
    return margins.left() + margins.right();
}

} // namespace

GridLayoutManager::GridLayoutManager(QGridLayout *grid, QObject *parent)
    : QObject(parent), m_pGrid(grid)
{
    m_pGrid->setSpacing(m_nSpacing);
    m_pGrid->setContentsMargins(0, 0, 0, 0);
    m_pGrid->setSizeConstraint(QLayout::SetFixedSize);
}

void GridLayoutManager::setContainerWidget(QWidget *container)
{
    if (container)
        m_pContainer = container;
}

void GridLayoutManager::setScrollArea(QScrollArea *scrollArea)
{
    m_pScrollArea = scrollArea;
}

void GridLayoutManager::setItemSize(int width, int height)
{
    m_nItemWidth = width;
    m_nItemHeight = height;
    applyItemSize();
    relayout();
}

void GridLayoutManager::applyItemSize()
{
    for (QWidget *item : qAsConst(m_lstItems))
        item->setFixedSize(m_nItemWidth, m_nItemHeight);
}

void GridLayoutManager::setSpacing(int spacing)
{
    m_nSpacing = spacing;
    m_pGrid->setSpacing(spacing);
    relayout();
}

void GridLayoutManager::setContentsMargins(int left, int top, int right, int bottom)
{
    m_pGrid->setContentsMargins(left, top, right, bottom);
    relayout();
}

void GridLayoutManager::addWidget(QWidget *widget)
{
    if (!widget)
        return;
    // Placement is left to the caller's relayout, so adding many items costs one pass.
    widget->setFixedSize(m_nItemWidth, m_nItemHeight);
    m_lstItems.append(widget);
}

void GridLayoutManager::removeWidget(QWidget *widget)
{
    if (!widget || !m_lstItems.removeOne(widget))
        return;
    m_pGrid->removeWidget(widget);
    widget->setParent(nullptr);
    // Deletion is deferred, so a handler running for a child of this widget, such as a click, may
    // remove it.
    widget->deleteLater();
    relayout();
}

void GridLayoutManager::clear()
{
    QSet<QWidget *> deleted;
    while (QLayoutItem *item = m_pGrid->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->setParent(nullptr);
            widget->deleteLater();
            deleted.insert(widget);
        }
        delete item;
    }
    // Items added but never placed have no owner but this list.
    for (QWidget *widget : qAsConst(m_lstItems)) {
        if (!deleted.contains(widget)) {
            widget->setParent(nullptr);
            widget->deleteLater();
        }
    }
    m_lstItems.clear();
    // Without the reset, clearing three items and adding three new ones would look unchanged to
    // relayout, and the new ones would never be placed.
    m_nLastColumnCount = 0;
    m_nLastItemCount = 0;
}

void GridLayoutManager::takeLayoutItems()
{
    // Frees only the layout's entries; the widgets live on and can be placed again.
    while (QLayoutItem *item = m_pGrid->takeAt(0))
        delete item;
}

void GridLayoutManager::relayout()
{
    if (m_lstItems.isEmpty()) {
        takeLayoutItems();
        m_nLastColumnCount = 0;
        m_nLastItemCount = 0;
        return;
    }
    const int columns = columnCount();
    // No usable width yet, as before the first show: the old placement stays and a later call
    // tries again.
    if (columns < 1)
        return;
    if (columns == m_nLastColumnCount && m_lstItems.size() == m_nLastItemCount)
        return;

    QWidget *parent = m_pGrid->parentWidget();
    // Painting is held back while the grid is rebuilt. The early returns all lie above, so updates
    // are switched on again on each path that gets here.
    if (parent)
        parent->setUpdatesEnabled(false);

    takeLayoutItems();
    int row = 0;
    int column = 0;
    for (QWidget *item : qAsConst(m_lstItems)) {
        m_pGrid->addWidget(item, row, column, kItemAlignment);
        // With 3 columns, five items fill row 0 and the first two cells of row 1.
        if (++column == columns) {
            column = 0;
            ++row;
        }
    }
    updateColumnWidths(columns);
    m_nLastColumnCount = columns;
    m_nLastItemCount = m_lstItems.size();

    if (parent) {
        if (QLayout *outer = parent->layout())
            outer->setAlignment(m_pGrid, kItemAlignment);
        parent->setUpdatesEnabled(true);
    }
}

void GridLayoutManager::updateColumnWidths(int columnCount)
{
    // A grid keeps the settings of columns it no longer uses. Going from 4 columns to 3, the
    // fourth still has a minimum width, which is set to 0 here.
    const int columns = std::max(columnCount, m_nLastColumnCount);
    for (int i = 0; i < columns; ++i) {
        m_pGrid->setColumnStretch(i, 0);
        m_pGrid->setColumnMinimumWidth(i, i < columnCount ? m_nItemWidth : 0);
    }
}

QScrollArea *GridLayoutManager::scrollArea() const
{
    // An area set explicitly wins; otherwise the nearest one above the container is used.
    if (m_pScrollArea)
        return m_pScrollArea;
    for (QWidget *widget = m_pContainer; widget; widget = widget->parentWidget()) {
        if (auto *area = qobject_cast<QScrollArea *>(widget))
            return area;
    }
    return nullptr;
}

int GridLayoutManager::viewportWidth() const
{
    const QScrollArea *area = scrollArea();
    if (!area)
        return m_nFallbackWidth;
    int width = area->viewport() ? area->viewport()->width() : 0;
    // Counting the bar's room even while it is hidden keeps the column count
    // from flipping when the bar appears.
    const QScrollBar *bar = area->verticalScrollBar();
    if (bar && !bar->isVisible())
        width -= area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area);
    return width;
}

int GridLayoutManager::horizontalMargins() const
{
    int margins = leftRight(m_pGrid);
    if (m_pContainer && m_pContainer->layout())
        margins += leftRight(m_pContainer->layout());
    return margins;
}

int GridLayoutManager::columnCount() const
{
    const int width = viewportWidth();
    const int margins = horizontalMargins();
    if (width - margins < 1)
        return 0;
    const int step = m_nItemWidth + m_nSpacing;
    // Guards the division below against a zero or negative step.
    if (step < 1)
        return 1;
    // n items need only n - 1 gaps, so one spacing is added to the width. With items of 254,
    // spacing 16 and margins 32, a width of 826 gives 810 / 270 = 3 columns, and 825 gives 2. At
    // least one column is used even if it does not fit.
    return std::max(1, (width + m_nSpacing - margins) / step);
}

int GridLayoutManager::minimumWidth() const
{
    int extra = kNoScrollAreaAllowance;
    if (const QScrollArea *area = scrollArea()) {
        // Room for the frame on both sides and for the scroll bar, so one column fits with the bar
        // shown.
        extra = 2 * area->frameWidth()
                + area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area);
    }
    return m_nItemWidth + horizontalMargins() + extra;
}
