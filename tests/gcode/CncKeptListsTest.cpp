// What a viewer's read keeps with the program beside its moves: the rotary pairs and arcs kept
// whole with their splits and angles hold no room past their size, the skipped lines give
// their notes back as the reader logs them, and a short text read from a stream that seeks
// (its moves counted first) gives what one read from a stream that cannot seek gives, turning
// or not, also where the text changes between the count and the read, and where the text is
// long enough to be read on a thread of its own in blocks sized to it.

#include "TurnStarts.h"

#include <gcode/reader/CNC.h>
#include <gcode/reader/GcodeViewer.h>
#include <gcode/reader/internal/CncPieces.h>
#include <gcode/text/GcodeError.h>

#include <support/CaseName.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <istream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

namespace {

using gcode::CNC;

struct KeptCase
{
    const char *name;
    std::string text;
    bool turns;
    bool arcAngles;
};

class KeptLists : public ::testing::TestWithParam<KeptCase>
{
};

template <typename T> void expectNoRoom(const std::vector<T> &list, const char *what)
{
    EXPECT_EQ(list.capacity(), list.size()) << what;
}

TEST_P(KeptLists, HoldNoRoomPastTheirSize)
{
    const KeptCase &c = GetParam();
    CNC cnc;
    std::istringstream in(c.text);
    gcode::parseCncProgram(cnc, in, "kept.nc", 1);
    ASSERT_TRUE(cnc.rotary);
    ASSERT_FALSE(cnc.arcs.empty());
    EXPECT_EQ(cnc.turns.empty(), !c.turns);
    EXPECT_EQ(cnc.arcAngles.empty(), !c.arcAngles);
    EXPECT_EQ(cnc.arcSplits.size(), cnc.arcs.size());
    expectNoRoom(cnc.turns, "turns");
    expectNoRoom(gcodetest::turnStarts(cnc), "turn starts");
    expectNoRoom(cnc.arcs, "arcs");
    expectNoRoom(cnc.arcSplits, "arc splits");
    expectNoRoom(cnc.arcAngles, "arc angles");
    expectNoRoom(cnc.moves, "moves");
    // Each kept pair and arc still names the move it stands on, in order.
    for (std::size_t i = 1; i < cnc.turns.size(); ++i)
        EXPECT_LT(cnc.turns[i - 1].move, cnc.turns[i].move) << i;
    for (std::size_t i = 1; i < cnc.arcs.size(); ++i)
        EXPECT_LT(cnc.arcs[i - 1].move, cnc.arcs[i].move) << i;
    for (std::size_t i = 0; i < cnc.arcAngles.size(); ++i)
        EXPECT_LT(cnc.arcAngles[i].move, cnc.moves.size()) << i;
}

std::string repeated(const std::string &lines, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i)
        text += lines;
    return text;
}

INSTANTIATE_TEST_SUITE_P(
    CncKept, KeptLists,
    ::testing::Values(
        KeptCase{"TurnsAndTurningArcs",
                 "T1\nG0 X10 Y0 Z5 A0\nG2 X-10 Y0 I-10 J0\nG1 A30\n"
                 "G3 X10 Y0 I10 J0 A60\nG0 Z20\nG1 Y-15 A-0.5\nG1 A-720 X40\n",
                 true, true},
        // Many of each, so that lists grown one at a time would hold room past their size.
        KeptCase{"ManyOfEach",
                 "T1\nG0 X10 Y0 Z5 A0\n" +
                     repeated("G2 X-10 Y0 I-10 J0\nG1 A90\nG3 X10 Y0 I10 J0 A180\nG1 A0\n", 37),
                 true, true},
        KeptCase{"ArcsOnly", "T1\nG0 X10 Y0 Z5 A5\n" + repeated("G2 X-10 Y0 I-10 J0\nG2 X10 Y0 I10 J0\n", 21),
                 false, false}),
    [](const auto &testCase) { return fenrik::test::caseName(testCase.param.name); });

