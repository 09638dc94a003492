// Behaviour of the clickable slider: the handle jumps to the click, follows a held left button,
// reports once on release, and maps positions to values for both orientations.

#include <widgets/UnitClickableSlider.h>

#include "WidgetsTestSupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyle>

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace {

// Records what a slider emits, in the order of arrival for the three lists. The tests use it to
// tell userValueChanged from the standard QSlider signals.
struct Signals
{
    std::vector<int> user;
    std::vector<int> valueChanged;
    std::vector<int> moved;
    int pressed = 0;
    int released = 0;

    explicit Signals(UnitClickableSlider &slider)
    {
        // The lambdas hold the address of this recorder, so the connections are kept and cut in
        // the destructor. Using the slider as context ends them too if it goes first.
        connections = {
            QObject::connect(&slider, &UnitClickableSlider::userValueChanged, &slider,
                             [this](int v) { user.push_back(v); }),
            QObject::connect(&slider, &QSlider::valueChanged, &slider,
                             [this](int v) { valueChanged.push_back(v); }),
            QObject::connect(&slider, &QSlider::sliderMoved, &slider,
                             [this](int v) { moved.push_back(v); }),
            QObject::connect(&slider, &QSlider::sliderPressed, &slider, [this] { ++pressed; }),
            QObject::connect(&slider, &QSlider::sliderReleased, &slider, [this] { ++released; }),
        };
    }
    // Several tests make a new recorder per case on one slider. Without the disconnect, the next
    // case would write into a destroyed recorder.
    ~Signals()
    {
        for (const QMetaObject::Connection &connection : connections)
            QObject::disconnect(connection);
    }
    // A copy would share the connections, while the lambdas would still write into the first
    // object.
    Signals(const Signals &) = delete;
    Signals &operator=(const Signals &) = delete;

private:
    std::vector<QMetaObject::Connection> connections;
};

// On a press, the button that caused the event is already part of the held buttons, so it is
// passed twice.
void pressAt(QWidget *target, const QPoint &pos, Qt::MouseButton button = Qt::LeftButton)
{
    widgetstest::sendMouse(target, QEvent::MouseButtonPress, pos, button, button);
}

// No button causes a move, so only the held set says whether this is a drag.
void moveTo(QWidget *target, const QPoint &pos, Qt::MouseButtons held)
{
    widgetstest::sendMouse(target, QEvent::MouseMove, pos, Qt::NoButton, held);
}

// By the time of a release the button no longer counts as held, hence the empty set.
void releaseAt(QWidget *target, const QPoint &pos, Qt::MouseButton button = Qt::LeftButton)
{
    widgetstest::sendMouse(target, QEvent::MouseButtonRelease, pos, button, Qt::NoButton);
}

// Asks the style instead of assuming a number, so the expected positions hold under any style. The
// tests treat this as the length of the handle along the groove.
int thicknessOf(const QSlider &slider)
{
    return slider.style()->pixelMetric(QStyle::PM_SliderThickness, nullptr, &slider);
}

// A shown horizontal slider starting at 0. It is 30 pixels high, so clicks at y = 15 hit its
// middle. The host owns the slider.
struct Horizontal
{
    QWidget host;
    UnitClickableSlider *slider = nullptr;
    int t = 0;

    explicit Horizontal(int width = 220, int maximum = 100)
    {
        host.resize(400, 100);
        slider = new UnitClickableSlider(Qt::Horizontal, &host);
        slider->setRange(0, maximum);
        slider->setGeometry(10, 10, width, 30);
        host.show();
        QApplication::processEvents();
        // Read after the host is shown, when the style has been applied to the slider.
        t = thicknessOf(*slider);
    }
};

// QSlider tracks by default, so both constructors have to switch tracking off.
TEST(UnitClickableSlider, StartsWithTrackingOff)
{
    UnitClickableSlider plain;
    UnitClickableSlider vertical(Qt::Vertical);
    EXPECT_FALSE(plain.hasTracking());
    EXPECT_FALSE(vertical.hasTracking());
    EXPECT_EQ(vertical.orientation(), Qt::Vertical);
}

TEST(UnitClickableSlider, ClickJumpsToThePointAndReportsOnRelease)
{
    Horizontal h;
    // The travel of the handle: its middle moves from t / 2 to width - t / 2. With a width of 220
    // and a thickness of 20, x = 110 is 100 pixels into a travel of 200 and gives 50.
    const int span = h.slider->width() - h.t;
    // The expected values below divide by the span.
    ASSERT_GT(span, 0);
    struct Case
    {
        const char *name;
        int x;
        int expected;
    };
    // Clicks within half a handle of either end lie beyond the travel and are held at 0 or 100.
    // The other two repeat the integer division, so their results are cut, not rounded.
    const std::vector<Case> cases = {
        {"far right", h.slider->width() - 1, 100},
        {"left of the handle's half width", h.t / 2 - 1, 0},
        {"left edge", 0, 0},
        {"middle of the span", h.t / 2 + span / 2, 100 * (span / 2) / span},
        {"quarter", h.t / 2 + span / 4, 100 * (span / 4) / span},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Done before the recorder connects, so that this change does not show up in its lists.
        h.slider->setValue(37);
        Signals spy(*h.slider);
        pressAt(h.slider, QPoint(c.x, 15));
        // The value changes on the press already, but the report waits for the release.
        EXPECT_EQ(h.slider->value(), c.expected);
        EXPECT_EQ(spy.pressed, 1);
        EXPECT_TRUE(spy.user.empty());
        releaseAt(h.slider, QPoint(c.x, 15));
        EXPECT_EQ(spy.user, std::vector<int>{c.expected});
        EXPECT_EQ(spy.released, 1);
        // User changes are reported through userValueChanged alone, so a listener on valueChanged
        // hears nothing of a click.
        EXPECT_TRUE(spy.valueChanged.empty());
        EXPECT_TRUE(spy.moved.empty());
    }
}

TEST(UnitClickableSlider, DragReportsOnceWithTheLastValue)
{
    Horizontal h;
    Signals spy(*h.slider);
    // Half a handle from the left is the start of the travel, so the drag begins at 0.
    pressAt(h.slider, QPoint(h.t / 2, 15));
    for (int x = 20; x <= 200; x += 30)
        moveTo(h.slider, QPoint(x, 15), Qt::LeftButton);
    moveTo(h.slider, QPoint(h.slider->width() - 1, 15), Qt::LeftButton);
    EXPECT_EQ(h.slider->value(), 100);
    EXPECT_TRUE(spy.user.empty());
    // Released outside: the last move's value counts.
    releaseAt(h.slider, QPoint(5, 15));
    EXPECT_EQ(spy.user, std::vector<int>{100});
    EXPECT_EQ(h.slider->value(), 100);
    EXPECT_TRUE(spy.valueChanged.empty());
    EXPECT_TRUE(spy.moved.empty());
    EXPECT_EQ(spy.pressed, 1);
    EXPECT_EQ(spy.released, 1);

    // A stray release afterwards reports nothing more.
    releaseAt(h.slider, QPoint(5, 15));
    EXPECT_EQ(spy.user.size(), 1u);
    EXPECT_EQ(spy.released, 1);
}

TEST(UnitClickableSlider, OnlyALeftButtonDragMovesTheHandle)
{
    struct Case
    {
        const char *name;
        Qt::MouseButton pressButton;
        Qt::MouseButtons held;
        bool follows;
    };
    // In the second case the left button was pressed but the move carries only the right one, so a
    // move has to be judged by its own held buttons as well.
    const std::vector<Case> cases = {
        {"left press, left held", Qt::LeftButton, Qt::LeftButton, true},
        {"left press, right held", Qt::LeftButton, Qt::RightButton, false},
        {"right press, right held", Qt::RightButton, Qt::RightButton, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Horizontal h;
        Signals spy(*h.slider);
        pressAt(h.slider, QPoint(0, 15), c.pressButton);
        EXPECT_EQ(h.slider->value(), 0);
        moveTo(h.slider, QPoint(h.slider->width() - 1, 15), c.held);
        const int expected = c.follows ? 100 : 0;
        EXPECT_EQ(h.slider->value(), expected);
        releaseAt(h.slider, QPoint(h.slider->width() - 1, 15), c.pressButton);
        // Each case reports once on release, even if the handle did not follow. The value reported
        // is then the one from the press, 0.
        EXPECT_EQ(spy.user, std::vector<int>{expected});
    }
}

TEST(UnitClickableSlider, MovingWithoutAPressChangesNothing)
{
    Horizontal h;
    h.slider->setValue(40);
    Signals spy(*h.slider);
    // The left button is held, but it was not pressed on this slider, so there is no drag to
    // follow.
    moveTo(h.slider, QPoint(h.slider->width() - 1, 15), Qt::LeftButton);
    EXPECT_EQ(h.slider->value(), 40);
    EXPECT_TRUE(spy.user.empty());
}

// With the slider exactly as wide as its handle the travel is 0. There is nothing to divide by,
// and even a click at the right end gives the minimum.
TEST(UnitClickableSlider, SliderNarrowerThanItsHandleGivesTheMinimum)
{
    QWidget host;
    host.resize(200, 200);
    auto *slider = new UnitClickableSlider(Qt::Horizontal, &host);
    slider->setRange(-20, 80);
    // Starting away from -20 makes sure that the click is what moves the value there.
    slider->setValue(30);
    slider->setMinimumSize(0, 0);
    slider->setGeometry(0, 0, thicknessOf(*slider), 30);
    host.show();
    QApplication::processEvents();
    Signals spy(*slider);
    pressAt(slider, QPoint(slider->width() - 1, 10));
    releaseAt(slider, QPoint(slider->width() - 1, 10));
    EXPECT_EQ(slider->value(), -20);
    EXPECT_EQ(spy.user, std::vector<int>{-20});
}

// Positions grow downwards while values grow upwards, so the mapping is reversed. With a height of
// 220 and a thickness of 20, y = 110 is 100 into a travel of 200 and gives 210 - 200 * 100 / 200 =
// 110.
TEST(UnitClickableSlider, VerticalSliderHasItsMaximumAtTheTop)
{
    QWidget host;
    host.resize(100, 300);
    auto *slider = new UnitClickableSlider(Qt::Vertical, &host);
    slider->setRange(10, 210);
    slider->setGeometry(10, 10, 30, 220);
    host.show();
    QApplication::processEvents();
    const int t = thicknessOf(*slider);
    struct Case
    {
        const char *name;
        int y;
        int expected;
    };
    const std::vector<Case> cases = {
        {"top edge", 0, 210},
        {"bottom edge", slider->height() - 1, 10},
        {"middle", t / 2 + (slider->height() - t) / 2,
         210 - 200 * ((slider->height() - t) / 2) / (slider->height() - t)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Signals spy(*slider);
        pressAt(slider, QPoint(15, c.y));
        releaseAt(slider, QPoint(15, c.y));
        EXPECT_EQ(slider->value(), c.expected);
        EXPECT_EQ(spy.user, std::vector<int>{c.expected});
    }
}

TEST(UnitClickableSlider, FullIntRangeDoesNotOverflow)
{
    Horizontal h(220, 100);
    // The distance between these ends is 4294967295, which does not fit an int. Mapping a position
    // therefore needs wider arithmetic, and both ends have to come out exactly.
    h.slider->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    pressAt(h.slider, QPoint(h.slider->width() - 1, 15));
    releaseAt(h.slider, QPoint(h.slider->width() - 1, 15));
    EXPECT_EQ(h.slider->value(), std::numeric_limits<int>::max());
    pressAt(h.slider, QPoint(0, 15));
    releaseAt(h.slider, QPoint(0, 15));
    EXPECT_EQ(h.slider->value(), std::numeric_limits<int>::min());
}

// Keys bypass the click handling: one step from 10 gives 11 through valueChanged, and
// userValueChanged stays silent.
TEST(UnitClickableSlider, KeyboardKeepsTheStandardSignals)
{
    Horizontal h;
    h.slider->setValue(10);
    Signals spy(*h.slider);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QCoreApplication::sendEvent(h.slider, &press);
    EXPECT_EQ(h.slider->value(), 11);
    EXPECT_EQ(spy.valueChanged, std::vector<int>{11});
    EXPECT_TRUE(spy.user.empty());
}

} // namespace
