/*
 * Implements the overlay's window operations once for both QWidget and QWindow; the overloads
 * before the template cover the calls whose names differ between the two Qt classes. Each
 * operation tests the guarded pointer first, so after the window's destruction it returns a
 * neutral value or does nothing.
 */
#pragma once

#include "QWindowWrapper.h"

#include <QCursor>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace QtImGui {

inline qreal pixelRatioOf(const QWidget &widget)
{
    return widget.devicePixelRatioF();
}

inline qreal pixelRatioOf(const QWindow &window)
{
    return window.devicePixelRatio();
}

inline bool isActiveWindow(const QWidget &widget)
{
    return widget.isActiveWindow();
}

inline bool isActiveWindow(const QWindow &window)
{
    return window.isActive();
}

// A QWidget or QWindow seen as the overlay's window. The window is not owned
// and may go first: then it is empty and inactive.
template <typename Window> class WrappedWindow : public QWindowWrapper
{
public:
    WrappedWindow(Window *wrapped, ImGuiRenderer *renderer)
        : QWindowWrapper(renderer), window(wrapped)
    {
    }

    void installEventFilter(QObject *object) override
    {
        if (window)
            window->installEventFilter(object);
    }
    QSize size() const override { return window ? window->size() : QSize(0, 0); }
    qreal devicePixelRatio() const override { return window ? pixelRatioOf(*window) : 1.0; }
    bool isActive() const override { return window && isActiveWindow(*window); }
    QPoint mapFromGlobal(const QPoint &point) const override
    {
        // Without a window the global point comes back unconverted.
        return window ? window->mapFromGlobal(point) : point;
    }
    QObject *object() override { return window; }
    void setCursorShape(Qt::CursorShape shape) override
    {
        if (window)
            window->setCursor(QCursor(shape));
    }
    void setCursorPos(const QPoint &point) override
    {
        if (!window)
            return;
        // QCursor::setPos takes screen coordinates, so the window-local point is converted first.
        QCursor::setPos(window->mapToGlobal(point));
        window->setCursor(window->cursor());
    }

private:
    // Becomes null by itself when the window is destroyed; the checks in the methods rely on that.
    QPointer<Window> window;
};

} // namespace QtImGui
