#pragma once

#include <QSlider>

// Slider that leaves the mouse wheel to its parent, so that a page scrolls instead of the
// value changing under a passing wheel. GUI thread only.
class NoWheelSlider : public QSlider
{
public:
    using QSlider::QSlider;

protected:
    void wheelEvent(QWheelEvent *event) override;
};
