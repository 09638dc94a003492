// Reading the key-to-text tables of the language data files.

#include "LogLinesCapture.h"

#include <i18n/TranslationTable.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using langtest::LogLinesCapture;

class TranslationTableFile : public ::testing::Test
{
protected:
    QString write(const QByteArray &content)
    {
        const QString path = m_dir.filePath(QStringLiteral("lang_test.json"));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
        return path;
    }

    // Left over from an earlier language: every load must start from an empty table.
    TranslationTable stale() const { return {{QStringLiteral("stale"), QStringLiteral("old")}}; }

    QTemporaryDir m_dir;
};

TEST_F(TranslationTableFile, ObjectMembersBecomeEntriesAsText)
{
    LogLinesCapture log;
    TranslationTable table = stale();
    loadTranslationTable(table, write(R"({"Spindle": "主轴", "Feed rate": "进给速度",
                                          "count": 3, "flag": true, "empty": ""})"));

    const TranslationTable expected = {
        {QStringLiteral("Spindle"), QStringLiteral("主轴")},
        {QStringLiteral("Feed rate"), QStringLiteral("进给速度")},
        {QStringLiteral("count"), QStringLiteral("3")},
        {QStringLiteral("flag"), QStringLiteral("true")},
        {QStringLiteral("empty"), QString()},
    };
    EXPECT_EQ(table, expected);
    EXPECT_EQ(LogLinesCapture::lines(),
              QStringList{QStringLiteral("Loaded 5 translation entries.")});
}

TEST_F(TranslationTableFile, DocumentThatIsNoObjectLeavesTheTableEmptyWithoutMessage)
{
    const QByteArray documents[] = {
        R"(["Spindle", "主轴"])",
        R"("Spindle")",
        R"({"Spindle": )",
        "",
    };
    for (const QByteArray &document : documents) {
        SCOPED_TRACE(document.toStdString());
        LogLinesCapture log;
        TranslationTable table = stale();
        loadTranslationTable(table, write(document));
        EXPECT_TRUE(table.isEmpty());
        EXPECT_TRUE(LogLinesCapture::lines().isEmpty())
            << LogLinesCapture::lines().join('\n').toStdString();
    }
}

TEST_F(TranslationTableFile, MissingFileLeavesTheTableEmptyAndSaysWhere)
{
    LogLinesCapture log;
    TranslationTable table = stale();
    const QString path = m_dir.filePath(QStringLiteral("data/lang/lang_JA.json"));
    loadTranslationTable(table, path);

    EXPECT_TRUE(table.isEmpty());
    EXPECT_EQ(LogLinesCapture::lines(),
              QStringList{QStringLiteral("Language file not found or not needed: ") + path});
}

} // namespace
