#pragma once

#include <QImage>
#include <QWidget>

class QGridLayout;
class QLabel;

// The picture surface of a camera view: the latest frame scaled to fit and centred on
// black, or "No Signal" without one. Owners push frames, clear it and show or hide it.
class VideoOverlayWidget : public QWidget
{
    Q_OBJECT

public:
    explicit VideoOverlayWidget(QWidget *parent = nullptr);

    void clearFrame();
    QImage frame() const { return m_frame; }

public slots:
    void updateFrame(const QImage &frame);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    QImage m_frame;
    QGridLayout *m_gridLayout = nullptr;
    QLabel *m_label = nullptr;
};
