// The parallel union, the ring repair's side-by-side search and a level's ring filing on the
// shared workers: the same region or chains as the work on one thread, also when called from
// tasks that hold every worker.

#include <geometry/ClipperHelper.h>
#include <geometry/Clipper.h>
#include <geometry/RegionOps.h>
#include <geometry/SegmentCrossing.h>
#include <geometry/internal/LevelFiling.h>
#include <geometry/internal/RingChainState.h>
#include <geometry/internal/RingLevels.h>
#include <geometry/internal/RingRepair.h>
#include <geometry/mesh/SharedEach.h>
#include <geometry/mesh/ThreadPool.h>

#include <gtest/gtest.h>
#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <thread>
#include <vector>

namespace {

// Two grids of side x side squares of 0.8 on a pitch of 1, the second shifted by half: a
// region with a hole in every cell, in units of 1 / 1000.
Clip::Paths64 shiftedGrids(int side)
{
    Clip::Paths64 out;
    for (const std::int64_t offset : {0, 500})
        for (std::int64_t i = 0; i < side; ++i)
            for (std::int64_t j = 0; j < side; ++j) {
                const std::int64_t x = i * 1000 + offset, y = j * 1000 + offset;
                out.push_back({{x, y}, {x + 800, y}, {x + 800, y + 800}, {x, y + 800}});
            }
    return out;
}

ClipperLib::Paths enginePaths(const Clip::Paths64 &paths)
{
    ClipperLib::Paths out;
    for (const Clip::Path64 &path : paths) {
        ClipperLib::Path ring;
        for (const Clip::Point64 &p : path)
            ring.push_back({p.x, p.y});
        out.push_back(std::move(ring));
    }
    return out;
}

double engineArea(const ClipperLib::Paths &rings)
{
    double sum = 0.0;
    for (const ClipperLib::Path &ring : rings)
        sum += ClipperLib::Area(ring);
    return sum;
}

// A region's columns summed on the workers settle a shortfall as the full sum decides it, from
// threads asking at once: each column's area is handed over as its worker finishes it.
TEST(RegionThreads, GrowthShortfallSettlesOnTheWorkersAsTheFullSum)
{
    Clip::PathsD region;
    for (const Clip::Path64 &square : shiftedGrids(60)) {
        Clip::PathD ring;
        for (const Clip::Point64 &p : square)
            ring.push_back({double(p.x) / 1000, double(p.y) / 1000});
        region.push_back(std::move(ring));
    }
    const Clip::PathsD level =
        Clip::SimplifyPaths(Clip::InflatePathsByColumns(region, -0.05, Clip::JoinType::Round,
                                                        Clip::EndType::Polygon, 2.0, 4),
                            0.001, true);
    std::size_t points = 0;
    for (const Clip::PathD &ring : level)
        points += ring.size();
    ASSERT_GT(points, 4096u) << "the area must be summed over columns";
    const double full = Clip::InflatedAreaByColumns(level, 0.05, Clip::JoinType::Round,
                                                    Clip::EndType::Polygon, 2.0, 4);
    constexpr double kLimit = 0.01;
    std::vector<std::thread> threads;
    std::vector<std::optional<double>> answers(6);
    for (std::size_t k = 0; k < answers.size(); ++k)
        threads.emplace_back([&, k] {
            // Far short, and just not short.
            const double reference = k % 2 == 0 ? full + 0.3 * full : full + kLimit * 0.999;
            answers[k] = Clip::InflatedAreaUnlessShort(level, 0.05, 4, reference, kLimit);
        });
    for (std::thread &t : threads)
        t.join();
    for (std::size_t k = 0; k < answers.size(); ++k) {
        SCOPED_TRACE(k);
        if (k % 2 == 0) {
            EXPECT_FALSE(answers[k].has_value());
        } else {
            ASSERT_TRUE(answers[k].has_value());
            EXPECT_EQ(*answers[k], full);
        }
    }
}

TEST(RegionThreads, ParallelUnionIsTheUnionOnOneThread)
{
    // 4050 paths on 4 threads: four batches, then two rounds of merges.
    const Clip::Paths64 paths = shiftedGrids(45);
    const Clip::Paths64 serial = Utility::unionPaths64Batch(paths);
    const Clip::Paths64 parallel = Utility::unionPaths64Parallel(paths, 4);
    EXPECT_EQ(Clip::Area(parallel), Clip::Area(serial));
    EXPECT_EQ(parallel.size(), serial.size());
}

TEST(RegionThreads, LargeRingRepairKeepsTheEnginesArea)
{
    // Tens of thousands of segments: the plain and the steep search run side by side.
    ClipperLib::Clipper clipper;
    clipper.AddPaths(enginePaths(shiftedGrids(60)), ClipperLib::ptSubject, true);
    ClipperLib::Paths raw;
    ASSERT_TRUE(
        clipper.Execute(ClipperLib::ctUnion, raw, ClipperLib::pftNonZero, ClipperLib::pftNonZero));
    const Clip::Bridge::RepairedRings fast =
        Clip::Bridge::repairRings(raw, true, Clip::Bridge::RepairSearch::Shortcuts);
    const Clip::Bridge::RepairedRings full =
        Clip::Bridge::repairRings(raw, true, Clip::Bridge::RepairSearch::Full);
    EXPECT_EQ(engineArea(full.rings), engineArea(raw));
    EXPECT_TRUE(fast.rings == full.rings);
    EXPECT_EQ(fast.parents, full.parents);
}

// Rectangles in rows cut into columns, each part with a vertex of its own on the column line
// it shares with the next: the repair splits the lines' edges and joins every row's parts.
ClipperLib::Paths partsInColumns(int columns, int rows)
{
    const ClipperLib::cInt width = 3000, height = 2000;
    ClipperLib::Paths out;
    for (int j = 0; j < columns; ++j)
        for (int i = 0; i < rows; ++i) {
            const ClipperLib::cInt x0 = j * width, x1 = x0 + width, y0 = i * height;
            ClipperLib::Path ring = {{x0, y0}, {x1, y0}};
            if (j % 2 == 0)
                ring.push_back({x1, y0 + height / 4});
            ring.push_back({x1, y0 + height / 2});
            ring.push_back({x0, y0 + height / 2});
            if (j % 2 == 1)
                ring.push_back({x0, y0 + height / 3});
            out.push_back(std::move(ring));
        }
    return out;
}

TEST(RegionThreads, LargeRepairsOnWorkersAtOnceGiveTheFullSearchsRings)
{
    // Each repair searches its segments and numbers their vertices in pieces on the workers
    // the others hold too.
    const ClipperLib::Paths parts = partsInColumns(70, 60);
    const Clip::Bridge::RepairedRings full =
        Clip::Bridge::repairRings(parts, false, Clip::Bridge::RepairSearch::Full);
    ASSERT_EQ(full.rings.size(), 60u);
    constexpr std::size_t kRepairs = 4;
    std::vector<Clip::Bridge::RepairedRings> repaired(kRepairs);
    geometry::SharedEach(geometry::ThreadPool::lasting(), kRepairs, [&](std::size_t k) {
        repaired[k] = Clip::Bridge::repairRings(parts, false);
    }).finish([](double) {}, 0.0, 0.0);
    for (const Clip::Bridge::RepairedRings &r : repaired)
        EXPECT_TRUE(r.rings == full.rings);
}

TEST(RegionThreads, UnionsOnEveryWorkerAtOnceFinish)
{
    // Each task holds a worker and waits on helpers posted behind the others: it must take
    // its batches itself rather than wait for a free worker.
    const Clip::Paths64 paths = shiftedGrids(32);
    const double expected = Clip::Area(Utility::unionPaths64Batch(paths));
    const std::size_t tasks = geometry::ThreadPool::sharedWorkers() + 1;
    std::vector<double> areas(tasks, 0.0);
    geometry::SharedEach(geometry::ThreadPool::lasting(), tasks, [&](std::size_t k) {
        areas[k] = Clip::Area(Utility::unionPaths64Parallel(paths, 4));
    }).finish([](double) {}, 0.0, 0.0);
    for (std::size_t k = 0; k < tasks; ++k)
        EXPECT_EQ(areas[k], expected) << k;
}

Clip::PathD box(double x, double y, double side)
{
    return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}};
}

