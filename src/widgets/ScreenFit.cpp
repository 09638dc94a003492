#include "ScreenFit.h"

#include <QGuiApplication>
#include <QMargins>
#include <QRect>
#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace {

// The frame the window system adds: measured once the window is shown, estimated from the
// style before (a title bar of two text lines is generous for the common decorations).
QMargins frameOf(const QWidget *window)
{
    if (window->isVisible()) {
        const QRect frame = window->frameGeometry();
        const QRect inner = window->geometry();
        return QMargins(inner.left() - frame.left(), inner.top() - frame.top(),
                        frame.right() - inner.right(), frame.bottom() - inner.bottom());
    }
    const int border = window->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 2;
    const int title = qMax(window->style()->pixelMetric(QStyle::PM_TitleBarHeight),
                           2 * window->fontMetrics().height());
    return QMargins(border, title, border, border);
}

const QScreen *screenOf(const QWidget *window, const QScreen *screen)
{
    if (screen)
        return screen;
    return window->screen() ? window->screen() : QGuiApplication::primaryScreen();
}

} // namespace

QSize largestFittingSize(const QWidget *window, const QScreen *screen)
{
    screen = screenOf(window, screen);
    if (!screen)
        return window->size();
    return screen->availableGeometry().size().shrunkBy(frameOf(window));
}

void fitToAvailableScreen(QWidget *window, const QScreen *screen)
{
    screen = screenOf(window, screen);
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QMargins frame = frameOf(window);
    const QSize most = available.size().shrunkBy(frame);
    const QSize fitted = window->size().boundedTo(most).expandedTo(window->minimumSize());
    if (fitted != window->size())
        window->resize(fitted);
    // A top-level window's position is that of its frame.
    QRect outer(window->isVisible() ? window->frameGeometry().topLeft() : window->pos(),
                fitted.grownBy(frame));
    if (available.contains(outer))
        return;
    outer.moveCenter(available.center());
    outer.moveTopLeft(
        QPoint(qMax(outer.left(), available.left()), qMax(outer.top(), available.top())));
    window->move(outer.topLeft());
}
