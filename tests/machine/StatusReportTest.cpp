/*
 * Checks how a report such as "<Idle|MPos:1,2,3>" changes the status record, mainly through two
 * tables of cases. For each row the fixture resets the model, the test feeds the row's earlier
 * reports and then the report in question, and the row's check looks at a copy of the resulting
 * record. One table covers ordinary reports, the other numbers that a field cannot hold. The tests
 * at the end call the static parsing helpers directly and need no model state.
 */
#include "StatusModelFixture.h"

#include <support/QtPrinters.h>

#include <cmath>
#include <functional>
#include <limits>

using fenrik::test::StatusModelTest;
using fenrik::test::StatusSignalLog;

namespace {

struct ReportCase
{
    // Becomes part of the GoogleTest test name, so it must be unique within its table and use only
    // letters, digits and underscores.
    const char *name;
    // Fed first, to give the fields a value a report may keep or change.
    std::vector<QByteArray> before;
    QByteArray report;
    // Gets the record as it stands after the last report; signals are not looked at here.
    std::function<void(const CNCStatus &)> check;
};

// GoogleTest finds this by argument-dependent lookup and prints the case by name; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const ReportCase &c, std::ostream *os)
{
    *os << c.name;
}

const std::vector<ReportCase> &reportCases()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const std::vector<ReportCase> cases = {
        {"BareStateSetsMissingFieldDefaults",
         {"<Run|T:3,1,4|P:5,6,7|OTA:1,50|MPos:1,2,3>"},
         "<Idle>",
         [](const CNCStatus &s) {
             EXPECT_EQ(s.state, CNCState::Idle);
             EXPECT_EQ(s.stateText, QByteArray("Idle"));
             // Tool, playback and OTA values go back to their defaults when their field is absent
             // from a report.
             EXPECT_EQ(s.tool.toolNumber, -1);
             EXPECT_EQ(s.tool.targetTool, -1);
             EXPECT_DOUBLE_EQ(s.tool.toolLengthOffset, 0.0);
             EXPECT_FALSE(s.playing);
             EXPECT_EQ(s.playLine, 0);
             EXPECT_EQ(s.playValue1, 0);
             EXPECT_EQ(s.otaStatus, -1);
             EXPECT_EQ(s.otaProgress, -1);
             // Positions have no such rule and stay as last reported. The work position was never
             // given, so the z offset is 3 - 0 = 3.
             EXPECT_DOUBLE_EQ(s.machinePos.x, 1.0);
             EXPECT_DOUBLE_EQ(s.workOffset.z, 3.0);
         }},
        {"EmptyBodyKeepsStateButAppliesMissingRules",
         {"<Run|T:3,1,4|OTA:1,50>"},
         "<>",
         [](const CNCStatus &s) {
             // An empty body holds no state word, so Run stays, but it still counts as a report in
             // which the tool and OTA fields are missing.
             EXPECT_EQ(s.state, CNCState::Run);
             EXPECT_EQ(s.stateText, QByteArray("Run"));
             EXPECT_EQ(s.tool.toolNumber, -1);
             EXPECT_EQ(s.otaStatus, -1);
         }},
        {"UnknownStateWordIsKeptAsText",
         {},
         "<Cutting|F:1,2>",
         [](const CNCStatus &s) {
             // An unknown word does not leave the old state in place: the state becomes Unknown
             // and the text keeps the word for display.
             EXPECT_EQ(s.state, CNCState::Unknown);
             EXPECT_EQ(s.stateText, QByteArray("Cutting"));
         }},
        {"PositionsAndOffset",
         {},
         "<Run|MPos:10,20,30,40|WPos:1,2,3,4>",
         [](const CNCStatus &s) {
             EXPECT_DOUBLE_EQ(s.machinePos.x, 10);
             EXPECT_DOUBLE_EQ(s.machinePos.a, 40);
             EXPECT_DOUBLE_EQ(s.workPos.y, 2);
             // The offset is machine minus work position on each axis: 10 - 1 = 9 here, up to 40 -
             // 4 = 36 for a.
             EXPECT_DOUBLE_EQ(s.workOffset.x, 9);
             EXPECT_DOUBLE_EQ(s.workOffset.y, 18);
             EXPECT_DOUBLE_EQ(s.workOffset.z, 27);
             EXPECT_DOUBLE_EQ(s.workOffset.a, 36);
         }},
        {"PositionWithTwoNumbersIsIgnored",
         {"<Idle|MPos:5,6,7,8>"},
         "<Idle|MPos:1,2>",
         [](const CNCStatus &s) {
             // Fewer than three numbers drop the whole field, so x does not become 1 while z stays
             // old.
             EXPECT_DOUBLE_EQ(s.machinePos.x, 5);
             EXPECT_DOUBLE_EQ(s.machinePos.y, 6);
         }},
        {"PositionWithoutAKeepsA",
         {"<Idle|MPos:5,6,7,8>"},
         "<Idle|MPos:1,2,3>",
         [](const CNCStatus &s) {
             EXPECT_DOUBLE_EQ(s.machinePos.z, 3);
             // The fourth number is optional, and its absence means unchanged rather than 0.
             EXPECT_DOUBLE_EQ(s.machinePos.a, 8);
         }},
        {"LaterFieldOfSameKeyWins",
         {},
         "<Idle|MPos:1,1,1|MPos:2,2,2>",
         [](const CNCStatus &s) { EXPECT_DOUBLE_EQ(s.machinePos.x, 2); }},
        {"TextAfterClosingBracketIsIgnored",
         {},
         "<Idle|H:3>|H:5>",
         [](const CNCStatus &s) { EXPECT_EQ(s.haltReason, 3); }},
        {"ItemsMayCarrySpacesAndTrailingText",
         {},
         "<Idle|MPos: 1, 2.5e1 ,3mm|H:12abc>",
         [](const CNCStatus &s) {
             // Outside the S field, an item counts if it starts with a number: "3mm" gives 3,
             // "2.5e1" gives 25 and "12abc" gives 12.
             EXPECT_DOUBLE_EQ(s.machinePos.x, 1);
             EXPECT_DOUBLE_EQ(s.machinePos.y, 25);
             EXPECT_DOUBLE_EQ(s.machinePos.z, 3);
             EXPECT_EQ(s.haltReason, 12);
         }},
        {"FeedSkipsUnreadableItems",
         {},
         "<Run|F:1200,x,1500,80>",
         [](const CNCStatus &s) {
             // The unreadable x is removed before places are assigned, so 1500 moves up to second
             // place and 80 to third.
             EXPECT_DOUBLE_EQ(s.feed.feedRate, 1200);
             EXPECT_DOUBLE_EQ(s.feed.feedRate2, 1500);
             EXPECT_EQ(s.feed.overridePercent, 80);
         }},
        {"FeedOverrideIsTruncated",
         {},
         "<Run|F:100,200,-79.9>",
         [](const CNCStatus &s) { EXPECT_EQ(s.feed.overridePercent, -79); }},
        {"SpindleAllItems",
         {},
         "<Run|S:12000,11000,90.7,1,35.5,7,0.5,1,2,3>",
         [](const CNCStatus &s) {
             EXPECT_DOUBLE_EQ(s.spindle.speed, 12000);
             EXPECT_DOUBLE_EQ(s.spindle.speed2, 11000);
             // Cut off, not rounded: 90.7 becomes 90.
             EXPECT_EQ(s.spindle.overridePercent, 90);
             EXPECT_TRUE(s.vacuumAuto);
             EXPECT_DOUBLE_EQ(s.spindle.temperature, 35.5);
             EXPECT_DOUBLE_EQ(s.s5Value, 7);
             EXPECT_TRUE(s.airBlowAuto);
             EXPECT_TRUE(s.bedCleanAuto);
             EXPECT_TRUE(s.extOutAuto);
             EXPECT_TRUE(s.antiStaticAuto);
         }},
        {"VacuumIsTestedAfterTruncation",
         {},
         "<Run|S:1,1,100,0.5,20,0,0.5>",
         [](const CNCStatus &s) {
             // Item four is cut to an integer before the test, so 0.5 counts as 0 and is off. Item
             // seven is tested as it is, so the same 0.5 is on.
             EXPECT_FALSE(s.vacuumAuto);
             EXPECT_TRUE(s.airBlowAuto);
         }},
        {"SwitchesTurnOff",
         {"<Run|S:1,1,100,1,20,0,1,1,1,1>"},
         "<Run|S:1,1,100,0,20,0,0,0,0,0>",
         [](const CNCStatus &s) {
             EXPECT_FALSE(s.vacuumAuto);
             EXPECT_FALSE(s.airBlowAuto);
             EXPECT_FALSE(s.bedCleanAuto);
             EXPECT_FALSE(s.extOutAuto);
             EXPECT_FALSE(s.antiStaticAuto);
         }},
        {"SpindleListEndsAtBadItem",
         {"<Run|S:1,1,100,0,42,9>"},
         "<Run|S:1000,1000,100,0,abc,5>",
         [](const CNCStatus &s) {
             EXPECT_DOUBLE_EQ(s.spindle.speed, 1000);
             // The S list ends at the first bad item instead of skipping it. If abc were skipped,
             // the 5 after it would slide into the temperature's place; as it is, 42 and 9 stay
             // from the report before.
             EXPECT_DOUBLE_EQ(s.spindle.temperature, 42);
             EXPECT_DOUBLE_EQ(s.s5Value, 9);
         }},
        {"SpindleListEndsAtTrailingText",
         {"<Run|S:1,1,100,0,42>"},
         "<Run|S:1000,1000,100,0,50C>",
         [](const CNCStatus &s) {
             EXPECT_DOUBLE_EQ(s.spindle.speed, 1000);
             // In S an item must be a number to its end, so "50C" ends the list here, although
             // "3mm" is accepted in a position.
             EXPECT_DOUBLE_EQ(s.spindle.temperature, 42);
         }},
        {"SpindleWithOneItemIsIgnored",
         {"<Run|S:5,6>"},
         "<Run|S:1000>",
         [](const CNCStatus &s) { EXPECT_DOUBLE_EQ(s.spindle.speed, 5); }},
        {"ToolChangeRequest",
         {"<Idle|T:2>"},
         "<Tool|T:3,12.5,5>",
         [](const CNCStatus &s) {
             // The items are tool number, length offset and target tool, and a target that differs
             // from the current tool leaves a change pending.
             EXPECT_EQ(s.tool.toolNumber, 3);
             EXPECT_DOUBLE_EQ(s.tool.toolLengthOffset, 12.5);
             EXPECT_EQ(s.tool.targetTool, 5);
             EXPECT_TRUE(s.tool.toolChangePending);
             EXPECT_EQ(s.tool.toolSlot, -1);
         }},
        {"ToolWithOneItemKeepsTarget",
         {"<Tool|T:3,12.5,5>"},
         "<Tool|T:4>",
         [](const CNCStatus &s) {
             EXPECT_EQ(s.tool.toolNumber, 4);
             // Items that a short T field leaves out keep their values, unlike a report with no T
             // field at all, which resets the tool.
             EXPECT_DOUBLE_EQ(s.tool.toolLengthOffset, 12.5);
             EXPECT_EQ(s.tool.targetTool, 5);
             EXPECT_TRUE(s.tool.toolChangePending);
         }},
        {"ToolSlotAction",
         {"<Tool|T:3,12.5,5>"},
         "<Tool|T:8888,0,4,1>",
         [](const CNCStatus &s) {
             EXPECT_EQ(s.tool.toolNumber, 8888);
             // With 8888 as the tool number, items three and four go to the slot and its action
             // instead of a target tool. The target 5 requested before is dropped together with
             // its pending flag.
             EXPECT_EQ(s.tool.toolSlot, 4);
             EXPECT_EQ(s.tool.toolSlotAction, 1);
             EXPECT_EQ(s.tool.targetTool, -1);
             EXPECT_FALSE(s.tool.toolChangePending);
         }},
        {"ToolSlotMustBeWhole",
         {},
         "<Tool|T:8888,0,4.5,1>",
         [](const CNCStatus &s) {
             // A slot is not cut to an integer like other values: 4.5 is refused, and the valid
             // action next to it is refused too.
             EXPECT_EQ(s.tool.toolSlot, -1);
             EXPECT_EQ(s.tool.toolSlotAction, -1);
         }},
        {"ToolSlotActionMustBeZeroOrOne",
         {},
         "<Tool|T:8888,0,4,2>",
         [](const CNCStatus &s) { EXPECT_EQ(s.tool.toolSlot, -1); }},
        {"ToolSlotIsClearedByNextReport",
         {"<Tool|T:8888,0,4,0>"},
         "<Tool|T:8888>",
         [](const CNCStatus &s) {
             // Slot and action describe a single report, so they return to -1 as soon as one
             // arrives without them, even with the same tool number.
             EXPECT_EQ(s.tool.toolSlot, -1);
             EXPECT_EQ(s.tool.toolSlotAction, -1);
         }},
        {"WValueWithoutToolField",
         {"<Idle|T:1|W:3>"},
         "<Idle|W:2.5>",
         [](const CNCStatus &s) {
             // W is stored even though the missing T field resets the tool. The reset must
             // therefore come before W is applied, or 2.5 would be wiped to 0.
             EXPECT_DOUBLE_EQ(s.tool.wValue, 2.5);
             EXPECT_EQ(s.tool.toolNumber, -1);
         }},
        {"MissingToolClearsWValue",
         {"<Idle|T:1|W:3>"},
         "<Idle>",
         [](const CNCStatus &s) { EXPECT_DOUBLE_EQ(s.tool.wValue, 0); }},
        {"IdentityQ7",
         {},
         "<Idle|C:3,0,0,1>",
         [](const CNCStatus &s) {
             // Model word 3 becomes code 2. The other three items are the option bits, the inch
             // flag and cFlag3.
             EXPECT_EQ(s.info.modelCode, 2);
             EXPECT_EQ(s.info.modelName, QByteArray("Q7"));
             EXPECT_EQ(s.info.modelOptions, 0);
             EXPECT_FALSE(s.info.inchReport);
             EXPECT_TRUE(s.info.cFlag3);
         }},
        {"IdentityQ5WithOptionBit3",
         {},
         "<Idle|C:1,8,0,0>",
         [](const CNCStatus &s) {
             // Option value 8 is bit 3, which turns word 1 from code 0 into code 4 while the name
             // stays Q5.
             EXPECT_EQ(s.info.modelCode, 4);
             EXPECT_EQ(s.info.modelName, QByteArray("Q5"));
             EXPECT_EQ(s.info.modelOptions, 8);
             EXPECT_FALSE(s.info.cFlag3);
         }},
        {"IdentityUnknownModelWord",
         {},
         "<Idle|C:42,0,0,1>",
         [](const CNCStatus &s) {
             // An unknown word replaces the identity with code 7; it does not keep the previous
             // model.
             EXPECT_EQ(s.info.modelCode, 7);
             EXPECT_EQ(s.info.modelName, QByteArray("Unknown"));
         }},
        {"IdentityNeedsFourItems",
         {"<Idle|C:3,0,0,1>"},
         "<Idle|C:4,0,1>",
         [](const CNCStatus &s) {
             // With three items the whole field is ignored, so neither model word 4 nor the 1 that
             // follows takes effect.
             EXPECT_EQ(s.info.modelCode, 2);
             EXPECT_FALSE(s.info.inchReport);
         }},
        {"InchFlagScalesFromTheNextReportOn",
         {},
         "<Idle|MPos:1,2,3,4|C:3,0,1,1>",
         [](const CNCStatus &s) {
             EXPECT_TRUE(s.info.inchReport);
             // The flag is in the record at once, but the position sent in the same report is
             // still taken in the old unit.
             EXPECT_DOUBLE_EQ(s.machinePos.x, 1);
         }},
        {"InchPositionsAreScaledButANot",
         {"<Idle|C:3,0,1,1>"},
         "<Idle|MPos:1,1,1,1|WPos:2,2,2,2>",
         [](const CNCStatus &s) {
             // x, y and z are multiplied by 25.4, so 1 gives 25.4 and 2 gives 50.8, while a is
             // stored as sent.
             EXPECT_DOUBLE_EQ(s.machinePos.x, 25.4);
             EXPECT_DOUBLE_EQ(s.machinePos.z, 25.4);
             EXPECT_DOUBLE_EQ(s.machinePos.a, 1);
             EXPECT_DOUBLE_EQ(s.workPos.y, 50.8);
             EXPECT_DOUBLE_EQ(s.workPos.a, 2);
         }},
        {"MillimetreFlagEndsScaling",
         {"<Idle|C:3,0,1,1>", "<Idle|C:3,0,0,1>"},
         "<Idle|MPos:1,1,1>",
         [](const CNCStatus &s) { EXPECT_DOUBLE_EQ(s.machinePos.x, 1); }},
        {"Playback",
         {},
         "<Run|P:120,7,9>",
         [](const CNCStatus &s) {
             EXPECT_TRUE(s.playing);
             EXPECT_EQ(s.playLine, 120);
             EXPECT_EQ(s.playValue1, 7);
             EXPECT_EQ(s.playValue2, 9);
         }},
        {"ShortPlaybackStopsButKeepsValues",
         {"<Run|P:120,7,9>"},
         "<Run|P:130,8>",
         [](const CNCStatus &s) {
             // Two items are too few: playback counts as stopped and the line goes to 0, but the
             // other two values stay from the earlier report.
             EXPECT_FALSE(s.playing);
             EXPECT_EQ(s.playLine, 0);
             EXPECT_EQ(s.playValue1, 7);
             EXPECT_EQ(s.playValue2, 9);
         }},
        {"MissingPlaybackClearsValues",
         {"<Run|P:120,7,9>"},
         "<Idle>",
         [](const CNCStatus &s) {
             EXPECT_FALSE(s.playing);
             // When P is absent altogether, these values are cleared as well, unlike with a short
             // field.
             EXPECT_EQ(s.playValue1, 0);
             EXPECT_EQ(s.playValue2, 0);
         }},
        {"Laser",
         {},
         "<Run|L:1,0,1,55.5,80>",
         [](const CNCStatus &s) {
             EXPECT_TRUE(s.laser.flag0);
             EXPECT_FALSE(s.laser.flag1);
             EXPECT_TRUE(s.laser.flag2);
             EXPECT_DOUBLE_EQ(s.laser.value3, 55.5);
             EXPECT_DOUBLE_EQ(s.laser.scalePercent, 80);
         }},
        {"LaserNeedsFiveItems",
         {},
         "<Run|L:1,0,1,55.5>",
         [](const CNCStatus &s) {
             // These are the defaults of a fresh record, showing that the first four items were
             // not applied either.
             EXPECT_FALSE(s.laser.flag0);
             EXPECT_TRUE(s.laser.flag1);
         }},
        {"NotANumberCountsAsSwitchedOn",
         {},
         "<Run|L:nan,0,0,1,1>",
         [](const CNCStatus &s) { EXPECT_TRUE(s.laser.flag0); }},
        {"SingleValueFields",
         {},
         "<Run|A:3.9|W:-1.5|O:0.25|H:11>",
         [](const CNCStatus &s) {
             EXPECT_EQ(s.aValue, 3);
             EXPECT_DOUBLE_EQ(s.tool.wValue, -1.5);
             EXPECT_DOUBLE_EQ(s.zMaxDelta, 0.25);
             EXPECT_EQ(s.haltReason, 11);
         }},
        {"HaltReasonStaysWithoutField",
         {"<Alarm|H:11>"},
         "<Idle>",
         [](const CNCStatus &s) { EXPECT_EQ(s.haltReason, 11); }},
        {"EItemsKeepTheirLowBits",
         {},
         "<Idle|E:300,1,-1,4294967297,-1>",
         [](const CNCStatus &s) {
             // Each field keeps as many low bits as it has room for: 300 - 256 = 44 and -1 becomes
             // 255 in the byte-sized ones, while 4294967297, which is 2^32 + 1, leaves 1. The last
             // field is signed and keeps -1.
             EXPECT_EQ(s.reportE0, 44);
             EXPECT_EQ(s.delayRecordAuto, 1);
             EXPECT_EQ(s.reportE2, 255);
             EXPECT_EQ(s.reportE3, 1);
             EXPECT_EQ(s.reportE4, -1);
         }},
        {"ENeedsFiveItems",
         {"<Idle|E:1,1,1,1,1>"},
         "<Idle|E:2,2,2,2>",
         [](const CNCStatus &s) { EXPECT_EQ(s.reportE0, 1); }},
        {"Ota",
         {},
         "<Idle|OTA:2,75>",
         [](const CNCStatus &s) {
             EXPECT_EQ(s.otaStatus, 2);
             EXPECT_EQ(s.otaProgress, 75);
         }},
        {"OtaLowByteIsSigned",
         {},
         "<Idle|OTA:255,200>",
         [](const CNCStatus &s) {
             // The low byte is read as signed: 255 - 256 = -1 and 200 - 256 = -56. Status 255
             // therefore looks the same as no OTA report.
             EXPECT_EQ(s.otaStatus, -1);
             EXPECT_EQ(s.otaProgress, -56);
         }},
        {"OtaWithOneItemKeepsValues",
         {"<Idle|OTA:2,75>"},
         "<Idle|OTA:4>",
         [](const CNCStatus &s) {
             // A short OTA field changes nothing; only a missing one sets both values back to -1.
             EXPECT_EQ(s.otaStatus, 2);
             EXPECT_EQ(s.otaProgress, 75);
         }},
        {"FieldWithoutNumbersCountsAsMissing",
         {"<Run|T:3|P:1,2,3>"},
         "<Run|T:|P:x,y,z>",
         [](const CNCStatus &s) {
             // A key with no readable number after it is treated as absent, so the missing-field
             // rules apply to both T and P.
             EXPECT_EQ(s.tool.toolNumber, -1);
             EXPECT_FALSE(s.playing);
         }},
        {"KeysAreCaseSensitive",
         {},
         "<Idle|mpos:1,2,3|h:4>",
         [](const CNCStatus &s) {
             // The lower-case keys are not recognised, so both fields still hold the values from
             // the reset.
             EXPECT_DOUBLE_EQ(s.machinePos.x, 0);
             EXPECT_EQ(s.haltReason, 0);
         }},
        {"HexadecimalNumbersAreRead",
         {},
         "<Idle|H:0x1A>",
         [](const CNCStatus &s) { EXPECT_EQ(s.haltReason, 26); }},
    };
    return cases;
}

