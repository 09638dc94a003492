/*
 * Feeds single reports, steps the manager by hand with tick(), and checks which signals a step
 * sends and what it changes in the record. Steps without news have to stay quiet, so several tests
 * tick twice on the same record. The last test leaves the stepping to the manager's own QTimer.
 */
#include "StatusModelFixture.h"

#include <support/QtPrinters.h>
#include <support/Wait.h>

#include <QSignalSpy>
#include <QTimer>

using fenrik::test::StatusModelTest;
using fenrik::test::StatusSignalLog;

TEST_F(StatusModelTest, ReachedTargetToolIsAnnouncedOnce)
{
    feed("<Tool|T:3,0,3>");
    ASSERT_EQ(status().tool.targetTool, 3);
    // Created after the feed, so the log holds just what the steps send.
    StatusSignalLog log(manager());
    tick();
    EXPECT_EQ(log.events, QStringList{QStringLiteral("toolChanged -1 3")});
    // The target was equal to the current tool, 3. Setting it back to -1 with the announcement is
    // what keeps the second tick quiet.
    EXPECT_EQ(status().tool.targetTool, -1);
    EXPECT_FALSE(status().tool.toolChangePending);
    log.clear();
    tick();
    EXPECT_TRUE(log.events.isEmpty());
}

TEST_F(StatusModelTest, PendingTargetToolIsNotAnnounced)
{
    feed("<Tool|T:3,0,5>");
    StatusSignalLog log(manager());
    tick();
    EXPECT_TRUE(log.events.isEmpty());
    EXPECT_EQ(status().tool.targetTool, 5);
}

TEST_F(StatusModelTest, PlaybackStartAndEndAreAnnouncedOnce)
{
    StatusSignalLog log(manager());
    feed("<Run|P:10,0,0>");
    tick();
    tick();
    feed("<Run|P:250,0,0>");
    tick();
    feed("<Idle>");
    tick();
    tick();
    // Run was stepped three times and Idle twice, but only the change into playback and the change
    // out of it may show, as 0 and 100.
    const QStringList expected = {QStringLiteral("playbackProgress 0 0 0"),
                                  QStringLiteral("playbackProgress 100 0 0")};
    EXPECT_EQ(log.named(QStringLiteral("playbackProgress")), expected);
}

TEST_F(StatusModelTest, SpindleChangesBeyondOneAreAnnounced)
{
    StatusSignalLog log(manager());
    // Speeds are compared with the last announced one, not the last reported. From 0, a speed of 1
    // is not more than 1 away; 1.5 is, and becomes the new base; 2.4 is 0.9 from that and stays
    // quiet; 0 is 1.5 away and is sent.
    feed("<Run|S:1,0>");
    tick();
    EXPECT_TRUE(log.named(QStringLiteral("spindleStateChanged")).isEmpty());
    feed("<Run|S:1.5,0>");
    tick();
    tick();
    feed("<Run|S:2.4,0>");
    tick();
    feed("<Run|S:0,0>");
    tick();
    const QStringList expected = {QStringLiteral("spindleStateChanged 1.5"),
                                  QStringLiteral("spindleStateChanged 0")};
    EXPECT_EQ(log.named(QStringLiteral("spindleStateChanged")), expected);
}

TEST_F(StatusModelTest, ImplausibleRecordsAreReset)
{
    struct Case
    {
        QByteArray report;
        bool reset;
    };
    // The limits themselves are accepted: 10000 on an axis, 30000 for S and 100000 for F. Negative
    // S and F reset the record, and the fourth MPos value is not held to the axis limit, as 1e9
    // passes.
    const Case cases[] = {
        {"<Run|MPos:10000,-10000,10000>", false},
        {"<Run|MPos:10000.5,0,0>", true},
        {"<Run|MPos:0,-10000.5,0>", true},
        {"<Run|MPos:0,0,1e6>", true},
        {"<Run|MPos:0,0,0,1e9>", false},
        {"<Run|S:30000,0>", false},
        {"<Run|S:30000.5,0>", true},
        {"<Run|S:-1,0>", true},
        {"<Run|F:100000,0>", false},
        {"<Run|F:100001,0>", true},
        {"<Run|F:-0.5,0>", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.report.toStdString());
        manager().resetStatus();
        tick();
        // Gives a reset something to clear; in the accepted cases the path must survive the step.
        manager().setJobFilePath("/sd/job.nc");
        feed(c.report);
        captureLog();
        logLines.clear();
        StatusSignalLog log(manager());
        tick();
        if (!c.reset) {
            EXPECT_TRUE(logLines.empty());
            EXPECT_EQ(status().state, CNCState::Run);
            EXPECT_EQ(manager().jobFilePath(), QByteArray("/sd/job.nc"));
            continue;
        }
        ASSERT_EQ(logLines.size(), 1u);
        EXPECT_EQ(logLines.front().first, CNCStateManager::LogInfo);
        EXPECT_EQ(logLines.front().second,
                  QByteArray("Invalid status detected, resetting state monitor"));
        EXPECT_EQ(status().state, CNCState::Unknown);
        EXPECT_DOUBLE_EQ(status().machinePos.x, 0);
        EXPECT_DOUBLE_EQ(status().spindle.speed, 0);
        EXPECT_TRUE(manager().jobFilePath().isEmpty());
        EXPECT_TRUE(manager().statusHistorySnapshot().empty());
        EXPECT_TRUE(log.named(QStringLiteral("sigStateChanged"))
                        .contains(QStringLiteral("sigStateChanged 2 0")));
    }
}

TEST_F(StatusModelTest, UpdateTimerRunsOnTheEventLoop)
{
    const QTimer *timer = manager().findChild<QTimer *>();
    ASSERT_NE(timer, nullptr);
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), CNCStateManager::STATUS_UPDATE_INTERVAL_MS);
    QSignalSpy spy(&manager(), &CNCStateManager::playbackProgress);
    feed("<Run|P:1,2,3>");
    // No tick() here: waiting runs the event loop, and the manager's timer does the step.
    ASSERT_TRUE(spy.wait(fenrik::test::guardMs(10000)));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.front().at(0).toInt(), 0);
}