// The skipped lines past the first hundred are counted only; the notes name line and word.
TEST(CncKept, SkippedLinesGiveTheirNotes)
{
    std::string text = "G1 X1\n";
    for (int i = 0; i < 150; ++i)
        text += i % 2 ? "G1 Y1" + std::string(5000, '0') + "\n" : "G1 X-\n";
    text += "G1 X4\n";
    CNC cnc;
    std::istringstream in(text);
    gcode::parseCncProgram(cnc, in, "skips.nc", 1);
    EXPECT_EQ(cnc.skippedLines, 150);
    ASSERT_EQ(cnc.skipped.size(), 100u);
    const std::vector<std::string> notes = cnc.notes();
    ASSERT_EQ(notes.size(), 100u);
    EXPECT_EQ(notes[0], "line 2: skipped: invalid stof argument (X)");
    EXPECT_EQ(notes[1], "line 3: skipped: stof argument out of range (Y)");
    EXPECT_EQ(notes[99], "line 101: skipped: stof argument out of range (Y)");
    ASSERT_EQ(cnc.moves.size(), 2u);
    EXPECT_EQ(cnc.moves.back().sourceLine, 152u);
}

// A long program whose moves each take a state of their own (a new power, then a new A
// angle), with the A word coming late in its toolpath: the moves are made while the read goes
// on, and each keeps its own angle, power and line, and the rotary flag of its toolpath.
TEST(CncKept, LongTurningProgramKeepsEveryMoveOwnState)
{
    constexpr int kPlain = 40000;
    constexpr int kTurning = 30000;
    // The first lines are no moves: the toolpath record and the tool.
    constexpr std::uint32_t kFirstMoveLine = 3;
    std::string text = ";@FNK|TOOLPATH_START|toolpath_number=1\nT3\n";
    text.reserve(std::size_t(kPlain + kTurning) * 32);
    char line[64];
    // Powers that come back only after more than the few states a move looks back on.
    const auto power = [](int i) { return float(i % 8 + 1) / 8.0f; };
    for (int i = 0; i < kPlain; ++i) {
        std::snprintf(line, sizeof line, "G1 X%.2f F100 S%.3f\n", i * 0.01, double(power(i)));
        text += line;
    }
    for (int j = 0; j < kTurning; ++j) {
        std::snprintf(line, sizeof line, "G1 X%.2f A%.2f S1\n", (kPlain + j) * 0.01, j * 0.25);
        text += line;
    }
    CNC cnc;
    std::istringstream in(text);
    gcode::parseCncProgram(cnc, in, "long.nc", 1);
    ASSERT_TRUE(cnc.rotary);
    ASSERT_EQ(cnc.moves.size(), std::size_t(kPlain + kTurning));
    for (std::size_t k = 0; k < cnc.moves.size(); ++k) {
        const gcode::CncMove &move = cnc.moves[k];
        const bool turning = k >= std::size_t(kPlain);
        const float a = turning ? float(int(k) - kPlain) * 0.25f : 0.0f;
        const float s = turning ? 1.0f : power(int(k));
        ASSERT_EQ(move.sourceLine, kFirstMoveLine + k) << k;
        ASSERT_EQ(cnc.aAt(k), a) << k;
        ASSERT_EQ(move.power, s) << k;
        ASSERT_EQ(cnc.runOf(move).toolNumber, 3) << k;
        ASSERT_EQ(cnc.runOf(move).toolpathNumber, 1) << k;
        ASSERT_TRUE(cnc.runOf(move).rotaryToolpath) << k;
    }
}

// A stream that cannot seek, as a pipe: the reader cannot tell the text's size.
class PipeLikeBuffer : public std::streambuf
{
public:
    explicit PipeLikeBuffer(const std::string &text)
    {
        char *begin = const_cast<char *>(text.data());
        setg(begin, begin, begin + text.size());
    }
};