// Without this function GoogleTest would name the cases by index, and inserting a row would rename
// those after it.
std::string reportCaseName(const ::testing::TestParamInfo<ReportCase> &param)
{
    return param.param.name;
}

// Joins the fixture, which resets the model for each case, with access to one table row. No case
// sees what another one fed.
class StatusReportFields : public StatusModelTest, public ::testing::WithParamInterface<ReportCase>
{
};

TEST_P(StatusReportFields, UpdateTheRecord)
{
    const ReportCase &c = GetParam();
    for (const QByteArray &report : c.before)
        feed(report);
    // Fed last, so the check sees its effect on top of the earlier reports.
    feed(c.report);
    c.check(status());
}

INSTANTIATE_TEST_SUITE_P(Reports, StatusReportFields, ::testing::ValuesIn(reportCases()),
                         reportCaseName);

// Numbers from the machine that no integer or finite field can hold leave the
// field as it was, instead of being converted with undefined results.
const std::vector<ReportCase> &outOfRangeCases()
{
    static const std::vector<ReportCase> cases = {
        {"HugeToolNumber",
         {"<Idle|T:3>"},
         "<Idle|T:1e20>",
         [](const CNCStatus &s) { EXPECT_EQ(s.tool.toolNumber, 3); }},
        {"ToolNumberJustPastInt32",
         {"<Idle|T:3>"},
         "<Idle|T:2147483648>",
         [](const CNCStatus &s) { EXPECT_EQ(s.tool.toolNumber, 3); }},
        {"ToolNumberAtInt32Limits",
         {},
         "<Idle|T:-2147483648.9,0,2147483647>",
         [](const CNCStatus &s) {
             // The range is tested after the fraction is cut off: -2147483648.9 becomes the
             // smallest 32-bit value and is accepted. One past the largest value, as in the row
             // above, is not.
             EXPECT_EQ(s.tool.toolNumber, std::numeric_limits<qint32>::min());
             EXPECT_EQ(s.tool.targetTool, std::numeric_limits<qint32>::max());
         }},
        {"InfiniteToolNumberAndTarget",
         {"<Tool|T:3,1,5>"},
         "<Tool|T:inf,2,-inf>",
         [](const CNCStatus &s) {
             // Items are refused one by one: both infinities leave their fields alone, while the
             // finite offset between them is stored.
             EXPECT_EQ(s.tool.toolNumber, 3);
             EXPECT_EQ(s.tool.targetTool, 5);
             EXPECT_DOUBLE_EQ(s.tool.toolLengthOffset, 2);
         }},
        {"NotANumberToolSlot",
         {},
         "<Tool|T:8888,0,nan,1>",
         [](const CNCStatus &s) { EXPECT_EQ(s.tool.toolSlot, -1); }},
        {"HugeToolSlot",
         {},
         "<Tool|T:8888,0,2147483648,1>",
         [](const CNCStatus &s) { EXPECT_EQ(s.tool.toolSlot, -1); }},
        {"HugeHaltReasonAndA",
         {"<Idle|H:4|A:2>"},
         "<Idle|H:1e10|A:-inf>",
         [](const CNCStatus &s) {
             // 1e10 is an ordinary double but too large for a 32-bit integer, so being finite is
             // not enough.
             EXPECT_EQ(s.haltReason, 4);
             EXPECT_EQ(s.aValue, 2);
         }},
        {"HugeOverrides",
         {"<Run|F:1,1,90|S:1,1,80>"},
         "<Run|F:1,1,1e300|S:1,1,1e300>",
         [](const CNCStatus &s) {
             EXPECT_EQ(s.feed.overridePercent, 90);
             EXPECT_EQ(s.spindle.overridePercent, 80);
         }},
        {"HugeVacuumValueLeavesSwitch",
         {"<Run|S:1,1,100,1>"},
         "<Run|S:1,1,100,1e300>",
         [](const CNCStatus &s) { EXPECT_TRUE(s.vacuumAuto); }},
        {"HugePlaybackValues",
         {"<Run|P:10,20,30>"},
         "<Run|P:nan,1e99,40>",
         [](const CNCStatus &s) {
             // Three items are present, so playback counts as running even though two of them are
             // refused and keep 10 and 20.
             EXPECT_TRUE(s.playing);
             EXPECT_EQ(s.playLine, 10);
             EXPECT_EQ(s.playValue1, 20);
             EXPECT_EQ(s.playValue2, 40);
         }},
        {"HugeEValues",
         {"<Idle|E:1,2,3,4,5>"},
         "<Idle|E:1e300,nan,7,1e19,-9.3e18>",
         [](const CNCStatus &s) {
             // The limits here are those of 64-bit integers, about 9.22e18 either way. 1e19 and
             // -9.3e18 lie outside and are refused, as are 1e300 and nan, and only the 7 is
             // stored.
             EXPECT_EQ(s.reportE0, 1);
             EXPECT_EQ(s.delayRecordAuto, 2);
             EXPECT_EQ(s.reportE2, 7);
             EXPECT_EQ(s.reportE3, 4);
             EXPECT_EQ(s.reportE4, 5);
         }},
        {"HugeOtaValues",
         {"<Idle|OTA:1,10>"},
         "<Idle|OTA:nan,1e12>",
         [](const CNCStatus &s) {
             EXPECT_EQ(s.otaStatus, 1);
             EXPECT_EQ(s.otaProgress, 10);
         }},
        {"HugeModelWordKeepsIdentityButTakesUnits",
         {"<Idle|C:3,0,0,1>"},
         "<Idle|C:1e10,0,1,1>",
         [](const CNCStatus &s) {
             // Only the model word is refused. The inch flag of the same field is applied, so
             // later positions are scaled although the model stays Q7.
             EXPECT_EQ(s.info.modelCode, 2);
             EXPECT_EQ(s.info.modelName, QByteArray("Q7"));
             EXPECT_TRUE(s.info.inchReport);
         }},
        {"InfinitePositionsAreRefused",
         {"<Idle|MPos:1,2,3,4>"},
         "<Idle|MPos:inf,-inf,nan,inf>",
         [](const CNCStatus &s) {
             EXPECT_DOUBLE_EQ(s.machinePos.x, 1);
             EXPECT_DOUBLE_EQ(s.machinePos.y, 2);
             EXPECT_DOUBLE_EQ(s.machinePos.z, 3);
             EXPECT_DOUBLE_EQ(s.machinePos.a, 4);
         }},
        {"InchScalingThatOverflowsIsRefused",
         {"<Idle|MPos:1,2,3|C:3,0,1,1>"},
         "<Idle|MPos:1e308,1,1>",
         [](const CNCStatus &s) {
             // 1e308 is finite, but times 25.4 it passes the largest double, about 1.8e308. The
             // check must therefore look at the scaled value. y is fine and becomes 25.4.
             EXPECT_DOUBLE_EQ(s.machinePos.x, 1);
             EXPECT_DOUBLE_EQ(s.machinePos.y, 25.4);
         }},
        {"NumbersBeyondDoubleAreSkippedLikeBadItems",
         {},
         "<Idle|MPos:1e400,1,2,3>",
         [](const CNCStatus &s) {
             // 1e400 cannot be read as a double, so it is dropped like bad text and the rest move
             // up: x is 1, y is 2 and z is 3. A written inf is different: it is read, keeps its
             // place and is refused only when stored.
             EXPECT_DOUBLE_EQ(s.machinePos.x, 1);
             EXPECT_DOUBLE_EQ(s.machinePos.z, 3);
         }},
        {"NonFiniteDoublesAreRefused",
         {"<Run|F:5,6|T:1|W:1|O:2|L:0,0,0,3,4>"},
         "<Run|F:inf,nan|T:1|W:inf|O:nan|L:0,0,0,inf,nan>",
         [](const CNCStatus &s) {
             EXPECT_DOUBLE_EQ(s.feed.feedRate, 5);
             EXPECT_DOUBLE_EQ(s.feed.feedRate2, 6);
             // Both reports carry T:1, because a missing tool field would clear this value to 0
             // and hide whether inf was refused.
             EXPECT_DOUBLE_EQ(s.tool.wValue, 1);
             EXPECT_DOUBLE_EQ(s.zMaxDelta, 2);
             EXPECT_DOUBLE_EQ(s.laser.value3, 3);
             EXPECT_DOUBLE_EQ(s.laser.scalePercent, 4);
         }},
    };
    return cases;
}

