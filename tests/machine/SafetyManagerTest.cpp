/*
 * Checks how SafetyManager loads, applies and saves its limits, and how its emergency stop blocks
 * moves. The tests share one JSON path in the application's config folder: a test plants the file
 * or leaves it missing, then builds a manager, which loads it during construction. The manager
 * saves on destruction, unless the file was malformed and no limit has been changed since. Tests
 * that look at the saved result therefore keep the manager in an inner scope and read the file
 * after it ends.
 */
#include "MachineTestSupport.h"

#include <machine/CNCStatus.h>
#include <machine/session/SafetyManager.h>

#include <support/LogCapture.h>
#include <support/TempAppData.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <utility>

namespace {

// In validatePosition NaN marks an axis that takes no part in the move; as a feedrate or a jog
// distance it is refused.
constexpr double kSafetyNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kSafetyInf = std::numeric_limits<double>::infinity();

class SafetyManagerTest : public ::testing::Test
{
protected:
    // Built here independently of the manager, so that configPath() has something to be compared
    // with.
    QString limitsPath() const
    {
        return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)
               + QStringLiteral("/safety_limits.json");
    }

    // Must run before the manager is built, because the constructor reads the file. A failed
    // ASSERT leaves just this helper: the test is marked failed but its body goes on.
    void writeLimitsFile(const QByteArray &content) const
    {
        // QFile creates no missing folders, so the open below would fail without this.
        QDir().mkpath(QFileInfo(limitsPath()).absolutePath());
        QFile file(limitsPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // A file that cannot be opened gives empty bytes, the same as an empty file.
    QByteArray readLimitsFile() const
    {
        QFile file(limitsPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    fenrik::test::TempAppData appData;
    fenrik::test::LogCapture capture{fenrik::test::kMachineCategories};
};

// With no file planted, the limits come from the built-in defaults: 10000 either way for X,
// 3600000 either way for A.
TEST_F(SafetyManagerTest, FirstStartUsesDefaultsAndWritesThemOnDestruction)
{
    {
        SafetyManager safety;
        // Axis names are looked up in either case, so "a" finds the limits stored under "A".
        EXPECT_EQ(safety.getAxisMax("a"), 3600000.0);
        EXPECT_EQ(safety.getAxisMin("X"), -10000.0);
        EXPECT_EQ(safety.configPath(), limitsPath());
    }
    const QJsonObject root =
        QJsonDocument::fromJson(readLimitsFile()).object().value("safety_limits").toObject();
    EXPECT_EQ(root.value("axes").toObject().value("A").toObject().value("min").toDouble(),
              -3600000.0);
    EXPECT_EQ(root.value("max_tool_number").toInt(), 20);
    // Masks out the two read bits and expects nothing left: neither the group nor others may read
    // the saved file.
    EXPECT_EQ(QFileInfo(limitsPath()).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());
}

TEST_F(SafetyManagerTest, FileValuesLoadAndLowerCaseKeysAreKeptButNotFound)
{
    // Three odd entries in one file: a lower-case axis key, an axis with a minimum but no maximum,
    // and a tool number given as a string.
    writeLimitsFile(R"({"safety_limits":{"axes":{"x":{"min":-5,"max":5},"Y":{"min":-7}},
        "max_feedrate":3000,"max_tool_number":"12","safe_z_height":4}})");
    {
        SafetyManager safety;
        // The lookup turns "x" into "X", which the file does not have, so the default -10000 comes
        // back and not the file's -5.
        EXPECT_EQ(safety.getAxisMin("x"), -10000.0);
        EXPECT_EQ(safety.getAxisMin("y"), -7.0);
        // Y names no maximum; that half keeps its default while the minimum of -7 is taken.
        EXPECT_EQ(safety.getAxisMax("Y"), 10000.0);
        EXPECT_EQ(safety.limits().maxFeedrate, 3000.0);
        // The string "12" is not converted to a number, so the default of 20 stays.
        EXPECT_EQ(safety.limits().maxToolNumber, 20);
        EXPECT_EQ(safety.limits().safeZHeight, 4.0);
    }
    // The save on destruction carries the unused lower-case entry along instead of dropping it.
    EXPECT_TRUE(readLimitsFile().contains("\"x\""));
}

TEST_F(SafetyManagerTest, MalformedFileFallsBackToDefaultsAndIsLeftForTheUser)
{
    // Cut off after the colon, so the JSON parser itself reports an error.
    const QByteArray damaged = R"({"safety_limits":{"max_feedrate":)";
    writeLimitsFile(damaged);
    {
        SafetyManager safety;
        EXPECT_EQ(safety.limits().maxFeedrate, 100000.0);
        EXPECT_TRUE(capture.contains("Exception in loadSafetyLimits: JSON parse error"));
    }
    // Read after the manager is gone: its destructor must not replace the damaged text with
    // defaults.
    EXPECT_EQ(readLimitsFile(), damaged);
}

TEST_F(SafetyManagerTest, MalformedFileIsReplacedOnceTheUserChangesALimit)
{
    // Valid JSON but an empty object, which takes a different failure path from a syntax error and
    // logs another message.
    writeLimitsFile("{}");
    {
        SafetyManager safety;
        EXPECT_TRUE(capture.contains("Exception in loadSafetyLimits: Failed to parse JSON file"));
        // A changed limit lifts the hold on saving, so the destructor now writes over the rejected
        // file.
        safety.setMaxFeedrate(5000);
    }
    EXPECT_TRUE(readLimitsFile().contains("5000"));
}

TEST_F(SafetyManagerTest, MissingRootObjectIsInvalidStructure)
{
    SafetyManager safety;
    const QString other = appData.root() + QStringLiteral("/other.json");
    QFile file(other);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"limits":{}})");
    // Closing flushes the buffered text; until then the load could find an empty file.
    file.close();
    EXPECT_FALSE(safety.loadSafetyLimits(other));
    EXPECT_TRUE(capture.contains("JSON missing 'safety_limits' object"));
    EXPECT_TRUE(capture.contains("Exception in loadSafetyLimits: Invalid JSON structure"));
    // A load that fails must not switch the manager to the other path, or later saves would go
    // there.
    EXPECT_EQ(safety.configPath(), limitsPath());
}

