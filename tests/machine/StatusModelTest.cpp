/*
 * Checks what the status model announces and remembers from one report to the next: signal order,
 * overheat warnings, history, reset, getters and the log sink. Where the starting point matters, a
 * test feeds a report first and creates its StatusSignalLog afterwards, so that the log holds just
 * the signals under test. The tests share one process-wide manager and rely on the fixture's reset
 * to remove the configuration, job path and records left by an earlier test.
 */
#include "StatusModelFixture.h"

#include <support/QtPrinters.h>

using fenrik::test::StatusModelTest;
using fenrik::test::StatusSignalLog;

TEST_F(StatusModelTest, InstanceIsOneObject)
{
    EXPECT_EQ(&CNCStateManager::instance(), &CNCStateManager::instance());
}

TEST_F(StatusModelTest, CommitIntoAlarmAnnouncesTheAlarmBeforeTheRecord)
{
    feed("<Idle>");
    StatusSignalLog log(manager());
    feed("<Alarm|WPos:1,2,3,4>");
    // The two state numbers are CNCState values, 1 for Idle and 7 for Alarm. The whole list is
    // compared, so an extra signal fails the test as surely as a missing or misplaced one.
    const QStringList expected = {
        QStringLiteral("sigStateChanged 1 7"),
        QStringLiteral("alarmTriggered Machine alarm triggered"),
        QStringLiteral("sigStatusUpdated"),
        QStringLiteral("positionChanged 1 2 3 4"),
    };
    EXPECT_EQ(log.events, expected);
}

TEST_F(StatusModelTest, CommitIntoHomeAnnouncesHoming)
{
    feed("<Idle>");
    StatusSignalLog log(manager());
    feed("<Home>");
    const QStringList expected = {
        QStringLiteral("sigStateChanged 1 8"),
        QStringLiteral("machineHomed"),
        QStringLiteral("sigStatusUpdated"),
        QStringLiteral("positionChanged 0 0 0 0"),
    };
    EXPECT_EQ(log.events, expected);
}

TEST_F(StatusModelTest, CommitWithTheSameStateOnlyUpdates)
{
    feed("<Run>");
    StatusSignalLog log(manager());
    feed("<Run|MPos:3,3,3|WPos:1,1,1>");
    // The machine position is 3,3,3 and the work position 1,1,1, so this text shows that
    // positionChanged carries the work position. No state signal appears because Run follows Run.
    const QStringList expected = {QStringLiteral("sigStatusUpdated"),
                                  QStringLiteral("positionChanged 1 1 1 0")};
    EXPECT_EQ(log.events, expected);
    ASSERT_EQ(log.updates.size(), 1u);
    // Machine position minus work position: 3 - 1 = 2.
    EXPECT_DOUBLE_EQ(log.updates.front().workOffset.x, 2);
    EXPECT_EQ(log.updates.front().state, CNCState::Run);
}

TEST_F(StatusModelTest, MachineTypeIsAnnouncedOnlyWhenTheModelNameChanges)
{
    StatusSignalLog log(manager());
    feed("<Idle|C:4,0,0,1>");
    feed("<Idle|C:4,0,0,1>");
    feed("<Idle|C:1,0,0,1>");
    // Q5 with option bit 3 has the same name, so nothing is announced.
    feed("<Idle|C:1,8,0,1>");
    // Model word 4 becomes code 3 and word 1 becomes code 0, and the signal carries the code. The
    // repeated report adds nothing.
    const QStringList expected = {QStringLiteral("sendMachineType 3"),
                                  QStringLiteral("sendMachineType 0")};
    EXPECT_EQ(log.named(QStringLiteral("sendMachineType")), expected);
    // The record still takes the new code, although the signal stayed silent because the name did
    // not change.
    EXPECT_EQ(status().info.modelCode, 4);
}

