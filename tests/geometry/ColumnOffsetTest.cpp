// Offsets a column at a time against the one-run offset of the same set, compared by
// Boost.Geometry: the same region, valid rings, and Stop asked between the columns.

#include "GeometryTestSupport.h"

#include <geometry/Clipper.h>
#include <geometry/internal/ColumnAreaBounds.h>
#include <geometry/internal/RingLevelAside.h>
#include <geometry/RingLevelStop.h>
#include <geometry/internal/RingLevels.h>
#include <geometry/internal/RingRepair.h>
#include <platform/Job.h>
#include <polyclipping/clipper.hpp>

#include <support/StopAtAsk.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <functional>
#include <optional>
#include <cmath>
#include <future>
#include <random>

using namespace GeometryTest;

namespace {

// A board's copper pocket region: the board with a grid of pads as holes, long tracks across
// many columns, a pour with islands inside it, pads a little apart at random so the columns'
// lines fall on every kind of place. Over the column threshold.
Clip::PathsD boardRegion()
{
    Clip::PathsD region{rect(0, 0, 60, 40)};
    std::mt19937 random(7);
    std::uniform_real_distribution<double> jitter(-0.2, 0.2);
    for (int i = 0; i < 38; ++i)
        for (int j = 0; j < 22; ++j) {
            const double x = 2.0 + i * 1.5 + jitter(random);
            const double y = 2.0 + j * 1.5 + jitter(random);
            if (x > 20 && x < 34 && y > 12 && y < 26)
                continue;
            region.push_back(circle(x, y, 0.45, 28, true));
        }
    // Tracks between rows of pads, the width of the gaps narrowed to 0.12 mm.
    for (int j = 0; j < 4; ++j)
        region.push_back(rect(1.0, 2.6 + j * 1.5, 57.5, 0.28, true));
    // A pour with islands in its holes.
    region.push_back(rect(21, 13, 12, 12, true));
    for (int k = 0; k < 5; ++k) {
        region.push_back(circle(23 + k * 2.0, 19, 0.8, 40, false));
        region.push_back(circle(23 + k * 2.0, 19, 0.3, 20, true));
    }
    return region;
}

std::size_t pointsOf(const Clip::PathsD &paths)
{
    std::size_t n = 0;
    for (const Clip::PathD &p : paths)
        n += p.size();
    return n;
}

Clip::PathsD reversed(Clip::PathsD paths)
{
    for (Clip::PathD &p : paths)
        std::reverse(p.begin(), p.end());
    return paths;
}

// The rings of ours with no ring of reference of the same orientation, bounds (within two
// units of the engine's grid) and area (within those two units along its bounds), each reference
// ring matched once.
std::size_t unmatchedRings(const Clip::PathsD &ours, const Clip::PathsD &reference)
{
    struct Box
    {
        double minX, minY, maxX, maxY, area;
        bool used = false;
    };
    const auto boxOf = [](const Clip::PathD &ring) {
        Box b{ring[0].x, ring[0].y, ring[0].x, ring[0].y, Clip::Area(ring)};
        for (const Clip::PointD &p : ring) {
            b.minX = std::min(b.minX, p.x);
            b.minY = std::min(b.minY, p.y);
            b.maxX = std::max(b.maxX, p.x);
            b.maxY = std::max(b.maxY, p.y);
        }
        return b;
    };
    std::vector<Box> boxes;
    for (const Clip::PathD &ring : reference)
        boxes.push_back(boxOf(ring));
    std::sort(boxes.begin(), boxes.end(),
              [](const Box &a, const Box &b) { return a.minX < b.minX; });
    constexpr double kUnits = 2e-4;
    std::size_t unmatched = 0;
    for (const Clip::PathD &ring : ours) {
        const Box b = boxOf(ring);
        const double span = (b.maxX - b.minX) + (b.maxY - b.minY);
        auto it = std::lower_bound(boxes.begin(), boxes.end(), b.minX - kUnits,
                                   [](const Box &box, double x) { return box.minX < x; });
        bool found = false;
        for (; it != boxes.end() && it->minX <= b.minX + kUnits && !found; ++it)
            if (!it->used && std::fabs(it->minY - b.minY) <= kUnits &&
                std::fabs(it->maxX - b.maxX) <= kUnits && std::fabs(it->maxY - b.maxY) <= kUnits &&
                (it->area > 0) == (b.area > 0) && std::fabs(it->area - b.area) <= kUnits * span)
                found = it->used = true;
        if (!found)
            ++unmatched;
    }
    return unmatched;
}

} // namespace