// Limits are inclusive: a feedrate of 100000 passes and 100000.5 fails, tool 20 passes and 21
// fails. Zero is refused as a feedrate.
TEST_F(SafetyManagerTest, FeedAndToolChecks)
{
    SafetyManager safety;
    EXPECT_FALSE(safety.validateFeedrate(0));
    EXPECT_FALSE(safety.validateFeedrate(-5));
    EXPECT_FALSE(safety.validateFeedrate(kSafetyNaN));
    EXPECT_FALSE(safety.validateFeedrate(kSafetyInf));
    EXPECT_TRUE(safety.validateFeedrate(100000.0));
    EXPECT_FALSE(safety.validateFeedrate(100000.5));
    EXPECT_TRUE(safety.validateToolNumber(20));
    EXPECT_FALSE(safety.validateToolNumber(21));
    EXPECT_FALSE(safety.validateToolNumber(-1));
    EXPECT_TRUE(capture.contains("Tool number 21 exceeds limit 20"));
    EXPECT_TRUE(capture.contains("Feedrate must be positive: 0.000000"));
}

TEST_F(SafetyManagerTest, JogsAreHeldAgainstTheAxisRange)
{
    SafetyManager safety;
    EXPECT_FALSE(safety.validateJog('b', 1.0));
    EXPECT_TRUE(capture.contains("Invalid axis identifier: B"));
    EXPECT_FALSE(safety.validateJog('x', 1e9));
    EXPECT_FALSE(safety.validateJog('x', kSafetyNaN));
    EXPECT_FALSE(safety.validateJog("Z", -kSafetyInf));
    // Equal to the default low end, so still allowed.
    EXPECT_TRUE(safety.validateJog('x', -10000.0));
    EXPECT_TRUE(safety.validateJog("a", 720.0));
    // A travel from 0: jogs towards its low end are distances, not coordinates below it.
    safety.setAxisLimits("x", 0, 300);
    EXPECT_TRUE(safety.validateJog('x', -10.0));
    EXPECT_TRUE(safety.validateJog('x', -300.0));
    // The travel is 300 - 0 = 300. A jog of -300 just fits it, while -300.5 is longer than the
    // axis can move from any starting point.
    EXPECT_FALSE(safety.validateJog('x', -300.5)) << "longer than the whole travel";
    EXPECT_FALSE(safety.validateJog('x', 301.0));
}

