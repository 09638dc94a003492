/*
 * Spin box in mm whose event filter keeps wheel turns from the watched widget, so scrolling over
 * it leaves the value alone.
 */
#include "internal/PCBMillimeterInput.h"

#include <QDoubleSpinBox>
#include <QEvent>

PCBMillimeterInput::PCBMillimeterInput(QWidget *parent) : UnitDoubleSpinBox(parent)
{
    setUnitText(QStringLiteral("mm"));
}

bool PCBMillimeterInput::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Wheel) {
        event->ignore();
        return true;
    }
    return UnitDoubleSpinBox::eventFilter(watched, event);
}