// A ring of many vertices around (cx, cy): indexed once asked about a second time.
Clip::PathD circle(double cx, double cy, double r, int n)
{
    Clip::PathD ring;
    for (int k = 0; k < n; ++k) {
        const double a = 2 * 3.14159265358979 * k / n;
        ring.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    }
    return ring;
}

TEST(RegionThreads, LevelFiledOnTheWorkersAsRingByRing)
{
    using Utility::PathRelation;
    namespace I = Utility::Internal;
    // Two large rings, then levels of small squares inside them (a few nested in others of
    // their level), and holes growing around small squares.
    std::vector<Clip::PathsD> outerLevels{{circle(0, 0, 100, 600), circle(300, 0, 60, 400)}};
    for (int level = 0; level < 3; ++level) {
        Clip::PathsD rings;
        for (int i = 0; i < 14; ++i)
            for (int j = 0; j < 14; ++j) {
                const double x = -70 + i * 10 + level, y = -70 + j * 10 + level;
                rings.push_back(box(x, y, 8 - 2 * level));
                if ((i + j) % 7 == 0)
                    rings.push_back(box(x + 1, y + 1, 2));
            }
        for (int k = 0; k < 20; ++k)
            rings.push_back(box(260 + (k % 5) * 15 + level, -30 + (k / 5) * 15 + level, 10));
        outerLevels.push_back(std::move(rings));
    }
    std::vector<Clip::PathsD> holeLevels;
    for (int level = 0; level < 3; ++level) {
        Clip::PathsD rings;
        for (int k = 0; k < 80; ++k)
            rings.push_back(
                box(-300 + (k % 10) * 20 - level, -300 + (k / 10) * 20 - level, 4 + 2 * level));
        holeLevels.push_back(std::move(rings));
    }
    const Utility::ClipperHelper helper;
    const I::RingLinkBoundary boundary({box(-30, -30, 2), box(275, 0, 1)});
    std::vector<Clip::PathsD> outers, holes, oneOuters, oneHoles;
    I::RingAttachBoxes outerBoxes, holeBoxes, oneOuterBoxes, oneHoleBoxes;
    glm::vec2 start(0.0f), oneStart(0.0f);
    for (std::size_t level = 0; level < outerLevels.size(); ++level) {
        const Clip::PathsD none;
        const Clip::PathsD &levelHoles = level < holeLevels.size() ? holeLevels[level] : none;
        I::fileLevel(helper, {outerLevels[level], PathRelation::SecondInside, outers, outerBoxes},
                     {levelHoles, PathRelation::FirstInside, holes, holeBoxes}, boundary, start,
                     false, 0);
        for (std::size_t i = 0; i < outerLevels[level].size(); ++i) {
            const Clip::PointD at =
                I::attachRing(helper, outerLevels[level][i], PathRelation::SecondInside, oneOuters,
                              boundary, nullptr, oneOuterBoxes);
            if (i == 0)
                oneStart = I::narrowPoint(at);
        }
        for (const Clip::PathD &ring : levelHoles)
            I::attachRing(helper, ring, PathRelation::FirstInside, oneHoles, boundary, &oneStart,
                          oneHoleBoxes);
        ASSERT_TRUE(outers == oneOuters) << level;
        ASSERT_TRUE(holes == oneHoles) << level;
    }
    // Chains joined across levels, and new ones started within them.
    EXPECT_GT(outers.size(), 2u);
    std::size_t filed = 0;
    for (const Clip::PathsD &level : outerLevels)
        filed += level.size();
    EXPECT_LT(outers.size(), filed / 2);
    EXPECT_EQ(holes.size(), holeLevels[0].size());
}

