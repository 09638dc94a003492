// Every field of every move, the bounds and the other results of large reads, against digests
// taken of the reader's records before it finished moves during the read (the work coordinates
// since: as the placement gives them back, within a rounding of the placed point). The programs are
// long enough for the moves' room to be claimed ahead and for many blocks of pending moves,
// and change what finishing needs after moves were read: an A word late in a toolpath, a
// stock record after moves, options that place by the extent.

#include <gcode/text/GcodeError.h>
#include <gcode/reader/CNC.h>
#include <gcode/reader/internal/CncPieces.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

namespace {

using gcode::CNC;
using gcode::CncMove;

class Digest
{
public:
    template <typename T> void add(const T &value)
    {
        unsigned char bytes[sizeof(T)];
        std::memcpy(bytes, &value, sizeof(T));
        for (const unsigned char byte : bytes) {
            m_hash ^= byte;
            m_hash *= 0x100000001b3ULL;
        }
    }
    std::uint64_t value() const { return m_hash; }

private:
    std::uint64_t m_hash = 0xcbf29ce484222325ULL;
};

void addBox(Digest &digest, const BoundingBox &box)
{
    digest.add(box.valid);
    if (box.valid) {
        digest.add(box.min);
        digest.add(box.max);
    }
}

void addMove(Digest &digest, const CNC &cnc, const gcode::CncPiece &move)
{
    digest.add(move.position);
    digest.add(cnc.localPosition(move));
    digest.add(move.a);
    digest.add(move.b);
    digest.add(move.c);
    digest.add(move.power);
    digest.add(cnc.runOf(move).toolNumber);
    digest.add(cnc.runOf(move).toolpathNumber);
    // As wide as the digests were taken.
    digest.add(std::uint64_t(move.sourceLine));
    digest.add(move.command);
    digest.add(bool(cnc.runOf(move).laserMode));
    digest.add(bool(move.laserOn));
    digest.add(bool(move.startsCut));
    digest.add(bool(cnc.runOf(move).rotaryToolpath));
    digest.add(bool(cnc.runOf(move).machineCoordinates));
}

// Field by field: padding bytes are no part of a record. The moves as the pieces they stand
// for: the digests were taken before the viewer's read kept arcs whole.
std::uint64_t digestOf(const CNC &cnc)
{
    Digest digest;
    digest.add(gcode::CncPieces::count(cnc));
    gcode::CncPieces pieces(cnc);
    for (std::size_t i = 0; i < cnc.moves.size(); ++i) {
        for (std::size_t k = 0, n = pieces.take(i); k < n; ++k)
            addMove(digest, cnc, pieces.piece(k));
    }
    addBox(digest, cnc.bounds);
    addBox(digest, cnc.stockBox);
    digest.add(cnc.origin);
    digest.add(cnc.hasStock);
    digest.add(cnc.hasOrigin);
    digest.add(cnc.isCylinder);
    digest.add(cnc.rotary);
    digest.add(cnc.hasRotaryWords);
    digest.add(cnc.skippedLines);
    digest.add(cnc.tools.size());
    return digest.value();
}

std::string number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", value);
    return text;
}

// Full circles of 126 pieces and straight moves between them, about 130 moves a group:
// `groups` groups from line `first` on, each starting at a point of its own.
void addArcs(std::string &text, int groups, int first)
{
    for (int g = first; g < first + groups; ++g) {
        const double x = 10 + (g * 7) % 180;
        const double y = 10 + (g * 13) % 130;
        text += "G0 X" + number(x) + " Y" + number(y) + " Z2\n";
        text += "G1 Z-" + number(0.1 * (g % 20)) + " F800\n";
        text += "G2 X" + number(x) + " Y" + number(y) + " I20 J0\n";
        text += "G1 X" + number(x + 1.5) + " Y" + number(y - 0.5) + "\n";
    }
}

const std::string kStock = ";@FNK|STOCK|id=cuboid|length=200|width=150|height=20\n";

std::string toolpathStart(int number)
{
    return ";@FNK|TOOLPATH_START|toolpath_number=" + std::to_string(number) + "\n";
}

