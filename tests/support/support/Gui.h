#pragma once

#include <QPoint>
#include <QString>
#include <Qt>

#include <functional>
#include <memory>

class QImage;
class QOffscreenSurface;
class QOpenGLContext;
class QSurfaceFormat;
class QWidget;

namespace fenrik::test {

// Saves a render as <working folder>/<name> for a reviewer; fails the test when
// the image is empty or cannot be written.
void savePng(const QImage &image, const QString &name);
void savePng(QWidget *widget, const QString &name);

// Presses and releases `button` at `pos` of `target` (its centre when `pos` is
// null) through synthetic mouse events; `between` runs while the button is held.
void click(QWidget *target, QPoint pos = {}, Qt::MouseButton button = Qt::LeftButton,
           const std::function<void()> &between = {});

// Creates an offscreen GL context of `format` with its surface and makes it
// current. Empty on success, else why not (the caller skips its test).
QString makeOffscreenGlCurrent(const QSurfaceFormat &format,
                               std::unique_ptr<QOpenGLContext> &context,
                               std::unique_ptr<QOffscreenSurface> &surface);

} // namespace fenrik::test
