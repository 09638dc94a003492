/*
 * Checks the exact command text, log lines, signals and stored state that
 * AdvancedProcessingManager produces for probing, leveling and coordinate calls. The fixture
 * writes a settings file, loads it into the process-wide ConfigManager, builds a module over it
 * and collects its commands and log lines in two vectors. Those vectors are not emptied when the
 * module is rebuilt, so tests that reuse them clear them where it matters. The work size comes
 * from CNCStateManager, which is also process-wide, so tests that depend on it set it first.
 */
#include <machine/AdvancedProcessingManager.h>
#include <machine/CNCStateManager.h>
#include <machine/ConfigManager.h>

#include <support/QtPrinters.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// Passed for an axis or angle the caller leaves out.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The module with its sends and log lines recorded, over a settings file of
// the test's own (the process-wide store is pointed at it).
class AdvancedProcessingTest : public ::testing::Test
{
protected:
    void SetUp() override { useSettings(QByteArray()); }

    // Rewrites the settings file and builds a fresh module over it.
    void useSettings(const QByteArray &ini)
    {
        const QString path = QDir(dir.path()).filePath(QStringLiteral("cnc_controller.ini"));
        QFile file(path);
        // A failed ASSERT leaves only this helper. A test body that called it would run on with
        // the module built before.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(ini);
        // Closing writes out the buffered text; loading earlier could read an incomplete file.
        file.close();
        ASSERT_TRUE(ConfigManager::instance().loadFromFile(path));

        // The settings must be loaded by now, because the module takes its grid from them without
        // a further call. The assignment destroys the old module after the new one exists, so a
        // last log line from the old one still lands in logs.
        module = std::make_unique<AdvancedProcessingManager>();
        module->setCommandExecutor([this](const std::string &text) { sent.push_back(text); });
        module->setLogCallback([this](LogLevel level, const std::string &message) {
            logs.emplace_back(level, message);
        });
    }

    // Needs the level and the whole message to match, but says nothing about order or repeats.
    bool logged(LogLevel level, const std::string &message) const
    {
        for (const auto &line : logs)
            if (line.first == level && line.second == message)
                return true;
        return false;
    }

    QTemporaryDir dir;
    std::vector<std::string> sent;
    std::vector<std::pair<LogLevel, std::string>> logs;
    // Last, so that its farewell log line still finds the vectors above.
    std::unique_ptr<AdvancedProcessingManager> module;
};

TEST_F(AdvancedProcessingTest, AutoCommandWritesOptionWordsInGeneralForm)
{
    CNCStateManager::instance().parseConfigText(
        QStringLiteral("coordinate.worksize_x = 340\ncoordinate.worksize_y = 240\n"));

    struct Case
    {
        bool corner, zProbe, atOrigin, leveling, p1, buffered;
        double originX;
        std::string expected;
    };
    // The calls below share the values 110, 80, 20, 1.5, 300, 3, 4 and 5. A100B60 in the leveling
    // rows equals 110 - 10 and 80 - 20, the far corner minus the origin. The 1.5 and 300 appear
    // only when probing runs away from the origin and without leveling; otherwise O0 is sent. The
    // last row shows the "buffer " prefix, and 10.5 against 10 shows that no trailing zeros are
    // printed.
    const std::vector<Case> cases = {
        {true, false, false, true, false, false, 10, "M495 X10Y20C110D80A100B60I3J4H5\n"},
        {false, true, false, true, false, false, 10, "M495 X10Y20O0F0A100B60I3J4H5\n"},
        {false, true, true, false, false, false, 10, "M495 X10Y20O0\n"},
        {false, true, false, false, false, false, 10, "M495 X10Y20O1.5F300\n"},
        {false, false, true, false, true, true, 10.5, "buffer M495 X10.5Y20R0P1\n"},
    };
    for (const Case &c : cases) {
        sent.clear();
        module->executeAutoCommand(c.corner, c.zProbe, c.atOrigin, c.leveling, c.p1, 110, 80,
                                   c.originX, 20, 1.5, 300, 3, 4, 5, c.buffered);
        // ASSERT and not EXPECT, because the next line reads sent[0].
        ASSERT_EQ(sent.size(), 1u) << c.expected;
        EXPECT_EQ(sent[0], c.expected);
        EXPECT_TRUE(logged(LogLevel::Info, "Auto command executed: " + c.expected));
    }
}

