/*
 * Turns a left press on the top strip of a row widget into a QDrag and highlights that strip. The
 * press arms bPressed and stores its global position; later moves measure from there and start the
 * drag once they are far enough. Entering and leaving set bHandleHovered, which both the painting
 * and the tool tip read. setListItem() has to come first: without a row ownerList() gives null and
 * no drag starts.
 */
#include "internal/BaseDragItem.h"

#include "internal/Log.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QFont>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QListWidget>
#include <QListWidgetItem>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QToolTip>

namespace {

constexpr int kHandleHeight = 20;
const QColor kHandleFill(255, 200, 200, 150);
constexpr qreal kHandleOutlineWidth = 2.0;
// Room kept free between the outline and the text on either side.
constexpr int kHandleTextInset = 4;
constexpr int kHandleFontWeight = 75;
const char *const kHandleText = QT_TRANSLATE_NOOP("BaseDragItem", "可拖拽区域");

// Trace of the drag start, kept as the program has always written it.
const char *const kMoveTag = "BaseDragItem::mouseMoveEvent";
const char *const kMoveSeen = "2222";
const char *const kDistanceReached = "3333";
const char *const kDragBuilt = "4444";
// Written at the end of a handled move, drag or not: a move short of the start distance logs only
// kMoveSeen and this.
const char *const kHandlerDone = "5555";

} // namespace

BaseDragItem::BaseDragItem(QWidget *parent) : QWidget(parent)
{
    setAttribute(Qt::WA_MouseTracking);
    // Qt goes on clearing the background before a paint, without which the translucent handle fill
    // would build up.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
}

BaseDragItem::~BaseDragItem() = default;

QRect BaseDragItem::dragAreaRect() const
{
    return QRect(0, 0, width(), kHandleHeight);
}

// The pointer is read on later presses and moves, so pass null before the row is deleted.
void BaseDragItem::setListItem(QListWidgetItem *item)
{
    pListItem = item;
}

QListWidgetItem *BaseDragItem::listItem() const
{
    return pListItem;
}

void BaseDragItem::setDragEnabled(bool bEnabled)
{
    bDragEnabled = bEnabled;
}

bool BaseDragItem::isDragEnabled() const
{
    return bDragEnabled;
}

QListWidget *BaseDragItem::ownerList() const
{
    if (!pListItem)
        return nullptr;
    if (QListWidget *list = pListItem->listWidget())
        return list;
    // A row widget is a child of the list's viewport, so the list is found further up, not as the
    // direct parent.
    for (QWidget *ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (auto *list = qobject_cast<QListWidget *>(ancestor))
            return list;
    }
    return nullptr;
}

QFont BaseDragItem::handleFont() const
{
    QFont bold = font();
    bold.setWeight(kHandleFontWeight);
    return bold;
}

QString BaseDragItem::handleText() const
{
    // A widget 100 pixels wide leaves 100 - 2 * 4 = 92 for the caption; a longer one ends in an
    // ellipsis. It is measured in the font that paintEvent() draws with.
    const int room = dragAreaRect().width() - 2 * kHandleTextInset;
    return QFontMetrics(handleFont()).elidedText(tr(kHandleText), Qt::ElideRight, room);
}

bool BaseDragItem::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && bHandleHovered) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString full = tr(kHandleText);
        // Only a shortened caption differs from the full one, so a caption that fits gets no tool
        // tip here.
        if (dragAreaRect().contains(help->pos()) && handleText() != full) {
            QToolTip::showText(help->globalPos(), full, this, dragAreaRect());
            return true;
        }
    }
    return QWidget::event(event);
}

void BaseDragItem::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && bDragEnabled &&
        dragAreaRect().contains(event->pos())) {
        bPressed = true;
        ptPressGlobal = event->globalPos();
        if (QListWidget *list = ownerList())
            list->setCurrentItem(pListItem);
        event->accept();
        QWidget::mousePressEvent(event);
        return;
    }
    bPressed = false;
}

void BaseDragItem::mouseMoveEvent(QMouseEvent *event)
{
    // bPressed can outlast the press, as it is cleared by a finished drag or by a later press that
    // does not arm it, so the button state is asked as well.
    if (!bPressed || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }

    qCDebug(lcWidgets) << kMoveTag << kMoveSeen;
    QListWidget *list = ownerList();
    // With a start distance of 10, a move by (6, 3) gives 9 and waits; (6, 4) gives 10 and drags.
    if ((event->globalPos() - ptPressGlobal).manhattanLength() >=
            QApplication::startDragDistance() &&
        pListItem && list) {
        qCDebug(lcWidgets) << kMoveTag << kDistanceReached;
        auto *mimeData = new QMimeData;
        mimeData->setText(pListItem->text());
        auto *drag = new QDrag(this);
        drag->setMimeData(mimeData);
        QPixmap pixmap(size());
        pixmap.fill(Qt::transparent);
        render(&pixmap, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        drag->setPixmap(pixmap);
        drag->setHotSpot(QPoint(width() / 2, height() / 2));
        qCDebug(lcWidgets) << kMoveTag << kDragBuilt;
        // exec() returns only after the drop or a cancel, and bPressed is written afterwards, so
        // the widget must outlive the drop.
        drag->exec(Qt::MoveAction);
        bPressed = false;
    }
    qCDebug(lcWidgets) << kMoveTag << kHandlerDone;
}

void BaseDragItem::enterEvent(QEvent *event)
{
    QWidget::enterEvent(event);
    // Decided on entry only: moving onto the handle later does not highlight it.
    if (dragAreaRect().contains(mapFromGlobal(QCursor::pos()))) {
        bHandleHovered = true;
        update(dragAreaRect());
    }
}

void BaseDragItem::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    if (bHandleHovered) {
        bHandleHovered = false;
        update(dragAreaRect());
    }
}

void BaseDragItem::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (!bHandleHovered)
        return;
    const QRect handle = dragAreaRect();
    QPainter painter(this);
    painter.fillRect(handle, kHandleFill);
    painter.setPen(
        QPen(QBrush(Qt::red), kHandleOutlineWidth, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.drawRect(handle);
    painter.setFont(handleFont());
    painter.setPen(Qt::green);
    painter.drawText(handle, Qt::AlignCenter, handleText());
}
