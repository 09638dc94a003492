// Which engraving width isolates the copper, against Boost.Geometry's opening of the same
// clearance (a width passes when no unmilled patch holds two copper pads), and the coverage
// areas against an analytic corner loss and Boost's buffers.

#include "PcbTestSupport.h"

#include <pcb/PcbCopperContours.h>
#include <pcb/PcbCopperSuitability.h>
#include <pcb/PcbGapGeometry.h>
#include <platform/Job.h>

#include <support/BoostRegions.h>
#include <support/StopAtAsk.h>

#include <boost/geometry/algorithms/append.hpp>
#include <boost/geometry/algorithms/area.hpp>
#include <boost/geometry/algorithms/correct.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <tuple>
#include <utility>

namespace bg = boost::geometry;
namespace bgref = fenrik::test::bgref;
using BgPoint = bgref::Point;
using BgPolygon = bgref::Polygon;
using BgMulti = bgref::Region;

namespace {

using pcbtest::rect;

BgPolygon boostRect(const Clip::PathD &r)
{
    BgPolygon p;
    for (const Clip::PointD &q : r)
        bg::append(p.outer(), BgPoint(q.x, q.y));
    bg::correct(p);
    return p;
}

// Pads in a row: 0.3 apart, then 0.5 apart, on a board with room all round.
const Clip::PathsD kBoard{rect(0, 0, 20, 10)};
const Clip::PathsD kPads{rect(3, 3, 6, 7), rect(6.3, 3, 9, 7), rect(9.5, 3, 12, 7)};

// The largest number of pads any unmilled patch holds, with Boost's round buffers.
int boostPadsPerPatch(double width)
{
    BgMulti board, pads, region;
    board.push_back(boostRect(kBoard.front()));
    for (const Clip::PathD &pad : kPads)
        pads.push_back(boostRect(pad));
    bgref::difference(board, pads, region);
    BgMulti shrunk, grown, swept, unmilled;
    bgref::buffer(region, shrunk, -width / 2, 72);
    bgref::buffer(shrunk, grown, width / 2, 72);
    bgref::intersection(grown, region, swept);
    bgref::difference(board, swept, unmilled);
    int most = 0;
    for (const BgPolygon &patch : unmilled) {
        int count = 0;
        for (const BgPolygon &pad : pads)
            if (bg::area(pad) > 0 && bgref::intersects(patch, pad)) {
                BgMulti common;
                bgref::intersection(patch, pad, common);
                if (bg::area(common) > 1e-6)
                    ++count;
            }
        most = std::max(most, count);
    }
    return most;
}

} // namespace

TEST(PcbCopperSuitability, WidestIsolatingWidthAgreesWithBoostOpening)
{
    const std::vector<double> widths{0.6, 0.4, 0.25, 0.1};
    const PcbToolSuitabilityResult r =
        analyzeToolSuitability(PcbCopperRegion{kPads}, kBoard, 1, widths, 1.0);
    ASSERT_TRUE(r.ok) << r.message.toStdString();
    ASSERT_EQ(r.selectedIndex, 2);
    // Boost: the chosen width leaves every pad in its own patch, the next wider one joins two.
    EXPECT_EQ(boostPadsPerPatch(0.25), 1);
    EXPECT_EQ(boostPadsPerPatch(0.4), 2);
    EXPECT_TRUE(r.coverage.ok);
}

TEST(PcbCopperSuitability, CandidateOrderAndRules)
{
    // Equal widths are tried once, at their first index; bad widths are passed over.
    const std::vector<double> widths{0.2, 0.1, 0.2, std::nan(""), 0.0005};
    PcbToolSuitabilityResult r = analyzeToolSuitability(
        PcbCopperRegion{{rect(3, 3, 6, 7), rect(8, 3, 11, 7)}}, kBoard, 1, widths, 0.0);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.selectedIndex, 0);
    EXPECT_FALSE(r.coverage.ok);

    // Pads 0.15 apart: 0.2 leaves them in one patch, 0.1 separates them.
    const Clip::PathsD close{rect(3, 3, 6, 7), rect(6.15, 3, 9, 7)};
    r = analyzeToolSuitability(PcbCopperRegion{close}, kBoard, 1, {0.2, 0.1}, 0.0);
    EXPECT_EQ(r.selectedIndex, 1);

    // A clearance island 0.15 wide inside a copper frame: no 0.2 tool touches it.
    Clip::PathD hole = rect(5, 4, 5.15, 6);
    std::reverse(hole.begin(), hole.end());
    const Clip::PathsD frame{rect(3, 3, 8, 7), hole};
    const Clip::PathsD board = kBoard;
    const PathBoundsIndex copperIndex(frame);
    const Clip::PathsD region = pcbDifference(board, frame);
    EXPECT_FALSE(toolWidthIsolatesCopper(board, copperIndex, region, unionToPolygons(region), 0.2));
    EXPECT_TRUE(toolWidthIsolatesCopper(board, copperIndex, region, unionToPolygons(region), 0.1));

    // Nothing fits: the run still ends, and still measures coverage.
    r = analyzeToolSuitability(PcbCopperRegion{close}, kBoard, 1, {5.0, 3.0}, 1.0);
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.selectedIndex, -1);
    EXPECT_TRUE(r.coverage.ok);

    EXPECT_FALSE(analyzeToolSuitability(PcbCopperRegion{close}, kBoard, 0, {0.1}, 1.0).ok);
    EXPECT_FALSE(
        analyzeToolSuitability(PcbCopperRegion{{rect(-1, -1, 21, 11)}}, kBoard, 1, {0.1}, 1.0).ok);
}

