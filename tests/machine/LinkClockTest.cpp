/*
 * Runs the system LinkClock on the real event loop: a repeating timer, a one-time timer and single
 * shots tied to a context object. Callbacks only count, and waitUntil() waits for the counts.
 */
#include <machine/LinkClock.h>

#include <support/Wait.h>

#include <QObject>

#include <gtest/gtest.h>

#include <memory>

namespace {

using fenrik::test::waitUntil;

TEST(LinkClock, SystemTimersRunOnTheEventLoop)
{
    const std::unique_ptr<LinkClock> clock = LinkClock::system();
    int repeats = 0;
    int once = 0;
    const auto repeating = clock->createTimer(false, [&repeats] { ++repeats; });
    const auto single = clock->createTimer(true, [&once] { ++once; });
    EXPECT_FALSE(repeating->isActive());
    EXPECT_FALSE(single->isActive());

    repeating->start(1);
    single->start(1);
    EXPECT_TRUE(single->isActive());
    // The repeating timer may fire more than twice before this is checked, hence the open bound.
    ASSERT_TRUE(waitUntil([&] { return repeats >= 2 && once == 1; }));
    EXPECT_TRUE(repeating->isActive());
    EXPECT_FALSE(single->isActive());
    repeating->stop();
    EXPECT_FALSE(repeating->isActive());
}

TEST(LinkClock, SystemSingleShotSkipsAContextThatIsGone)
{
    const std::unique_ptr<LinkClock> clock = LinkClock::system();
    int ran = 0;
    auto gone = std::make_unique<QObject>();
    QObject kept;
    clock->singleShot(0, gone.get(), [&ran] { ran += 10; });
    clock->singleShot(0, &kept, [&ran] { ran += 1; });
    gone.reset();
    ASSERT_TRUE(waitUntil([&] { return ran > 0; }));
    // The weights tell the callbacks apart: 10 or 11 would mean that the one with the deleted
    // context ran.
    EXPECT_EQ(ran, 1);
}

} // namespace