TEST(ColumnOffset, ABoardRegionOffsetByColumnsIsTheOneRunOffset)
{
    const Clip::PathsD region = boardRegion();
    ASSERT_GT(pointsOf(region), 20000u) << "the fixture must be offset by columns";
    for (double delta : {-0.05, -0.3, 0.05, 0.25}) {
        SCOPED_TRACE(delta);
        const Clip::PathsD whole = Clip::InflatePaths(region, delta, Clip::JoinType::Round,
                                                      Clip::EndType::Polygon, 2.0, 4);
        const Clip::PathsD columns = Clip::InflatePathsByColumns(
            region, delta, Clip::JoinType::Round, Clip::EndType::Polygon, 2.0, 4);
        // Boost's validity check takes seconds on a set this size: asked of one growth, where
        // the columns' parts meet and join most.
        if (delta == 0.05)
            EXPECT_EQ(invalidReason(columns), "");
        EXPECT_EQ(columns.size(), whole.size());
        // What either holds beyond the other, by Boost: rounding at the engine's unit only.
        // Ring by ring, the engine's rounding apart: a column's sweep rounds where it crosses
        // other edges on other scan lines than the whole set's does.
        EXPECT_EQ(unmatchedRings(columns, whole), 0u);
        EXPECT_NEAR(Clip::Area(columns), Clip::Area(whole), 1e-5 * double(whole.size()));
        EXPECT_NEAR(Clip::InflatedAreaByColumns(region, delta, Clip::JoinType::Round,
                                                Clip::EndType::Polygon, 2.0, 4),
                    Clip::Area(whole), 1e-5 * double(whole.size()));

        // Turned round, the set is offset as the engine would: holes grow where outers shrink.
        const Clip::PathsD turned = Clip::InflatePathsByColumns(
            reversed(region), delta, Clip::JoinType::Round, Clip::EndType::Polygon, 2.0, 4);
        EXPECT_EQ(turned.size(), whole.size());
        EXPECT_EQ(unmatchedRings(reversed(turned), whole), 0u);
    }
}

namespace {

// A checkerboard of squares touching at their corners inside a board, their edges cut into
// short pieces: the column lines lie on vertex x, so they pass through the touches, through
// vertices amid edges and across rings. Under the offsets' column threshold, over the area's.
Clip::PathsD touchingSquares(int n = 40)
{
    Clip::PathsD region{rect(-1, -1, n + 2, n + 2)};
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            if ((i + j) % 2 != 0)
                continue;
            const double x = i, y = j;
            Clip::PathD square;
            const double corners[5][2] = {{x, y}, {x, y + 1}, {x + 1, y + 1}, {x + 1, y}, {x, y}};
            // Clockwise: holes in the board.
            for (int side = 0; side < 4; ++side)
                for (int k = 0; k < 4; ++k) {
                    const double t = k / 4.0;
                    square.push_back({corners[side][0] + t * (corners[side + 1][0] - corners[side][0]),
                                      corners[side][1] + t * (corners[side + 1][1] - corners[side][1])});
                }
            region.push_back(square);
        }
    return region;
}

} // namespace

TEST(ColumnOffset, GrownAreaByColumnsIsTheOneRunAreaWhereLinesCrossTouchesAndVertices)
{
    const Clip::PathsD region = touchingSquares();
    ASSERT_GT(pointsOf(region), 8000u) << "the area must be summed over columns";
    ASSERT_LT(pointsOf(region), 16384u) << "below the offsets' columns";
    for (const bool turned : {false, true}) {
        const Clip::PathsD set = turned ? reversed(region) : region;
        for (double delta : {-0.3, -0.05, 0.05, 0.2, 0.6}) {
            SCOPED_TRACE(testing::Message() << "delta " << delta << (turned ? " turned" : ""));
            const double whole = Clip::Area(Clip::InflatePaths(
                set, delta, Clip::JoinType::Round, Clip::EndType::Polygon, 2.0, 4));
            const double columns = Clip::InflatedAreaByColumns(
                set, delta, Clip::JoinType::Round, Clip::EndType::Polygon, 2.0, 4);
            // The engine's unit along every crossing of a line at most.
            EXPECT_NEAR(columns, whole, 1e-6 * std::fabs(whole) + 1e-4);
        }
    }
}

TEST(ColumnOffset, SmallSetsAndOpenPathsAreOffsetInOneRun)
{
    const Clip::PathsD small{rect(0, 0, 10, 10), circle(5, 5, 1, 64, true)};
    EXPECT_EQ(
        Clip::InflatePathsByColumns(small, -0.2, Clip::JoinType::Round, Clip::EndType::Polygon, 2.0,
                                    4),
        Clip::InflatePaths(small, -0.2, Clip::JoinType::Round, Clip::EndType::Polygon, 2.0, 4));
    const Clip::PathsD line{{{0, 0}, {10, 0}, {10, 5}}};
    EXPECT_EQ(
        Clip::InflatePathsByColumns(line, 0.5, Clip::JoinType::Round, Clip::EndType::Round, 2.0, 4),
        Clip::InflatePaths(line, 0.5, Clip::JoinType::Round, Clip::EndType::Round, 2.0, 4));
}

