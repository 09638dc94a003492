/*
 * Pins how command text is escaped, unescaped, detected and parsed for the firmware, GRBL, Linux
 * and Windows flavours, mostly through tables of input and expected bytes. The fixture owns a
 * fresh manager for each test and turns its signals into lines of text, so a test can compare
 * results and announcements in order. Two things decide a result: the mode passed to the call and
 * the table that setMode() left active, and several tests set them against each other. Added rules
 * change the tables until they are reset.
 */
#include <machine/internal/EscapeSystemManager.h>

#include <support/QtPrinters.h>

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <gtest/gtest.h>

#include <tuple>
#include <utility>
#include <vector>

namespace {

// The size is passed explicitly because these texts contain zero bytes, at which the conversion
// from a plain C string would stop.
QByteArray bytes(const char *text, int size)
{
    return QByteArray(text, size);
}

// All four signals write into one list, so a test sees their order across kinds and also notices a
// signal it did not expect.
class CommandEscape : public ::testing::Test
{
protected:
    CommandEscape()
    {
        using E = EscapeSystemManager;
        QObject::connect(&esc, &E::escapePerformed, &esc,
                         [this](const QString &, const QString &, const QString &mode) {
                             events << QStringLiteral("escaped ") + mode;
                         });
        QObject::connect(&esc, &E::unescapePerformed, &esc,
                         [this](const QString &, const QString &, const QString &mode) {
                             events << QStringLiteral("unescaped ") + mode;
                         });
        QObject::connect(&esc, &E::escapeError, &esc,
                         [this](const QString &error, const QString &context) {
                             events << QStringLiteral("error %1 / %2").arg(error, context);
                         });
        QObject::connect(&esc, &E::modeChanged, &esc, [this](const QString &mode) {
            events << QStringLiteral("mode '%1'").arg(mode);
        });
    }

