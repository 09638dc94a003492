// The busy bar: the style's animation frames repaint it at most once in its frame time, where
// a plain progress bar repaints at each, and the animation still moves it.

#include <widgets/BusyBar.h>

#include <support/Wait.h>

#include <QApplication>
#include <QEvent>

#include <gtest/gtest.h>

using fenrik::test::waitUntil;

namespace {

// Paint events the widget received.
class PaintCount : public QObject
{
public:
    explicit PaintCount(QWidget *widget) { widget->installEventFilter(this); }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++count;
        return false;
    }
    int count = 0;
};

// Animation frames at the clock's times, each painted before the next.
int paintsOver(QProgressBar &bar, qint64 &now, const std::vector<qint64> &times)
{
    PaintCount paints(&bar);
    for (const qint64 t : times) {
        now = t;
        QEvent frame(QEvent::StyleAnimationUpdate);
        QApplication::sendEvent(&bar, &frame);
        QApplication::processEvents();
    }
    return paints.count;
}

TEST(BusyBarTest, AnimationFramesRepaintAtMostOncePerFrameTime)
{
    QWidget host;
    host.resize(200, 40);
    auto *plain = new QProgressBar(&host);
    plain->setRange(0, 0);
    plain->setGeometry(0, 0, 160, 8);
    auto *busy = new BusyBar(&host);
    busy->setGeometry(0, 20, 160, 8);
    host.show();
    QApplication::processEvents();
    EXPECT_EQ(busy->minimum(), 0);
    EXPECT_EQ(busy->maximum(), 0);

    // Sixty frames a second for a little more than the bar's frame time.
    std::vector<qint64> times;
    for (qint64 t = 0; t < BusyBar::kFrameMs + 20; t += 16)
        times.push_back(t);
    qint64 unused = 0;
    EXPECT_EQ(paintsOver(*plain, unused, times), int(times.size()));
    // The first frame and the first a whole frame time after it repaint; the others do not.
    const qint64 second = (BusyBar::kFrameMs + 15) / 16 * 16;
    // The style's own animation sends frames too, at the clock's time when they come: the
    // clock starts here, so that none of them took the first frame before the test's.
    qint64 now = 0;
    busy->setClock([&now] { return now; });
    EXPECT_EQ(paintsOver(*busy, now, times), 2);
    EXPECT_EQ(paintsOver(*busy, now, {second + BusyBar::kFrameMs - 1}), 0);
    EXPECT_EQ(paintsOver(*busy, now, {second + BusyBar::kFrameMs}), 1);
}

TEST(BusyBarTest, TheStylesOwnAnimationStillMovesIt)
{
    QWidget host;
    host.resize(200, 40);
    auto *busy = new BusyBar(&host);
    busy->setGeometry(0, 0, 160, 8);
    host.show();
    QApplication::processEvents();
    PaintCount paints(busy);
    EXPECT_TRUE(waitUntil([&] { return paints.count >= 3; }));
}

} // namespace
