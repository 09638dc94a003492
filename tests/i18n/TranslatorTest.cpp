// Choosing the interface language at start and installing its translations.

#include "LangLog.h"

#include <i18n/LanguageFiles.h>
#include <i18n/Translator.h>
#include <support/QtPrinters.h>
#include <support/TempAppData.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using fenrik::test::LogCapture;
using fenrik::test::TempAppData;
using langtest::kLangCategory;
using langtest::langLogged;

enum Shown
{
    English,
    Simplified,
    Traditional
};

// Message box buttons as the program's translations give them; Retry tells the two Chinese
// tables apart.
struct ButtonText
{
    const char *source;
    const char *texts[3];
};

const ButtonText kButtons[] = {
    {"Ok", {"Ok", "确认", "確認"}},
    {"Cancel", {"Cancel", "取消", "取消"}},
    {"Retry", {"Retry", "重试", "重試"}},
    {"Close", {"Close", "关闭", "關閉"}},
};

QStringList shownButtonTexts()
{
    QStringList texts;
    for (const ButtonText &button : kButtons)
        texts << QCoreApplication::translate("MyMessageBox", button.source);
    return texts;
}

QStringList expectedButtonTexts(Shown language)
{
    QStringList texts;
    for (const ButtonText &button : kButtons)
        texts << QString::fromUtf8(button.texts[language]);
    return texts;
}

// A per-user folder and a program folder of its own for each test.
class TranslatorStart : public ::testing::Test
{
protected:
    // Written through QSettings like the program does: a file rewritten behind its cache with
    // the same size in the same second would be taken as unchanged.
    void storeLanguage(const QByteArray &value)
    {
        QSettings settings(m_appData.appDataDir() + QStringLiteral("/config.ini"),
                           QSettings::IniFormat);
        settings.setValue(QStringLiteral("Language"), QString::fromLatin1(value));
    }
    QVariant storedLanguage() const
    {
        QSettings settings(m_appData.appDataDir() + QStringLiteral("/config.ini"),
                           QSettings::IniFormat);
        return settings.value(QStringLiteral("Language"));
    }
    void writeProgramFile(const QString &relative, const QByteArray &content)
    {
        const QString path = m_programDir.path() + relative;
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    QString programDir() const { return m_programDir.path(); }

    TempAppData m_appData;
    QTemporaryDir m_programDir;
};

TEST_F(TranslatorStart, StoredLanguagePicksTheTranslation)
{
    const struct
    {
        QByteArray stored;
        int code;
        Shown shown;
    } cases[] = {
        {"0", 0, English}, {"1", 1, Simplified}, {"2", 2, Traditional},
        {"3", 3, English}, // no Japanese translation yet
        {"7", 7, English}, {"-1", -1, English},  {"chinese", 0, English},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        storeLanguage(c.stored);
        Translator translator(programDir());
        EXPECT_EQ(translator.readLanguageSetting(), c.code);
        translator.loadLanguage();
        EXPECT_EQ(translator.language(), c.code);
        EXPECT_EQ(shownButtonTexts(), expectedButtonTexts(c.shown));
    }
    // Each translator is gone with its object: nothing stays installed.
    EXPECT_EQ(shownButtonTexts(), expectedButtonTexts(English));
}

TEST_F(TranslatorStart, MissingTranslationFallsBackToEnglishWithALogLine)
{
    const struct
    {
        int code;
        const char *logged;
    } cases[] = {
        {3, "FenrikStudio_JA.qm"},
        {0, "FenrikStudio_us_EN.qm"},
        {42, "Unknown language code 42"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        LogCapture log({kLangCategory});
        Translator translator(programDir());
        translator.setLanguage(c.code);
        EXPECT_EQ(shownButtonTexts(), expectedButtonTexts(English));
        EXPECT_TRUE(langLogged(log, QString::fromLatin1(c.logged)))
            << log.messagesIn(kLangCategory).join('\n').toStdString();
    }
}

TEST_F(TranslatorStart, UnknownCodeAfterAnotherLanguageShowsEnglish)
{
    Translator translator(programDir());
    translator.setLanguage(1);
    ASSERT_EQ(shownButtonTexts(), expectedButtonTexts(Simplified));
    translator.setLanguage(7);
    EXPECT_EQ(shownButtonTexts(), expectedButtonTexts(English));
    translator.setLanguage(2);
    EXPECT_EQ(shownButtonTexts(), expectedButtonTexts(Traditional));
}

TEST_F(TranslatorStart, FirstRunStoresTheSystemLanguage)
{
    ASSERT_FALSE(QFile::exists(m_appData.appDataDir() + QStringLiteral("/config.ini")));
    Translator translator(programDir());
    const int expected = Translator::systemDefaultLanguage();

    EXPECT_EQ(translator.readLanguageSetting(), expected);
    ASSERT_TRUE(storedLanguage().isValid());
    EXPECT_EQ(storedLanguage().toInt(), expected);
}

TEST_F(TranslatorStart, NewChoiceAppliesAtTheNextStart)
{
    storeLanguage("0");
    {
        Translator running(programDir());
        running.loadLanguage();
        saveLanguageSetting(2);
        EXPECT_EQ(shownButtonTexts(), expectedButtonTexts(English));
        EXPECT_EQ(running.readLanguageSetting(), 2);
    }
    Translator next(programDir());
    next.loadLanguage();
    EXPECT_EQ(shownButtonTexts(), expectedButtonTexts(Traditional));
}

TEST_F(TranslatorStart, LanguageTableComesFromTheProgramFolder)
{
    writeProgramFile(QStringLiteral("/data/lang/lang_zh_CN.json"), R"({"Spindle": "主轴"})");
    Translator translator(programDir());
    const TranslationTable chinese = {{QStringLiteral("Spindle"), QStringLiteral("主轴")}};

    translator.setLanguage(1);
    EXPECT_EQ(translationTable(), chinese);

    // An unknown code loads nothing, so the table keeps what it had.
    translator.setLanguage(9);
    EXPECT_EQ(translationTable(), chinese);

    LogCapture log({kLangCategory});
    translator.setLanguage(2);
    EXPECT_TRUE(translationTable().isEmpty());
    EXPECT_TRUE(langLogged(log, QStringLiteral("Language file not found or not needed: ") +
                                    programDir() + QStringLiteral("/data/lang/lang_zh_TW.json")));
    translationTable().clear();
}

// Qt's own texts follow the language too: without them the file dialogs and the standard
// buttons stayed English under a Chinese window.
TEST_F(TranslatorStart, QtTextsFollowTheLanguage)
{
    const struct
    {
        int code;
        const char *lookIn;
        const char *save;
    } cases[] = {
        {1, "查找范围：", "保存"},
        {2, "尋找於：", "儲存"},
        {0, "Look in:", "Save"},
    };
    Translator translator(programDir());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        translator.setLanguage(c.code);
        EXPECT_EQ(QCoreApplication::translate("QFileDialog", "Look in:"),
                  QString::fromUtf8(c.lookIn));
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Save"),
                  QString::fromUtf8(c.save));
    }
}

