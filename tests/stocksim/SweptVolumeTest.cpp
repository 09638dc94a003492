// Real programs simulated on a dexel stock remove what the tool sweeps: every column ends
// where a brute-force height map of the same moves and samples, with the tool's exact profile,
// puts it, give or take one cell of the column's position.

#include "GeneratedPrograms.h"

#include <stocksim/CompressVolume.h>
#include <stocksim/DexelMillingSession.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

using gcode::CNC;
using stocksim::CompressVolume;
using stocksim::DexelMillingSession;

constexpr float kCell = 0.1f;

CompressVolume simulateFinal(const CNC &cnc)
{
    DexelMillingSession session;
    session.StartCNCFinalResult(cnc, kCell, 256, 1000, false, {});
    session.Wait();
    EXPECT_EQ(session.GetLoadState(), DexelMillingSession::LoadState::Ready)
        << session.GetLoadError();
    CompressVolume out;
    EXPECT_TRUE(session.VisitSharedVolumeWithVersion(
        [&](const CompressVolume &v, const stocksim::MillingProgress &p, int) {
            EXPECT_TRUE(p.finished);
            EXPECT_EQ(p.processedMoves, p.totalMoves);
            out = v;
        }));
    return out;
}

// Height of the tool's underside at distance r from its axis, above its tip; +inf outside.
// scale < 1 shrinks the tool towards its axis.
double profileHeight(const gcode::CncTool &tool, double r, double scale)
{
    r /= scale;
    const double radius = tool.diameter / 2.0;
    if (r > radius)
        return std::numeric_limits<double>::infinity();
    if (tool.type == "ball nose")
        return radius - std::sqrt(std::max(radius * radius - r * r, 0.0));
    return 0.0;
}

// The top of every column after the program, by brute force: each sample of each cutting
// move lowers every column whose centre the tool (shrunk by scale) covers.
std::vector<double> bruteForceTops(const CNC &cnc, const CompressVolume &grid, double stockTop,
                                   double scale)
{
    const std::size_t nx = grid.countX, ny = grid.countY;
    std::vector<double> top(nx * ny, stockTop);
    const double s = grid.cellSize;
    for (std::size_t i = 1; i < cnc.moves.size(); ++i) {
        const gcode::CncMove &m = cnc.moves[i];
        const gcode::CncMove &prev = cnc.moves[i - 1];
        if (m.command == gcode::CncMotion::G0 || cnc.runOf(m).toolNumber <= 0 ||
            cnc.runOf(m).toolNumber != cnc.runOf(prev).toolNumber || cnc.runOf(m).toolpathNumber != cnc.runOf(prev).toolpathNumber)
            continue;
        const gcode::CncTool &tool = cnc.tools.at(cnc.toolIndex.at(cnc.runOf(m).toolNumber));
        const double radius = tool.diameter / 2.0;
        const double d[3] = {double(m.position[0]) - prev.position[0],
                             double(m.position[1]) - prev.position[1],
                             double(m.position[2]) - prev.position[2]};
        const double length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        const long n = std::max(1L, long(std::ceil(length / (s / 2))));
        for (long k = 0; k <= n; ++k) {
            const double t = double(k) / double(n);
            const double px = prev.position[0] + t * d[0];
            const double py = prev.position[1] + t * d[1];
            const double pz = prev.position[2] + t * d[2];
            const long x0 = std::max(0L, long(std::floor((px - radius) / s)));
            const long x1 = std::min(long(nx) - 1, long(std::floor((px + radius) / s)));
            const long y0 = std::max(0L, long(std::floor((py - radius) / s)));
            const long y1 = std::min(long(ny) - 1, long(std::floor((py + radius) / s)));
            for (long y = y0; y <= y1; ++y)
                for (long x = x0; x <= x1; ++x) {
                    const double cx = (x + 0.5) * s, cy = (y + 0.5) * s;
                    const double h = pz + profileHeight(tool, std::hypot(cx - px, cy - py), scale);
                    double &column = top[std::size_t(y) * nx + std::size_t(x)];
                    column = std::min(column, std::max(h, 0.0));
                }
        }
    }
    return top;
}

struct Comparison
{
    long outside = 0;         // columns outside the one-cell bracket
    std::string firstOutside; // where and by how much
    long notOneInterval = 0;  // columns that are not one interval from the bottom
    double removedSim = 0;    // mm^3
    double removedOracle = 0;
    double bracketSlack = 0; // the volume the bracket allows between its ends
};

