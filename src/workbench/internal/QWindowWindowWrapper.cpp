/*
 * Answers the overlay's questions about its window from a QWindow, held in a QPointer that turns
 * null once the window is destroyed. After that, queries give fallbacks, such as ratio 1 or the
 * point unmapped, and setters do nothing.
 */
#include "QWindowWindowWrapper.h"

#include <QCursor>

namespace QtImGui {

QWindowWindowWrapper::QWindowWindowWrapper(QWindow *w, ImGuiRenderer *renderer)
    : QWindowWrapper(renderer), window(w)
{
}

void QWindowWindowWrapper::installEventFilter(QObject *object)
{
    if (window)
        window->installEventFilter(object);
}

QSize QWindowWindowWrapper::size() const
{
    return window ? window->size() : QSize(0, 0);
}

qreal QWindowWindowWrapper::devicePixelRatio() const
{
    return window ? window->devicePixelRatio() : 1.0;
}

bool QWindowWindowWrapper::isActive() const
{
    // Qt also counts a window as active when another in its transient parent chain has the focus.
    return window && window->isActive();
}

QPoint QWindowWindowWrapper::mapFromGlobal(const QPoint &point) const
{
    return window ? window->mapFromGlobal(point) : point;
}

QObject *QWindowWindowWrapper::object()
{
    return window;
}

void QWindowWindowWrapper::setCursorShape(Qt::CursorShape shape)
{
    if (window)
        window->setCursor(QCursor(shape));
}

void QWindowWindowWrapper::setCursorPos(const QPoint &point)
{
    if (!window)
        return;
    // QCursor works in global coordinates, while point is relative to the window.
    QCursor::setPos(window->mapToGlobal(point));
    window->setCursor(window->cursor());
}

} // namespace QtImGui
