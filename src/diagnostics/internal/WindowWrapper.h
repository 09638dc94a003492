#pragma once

#include <QPoint>
#include <QSize>
#include <Qt>

class QObject;

namespace QtImGui {

// The window the overlay serves, seen through the few operations the bridge
// needs, so a QWidget and a QWindow are served alike. GUI thread.
class WindowWrapper
{
public:
    virtual ~WindowWrapper() = default;

    virtual void installEventFilter(QObject *object) = 0;
    // Logical size, in device-independent pixels.
    virtual QSize size() const = 0;
    virtual qreal devicePixelRatio() const = 0;
    virtual bool isActive() const = 0;
    virtual QPoint mapFromGlobal(const QPoint &point) const = 0;
    // The wrapped window, the target of the events the bridge reads.
    virtual QObject *object() = 0;
    virtual void setCursorShape(Qt::CursorShape shape) = 0;
    // Moves the system cursor to a point in window coordinates.
    virtual void setCursorPos(const QPoint &point) = 0;
};

} // namespace QtImGui