template <typename T> bool sameBytes(const T &a, const T &b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

void expectSameMove(const gcode::CNC &ca, const gcode::CncMove &a, const gcode::CNC &cb,
                    const gcode::CncMove &b, std::size_t i)
{
    const gcode::CncRun &ra = ca.runOf(a);
    const gcode::CncRun &rb = cb.runOf(b);
    EXPECT_TRUE(sameBytes(a.position, b.position)) << i;
    EXPECT_TRUE(sameBytes(ca.anglesAt(i), cb.anglesAt(i))) << i;
    EXPECT_TRUE(sameBytes(a.power, b.power)) << i;
    EXPECT_EQ(ra.toolNumber, rb.toolNumber) << i;
    EXPECT_EQ(ra.toolpathNumber, rb.toolpathNumber) << i;
    EXPECT_EQ(a.sourceLine, b.sourceLine) << i;
    EXPECT_EQ(a.command, b.command) << i;
    EXPECT_EQ(ra.laserMode, rb.laserMode) << i;
    EXPECT_EQ(a.laserOn, b.laserOn) << i;
    EXPECT_EQ(a.startsCut, b.startsCut) << i;
    EXPECT_EQ(ra.rotaryToolpath, rb.rotaryToolpath) << i;
    EXPECT_EQ(ra.machineCoordinates, rb.machineCoordinates) << i;
}

void expectSameBox(const BoundingBox &a, const BoundingBox &b, const char *what)
{
    EXPECT_EQ(a.valid, b.valid) << what;
    if (a.valid && b.valid) {
        EXPECT_TRUE(sameBytes(a.min, b.min)) << what;
        EXPECT_TRUE(sameBytes(a.max, b.max)) << what;
    }
}

void expectSameRead(const CNC &counted, const CNC &plain)
{
    ASSERT_EQ(counted.moves.size(), plain.moves.size());
    for (std::size_t i = 0; i < plain.moves.size(); ++i)
        expectSameMove(counted, counted.moves[i], plain, plain.moves[i], i);
    ASSERT_EQ(counted.arcs.size(), plain.arcs.size());
    for (std::size_t i = 0; i < plain.arcs.size(); ++i) {
        const gcode::CncArc &a = counted.arcs[i];
        const gcode::CncArc &b = plain.arcs[i];
        EXPECT_TRUE(sameBytes(a.centreFirst, b.centreFirst) &&
                    sameBytes(a.centreSecond, b.centreSecond) && a.byRadius == b.byRadius)
            << i;
        EXPECT_TRUE(sameBytes(a.from, b.from) && sameBytes(a.to, b.to)) << i;
        EXPECT_EQ(a.move, b.move) << i;
        EXPECT_EQ(a.plane, b.plane) << i;
        EXPECT_EQ(a.positive, b.positive) << i;
        EXPECT_EQ(a.turns, b.turns) << i;
    }
    EXPECT_EQ(gcode::CncPieces::count(counted), gcode::CncPieces::count(plain));
    EXPECT_EQ(counted.placement.kind, plain.placement.kind);
    EXPECT_TRUE(sameBytes(counted.placement.at, plain.placement.at));
    expectSameBox(counted.bounds, plain.bounds, "bounds");
    expectSameBox(counted.axisExtent, plain.axisExtent, "axis extent");
    expectSameBox(counted.stockBox, plain.stockBox, "stock");
    EXPECT_EQ(counted.tools.size(), plain.tools.size());
    EXPECT_EQ(counted.rotary, plain.rotary);
    EXPECT_EQ(counted.hasRotaryWords, plain.hasRotaryWords);
    EXPECT_EQ(counted.skippedLines, plain.skippedLines);
    EXPECT_EQ(counted.notes(), plain.notes());
    EXPECT_EQ(counted.inverseTimeLine, plain.inverseTimeLine);
    EXPECT_EQ(counted.otherRotaryLine, plain.otherRotaryLine);
}

// Tools, toolpaths, machine coordinates, the laser, drilling cycles repeated, a shift, inches,
// skipped lines, arcs kept whole and arcs of a piece or two, and powers that come back only
// after more states than a move looks back on; a stock and an origin after the moves.
std::string shortMixedProgram(bool refusedAtEnd)
{
    std::string text = "G90 G21\n(T1 D6 flat end)\nT1\n;@FNK|TOOLPATH_START|toolpath_number=1\n";
    char line[96];
    for (int part = 0; part < 100; ++part) {
        const double x = 10 + (part * 7) % 90;
        const double y = 10 + (part * 13) % 70;
        std::snprintf(line, sizeof line, "G0 X%.3f Y%.3f Z2\nG1 Z-1 F500 S%.2f\n", x, y,
                      double(part % 7 + 1) / 8);
        text += line;
        std::snprintf(line, sizeof line, "G2 X%.3f Y%.3f I15 J0\nG3 X%.3f Y%.3f I0.2 J0\n", x,
                      y, x + 0.4, y);
        text += line;
        for (int k = 0; k < 9; ++k) {
            std::snprintf(line, sizeof line, "G1 X%.3f Y%.3f S%.2f\n", x + k, y - k * 0.5,
                          double((k * 3 + part) % 6 + 1) / 8);
            text += line;
        }
        switch (part % 6) {
        case 0:
            text += "G53 G0 Z40\nG53 G1 X5 Y5\n";
            break;
        case 1:
            text += "M321\nG1 X10 Y10 S0.5\nM3\nG1 X30 Y10 S0.7\nG2 X50 Y10 I10 J0\nM5\n"
                    "G1 X60 Y20\nM322\n";
            break;
        case 2:
            text += "T2\nG91\nG81 X4 Y0 Z-3 R2 F300 L3\nG80\nG90\nT1\n";
            break;
        case 3:
            text += "G92 X0 Y0\nG1 X10 Y10\nG92.1\n;@FNK|TOOLPATH_START|toolpath_number=" +
                    std::to_string(part) + "\n";
            break;
        case 4:
            text += "G20\nG1 X1.5 Y0.5\nG2 X2.5 Y0.5 I0.5 J0\nG21\nG1 X-\n";
            break;
        default:
            text += "G1 Y1" + std::string(60, '0') + "\nG0 Z10\n";
            break;
        }
    }
    text += ";@FNK|STOCK|id=cuboid|length=120|width=90|height=20\n;@FNK|ORIGIN|x=-3|y=4|z=1.5\n";
    if (refusedAtEnd)
        text += "G1 X5000000\n";
    return text;
}

struct CountedCase
{
    const char *name;
    bool yUp;
    bool flipped;
    bool refused;
};

class CountedRead : public ::testing::TestWithParam<CountedCase>
{
};

bool readProgram(CNC &cnc, std::istream &in, const CountedCase &c)
{
    cnc.yUp = c.yUp;
    cnc.flipped = c.flipped;
    try {
        gcode::parseCncProgram(cnc, in, "counted.nc", 1);
    } catch (const GcodeError &) {
        return false;
    }
    return true;
}

TEST_P(CountedRead, GivesWhatAReadWithoutCountGives)
{
    const CountedCase &c = GetParam();
    const std::string text = shortMixedProgram(c.refused);
    CNC counted;
    std::istringstream seekable(text);
    const bool countedRead = readProgram(counted, seekable, c);
    CNC plain;
    PipeLikeBuffer buffer(text);
    std::istream unseekable(&buffer);
    const bool plainRead = readProgram(plain, unseekable, c);
    EXPECT_EQ(countedRead, !c.refused);
    EXPECT_EQ(plainRead, !c.refused);
    ASSERT_GT(plain.moves.size(), 1000u);
    // A refused read keeps no arc whole.
    ASSERT_EQ(plain.arcs.size() > 50u, !c.refused);
    EXPECT_GT(plain.skippedLines, 0);
    expectSameRead(counted, plain);
    if (!c.refused) {
        // Counted, both lists had their room before the moves came.
        expectNoRoom(counted.moves, "moves");
        expectNoRoom(counted.arcs, "arcs");
    }
}

INSTANTIATE_TEST_SUITE_P(CncKept, CountedRead,
                         ::testing::Values(CountedCase{"Shifted", false, false, false},
                                           CountedCase{"YUp", true, false, false},
                                           CountedCase{"Flipped", false, true, false},
                                           CountedCase{"Refused", false, false, true}),
                         [](const auto &testCase) {
                             return fenrik::test::caseName(testCase.param.name);
                         });

// Everything the split keeps beside the moves.
void expectSameKept(const CNC &counted, const CNC &plain)
{
    ASSERT_EQ(counted.turns.size(), plain.turns.size());
    for (std::size_t i = 0; i < plain.turns.size(); ++i) {
        const gcode::CncTurn &a = counted.turns[i];
        const gcode::CncTurn &b = plain.turns[i];
        EXPECT_EQ(a.move, b.move) << i;
        EXPECT_EQ(a.pieces, b.pieces) << i;
        EXPECT_EQ(a.skipsFirst, b.skipsFirst) << i;
    }
    ASSERT_EQ(counted.arcSplits.size(), plain.arcSplits.size());
    for (std::size_t i = 0; i < plain.arcSplits.size(); ++i) {
        EXPECT_EQ(counted.arcSplits[i].pieces, plain.arcSplits[i].pieces) << i;
        EXPECT_EQ(counted.arcSplits[i].paired, plain.arcSplits[i].paired) << i;
        EXPECT_EQ(counted.arcSplits[i].skipsFirst, plain.arcSplits[i].skipsFirst) << i;
    }
    ASSERT_EQ(counted.arcAngles.size(), plain.arcAngles.size());
    for (std::size_t i = 0; i < plain.arcAngles.size(); ++i) {
        EXPECT_EQ(counted.arcAngles[i].move, plain.arcAngles[i].move) << i;
        EXPECT_TRUE(sameBytes(counted.arcAngles[i].from, plain.arcAngles[i].from)) << i;
        EXPECT_TRUE(sameBytes(counted.arcAngles[i].to, plain.arcAngles[i].to)) << i;
    }
    ASSERT_EQ(counted.readPoints.size(), plain.readPoints.size());
    for (std::size_t i = 0; i < plain.readPoints.size(); ++i) {
        EXPECT_EQ(counted.readPoints[i].move, plain.readPoints[i].move) << i;
        EXPECT_TRUE(sameBytes(counted.readPoints[i].position, plain.readPoints[i].position)) << i;
        EXPECT_TRUE(sameBytes(counted.readPoints[i].a, plain.readPoints[i].a)) << i;
    }
    const std::vector<gcodetest::TurnStart> a = gcodetest::turnStarts(counted);
    const std::vector<gcodetest::TurnStart> b = gcodetest::turnStarts(plain);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < b.size(); ++i)
        EXPECT_EQ(a[i].move, b[i].move) << i;
    // Every piece, as the viewer walks them.
    gcode::CncPieces pa(counted, false);
    gcode::CncPieces pb(plain, false);
    for (std::size_t i = 0; i < plain.moves.size(); ++i) {
        const std::size_t n = pb.take(i);
        ASSERT_EQ(pa.take(i), n) << i;
        for (std::size_t k = 0; k < n; ++k) {
            EXPECT_TRUE(sameBytes(pa.position(k), pb.position(k))) << i << " " << k;
            EXPECT_TRUE(sameBytes(pa.piece(k).a, pb.piece(k).a)) << i << " " << k;
        }
    }
}

