/*
 * Checks how stage programs are joined into one four-axis program, by comparing the written text
 * line by line and by recording the moves handed to the handoff check. The helpers at the top
 * build small stage programs and split the combined text back into lines and blocks, which the
 * single tests and the parameterised table share. The combined A motion is traced once from its
 * words and once through the program reader, and each trace is compared with the sources. Further
 * down come the line-level functions the combination rests on, then the trace and spindle checks
 * themselves, fed with broken programs they must refuse. The last tests cover the step that turns
 * rapids into the stock into feeds.
 */
#include "CombinedProgramChecks.h"

#include <fouraxis/combine/FourAxisProgramCombination.h>
#include <fouraxis/combine/internal/StockEntries.h>
#include <fouraxis/internal/CombinationLines.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using fouraxis::combineFourAxisPrograms;
using fouraxis::FourAxisProgramEntry;
using fouraxis::HandoffContext;
using fouraxis::MachinePose;

// One question put to the handoff check, kept in the order asked, so that a test can compare the
// whole sequence and not just its length.
struct Call
{
    std::int32_t tool;
    // Poses are listed as x, y, z, a; the expected lists below depend on that order.
    MachinePose from, to;
};

// A context whose check records every move it is asked about and answers `clear`.
HandoffContext recording(std::vector<Call> &calls, double safeRadius = 50, bool clear = true)
{
    // The lambda holds `calls` by reference, so the vector must outlive the returned context and
    // its copies; `clear` is held by value and stays fixed.
    HandoffContext context;
    context.safeRadius = safeRadius;
    context.handoffCheck = [&calls, clear](std::int32_t tool, const MachinePose &from,
                                           const MachinePose &to) {
        // Recorded before answering, so a refused move also appears in the list.
        calls.push_back({tool, from, to});
        return clear;
    };
    return context;
}

// Splits at '\n' only: a carriage return stays at the end of its line, which the carriage return
// test relies on. A last line without a newline is still returned, and a final newline adds no
// empty line.
std::vector<std::string> lines(const std::string &text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        out.push_back(line);
    return out;
}

// Compares whole lines, so "G21" is not found in a line "G90 G21", and a stray space or trailing
// zero makes the match fail.
bool hasLine(const std::string &text, const std::string &line)
{
    const auto all = lines(text);
    return std::find(all.begin(), all.end(), line) != all.end();
}

// The lines of a block, from its BEGIN to its END comment.
std::vector<std::string> blockLines(const std::string &text, const std::string &name)
{
    // The two marker lines themselves are left out, and the result is empty if the name does not
    // occur. Two blocks with the same name would be run together, so a case that reads its last
    // block needs a name of its own there.
    std::vector<std::string> out;
    bool inside = false;
    for (const std::string &line : lines(text)) {
        if (line == "; ===== BEGIN " + name + " =====")
            inside = true;
        else if (line == "; ===== END " + name + " =====")
            inside = false;
        else if (inside)
            out.push_back(line);
    }
    return out;
}

// A stage program that starts its spindle, rapids to (x, 0, z, a0) and cuts to each A.
std::string stage(double x, double z, std::vector<double> angles)
{
    // `angles` must hold at least one value, as front() is read unconditionally. Each cut moves X
    // on by 1: stage(2, 5, {5, 20}) gives the rapid "G0 X2 Y0 Z5 A5" and then "G1 X3 A20 F800". A
    // single angle gives a program with a rapid and no cut.
    std::ostringstream out;
    out << "S12000 M3\nG0 X" << x << " Y0 Z" << z << " A" << angles.front() << "\n";
    for (std::size_t i = 1; i < angles.size(); ++i)
        out << "G1 X" << x + double(i) << " A" << angles[i] << " F800\n";
    return out.str();
}

// Turns a failure into its text for comparison. An empty result means that nothing was thrown, so
// a case that expects a message fails when the combination succeeds.
std::string messageOf(const std::vector<FourAxisProgramEntry> &entries,
                      const HandoffContext &context)
{
    try {
        combineFourAxisPrograms(entries, context);
    } catch (const std::exception &e) {
        // The text is copied into the returned string here, before the exception object goes away.
        return e.what();
    }
    return {};
}

