/*
 * Exercises a highlighter that pulses two overlays on a widget: a fill that is a child of the
 * target and a ring that is a child of the host. Time is never waited for: the tests move the
 * animation by hand and read geometry, opacity and visibility afterwards. A running pulse is seen
 * as a non-null animation(), which turns null once the pulse ends or is stopped.
 */
#include <schemeui/internal/ImagePulseHighlighter.h>

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace pulse_test {

struct Scene
{
    Scene()
    {
        host.resize(300, 200);
        target = new QPushButton("step", &host);
        target->setGeometry(40, 30, 120, 80);
        host.show();
    }
    QWidget host;
    QPushButton *target = nullptr;
};

// Runs the pulse to its end without waiting for the clock.
void finish(QPropertyAnimation *animation)
{
    // Setting a running animation to its total duration makes Qt stop it and emit finished within
    // this call, so callers can check the end state on the next line.
    animation->setCurrentTime(animation->totalDuration());
}

} // namespace pulse_test

using namespace pulse_test;

TEST(ImagePulseHighlighter, OverlaysCoverTheTargetAndTheRingGoesBeyondIt)
{
    Scene scene;
    ImagePulseHighlighter pulse;
    pulse.highlight(nullptr, &scene.host);
    pulse.highlight(scene.target, nullptr);
    EXPECT_EQ(pulse.animation(), nullptr);

    pulse.highlight(scene.target, &scene.host);
    ASSERT_TRUE(pulse.animation());
    EXPECT_EQ(pulse.fillOverlay()->geometry(), QRect(0, 0, 120, 80));
    // The ring is placed in host coordinates, 4 pixels out on each side: 40-4=36, 30-4=26,
    // 120+8=128, 80+8=88. The fill above starts at 0,0 because it lives inside the target.
    EXPECT_EQ(pulse.ringOverlay()->geometry(), QRect(36, 26, 128, 88));
    EXPECT_TRUE(pulse.ringOverlay()->isVisible());
    EXPECT_EQ(pulse.animation()->duration(), 1600);
    EXPECT_DOUBLE_EQ(pulse.animation()->keyValueAt(0.4).toDouble(), 1.0);

    // Clicks reach the button under both overlays during the pulse.
    QSignalSpy clicks(scene.target, &QPushButton::clicked);
    // The point is the button's centre (40+60, 30+40). childAt() passes over widgets that are
    // transparent for mouse events, so an overlay that took the mouse would be returned here
    // instead of the button.
    QTest::mouseClick(scene.host.childAt(100, 70), Qt::LeftButton);
    EXPECT_EQ(clicks.count(), 1);

    pulse.animation()->setCurrentTime(640); // progress 0.4
    auto *fill = qobject_cast<QGraphicsOpacityEffect *>(pulse.fillOverlay()->graphicsEffect());
    auto *ring = qobject_cast<QGraphicsOpacityEffect *>(pulse.ringOverlay()->graphicsEffect());
    EXPECT_DOUBLE_EQ(fill->opacity(), ring->opacity());
    finish(pulse.animation());
    EXPECT_EQ(pulse.animation(), nullptr);
    EXPECT_FALSE(pulse.ringOverlay()->isVisible());
    EXPECT_FALSE(pulse.fillOverlay()->isVisible());
}

TEST(ImagePulseHighlighter, ASecondPulseStartsOverAndStopHides)
{
    Scene scene;
    ImagePulseHighlighter pulse;
    pulse.highlight(scene.target, &scene.host);
    QPointer<QPropertyAnimation> first = pulse.animation();
    first->setCurrentTime(800);
    pulse.highlight(scene.target, &scene.host);
    EXPECT_NE(pulse.animation(), first.data());
    EXPECT_NE(first->state(), QAbstractAnimation::Running);
    EXPECT_EQ(pulse.animation()->currentTime(), 0);
    pulse.stop();
    EXPECT_EQ(pulse.animation(), nullptr);
    EXPECT_FALSE(pulse.ringOverlay()->isVisible());
}

TEST(ImagePulseHighlighter, TargetDestroyedMidPulseAndANewTargetGetsItsOwnFill)
{
    Scene scene;
    ImagePulseHighlighter pulse;
    pulse.highlight(scene.target, &scene.host);
    // The fill dies with its parent, so the accessor has to report null, and the rest of the pulse
    // must run to its end with the ring alone.
    delete scene.target;
    EXPECT_EQ(pulse.fillOverlay(), nullptr);
    finish(pulse.animation());
    EXPECT_EQ(pulse.animation(), nullptr);

    auto *other = new QPushButton("next", &scene.host);
    other->setGeometry(10, 10, 50, 20);
    pulse.highlight(other, &scene.host);
    ASSERT_TRUE(pulse.fillOverlay());
    EXPECT_EQ(pulse.fillOverlay()->parentWidget(), other);
    // A new host gets its own ring as well.
    QWidget otherHost;
    // Locals go in reverse order, so otherHost, with this button and both current overlays, is
    // destroyed before the highlighter.
    auto *inner = new QPushButton("inner", &otherHost);
    pulse.highlight(inner, &otherHost);
    EXPECT_EQ(pulse.ringOverlay()->parentWidget(), &otherHost);
    EXPECT_EQ(pulse.fillOverlay()->parentWidget(), inner);
}

TEST(ImagePulseHighlighter, DestroyingTheHighlighterMidPulseHidesTheOverlays)
{
    Scene scene;
    QPointer<QWidget> ring;
    {
        ImagePulseHighlighter pulse;
        pulse.highlight(scene.target, &scene.host);
        ring = pulse.ringOverlay();
    }
    ASSERT_TRUE(ring);
    EXPECT_FALSE(ring->isVisible());
}
