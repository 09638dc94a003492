/*
 * Implements a list of card widgets that the user reorders by dragging, with its own insertion
 * line. startDrag sends the current row as text with a picture of its card; dragMoveEvent turns
 * the pointer position into a line that paintEvent draws; dropEvent performs the move and clears
 * the line. Both drag and drop handling use insertionRow, so the line and the drop agree on the
 * target row. rectDropIndicator is the state shared between them, and a null rectangle means that
 * no line is shown.
 */
#include "BaseDragDropListWidget.h"

#include "internal/Log.h"

#include <QDrag>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QListWidgetItem>
#include <QMimeData>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QScrollBar>

namespace {

const char *const kMimeType = "text/plain";
// Per-pixel scrolling would otherwise step a single pixel per arrow click.
constexpr int kListScrollStep = 10;
// The pen is centred on the line, so it covers about one pixel on either side.
constexpr qreal kIndicatorWidth = 2.0;

} // namespace

BaseDragDropListWidget::BaseDragDropListWidget(QWidget *parent) : QListWidget(parent)
{
    setDragEnabled(true);
    setAcceptDrops(true);
    // The insertion line is drawn by paintEvent.
    setDropIndicatorShown(false);
    setDragDropMode(QAbstractItemView::InternalMove);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setDefaultDropAction(Qt::MoveAction);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
}

BaseDragDropListWidget::~BaseDragDropListWidget() = default;

void BaseDragDropListWidget::addItemWidget(QWidget *widget)
{
    if (!widget)
        return;
    auto *item = new QListWidgetItem(this);
    // The row takes the widget's size at this moment, so give the widget its final size before
    // adding it. Later size changes are not followed here.
    item->setSizeHint(widget->size());
    item->setFlags(item->flags() | Qt::ItemIsDragEnabled);
    // The list takes ownership of the widget and deletes it with the item.
    setItemWidget(item, widget);
    updateGeometry();
    viewport()->update();
}

void BaseDragDropListWidget::setDragDropEnabled(bool bEnabled)
{
    setDragEnabled(bEnabled);
    setAcceptDrops(bEnabled);
    setDropIndicatorShown(false);
}

void BaseDragDropListWidget::sltChangeItemHeight(QSize changSize)
{
    qCDebug(lcWidgets) << "BaseDragDropListWidget::sltChangeItemHeight"
                       << "changSize:" << changSize;
}

void BaseDragDropListWidget::paintEvent(QPaintEvent *event)
{
    // The rows are painted first, so the line goes on top of them. Card widgets are children of
    // the viewport and paint above both, so an opaque card hides any part of the line beneath it.
    QListView::paintEvent(event);
    if (rectDropIndicator.isNull() || state() != QAbstractItemView::DraggingState)
        return;
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(palette().brush(QPalette::Highlight), kIndicatorWidth, Qt::SolidLine,
                        Qt::FlatCap, Qt::BevelJoin));
    painter.drawLine(rectDropIndicator.left(), rectDropIndicator.top(), rectDropIndicator.right(),
                     rectDropIndicator.top());
}

void BaseDragDropListWidget::dragMoveEvent(QDragMoveEvent *event)
{
    // The base call comes first because it decides whether the event is accepted, which is tested
    // below.
    QListView::dragMoveEvent(event);
    rectDropIndicator = QRect();
    if (!event->isAccepted() || count() == 0) {
        viewport()->update();
        return;
    }

    const int row = insertionRow(event->pos().y());
    const int half = qMax(spacing(), 0) / 2;
    QRect rowRect;
    int y = 0;
    if (row == 0) {
        rowRect = visualItemRect(item(0));
        // With a spacing of 10 and a first row starting at 10, the line is at 5.
        y = rowRect.top() - half;
    } else if (row >= count()) {
        rowRect = visualItemRect(item(count() - 1));
        // bottom() is the last pixel inside the row, hence the + 1: a bottom of 49 with a spacing
        // of 10 puts the line at 55.
        y = rowRect.bottom() + 1 + half;
    } else {
        // Halfway across the spacing between the row above and the insertion row.
        rowRect = visualItemRect(item(row));
        const QRect above = visualItemRect(item(row - 1));
        // For a row above ending at 49 and an insertion row starting at 60, this gives (60 + 49 +
        // 1) / 2 = 55.
        y = (rowRect.top() + above.bottom() + 1) / 2;
    }
    // Only left, right and top are used for drawing. The height is 0, but the rectangle is not
    // null while the row has a width, so paintEvent still tells it from the cleared state.
    rectDropIndicator = QRect(rowRect.left(), y, rowRect.width(), 0);
    viewport()->update();
}

void BaseDragDropListWidget::dragLeaveEvent(QDragLeaveEvent *event)
{
    QListView::dragLeaveEvent(event);
    clearDropIndicator();
}