namespace {

// 160 round pads on a 50 x 34 board: offsets of thousands of points in groups of a pad.
Clip::PathsD roundPads()
{
    Clip::PathsD pads;
    for (int i = 0; i < 16; ++i)
        for (int j = 0; j < 10; ++j) {
            Clip::PathD disc;
            for (int a = 0; a < 32; ++a)
                disc.push_back({2 + i * 2.8 + 0.7 * std::cos(a * M_PI / 16),
                                3 + j * 3.0 + 0.7 * std::sin(a * M_PI / 16)});
            pads.push_back(disc);
        }
    return pads;
}

} // namespace

// The widths' offsets ask the job between their groups of copper, not only between the
// widths' steps; wherever Stop is seen the analysis ends there, and the answer with a job that
// never stops is the plain one.
TEST(PcbCopperSuitability, StopReachesIntoTheOffsetsOfAWidth)
{
    const Clip::PathsD pads = roundPads();
    const Clip::PathsD board{rect(0, 0, 50, 34)};
    const std::vector<double> widths{0.6, 0.3};
    pcbForgetCopperSuitability();
    StopAtAsk whole(0);
    const PcbToolSuitabilityResult done =
        analyzeToolSuitability(PcbCopperRegion{pads}, board, 1, widths, 1.0, whole, 160, 1);
    pcbForgetCopperSuitability();
    const PcbToolSuitabilityResult plain =
        analyzeToolSuitability(PcbCopperRegion{pads}, board, 1, widths, 1.0);
    ASSERT_TRUE(done.ok);
    EXPECT_EQ(done.selectedIndex, plain.selectedIndex);
    EXPECT_EQ(done.selectedIndex, 0);
    // Each report asks once; each column of a width and each offset of the region ask again
    // (the columns' clips on the workers are asked for while they are awaited, as often as the
    // wait takes).
    EXPECT_GT(whole.asks, whole.reports + 50) << whole.asks;
    // The first asks come before any column batch is awaited: a Stop there always ends the
    // run. Later on, Stop is also asked while the columns' clips on the geometry workers are
    // awaited, as often as the wait takes, so a run may ask far fewer or more times than the
    // whole one did: wherever it hears Stop it ends there, and a run that asks fewer times
    // than the point finishes without asking past it.
    for (int at : {1, 2, whole.reports + 1, whole.asks / 3, whole.asks - 1}) {
        SCOPED_TRACE(at);
        StopAtAsk job(at);
        pcbForgetCopperSuitability();
        bool stopped = false;
        try {
            analyzeToolSuitability(PcbCopperRegion{pads}, board, 1, widths, 1.0, job, 160, 1);
        } catch (const JobCancelled &) {
            stopped = true;
        }
        if (stopped)
            EXPECT_EQ(job.asks, at);
        else
            EXPECT_TRUE(at > 2 && job.asks < at)
                << "not stopped at ask " << at << ", asked " << job.asks << " times";
    }
    // Coverage too.
    StopAtAsk coverage(0);
    measureCopperCoverage(pads, board, 1, 1.0, coverage, 160, 1);
    EXPECT_GT(coverage.asks, coverage.reports + 80) << coverage.asks;
}

// Asked again of the same side, the analysis answers at once with the answer it gave; a stopped
// run is not remembered, and other copper, widths or side are worked out again.
TEST(PcbCopperSuitability, TheSameQuestionIsAnsweredFromMemory)
{
    const Clip::PathsD pads = roundPads();
    const Clip::PathsD board{rect(0, 0, 50, 34)};
    const std::vector<double> widths{0.6, 0.3};
    pcbForgetCopperSuitability();
    StopAtAsk stopped(5);
    EXPECT_THROW(
        analyzeToolSuitability(PcbCopperRegion{pads}, board, 1, widths, 1.0, stopped, 160, 1),
        JobCancelled);
    StopAtAsk first(0);
    const PcbToolSuitabilityResult a =
        analyzeToolSuitability(PcbCopperRegion{pads}, board, 1, widths, 1.0, first);
    ASSERT_TRUE(a.ok);
    EXPECT_GT(first.asks, 20);
    StopAtAsk again(0);
    const PcbToolSuitabilityResult b =
        analyzeToolSuitability(PcbCopperRegion{pads}, board, 1, widths, 1.0, again);
    EXPECT_LE(again.asks, 4);
    EXPECT_EQ(b.selectedIndex, a.selectedIndex);
    EXPECT_EQ(b.coverage.reachableArea, a.coverage.reachableArea);
    EXPECT_EQ(b.coverage.clearanceArea, a.coverage.clearanceArea);
    Clip::PathsD moved = pads;
    moved.back().front().x += 0.01;
    for (const auto &[copper, side, ws] :
         {std::make_tuple(moved, 1, widths), std::make_tuple(pads, 2, widths),
          std::make_tuple(pads, 1, std::vector<double>{0.6, 0.31})}) {
        StopAtAsk other(0);
        EXPECT_TRUE(
            analyzeToolSuitability(PcbCopperRegion{copper}, board, side, ws, 1.0, other).ok);
        EXPECT_GT(other.asks, 20);
    }
}