// A short turning program: toolpaths that start turning after some moves of their own (the
// moves made before the A word take the toolpath's rotary flag afterwards), pairs of a piece
// each and pairs of dozens kept whole, chained and not, arcs kept whole that turn and that do
// not, rapids, tool changes and machine coordinates; a stock and an origin after the moves.
// `step`: the degrees of the pairs between those kept whole. The pairs and arcs make either
// fewer pieces than any read keeps whole or more than every read does, so that a read that
// cannot tell the text's size keeps the same.
std::string shortTurningProgram(int step, bool refusedAtEnd)
{
    std::string text = "G90 G21\n(T1 D6 flat end)\n(T2 D3 ball nose)\nT1\n";
    char line[96];
    int angle = 0;
    const auto turn = [&angle](int by) {
        angle = (angle + by) % 720;
        return double(angle);
    };
    for (int part = 0; part < 12; ++part) {
        text += ";@FNK|TOOLPATH_START|toolpath_number=" + std::to_string(part + 1) + "\n";
        if (part % 4 == 2)
            text += "T2\n";
        else if (part % 4 == 3)
            text += "T1\n";
        const double x = 4.0 + part;
        std::snprintf(line, sizeof line, "G0 X%.3f Y1.5 Z6\nG1 Z5 F400\n", x - 0.5);
        text += line;
        for (int k = 0; k < 14; ++k) {
            std::snprintf(line, sizeof line, "G1 X%07.3f A%06.2f\n", x + k * 0.5,
                          turn(k % 4 < 2 ? step : 45));
            text += line;
        }
        const double arcFrom = x + 13 * 0.5;
        std::snprintf(line, sizeof line, "G2 X%.3f Y1.5 I3 J0 A%06.2f\n", arcFrom + 6, turn(90));
        text += line;
        std::snprintf(line, sizeof line, "G3 X%.3f Y1.5 I0.4 J0\nG1 X%.3f A%06.2f\n",
                      arcFrom + 6.8, arcFrom + 9, turn(45));
        text += line;
        if (part % 3 == 1)
            text += "G53 G0 Z40\n";
        text += "G0 Z6\n";
    }
    text += ";@FNK|STOCK|id=cylinder|length=60|diameter=30\n;@FNK|ORIGIN|x=-20|y=0|z=0\n";
    if (refusedAtEnd)
        text += "G1 X5000000\n";
    return text;
}

