// Number forms of the G-code text: rounding, shortest and stream forms, read-back.
#include <gcode/text/Format.h>
#include <gcode/text/GcodeNumbers.h>
#include <gcode/writer/internal/ShortPrograms.h>
#include <gcode/writer/GcodeWriter.h>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <limits>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace {

struct Rounded
{
    float stored;
    const char *printed;
};

class WrittenRounding : public testing::TestWithParam<Rounded>
{
};

TEST_P(WrittenRounding, PrintsShortestForm)
{
    // The value is rounded to thousandths before fmt picks the shortest digits: 12.3455f times
    // 1000 lands on 12345.5, goes up to 12346 and prints as 12.346. A negative value that rounds
    // to nothing keeps its sign, hence "-0" for -0.0004f.
    EXPECT_EQ(fmt::format("{}", gcode::roundWritten(GetParam().stored)), GetParam().printed);
}

// The float 2.6745f lies below 2.6745, its product with 1000 narrowed to float is 2674.5: the
// narrowing rounds it up.
INSTANTIATE_TEST_SUITE_P(Values, WrittenRounding,
                         testing::Values(Rounded{12.3455f, "12.346"}, Rounded{2.6745f, "2.675"},
                                         Rounded{0.1235f, "0.124"}, Rounded{0.0005f, "0.001"},
                                         Rounded{-0.0005f, "-0.001"}, Rounded{-0.0004f, "-0"},
                                         Rounded{100.0f, "100"}, Rounded{1234.5678f, "1234.568"},
                                         Rounded{12.345f, "12.345"}),
                         [](const testing::TestParamInfo<Rounded> &caseInfo) {
                             // Test names may hold only letters, digits and underscores, so the
                             // index names the case; a printed value with its point or minus sign
                             // could not.
                             return "Case" + std::to_string(caseInfo.index);
                         });

TEST(NumberForms, FeedsPrintUnroundedAndStreamFormKeepsSixDigits)
{
    // For a float, fmt prints the fewest digits that read back as the same float, so 33.333333f
    // shows as 33.333332. The stream form stops at six significant digits instead, which turns
    // 12345.67 into 12345.7.
    EXPECT_EQ(fmt::format("{}", 1000.0f), "1000");
    EXPECT_EQ(fmt::format("{}", 33.333333f), "33.333332");
    EXPECT_EQ(gcode::Format::format("{0}", 12345.67), "12345.7");
    EXPECT_EQ(fmt::format("{}", 12345.67), "12345.67");
    EXPECT_EQ(gcode::roundWrittenDouble(double(2.6745f)), 2.674); // no narrowing to float
}

TEST(NumberForms, FormatCoordinateCutsAfterTwoDecimals)
{
    // The value is multiplied by the second argument first: 1.23456 becomes 123.456 and loses its
    // last digit rather than rounding to 123.46. The cut is not a bare truncation, though:
    // 199.9999999 has to give 200.00, not 199.99. A tiny negative value keeps its minus sign.
    EXPECT_EQ(gcode::formatCoordinate(1.23456, 100), "123.45");
    EXPECT_EQ(gcode::formatCoordinate(0.5, 100), "50.00");
    EXPECT_EQ(gcode::formatCoordinate(1.999999999, 100), "200.00");
    EXPECT_EQ(gcode::formatCoordinate(-0.0001, 100), "-0.01");
    EXPECT_EQ(gcode::formatCoordinate(-1e-8, 100), "-0.00");
    EXPECT_EQ(gcode::formatSmallInteger(0), "0");
    EXPECT_EQ(gcode::formatSmallInteger(9999), "9999");
}

