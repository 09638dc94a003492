#pragma once

#include <QList>
#include <QObject>

class QGridLayout;
class QScrollArea;
class QWidget;

// Places widgets of one fixed size in a grid layout, row by row, with as many
// columns as fit the visible width of the scroll area that shows them. The
// owner calls relayout() after adding items and whenever the width may have
// changed; a placement with the same column and item count is skipped.
// The items become children of the grid's widget once placed; the manager
// deletes them only in removeWidget() and clear(). GUI thread only.
class GridLayoutManager : public QObject
{
    Q_OBJECT

public:
    // `grid` is not owned and must outlive the manager's use of it.
    GridLayoutManager(QGridLayout *grid, QObject *parent);

    // The widget holding the grid; null is ignored. Not owned.
    void setContainerWidget(QWidget *container);
    // Not owned; null falls back to the container's nearest scroll area ancestor.
    void setScrollArea(QScrollArea *scrollArea);
    void setItemSize(int width, int height);
    void applyItemSize();
    void setSpacing(int spacing);
    void setContentsMargins(int left, int top, int right, int bottom);
    // Width in pixels used when no scroll area can be found.
    void setFallbackWidth(int width) { m_nFallbackWidth = width; }

    // Takes the widget into the list with the fixed item size; placement waits
    // for the next relayout().
    void addWidget(QWidget *widget);
    // Takes a listed widget out of the list and the grid, deletes it later and
    // re-lays out. Widgets the manager does not list are left alone.
    void removeWidget(QWidget *widget);
    // Deletes every item (placed or not) later and forgets the last placement.
    void clear();
    int count() const { return m_lstItems.size(); }
    QList<QWidget *> items() const { return m_lstItems; }

    void relayout();

    QScrollArea *scrollArea() const;
    int viewportWidth() const;
    int horizontalMargins() const;
    int usableWidth() const { return viewportWidth() - horizontalMargins(); }
    // 0 when not even the margins fit.
    int columnCount() const;
    void updateColumnWidths(int columnCount);
    // The scroll area width that still shows one whole column.
    int minimumWidth() const;

    int lastColumnCount() const { return m_nLastColumnCount; }
    int lastItemCount() const { return m_nLastItemCount; }

private:
    void takeLayoutItems();

    QGridLayout *m_pGrid = nullptr;
    QWidget *m_pContainer = nullptr;
    QScrollArea *m_pScrollArea = nullptr;
    QList<QWidget *> m_lstItems;
    int m_nItemWidth = 310;
    int m_nItemHeight = 270;
    int m_nSpacing = 16;
    int m_nFallbackWidth = 0;
    int m_nLastColumnCount = 0;
    int m_nLastItemCount = 0;
};
