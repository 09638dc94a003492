// The viewer's read keeps arcs whole and makes their pieces again where the moves are walked:
// the pieces, and all the viewer makes of them, against a read that holds every piece.

#include "TurnStarts.h"

#include <gcode/text/GcodeError.h>
#include <gcode/reader/CNC.h>
#include <gcode/reader/internal/CncPieces.h>
#include <gcode/reader/GcodeLineGeometry.h>
#include <gcode/reader/GcodeViewer.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace wholearcs {

using gcode::CNC;
using gcode::CncMove;

// Bit for bit: -0 and 0, or two NaNs, are told apart.
template <typename T> bool sameBits(const T &a, const T &b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Every field of two moves; empty when they agree.
std::string moveDifference(const CNC &ca, const gcode::CncPiece &a, const CNC &cb,
                           const gcode::CncPiece &b)
{
    const gcode::CncRun &ra = ca.runOf(a);
    const gcode::CncRun &rb = cb.runOf(b);
    std::string diff;
    const auto check = [&diff](bool same, const char *field) {
        if (!same)
            diff += std::string(diff.empty() ? "" : ", ") + field;
    };
    check(sameBits(a.position, b.position), "position");
    check(sameBits(a.a, b.a) && sameBits(a.b, b.b) && sameBits(a.c, b.c), "angles");
    check(sameBits(a.power, b.power), "power");
    check(ra.toolNumber == rb.toolNumber && ra.toolpathNumber == rb.toolpathNumber, "tool");
    check(a.sourceLine == b.sourceLine, "line");
    check(a.command == b.command, "command");
    check(ra.laserMode == rb.laserMode && a.laserOn == b.laserOn, "laser");
    check(a.startsCut == b.startsCut, "startsCut");
    check(ra.rotaryToolpath == rb.rotaryToolpath, "rotaryToolpath");
    check(ra.machineCoordinates == rb.machineCoordinates, "machineCoordinates");
    return diff;
}

struct Read
{
    CNC cnc;
    bool refused = false;
};

void readInto(Read &read, const std::string &text, int mode, bool yUp = false, bool flipped = false)
{
    read.cnc.yUp = yUp;
    read.cnc.flipped = flipped;
    std::istringstream in(text);
    try {
        gcode::parseCncProgram(read.cnc, in, "arcs.nc", mode);
    } catch (const GcodeError &) {
        read.refused = true;
    }
}

// The viewer's read against the read that holds every piece: the same pieces, bounds and
// placement. Returns how many moves the viewer's read kept fewer.
std::size_t expectSamePieces(const std::string &text, bool yUp = false, bool flipped = false)
{
    Read whole;
    Read cut;
    readInto(whole, text, 1, yUp, flipped);
    readInto(cut, text, 0, yUp, flipped);
    EXPECT_EQ(whole.refused, cut.refused);
    // A program that turns A is split in place: its pieces are those of the same read keeping
    // nothing whole, and each arc it keeps has the split of its pieces beside it.
    if (whole.cnc.rotary) {
        EXPECT_EQ(whole.cnc.arcSplits.size(), whole.cnc.arcs.size());
        cut = Read();
        cut.cnc.keepWhole = false;
        readInto(cut, text, 1, yUp, flipped);
        EXPECT_TRUE(cut.cnc.turns.empty());
        EXPECT_TRUE(cut.cnc.arcs.empty());
    } else {
        EXPECT_TRUE(whole.cnc.arcSplits.empty());
    }
    const std::vector<gcode::CncPiece> pieces = gcode::CncPieces::all(whole.cnc);
    EXPECT_EQ(gcode::CncPieces::count(whole.cnc), pieces.size());
    EXPECT_EQ(pieces.size(), cut.cnc.moves.size());
    const std::size_t n = std::min(pieces.size(), cut.cnc.moves.size());
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < n && wrong < 5; ++i) {
        const std::string diff = moveDifference(whole.cnc, pieces[i], cut.cnc, cut.cnc.pieceAt(i));
        if (diff.empty())
            continue;
        ++wrong;
        ADD_FAILURE() << "piece " << i << " of " << n << " (line " << cut.cnc.moves[i].sourceLine
                      << ") differs in " << diff;
    }
    EXPECT_EQ(whole.cnc.bounds.valid, cut.cnc.bounds.valid);
    EXPECT_TRUE(sameBits(whole.cnc.bounds.min, cut.cnc.bounds.min));
    EXPECT_TRUE(sameBits(whole.cnc.bounds.max, cut.cnc.bounds.max));
    EXPECT_EQ(whole.cnc.placement.kind, cut.cnc.placement.kind);
    EXPECT_TRUE(sameBits(whole.cnc.placement.at, cut.cnc.placement.at));
    // A walk that goes back finds its arcs again, and a move's pieces taken from the last to
    // the first are those taken in order.
    gcode::CncPieces walk(whole.cnc);
    std::size_t next = pieces.size();
    for (std::size_t i = whole.cnc.moves.size(); i-- > 0;) {
        const std::size_t count = walk.take(i);
        EXPECT_TRUE(sameBits(walk.position(count - 1), whole.cnc.moves[i].position)) << i;
        if (count > next)
            break;
        next -= count;
        for (std::size_t k = count; k-- > 0 && wrong < 5;)
            if (!moveDifference(whole.cnc, walk.piece(k), whole.cnc, pieces[next + k]).empty() ||
                !sameBits(walk.position(k), pieces[next + k].position)) {
                ++wrong;
                ADD_FAILURE() << "piece " << k << " of move " << i << " differs taken backwards";
            }
    }
    return cut.cnc.moves.size() - whole.cnc.moves.size();
}

