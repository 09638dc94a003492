/*
 * Exercises the settings store against ini files in a temporary per-user folder. Typed reads
 * through valueAs() must return the stored value when it converts cleanly and the default
 * otherwise, whether the value came from a hand-edited file or from setValue(). Further tests fix
 * the order of effects of a write, the switch to another file, key groups and the shared instance.
 * Tests that need a prepared file write it before the store opens it.
 */
#include <machine/ConfigManager.h>

#include <support/QtPrinters.h>
#include <support/TempAppData.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <vector>

namespace {

namespace S = MachineSettings;

// Each test gets its own per-user folders, so the store never touches the real ones.
class MachineSettingsTest : public ::testing::Test
{
protected:
    // Asked anew on each call rather than kept, so it follows the per-user location in force at
    // that moment.
    QString folder() const
    {
        return QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    }
    QString iniPath() const { return QDir(folder()).filePath(QStringLiteral("cnc_controller.ini")); }

    // Creates missing parent folders first, since the settings folder does not exist until a
    // ConfigManager is constructed. Existing content is replaced, and the file is closed when the
    // function returns. A failed ASSERT leaves only this helper, not the calling test.
    void writeIni(const QString &path, const QByteArray &content) const
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    // A fixture member, so it is in place before a test body creates its ConfigManager and is
    // destroyed after that object.
    fenrik::test::TempAppData appData;
};

TEST_F(MachineSettingsTest, EveryKeyReadsItsDefaultWithoutAFile)
{
    // Stops the test before a store is created if the location is not inside the temporary root.
    ASSERT_TRUE(folder().startsWith(appData.root()));
    ASSERT_FALSE(QFileInfo::exists(folder()));
    ConfigManager config;
    // The folder was absent a moment ago, so the constructor is what creates it.
    EXPECT_TRUE(QFileInfo(folder()).isDir());

    const std::vector<MachineSetting<int>> ints = {
        S::LevelingGridXPoints, S::LevelingGridYPoints, S::ProbeTimeoutInterval,
        S::LevelingTimeoutInterval, S::LevelingGridMinPoints, S::LevelingGridMaxPoints,
        S::ExtOutMinPower, S::ExtOutMaxPower, S::SpindleFanMinPower, S::SpindleFanMaxPower,
        S::VacuumMinPower, S::VacuumMaxPower, S::SpindleMaxRpm,
    };
    // Paired with the list above by position, 13 entries each. A new setting needs its default at
    // the same index, because the loop runs over the settings and does not compare the lengths.
    // The key is printed on failure to show which pair broke.
    const std::vector<int> intDefaults = {3, 3, 500, 1000, 2, 10, 5, 100, 20, 100, 20, 100, 24000};
    for (std::size_t i = 0; i < ints.size(); ++i)
        EXPECT_EQ(config.valueAs(ints[i]), intDefaults[i]) << ints[i].key;

    const std::vector<MachineSetting<double>> doubles = {
        S::LevelingGridHeight, S::LevelingGridMaxHeight, S::MotionDefaultFeedrate,
        S::MotionMinX, S::MotionMinY, S::MotionMinZ, S::MotionMaxX, S::MotionMaxY, S::MotionMaxZ,
        S::MotionMinA, S::MotionMaxA, S::MotionMaxFeedrate, S::MotionSafeZHeight,
    };
    // Also paired by position with 13 settings: the three -10000.0 belong to the X, Y and Z
    // minimum, the three 10000.0 to the maximum.
    const std::vector<double> doubleDefaults = {
        5.0, 50.0, 1000.0, -10000.0, -10000.0, -10000.0, 10000.0, 10000.0, 10000.0,
        -3600000.0, 3600000.0, 100000.0, 10.0,
    };
    for (std::size_t i = 0; i < doubles.size(); ++i)
        EXPECT_DOUBLE_EQ(config.valueAs(doubles[i]), doubleDefaults[i]) << doubles[i].key;

    EXPECT_TRUE(config.valueAs(S::MotionSoftLimitsEnabled));
    // An unknown key gives an invalid QVariant unless the caller passes a default of its own.
    EXPECT_FALSE(config.value("motion/unknown").isValid());
    EXPECT_EQ(config.value("motion/unknown", 7).toInt(), 7);
}

// A file edited by hand: good values override, bad ones fall back to the default.
TEST_F(MachineSettingsTest, HandEditedFileOverridesAndBadValuesKeepDefaults)
{
    // In an ini file Qt writes the slashes of a key below its section as backslashes, so
    // grid\x_points under [leveling] is the key leveling/grid/x_points. The second backslash is
    // only C++ escaping.
    writeIni(iniPath(), "[leveling]\n"
                        "grid\\x_points=7\n"
                        "grid\\height=2.5\n"
                        "timeout_interval=abc\n"
                        "[hardware]\n"
                        "spindle\\max_rpm=99999999999\n"
                        "vacuum\\min_power=3.7\n"
                        "[motion]\n"
                        "soft_limits_enabled=false\n"
                        "limits\\max_x=nan\n"
                        "limits\\max_y=inf\n"
                        "limits\\min_x=-250.5\n"
                        "default_feedrate=fast\n"
                        "safe_z_height=\n");
    ConfigManager config;

    EXPECT_EQ(config.valueAs(S::LevelingGridXPoints), 7);
    EXPECT_DOUBLE_EQ(config.valueAs(S::LevelingGridHeight), 2.5);
    EXPECT_EQ(config.valueAs(S::LevelingTimeoutInterval), 1000);
    // 99999999999 does not fit into a 32-bit int, so the default is returned rather than a
    // truncated number.
    EXPECT_EQ(config.valueAs(S::SpindleMaxRpm), 24000);
    // The text 3.7 is not an integer. It is neither cut to 3 nor rounded to 4, and the default 20
    // applies.
    EXPECT_EQ(config.valueAs(S::VacuumMinPower), 20);
    EXPECT_FALSE(config.valueAs(S::MotionSoftLimitsEnabled));
    // Qt's text conversion accepts nan and inf as doubles, so the typed read has to refuse values
    // that are not finite. A NaN limit would make every comparison with it false.
    EXPECT_DOUBLE_EQ(config.valueAs(S::MotionMaxX), 10000.0);
    EXPECT_DOUBLE_EQ(config.valueAs(S::MotionMaxY), 10000.0);
    EXPECT_DOUBLE_EQ(config.valueAs(S::MotionMinX), -250.5);
    EXPECT_DOUBLE_EQ(config.valueAs(S::MotionDefaultFeedrate), 1000.0);
    // A key that is present but empty counts as not convertible and gives the default, just like a
    // missing key.
    EXPECT_DOUBLE_EQ(config.valueAs(S::MotionSafeZHeight), 10.0);
}

// A value to store and what a typed read should make of it. When converts is false, expected is
// ignored and the fallback passed to valueAs() is the right answer.
struct StoredCase
{
    QVariant stored;
    bool converts;
    QVariant expected;
};

TEST_F(MachineSettingsTest, TypedReadsConvertOrFallBackToTheDefault)
{
    ConfigManager config;
    const QByteArray key("test/value");

    // Text must be a whole integer within the range of int, so 2147483647 passes and 2147483648
    // does not. 4294967299 is 2^32 + 3 and would become 3 if it were truncated. A stored double is
    // treated differently from text: 2.6 is rounded to 3, while the text 3.6 is refused. 1e300 and
    // NaN have no int value.
    const std::vector<StoredCase> ints = {
        {QStringLiteral("42"), true, 42},
        {QStringLiteral("-7"), true, -7},
        {QStringLiteral("2147483647"), true, 2147483647},
        {QStringLiteral("2147483648"), false, {}},
        {QStringLiteral("4294967299"), false, {}},
        {QStringLiteral("seven"), false, {}},
        {QStringLiteral("3.6"), false, {}},
        {QStringLiteral(""), false, {}},
        {QVariant(12), true, 12},
        {QVariant(2.6), true, 3},
        {QVariant(1e300), false, {}},
        {QVariant(std::numeric_limits<double>::quiet_NaN()), false, {}},
    };
    for (const StoredCase &c : ints) {
        config.setValue(key, c.stored);
        // The fallback 99 is not an expected value of any case, so a wrong fallback cannot pass
        // for a conversion.
        EXPECT_EQ(config.valueAs<int>(key, 99), c.converts ? c.expected.toInt() : 99)
            << c.stored.toString().toStdString();
    }

    // The decimal separator is a point, so 1,5 is refused. The fallback 5.0 again differs from
    // every expected value.
    const std::vector<StoredCase> doubles = {
        {QStringLiteral("2.5"), true, 2.5},
        {QStringLiteral("-1e3"), true, -1000.0},
        {QStringLiteral("1,5"), false, {}},
        {QStringLiteral("nan"), false, {}},
        {QStringLiteral("-inf"), false, {}},
        {QStringLiteral("x"), false, {}},
        {QVariant(7), true, 7.0},
    };
    for (const StoredCase &c : doubles) {
        config.setValue(key, c.stored);
        EXPECT_DOUBLE_EQ(config.valueAs<double>(key, 5.0),
                         c.converts ? c.expected.toDouble() : 5.0)
            << c.stored.toString().toStdString();
    }

    // Booleans go through Qt's text conversion: only "", "0" and "false" are false.
    const std::vector<StoredCase> bools = {
        {QStringLiteral("true"), true, true},   {QStringLiteral("false"), true, false},
        {QStringLiteral("1"), true, true},      {QStringLiteral("0"), true, false},
        {QStringLiteral("FALSE"), true, false}, {QVariant(false), true, false},
        {QVariant(QStringList{"a", "b"}), false, {}},
    };
    for (const StoredCase &c : bools) {
        config.setValue(key, c.stored);
        // With true as the fallback, a false result can only come from the stored value. The
        // string list has no boolean form and must therefore give true.
        EXPECT_EQ(config.valueAs<bool>(key, true), c.converts ? c.expected.toBool() : true)
            << c.stored.toString().toStdString();
    }
}

// The expected order of a write is file, then signal, then callback. Code in a callback may
// therefore rely on the new value being stored and announced.
TEST_F(MachineSettingsTest, SetValueWritesFileThenSignalsThenCallsBack)
{
    ConfigManager config;
    QStringList events;
    QObject::connect(&config, &ConfigManager::configChanged, &config,
                     [&events](const QString &key, const QVariant &value) {
                         events << QStringLiteral("changed %1 %2").arg(key, value.toString());
                     });
    // Registered for the same key as the next callback and replaced by it: a key has one callback,
    // and no "first" entry may appear in the events.
    config.addKeyCallback("probe/timeout_interval", [&events](const QVariant &value) {
        events << QStringLiteral("first ") + value.toString();
    });
    config.addKeyCallback("probe/timeout_interval", [&events, this](const QVariant &value) {
        // The file is already written when the callback runs.
        const QSettings onDisk(iniPath(), QSettings::IniFormat);
        events << QStringLiteral("callback %1 on disk %2")
                      .arg(value.toString(), onDisk.value("probe/timeout_interval").toString());
    });

    config.setValue("probe/timeout_interval", 750);
    // This key has no callback, so the write leaves only a signal entry in the list.
    config.setValue("leveling/grid/y_points", 4);

    const QStringList expected = {
        "changed probe/timeout_interval 750",
        "callback 750 on disk 750",
        "changed leveling/grid/y_points 4",
    };
    // Comparing the whole list checks the order and also that nothing extra was called.
    EXPECT_EQ(events, expected);
    EXPECT_EQ(config.valueAs(S::ProbeTimeoutInterval), 750);
    // A second, temporary store on the same ini file sees the value, so it does not live only in
    // the first object.
    EXPECT_EQ(ConfigManager().valueAs(S::LevelingGridYPoints), 4);
}

TEST_F(MachineSettingsTest, LoadFromFileSwitchesOnlyToAnExistingFile)
{
    ConfigManager config;
    config.setValue("leveling/grid/x_points", 5);
    int calls = 0;
    config.addKeyCallback("leveling/grid/x_points", [&calls](const QVariant &) { ++calls; });

    // A missing file is reported with false and the current store stays in use, so the 5 set
    // before is still read.
    EXPECT_FALSE(config.loadFromFile(appData.root() + QStringLiteral("/missing.ini")));
    EXPECT_EQ(config.valueAs(S::LevelingGridXPoints), 5);

    const QString other = appData.root() + QStringLiteral("/other.ini");
    writeIni(other, "[leveling]\ngrid\\x_points=9\n");
    EXPECT_TRUE(config.loadFromFile(other));
    EXPECT_EQ(config.valueAs(S::LevelingGridXPoints), 9);
    // The new file does not contain this key, so the default 3 applies; values are not merged from
    // the file used before.
    EXPECT_EQ(config.valueAs(S::LevelingGridYPoints), 3);

    // Writes now go to the file that was loaded, and callbacks registered before the switch stay
    // in force.
    config.setValue("leveling/grid/x_points", 6);
    // One call, from the write of 6. Loading changed the value from 5 to 9 without calling back,
    // so code that caches a setting must read it again after a load.
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(QSettings(other, QSettings::IniFormat).value("leveling/grid/x_points").toInt(), 6);
}

TEST_F(MachineSettingsTest, GroupsPrefixKeys)
{
    ConfigManager config;
    config.setValue("motion/limits/min_x", -5.5);
    // Inside a group the prefix is put in front of the key, and nested groups add up: motion, then
    // limits, then min_x reads motion/limits/min_x. The fallback 0.0 would show a wrongly joined
    // key.
    config.beginGroup("motion");
    EXPECT_DOUBLE_EQ(config.valueAs<double>("limits/min_x", 0.0), -5.5);
    config.beginGroup("limits");
    EXPECT_DOUBLE_EQ(config.valueAs<double>("min_x", 0.0), -5.5);
    config.endGroup();
    config.endGroup();
    // The settings constants carry full keys, so this read comes after both groups are closed.
    // Each beginGroup() needs its own endGroup().
    EXPECT_DOUBLE_EQ(config.valueAs(S::MotionMinX), -5.5);
    EXPECT_TRUE(config.sync());
}

TEST_F(MachineSettingsTest, InstanceIsOneObject)
{
    ConfigManager &first = ConfigManager::instance();
    EXPECT_EQ(&first, &ConfigManager::instance());
    // Without a parent, no QObject tree will delete the shared instance.
    EXPECT_EQ(first.parent(), nullptr);
}

} // namespace
