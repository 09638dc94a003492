#pragma once

#include <QSlider>

class QMouseEvent;
class QPoint;

// A slider whose handle jumps to the clicked point and follows the mouse while the left button
// is held. During mouse use it emits neither valueChanged nor sliderMoved; the chosen value
// arrives once, on release, through userValueChanged. Keyboard use keeps the standard signals.
// GUI thread only.
class UnitClickableSlider : public QSlider
{
    Q_OBJECT

public:
    explicit UnitClickableSlider(QWidget *parent = nullptr);
    explicit UnitClickableSlider(Qt::Orientation orientation, QWidget *parent = nullptr);
    ~UnitClickableSlider() override;

signals:
    // Once per press and release: the value under the mouse at the last press or move.
    void userValueChanged(int value);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    int valueAtPosition(const QPoint &pos) const;
    void takeValueAt(const QPoint &pos);

    bool m_bPressed = false;
    int m_nPendingValue = 0;
};