    EscapeSystemManager esc;
    QStringList events;
};

struct TextCase
{
    EscapeMode mode;
    QByteArray input;
    QByteArray expected;
};

TEST_F(CommandEscape, EscapesEachFlavour)
{
    // A literal such as "a\x01" "b" is split because a hexadecimal escape takes in every hex digit
    // after it: joined, the b would become part of the number and give the single byte 0x1B.
    const std::vector<TextCase> cases = {
        // The firmware's file command: blanks and '?' become placeholder bytes.
        {EscapeMode::Fenrik, "upload /sd/gcodes/a b?.nc\n",
         "upload\x01/sd/gcodes/a\x01" "b\x02.nc\\x0a"},
        {EscapeMode::Fenrik, "*!~\\", "\x03\x04\x05/"},
        {EscapeMode::Fenrik, "\x7f\xe9", "\\x7f\xe9"},
        {EscapeMode::Fenrik, bytes("\x00\x01\x1f", 3), "\\x00\\x01\\x1f"},
        // Real-time characters other than Ctrl-X stay: their rules are off.
        {EscapeMode::GRBL, "\x18!~?\t a", "\\x18!~?\\x09 a"},
        {EscapeMode::Linux, "a b$`\"'\\/", "a\\ b\\$\\`\\\"\\'\\\\/"},
        {EscapeMode::Windows, "a b&|<>^\\", "a^ b^&^|^<^>^^\\"},
        {EscapeMode::Auto, "C:\\my data", "C:\\my^ data"},
        {EscapeMode::Auto, "~/my data", "~/my\\ data"},
        {EscapeMode::Auto, "a\x01 b", "a\\x01\x01" "b"},
        {EscapeMode::Auto, "plain text?", "plain\x01text\x02"},
        // A mode without a table changes control characters only.
        {static_cast<EscapeMode>(99), "a b?\n", "a b?\\x0a"},
    };
    // The input is printed as hex on failure because many cases hold control bytes that would not
    // show in the output.
    for (const TextCase &c : cases) {
        EXPECT_EQ(esc.escapeString(c.input, c.mode), c.expected)
            << int(c.mode) << " " << c.input.toHex().constData();
    }
}

TEST_F(CommandEscape, UnescapesEachFlavour)
{
    // Incomplete or unknown sequences come back unchanged: "\x4" has one hex digit, "\xZZ1" has
    // none, and "\q" has no meaning. The firmware flavour is not symmetric for separators, as the
    // first case shows: "/sd/a" returns as "\sd\a".
    const std::vector<TextCase> cases = {
        {EscapeMode::Fenrik, "upload\x01/sd/a\x01" "b\x02.nc\\x0a", "upload \\sd\\a b?.nc\n"},
        {EscapeMode::Fenrik, "\x03\x04\x05", "*!~"},
        {EscapeMode::Fenrik, "\\x41", "A"},
        {EscapeMode::Fenrik, "ab\\x4", "ab\\x4"},
        {EscapeMode::Fenrik, "\\q", "\\q"},
        {EscapeMode::Fenrik, "\\7", "\x07"},
        {EscapeMode::Fenrik, "\\0", "\\0"},
        {EscapeMode::Fenrik, "\\n\\t\\\\", "\n\t\\"},
        {EscapeMode::Fenrik, "\\xZZ1", "\\xZZ1"},
        {EscapeMode::Fenrik, "\\x00", bytes("\x00", 1)},
        {EscapeMode::Fenrik, "end\\", "end\\"},
        {EscapeMode::GRBL, "\\x18!", "\x18!"},
        {EscapeMode::Linux, "a\\ b\\$c\\\\\\`", "a b$c\\`"},
        {EscapeMode::Windows, "a^ b^&^^^|", "a b&^|"},
        {EscapeMode::Auto, "C:\\my^ data", "C:\\my data"},
    };
    for (const TextCase &c : cases) {
        EXPECT_EQ(esc.unescapeString(c.input, c.mode), c.expected)
            << int(c.mode) << " " << c.input.toHex().constData();
    }
}

// Slashes stand for backslashes in the firmware flavour and backslashes start
// sequences elsewhere, so the texts leave both out.
TEST_F(CommandEscape, EveryOtherByteSurvivesARoundTrip)
{
    QByteArray all;
    // The counter is an int because an 8-bit type could never reach 256 and the loop would not
    // end. The text gets 254 bytes, zero among them.
    for (int b = 0; b < 256; ++b) {
        if (b != '/' && b != '\\')
            all.append(static_cast<char>(b));
    }
    const QList<QByteArray> texts = {all, "upload /sd/gcodes/a b?.nc\n" + QByteArray(),
                                     "G0 X1 Y2 ; ok! ~ * ?", "^^ $$ \"'` &|<>"};
    for (EscapeMode mode :
         {EscapeMode::GRBL, EscapeMode::Fenrik, EscapeMode::Linux, EscapeMode::Windows}) {
        for (QByteArray text : texts) {
            // The upload text contains slashes, which would come back as backslashes in the
            // firmware flavour. They are replaced before escaping, and the result is compared with
            // the replaced text.
            text.replace('/', '_');
            const QByteArray escaped = esc.escapeString(text, mode);
            EXPECT_EQ(esc.unescapeString(escaped, mode), text) << int(mode);
        }
    }
}

TEST_F(CommandEscape, RefusesEmptyAndOverlongInput)
{
    EXPECT_EQ(esc.escapeString(QByteArray(), EscapeMode::Fenrik), QByteArray());
    // A blank becomes exactly one placeholder byte, so the output is as long as the input and
    // shows that the limit itself is still accepted. One byte more and the text comes back
    // unchanged, with an error.
    const QByteArray longest(EscapeSystemManager::MAX_INPUT_LENGTH, ' ');
    EXPECT_EQ(esc.escapeString(longest, EscapeMode::Fenrik),
              QByteArray(EscapeSystemManager::MAX_INPUT_LENGTH, '\x01'));
    const QByteArray tooLong = longest + ' ';
    EXPECT_EQ(esc.escapeString(tooLong, EscapeMode::Fenrik), tooLong);
    EXPECT_EQ(esc.unescapeString(QByteArray(), EscapeMode::Fenrik), QByteArray());
    EXPECT_EQ(esc.unescapeString(tooLong, EscapeMode::Fenrik), tooLong);

    // Five calls give five events: a refused input reports its error and no "escaped" or
    // "unescaped" event beside it.
    const QStringList expected = {
        "error Input string is empty / escapeString",
        "escaped Fenrik",
        "error Input string too long / escapeString",
        "error Input string is empty / unescapeString",
        "error Input string too long / unescapeString",
    };
    EXPECT_EQ(events, expected);
}

TEST_F(CommandEscape, SignalsNameTheModeUsed)
{
    esc.escapeString(QByteArray("a"), EscapeMode::GRBL);
    esc.escapeString(QByteArray("a"), EscapeMode::Linux);
    esc.unescapeString(QByteArray("a"), EscapeMode::Windows);
    esc.escapeString(QByteArray("C:\\x"), EscapeMode::Auto);
    // The reported name is not always the requested one. On a fresh manager GRBL is announced as
    // itself, while the Linux, Windows and Auto requests here are all announced as Fenrik.
    const QStringList expected = {"escaped GRBL", "escaped Fenrik", "unescaped Fenrik",
                                  "escaped Fenrik"};
    EXPECT_EQ(events, expected);
}

TEST_F(CommandEscape, AutoModeKeepsActiveTableAndEscapesControlsOnly)
{
    // The mode is set to GRBL twice, but the expected list has one "mode 'GRBL'" entry: setting
    // the mode that is already active announces nothing.
    esc.setMode(EscapeMode::GRBL);
    esc.setMode(EscapeMode::GRBL);
    esc.setMode(EscapeMode::Auto);
    // The GRBL table stays active: its '!' rule is off, Ctrl-X is special.
    EXPECT_FALSE(esc.isSpecialCharacter('!', EscapeMode::Auto));
    EXPECT_TRUE(esc.isSpecialCharacter('\x18', EscapeMode::Auto));
    EXPECT_EQ(esc.escapeString(QByteArray("a b?\n"), EscapeMode::Auto), QByteArray("a b?\\x0a"));
    // A value outside the named modes still counts as a change and is announced, with an empty
    // name.
    esc.setMode(static_cast<EscapeMode>(99));
    const QStringList expected = {"mode 'GRBL'", "mode 'Auto'", "escaped Auto", "mode ''"};
    EXPECT_EQ(events, expected);
}

TEST_F(CommandEscape, SetModeChangesWhatParsesAndDetects)
{
    // The same text is judged twice because a leading slash alone does not settle the flavour: it
    // is firmware on a fresh manager and Linux once that mode is active.
    EXPECT_EQ(esc.detectMode("/data"), EscapeMode::Fenrik);
    esc.setMode(EscapeMode::Linux);
    EXPECT_EQ(esc.detectMode("/data"), EscapeMode::Linux);
    // The active table's sequences are known whatever mode is asked for.
    EXPECT_EQ(esc.parseEscapeSequence("\\$", EscapeMode::Windows), '$');
    EXPECT_EQ(esc.unescapeString(QByteArray("a\\ b"), EscapeMode::Fenrik), QByteArray("a b"));
}

TEST_F(CommandEscape, DetectsFlavourFromText)
{
    // Texts with two hints show which one wins: a drive prefix beats "~/", and the placeholder
    // byte 0x05 beats Ctrl-X. The drive needs its backslash, since "C:/data" is not taken for
    // Windows.
    const std::vector<std::pair<QByteArray, EscapeMode>> cases = {
        {"C:\\data", EscapeMode::Windows}, {"~/data", EscapeMode::Linux},
        {"/data", EscapeMode::Fenrik},     {"a\x03", EscapeMode::Fenrik},
        {"\x18", EscapeMode::GRBL},        {"\x18\x05", EscapeMode::Fenrik},
        {"C:\\~/x", EscapeMode::Windows},  {"C:/data", EscapeMode::Fenrik},
    };
    for (const auto &c : cases)
        EXPECT_EQ(esc.detectMode(c.first), c.second) << c.first.constData();
}

TEST_F(CommandEscape, LooksUpSequencesAndSpecialCharacters)
{
    EXPECT_EQ(esc.escapeSequenceFor(' ', EscapeMode::Fenrik), QByteArray("\x01"));
    EXPECT_EQ(esc.escapeSequenceFor('!', EscapeMode::GRBL), QByteArray("!"));
    // A character without a rule gets a backslash, x and two hex digits, even a plain letter.
    // escapeString() does not use this fallback for printable characters, which it leaves as they
    // are.
    EXPECT_EQ(esc.escapeSequenceFor('A', EscapeMode::Fenrik), QByteArray("\\x41"));
    EXPECT_EQ(esc.escapeSequenceFor('\xe9', EscapeMode::Linux), QByteArray("\\xe9"));
    EXPECT_EQ(esc.escapeSequenceFor('^', EscapeMode::Auto), QByteArray("\\x5e"));

    struct Special
    {
        char c;
        EscapeMode mode;
        bool special;
    };
    const std::vector<Special> specials = {
        {'!', EscapeMode::GRBL, false},  {'\x18', EscapeMode::GRBL, true},
        {'$', EscapeMode::Linux, true},  {'$', EscapeMode::Fenrik, false},
        {'\n', EscapeMode::Fenrik, true}, {'a', EscapeMode::Fenrik, false},
        // Not in the GRBL table, but the active (firmware) table has a rule.
        {'*', EscapeMode::GRBL, true},   {' ', static_cast<EscapeMode>(42), true},
    };
    for (const Special &s : specials)
        EXPECT_EQ(esc.isSpecialCharacter(s.c, s.mode), s.special) << s.c << int(s.mode);
}

TEST_F(CommandEscape, ParsesEscapeSequences)
{
    // A result of 0 is ambiguous: it stands for the sequence "\0" and also for text that is no
    // sequence, such as "a" or "\8". Octal reading stops at the first digit that does not fit, so
    // "\18" gives 1. Too large a value keeps its low eight bits: "\777" is 511, or 0x1FF, and
    // gives 0xFF. One hex digit is enough here, while unescapeString() leaves "\x4" alone.
    const std::vector<std::pair<QByteArray, char>> cases = {
        {"a", 0},        {"\\n", '\n'},     {"\\v", '\v'},   {"\\\"", '"'},
        {"\\0", 0},      {"\\x41", 'A'},    {"\\x4", 4},     {"\\xg1", 0},
        {"\\101", 'A'},  {"\\777", '\xff'}, {"\\18", 1},     {"\\8", 0},
        {"\\ ", 0},      {"\x01", 0},       {"^&", 0},       {"\\x-1", '\xff'},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(esc.parseEscapeSequence(c.first, EscapeMode::Fenrik), c.second)
            << c.first.constData();
    }
    // These two sequences gave 0 in the firmware flavour above; with the matching mode they
    // resolve.
    EXPECT_EQ(esc.parseEscapeSequence("^&", EscapeMode::Windows), '&');
    EXPECT_EQ(esc.parseEscapeSequence("\\ ", EscapeMode::Linux), ' ');
}

TEST_F(CommandEscape, ChecksWhetherTextIsEscaped)
{
    EXPECT_TRUE(esc.isEscaped(QByteArray(), EscapeMode::Fenrik));
    // The blank passes because its placeholder byte occurs later in the text: positions are not
    // compared. The raw line feed does not make the text count as unescaped either.
    EXPECT_TRUE(esc.isEscaped("a b\x01\n", EscapeMode::Fenrik));
    EXPECT_FALSE(esc.isEscaped("a?b", EscapeMode::Fenrik));
    EXPECT_TRUE(esc.isEscaped("a$b", EscapeMode::Windows));
    EXPECT_FALSE(esc.isEscaped("a$b", EscapeMode::Linux));
    EXPECT_TRUE(esc.isEscaped("a\\$b\\\\", EscapeMode::Linux));
    // Each special character's sequence must occur somewhere, the caret's too.
    EXPECT_FALSE(esc.isEscaped("a^&b", EscapeMode::Windows));
    EXPECT_TRUE(esc.isEscaped("a^&b^^", EscapeMode::Windows));
}

TEST_F(CommandEscape, BuildsArgumentsCommandsAndLists)
{
    EXPECT_EQ(esc.escapeArgument("a b", EscapeMode::Auto), QByteArray("a\x01" "b"));
    EXPECT_EQ(esc.escapeArgument("a b", EscapeMode::Linux), QByteArray("a\\ b"));
    // Only the arguments are escaped. The blanks that join the parts stay real blanks, so a blank
    // inside a file name can still be told from a separator.
    EXPECT_EQ(esc.buildCommand("upload", {"/sd/a b.nc", "x?"}, EscapeMode::Fenrik),
              QByteArray("upload /sd/a\x01" "b.nc x\x02"));
    EXPECT_EQ(esc.escapeList({"a b", "c*"}, EscapeMode::Fenrik),
              (QList<QByteArray>{"a\x01" "b", "c\x03"}));

    // A rule that writes a blank leaves one in the argument: it gets quoted.
    esc.addRule(' ', " _", QStringLiteral("Space"), 2);
    EXPECT_EQ(esc.escapeArgument("a b", EscapeMode::Fenrik), QByteArray("\"a _b\""));
    // The added rule applies in the Windows flavour too, but there the argument is not put in
    // quotes.
    EXPECT_EQ(esc.escapeArgument("a b", EscapeMode::Windows), QByteArray("a _b"));
}

TEST_F(CommandEscape, ConvertsAndNormalisesPaths)
{
    EXPECT_EQ(esc.convertPath("C:\\my data\\a.nc", EscapeMode::Auto),
              QByteArray("C:\\my^ data\\a.nc"));
    EXPECT_EQ(esc.convertPath("/sd/my data/a.nc", EscapeMode::Auto),
              QByteArray("/sd/my\\ data/a.nc"));
    // The path is normalised as well as escaped: the drive "C:" turns into a first directory "/C",
    // the backslashes into slashes, and the blank into its placeholder.
    EXPECT_EQ(esc.convertPath("C:\\data\\a b.nc", EscapeMode::Fenrik),
              QByteArray("/C/data/a\x01" "b.nc"));
    EXPECT_EQ(esc.convertPath("/sd/a.nc", EscapeMode::Windows), QByteArray("\\sd\\a.nc"));

    // The flag chooses forward slashes when true and backslashes when false. Each letter followed
    // by a colon is read as a drive, wherever it stands: "a:b:" becomes "/a/b". A digit before the
    // colon is no drive, so "1:2" keeps it.
    const std::vector<std::tuple<QByteArray, bool, QByteArray>> cases = {
        {"C:\\data\\a.nc", true, "/C/data/a.nc"},
        {"/sd/x", false, "\\sd\\x"},
        {"a:b:", true, "/a/b"},
        {"1:2\\3", true, "1:2/3"},
        {"", true, ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(EscapeSystemManager::normalizePath(std::get<0>(c), std::get<1>(c)),
                  std::get<2>(c));
}

TEST_F(CommandEscape, AddedRulesReachEveryTableUntilReset)
{
    esc.addRule('#', "\x06", QStringLiteral("Hash"), 1);
    EXPECT_EQ(esc.escapeString(QByteArray("#"), EscapeMode::Linux), QByteArray("\x06"));
    EXPECT_EQ(esc.escapeString(QByteArray("#"), EscapeMode::GRBL), QByteArray("\x06"));
    EXPECT_EQ(esc.unescapeString(QByteArray("\x06"), EscapeMode::Fenrik), QByteArray("#"));

    // An empty escaped text could never be stepped over; it is refused.
    esc.addRule('%', QByteArray(), QStringLiteral("Percent"), 1);
    EXPECT_EQ(esc.escapeString(QByteArray("%"), EscapeMode::Fenrik), QByteArray("%"));
    EXPECT_EQ(esc.unescapeString(QByteArray("a%b"), EscapeMode::Fenrik), QByteArray("a%b"));

    esc.resetTables();
    EXPECT_EQ(esc.escapeString(QByteArray("#"), EscapeMode::Linux), QByteArray("#"));
    // The reset must also leave the built-in rules in place, not just drop the added one.
    EXPECT_EQ(esc.escapeString(QByteArray("a b"), EscapeMode::Fenrik), QByteArray("a\x01" "b"));
}

TEST_F(CommandEscape, TextOverloadConvertsThroughUtf8)
{
    // The accented letter is two bytes in UTF-8, both above 0x7F. Neither is escaped, so the
    // result is still valid UTF-8 and converts back to the same letter.
    EXPECT_EQ(esc.escapeString(QStringLiteral("é b"), EscapeMode::Fenrik),
              QString::fromUtf8("é\x01" "b"));
}

TEST(EscapeModule, IsAModuleWithItsOwnClassName)
{
    EscapeSystemManager esc;
    // A QObject class without its own Q_OBJECT macro would report the name of its base here.
    EXPECT_STREQ(esc.metaObject()->className(), "EscapeSystemManager");
    ModuleBase &base = esc;
    base.initialize();
    base.cleanup();
}

} // namespace
