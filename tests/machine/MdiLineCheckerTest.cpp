/*
 * Exercises MdiLineChecker, which judges console lines: does a move stay inside the travel, and is
 * enough known to tell? Limits go in through setLimits() and positions through onReport(). Lines
 * then go through take() where their effect on modes, offsets and position should carry over, or
 * through check() where only the answer matters. The machine's replies reach the checker by
 * onModalReply() and fill in modes and offsets that earlier lines left open. Most tests start from
 * settledChecker(), so the numbers in their lines depend on its position and offset and on the
 * ranges in travel().
 */
#include <machine/session/MdiLineChecker.h>

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace mdilinechecker {

using V = MdiLineChecker::Verdict;

// The shared limits, with lengths in millimetres. The fourth axis is given no range, and the A30
// case counts on that for its NoTravel answer.
MdiLineChecker::Limits travel()
{
    MdiLineChecker::Limits limits;
    limits.travel[0] = MdiLineChecker::Range{-10, 300};
    limits.travel[1] = MdiLineChecker::Range{-10, 200};
    // The top of Z is also the height of the work origin in settledChecker(), so there work Z 0 is
    // the highest point allowed.
    limits.travel[2] = MdiLineChecker::Range{-80, 10};
    // Compared in millimetres per minute: F200 under G20 is 5080 and is refused, F4000 under G21
    // passes.
    limits.maxFeed = 5000;
    limits.maxSpindle = 24000;
    limits.maxTool = 20;
    return limits;
}

// A machine standing at machine (100, 50, -5) with its work origin at machine (10, 5, 10),
// as two equal Idle reports tell.
MdiLineChecker settledChecker()
{
    MdiLineChecker checker;
    checker.setLimits(travel());
    MdiLineChecker::Report report;
    report.idle = true;
    // The work offset is machine minus work: 100 - 90 = 10, 50 - 45 = 5 and -5 + 15 = 10. Within
    // travel() this leaves work X from -20 to 290, Y from -15 to 195 and Z from -90 to 0. Many
    // cases test an edge within a few millimetres, so a change here can turn their verdicts.
    report.machine = {100, 50, -5, 0};
    report.work = {90, 45, -15, 0};
    checker.onReport(report);
    checker.onReport(report);
    return checker;
}

// One line for the checker and the answer expected. An axis of 0 means that the reported axis is
// not compared.
struct Step
{
    const char *line;
    V verdict;
    char axis = 0;
};

// A named run of steps on one checker, so a step depends on those before it: after G91, X150 takes
// machine X from 100 to 250, and the same line again would reach 400.
struct Case
{
    const char *name;
    std::vector<Step> steps;
    // Sent first; most cases start with the units known.
    const char *setup = "G21";
};

} // namespace mdilinechecker

using namespace mdilinechecker;

