#pragma once

#include <QColor>
#include <QWidget>

class QMouseEvent;
class QPaintEvent;

/// Frameless, always-on-top window covering the whole primary screen (task bar included) with
/// one translucent colour, black at 60 % by default. While input is blocked it swallows the
/// clicks that reach it; otherwise clicks pass through to the windows below. Hidden until
/// showOverlay(). GUI thread only.
class OverlayWidget : public QWidget
{
    Q_OBJECT

public:
    explicit OverlayWidget(QWidget *parent = nullptr);
    ~OverlayWidget() override;

    /// Share of full opacity; clamped to [0, 1].
    void setOpacity(float opacity);
    /// The colour's own alpha is replaced by the opacity when painting.
    void setColor(const QColor &color);
    void setBlockInput(bool block);
    void showOverlay();
    void hideOverlay();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    float m_fOpacity = 0.6f;
    QColor m_color = QColor(0, 0, 0, 255);
    bool m_bBlockInput = true;
};
