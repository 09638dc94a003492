#pragma once

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QWidget>

namespace fenrik::test {

// The picture of each tool type, indexed by type.
inline const char *const kToolPictureFiles[] = {
    "cutter_qiutou.png",         "cutter_pingdi.png", "cutter_v.png",     "cutter_pingdijiandao.png",
    "cutter_yuanjiaopingdi.png", "cutter_drill.png",  "cutter_screw.png", "TaperedBallNose.png"};

// Pixels of the widget's render that differ from its top-left one: none for a blank label.
inline int drawnPixels(QWidget *widget)
{
    const QImage image = widget->grab().toImage();
    if (image.isNull())
        return 0;
    const QRgb background = image.pixel(0, 0);
    int drawn = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            drawn += image.pixel(x, y) != background ? 1 : 0;
    return drawn;
}

} // namespace fenrik::test