// A suite of its own, so that these cases run under a test name stating their rule; the steps are
// the same as for the ordinary table.
class StatusReportOutOfRange : public StatusModelTest,
                               public ::testing::WithParamInterface<ReportCase>
{
};

TEST_P(StatusReportOutOfRange, LeavesTheFieldUnchanged)
{
    const ReportCase &c = GetParam();
    for (const QByteArray &report : c.before)
        feed(report);
    feed(c.report);
    c.check(status());
}

INSTANTIATE_TEST_SUITE_P(Reports, StatusReportOutOfRange, ::testing::ValuesIn(outOfRangeCases()),
                         reportCaseName);

TEST_F(StatusModelTest, TextsThatAreNotWholeReportsChangeNothing)
{
    feed("<Idle|MPos:1,2,3>");
    const CNCStatus before = status();
    StatusSignalLog log(manager());
    // One text for each way to fail: no closing bracket, no opening bracket, nothing at all, a
    // space before the bracket, and the wrong brackets.
    for (const QByteArray &text : {QByteArray("<Run|MPos:4,5,6"), QByteArray("Run|MPos:4,5,6>"),
                                   QByteArray(), QByteArray(" <Run>"), QByteArray("{Run}")})
        feed(text);
    EXPECT_TRUE(log.events.isEmpty());
    EXPECT_EQ(status().state, CNCState::Idle);
    EXPECT_DOUBLE_EQ(status().machinePos.x, 1);
    // An accepted report stamps the time even when it changes nothing else, so an equal stamp
    // shows that no record was stored.
    EXPECT_EQ(status().updateTime, before.updateTime);
}

