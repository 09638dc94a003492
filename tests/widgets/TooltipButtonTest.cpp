// Badge button, eliding label and info bubble: badge shapes and placement, eliding and the
// tool tip that goes with it, and the info icon's bubble (placement, reuse, wheel, hiding).

#include <widgets/internal/BubbleTooltipWidget.h>
#include <widgets/internal/InfoTooltipIcon.h>
#include <widgets/TooltipButton.h>
#include <widgets/TooltipLabel.h>

#include "StyleTestSupport.h"
#include "WidgetsTestSupport.h"

#include <support/Gui.h>
#include <support/QtPrinters.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <climits>

using widgetstest::kEllipsis;
using widgetstest::sendEnter;
using widgetstest::sendLeave;
using widgetstest::sendWheel;

namespace {

// Bounding box of the pixels that are clearly `colour` (antialiased edges left out).
QRect colourBox(const QImage &image, const QColor &colour)
{
    // The limits start outside the value range, so the first matching pixel sets all four. A right
    // edge still at -1 after the scan means that nothing matched.
    int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Each channel may differ by less than 40. For pure red, a pixel needs red above 215
            // and green and blue below 40, which leaves blended edge pixels out. Alpha is not
            // compared.
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) < 40 && qAbs(c.green() - colour.green()) < 40 &&
                qAbs(c.blue() - colour.blue()) < 40) {
                left = qMin(left, x);
                top = qMin(top, y);
                right = qMax(right, x);
                bottom = qMax(bottom, y);
            }
        }
    }
    // The two corner points are inclusive, so the width is right - left + 1 and a single matching
    // pixel gives a 1 x 1 box. Without a match the result is a null rectangle, which the callers
    // test with isNull().
    return right < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
}

// Counts the pixels inside `area` that pass the same tolerance as in colourBox(). The edges of a
// QRect are inclusive, hence the <= in both loops, and a null rectangle gives 0. The area has to
// lie inside the image, as a box from colourBox() does.
int countColour(const QImage &image, const QRect &area, const QColor &colour)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (qAbs(c.red() - colour.red()) < 40 && qAbs(c.green() - colour.green()) < 40 &&
                qAbs(c.blue() - colour.blue()) < 40)
                ++n;
        }
    }
    return n;
}

// Searches the object tree, not the screen, so it finds hidden bubbles as well and finds them
// although each bubble is a window of its own. An empty list therefore means that no bubble was
// created at all.
QList<BubbleTooltipWidget *> bubblesOf(QWidget *window)
{
    return window->findChildren<BubbleTooltipWidget *>();
}

// ---------------------------------------------------------------------------------------------
// Badge button

struct BadgeCase
{
    // Becomes part of the test's name, so it has to be unique within the suite and free of spaces
    // and punctuation.
    const char *name;
    int count;
    bool visible;
    int radius;                // 0: no badge painted
    QPoint centreFromTopRight; // distance of the badge centre from the top-right corner
    bool hasText;
};

class TooltipButtonBadge : public ::testing::TestWithParam<BadgeCase>
{
};

// Setting the count alone has to switch the badge on or off. The size and place are measured from
// the painted picture, so the test does not depend on how the button computes them.
TEST_P(TooltipButtonBadge, PaintsDotOrCountedDiscAtTopRight)
{
    const BadgeCase &c = GetParam();
    TooltipButton button(QStringLiteral("Update log"));
    button.resize(120, 40);
    button.setBadgeCount(c.count);
    EXPECT_EQ(button.isBadgeVisible(), c.visible);
    // The count is kept as given even when no badge is shown: -3 reads back as -3.
    EXPECT_EQ(button.badgeCount(), c.count);

    // grab() paints the button into a pixmap, so the button never has to be shown.
    const QImage image = button.grab().toImage();
    const QRect red = colourBox(image, Qt::red);
    if (c.radius == 0) {
        EXPECT_TRUE(red.isNull()) << "no badge expected";
        return;
    }
    ASSERT_FALSE(red.isNull());
    // The + 1 turns inclusive pixel indexes into the true middle. A disc covering columns 104 to
    // 119 has its centre at (104 + 119 + 1) / 2 = 112, which is 8 from the right edge of a button
    // 120 wide.
    const QPointF centre((red.left() + red.right() + 1) / 2.0,
                         (red.top() + red.bottom() + 1) / 2.0);
    EXPECT_NEAR(centre.x(), button.width() - c.centreFromTopRight.x(), 1.5);
    EXPECT_NEAR(centre.y(), c.centreFromTopRight.y(), 1.5);
    // The slack covers antialiased edge pixels that colourBox() leaves out. For radius 8 any width
    // from 14 to 18 passes.
    EXPECT_NEAR(red.width(), 2 * c.radius, 2.5);
    EXPECT_NEAR(red.height(), 2 * c.radius, 2.5);
    const int white = countColour(image, red, Qt::white);
    if (c.hasText)
        EXPECT_GT(white, 0) << "count text expected inside the disc";
    else
        EXPECT_EQ(white, 0);
}