void BaseDragDropListWidget::dropEvent(QDropEvent *event)
{
    const QPoint pos = event->pos();
    // startDrag drags the current item, so for a drag from this list the current row is the one
    // being moved.
    const int from = currentRow();
    const int row = insertionRow(pos.y());
    const bool ownRow = event->source() == this && from >= 0;
    // Row numbers refer to the list before the move. For a dragged row 2, insertion at 2 is the
    // line above it and at 3 the line below it; neither changes the order.
    if (ownRow && (row == from || row == from + 1)) {
        // Dropped where it already is. Qt would insert a copy decoded from the drag's text and
        // leave removing the original to the drag source, which does not do that here: a blank
        // row would appear.
        event->setDropAction(Qt::CopyAction);
        event->accept();
    } else if (ownRow && row < count() && !isOnRow(pos)) {
        // Qt puts a drop outside every row at the end of the list. In the spacing between rows
        // (or above the first) the row must land where the insertion line showed it: hand Qt
        // the same drop on the top edge of the insertion row.
        const QRect target = visualItemRect(item(row));
        QDropEvent onTarget(QPointF(target.center().x(), target.top()), event->possibleActions(),
                            event->mimeData(), event->mouseButtons(), event->keyboardModifiers(),
                            event->type());
        onTarget.setDropAction(event->dropAction());
        QListWidget::dropEvent(&onTarget);
        // Qt reads the outcome from the original event, so the action and the accepted state are
        // copied back from the substitute.
        event->setDropAction(onTarget.dropAction());
        event->setAccepted(onTarget.isAccepted());
    } else {
        QListWidget::dropEvent(event);
    }
    clearDropIndicator();
}

void BaseDragDropListWidget::updateGeometries()
{
    // The base call recomputes the scroll bar's settings, so the step is set after it.
    QListWidget::updateGeometries();
    if (verticalScrollMode() == QAbstractItemView::ScrollPerPixel)
        verticalScrollBar()->setSingleStep(kListScrollStep);
}

void BaseDragDropListWidget::startDrag(Qt::DropActions supportedActions)
{
    QListWidgetItem *current = currentItem();
    if (!current)
        return;

    auto *mimeData = new QMimeData;
    // The text gives the drag the format that mimeTypes() announces. dropEvent identifies the
    // moved row by currentRow, not by this text.
    mimeData->setText(current->text());
    auto *drag = new QDrag(this);
    drag->setMimeData(mimeData);

    if (QWidget *widget = itemWidget(current)) {
        // The whole card, also where it overhangs its row.
        const QSize size = visualItemRect(current).size().expandedTo(widget->size());
        const qreal ratio = devicePixelRatioF();
        // The pixmap is sized in device pixels: a 200 x 40 card at ratio 1.5 needs 300 x 60, and
        // setting the ratio makes it display at 200 x 40 again.
        QPixmap pixmap(size * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        widget->render(&pixmap, QPoint(), QRegion(),
                       QWidget::DrawWindowBackground | QWidget::DrawChildren);
        drag->setPixmap(pixmap);
        // The hot spot is in logical pixels, so it uses size without the ratio.
        drag->setHotSpot(QPoint(size.width() / 2, size.height() / 2));
    }
    // Blocks until the drag ends. The result is not used, because a move within the list is
    // carried out in dropEvent.
    drag->exec(supportedActions);
}

QStringList BaseDragDropListWidget::mimeTypes() const
{
    return {QString::fromLatin1(kMimeType)};
}

bool BaseDragDropListWidget::dropMimeData(int index, const QMimeData *mimeData,
                                          Qt::DropAction action)
{
    return QListWidget::dropMimeData(index, mimeData, action);
}

Qt::DropActions BaseDragDropListWidget::supportedDropActions() const
{
    return Qt::CopyAction | Qt::MoveAction;
}

int BaseDragDropListWidget::insertionRow(int y) const
{
    const int rows = count();
    for (int i = 0; i < rows; ++i) {
        const QRect rect = visualItemRect(item(i));
        // The upper half of a row, and the spacing above it, insert before it; the rest of the row
        // inserts after it. For a row from 0 to 39 the centre is 19, so y = 18 gives 0 and y = 19
        // gives 1. A y below the last row gives count(), so callers must not pass the result to
        // item() unchecked.
        if (rect.center().y() > y)
            return i;
        if (y <= rect.bottom())
            return i + 1;
    }
    return rows;
}

bool BaseDragDropListWidget::isOnRow(const QPoint &pos) const
{
    const QModelIndex under = indexAt(pos);
    // The row's own rectangle must contain the point, so a position in the spacing does not count
    // as on a row.
    return under.isValid() && visualRect(under).contains(pos);
}

void BaseDragDropListWidget::clearDropIndicator()
{
    rectDropIndicator = QRect();
    // Without a repaint the old line would stay on screen.
    viewport()->update();
}