// Links asked from several threads at once while the boundary is indexed on the workers, and a
// boundary dropped as soon as its index was started: the answers of one indexed when first asked.
TEST(RegionThreads, BoundaryIndexedAheadAnswersAsIndexedWhenAsked)
{
    namespace I = Utility::Internal;
    const Clip::PathsD rings{circle(0, 0, 100, 20000), box(-30, -30, 2), box(40, 10, 5)};
    std::vector<std::pair<Clip::PointD, Clip::PointD>> links;
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 40; ++j)
            links.push_back(
                {{-120.0 + i * 6, -110.0 + j * 5.5}, {-20.0 + j * 3.1, 95.0 - i * 4.9}});
    std::vector<char> expected;
    {
        const I::RingLinkBoundary asked(rings);
        for (const auto &l : links)
            expected.push_back(asked.crossedBy(l.first, l.second));
    }
    ASSERT_NE(std::count(expected.begin(), expected.end(), 1), 0);
    ASSERT_NE(std::count(expected.begin(), expected.end(), 0), 0);
    for (int round = 0; round < 4; ++round) {
        I::RingLinkBoundary ahead(rings);
        ahead.indexAhead();
        {
            I::RingLinkBoundary dropped(rings);
            dropped.indexAhead();
        }
        std::vector<std::vector<char>> answers(3);
        std::vector<std::thread> askers;
        for (std::vector<char> &out : answers)
            askers.emplace_back([&ahead, &links, &out] {
                for (const auto &l : links)
                    out.push_back(ahead.crossedBy(l.first, l.second));
            });
        for (std::thread &t : askers)
            t.join();
        for (const std::vector<char> &out : answers)
            EXPECT_TRUE(out == expected) << round;
    }
}