TEST_F(StatusModelTest, EveryReportStampsTheSteadyClock)
{
    feed("<Idle>");
    const qint64 first = status().updateTime;
    feed("<Idle>");
    EXPECT_GT(first, 0);
    // Two reports can fall within one clock tick, so equal times are allowed; going backwards is
    // not.
    EXPECT_GE(status().updateTime, first);
}

TEST(StatusFields, SplitFollowsTheItemRules)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        QByteArray body;
        QByteArray key;
        std::vector<double> expected; // empty: the key is missing
    };
    // S ends at the first item that is not a finite number to its end, with surrounding spaces
    // allowed. Other keys skip unreadable items, accept trailing text and let nan through.
    // Hexadecimal works with a sign, so -0x10 is -16, while a bare 0x yields 0. For a repeated key
    // the later field wins only if it holds a number: "F:1|F:x" stays 1. A key ends at the first
    // colon, so "A:1:2" gives 1.
    const Case cases[] = {
        {"Run|S:1000,1000,100,0,abc,5", "S", {1000, 1000, 100, 0}},
        {"S:1, 2 ,3\t\r\n", "S", {1, 2, 3}},
        {"S:1,2x,3", "S", {1}},
        {"S:1,inf,3", "S", {1}},
        {"S:nan", "S", {}},
        {"S:1e400,2", "S", {}},
        {"S:,1", "S", {}},
        {"F:1200,x,1500,80", "F", {1200, 1500, 80}},
        {"F:12abc", "F", {12}},
        {"F:1e400,2", "F", {2}},
        {"F:,,3,", "F", {3}},
        {"F:+4,-5,.5,6.", "F", {4, -5, 0.5, 6}},
        {"F:--4,+-5,7", "F", {7}},
        {"F:-0x10,0x,0xg", "F", {-16, 0, 0}},
        {"F:nan", "F", {nan}},
        {"F:a,b", "F", {}},
        {"F:1|F:2", "F", {2}},
        {"F:1|F:x", "F", {1}},
        {"||Idle||F:7|", "F", {7}},
        {"F", "F", {}},
        {"Idle|:5", "", {5}},
        {"Idle|A:1:2", "A", {1}},
    };
    for (const Case &c : cases) {
        const auto fields = CNCStateManager::splitStatusFields(c.body);
        SCOPED_TRACE(c.body.toStdString());
        if (c.expected.empty()) {
            // A key without usable numbers must be absent from the map, not present with an empty
            // list, because the missing-field rules depend on that difference.
            EXPECT_FALSE(fields.contains(c.key));
            continue;
        }
        ASSERT_TRUE(fields.contains(c.key));
        const QVector<double> values = fields.value(c.key);
        // Stops the test on a wrong length, so the loop below cannot index past the end of
        // expected.
        ASSERT_EQ(values.size(), int(c.expected.size()));
        for (int i = 0; i < values.size(); ++i) {
            // NaN is not equal to itself, so a plain comparison would fail even on the right
            // result.
            if (std::isnan(c.expected[i]))
                EXPECT_TRUE(std::isnan(values[i]));
            else
                EXPECT_DOUBLE_EQ(values[i], c.expected[i]) << "item " << i;
        }
    }
}

