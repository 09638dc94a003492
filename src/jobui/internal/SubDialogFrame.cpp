/*
 * Gives a frameless dialog its white panel and lets it be dragged, by means of an event filter,
 * and builds the title bar and button strip such dialogs share. The filter watches without
 * consuming: events go on to the dialog after it.
 */
#include "SubDialogFrame.h"

#include <widgets/MenuTitleWdg.h>

#include <QBoxLayout>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QWidget>

namespace jobui::internal {

// The dialog is also the QObject parent, so the filter is deleted with it and the raw pointer does
// not outlive its target.
SubDialogFrame::SubDialogFrame(QWidget *target)
    : QObject(target)
    , dialog(target)
{
}

void SubDialogFrame::install(QWidget *target)
{
    target->installEventFilter(new SubDialogFrame(target));
}

bool SubDialogFrame::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != dialog)
        return false;
    switch (event->type()) {
    case QEvent::Paint: {
        QPainter painter(dialog);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        // Leaves 5 pixels free at the left and top and 3 at the right and bottom: a width of 400
        // gives a panel of 392 starting at 5. The painter ends with this block, before the dialog
        // paints itself.
        painter.drawRoundedRect(QRect(5, 5, dialog->width() - 8, dialog->height() - 8), 8, 8);
        break;
    }
    case QEvent::MouseButtonPress: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            // Measured from the frame's corner because move() positions the frame. Pressing at
            // (500, 300) with the frame at (400, 250) stores (100, 50); moving to (520, 310) puts
            // the frame at (420, 260).
            offset = mouse->globalPos() - dialog->frameGeometry().topLeft();
            dragging = true;
        }
        break;
    }
    case QEvent::MouseMove: {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // The button state is checked as well, so a drag whose release went unseen does not go on.
        if (dragging && (mouse->buttons() & Qt::LeftButton))
            dialog->move(mouse->globalPos() - offset);
        break;
    }
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton)
            dragging = false;
        break;
    default:
        break;
    }
    // The dialog's own handling follows in every case.
    return false;
}

MenuTitleWdg *addTitleBar(QWidget *dialog, QBoxLayout *layout)
{
    auto *title = new MenuTitleWdg(dialog);
    title->setObjectName(QStringLiteral("widget_title"));
    title->setFixedHeight(48);
    title->setContentsMargins(16, 12, 16, 0);
    title->setCloseButtonVisible(false);
    layout->addWidget(title);
    return title;
}

// Fills cancel and ok for the caller, who still has to set their texts and connect them.
QWidget *addButtonStrip(QWidget *dialog, QBoxLayout *layout, const char *stripName, QPushButton *&cancel,
                        const char *cancelName, QPushButton *&ok, const char *okName)
{
    auto *strip = new QWidget(dialog);
    strip->setObjectName(QLatin1String(stripName));
    auto *buttons = new QHBoxLayout(strip);
    buttons->setContentsMargins(0, 16, 24, 24);
    buttons->setSpacing(8);
    buttons->addStretch();
    cancel = new QPushButton(strip);
    cancel->setObjectName(QLatin1String(cancelName));
    ok = new QPushButton(strip);
    ok->setObjectName(QLatin1String(okName));
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    layout->addWidget(strip);
    return strip;
}

} // namespace jobui::internal