// The start page knows nobody is signed in when the name the account manager or the web
// client sends equals its own "Login/Register". Were the three translated apart, a click on
// the signed-out button would sign out instead of in, and the stored user would stay.
TEST_F(TranslatorStart, SignedOutNameReadsTheSameInEveryContext)
{
    const char *const source = "Login/Register";
    for (int code : {1, 2}) {
        SCOPED_TRACE(code);
        Translator translator(programDir());
        translator.setLanguage(code);
        const QString home = QCoreApplication::translate("HomeWidget", source);
        EXPECT_NE(home, QLatin1String(source));
        EXPECT_EQ(QCoreApplication::translate("Auth0Manager", source), home);
        EXPECT_EQ(QCoreApplication::translate("ApiClient", source), home);
    }
}

TEST(TranslatorSystemLanguage, LocalePicksTheLanguageCode)
{
    const struct
    {
        const char *locale;
        int code;
    } cases[] = {
        {"zh_CN", 1}, {"zh_SG", 1}, {"zh_HK", 2}, {"zh_TW", 2}, {"ja_JP", 3},
        {"de_DE", 0}, {"en_US", 0}, {"fr_FR", 0}, {"C", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(LanguageFiles::codeForLocale(QLocale(QLatin1String(c.locale))), c.code);
    }
}

// Only languages with a translation are offered; Japanese has none yet and
// showed English while the menu claimed Japanese.
TEST(TranslatorSystemLanguage, OnlyTranslatedLanguagesAreOffered)
{
    EXPECT_TRUE(LanguageFiles::hasProgramTranslation(LanguageFiles::English));
    EXPECT_TRUE(LanguageFiles::hasProgramTranslation(LanguageFiles::SimplifiedChinese));
    EXPECT_TRUE(LanguageFiles::hasProgramTranslation(LanguageFiles::TraditionalChinese));
    EXPECT_FALSE(LanguageFiles::hasProgramTranslation(LanguageFiles::Japanese));
    EXPECT_FALSE(LanguageFiles::hasProgramTranslation(7));
    EXPECT_FALSE(LanguageFiles::hasProgramTranslation(-1));
}

} // namespace