TEST(StatusFields, StateWordsMatchExactly)
{
    // Case, a trailing space and a suffix such as ":0" each make a word unknown; there is no
    // trimming or prefix match.
    const std::pair<const char *, CNCState> cases[] = {
        {"Idle", CNCState::Idle},       {"Run", CNCState::Run},   {"Sleep", CNCState::Sleep},
        {"Pause", CNCState::Pause},     {"Wait", CNCState::Wait}, {"Tool", CNCState::Tool},
        {"Alarm", CNCState::Alarm},     {"Home", CNCState::Home}, {"Hold", CNCState::Hold},
        {"Disable", CNCState::Disable}, {"Jog", CNCState::Jog},   {"idle", CNCState::Unknown},
        {"Idle ", CNCState::Unknown},   {"", CNCState::Unknown},  {"Hold:0", CNCState::Unknown},
    };
    for (const auto &[word, state] : cases)
        EXPECT_EQ(CNCStateManager::stateFromName(word), state) << word;
    // The six bytes are Idle, a zero byte and x. Comparing them as a C string would stop at the
    // zero and wrongly match Idle.
    EXPECT_EQ(CNCStateManager::stateFromName(QByteArray("Idle\0x", 6)), CNCState::Unknown);
}

TEST(StatusFields, ModelWordsMapToModelCodes)
{
    struct Case
    {
        qint32 word;
        qint32 bits;
        qint32 code;
    };
    // Bit 3 matters for word 1 only: 8 and -1 have it set and give 4, 7 lacks it and gives 0, and
    // word 2 with 8 still gives 1. Words outside 1 to 6, including 0 and negative ones, give 7.
    const Case cases[] = {
        {1, 0, 0}, {1, 8, 4}, {1, 7, 0}, {1, -1, 4}, {2, 8, 1}, {3, 0, 2},
        {4, 0, 3}, {5, 0, 5}, {6, 0, 6}, {0, 0, 7},  {7, 0, 7}, {-1, 0, 7},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CNCStateManager::modelFromReport(c.word, c.bits), c.code)
            << c.word << "," << c.bits;
}

} // namespace