// The counts 5 and 99 fit the disc of radius 8, while 120 gets the larger one of radius 10. In
// each visible case the centre lies one radius from the top and from the right, so the disc
// touches both edges.
INSTANTIATE_TEST_SUITE_P(
    TooltipButton, TooltipButtonBadge,
    ::testing::Values(BadgeCase{"zero", 0, false, 0, QPoint(), false},
                      BadgeCase{"negative", -3, false, 0, QPoint(), false},
                      BadgeCase{"five", 5, true, 8, QPoint(8, 8), true},
                      BadgeCase{"ninetyNine", 99, true, 8, QPoint(8, 8), true},
                      BadgeCase{"overflow", 120, true, 10, QPoint(10, 10), true}),
    [](const ::testing::TestParamInfo<BadgeCase> &tp) { return std::string(tp.param.name); });

// Switching the badge on without a count gives a small dot, which sits further in than the counted
// disc.
TEST(TooltipButton, PlainDotSitsTwelvePixelsFromTopAndRight)
{
    TooltipButton button(QStringLiteral("Log"));
    button.resize(100, 36);
    EXPECT_FALSE(button.isBadgeVisible());
    button.setBadgeVisible(true);
    const QImage image = button.grab().toImage();
    const QRect red = colourBox(image, Qt::red);
    ASSERT_FALSE(red.isNull());
    EXPECT_NEAR((red.left() + red.right() + 1) / 2.0, 100 - 12, 1.5);
    EXPECT_NEAR((red.top() + red.bottom() + 1) / 2.0, 12, 1.5);
    // A counted disc is about 16 pixels wide, so this limit tells the dot from a disc.
    EXPECT_LE(red.width(), 7);

    button.setBadgeVisible(false);
    EXPECT_TRUE(colourBox(button.grab().toImage(), Qt::red).isNull());
}

// Red must be gone as well as blue present, otherwise a disc painted over a red one could pass.
TEST(TooltipButton, BadgeColourIsUsedForTheDisc)
{
    TooltipButton button(QStringLiteral("Log"));
    button.resize(100, 36);
    // This blue differs from pure red by 232 in the red channel, far over the tolerance of 40, so
    // no pixel can match both searches.
    const QColor blue(0x17, 0x77, 0xFC);
    button.setBadgeColor(blue);
    button.setBadgeCount(3);
    EXPECT_EQ(button.badgeColor(), blue);
    const QImage image = button.grab().toImage();
    EXPECT_TRUE(colourBox(image, Qt::red).isNull());
    EXPECT_FALSE(colourBox(image, blue).isNull());
}

// ---------------------------------------------------------------------------------------------
// Eliding label

TEST(TooltipLabel, ElidesWhenNarrowAndOffersFullTextAsToolTip)
{
    const QString full = QStringLiteral("Pocket roughing of the left housing half");
    TooltipLabel label(full);
    // A hidden widget gets its resize event only once it is shown. Showing the label first lets
    // each resize below take effect before the next check.
    label.show();
    // The widths are derived from the label's own font, so the test holds whatever font the
    // machine uses.
    const int fullWidth = QFontMetrics(label.font()).horizontalAdvance(full);

    label.resize(fullWidth + 40, 20);
    EXPECT_EQ(label.text(), full);
    EXPECT_TRUE(label.toolTip().isEmpty());

    label.resize(fullWidth / 2, 20);
    EXPECT_NE(label.text(), full);
    EXPECT_TRUE(label.text().endsWith(kEllipsis)) << label.text().toStdString();
    EXPECT_LE(QFontMetrics(label.font()).horizontalAdvance(label.text()), fullWidth / 2);
    // The tool tip is set only while the text is cut, whereas tooltipText() gives the full text in
    // either state.
    EXPECT_EQ(label.toolTip(), full);
    EXPECT_EQ(label.tooltipText(), full);

    // Growing again has to bring back the full text, which works only if the label elides from a
    // stored copy and not from what it shows.
    label.resize(fullWidth + 40, 20);
    EXPECT_EQ(label.text(), full);
    EXPECT_TRUE(label.toolTip().isEmpty());
}

TEST(TooltipLabel, NewTextIsElidedToTheCurrentWidth)
{
    TooltipLabel label;
    label.show();
    label.resize(60, 20);
    EXPECT_TRUE(label.text().isEmpty());
    EXPECT_TRUE(label.toolTip().isEmpty());

    const QString longText = QStringLiteral("A name far too long for sixty pixels");
    // No resize follows, so setting the text must itself elide to the present 60 pixels.
    label.setTooltipText(longText);
    EXPECT_TRUE(label.text().endsWith(kEllipsis));
    EXPECT_EQ(label.toolTip(), longText);

    label.setTooltipText(QStringLiteral("ok"));
    EXPECT_EQ(label.text(), QStringLiteral("ok"));
    // The tip of the long text must not survive a text that fits.
    EXPECT_TRUE(label.toolTip().isEmpty());
}