// Paths of fewer than three points bound nothing: wherever they sit among a large set's rings,
// the columns cut, offset and sum the rings alone, the same rings as without them.
TEST(ColumnOffset, PathsOfFewerThanThreePointsLeaveTheColumnsAsTheRingsAlone)
{
    const Clip::PathsD region = boardRegion();
    const Clip::PathD dot{{30.0, 20.0}};
    const Clip::PathD stroke{{1.0, 1.0}, {59.0, 39.0}};
    const struct
    {
        const char *name;
        std::vector<std::size_t> at; // where a stray path goes, in the set with them
    } cases[]{{"first", {0}}, {"amid the rings", {5, 300}}, {"last", {region.size()}}};
    const double delta = -0.3;
    const Clip::PathsD rings = Clip::InflatePathsByColumns(region, delta, Clip::JoinType::Round,
                                                           Clip::EndType::Polygon, 2.0, 4);
    const double area = Clip::InflatedAreaByColumns(region, delta, Clip::JoinType::Round,
                                                    Clip::EndType::Polygon, 2.0, 4);
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << ", delta " << delta);
        Clip::PathsD set = region;
        for (std::size_t k = 0; k < c.at.size(); ++k)
            set.insert(set.begin() + static_cast<std::ptrdiff_t>(c.at[k]),
                       k % 2 == 0 ? stroke : dot);
        set.insert(set.begin() + static_cast<std::ptrdiff_t>(c.at.front()), Clip::PathD{});
        EXPECT_EQ(Clip::InflatePathsByColumns(set, delta, Clip::JoinType::Round,
                                              Clip::EndType::Polygon, 2.0, 4),
                  rings);
        EXPECT_EQ(Clip::InflatedAreaByColumns(set, delta, Clip::JoinType::Round,
                                              Clip::EndType::Polygon, 2.0, 4),
                  area);
    }
}

// Stop reaches in between the columns of one offset under a job's scope, and the asking ends
// where it said stop.
TEST(ColumnOffset, StopIsAskedBetweenTheColumnsOfOneOffset)
{
    const Clip::PathsD region = boardRegion();
    const auto offset = [&region] {
        return Clip::InflatePathsByColumns(region, -0.05, Clip::JoinType::Round,
                                           Clip::EndType::Polygon, 2.0, 4);
    };
    StopAtAsk whole(0);
    {
        const Utility::RingLevelJobScope scope(whole);
        offset();
    }
    // A column for about every four thousand vertices.
    EXPECT_GE(whole.asks, int(pointsOf(region) / 4096));
    for (int at : {1, 2, whole.asks / 2, whole.asks}) {
        SCOPED_TRACE(at);
        StopAtAsk job(at);
        const Utility::RingLevelJobScope scope(job);
        EXPECT_THROW(offset(), JobCancelled);
        EXPECT_EQ(job.asks, at);
    }
    StopAtAsk unasked(1);
    EXPECT_NO_THROW(offset());
    EXPECT_EQ(unasked.asks, 0);
}

namespace {

// The rings as sets of vertices, each from its least vertex, sorted: what two offsets hold
// whatever order they give their rings in and wherever they start them.
std::vector<std::vector<std::pair<double, double>>> ringSet(const Clip::PathsD &paths)
{
    std::vector<std::vector<std::pair<double, double>>> rings;
    for (const Clip::PathD &path : paths) {
        std::vector<std::pair<double, double>> ring;
        for (const Clip::PointD &p : path)
            ring.emplace_back(p.x, p.y);
        std::rotate(ring.begin(), std::min_element(ring.begin(), ring.end()), ring.end());
        rings.push_back(std::move(ring));
    }
    std::sort(rings.begin(), rings.end());
    return rings;
}

} // namespace

