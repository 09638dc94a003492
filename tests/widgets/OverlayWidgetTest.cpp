// The screen overlay: window kind, the painted cover, clamped opacity, whole-screen placement
// and whether clicks are swallowed or passed through.

#include <widgets/internal/OverlayWidget.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScreen>
#include <QWindow>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// What the overlay paints over a transparent background.
QColor coverColour(OverlayWidget &overlay)
{
    // The size fits the sampled points: (32, 24) is the middle and (63, 47) the last pixel. Note
    // that the overlay keeps this size afterwards.
    overlay.resize(64, 48);
    QImage image(overlay.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // DrawChildren without DrawWindowBackground leaves the window background out, so over the
    // transparent image the sampled alpha is that of the cover itself.
    overlay.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    const QColor centre = image.pixelColor(32, 24);
    EXPECT_EQ(image.pixelColor(0, 0), centre) << "one colour over the whole widget";
    EXPECT_EQ(image.pixelColor(63, 47), centre) << "one colour over the whole widget";
    return centre;
}

// Painting goes through premultiplied pixels, so a channel may come back one off.
::testing::AssertionResult sameColour(const QColor &actual, const QColor &expected)
{
    // Example: 119 at alpha 153 is stored as 71, and 71 * 255 / 153 gives 118 on the way back.
    // Alpha itself is stored unscaled and must match exactly.
    const bool close = std::abs(actual.red() - expected.red()) <= 1 &&
                       std::abs(actual.green() - expected.green()) <= 1 &&
                       std::abs(actual.blue() - expected.blue()) <= 1 &&
                       actual.alpha() == expected.alpha();
    if (close)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << actual.name(QColor::HexArgb).toStdString() << " instead of "
           << expected.name(QColor::HexArgb).toStdString();
}

bool pressAccepted(OverlayWidget &overlay)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    // Events are created as accepted, so the flag is cleared first; afterwards it is true only if
    // the overlay took the press. Sending the event directly skips the window system, whose part
    // is covered by the window flag checks.
    press.setAccepted(false);
    QCoreApplication::sendEvent(&overlay, &press);
    return press.isAccepted();
}

TEST(OverlayWidgetTest, IsAHiddenFramelessToolWindowOnTop)
{
    OverlayWidget overlay;
    const Qt::WindowFlags flags = overlay.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::Tool));
    EXPECT_TRUE(flags.testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(overlay.isWindow());
    EXPECT_TRUE(overlay.testAttribute(Qt::WA_TranslucentBackground));
    EXPECT_FALSE(overlay.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(overlay.isHidden());
}

TEST(OverlayWidgetTest, PaintsSixtyPercentBlackByDefault)
{
    OverlayWidget overlay;
    // An opacity of 0.6 gives an alpha of 0.6 * 255 = 153.
    EXPECT_TRUE(sameColour(coverColour(overlay), QColor(0, 0, 0, 153)));
}

TEST(OverlayWidgetTest, OpacityIsClampedToTheUnitRange)
{
    // Values outside 0 to 1 end at the nearest limit. The product is cut off and not rounded: 0.5
    // * 255 = 127.5 gives 127. Each row uses a fresh overlay, so no earlier opacity carries over.
    const struct
    {
        float opacity;
        int alpha;
    } cases[] = {{1.5f, 255}, {-0.2f, 0}, {0.0f, 0}, {1.0f, 255}, {0.5f, 127}, {0.6f, 153},
                 {100.0f, 255}};
    for (const auto &c : cases) {
        OverlayWidget overlay;
        overlay.setOpacity(c.opacity);
        EXPECT_EQ(coverColour(overlay).alpha(), c.alpha) << c.opacity;
    }
}

TEST(OverlayWidgetTest, ColourKeepsItsHueAndTakesTheOpacityAsAlpha)
{
    OverlayWidget overlay;
    // The alpha of 10 in the given colour is dropped in favour of the current opacity, still the
    // default 0.6 here. Changing the opacity later must leave the colour channels alone.
    overlay.setColor(QColor(23, 119, 252, 10));
    EXPECT_TRUE(sameColour(coverColour(overlay), QColor(23, 119, 252, 153)));
    overlay.setOpacity(1.0f);
    EXPECT_TRUE(sameColour(coverColour(overlay), QColor(23, 119, 252, 255)));
}

TEST(OverlayWidgetTest, ShowCoversTheWholePrimaryScreen)
{
    OverlayWidget overlay;
    overlay.showOverlay();
    QApplication::processEvents();
    const QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    EXPECT_TRUE(overlay.isVisible());
    // The whole screen, task bar included, not the available area.
    EXPECT_EQ(overlay.geometry(), screen->geometry());
    overlay.hideOverlay();
    EXPECT_FALSE(overlay.isVisible());
}

TEST(OverlayWidgetTest, BlockingInputDecidesWhetherClicksAreSwallowed)
{
    OverlayWidget overlay;
    EXPECT_TRUE(pressAccepted(overlay));
    EXPECT_FALSE(overlay.windowFlags().testFlag(Qt::WindowTransparentForInput));

    // Three things switch together: whether the overlay accepts a press, the widget attribute and
    // the window flag. Switching back must undo all of them.
    overlay.setBlockInput(false);
    EXPECT_FALSE(pressAccepted(overlay));
    EXPECT_TRUE(overlay.testAttribute(Qt::WA_TransparentForMouseEvents));
    // The window system must let clicks through to the windows below, too.
    EXPECT_TRUE(overlay.windowFlags().testFlag(Qt::WindowTransparentForInput));

    overlay.setBlockInput(true);
    EXPECT_TRUE(pressAccepted(overlay));
    EXPECT_FALSE(overlay.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(overlay.windowFlags().testFlag(Qt::WindowTransparentForInput));
}

TEST(OverlayWidgetTest, ChangingInputBlockingKeepsAShownOverlayShown)
{
    OverlayWidget overlay;
    overlay.showOverlay();
    QApplication::processEvents();
    // Starting from blocking, this covers a change and a repeated value in both directions.
    // QWidget::setWindowFlags hides a widget, so switching a flag on a visible overlay needs a new
    // show, and it must not lose the other window flags.
    for (bool block : {false, false, true, true}) {
        overlay.setBlockInput(block);
        QApplication::processEvents();
        EXPECT_TRUE(overlay.isVisible()) << block;
        EXPECT_TRUE(overlay.windowFlags().testFlag(Qt::WindowStaysOnTopHint)) << block;
        EXPECT_TRUE(overlay.windowFlags().testFlag(Qt::Tool)) << block;
        // The native window keeps flags of its own, so they are compared as well once it exists.
        if (overlay.windowHandle()) {
            EXPECT_EQ(overlay.windowHandle()->flags().testFlag(Qt::WindowTransparentForInput),
                      !block);
        }
    }
    // The overlay must still cover the screen after all the switching.
    EXPECT_EQ(overlay.geometry(), QGuiApplication::primaryScreen()->geometry());
}

} // namespace