// Compares the complete output, so each change to the order, the comments or the number format
// shows here first.
TEST(ProgramCombination, TwoStagesJoinedByAWholeTurnHandoff)
{
    // The source's own G21, G90, G94, T1 M6 and M30 must not reappear inside the block: the
    // combined program writes them itself, once in its head, at the block's start or at its end.
    // M9 and the comment lines are carried over.
    const std::string rough = "; rough\n"
                              ";@FNK|TOOL|number=1|id=four_axis_cylindrical|name=x\n"
                              "G21\nG90\nG94\nT1 M6\nS12000 M3\nM9\n"
                              "G0 X0.00000 Y0.00000 Z5.00000 A170.00000\n"
                              "G1 X1.50000 A350.00000 F800.000\nM30\n";
    // The block before ends at A350 and this one starts at A5: (350 - 5) / 360 rounds to 1 turn,
    // so 360 is added to each A word here, 5 to 365 and 20 to 380.
    const std::string finish = "S9000 M3\nM8\nG0 X2.00000 Y0.00000 Z5.00000 A5.00000\n"
                               "G1 X3.00000 A20.00000\n";
    std::vector<Call> calls;
    // Rounded up to the next 0.00001: 50.
    const std::string program = combineFourAxisPrograms(
        {{"ROUGHING", rough, 1}, {"FINISHING", finish, 3}}, recording(calls, 49.999991));
    // The cut's feed is scaled by its linear length over its path on the turning part. X goes 1.5
    // while A turns 180 degrees at Z 5, an arc of 15.708, so the path is sqrt(1.5² + 15.708²) =
    // 15.779 and F is 800 * 1.5 / 15.779 = 76.048. The handoff turns A at the safe height first,
    // then moves X, and goes down last; Y is left out of the X move because it does not change.
    EXPECT_EQ(program, "; Combined rough / rest / finish four-axis program\n"
                       "G21\nG90\nG94\n"
                       "\n"
                       ";@FNK|TOOLPATH|number=1|tool_number=1|name=ROUGHING\n"
                       "; ===== BEGIN ROUGHING =====\n"
                       ";@FNK|TOOLPATH_START|toolpath_number=1\n"
                       "T1 M6\n"
                       "; rough\n"
                       ";@FNK|TOOL|number=1|id=four_axis_cylindrical|name=x\n"
                       "S12000 M3\n"
                       "M9\n"
                       "; Safe approach over the safe radius\n"
                       "G0 Z50\n"
                       "G0 X0 Y0 A170\n"
                       "G0 Z5\n"
                       "G1 X1.5 A350 F76.04848\n"
                       "; Stage-end safety retract before tool change/end\n"
                       "G0 Z50\n"
                       "M5\nM9\n"
                       "; ===== END ROUGHING =====\n"
                       "\n"
                       ";@FNK|TOOLPATH|number=2|tool_number=3|name=FINISHING\n"
                       "; ===== BEGIN FINISHING =====\n"
                       ";@FNK|TOOLPATH_START|toolpath_number=2\n"
                       "T3 M6\n"
                       "S9000 M3\n"
                       "M8\n"
                       "; Safe tool handoff; A shift degrees: 360\n"
                       "G0 X1.5 Y0 Z50 A350\n"
                       "G0 A365\n"
                       "G0 X2\n"
                       "G0 Z5\n"
                       "G1 X3 A380\n"
                       "; Stage-end safety retract before tool change/end\n"
                       "G0 Z50\n"
                       "M5\nM9\n"
                       "; ===== END FINISHING =====\n"
                       "M30\n");
    // Every written handoff move was asked about once, with the tool of its block; the
    // approach's rise and move over the start are not, as nothing knows where they begin.
    const std::vector<Call> expected = {
        {1, {0, 0, 50, 170}, {0, 0, 5, 170}},      {1, {1.5, 0, 5, 350}, {1.5, 0, 50, 350}},
        {3, {1.5, 0, 50, 350}, {1.5, 0, 50, 350}}, {3, {1.5, 0, 50, 350}, {1.5, 0, 50, 365}},
        {3, {1.5, 0, 50, 365}, {2, 0, 50, 365}},   {3, {2, 0, 50, 365}, {2, 0, 5, 365}},
        {3, {3, 0, 5, 380}, {3, 0, 50, 380}}};
    // Seven calls: the first block's plunge and retract, four for the handoff, and the last
    // retract. The first handoff call has equal ends, since the new tool already stands where the
    // old one retracted; it is still asked, because tool 3 may touch where tool 1 did not. The
    // assertion stops the test on a wrong count, so the loop below cannot index past `expected`.
    ASSERT_EQ(calls.size(), expected.size());
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].tool, expected[i].tool) << i;
        // Both ends of the move go through the same four comparisons. They are exact, without a
        // tolerance, as the poses are expected to be the very values that the text gives.
        for (const auto &[got, want] :
             {std::pair(calls[i].from, expected[i].from), std::pair(calls[i].to, expected[i].to)}) {
            EXPECT_EQ(got.x, want.x) << i;
            EXPECT_EQ(got.y, want.y) << i;
            EXPECT_EQ(got.z, want.z) << i;
            EXPECT_EQ(got.a, want.a) << i;
        }
    }
}

// The combination table: each case's entries, then either the message it fails with or the
// lines its program must and must not hold, and the A words of its last block.
struct TableCase
{
    // Also the name of the generated test, through the name function at the end of the table.
    const char *name;
    std::vector<FourAxisProgramEntry> entries;
    // Empty means that the combination must succeed. Otherwise it is the whole message, including
    // an offending word, line or block name at its end, and the remaining fields are not looked
    // at.
    std::string error;
    // Whole lines, looked for anywhere in the program; their order is not checked.
    std::vector<std::string> present;
    std::vector<std::string> absent;
    // One value for each motion line of the last block, with A carried over lines that do not name
    // it. Left empty, the comparison is skipped.
    std::vector<double> lastBlockAngles;

    // `fails` has no default, so a row that should succeed has to say so with "". A failing row
    // can stop after its message.
    TableCase(const char *n, std::vector<FourAxisProgramEntry> e, std::string fails,
              std::vector<std::string> with = {}, std::vector<std::string> without = {},
              std::vector<double> angles = {})
        : name(n), entries(std::move(e)), error(std::move(fails)), present(std::move(with)),
          absent(std::move(without)), lastBlockAngles(std::move(angles))
    {
    }
};

// Has no state of its own; it only ties the parameter type to the test body and the rows below.
class CombinationTable : public ::testing::TestWithParam<TableCase>
{
};

