/*
 * Checks the ";@FNK|" comment header from both sides: text read into a GcodeHeader or into the
 * motion parser's stock and tool fields, and text that writeGcodeHeader makes from a project and
 * its operations. kExportHeader ties the two together, as the reader test takes its values from it
 * and the writer test must reproduce it, apart from one escaped bar. Most writer tests change a
 * fresh project or operation list, write it and read the result back through headerOf. The last
 * tests hold the number format steady under another locale and against Qt.
 */
#include "HeaderProject.h"

#include <gcode/text/GcodeError.h>
#include <gcode/header/GcodeHeader.h>
#include <gcode/header/GcodeHeaderWriter.h>
#include <gcode/text/GcodeNumbers.h>
#include <gcode/reader/GcodeMotionParser.h>
#include <gcode/reader/GcodeViewer.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <project/Paths.h>

#include <QString>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <locale>
#include <random>
#include <sstream>
#include <string>

namespace {

using ::testing::HasSubstr;

// A header as the export writes it: every record, in its order.
const char *const kExportHeader =
    ";@FNK|BEGIN\n"
    ";@FNK|SCHEMA|v=1.0.0\n"
    ";@FNK|MACHINE|id=SV-4|name=Sorvika 4\n"
    ";@FNK|MATERIAL|id=m17|name3=Beech|name1=Wood|name2=Hardwood|uuid1=9f3c\n"
    ";@FNK|STOCK|id=cuboid|length=100.5|width=80|height=20|diameter=0\n"
    ";@FNK|ORIGIN|id=6|type_name=bottomFrontRight|x=-50.25|y=-40|z=-10\n"
    ";@FNK|CAM|id=FenrikStudio|name=FenrikStudio|v=2.4.1\n"
    ";@FNK|UNIT|value=mm\n"
    ";@FNK|MAXFEEDRATE|value=5000\n"
    ";@FNK|TOOL|number=10|id=t10|name=6mm V|type=V-Bit|handlediameter=6|sticklength=20"
    "|shoulderlength=15|flutelength=10|diameter=6|tipdiameter=0.2|cornerradius=0|angle=60"
    "|halfAngle=30\n"
    ";@FNK|TOOL|number=2|id=t2|name=3.175mm Flat|type=Flat End|handlediameter=3.175"
    "|sticklength=18|shoulderlength=14|flutelength=12|diameter=3.175|tipdiameter=3.175"
    "|cornerradius=0|angle=0|halfAngle=0\n"
    ";@FNK|TIME|seconds=1.23457e+06\n"
    ";@FNK|TOOLPATH|number=1|tool_number=2|name=Pocket 1\n"
    ";@FNK|TOOLPATH|number=2|tool_number=0|name=Laser|engrave\n"
    ";@FNK|END\n"
    "\n"
    "G90 G21\n";

// Builds a new stream for each call, so no read position or header state passes from one test to
// the next.
GcodeHeader headerOf(const std::string &text)
{
    std::istringstream in(text);
    return readGcodeHeader(in);
}

TEST(GcodeHeader, ReadsEveryRecordTheExportWrites)
{
    const GcodeHeader h = headerOf(kExportHeader);
    EXPECT_TRUE(h.present);
    EXPECT_TRUE(h.complete);
    EXPECT_EQ(h.schemaVersion, "1.0.0");
    EXPECT_EQ(h.machineId, "SV-4");
    EXPECT_EQ(h.machineName, "Sorvika 4");
    EXPECT_EQ(h.materialId, "m17");
    EXPECT_EQ(h.materialName3, "Beech");
    EXPECT_EQ(h.materialName1, "Wood");
    EXPECT_EQ(h.materialName2, "Hardwood");
    EXPECT_EQ(h.materialUuid1, "9f3c");
    EXPECT_TRUE(h.hasStock);
    EXPECT_EQ(h.stockShape, "cuboid");
    EXPECT_DOUBLE_EQ(h.stockLength, 100.5);
    EXPECT_DOUBLE_EQ(h.stockWidth, 80);
    EXPECT_DOUBLE_EQ(h.stockHeight, 20);
    EXPECT_TRUE(h.hasOrigin);
    EXPECT_EQ(h.originId, 6);
    EXPECT_EQ(h.originTypeName, "bottomFrontRight");
    EXPECT_DOUBLE_EQ(h.originX, -50.25);
    EXPECT_DOUBLE_EQ(h.originZ, -10);
    EXPECT_EQ(h.camVersion, "2.4.1");
    EXPECT_EQ(h.unit, "mm");
    EXPECT_DOUBLE_EQ(h.maxFeedRate, 5000);
    // The exponent form must convert too. The value was already rounded to six digits when it was
    // written.
    EXPECT_DOUBLE_EQ(h.timeSeconds, 1.23457e6);
    ASSERT_EQ(h.tools.size(), 2u);
    // Tools keep the order of their records and are not sorted by number: 10 stands before 2.
    EXPECT_EQ(h.tools[0].number, 10);
    EXPECT_EQ(h.tools[0].type, "V-Bit");
    EXPECT_DOUBLE_EQ(h.tools[0].tipDiameter, 0.2);
    EXPECT_DOUBLE_EQ(h.tools[0].halfAngle, 30);
    EXPECT_EQ(h.tools[1].name, "3.175mm Flat");
    EXPECT_DOUBLE_EQ(h.tools[1].fluteLength, 12);
    ASSERT_EQ(h.toolpaths.size(), 2u);
    // A toolpath refers to a tool by its number, not by its index: 2 here means tools[1].
    EXPECT_EQ(h.toolpaths[0].toolNumber, 2);
    EXPECT_EQ(h.toolpaths[0].name, "Pocket 1");
    // Values are not escaped: a "|" in a name cuts it there.
    EXPECT_EQ(h.toolpaths[1].name, "Laser");
    EXPECT_TRUE(h.notes.empty());
}

TEST(GcodeHeader, PlainProgramHasNoHeader)
{
    // The STOCK record stands after motion lines and has no BEGIN before it, so none of its fields
    // may be taken.
    const GcodeHeader h = headerOf("\nG90 G21\nG0 X1\n;@FNK|STOCK|length=5\n");
    EXPECT_FALSE(h.present);
    EXPECT_FALSE(h.hasStock);
}

TEST(GcodeHeader, NumberThatDoesNotConvertLeavesANote)
{
    // The lines end in CR LF, so finding END also shows that the carriage return does not become
    // part of a record's name.
    const GcodeHeader h =
        headerOf(";@FNK|BEGIN\r\n;@FNK|STOCK|id=cuboid|length=abc|width=80\r\n;@FNK|END\r\n");
    EXPECT_TRUE(h.complete);
    // A field that fails to convert stays at 0, and the fields after it in the same record are
    // still read.
    EXPECT_DOUBLE_EQ(h.stockLength, 0);
    EXPECT_DOUBLE_EQ(h.stockWidth, 80);
    ASSERT_EQ(h.notes.size(), 1u);
    EXPECT_THAT(h.notes[0], HasSubstr("line 2"));
    EXPECT_THAT(h.notes[0], HasSubstr("length"));
}

TEST(GcodeHeaderRecord, SplitsFieldsLaterKeyWins)
{
    GcodeHeaderRecord record;
    // The empty field and the one without "=" are dropped, and "b=x=y" splits at its first "=".
    // The second "a" overwrites the first, which leaves two fields.
    ASSERT_TRUE(parseGcodeHeaderRecord(";@FNK|TOOL|a=1||noequals|b=x=y|a=2\r\n", record));
    EXPECT_EQ(record.name, "TOOL");
    EXPECT_EQ(record.fields.size(), 2u);
    EXPECT_EQ(*record.field("a"), "2");
    EXPECT_EQ(*record.field("b"), "x=y");
    // The prefix must match exactly: one blank after the semicolon makes the line an ordinary
    // comment.
    EXPECT_FALSE(parseGcodeHeaderRecord("; @FNK|TOOL|a=1", record));
}

// The stock and tool records the motion parser takes from the header.
TEST(GcodeHeaderMetadata, StockSizesKeepTheirFraction)
{
    GcodeMotionParser parser;
    parser.interpretLine(";@FNK|STOCK|id=cuboid|length=150.5|width=80|height=20", 1);
    EXPECT_DOUBLE_EQ(parser.stockLength, 150.5);
    EXPECT_DOUBLE_EQ(parser.stockWidth, 80);
    EXPECT_DOUBLE_EQ(parser.stockHeight, 20);
    // A later STOCK record replaces the whole stock. The height it leaves out becomes 0 and does
    // not stay at 20.
    parser.interpretLine(";@FNK|STOCK|length=10|width=8", 2);
    EXPECT_DOUBLE_EQ(parser.stockHeight, 0);
}

// One TOOL record and the shape expected from it. Each line must carry number=4, because the test
// looks the shape up under that key.
struct ToolRecordCase
{
    const char *name;
    const char *line;
    // In the table 0 stands for ball and bull nose, 1 for flat end, and 2 for V-bit and engraving
    // tools.
    int kind;
    // Half the diameter for kinds 0 and 1. For the pointed kind 2 it is the small tip radius, 0.1,
    // and half the diameter goes to topRadius.
    float radius;
    float topRadius;
    float height;
};

class ToolRecord : public ::testing::TestWithParam<ToolRecordCase>
{
};

TEST_P(ToolRecord, GivesTheShapeOfItsType)
{
    const ToolRecordCase &c = GetParam();
    GcodeMotionParser parser;
    parser.interpretLine(c.line, 1);
    // The note is streamed only when the check fails, so front() is not called on an empty list
    // when no line was skipped.
    ASSERT_EQ(parser.skippedLines, 0) << parser.notes.front();
    // Must hold before at(4) below, which throws for a missing key.
    ASSERT_EQ(parser.toolShapes.count(4), 1u);
    const GcodeToolShape &shape = parser.toolShapes.at(4);
    EXPECT_EQ(shape.number, 4);
    EXPECT_EQ(shape.kind, c.kind);
    EXPECT_NEAR(shape.radius, c.radius, 1e-5);
    EXPECT_NEAR(shape.topRadius, c.topRadius, 1e-5);
    // The looser tolerance fits the rounded table value: 3 / tan(30°) is 5.19615 and the table
    // says 5.196.
    EXPECT_NEAR(shape.height, c.height, 1e-3);
}

// The height of a pointed tool follows from its half angle, not from the flute length: 3 /
// tan(30°) = 5.196 for VBit, and 3 / tan(45°) = 3 for the engraving tool, whose angle of 20 would
// give a longer cone. With both angles 0 there is no cone to compute, so the flute length 12
// stands.
const ToolRecordCase kToolRecords[] = {
    {"FlatEnd", ";@FNK|TOOL|number=4|type=Flat End|diameter=6|flutelength=12", 1, 3, 1.2f, 12},
    {"VBit", ";@FNK|TOOL|number=4|type=V-Bit|diameter=6|flutelength=12|angle=60|halfAngle=30", 2,
     0.1f, 3, 5.196f},
    {"EngravingWiderHalfAngle",
     ";@FNK|TOOL|number=4|type=Engraving|diameter=6|flutelength=12|angle=20|halfAngle=45", 2, 0.1f,
     3, 3},
    {"FlatConeKeepsFluteLength",
     ";@FNK|TOOL|number=4|type=V-Bit|diameter=6|flutelength=12|angle=0|halfAngle=0", 2, 0.1f, 3,
     12},
    {"BullNoseReadAsBallNose", ";@FNK|TOOL|number=4|type=Bull Nose|diameter=8|flutelength=20", 0, 4,
     1.2f, 20},
    {"BallNose", ";@FNK|TOOL|number=4|type=Ball Nose|diameter=2|flutelength=5", 0, 1, 1.2f, 5},
};

// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Types, ToolRecord, ::testing::ValuesIn(kToolRecords),
                         [](const auto &param) { return std::string(param.param.name); });