TEST(NumberForms, FixedFormPrintsAsPrintfInTheCLocale)
{
    // printf is the reference: ties of the exact binary value, negative zero, large values
    // and NaN must come out as it prints them.
    const double values[] = {0.0,
                             -0.0,
                             2.5,
                             0.125,
                             0.0625,
                             1.0005,
                             -1.00005,
                             123456.7891,
                             1e-7,
                             -2.675,
                             1e21,
                             33.333333,
                             std::numeric_limits<double>::quiet_NaN(),
                             std::numeric_limits<double>::infinity()};
    for (const double value : values) {
        for (const int decimals : {0, 2, 3, 4, 5, 6, 7}) {
            // Even the largest double fits with 7 decimals: sign, 309 digits, point, decimals and
            // end byte make 319 characters.
            char reference[400];
            // Prints with a point because a program starts in the "C" locale; a test that changes
            // the locale must put it back, or this reference changes with it.
            std::snprintf(reference, sizeof reference, "%.*f", decimals, value);
            EXPECT_EQ(gcode::fixedNumber(value, decimals), reference)
                << value << " with " << decimals << " decimals";
        }
    }
}

TEST(NumberForms, TrimmedFormCutsTrailingZerosAndPoint)
{
    // All cases are rounded to 4 decimals before anything is cut: -0.00001 becomes -0.0000 and
    // then -0. Only zeros behind the point go, so 100.0 keeps both of its own.
    const struct
    {
        double value;
        const char *printed;
    } cases[] = {{2.5, "2.5"},   {3.0, "3"},          {-0.0, "-0"},        {-0.00001, "-0"},
                 {100.0, "100"}, {1.23456, "1.2346"}, {0.00005, "0.0001"}, {10.1, "10.1"}};
    for (const auto &c : cases)
        EXPECT_EQ(gcode::trimmedNumber(c.value, 4), c.printed) << c.value;
    EXPECT_EQ(gcode::trimmedWord('X', 2.5, 4), "X2.5");
    EXPECT_EQ(gcode::fixedWord('F', 300.0, 3), "F300.000");
}

TEST(NumberForms, EmitsRapidsOnlyWhenTheWrittenValueChanges)
{
    gcode::GcodeWriter w;
    w.lastX = 10.0f;
    w.lastY = 20.0f;
    std::string out;
    // X is left out because 10.0004 and the last X of 10 are the same once rounded to thousandths.
    w.emitXY(out, {10.0004f, 25.0f}, false);
    EXPECT_EQ(out, "G0 Y25\n");
    out.clear();
    // The call before wrote Y25, yet going to Y 20.0001 now writes nothing. So emitXY compares
    // with lastX and lastY without moving them, and keeping them current is up to the caller.
    w.emitXY(out, {10.0004f, 20.0001f}, false);
    EXPECT_EQ(out, "");
    // The last argument forces both words out, even where neither written value has changed.
    w.emitXY(out, {10.0004f, 20.0001f}, true);
    EXPECT_EQ(out, "G0 X10 Y20\n");
    out.clear();
    // A thousandth is a change: hundredths would have let it pass unwritten.
    w.emitXY(out, {10.004f, 20.0f}, false);
    EXPECT_EQ(out, "G0 X10.004\n");

    out.clear();
    w.lastZ = 5.0f;
    // Unlike emitXY, emitZ keeps its own record. A height that prints the same leaves lastZ alone;
    // one that is written stores the unrounded 5.0006f, not the printed 5.001.
    w.emitZ(out, 5.0004f);
    EXPECT_EQ(out, "");
    EXPECT_EQ(w.lastZ, 5.0f);
    w.emitZ(out, 5.0006f);
    EXPECT_EQ(out, "G0 Z5.001\n");
    EXPECT_EQ(w.lastZ, 5.0006f);

    out.clear();
    // The state object carries the last angle between the static calls: a new one lets the first
    // angle through, and the repeated 30.001 is dropped. Printing 30.001 as C30 shows that angles
    // keep fewer than three decimals, unlike X and Z.
    gcode::KnifeAngleState knife;
    gcode::GcodeWriter::emitKnifeAngle(out, knife, 30.001);
    gcode::GcodeWriter::emitKnifeAngle(out, knife, 30.001);
    gcode::GcodeWriter::emitKnifeAngle(out, knife, -45.5);
    EXPECT_EQ(out, "G1 C30\nG1 C-45.5\n");
}