struct TurningCase
{
    const char *name;
    bool yUp;
    bool presetRotary;
    bool refused;
};

class CountedTurningRead : public ::testing::TestWithParam<TurningCase>
{
};

bool readTurning(CNC &cnc, std::istream &in, const TurningCase &c)
{
    cnc.yUp = c.yUp;
    cnc.rotary = c.presetRotary;
    try {
        gcode::parseCncProgram(cnc, in, "turning.nc", 1);
    } catch (const GcodeError &) {
        return false;
    }
    return true;
}

TEST_P(CountedTurningRead, GivesWhatAReadWithoutCountGives)
{
    const TurningCase &c = GetParam();
    const std::string text = shortTurningProgram(1, c.refused);
    CNC counted;
    std::istringstream seekable(text);
    const bool countedRead = readTurning(counted, seekable, c);
    CNC plain;
    PipeLikeBuffer buffer(text);
    std::istream unseekable(&buffer);
    const bool plainRead = readTurning(plain, unseekable, c);
    EXPECT_EQ(countedRead, !c.refused);
    EXPECT_EQ(plainRead, !c.refused);
    ASSERT_TRUE(plain.rotary);
    ASSERT_GT(plain.moves.size(), 200u);
    if (!c.refused) {
        // The case the read is for: pairs and arcs kept whole, some turns chained.
        ASSERT_GT(plain.turns.size(), 10u);
        ASSERT_GT(plain.arcSplits.size(), 10u);
        EXPECT_FALSE(plain.arcAngles.empty());
        EXPECT_LT(gcodetest::turnStarts(plain).size(), plain.turns.size());
    }
    expectSameRead(counted, plain);
    expectSameKept(counted, plain);
    if (!c.refused)
        expectNoRoom(counted.moves, "moves");
}

