// The Gerber statement parser, aperture definitions, the file-kind decision and the
// plated-drill validation, on hand-written files.

#include "PcbTestSupport.h"

#include <pcb/internal/ApertureDefinition.h>
#include <pcb/GerberParser.h>
#include <pcb/PcbFabricationReader.h>
#include <pcb/PcbReadError.h>

#include <support/CaseName.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <random>
#include <stdexcept>
#include <utility>
#include <string>

using pcbtest::gerber;
using pcbtest::read;

namespace {

// Leaves out commands of other kinds, such as a change of quadrant mode, so that tests can count
// and index strokes and flashes alone. The order is that of the file, and the result holds copies
// that do not depend on the layer.
std::vector<FabricationCommand> operations(const FabricationLayer &layer)
{
    std::vector<FabricationCommand> out;
    for (const FabricationCommand &c : layer.commands)
        if (c.kind == CommandKind::Operation)
            out.push_back(c);
    return out;
}

} // namespace

TEST(GerberParser, CoordinatesWithoutDCodeRepeatTheLastOperation)
{
    // The body follows the selection of D10 in a 2.4 inch file. The expected list has one D code
    // for each operation that is stored, not for each statement.
    struct Case
    {
        const char *name;
        const char *body;
        std::vector<int> dCodes;
    };
    // After a move or a draw, a statement that repeats the current position adds nothing: three
    // statements give two operations. After a flash it does count, so four statements give four
    // pads.
    const Case cases[] = {
        // Before any operation a bare position is a move, as gerbv reads it: drawing from
        // the origin would put a stroke across the board.
        {"first", "X1000Y2000*X3000*", {2, 2}},
        {"after a move", "X1000Y2000D02*X3000*X3000*", {2, 2}},
        {"after a draw", "X1000Y2000D01*X3000*X3000*", {1, 1}},
        // A row of pads after one D03, even where a pad repeats the position.
        {"after a flash", "X1000Y2000D03*X3000*X3000*Y4000*", {3, 3, 3, 3}},
        // Selecting an aperture with a position on the same line does not operate.
        {"selection", "X1000Y2000D01*D10X5000*", {1}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const PcbFabricationFile file =
            read(std::string("%FSLAX24Y24*%%MOIN*%%ADD10C,0.01*%D10*") + c.body + "M02*");
        std::vector<int> dCodes;
        for (const FabricationCommand &op : operations(file.layers.at(0)))
            dCodes.push_back(op.dCode);
        EXPECT_EQ(dCodes, c.dCodes);
    }
    const PcbFabricationFile file =
        read("%FSLAX24Y24*%%MOIN*%%ADD10C,0.01*%D10*X1000Y2000D01*X3000*M02*");
    const auto ops = operations(file.layers.at(0));
    ASSERT_EQ(ops.size(), 2u);
    // The format puts four digits after the point, so X3000 is 0.3. The statement has no Y, which
    // therefore keeps the 0.2 of the statement before.
    EXPECT_DOUBLE_EQ(ops[1].x, 0.3);
    EXPECT_DOUBLE_EQ(ops[1].y, 0.2);
    // Apertures are stored under the D code less 10, so D10 is 0.
    EXPECT_EQ(ops[1].aperture, 0);
    // Coordinates stay in file units, inches here, and the factor to millimetres is kept beside
    // them on the layer.
    EXPECT_DOUBLE_EQ(file.layers[0].unitScale, 25.4);
}

TEST(GerberParser, DecodesCoordinateFormats)
{
    // The format is the part between %FS and the star, and the value is in file units, before any
    // scaling.
    struct Case
    {
        const char *format;
        const char *text;
        double value;
    };
    // With leading zeros omitted digits are placed from the right, so 15000 in 2.4 is 1.5. With
    // trailing zeros omitted they are placed from the left, so 15 is 15.0. A number with a point
    // is taken as written: 1500.0 stays 1500 whatever the format says.
    const Case cases[] = {
        {"LAX24Y24", "15000", 1.5},     {"TAX24Y24", "15", 15.0}, {"LAX26Y26", "-0025400", -0.0254},
        {"LAX36Y36", "+1500000", 1.5},  {"LAX36Y36", "0", 0.0},   {"LAX36Y36", "2.5", 2.5},
        {"LAX24Y24", "1500.0", 1500.0},
    };
    for (const Case &c : cases) {
        // Decoding needs a layer because the digits mean nothing without the format and zero mode
        // stored there. This file holds no coordinates of its own.
        PcbFabricationFile file = read(std::string("%FS") + c.format + "*%%MOMM*%M02*");
        EXPECT_DOUBLE_EQ(decodeGerberCoordinate(c.text, file.layers.at(0)), c.value)
            << c.format << " " << c.text;
        // The same inside a statement, whatever follows the number.
        for (const char *after : {"Y0D02*", "D02*", "I0J0D02*"}) {
            SCOPED_TRACE(std::string(c.format) + " X" + c.text + after);
            // Text and value now pass through the statement parser, which has to find the end of
            // the number by itself, before a Y, a D or an I.
            file = read(std::string("%FS") + c.format + "*%%MOMM*%X" + c.text + after + "M02*");
            const std::vector<FabricationCommand> moves = operations(file.layers.at(0));
            ASSERT_EQ(moves.size(), 1u);
            EXPECT_DOUBLE_EQ(moves[0].x, c.value);
        }
    }
}

// Every digit run of a format reads to the very double the standard library reads from the
// same number written with its decimal point where the format puts it.
TEST(GerberParser, CoordinatesReadToTheNearestDouble)
{
    // The last format runs to 18 digits, more than a double holds exactly as an integer. Turning
    // the digits into a number and then dividing could round twice there and miss the nearest
    // double.
    const std::pair<int, int> formats[] = {{2, 4}, {2, 5}, {2, 6}, {3, 5}, {4, 6}, {6, 6}, {9, 9}};
    // The fixed seed gives the same numbers on every run, so a failure can be repeated.
    std::mt19937 random(7);
    for (const char zeros : {'L', 'T'}) {
        for (const auto &[integers, decimals] : formats) {
            // Builds text such as LAX24Y24. Each half of the format must be a single digit, hence
            // no pair above 9.
            const std::string format = std::string(1, zeros) + "AX" + std::to_string(integers) +
                                       std::to_string(decimals) + "Y" + std::to_string(integers) +
                                       std::to_string(decimals);
            const PcbFabricationFile file = read("%FS" + format + "*%%MOMM*%M02*");
            const int total = integers + decimals;
            for (int n = 0; n < 5000; ++n) {
                // Lengths run from one digit to the full width of the format, so both omitted and
                // complete zeros occur.
                const int length = 1 + static_cast<int>(random() % static_cast<unsigned>(total));
                std::string digits;
                for (int k = 0; k < length; ++k)
                    digits += static_cast<char>('0' + random() % 10);
                const bool negative = random() % 2 == 0;
                // Leading zeros omitted: the last digits are the decimals; trailing zeros
                // omitted: the first are the integer part.
                const std::string full =
                    zeros == 'L'
                        ? std::string(static_cast<std::size_t>(total - length), '0') + digits
                        : digits + std::string(static_cast<std::size_t>(total - length), '0');
                // For the digits 15 in format 2.4, omitted leading zeros give 000015 and so
                // 00.0015, while omitted trailing zeros give 150000 and so 15.0000.
                const std::string decimal = full.substr(0, static_cast<std::size_t>(integers)) +
                                            "." + full.substr(static_cast<std::size_t>(integers));
                double expected = 0.0;
                // Rounds to the nearest double, which makes it a fit reference. The sign is
                // applied afterwards, and negating a double loses nothing.
                std::from_chars(decimal.data(), decimal.data() + decimal.size(), expected);
                if (negative)
                    expected = -expected;
                const std::string text = (negative ? "-" : "") + digits;
                const double value = decodeGerberCoordinate(text, file.layers.at(0));
                // Longer runs of zeros with a minus keep their negative zero. The exception is for
                // a single digit alone.
                if (digits.find_first_not_of('0') == std::string::npos && length == 1)
                    expected = 0.0; // a lone zero is zero whatever its sign
                // Exact equality on purpose: EXPECT_DOUBLE_EQ would let a result pass that is a
                // few units off in its last place.
                ASSERT_EQ(value, expected) << format << " " << text;
                // Zero and negative zero compare equal, so the line above cannot tell them apart
                // and the sign needs a check of its own.
                ASSERT_EQ(std::signbit(value), std::signbit(expected)) << format << " " << text;
            }
        }
    }
}

// D10 is selected once, before the polarity changes twice. Strokes after %LPC and %LPD must still
// use it.
TEST(GerberParser, PolarityKeepsTheSelectedAperture)
{
    const PcbFabricationFile file = read(gerber(
        "%ADD10C,0.5*%", "D10*X0Y0D02*X1000000Y0D01*%LPC*%X2000000Y0D01*%LPD*%X3000000Y0D01*"));
    const auto ops = operations(file.layers.at(0));
    ASSERT_EQ(ops.size(), 4u);
    EXPECT_EQ(ops[2].aperture, 0);
    // For an operation the value holds the polarity in force: 1 after %LPC, 0 after %LPD.
    EXPECT_EQ(ops[2].value, 1);
    EXPECT_EQ(ops[3].aperture, 0);
    EXPECT_EQ(ops[3].value, 0);
}

// The text ends in a percent sign that is never closed. What follows it is dropped, while the G03
// just before it still counts.
TEST(GerberParser, StoresMacroBodiesAndSkipsUnterminatedBlocks)
{
    const PcbFabricationFile file =
        read(gerber("%AMRECT*21,1,$1,$2,0,0,0*%", "G01X100Y100D01*G03*%trailing"));
    const FabricationLayer &layer = file.layers.at(0);
    ASSERT_EQ(layer.macros.count("RECT"), 1u);
    // The body is kept as text, one string for each primitive, with its variables still in place.
    // They get their numbers when an aperture is defined from the macro.
    EXPECT_EQ(layer.macros.at("RECT"), std::vector<std::string>{"21,1,$1,$2,0,0,0"});
    EXPECT_EQ(layer.interpolationMode, 3);
    ASSERT_EQ(operations(layer).size(), 1u);
    // Each operation carries the mode that was in force when it was read, so the later G03 changes
    // the layer's mode but not this stroke.
    EXPECT_EQ(operations(layer)[0].interpolation, 1);
}

TEST(GerberParser, WhiteSpaceAnywhereReadsAsNone)
{
    // The sample touches the parts of the parser that white space could upset: macros, standard
    // and macro apertures, strokes, an arc, a flash and a region.
    const std::string plain = "%FSLAX24Y24*%%MOMM*%%AMBOX*21,1,$1,$2,0,0,0*1,1,0.5,0,0*%"
                              "%ADD10C,0.5*%%ADD11BOX,2X1*%D10*X0Y0D02*X1000Y0D01*"
                              "G75*G03X0Y1000I-1000J0D01*D11*X20000Y20000D03*"
                              "G36*X0Y0D02*X5000Y0D01*X5000Y5000D01*G37*M02*";
    // Every kind of white space between every two characters, the way a writer wrapping its
    // lines anywhere would leave them; then each kind alone, as a statement holding one kind
    // only must be found to hold white space too.
    const char spaces[] = {' ', '\t', '\n', '\v', '\f', '\r'};
    // The format statement stays as it is: it is what makes the text a Gerber file.
    const std::size_t format = plain.find('%', 1) + 1;
    // The mixed text goes in first and the six single-kind texts follow, an order on which the
    // trace label further down relies.
    std::vector<std::string> spacedTexts;
    // Kind -1 stands for the mixture, 0 to 5 for one character each. The array has no terminator,
    // so its size in bytes is the number of characters.
    for (int kind = -1; kind < static_cast<int>(sizeof spaces); ++kind) {
        std::string spaced = plain.substr(0, format);
        for (std::size_t k = format; k < plain.size(); ++k) {
            spaced += plain[k];
            spaced += spaces[kind < 0 ? k % sizeof spaces : static_cast<std::size_t>(kind)];
            // Adds a CR LF pair now and then, so that runs of several white characters occur and
            // not just single ones.
            if (kind < 0 && k % 7 == 0)
                spaced += "\r\n";
        }
        spacedTexts.push_back(spaced);
    }
    std::vector<int> plainSteps;
    PcbFabricationFile a;
    // The progress steps of the plain text are kept as well, since white space must not change
    // what the caller is told.
    ASSERT_TRUE(readPcbFabricationText(a, plain, ".gbr", [&](int s) { plainSteps.push_back(s); }));
    const FabricationLayer &la = a.layers.at(0);
    // Keeps the comparison from passing on two layers that are both nearly empty.
    ASSERT_GT(la.commands.size(), 6u);
    for (std::size_t t = 0; t < spacedTexts.size(); ++t) {
        const std::string &spaced = spacedTexts[t];
        // Index 0 is the mixture, so the character for any later text is found one place lower.
        SCOPED_TRACE(t == 0 ? std::string("mixed")
                            : "only character " + std::to_string(int(spaces[t - 1])));
        std::vector<int> spacedSteps;
        PcbFabricationFile b;
        ASSERT_TRUE(
            readPcbFabricationText(b, spaced, ".gbr", [&](int s) { spacedSteps.push_back(s); }));
        EXPECT_EQ(plainSteps, spacedSteps);
        const FabricationLayer &lb = b.layers.at(0);
        EXPECT_EQ(lb.macros, la.macros);
        // Compared with literal text as well, because equality with the plain reading would also
        // hold if both had gone wrong in the same way.
        EXPECT_EQ(lb.macros.at("BOX"),
                  (std::vector<std::string>{"21,1,$1,$2,0,0,0", "1,1,0.5,0,0"}));
        ASSERT_EQ(lb.apertures.size(), 2u);
        EXPECT_EQ(lb.apertures.at(1).name, la.apertures.at(1).name);
        EXPECT_EQ(lb.apertures.at(1).params, la.apertures.at(1).params);
        EXPECT_EQ(lb.apertures.at(1).primitiveParams, la.apertures.at(1).primitiveParams);
        // BOX has two primitives, and both must survive the spacing.
        EXPECT_EQ(lb.apertures.at(1).primitiveCount(), 2u);
        ASSERT_EQ(lb.commands.size(), la.commands.size());
        for (std::size_t k = 0; k < la.commands.size(); ++k) {
            SCOPED_TRACE(k);
            // The fields are compared exactly, doubles included: the same digits have to give the
            // same bits however they are spaced.
            EXPECT_EQ(lb.commands[k].kind, la.commands[k].kind);
            EXPECT_EQ(lb.commands[k].x, la.commands[k].x);
            EXPECT_EQ(lb.commands[k].y, la.commands[k].y);
            EXPECT_EQ(lb.commands[k].i, la.commands[k].i);
            EXPECT_EQ(lb.commands[k].dCode, la.commands[k].dCode);
            EXPECT_EQ(lb.commands[k].aperture, la.commands[k].aperture);
            EXPECT_EQ(lb.commands[k].interpolation, la.commands[k].interpolation);
        }
    }
}

// Covers the standard shapes, a macro with a comment in it and a macro with arithmetic, and leaves
// out D14 on purpose.
TEST(ApertureDefinition, StoresStandardAndMacroApertures)
{
    const PcbFabricationFile file =
        read(gerber("%ADD10C,0.8X0.3*%%ADD11R,1.5X0.5*%%ADD12O,2X1*%%ADD13P,1.0X6X30*%%ADD15c,0.2*%"
                    "%AMRECT*0 comment*21,1,$1,$2,0,0,45*%%ADD20RECT,2X1*%"
                    "%AMM2*1,1,0.5+$1,$1+$2,$1-$2,-$1*%%ADD21M2,2X1*%",
                    ""));
    const FabricationLayer &layer = file.layers.at(0);
    // The definition gives 0.8X0.3, but the hole is not part of these sizes: the list holds the
    // outer diameter alone.
    EXPECT_EQ(layer.apertures.at(0).params, std::vector<double>{0.8});
    EXPECT_EQ(layer.apertures.at(1).params, (std::vector<double>{1.5, 0.5}));
    EXPECT_EQ(layer.apertures.at(2).params, (std::vector<double>{2, 1}));
    EXPECT_EQ(layer.apertures.at(3).params, (std::vector<double>{1.0, 6, 30}));
    // D14 is never defined. A gap in the codes stays a gap and is not filled with an empty
    // aperture.
    EXPECT_EQ(layer.apertures.count(4), 0u);
    // The name is kept as written, in lower case, so whoever compares names must allow for that.
    EXPECT_EQ(layer.apertures.at(5).name, "c");
    // An aperture made from a macro is named M and not after the macro. Its numbers start with the
    // primitive's own code, and here $1 and $2 have become 2 and 1.
    EXPECT_EQ(layer.apertures.at(10).name, "M");
    EXPECT_EQ(layer.apertures.at(10).params, (std::vector<double>{21, 1, 2, 1, 0, 0, 45}));
    // With $1 = 2 and $2 = 1 the terms work out to 0.5+2 = 2.5, 2+1 = 3, 2-1 = 1 and -2, after the
    // primitive code and the exposure.
    EXPECT_EQ(layer.apertures.at(11).params, (std::vector<double>{1, 1, 2.5, 3, 1, -2}));
    // The comment inside RECT is passed over without being recorded as something the reader cannot
    // handle.
    EXPECT_TRUE(layer.unsupportedConstructs.empty());
}

TEST(ApertureDefinition, HostileCodesAreSkippedAndRecorded)
{
    // Each case must give exactly one record, with this wording. The flash appended below belongs
    // to every case.
    struct Case
    {
        const char *name;
        const char *apertures;
        const char *construct;
    };
    // A negative code and a code under 10 fall under the same record. In the macro case $4 has no
    // value, as the definition passes one parameter. The last case selects D11 while D10 alone
    // exists.
    const Case cases[] = {
        {"negative D code", "%ADD-5C,1*%", "aperture code below D10"},
        {"D code below 10", "%ADD9C,1*%", "aperture code below D10"},
        {"macro variable beyond the parameters", "%AMX*1,1,$4,0,0*%%ADD10X,1*%",
         "macro parameter beyond the definition"},
        {"undefined aperture", "%ADD10C,1*%D11*", "undefined aperture"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(fenrik::test::caseName(c.name));
        const PcbFabricationFile file = read(gerber(c.apertures, "X0Y0D03*"));
        const FabricationLayer &layer = file.layers.at(0);
        ASSERT_EQ(layer.unsupportedConstructs.size(), 1u);
        EXPECT_EQ(layer.unsupportedConstructs[0], c.construct);
    }
    // A huge code is one keyed entry, not a list of two billion records.
    const PcbFabricationFile huge = read(gerber("%ADD2147483647C,1*%", "D2147483647*X0Y0D03*"));
    EXPECT_EQ(huge.layers.at(0).apertures.size(), 1u);
    // The greatest 32-bit int less 10. The subtraction stays in range, and the result is a key
    // like any other.
    EXPECT_EQ(huge.layers.at(0).commands.back().aperture, 2147483637);
}

TEST(ApertureDefinition, CapsTheNumberOfApertures)
{
    std::string defs;
    // The comparison includes the limit, so this writes one definition more than is allowed.
    for (std::size_t k = 0; k <= kMaxApertures; ++k)
        defs += "%ADD" + std::to_string(10 + k) + "C,1*%";
    const PcbFabricationFile file = read(gerber(defs, ""));
    // The definitions up to the limit are kept and the surplus one is dropped, with one record to
    // say so.
    EXPECT_EQ(file.layers.at(0).apertures.size(), kMaxApertures);
    EXPECT_EQ(file.layers.at(0).unsupportedConstructs,
              std::vector<std::string>{"too many apertures"});
}

// A macro primitive whose arithmetic leaves the numbers the reader takes, or gives none, is left
// out of its aperture: the user is told once for the layer, with each aperture and how many of
// its primitives went, however often the apertures are flashed.
TEST(ApertureDefinition, PrimitivesLeftOutOfAMacroAreToldOncePerLayer)
{
    // The letter x multiplies. For BIG, $1 = 10000 makes the cube 1e12, which spoils the first and
    // the third primitive and leaves the second. For INF, $1 = 1e9 makes $2 = 1e54 and $3 = 1e324,
    // more than a double can hold, so the first two go and the last stays.
    const std::string apertures =
        // $1 cubed is 1e12, past the range.
        "%AMBIG*1,1,$1x$1x$1,0,0*1,1,0.5,2,0*1,1,0.5,$1x$1x$1,0*%"
        // $3 overflows: inf, and inf - inf is no number.
        "%AMINF*$2=$1x$1x$1x$1x$1x$1*$3=$2x$2x$2x$2x$2x$2*1,1,$3-$3,0,0*1,1,1,$3,0*1,1,0.4,0,0*%"
        "%ADD10BIG,10000*%%ADD11INF,1000000000*%%ADD12C,1*%";
    // D10 is flashed three times and D11 twice. The counts in the note must come out as 2 each, by
    // primitives and not by flashes.
    const std::string flashes = "D10*X0Y0D03*X1000000Y0D03*X2000000Y0D03*D11*X0Y1000000D03*"
                                "X1000000Y1000000D03*D12*X0Y2000000D03*";
    PcbFabricationFile file;
    PcbReadReport report;
    ASSERT_TRUE(readPcbFabricationText(file, gerber(apertures, flashes), ".gbr", {}, &report));
    const FabricationLayer &layer = file.layers.at(0);
    // The primitive that survives is the second of the macro, yet it stands in params, the place
    // of the first. With nothing beyond it, primitiveParams is empty.
    EXPECT_EQ(layer.apertures.at(0).params, (std::vector<double>{1, 1, 0.5, 2, 0}));
    EXPECT_TRUE(layer.apertures.at(0).primitiveParams.empty());
    EXPECT_EQ(layer.apertures.at(1).params, (std::vector<double>{1, 1, 0.4, 0, 0}));
    EXPECT_TRUE(layer.apertures.at(1).primitiveParams.empty());
    ASSERT_EQ(report.notes.size(), 1);
    // The whole sentence is compared, as this is what the user reads. D12 lost nothing and is not
    // named.
    EXPECT_EQ(report.notes[0].toStdString(),
              "Some aperture macro primitives work out to values beyond the range the reader "
              "takes, or to no number, so they were left out and the layer lacks their shapes. "
              "Left out: 2 of D10 (macro BIG), 2 of D11 (macro INF). Check the layer against "
              "its design.");

    // Macros whose primitives all stay in range: nothing to tell.
    PcbFabricationFile whole;
    PcbReadReport quiet;
    ASSERT_TRUE(readPcbFabricationText(
        whole, gerber("%AMBIG*1,1,$1x$1,0,0*%%ADD10BIG,1000*%", "D10*X0Y0D03*"), ".gbr", {},
        &quiet));
    // 1000 squared is 1e6, a large size but still inside the range, so the primitive is kept as it
    // is.
    EXPECT_EQ(whole.layers.at(0).apertures.at(0).params, (std::vector<double>{1, 1, 1e6, 0, 0}));
    EXPECT_TRUE(quiet.notes.isEmpty()) << quiet.notes.join('\n').toStdString();
}

// The shapes are drawn after the read with each D code's last definition: a note of what a
// code's aperture lacks speaks of that definition alone.
TEST(ApertureDefinition, ADCodeDefinedAgainIsToldAsItsLastDefinitionStands)
{
    // With 10000 as parameter BIG loses two of its three primitives and ONE loses one of two. With
    // 1 as parameter ONE keeps both, so the choice of macro and parameter sets the expected count.
    const std::string macros = "%AMBIG*1,1,$1x$1x$1,0,0*1,1,0.5,2,0*1,1,0.5,$1x$1x$1,0*%"
                               "%AMONE*1,1,0.5,0,0*1,1,$1x$1x$1,0,0*%";
    const std::string flashes = "D10*X0Y0D03*X1000000Y0D03*";
    const QString before = "Some aperture macro primitives work out to values beyond the range "
                           "the reader takes, or to no number, so they were left out and the "
                           "layer lacks their shapes. Left out: ";
    const QString after = ". Check the layer against its design.";
    // The left-out text is the middle of the expected note, and empty text means no note at all.
    // The number of primitives is what D10 has left after its last definition.
    const struct
    {
        const char *name;
        std::string definitions;
        QString leftOut; // empty: no note
        std::size_t primitives;
    } cases[] = {
        {"the same macro twice", "%ADD10BIG,10000*%%ADD10BIG,10000*%", "2 of D10 (macro BIG)", 1},
        {"another macro losing fewer", "%ADD10BIG,10000*%%ADD10ONE,10000*%", "1 of D10 (macro ONE)",
         1},
        {"a macro that keeps all", "%ADD10BIG,10000*%%ADD10ONE,1*%", QString(), 2},
        {"a standard aperture", "%ADD10BIG,10000*%%ADD10C,1*%", QString(), 1},
        {"a whole one then a lossy one", "%ADD10ONE,1*%%ADD10BIG,10000*%", "2 of D10 (macro BIG)",
         1},
        {"two codes, the first made whole",
         "%ADD10BIG,10000*%%ADD11BIG,10000*%%ADD10C,1*%%ADD11ONE,10000*%", "1 of D11 (macro ONE)",
         1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        PcbFabricationFile file;
        PcbReadReport report;
        ASSERT_TRUE(readPcbFabricationText(file, gerber(macros + c.definitions, flashes), ".gbr",
                                           {}, &report));
        // Looks at D10 alone. In the case with two codes D10 ends as a plain circle with one
        // primitive, while the note speaks of D11.
        EXPECT_EQ(file.layers.at(0).apertures.at(0).primitiveCount(), c.primitives);
        // Puts the full note together from the fixed sentence and the part that differs, or
        // expects an empty list, so a leftover note from a replaced definition fails the
        // comparison.
        const QStringList expected =
            c.leftOut.isEmpty() ? QStringList() : QStringList{before + c.leftOut + after};
        EXPECT_EQ(report.notes.join('\n').toStdString(), expected.join('\n').toStdString());
    }
}

// A file of many apertures that all lose primitives names a few of them, not all.
TEST(ApertureDefinition, TheNoteOfPrimitivesLeftOutNamesAFewApertures)
{
    std::string apertures = "%AMBIG*1,1,$1x$1x$1,0,0*1,1,0.5,2,0*%";
    // Codes 10 to 1009 make 1000 apertures, each of which loses its first primitive and keeps its
    // second.
    for (int code = 10; code < 1010; ++code)
        apertures += "%ADD" + std::to_string(code) + "BIG,10000*%";
    PcbFabricationFile file;
    PcbReadReport report;
    ASSERT_TRUE(
        readPcbFabricationText(file, gerber(apertures, "D10*X0Y0D03*"), ".gbr", {}, &report));
    ASSERT_EQ(file.layers.at(0).apertures.size(), 1000u);
    ASSERT_EQ(report.notes.size(), 1);
    const QString note = report.notes[0];
    // The names start from the lowest code, so D10 has to be among them and D1009, checked below,
    // must not be.
    EXPECT_TRUE(note.contains("1 of D10 (macro BIG)")) << note.toStdString();
    // The bound is loose on purpose: it holds for a short list of any length, not for one
    // particular limit.
    EXPECT_LT(note.count("(macro BIG)"), 100) << "a few, however many apertures";
    EXPECT_FALSE(note.contains("D1009 ")) << note.toStdString();
}

TEST(GerberParser, UnsupportedConstructsAreRecorded)
{
    // A construct is the short name under which the reader records what it does not carry out.
    struct Case
    {
        const char *statement;
        const char *construct;
    };
    // Several statements may share a name: mirroring stands for both MI and LM, scaling for both
    // SF and LS. A macro primitive is recorded with its number.
    const Case cases[] = {
        // More copies than a panel ever has.
        {"%SRX200Y100I5.0J5.0*%", "step and repeat"},
        {"%MIA1B0*%", "mirroring"},
        {"%LMX*%", "mirroring"},
        {"%SFA2B2*%", "scaling"},
        {"%LS0.5*%", "scaling"},
        {"%LR45*%", "rotation"},
        {"%IR90*%", "image rotation"},
        {"%OFA1B0*%", "image offset"},
        {"%ABD12*%", "block aperture"},
        {"G91*", "incremental coordinates"},
        // A polygon of two vertices and a thermal whose inner diameter exceeds its outer.
        {"%AMP5*5,1,2,0,0,1,0*%%ADD11P5*%", "macro primitive 5"},
        {"%AMT*7,0,0,0.8,1,0.1,0*%%ADD11T*%", "macro primitive 7"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.statement);
        // A valid aperture and flash follow the statement, so the read has ordinary content to go
        // on with.
        const PcbFabricationFile file = read(gerber(c.statement, "%ADD10C,1*%D10*X0Y0D03*"));
        // The whole list is compared, so the construct must be recorded once and nothing else
        // along with it.
        EXPECT_EQ(file.layers.at(0).unsupportedConstructs, std::vector<std::string>{c.construct});
    }
    // The neutral forms writers emit are no constructs at all.
    const PcbFabricationFile neutral =
        read(gerber("%SRX1Y1I0J0*%%SR*%%MIA0B0*%%SFA1B1*%%LMN*%%LR0*%%LS1*%%IR0*%%OFA0B0*%",
                    "%ADD10C,1*%D10*X0Y0D03*"));
    // Writers state defaults such as one copy, no mirroring, scale 1 and rotation 0. Recording
    // those would warn about files that need none of these features.
    EXPECT_TRUE(neutral.layers.at(0).unsupportedConstructs.empty());
}

TEST(GerberParser, ErrorsKeepTheirTypesAndBecomeTheLayersParserError)
{
    // The kind is the handler expected to catch the error, as numbered beside it.
    struct Case
    {
        const char *name;
        const char *text;
        int kind; // 0 PcbReadError, 1 invalid_argument, 2 out_of_range
    };
    // In the 9.3 format 2000000000000 means 2000000000.000 mm, which is 2000 km. The same size is
    // given as plain digits, with a minus and with a point, and all three must be refused alike.
    const Case cases[] = {
        {"incremental format", "%FSLIX24Y24*%%MOMM*%X1Y1D01*", 0},
        {"aperture selection without digits", "%FSLAX24Y24*%%MOMM*%DX*", 1},
        {"D code out of range", "%FSLAX24Y24*%%MOMM*%D99999999999*", 2},
        // Past a thousand kilometres, read as digits alone or with a sign or a point.
        {"plain coordinate out of range", "%FSLAX93Y93*%%MOMM*%X2000000000000D02*", 0},
        {"signed coordinate out of range", "%FSLAX93Y93*%%MOMM*%Y-2000000000000D02*", 0},
        {"decimal coordinate out of range", "%FSLAX93Y93*%%MOMM*%X2000000000.5D02*", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        PcbFabricationFile file;
        // The handlers are tried from top to bottom and the first that fits is taken. Catching the
        // standard types shows that callers who know nothing of the reader's own classes can still
        // handle the other errors.
        try {
            readPcbFabricationText(file, c.text, ".gbr");
            ADD_FAILURE() << "no error";
        } catch (const PcbReadError &) {
            EXPECT_EQ(c.kind, 0);
        } catch (const std::invalid_argument &) {
            EXPECT_EQ(c.kind, 1);
        } catch (const std::out_of_range &) {
            EXPECT_EQ(c.kind, 2);
        }
        // The layer remains after the exception and carries the message, so the failure can be
        // shown with the file.
        ASSERT_EQ(file.layers.size(), 1u);
        EXPECT_FALSE(file.layers[0].parserError.empty());
    }
}

TEST(GerberParser, LongRunsOfFileTextDoNotExhaustTheStack)
{
    // A scan that called itself once for each character would go 40000 calls deep on runs like
    // these. Each block below starts from a fresh file and puts the run in another place.
    const std::string run(40000, ' ');
    const std::string blank(40000, '\n');
    {
        PcbFabricationFile file;
        // White space before and after a statement.
        EXPECT_TRUE(readPcbFabricationText(file, gerber("", run + "X1Y1D02*" + run), ".gbr"));
    }
    {
        PcbFabricationFile file;
        // A file function attribute whose block is never closed, followed by a long run of blanks.
        const std::string text = "%TF.FileFunction," + std::string(40000, 'a') + "\n" + run;
        EXPECT_NO_THROW(readPcbFabricationText(file, gerber("", "") + text, ".gbr"));
        // The name made of 40000 letters does not speak of a drill, so the flag stays off.
        EXPECT_FALSE(file.isPlatedDrill);
    }
    {
        PcbFabricationFile file;
        // Blank lines ahead of the drill header, which the recognition of the file kind has to get
        // past.
        EXPECT_TRUE(
            readPcbFabricationText(file, blank + "M48\nMETRIC\nT1C1.0\n%\nT1\nX1Y1\n", ".drl"));
        EXPECT_TRUE(file.isExcellon);
    }
    {
        PcbFabricationFile file;
        // A coordinate made of nothing but signs. The test asks no more than that the read comes
        // back without an exception.
        EXPECT_NO_THROW(readPcbFabricationText(
            file, gerber("", "X" + std::string(40000, '-') + "D02*"), ".gbr"));
    }
}

TEST(FabricationReader, TellsTheFileKind)
{
    // Accepted is the return value. The drill flag is checked for declined files too, where it
    // must stay off.
    struct Case
    {
        const char *name;
        std::string text;
        const char *extension;
        bool accepted;
        bool excellon;
    };
    // For .txt a format statement alone is not enough: the file that also states its units and
    // ends with M02 is taken, the one without them is declined. A byte-order mark must not hide
    // the M48 behind it.
    const Case cases[] = {
        {"comment line then M48", "; made by hand\nM48\nMETRIC\nT1C1\n%\n", ".drl", true, true},
        {"txt with byte-order mark before M48", "\xEF\xBB\xBFM48\nMETRIC\nT1C1\n%\n", ".txt", true,
         true},
        {"txt with only a format statement", "%FSLAX24Y24*%\nX1Y1D02*\n", ".txt", false, false},
        {"txt with prose", "Fabrication notes\n", ".txt", false, false},
        {"txt Gerber", "%FSLAX24Y24*%\n%MOMM*%\nM02*\n", ".txt", true, false},
        {"empty", "", ".gbr", false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(fenrik::test::caseName(c.name));
        PcbFabricationFile file;
        EXPECT_EQ(readPcbFabricationText(file, c.text, c.extension), c.accepted);
        EXPECT_EQ(file.isExcellon, c.excellon);
    }
    PcbFabricationFile outline;
    // The outline flag comes from the extension here, as the Gerber text itself is empty of
    // shapes.
    EXPECT_TRUE(readPcbFabricationText(outline, gerber("", ""), ".gko"));
    EXPECT_TRUE(outline.isOutlineFile);
}

TEST(FabricationReader, CrLfFilesReadLikeLfFiles)
{
    const std::string lf = "M48\nMETRIC,TZ\nT1C0.8\n%\nT1\nX1.5Y2.25\nM30\n";
    std::string crlf;
    // Puts a CR before each LF and leaves the rest alone, so the two texts differ in their line
    // ends and nowhere else.
    for (char c : lf) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    const PcbFabricationFile a = read(lf, ".drl");
    const PcbFabricationFile b = read(crlf, ".drl");
    // The count is fixed at one before the element is read below. Comparing the two files alone
    // would not notice if both came out empty.
    ASSERT_EQ(b.layers.at(0).commands.size(), 1u);
    EXPECT_EQ(a.layers.at(0).commands.size(), b.layers.at(0).commands.size());
    EXPECT_DOUBLE_EQ(b.layers[0].commands[0].y, 2.25);
    // Lone CRs end lines too, and a byte-order mark is no data.
    std::string cr = "\xEF\xBB\xBF" + lf;
    // Every LF becomes a lone CR, so a reader that splits at LF would see the whole file as one
    // line.
    std::replace(cr.begin(), cr.end(), '\n', '\r');
    const PcbFabricationFile c = read(cr, ".drl");
    ASSERT_EQ(c.layers.at(0).commands.size(), 1u);
    EXPECT_DOUBLE_EQ(c.layers[0].commands[0].y, 2.25);
    // Lines of a Gerber error count every kind of line end.
    for (const char *end : {"\n", "\r\n", "\r"}) {
        // For the lone CR the second character is the terminating zero, so looking at it is still
        // inside the string.
        SCOPED_TRACE(end[0] == '\n' ? "LF" : end[1] == '\n' ? "CR LF" : "CR");
        const std::string text =
            std::string("%FSLAX24Y24*%") + end + "%MOIN*%" + end + end + "DX*" + end;
        PcbFabricationFile file;
        try {
            readPcbFabricationText(file, text, ".gbr");
            ADD_FAILURE() << "a malformed number is reported";
        } catch (const std::exception &error) {
            // The line is asked for through the plain std::exception that was caught, so the check
            // works for whatever type was thrown as long as it carries this context.
            const auto *number = dynamic_cast<const PcbNumberContext *>(&error);
            ASSERT_NE(number, nullptr) << error.what();
            EXPECT_EQ(number->line(), 4);
        }
    }
}

TEST(FabricationReader, ReadsTheX2FileFunction)
{
    // The attribute is placed ahead of the usual Gerber header.
    struct Case
    {
        const char *attribute;
        bool platedDrill;
    };
    // What sets the flag is the drill function, whether plated or not: the NonPlated case turns it
    // on, and the plated one without Drill leaves it off. The form inside a G04 comment counts as
    // well.
    const Case cases[] = {
        {"%TF.FileFunction,NonPlated,1,2,NPTH,Drill*%", true},
        {"%TF.FileFunction,Plated,1,2,PTH*%", false},
        {"G04 #@! TF.FileFunction,Plated,1,2,PTH,Drill*", true},
        {"%TF.FileFunction,Copper,L1,Top*%", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.attribute);
        PcbFabricationFile file;
        EXPECT_TRUE(readPcbFabricationText(
            file, std::string(c.attribute) + gerber("%ADD10C,0.8*%", "D10*X0Y0D03*"), ".gbr"));
        EXPECT_EQ(file.isPlatedDrill, c.platedDrill);
    }
}

TEST(FabricationReader, PlatedDrillValidationAcceptsRoutedSlots)
{
    // Every case carries this attribute, which is what makes the reader hold the content to the
    // rules for a drill file.
    const std::string header = "%TF.FileFunction,Plated,1,2,PTH,Drill*%";
    struct Case
    {
        const char *name;
        const char *apertures;
        const char *body;
        bool accepted;
    };
    // Round tools of some size may flash or cut a slot. A region, a rectangular pad, a circle of
    // size zero and a flash in clear polarity each rule the file out as a drill.
    const Case cases[] = {
        {"one flash", "%ADD10C,0.8*%", "D10*X0Y0D03*", true},
        {"routed slot", "%ADD10C,0.8*%", "D10*X0Y0D02*X2000000Y0D01*", true},
        {"region", "%ADD10C,0.8*%", "D10*G36*X0Y0D02*X1000000Y0D01*X0Y1000000D01*G37*", false},
        {"rectangle flash", "%ADD10R,1X1*%", "D10*X0Y0D03*", false},
        {"zero circle", "%ADD10C,0*%", "D10*X0Y0D03*", false},
        {"clear flash", "%ADD10C,0.8*%", "D10*%LPC*%X0Y0D03*", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(fenrik::test::caseName(c.name));
        PcbFabricationFile file;
        EXPECT_EQ(readPcbFabricationText(file, header + gerber(c.apertures, c.body), ".gbr"),
                  c.accepted);
        // A file refused here keeps its layer, unlike one whose kind is not recognised, so an
        // empty layer list is no test for refusal.
        EXPECT_EQ(file.layers.size(), 1u);
    }
    // The slot survives into the drill shapes: the hit circle plus the slot outline.
    const auto shapes = pcbtest::shapes(
        header + gerber("%ADD10C,0.8*%", "D10*X0Y0D03*X5000000Y0D02*X7000000Y0D01*"));
    // The D02 between them is a move and draws nothing, so the flash and the stroke give two
    // shapes.
    ASSERT_EQ(shapes.size(), 2u);
    // A slot 2 mm long and 0.8 mm wide, 1.6, plus a circle of radius 0.4 for the two ends, about
    // 0.503.
    EXPECT_NEAR(shapesArea({shapes[1]}), 2.0 * 0.8 + 3.14159265 * 0.16, 0.005);
}

TEST(FabricationReader, ReadingAgainReplacesTheLayer)
{
    // The same object is used for both reads, first for Gerber and then for a drill file, so
    // anything left from the first would show.
    PcbFabricationFile file;
    ASSERT_TRUE(readPcbFabricationText(file, gerber("%ADD10C,1*%", "D10*X0Y0D03*"), ".gbr"));
    ASSERT_TRUE(readPcbFabricationText(file, "M48\nMETRIC\nT1C1\n%\nT1\nX1Y1\n", ".drl"));
    EXPECT_EQ(file.layers.size(), 1u);
    // An index kept from an earlier read would point past the end if the list started anew.
    EXPECT_EQ(file.currentLayer, 0);
    EXPECT_TRUE(file.isExcellon);
}

TEST(GerberParser, PaddingAfterTheLastStatementKeepsTheStatements)
{
    std::string text = gerber("%ADD10C,1*%", "D10*X0Y0D03*X1000000Y0D03*");
    // The zeros are added as a counted string, since a literal would end at the first of them.
    text += std::string(64, '\0');
    const PcbFabricationFile file = read(text);
    EXPECT_EQ(operations(file.layers.at(0)).size(), 2u);
}

TEST(GerberParser, FormatWithSequenceDigitsTakesThePairAfterX)
{
    // N2 stands between the zero mode and the X pair. Taking the first digits found would read the
    // 2 as part of the format.
    const PcbFabricationFile file = read("%FSLAN2X34Y34*%%MOIN*%M02*");
    EXPECT_EQ(file.layers.at(0).integerDigits, 3);
    EXPECT_EQ(file.layers.at(0).decimalDigits, 4);
    // With four decimals 12345 is 1.2345, which shows that the digits after X were put to use.
    EXPECT_DOUBLE_EQ(decodeGerberCoordinate("12345", file.layers[0]), 1.2345);
}

TEST(FabricationReader, FilesOverTheCapAreRefusedBeforeReading)
{
    // The directory and its files go away with this object, so it has to outlive the reads below.
    QTemporaryDir dir;
    const QString path = dir.filePath("huge.gbr");
    {
        // The inner block closes the file before the reader opens it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Sparse: no 64 MiB are written.
        ASSERT_TRUE(file.resize(kMaxFabricationFileBytes + 1));
    }
    PcbFabricationFile file;
    // One byte over the cap is an exception, while the missing file below is a plain false.
    // Callers have to be ready for both.
    EXPECT_THROW(readPcbFabricationFile(file, path), PcbReadError);
    // The refusal comes before a layer is made, so the object is left as it was.
    EXPECT_TRUE(file.layers.empty());
    EXPECT_FALSE(readPcbFabricationFile(file, dir.filePath("missing.gbr")));

    // The suffix is in capitals, where the earlier outline test uses small letters. Both must be
    // known as an outline.
    const QString small = dir.filePath("board.GKO");
    QFile out(small);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(gerber("%ADD10C,0.1*%", "D10*X0Y0D02*X1000000Y0D01*").c_str());
    // QFile buffers what is written, so without closing it the reader could find an empty or
    // partial file.
    out.close();
    ASSERT_TRUE(readPcbFabricationFile(file, small));
    EXPECT_TRUE(file.isOutlineFile);
}

TEST(FabricationReader, ReportsProgress)
{
    std::vector<int> gerberSteps;
    PcbFabricationFile file;
    ASSERT_TRUE(readPcbFabricationText(file, "%FSLAX24Y24*%%MOMM*%X0Y0D02*M02*", ".gbr",
                                       [&](int step) { gerberSteps.push_back(step); }));
    // The exact sequence is expected, repeats included. The steps never go down, so a progress bar
    // fed with them does not jump back.
    EXPECT_EQ(gerberSteps, (std::vector<int>{1, 4, 4, 4, 5}));
    std::vector<int> drillSteps;
    ASSERT_TRUE(readPcbFabricationText(file, "M48\nMETRIC\n%\n", ".drl",
                                       [&](int step) { drillSteps.push_back(step); }));
    // A drill file reports a single step.
    EXPECT_EQ(drillSteps, std::vector<int>{1});
}

TEST(GerberParser, ReadsJoinedCodesAndCoordinatesInAnyOrder)
{
    // Compared with the last operation alone, as some bodies move to a starting point first.
    // Coordinates are in millimetres.
    struct Case
    {
        const char *body;
        int dCode;
        int interpolation;
        double x, y, i, j;
    };
    const Case cases[] = {
        {"X1000Y0D02*G75G03X1000Y0I-1000J0D01*", 1, 3, 0.001, 0.0, -0.001, 0.0},
        {"X1000Y0D02*G03I-3000J0X8000Y4999D01*", 1, 3, 0.008, 0.004999, -0.003, 0.0},
        {"Y6200X9000D03*", 3, 1, 0.009, 0.0062, 0.0, 0.0},
        {"G54D10*J2000I1000Y5000X7000G02D01*", 1, 2, 0.007, 0.005, 0.001, 0.002},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.body);
        const PcbFabricationFile file = read(gerber("%ADD10C,0.1*%", std::string("D10*") + c.body));
        const auto ops = operations(file.layers.at(0));
        ASSERT_FALSE(ops.empty());
        // The parser stores the operation with the codes of its own statement applied: in the last
        // case G02 stands after the coordinates and still governs them.
        const FabricationCommand &op = ops.back();
        EXPECT_EQ(op.dCode, c.dCode);
        EXPECT_EQ(op.interpolation, c.interpolation);
        EXPECT_EQ(op.aperture, 0);
        EXPECT_DOUBLE_EQ(op.x, c.x);
        EXPECT_DOUBLE_EQ(op.y, c.y);
        EXPECT_DOUBLE_EQ(op.i, c.i);
        EXPECT_DOUBLE_EQ(op.j, c.j);
    }
    // The quadrant code joined to the arc reaches the replay before the arc.
    const PcbFabricationFile joined =
        read(gerber("%ADD10C,0.1*%", "D10*G74*X1000Y0D02*G75G03X1000Y0I-1000J0D01*"));
    const auto &commands = joined.layers.at(0).commands;
    // Must stop the test here, as subtracting 2 from a smaller unsigned size would wrap round to a
    // huge index.
    ASSERT_GE(commands.size(), 2u);
    // G75 and G03 share one statement. Were the mode stored after the arc, the arc would be
    // replayed under the G74 set earlier.
    EXPECT_EQ(commands[commands.size() - 2].kind, CommandKind::QuadrantMode);
    // 1 stands for G75, which tells this command from the one that G74 left.
    EXPECT_EQ(commands[commands.size() - 2].value, 1);
}

TEST(GerberParser, UnitIsInchesUntilTheFileSaysOtherwise)
{
    struct Case
    {
        const char *units;
        double scale;
    };
    // The first case states no unit at all and must read as inches. The old code G71 counts like
    // %MOMM.
    const Case cases[] = {{"", 25.4}, {"%MOMM*%", 1.0}, {"G71*", 1.0}, {"%MOIN*%", 25.4}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.units);
        const PcbFabricationFile file =
            read(std::string("%FSLAX24Y24*%") + c.units + "%ADD10C,0.01*%D10*X10000Y0D03*M02*");
        EXPECT_DOUBLE_EQ(file.layers.at(0).unitScale, c.scale);
    }
}

TEST(GerberParser, FormatWithoutZeroSuppressionReadsWithANote)
{
    // FSAX lacks the letter L or T that says which zeros are omitted.
    const PcbFabricationFile file = read("%FSAX24Y24*%%MOIN*%%ADD10C,0.01*%D10*X15000Y5D03*M02*");
    const FabricationLayer &layer = file.layers.at(0);
    EXPECT_TRUE(layer.leadingZerosOmitted);
    EXPECT_TRUE(layer.unsupportedConstructs.empty());
    // The assumption is a note about how the file was read, not a construct the reader failed to
    // carry out, and so the two lists stay apart.
    EXPECT_EQ(layer.readNotes.size(), 1u);
    const auto ops = operations(layer);
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_DOUBLE_EQ(ops[0].x, 1.5);
    // Y5 tells the two modes apart: with leading zeros omitted it is 0.0005, with trailing zeros
    // omitted it would be 50.
    EXPECT_DOUBLE_EQ(ops[0].y, 0.0005);

    // The user is told what was assumed.
    PcbFabricationFile again;
    PcbReadReport report;
    ASSERT_TRUE(readPcbFabricationText(again, "%FSAX24Y24*%%MOIN*%D10*M02*", ".gbr", {}, &report));
    ASSERT_EQ(report.notes.size(), 1);
    EXPECT_TRUE(report.notes[0].contains("zero")) << report.notes[0].toStdString();
}

TEST(GerberParser, MalformedNumbersNameTheStatementAndLine)
{
    // The first three fields are pieces of the input and of the exception's text. The last is the
    // complete sentence for the user.
    struct Case
    {
        const char *text;
        const char *statement;
        const char *line;
        const char *declined;
    };
    const Case cases[] = {
        {"%FSLAX24Y24*%\n%MOMM*%\nX1Y1D02*\nDX*\n", "\"DX\"", "line 4",
         "Line 4 (DX): a number is malformed."},
        {"%FSLAX24Y24*%\n%MOMM*%\n\n%ADD10P,1X6Xq*%\n", "\"ADD10P,1X6Xq\"", "line 4",
         "Line 4 (ADD10P,1X6Xq): a number is malformed."},
        {"%FSLAX24Y24*%\n%MOMM*%\nD99999999999*", "\"D99999999999\"", "line 3",
         "Line 3 (D99999999999): a number is out of range."},
        // Sizes that are no number or too large for any later computation, standard or a
        // macro's parameter: they never reach the shapes.
        {"%FSLAX24Y24*%\n%MOMM*%\n%ADD10P,1X3Xnan*%", "\"ADD10P,1X3Xnan\"", "line 3",
         "Line 3 (ADD10P,1X3Xnan): a number is malformed."},
        {"%FSLAX24Y24*%\n%MOMM*%\n%ADD10P,infX3*%", "\"ADD10P,infX3\"", "line 3",
         "Line 3 (ADD10P,infX3): a number is malformed."},
        {"%FSLAX24Y24*%\n%MOMM*%\n%AMM*1,1,$1,0,0*%\n%ADD10M,nan*%", "\"ADD10M,nan\"", "line 4",
         "Line 4 (ADD10M,nan): a number is malformed."},
        {"%FSLAX24Y24*%\n%MOMM*%\n%ADD10P,1e300X3*%", "\"ADD10P,1e300X3\"", "line 3",
         "Line 3 (ADD10P,1e300X3): a number is out of range."},
        {"%FSLAX24Y24*%\n%MOMM*%\n%ADD10C,2000000000000*%", "\"ADD10C,2000000000000\"", "line 3",
         "Line 3 (ADD10C,2000000000000): a number is out of range."},
        // The hole of a circle, rectangle or obround is read apart from the sizes.
        {"%FSLAX24Y24*%\n%MOMM*%\n%ADD10C,1X1e300*%", "\"ADD10C,1X1e300\"", "line 3",
         "Line 3 (ADD10C,1X1e300): a number is out of range."},
        {"%FSLAX24Y24*%\n%MOMM*%\n%ADD10R,1X1X2000000000000*%", "\"ADD10R,1X1X2000000000000\"",
         "line 3", "Line 3 (ADD10R,1X1X2000000000000): a number is out of range."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        PcbFabricationFile file;
        PcbReadReport report;
        try {
            readPcbFabricationText(file, c.text, ".gbr", {}, &report);
            ADD_FAILURE() << "no error";
        } catch (const std::logic_error &error) {
            const std::string what = error.what();
            EXPECT_NE(what.find(c.statement), std::string::npos) << what;
            EXPECT_NE(what.find(c.line), std::string::npos) << what;
        }
        // What the user reads, in their language, not the bare conversion text.
        EXPECT_EQ(report.declined.toStdString(), c.declined);
    }
}