TEST(GcodeHeaderMetadata, ToolCommentReadsTheWholeToolNumber)
{
    GcodeMotionParser parser;
    parser.interpretLine("; T12-6.35mm Flat End", 1);
    ASSERT_EQ(parser.toolShapes.count(12), 1u);
    // Reading just the first digit of "T12" would have filed the shape under 1.
    EXPECT_EQ(parser.toolShapes.count(1), 0u);
    const GcodeToolShape &shape = parser.toolShapes.at(12);
    // The words "Flat End" in the comment do not set the kind; only a TOOL record gives kind 1.
    EXPECT_EQ(shape.kind, 0);
    // The name begins with the diameter.
    EXPECT_FLOAT_EQ(shape.radius, 3.175f);
    // The comment holds no length, so the height is the one the parser gives such tools.
    EXPECT_FLOAT_EQ(shape.height, 10.0f);
}

// Both orders must end with the record's shape: radius 4 / 2 = 2 from the record, against 6.35 / 2
// = 3.175 from the comment.
TEST(GcodeHeaderMetadata, ToolCommentDoesNotReplaceAToolRecordButARecordReplacesIt)
{
    GcodeMotionParser parser;
    parser.interpretLine(";@FNK|TOOL|number=3|type=Flat End|diameter=4|flutelength=9", 1);
    parser.interpretLine("; T3-6.35mm", 2);
    EXPECT_FLOAT_EQ(parser.toolShapes.at(3).radius, 2.0f);

    // A second parser is needed, since the first already holds a record for tool 3 and would
    // ignore the comment.
    GcodeMotionParser other;
    other.interpretLine("; T3-6.35mm", 1);
    EXPECT_FLOAT_EQ(other.toolShapes.at(3).radius, 3.175f);
    other.interpretLine(";@FNK|TOOL|number=3|type=Flat End|diameter=4|flutelength=9", 2);
    EXPECT_EQ(other.toolShapes.at(3).kind, 1);
    EXPECT_FLOAT_EQ(other.toolShapes.at(3).radius, 2.0f);
}

