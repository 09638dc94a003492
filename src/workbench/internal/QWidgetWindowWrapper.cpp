/*
 * Answers the overlay's questions about its window from a QWidget, held in a QPointer that turns
 * null once the widget is destroyed. After that, queries give fallbacks, such as ratio 1 or the
 * point unmapped, and setters do nothing.
 */
#include "QWidgetWindowWrapper.h"

#include <QCursor>

namespace QtImGui {

QWidgetWindowWrapper::QWidgetWindowWrapper(QWidget *w, ImGuiRenderer *renderer)
    : QWindowWrapper(renderer), widget(w)
{
}

void QWidgetWindowWrapper::installEventFilter(QObject *object)
{
    if (widget)
        widget->installEventFilter(object);
}

QSize QWidgetWindowWrapper::size() const
{
    return widget ? widget->size() : QSize(0, 0);
}

qreal QWidgetWindowWrapper::devicePixelRatio() const
{
    return widget ? widget->devicePixelRatioF() : 1.0;
}

bool QWidgetWindowWrapper::isActive() const
{
    return widget && widget->isActiveWindow();
}

QPoint QWidgetWindowWrapper::mapFromGlobal(const QPoint &point) const
{
    return widget ? widget->mapFromGlobal(point) : point;
}

QObject *QWidgetWindowWrapper::object()
{
    return widget;
}

void QWidgetWindowWrapper::setCursorShape(Qt::CursorShape shape)
{
    if (widget)
        widget->setCursor(QCursor(shape));
}

void QWidgetWindowWrapper::setCursorPos(const QPoint &point)
{
    if (!widget)
        return;
    // QCursor works in global coordinates, while point is relative to the widget.
    QCursor::setPos(widget->mapToGlobal(point));
    // The shape stays the same, but a cursor inherited from a parent becomes the widget's own.
    widget->setCursor(widget->cursor());
}

} // namespace QtImGui