// A board-wide boundary, packed strip by strip on the workers, against every edge tried: pads
// across the board, a long strip whose edges reach over all the strips from one, a ring edge's
// end touched, links along the board and across it.
TEST(RegionThreads, BoardBoundaryCrossedAsEveryEdgeAnswers)
{
    namespace I = Utility::Internal;
    Clip::PathsD rings;
    for (int k = 0; k < 6; ++k)
        rings.push_back(circle(50 + k * 100, 0, 40, 12000));
    rings.push_back({{-20, 60}, {620, 60}, {620, 61}, {-20, 61}});
    for (int k = 0; k < 30; ++k)
        rings.push_back(box(k * 20.5, -70 - (k % 3) * 4, 2));
    std::vector<std::pair<Clip::PointD, Clip::PointD>> links;
    for (int i = 0; i < 60; ++i)
        for (int j = 0; j < 12; ++j)
            links.push_back({{i * 10.3 - 10, -80.0 + j * 13}, {i * 10.3 - 4 + j, -60.0 + j * 14}});
    // Across the long strip near its ends, far from the strip holding its edges.
    links.push_back({{-15, 55}, {-15, 65}});
    links.push_back({{615, 55}, {616, 65}});
    links.push_back({{300, 55}, {301, 59.5}});
    // Ending on a pad's corner, and along a whole row of pads.
    links.push_back({{0, -80}, {2, -68}});
    links.push_back({{-5, -69}, {620, -69}});
    std::vector<char> expected;
    for (const auto &l : links) {
        bool meets = false;
        for (const Clip::PathD &ring : rings)
            for (std::size_t k = 0; k < ring.size() && !meets; ++k) {
                const Clip::PointD &p = ring[k], &q = ring[(k + 1) % ring.size()];
                meets = Utility::segmentMeetsEdge(l.first.x, l.first.y, l.second.x, l.second.y, p.x,
                                                  p.y, q.x, q.y);
            }
        expected.push_back(meets);
    }
    ASSERT_GT(std::count(expected.begin(), expected.end(), 1), 100);
    ASSERT_GT(std::count(expected.begin(), expected.end(), 0), 100);
    for (const bool ahead : {false, true}) {
        I::RingLinkBoundary boundary(rings);
        if (ahead)
            boundary.indexAhead();
        for (std::size_t i = 0; i < links.size(); ++i)
            EXPECT_EQ(boundary.crossedBy(links[i].first, links[i].second), expected[i] != 0)
                << "link " << i << (ahead ? " indexed ahead" : "");
    }
}

