/*
 * Checks the settings page at three points: the command text built for a changed setting, the test
 * of a value against its row, and the tabs built from a JSON description. The first two signal
 * refusal in opposite ways: buildSetCommand() returns an empty command, while refusal() returns a
 * reason and is empty when the value is accepted.
 */
#include <maintenance/ControlParameterSettings.h>

#include <QTemporaryDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

SettingDescription described(int type, const char *key, QStringList options = {})
{
    SettingDescription row;
    row.type = type;
    row.key = QString::fromLatin1(key);
    row.options = options;
    return row;
}

} // namespace

TEST(ControlParameterSettings, BuildsEscapedCommandsAndRefusesBadKeysOrControls)
{
    EXPECT_EQ(ControlParameterSettings::buildSetCommand("motion.backlash", "0.25").toStdString(),
              "config-set sd motion.backlash 0.25");
    // A blank can never start another word of the command.
    EXPECT_EQ(ControlParameterSettings::buildSetCommand("wifi.machine_name", "my mill!").toStdString(),
              "config-set sd wifi.machine_name my\x01mill\x04");
    // A key needs non-empty parts between its dots, and no blank, semicolon or line break that
    // could alter the command.
    for (const char *key : {"", "a b", "a;rm", "a..b", ".a", "a\nb"})
        EXPECT_TRUE(ControlParameterSettings::buildSetCommand(QString::fromLatin1(key), "1").isEmpty()) << key;
    EXPECT_TRUE(ControlParameterSettings::buildSetCommand("a.b", QStringLiteral("x\ny")).isEmpty());
    // U+202E is invisible and reverses the direction of the text after it, so the value shown
    // would differ from the value sent.
    EXPECT_TRUE(ControlParameterSettings::buildSetCommand("a.b", QStringLiteral("x\u202Ey")).isEmpty());
}

TEST(ControlParameterSettings, RefusesValuesTheRowCannotHold)
{
    struct Case
    {
        SettingDescription row;
        const char *value;
        bool refused;
    };
    // "inf" and "nan" need cases of their own because Qt's number parsing accepts both as doubles.
    // The long machine name has 24 characters and is refused for its length; an empty one is
    // refused as well.
    const Case cases[] = {
        {described(SettingDescription::Numeric, "m.x"), "12.5", false},
        {described(SettingDescription::Numeric, "m.x"), "abc", true},
        {described(SettingDescription::Numeric, "m.x"), "inf", true},
        {described(SettingDescription::Numeric, "m.x"), "nan", true},
        {described(SettingDescription::Bool, "s.door"), "true", false},
        {described(SettingDescription::Bool, "s.door"), "maybe", true},
        {described(SettingDescription::Options, "p.mode", {"Slow", "Fast"}), "Fast", false},
        {described(SettingDescription::Options, "p.mode", {"Slow", "Fast"}), "Turbo", true},
        {described(SettingDescription::String, "wifi.machine_name"), "Bench mill", false},
        {described(SettingDescription::String, "wifi.machine_name"), "a-name-of-twenty-four-ch", true},
        {described(SettingDescription::String, "wifi.machine_name"), "", true},
        {described(SettingDescription::String, "net.host"), "bell\a", true},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(!ControlParameterSettings::refusal(c.row, QString::fromLatin1(c.value)).isEmpty(),
                  c.refused)
            << c.row.key.toStdString() << " " << c.value;
    }
}

TEST(ControlParameterSettings, PutsBasicAdvancedRestoreFirst)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The sections come in the order Advanced, Motion, Basic, so the tab order cannot simply
    // follow the file. Motion gets its tab from a mere title row, and the row without a section is
    // left out.
    file.write(R"([
        {"type": "numeric", "title": "Feed", "section": "Advanced", "key": "m.feed", "default": 1},
        {"type": "title", "title": "Axes", "section": "Motion"},
        {"type": "bool", "title": "Door", "section": "Basic", "key": "s.door", "default": false},
        {"type": "string", "title": "Lost", "key": "no.section"}
    ])");
    file.close();
    ControlParameterSettings page(nullptr, path);
    EXPECT_EQ(page.tabNames().join(',').toStdString(), "Basic,Advanced,Motion");
    EXPECT_TRUE(page.row(QStringLiteral("m.feed")));
    EXPECT_FALSE(page.row(QStringLiteral("no.section")));

    ControlParameterSettings missing(nullptr, dir.filePath(QStringLiteral("none.json")));
    // A description that cannot be opened leaves a page without tabs.
    EXPECT_TRUE(missing.tabNames().isEmpty());
}
