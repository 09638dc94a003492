// The readers' number conversion must give the very double, and stop at the very character,
// that the general conversion gives, whichever way it takes.

#include <gcode/reader/internal/GcodeText.h>

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>

namespace {

// The reference: from_chars after the sign the readers take themselves.
bool reference(const std::string &text, double &value, std::size_t &used)
{
    // The sign is taken off here because from_chars accepts a leading '-' but not a '+'.
    std::size_t first = 0;
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        first = 1;
    }
    double parsed = 0;
    const auto result = std::from_chars(text.data() + first, text.data() + text.size(), parsed);
    // A number outside a double's range fails here too, so each case below must be one that a
    // double can hold.
    if (result.ec != std::errc())
        return false;
    // Negating after the parse keeps the sign of zero: "-0" gives -0.0.
    value = negative ? -parsed : parsed;
    // Counted from the start of the text, sign included: "-123.456X" uses 8 characters.
    used = std::size_t(result.ptr - text.data());
    return true;
}

// Comparing with == would take 0.0 and -0.0 as equal; their bits differ.
std::uint64_t bitsOf(double v)
{
    std::uint64_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return bits;
}

void expectSameAsReference(const std::string &text)
{
    double expected = 0;
    std::size_t expectedUsed = 0;
    ASSERT_TRUE(reference(text, expected, expectedUsed)) << text;
    double value = 0;
    std::size_t used = 0;
    ASSERT_EQ(GcodeText::toDouble(text, value, &used), GcodeText::Conversion::Ok) << text;
    EXPECT_EQ(bitsOf(value), bitsOf(expected)) << text;
    EXPECT_EQ(used, expectedUsed) << text;
}

TEST(DecimalConversion, GivesTheGeneralConversionsValueAndEnd)
{
    // From 2^53 = 9007199254740992 on, doubles are 2 apart: 9007199254740993 is a tie and rounds
    // to the even 9007199254740992, while the .5 after it tips the next case up to
    // 9007199254740994. Others end in letters, a second point or an exponent without digits, where
    // the end position matters.
    const char *const cases[] = {"0",
                                 "-0",
                                 "+3",
                                 "7.",
                                 ".5",
                                 "-.5",
                                 "0.1",
                                 "0.3",
                                 "12.345",
                                 "-123.456X",
                                 "1.2.3",
                                 "5Y7",
                                 "1e5",
                                 "1.5E-3",
                                 "2.e2",
                                 "9007199254740992",
                                 "9007199254740993",
                                 "9007199254740993.5",
                                 "0.0000000000000000000001",
                                 "0.00000000000000000000001",
                                 "1234567890123456789",
                                 "12345678901234567890",
                                 "0000000000000000000001.25",
                                 "4503599627370497.5",
                                 "0.1234567890123456789",
                                 "99999999999999999.9",
                                 "1e",
                                 "3.14e+",
                                 "1.7976931348623157e308"};
    for (const char *text : cases)
        expectSameAsReference(text);
}

TEST(DecimalConversion, RandomDecimalsMatchBitForBit)
{
    std::mt19937_64 random(33);
    for (int i = 0; i < 200000; ++i) {
        const int digits = 1 + int(random() % 19);
        std::string text;
        if (random() % 3 == 0)
            text += '-';
        for (int d = 0; d < digits; ++d)
            text += char('0' + random() % 10);
        // The number of digits after the point, from none to all of them: "123" becomes "123." for
        // 0 and ".123" for 3. Counting from the end keeps the point behind a '-'.
        const int point = int(random() % std::uint64_t(digits + 1));
        text.insert(text.size() - std::size_t(point), ".");
        expectSameAsReference(text);
        // An ASSERT in the helper leaves only the helper, so the loop has to stop itself at the
        // first text that differs.
        if (HasFailure())
            return;
    }
}

} // namespace