// The lines come without their BEGIN marker, so they form a single block in the trace and its
// front is the whole answer. For Turn350To5 that is 350, 365, 365, 380, 380: the pose taken over,
// the turn, the plunge, the cut and the retract. No X move stands between them, because the block
// before already ended at X2.
std::vector<double> motionAngles(const std::vector<std::string> &block)
{
    std::string text;
    for (const std::string &line : block)
        text += line + "\n";
    const auto trace = fouraxistest::traceRotaryWords(text);
    return trace.empty() ? std::vector<double>{} : trace.front();
}

// Runs one row: either the message alone, or the lines, the last block's angles and then the
// checks that hold for each successful program.
TEST_P(CombinationTable, Case)
{
    const TableCase &c = GetParam();
    std::vector<Call> calls;
    const HandoffContext context = recording(calls);
    // Returns early, as a failed combination leaves no program for the checks below.
    if (!c.error.empty()) {
        EXPECT_EQ(messageOf(c.entries, context), c.error);
        return;
    }
    const std::string program = combineFourAxisPrograms(c.entries, context);
    for (const std::string &line : c.present)
        EXPECT_TRUE(hasLine(program, line)) << "missing " << line << "\n" << program;
    for (const std::string &line : c.absent)
        EXPECT_FALSE(hasLine(program, line)) << "unexpected " << line << "\n" << program;
    // The entry's name picks the block, so this looks at the part behind the last handoff, where a
    // wrong shift would show.
    if (!c.lastBlockAngles.empty()) {
        EXPECT_EQ(motionAngles(blockLines(program, c.entries.back().name)), c.lastBlockAngles)
            << program;
    }
    // Whatever the case, the program's A motion holds against its sources by both readings.
    std::vector<fouraxistest::RotaryTrace> sources, readSources;
    // Each source is read in both ways, so that a trace is later compared with sources read by the
    // same method. The reader gets a T1 line ahead of the stage text.
    for (const FourAxisProgramEntry &e : c.entries) {
        sources.push_back(fouraxistest::traceRotaryWords(e.program));
        readSources.push_back(fouraxistest::traceWithProgramReader("T1\n" + e.program));
    }
    // Here a block without motion keeps its place among the sources; only the list for the reader
    // is thinned out below.
    EXPECT_EQ(fouraxistest::rotaryProblems(fouraxistest::traceRotaryWords(program), sources),
              std::vector<std::string>{});
    // The reader sees no block without motion.
    readSources.erase(std::remove_if(readSources.begin(), readSources.end(),
                                     [](const auto &t) { return t.empty(); }),
                      readSources.end());
    EXPECT_EQ(
        fouraxistest::rotaryProblems(fouraxistest::traceWithProgramReader(program), readSources),
        std::vector<std::string>{});
    EXPECT_EQ(fouraxistest::spindleProblems(program), std::vector<std::string>{});
    // A check asked with a tool that belongs to no entry would have tested the wrong shape,
    // whatever it answered.
    for (const Call &call : calls) {
        const bool known = std::any_of(c.entries.begin(), c.entries.end(),
                                       [&](const auto &e) { return e.toolNumber == call.tool; });
        EXPECT_TRUE(known) << call.tool;
    }
}

// Rapids to X0 Z5 A0, cuts to X1 A170 and ends at X2 A350. A following stage(2, 5, ...) therefore
// starts at the same X, Y and Z and differs only in A.
const std::string kStage1 = stage(0, 5, {0, 170, 350});

