#include "internal/NoWheelSlider.h"

#include <QWheelEvent>

void NoWheelSlider::wheelEvent(QWheelEvent *event)
{
    event->ignore();
}