TEST_F(AdvancedProcessingTest, AutoCommandBeyondWorkSizeOrWithoutOptionsSendsNothing)
{
    // Only the X size matters here: the origin of 500 lies beyond 340.
    CNCStateManager::instance().parseConfigText(QStringLiteral("coordinate.worksize_x = 340\n"));
    module->executeAutoCommand(true, false, false, true, false, 110, 80, 500, 20, 0, 0, 3, 4, 5,
                               false);
    EXPECT_TRUE(sent.empty());
    // This refusal is silent, unlike the one below, which logs an error.
    EXPECT_TRUE(logs.empty());

    // The at-origin flag alone does not count as an operation. Together with the P1 flag it does,
    // as the last row of the previous test shows.
    module->executeAutoCommand(false, false, true, false, false, 110, 80, 10, 20, 0, 0, 3, 4, 5,
                               false);
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(logged(LogLevel::Error, "No operation specified for auto command"));
}

TEST_F(AdvancedProcessingTest, FormattedAutoCommandAlwaysCarriesTheCommandWord)
{
    // Bare axis words would be run as a move in the machine's modal motion mode.
    module->executeAutoCommandFormatted(true, 110, 80, 10, 20, true, 1.5, 300, 2, true, 3, 4, 5,
                                        false);
    // With no option chosen the command falls back to P1.
    module->executeAutoCommandFormatted(false, 0, 0, 10, 20, false, 0, 0, 0, false, 0, 0, 0, false);
    // A Z probe with a zero offset still sends O0, but the zero feed adds no F word.
    module->executeAutoCommandFormatted(false, 0, 0, 10, 20, true, 0, 0, 0, false, 0, 0, 0, true);
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0], "M495 X10.00 Y20.00 C110.00 D80.00 O1.50 F300.00 R2 A100.00 B60.00 I3 J4 "
                       "H5.00");
    EXPECT_EQ(sent[1], "M495 X10.00Y20.00P1");
    EXPECT_EQ(sent[2], "buffer M495 X10.00 Y20.00O0");
}

// Every command form keeps its decimal point whatever locale the user runs
// the program in, the C library's and Qt's alike.
TEST_F(AdvancedProcessingTest, CommandsKeepADecimalPointUnderACommaLocale)
{
    // Copied into a string because a later setlocale call may overwrite the returned buffer.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    // Skipping here leaves nothing to restore, since a failed setlocale changes nothing and Qt's
    // default locale is still untouched.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8"))
        GTEST_SKIP() << "no German locale";
    const QLocale qtBefore;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    CNCStateManager::instance().parseConfigText(
        QStringLiteral("coordinate.worksize_x = 340\ncoordinate.worksize_y = 240\n"));
    module->executeAutoCommandFormatted(false, 0, 0, 10.5, 20.25, false, 0, 0, 0, false, 0, 0, 0,
                                        false);
    module->executeAutoCommand(false, true, false, false, false, 0, 0, 10.5, 200.25, 1.5, 300, 0,
                               0, 0, false);
    // Values above 1000 would also reveal a group separator, which German formatting writes as a
    // point.
    module->start3DProbe(2, 1, 1234.5, 0.25, 3, 6);
    module->startZProbe(1.5, 12345.25, false);
    module->moveAAxisRapid(-22.5);
    module->setWorkCoordinates(1.5, NaN, 1000.125, NaN);
    // Both locales are restored before the comparison, and no ASSERT stands in between, so a
    // mismatch cannot leave the comma locale to later tests.
    QLocale::setDefault(qtBefore);
    std::setlocale(LC_NUMERIC, before.c_str());
    const std::vector<std::string> expected = {
        "M495 X10.50Y20.25P1",
        "M495 X10.5Y200.25O1.5F300\n",
        "M480.9 X1234.500 Y0.250 Z3.000 D6.000",
        "M494 X0 Y0 C1.500 D12345.250\n",
        "G92.4 A-22.50000 R0",
        "G21 G10L20P0 X1.5000 Z1000.1250",
    };
    EXPECT_EQ(sent, expected);
}

