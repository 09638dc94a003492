/*
 * Combo box that restores its own tool tip after being resized or shown, and takes the wheel only
 * while its list is open.
 */
#include "internal/PCBMappingComboBox.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QToolTip>
#include <QWheelEvent>

void PCBMappingComboBox::setChoiceToolTip(const QString &text)
{
    strChoiceToolTip = text;
    setToolTip(text);
}

bool PCBMappingComboBox::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && !strChoiceToolTip.isEmpty()) {
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), strChoiceToolTip, this);
        return true;
    }
    return CusComboBox::event(event);
}

void PCBMappingComboBox::resizeEvent(QResizeEvent *event)
{
    CusComboBox::resizeEvent(event);
    // Set after the base handler, so the stored text replaces any tip set there.
    setToolTip(strChoiceToolTip);
}

void PCBMappingComboBox::showEvent(QShowEvent *event)
{
    CusComboBox::showEvent(event);
    setToolTip(strChoiceToolTip);
}

void PCBMappingComboBox::wheelEvent(QWheelEvent *event)
{
    QAbstractItemView *list = view();
    // With the list closed the event is left for the parent, so scrolling does not change the
    // choice.
    if (list && list->isVisible())
        CusComboBox::wheelEvent(event);
    else
        event->ignore();
}