TEST(GcodeHeaderMetadata, ToolRecordWithoutDiameterRaisesAndTheParserSkipsIt)
{
    // The same bad record goes in by two ways. parseHeaderLine lets the error out with its line
    // number, while interpretLine turns it into a skipped line and a note and goes on.
    GcodeMotionParser parser;
    try {
        GcodeViewer::parseHeaderLine(parser, ";@FNK|TOOL|number=1|type=Flat End", 7);
        // Reached only when nothing was thrown; without it the test would pass if the record were
        // accepted.
        FAIL() << "no error";
    } catch (const GcodeError &error) {
        EXPECT_THAT(error.what(), HasSubstr("invalid stof argument"));
        EXPECT_EQ(error.line(), 7);
    }
    parser.interpretLine(";@FNK|TOOL|number=1|type=Flat End", 7);
    parser.interpretLine("G1 X1", 8);
    EXPECT_EQ(parser.skippedLines, 1);
    ASSERT_EQ(parser.notes.size(), 1u);
    EXPECT_THAT(parser.notes[0], HasSubstr("line 7"));
    EXPECT_THAT(parser.notes[0], HasSubstr("invalid stof argument"));
    EXPECT_EQ(parser.points.size(), 1u);
}

struct MaxFeedCase
{
    const char *name;
    const char *line;
    // The expected return value. The value below is compared only when this is true.
    bool found;
    float value;
};