// Row names must be unique and hold only letters, digits and underscores, as they become test
// names. The turn limit within a block includes 180 degrees: A10 to A190 passes, A10 to A200 does
// not. It is the same for shifted words: 5 and 170 become 365 and 530, still 165 apart. Feeds
// follow the path on the part: in Turn170ToMinus170, 70 degrees at Z 5 is an arc of 6.109, and
// with 1 mm in X that gives 800 / sqrt(1 + 6.109²) = 129.24.
INSTANTIATE_TEST_SUITE_P(
    Combination, CombinationTable,
    ::testing::Values(
        // 350 then 5: round(345 / 360) turns, so the second block is 360 up.
        TableCase{"Turn350To5",
                  {{"ROUGHING", kStage1, 1}, {"FINISHING", stage(2, 5, {5, 20}), 3}},
                  "",
                  {"; Safe tool handoff; A shift degrees: 360", "G0 A365"},
                  {},
                  {350, 365, 365, 380, 380}},
        TableCase{"Turn170ToMinus170",
                  {{"ROUGHING", stage(0, 5, {0, 170}), 1},
                   {"REST_MILLING", stage(2, 5, {-170, -100}), 2}},
                  "",
                  {"; Safe tool handoff; A shift degrees: 360", "G0 A190", "G1 X3 A260 F129.2416"},
                  {},
                  {170, 190, 190, 190, 260, 260}},
        TableCase{"InBlockTurnOf180Passes",
                  {{"ROUGHING", stage(0, 5, {10, 190}), 1}},
                  "",
                  {"G1 X1 A190 F50.82673"},
                  {}},
        TableCase{"InBlockTurnOf190Fails",
                  {{"ROUGHING", stage(0, 5, {10, 200}), 1}},
                  std::string(fouraxis::detail::kCombineRotaryStep)},
        TableCase{"InBlockTurnAfterAShiftCountsShifted",
                  {{"ROUGHING", kStage1, 1}, {"FINISHING", stage(2, 5, {5, 170}), 3}},
                  "",
                  {"G1 X3 A530 F55.42608"},
                  {}},
        TableCase{"FirstMotionIsAFeed",
                  {{"ROUGHING", "S1 M3\nG1 X0 Y0 Z10 A0\n", 1}},
                  std::string(fouraxis::detail::kCombineFirstMotion)},
        TableCase{"FirstMotionWithoutA",
                  {{"ROUGHING", "G0 X0 Y0 Z10\n", 1}},
                  std::string(fouraxis::detail::kCombineFirstMotion)},
        // The first motion of a later block is checked as well.
        TableCase{"LaterBlockFirstMotionWithoutA",
                  {{"ROUGHING", kStage1, 1}, {"FINISHING", "G0 X0 Y0 Z10\n", 3}},
                  std::string(fouraxis::detail::kCombineFirstMotion)},
        // round(-90 / 360) is a negative zero: written as such, no A word changes.
        TableCase{
            "NegativeZeroShift",
            {{"ROUGHING", stage(0, 5, {0, 10}), 1}, {"FINISHING", stage(2, 5, {100, 120}), 3}},
            "",
            {"; Safe tool handoff; A shift degrees: -0", "G0 A100", "G1 X3 A120 F397.71133"},
            {},
            {10, 100, 100, 100, 120, 120}},
        TableCase{"FirstBlockIsApproachedNotHandedOff",
                  {{"ROUGHING", stage(0, 5, {0, 10}), 1}},
                  "",
                  {"; Safe approach over the safe radius", "G0 Z50", "G0 X0 Y0 A0", "G0 Z5"},
                  {"G0 X0 Y0 Z5 A0", "; Safe tool handoff; A shift degrees: 0"}},
        // Above the safe radius the stage-end retract has nothing to write.
        TableCase{"NoRetractLineAboveTheSafeRadius",
                  {{"ROUGHING", "S1 M3\nG0 X0 Y0 Z60 A0\nG1 X1 F800\n", 1}},
                  "",
                  {"; Stage-end safety retract before tool change/end", "G1 X1 F800", "M5"},
                  {"G0 Z50", "G0 X1 Y0 Z50 A0"}},
        TableCase{
            "DroppedAndKeptModeLines",
            {{"ROUGHING",
              "G21\n  G90  \nT1 M6\nT12M6\nT M6\nG94\nM30\nG90 G21\nT1 M06\n" + stage(0, 5, {0}),
              4}},
            "",
            {"G90 G21", "T1 M06", "T4 M6"},
            {"  G90  ", "T1 M6", "T12M6", "T M6"}},
        TableCase{
            "ToolRecordTakesTheBlockTool",
            {{"FINISHING",
              ";@FNK|TOOL|number=1|id=four_axis_cylindrical|name=Ball\n;@FNK|TOOLPATH|number=1\n" +
                  stage(0, 5, {0}),
              3}},
            "",
            {";@FNK|TOOL|number=3|id=four_axis_cylindrical|name=Ball", ";@FNK|TOOLPATH|number=1"},
            {}},
        TableCase{"NumbersLoseTheirTrailingZeros",
                  {{"ROUGHING",
                    "S12000 M3\nG0 X1.50000 Y-0.00000 Z5.0 A.000\nG1 X.5 Y2.00000 F800.000\n"
                    "G1 X100.0 Y10 A0.25000 ; X1.50000 stays\n",
                    1}},
                  "",
                  {"S12000 M3", "G1 X.5 Y2 F800", "G1 X100 Y10 A0.25 F799.98595 ; X1.50000 stays"},
                  {}},
        TableCase{"ToolNumberZero",
                  {{"ROUGHING", kStage1, 1}, {"FINISHING", kStage1, 0}},
                  std::string(fouraxis::detail::kCombineToolNumber)},
        TableCase{"NoEntries", {}, std::string(fouraxis::detail::kCombineNoEntries)},
        TableCase{"BadCoordinate",
                  {{"ROUGHING", "G0 X1.5.2 Y0 Z5 A0\n", 1}},
                  std::string(fouraxis::detail::kCombineInvalidCoordinate) + "X1.5.2"},
        TableCase{"NonFiniteCoordinate",
                  {{"ROUGHING", "G0 X0 Y0 Z5 Ainf\n", 1}},
                  std::string(fouraxis::detail::kCombineInvalidCoordinate) + "Ainf"},
        TableCase{"CoordinateWithoutNumber",
                  {{"ROUGHING", "G0 X Y0 Z5 A0\n", 1}},
                  "invalid stod argument"},
        TableCase{"CoordinateOutOfRange",
                  {{"ROUGHING", "G0 X1e999 Y0 Z5 A0\n", 1}},
                  "stod argument out of range"},
        // Moves the combination would not follow leave its handoffs unchecked: refused.
        TableCase{"ModalAxisWordsWithoutG",
                  {{"ROUGHING", stage(0, 5, {0}) + "X5 Y1\n", 1}},
                  std::string(fouraxis::detail::kCombineUntrackedMotion) + "X5 Y1"},
        TableCase{"ArcMove",
                  {{"ROUGHING", stage(0, 5, {0}) + "G2 X5 Y1 R3\n", 1}},
                  std::string(fouraxis::detail::kCombineUntrackedMotion) + "G2 X5 Y1 R3"},
        TableCase{"RelativeMode",
                  {{"ROUGHING", stage(0, 5, {0}) + "G91\n", 1}},
                  std::string(fouraxis::detail::kCombineUntrackedMotion) + "G91"},
        TableCase{"LowerCaseAxisWord",
                  {{"ROUGHING", stage(0, 5, {0}) + "G1 X1 a5\n", 1}},
                  std::string(fouraxis::detail::kCombineUntrackedMotion) + "G1 X1 a5"},
        TableCase{"HomeMove",
                  {{"ROUGHING", stage(0, 5, {0}) + "G28\n", 1}},
                  std::string(fouraxis::detail::kCombineUntrackedMotion) + "G28"},
        TableCase{"SpindleWordWithALeadingZero",
                  {{"ROUGHING", "S8000 M03 (on)\nG0 X0 Y0 Z5 A0\nG1 X1 F800\n", 1}},
                  "",
                  {"S8000 M03 (on)", "G1 X1 F800"}},
        // A block cutting with its spindle stopped by the tool change is refused.
        TableCase{"CutWithoutSpindle",
                  {{"ROUGHING", "G0 X0 Y0 Z5 A0\nG1 X1 F800\n", 1}},
                  std::string(fouraxis::detail::kCombineSpindleOff) + "ROUGHING"},
        TableCase{"SpindleOfTheBlockBeforeDoesNotCount",
                  {{"ROUGHING", kStage1, 1}, {"FINISHING", "G0 X0 Y0 Z5 A350\nG1 X1 F800\n", 3}},
                  std::string(fouraxis::detail::kCombineSpindleOff) + "FINISHING"},
        TableCase{"SpindleStoppedInsideTheBlock",
                  {{"ROUGHING", stage(0, 5, {0}) + "M5\nG1 X1 F800\n", 1}},
                  std::string(fouraxis::detail::kCombineSpindleOff) + "ROUGHING"},
        // A block without motion gets no approach and no retract.
        TableCase{"BlockWithoutMotion",
                  {{"ROUGHING", "; nothing to cut\n", 1}, {"FINISHING", stage(2, 5, {5}), 3}},
                  "",
                  {"; nothing to cut", "; Safe approach over the safe radius"},
                  {"; Safe tool handoff; A shift degrees: 0"}}),
    [](const auto &info) { return std::string(info.param.name); });

