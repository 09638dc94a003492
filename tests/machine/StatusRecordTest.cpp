/*
 * Checks the status record as a plain value, without feeding any report: its defaults, the
 * independence of its copies, self-assignment, and the Qt registration of the types that signals
 * carry. The defaults matter to the report tests, since a field that a report leaves out or gets
 * wrong often shows one of them. Only the last test touches the manager.
 */
#include <machine/CNCStateManager.h>
#include <machine/CNCStatus.h>

#include <support/QtPrinters.h>

#include <QMetaType>

#include <gtest/gtest.h>

TEST(CNCStatus, DefaultRecordHoldsTheNotReportedValues)
{
    const CNCStatus s;
    EXPECT_EQ(s.state, CNCState::Unknown);
    EXPECT_TRUE(s.stateText.isEmpty());
    EXPECT_EQ(s.tool.toolNumber, -1);
    EXPECT_EQ(s.tool.targetTool, -1);
    EXPECT_EQ(s.tool.toolSlot, -1);
    EXPECT_EQ(s.tool.toolSlotAction, -1);
    EXPECT_EQ(s.spindle.overridePercent, 100);
    EXPECT_EQ(s.feed.overridePercent, 100);
    // The laser flags do not share one default: flag1 starts true and flag0 false. A laser field
    // with too few items leaves them like this.
    EXPECT_TRUE(s.laser.flag1);
    EXPECT_FALSE(s.laser.flag0);
    EXPECT_DOUBLE_EQ(s.laser.scalePercent, 100.0);
    EXPECT_EQ(s.info.modelCode, -1);
    EXPECT_TRUE(s.info.cFlag3);
    EXPECT_FALSE(s.info.inchReport);
    EXPECT_EQ(s.otaStatus, -1);
    EXPECT_EQ(s.otaProgress, -1);
    for (bool flag : s.diagFlags)
        EXPECT_FALSE(flag);
    // An optional keeps "no limit configured" apart from a limit of 0; without a limit no overheat
    // is reported.
    EXPECT_FALSE(s.geometry.spindleMaxTemp.has_value());
    EXPECT_FALSE(s.geometry.stopOnCoverOpen);
    EXPECT_TRUE(s.geometry.configMap.isEmpty());
}

TEST(CNCStatus, DefaultGeometryMatchesTheControllerDefaults)
{
    const MachineGeometry g;
    // A failure prints the row's index counted from 0, so "geometry value 9" is rotationOffsetY.
    // Inserting a row shifts the numbers after it.
    const std::pair<double, double> values[] = {
        {g.anchor1X, -360.158},
        {g.anchor1Y, -234.568},
        {g.anchor2OffsetX, 90},
        {g.anchor2OffsetY, 45},
        {g.anchorWidth, 15},
        {g.anchorLength, 100},
        {g.worksizeX, 340},
        {g.worksizeY, 240},
        {g.rotationOffsetX, -8},
        {g.rotationOffsetY, 37.5},
        {g.rotationOffsetZ, 22.5},
        {g.modelValueA, 330},
        {g.extra12, 102.5},
        {g.modelValueB, 7},
        {g.extra14, 102.5},
        {g.extra15, 50},
        {g.extra16, 4},
        {g.extra17, 40},
        {g.extra18, 70},
        {g.extra19, 30},
        {g.toolrackOffsetX, 0},
        {g.toolrackOffsetY, 0},
        {g.toolrackZ, 0},
        {g.clearanceX, -75},
        {g.clearanceY, -3},
        {g.clearanceZ, -3},
        {g.laserModuleOffsetX, -37.3},
        {g.laserModuleOffsetY, 4.8},
        {g.laserModuleOffsetZ, 0},
        {g.probeHeight, 2.0},
    };
    for (std::size_t i = 0; i < std::size(values); ++i)
        EXPECT_DOUBLE_EQ(values[i].first, values[i].second) << "geometry value " << i;
}

TEST(CNCStatus, CopiesDoNotShareTheConfigurationMap)
{
    CNCStatus first;
    first.geometry.configMap.insert(QStringLiteral("wifi.machine_name"), QStringLiteral("bench"));
    CNCStatus copy = first;
    // One write replaces an existing key and the next adds a new one, so sharing would show in the
    // original's value or in its size.
    copy.geometry.configMap.insert(QStringLiteral("wifi.machine_name"), QStringLiteral("other"));
    copy.geometry.configMap.insert(QStringLiteral("extra"), QStringLiteral("1"));
    EXPECT_EQ(first.geometry.configMap.value(QStringLiteral("wifi.machine_name")),
              QStringLiteral("bench"));
    EXPECT_EQ(first.geometry.configMap.size(), 1);
}

TEST(CNCStatus, SelfAssignmentKeepsTheRecord)
{
    CNCStatus s;
    s.stateText = "Run";
    s.geometry.configMap.insert(QStringLiteral("k"), QStringLiteral("v"));
    // The reference makes both sides of the assignment the same object without a literal s = s,
    // which compilers may warn about.
    CNCStatus &alias = s;
    s = alias;
    EXPECT_EQ(s.stateText, QByteArray("Run"));
    EXPECT_EQ(s.geometry.configMap.value(QStringLiteral("k")), QStringLiteral("v"));
}

TEST(CNCStatus, SignalArgumentTypesAreRegisteredForQueuedDelivery)
{
    // Nothing else runs before the lookup, so the types must be registered by the time instance()
    // returns. Qt needs them to copy arguments into a queued signal call.
    CNCStateManager::instance();
    for (const char *name : {"CNCStatus", "CNCState", "SpindleState", "LaserState", "ToolInfo",
                             "FeedState", "std::string"})
        EXPECT_NE(QMetaType::type(name), int(QMetaType::UnknownType)) << name;
}
