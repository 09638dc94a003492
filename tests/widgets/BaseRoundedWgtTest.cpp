// Behaviour of the rounded frame base: window flags and attributes, the corner mask after
// resizes, masks on first show, and clicks through the cut-off corners.

#include <widgets/BaseRoundedWgt.h>

#include <support/Gui.h>

#include <QApplication>
#include <QImage>
#include <QRegion>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A point of a widget with the answer its mask must give there; the name shows up in the trace
// when a probe fails.
struct Probe
{
    const char *name;
    QPoint point;
    bool inside;
};

// Points of a w x h widget: the outermost corner pixels lie outside the radius-8 arcs, the
// edges between the arcs and the middle inside.
std::vector<Probe> cornerProbes(int w, int h)
{
    // The last pixel is at w - 1 and h - 1, so for 120 x 80 the bottom-right corner is (119, 79)
    // and its diagonal neighbour (118, 78). The halves must fall between the arcs: at 40 x 30, the
    // smallest size used here, (20, 0) and (0, 15) still lie more than 8 pixels from either end.
    return {
        {"top-left corner", {0, 0}, false},
        {"top-left diagonal", {1, 1}, false},
        {"top-right corner", {w - 1, 0}, false},
        {"top-right diagonal", {w - 2, 1}, false},
        {"bottom-left corner", {0, h - 1}, false},
        {"bottom-right corner", {w - 1, h - 1}, false},
        {"bottom-right diagonal", {w - 2, h - 2}, false},
        {"top edge between the arcs", {w / 2, 0}, true},
        {"left edge between the arcs", {0, h / 2}, true},
        {"inside the top-left arc", {4, 4}, true},
        {"centre", {w / 2, h / 2}, true},
    };
}

void expectRoundedMask(const QWidget &widget)
{
    const QRegion mask = widget.mask();
    // QWidget::mask() gives an empty region when no mask is set. Stopping here reports that once
    // instead of as a row of failed probes; the assertion leaves this helper only, not the calling
    // test.
    ASSERT_FALSE(mask.isEmpty());
    for (const Probe &probe : cornerProbes(widget.width(), widget.height())) {
        SCOPED_TRACE(probe.name);
        EXPECT_EQ(mask.contains(probe.point), probe.inside);
    }
    // Cut corners alone would not show that the mask has the widget's present size. Its outline
    // must also touch all four sides, which a mask left from a smaller or larger size does not.
    EXPECT_EQ(mask.boundingRect(), widget.rect());
}

TEST(BaseRoundedWgt, IsFramelessOpaqueAndPaintsStyleSheetBackground)
{
    QWidget host;
    auto *child = new BaseRoundedWgt(&host);
    // Compared as a whole, so that a further hint fails too. A child has no window type bits,
    // which leaves the frameless hint alone.
    EXPECT_EQ(child->windowFlags(), Qt::WindowFlags(Qt::FramelessWindowHint));
    EXPECT_FALSE(child->isWindow());
    // Without a parent Qt makes it a window of its own, still frameless.
    BaseRoundedWgt window;
    EXPECT_EQ(window.windowFlags(), Qt::Window | Qt::FramelessWindowHint);
    for (const QWidget *widget :
         {static_cast<const QWidget *>(child), static_cast<const QWidget *>(&window)}) {
        EXPECT_FALSE(widget->testAttribute(Qt::WA_TranslucentBackground));
        EXPECT_TRUE(widget->autoFillBackground());
        EXPECT_TRUE(widget->testAttribute(Qt::WA_StyledBackground));
    }
}

TEST(BaseRoundedWgt, EveryResizeCutsTheCornersAlongRadiusEight)
{
    QWidget host;
    host.resize(400, 300);
    auto *widget = new BaseRoundedWgt(&host);
    host.show();
    // The sizes grow and then shrink, so a mask kept from the step before is too small at 300 x
    // 200 and too large at 40 x 30.
    for (const QSize &size : {QSize(120, 80), QSize(300, 200), QSize(40, 30)}) {
        SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
        widget->resize(size);
        QApplication::processEvents();
        expectRoundedMask(*widget);
    }
}