INSTANTIATE_TEST_SUITE_P(CncKept, CountedTurningRead,
                         ::testing::Values(TurningCase{"Turning", false, false, false},
                                           TurningCase{"YUp", true, false, false},
                                           TurningCase{"RotaryBeforeRead", false, true, false},
                                           TurningCase{"Refused", false, false, true}),
                         [](const auto &testCase) {
                             return fenrik::test::caseName(testCase.param.name);
                         });

// A stream that seeks and reads in small pieces, giving `first` to the first two reads from
// its start and `later` (of the same length) from then on: a file written while a short
// turning program is read, whose count and read proper see different moves.
class ChangingBuffer : public std::streambuf
{
public:
    ChangingBuffer(const std::string &first, const std::string &later)
        : m_first(first), m_later(later)
    {
    }
    int readsFromStart() const { return m_reads; }

protected:
    int_type underflow() override
    {
        if (m_at == 0)
            ++m_reads;
        const std::string &text = m_reads <= 2 ? m_first : m_later;
        if (m_at >= text.size())
            return traits_type::eof();
        const std::size_t n = std::min(sizeof m_piece, text.size() - m_at);
        std::memcpy(m_piece, text.data() + m_at, n);
        setg(m_piece, m_piece, m_piece + n);
        m_at += n;
        return traits_type::to_int_type(m_piece[0]);
    }
    pos_type seekoff(off_type offset, std::ios_base::seekdir dir,
                     std::ios_base::openmode which) override
    {
        const off_type size = off_type(m_first.size());
        const off_type here = off_type(m_at) - (egptr() - gptr());
        const off_type from = dir == std::ios_base::beg ? 0 : dir == std::ios_base::cur ? here : size;
        const off_type at = from + offset;
        if (!(which & std::ios_base::in) || at < 0 || at > size)
            return pos_type(off_type(-1));
        m_at = std::size_t(at);
        setg(m_piece, m_piece, m_piece);
        return pos_type(at);
    }
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override
    {
        return seekoff(off_type(position), std::ios_base::beg, which);
    }

private:
    const std::string &m_first;
    const std::string &m_later;
    std::size_t m_at = 0;
    int m_reads = 0;
    char m_piece[61];
};