// Moves are made from pending blocks from about 0.3 M moves on, once the room is claimed:
// the changes below come after moves were made.

// Toolpath 2 starts at about 1.3 M moves and turns A only at about 1.75 M; toolpaths 1 and
// 3 do not turn.
std::string rotaryLate()
{
    std::string text = kStock + "G90 G21\nT1\n" + toolpathStart(1);
    addArcs(text, 10000, 0);
    text += toolpathStart(2);
    addArcs(text, 3500, 10000);
    text += "G1 X50 Y40 A15\n";
    addArcs(text, 300, 13500);
    text += "G1 X60 Y40 A30\n";
    text += toolpathStart(3);
    addArcs(text, 2000, 13800);
    return text;
}

// A stock and an origin only after some 1.7 M moves; with `stockFirst`, a stock of another
// height before them.
std::string stockAfterMoves(bool stockFirst)
{
    std::string text = (stockFirst ? kStock : std::string()) + "G90 G21\nT1\n" + toolpathStart(1);
    addArcs(text, 13000, 0);
    text += ";@FNK|STOCK|id=cuboid|length=210|width=160|height=30\n"
            ";@FNK|ORIGIN|x=-3|y=4|z=1.5\n";
    addArcs(text, 4000, 13000);
    return text;
}

// Machine-coordinate lines, the laser on and off, tools, a drilling cycle, incremental moves
// and a shift, among the arcs.
std::string mixed(bool stock)
{
    std::string text = (stock ? kStock : std::string()) + "G90 G21\nT1\n" + toolpathStart(1);
    for (int part = 0; part < 18; ++part) {
        addArcs(text, 1000, part * 1000);
        switch (part % 4) {
        case 0:
            text += "G53 G0 Z40\nG53 G1 X5 Y5 F500\nG53 G2 X25 Y5 I10 J0\n";
            break;
        case 1:
            text += "M321\nG1 X10 Y10 S0.5\nM3\nG1 X30 Y10 S0.7\nG2 X50 Y10 I10 J0\nM5\n"
                    "G1 X60 Y20\nM3\nG1 X70 Y20\nM322\n";
            break;
        case 2:
            text += "T2\nG81 X20 Y20 Z-3 R2 F300\nX40\nG80\nG91\nG1 X5 Y5\nG3 X10 Y0 I5 J0\n"
                    "G90\n";
            break;
        default:
            text += "G92 X0 Y0\nG1 X10 Y10\nG92.1\nT1\n" + toolpathStart(part + 1);
            break;
        }
    }
    return text;
}

// A coordinate beyond every machine after many moves: the read is refused, the moves before
// it kept.
std::string refusedLate()
{
    std::string text = kStock + "G90 G21\nT1\n" + toolpathStart(1);
    addArcs(text, 13000, 0);
    text += "G1 X5000000\n";
    return text;
}

struct DigestCase
{
    const char *name;
    std::string (*program)();
    int mode;
    bool yUp;
    bool flipped;
    bool refused;
    std::uint64_t digest;
};

std::string stockOnlyAfterMoves()
{
    return stockAfterMoves(false);
}
std::string stockChangedAfterMoves()
{
    return stockAfterMoves(true);
}
std::string mixedWithStock()
{
    return mixed(true);
}
std::string mixedWithoutStock()
{
    return mixed(false);
}

const DigestCase kCases[] = {
    {"rotaryLateSequential", rotaryLate, 0, false, false, false, 0xdd556b3cbacd1ae3ULL},
    {"rotaryLateInPlace", rotaryLate, 1, false, false, false, 0xc7c69250ed3c306dULL},
    {"stockOnlyAfterMoves", stockOnlyAfterMoves, 0, false, false, false, 0xf2de3b09fd1f0da8ULL},
    {"stockChangedAfterMoves", stockChangedAfterMoves, 0, false, false, false,
     0xebb824eea476f9baULL},
    {"mixed", mixedWithStock, 0, false, false, false, 0xe94573a51f14bf54ULL},
    {"mixedWithoutStock", mixedWithoutStock, 0, false, false, false, 0x17920e0fb55df9b0ULL},
    {"mixedYUp", mixedWithStock, 0, true, false, false, 0x8760de642e375438ULL},
    {"mixedFlipped", mixedWithStock, 1, false, true, false, 0xb16faf7431a7665dULL},
    {"refusedLate", refusedLate, 0, false, false, true, 0xbf9d91dfebe6b257ULL},
};