TEST_F(AdvancedProcessingTest, FixedCommandsAreByteExact)
{
    module->startXYZProbe(5, 6, true);
    module->startZProbe(1.5, -2, false);
    module->executeAutoProbe(3, 4, true);
    module->executeProbeLevel(2, 2, false);
    // The number after "M496." is the argument plus one: 4 gives M496.5 and 0 gives M496.1. Only
    // the former also carries units, absolute mode and X0 Y0.
    module->moveToReferencePosition(4, false);
    module->moveToReferencePosition(0, true);
    module->calibrateProbeSystem();
    module->calibrateToolProbe();
    module->pairWorkpieceCoordinates();
    module->sendM370();
    module->moveAAxisRapid(-12.5);
    module->setAAxis(90);
    // NaN drops the axis word and leaves a bare G92.4, whereas moveAAxisRapid(NaN) sends nothing
    // at all.
    module->setAAxis(NaN);
    module->shrinkAAxis();
    // Entries follow the order of the calls above. Some commands end in a newline and others do
    // not; whole strings are compared, so adding or removing one fails the test.
    const std::vector<std::string> expected = {
        "buffer M495.3 H5.000 D6.000",
        "M494 X0 Y0 C1.500 D-2.000\n",
        "buffer M495 X0 Y0 A100 B100 I3 J4\n",
        "M496 X0 Y0 A100 B100 I2 J2\n",
        "G21 G90 M496.5 X0 Y0\n",
        "buffer M496.1\n",
        "M494.1",
        "M491",
        "M471",
        "M370",
        "G92.4 A-12.50000 R0",
        "G92.4 A90.00000",
        "G92.4",
        "G92.4 A0 S0",
    };
    EXPECT_EQ(sent, expected);
    EXPECT_TRUE(logged(LogLevel::Info, "XYZ probe started: height=5.000000, diameter=6.000000"));
    EXPECT_TRUE(logged(LogLevel::Debug, "A-axis rapid move to -12.500000"));
}

TEST_F(AdvancedProcessingTest, ReferencePositionSignalsAndRejectsUnknown)
{
    // QSignalSpy keeps signal arguments as QVariant, so the enum must be known to Qt's meta-type
    // system before the spy is used.
    qRegisterMetaType<ReferencePosition>("ReferencePosition");
    QSignalSpy reached(module.get(), &AdvancedProcessingManager::positionReached);
    module->moveToReferencePosition(4, false);
    ASSERT_EQ(reached.count(), 1);
    EXPECT_EQ(reached.at(0).at(0).value<ReferencePosition>(), ReferencePosition::WorkOrigin);

    sent.clear();
    // 5 is one past the last known position. It must send nothing and must not raise the signal,
    // so the count stays at 1.
    module->moveToReferencePosition(5, false);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(reached.count(), 1);
    EXPECT_TRUE(logged(LogLevel::Error, "Unknown reference position"));
}

TEST_F(AdvancedProcessingTest, ThreeDProbeSubCodes)
{
    struct Case
    {
        int mode, choice;
        std::string expected; // empty: nothing sent
    };
    // The arguments are -10, 5, -3 and 6, and the signs of X and Z are dropped in the output. For
    // modes 0 and 1 the sub-code is 4 * mode + choice, so mode 1 with choice 3 gives 7. In mode 2,
    // choice 2 zeroes Y and choice 6 zeroes X, while choice 4 keeps both.
    const std::vector<Case> cases = {
        {2, 2, "M480.9 X10.000 Y0.000 Z3.000 D6.000"},
        {2, 6, "M480.10 X0.000 Y5.000 Z3.000 D6.000"},
        {2, 4, "M480.10 X10.000 Y5.000 Z3.000 D6.000"},
        {0, 1, "M480.1 X10.000 Y5.000 Z3.000 D6.000"},
        {1, 3, "M480.7 X10.000 Y5.000 Z3.000 D6.000"},
        {0, 0, ""},
        {2, 7, ""},
        {3, 1, ""},
        // Beyond the four corners a choice would select the other corner family.
        {0, 5, ""},
        {1, 5, ""},
    };
    for (const Case &c : cases) {
        sent.clear();
        module->start3DProbe(c.mode, c.choice, -10, 5, -3, 6);
        if (c.expected.empty()) {
            EXPECT_TRUE(sent.empty()) << c.mode << "/" << c.choice;
        } else {
            ASSERT_EQ(sent.size(), 1u) << c.mode << "/" << c.choice;
            EXPECT_EQ(sent[0], c.expected);
        }
    }
}

TEST_F(AdvancedProcessingTest, CoordinateCommandsSkipNaNAxesAndRememberSentOnes)
{
    module->setWorkCoordinates(1, NaN, 2.5, NaN);
    module->setMachineCoordinates(NaN, -3, NaN, 45);
    module->moveAAxisRapid(NaN);
    // Two commands from three calls: the rapid move with NaN sends nothing.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0], "G21 G10L20P0 X1.0000 Z2.5000");
    EXPECT_EQ(sent[1], "G21 G10L2P0 Y-3.0000 A45.0000");
    // Axes left out keep their earlier value, which is 0 in a module that has sent no offsets yet.
    EXPECT_EQ(module->lastWorkOffsets(), (QVector<double>{1, 0, 2.5, 0}));
    EXPECT_EQ(module->lastMachineOffsets(), (QVector<double>{0, -3, 0, 45}));
}