// With the vertices the column lines put on straight runs taken out, the joined columns hold
// the one run's rings: vertex for vertex where the sweeps round alike (squares touching on the
// lines, vertices lying on them, rings across every line), and where round joins cross one
// another at grazing angles, the same rings by bounds and the same region by Boost, within the
// offset's arc tolerance along the rings.
TEST(ColumnOffset, ColumnsAsOneRunHoldTheOneRunRings)
{
    struct Case
    {
        const char *name;
        Clip::PathsD region;
        bool sameVertices;
    };
    const std::vector<Case> cases{{"touching squares", touchingSquares(64), true},
                                  {"board", boardRegion(), false}};
    for (const Case &c : cases) {
        ASSERT_GT(pointsOf(c.region), 20000u) << "the fixture must be offset by columns";
        for (const bool turned : {false, true})
            for (double delta : {-0.05, 0.05, 0.25, 0.6}) {
                SCOPED_TRACE(testing::Message()
                             << c.name << " delta " << delta << (turned ? " turned" : ""));
                const Clip::PathsD set = turned ? reversed(c.region) : c.region;
                const Clip::PathsD whole = Clip::InflatePaths(
                    set, delta, Clip::JoinType::Round, Clip::EndType::Polygon, 2.0, 4);
                const Clip::PathsD joined = Clip::InflatePathsByColumnsAsOneRun(
                    set, delta, Clip::JoinType::Round, Clip::EndType::Polygon, 2.0, 4);
                if (c.sameVertices) {
                    EXPECT_TRUE(ringSet(joined) == ringSet(whole));
                    continue;
                }
                EXPECT_EQ(joined.size(), whole.size());
                EXPECT_EQ(unmatchedRings(joined, whole), 0u);
                // Boost takes rings counter-clockwise round their regions.
                const Clip::PathsD a = turned ? reversed(whole) : whole;
                const Clip::PathsD b = turned ? reversed(joined) : joined;
                double length = 0.0;
                for (const Clip::PathD &ring : a)
                    for (std::size_t i = 0; i < ring.size(); ++i)
                        length += std::hypot(ring[i].x - ring[(i + 1) % ring.size()].x,
                                             ring[i].y - ring[(i + 1) % ring.size()].y);
                // The engine's default arc tolerance at this precision, a quarter unit per
                // decade of the offset.
                const double tolerance = std::log10(2.0 + std::fabs(delta) * 1e4) * 0.25e-4;
                EXPECT_LE(boostDifferenceArea(a, b) + boostDifferenceArea(b, a),
                          tolerance * length);
            }
    }
}

// Work dropped unread (a level offset ahead on a guess the level did not take) stops at its
// next check, its columns left on the workers skipped: next to no processor time, and the
// job's Stop asked no more often than for the whole. Not dropped, it is the same offset.
TEST(ColumnOffset, DroppedWorkStopsAtItsNextCheck)
{
    Clip::PathsD region;
    // Four boards side by side: the columns outweigh the planning by far.
    for (int k = 0; k < 4; ++k)
        for (Clip::PathD ring : boardRegion()) {
            for (Clip::PointD &p : ring)
                p.x += 61.0 * k;
            region.push_back(std::move(ring));
        }
    const struct
    {
        const char *name;
        std::function<double()> run;
    } cases[] = {{"offset",
                  [&region] {
                      return Clip::Area(Clip::InflatePathsByColumns(
                          region, -0.05, Clip::JoinType::Round, Clip::EndType::Polygon, 2.0, 4));
                  }},
                 {"area", [&region] {
                      return Clip::InflatedAreaByColumns(region, 0.05, Clip::JoinType::Round,
                                                         Clip::EndType::Polygon, 2.0, 4);
                  }}};
    const auto cpu = [] { return double(std::clock()) / CLOCKS_PER_SEC; };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        StopAtAsk whole(0);
        double full = 0.0, fullCpu = cpu();
        {
            const Utility::RingLevelJobScope scope(whole);
            full = c.run();
        }
        fullCpu = cpu() - fullCpu;

        std::atomic<bool> dropped{false};
        StopAtAsk kept(0);
        {
            const Utility::RingLevelJobScope scope(kept);
            const Utility::RingLevelDropScope drop(dropped);
            EXPECT_EQ(c.run(), full);
        }
        EXPECT_EQ(kept.asks, whole.asks);

        dropped = true;
        // Dropped work stops the columns also from inside work of its own that was not
        // dropped (an aside task run within it).
        for (const bool within : {false, true}) {
            SCOPED_TRACE(within ? "within" : "alone");
            std::atomic<bool> undropped{false};
            StopAtAsk gone(0);
            double droppedCpu = cpu();
            {
                const Utility::RingLevelJobScope scope(gone);
                const Utility::RingLevelDropScope drop(dropped);
                std::optional<Utility::RingLevelDropScope> inner;
                if (within)
                    inner.emplace(undropped);
                EXPECT_THROW(c.run(), JobCancelled);
            }
            droppedCpu = cpu() - droppedCpu;
            EXPECT_LE(gone.asks, whole.asks);
            EXPECT_LT(droppedCpu, fullCpu / 4) << droppedCpu << " s against " << fullCpu << " s";
        }
        // Outside the scope the flag is nobody's.
        EXPECT_EQ(Utility::ringLevelDropScope(), nullptr);
        EXPECT_EQ(c.run(), full);
    }
}

