// Reading the key-to-text tables of the language data files.

#include "LangLog.h"

#include <i18n/TranslationTable.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using fenrik::test::LogCapture;
using langtest::kLangCategory;

class TranslationTableFile : public ::testing::Test
{
protected:
    // Each call writes to the same path, so a later document replaces the earlier one. The file is
    // closed when the function returns, so the content is on disk before the table is loaded.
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
    LogCapture log({kLangCategory});
    TranslationTable table = stale();
    // The number and the boolean are there to show that values other than strings become text: 3
    // turns into "3" and true into "true".
    loadTranslationTable(table, write(R"({"Spindle": "主轴", "Feed rate": "进给速度",
                                          "count": 3, "flag": true, "empty": ""})"));

    const TranslationTable expected = {
        {QStringLiteral("Spindle"), QStringLiteral("主轴")},
        {QStringLiteral("Feed rate"), QStringLiteral("进给速度")},
        {QStringLiteral("count"), QStringLiteral("3")},
        {QStringLiteral("flag"), QStringLiteral("true")},
        {QStringLiteral("empty"), QString()},
    };
    // Comparing the whole table also proves that the stale entry is gone. The member with the
    // empty text stays an entry and counts towards the five in the message.
    EXPECT_EQ(table, expected);
    EXPECT_EQ(log.messagesIn(kLangCategory),
              QStringList{QStringLiteral("Loaded 5 translation entries.")});
}

TEST_F(TranslationTableFile, DocumentThatIsNoObjectLeavesTheTableEmptyWithoutMessage)
{
    // The first two are valid JSON with an array or a string at the top; the other two, a cut-off
    // object and an empty file, do not parse.
    const QByteArray documents[] = {
        R"(["Spindle", "主轴"])",
        R"("Spindle")",
        R"({"Spindle": )",
        "",
    };
    for (const QByteArray &document : documents) {
        SCOPED_TRACE(document.toStdString());
        // A new capture for each document keeps a message about one from being counted against the
        // next.
        LogCapture log({kLangCategory});
        TranslationTable table = stale();
        loadTranslationTable(table, write(document));
        EXPECT_TRUE(table.isEmpty());
        EXPECT_TRUE(log.messagesIn(kLangCategory).isEmpty())
            << log.messagesIn(kLangCategory).join('\n').toStdString();
    }
}

TEST_F(TranslationTableFile, MissingFileLeavesTheTableEmptyAndSaysWhere)
{
    LogCapture log({kLangCategory});
    TranslationTable table = stale();
    // The folders data/lang are not created in the temporary folder, so there is nothing to open.
    // The message must carry this full path.
    const QString path = m_dir.filePath(QStringLiteral("data/lang/lang_JA.json"));
    loadTranslationTable(table, path);

    EXPECT_TRUE(table.isEmpty());
    EXPECT_EQ(log.messagesIn(kLangCategory),
              QStringList{QStringLiteral("Language file not found or not needed: ") + path});
}

} // namespace
