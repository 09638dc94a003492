#pragma once

#include <QPoint>
#include <QString>
#include <Qt>

#include <functional>

class QImage;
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

} // namespace fenrik::test