TEST(BaseRoundedWgt, ZeroSizedWidgetGetsItsMaskOnFirstPositiveResize)
{
    QWidget host;
    host.resize(200, 200);
    auto *widget = new BaseRoundedWgt(&host);
    widget->resize(0, 0);
    host.show();
    QApplication::processEvents();
    EXPECT_TRUE(widget->mask().isEmpty());

    // The widget is already visible here, so only the resize, not a show, can bring the mask.
    widget->resize(90, 50);
    QApplication::processEvents();
    expectRoundedMask(*widget);
}

TEST(BaseRoundedWgt, ShowingAnUnmaskedWindowGivesItTheShape)
{
    BaseRoundedWgt window;
    // Qt holds back the resize event of a hidden widget until it is shown, so the shape has to be
    // there after show() without any later resize.
    window.resize(160, 100);
    window.show();
    QApplication::processEvents();
    expectRoundedMask(window);
}

TEST(BaseRoundedWgt, SecondShowKeepsTheMaskItHas)
{
    BaseRoundedWgt window;
    window.resize(160, 100);
    window.show();
    QApplication::processEvents();
    // Stands for any shape set after the first show: showing again must not replace it.
    const QRegion custom(10, 10, 20, 20);
    window.setMask(custom);
    // The size stays the same between hiding and showing. A resize would cut the corners anew and
    // hide what the second show does.
    window.hide();
    window.show();
    QApplication::processEvents();
    EXPECT_EQ(window.mask(), custom);
}

TEST(BaseRoundedWgt, ClicksInTheCutCornersReachTheWidgetBehind)
{
    QWidget host;
    host.resize(300, 200);
    auto *widget = new BaseRoundedWgt(&host);
    widget->setGeometry(50, 40, 120, 80);
    host.show();
    QApplication::processEvents();

    struct Case
    {
        const char *name;
        QPoint local;
        bool hitsFrame;
    };
    const std::vector<Case> cases = {
        {"top-left corner", {0, 0}, false},
        {"bottom-right corner", {119, 79}, false},
        {"centre", {60, 40}, true},
        {"left edge middle", {0, 40}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // childAt() takes host coordinates and leaves out a child whose mask does not hold the
        // point. For the bottom-right corner it is asked about (169, 119), which is inside the
        // frame's geometry but outside its mask, so the frame is not returned.
        QWidget *hit = host.childAt(widget->pos() + c.local);
        EXPECT_EQ(hit == widget, c.hitsFrame);
    }
}

TEST(BaseRoundedWgt, RendersForReview)
{
    QWidget host;
    // The QWidget rule matches the frame as well, being a base class. Both selectors weigh the
    // same, so the later rule wins and makes the frame white.
    host.setStyleSheet(QStringLiteral("QWidget { background: #E5E7EB; } "
                                      "BaseRoundedWgt { background: #FFFFFF; }"));
    host.resize(220, 140);
    auto *widget = new BaseRoundedWgt(&host);
    widget->setGeometry(20, 20, 180, 100);
    host.show();
    QApplication::processEvents();
    // Frame coordinates are shifted by (20, 20) in this picture: pixel (20, 20) is the frame's own
    // top-left corner and (110, 70) its centre, 20 + 90 and 20 + 50.
    const QImage image = host.grab().toImage();
    // The masked corner shows the host's grey, the middle the frame's white.
    EXPECT_NE(image.pixelColor(20, 20), image.pixelColor(110, 70));
    EXPECT_EQ(image.pixelColor(110, 70), QColor(Qt::white));
    fenrik::test::savePng(image, QStringLiteral("BaseRoundedWgt.png"));
}

} // namespace