struct ArcProgram
{
    const char *name;
    std::string text;
    bool yUp = false;
    bool flipped = false;
};

const std::string kStock = ";@FNK|STOCK|id=cuboid|length=120|width=80|height=20\n";

std::vector<ArcProgram> arcPrograms()
{
    return {
        {"helicalXY",
         "T1\nG0 X10 Y0 Z5\nG1 Z0 F300\nG2 X10 Y0 I-10 J0 Z-3\nG3 X0 Y10 I-10 J0 Z-4\n"},
        {"planeXZ", "T2\nG18\nG0 X20 Y3 Z0\nG2 X0 Z20 I-20 K0 Y6\nG3 X-20 Z0 I0 K-20\n"},
        {"planeYZ", "T3\nG19\nG0 X1 Y15 Z0\nG2 Y0 Z15 J-15 K0\nG3 Y-15 Z0 J0 K-15 X4\n"},
        {"fullCircles", "T1\nG0 X30 Y0\nG2 I-30 J0\nG3 I-30 J0 Z-1\nG2 X30 Y0 I-0.0001 J0\n"},
        {"radiusForm", "T1\nG0 X0 Y0\nG2 X20 Y0 R10\nG3 X40 Y0 R-15\nG2 X60 Y0 R25\nG3 X0 Y0 R-40\n"
                       "G2 X1 Y0 R0.2\n"},
        {"incrementalInches",
         "G20 G91 T4\nG0 X1 Y1\nG2 X1 Y1 I0 J1\nG3 X-1 Y1 R1.5\nG90 G21\nG2 X0 Y0 I-3 J-3\n"},
        {"toolChangesBeforeArcs",
         "T1\nG0 X5 Y0\nG2 X-5 Y0 I-5 J0\nT2\nG2 X5 Y0 I5 J0\nG0 Z5\nG3 X-5 Y0 I-5 J0\nT0\n"
         "G2 X5 Y0 I5 J0\nT3\nG1 X7\nG2 X-7 Y0 I-7 J0 S0.4\n"},
        {"turnedByBAndC",
         "T1\nG0 X10 Y0 B0 C0\nG2 X-10 Y0 I-10 J0 B30 C-45\nG3 X10 Y0 I10 J0 C90\n"},
        {"laser", "M321\nG0 X10 Y0\nM3 S0.5\nG2 X-10 Y0 I-10 J0\nM5\nG3 X10 Y0 I10 J0\nM322\n"},
        {"machineCoordinates", "T1\nG54\nG10 L2 P1 X5 Y5\nG0 X10 Y0\nG53 G2 X-10 Y0 I-10 J0\n"},
        {"shiftsAndOffsets",
         "T1\nG0 X0 Y0\nG92 X7 Y3\nG2 X17 Y3 I5 J0\nG92.1\nG55\nG10 L2 P2 X-3 Y2 Z1\n"
         "G3 X9 Y0 I4.5 J0 Z-2\n"},
        {"startsWithArc", "G2 X0 Y0 I12 J0 Z-2\nT1\nG3 X0 Y0 I12 J0\n"},
        {"startsWithArcOfATool", "T2\nG2 X0 Y0 I12 J0 Z-2\nT1\nG3 X0 Y0 I12 J0\n"},
        {"toolpaths", ";@FNK|TOOLPATH_START|toolpath_number=1\nT1\nG0 X8 Y0\nG2 X-8 Y0 I-8 J0\n"
                      ";@FNK|TOOLPATH_START|toolpath_number=2\nG2 X8 Y0 I8 J0\nG1 X9\n"},
        {"onStock", kStock + "T1\nG0 X30 Y20 Z2\nG1 Z-1\nG2 X30 Y20 I10 J0\nG3 X50 Y20 R10\n"},
        {"yUp", "T1\nG0 X30 Y20 Z2\nG2 X30 Y20 I10 J0 Z-4\n", true},
        {"flipped", kStock + "T1\nG0 X30 Y20 Z2\nG2 X30 Y20 I10 J0 Z-4\n", false, true},
        // The centre of a radius word is made again from the ends and the unit it came in.
        {"radiusInPlanesAndInches",
         "G20 T1\nG18\nG0 X0.5 Y0.1 Z0\nG2 X0 Z0.5 R0.5\nG3 X-0.5 Z0 R-0.5 Y0.3\nG19\n"
         "G2 Y0.5 Z0.5 R-0.6\nG3 Y0 Z0 R0.6 X0.2\nG21 G17\nG91 G2 X10 Y10 R-10\n"},
        {"startsWithRadiusArc", "G3 X10 Y10 R-10 Z-1\nT1\nG2 X20 Y0 R10.5\n"},
        {"smallArcsStayCut", "T1\nG0 X0 Y0\nG3 X1 Y0 R10\nG2 X2 Y0 R10\n"},
    };
}

