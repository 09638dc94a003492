/*
 * Checks what the video widget paints by giving it one-colour frames, rendering it into an image
 * and reading single pixels at places worked out from the scaling. A frame keeps its proportions
 * and sits in the middle, with black where it does not reach, while the widget keeps the frame at
 * the size it was given. With the frame cleared it paints white text on black, and a left press
 * emits the click signal.
 */
#include <camera/VideoOverlayWidget.h>

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

namespace {

// grab() renders a widget that was never shown. RGB32 has no alpha, so its pixels compare equal to
// opaque colours.
QImage shown(VideoOverlayWidget &w)
{
    return w.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

TEST(VideoOverlayWidget, WideFramesAreLetterboxedAndTallOnesPillarboxed)
{
    VideoOverlayWidget w;
    w.resize(400, 300);
    QImage wide(800, 200, QImage::Format_RGB32);
    wide.fill(Qt::red);
    w.updateFrame(wide);
    QImage picture = shown(w);
    // 400 x 100 in the middle: black above and below.
    EXPECT_EQ(picture.pixelColor(200, 50), QColor(Qt::black));
    EXPECT_EQ(picture.pixelColor(200, 150), QColor(Qt::red));
    EXPECT_EQ(picture.pixelColor(200, 260), QColor(Qt::black));
    QImage tall(100, 600, QImage::Format_RGB32);
    tall.fill(Qt::green);
    w.updateFrame(tall);
    picture = shown(w);
    // 100 x 600 scaled to a height of 300 is 50 wide: the picture covers x from 175 to 224, and 20
    // and 380 lie in the bars.
    EXPECT_EQ(picture.pixelColor(20, 150), QColor(Qt::black));
    EXPECT_EQ(picture.pixelColor(200, 150), QColor(Qt::green));
    EXPECT_EQ(picture.pixelColor(380, 150), QColor(Qt::black));
    EXPECT_EQ(w.frame().size(), QSize(100, 600));
}

TEST(VideoOverlayWidget, WithoutAFrameItPaintsNoSignalInWhite)
{
    VideoOverlayWidget w;
    w.resize(400, 300);
    QImage frame(40, 30, QImage::Format_RGB32);
    frame.fill(Qt::blue);
    w.updateFrame(frame);
    w.clearFrame();
    const QImage picture = shown(w);
    int white = 0, other = 0;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            if (c == QColor(Qt::white))
                ++white;
            else if (c != QColor(Qt::black) && c.red() != c.green())
                ++other;
        }
    // The number of pure white pixels depends on the font, so just a minimum is asked for.
    EXPECT_GT(white, 20);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(picture.pixelColor(5, 5), QColor(Qt::black));
}

TEST(VideoOverlayWidget, OnlyLeftPressesClick)
{
    VideoOverlayWidget w;
    QSignalSpy clicks(&w, &VideoOverlayWidget::clicked);
    QTest::mousePress(&w, Qt::RightButton);
    QTest::mousePress(&w, Qt::MiddleButton);
    EXPECT_EQ(clicks.count(), 0);
    QTest::mousePress(&w, Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);
}

// A frame of the widget's own proportions fills it; the frame keeps its size and is scaled
// again when the widget changes size.
TEST(VideoOverlayWidget, AFrameOfTheWidgetsProportionsFillsItAtEverySize)
{
    VideoOverlayWidget w;
    w.resize(400, 300);
    QImage frame(80, 60, QImage::Format_RGB32);
    frame.fill(Qt::blue);
    w.updateFrame(frame);
    for (const QSize size : {QSize(400, 300), QSize(160, 120), QSize(400, 100)}) {
        w.resize(size);
        const QImage picture = shown(w);
        // At 400 x 100 the frame becomes 133 x 100 with left at 133; at the other two sizes left
        // is 0 and there is no bar to check.
        const QSize scaled = frame.size().scaled(size, Qt::KeepAspectRatio);
        const int left = (size.width() - scaled.width()) / 2;
        EXPECT_EQ(picture.pixelColor(left + 1, 1), QColor(Qt::blue)) << size.width();
        EXPECT_EQ(picture.pixelColor(left + scaled.width() - 2, scaled.height() - 2), QColor(Qt::blue))
            << size.width();
        if (left > 1) {
            EXPECT_EQ(picture.pixelColor(left - 2, size.height() / 2), QColor(Qt::black)) << size.width();
        }
    }
    EXPECT_EQ(w.frame().size(), QSize(80, 60));
}

} // namespace