// A side's coverage is measured once for its tool: another list of widths or a tool check
// takes the area as it was measured, while another tool, other copper or widths that lay the
// columns out otherwise measure it anew, as a first question would.
TEST(PcbCopperSuitability, TheCoverageOfASideIsMeasuredOncePerTool)
{
    const Clip::PathsD pads = roundPads();
    Clip::PathsD moved = pads;
    for (Clip::PointD &p : moved.front())
        p.x += 0.5;
    const Clip::PathsD board{rect(0, 0, 50, 34)};
    const struct
    {
        const char *name;
        const Clip::PathsD &copper;
        std::vector<double> widths;
        double diameter;
        bool measured;
    } cases[] = {
        {"the first question", pads, {0.6, 0.3}, 1.0, true},
        {"another list of widths", pads, {0.6, 0.25}, 1.0, false},
        {"another coverage tool", pads, {0.6, 0.3}, 0.8, true},
        {"other copper", moved, {0.6, 0.3}, 1.0, true},
        // Narrower than the tool's radius, the tool's reach lays the columns out.
        {"a tool check that narrows the columns", pads, {0.3}, 1.0, true},
        {"another tool check", pads, {0.25}, 1.0, false},
    };
    std::vector<double> alone;
    for (const auto &c : cases) {
        pcbForgetCopperSuitability();
        const PcbToolSuitabilityResult r =
            analyzeToolSuitability(PcbCopperRegion{c.copper}, board, 1, c.widths, c.diameter);
        ASSERT_TRUE(r.coverage.ok) << c.name;
        alone.push_back(r.coverage.reachableArea);
    }
    pcbForgetCopperSuitability();
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const auto &c = cases[k];
        SCOPED_TRACE(c.name);
        const int before = pcbCoverageReachesMade();
        const PcbToolSuitabilityResult r =
            analyzeToolSuitability(PcbCopperRegion{c.copper}, board, 1, c.widths, c.diameter);
        ASSERT_TRUE(r.coverage.ok);
        EXPECT_EQ(pcbCoverageReachesMade() - before, c.measured ? 1 : 0);
        EXPECT_EQ(r.coverage.reachableArea, alone[k]);
    }
    EXPECT_GT(pcbRememberedCoverageReaches(), 0u);
    pcbForgetCopperSuitability();
    EXPECT_EQ(pcbRememberedCoverageReaches(), 0u);
}

// A board closed while its analysis ran on a job's thread: the answer is still given, but the
// memo the close emptied keeps nothing of that board.
TEST(PcbCopperSuitability, AnAnswerAForgetOvertookIsNotKept)
{
    const std::vector<double> widths{0.6, 0.4, 0.25};
    pcbForgetCopperSuitability();
    bool forgot = false;
    const PcbToolSuitabilityResult a =
        analyzeToolSuitability(PcbCopperRegion{kPads}, kBoard, 1, widths, 1.0, [&](int) {
            if (!forgot)
                pcbForgetCopperSuitability();
            forgot = true;
        });
    ASSERT_TRUE(a.ok);
    ASSERT_TRUE(forgot);
    EXPECT_EQ(pcbRememberedCopperSuitability(), 0u);
    // Nothing overtaking it, the same question is kept.
    const PcbToolSuitabilityResult b =
        analyzeToolSuitability(PcbCopperRegion{kPads}, kBoard, 1, widths, 1.0);
    EXPECT_EQ(b.selectedIndex, a.selectedIndex);
    EXPECT_EQ(pcbRememberedCopperSuitability(), 1u);
}

// Two jobs asking one side's question at once both answer it: one answer is kept, so the other
// sides' answers stay.
TEST(PcbCopperSuitability, AQuestionAnsweredTwiceAtOnceIsKeptOnce)
{
    const std::vector<double> widths{0.6, 0.4, 0.25};
    pcbForgetCopperSuitability();
    bool asked = false;
    int answering = 0;
    PcbToolSuitabilityResult inner;
    const PcbToolSuitabilityResult outer =
        analyzeToolSuitability(PcbCopperRegion{kPads}, kBoard, 1, widths, 1.0, [&](int) {
            ++answering;
            if (asked)
                return;
            asked = true;
            inner = analyzeToolSuitability(PcbCopperRegion{kPads}, kBoard, 1, widths, 1.0);
        });
    ASSERT_TRUE(outer.ok);
    ASSERT_TRUE(inner.ok);
    // A kept answer reports four steps; one made anew reports more.
    ASSERT_GT(answering, 4);
    EXPECT_EQ(inner.selectedIndex, outer.selectedIndex);
    EXPECT_EQ(pcbRememberedCopperSuitability(), 1u);
    // Still one once the others are asked: a second copy would have pushed one of them out.
    const std::vector<std::pair<int, std::vector<double>>> others{
        {2, widths}, {1, {0.6, 0.4}}, {2, {0.6, 0.4}}};
    for (const auto &[side, ws] : others)
        ASSERT_TRUE(analyzeToolSuitability(PcbCopperRegion{kPads}, kBoard, side, ws, 1.0).ok);
    EXPECT_EQ(pcbRememberedCopperSuitability(), 4u);
    int percents = 0;
    analyzeToolSuitability(PcbCopperRegion{kPads}, kBoard, 1, widths, 1.0,
                           [&](int) { ++percents; });
    EXPECT_EQ(percents, 4) << "the question asked twice was answered anew";
    for (const auto &[side, ws] : others) {
        percents = 0;
        analyzeToolSuitability(PcbCopperRegion{kPads}, kBoard, side, ws, 1.0,
                               [&](int) { ++percents; });
        EXPECT_EQ(percents, 4) << "side " << side << " of " << ws.size()
                               << " widths was answered anew";
    }
}

