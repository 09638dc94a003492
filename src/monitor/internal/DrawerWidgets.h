/*
 * Creates the widgets of a drawer's form with their object names already set, so that Qt can
 * connect slots to them by name, and puts a soft shadow around the drawer.
 */
#pragma once

#include <QColor>
#include <QGraphicsDropShadowEffect>
#include <QLatin1String>
#include <QPushButton>
#include <QWidget>

// The pieces every set-point drawer builds its form from.
namespace monitor::drawers {

inline void installShadow(QWidget *drawer)
{
    auto *shadow = new QGraphicsDropShadowEffect(drawer);
    shadow->setBlurRadius(8);
    shadow->setColor(QColor(0, 0, 0, 30));
    shadow->setOffset(0, 0);
    drawer->setGraphicsEffect(shadow);
}

template <class T> T *named(QWidget *parent, const char *name)
{
    auto *w = new T(parent);
    w->setObjectName(QLatin1String(name));
    return w;
}

// A height of 0 or less leaves the height to the caller.
inline QPushButton *button(QWidget *parent, const char *name, int height = 32)
{
    auto *b = named<QPushButton>(parent, name);
    // In a dialog, Return typed in a field can otherwise press an auto-default button.
    b->setAutoDefault(false);
    if (height > 0)
        b->setFixedHeight(height);
    return b;
}

} // namespace monitor::drawers
