// The machine values the widget kit reads, taken from the machine status model, and their
// installation at start-up.

#include <app/internal/MachineStatusValueSource.h>
#include <app/internal/Startup.h>
#include <machine/CNCStateManager.h>
#include <widgets/MachineValueSource.h>

#include <gtest/gtest.h>

namespace {

const QString kWorkSizeKey = QStringLiteral("coordinate.worksize_x");
// Spindle items ending in the automatic switches: vacuum, air blow, bed clean, output and
// anti-static, all on or all off.
const QByteArray kSwitchesOn = QByteArrayLiteral("<Run|S:1,1,100,1,20,0,1,1,1,1>");
const QByteArray kSwitchesOff = QByteArrayLiteral("<Run|S:1,1,100,0,20,0,0,0,0,0>");

// The process-wide status model, at its defaults before and after each test.
class MachineStatusValues : public ::testing::Test
{
protected:
    void SetUp() override { machine().resetStatus(); }
    void TearDown() override { machine().resetStatus(); }

    static CNCStateManager &machine() { return CNCStateManager::instance(); }
};

TEST_F(MachineStatusValues, ForwardConfigurationAndAntiStaticOfTheStatusModel)
{
    const MachineStatusValueSource source;
    EXPECT_EQ(source.configValue(kWorkSizeKey, QStringLiteral("none")), QStringLiteral("none"));
    EXPECT_FALSE(source.antiStaticAuto());

    machine().parseConfigText(QStringLiteral("coordinate.worksize_x = 410\n"));
    machine().onStatusPacket(kSwitchesOn);
    EXPECT_EQ(source.configValue(kWorkSizeKey, QStringLiteral("none")), QStringLiteral("410"));
    EXPECT_TRUE(source.antiStaticAuto());

    machine().onStatusPacket(kSwitchesOff);
    EXPECT_FALSE(source.antiStaticAuto());
    EXPECT_EQ(source.configValue(kWorkSizeKey, QStringLiteral("none")), QStringLiteral("410"));
}

TEST_F(MachineStatusValues, StartUpInstallsThemForTheWidgetKitUntilItEnds)
{
    ASSERT_EQ(MachineValueSource::installed(), nullptr);
    {
        const StartupServices services;
        ASSERT_NE(services.machineValues(), nullptr);
        EXPECT_EQ(MachineValueSource::installed(), services.machineValues());

        machine().parseConfigText(QStringLiteral("coordinate.worksize_x = 300\n"));
        machine().onStatusPacket(kSwitchesOn);
        const MachineValueSource *installed = MachineValueSource::installed();
        EXPECT_EQ(installed->configValue(kWorkSizeKey, QString()), QStringLiteral("300"));
        EXPECT_TRUE(installed->antiStaticAuto());
    }
    EXPECT_EQ(MachineValueSource::installed(), nullptr);
}

} // namespace