TEST(PcbCopperSuitability, ProgressRunsFromFiveToNinetyFive)
{
    std::vector<int> seen;
    analyzeToolSuitability(PcbCopperRegion{kPads}, kBoard, 1, {0.6, 0.4, 0.25}, 1.0,
                           [&](int p) { seen.push_back(p); });
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), 5);
    EXPECT_EQ(seen.back(), 95);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
}

TEST(PcbCopperSuitability, CoverageOfABoardWithOnePad)
{
    const PcbCoverageResult c =
        measureCopperCoverage({rect(20, 20, 30, 30)}, {rect(0, 0, 100, 80)}, 1, 1.0);
    ASSERT_TRUE(c.ok) << c.message.toStdString();
    EXPECT_NEAR(c.boardArea, 8000.0, 1e-6);
    EXPECT_NEAR(c.clearanceArea, 7900.0, 1e-6);
    // Only the board's four corners are out of a 1.0 tool's reach.
    EXPECT_NEAR(c.reachableArea, 7900.0 - 4 * (1 - M_PI / 4) * 0.25, 0.01);

    EXPECT_DOUBLE_EQ(measureCopperCoverage({}, {rect(0, 0, 1, 1)}, 1, 5.0).reachableArea, 0.0);
    EXPECT_TRUE(measureCopperCoverage({}, {rect(0, 0, 1, 1)}, 1, 5.0).ok);
    // An outline drawn twice cancels out.
    const PcbCoverageResult twice =
        measureCopperCoverage({}, {rect(0, 0, 10, 10), rect(0, 0, 10, 10)}, 2, 1.0);
    EXPECT_FALSE(twice.ok);
    EXPECT_EQ(twice.message,
              QStringLiteral("The Bottom PCB outline does not contain a measurable board area."));
    EXPECT_FALSE(measureCopperCoverage({}, {rect(0, 0, 10, 10)}, 1, 0.0).ok);
}

namespace {

// One side's board, its copper on the board, the clearance round it and their polygons, as
// the analysis takes them.
struct SideRegions
{
    SideRegions(const Clip::PathsD &outline, const Clip::PathsD &copper)
        : board(pcbUnion(outline)), boardCopper(pcbIntersection(board, copper)),
          region(pcbDifference(board, boardCopper)), index(boardCopper),
          copperPolygons(unionToPolygons(boardCopper)), polygons(unionToPolygons(region))
    {
    }
    SideRegions(const SideRegions &) = delete;
    SideRegions &operator=(const SideRegions &) = delete;

    const Clip::PathsD board;
    const Clip::PathsD boardCopper;
    const Clip::PathsD region;
    // Refers to boardCopper.
    const PathBoundsIndex index;
    const std::vector<Clip::PathsD> copperPolygons;
    const std::vector<Clip::PathsD> polygons;
};

// Both ways of deciding the rules, for each width, on one side's copper.
void compareIsolationChecks(const Clip::PathsD &outline, const Clip::PathsD &copper,
                            const std::vector<double> &widths, int &passed, int &failed)
{
    const SideRegions side(outline, copper);
    const auto &[board, boardCopper, region, index, copperPolygons, polygons] = side;
    for (double width : widths) {
        SCOPED_TRACE(testing::Message() << "width " << width);
        const bool clipped = toolWidthIsolatesCopper(board, index, copperPolygons, region, polygons,
                                                     width, {}, PcbIsolationCheck::Clipped);
        EXPECT_EQ(toolWidthIsolatesCopper(board, index, copperPolygons, region, polygons, width, {},
                                          PcbIsolationCheck::Located),
                  clipped);
        (clipped ? passed : failed) += 1;
    }
}

} // namespace

