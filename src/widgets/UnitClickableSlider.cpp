#include "UnitClickableSlider.h"

#include <QMouseEvent>
#include <QSignalBlocker>
#include <QStyle>

UnitClickableSlider::UnitClickableSlider(QWidget *parent) : QSlider(parent)
{
    setTracking(false);
}

UnitClickableSlider::UnitClickableSlider(Qt::Orientation orientation, QWidget *parent)
    : QSlider(orientation, parent)
{
    setTracking(false);
}

UnitClickableSlider::~UnitClickableSlider() = default;

int UnitClickableSlider::valueAtPosition(const QPoint &pos) const
{
    const int min = minimum();
    const int max = maximum();
    const int thickness = style()->pixelMetric(QStyle::PM_SliderThickness, nullptr, this);
    const bool horizontal = orientation() == Qt::Horizontal;
    const int span = (horizontal ? width() : height()) - thickness;
    if (span <= 0)
        return min;
    const int offset = qBound(0, (horizontal ? pos.x() : pos.y()) - thickness / 2, span);
    // 64-bit: offset times the whole range overflows an int for wide ranges.
    const qint64 range = static_cast<qint64>(max) - min;
    const qint64 step = static_cast<qint64>(offset) * range / span;
    // The top of a vertical slider is its maximum.
    return static_cast<int>(horizontal ? min + step : max - step);
}

void UnitClickableSlider::takeValueAt(const QPoint &pos)
{
    m_nPendingValue = valueAtPosition(pos);
    // The value is reported once, on release, not while the handle follows the mouse.
    const QSignalBlocker blocker(this);
    setValue(m_nPendingValue);
}

void UnitClickableSlider::mousePressEvent(QMouseEvent *event)
{
    m_bPressed = true;
    takeValueAt(event->pos());
    emit sliderPressed();
    // Not passed on: the standard handling would page toward the click instead of jumping.
}

void UnitClickableSlider::mouseMoveEvent(QMouseEvent *event)
{
    if (m_bPressed && (event->buttons() & Qt::LeftButton))
        takeValueAt(event->pos());
    QSlider::mouseMoveEvent(event);
}

void UnitClickableSlider::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_bPressed) {
        m_bPressed = false;
        emit userValueChanged(m_nPendingValue);
        emit sliderReleased();
    }
    QSlider::mouseReleaseEvent(event);
}