TEST(CncReadDigest, LargeReadsKeepEveryField)
{
    for (const DigestCase &c : kCases) {
        SCOPED_TRACE(c.name);
        CNC cnc;
        cnc.yUp = c.yUp;
        cnc.flipped = c.flipped;
        std::istringstream in(c.program());
        bool refused = false;
        try {
            gcode::parseCncProgram(cnc, in, "digest.nc", c.mode);
        } catch (const GcodeError &) {
            refused = true;
        }
        EXPECT_EQ(refused, c.refused);
        // Large enough for the room claimed ahead (from a megabyte of moves on) and for several
        // blocks of pending moves (8192 each), also where the arcs are kept whole.
        EXPECT_GT(gcode::CncPieces::count(cnc), std::size_t(1600000));
        EXPECT_GT(cnc.moves.size(), std::size_t(65536));
        EXPECT_EQ(digestOf(cnc), c.digest);
    }
}

// Programs whose share read projects the move count far off: long arcs of thousands of pieces
// only in the second half, comments only for the first part, arcs that make the first eighth
// twice as dense as the rest, and a program of one line. Digests as for the reads above.

std::string straight(int count, int first)
{
    std::string text;
    for (int i = first; i < first + count; ++i)
        text += "G1 X" + std::to_string(i % 997) + " Y" + std::to_string(i % 1009) + "\n";
    return text;
}

std::string longArcsLater()
{
    std::string text = "G90 G21\nT1\n" + toolpathStart(1) + straight(150000, 0);
    for (int i = 0; i < 150; ++i) {
        // A full circle of the most pieces an arc takes.
        text += "G2 I1600 J0 F900\n";
        text += straight(999, 150000 + i * 999);
    }
    return text;
}

std::string commentsThenMoves()
{
    std::string text = "G90 G21\nT1\n";
    const std::string comment = "(" + std::string(98, 'c') + ")\n";
    for (int i = 0; i < 200000; ++i)
        text += comment;
    return text + straight(1100000, 0);
}

std::string denseStart()
{
    std::string text = "G90 G21\nT1\n";
    for (int i = 0; i < 150000; ++i) {
        text += straight(1, i);
        if (i % 72 == 0)
            text += "G3 I3.5 J0\n";
    }
    return text + straight(1050000, 150000);
}

std::string oneLine()
{
    return "G2 I1600 J0";
}

const DigestCase kFarOffCases[] = {
    {"longArcsLater", longArcsLater, 0, false, false, false, 0x9945a9505fde12b4ULL},
    {"commentsThenMoves", commentsThenMoves, 0, false, false, false, 0x966c8cbd5d656813ULL},
    {"denseStart", denseStart, 0, false, false, false, 0xe64615341f645955ULL},
    {"oneLine", oneLine, 0, false, false, false, 0xa94f51ae15e4ac31ULL},
    // The viewer's read keeps these arcs whole; their pieces are the same.
    {"longArcsLaterKeptWhole", longArcsLater, 1, false, false, false, 0x9945a9505fde12b4ULL},
    {"denseStartKeptWhole", denseStart, 1, false, false, false, 0xe64615341f645955ULL},
    {"oneLineKeptWhole", oneLine, 1, false, false, false, 0xa94f51ae15e4ac31ULL},
};

TEST(CncReadDigest, ReadsProjectedFarOffKeepEveryField)
{
    for (const DigestCase &c : kFarOffCases) {
        SCOPED_TRACE(c.name);
        CNC cnc;
        std::istringstream in(c.program());
        gcode::parseCncProgram(cnc, in, "digest.nc", c.mode);
        EXPECT_GE(gcode::CncPieces::count(cnc),
                  c.program == oneLine ? 10000u : std::size_t(1100000));
        EXPECT_EQ(digestOf(cnc), c.digest);
    }
}

} // namespace