// Placing points in polygons and patches decides as clipping each of them does: fixtures with
// clearance islands inside rings, pads inside clearance holes of a pour, and real layers.
TEST(PcbCopperSuitability, PlacedAndClippedRulesAgree)
{
    int passed = 0, failed = 0;
    std::mt19937 random(99);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(testing::Message() << "board " << round);
        Clip::PathsD copper;
        for (int i = 0; i < 14; ++i) {
            const double x = 2 + 20 * u(random), y = 2 + 20 * u(random), r = 0.4 + u(random);
            // A ring with a clearance island inside, or a plain pad.
            copper.push_back(rect(x, y, x + 2 * r, y + 2 * r));
            if (i % 2 == 0)
                copper.push_back(rect(x + 0.3, y + 0.3, x + 2 * r - 0.3, y + 2 * r - 0.3));
        }
        if (round % 2 == 1) {
            // A pour with a clearance hole round a pad.
            copper.push_back(rect(1, 1, 25, 25));
            copper.push_back(rect(12, 12, 15, 15));
            copper.push_back(rect(13, 13, 14, 14));
        }
        compareIsolationChecks({rect(0, 0, 26, 26)}, pcbMergeObjectContours({copper}).rings,
                               {0.05, 0.15, 0.25, 0.4}, passed, failed);
    }
    // A clearance island too small for any tool and too small to count as leftover: only the
    // rule that every clearance polygon is touched refuses.
    compareIsolationChecks(
        {rect(0, 0, 10, 10)},
        pcbMergeObjectContours({{rect(3, 3, 5, 5), rect(4, 4, 4.0015, 4.0015)}}).rings, {0.05, 0.2},
        passed, failed);
    for (const char *name : {"uwe/example.gbr", "eaglecad1/top-cop.gbx"}) {
        SCOPED_TRACE(name);
        pcbtest::RealLayer layer;
        if (pcbtest::readLayer(name, layer))
            compareIsolationChecks(layer.board, layer.copper, {0.05, 0.1, 0.2, 0.3}, passed,
                                   failed);
    }
    // Both answers occur, so the comparison can tell the ways apart.
    EXPECT_GT(passed, 0);
    EXPECT_GT(failed, 0);
}

namespace {

// The column-wise check against the whole board's, for each width, in the given numbers of
// columns (0 for the automatic count).
void compareColumns(const Clip::PathsD &outline, const Clip::PathsD &copper,
                    const std::vector<double> &widths, std::vector<std::size_t> counts, int &passed,
                    int &failed)
{
    const SideRegions side(outline, copper);
    const auto &[board, boardCopper, region, index, copperPolygons, polygons] = side;
    std::vector<std::unique_ptr<PcbIsolationColumns>> cuts;
    for (std::size_t columns : counts) {
        cuts.push_back(std::make_unique<PcbIsolationColumns>(
            board, index, copperPolygons, region, polygons,
            *std::max_element(widths.begin(), widths.end()), columns));
        if (columns > 0)
            EXPECT_EQ(cuts.back()->columns(), columns);
    }
    for (double width : widths) {
        const bool whole = toolWidthIsolatesCopper(board, index, copperPolygons, region, polygons,
                                                   width, {}, PcbIsolationCheck::Located);
        for (const auto &cut : cuts)
            EXPECT_EQ(cut->isolates(width), whole)
                << "width " << width << ", " << cut->columns() << " columns";
        (whole ? passed : failed) += 1;
    }
}

// Polygons with their holes as Boost.Geometry's.
BgMulti toBoost(const std::vector<Clip::PathsD> &polygons)
{
    BgMulti out;
    for (const Clip::PathsD &polygon : polygons) {
        BgPolygon p;
        for (std::size_t k = 0; k < polygon.size(); ++k) {
            auto &ring = k == 0 ? p.outer() : (p.inners().emplace_back(), p.inners().back());
            for (const Clip::PointD &q : polygon[k])
                bg::append(ring, BgPoint(q.x, q.y));
        }
        bg::correct(p);
        out.push_back(std::move(p));
    }
    return out;
}

// The shipped engraving bits' widths at the default depth, and a finer one.
const std::vector<double> kBitWidths{0.05, 0.1276, 0.1368, 0.2368, 0.3677};

} // namespace

// Worked column by column, with patches joined across the seams, each width gets the whole
// board's answer: pads whose narrow gap, leftover or own area lies across a seam, the random
// boards with clearance islands and pours, and windows of real layers cut into columns.
TEST(PcbCopperSuitability, ColumnsAnswerAsTheWholeBoard)
{
    int passed = 0, failed = 0;
    // Two columns meet at x = 10: a 0.15 gap on the seam (0.2 joins the pads across it), a pad
    // across it, and a 0.1 slot ending on it (leftover for the wide tool, whole only together).
    const Clip::PathsD board{rect(0, 0, 20, 10)};
    compareColumns(board, {rect(3, 3, 9.925, 7), rect(10.075, 3, 17, 7)}, {0.1, 0.2, 0.3}, {2},
                   passed, failed);
    compareColumns(board, {rect(8, 3, 12, 7), rect(12.15, 3, 15, 7)}, {0.1, 0.2}, {2}, passed,
                   failed);
    compareColumns(
        board,
        pcbMergeObjectContours({{rect(6, 3, 14, 5), rect(6, 5.1, 14, 7), rect(6, 4.9, 9.99, 5.2)}})
            .rings,
        {0.05, 0.2}, {2}, passed, failed);
    std::mt19937 random(7);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(testing::Message() << "board " << round);
        Clip::PathsD copper;
        for (int i = 0; i < 16; ++i) {
            const double x = 2 + 20 * u(random), y = 2 + 20 * u(random), r = 0.4 + u(random);
            copper.push_back(rect(x, y, x + 2 * r, y + 2 * r));
            if (i % 2 == 0)
                copper.push_back(rect(x + 0.3, y + 0.3, x + 2 * r - 0.3, y + 2 * r - 0.3));
        }
        if (round % 2 == 1) {
            copper.push_back(rect(1, 1, 25, 25));
            copper.push_back(rect(12, 12, 15, 15));
            copper.push_back(rect(13, 13, 14, 14));
        }
        compareColumns({rect(0, 0, 26, 26)}, pcbMergeObjectContours({copper}).rings,
                       {0.05, 0.15, 0.25, 0.4}, {5}, passed, failed);
    }
    struct Window
    {
        const char *name;
        double size;
    };
    for (const Window &w :
         {Window{"uwe/example.gbr", 0.0}, Window{"dan/top.gbx", 12.0},
          Window{"protel-pnp/SE_SG_IF_V2.GTL", 8.0}, Window{"ekf2/l1.grb", 5.0}}) {
        SCOPED_TRACE(w.name);
        pcbtest::RealLayer layer;
        if (!pcbtest::readLayer(w.name, layer))
            continue;
        if (w.size > 0.0)
            pcbtest::cropLayerMiddle(layer, w.size);
        compareColumns(layer.board, layer.copper, kBitWidths, {0, 6}, passed, failed);
    }
    EXPECT_GT(passed, 0);
    EXPECT_GT(failed, 0);
}