// Each case is a sequence of console lines from the settled machine above, with what the
// check answers to each; accepted lines set the modal state the next ones are read in.
TEST(MdiLineChecker, NoLineLeavesTheTravelWhateverModalStateEarlierLinesSet)
{
    // Plain G90 words are work coordinates: X295 is machine 305 and outside, X289 is 299 and
    // inside. X250 passes as absolute (260) but not as relative (350), so with the distance mode
    // open it gets the verdict for some readings. The ends belong to the travel: a relative X200
    // lands on 300 and passes, X201 does not. Arc centres count from the start point: I0 J80 from
    // machine Y 50 puts the centre at 130 and the top at 210, past 200, while J50 tops out at 150.
    const Case cases[] = {
        {"absolute inside", {{"G90 G0 X50", V::Accepted}, {"G1 X289 F500", V::Accepted}}},
        {"absolute outside", {{"G90 G0 X295", V::OutsideTravel, 'X'}}},
        {"lower case, no blanks", {{"g90g0x295", V::OutsideTravel, 'X'}}},
        {"spaces inside words", {{"G 9 0 G 0 X 2 9 5", V::OutsideTravel, 'X'}}},
        {"comments", {{"G90 G0 X10 (X900)", V::Accepted}, {"G0 X10 ; X900", V::Accepted}}},
        {"comment left open", {{"G90 G0 X10 (X900", V::Malformed}}},
        {"mode unknown, outside in one reading", {{"G0 X250", V::OutsideTravelInSomeReading, 'X'}}},
        {"relative twice", {{"G91", V::Accepted}, {"G0 X150", V::Accepted}, {"G0 X150", V::OutsideTravel, 'X'}}},
        {"relative on its own line", {{"G91", V::Accepted}, {"G0 X201", V::OutsideTravel, 'X'}, {"G0 X200", V::Accepted}}},
        {"inches", {{"G20", V::Accepted}, {"G90 G0 X100", V::OutsideTravel, 'X'}}},
        {"inches and relative", {{"G20 G91", V::Accepted}, {"G0 X8", V::OutsideTravel, 'X'}, {"G0 X7", V::Accepted}}},
        {"inches back to mm", {{"G20", V::Accepted}, {"G21 G90 G0 X250", V::Accepted}}},
        {"G92 shifts the origin", {{"G92 X-900", V::Accepted}, {"G90 G0 X12", V::OutsideTravel, 'X'}}},
        {"G92.1 clears only a known G92",
         {{"G92.1", V::Accepted}, {"G90 G0 X12", V::OffsetUnknown, 'X'}}},
        {"G92 then G92.1", {{"G92 X0", V::Accepted}, {"G92.1", V::Accepted}, {"G90 G0 X12", V::OffsetUnknown, 'X'}}},
        {"G10 L20 on the active system", {{"G10 L20 P0 X-900", V::Accepted}, {"G90 G0 X12", V::OutsideTravel, 'X'}}},
        {"G10 L20 on a system maybe active", {{"G10 L20 P1 X-900", V::Accepted}, {"G90 G0 X12", V::OffsetUnknown, 'X'}}},
        {"G10 L20 on G54 in force", {{"G54 G10 L20 P1 X-900", V::Accepted}, {"G90 G0 X12", V::OutsideTravel, 'X'}}},
        {"G10 L2 then switching to it",
         {{"G92.1", V::Accepted},
          {"G54 G10 L20 P1 X0 Y0", V::Accepted},
          {"G10 L2 P2 X250 Y0", V::Accepted},
          {"G55", V::Accepted},
          {"G90 G0 X60", V::OutsideTravel, 'X'},
          {"G90 G0 X45 Y10", V::Accepted},
          {"G90 G0 Z1", V::OffsetUnknown, 'Z'}}},
        {"unknown system offsets", {{"G56", V::Accepted}, {"G90 G0 X5", V::OffsetUnknown, 'X'}, {"G91 G0 X5", V::Accepted}}},
        {"G53 machine coordinates", {{"G53 G0 X295", V::Accepted}, {"G53 G0 X305", V::OutsideTravel, 'X'}}},
        {"G53 ignores G91", {{"G91", V::Accepted}, {"G53 G0 X295", V::Accepted}}},
        {"G53 with an arc", {{"G53 G2 X10 I5", V::ModalConflict}}},
        {"jog relative", {{"$J=G91 X900 F1000", V::OutsideTravel, 'X'}, {"$J=G91 X100 F1000", V::Accepted}}},
        {"jog in inches", {{"$J=G20 G91 X8 F10", V::OutsideTravel, 'X'}}},
        {"jog machine coordinates", {{"$J=G53 X305 F1000", V::OutsideTravel, 'X'}}},
        {"jog mode holds for the jog only",
         {{"G90", V::Accepted}, {"$J=G91 X10 F100", V::Accepted}, {"G0 X295", V::OutsideTravel, 'X'}}},
        {"jog without feed", {{"$J=G91 X10", V::FeedMissing}}},
        {"jog after relative jog", {{"$J=G91 X150 F1000", V::Accepted}, {"$J=G91 X150 F1000", V::OutsideTravel, 'X'}}},
        {"G28 without stored position", {{"G28", V::StoredPositionUnknown}, {"G28 X900", V::StoredPositionUnknown}}},
        {"G28 through a point", {{"G28.1", V::Accepted}, {"G90 G28 X900", V::OutsideTravel, 'X'}, {"G90 G28 X50", V::Accepted}}},
        {"G30 stored", {{"G30.1", V::Accepted}, {"G91 G0 X100", V::Accepted}, {"G30", V::Accepted}}},
        {"huge arc radius", {{"G17 G90 G2 X100 Y50 R1e300", V::UnknownWord}, {"G17 G90 G2 X100 Y60 R100000000", V::NumberOutOfRange}}},
        {"R arc bulging past the travel",
         // Both arcs of radius 160 over a chord of 110: the shorter rises 10 mm, the longer
         // one 310 mm, and reaches X 315.
         {{"G17 G90 G2 X200 Y45 R-160 F100", V::OutsideTravel, 'X'}, {"G17 G90 G2 X200 Y45 R160 F100", V::Accepted}}},
        {"R arc longer way round", {{"G17 G90 G2 X110 Y45 R-120 F100", V::OutsideTravel, 'Y'}, {"G17 G90 G2 X110 Y45 R-20 F100", V::Accepted}}},
        {"R arc too short", {{"G17 G90 G2 X200 Y45 R10 F100", V::ArcInvalid}}},
        {"full circle", {{"G17 G90 G2 X90 Y45 I0 J80 F100", V::OutsideTravel, 'Y'}, {"G17 G90 G2 X90 Y45 I0 J50 F100", V::Accepted}}},
        {"full circle by R", {{"G17 G90 G2 X90 Y45 R10 F100", V::ArcInvalid}}},
        {"incremental arc", {{"G17 G91 G3 X0 Y0 I-105 J0 F100", V::OutsideTravel, 'X'}, {"G17 G91 G3 X-20 Y0 I-10 F100", V::Accepted}}},
        {"arc end off its circle", {{"G17 G90 G2 X90 Y45 I10 J0 F100", V::Accepted}, {"G17 G90 G2 X95 Y45 I10 J0 F100", V::ArcInvalid}}},
        // From Y 50 a half circle of radius 70 dips to Y -20 one way and rises to 120 the other.
        {"half circle side", {{"G17 G91 G3 X140 Y0 I70 J0 F100", V::OutsideTravel, 'Y'}, {"G17 G91 G2 X140 Y0 I70 J0 F100", V::Accepted}}},
        {"XZ circle", {{"G18 G90 G2 X90 Z-15 I0 K-45 F100", V::OutsideTravel, 'Z'}, {"G18 G90 G2 X90 Z-15 I0 K-30 F100", V::Accepted}}},
        // Seen from +Y with X to the right, Z points down: G2 passes below the chord.
        {"XZ half circle side", {{"G18 G91 G3 X40 Z0 I20 K0 F100", V::OutsideTravel, 'Z'}, {"G18 G91 G2 X40 Z0 I20 K0 F100", V::Accepted}}},
        {"YZ circle", {{"G19 G90 G3 Y45 Z-15 J0 K-30 F100", V::Accepted}, {"G19 G90 G3 Y45 Z-15 J0 K-40 F100", V::OutsideTravel, 'Z'}}},
        {"arc plane unknown", {{"G90 G2 X90 Y45 I0 J10 F100", V::PlaneUnknown}}},
        {"arc word for the wrong plane", {{"G17 G90 G2 X90 Y45 K10 F100", V::Malformed}}},
        {"helix", {{"G17 G90 G2 X90 Y45 Z-100 I0 J10 F100", V::OutsideTravel, 'Z'}}},
        {"feeds", {{"G90 G1 X20 F1e308", V::UnknownWord}, {"G90 G1 X20 F-100", V::FeedOutOfRange},
                   {"G90 G1 X20 F0", V::FeedOutOfRange}, {"G90 G1 X20 F6000", V::FeedOutOfRange},
                   {"G21 G90 G1 X20 F4000", V::Accepted}, {"G20 G90 G1 X0.5 F200", V::FeedOutOfRange}}},
        {"feed 1e308 spelt out", {{"G1 X20 F100000000000000000000", V::NumberOutOfRange}}},
        {"spindle and tool", {{"M3 S30000", V::SpindleOutOfRange}, {"M3 S-1", V::SpindleOutOfRange},
                              {"M3 S12000", V::Accepted}, {"M6 T21", V::ToolOutOfRange}, {"T2.5", V::ToolOutOfRange}}},
        {"tool change leaves the position to the machine", {{"M6 T2", V::Accepted}, {"G91 G0 X1", V::PositionUnknown}}},
        {"tool length", {{"G43 H1", V::UnknownWord}, {"G43.1 Z5", V::Accepted}, {"G90 G0 Z2", V::OffsetUnknown, 'Z'}}},
        {"motion mode unknown", {{"X10", V::MotionModeUnknown}, {"G0", V::Accepted}, {"G90 X10", V::Accepted}}},
        {"G80 then axis words", {{"G80", V::Accepted}, {"X10", V::Malformed}}},
        {"multiple G words", {{"G0 G1 X10", V::ModalConflict}, {"G17 G90 G21 G94 G0 X10 Y10", V::Accepted}}},
        {"duplicate words", {{"G90 G0 X10 X900", V::DuplicateWord}}},
        {"parameters and expressions", {{"G0 X#1", V::Programming}, {"G0 X[1+900]", V::Programming},
                                        {"O100 sub", V::Programming}, {"/G0 X900", V::Programming},
                                        {"#1=900", V::Programming}}},
        {"unknown letters and codes", {{"G0 B900", V::UnknownWord}, {"G81 X10 Y10 Z-5 R1", V::UnknownWord},
                                       {"G41 D1", V::UnknownWord}, {"G93", V::UnknownWord}, {"G90.1", V::UnknownWord},
                                       {"G0X900garbage", V::Malformed}, {"G0 X1e3", V::UnknownWord}}},
        {"a buffered line is a program line", {{"buffer G90 G0 X900", V::OutsideTravel, 'X'}, {"buffer M6T2", V::Accepted}}},
        {"machine settings", {{"$130=900", V::SettingChange}, {"$N0=G0X900", V::SettingChange},
                              {"$RST=#", V::SettingChange}, {"$X", V::Accepted}, {"$$", V::Accepted}}},
        {"axis without travel", {{"G90 G0 A30", V::NoTravel, 'A'}, {"G91 G0 X1 A0", V::Accepted}}},
        {"text commands leave nothing known", {{"suspend", V::Accepted}, {"G91 G0 X1", V::PositionUnknown}}},
        {"machine's own M codes", {{"M491", V::Accepted}, {"G91 G0 X1", V::PositionUnknown}}},
        {"machine's own M code with axis words", {{"M495 X0 Y0", V::ModalConflict}}},
        {"program end", {{"M30", V::Accepted}, {"X10", V::MotionModeUnknown}}},
        {"homing", {{"$H", V::Accepted}, {"G91 G0 X1", V::PositionUnknown}}},
        {"probe target", {{"G90 G38.2 Z-100 F100", V::OutsideTravel, 'Z'}, {"G90 G38.2 Z-60 F100", V::Accepted}, {"G91 G0 Z1", V::PositionUnknown}}},
        {"dwell", {{"G4 P1", V::Accepted}, {"G4", V::Malformed}}},
        {"units unknown", {{"G90 G0 X50", V::OutsideTravelInSomeReading, 'X'}, {"G21 G90 G0 X50", V::Accepted}}, ""},
        {"refused lines change nothing", {{"G91 G20 G0 X900", V::OutsideTravel, 'X'}, {"G0 X250", V::OutsideTravelInSomeReading, 'X'}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MdiLineChecker checker = settledChecker();
        // The case with an empty setup relies on an empty line being accepted and leaving the
        // units open.
        ASSERT_TRUE(checker.take(c.setup).accepted());
        for (const Step &step : c.steps) {
            SCOPED_TRACE(step.line);
            // An accepted line must carry over to the next step, a refused one must not: after the
            // refused G91 G20 G0 X900, G0 X250 is still judged with the distance mode open,
            // whereas a kept G91 would make it a plain OutsideTravel.
            const MdiLineChecker::Result r = checker.take(step.line);
            EXPECT_EQ(int(r.verdict), int(step.verdict)) << "word " << r.word;
            if (step.axis) {
                EXPECT_EQ(r.axis, step.axis);
            }
        }
    }
}

TEST(MdiLineChecker, OnlyASettledReportGivesThePosition)
{
    MdiLineChecker checker;
    checker.setLimits(travel());
    // Fixes the units first, so that the missing position is the one reason left for the refusal
    // that follows.
    ASSERT_TRUE(checker.take("G21").accepted());
    EXPECT_EQ(checker.check("G91 G0 X1").verdict, V::PositionUnknown);
    MdiLineChecker::Report report;
    report.idle = true;
    report.machine = {0, 0, 0, 0};
    report.work = {0, 0, 0, 0};
    checker.onReport(report);
    EXPECT_EQ(checker.check("G91 G0 X1").verdict, V::PositionUnknown) << "one report may be stale";
    checker.onReport(report);
    EXPECT_TRUE(checker.check("G91 G0 X1").accepted());

    // After a sent move the predicted end is used until the machine has settled again.
    ASSERT_TRUE(checker.take("G91 G0 X250").accepted());
    // These are the same idle values as before the move, as a machine that has not started yet
    // reports them. Judged from X 0 the next line would end at 100 and pass; judged from the
    // predicted 250 it ends at 350.
    checker.onReport(report);
    EXPECT_EQ(checker.check("G91 G0 X100").verdict, V::OutsideTravel);
    report.idle = false;
    report.machine[0] = report.work[0] = 120;
    checker.onReport(report);
    report.idle = true;
    report.machine[0] = report.work[0] = 250;
    checker.onReport(report);
    checker.onReport(report);
    EXPECT_TRUE(checker.settled());
    EXPECT_EQ(checker.check("G91 G0 X100").verdict, V::OutsideTravel);
    EXPECT_TRUE(checker.check("G91 G0 X40").accepted());

    // The status report's work offset takes over from the tracked one once settled.
    report.work[0] = 250 - 100;
    checker.onReport(report);
    checker.onReport(report);
    // The offset is now 250 - 150 = 100, so work X150 is machine 250 and X250 is machine 350. The
    // old offset of 0 would have let X250 pass.
    EXPECT_TRUE(checker.check("G90 G0 X150").accepted());
    EXPECT_EQ(checker.check("G90 G0 X250").verdict, V::OutsideTravel);

    checker.forget();
    EXPECT_EQ(checker.check("G91 G0 X1").verdict, V::PositionUnknown);
}

// The stop is carried in the limits, not in the position: the checker is settled and the two X
// moves are short and inside the travel, so motionAllowed alone causes their refusal.
TEST(MdiLineChecker, EmergencyStopHoldsEveryMove)
{
    MdiLineChecker checker = settledChecker();
    MdiLineChecker::Limits limits = checker.limits();
    limits.motionAllowed = false;
    checker.setLimits(limits);
    EXPECT_EQ(checker.check("G91 G0 X1").verdict, V::EmergencyStop);
    EXPECT_EQ(checker.check("$J=G91 X1 F100").verdict, V::EmergencyStop);
    // Homing names no axis but moves the machine, so it is held too; M5 moves none and must still
    // get through to stop the spindle.
    EXPECT_EQ(checker.check("$H").verdict, V::EmergencyStop);
    EXPECT_TRUE(checker.check("M5").accepted());
}

// The machine's answers to "$G" and "$#" make known what earlier lines left open: an absolute
// move after an offset change is refused only until then, and held to the travel after.
TEST(MdiLineChecker, TheMachinesModesAndOffsetsMakeMovesCheckable)
{
    MdiLineChecker checker = settledChecker();
    // P1 names G54, but whether G54 is the active system is not known, so the offset in force may
    // or may not have changed. The units are open as well, which is why the next lines bring their
    // own G21.
    ASSERT_TRUE(checker.take("G10 L20 P1 X0 Y0 Z0").accepted());
    EXPECT_EQ(checker.check("G21 G90 G0 X10").verdict, V::OffsetUnknown);
    EXPECT_TRUE(checker.anyUnknown());

    // Answers that are not the machine's modes or offsets change nothing.
    for (const char *noise : {"ok", "[G54:1,nan,3]", "[G54:1e400,0,0]", "[G92:1,2]", "[G54:,,]",
                              "[TLO:x]", "[MSG:Caution]", "[GC:]", "[G60:0,0,0]"}) {
        SCOPED_TRACE(noise);
        EXPECT_FALSE(checker.onModalReply(noise));
    }
    // A rejected reply must leave no part of itself behind: "[G54:1,nan,3]" starts with a good X,
    // yet X stays unknown.
    EXPECT_EQ(checker.check("G21 G90 G0 X10").verdict, V::OffsetUnknown);

    // Together these give the modes, the offsets of the active G54 and of G55, the G92 shift and
    // the tool length. The G54 origin is put where the machine stands, at X 100, so X150 below is
    // machine 250 and X250 is 350.
    for (const char *reply : {"[GC:G0 G54 G17 G21 G90 G94 M5 M9 T0 F0 S0]", "[G54:100.000,50.000,-5.000]",
                              "[G55:0.000,0.000,0.000]", "[G92:0.000,0.000,0.000]", "[TLO:0.000]"}) {
        SCOPED_TRACE(reply);
        EXPECT_TRUE(checker.onModalReply(reply));
    }
    EXPECT_FALSE(checker.anyUnknown());
    // Units and distance mode known now: no reading in inches or relative is tried.
    EXPECT_TRUE(checker.check("G0 X150").accepted());
    EXPECT_EQ(checker.check("G0 X250").verdict, V::OutsideTravel);
    EXPECT_TRUE(checker.check("G55 G0 X250").accepted());
    ASSERT_TRUE(checker.take("G92 X0").accepted());
    // G92 X0 puts the work zero at the machine's X 100, so X201 is machine 301, 1 mm too far.
    EXPECT_EQ(checker.check("G0 X201").verdict, V::OutsideTravel);

    // A reply does not outlive what was tracked when it was asked for: a new session forgets.
    const auto asked = checker.generation();
    // reset() changes the generation, so a caller that noted the number when it asked can tell
    // that a reply belongs to the time before.
    checker.reset();
    EXPECT_NE(checker.generation(), asked);
    EXPECT_TRUE(checker.anyUnknown());
}

// A machine that reports in inches answers "$#" in inches too: its offsets are held in
// millimetres before any move is checked against them, or a move into another coordinate
// system lands 25.4 times further than checked.
TEST(MdiLineChecker, OffsetsReportedInInchesAreCheckedInMillimetres)
{
    MdiLineChecker checker = settledChecker();
    ASSERT_TRUE(checker.take("G10 L20 P1 X0 Y0 Z0").accepted());
    // The scale turns a reply's lengths into millimetres. Zero, a negative number or NaN cannot do
    // that, so the reply is refused.
    for (const double scale : {0.0, -25.4, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_FALSE(checker.onModalReply("[G55:1.000,0.000,0.000]", scale)) << scale;
    // G54 at machine (10, 5, 10), G55 at machine X 300, a tool 1 inch long.
    for (const char *reply : {"[GC:G0 G54 G17 G21 G90 G94 M5 M9 T0 F0 S0]", "[G54:0.3937008,0.1968504,-0.6062992]",
                              "[G55:11.8110236,0.000,0.000]", "[G92:0.000,0.000,0.000]", "[TLO:1.000]"}) {
        SCOPED_TRACE(reply);
        // The 25.4 applies to the offsets and the tool length, not to the modes: the reply says
        // G21, so words in later lines stay millimetres. Z comes out as -15.4 + 25.4 = 10.
        EXPECT_TRUE(checker.onModalReply(reply, 25.4));
    }
    ASSERT_FALSE(checker.anyUnknown());
    // G55's X origin is 11.8110236 * 25.4, about 300, so X0 sits on the edge. G54's comes to
    // 10.00000032, which puts X290 a hair past 300; it is still expected to pass, so the check
    // needs a small tolerance for rounding.
    const Step steps[] = {
        {"G55 G0 X0", V::Accepted},
        // 300.5 mm.
        {"G55 G0 X0.5", V::OutsideTravel, 'X'},
        {"G55 G0 X-300", V::Accepted},
        {"G54 G0 X290", V::Accepted},
        {"G54 G0 X291", V::OutsideTravel, 'X'},
        // The tool length counts on Z: 10 mm of the work offset lie above the work origin.
        {"G54 G0 Z0", V::Accepted},
        {"G54 G0 Z0.1", V::OutsideTravel, 'Z'},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.line);
        const MdiLineChecker::Result result = checker.check(step.line);
        EXPECT_EQ(result.verdict, step.verdict);
        if (step.axis)
            EXPECT_EQ(result.axis, step.axis);
    }
}

// Where only one mode decides whether a move leaves the travel, the refusal names that one; a
// mode the line sets itself is never named.
TEST(MdiLineChecker, ARefusalNamesOnlyTheModeThatDecides)
{
    // The fields units and distance say which mode the refusal must name; inInch and relative say
    // which reading of it leaves the travel.
    struct Case
    {
        const char *name;
        const char *setup;
        const char *line;
        bool units;
        bool distance;
        bool inInch;
        bool relative;
    };
    // From machine X 100, X100 under G91 ends at 200 in millimetres but at 2640 in inches, so the
    // units decide. X250 in millimetres ends at 260 as absolute and at 350 as relative, so the
    // distance mode decides.
    const Case cases[] = {
        {"units open, relative known", "G91", "G0 X100", true, false, true, false},
        {"both open, the line sets G91", "", "G91 G0 X100", true, false, true, false},
        {"distance open, millimetres known", "G21", "G0 X250", false, true, false, true},
        {"both open, the line sets G21", "", "G21 G0 X250", false, true, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MdiLineChecker checker = settledChecker();
        ASSERT_TRUE(checker.take(c.setup).accepted());
        const MdiLineChecker::Result r = checker.check(c.line);
        ASSERT_EQ(int(r.verdict), int(V::OutsideTravelInSomeReading));
        EXPECT_EQ(r.unitsUnknown, c.units);
        EXPECT_EQ(r.distanceUnknown, c.distance);
        // Compared only where the units are to be named, so the false written for inInch in the
        // distance cases claims nothing. The same goes for failsRelative below.
        if (c.units) {
            EXPECT_EQ(r.failsInInch, c.inInch);
        }
        if (c.distance) {
            EXPECT_EQ(r.failsRelative, c.relative);
        }
    }
}
