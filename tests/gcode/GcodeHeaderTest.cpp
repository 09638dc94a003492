#include <gcode/reader/GcodeHeader.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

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

} // namespace
