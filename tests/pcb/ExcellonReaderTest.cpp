// The Excellon reader on hand-written drill files: hit positions and diameters in
// millimetres to 0.001 mm, units and zero modes, repeats, routes and slots, files without a
// header, and the reasons given for files that are not read.

#include "PcbTestSupport.h"

#include <pcb/ExcellonReader.h>
#include <pcb/PcbFabricationReader.h>
#include <pcb/PcbReadError.h>

#include <support/CaseName.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using pcbtest::kPi;

namespace {

// One command of a layer brought down to what the tables compare. In the expected lists dCode 3 is
// a drilled hole, 2 a move without cutting and 1 a cut to the position. The rows fill it as {x, y,
// dCode}, so the order of the fields matters.
struct Hit
{
    double x;
    double y;
    int dCode;
};

std::vector<Hit> hits(const FabricationLayer &layer)
{
    std::vector<Hit> out;
    for (const FabricationCommand &c : layer.commands)
        out.push_back({c.x * layer.unitScale, c.y * layer.unitScale, c.dCode});
    return out;
}

} // namespace

TEST(ExcellonReader, HitsAndDiametersInMillimetres)
{
    // The diameter is in millimetres and the hits stand in file order. Each text defines and uses
    // a single tool, which the checks below rely on.
    struct Case
    {
        const char *name;
        const char *text;
        double diameter;
        std::vector<Hit> hits;
    };
    // TZ says that trailing zeros are kept, so digits fill from the right: X12500 in 2.4 inches is
    // 1.25, or 31.75 mm. LZ keeps the leading ones and fills from the left: X01234 in 000.000 is
    // 012.340, and Y1 is 100. FILE_FORMAT=2:5 moves the point, so X100000 is 1 inch, not 10. R3
    // adds three hits to the one before it, four in all. A G85 slot becomes a move to its start
    // and a cut to its end.
    const Case cases[] = {
        {"inch trailing zeros",
         "M48\nINCH,TZ\nT1C0.0320\n%\nT1\nX12500Y5000\nM30\n",
         0.8128,
         {{31.75, 12.7, 3}}},
        {"metric leading zeros with digits",
         "M48\nMETRIC,LZ,000.000\nT1C0.8\n%\nT1\nX01234Y1\n",
         0.8,
         {{12.34, 100.0, 3}}},
        {"metric explicit points",
         "M48\nMETRIC,TZ\nT1C0.8\n%\nT1\nX1.5Y2.25\n",
         0.8,
         {{1.5, 2.25, 3}}},
        {"metric alone suppresses leading zeros",
         "M48\nMETRIC\nT1C0.6\n%\nT1\nX1234Y-500\n",
         0.6,
         {{1.234, -0.5, 3}}},
        {"inch leading zeros",
         "M48\nINCH,LZ\nT01C0.04\n%\nT01\nX01Y005\n",
         1.016,
         {{25.4, 12.7, 3}}},
        {"file format comment",
         "M48\n;FILE_FORMAT=2:5\nINCH,TZ\nT1C0.02\n%\nT1\nX100000Y0\n",
         0.508,
         {{25.4, 0.0, 3}}},
        {"header ended by M95",
         "M48\nMETRIC,TZ\nT1C1.0\nM95\nT1\nX1.0Y1.0\n",
         1.0,
         {{1.0, 1.0, 3}}},
        {"repeat",
         "M48\nMETRIC,TZ\nT1C1.0\n%\nT1\nX1.0Y1.0\nR3X0.5\n",
         1.0,
         {{1.0, 1.0, 3}, {1.5, 1.0, 3}, {2.0, 1.0, 3}, {2.5, 1.0, 3}}},
        {"slot",
         "M48\nMETRIC,TZ\nT1C1.0\n%\nT1\nX1.0Y1.0G85X3.0Y1.0\n",
         1.0,
         {{1.0, 1.0, 2}, {3.0, 1.0, 1}}},
        {"routes",
         "M48\nMETRIC,TZ\nT1C1.0\n%\nT1\nG00X1.0Y1.0\nM15\nG01X2.0Y1.0\nM16\n",
         1.0,
         {{1.0, 1.0, 2}, {2.0, 1.0, 1}}},
        {"unit code after the header",
         "M48\nT1C1.0\n%\nM71\nT1\nX40500Y6270\n",
         1.0,
         {{40.5, 6.27, 3}}},
        {"zero set is no routed arc",
         "M48\nMETRIC,TZ\nT1C1.0\n%\nG93X0Y0\nT1\nX1.0Y1.0\n",
         1.0,
         {{0.0, 0.0, 2}, {1.0, 1.0, 3}}},
        {"TYPE line in the header",
         "M48\nTYPE=PLATED\nMETRIC,TZ\nT1C1.0\n%\nT1\nX1.0Y2.0\n",
         1.0,
         {{1.0, 2.0, 3}}},
        // ekf2's drill20.exc: inches before the header, a second empty header, and tool 0,
        // the 0.006 inch microvia, which gerbv refuses and we take as written.
        {"tool zero after a second header",
         "G90\nM72\nM48\nT0C0.006\n%\nG90\nM72\nM48\n%\nT0\nX35790Y26070\nM30\n",
         0.1524,
         {{90.9066, 66.2178, 3}}},
        {"percent and spaces before M48",
         "% \n  M48\nMETRIC,TZ\nT1 C1.0\n%\nT1\nX 1.0 Y 2.0\n",
         1.0,
         {{1.0, 2.0, 3}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(fenrik::test::caseName(c.name));
        const PcbFabricationFile file = pcbtest::read(c.text, ".drl");
        ASSERT_TRUE(file.isExcellon);
        const FabricationLayer &layer = file.layers.at(0);
        ASSERT_EQ(layer.apertures.size(), 1u);
        // The map is keyed by tool number, which differs between the cases (T0 and T1). With a
        // single entry asserted above, its first element is the tool whatever its key.
        const Aperture &tool = layer.apertures.begin()->second;
        EXPECT_EQ(tool.name, "C");
        // Like the positions, the diameter is held in file units: 0.0320 inch times 25.4 gives
        // 0.8128 mm.
        EXPECT_NEAR(tool.params.at(0) * layer.unitScale, c.diameter, 0.001);
        const std::vector<Hit> got = hits(layer);
        // This has to stop the test on a mismatch, as the loop indexes both lists with one counter
        // and would run past the shorter.
        ASSERT_EQ(got.size(), c.hits.size());
        for (std::size_t k = 0; k < got.size(); ++k) {
            EXPECT_NEAR(got[k].x, c.hits[k].x, 0.001) << k;
            EXPECT_NEAR(got[k].y, c.hits[k].y, 0.001) << k;
            EXPECT_EQ(got[k].dCode, c.hits[k].dCode) << k;
        }
        EXPECT_TRUE(layer.parserError.empty());
    }
}

// T2F200S30 gives a feed and a speed but no C, so the tool has no size. The error must reach a
// caller who knows nothing but std::exception, and must also stay on the layer.
TEST(ExcellonReader, ToolWithoutDiameterIsAStandardError)
{
    // Declared outside the try block so that the layer left behind by the failed read can still be
    // examined after the handler.
    PcbFabricationFile file;
    try {
        readPcbFabricationText(file, "M48\nMETRIC\nT2F200S30\n%\n", ".drl");
        // Without this a read that returns normally would pass by the handler and its checks
        // unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const std::exception &error) {
        EXPECT_NE(dynamic_cast<const InvalidDrillError *>(&error), nullptr);
        EXPECT_STREQ(error.what(), "invalid drill");
    }
    ASSERT_EQ(file.layers.size(), 1u);
    EXPECT_EQ(file.layers[0].parserError, "invalid drill");
}

TEST(ExcellonReader, HostileCountsAreCappedAndRecorded)
{
    const PcbFabricationFile repeat =
        pcbtest::read("M48\nMETRIC,TZ\nT1C1.0\n%\nT1\nX1.0Y1.0\nR2000000000X0.001\n", ".drl");
    // The count of 2000000000 is not cut down to the limit: the whole repeat is dropped and the
    // one hit before it stays.
    EXPECT_EQ(repeat.layers.at(0).commands.size(), 1u);
    EXPECT_EQ(repeat.layers.at(0).unsupportedConstructs,
              std::vector<std::string>{"repeat count over the limit"});

    // The tool number serves as a key, not as an index into a list, so T999999999 costs one entry
    // and can still be looked up by its number.
    const PcbFabricationFile tool =
        pcbtest::read("M48\nMETRIC,TZ\nT999999999C1.0\n%\nT999999999\nX1.0Y1.0\n", ".drl");
    EXPECT_EQ(tool.layers.at(0).apertures.size(), 1u);
    EXPECT_NE(tool.layers.at(0).aperture(999999999), nullptr);
}

// An arc is noted by name on the layer instead of ending the read with an error.
TEST(ExcellonReader, RoutedArcsAreRecorded)
{
    const PcbFabricationFile file =
        pcbtest::read("M48\nMETRIC,TZ\nT1C1.0\n%\nT1\nG00X0Y0\nG02X2.0Y0\n", ".drl");
    EXPECT_EQ(file.layers.at(0).unsupportedConstructs, std::vector<std::string>{"routed arc"});
}

TEST(ExcellonReader, DrillShapesKeepHitsAndOutlineSlots)
{
    // Two plain hits come first and one G85 slot last, so the shapes can be told apart by their
    // index below.
    const auto shapes = pcbtest::shapes(
        "M48\nMETRIC,TZ\nT1C1.0\n%\nT1\nX0Y0\nX10.0Y0\nX1.0Y5.0G85X3.0Y5.0\nM30\n", ".drl");
    ASSERT_EQ(shapes.size(), 3u);
    for (int k = 0; k < 2; ++k) {
        EXPECT_TRUE(shapes[k].flash);
        EXPECT_EQ(shapes[k].name, "C");
        EXPECT_DOUBLE_EQ(shapes[k].halfWidth, 0.5);
        double cx = 0.0;
        // The last point is left out of the sum and of the divisor. A closed outline repeats its
        // first point there, and counting it twice would pull the mean off the centre.
        for (std::size_t p = 0; p + 1 < shapes[k].points.size(); ++p)
            cx += shapes[k].points[p].x;
        cx /= static_cast<double>(shapes[k].points.size() - 1);
        EXPECT_NEAR(cx, k == 0 ? 0.0 : 10.0, 0.001);
        // A tool of 1 mm covers pi/4, about 0.785 square millimetres. The tolerance leaves room
        // for an outline made of straight pieces.
        EXPECT_NEAR(shapesArea({shapes[k]}), kPi / 4.0, 0.002);
    }
    EXPECT_EQ(shapes[2].name, "DRILL_SLOT");
    // From x = 1 to x = 3 the 1 mm tool sweeps a 2 by 1 rectangle, and its two half-round ends add
    // one full circle of pi/4.
    EXPECT_NEAR(shapesArea({shapes[2]}), 2.0 + kPi / 4.0, 0.005);
}

// A drill file without its M48 header was read as an empty Gerber layer.
TEST(ExcellonReader, BodyWithoutHeaderIsReadWithStatedDefaults)
{
    // The diameters are in millimetres by rising tool number, the order in which the aperture map
    // is walked. The last field is a fragment the single note must contain.
    struct Case
    {
        const char *name;
        const char *text;
        std::vector<double> diameters;
        std::vector<Hit> hits;
        const char *noted;
    };
    // In these bodies the line that gives a tool its size also selects it, so the hit after
    // T2C0.034 belongs to tool 2. With 2.4 inches assumed, X002250 is 0.225 inch or 5.715 mm. The
    // last case states its units in the body, so its note tells of units read, not of units
    // assumed.
    const Case cases[] = {
        {"inch tools, digits only",
         "%\nT1C0.028F200S100\nX002250Y002300\nT2C0.034\nX010000Y002200\nM30\n",
         {0.7112, 0.8636},
         {{5.715, 5.842, 3}, {25.4, 5.588, 3}},
         "inches, format 2.4"},
        {"millimetre tools, explicit points",
         "T01C0.80\nX1.5Y2.25\nT02C1.00\nX10.0Y0\nM30\n",
         {0.8, 1.0},
         {{1.5, 2.25, 3}, {10.0, 0.0, 3}},
         "millimetres, format 3.3"},
        {"units in the body",
         "; drill\nMETRIC,TZ\nT1C0.2\nX1.0Y1.0\nM30\n",
         {0.2},
         {{1.0, 1.0, 3}},
         "units were read"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(fenrik::test::caseName(c.name));
        PcbFabricationFile file;
        PcbReadReport report;
        ASSERT_TRUE(readPcbFabricationText(file, c.text, ".drl", {}, &report));
        ASSERT_TRUE(file.isExcellon);
        const FabricationLayer &layer = file.layers.at(0);
        ASSERT_EQ(layer.apertures.size(), c.diameters.size());
        std::size_t k = 0;
        for (const auto &tool : layer.apertures)
            EXPECT_NEAR(tool.second.params.at(0) * layer.unitScale, c.diameters[k++], 0.001);
        const std::vector<Hit> got = hits(layer);
        ASSERT_EQ(got.size(), c.hits.size());
        for (std::size_t h = 0; h < got.size(); ++h) {
            EXPECT_NEAR(got[h].x, c.hits[h].x, 0.001) << h;
            EXPECT_NEAR(got[h].y, c.hits[h].y, 0.001) << h;
            EXPECT_EQ(got[h].dCode, c.hits[h].dCode) << h;
            // A drill layer stores the tool number itself, where a Gerber layer stores the D code
            // less 10. The first hit uses T1, and a second one occurs just in the cases with two
            // tools, where it uses T2.
            EXPECT_EQ(layer.commands[h].aperture,
                      h == 0 ? 1 : static_cast<int>(c.diameters.size()));
        }
        // Stops the test when there is no note, as the next line takes the first element.
        ASSERT_EQ(report.notes.size(), 1);
        EXPECT_TRUE(report.notes[0].contains(c.noted)) << report.notes[0].toStdString();
        // Reading on assumptions earns a note but is still a success, so nothing may be put down
        // as a reason for refusal.
        EXPECT_TRUE(report.declined.isEmpty());
    }
    // A file with a header makes no such note.
    PcbFabricationFile file;
    PcbReadReport report;
    ASSERT_TRUE(
        readPcbFabricationText(file, "M48\nMETRIC\nT1C1\n%\nT1\nX1Y1\n", ".drl", {}, &report));
    EXPECT_TRUE(report.notes.isEmpty());
}

// Positions between M15 and M16 were drilled as holes along the route.
TEST(ExcellonReader, PositionsOfARouteAreCutNotDrilled)
{
    // The body goes between a shared header, which selects a 1 mm tool, and M30. The expected
    // positions are whole millimetres.
    struct Case
    {
        const char *name;
        const char *body;
        std::vector<Hit> hits;
    };
    // G01 holds until something replaces it, so after M15 a bare X3.0Y1.0 is cut. A bare position
    // before M15 is still a move, as X4.0Y1.0 shows. M16 on the line of a position takes effect
    // after that position: X2.0Y1.0M16 is cut and X5.0Y5.0 is drilled, even without a G05 between
    // them.
    const Case cases[] = {
        {"modal linear moves",
         "G00X1.0Y1.0\nM15\nG01X2.0Y1.0\nX3.0Y1.0\nX3.0Y2.0\nM16\nG05\nX5.0Y5.0\n",
         {{1, 1, 2}, {2, 1, 1}, {3, 1, 1}, {3, 2, 1}, {5, 5, 3}}},
        {"G01 on its own line",
         "G00X1.0Y1.0\nM15\nG01\nX2.0Y1.0\nX2.0Y3.0\nM16\nX5.0Y5.0\n",
         {{1, 1, 2}, {2, 1, 1}, {2, 3, 1}, {5, 5, 3}}},
        {"rapid positions before the plunge",
         "G00X1.0Y1.0\nX4.0Y1.0\nM15\nG01X4.0Y2.0\nM16\nG05\nX5.0Y5.0\n",
         {{1, 1, 2}, {4, 1, 2}, {4, 2, 1}, {5, 5, 3}}},
        {"retract on the last position",
         "G00X1.0Y1.0\nM15\nG01X2.0Y1.0M16\nX5.0Y5.0\n",
         {{1, 1, 2}, {2, 1, 1}, {5, 5, 3}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(fenrik::test::caseName(c.name));
        const PcbFabricationFile file = pcbtest::read(
            std::string("M48\nMETRIC,TZ\nT1C1.0\n%\nT1\n") + c.body + "M30\n", ".drl");
        const std::vector<Hit> got = hits(file.layers.at(0));
        ASSERT_EQ(got.size(), c.hits.size());
        for (std::size_t k = 0; k < got.size(); ++k) {
            EXPECT_NEAR(got[k].x, c.hits[k].x, 0.001) << k;
            EXPECT_NEAR(got[k].y, c.hits[k].y, 0.001) << k;
            EXPECT_EQ(got[k].dCode, c.hits[k].dCode) << k;
        }
    }
    // Each cut of the route becomes a slot of the tool's width, the hole after it a circle.
    const auto shapes = pcbtest::shapes(
        "M48\nMETRIC,TZ\nT1C1.0\n%\nT1\nG00X0Y0\nM15\nG01X4.0Y0\nX4.0Y3.0\nM16\nG05\nX10.0Y0\n"
        "M30\n",
        ".drl");
    std::vector<double> cuts;
    std::vector<double> holes;
    // Flashes are the drilled holes and the other shapes are cuts, so a route position drilled by
    // mistake would add to the first list.
    for (const auto &shape : shapes)
        (shape.flash ? holes : cuts).push_back(shapesArea({shape}));
    // Sorting by area frees the checks from the order of the shapes: the 3 mm cut comes first,
    // then the 4 mm one.
    std::sort(cuts.begin(), cuts.end());
    ASSERT_EQ(holes.size(), 1u);
    EXPECT_NEAR(holes[0], kPi / 4.0, 0.002);
    ASSERT_EQ(cuts.size(), 2u);
    // A 3 mm cut with a 1 mm tool covers 3 + pi/4. Each cut has both of its round ends, so the two
    // slots overlap at the corner they share.
    EXPECT_NEAR(cuts[0], 3.0 + kPi / 4.0, 0.005);
    EXPECT_NEAR(cuts[1], 4.0 + kPi / 4.0, 0.005);
}

// Malformed numbers were reported as a bare "stoi" or "stod".
TEST(ExcellonReader, MalformedNumbersNameTheirLineAndStatement)
{
    // Lines count from 1 and include what stands before the header. The statement is the text with
    // its white space removed.
    struct Case
    {
        const char *name;
        std::string text;
        int line;
        const char *statement;
        bool outOfRange;
    };
    const Case cases[] = {
        {"tool without digits", "M48\nMETRIC\nT1C\n%\n", 3, "T1C", false},
        {"blank lines before the header", "\n\n%\nM48\nMETRIC\nT1 CX\n%\n", 6, "T1CX", false},
        {"selection out of range", "M48\nMETRIC\nT1C1\n%\nT99999999999\n", 5, "T99999999999", true},
        {"no header", "T1C0.8\nX1.0Y1.0\nR99999999999X1.0\n", 3, "R99999999999X1.0", true},
        {"tool diameter out of range", "M48\nMETRIC\nT1C2000000000000\n%\n", 3, "T1C2000000000000",
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(fenrik::test::caseName(c.name));
        PcbFabricationFile file;
        PcbReadReport report;
        try {
            readPcbFabricationText(file, c.text, ".drl", {}, &report);
            ADD_FAILURE() << "no error";
        } catch (const ExcellonNumberError &error) {
            EXPECT_EQ(error.line(), c.line);
            EXPECT_EQ(error.statement(), c.statement);
            EXPECT_EQ(error.outOfRange(), c.outOfRange);
            EXPECT_EQ(file.layers.at(0).parserError, error.what());
        }
        // Checked after the handler, because the report has to be filled in even though the call
        // ended in an exception. The wording after the prefix is left open.
        EXPECT_TRUE(
            report.declined.startsWith(QString("Line %1 (%2): ").arg(c.line).arg(c.statement)))
            << report.declined.toStdString();
    }
}

// Reports, binary drill files and prose were read as empty layers without a word.
TEST(FabricationReader, DeclinedFilesSayWhy)
{
    // The text is a std::string and not a character pointer, so that the binary case can be built
    // from a counted run of bytes.
    struct Case
    {
        const char *name;
        std::string text;
        const char *extension;
        const char *reason;
    };
    // The binary bytes and "abc" are separate literals because a hex escape takes in every hex
    // digit that follows, and a, b and c are such digits. The body without tool sizes selects T01
    // and T02 but has no C for either.
    const Case cases[] = {
        {"drill report", "NCDrill File Report For: board.PCB\nT1 28mil (0.7112mm) 23\n", ".drr",
         "drill report"},
        {"report by its suffix", "Layer Pair : TopLayer to BottomLayer\n", ".rep", "drill report"},
        {"binary drill file", std::string("\x8d\x8a\x0d\x91\x82\xb0\x01\x02\xff\xfe", 10) + "abc",
         ".drl", "binary"},
        {"drill body without tool sizes", "%\nT01\nX002250Y002300\nT02\nX010000Y002200\nM30\n",
         ".drl", "no tool sizes"},
        {"prose", "These are the fabrication notes.\n", ".gbr", "neither Gerber nor"},
        {"prose as txt", "Fabrication notes\n", ".txt", "neither Gerber nor"},
        {"empty", "", ".gbr", "empty"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(fenrik::test::caseName(c.name));
        PcbFabricationFile file;
        PcbReadReport report;
        // Declining a file returns false with a reason, unlike a malformed number, which throws.
        EXPECT_FALSE(readPcbFabricationText(file, c.text, c.extension, {}, &report));
        // A declined file leaves no layer, so it cannot pass for an empty but valid one.
        EXPECT_TRUE(file.layers.empty());
        EXPECT_TRUE(report.declined.contains(c.reason)) << report.declined.toStdString();
    }
    PcbFabricationFile file;
    PcbReadReport report;
    // A path that cannot be opened is reported like a declined file, by false and a reason, and
    // not by an exception.
    EXPECT_FALSE(readPcbFabricationFile(file, "/nonexistent/board.gbr", {}, &report));
    EXPECT_FALSE(report.declined.isEmpty());
}

// A drill .txt whose first line is a comment was declined without a word.
TEST(FabricationReader, DrillTextIsKnownByContentPastComments)
{
    // The extension .txt is shared with prose, so the content has to decide. The reader must get
    // past comments, blank lines, indentation and a percent sign before it meets M48.
    const std::string texts[] = {
        "; drill file of board rev 2\n;FILE_FORMAT=2:4\nM48\nINCH,TZ\nT1C0.0320\n%\nT1\n"
        "X12500Y5000\nM30\n",
        "\n  ; comment\n%\nM48\nINCH,TZ\nT1C0.0320\n%\nT1\nX12500Y5000\nM30\n",
    };
    for (const std::string &text : texts) {
        PcbFabricationFile file;
        ASSERT_TRUE(readPcbFabricationText(file, text, ".txt"));
        ASSERT_TRUE(file.isExcellon);
        ASSERT_EQ(file.layers.at(0).commands.size(), 1u);
        // The hit shows that the header was applied and not just recognised: X12500 is 1.25
        // inches, or 31.75 mm.
        EXPECT_NEAR(file.layers[0].commands[0].x * file.layers[0].unitScale, 31.75, 0.001);
    }
}
