#include "SelectObjectPopupBase.h"

#include <QApplication>
#include <QMainWindow>

SelectObjectPopupBase::SelectObjectPopupBase(QWidget *parent) : QWidget(parent) {}

SelectObjectPopupBase::~SelectObjectPopupBase() = default;

void SelectObjectPopupBase::placeInMainWindow(int top)
{
    auto *window = qobject_cast<QMainWindow *>(QApplication::activeWindow());
    if (!window)
        return;
    if (parentWidget() != window)
        setParent(window);
    move(window->width() - width() - 362, top);
}

bool SelectObjectPopupBase::isInside(const QWidget *w) const
{
    for (; w; w = w->parentWidget())
        if (w == this)
            return true;
    return false;
}