class HeaderMaxFeed : public ::testing::TestWithParam<MaxFeedCase>
{
};

TEST_P(HeaderMaxFeed, TakesTheFirstPositiveValue)
{
    const MaxFeedCase &c = GetParam();
    // No row expects -1, so it shows whether the call wrote to its output.
    float value = -1;
    EXPECT_EQ(GcodeViewer::readHeaderMaxFeed(c.line, value), c.found);
    // When nothing is found the output must keep the caller's value, here -1.
    EXPECT_FLOAT_EQ(value, c.found ? c.value : -1);
}

// A zero is passed over and the walk goes on, so "value=0|value=750" gives 750. Text that is no
// number ends the walk, so the 750 after "fast" is not reached.
const MaxFeedCase kMaxFeeds[] = {
    {"Plain", ";@FNK|MAXFEEDRATE|value=1200", true, 1200},
    {"LineEndAndBlanks", "  ;@FNK|MAXFEEDRATE|value=900\r\n", true, 900},
    {"ZeroIgnored", ";@FNK|MAXFEEDRATE|value=0", false, 0},
    {"ZeroThenPositive", ";@FNK|MAXFEEDRATE|value=0|value=750", true, 750},
    {"NotANumberEndsTheWalk", ";@FNK|MAXFEEDRATE|value=fast|value=750", false, 0},
    {"OtherRecord", ";@FNK|TIME|value=20", false, 0},
};