// The outer then hole chains of region's group levels by offset after first, and the distance
// reached last; levels of aheadPoints points or more are worked ahead on the workers, and
// levels of asidePoints or more hand their work aside to them.
std::vector<Clip::PathsD> groupLevelChains(const Clip::PathsD &region, double offset, double first,
                                           double secondRadius, std::size_t aheadPoints,
                                           std::size_t asidePoints = 0)
{
    Utility::ClipperHelper helper;
    Utility::RingChainState state;
    state.offset = offset;
    state.offset_first = first;
    state.firstLimit = first * static_cast<double>(1.8f);
    state.second_radio = secondRadius;
    state.referenceRegion = region;
    state.clipperHelper = &helper;
    state.levelAheadPoints = aheadPoints;
    state.asidePoints = asidePoints;
    Utility::runRingGroupLevels(state, region, 1000, first);
    std::vector<Clip::PathsD> out = state.outerChains;
    out.insert(out.end(), state.holeChains.begin(), state.holeChains.end());
    out.push_back({{{state.currentDistance, 0}}});
    return out;
}

// A board-like region whose levels through thin necks fail their growth checks: run with the
// checks and the smaller steps ahead on the workers, the chains of the levels worked in turn.
TEST(RegionThreads, GroupLevelsWithStepsAheadGiveTheLevelsWorkedInTurn)
{
    Clip::PathsD region{{{0, 0}, {100, 0}, {100, 60}, {0, 60}}};
    auto hole = [](double x, double y, double w, double h) {
        return Clip::PathD{{x, y}, {x, y + h}, {x + w, y + h}, {x + w, y}};
    };
    for (int i = 0; i < 4; ++i) {
        const double x = 8 + i * 23;
        region.push_back(hole(x, 12, 16, 16));
        region.push_back(hole(x + 16, 18.5, 7, 3));
    }
    region.push_back(hole(20, 38, 60, 2.5));
    auto chains = [&region](std::size_t aheadPoints) {
        return groupLevelChains(region, -3, -2, 0.1, aheadPoints);
    };
    const std::vector<Clip::PathsD> inTurn = chains(std::numeric_limits<std::size_t>::max());
    ASSERT_GT(inTurn.size(), 2u);
    for (int round = 0; round < 3; ++round)
        EXPECT_TRUE(chains(0) == inTurn) << round;
}

// A pocket whose channel and arm fail their growth checks and then pass: the levels after a
// smaller step are offset ahead from that step's rings, and the work of a level that ends
// otherwise is dropped while the workers run it; the chains of the levels worked in turn.
TEST(RegionThreads, GroupLevelsDropWorkAheadFromStepsNotTaken)
{
    auto hole = [](double x, double y, double w, double h) {
        return Clip::PathD{{x, y + h}, {x + w, y + h}, {x + w, y}, {x, y}};
    };
    const Clip::PathsD pocket{{{0, 0},
                               {80, 0},
                               {80, 30},
                               {120, 34},
                               {120, 43},
                               {80, 39},
                               {80, 80},
                               {60, 80},
                               {45, 110},
                               {36, 106},
                               {50, 80},
                               {0, 80}},
                              hole(10, 10, 12, 12),
                              hole(40, 20, 25, 8),
                              hole(15, 50, 18, 18)};
    auto chains = [&pocket](std::size_t aheadPoints) {
        return groupLevelChains(pocket, -6, -1.5, 0.0, aheadPoints);
    };
    const std::vector<Clip::PathsD> inTurn = chains(std::numeric_limits<std::size_t>::max());
    ASSERT_GT(inTurn.size(), 1u);
    for (int round = 0; round < 3; ++round)
        EXPECT_TRUE(chains(0) == inTurn) << round;
}