// A context needs a positive, finite safe radius and a check; each is left out in turn while the
// other is valid, so the refusal can have only one cause.
TEST(ProgramCombination, RefusesAContextWithoutSafeRadiusOrCheck)
{
    std::vector<Call> calls;
    // NaN needs its own run, as it compares false with everything and would slip past a plain
    // "radius <= 0" test; infinity would pass that test too.
    for (const double radius : {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(),
                                std::numeric_limits<double>::infinity()}) {
        try {
            combineFourAxisPrograms({{"ROUGHING", kStage1, 1}}, recording(calls, radius));
            FAIL() << radius;
        } catch (const std::invalid_argument &e) {
            // EXPECT_STREQ reads up to a null character, so the message constant has to end in
            // one, as a string literal does.
            EXPECT_STREQ(e.what(), fouraxis::detail::kCombineNeedsContext.data());
        }
    }
    // Starts with no check set, and the radius given next is a valid one.
    HandoffContext noCheck;
    noCheck.safeRadius = 10;
    EXPECT_THROW(combineFourAxisPrograms({{"ROUGHING", kStage1, 1}}, noCheck),
                 std::invalid_argument);
    // The argument checks come before anything else: no check was asked.
    EXPECT_THROW(combineFourAxisPrograms({}, noCheck), std::invalid_argument);
    // `calls` is filled by the recording contexts of the radius loop, so this says that none of
    // those four runs got as far as a move.
    EXPECT_TRUE(calls.empty());
}

// A refusal must end in an exception and not in a shortened program. The first two calls are the
// first block's plunge and retract; the third is the first one of the handoff.
TEST(ProgramCombination, ARefusedHandoffFailsTheWholeCombination)
{
    // Refuse only the third check: the first block is written, the handoff is not.
    int asked = 0;
    HandoffContext context;
    context.safeRadius = 50;
    context.handoffCheck = [&asked](std::int32_t, const MachinePose &, const MachinePose &) {
        // Counts and answers in one step: calls 1 and 2 pass, call 3 is refused, and a call 4
        // would pass again and show in the count below.
        return ++asked != 3;
    };
    try {
        combineFourAxisPrograms({{"ROUGHING", kStage1, 1}, {"FINISHING", kStage1, 3}}, context);
        FAIL() << "no error";
    } catch (const std::runtime_error &e) {
        EXPECT_STREQ(e.what(), fouraxis::detail::kCombineHandoffFailed.data());
    }
    // Exactly three: after the refusal no further move is asked about.
    EXPECT_EQ(asked, 3);
    // The check's own errors pass unchanged.
    context.handoffCheck = [](std::int32_t, const MachinePose &, const MachinePose &) -> bool {
        // A logic_error is not a runtime_error, so it cannot be mistaken for the combination's own
        // refusal. The lambda spells out its bool result because a body that only throws would be
        // deduced as void.
        throw std::logic_error("checker broke");
    };
    try {
        combineFourAxisPrograms({{"ROUGHING", kStage1, 1}}, context);
        FAIL() << "no error";
    } catch (const std::logic_error &e) {
        EXPECT_STREQ(e.what(), "checker broke");
    }
}

