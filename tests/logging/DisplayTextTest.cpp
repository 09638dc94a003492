#include <logging/DisplayText.h>

#include <support/QtPrinters.h>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

const QChar kHidden(QChar::ReplacementCharacter);

struct ShownCase
{
    const char *name;
    QString text;
    QString shown;
};

void PrintTo(const ShownCase &c, std::ostream *os)
{
    *os << c.name;
}

class DisplayTextTable : public ::testing::TestWithParam<ShownCase>
{
};

TEST_P(DisplayTextTable, ReplacesWhatWouldNotShowAsItself)
{
    const ShownCase &c = GetParam();
    EXPECT_EQ(DisplayText::safeName(c.text), c.shown);
}

// Not through fromUcs4, which drops a byte order mark.
QString withChar(char32_t ch)
{
    QString text = QStringLiteral("a");
    if (QChar::requiresSurrogates(ch)) {
        text += QChar(QChar::highSurrogate(ch));
        text += QChar(QChar::lowSurrogate(ch));
    } else {
        text += QChar(char16_t(ch));
    }
    return text + QStringLiteral("b");
}

QString withHidden()
{
    return QStringLiteral("a") + kHidden + QStringLiteral("b");
}

INSTANTIATE_TEST_SUITE_P(
    Names, DisplayTextTable,
    ::testing::Values(
        // "invoice" + RLO + "fdp.exe" shows as "invoiceexe.pdf".
        ShownCase{"RightToLeftOverride", QStringLiteral("invoice\u202Efdp.exe"),
                  QStringLiteral("invoice") + kHidden + QStringLiteral("fdp.exe")},
        ShownCase{"ArabicLetterMark", withChar(0x061C), withHidden()},
        ShownCase{"LeftToRightMark", withChar(0x200E), withHidden()},
        ShownCase{"RightToLeftMark", withChar(0x200F), withHidden()},
        ShownCase{"LeftToRightEmbedding", withChar(0x202A), withHidden()},
        ShownCase{"RightToLeftEmbedding", withChar(0x202B), withHidden()},
        ShownCase{"PopDirectionalFormatting", withChar(0x202C), withHidden()},
        ShownCase{"LeftToRightOverride", withChar(0x202D), withHidden()},
        ShownCase{"LeftToRightIsolate", withChar(0x2066), withHidden()},
        ShownCase{"RightToLeftIsolate", withChar(0x2067), withHidden()},
        ShownCase{"FirstStrongIsolate", withChar(0x2068), withHidden()},
        ShownCase{"PopDirectionalIsolate", withChar(0x2069), withHidden()},
        ShownCase{"ZeroWidthSpace", withChar(0x200B), withHidden()},
        ShownCase{"ByteOrderMark", withChar(0xFEFF), withHidden()},
        ShownCase{"SoftHyphen", withChar(0x00AD), withHidden()},
        ShownCase{"LineFeed", withChar(0x000A), withHidden()},
        ShownCase{"CarriageReturn", withChar(0x000D), withHidden()},
        ShownCase{"Tab", withChar(0x0009), withHidden()},
        ShownCase{"Null", withChar(0x0000), withHidden()},
        ShownCase{"Delete", withChar(0x007F), withHidden()},
        ShownCase{"NextLine", withChar(0x0085), withHidden()},
        ShownCase{"LineSeparator", withChar(0x2028), withHidden()},
        ShownCase{"ParagraphSeparator", withChar(0x2029), withHidden()},
        // Outside the basic plane: one replacement for the surrogate pair.
        ShownCase{"TagCharacter", withChar(0xE0041), withHidden()},
        ShownCase{"LoneSurrogate", QStringLiteral("a") + QChar(0xD800) + QStringLiteral("b"),
                  withHidden()},
        ShownCase{"PlainName", QStringLiteral("part one (2).stl"),
                  QStringLiteral("part one (2).stl")},
        ShownCase{"HostName", QStringLiteral("models.example.com"),
                  QStringLiteral("models.example.com")},
        ShownCase{"ChineseAndEmoji", QStringLiteral("零件\U0001F600.stl"),
                  QStringLiteral("零件\U0001F600.stl")},
        ShownCase{"RightToLeftLetters", QStringLiteral("ملف.stl"), QStringLiteral("ملف.stl")},
        ShownCase{"Empty", QString(), QString()}),
    [](const ::testing::TestParamInfo<ShownCase> &param) { return std::string(param.param.name); });

} // namespace
