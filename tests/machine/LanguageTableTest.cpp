/*
 * Loads several language files into a table and checks what lookups give afterwards. A load
 * replaces the whole table, so after a failed one no old text remains. The files are written to a
 * temporary directory that is removed with the fixture.
 */
#include <machine/control/LanguageTable.h>

#include <support/LogCapture.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class LanguageTableTest : public ::testing::Test
{
protected:
    QString write(const QString &name, const QByteArray &content)
    {
        const QString path = QDir(dir.path()).filePath(name);
        QFile file(path);
        // ASSERT_TRUE would not compile here: it returns without a value, and this function
        // returns a path.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    QTemporaryDir dir;
    fenrik::test::LogCapture capture{{QStringLiteral("default")}};
};

TEST_F(LanguageTableTest, ASecondLanguageReplacesTheFirst)
{
    LanguageTable table;
    loadTranslationTable(table, write("lang_zh_CN.json", R"({"Spindle":"主轴","Laser":"激光"})"));
    EXPECT_EQ(translatedText(table, "Spindle"), QString::fromUtf8("主轴"));
    loadTranslationTable(table, write("lang_JA.json", R"({"Laser":"レーザー","Count":3})"));
    // The second file has no "Spindle", so the key itself comes back, not the text of the first
    // file.
    EXPECT_EQ(translatedText(table, "Spindle"), "Spindle");
    EXPECT_EQ(translatedText(table, "Count"), "");
    EXPECT_TRUE(capture.contains("Loaded 2 translation entries."));
}

TEST_F(LanguageTableTest, MissingDamagedAndOversizedFilesLeaveTheTableEmpty)
{
    LanguageTable table{{"a", "b"}};
    const QString missing = QDir(dir.path()).filePath("lang_us_EN.json");
    loadTranslationTable(table, missing);
    EXPECT_TRUE(table.isEmpty());
    EXPECT_TRUE(capture.contains("Language file not found or not needed: \"" + missing + "\""));
    table.insert("a", "b");
    loadTranslationTable(table, write("broken.json", R"({"a":)"));
    EXPECT_TRUE(table.isEmpty());
    // Well-formed JSON, eight bytes longer than the limit because of the wrapping, so its size is
    // the one reason to refuse it.
    QByteArray huge = "{\"a\":\"" + QByteArray(kMaxLanguageFileSize, 'x') + "\"}";
    loadTranslationTable(table, write("huge.json", huge));
    EXPECT_TRUE(table.isEmpty());
}

} // namespace
