/*
 * Ignores wheel events while the popup list is hidden, so Qt offers them to the parent widget.
 */
#include "PCBMappingComboBox.h"

#include <QAbstractItemView>
#include <QWheelEvent>

void PCBMappingComboBox::wheelEvent(QWheelEvent *event)
{
    QAbstractItemView *list = view();
    if (list && list->isVisible())
        CusComboBox::wheelEvent(event);
    else
        event->ignore();
}