// A source with "\r\n" line ends must give the same kind of lines as one with "\n"; otherwise a
// mode line such as "G21\r" would not be recognised and would stay in the block.
TEST(ProgramCombination, CarriageReturnsAreLineEnds)
{
    std::vector<Call> calls;
    const std::string program = combineFourAxisPrograms(
        {{"ROUGHING", "S1 M3\r\nG21\r\nG0 X0 Y0 Z5 A0\r\nG1 X1 F800\r\n", 1}}, recording(calls));
    // Searches the whole text, so a carriage return in the middle of a line would be found as
    // well.
    EXPECT_EQ(program.find('\r'), std::string::npos);
    EXPECT_FALSE(hasLine(program, "G21\r"));
    EXPECT_TRUE(hasLine(program, "G1 X1 F800"));
}

// A source line and the exact text expected for it.
struct NumberCase
{
    const char *in;
    const char *out;
};

// The rewriting works on text and not on parsed numbers, which is why signs and a missing leading
// zero can survive it.
TEST(ProgramCombinationLines, NormalisesNumbersAfterAddressLetters)
{
    // Zeros are dropped only behind a decimal point, so X100.0 becomes X100 and X10 or S12000 keep
    // theirs. The point goes when nothing is left behind it, and a number left without digits gets
    // a 0: X.000 gives X0, X- gives X-0. A minus sign stays, as in X-0. Comments, lower-case
    // letters and words without a number are copied unchanged.
    const NumberCase cases[] = {
        {"G0 X1.50000", "G0 X1.5"},
        {"G0 X2.00000", "G0 X2"},
        {"G0 X100.0", "G0 X100"},
        {"G0 X10", "G0 X10"},
        {"G0 X-0.00000", "G0 X-0"},
        {"G0 X.000", "G0 X0"},
        {"G0 X.5", "G0 X.5"},
        {"G1 F800.000", "G1 F800"},
        {"S12000 M30", "S12000 M30"},
        {"G0 X+.", "G0 X+0"},
        {"G0 X-", "G0 X-0"},
        {"G2 I1.10 J-2.0 K0.0 R3.50", "G2 I1.1 J-2 K0 R3.5"},
        {"G0 B1.0 C2.50", "G0 B1 C2.5"},
        {"G0 X1.0 (X2.0) Y3.0", "G0 X1 (X2.0) Y3.0"},
        {"; X1.000", "; X1.000"},
        {"", ""},
        {"FOO", "FOO"},
        {"G0 x1.50", "G0 x1.50"},
    };
    for (const NumberCase &c : cases)
        EXPECT_EQ(fouraxis::detail::normaliseGcodeNumbers(c.in), c.out) << c.in;
}

TEST(ProgramCombinationLines, ToolChangeLines)
{
    using fouraxis::detail::isToolChangeLine;
    // The digits and the space between the words may both be missing, and a tab counts as space.
    for (const char *yes : {"T1 M6", "T12M6", "T M6", "T3\tM6", "TM6"})
        EXPECT_TRUE(isToolChangeLine(yes)) << yes;
    // The whole line has to match, without spaces around it, so a caller must trim the line first.
    // M06 and M61 are different text and do not count.
    for (const char *no : {"T1 M06", "T1 M6 ", " T1 M6", "T1 M61", "T1A M6", "M6", "t1 M6"})
        EXPECT_FALSE(isToolChangeLine(no)) << no;
}

TEST(ProgramCombinationLines, ShiftsOnlyTheFirstAWordBeforeAComment)
{
    using fouraxis::detail::shiftRotaryWord;
    // A shifted word is written with five decimals; the shorter A365 of the combined program comes
    // from the number clean-up tested above.
    EXPECT_EQ(shiftRotaryWord("G1 X1 A5 F800", 360), "G1 X1 A365.00000 F800");
    // With no shift the line comes back untouched, so A5 does not turn into A5.00000. Negative
    // zero, which rounding a small negative turn gives, must behave the same way.
    EXPECT_EQ(shiftRotaryWord("G1 X1 A5", 0), "G1 X1 A5");
    EXPECT_EQ(shiftRotaryWord("G1 X1 A5", -0.0), "G1 X1 A5");
    EXPECT_EQ(shiftRotaryWord("G1 X1 ; A5", 360), "G1 X1 ; A5");
    // The first comment ends the search, so even a real A word behind a closed bracket keeps its
    // value.
    EXPECT_EQ(shiftRotaryWord("G1 X1 (A5) A7", 360), "G1 X1 (A5) A7");
    EXPECT_EQ(shiftRotaryWord("G1 A-170.5", 360), "G1 A189.50000");
    // Number parsing that stops at the first odd character would take this as 5; the rest of the
    // word has to be noticed and refused.
    EXPECT_THROW(shiftRotaryWord("G1 A5x", 360), std::runtime_error);
}