// After a level's columns are taken its parts are repaired into one set and simplified, each
// long on a whole board: Stop said at any ask from there on still ends the work, and there is
// an ask in each of them (a repair of touching rings, the simplify after the offset's own).
// Other work runs the repair inside tasks shared out: there it asks nothing, or how often Stop
// is asked would hang on which tasks the waiting thread took.
TEST(ColumnOffset, StopReachesIntoTheRepairAndTheSimplifyAfterTheColumns)
{
    // Squares side by side, each sharing its edges with its neighbours the other way round:
    // the repair splits, pairs and drops edges throughout before one square is left.
    ClipperLib::Paths tiles;
    for (ClipperLib::cInt i = 0; i < 150; ++i)
        for (ClipperLib::cInt j = 0; j < 150; ++j) {
            const ClipperLib::cInt x = i * 100, y = j * 100;
            tiles.push_back({{x, y}, {x + 100, y}, {x + 100, y + 100}, {x, y + 100}});
        }
    const Clip::PathsD region = boardRegion();
    const auto columnAsks = [&region] {
        StopAtAsk job(0);
        const Utility::RingLevelJobScope scope(job);
        Clip::InflatePathsByColumns(region, -0.05, Clip::JoinType::Round, Clip::EndType::Polygon,
                                    2.0, 4);
        return job.asks;
    };
    const struct
    {
        const char *name;
        std::function<void()> run;
        // How many asks come before the stretch asked of.
        std::function<int()> before;
    } cases[] = {
        {"repair",
         [&tiles] {
             const Utility::RingLevelStepAsks steps;
             const auto repaired = Clip::Bridge::repairRings(tiles, false);
             ASSERT_EQ(repaired.rings.size(), 1u);
             EXPECT_EQ(ClipperLib::Area(repaired.rings[0]), 15000.0 * 15000.0);
         },
         [] { return 0; }},
        {"level offset", [&region] { Utility::Internal::offsetLevelByColumns(region, -0.05, 4); },
         columnAsks},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        StopAtAsk whole(0);
        {
            const Utility::RingLevelJobScope scope(whole);
            c.run();
        }
        const int before = c.before();
        ASSERT_GT(whole.asks, before) << "no ask in the stretch";
        for (int at = before + 1; at <= whole.asks; ++at) {
            SCOPED_TRACE(at);
            StopAtAsk job(at);
            const Utility::RingLevelJobScope scope(job);
            EXPECT_THROW(c.run(), JobCancelled);
            EXPECT_EQ(job.asks, at);
        }
    }
    // Outside a level's offset the repair runs inside work shared out, and asks nothing.
    StopAtAsk shared(1);
    const Utility::RingLevelJobScope scope(shared);
    EXPECT_EQ(Clip::Bridge::repairRings(tiles, false).rings.size(), 1u);
    EXPECT_EQ(shared.asks, 0);
}

// An offset handed to the workers beside the level loop and dropped unread while a worker
// runs it (a guessed step the level did not take, or all of them at a Stop) stops at its next
// check instead of holding the worker to its end; kept, it runs to the end and asks the
// level's job nothing.
TEST(ColumnOffset, AsideOffsetDroppedWhileRunningStopsAtItsNextCheck)
{
    const Clip::PathsD region = boardRegion();
    const double full = Clip::InflatedAreaByColumns(region, 0.05, Clip::JoinType::Round,
                                                    Clip::EndType::Polygon, 2.0, 4);
    for (const bool drop : {true, false}) {
        SCOPED_TRACE(drop ? "dropped" : "kept");
        std::promise<void> started, go;
        std::promise<bool> stopped;
        std::shared_future<void> goFuture = go.get_future().share();
        std::future<bool> stoppedFuture = stopped.get_future();
        StopAtAsk job(1);
        const Utility::RingLevelJobScope scope(job);
        Utility::AsideTask<double> task([&, goFuture] {
            started.set_value();
            goFuture.wait();
            try {
                const double area = Clip::InflatedAreaByColumns(region, 0.05, Clip::JoinType::Round,
                                                                Clip::EndType::Polygon, 2.0, 4);
                stopped.set_value(false);
                return area;
            } catch (const JobCancelled &) {
                stopped.set_value(true);
                throw;
            }
        });
        if (drop) {
            // Begun on a worker, then dropped before its first check.
            started.get_future().wait();
            task = Utility::AsideTask<double>();
            go.set_value();
            EXPECT_TRUE(stoppedFuture.get());
        } else {
            go.set_value();
            EXPECT_EQ(task.take(), full);
            EXPECT_FALSE(stoppedFuture.get());
        }
        EXPECT_EQ(job.asks, 0);
    }
}

namespace {

// Squares apart from each other, over the area's column threshold: convex rings, whose
// growth the bound of a column comes closest to.
Clip::PathsD apartSquares()
{
    Clip::PathsD out;
    for (int i = 0; i < 30; ++i)
        for (int j = 0; j < 24; ++j)
            out.push_back(rect(i * 0.7, j * 0.7, 0.5, 0.5));
    return out;
}

// A level's rings: the region offset by delta as the levels offset it.
Clip::PathsD levelOf(const Clip::PathsD &region, double delta)
{
    return Clip::SimplifyPaths(Clip::InflatePathsByColumns(region, delta, Clip::JoinType::Round,
                                                           Clip::EndType::Polygon, 2.0, 4),
                               0.001, true);
}

} // namespace