INSTANTIATE_TEST_SUITE_P(Lines, HeaderMaxFeed, ::testing::ValuesIn(kMaxFeeds),
                         [](const auto &param) { return std::string(param.param.name); });

// The project (gcodetest::headerProject), tools and operations that kExportHeader describes.
// A tool with the header's fields: number, id, name, type, then handle diameter, stick-out,
// shoulder and flute lengths, diameter, tip diameter, angle and half angle.
gcode::ExportTool headerTool(std::int32_t number, const char *id, const char *name,
                             std::int32_t type, std::vector<double> sizes)
{
    // The sizes are taken by position and must be eight. at() throws on a shorter list, so a
    // forgotten size fails the test instead of reading past the end.
    gcode::ExportTool t;
    t.number = number;
    t.id = id;
    t.name = name;
    t.type = type;
    t.handleDiameter = sizes.at(0);
    t.stickoutLength = sizes.at(1);
    t.shoulderLength = sizes.at(2);
    t.fluteLength = sizes.at(3);
    t.diameter = sizes.at(4);
    t.tipDiameter = sizes.at(5);
    t.angle = sizes.at(6);
    t.halfAngle = sizes.at(7);
    return t;
}

// Tool 2 of kExportHeader; type 1 is written as "Flat End". A changed size here must be changed in
// that text too.
gcode::ExportTool flatTool()
{
    return headerTool(2, "t2", "3.175mm Flat", 1, {3.175, 18, 14, 12, 3.175, 3.175, 0, 0});
}

// Tool 10 of kExportHeader; type 2 is written as "V-Bit".
gcode::ExportTool vBitTool()
{
    return headerTool(10, "t10", "6mm V", 2, {6, 20, 15, 10, 6, 0.2, 60, 30});
}

// The two operations behind the TOOLPATH records. Their times add up to 1234000 + 567 = 1234567,
// which six digits turn into the header's 1.23457e+06.
std::vector<gcode::ExportOperation> exportOperations()
{
    gcode::ExportOperation pocket;
    pocket.type = PathType::kPocket2D;
    pocket.name = "Pocket 1";
    pocket.tools = {flatTool()};
    pocket.processingTime = 1234000.0;
    gcode::ExportOperation laser;
    laser.type = PathType::kLaserVector;
    laser.name = "Laser|engrave";
    // The laser operation still lists a tool. It gets its own TOOL record, although the toolpath
    // names tool 0.
    laser.tools = {vBitTool()};
    laser.processingTime = 567.0;
    return {pocket, laser};
}

TEST(GcodeHeaderWriter, WritesTheHeaderTheReadersExpect)
{
    // The writer escapes the bar in the operation's name, which a raw header would not.
    std::string text = kExportHeader;
    const std::string raw = "name=Laser|engrave";
    text.replace(text.find(raw), raw.size(), "name=Laser\\|engrave");
    const std::string written =
        gcode::writeGcodeHeader(gcodetest::headerProject(), exportOperations());
    // The cut drops the blank line and the G-code but also the newline after END, which is put
    // back. The written text must therefore end right after the END line.
    EXPECT_EQ(written, text.substr(0, text.find("\n\nG90")) + "\n");
    const GcodeHeader h = headerOf(written);
    ASSERT_EQ(h.toolpaths.size(), 2u);
    EXPECT_EQ(h.toolpaths[1].name, "Laser|engrave");
}

