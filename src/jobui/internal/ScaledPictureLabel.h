#pragma once

#include <QLabel>
#include <QPixmap>

// A label that paints its picture scaled to fit, aspect ratio kept, centred; without a
// picture it paints as a plain label. GUI thread only.
class ScaledPictureLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ScaledPictureLabel(QWidget *parent = nullptr);

    // Set directly by the owner, who then asks for a repaint.
    QPixmap picture;

    // Where the picture lands in a label of the given size.
    static QRect targetRect(const QSize &pictureSize, const QSize &labelSize);

protected:
    void paintEvent(QPaintEvent *event) override;
};