TEST(ProgramCombinationLines, LinearMovesSetOnlyTheirWords)
{
    using fouraxis::detail::AxesSet;
    using fouraxis::detail::LinearTarget;
    using fouraxis::detail::parseLinearMove;
    LinearTarget t;
    // Y is given a value beforehand to show that a move which does not name it leaves the modal
    // position alone.
    t.value[1] = 7;
    AxesSet set;
    // Indices 0 to 3 stand for X, Y, Z and A. F and S words are passed over, and the Y and A
    // behind the semicolon must set neither a value nor a flag.
    EXPECT_TRUE(parseLinearMove("G1 X1 Z-2.5 F300 S5 ; Y9 A9", t, set));
    EXPECT_EQ(t.value[0], 1);
    EXPECT_EQ(t.value[1], 7);
    EXPECT_EQ(t.value[2], -2.5);
    EXPECT_TRUE(set.axis[0] && !set.axis[1] && set.axis[2] && !set.axis[3]);
    // Only an exact G0 or G1 word followed by an axis word counts; G01, a G0 run together with its
    // axis, and a bare G1 give false.
    for (const char *no : {"G01 X1", "G0X1", "g1 X1", "G2 X1", "M3", "G1"})
        EXPECT_FALSE(parseLinearMove(no, t, set)) << no;
    // The TOOLPATH record starts with the same letters as the TOOL record but carries another
    // number, so it must stay as it is.
    EXPECT_EQ(fouraxis::detail::renumberToolRecord(";@FNK|TOOLPATH|number=1", 3),
              ";@FNK|TOOLPATH|number=1");
    // The number field is found wherever it stands in the record and is replaced as a whole: 12
    // becomes 3, not 32.
    EXPECT_EQ(fouraxis::detail::renumberToolRecord(";@FNK|TOOL|type=x|number=12|d=1", 3),
              ";@FNK|TOOL|type=x|number=3|d=1");
}

// The program checks themselves must see the faults they are there for.
TEST(CombinedProgramChecks, SeeBrokenShiftsTurnsAndSpindles)
{
    using fouraxistest::rotaryProblems;
    using fouraxistest::traceRotaryWords;
    using fouraxistest::traceWithProgramReader;
    // The first source ends at A350 and the second starts at A10, so the nearest whole-turn place
    // for the second is A370, 20 degrees on.
    const std::string source1 = "G0 X0 Y0 Z5 A0\nG1 X1 A170\nG1 X1 A350\n";
    const std::string source2 = "G0 X0 Y0 Z5 A10\nG1 X1 A20\n";
    const std::vector<fouraxistest::RotaryTrace> sources = {traceRotaryWords(source1),
                                                            traceRotaryWords(source2)};
    // Builds a combined program whose first block is always sound, so a reported problem can only
    // come from the second block passed in. The BEGIN and tool change lines mark the blocks for
    // the two ways of reading.
    auto program = [](const std::string &second) {
        return "; ===== BEGIN A =====\nT1 M6\nS1 M3\nG0 X0 Y0 Z5 A0\nG1 X1 A170\nG1 X1 A350\n"
               "; ===== BEGIN B =====\nT2 M6\nS1 M3\n" +
               second;
    };
    // Sound: the second block a whole turn up.
    const std::string good = program("G0 A370\nG1 X1 A380\n");
    // A half-turn shift, an unwinding turn; words in between do no harm.
    const std::string halfTurn = program("G0 A190\nG1 X1 A200\n");
    // A shift of zero is a whole number of turns, but it sends A from 350 back to 10, a turn of
    // 340 degrees where 20 would do. The check must look at the distance as well as at the
    // multiple of 360.
    const std::string unwinds = program("G0 A10\nG1 X1 A20\n");
    // A375 lies between two words of the source, 370 and 380 once shifted, and is accepted as an
    // added step.
    const std::string extra = program("G0 A370\nG1 X1 A375\nG1 X1 A380\n");
    // Both ways of reading must reach the same verdicts; the messages name the reader flag to tell
    // which one failed.
    for (const bool reader : {false, true}) {
        const auto trace = [reader](const std::string &p) {
            return reader ? traceWithProgramReader(p) : traceRotaryWords(p);
        };
        EXPECT_TRUE(rotaryProblems(trace(good), sources).empty()) << reader;
        EXPECT_FALSE(rotaryProblems(trace(halfTurn), sources).empty()) << reader;
        EXPECT_FALSE(rotaryProblems(trace(unwinds), sources).empty()) << reader;
        EXPECT_TRUE(rotaryProblems(trace(extra), sources).empty()) << reader;
    }
    // A shifted first block and a missing word of a shifted source.
    const std::vector<fouraxistest::RotaryTrace> three = {
        traceRotaryWords("G0 X0 Y0 Z5 A0\nG1 X1 A170\nG1 X1 A100\n")};
    // All words are moved by exactly 360, which a later block may do, but the first block has
    // nothing before it to follow and must keep its angles.
    EXPECT_FALSE(rotaryProblems(traceRotaryWords("; ===== BEGIN A =====\nG0 X0 Y0 Z5 A360\n"
                                                 "G1 X1 A530\nG1 X1 A460\n"),
                                three)
                     .empty());
    // The A170 word is gone. Start and end still agree with the source, so only a check of the
    // words in between finds it.
    EXPECT_FALSE(rotaryProblems(traceRotaryWords("; ===== BEGIN A =====\nG0 X0 Y0 Z5 A0\n"
                                                 "G1 X1 A100\n"),
                                three)
                     .empty());
    EXPECT_TRUE(fouraxistest::spindleProblems(good).empty());
    // The spindle is started and then stopped again before the cut, so seeing an M3 in the block
    // is not enough.
    EXPECT_FALSE(fouraxistest::spindleProblems(program("M5\nG0 A370\nG1 X1 A380\n")).empty());
    // M3 stands only in the first block; the second one has to start the spindle itself.
    EXPECT_FALSE(
        fouraxistest::spindleProblems("; ===== BEGIN A =====\nS1 M3\n; ===== BEGIN B =====\n"
                                      "G0 X0\nG1 X1\n")
            .empty());
}