// Programs that turn A: their arcs go through the rotary split piece by piece.
std::vector<ArcProgram> rotaryArcPrograms()
{
    return {
        {"arcsTurningA", "T1\nG0 X10 Y0 Z5 A0\nG2 X-10 Y0 I-10 J0 A45\nG3 X10 Y0 I10 J0 A-30 Z2\n"
                         "G2 X10 Y0 I-10 J0 A330\n"},
        {"arcsAtAFixedA",
         "T1\nG0 A90\nG0 X5 Y0 Z10\nG2 X-5 Y0 I-5 J0 Z-1 F500\nG2 X5 Y0 I5 J0 Z-2\nG0 A-0\n"
         "G3 X-5 Y0 I-5 J0\nG0 A0\nG3 X5 Y0 I5 J0 Z-3\n"},
        {"turningPlanes",
         "T5\nG18\nG0 X13.5 Z1 A0\nG1 X11.237 Z-34.973\nG3 X7.073 Z-10.296 I-0.98513 K-2.29772\n"
         "G02 X4.2 Z-8.582 I1.29082 K1.52767\nG19\nG0 Y15 Z0 A10\nG2 Y0 Z15 J-15 K0 A20\n"},
        {"turnedBAndCFrames",
         "T1\nG0 X10 Y0 A0 B30 C-45\nG2 X-10 Y0 I-10 J0 B60\nG3 X10 Y0 I10 J0 C90 A15\n"
         "G17 G2 X0 Y10 R10 B-20 C10\n"},
        {"arcFirst", "G2 X0 Y0 I12 J0 Z-2 A30\nT1\nG3 X0 Y0 I12 J0 A60\n"},
        // Turns whose last piece lands a rounding away from the angle its line gave.
        {"arcsAfterTurns",
         "T1\nG0 X10 Y0 Z3 A0\nG1 A0.7\nG2 X-10 Y0 I-10 J0\nG1 A13.1 Z2.9\nG3 X10 Y0 I10 J0\n"
         "G1 A-29.9 Y0.3\nG2 X-10 Y0 I-10.3 J0 A-31.7\nG1 A77.77\nG3 X10 Y0 I10 J0\n"},
        {"rotaryAndPlainToolpaths",
         ";@FNK|TOOLPATH_START|toolpath_number=1\nT1\nG0 X8 Y0 Z4\nG2 X-8 Y0 I-8 J0\n"
         ";@FNK|TOOLPATH_START|toolpath_number=2\nG0 A20\nG2 X8 Y0 I8 J0 A40\nT2\n"
         "G3 X-8 Y0 I-8 J0\n;@FNK|TOOLPATH_START|toolpath_number=3\nG2 X8 Y0 I8 J0\n"},
        {"toolChangesAndRapids",
         "T1\nG0 X5 Y0 A10\nG2 X-5 Y0 I-5 J0\nT2\nG2 X5 Y0 I5 J0 A12\nG0 Z5\n"
         "G3 X-5 Y0 I-5 J0 A11\nT0\nG2 X5 Y0 I5 J0\nM321\nM3 S0.5\nG3 X-5 Y0 I-5 J0 A0\n"},
        {"inchesAndOffsets",
         "G20 T4\nG55\nG10 L2 P2 X-3 Y2 Z1\nG0 X1 Y0 A0\nG91 G2 X-1 Y1 I-1 J0 A90\n"
         "G90 G21 G3 X30 Y0 R15 A0\n"},
        {"onRotaryStock", kStock + "T1\nG0 X30 Y5 Z12 A0\nG2 X30 Y-5 J-5 A180\nG2 X30 Y5 J5\n"},
        {"yUp", "T1\nG0 X30 Y20 Z2 A5\nG2 X30 Y20 I10 J0 Z-4 A25\n", true},
        {"radiusArcsInInches",
         "G20 T1\nG0 X0.4 Y0 Z0.2 A0\nG2 X-0.4 Y0 R0.45 A45\nG18 G3 X0.4 Z0.2 R-0.41 A-10\n"},
        {"smallArcsStayCut", "T1\nG0 X0 Y0 A0\nG3 X1 Y0 R10\nG2 X2 Y0 R10 A0.5\n"},
    };
}

