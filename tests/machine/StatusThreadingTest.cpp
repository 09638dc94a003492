/*
 * Runs a second thread that feeds status reports into the shared manager while the test's own
 * thread reads records, loads configuration or steps the timer, and checks that neither side sees
 * or undoes half of the other's work. Each report repeats its number in many fields, so a single
 * record is enough to show a mix. Checks on final values come after the wait for the feeder's end.
 */
#include "StatusModelFixture.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>

using fenrik::test::StatusModelTest;

namespace {

// Has to reach STATUS_HISTORY_LIMIT, because the first test expects the history to be full at the
// end.
constexpr int kReports = 3000;

// Every field of report i carries i, so a record mixed from two reports shows.
QByteArray report(int i)
{
    const QByteArray n = QByteArray::number(i);
    return "<Run|MPos:" + n + "," + n + "," + n + "|WPos:0,0,0|F:" + n + ",0|H:" + n + "|T:" + n +
           "|P:" + n + "," + n + "," + n + ">";
}

// Takes haltReason as the report's number and compares the other fields with it. WPos is 0 in the
// reports, yet workOffset.x must equal i: the offset is machine minus work position, i - 0.
bool isWhole(const CNCStatus &s)
{
    const int i = s.haltReason;
    return s.machinePos.x == i && s.machinePos.y == i && s.machinePos.z == i &&
           s.workOffset.x == i && s.feed.feedRate == i && s.tool.toolNumber == i &&
           s.playLine == i && s.playValue2 == i;
}

} // namespace

TEST_F(StatusModelTest, ReaderNeverSeesAHalfCommittedRecord)
{
    std::atomic<bool> done{false};
    std::unique_ptr<QThread> feeder(QThread::create([&done] {
        for (int i = 1; i <= kReports; ++i)
            CNCStateManager::instance().onStatusPacket(report(i));
        done = true;
    }));
    feeder->start();

    int torn = 0;
    int lastSeen = 0;
    int wentBack = 0;
    while (!done) {
        const CNCStatus s = status();
        // Reports count from 1, so 0 means that none has been committed yet.
        if (s.haltReason == 0)
            continue;
        if (!isWhole(s))
            ++torn;
        if (s.haltReason < lastSeen)
            ++wentBack;
        lastSeen = s.haltReason;
    }
    // The loop can end before it has read the last report; only after this wait is record 3000
    // sure to be there.
    ASSERT_TRUE(feeder->wait(60000));
    EXPECT_EQ(torn, 0);
    EXPECT_EQ(wentBack, 0);
    EXPECT_EQ(status().haltReason, kReports);
    EXPECT_TRUE(isWhole(status()));
    EXPECT_EQ(manager().statusHistorySnapshot().size(),
              std::size_t(CNCStateManager::STATUS_HISTORY_LIMIT));
}

TEST_F(StatusModelTest, ConfigurationLoadedDuringReportsIsNotLost)
{
    std::atomic<bool> done{false};
    std::unique_ptr<QThread> feeder(QThread::create([&done] {
        for (int i = 1; i <= kReports; ++i)
            CNCStateManager::instance().onStatusPacket(report(i % 5000));
        done = true;
    }));
    feeder->start();

    int loads = 0;
    int lost = 0;
    while (!done) {
        ++loads;
        // Each pass loads a new number, so a value left from an earlier load can't pass for the
        // current one.
        manager().parseConfigText(QStringLiteral("coordinate.worksize_x = %1\n").arg(loads));
        // A report committed from a copy taken before this load would undo it.
        if (status().geometry.worksizeX != loads)
            ++lost;
    }
    ASSERT_TRUE(feeder->wait(60000));
    EXPECT_EQ(lost, 0);
    EXPECT_DOUBLE_EQ(status().geometry.worksizeX, loads);
    EXPECT_EQ(manager().configNumber(QStringLiteral("coordinate.worksize_x"), -1), loads);
}

TEST_F(StatusModelTest, TimerStepsInterleavedWithReportsKeepRecordsWhole)
{
    std::atomic<bool> done{false};
    std::unique_ptr<QThread> feeder(QThread::create([&done] {
        for (int i = 1; i <= kReports; ++i)
            CNCStateManager::instance().onStatusPacket(report(i));
        done = true;
    }));
    feeder->start();
    int torn = 0;
    while (!done) {
        tick();
        const CNCStatus s = status();
        if (s.haltReason != 0 && !isWhole(s))
            ++torn;
    }
    ASSERT_TRUE(feeder->wait(60000));
    EXPECT_EQ(torn, 0);
}

TEST_F(StatusModelTest, UpdatesFromTheFeederArriveQueuedOnThisThread)
{
    // Belongs to this thread, while the signal is emitted on the feeder's, so the default
    // connection queues each call.
    QObject receiver;
    int received = 0;
    int last = 0;
    bool onThisThread = true;
    QObject::connect(
        &manager(), &CNCStateManager::sigStatusUpdated, &receiver, [&](const CNCStatus &s) {
            ++received;
            last = s.haltReason;
            onThisThread = onThisThread && QThread::currentThread() == receiver.thread();
        });
    std::unique_ptr<QThread> feeder(QThread::create([] {
        for (int i = 1; i <= 50; ++i)
            CNCStateManager::instance().onStatusPacket(report(i));
    }));
    feeder->start();
    ASSERT_TRUE(feeder->wait(60000));
    // Waiting for the thread runs no events, so the 50 calls stay queued until processEvents().
    EXPECT_EQ(received, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(received, 50);
    EXPECT_EQ(last, 50);
    EXPECT_TRUE(onThisThread);
}