TEST(CncKept, TextChangedAfterItsCountIsReadAsItIsThen)
{
    // Steps of a degree leave each pair a piece, steps of 45 make pairs kept whole: the later
    // text makes fewer moves than the one counted.
    const std::string counted = shortTurningProgram(1, false);
    const std::string later = shortTurningProgram(45, false);
    ASSERT_EQ(counted.size(), later.size());
    ASSERT_NE(counted, later);
    const TurningCase plainCase{"plain", false, false, false};
    CNC changed;
    ChangingBuffer changing(counted, later);
    std::istream in(&changing);
    ASSERT_TRUE(readTurning(changed, in, plainCase));
    // Counted twice (moves, then the split's lengths), then read.
    EXPECT_EQ(changing.readsFromStart(), 3);
    CNC plain;
    PipeLikeBuffer buffer(later);
    std::istream unseekable(&buffer);
    ASSERT_TRUE(readTurning(plain, unseekable, plainCase));
    CNC before;
    PipeLikeBuffer first(counted);
    std::istream firstIn(&first);
    ASSERT_TRUE(readTurning(before, firstIn, plainCase));
    ASSERT_NE(before.moves.size(), plain.moves.size());
    expectSameRead(changed, plain);
    expectSameKept(changed, plain);
}

// A turning program long enough to be read on a thread of its own, in blocks sized to the
// text, yet short enough to be counted first: runs of short turning lines, of lines of a
// word, of lines of many words and of long comments, long enough to end blocks on their
// lines, words or bytes whatever the blocks' size, and a line skipped for a bad number. The
// pairs and arcs make pieces as shortTurningProgram's do.
std::string blockEndingTurningProgram()
{
    std::string text = "G90 G21\n(T1 D6 flat end)\nT1\n";
    char line[128];
    int angle = 0;
    for (int part = 0; part < 40; ++part) {
        text += ";@FNK|TOOLPATH_START|toolpath_number=" + std::to_string(part + 1) + "\n";
        const double x = 4.0 + part % 9;
        std::snprintf(line, sizeof line, "G0 X%.3f Y1.5 Z6\nG1 Z5 F400\n", x - 0.5);
        text += line;
        for (int k = 0; k < 90; ++k) {
            angle = (angle + (k % 4 < 2 ? 1 : 45)) % 720;
            std::snprintf(line, sizeof line, "G1 X%07.3f A%06.2f\n", x + k * 0.25,
                          double(angle));
            text += line;
        }
        const double arcFrom = x + 89 * 0.25;
        angle = (angle + 90) % 720;
        std::snprintf(line, sizeof line, "G2 X%.3f Y1.5 I3 J0 A%06.2f\n", arcFrom + 6,
                      double(angle));
        text += line;
        angle = (angle + 45) % 720;
        std::snprintf(line, sizeof line, "G3 X%.3f Y1.5 I0.4 J0\nG1 X%.3f A%06.2f\n",
                      arcFrom + 6.8, arcFrom + 9, double(angle));
        text += line;
        for (int k = 0; k < 40; ++k) {
            std::snprintf(line, sizeof line, "G1 X%.3f Y1.5 Z%.3f F%d S%.2f M3 N%d G90\n",
                          x + k * 0.125, 5.0 - k * 0.01, 300 + k, double(k % 8) / 8,
                          part * 100 + k);
            text += line;
        }
        for (int k = 0; k < 16; ++k)
            text += "(" + std::string(150 + (k * 37) % 90, char('a' + k)) + ")\n";
        // More lines of a word than a block of the full size takes, in steps short enough to
        // make a piece each.
        for (int k = 0; part % 10 == 0 && k < 4500; ++k) {
            std::snprintf(line, sizeof line, "X%.3f\n", x + 39 * 0.125 + (k % 8) * 0.125);
            text += line;
        }
        text += "G1 X- Y2\nG0 Z6\n";
    }
    return text + ";@FNK|STOCK|id=cylinder|length=60|diameter=30\n";
}