TEST(WholeArcs, RotaryArcsGiveThePiecesOfTheSplit)
{
    for (const ArcProgram &program : rotaryArcPrograms()) {
        SCOPED_TRACE(program.name);
        Read whole;
        readInto(whole, program.text, 1, program.yUp, program.flipped);
        ASSERT_TRUE(whole.cnc.rotary);
        const std::size_t saved = expectSamePieces(program.text, program.yUp, program.flipped);
        if (std::string(program.name) == "smallArcsStayCut") {
            EXPECT_TRUE(whole.cnc.arcs.empty());
        } else {
            EXPECT_FALSE(whole.cnc.arcs.empty());
            EXPECT_GT(saved, 0u);
        }
    }
}

// The controller's mill-turn example turns its lathe arcs in a program that also turns A:
// every arc stays whole, with the pieces of the split.
TEST(WholeArcs, MillTurnExampleKeepsItsArcs)
{
    const std::filesystem::path file = "/usr/share/doc/linuxcnc/examples/sample-configs/sim/"
                                       "axis/vismach/millturn/example.ngc";
    std::ifstream in(file, std::ios::binary);
    if (!in)
        GTEST_SKIP() << "no mill-turn example installed";
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Read whole;
    readInto(whole, text, 1);
    ASSERT_TRUE(whole.cnc.rotary);
    EXPECT_GE(whole.cnc.arcs.size(), 20u);
    const std::size_t saved = expectSamePieces(text);
    EXPECT_GT(saved, whole.cnc.moves.size());
}

TEST(WholeArcs, PiecesAreThoseOfTheReadThatCutsThem)
{
    for (const ArcProgram &program : arcPrograms()) {
        SCOPED_TRACE(program.name);
        const std::size_t saved = expectSamePieces(program.text, program.yUp, program.flipped);
        // Arcs of a few pieces are cheaper as pieces; all others are kept whole.
        if (std::string(program.name) == "smallArcsStayCut")
            EXPECT_EQ(saved, 0u);
        else
            EXPECT_GT(saved, 0u);
    }
}

// An A word turns the program: the rotary pairs of many pieces are kept whole, as are the
// arcs, and give the pieces the split made.
TEST(WholeArcs, RotaryProgramsKeepTheirTurnsWhole)
{
    const std::string text = "T1\nG0 X10 Y0 Z5 A0\nG2 X-10 Y0 I-10 J0\nG1 A30\n"
                             "G3 X10 Y0 I10 J0 A60\nG0 Z20\nG1 Y-15 A-0.5\nG1 A-720 X40\n";
    Read whole;
    readInto(whole, text, 1);
    EXPECT_FALSE(whole.refused);
    EXPECT_EQ(whole.cnc.arcs.size(), 2u);
    ASSERT_FALSE(whole.cnc.turns.empty());
    expectSamePieces(text);
    const std::vector<gcode::CncPiece> pieces = gcode::CncPieces::all(whole.cnc);
    EXPECT_GT(pieces.size(), 10 * whole.cnc.moves.size());
    // The pieces hold the turn: between the angles of their pair, in steps of a degree at
    // most, and at the radius the pair turns at.
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        EXPECT_LE(std::fabs(pieces[i].a - pieces[i - 1].a), 1.0f + 1e-4f) << i;
        if (pieces[i].sourceLine == 8) {
            const std::array<float, 3> local = whole.cnc.localPosition(pieces[i]);
            EXPECT_NEAR(std::hypot(local[1], local[2]), std::hypot(15.0f, 20.0f), 1e-3f) << i;
        }
    }
    EXPECT_EQ(pieces.back().a, -720.0f);
    // A walk that goes back finds its turns again.
    gcode::CncPieces walk(whole.cnc);
    std::size_t counted = 0;
    for (std::size_t i = whole.cnc.moves.size(); i-- > 0;)
        counted += walk.take(i);
    EXPECT_EQ(counted, pieces.size());
}

