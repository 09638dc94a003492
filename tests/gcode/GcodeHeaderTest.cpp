#include <gcode/GcodeError.h>
#include <gcode/reader/GcodeHeader.h>
#include <gcode/reader/GcodeMotionParser.h>
#include <gcode/reader/GcodeViewer.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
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
    EXPECT_DOUBLE_EQ(h.timeSeconds, 1.23457e6);
    ASSERT_EQ(h.tools.size(), 2u);
    EXPECT_EQ(h.tools[0].number, 10);
    EXPECT_EQ(h.tools[0].type, "V-Bit");
    EXPECT_DOUBLE_EQ(h.tools[0].tipDiameter, 0.2);
    EXPECT_DOUBLE_EQ(h.tools[0].halfAngle, 30);
    EXPECT_EQ(h.tools[1].name, "3.175mm Flat");
    EXPECT_DOUBLE_EQ(h.tools[1].fluteLength, 12);
    ASSERT_EQ(h.toolpaths.size(), 2u);
    EXPECT_EQ(h.toolpaths[0].toolNumber, 2);
    EXPECT_EQ(h.toolpaths[0].name, "Pocket 1");
    // Values are not escaped: a "|" in a name cuts it there.
    EXPECT_EQ(h.toolpaths[1].name, "Laser");
    EXPECT_TRUE(h.notes.empty());
}

TEST(GcodeHeader, PlainProgramHasNoHeader)
{
    const GcodeHeader h = headerOf("\nG90 G21\nG0 X1\n;@FNK|STOCK|length=5\n");
    EXPECT_FALSE(h.present);
    EXPECT_FALSE(h.hasStock);
}

TEST(GcodeHeader, NumberThatDoesNotConvertLeavesANote)
{
    const GcodeHeader h =
        headerOf(";@FNK|BEGIN\r\n;@FNK|STOCK|id=cuboid|length=abc|width=80\r\n;@FNK|END\r\n");
    EXPECT_TRUE(h.complete);
    EXPECT_DOUBLE_EQ(h.stockLength, 0);
    EXPECT_DOUBLE_EQ(h.stockWidth, 80);
    ASSERT_EQ(h.notes.size(), 1u);
    EXPECT_THAT(h.notes[0], HasSubstr("line 2"));
    EXPECT_THAT(h.notes[0], HasSubstr("length"));
}

TEST(GcodeHeaderRecord, SplitsFieldsLaterKeyWins)
{
    GcodeHeaderRecord record;
    ASSERT_TRUE(parseGcodeHeaderRecord(";@FNK|TOOL|a=1||noequals|b=x=y|a=2\r\n", record));
    EXPECT_EQ(record.name, "TOOL");
    EXPECT_EQ(record.fields.size(), 2u);
    EXPECT_EQ(*record.field("a"), "2");
    EXPECT_EQ(*record.field("b"), "x=y");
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
    parser.interpretLine(";@FNK|STOCK|length=10|width=8", 2);
    EXPECT_DOUBLE_EQ(parser.stockHeight, 0);
}

struct ToolRecordCase
{
    const char *name;
    const char *line;
    int kind;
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
    ASSERT_EQ(parser.skippedLines, 0) << parser.notes.front();
    ASSERT_EQ(parser.toolShapes.count(4), 1u);
    const GcodeToolShape &shape = parser.toolShapes.at(4);
    EXPECT_EQ(shape.number, 4);
    EXPECT_EQ(shape.kind, c.kind);
    EXPECT_NEAR(shape.radius, c.radius, 1e-5);
    EXPECT_NEAR(shape.topRadius, c.topRadius, 1e-5);
    EXPECT_NEAR(shape.height, c.height, 1e-3);
}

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

INSTANTIATE_TEST_SUITE_P(Types, ToolRecord, ::testing::ValuesIn(kToolRecords),
                         [](const auto &param) { return std::string(param.param.name); });

TEST(GcodeHeaderMetadata, ToolCommentReadsTheWholeToolNumber)
{
    GcodeMotionParser parser;
    parser.interpretLine("; T12-6.35mm Flat End", 1);
    ASSERT_EQ(parser.toolShapes.count(12), 1u);
    EXPECT_EQ(parser.toolShapes.count(1), 0u);
    const GcodeToolShape &shape = parser.toolShapes.at(12);
    EXPECT_EQ(shape.kind, 0);
    // The name begins with the diameter.
    EXPECT_FLOAT_EQ(shape.radius, 3.175f);
    EXPECT_FLOAT_EQ(shape.height, 10.0f);
}

TEST(GcodeHeaderMetadata, ToolCommentDoesNotReplaceAToolRecordButARecordReplacesIt)
{
    GcodeMotionParser parser;
    parser.interpretLine(";@FNK|TOOL|number=3|type=Flat End|diameter=4|flutelength=9", 1);
    parser.interpretLine("; T3-6.35mm", 2);
    EXPECT_FLOAT_EQ(parser.toolShapes.at(3).radius, 2.0f);

    GcodeMotionParser other;
    other.interpretLine("; T3-6.35mm", 1);
    EXPECT_FLOAT_EQ(other.toolShapes.at(3).radius, 3.175f);
    other.interpretLine(";@FNK|TOOL|number=3|type=Flat End|diameter=4|flutelength=9", 2);
    EXPECT_EQ(other.toolShapes.at(3).kind, 1);
    EXPECT_FLOAT_EQ(other.toolShapes.at(3).radius, 2.0f);
}

TEST(GcodeHeaderMetadata, ToolRecordWithoutDiameterRaisesAndTheParserSkipsIt)
{
    GcodeMotionParser parser;
    try {
        GcodeViewer::parseHeaderLine(parser, ";@FNK|TOOL|number=1|type=Flat End", 7);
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
    bool found;
    float value;
};

class HeaderMaxFeed : public ::testing::TestWithParam<MaxFeedCase>
{
};

TEST_P(HeaderMaxFeed, TakesTheFirstPositiveValue)
{
    const MaxFeedCase &c = GetParam();
    float value = -1;
    EXPECT_EQ(GcodeViewer::readHeaderMaxFeed(c.line, value), c.found);
    EXPECT_FLOAT_EQ(value, c.found ? c.value : -1);
}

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

} // namespace
