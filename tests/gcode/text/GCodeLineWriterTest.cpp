// The G-code line writer of path moves and fitted arcs, its number form and the move record.
#include <gcode/text/GCodeLineWriter.h>
#include <gcode/text/GcodeNumbers.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace gcode;

PathMove move(double x, double y, double z, std::int32_t kind)
{
    return PathMove{x, y, z, kind};
}

TEST(PathMove, SamePositionNeedsEqualXYZ)
{
    EXPECT_TRUE(move(1, 2, 3, kCutMoveKind) == move(1, 2, 3, kTravelMoveKind));
    EXPECT_FALSE(move(1, 2, 3, 0) == move(1, 2, 4, 0));
    EXPECT_FALSE(move(NAN, 2, 3, 0) == move(NAN, 2, 3, 0));
}

TEST(GcodeNumber, NeverUsesAnExponent)
{
    const std::pair<double, const char *> cases[] = {{12.3456789, "12.3457"},
                                                     {1e-05, "0.00001"},
                                                     {-2.5e-05, "-0.000025"},
                                                     {1e-9, "0"},
                                                     {-1e-9, "0"},
                                                     {-0.0, "0"},
                                                     {0.0001, "0.0001"},
                                                     {1234567.0, "1234567"},
                                                     {999999.6, "1000000"}};
    for (const auto &c : cases)
        EXPECT_EQ(gcodeNumber(c.first), c.second) << c.first;
}

// Two writers interleaved keep their own last move: one list's travel never removes the other
// list's line, and a travel first in a list removes nothing when there is nothing to remove.
TEST(GCodeLineWriter, KeepsItsLastMoveToItself)
{
    GCodeLineWriter a, b;
    a.appendMove(move(0, 0, 0, kTravelMoveKind), true, false);
    b.appendMove(move(5, 5, 0, kCutMoveKind), true, false);
    b.appendMove(move(6, 5, -1, kCutMoveKind), false, false);
    a.appendMove(move(1, 1, 0, kTravelMoveKind), false, false);
    EXPECT_EQ(a.lines(), (std::vector<std::string>{"G0 X1 Y1 Z1"}));
    EXPECT_EQ(b.lines(), (std::vector<std::string>{"G0 X5 Y5 Z1", "G1 X6 Y5 Z-1"}));

    // Writer a's last move was a travel; a new writer does not see it, so its first travel
    // retracts at the origin instead of removing a line it does not have.
    GCodeLineWriter fresh;
    fresh.appendMove(move(2, 2, 0, kTravelMoveKind), false, false);
    EXPECT_EQ(fresh.lines(), (std::vector<std::string>{"G0 X0 Y0 Z1", "G0 X2 Y2 Z1"}));
}

// The word value of a line ("Z" of "G0 X1 Y2 Z3"), or fallback when the line has none.
double wordValue(const std::string &line, char word, double fallback)
{
    const std::size_t at = line.find(std::string(" ") + word);
    return at == std::string::npos ? fallback : std::stod(line.substr(at + 2));
}

// A ramp start lies above the cut it leads into. The tool must reach it in the air and
// then follow the ramp's feeds down: no rapid below its height, and no plunge at it.
TEST(GCodeLineWriter, ReachesARampStartInTheAirAndFollowsTheRamp)
{
    const PathMove rampStart = move(10, 0, -1, kRampStartMoveKind);
    const std::vector<PathMove> ramp{rampStart, move(12, 0, -1.5, kCutMoveKind),
                                     move(10, 0, -2, kCutMoveKind), move(10, 5, -2, kCutMoveKind)};
    std::vector<PathMove> afterCut{move(0, 0, -2, kTravelMoveKind), move(5, 0, -2, kCutMoveKind)};
    afterCut.insert(afterCut.end(), ramp.begin(), ramp.end());
    std::vector<PathMove> afterTravel{move(0, 0, -2, kTravelMoveKind)};
    afterTravel.insert(afterTravel.end(), ramp.begin(), ramp.end());
    const std::pair<const char *, std::vector<PathMove>> cases[] = {
        {"first in the list", ramp}, {"after a cut", afterCut}, {"after a travel", afterTravel}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.first);
        GCodeLineWriter w(CutHeights{3.0, 0.0});
        for (std::size_t i = 0; i < c.second.size(); ++i)
            w.appendMove(c.second[i], i == 0, i + 1 == c.second.size());
        double x = 0, y = 0, z = 3;
        bool reached = false;
        for (const std::string &line : w.lines()) {
            const bool rapid = line.rfind("G0", 0) == 0;
            const double nx = wordValue(line, 'X', x), ny = wordValue(line, 'Y', y);
            const double nz = wordValue(line, 'Z', z);
            if (rapid && !reached) {
                EXPECT_GE(nz, rampStart.z) << line;
            }
            const bool atStart = x == rampStart.x && y == rampStart.y;
            if (!rapid && atStart && nx == x && ny == y && nz < z)
                ADD_FAILURE() << "plunge at the ramp start: " << line;
            if (x == rampStart.x && y == rampStart.y && z == rampStart.z)
                reached = true;
            x = nx, y = ny, z = nz;
        }
        EXPECT_TRUE(reached) << "the ramp start was never reached";
    }
}

TEST(GCodeLineWriter, ArcGetsConnectingLineOnlyWhenNeeded)
{
    GCodeLineWriter w;
    w.rapidTo(1, 0, 1);
    FittedArc arc{0, 0, 1, 0, 1.5707963, true, 1, 0, 0, 1};
    w.appendArc(arc);
    FittedArc next{0, 0, 1, 0, 1, false, 0, 1.00001, 1, 0};
    w.appendArc(next);
    EXPECT_EQ(w.lines(), (std::vector<std::string>{"G0 X1 Y0 Z1", "G3 X0 Y1 I-1 J0",
                                                   "G1 X0 Y1.00001", "G2 X1 Y0 I0 J-1.00001"}));
}

TEST(GCodeLineWriter, LineToMovesTheCurrentPositionInXYOnly)
{
    GCodeLineWriter w;
    w.rapidTo(0, 0, 4);
    w.lineTo(1.5, -2);
    EXPECT_EQ(w.lines().back(), "G1 X1.5 Y-2");
    EXPECT_EQ(w.lastX(), 1.5);
    EXPECT_EQ(w.lastY(), -2.0);
    EXPECT_EQ(w.lastZ(), 4.0);
    // An arc starting there needs no connecting line.
    w.appendArc(FittedArc{0.5, -2, 1, 0, 3.1415926, true, 1.5, -2, -0.5, -2});
    EXPECT_EQ(w.lines().size(), 3u);
}

TEST(CutStartMoves, InsertsACutAtTheTravelEnd)
{
    std::vector<PathMove> m{move(0, 0, 1, kTravelMoveKind), move(5, 0, -1, kCutMoveKind)};
    insertCutStartMoves(m);
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[1].kind, kCutMoveKind);
    EXPECT_EQ(m[1].x, 0.0);
    EXPECT_EQ(m[1].z, 1.0);

    std::vector<PathMove> cuts{move(0, 0, -1, kCutMoveKind), move(5, 0, -1, kCutMoveKind)};
    insertCutStartMoves(cuts);
    EXPECT_EQ(cuts.size(), 3u);

    std::vector<PathMove> same{move(0, 0, 1, kTravelMoveKind), move(0, 0, 1, kCutMoveKind)};
    insertCutStartMoves(same);
    EXPECT_EQ(same.size(), 2u);
}

} // namespace
