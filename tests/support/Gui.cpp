/*
 * Gives GUI tests rendered PNGs, synthetic mouse clicks and an offscreen OpenGL context. The
 * widget form of savePng grabs the widget and passes the image to the other form; click and
 * makeOffscreenGlCurrent stand alone.
 */
#include "support/Gui.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QSurfaceFormat>
#include <QWidget>

#include <gtest/gtest.h>

#include <iostream>

namespace fenrik::test {

void savePng(const QImage &image, const QString &name)
{
    const QString path = QDir::current().absoluteFilePath(name);
    // A failed ASSERT leaves just this function; the caller runs on.
    ASSERT_FALSE(image.isNull()) << path.toStdString();
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(image.save(path)) << path.toStdString();
    std::cout << "[          ] rendered " << path.toStdString() << std::endl;
}

void savePng(QWidget *widget, const QString &name)
{
    ASSERT_NE(widget, nullptr);
    savePng(widget->grab().toImage(), name);
}

void click(QWidget *target, QPoint pos, Qt::MouseButton button,
           const std::function<void()> &between)
{
    // QPoint(0, 0) is null too, so it means the centre and not the corner.
    if (pos.isNull())
        pos = target->rect().center();
    const QPoint global = target->mapToGlobal(pos);
    QMouseEvent press(QEvent::MouseButtonPress, pos, global, button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    // sendEvent delivers at once, so between runs after the press is handled and before the
    // release.
    if (between)
        between();
    QMouseEvent release(QEvent::MouseButtonRelease, pos, global, button, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
}

QString makeOffscreenGlCurrent(const QSurfaceFormat &format,
                               std::unique_ptr<QOpenGLContext> &context,
                               std::unique_ptr<QOffscreenSurface> &surface)
{
    context = std::make_unique<QOpenGLContext>();
    context->setFormat(format);
    if (!context->create())
        return QStringLiteral("no OpenGL context (run under xvfb-run)");
    surface = std::make_unique<QOffscreenSurface>();
    // The surface takes the format the context really got, which may differ from the requested
    // one, so the context is created first.
    surface->setFormat(context->format());
    surface->create();
    if (!surface->isValid() || !context->makeCurrent(surface.get()))
        return QStringLiteral("no current OpenGL context");
    // Empty means success; the caller must keep context and surface alive while it draws.
    return {};
}

} // namespace fenrik::test