TEST(GcodeHeaderWriter, NamesEachDistinctToolOnceAndLaserToolpathsToolZero)
{
    std::vector<gcode::ExportOperation> ops = exportOperations();
    // The same tool again, and a second laser operation with the pocket's tool.
    ops.push_back(ops[0]);
    // The list is now pocket, laser, pocket, laser, and the last one is changed below.
    ops.push_back(ops[1]);
    ops[3].type = PathType::kLaserImage;
    ops[3].tools = {flatTool()};
    gcode::ExportTool worn = flatTool();
    worn.fluteLength = 11.0; // another tool under the same number
    // Comes after the copies were made, so only the first pocket has two tools and the third
    // operation keeps one.
    ops[0].tools.push_back(worn);
    // A motion line follows the header, as in a real program, and must not disturb the reading of
    // it.
    const GcodeHeader h =
        headerOf(gcode::writeGcodeHeader(gcodetest::headerProject(), ops) + "G0 X0\n");
    ASSERT_TRUE(h.complete);
    ASSERT_EQ(h.tools.size(), 3u);
    EXPECT_EQ(h.tools[0].number, 10) << "sorted by text: 10 before 2";
    // Two tools with the same number are kept apart by their other fields, here in the order of
    // the flute length: 11 before 12.
    EXPECT_EQ(h.tools[1].fluteLength, 11.0);
    EXPECT_EQ(h.tools[2].fluteLength, 12.0);
    std::vector<std::pair<int, int>> toolpaths;
    for (const GcodeHeaderToolpath &t : h.toolpaths)
        toolpaths.emplace_back(t.number, t.toolNumber);
    // The first number counts operations, not records. The first pocket has two tools and so gives
    // two records numbered 1, and both laser operations name tool 0.
    EXPECT_EQ(toolpaths, (std::vector<std::pair<int, int>>{{1, 2}, {1, 2}, {2, 0}, {3, 2}, {4, 0}}));
    EXPECT_EQ(h.timeSeconds, 2469130.0) << "the sum 2469134 with six digits";
}

TEST(GcodeHeaderWriter, PlacesTheOriginAtTheStockCornersAndCentres)
{
    // An origin id with the name and the position it must give, measured from the centre of the
    // stock.
    struct Case
    {
        std::int32_t id;
        const char *name;
        double x, y, z;
    };
    // Stock 100.5 x 80 x 20. The bottom corners are named as seen from below.
    const Case cases[] = {{0, "topFrontLeft", -50.25, -40, 10},
                          {1, "topFrontRight", 50.25, -40, 10},
                          {2, "topCenter", 0, 0, 10},
                          {3, "topBackLeft", -50.25, 40, 10},
                          {4, "topBackRight", 50.25, 40, 10},
                          {5, "bottomFrontLeft", 50.25, -40, -10},
                          {6, "bottomFrontRight", -50.25, -40, -10},
                          {7, "bottomCenter", 0, 0, -10},
                          {8, "bottomBackLeft", 50.25, 40, -10},
                          {9, "bottomBackRight", -50.25, 40, -10},
                          {10, "", 0, 0, 0},
                          {11, "leftCenter", -50.25, 0, 0},
                          {14, "leftCenter", -50.25, 0, 0},
                          {15, "", 0, 0, 0},
                          {-1, "", 0, 0, 0}};
    // The operation list is empty, as the origin depends on the project alone.
    for (const Case &c : cases) {
        gcode::ExportProject p = gcodetest::headerProject();
        p.originId = c.id;
        const GcodeHeader h = headerOf(gcode::writeGcodeHeader(p, {}));
        // An id without a name, such as 15 or -1, is still written as it is, with an empty name
        // and the position 0, 0, 0.
        EXPECT_EQ(h.originId, c.id);
        EXPECT_EQ(h.originTypeName, c.name) << c.id;
        // Exact comparison works because 50.25, 40 and 10 fit in six digits and have exact binary
        // forms.
        EXPECT_EQ(h.originX, c.x) << c.id;
        EXPECT_EQ(h.originY, c.y) << c.id;
        EXPECT_EQ(h.originZ, c.z) << c.id;
    }
}

TEST(GcodeHeaderWriter, EmptyProgramHasNoToolsAndNoTime)
{
    gcode::ExportProject p = gcodetest::headerProject();
    p.cuboidStock = false;
    const std::string text = gcode::writeGcodeHeader(p, {});
    // TOOLPATH begins with the same letters, so this one search rules out both kinds of record.
    EXPECT_EQ(text.find(";@FNK|TOOL"), std::string::npos) << text;
    EXPECT_NE(text.find("\n;@FNK|STOCK|id=cylinder|"), std::string::npos) << text;
    // The TIME record is written even when there is nothing to sum, and END follows it directly.
    EXPECT_NE(text.find("\n;@FNK|TIME|seconds=0\n;@FNK|END\n"), std::string::npos) << text;
}

