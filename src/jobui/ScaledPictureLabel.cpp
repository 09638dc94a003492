/*
 * Paints a picture scaled to the label with its aspect ratio kept, and leaves the painting to
 * QLabel while the picture is null.
 */
#include "internal/ScaledPictureLabel.h"

#include <QPainter>

ScaledPictureLabel::ScaledPictureLabel(QWidget *parent)
    : QLabel(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumHeight(200);
}

// Centres the scaled size: a 400x200 picture in a 300x300 label becomes 300x150 at (0, 75).
QRect ScaledPictureLabel::targetRect(const QSize &pictureSize, const QSize &labelSize)
{
    const QSize target = pictureSize.scaled(labelSize, Qt::KeepAspectRatio);
    return QRect((labelSize.width() - target.width()) / 2, (labelSize.height() - target.height()) / 2,
                 target.width(), target.height());
}

void ScaledPictureLabel::paintEvent(QPaintEvent *event)
{
    if (picture.isNull()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawPixmap(targetRect(picture.size(), size()), picture);
}
