/*
 * Arranges widgets row by row in a fixed number of columns. An ordered list of guarded pointers is
 * the single source of the order: adding, removing, clearing and changing the column count edit
 * the list or the count and then call relayout, which empties the grid and fills it again.
 * sizeHint works from the same list and reads margins and spacing back from the grid layout.
 */
#include "CustomGridWidget.h"

#include "internal/Log.h"

#include <QGridLayout>
#include <QLayoutItem>

CustomGridWidget::CustomGridWidget(QWidget *parent, int columnCount)
    : QWidget(parent), nColumnCount(columnCount)
{
    // From here on the count stays at 1 or more, because setColumnCount refuses smaller values;
    // relayout and sizeHint divide by it.
    if (nColumnCount < 1) {
        // The row and column of an item are its index divided by this count.
        qCWarning(lcWidgets) << "CustomGridWidget: column count" << columnCount
                             << "is not positive; using 1";
        nColumnCount = 1;
    }
    gridLayout = new QGridLayout(this);
    gridLayout->setSpacing(0);
    gridLayout->setContentsMargins(0, 0, 0, 0);
}

CustomGridWidget::~CustomGridWidget() = default;

void CustomGridWidget::addItemWidget(QWidget *widget)
{
    insertItemWidget(-1, widget);
}

void CustomGridWidget::insertItemWidget(int index, QWidget *widget)
{
    if (!widget) {
        qCWarning(lcWidgets) << "CustomGridWidget: a null item widget was not added";
        return;
    }
    // Any index outside the list means append, which is how addItemWidget uses -1.
    if (index < 0 || index > lstItemWidgets.size())
        index = lstItemWidgets.size();
    lstItemWidgets.insert(index, QPointer<QWidget>(widget));
    relayout();
}

void CustomGridWidget::prependItemWidget(QWidget *widget)
{
    insertItemWidget(0, widget);
}

void CustomGridWidget::removeItemWidget(QWidget *widget)
{
    if (!widget)
        return;
    const int index = lstItemWidgets.indexOf(QPointer<QWidget>(widget));
    if (index >= 0)
        lstItemWidgets.removeAt(index);
    // The widget is not deleted: it ends up hidden and without a parent, so the caller has to keep
    // or delete it.
    widget->setParent(nullptr);
    relayout();
}

// Unlike removeItemWidget this deletes the widgets, so pointers to them held elsewhere become
// invalid.
void CustomGridWidget::clearItemWidgets()
{
    // Taken out first: deleting a widget makes the layout drop its item, and a widget listed
    // twice is deleted once (its other guard is null by then).
    const QList<QPointer<QWidget>> items = lstItemWidgets;
    lstItemWidgets.clear();
    for (const QPointer<QWidget> &item : items)
        delete item.data();
    relayout();
}

void CustomGridWidget::setColumnCount(int count)
{
    if (count < 1 || count == nColumnCount)
        return;
    nColumnCount = count;
    relayout();
}

void CustomGridWidget::setLayoutContentsMargins(int left, int top, int right, int bottom)
{
    gridLayout->setContentsMargins(left, top, right, bottom);
}

void CustomGridWidget::setHorizontalSpacing(int pixels)
{
    gridLayout->setHorizontalSpacing(pixels);
}

void CustomGridWidget::setVerticalSpacing(int pixels)
{
    gridLayout->setVerticalSpacing(pixels);
}

// A guard turns null when its widget is deleted elsewhere. Skipping those keeps positions without
// gaps even before relayout removes them from the list.
QList<QWidget *> CustomGridWidget::liveItems() const
{
    QList<QWidget *> items;
    for (const QPointer<QWidget> &item : lstItemWidgets) {
        if (item)
            items.append(item.data());
    }
    return items;
}

void CustomGridWidget::relayout()
{
    // takeAt hands the item to the caller, hence the delete, which leaves the widget alive. Taking
    // it out first matters, because a layout itself deletes the item of a child that leaves.
    while (QLayoutItem *item = gridLayout->takeAt(0)) {
        if (QWidget *widget = item->widget())
            widget->setParent(nullptr);
        delete item;
    }

    lstItemWidgets.removeAll(QPointer<QWidget>());
    const QList<QWidget *> items = liveItems();
    // With 3 columns, index 4 lands in row 1, column 1.
    for (int i = 0; i < items.size(); ++i)
        gridLayout->addWidget(items.at(i), i / nColumnCount, i % nColumnCount);

    for (int column = 0; column < nColumnCount; ++column)
        gridLayout->setColumnStretch(column, 0);
    // With 7 items in 3 columns the last row is 6 / 3 = 2. An empty list gives -1 / count, so at
    // most row 0 is touched.
    for (int row = 0; row <= (items.size() - 1) / nColumnCount; ++row)
        gridLayout->setRowStretch(row, 0);

    // Keeps the items packed in the top left corner when the widget is larger than its hint.
    gridLayout->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    updateGeometry();
}

QSize CustomGridWidget::sizeHint() const
{
    const QMargins margins = gridLayout->contentsMargins();
    const int marginWidth = margins.left() + margins.right();
    const QList<QWidget *> items = liveItems();
    const int count = items.size();
    if (count == 0)
        return QSize(marginWidth, margins.top() + margins.bottom());

    // Rounds up: 5 items in 2 columns make 3 rows. With items of 50 by 20, spacing 4 and no
    // margins the result is 104 by 68.
    const int rows = (count + nColumnCount - 1) / nColumnCount;
    int width = marginWidth;
    int height = margins.top() + margins.bottom();
    for (int row = 0; row < rows; ++row) {
        int rowWidth = 0;
        int rowHeight = 0;
        int inRow = 0;
        for (int column = 0; column < nColumnCount; ++column) {
            const int index = row * nColumnCount + column;
            if (index >= count)
                break;
            const QWidget *widget = items.at(index);
            // Takes the larger of the two hints per side, so an item is not given less than its
            // minimum.
            const QSize itemSize = widget->minimumSizeHint().expandedTo(widget->sizeHint());
            rowWidth += itemSize.width();
            rowHeight = qMax(rowHeight, itemSize.height());
            ++inRow;
        }
        // Spacing lies between items only, so a row with one item adds none.
        if (inRow > 1)
            rowWidth += (inRow - 1) * gridLayout->horizontalSpacing();
        width = qMax(width, rowWidth + marginWidth);
        height += rowHeight;
        if (row > 0)
            height += gridLayout->verticalSpacing();
    }
    qCDebug(lcWidgets) << "sizeHint" << width << height;
    return QSize(width, height);
}