TEST(GcodeHeaderWriter, UnknownToolTypeLeavesTheTypeEmpty)
{
    gcode::ExportOperation op = exportOperations()[0];
    op.tools[0].type = 9;
    const std::string text = gcode::writeGcodeHeader(gcodetest::headerProject(), {op});
    // The key stays with an empty value, so the fields around it keep their places.
    EXPECT_NE(text.find("|type=|handlediameter="), std::string::npos) << text;
}

TEST(GcodeHeaderWriter, NoValueEndsItsCommentLine)
{
    std::vector<gcode::ExportOperation> ops = exportOperations();
    // Written raw, the part after the break would stand on a line of its own and be a motion
    // command.
    ops[0].name = "x\nG0 Z-5";
    ops[0].tools[0].name = "A|diameter=0";
    gcode::ExportProject p = gcodetest::headerProject();
    p.machineName = "line\r\nbreak";
    const std::string text = gcode::writeGcodeHeader(p, ops);
    std::istringstream lines(text);
    std::string line;
    // Asks that each line start with the prefix: rfind with position 0 can match only at the
    // beginning.
    while (std::getline(lines, line))
        EXPECT_EQ(line.rfind(";@FNK|", 0), 0u) << line;
    // A "|" in a name adds no field: the reader gets the name whole and the tool's diameter.
    const GcodeHeader h = headerOf(text);
    ASSERT_EQ(h.tools.size(), 2u);
    EXPECT_EQ(h.tools[1].name, "A|diameter=0");
    EXPECT_EQ(h.tools[1].diameter, 3.175);
    EXPECT_EQ(h.toolpaths[0].name, "x\nG0 Z-5");
    EXPECT_EQ(h.machineName, "line\r\nbreak");
}

// Names from the library, the cloud or the user come back from the header byte for byte, and
// never end their comment line or add a field.
TEST(GcodeHeaderWriter, NamesComeBackUnchanged)
{
    // Mixes separators, line breaks, control characters, backslashes, bytes above 0x7f and the
    // empty name. The name that begins with a literal backslash and "x0a" must come back as those
    // characters, so the writer has to escape the backslash itself.
    const char *const names[] = {
        "A|diameter=0",
        "a=b=c",
        "x\nG0 Z-5",
        "cr\rlf\n",
        "tab\tand\001bell\x7f",
        "C:\\tools\\x41\\",
        "\\x0a is no break",
        "\xe5\xb9\xb3\xe5\xba\x95\xe5\x88\x80 \xc3\xa9 \xf0\x9f\x94\xa7",
        "nel\xc2\x85ls\xe2\x80\xa8ps\xe2\x80\xa9",
        "|",
        "",
    };
    for (const char *name : names) {
        SCOPED_TRACE(testing::PrintToString(std::string(name)));
        std::vector<gcode::ExportOperation> ops = exportOperations();
        // One name goes into four records, TOOLPATH, TOOL, MACHINE and MATERIAL, since each is
        // written as a field of its own.
        ops[0].name = name;
        ops[0].tools[0].name = name;
        gcode::ExportProject p = gcodetest::headerProject();
        p.machineName = name;
        p.materialName1 = name;
        const std::string text = gcode::writeGcodeHeader(p, ops);
        std::istringstream lines(text);
        std::string line;
        int count = 0;
        while (std::getline(lines, line)) {
            EXPECT_EQ(line.rfind(";@FNK|", 0), 0u) << line;
            ++count;
        }
        // The 15 records of kExportHeader, BEGIN and END included. A name that broke its line
        // would raise the count.
        EXPECT_EQ(count, 15);
        const GcodeHeader h = headerOf(text);
        EXPECT_TRUE(h.complete);
        EXPECT_EQ(h.machineName, name);
        EXPECT_EQ(h.materialName1, name);
        ASSERT_EQ(h.toolpaths.size(), 2u);
        EXPECT_EQ(h.toolpaths[0].name, name);
        // Searches by name and diameter, so the check does not rest on the order of the tools.
        bool found = false;
        for (const GcodeHeaderTool &t : h.tools)
            found = found || (t.name == name && t.diameter == ops[0].tools[0].diameter);
        EXPECT_TRUE(found);
    }
}