TEST_F(AdvancedProcessingTest, GridValidationUsesLimitsFromTheSettingsFile)
{
    struct Case
    {
        LevelingGrid grid;
        bool valid;
        std::string error;
    };
    // The settings file is empty here, so these are the default limits. They are inclusive: 50,
    // 0.1, 2 and 10 all pass.
    const std::vector<Case> cases = {
        {{1, 3, 5}, false, "Leveling grid X points must be between 2 and 10"},
        {{3, 11, 5}, false, "Leveling grid Y points must be between 2 and 10"},
        {{3, 3, 0}, false, "Leveling probe height must be between 0.1 and 50.000000mm"},
        {{3, 3, 50.5}, false, "Leveling probe height must be between 0.1 and 50.000000mm"},
        {{3, 3, 50}, true, ""},
        {{2, 10, 0.1}, true, ""},
    };
    for (const Case &c : cases) {
        // Two rows expect the same height message, so a line left by the first could hide its
        // absence in the second.
        logs.clear();
        EXPECT_EQ(module->validateLevelingGrid(c.grid), c.valid) << c.error;
        if (!c.valid) {
            EXPECT_TRUE(logged(LogLevel::Error, c.error)) << c.error;
        }
    }

    // The doubled backslash is C++ escaping; the file holds a single one, as in grid\min_points.
    useSettings("[leveling]\ngrid\\min_points=4\ngrid\\max_points=6\ngrid\\max_height=20\n");
    EXPECT_FALSE(module->validateLevelingGrid({3, 4, 5}));
    EXPECT_TRUE(logged(LogLevel::Error, "Leveling grid X points must be between 4 and 6"));
    EXPECT_FALSE(module->validateLevelingGrid({4, 4, 25}));
    EXPECT_TRUE(
        logged(LogLevel::Error, "Leveling probe height must be between 0.1 and 20.000000mm"));
}

TEST_F(AdvancedProcessingTest, InvalidGridIsNotStored)
{
    const LevelingGrid before = module->levelingGrid();
    module->setLevelingGrid({1, 3, 5});
    // A rejected grid must leave the stored one in place. startAutoLeveling behaves differently
    // and keeps the counts it refuses.
    EXPECT_EQ(module->levelingGrid().xPoints, before.xPoints);
    module->setLevelingGrid({4, 5, 7.5});
    EXPECT_EQ(module->levelingGrid().xPoints, 4);
    EXPECT_EQ(module->levelingGrid().yPoints, 5);
    EXPECT_TRUE(logged(LogLevel::Info, "Leveling grid set: 4x5, height=7.500000"));
}

TEST_F(AdvancedProcessingTest, LevelingRunsUntilCancelledWithTheRealtimeCancelByte)
{
    std::vector<quint8> realtime;
    module->setRealtimeSender([&realtime](quint8 c) { realtime.push_back(c); });
    QSignalSpy started(module.get(), &AdvancedProcessingManager::levelingStarted);
    QSignalSpy progress(module.get(), &AdvancedProcessingManager::levelingProgress);

    module->startAutoLeveling(2, 2, false);
    ASSERT_EQ(sent, std::vector<std::string>{"M495 X0 Y0 A100 B100 I2 J2\n"});
    EXPECT_EQ(started.count(), 1);
    ASSERT_EQ(progress.count(), 1);
    // The arguments are the current point and the total, 2 * 2 = 4; the first signal comes with
    // the start itself.
    EXPECT_EQ(progress.at(0), (QVariantList{0, 4}));
    EXPECT_TRUE(logged(LogLevel::Info, "Auto leveling started: grid=2x2"));

    // Drive the progress timer past its total: the count stops there.
    for (int i = 0; i < 6; ++i)
        QMetaObject::invokeMethod(module.get(), "onLevelingTimeout");
    EXPECT_EQ(module->currentLevelingPoint(), 4);
    // One signal from the start and four from the timer; the last two of the six calls emit
    // nothing.
    EXPECT_EQ(progress.count(), 5);
    EXPECT_EQ(progress.last(), (QVariantList{4, 4}));

    logs.clear();
    // Reaching the last point does not end the run: only a cancel clears the in-progress state
    // here, so a second start is refused and sends nothing.
    module->startAutoLeveling(3, 3, false);
    EXPECT_TRUE(logged(LogLevel::Error, "Leveling already in progress"));
    EXPECT_EQ(sent.size(), 1u);

    // The cancel goes out as a real-time character, never as a console line.
    EXPECT_TRUE(module->cancelLeveling());
    EXPECT_EQ(realtime, std::vector<quint8>{0x18});
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_FALSE(module->isLevelingInProgress());
    EXPECT_TRUE(logged(LogLevel::Info, "Leveling cancelled"));

    // With nothing running, a repeated cancel returns false and sends no second byte.
    EXPECT_FALSE(module->cancelLeveling());
    EXPECT_EQ(realtime.size(), 1u);
}