TEST_F(StatusModelTest, ToolChangeIsAnnouncedBeforeTheReport)
{
    feed("<Idle|T:2>");
    // Started after the first report, so a line logged for tool 2 is not counted below.
    captureLog();
    StatusSignalLog log(manager());
    feed("<Tool|T:3,12.5,5>");
    ASSERT_GE(log.events.size(), 2);
    EXPECT_EQ(log.events.at(0), QStringLiteral("toolChanged 2 3"));
    // Index 1 is taken by the state change from Idle to Tool, which comes before the record's own
    // signal.
    EXPECT_EQ(log.events.indexOf(QStringLiteral("sigStatusUpdated")), 2);
    ASSERT_EQ(log.updates.size(), 1u);
    // The announcement does not undo the request carried by the same report.
    EXPECT_EQ(log.updates.front().tool.targetTool, 5);
    EXPECT_TRUE(log.updates.front().tool.toolChangePending);
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_EQ(logLines.front().first, CNCStateManager::LogDebug);
    EXPECT_EQ(logLines.front().second, QByteArray("Tool changed from 2 to 3"));
}

TEST_F(StatusModelTest, ToolLeavingTheReportIsNotAnnounced)
{
    feed("<Idle|T:2>");
    StatusSignalLog log(manager());
    feed("<Idle>");
    EXPECT_TRUE(log.named(QStringLiteral("toolChanged")).isEmpty());
    // The number does drop from 2 to -1, the value for no reported tool, but that step is not
    // treated as a tool change.
    EXPECT_EQ(status().tool.toolNumber, -1);
}

TEST_F(StatusModelTest, SpindleNearItsLimitWhileRunningReportsOverheat)
{
    manager().parseConfigText(QStringLiteral("temperature_control.spindle.max_temp = 65\n"));
    struct Case
    {
        QByteArray report;
        bool overheated;
    };
    // The fifth S item is the temperature. With the limit at 65, 61 is reported and 60 is not, so
    // the warning begins below the limit. The cases run in order on one record: the fourth has no
    // temperature, and the 61 still stored from the third does not trigger a warning.
    const Case cases[] = {
        {"<Run|S:1000,1000,100,1,61,0,1>", true},   {"<Run|S:1000,1000,100,1,60,0,1>", false},
        {"<Hold|S:1000,1000,100,1,61,0,1>", false}, {"<Run|S:1000,1000,100,1>", false},
        {"<Run|S:1000,1000,100,1,99>", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.report.toStdString());
        // A new log for each case starts with empty lists, and the previous one is already
        // disconnected.
        StatusSignalLog log(manager());
        feed(c.report);
        if (!c.overheated) {
            EXPECT_TRUE(log.overheatTimes.empty());
            continue;
        }
        ASSERT_EQ(log.overheatTimes.size(), 1u);
        EXPECT_EQ(log.events.last(), QStringLiteral("sigSpindleOverheated"));
        // The signal carries the record's own time stamp divided by 1000 as an integer, not a
        // second clock reading.
        EXPECT_EQ(log.overheatTimes.front(), status().updateTime / 1000);
    }
    EXPECT_TRUE(status().vacuumAuto);
}

TEST_F(StatusModelTest, NoOverheatWithoutAConfiguredLimit)
{
    StatusSignalLog log(manager());
    feed("<Run|S:1000,1000,100,1,200>");
    EXPECT_TRUE(log.overheatTimes.empty());
}

TEST_F(StatusModelTest, HistoryKeepsTheLastHundredReplacedRecords)
{
    // Each report moves the record it replaces into the history. 101 reports push the reset record
    // and then 1 to 100, one more than the history holds, so the oldest drops out.
    for (int i = 1; i <= 101; ++i)
        feed("<Idle|H:" + QByteArray::number(i) + ">");
    const std::vector<CNCStatus> history = manager().statusHistorySnapshot();
    ASSERT_EQ(history.size(), 100u);
    // The reset record (halt reason 0) was the oldest and is gone.
    EXPECT_EQ(history.front().haltReason, 1);
    EXPECT_EQ(history.back().haltReason, 100);
    // The current record is not part of the history until another report replaces it.
    EXPECT_EQ(status().haltReason, 101);
}

