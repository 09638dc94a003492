#include "StatusModelFixture.h"

#include <support/QtPrinters.h>

#include <QFile>
#include <QTemporaryDir>

#include <cmath>
#include <functional>

using fenrik::test::StatusModelTest;
using fenrik::test::StatusSignalLog;

namespace {

QString configValue(const char *key)
{
    return CNCStateManager::instance().configValue(QString::fromLatin1(key),
                                                   QStringLiteral("<missing>"));
}

MachineGeometry geometry()
{
    return CNCStateManager::instance().machineStatus().geometry;
}

} // namespace

TEST_F(StatusModelTest, ConfigurationLinesFollowTheTextRules)
{
    struct Case
    {
        const char *text;
        const char *key;
        const char *value; // "<missing>" when the line must be ignored
    };
    const Case cases[] = {
        {"coordinate.worksize_x = 400 # large bed", "coordinate.worksize_x", "400"},
        {"coordinate.worksize_y 300", "coordinate.worksize_y", "300"},
        {"coordinate.worksize_y\t \t300  ", "coordinate.worksize_y", "300"},
        {"# coordinate.worksize_x = 1", "coordinate.worksize_x", "<missing>"},
        {"   # indented comment = 1", "#", "<missing>"},
        {"wifi.machine_name=Bench mill", "wifi.machine_name", "Bench mill"},
        {"wifi.machine_name Bench mill", "wifi.machine_name", "Bench mill"},
        {"a = b = c", "a", "b = c"},
        {"a b = c", "a b", "c"},
        {"empty.value =", "empty.value", ""},
        {"= 5", "", "<missing>"},
        {"lonely", "lonely", "<missing>"},
        {"lonely # with a comment", "lonely", "<missing>"},
        {"crlf.value = 7\r", "crlf.value", "7"},
        {"Case.Key = 1", "case.key", "<missing>"},
        {"dup = 1\ndup = 2", "dup", "2"},
        {"\n\n  spaced = 3  \n\n", "spaced", "3"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        manager().parseConfigText(QString::fromLatin1(c.text));
        EXPECT_EQ(configValue(c.key), QString::fromLatin1(c.value));
    }
}

TEST_F(StatusModelTest, ConfigurationSetsTheTypedGeometry)
{
    manager().parseConfigText(QStringLiteral("coordinate.anchor1_x = -350.5\n"
                                             "coordinate.worksize_x = 400 # large bed\n"
                                             "coordinate.worksize_y 300\n"
                                             "coordinate.toolrack_z = -12\n"
                                             "laser_module_offset_z = 1.5\n"
                                             "zprobe.probe_height = 3.25\n"
                                             "temperature_control.spindle.max_temp = 65\n"
                                             "stop_on_cover_open = true\n"));
    const MachineGeometry g = geometry();
    EXPECT_DOUBLE_EQ(g.anchor1X, -350.5);
    EXPECT_DOUBLE_EQ(g.worksizeX, 400);
    EXPECT_DOUBLE_EQ(g.worksizeY, 300);
    EXPECT_DOUBLE_EQ(g.toolrackZ, -12);
    EXPECT_DOUBLE_EQ(g.laserModuleOffsetZ, 1.5);
    EXPECT_DOUBLE_EQ(g.probeHeight, 3.25);
    ASSERT_TRUE(g.spindleMaxTemp.has_value());
    EXPECT_DOUBLE_EQ(*g.spindleMaxTemp, 65);
    EXPECT_TRUE(g.stopOnCoverOpen);
    EXPECT_EQ(g.configMap.value(QStringLiteral("coordinate.worksize_x")), QStringLiteral("400"));
    EXPECT_DOUBLE_EQ(g.anchor1Y, -234.568);
}

TEST_F(StatusModelTest, NewConfigurationRestoresDefaultsButNotToolRackOrProbe)
{
    manager().parseConfigText(QStringLiteral("coordinate.anchor1_x = 1\n"
                                             "coordinate.clearance_z = 2\n"
                                             "laser_module_offset_x = 3\n"
                                             "coordinate.toolrack_offset_x = 4\n"
                                             "coordinate.toolrack_offset_y = 5\n"
                                             "coordinate.toolrack_z = 6\n"
                                             "laser_module_offset_z = 7\n"
                                             "zprobe.probe_height = 8\n"
                                             "temperature_control.spindle.max_temp = 70\n"
                                             "stop_on_cover_open = 1\n"
                                             "old.key = x\n"));
    manager().parseConfigText(QStringLiteral("coordinate.worksize_x = 500\n"));
    const MachineGeometry g = geometry();
    EXPECT_DOUBLE_EQ(g.anchor1X, -360.158);
    EXPECT_DOUBLE_EQ(g.clearanceZ, -3);
    EXPECT_DOUBLE_EQ(g.laserModuleOffsetX, -37.3);
    EXPECT_DOUBLE_EQ(g.toolrackOffsetX, 4);
    EXPECT_DOUBLE_EQ(g.toolrackOffsetY, 5);
    EXPECT_DOUBLE_EQ(g.toolrackZ, 6);
    EXPECT_DOUBLE_EQ(g.laserModuleOffsetZ, 7);
    EXPECT_DOUBLE_EQ(g.probeHeight, 8);
    EXPECT_FALSE(g.spindleMaxTemp.has_value());
    EXPECT_FALSE(g.stopOnCoverOpen);
    EXPECT_DOUBLE_EQ(g.worksizeX, 500);
    EXPECT_EQ(configValue("old.key"), QStringLiteral("<missing>"));
}

TEST_F(StatusModelTest, UnusableNumbersKeepTheRestoredOrPreviousValue)
{
    manager().parseConfigText(QStringLiteral("zprobe.probe_height = 4\n"
                                             "temperature_control.spindle.max_temp = 70\n"));
    manager().parseConfigText(QStringLiteral("zprobe.probe_height = abc\n"
                                             "temperature_control.spindle.max_temp = nan\n"
                                             "coordinate.worksize_x = inf\n"
                                             "coordinate.worksize_y = -inf\n"
                                             "coordinate.anchor_width = 1e999\n"
                                             "coordinate.anchor_length = 1,5\n"
                                             "coordinate.clearance_x = 12mm\n"));
    const MachineGeometry g = geometry();
    EXPECT_DOUBLE_EQ(g.probeHeight, 4);
    EXPECT_FALSE(g.spindleMaxTemp.has_value());
    // Bounds of NaN or infinity would accept any work origin.
    EXPECT_DOUBLE_EQ(g.worksizeX, 340);
    EXPECT_DOUBLE_EQ(g.worksizeY, 240);
    EXPECT_DOUBLE_EQ(g.anchorWidth, 15);
    EXPECT_DOUBLE_EQ(g.anchorLength, 100);
    EXPECT_DOUBLE_EQ(g.clearanceX, -75);
    EXPECT_EQ(configValue("coordinate.worksize_x"), QStringLiteral("inf"));
}

TEST_F(StatusModelTest, ConfigurationFlagsAndNumbersFallBackToTheDefault)
{
    manager().parseConfigText(QStringLiteral("a = Yes\nb = TRUE\nc = 1\nd = on\ne = 2\nf =\n"
                                             "n1 = 12.5\nn2 =  -3e2\nn3 = 12abc\nn4 = nan\n"));
    struct FlagCase
    {
        const char *key;
        bool defaultValue;
        bool expected;
    };
    const FlagCase flags[] = {
        {"a", false, true}, {"b", false, true}, {"c", false, true},      {"d", true, false},
        {"e", true, false}, {"f", true, false}, {"missing", true, true}, {"missing", false, false},
    };
    for (const FlagCase &c : flags)
        EXPECT_EQ(manager().configFlag(QLatin1String(c.key), c.defaultValue), c.expected)
            << c.key << " default " << c.defaultValue;

    const std::pair<const char *, double> numbers[] = {
        {"n1", 12.5}, {"n2", -300}, {"n3", 7}, {"n4", 7}, {"missing", 7}, {"f", 7},
    };
    for (const auto &[key, expected] : numbers)
        EXPECT_DOUBLE_EQ(manager().configNumber(QLatin1String(key), 7), expected) << key;

    EXPECT_EQ(manager().configValue(QStringLiteral("missing"), QStringLiteral("dflt")),
              QStringLiteral("dflt"));
    EXPECT_TRUE(manager().configValue(QStringLiteral("missing")).isNull());
}

TEST_F(StatusModelTest, ConfigurationIsAnnouncedAndCarriedByTheNextUpdate)
{
    StatusSignalLog log(manager());
    manager().parseConfigText(QStringLiteral("coordinate.worksize_x = 410\n"));
    EXPECT_EQ(log.events, QStringList{QStringLiteral("sigConfigLoaded")});
    feed("<Idle>");
    ASSERT_EQ(log.updates.size(), 1u);
    EXPECT_DOUBLE_EQ(log.updates.front().geometry.worksizeX, 410);
    // The configuration survives reports; only a reset drops it.
    EXPECT_EQ(configValue("coordinate.worksize_x"), QStringLiteral("410"));
}

TEST_F(StatusModelTest, ConfigurationFileIsReadAsUtf8)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("config.txt"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        "# controller\r\nwifi.machine_name = Fr\xc3\xa4se 3\r\ncoordinate.worksize_x 420\r\n");
    file.close();

    StatusSignalLog log(manager());
    EXPECT_TRUE(manager().loadConfigFile(path));
    EXPECT_EQ(configValue("wifi.machine_name"), QStringLiteral("Fr\u00e4se 3"));
    EXPECT_DOUBLE_EQ(geometry().worksizeX, 420);
    EXPECT_EQ(log.named(QStringLiteral("sigConfigLoaded")).size(), 1);
}