// The viewer's read of a text it knows the size of takes small blocks on a thread of its own
// and counts the moves first; read from a pipe, it takes blocks of the full size, uncounted.
// Every move, kept list, segment and vertex must be the same.
TEST(CncKept, ThreadedReadInSmallBlocksGivesWhatAPipeGives)
{
    const std::string text = blockEndingTurningProgram();
    // Read on a thread of its own, counted first, in blocks well below the full size.
    ASSERT_GT(text.size(), std::size_t(64) << 10);
    ASSERT_LT(text.size(), std::size_t(1) << 20);
    GcodeViewer sized;
    sized.loadText(text);
    GcodeViewer piped;
    PipeLikeBuffer buffer(text);
    std::istream in(&buffer);
    piped.clear();
    piped.readSource(in, "pipe");
    piped.finishLoad();
    ASSERT_NE(sized.program(), nullptr);
    ASSERT_NE(piped.program(), nullptr);
    const CNC &a = *sized.program();
    const CNC &b = *piped.program();
    ASSERT_TRUE(b.rotary);
    ASSERT_GT(b.turns.size(), 100u);
    ASSERT_GT(b.arcs.size(), 30u);
    EXPECT_EQ(b.skippedLines, 40);
    expectSameRead(a, b);
    expectSameKept(a, b);

    const GcodeMotionSegments &sa = sized.motionSegments();
    const GcodeMotionSegments &sb = piped.motionSegments();
    ASSERT_EQ(sa.size(), sb.size());
    for (std::size_t i = 0; i < sb.size(); ++i) {
        ASSERT_EQ(sa[i].line, sb[i].line) << i;
        ASSERT_TRUE(sameBytes(sa[i].distance, sb[i].distance)) << i;
        ASSERT_TRUE(sameBytes(sa[i].rotaryDegrees, sb[i].rotaryDegrees)) << i;
        ASSERT_TRUE(sameBytes(sa[i].feed, sb[i].feed)) << i;
    }
    EXPECT_EQ(sized.scanSkippedLines(), piped.scanSkippedLines());
    EXPECT_TRUE(sameBytes(sized.estimatedSeconds, piped.estimatedSeconds));
    // As the upload writes them, in its own pieces.
    const auto written = [](const GcodeViewer &viewer) {
        std::vector<GcodeVertex> all;
        viewer.lineGeometry().writeVertices([&all](const GcodeVertex *v, std::size_t n) {
            all.insert(all.end(), v, v + n);
        });
        return all;
    };
    const std::vector<GcodeVertex> va = written(sized);
    const std::vector<GcodeVertex> vb = written(piped);
    ASSERT_EQ(va.size(), vb.size());
    ASSERT_GT(vb.size(), 10000u);
    for (std::size_t i = 0; i < vb.size(); ++i)
        ASSERT_TRUE(sameBytes(va[i], vb[i])) << "vertex " << i;
}

} // namespace