// Asked the widths widest first, one set of columns makes each width meet first the column
// the last failing one failed in: each answer is still the whole board's. Two
// columns meet at x = 10: a pad faces a strip 0.15 across the seam, and on the right the strip
// faces another 0.25 away, over a length short enough to leave no clearance far from the
// tool: 0.3 fails in the right column, 0.2 only where the seam joins its patches.
TEST(PcbCopperSuitability, WidthsAskedWidestFirstAnswerAsTheWholeBoard)
{
    const auto askWidestFirst = [](const Clip::PathsD &outline, const Clip::PathsD &copper,
                                   const std::vector<double> &widths, std::size_t columns,
                                   int &passed, int &failed) {
        const SideRegions side(outline, copper);
        const auto &[board, boardCopper, region, index, copperPolygons, polygons] = side;
        const PcbIsolationColumns cut(board, index, copperPolygons, region, polygons,
                                      widths.front(), columns);
        for (double width : widths) {
            const bool whole =
                toolWidthIsolatesCopper(board, index, copperPolygons, region, polygons, width, {},
                                        PcbIsolationCheck::Located);
            EXPECT_EQ(cut.isolates(width), whole) << "width " << width;
            (whole ? passed : failed) += 1;
        }
    };
    int passed = 0, failed = 0;
    {
        SCOPED_TRACE("seam");
        int seamPassed = 0, seamFailed = 0;
        askWidestFirst(
            {rect(0, 0, 20, 10)},
            {rect(3, 3, 9.925, 7), rect(10.075, 4.9, 12, 5.1), rect(12.25, 4.9, 14, 5.1)},
            {0.3, 0.2, 0.1}, 2, seamPassed, seamFailed);
        EXPECT_EQ(seamPassed, 1);
        EXPECT_EQ(seamFailed, 2);
    }
    std::vector<double> widest = kBitWidths;
    std::reverse(widest.begin(), widest.end());
    for (const char *name :
         {"dan/top.gbx", "protel-pnp/SE_SG_IF_V2.GTL", "protel-pnp/SE_SG_IF_V2.GBL"}) {
        SCOPED_TRACE(name);
        pcbtest::RealLayer layer;
        if (!pcbtest::readLayer(name, layer))
            continue;
        pcbtest::cropLayerMiddle(layer, 10.0);
        for (std::size_t columns : {std::size_t(3), std::size_t(7)})
            askWidestFirst(layer.board, layer.copper, widest, columns, passed, failed);
    }
    EXPECT_GT(passed, 0);
    EXPECT_GT(failed, 0);
}

// A narrower width asked beside a wider one goes next to the column the wider one failed in
// since it began, and still answers as the whole board. Eight columns of one pad each; the
// last, of the most points, holds two pads 0.1 apart that neither 0.3 nor 0.2 passes between.
TEST(PcbCopperSuitability, ANarrowerWidthMeetsNextTheColumnAWiderOneFailedIn)
{
    const auto askBeside = [](const Clip::PathsD &outline, const Clip::PathsD &copper, double wider,
                              double narrower, std::size_t columns) {
        const SideRegions side(outline, copper);
        const auto &[board, boardCopper, region, index, copperPolygons, polygons] = side;
        const PcbIsolationColumns cut(board, index, copperPolygons, region, polygons, wider,
                                      columns);
        int batches = 1;
        bool widerAnswer = false;
        const bool narrowerAnswer = cut.isolates(narrower, {}, [&] {
            if (batches++ == 1)
                widerAnswer = cut.isolates(wider);
        });
        const auto whole = [&](double width) {
            return toolWidthIsolatesCopper(side.board, side.index, side.copperPolygons, side.region,
                                           side.polygons, width, {}, PcbIsolationCheck::Located);
        };
        EXPECT_EQ(widerAnswer, whole(wider)) << "width " << wider;
        EXPECT_EQ(narrowerAnswer, whole(narrower)) << "width " << narrower;
        return std::make_pair(narrowerAnswer, batches);
    };
    Clip::PathsD copper;
    for (int k = 0; k < 8; ++k)
        copper.push_back(rect(10 * k + 3, 3, 10 * k + 6, 7));
    copper.push_back(rect(76.1, 3, 77, 7));
    Clip::PathD round;
    for (int k = 0; k < 96; ++k)
        round.push_back({78 + 0.6 * std::cos(k * M_PI / 48), 8.5 + 0.6 * std::sin(k * M_PI / 48)});
    copper.push_back(round);
    const Clip::PathsD board{rect(0, 0, 80, 10)};
    // The first column passes, then the wider width fails in the last: the narrower fails
    // there in its second batch rather than after the columns between.
    const auto [answer, batches] = askBeside(board, copper, 0.3, 0.2, 8);
    EXPECT_FALSE(answer);
    EXPECT_EQ(batches, 2);
    // Between the pads it passes, whatever the wider one found.
    EXPECT_TRUE(askBeside(board, copper, 0.2, 0.05, 8).first);

    std::vector<double> widest = kBitWidths;
    std::reverse(widest.begin(), widest.end());
    for (const char *name : {"dan/top.gbx", "protel-pnp/SE_SG_IF_V2.GBL"}) {
        SCOPED_TRACE(name);
        pcbtest::RealLayer layer;
        if (!pcbtest::readLayer(name, layer))
            continue;
        pcbtest::cropLayerMiddle(layer, 12.0);
        for (std::size_t i = 0; i + 1 < widest.size(); ++i)
            askBeside(layer.board, layer.copper, widest[i], widest[i + 1], 7);
    }
}