// The split's lists are sized one way while the moves read wait in less memory than their
// list takes, another way when each move waits with a state of its own (a power of its own
// here): both give the same record, which holds no room past its lists.
TEST(WholeArcs, RotaryReadIsTheSameHoweverItsMovesWait)
{
    std::string shared = "T1\nG0 X10 Y0 Z5 A0\n";
    std::string own = shared;
    const char *const lines[] = {"G1 X20 Y5 F500",   "G2 X-10 Y0 I-15 J-5", "G1 A90 X30",
                                 "G3 X10 Y0 I10 J0", "G1 A0 Y-4",           "G1 X12 Y0"};
    for (int k = 0; k < 240; ++k) {
        const std::string line = lines[k % 6];
        shared += line + "\n";
        own += line + " S0." + std::to_string(1000 + k) + "\n";
    }
    Read one;
    Read other;
    readInto(one, shared, 1);
    readInto(other, own, 1);
    ASSERT_FALSE(one.refused);
    ASSERT_FALSE(other.refused);
    ASSERT_TRUE(one.cnc.rotary);
    ASSERT_FALSE(one.cnc.turns.empty());
    ASSERT_FALSE(one.cnc.arcs.empty());
    ASSERT_EQ(one.cnc.moves.size(), other.cnc.moves.size());
    std::size_t wrong = 0;
    for (std::size_t i = 0; i < one.cnc.moves.size() && wrong < 5; ++i) {
        gcode::CncPiece move = other.cnc.pieceAt(i);
        move.power = one.cnc.moves[i].power;
        const std::string diff = moveDifference(one.cnc, one.cnc.pieceAt(i), other.cnc, move);
        if (!diff.empty()) {
            ++wrong;
            ADD_FAILURE() << "move " << i << " differs in " << diff;
        }
    }
    ASSERT_EQ(one.cnc.turns.size(), other.cnc.turns.size());
    for (std::size_t i = 0; i < one.cnc.turns.size(); ++i)
        EXPECT_TRUE(sameBits(one.cnc.turns[i], other.cnc.turns[i])) << "turn " << i;
    ASSERT_EQ(one.cnc.arcs.size(), other.cnc.arcs.size());
    for (std::size_t i = 0; i < one.cnc.arcs.size(); ++i)
        EXPECT_TRUE(sameBits(one.cnc.arcs[i], other.cnc.arcs[i])) << "arc " << i;
    ASSERT_EQ(one.cnc.arcSplits.size(), other.cnc.arcSplits.size());
    for (std::size_t i = 0; i < one.cnc.arcSplits.size(); ++i)
        EXPECT_TRUE(sameBits(one.cnc.arcSplits[i], other.cnc.arcSplits[i])) << "split " << i;
    const std::vector<gcodetest::TurnStart> oneStarts = gcodetest::turnStarts(one.cnc);
    const std::vector<gcodetest::TurnStart> otherStarts = gcodetest::turnStarts(other.cnc);
    ASSERT_EQ(oneStarts.size(), otherStarts.size());
    for (std::size_t i = 0; i < oneStarts.size(); ++i)
        EXPECT_TRUE(sameBits(oneStarts[i], otherStarts[i])) << "start " << i;
    ASSERT_EQ(one.cnc.readPoints.size(), other.cnc.readPoints.size());
    for (std::size_t i = 0; i < one.cnc.readPoints.size(); ++i)
        EXPECT_TRUE(sameBits(one.cnc.readPoints[i], other.cnc.readPoints[i])) << "point " << i;
    for (const Read *read : {&one, &other}) {
        EXPECT_EQ(read->cnc.readPoints.capacity(), read->cnc.readPoints.size());
        EXPECT_EQ(read->cnc.moves.capacity(), read->cnc.moves.size());
        EXPECT_EQ(read->cnc.arcs.capacity(), read->cnc.arcs.size());
        EXPECT_EQ(read->cnc.turns.capacity(), read->cnc.turns.size());
        const std::vector<gcodetest::TurnStart> starts = gcodetest::turnStarts(read->cnc);
        EXPECT_EQ(starts.capacity(), starts.size());
    }
    expectSamePieces(shared);
    expectSamePieces(own);
}