// A layout respects the minimum size of its widgets. A label that asked for the width of its full
// text would push the host beyond 90 pixels instead of being elided.
TEST(TooltipLabel, ShrinksInsideALayoutAndShowsMarkupLiterally)
{
    QWidget host;
    auto *layout = new QHBoxLayout(&host);
    layout->setContentsMargins(0, 0, 0, 0);
    const QString full = QStringLiteral("<b>Layer</b> with a rather long imported file name.dxf");
    auto *label = new TooltipLabel(full, &host);
    layout->addWidget(label);
    host.resize(90, 24);
    host.show();
    QApplication::processEvents();

    EXPECT_LE(label->width(), 90);
    EXPECT_TRUE(label->text().endsWith(kEllipsis));
    EXPECT_TRUE(label->text().startsWith(QStringLiteral("<b>")));
    // With automatic format detection the tags would be taken as markup and vanish from the
    // display.
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
}

// ---------------------------------------------------------------------------------------------
// Info icon and bubble

struct IconHost
{
    QWidget window;
    // Owned by the window as its child. A test may delete it earlier, since a destroyed child
    // leaves its parent's list.
    InfoTooltipIcon *icon = nullptr;

    explicit IconHost(const QString &text)
    {
        // The icon's image comes from the application style sheet, when it is compiled in.
        window.setStyleSheet(styletest::loadWhiteStyle());
        auto *layout = new QHBoxLayout(&window);
        layout->addWidget(new QLabel(QStringLiteral("Spindle fan"), &window));
        icon = new InfoTooltipIcon(text, &window);
        layout->addWidget(icon);
        // The stretch takes the spare width, so the icon stays beside its caption.
        layout->addStretch();
        window.resize(240, 60);
        window.move(100, 100);
        window.show();
        // Pending show and layout events run here, before a test maps the icon's position to the
        // screen.
        QApplication::processEvents();
    }
};