// The widths are checked side by side with the coverage: on real layers the analysis chooses
// the width the whole board's check, asked widest first, passes first, and its coverage is
// the columns' reach.
TEST(PcbCopperSuitability, WidthsSideBySideChooseAsTheWholeBoardOneAfterAnother)
{
    int read = 0, chosen = 0;
    for (const char *name : {"uwe/example.gbr", "eaglecad1/top-cop.gbx"}) {
        SCOPED_TRACE(name);
        pcbtest::RealLayer layer;
        if (!pcbtest::readLayer(name, layer))
            continue;
        ++read;
        const Clip::PathsD board = pcbUnion(layer.board);
        const Clip::PathsD copper = pcbIntersection(board, layer.copper);
        const Clip::PathsD region = pcbDifference(board, copper);
        const PathBoundsIndex index(copper);
        const std::vector<Clip::PathsD> copperPolygons = unionToPolygons(copper);
        const std::vector<Clip::PathsD> polygons = unionToPolygons(region);
        // Listed narrowest first, asked widest first.
        int expected = -1;
        for (int i = int(kBitWidths.size()) - 1; i >= 0 && expected < 0; --i)
            if (toolWidthIsolatesCopper(board, index, copperPolygons, region, polygons,
                                        kBitWidths[std::size_t(i)], {}, PcbIsolationCheck::Located))
                expected = i;
        pcbForgetCopperSuitability();
        const PcbToolSuitabilityResult r =
            analyzeToolSuitability(PcbCopperRegion{layer.copper}, layer.board, 1, kBitWidths, 1.0);
        ASSERT_TRUE(r.ok) << r.message.toStdString();
        EXPECT_EQ(r.selectedIndex, expected);
        chosen += r.selectedIndex >= 0 ? 1 : 0;
        const double reach = netArea(reachableRegion(region, 1.0));
        EXPECT_NEAR(r.coverage.reachableArea, reach, 1e-6 * reach + 1e-9);
    }
    pcbForgetCopperSuitability();
    if (read == 0)
        GTEST_SKIP() << "gerbv's examples are not installed";
    // A width is chosen somewhere, so the choice can be told apart from none.
    EXPECT_GT(chosen, 0);
}

// The region a tool reaches, put together from its columns, against Boost.Geometry's opening of
// the same clearance, and its area as the columns add it up.
TEST(PcbCopperSuitability, ColumnsReachWhatBoostsOpeningReaches)
{
    pcbtest::RealLayer layer;
    if (!pcbtest::readLayer("dan/top.gbx", layer))
        GTEST_SKIP() << "gerbv's examples are not installed";
    pcbtest::cropLayerMiddle(layer, 6.0);
    const Clip::PathsD board = pcbUnion(layer.board);
    const Clip::PathsD copper = pcbIntersection(board, layer.copper);
    const Clip::PathsD region = pcbDifference(board, copper);
    const PathBoundsIndex index(copper);
    const std::vector<Clip::PathsD> copperPolygons = unionToPolygons(copper);
    const std::vector<Clip::PathsD> polygons = unionToPolygons(region);
    const PcbIsolationColumns cut(board, index, copperPolygons, region, polygons, 0.3, 4);

    const BgMulti clearance = toBoost(polygons);
    for (double d : {0.2, 0.6}) {
        SCOPED_TRACE(d);
        BgMulti shrunk, grown, opening;
        bgref::buffer(clearance, shrunk, -d / 2, 360);
        bgref::buffer(shrunk, grown, d / 2, 360);
        bgref::intersection(grown, clearance, opening);
        const Clip::PathsD ours = cut.reachable(d);
        const BgMulti mine = toBoost(unionToPolygons(ours));
        BgMulti apart;
        bgref::sym_difference(mine, opening, apart);
        const double area = bg::area(opening);
        ASSERT_GT(area, 1.0);
        EXPECT_LT(bg::area(apart), 1e-4 * area) << bg::area(apart) << " of " << area;
        EXPECT_NEAR(netArea(ours), area, 1e-4 * area);
        EXPECT_NEAR(cut.reachableArea(d), netArea(reachableRegion(region, d)), 1e-6 * area);
    }
}

