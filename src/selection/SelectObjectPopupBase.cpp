#include "SelectObjectPopupBase.h"

#include <QApplication>
#include <QMainWindow>
#include <QWidget>

SelectObjectPopupBase::SelectObjectPopupBase(QWidget *parent) : QWidget(parent) {}

SelectObjectPopupBase::~SelectObjectPopupBase() = default;

namespace {

// The window the chooser belongs to: the active one, or, while another window or none has the
// focus (a dialog just closed, the window manager not yet done), the one main window shown. Left
// without a parent the chooser would stand at the screen's top left, over the window's menu.
QMainWindow *hostWindow()
{
    if (auto *active = qobject_cast<QMainWindow *>(QApplication::activeWindow()))
        return active;
    QMainWindow *shown = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets()) {
        auto *candidate = qobject_cast<QMainWindow *>(top);
        if (!candidate || !candidate->isVisible())
            continue;
        if (shown)
            return nullptr; // two of them: not ours to guess
        shown = candidate;
    }
    return shown;
}

} // namespace

void SelectObjectPopupBase::placeInMainWindow(int top)
{
    QMainWindow *window = hostWindow();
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