TEST(InfoTooltipIcon, IsASixteenPixelNamedIcon)
{
    QWidget parent;
    InfoTooltipIcon icon(QStringLiteral("Explains the card"), &parent);
    EXPECT_EQ(icon.objectName(), QStringLiteral("label_info_tooltip_icon"));
    // Equal minimum and maximum sizes keep a layout from stretching or squeezing the icon.
    EXPECT_EQ(icon.size(), QSize(16, 16));
    EXPECT_EQ(icon.minimumSize(), QSize(16, 16));
    EXPECT_EQ(icon.maximumSize(), QSize(16, 16));
    EXPECT_EQ(icon.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(icon.alignment(), Qt::AlignCenter);
    // The parent is never shown, so isVisible() would be false here. isHidden() tells whether the
    // icon itself is held back.
    EXPECT_FALSE(icon.isHidden());
}

TEST(InfoTooltipIcon, EmptyTextHidesTheIconAndNeverOpensABubble)
{
    // Braces are needed, because with round brackets this line would declare a function.
    IconHost host{QString()};
    EXPECT_TRUE(host.icon->isHidden());
    sendEnter(host.icon);
    EXPECT_TRUE(bubblesOf(&host.window).isEmpty());
}

TEST(InfoTooltipIcon, HoverShowsBubbleRightOfIconAndReusesIt)
{
    IconHost host{QStringLiteral("Spindle fan speed in percent of its maximum")};
    sendEnter(host.icon);
    const auto bubbles = bubblesOf(&host.window);
    ASSERT_EQ(bubbles.size(), 1);
    BubbleTooltipWidget *bubble = bubbles.first();
    EXPECT_TRUE(bubble->isVisible());
    EXPECT_TRUE(bubble->isWindow());
    EXPECT_EQ(bubble->parentWidget(), &host.window);

    const QPoint rightMiddle =
        host.icon->mapToGlobal(QPoint(host.icon->width(), host.icon->height() / 2));
    // The bubble is a window, so its geometry is in screen coordinates and can be compared with
    // the mapped point.
    const QRect frame = bubble->geometry();
    EXPECT_EQ(frame.left(), rightMiddle.x() + 4);
    // The slack of one pixel covers odd heights, where the true middle falls on half a pixel.
    EXPECT_NEAR(frame.top() + frame.height() / 2.0, rightMiddle.y(), 1.0);

    // Leaving only hides the bubble, so the pointer taken above stays valid for the reuse check
    // below.
    sendLeave(host.icon);
    EXPECT_FALSE(bubble->isVisible());
    EXPECT_EQ(host.icon->cursor().shape(), Qt::ArrowCursor);

    sendEnter(host.icon);
    // Comparing the whole list proves both that the bubble is the same object and that no second
    // one was made.
    EXPECT_EQ(bubblesOf(&host.window), QList<BubbleTooltipWidget *>{bubble});
    EXPECT_TRUE(bubble->isVisible());
    EXPECT_EQ(host.icon->cursor().shape(), Qt::PointingHandCursor);
}

// No leave event is sent here, so hiding the icon has to be enough. The bubble is a child of the
// window and not of the icon, and would otherwise stay on the screen.
TEST(InfoTooltipIcon, HidingTheIconHidesTheBubble)
{
    IconHost host{QStringLiteral("Explains the card")};
    sendEnter(host.icon);
    ASSERT_EQ(bubblesOf(&host.window).size(), 1);
    host.icon->hide();
    EXPECT_FALSE(bubblesOf(&host.window).first()->isVisible());
}

TEST(InfoTooltipIcon, WheelHidesBubbleAndIsLeftForThePage)
{
    IconHost host{QStringLiteral("Explains the card")};
    sendEnter(host.icon);
    const auto bubbles = bubblesOf(&host.window);
    ASSERT_EQ(bubbles.size(), 1);
    ASSERT_TRUE(bubbles.first()->isVisible());

    // An ignored wheel event goes on to the parents, so a scrolling page scrolls.
    EXPECT_FALSE(sendWheel(host.icon, -120));
    // The bubble is a separate window and would not move along with a page that scrolls under it.
    EXPECT_FALSE(bubbles.first()->isVisible());
    EXPECT_EQ(host.icon->cursor().shape(), Qt::ArrowCursor);
}

// The bubble's parent is the window, so deleting the icon does not remove it by ownership. The
// icon has to see to that itself.
TEST(InfoTooltipIcon, DestroyingTheIconDeletesItsBubble)
{
    IconHost host{QStringLiteral("Explains the card")};
    sendEnter(host.icon);
    // QPointer becomes null when its object is destroyed, which makes the last check possible.
    // value(0) gives null for an empty list, where first() would fail.
    QPointer<BubbleTooltipWidget> bubble = bubblesOf(&host.window).value(0);
    ASSERT_TRUE(bubble);
    delete host.icon;
    // A deleteLater() call takes effect only when its event is delivered. No event loop runs here,
    // so those events are flushed by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(bubble.isNull());
}

TEST(BubbleTooltipWidget, IsAPassiveToolTipWindowWithPlainText)
{
    QWidget window;
    const QString text = QStringLiteral("<b>not bold</b> & more");
    // Declared after its parent, so it is destroyed first and the window does not try to delete an
    // object on the stack.
    BubbleTooltipWidget bubble(text, &window);
    EXPECT_TRUE(bubble.windowFlags().testFlag(Qt::ToolTip));
    EXPECT_TRUE(bubble.windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(bubble.windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
    // A bubble that took the mouse could draw the pointer away from the icon and so cause the
    // leave event that hides it.
    EXPECT_TRUE(bubble.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_TRUE(bubble.testAttribute(Qt::WA_TranslucentBackground));

    auto *label = bubble.findChild<QLabel *>(QStringLiteral("label_bubble_tooltip_text"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), text);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_TRUE(label->wordWrap());
    EXPECT_EQ(label->maximumWidth(), 300);
    // The left margin is 8 pixels wider than the others, on the side where the arrow is painted.
    EXPECT_EQ(bubble.layout()->contentsMargins(), QMargins(18, 10, 10, 10));
}

TEST(BubbleTooltipWidget, PaintsDarkBodyWithArrowPointingLeft)
{
    IconHost host{QStringLiteral("Spindle fan speed in percent of its maximum")};
    sendEnter(host.icon);
    BubbleTooltipWidget *bubble = bubblesOf(&host.window).value(0);
    ASSERT_NE(bubble, nullptr);
    const QImage image = bubble->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    fenrik::test::savePng(image, QStringLiteral("BubbleTooltipWidget.png"));

    // The bubble's height depends on how its text wraps, so the middle is taken from the picture
    // and not fixed.
    const int h = image.height();
    const QColor dark(0x1D, 0x1F, 0x21);
    // The arrow tip area left of the body is dark at mid-height and clear near the top.
    const QColor arrow = image.pixelColor(5, h / 2);
    EXPECT_EQ(arrow.alpha(), 255);
    EXPECT_NEAR(arrow.red(), dark.red(), 10);
    EXPECT_LT(image.pixelColor(5, 2).alpha(), 40);
    // Body, clear of the rounded corners and left of the text.
    const QColor body = image.pixelColor(12, 4);
    EXPECT_EQ(body.alpha(), 255);
    EXPECT_NEAR(body.blue(), dark.blue(), 10);
}

} // namespace