TEST(GcodeHeaderRecord, TakesEscapedBarsAndBackslashesIntoTheValue)
{
    struct Case
    {
        const char *line;
        const char *name;
        // Empty when the line has no id field.
        const char *id;
    };
    // The strings are escaped once more for C++: "a\\|b" is a\|b in the record. Two backslashes
    // make one and leave the bar after them a separator. A hex escape takes exactly two digits of
    // either case, so \x0ab is a line feed and then "b". Decoding comes after the split, so \x7C
    // and \x3d give a plain "|" and "=".
    const Case cases[] = {
        {";@FNK|TOOL|name=a\\|b|id=7", "a|b", "7"},
        {";@FNK|TOOL|name=a\\\\|id=7", "a\\", "7"},
        // A backslash before anything else stays, as in a path.
        {";@FNK|TOOL|name=C:\\tools|id=7", "C:\\tools", "7"},
        {";@FNK|TOOL|name=end\\", "end\\", ""},
        {";@FNK|TOOL|name=a\\x0ab|id=7", "a\nb", "7"},
        {";@FNK|TOOL|name=a\\x7C\\x3d|id=7", "a|=", "7"},
        // Not two hex digits: the backslash stays.
        {";@FNK|TOOL|name=a\\xg1\\x4|id=7", "a\\xg1\\x4", "7"},
    };
    for (const Case &c : cases) {
        GcodeHeaderRecord record;
        ASSERT_TRUE(parseGcodeHeaderRecord(c.line, record)) << c.line;
        EXPECT_EQ(record.name, "TOOL");
        ASSERT_NE(record.field("name"), nullptr) << c.line;
        EXPECT_EQ(*record.field("name"), c.name) << c.line;
        const std::string *id = record.field("id");
        EXPECT_EQ(id ? *id : std::string(), c.id) << c.line;
    }
}

TEST(GcodeHeaderWriter, WritesADotUnderACommaLocale)
{
    // Written before the locale changes, as the text to compare with.
    const std::string expected =
        gcode::writeGcodeHeader(gcodetest::headerProject(), exportOperations());
    // Copied into a string, because a later setlocale call may overwrite the text that the pointer
    // refers to.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
    // C functions and new C++ streams take their decimal point from different settings, so both
    // are switched.
    const std::locale previous = std::locale::global(std::locale("de_DE.UTF-8"));
    const std::string text =
        gcode::writeGcodeHeader(gcodetest::headerProject(), exportOperations());
    // The C++ locale goes back first, as setting it can also set the C locale. The setlocale call
    // after it then has the last word.
    std::locale::global(previous);
    std::setlocale(LC_ALL, before.c_str());
    EXPECT_EQ(text, expected);
}

// The header's numbers print as Qt's 'g' format with six digits does.
TEST(HeaderNumber, PrintsAsQtsSixDigitGeneralForm)
{
    // Edge values of the format: negative zero, ties at the sixth digit such as 123456.5, the
    // carry from 999999.5 to 1e+06, the change to exponent form between 0.0001 and 0.00001, and
    // both ends of the double range.
    std::vector<double> values = {0.0,      -0.0,      100.5,   1234567.0, 123456.5, 1234565.0,
                                  999999.5, 9999995.0, 0.0001,  0.00001,   -50.25,   1e21,
                                  1e-300,   5e-324,    1.7e308, 0.1 + 0.2, 2.5,      -123456.5,
                                  99999.95, 0.000123456785};
    // The fixed seed repeats the same values on the next run, so a failure can be reproduced.
    std::mt19937_64 random(31);
    std::uniform_real_distribution<double> magnitude(-12.0, 12.0);
    for (int i = 0; i < 2000; ++i)
        values.push_back((i % 2 ? -1.0 : 1.0) * std::pow(10.0, magnitude(random)));
    for (int i = 0; i < 200; ++i)
        values.push_back(double(std::int64_t(random() % 100000000)) / 8.0);
    for (const double v : values)
        EXPECT_EQ(gcode::headerNumber(v), QString::number(v, 'g', 6).toStdString()) << v;
}

} // namespace