TEST_F(SafetyManagerTest, PositionsAreCheckedPerAxisAndAgainstSafeZ)
{
    SafetyManager safety;
    safety.setAxisLimits("x", 0, 300);
    // Z at 2 is below the safe height of 10, yet it passes because neither X nor Y moves.
    EXPECT_TRUE(safety.validatePosition(kSafetyNaN, kSafetyNaN, 2.0, kSafetyNaN));
    EXPECT_FALSE(safety.validatePosition(5.0, kSafetyNaN, 2.0, kSafetyNaN));
    EXPECT_TRUE(capture.contains("XY move below safe Z height: z=2.000000, safe_z=10.000000"));
    // Exactly at the safe height counts as high enough.
    EXPECT_TRUE(safety.validatePosition(5.0, kSafetyNaN, 10.0, kSafetyNaN));
    EXPECT_FALSE(safety.validatePosition(301.0, kSafetyNaN, 20.0, kSafetyNaN));
    EXPECT_TRUE(capture.contains("X coordinate out of range: 301.000000"));
    // Infinity is a bad coordinate, not an absent axis as NaN is.
    EXPECT_FALSE(safety.validatePosition(kSafetyInf, kSafetyNaN, kSafetyNaN, kSafetyNaN));
    EXPECT_FALSE(safety.validatePosition(kSafetyNaN, kSafetyNaN, kSafetyNaN, 4e6));
}

// The machine's configuration narrows the ranges to its origin and work area for each axis it
// names; between the start of a session and its configuration X and Y move nowhere.
TEST_F(SafetyManagerTest, TheMachinesReportedTravelNarrowsTheRanges)
{
    // The steps build on one manager: the user's X range is set first, then the wait, then reports
    // with more and more keys.
    SafetyManager safety;
    safety.setAxisLimits("x", -1000, 300);
    MachineGeometry geometry;
    geometry.anchor1X = 0;
    geometry.anchor1Y = -234.5;
    geometry.worksizeX = 420;
    geometry.worksizeY = 240;
    // Keys are inserted for X alone. Y has values in the geometry's fields too, but without its
    // keys they must be ignored.
    geometry.configMap.insert(QStringLiteral("coordinate.anchor1_x"), QStringLiteral("0"));
    geometry.configMap.insert(QStringLiteral("coordinate.worksize_x"), QStringLiteral("420"));

    safety.awaitReportedTravel();
    // A minimum above the maximum is an empty range, which no coordinate can satisfy.
    EXPECT_GT(safety.getAxisMin("X"), safety.getAxisMax("X"));
    EXPECT_GT(safety.getAxisMin("y"), safety.getAxisMax("y"));
    EXPECT_FALSE(safety.validatePosition(10.0, kSafetyNaN, 20.0, kSafetyNaN));
    EXPECT_FALSE(safety.validateJog('x', 1.0));
    EXPECT_FALSE(safety.validateJog('z', 1.0)) << "Z waits for the configuration too";

    // X named: from the fixture's outer corner (15 mm before the anchor) over the work area,
    // and the user's own range still narrows it. Y without its keys keeps the user's range.
    safety.setReportedTravel(geometry);
    // The anchor at 0 less 15 gives -15, tighter than the user's -1000. At the upper end the
    // user's 300 is tighter than the work area.
    EXPECT_DOUBLE_EQ(safety.getAxisMin("X"), -15);
    EXPECT_DOUBLE_EQ(safety.getAxisMax("X"), 300);
    EXPECT_DOUBLE_EQ(safety.getAxisMin("Y"), -10000);
    // The work area says nothing of Z's depth: without the machine's soft limits Z keeps the
    // user's own range.
    EXPECT_FALSE(safety.validatePosition(-16.0, kSafetyNaN, 20.0, kSafetyNaN));
    safety.setAxisLimits("Z", -500.0, 500.0);
    EXPECT_TRUE(safety.validatePosition(kSafetyNaN, kSafetyNaN, -1.0, kSafetyNaN));
    EXPECT_TRUE(safety.validateJog('z', 1.0));
    EXPECT_FALSE(safety.validatePosition(kSafetyNaN, kSafetyNaN, -501.0, kSafetyNaN));
    struct ZCase
    {
        const char *min;
        const char *max;
        // Empty when the machine names none: the user's own range then.
        std::optional<std::pair<double, double>> travel;
    };
    // The pair counts when both ends are finite numbers in ascending order. Surrounding spaces are
    // accepted; a missing, non-numeric, reversed or infinite end discards both.
    const ZCase zCases[] = {
        {" -120 ", "30", std::make_pair(-120.0, 30.0)},
        {"-120", nullptr, std::nullopt},
        {"abc", "30", std::nullopt},
        {"30", "-120", std::nullopt},
        {"-inf", "30", std::nullopt},
    };
    for (const ZCase &c : zCases) {
        SCOPED_TRACE(c.min);
        // A fresh copy for each case, so that a maximum set by one does not linger in the next.
        MachineGeometry withZ = geometry;
        withZ.configMap.insert(QLatin1String(SafetyManager::CONFIG_Z_MIN), QLatin1String(c.min));
        if (c.max)
            withZ.configMap.insert(QLatin1String(SafetyManager::CONFIG_Z_MAX), QLatin1String(c.max));
        safety.setReportedTravel(withZ);
        if (c.travel) {
            EXPECT_DOUBLE_EQ(safety.getAxisMin("z"), c.travel->first);
            EXPECT_DOUBLE_EQ(safety.getAxisMax("z"), c.travel->second);
            EXPECT_TRUE(safety.validatePosition(kSafetyNaN, kSafetyNaN, -100.0, kSafetyNaN));
            // 31 lies inside the user's 500, so this refusal can come from the machine's 30 alone.
            EXPECT_FALSE(safety.validatePosition(kSafetyNaN, kSafetyNaN, 31.0, kSafetyNaN));
        } else {
            EXPECT_DOUBLE_EQ(safety.getAxisMin("Z"), -500.0);
            EXPECT_DOUBLE_EQ(safety.getAxisMax("Z"), 500.0);
            EXPECT_TRUE(safety.validatePosition(kSafetyNaN, kSafetyNaN, -1.0, kSafetyNaN));
            EXPECT_FALSE(safety.validatePosition(kSafetyNaN, kSafetyNaN, 501.0, kSafetyNaN));
        }
    }
    safety.setReportedTravel(geometry);

    // A work area on the negative side reaches to the origin the machine homes to.
    geometry.configMap.insert(QStringLiteral("coordinate.anchor1_y"), QStringLiteral("-234.5"));
    geometry.configMap.insert(QStringLiteral("coordinate.worksize_y"), QStringLiteral("240"));
    safety.setReportedTravel(geometry);
    // -234.5 - 15 = -249.5, now that Y's keys are present.
    EXPECT_DOUBLE_EQ(safety.getAxisMin("Y"), -249.5);
    EXPECT_DOUBLE_EQ(safety.getAxisMax("Y"), 0);
    // Nothing of it is saved as the user's.
    EXPECT_TRUE(safety.saveSafetyLimits());
    // The file still holds the user's 10000, although the range in force ends at 0.
    EXPECT_EQ(QJsonDocument::fromJson(readLimitsFile())
                  .object().value("safety_limits").toObject().value("axes").toObject()
                  .value("Y").toObject().value("max").toDouble(),
              10000.0);
}