// A read refused late keeps the pieces read before the line that refused it, unplaced.
// A mill-turn program placed far from its origin: the placement rounds off the points where
// its turns and arcs start and end, and the turned moves the split cuts again do not end where
// their lines do. The points kept beside the moves make the same pieces as the read that keeps
// nothing whole, whichever way the program is placed.
TEST(WholeArcs, PlacedTurnsAndArcsStartAndEndWhereTheSplitReadThem)
{
    std::string text = ";@FNK|STOCK|id=cylinder|length=300|width=288|height=288\n"
                       "T5\nG18\nG0 X20 Z25\nG0 X13.5 Z1.0\nG1 X-1.0 F1000\nZ0.975\n"
                       "G0 X0.383 Z1.269\nG1 Z-34.973\nX12.2 Z-35.95\n"
                       "G3 X7.073 Z-10.296 I-0.98513 K-2.29772\nG2 X4.2 Z-8.582 I1.29082 K1.52767\n"
                       "G1 X4.297\nT10\nG17\n";
    for (int a = 0; a <= 270; a += 90) {
        text += "G0 Z10\nG0 A" + std::to_string(a) + "\nG0 X5 Y0\n";
        text += "G2 X-5 Y0 I-5 J0 Z-1 F500\nG2 X5 Y0 I5 J0 Z-2\nG1 X6.3 Y0.001\n";
        text +=
            "G1 X6.9 A" + std::to_string(a + 45) + "\nG1 X7.4 A" + std::to_string(a + 60) + "\n";
    }
    struct Placing
    {
        const char *name;
        bool yUp;
        bool flipped;
    };
    const Placing placings[] = {{"onStock", false, false}, {"yUp", true, false}};
    for (const Placing &placing : placings) {
        SCOPED_TRACE(placing.name);
        Read whole;
        readInto(whole, text, 1, placing.yUp, placing.flipped);
        ASSERT_FALSE(whole.refused);
        ASSERT_TRUE(whole.cnc.rotary);
        ASSERT_FALSE(whole.cnc.turns.empty());
        ASSERT_FALSE(whole.cnc.arcs.empty());
        // Some points are kept, some are given back by the moves: both ways are walked.
        EXPECT_FALSE(whole.cnc.readPoints.empty());
        EXPECT_LT(whole.cnc.readPoints.size(), 2 * whole.cnc.turns.size() + whole.cnc.arcs.size());
        EXPECT_EQ(whole.cnc.readPoints.capacity(), whole.cnc.readPoints.size());
        for (std::size_t i = 1; i < whole.cnc.readPoints.size(); ++i)
            EXPECT_LT(whole.cnc.readPoints[i - 1].move, whole.cnc.readPoints[i].move) << i;
        EXPECT_GT(expectSamePieces(text, placing.yUp, placing.flipped), 0u);
    }
}

// A turn kept whole takes its start from the turn before it where the two follow each other
// in the moves, and from its own start otherwise: after a move of another tool, a rapid, the
// pieces of an arc, at the program's start. Both give the pieces of the split.
TEST(WholeArcs, TurnsStartWhereTheTurnBeforeThemEnds)
{
    std::string turning = "G1 X1 Y10 A10 F300\nG1 X2 A20\nT1\nG0 X0 Y10 Z5 A0\nG1 Z2\n";
    for (int k = 1; k <= 40; ++k)
        turning += "G1 X" + std::to_string(0.37 * k) + " A" + std::to_string(7.3 * k) +
                   (k % 9 == 0 ? " Z1.5" : "") + "\n";
    const std::vector<ArcProgram> programs = {
        {"turningCut", turning},
        {"brokenByToolsAndRapids",
         turning + "T2\nG1 X4 A300\nG1 X5 A310\nG0 A340\nG1 A350 X6\nG1 A361 X6.5\n"},
        {"afterArcs", "T1\nG0 X10 Y0 Z5 A0\nG2 X-10 Y0 I-10 J0 A45\nG1 A90 X3\nG1 A100 X4\n"
                      "G3 X10 Y0 I10 J0\nG1 A130 Y2\nG1 A150 Y3\nG2 X1 Y0 R10\nG1 A170\n"},
        {"onRotaryStock", kStock + turning, false, false},
        {"yUp", turning, true, false},
    };
    bool sawChained = false;
    bool sawStart = false;
    for (const ArcProgram &program : programs) {
        SCOPED_TRACE(program.name);
        Read whole;
        readInto(whole, program.text, 1, program.yUp, program.flipped);
        ASSERT_FALSE(whole.refused);
        ASSERT_TRUE(whole.cnc.rotary);
        ASSERT_FALSE(whole.cnc.turns.empty());
        const std::vector<gcode::CncTurn> &turns = whole.cnc.turns;
        const std::vector<gcodetest::TurnStart> starts = gcodetest::turnStarts(whole.cnc);
        // Each turn has one start: chained, or one of the starts, which name turns in order.
        std::size_t unchained = 0;
        for (std::size_t i = 0; i < turns.size(); ++i) {
            // On the move right after the turn before it: chained, it starts where that one
            // ends.
            if (i > 0 && turns[i - 1].move + 1 == turns[i].move) {
                sawChained = true;
                continue;
            }
            ASSERT_LT(unchained, starts.size());
            EXPECT_EQ(starts[unchained++].move, turns[i].move) << i;
        }
        EXPECT_EQ(unchained, starts.size());
        sawStart = sawStart || !starts.empty();
        EXPECT_EQ(starts.capacity(), starts.size());
        EXPECT_GT(expectSamePieces(program.text, program.yUp, program.flipped), 0u);
    }
    EXPECT_TRUE(sawChained);
    EXPECT_TRUE(sawStart);
}

