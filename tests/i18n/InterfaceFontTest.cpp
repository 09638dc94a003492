// The application font for the interface language: Chinese showed as boxes when the first
// font the system fell back to had no Chinese glyphs.

#include <i18n/InterfaceFont.h>
#include <i18n/LanguageFiles.h>

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QGuiApplication>

#include <gtest/gtest.h>

namespace {

// Puts the application font back, so the order of the tests does not matter.
struct RestoreFont
{
    QFont font = QGuiApplication::font();
    ~RestoreFont() { QGuiApplication::setFont(font); }
};

TEST(InterfaceFont, ChineseIsDrawnByAFontOfItsScript)
{
    const struct
    {
        int code;
        QFontDatabase::WritingSystem system;
        const char *text;
    } cases[] = {
        {LanguageFiles::SimplifiedChinese, QFontDatabase::SimplifiedChinese,
         "刀具库复制分组：导出"},
        {LanguageFiles::TraditionalChinese, QFontDatabase::TraditionalChinese,
         "刀具庫複製群組：匯出"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.code);
        const RestoreFont restore;
        applyInterfaceFont(c.code);
        const QFont font = QGuiApplication::font();
        const QString family = QFontInfo(font).family();
        EXPECT_TRUE(QFontDatabase().writingSystems(family).contains(c.system))
            << family.toStdString();
        // The first font itself draws every character: no fallback left to chance.
        const QFontMetrics metrics(font);
        for (const uint ch : QString::fromUtf8(c.text).toUcs4())
            EXPECT_TRUE(metrics.inFontUcs4(ch)) << std::hex << ch << " in " << family.toStdString();
        EXPECT_EQ(font.pixelSize(), restore.font.pixelSize());
        EXPECT_EQ(font.pointSizeF(), restore.font.pointSizeF());
    }
}

// English keeps its face; a Chinese name of a user's file still finds a font behind it.
TEST(InterfaceFont, EnglishKeepsItsFaceWithChineseBehindIt)
{
    const RestoreFont restore;
    const QString face = QFontInfo(restore.font).family();
    applyInterfaceFont(LanguageFiles::English);
    const QFont font = QGuiApplication::font();
    EXPECT_EQ(QFontInfo(font).family(), face);
    const QStringList script = scriptFontFamilies(LanguageFiles::SimplifiedChinese);
    ASSERT_FALSE(script.isEmpty()) << "no installed font draws Chinese";
    EXPECT_TRUE(font.families().contains(script.first()));
}

} // namespace