// A square ring of side w at (x, y) traced with n points a side, counter-clockwise.
Clip::PathD tracedSquare(double x, double y, double w, int n)
{
    Clip::PathD out;
    const double step = w / n;
    for (int i = 0; i < n; ++i)
        out.push_back({x + i * step, y});
    for (int i = 0; i < n; ++i)
        out.push_back({x + w, y + i * step});
    for (int i = 0; i < n; ++i)
        out.push_back({x + w - i * step, y + w});
    for (int i = 0; i < n; ++i)
        out.push_back({x, y + w - i * step});
    return out;
}

// Levels below the point count where a worker's hand-over costs more than their work run
// their offsets, guesses and checks themselves: the chains of work handed to the workers,
// for tiny pads and for small ones beside a region large enough to go aside, with the levels
// worked ahead or not.
TEST(RegionThreads, SmallGroupLevelsRunTheirWorkAsideThemselvesAsOnTheWorkers)
{
    auto hole = [](double x, double y, double w, double h) {
        return Clip::PathD{{x, y + h}, {x + w, y + h}, {x + w, y}, {x, y}};
    };
    Clip::PathsD pads;
    for (int i = 0; i < 6; ++i)
        pads.push_back({{i * 3.0, 0}, {i * 3.0 + 1.2, 0}, {i * 3.0 + 1.2, 0.8}, {i * 3.0, 0.8}});
    Clip::PathsD large{tracedSquare(0, 0, 60, 400)};
    for (int i = 0; i < 5; ++i) {
        large.push_back(hole(5 + i * 11, 10, 6, 6));
        large.push_back(hole(5 + i * 11 + 6, 12.5, 5, 1));
    }
    large.push_back(hole(8, 40, 44, 2.2));
    struct Case
    {
        const char *name;
        Clip::PathsD region;
        double offset, first, secondRadius;
    };
    const std::vector<Case> cases{
        {"one tiny pad", {pads[0]}, -0.3, -0.2, 0.05},
        {"a traced pad", {tracedSquare(0, 0, 2, 40)}, -0.25, -0.15, 0.05},
        {"a pad with a slot", {tracedSquare(0, 0, 4, 3), hole(1, 1.8, 2, 0.3)}, -0.4, -0.25, 0.0},
        {"a large region", large, -3, -2, 0.1},
    };
    constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();
    for (const Case &c : cases)
        for (const std::size_t ahead : {std::size_t(0), kAll}) {
            const auto onWorkers =
                groupLevelChains(c.region, c.offset, c.first, c.secondRadius, ahead, 0);
            ASSERT_GT(onWorkers.size(), 1u) << c.name;
            for (const std::size_t aside : {std::size_t(1024), std::size_t(2000), kAll})
                EXPECT_TRUE(groupLevelChains(c.region, c.offset, c.first, c.secondRadius, ahead,
                                             aside) == onWorkers)
                    << c.name << " ahead " << ahead << " aside " << aside;
        }
    // Many small regions side by side, each its own group as a board's pads are, on every
    // worker at once.
    std::vector<std::vector<Clip::PathsD>> expected;
    for (const Clip::PathD &pad : pads)
        expected.push_back(groupLevelChains({pad}, -0.3, -0.2, 0.05, kAll, 0));
    std::vector<std::vector<Clip::PathsD>> got(pads.size() * 4);
    std::vector<std::thread> groups;
    for (std::size_t k = 0; k < got.size(); ++k)
        groups.emplace_back([&, k] {
            got[k] = groupLevelChains({pads[k % pads.size()]}, -0.3, -0.2, 0.05, kAll, kAll);
        });
    for (std::thread &t : groups)
        t.join();
    for (std::size_t k = 0; k < got.size(); ++k)
        EXPECT_TRUE(got[k] == expected[k % pads.size()]) << k;
}

} // namespace