// A motion block of the axes named in `axes` ("XZ" ...), values in that order.
fouraxis::StageBlock stageBlock(bool rapid, const std::string &axes, std::vector<double> values,
                                std::optional<double> feed = std::nullopt)
{
    // `values` needs an entry for each letter of `axes`, and the letters must be from XYZA: find()
    // gives npos for others, which would index outside the arrays. "YA" with {-2, 30} sets index 1
    // to -2 and index 3 to 30.
    fouraxis::StageBlock b;
    b.rapid = rapid;
    b.feed = feed;
    for (std::size_t i = 0; i < axes.size(); ++i) {
        const std::size_t k = std::string("XYZA").find(axes[i]);
        // Marks the axis as written in this block; unnamed axes stay out of the text and keep the
        // position from before.
        b.named[k] = true;
        b.values[k] = values[i];
    }
    return b;
}

// The ways into a stock of radius 10 (1 mm clearance) with a tool of radius 1: rapid to the
// cylinder and fed from there, fed all the way from inside, fed sideways inside; lifts off a
// cut and moves outside stay rapid, and so do the blocks before all four axes are placed.
TEST(StockEntries, RapidsInsideTheStockAreFed)
{
    using B = fouraxis::StageBlock;
    // Puts all four axes at a known place well outside the stock, at Z 20 against a reach of 11.
    // Until such a block has been read, a rapid cannot be judged.
    const B place = stageBlock(true, "XYZA", {5, 2, 20, 0});
    struct Case
    {
        const char *name;
        std::vector<B> moves;
        // The text behind the common head, which the loop below puts in front.
        const char *expected;
    };
    // Entering at Y 2 with radius 1: the end's nearest point is at y 1, so at z sqrt(121 - 1).
    const Case cases[] = {
        {"way down",
         {place, stageBlock(true, "Z", {5}), stageBlock(false, "Y", {3}, 800)},
         "G0 Z10.95445\nG1 Z5.00000 F300.00000\nG1 Y3.00000 F800.00000\n"},
        {"lift off a cut",
         {place, stageBlock(true, "Z", {5}), stageBlock(false, "Y", {3}, 800),
          stageBlock(true, "Z", {20})},
         "G0 Z10.95445\nG1 Z5.00000 F300.00000\nG1 Y3.00000 F800.00000\nG0 Z20.00000\n"},
        {"sideways inside",
         {place, stageBlock(false, "Z", {6}, 800), stageBlock(true, "YA", {-2, 30}),
          stageBlock(true, "Z", {20})},
         "G1 Z6.00000 F800.00000\nG1 Y-2.00000 A30.00000 F300.00000\nG0 Z20.00000\n"},
        {"outside",
         {place, stageBlock(true, "YA", {-15, 90}), stageBlock(true, "Z", {12})},
         "G0 Y-15.00000 A90.00000\nG0 Z12.00000\n"},
        {"down from inside",
         {place, stageBlock(true, "Z", {9}), stageBlock(true, "Z", {4}),
          stageBlock(false, "Y", {3})},
         "G0 Z10.95445\nG1 Z9.00000 F300.00000\nG1 Z4.00000 F300.00000\nG1 Y3.00000\n"},
        // Until A is placed the tool's place is not known: the rapid stays as it is.
        {"not yet placed",
         {stageBlock(true, "XYZ", {5, 2, 20}), stageBlock(true, "Z", {5}), place},
         "G0 X5.00000 Y2.00000 Z20.00000\nG0 Z5.00000\n"
         "G0 X5.00000 Y2.00000 Z20.00000 A0.00000\n"},
    };
    for (const Case &c : cases) {
        fouraxis::StageProgram program;
        program.addText("G21\n");
        for (const B &b : c.moves)
            program.addBlock(b);
        // When the first move names A it is the placing block, whose line is the same in each such
        // case. The case that is not yet placed spells out its first line itself, so only G21 goes
        // in front.
        const std::string head =
            c.moves.front().named[3] ? "G21\nG0 X5.00000 Y2.00000 Z20.00000 A0.00000\n" : "G21\n";
        // The arguments are the stock radius, the tool radius, the clearance and the feed for the
        // entries, in that order.
        EXPECT_EQ(fouraxis::feedEntriesIntoStock(program, 10.0, 1.0, 1.0, 300.0).text(),
                  head + c.expected)
            << c.name;
    }
}

// The decision is taken on the values the text gives back: a rapid that would end 0.000004 mm
// inside the reach is written at the reach, where a reader of the program sees it graze the
// stock's cylinder and no more, and so it stays a rapid.
TEST(StockEntries, TheDecisionReadsTheWrittenValues)
{
    fouraxis::StageProgram program;
    program.addBlock(stageBlock(true, "XYZA", {0, 20, 0, 0}));
    // With tool radius 0 and Z 0 the reach is simply Y 11. Five decimals turn 10.999996 into
    // 11.00000, which lies on the reach and not inside it.
    program.addBlock(stageBlock(true, "Y", {10.999996}));
    // This value survives the rounding and ends 0.00001 inside, so it is fed. The move starts on
    // the reach, and therefore no rapid is written ahead of it.
    program.addBlock(stageBlock(true, "Y", {10.99999}));
    EXPECT_EQ(fouraxis::feedEntriesIntoStock(program, 10.0, 0.0, 1.0, 300.0).text(),
              "G0 X0.00000 Y20.00000 Z0.00000 A0.00000\nG0 Y11.00000\n"
              "G1 Y10.99999 F300.00000\n");
}

} // namespace