TEST_F(SafetyManagerTest, EmergencyStopBlocksMovesUntilCleared)
{
    SafetyManager safety;
    QSignalSpy triggered(&safety, &SafetyManager::emergencyStopTriggered);
    QSignalSpy cleared(&safety, &SafetyManager::emergencyStopCleared);
    safety.triggerEmergencyStop();
    safety.triggerEmergencyStop();
    // A repeated trigger, like a repeated clear below, changes nothing and emits no second signal.
    EXPECT_EQ(triggered.count(), 1);
    EXPECT_FALSE(safety.isSafeToMove());
    EXPECT_FALSE(safety.validatePosition(kSafetyNaN, kSafetyNaN, 20.0, kSafetyNaN));
    EXPECT_FALSE(safety.isEmergencyStopClear());
    safety.clearEmergencyStop();
    safety.clearEmergencyStop();
    EXPECT_EQ(cleared.count(), 1);
    EXPECT_TRUE(safety.validatePosition(kSafetyNaN, kSafetyNaN, 20.0, kSafetyNaN));
    // Clearing the stop lifts that block alone; the safe height check still refuses X at Z 2.
    EXPECT_FALSE(safety.validatePosition(1.0, kSafetyNaN, 2.0, kSafetyNaN));
    safety.triggerEmergencyStop();
    safety.resetToDefaults();
    EXPECT_FALSE(safety.isEmergencyStopActive());
    // The reset ends the stop silently: the count stays at the one clear from before.
    EXPECT_EQ(cleared.count(), 1);
}

} // namespace