TEST(NumberForms, ReadsWordsBackOrFails)
{
    bool found = false;
    EXPECT_EQ(gcode::readWordValue("G1 X10.5 Y-3 Z2", ' ', "Y", found), -3.0);
    EXPECT_TRUE(found);
    // A missing word gives 0, which is also a value a word may have, so only the flag tells them
    // apart. The flag was true from the call before, which proves that it is cleared as well as
    // set.
    EXPECT_EQ(gcode::readWordValue("G1 X10.5 Y-3 Z2", ' ', "A", found), 0.0);
    EXPECT_FALSE(found);
    EXPECT_EQ(gcode::readWordValue("G1 X1.5", ' ', "X", found), 1.5);
    // A letter without a number and a number beyond any double both throw, as std::stod does;
    // neither is reported as a missing word.
    EXPECT_THROW(gcode::readWordValue("G1 X", ' ', "X", found), std::invalid_argument);
    EXPECT_THROW(gcode::readWordValue("G1 X1e999", ' ', "X", found), std::out_of_range);
    EXPECT_EQ(gcode::readWordValueOr("G0 X1", ' ', "Z", 15.0), 15.0);
}

TEST(NumberForms, PrintsAndReadsWithADotUnderACommaLocale)
{
    // Copied into a string because the pointer setlocale() returns may no longer hold the old name
    // after the next call.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    // Tried before std::locale, whose constructor throws for an unknown name. A failed setlocale()
    // changes nothing, so skipping here leaves nothing to restore.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
    // Streams follow the C++ global locale, printf and strtod the C one: set both.
    const std::locale previous = std::locale::global(std::locale("de_DE.UTF-8"));
    const std::string stream = gcode::Format::format("G0 Z{0} S{1}\n", 12.5, 0.25f);
    const std::string cut = gcode::formatCoordinate(0.5, 100);
    bool found = false;
    const double read = gcode::readWordValue("G1 X1.5", ' ', "X", found);
    std::string raster;
    gcode::writeRasterPoint(raster, 1.25, 2.5, 0);
    const std::string fixed = gcode::fixedWord('F', 1.5, 3) + gcode::trimmedWord('Z', 2.25, 4);
    // Results are only collected under the comma locale and checked after it is gone, so failure
    // messages and later tests are not affected. The C locale is set last because
    // std::locale::global() may change it too.
    std::locale::global(previous);
    std::setlocale(LC_ALL, before.c_str());
    EXPECT_EQ(stream, "G0 Z12.5 S0.25\n");
    EXPECT_EQ(cut, "50.00");
    EXPECT_EQ(read, 1.5);
    EXPECT_EQ(raster, "G0 X125.00 Y250.00 S0\n");
    EXPECT_EQ(fixed, "F1.500Z2.25");
}

TEST(NumberForms, RasterPointsOpenBurnRunsWithG1)
{
    // One string takes all points in order. Power 0 moves with G0, the first powered point opens
    // the run with G1, and the next leaves the command out because G1 stays in force until another
    // motion command.
    std::string out;
    gcode::writeRasterPoint(out, 0.0, 0.0, 0);
    gcode::writeRasterPoint(out, 0.01, 0.0, 100);
    gcode::writeRasterPoint(out, 0.02, 0.0, 100);
    EXPECT_EQ(out, "G0 X0.00 Y0.00 S0\nG1 X1.00 Y0.00 S100\nX2.00 Y0.00 S100\n");
}

struct Formatted
{
    // Becomes part of the test name, so it must be unique and made of letters, digits or
    // underscores.
    const char *name;
    // Already formatted while the parameter list is built, before any test runs; the test body
    // only compares two strings.
    std::string text;
    std::string expected;
};

class FormatFormatter : public testing::TestWithParam<Formatted>
{
};

TEST_P(FormatFormatter, GivesTheText)
{
    EXPECT_EQ(GetParam().text, GetParam().expected);
}

