/*
 * Checks which lines HardwareManager sends for tool texts, an emergency stop, modes and numeric
 * settings, and which requests it turns down. Text lines and real-time bytes leave through two
 * separate callbacks; the fixture writes both into one list, so a test can compare their order
 * across the two. Warnings are read back from a log capture.
 */
#include "MachineTestSupport.h"

#include <machine/session/HardwareManager.h>

#include <support/CaseName.h>
#include <support/LogCapture.h>

#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

class HardwareManagerTest : public ::testing::Test
{
protected:
    HardwareManagerTest()
    {
        hardware.setCommandExecutor(
            [this](const std::string &line) { sent << QString::fromStdString(line); });
        // The byte is written as two zero-padded hex digits, so 0x18 shows up as "<0x18>" and
        // cannot be mistaken for a text line.
        hardware.setRealtimeSender([this](quint8 c) { sent << QStringLiteral("<0x%1>").arg(c, 2, 16, QLatin1Char('0')); });
    }

    fenrik::test::LogCapture capture{fenrik::test::kMachineCategories};
    HardwareManager hardware;
    QStringList sent;
};

struct ToolCase
{
    std::string tool;
    QString changeLine;   // empty: refused
    QString setLine;      // empty: refused
    // Compared only when changeLine is set, so the -1 in the refused rows is a filler.
    int storedTool;
};

// gtest finds this by argument-dependent lookup, so a failing case prints its tool text instead of
// the raw bytes of the struct.
void PrintTo(const ToolCase &c, std::ostream *out)
{
    *out << c.tool;
}

class ToolTextTest : public HardwareManagerTest, public ::testing::WithParamInterface<ToolCase>
{
};

TEST_P(ToolTextTest, OnlyToolLettersAndNumbersReachTheMachine)
{
    const ToolCase &c = GetParam();
    hardware.changeTool(c.tool);
    // Both calls get the same text, and the stored number is read after the second one. For "y"
    // the two lines differ: the change keeps the letter, the set writes -1.
    hardware.setToolNumber(c.tool);
    QStringList expected;
    if (!c.changeLine.isEmpty())
        expected << c.changeLine;
    if (!c.setLine.isEmpty())
        expected << c.setLine;
    EXPECT_EQ(sent, expected);
    if (!c.changeLine.isEmpty()) {
        EXPECT_EQ(hardware.currentToolNumber(), c.storedTool);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Hardware, ToolTextTest,
    ::testing::Values(ToolCase{"12", "M6T12", "M493.2T12", 12},
                      ToolCase{"e", "M6T0", "M493.2T0", -1},
                      ToolCase{"r", "M6T8888", "M493.2T8888", -1},
                      ToolCase{"d", "M6T9999", "M493.2T9999", -1},
                      ToolCase{"y", "M6Ty", "M493.2T-1", -1},
                      ToolCase{"ry", "", "", -1},
                      ToolCase{"1\nM3", "", "", -1},
                      ToolCase{"-5", "", "", -1},
                      ToolCase{"10000", "", "", -1},
                      ToolCase{"", "", "", -1}),
    [](const ::testing::TestParamInfo<ToolCase> &param) {
        // gtest needs a non-empty name for each case; the suffix leaves something to build one
        // from when the tool text is empty.
        return fenrik::test::caseName(param.param.tool + " tool");
    });

TEST_F(HardwareManagerTest, EmergencyStopSendsTheRealTimeStopFirstAndBlocksOutputs)
{
    QSignalSpy stopped(&hardware, &HardwareManager::emergencyStopTriggered);
    hardware.emergencyStop();
    EXPECT_EQ(sent, QStringList({"<0x18>", "M332", "M320", "M802", "M9"}));
    EXPECT_EQ(stopped.count(), 1);
    sent.clear();
    // A start is refused, not dropped as if it went out; a stop stays harmless.
    EXPECT_THROW(hardware.startLaser(true, 1), std::runtime_error);
    EXPECT_THROW(hardware.startSpindle(true, 12000), std::runtime_error);
    EXPECT_THROW(hardware.startVacuum(true, 150), std::runtime_error);
    EXPECT_NO_THROW(hardware.startSpindle(false, 0));
    hardware.setLight(true);
    // Three refused starts, a spindle stop and the light leave a single line behind, so the stop
    // is accepted without sending anything.
    EXPECT_EQ(sent, QStringList({"M821"}));
    EXPECT_TRUE(capture.contains("Emergency stop active, cannot control laser"));
    hardware.reset();
    hardware.startLaser(true, 1);
    // The same laser start that threw above goes out after reset(). Only the last entry is
    // compared, so lines sent by the reset itself would not matter.
    EXPECT_EQ(sent.last(), "M321");
}

TEST_F(HardwareManagerTest, ModesDoNotSwitchTheSpindleOrTheLaser)
{
    hardware.setVacuumMode(1);
    hardware.setLaserMode(0);
    EXPECT_TRUE(sent.isEmpty());
    EXPECT_EQ(hardware.vacuumModeValue(), 1);
}

TEST_F(HardwareManagerTest, LevelsAndScalesStayInRange)
{
    hardware.startVacuum(true, 150);
    hardware.startExternalOutput(true, 3);
    hardware.setLaserScale(9);
    hardware.setLaserScale(101);
    hardware.setLaserScale(10);
    hardware.setFeedScale(201);
    hardware.setFeedScale(-1);
    hardware.setFeedScale(200);
    // Two policies show here. A vacuum power of 150 falls back to 20, not to the nearer limit 100,
    // and an output level of 3 becomes 5; laser scales 9 and 101 and feed scales 201 and -1 are
    // dropped without a line.
    EXPECT_EQ(sent, QStringList({"M801 S20", "M851 S5", "M325 S10", "M220 S200"}));
    EXPECT_TRUE(capture.contains("Vacuum power must be between 20 and 100"));
    EXPECT_EQ(hardware.getHardwareStatus(HardwareType::Vacuum).value, 20);
    EXPECT_EQ(hardware.getHardwareStatus(static_cast<HardwareType>(9)).enabled,
              hardware.getHardwareStatus(HardwareType::Spindle).enabled);
}

} // namespace
