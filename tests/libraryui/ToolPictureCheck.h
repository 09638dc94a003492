#pragma once

#include <project/Tool.h>

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QList>
#include <QWidget>

#include <gtest/gtest.h>

namespace fenrik::test {

// The picture of each tool type, indexed by type.
inline const char *const kToolPictureFiles[] = {
    "cutter_qiutou.png",         "cutter_pingdi.png", "cutter_v.png",     "cutter_pingdijiandao.png",
    "cutter_yuanjiaopingdi.png", "cutter_drill.png",  "cutter_screw.png", "TaperedBallNose.png"};

// The screenshot file stem of each tool type, indexed by type.
inline const char *const kToolTypeShotNames[] = {"ball_nose", "flat_end", "v_bit", "engraving",
                                                 "bull_nose", "drill",    "thread", "tapered_ball_nose"};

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

// Hands a tool of every type to `show` and checks that `picture` then draws
// that type's own picture, different from every other type's.
template <typename Show>
void expectEachTypeShowsItsOwnPicture(QWidget *picture, Show show)
{
    QList<QImage> shown;
    for (int type = 0; type < 8; ++type) {
        SCOPED_TRACE(type);
        Tool tool;
        tool.setToolType(type);
        show(tool);
        EXPECT_TRUE(picture->styleSheet().contains(QLatin1String(kToolPictureFiles[type])));
        EXPECT_GT(drawnPixels(picture), 500);
        const QImage image = picture->grab().toImage();
        EXPECT_FALSE(shown.contains(image));
        shown.append(image);
    }
}

} // namespace fenrik::test