// The starts are made from where the turns lie: every turn not on the move right after the
// turn before it, in order, each once, and no room past them.
TEST(WholeArcs, TurnStartsAreTheTurnsNotChained)
{
    struct Case
    {
        const char *name;
        // The turns' moves; a negative one lies right after the turn before it.
        std::vector<int> turns;
        std::vector<std::uint32_t> starts;
    };
    const std::vector<Case> cases = {
        {"none", {}, {}},
        {"one", {4}, {4}},
        {"apart", {2, 9, 30}, {2, 9, 30}},
        {"oneChain", {3, -4, -5, -6}, {3}},
        {"chainsAndSingles", {0, -1, 7, -8, 12, 20, -21}, {0, 7, 12, 20}},
        {"lastAlone", {5, -6, 40}, {5, 40}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        CNC cnc;
        for (const int move : c.turns) {
            gcode::CncTurn turn;
            turn.move = std::uint32_t(move < 0 ? -move : move);
            turn.pieces = 3;
            cnc.turns.push_back(turn);
        }
        const std::vector<gcodetest::TurnStart> starts = gcodetest::turnStarts(cnc);
        std::vector<std::uint32_t> moves;
        for (const gcodetest::TurnStart &start : starts)
            moves.push_back(start.move);
        EXPECT_EQ(moves, c.starts);
        EXPECT_EQ(starts.capacity(), starts.size());
    }
}

TEST(WholeArcs, RefusedReadHoldsItsPieces)
{
    const std::string text = "T1\nG0 X10 Y0\nG2 X-10 Y0 I-10 J0\nG3 X10 Y0 I10 J0 Z-1\n"
                             "G1 X2000000\n";
    Read whole;
    readInto(whole, text, 1);
    EXPECT_TRUE(whole.refused);
    EXPECT_TRUE(whole.cnc.arcs.empty());
    Read cut;
    readInto(cut, text, 0);
    ASSERT_EQ(whole.cnc.moves.size(), cut.cnc.moves.size());
    for (std::size_t i = 0; i < cut.cnc.moves.size(); ++i)
        EXPECT_EQ(moveDifference(whole.cnc, whole.cnc.pieceAt(i), cut.cnc, cut.cnc.pieceAt(i)), "")
            << i;
}

// What the viewer drew before it kept arcs whole, made here from every piece: a piece is drawn
// where it and the piece before have the same shown tool (above 0) and toolpath.
struct Drawn
{
    std::vector<GcodeVertex> vertices;
    double distance = 0;
    BoundingBox cuts;
};

Drawn drawnFromPieces(const CNC &cnc, std::int32_t hiddenTool)
{
    const std::vector<CncMove> &pieces = cnc.moves;
    Drawn drawn;
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        const CncMove &p = pieces[i - 1];
        const CncMove &m = pieces[i];
        const gcode::CncRun &pr = cnc.runOf(p);
        const gcode::CncRun &mr = cnc.runOf(m);
        if (m.command != gcode::CncMotion::G0) {
            drawn.cuts.extend(p.position);
            drawn.cuts.extend(m.position);
        }
        if (pr.toolNumber < 1 || mr.toolNumber != pr.toolNumber ||
            mr.toolpathNumber != pr.toolpathNumber)
            continue;
        drawn.distance += std::hypot(double(m.position[0]) - double(p.position[0]),
                                     double(m.position[1]) - double(p.position[1]),
                                     double(m.position[2]) - double(p.position[2]));
        if (mr.toolNumber == hiddenTool || p.position == m.position)
            continue;
        for (const std::array<float, 3> &at : {p.position, m.position}) {
            GcodeVertex v;
            v.x = at[0];
            v.y = at[1];
            v.z = at[2];
            v.power = m.power;
            v.line = float(m.sourceLine);
            v.tool = float(mr.toolNumber);
            drawn.vertices.push_back(v);
        }
    }
    return drawn;
}

// The extents the viewer gives in the program's own coordinates, made here from every piece:
// of all pieces, rapids too, and of the cuts.
struct LocalExtents
{
    BoundingBox all;
    BoundingBox cuts;
};

