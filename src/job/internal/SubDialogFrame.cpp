/*
 * Paints a white rounded dialog background and drags a window with the left button, the caller
 * keeping offset and flag between events.
 */
#include "SubDialogFrame.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

namespace job::internal {

void paintRoundedPanel(QWidget *dialog)
{
    QPainter painter(dialog);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    // At width 400 this leaves 5 pixels on the left and 3 on the right.
    painter.drawRoundedRect(QRect(5, 5, dialog->width() - 8, dialog->height() - 8), 8, 8);
}

void dragPress(QWidget *window, QMouseEvent *event, QPoint &offset, bool &dragging)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Taken from the frame corner, which move() positions, so the window does not jump.
    offset = event->globalPos() - window->frameGeometry().topLeft();
    dragging = true;
    event->accept();
}

void dragMove(QWidget *window, QMouseEvent *event, const QPoint &offset, bool dragging)
{
    // Move events report NoButton in button(), so the held state comes from buttons().
    if (dragging && (event->buttons() & Qt::LeftButton)) {
        window->move(event->globalPos() - offset);
        event->accept();
    }
}

void dragRelease(QMouseEvent *event, bool &dragging)
{
    if (event->button() == Qt::LeftButton) {
        dragging = false;
        event->accept();
    }
}

} // namespace job::internal