// Malformed patterns must not throw: an index without an argument prints nothing, a placeholder
// without digits takes argument 0, and an unclosed brace stays as text. Only the opening brace
// pair is folded, so "{{0}}" gives "{0}}". A field width pads on the left when positive and on the
// right when negative.
INSTANTIATE_TEST_SUITE_P(
    Texts, FormatFormatter,
    testing::Values(
        Formatted{"WholeHeight", gcode::Format::format("G0 Z{0}\n", 5.0), "G0 Z5\n"},
        Formatted{"HalfHeight", gcode::Format::format("G0 Z{0}\n", 12.5), "G0 Z12.5\n"},
        Formatted{"Spindle", gcode::Format::format("S{0} M3\n", 12000.0f), "S12000 M3\n"},
        Formatted{"LargeSpindle", gcode::Format::format("S{0} M3\n", 1234567.0f),
                  "S1.23457e+06 M3\n"},
        Formatted{"Arc", gcode::Format::format("{0} X{1} Y{2} I{3} J{4}", "G2", 10.0, 20.5, -5.0, 0.0),
                  "G2 X10 Y20.5 I-5 J0"},
        Formatted{"SixDigits", gcode::Format::format("{0}", 12345.678), "12345.7"},
        Formatted{"Exponent", gcode::Format::format("{0}", 0.00001), "1e-05"},
        Formatted{"IndexPastEnd", gcode::Format::format("{1}", 1), ""},
        Formatted{"NegativeIndex", gcode::Format::format("{-1}", 1), ""},
        Formatted{"NoDigits", gcode::Format::format("{}{x}", 7), "77"},
        Formatted{"Escape", gcode::Format::format("{{0}}", 7), "{0}}"},
        Formatted{"Unclosed", gcode::Format::format("abc{", 7), "abc{"},
        Formatted{"UnclosedIndex", gcode::Format::format("a{0", 7), "a{0"},
        Formatted{"RightField", gcode::Format::format("{0,5}", 42), "   42"},
        Formatted{"LeftField", gcode::Format::format("{0,-5}|", 42), "42   |"},
        Formatted{"SpecIgnored", gcode::Format::format("{0:F2}", 3.14159), "3.14159"},
        Formatted{"ToolComment", gcode::Format::format("; T{0}-{1}\n", 3, std::string("Ball")),
                  "; T3-Ball\n"}),
    [](const testing::TestParamInfo<Formatted> &caseInfo) { return std::string(caseInfo.param.name); });

// Values across every decade from denormals to the largest, each boundary where the printed
// form may switch between fixed and exponent notation, and the hundredths the writers print.
template <typename T>
std::vector<T> sweepValues()
{
    std::vector<T> values = {T(0), -T(0), T(1e-3), T(9.999e-4), T(1e-4), T(9.9999e-5),
                             T(1e-5), T(0.1), T(0.3), T(2.675), T(1e15), T(9.99999e14),
                             T(1e16), T(123456.78), std::numeric_limits<T>::min(),
                             std::numeric_limits<T>::denorm_min(), std::numeric_limits<T>::max(),
                             std::numeric_limits<T>::infinity(),
                             -std::numeric_limits<T>::infinity(),
                             std::numeric_limits<T>::quiet_NaN()};
    // A fixed start makes each run produce the same values, so a failure can be repeated. It must
    // not be 0, since the shifts and exclusive ors below would then yield 0 forever.
    std::uint64_t state = 88172645463325252ull;
    for (int k = 0; k < 20000; ++k) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        // Gives exponents from -25 to 24, which stay within the range of float as well as double.
        const int decade = int(state % 50) - 25;
        // Dropping 11 bits leaves 53, as many as a double holds exactly, so the quotient lies in
        // [0, 1) and never reaches 1.
        const double mantissa = double(state >> 11) / double(1ull << 53);
        T value = T(mantissa * std::pow(10.0, decade));
        if (k % 3 == 0)
            value = T(gcode::roundWritten(double(value)));
        values.push_back(state & (1ull << 60) ? -value : value);
    }
    // The step is added up rather than computed from an index, so small errors gather and values
    // with long digit strings mix with clean hundredths.
    for (double v = -2.0; v <= 2.0; v += 0.01)
        values.push_back(T(v));
    return values;
}