TEST_F(AdvancedProcessingTest, CancelWithoutRealtimeSenderKeepsLevelingMarkedRunning)
{
    module->startAutoLeveling(2, 3, true);
    ASSERT_TRUE(module->isLevelingInProgress());
    // The fixture sets no real-time sender, so the cancel cannot reach the machine. Leveling must
    // stay marked as running, and the command executor must not be used as a substitute.
    EXPECT_FALSE(module->cancelLeveling());
    EXPECT_TRUE(module->isLevelingInProgress());
    EXPECT_EQ(sent.size(), 1u);
    EXPECT_FALSE(logged(LogLevel::Info, "Leveling cancelled"));
}

TEST_F(AdvancedProcessingTest, RejectedLevelingKeepsNewCountsAndSendsNothing)
{
    // The counts are stored before they are checked, so 1x4 remains readable although it is
    // refused.
    module->startAutoLeveling(1, 4, false);
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(module->isLevelingInProgress());
    EXPECT_EQ(module->levelingGrid().xPoints, 1);
    EXPECT_EQ(module->levelingGrid().yPoints, 4);
}

TEST_F(AdvancedProcessingTest, GridPointsInPercentAndSinglePointAxes)
{
    module->setLevelingGrid({3, 2, 5});
    using P = QPair<double, double>;
    // X is the outer loop and Y the inner one. Three X points lie 100 / (3 - 1) = 50 percent
    // apart, two Y points 100 percent apart.
    EXPECT_EQ(module->levelingGridPoints(),
              (QList<P>{{0, 0}, {0, 100}, {50, 0}, {50, 100}, {100, 0}, {100, 100}}));

    // The settings file is read without validation and may hold one point.
    useSettings("[leveling]\ngrid\\x_points=1\ngrid\\y_points=2\n");
    const QList<P> points = module->levelingGridPoints();
    ASSERT_EQ(points, (QList<P>{{0, 0}, {0, 100}}));
    // With one point the spacing would divide by 1 - 1 = 0; the single point must come out as 0
    // and not as NaN or infinity.
    for (const P &p : points)
        EXPECT_TRUE(std::isfinite(p.first) && std::isfinite(p.second));

    // Zero points on one axis give an empty list, whatever the other axis holds.
    useSettings("[leveling]\ngrid\\x_points=0\n");
    EXPECT_TRUE(module->levelingGridPoints().isEmpty());
}

TEST_F(AdvancedProcessingTest, InitializeReadsGridAndTimerSettings)
{
    useSettings("[leveling]\ngrid\\x_points=5\ngrid\\y_points=4\ngrid\\height=2.5\n");
    // No setter runs in between, so these values can only come from the settings read while the
    // module was built.
    const LevelingGrid grid = module->levelingGrid();
    EXPECT_EQ(grid.xPoints, 5);
    EXPECT_EQ(grid.yPoints, 4);
    EXPECT_DOUBLE_EQ(grid.height, 2.5);
}

TEST_F(AdvancedProcessingTest, ProbeSettingsAreLoggedInPrintfForm)
{
    module->setProbeOffsets(1, -2.5, 0);
    module->setProbeSpeeds(150, 12.5);
    EXPECT_TRUE(logged(LogLevel::Info, "Probe offsets set: X=1.000000 Y=-2.500000 Z=0.000000"));
    EXPECT_TRUE(logged(LogLevel::Info,
                       "Probe speeds set: approach=150.000000mm/min, touch=12.500000mm/min"));
    // No probe has been started, so there is nothing to cancel, and the result for a type that
    // never ran must read as unsuccessful.
    EXPECT_FALSE(module->cancelProbing());
    EXPECT_FALSE(module->probeResult(ProbeType::ZProbe).success);
}

} // namespace