// oracle: the round tool; inner: the round tool shrunk to what the rasterised solid holds
// at least. A column may end anywhere between the deepest cut of the round tool and the
// shallowest of the shrunk one within one cell of it.
Comparison compare(const CompressVolume &v, const std::vector<double> &oracle,
                   const std::vector<double> &inner, double stockTop)
{
    // Never deeper than the round tool within one cell: the chords of a ball's profile lie
    // up to 0.0032 mm inside it.
    constexpr double kDeeper = 0.005;
    // Shallower by less than half a cell: the maps sample the tool at their own cell centres,
    // up to 0.07 mm from the column's, which on a ball's flank is up to 0.04 mm in height.
    constexpr double kShallower = 0.04;
    Comparison c;
    const long nx = long(v.countX), ny = long(v.countY);
    const double area = double(v.cellSize) * v.cellSize;
    for (long y = 0; y < ny; ++y)
        for (long x = 0; x < nx; ++x) {
            const stocksim::DexelColumn &col = v.at(std::uint64_t(x), std::uint64_t(y));
            double top = 0;
            if (col.segmentCount > 0)
                top = col.segments[std::size_t(col.segmentCount - 1)][1];
            if (col.segmentCount > 1 || (col.segmentCount == 1 && col.segments[0][0] != 0.0f))
                ++c.notOneInterval;
            double lo = std::numeric_limits<double>::infinity(), hi = -lo;
            for (long dy = -1; dy <= 1; ++dy)
                for (long dx = -1; dx <= 1; ++dx) {
                    const long xx = std::clamp(x + dx, 0L, nx - 1);
                    const long yy = std::clamp(y + dy, 0L, ny - 1);
                    lo = std::min(lo, oracle[std::size_t(yy * nx + xx)]);
                    hi = std::max(hi, inner[std::size_t(yy * nx + xx)]);
                }
            const double exact = oracle[std::size_t(y * nx + x)];
            c.removedSim += (stockTop - top) * area;
            c.removedOracle += (stockTop - exact) * area;
            c.bracketSlack += (hi - lo) * area;
            if (top < lo - kDeeper || top > hi + kShallower) {
                if (c.outside++ == 0)
                    c.firstOutside = "column (" + std::to_string(x) + ", " + std::to_string(y) +
                                     "): top " + std::to_string(top) + ", brute force " +
                                     std::to_string(exact) + " in [" + std::to_string(lo) + ", " +
                                     std::to_string(hi) + "]";
            }
        }
    return c;
}

struct ProgramCase
{
    const char *name;
    std::function<std::string()> make;
    double minRemoved; // mm^3: the program cuts at all
};

void PrintTo(const ProgramCase &c, std::ostream *os)
{
    *os << c.name;
}

class SimulatedProgram : public testing::TestWithParam<ProgramCase>
{
};

TEST_P(SimulatedProgram, RemovesWhatTheToolSweepsWithinOneCell)
{
    const CNC cnc = stocksimtest::readProgram(GetParam().make());
    ASSERT_TRUE(cnc.hasStock);
    ASSERT_FALSE(cnc.moves.empty());
    const CompressVolume v = simulateFinal(cnc);
    ASSERT_EQ(v.countX, 400u);
    ASSERT_EQ(v.countY, 400u);
    const double stockTop = stocksimtest::kStockHeight;
    // The solid of 24 sides and profile chords lies inside the round tool by up to 1.2 % of
    // its radius.
    const Comparison c = compare(v, bruteForceTops(cnc, v, stockTop, 1.0),
                                 bruteForceTops(cnc, v, stockTop, 0.988), stockTop);
    RecordProperty("removed_mm3", std::to_string(c.removedSim));
    RecordProperty("brute_force_mm3", std::to_string(c.removedOracle));
    EXPECT_EQ(c.outside, 0) << c.firstOutside;
    EXPECT_EQ(c.notOneInterval, 0);
    EXPECT_GT(c.removedOracle, GetParam().minRemoved);
    EXPECT_LE(std::fabs(c.removedSim - c.removedOracle), c.bracketSlack)
        << "simulated " << c.removedSim << " mm3, brute force " << c.removedOracle << " mm3";
    // The cut widens by the neighbour rule at most: a few percent of these cuts.
    EXPECT_NEAR(c.removedSim, c.removedOracle, 0.08 * c.removedOracle);
}