// A failed ASSERT leaves only this function, at the first wrong value, so the float sweep still
// runs after a failure in the double sweep. Comparing text also lets NaN match itself.
template <typename T>
void expectShortestFormAsFmt()
{
    for (const T value : sweepValues<T>()) {
        // Starts with text in place, to show that appendShortest() adds to the string and does not
        // replace it.
        std::string out = "X";
        gcode::appendShortest(out, "{} Y{}", value, value);
        const std::string expected = fmt::format("X{} Y{}", value, value);
        ASSERT_EQ(out, expected) << "value " << fmt::format("{:a}", value);
    }
}

TEST(NumberForms, ShortestFormPrintsAsFmtDoes)
{
    expectShortestFormAsFmt<double>();
    expectShortestFormAsFmt<float>();
    // Text, integers and placeholders other than "{}" print through fmt itself.
    std::string out;
    gcode::appendShortest(out, "{} X{} {{ {:.3f} {}", "G1", 1.5, 2.0, 42);
    EXPECT_EQ(out, "G1 X1.5 { 2.000 42");
}

// Whole hundredths and whole floats print from their integer digits: every one of them
// around zero, and samples up to and past the ends of the short cut, as fmt prints them.
TEST(NumberForms, HundredthsPrintAsFmtDoes)
{
    auto expectBoth = [](double value) {
        std::string out;
        gcode::appendShortest(out, "{} {}", value, -value);
        ASSERT_EQ(out, fmt::format("{} {}", value, -value)) << fmt::format("{:a}", value);
    };
    for (long long k = 0; k <= 400000; ++k)
        expectBoth(double(k) / 100.0);
    // k goes 1, 4, 13, 40 and so on, reaching every magnitude in few steps. The bound keeps k * 3
    // + 1 far below the overflow of long long.
    for (long long k = 1; k < 1000000000000000000ll / 7; k = k * 3 + 1) {
        for (long long d = -3; d <= 3; ++d) {
            expectBoth(double(k + d) / 100.0);
            // The neighbouring double towards zero is no longer a clean hundredth and needs its
            // full digits: beside 0.01 lies 0.009999999999999998. A short cut that accepted it as
            // a hundredth would print 0.01.
            expectBoth(std::nextafter(double(k + d) / 100.0, 0.0));
            expectBoth(gcode::roundWritten(double(k + d) / 100.0));
        }
    }
    // About 200 whole numbers within a thousandth of each edge, divided by 100. From
    // 9007199254740992, which is 2^53, doubles no longer hold every whole number.
    for (double edge : {1e13, 1e15, 1e16, 9007199254740992.0, 35184372088832.0})
        for (double v = edge * 0.999; v < edge * 1.001; v += edge * 1e-5)
            expectBoth(double(std::llround(v)) / 100.0);
    // Floats hold every whole number up to 16777216; 16777217.0f is already rounded to that value,
    // and 8388607.5f is a half that must not pass as whole.
    for (float f : {0.0f, 1.0f, 16777215.0f, 16777216.0f, 16777217.0f, 8388607.5f, 1e7f, 1e8f}) {
        std::string out;
        gcode::appendShortest(out, "{} {}", f, -f);
        ASSERT_EQ(out, fmt::format("{} {}", f, -f));
    }
    for (int k = 0; k < 16777216; k += 97) {
        const float f = float(k);
        std::string out;
        gcode::appendShortest(out, "{} {}", f, -f);
        ASSERT_EQ(out, fmt::format("{} {}", f, -f));
    }
}

TEST(NumberForms, StreamFormPrintsAsADefaultStream)
{
    std::ostringstream stream;
    // Pins the reference to a decimal point, whatever the global locale is when the stream is
    // made.
    stream.imbue(std::locale::classic());
    for (const double value : sweepValues<double>()) {
        // Empties the text only; the stream keeps its default precision of six digits for the next
        // value.
        stream.str("");
        stream << value;
        ASSERT_EQ(gcode::Format::format("{0}", value), stream.str()) << value;
    }
    for (const float value : sweepValues<float>()) {
        stream.str("");
        stream << value;
        ASSERT_EQ(gcode::Format::format("{0}", value), stream.str()) << value;
    }
}

} // namespace