TEST_F(StatusModelTest, MissingConfigurationFileKeepsThePreviousOne)
{
    manager().parseConfigText(QStringLiteral("coordinate.worksize_x = 410\n"));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    StatusSignalLog log(manager());
    EXPECT_FALSE(manager().loadConfigFile(dir.filePath(QStringLiteral("absent.txt"))));
    EXPECT_FALSE(manager().loadConfigFile(QString()));
    EXPECT_TRUE(log.events.isEmpty());
    EXPECT_DOUBLE_EQ(geometry().worksizeX, 410);
}

TEST(MachineTexts, ModelNames)
{
    const std::pair<int, const char *> cases[] = {
        {-1, "Unknown"}, {0, "Q5"},     {1, "QV5"}, {2, "Q7"},      {3, "Q7Pro"},
        {4, "Q5"},       {5, "V3KATC"}, {6, "V3K"}, {7, "Unknown"}, {8, "Unknown"},
    };
    for (const auto &[code, name] : cases)
        EXPECT_EQ(CNCStateManager::machineModelName(code), QString::fromLatin1(name)) << code;
}

TEST(MachineTexts, HaltReasons)
{
    const QMap<int, QString> &texts = CNCStateManager::haltReasonText();
    const std::pair<int, const char *> present[] = {
        {1, "Halt Manually"},
        {9, "Spindle Overheated"},
        {15, "Machine has not been homed,Please home first!"},
        {21, "Hard Limit Triggered, reset needed"},
        {26, "SD card read fail, reset needed"},
        {41, "Spindle Alarm, power off/on needed"},
    };
    for (const auto &[code, text] : present)
        EXPECT_EQ(texts.value(code), QString::fromLatin1(text)) << code;
    for (int code : {0, 16, 20, 27, 40, 42, -1})
        EXPECT_FALSE(texts.contains(code)) << code;
    EXPECT_EQ(&texts, &CNCStateManager::haltReasonText());
}