LocalExtents localExtents(const gcode::CNC &cnc)
{
    LocalExtents extents;
    const std::vector<CncMove> &pieces = cnc.moves;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const std::array<float, 3> local = cnc.localPosition(pieces[i]);
        extents.all.extend(local);
        if (i > 0 && pieces[i].command != gcode::CncMotion::G0) {
            extents.cuts.extend(cnc.localPosition(pieces[i - 1]));
            extents.cuts.extend(local);
        }
    }
    return extents;
}

void expectVertices(const std::vector<GcodeVertex> &got, const std::vector<GcodeVertex> &expected)
{
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i)
        ASSERT_TRUE(sameBits(got[i], expected[i])) << "vertex " << i;
}

TEST(WholeArcs, ViewerDrawsEveryPiece)
{
    std::vector<ArcProgram> programs = arcPrograms();
    for (ArcProgram &program : rotaryArcPrograms())
        programs.push_back(std::move(program));
    for (const ArcProgram &program : programs) {
        SCOPED_TRACE(program.name);
        // The pieces of a read keeping nothing whole: of the viewer's own split where A turns.
        Read cut;
        readInto(cut, program.text, 0);
        if (cut.cnc.rotary) {
            cut = Read();
            cut.cnc.keepWhole = false;
            readInto(cut, program.text, 1);
        }
        GcodeViewer viewer;
        viewer.loadText(program.text);
        ASSERT_NE(viewer.program(), nullptr);
        const Drawn expected = drawnFromPieces(cut.cnc, -1);
        EXPECT_EQ(viewer.lineGeometry().vertexCount(), expected.vertices.size());
        // In small pieces too: a piece of the upload may end inside an arc.
        std::vector<GcodeVertex> written;
        viewer.lineGeometry().writeVertices(
            [&written](const GcodeVertex *v, std::size_t n) {
                written.insert(written.end(), v, v + n);
            },
            6);
        expectVertices(written, expected.vertices);
        EXPECT_FLOAT_EQ(viewer.totalDistance(), float(expected.distance));
        EXPECT_EQ(viewer.programBounds().valid, expected.cuts.valid);
        EXPECT_TRUE(sameBits(viewer.programBounds().min, expected.cuts.min));
        EXPECT_TRUE(sameBits(viewer.programBounds().max, expected.cuts.max));
        const LocalExtents local = localExtents(cut.cnc);
        EXPECT_EQ(viewer.programExtent().valid, local.all.valid);
        EXPECT_TRUE(sameBits(viewer.programExtent().min, local.all.min));
        EXPECT_TRUE(sameBits(viewer.programExtent().max, local.all.max));
        EXPECT_EQ(viewer.programWorkBounds().valid, local.cuts.valid);
        EXPECT_TRUE(sameBits(viewer.programWorkBounds().min, local.cuts.min));
        EXPECT_TRUE(sameBits(viewer.programWorkBounds().max, local.cuts.max));
        // Hiding a tool walks the pieces again.
        const std::vector<std::int32_t> tools = viewer.toolNumbers();
        if (tools.size() < 2)
            continue;
        std::vector<std::int32_t> shown(tools.begin() + 1, tools.end());
        viewer.setVisibleTools(shown);
        const Drawn hidden = drawnFromPieces(cut.cnc, tools.front());
        expectVertices(viewer.lineGeometry().allVertices(), hidden.vertices);
        EXPECT_EQ(viewer.lineGeometry().vertexCount(), hidden.vertices.size());
    }
}

// The example programs of the machine controller, where installed: many arcs in all planes,
// helices, full circles and R words, subroutines and loops the reader passes over.
std::vector<std::filesystem::path> controllerExamples()
{
    std::vector<std::filesystem::path> files;
    for (const char *folder : {"/usr/share/linuxcnc/ncfiles", "/usr/share/axis/images",
                               "/usr/share/doc/linuxcnc/examples"}) {
        std::error_code error;
        for (std::filesystem::recursive_directory_iterator it(folder, error), end;
             !error && it != end; it.increment(error))
            if (it->is_regular_file() && it->path().extension() == ".ngc")
                files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(WholeArcs, ControllerExamplesGiveTheSamePieces)
{
    const std::vector<std::filesystem::path> files = controllerExamples();
    if (files.empty())
        GTEST_SKIP() << "no controller examples installed";
    std::size_t saved = 0;
    for (const std::filesystem::path &file : files) {
        SCOPED_TRACE(file.string());
        std::ifstream in(file, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
        saved += expectSamePieces(text);
    }
    EXPECT_GT(saved, 0u);
}

} // namespace wholearcs