// Every column's top lies within half a cell's diagonal of the surface the round tool sweeps:
// at or above where the tool grown by that much sweeps, at or below where the tool shrunk by
// that much does.
TEST_P(SimulatedProgram, EveryColumnLiesWithinHalfACellDiagonalOfTheSweptTool)
{
    const CNC cnc = stocksimtest::readProgram(GetParam().make());
    const CompressVolume v = simulateFinal(cnc);
    const double stockTop = stocksimtest::kStockHeight;
    const double reach = std::sqrt(0.5) * v.cellSize;
    const std::vector<double> exact =
        stocksimtest::offsetToolTops(cnc, v.countX, v.countY, v.cellSize, stockTop, 0.0);
    const std::vector<double> grown =
        stocksimtest::offsetToolTops(cnc, v.countX, v.countY, v.cellSize, stockTop, reach);
    const std::vector<double> shrunk =
        stocksimtest::offsetToolTops(cnc, v.countX, v.countY, v.cellSize, stockTop, -reach);
    // The brute force's own samples lie within a sixteenth of a cell of the path.
    constexpr double kSlack = 0.007;
    long below = 0, above = 0;
    double worstBelow = 0, worstAbove = 0, removed = 0, removedExact = 0, removedGrown = 0,
           removedShrunk = 0;
    std::string first;
    double worstVertical = 0;
    long within = 0;
    const double area = double(v.cellSize) * v.cellSize;
    for (std::size_t k = 0; k < v.columns.size(); ++k) {
        const stocksim::DexelColumn &c = v.columns[k];
        const double top = c.segmentCount > 0 ? c.segments[std::size_t(c.segmentCount - 1)][1] : 0;
        removed += (stockTop - top) * area;
        removedExact += (stockTop - exact[k]) * area;
        removedGrown += (stockTop - grown[k]) * area;
        removedShrunk += (stockTop - shrunk[k]) * area;
        worstVertical = std::max(worstVertical, std::fabs(top - exact[k]));
        within += std::fabs(top - exact[k]) <= 0.01 ? 1 : 0;
        if (top < grown[k] - kSlack) {
            worstBelow = std::max(worstBelow, grown[k] - top);
            if (below++ == 0 && first.empty())
                first = "column " + std::to_string(k) + ": top " + std::to_string(top) +
                        ", exact " + std::to_string(exact[k]) + ", grown tool " +
                        std::to_string(grown[k]);
        }
        if (top > shrunk[k] + kSlack) {
            worstAbove = std::max(worstAbove, top - shrunk[k]);
            if (above++ == 0 && first.empty())
                first = "column " + std::to_string(k) + ": top " + std::to_string(top) +
                        ", exact " + std::to_string(exact[k]) + ", shrunk tool " +
                        std::to_string(shrunk[k]);
        }
    }
    EXPECT_EQ(below, 0) << "deepest " << worstBelow << " mm below the grown tool; " << first;
    EXPECT_EQ(above, 0) << "highest " << worstAbove << " mm above the shrunk tool; " << first;
    RecordProperty("removed_mm3", std::to_string(removed));
    RecordProperty("exact_mm3", std::to_string(removedExact));
    RecordProperty("most_off_exact_mm", std::to_string(worstVertical));
    RecordProperty("within_0_01_mm", std::to_string(double(within) / double(v.columns.size())));
    EXPECT_GE(removed, removedShrunk);
    EXPECT_LE(removed, removedGrown);
    EXPECT_NEAR(removed, removedExact, 0.01 * removedExact);
}

const ProgramCase kPrograms[] = {
    {"Pocket", stocksimtest::pocketProgram, 500.0},
    {"Contour", stocksimtest::contourProgram, 300.0},
    {"Drilling", stocksimtest::drillingProgram, 20.0},
    {"Finishing3D", stocksimtest::finishingProgram, 1500.0},
    {"ThreeToolsInOneProgram", stocksimtest::combinedProgram, 800.0},
};

INSTANTIATE_TEST_SUITE_P(Generated, SimulatedProgram, testing::ValuesIn(kPrograms),
                         [](const auto &testCase) { return std::string(testCase.param.name); });

} // namespace