TEST_F(StatusModelTest, ResetReturnsToDefaultsAndClearsJobAndHistory)
{
    manager().parseConfigText(QStringLiteral("coordinate.toolrack_z = 5\nwifi.machine_name = a\n"));
    // The third C item switches to inches. That setting is used at the end of the test, after the
    // reset.
    feed("<Run|MPos:1,2,3|WPos:1,1,1|T:3|C:3,0,1,1|H:9>");
    manager().setJobFilePath("/sd/gcodes/part.nc");
    StatusSignalLog log(manager());
    manager().resetStatus();

    // The change is from Run (2) to Unknown (0). Tool 3 also goes back to -1, yet no toolChanged
    // is expected.
    const QStringList expected = {
        QStringLiteral("sigStateChanged 2 0"),
        QStringLiteral("sendMachineType -1"),
        QStringLiteral("sigStatusUpdated"),
        QStringLiteral("positionChanged 0 0 0 0"),
    };
    EXPECT_EQ(log.events, expected);
    const CNCStatus s = status();
    EXPECT_EQ(s.state, CNCState::Unknown);
    EXPECT_TRUE(s.stateText.isEmpty());
    EXPECT_EQ(s.tool.toolNumber, -1);
    EXPECT_EQ(s.haltReason, 0);
    EXPECT_EQ(s.info.modelCode, -1);
    EXPECT_DOUBLE_EQ(s.geometry.toolrackZ, 0);
    EXPECT_TRUE(s.geometry.configMap.isEmpty());
    EXPECT_GT(s.updateTime, 0);
    EXPECT_TRUE(manager().jobFilePath().isEmpty());
    EXPECT_TRUE(manager().statusHistorySnapshot().empty());
    EXPECT_EQ(manager().configValue(QStringLiteral("wifi.machine_name"), QStringLiteral("none")),
              QStringLiteral("none"));

    // The inch factor belongs to the link, not to the record.
    feed("<Idle|MPos:1,1,1>");
    // The report gives 1, and the inch factor kept through the reset makes it 1 * 25.4.
    EXPECT_DOUBLE_EQ(status().machinePos.x, 25.4);
}

TEST_F(StatusModelTest, GettersReturnCopiesOfTheCurrentRecord)
{
    feed("<Jog|C:2,0,0,1>");
    EXPECT_EQ(manager().stateText(), QByteArray("Jog"));
    EXPECT_EQ(manager().machineInfo().modelName, QByteArray("QV5"));
    CNCStatus copy = status();
    copy.stateText = "changed";
    // If the copy shared its map with the model, this entry would show up in the model's record
    // below.
    copy.geometry.configMap.insert(QStringLiteral("k"), QStringLiteral("v"));
    EXPECT_EQ(manager().stateText(), QByteArray("Jog"));
    EXPECT_TRUE(manager().machineStatus().geometry.configMap.isEmpty());
}

TEST_F(StatusModelTest, LogSinkCanBeReplacedAndRemoved)
{
    std::vector<QByteArray> first;
    // The sink refers to a local vector, so it must not stay installed when the test ends;
    // captureLog replaces it further down.
    manager().setLogCallback([&first](int, const QByteArray &m) { first.push_back(m); });
    manager().logMessage(CNCStateManager::LogInfo, "one");
    captureLog();
    manager().logMessage(CNCStateManager::LogInfo, "two");
    // An empty callback removes the sink, so "three" reaches neither list.
    manager().setLogCallback({});
    manager().logMessage(CNCStateManager::LogInfo, "three");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first.front(), QByteArray("one"));
    ASSERT_EQ(logLines.size(), 1u);
    EXPECT_EQ(logLines.front().second, QByteArray("two"));
}