// Whether the growth falls short of a reference by the limit is decided as the full sum of
// the columns decides it, on either side of the limit and far from it, and where a value is
// given it is the full sum's own.
TEST(ColumnOffset, GrowthShortOfALimitIsDecidedAsTheFullSumDecidesIt)
{
    struct Fixture
    {
        const char *name;
        Clip::PathsD rings;
        double delta;
        // Whether a far shortfall must be settled before the columns' end.
        bool settles;
    };
    const Clip::PathsD board = boardRegion();
    const std::vector<Fixture> fixtures{
        {"board level", levelOf(board, -0.05), 0.05, true},
        {"board level, far step", levelOf(board, -0.3), 0.3, true},
        {"touching squares", levelOf(touchingSquares(), -0.05), 0.05, true},
        {"squares apart", apartSquares(), 0.05, true},
        {"one run", {rect(0, 0, 10, 10), circle(5, 5, 1, 64, true), rect(7, 1, 2, 1, true)},
         0.1, true},
        // A needle out of a side and back: the growth caps its tip with a half disc.
        {"needle", {{{0, 0}, {10, 0}, {10, 4}, {14, 4}, {10, 4}, {10, 10}, {0, 10}}}, 1.0, true},
        // Turned round: left to the full sum.
        {"board level turned", reversed(levelOf(board, -0.05)), 0.05, false},
    };
    constexpr double kLimit = 0.05;
    for (const Fixture &f : fixtures) {
        const double full = Clip::InflatedAreaByColumns(f.rings, f.delta, Clip::JoinType::Round,
                                                        Clip::EndType::Polygon, 2.0, 4);
        // How far the reference lies above the full sum.
        const struct
        {
            const char *name;
            double shortfall;
        } cases[]{{"just short", kLimit + 1e-7},
                  {"just not short", kLimit - 1e-7},
                  {"far short", kLimit + 0.2 * std::fabs(full)},
                  {"far not short", 0.0},
                  {"beyond on the other side", -2 * kLimit}};
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << f.name << ", " << c.name);
            const double reference = full + c.shortfall;
            const std::optional<double> early =
                Clip::InflatedAreaUnlessShort(f.rings, f.delta, 4, reference, kLimit);
            const bool fails = std::fabs(full - reference) >= kLimit;
            EXPECT_EQ(!early || std::fabs(*early - reference) >= kLimit, fails);
            if (early)
                EXPECT_EQ(*early, full);
            if (c.shortfall > 1.0 && f.settles)
                EXPECT_FALSE(early.has_value()) << "the columns left were offset all the same";
        }
    }
}

// A few columns of a set opened on their own (shrunk by the step and grown back) show it
// falling short only when Boost.Geometry's opening of the whole does, by as much; and where
// they show it, the level's own growth check fails too. On a board's level with gaps narrower
// than the step, where they must show it, also placed off the middle and turned; on pads
// wide apart, where the opening loses no more than its corners; and turned round, where they
// tell nothing.
TEST(ColumnOffset, OpeningShownShortByAFewColumnsIsShortAsAWhole)
{
    const auto placed = [](const Clip::PathsD &paths, double degrees, double dx, double dy) {
        const double a = degrees * M_PI / 180.0, c = std::cos(a), s = std::sin(a);
        Clip::PathsD out = paths;
        for (Clip::PathD &ring : out)
            for (Clip::PointD &p : ring)
                p = {c * p.x - s * p.y + dx, s * p.x + c * p.y + dy};
        return out;
    };
    Clip::PathsD apart{rect(0, 0, 120, 90)};
    for (int i = 0; i < 30; ++i)
        for (int j = 0; j < 22; ++j)
            apart.push_back(circle(4.0 + i * 3.8, 4.0 + j * 3.8, 0.6, 32, true));
    const Clip::PathsD board = levelOf(boardRegion(), -0.05);
    struct Fixture
    {
        const char *name;
        Clip::PathsD rings;
        double step;
        // Whether its opening loses enough for the first columns to show it.
        bool shows;
    };
    const std::vector<Fixture> fixtures{
        {"board level", board, 0.1, true},
        {"board level off the middle, turned", placed(board, 31.0, 143.5, -61.25), 0.1, true},
        {"pads apart", apart, 0.5, false},
        {"board level turned round", reversed(board), 0.1, false},
    };
    // An engraving bit's growth check, and the levels' ask of the columns: eight times it.
    constexpr double kLimit = 0.0435;
    constexpr double kShown = 8 * kLimit;
    for (const Fixture &f : fixtures) {
        SCOPED_TRACE(f.name);
        ASSERT_GE(pointsOf(f.rings), std::size_t(16384)) << "under the columns' threshold";
        const bool turned = Clip::Area(f.rings) < 0;
        const double lost =
            turned ? 0.0 : regionArea(f.rings) - boostOpeningArea(f.rings, f.step, 64);
        const bool shown = Clip::OpeningFallsShort(f.rings, -f.step, 4, kShown);
        EXPECT_EQ(shown, f.shows) << "the opening loses " << lost << " mm^2";
        if (shown) {
            EXPECT_GE(lost, kShown * 0.999);
            // The level's own check: the step's offset grown back falls short of the level.
            const std::optional<double> grown = Clip::InflatedAreaUnlessShort(
                levelOf(f.rings, -f.step), f.step, 4, Clip::Area(f.rings), kLimit);
            EXPECT_TRUE(!grown || Clip::Area(f.rings) - *grown >= kLimit);
        }
        // More than the whole opening loses is never shown.
        if (!turned)
            EXPECT_FALSE(Clip::OpeningFallsShort(f.rings, -f.step, 4, 1.5 * lost + 1e-3));
    }
}

