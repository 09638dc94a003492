#include "support/Gui.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <iostream>

namespace fenrik::test {

void savePng(const QImage &image, const QString &name)
{
    const QString path = QDir::current().absoluteFilePath(name);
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
    if (pos.isNull())
        pos = target->rect().center();
    const QPoint global = target->mapToGlobal(pos);
    QMouseEvent press(QEvent::MouseButtonPress, pos, global, button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    if (between)
        between();
    QMouseEvent release(QEvent::MouseButtonRelease, pos, global, button, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
}

} // namespace fenrik::test