// Two rooms of clearance through a gap in a thin copper wall, narrower than the tool: the tool
// reaches into the gap from both rooms, and those reaches overlap past the wall. A pad in one
// room leaves a hole in what the tool's centre reaches. The columns' reach is the whole
// board's, however the columns are cut.
TEST(PcbCopperSuitability, ReachFromRoomsThroughAGapCountsWhereTheyOverlapOnce)
{
    const Clip::PathsD board{rect(0, 0, 10, 5)};
    const Clip::PathsD copper{rect(4.95, 0, 5.05, 2.1), rect(4.95, 2.9, 5.05, 5),
                              rect(2, 2, 2.6, 2.6)};
    const Clip::PathsD boardCopper = pcbIntersection(board, copper);
    const Clip::PathsD region = pcbDifference(board, boardCopper);
    const PathBoundsIndex index(boardCopper);
    const std::vector<Clip::PathsD> copperPolygons = unionToPolygons(boardCopper);
    const std::vector<Clip::PathsD> polygons = unionToPolygons(region);
    const double plain = netArea(reachableRegion(region, 1.0));
    // Without the reaches' overlap past the wall the plain road would not get this far.
    ASSERT_GT(netArea(pcbIntersection(reachableRegion(region, 1.0), {rect(4.95, 2, 5.05, 3)})),
              0.01);
    for (const std::size_t count : {std::size_t(1), std::size_t(3)}) {
        SCOPED_TRACE(count);
        const PcbIsolationColumns cut(board, index, copperPolygons, region, polygons, 0.5, count);
        EXPECT_NEAR(cut.reachableArea(1.0), plain, 1e-6 * plain);
        EXPECT_NEAR(netArea(cut.reachable(1.0)), plain, 1e-6 * plain);
    }
}

// A clearance polygon too thin for a width fails it before any column is cut, and only then:
// inside a pour, a slot 0.2 wide (its box tells), one aslant and a ring 0.3 wide round a pad
// (their boxes are wide), and a hole whose copper fingers make its length round many times its
// area, with room for a wide tool in its middle. Widths a hair either side of the slots' and
// the ring's own.
TEST(PcbCopperSuitability, ThinClearanceFailsAWidthOnlyWhereTheToolCannotEnter)
{
    const Clip::PathsD board{rect(0, 0, 20, 10)};
    const Clip::PathD pour = rect(1, 1, 19, 9);
    const auto poured = [&](const Clip::PathsD &holes, const Clip::PathsD &islands) {
        Clip::PathsD copper = pcbDifference({pour}, holes);
        copper.insert(copper.end(), islands.begin(), islands.end());
        return pcbUnion(copper);
    };
    // Half the slant slot's width along each axis.
    const double h = 0.1 / std::sqrt(2.0);
    Clip::PathsD fingers;
    for (int i = 0; i < 20; ++i) {
        const double at = 15.0 + 0.1 * i;
        fingers.push_back(rect(at, 2.99, at + 0.05, 3.5));
        fingers.push_back(rect(at, 4.5, at + 0.05, 5.01));
    }
    const struct
    {
        const char *name;
        Clip::PathsD copper;
        std::vector<double> widths;
        std::vector<bool> isolates;
    } cases[] = {
        {"slot",
         poured({rect(3, 4, 6, 4.2)}, {}),
         {0.15, 0.1995, 0.2005, 0.25},
         {true, true, false, false}},
        {"slant slot",
         poured({{{3 + h, 4 - h}, {5 + h, 6 - h}, {5 - h, 6 + h}, {3 - h, 4 + h}}}, {}),
         {0.15, 0.1995, 0.2005, 0.25},
         {true, true, false, false}},
        {"ring round a pad",
         poured({rect(10, 3, 13, 6)}, {rect(10.3, 3.3, 12.7, 5.7)}),
         {0.25, 0.2995, 0.3005, 0.35},
         {true, true, false, false}},
        {"hole with fingers",
         poured(pcbDifference({rect(15, 3, 17, 5)}, fingers), {}),
         {0.25, 0.5, 0.9, 1.2},
         {true, true, true, false}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const SideRegions side(board, c.copper);
        const auto &[b, boardCopper, region, index, copperPolygons, polygons] = side;
        for (std::size_t i = 0; i < c.widths.size(); ++i)
            EXPECT_EQ(toolWidthIsolatesCopper(b, index, copperPolygons, region, polygons,
                                              c.widths[i], {}, PcbIsolationCheck::Located),
                      c.isolates[i])
                << "width " << c.widths[i];
        int passed = 0, failed = 0;
        compareColumns(board, c.copper, c.widths, {0, 3}, passed, failed);
    }
}

// A width reads the region two widths past its column, not the margin of the widest: a slit
// 0.015 high into a pad ends just left of the seam at x = 10 and opens 0.25 right of it into
// wide clearance. The tool's reach covers the slit only from where it fits, in the clearance
// right of the pad, which a column reading one width past its seam does not hold.
TEST(PcbCopperSuitability, AWidthReadsTwoWidthsPastItsColumn)
{
    const Clip::PathsD pad =
        pcbDifference({rect(7, 3, 10.25, 7)}, {rect(9.985, 4.9, 10.25, 4.915)});
    int passed = 0, failed = 0;
    compareColumns({rect(0, 0, 20, 10)}, pad, {0.3, 0.5}, {2}, passed, failed);
    EXPECT_GT(passed, 0);
}