// A level offset unless it holds a small ring gives either the offset itself or a proof that
// the offset, simplified as a level is, holds a ring smaller than the limit: on a board whose
// pour holds tiny islands of the region (which an inward step leaves a few square micrometres)
// and on the board alone, where most steps leave none.
TEST(ColumnOffset, OffsetUnlessSmallRingIsTheOffsetOrHoldsASmallRing)
{
    Clip::PathsD islands = boardRegion();
    for (int k = 0; k < 6; ++k)
        islands.push_back(rect(21.7 + k * 1.9, 15.0, 0.13, 0.13));
    const struct
    {
        const char *name;
        Clip::PathsD region;
        double delta;
        double limit;
        // Whether the columns must settle it without the whole offset.
        bool settles;
    } cases[]{
        {"islands, inward step", islands, -0.05, 0.001, true},
        {"islands, limit below them", islands, -0.05, 1e-4, false},
        {"islands, outward step", islands, 0.05, 0.001, false},
        {"board, inward step", boardRegion(), -0.05, 0.001, false},
        {"board, far step", boardRegion(), -0.3, 0.001, false},
        {"board turned", reversed(islands), -0.05, 0.001, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const Clip::PathsD whole = Clip::InflatePathsByColumns(
            c.region, c.delta, Clip::JoinType::Round, Clip::EndType::Polygon, 2.0, 4);
        const bool small =
            Utility::Internal::holdsSmallRing(Clip::SimplifyPaths(whole, 0.001, true), c.limit);
        const std::optional<Clip::PathsD> early =
            Clip::InflatePathsByColumnsUnlessSmallRing(c.region, c.delta, 4, c.limit);
        if (early)
            EXPECT_EQ(*early, whole);
        else
            EXPECT_TRUE(small) << "no ring of the offset is that small";
        if (c.settles)
            EXPECT_FALSE(early.has_value()) << "the small islands were not found";
        // The level's own step: the same answer, and the same rings when they are made.
        const std::optional<Clip::PathsD> level =
            Utility::Internal::offsetLevelByColumnsUnlessSmallRing(c.region, c.delta, 4, c.limit);
        EXPECT_EQ(level.has_value(), early.has_value());
        if (level)
            EXPECT_EQ(*level, Utility::Internal::offsetLevelByColumns(c.region, c.delta, 4));
    }
}

namespace {

ClipperLib::Path intRing(std::initializer_list<ClipperLib::IntPoint> points, bool hole = false)
{
    ClipperLib::Path ring(points);
    if ((ClipperLib::Area(ring) < 0) != hole)
        std::reverse(ring.begin(), ring.end());
    return ring;
}

ClipperLib::Path intStar(ClipperLib::cInt cx, ClipperLib::cInt cy, double outer, double inner,
                         int tips)
{
    ClipperLib::Path ring;
    for (int i = 0; i < 2 * tips; ++i) {
        const double a = 3.14159265358979 * i / tips, r = i % 2 ? inner : outer;
        ring.push_back({cx + std::llround(r * std::cos(a)), cy + std::llround(r * std::sin(a))});
    }
    return ring;
}

} // namespace

// The growth check stops early on bounds each column's kept area must stay under: however the
// lines cut the rings, on concave, holed and needle rings and on rings of a few units, where
// the engine's rounding is most of the growth.
TEST(ColumnAreaBounds, EachColumnKeepsNoMoreThanItsBound)
{
    struct Fixture
    {
        const char *name;
        ClipperLib::Paths rings;
        std::vector<ClipperLib::cInt> lines;
    };
    // A hole round a part of the region grown with round joins, as a level's holes are: many
    // short edges, each turning a little against the region.
    const auto roundedHole = [](ClipperLib::cInt x, ClipperLib::cInt y, double grow) {
        ClipperLib::ClipperOffset offset(2.0, 20.0);
        offset.AddPath(intRing({{x, y}, {x + 2500, y}, {x + 2500, y + 900}, {x, y + 900}}),
                       ClipperLib::jtRound, ClipperLib::etClosedPolygon);
        ClipperLib::Paths grown;
        offset.Execute(grown, grow);
        ClipperLib::Path hole = grown.front();
        if (ClipperLib::Area(hole) > 0)
            std::reverse(hole.begin(), hole.end());
        return hole;
    };
    const std::vector<Fixture> fixtures{
        {"comb",
         {intRing({{0, 0}, {9000, 0}, {9000, 5000}, {7000, 5000}, {7000, 1000}, {5000, 1000},
                   {5000, 5000}, {3000, 5000}, {3000, 1000}, {1000, 1000}, {1000, 5000},
                   {0, 5000}})},
         {999, 1000, 1001, 4000, 5000, 6999, 8999}},
        {"star", {intStar(0, 0, 5000, 1500, 7)}, {-3001, -1500, -7, 0, 1, 1499, 2500, 4000}},
        {"square with holes",
         {intRing({{0, 0}, {10000, 0}, {10000, 10000}, {0, 10000}}),
          intRing({{2000, 2000}, {4000, 2000}, {4000, 8000}, {2000, 8000}}, true),
          intRing({{6000, 3000}, {6010, 3000}, {6010, 3010}}, true)},
         {1999, 2000, 3000, 4001, 6000, 6005, 6010}},
        {"needle",
         {intRing({{0, 0}, {1000, 0}, {1000, 400}, {1400, 400}, {1000, 400}, {1000, 1000},
                   {0, 1000}})},
         {500, 1000, 1001, 1200, 1399, 1400, 1401}},
        {"unit triangle", {intRing({{0, 0}, {1, 0}, {0, 1}})}, {0, 1}},
        {"two-unit square", {intRing({{0, 0}, {2, 0}, {2, 2}, {0, 2}})}, {1}},
        {"three-unit sliver", {intRing({{0, 0}, {3, 1}, {1, 1}})}, {1, 2}},
        {"specks apart",
         {intRing({{0, 0}, {1, 0}, {1, 1}}), intRing({{5, 0}, {8, 0}, {8, 2}}),
          intRing({{20, 20}, {22, 20}, {21, 23}})},
         {1, 3, 5, 7, 21}},
        // Edges along lines and a little off them on either side, where an edge's strip
        // lies mostly in one column: a bar, a plate with a slot, and a frame's hole.
        {"bar beside lines",
         {intRing({{0, 0}, {20000, 0}, {20000, 600}, {0, 600}})},
         {-700, -1, 1, 300, 599, 601, 1800, 19999, 20000, 20240, 21000}},
        {"plate with a slot",
         {intRing({{0, 0}, {12000, 0}, {12000, 9000}, {0, 9000}}),
          intRing({{3000, 2000}, {9000, 2000}, {9000, 2500}, {3000, 2500}}, true)},
         {2000, 2999, 3001, 3300, 6000, 8760, 9000, 9250}},
        {"diamond",
         {intRing({{0, -5000}, {5000, 0}, {0, 5000}, {-5000, 0}})},
         {-5600, -5001, -4999, -1000, 0, 2500, 4990, 5001, 5300}},
        // A round hole narrower than the growth, far from the lines: its edges are short
        // beside the growth, and its strips overlap less than at an arc wider than it.
        {"plate with a pinhole",
         {intRing({{0, 0}, {40000, 0}, {40000, 40000}, {0, 40000}}),
          [] {
              ClipperLib::Path hole = intStar(20000, 20000, 800, 800, 32);
              std::reverse(hole.begin(), hole.end());
              return hole;
          }()},
         {10000, 30000}},
        {"plate with rounded holes",
         {intRing({{0, 0}, {12000, 0}, {12000, 9000}, {0, 9000}}), roundedHole(2000, 2000, 700),
          roundedHole(6000, 5000, 1500)},
         {1300, 2000, 2600, 3400, 4500, 5201, 6000, 7500, 9000, 10200}},
        {"slanted frame",
         {intRing({{0, 0}, {9000, 1000}, {8000, 9000}, {-1000, 8000}}),
          intRing({{1500, 1700}, {7300, 2400}, {6700, 7400}, {800, 6800}}, true)},
         {-1000, 700, 800, 1500, 1600, 6700, 7300, 7400, 8000, 9000}},
    };
    for (const Fixture &f : fixtures)
        for (const double delta : {0.5, 1.0, 3.0, 10.0, 250.0, 1200.0}) {
            SCOPED_TRACE(testing::Message() << f.name << ", delta " << delta);
            const auto columns = Clip::Bridge::columnAreasAndBounds(f.rings, delta, 4, f.lines);
            ASSERT_EQ(columns.size(), f.lines.size() + 1);
            for (std::size_t c = 0; c < columns.size(); ++c)
                EXPECT_LE(columns[c].first, columns[c].second) << "column " << c;
        }
}
