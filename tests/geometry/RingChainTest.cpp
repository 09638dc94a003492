// The contour-parallel ring procedure: level-by-level rings filed into nested chains.

#include "GeometryTestSupport.h"

#include <geometry/ClipperHelper.h>
#include <geometry/Clipper.h>
#include <geometry/RingLevelStop.h>
#include <geometry/SegmentCrossing.h>
#include <geometry/internal/LevelFiling.h>
#include <geometry/internal/RingChainState.h>
#include <geometry/internal/RingLevels.h>

#include <support/StopAtAsk.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <vector>

using namespace GeometryTest;
using Utility::ClipperHelper;
using Utility::PathRelation;
using Utility::RingChainState;

namespace {

RingChainState stateFor(ClipperHelper &helper, const Clip::PathsD &region, double offset,
                        double offsetFirst, double secondRadio)
{
    RingChainState state;
    state.offset = offset;
    state.offset_first = offsetFirst;
    state.firstLimit = offsetFirst * static_cast<double>(1.8f);
    state.second_radio = secondRadio;
    state.referenceRegion = region;
    state.clipperHelper = &helper;
    return state;
}

bool squareOfSide(const Clip::PathD &ring, double side)
{
    return std::fabs(Clip::Area(ring) - side * side) < 1e-6;
}

TEST(RingChainLevels, NoLevelsLeaveTheStateAlone)
{
    ClipperHelper helper;
    RingChainState state = stateFor(helper, {square(0, 0, 10)}, -1, -1, 1);
    Utility::runRingChainLevels(state, {square(0, 0, 10)}, 0, -1);
    Utility::runRingChainLevels(state, {}, 3, -1);
    Utility::runRingChainLevels(state, {square(0, 0, 10)}, -2, -1);
    Utility::runRingGroupLevels(state, {square(0, 0, 10)}, -2, -1);
    EXPECT_TRUE(state.outerChains.empty());
    EXPECT_TRUE(state.holeChains.empty());
    EXPECT_TRUE(state.firstLevel);
    EXPECT_TRUE(helper.polylines().empty());
}

TEST(RingChainLevels, SquareGivesOneChainOfShrinkingRings)
{
    for (bool loopForm : {true, false}) {
        ClipperHelper helper;
        RingChainState state = stateFor(helper, {square(0, 0, 10)}, -1, -1, 0);
        if (loopForm)
            Utility::runRingChainLevels(state, {square(0, 0, 10)}, 3, -1);
        else
            Utility::runRingGroupLevels(state, {square(0, 0, 10)}, 3, -1);
        ASSERT_EQ(state.outerChains.size(), 1u) << loopForm;
        const Clip::PathsD &chain = state.outerChains[0];
        ASSERT_EQ(chain.size(), 3u);
        EXPECT_TRUE(squareOfSide(chain[0], 8));
        EXPECT_TRUE(squareOfSide(chain[1], 6));
        EXPECT_TRUE(squareOfSide(chain[2], 4));
        // Each ring starts at its vertex nearest the previous ring's start.
        for (std::size_t i = 1; i < chain.size(); ++i) {
            const Clip::PointD from = chain[i - 1].front();
            for (const Clip::PointD &p : chain[i])
                EXPECT_GE(std::hypot(p.x - from.x, p.y - from.y),
                          std::hypot(chain[i].front().x - from.x, chain[i].front().y - from.y));
        }
        EXPECT_TRUE(state.holeChains.empty());
        EXPECT_TRUE(helper.polylines().empty());
    }
}

TEST(RingChainLevels, PocketWithIslandChainsNestedRingsApartFromTheBoundary)
{
    const Clip::PathsD region{square(0, 0, 40), square(15, 15, 10, true)};
    ClipperHelper helper;
    RingChainState state = stateFor(helper, region, -1, -1, 0);
    Utility::runRingChainLevels(state, region, 30, -1);
    ASSERT_FALSE(state.outerChains.empty());
    ASSERT_FALSE(state.holeChains.empty());
    int levels = 0;
    for (const auto *chains : {&state.outerChains, &state.holeChains}) {
        const bool outer = chains == &state.outerChains;
        for (const Clip::PathsD &chain : *chains) {
            for (std::size_t i = 0; i < chain.size(); ++i) {
                const Clip::PathD &ring = chain[i];
                EXPECT_TRUE(isSimpleRing(ring));
                EXPECT_EQ(Clip::Area(ring) > 0, outer);
                // No ring comes nearer the pocket wall or the island than one step.
                for (const Clip::PointD &p : ring)
                    for (const Clip::PathD &wall : region)
                        EXPECT_GE(distanceToRing(p, wall), 1.0 - 1e-3);
                if (i > 0) {
                    EXPECT_EQ(helper.pathRelation(chain[i - 1], ring),
                              outer ? PathRelation::SecondInside : PathRelation::FirstInside);
                }
                ++levels;
            }
        }
    }
    // Outer and hole rings meet after 7 or so levels: the procedure ends there.
    EXPECT_GE(levels, 10);
}

TEST(RingChainLevels, FinishingContoursFollowTheFirstLevel)
{
    // The input contour, then the first ring grown by the step less four second radii when
    // that is above 0 (1 - 4 x 0.1 = 0.6), else the first ring itself.
    struct Case
    {
        double secondRadio;
        double grownArea;
    };
    const Case cases[] = {{0.1, 64 + 4 * 8 * 0.6 + M_PI * 0.36}, {0.3, 64}};
    for (bool loopForm : {true, false})
        for (const Case &c : cases) {
            ClipperHelper helper;
            RingChainState state = stateFor(helper, {square(0, 0, 10)}, -1, -1, c.secondRadio);
            state.referenceRegion.clear();
            if (loopForm)
                Utility::runRingChainLevels(state, {square(0, 0, 10)}, 1, -1);
            else
                Utility::runRingGroupLevels(state, {square(0, 0, 10)}, 1, -1);
            const Polylines finishing = helper.polylines();
            ASSERT_EQ(finishing.size(), 2u) << loopForm << " " << c.secondRadio;
            EXPECT_NEAR(regionArea({toPath(finishing[0])}), 100, 1e-9);
            EXPECT_NEAR(regionArea({toPath(finishing[1])}), c.grownArea, 0.01)
                << loopForm << " " << c.secondRadio;
            EXPECT_EQ(finishing[1].front(), finishing[1].back());
            // Later links may not cross the start grown by the first step.
            EXPECT_NEAR(regionArea(state.referenceRegion), 8.004 * 8.004, 1e-6) << loopForm;
        }
}

TEST(RingChainLevels, LastRingSmallerThanTheToolIsFinishedWhole)
{
    ClipperHelper helper;
    RingChainState state = stateFor(helper, {square(0, 0, 3)}, -2, -2, 0.1);
    state.firstLevel = false;
    Utility::runRingChainLevels(state, {square(0, 0, 3)}, 5, -2);
    EXPECT_TRUE(state.outerChains.empty());
    ASSERT_EQ(helper.polylines().size(), 1u);
    EXPECT_NEAR(regionArea({toPath(helper.polylines()[0])}), 9, 1e-9);
}

TEST(RingChainLevels, SplittingRegionLowersTheStepForLaterLevels)
{
    // Two 10 x 10 squares joined by a bar 4.5 wide: the bar vanishes at the third level, a
    // level whose step (1) is larger than the first distance (0.8).
    const Clip::PathsD dumbbell{{{0, 0},
                                 {10, 0},
                                 {10, 2.75},
                                 {14, 2.75},
                                 {14, 0},
                                 {24, 0},
                                 {24, 10},
                                 {14, 10},
                                 {14, 7.25},
                                 {10, 7.25},
                                 {10, 10},
                                 {0, 10}}};
    ClipperHelper helper;
    RingChainState state = stateFor(helper, dumbbell, -1, -0.8, 0);
    Utility::runRingChainLevels(state, dumbbell, 3, -0.8);
    EXPECT_DOUBLE_EQ(state.offset, -1.0 * static_cast<double>(0.8f));
    // One piece continues the chain, the other starts its own.
    EXPECT_EQ(state.outerChains.size(), 2u);
}

TEST(RingChainLevels, StepThatWouldSkipANarrowArmIsHalved)
{
    // A 40 x 40 square with an arm 13 wide and 30 long. After the first ring (3 in) the arm
    // is 7 wide: a full step of 5 would leave it uncut although a tool's opening keeps it, so
    // the second level steps 2.5 and its ring runs into the arm.
    const Clip::PathsD region{
        {{0, 0}, {40, 0}, {40, 13.5}, {70, 13.5}, {70, 26.5}, {40, 26.5}, {40, 40}, {0, 40}}};
    ClipperHelper helper;
    RingChainState state = stateFor(helper, region, -5, -3, 0);
    Utility::runRingChainLevels(state, region, 2, -3);
    EXPECT_DOUBLE_EQ(state.currentDistance, -2.5);
    ASSERT_EQ(state.outerChains.size(), 1u);
    const Clip::PathsD &chain = state.outerChains[0];
    ASSERT_EQ(chain.size(), 2u);
    double reach = 0;
    for (const Clip::PointD &p : chain[1])
        reach = std::max(reach, p.x);
    EXPECT_NEAR(reach, 70 - 3 - 2.5, 0.01);
    for (const Clip::PointD &p : chain[1])
        EXPECT_GE(distanceToRing(p, region[0]), 5.5 - 1e-3);
}

// A pocket with islands, a narrow channel out of its side and a slanted arm.
Clip::PathsD pocketWithIslands()
{
    return {{{0, 0},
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
            square(10, 10, 12, true),
            rect(40, 20, 25, 8, true),
            square(15, 50, 18, true)};
}

// A base with three arms of different widths and lengths along its top.
Clip::PathsD combOfArms()
{
    return {{{0, 0},
             {90, 0},
             {90, 40},
             {79, 40},
             {79, 80},
             {58, 80},
             {58, 40},
             {41, 40},
             {41, 60},
             {32, 60},
             {32, 40},
             {23, 40},
             {23, 70},
             {10, 70},
             {10, 40},
             {0, 40}}};
}

std::uint64_t levelsDigest(const Clip::PathsD &region, double offset, double first, double second,
                           int count, bool loopForm = true,
                           std::size_t aheadPoints = Clip::Bridge::kColumnMinPoints,
                           std::size_t asidePoints = 0)
{
    ClipperHelper helper;
    RingChainState state = stateFor(helper, region, offset, first, second);
    state.levelAheadPoints = aheadPoints;
    // Every level's work aside on the workers, as on a large board: these sets are small.
    state.asidePoints = asidePoints;
    if (loopForm)
        Utility::runRingChainLevels(state, region, count, first);
    else
        Utility::runRingGroupLevels(state, region, count, first);
    Digest d;
    for (const auto *chains : {&state.outerChains, &state.holeChains}) {
        d.add(std::uint64_t(chains->size()));
        for (const Clip::PathsD &chain : *chains)
            d.add(chain);
    }
    d.add(state.currentDistance);
    d.add(state.offset);
    d.add(static_cast<double>(state.startPoint.x));
    d.add(static_cast<double>(state.startPoint.y));
    Clip::PathsD finishing;
    for (const Polyline &ring : helper.polylines())
        finishing.push_back(toPath(ring));
    d.add(finishing);
    return d.value();
}

// A region's levels and the digest they are pinned to.
struct LevelDigest
{
    const Clip::PathsD *region;
    double offset, first, second;
    int count;
    std::uint64_t digest;
};

void expectLevelDigests(const std::vector<LevelDigest> &cases, bool loopForm,
                        std::size_t aheadPoints = Clip::Bridge::kColumnMinPoints)
{
    for (const LevelDigest &c : cases) {
        SCOPED_TRACE(std::to_string(&c - cases.data()));
        const std::uint64_t made =
            levelsDigest(*c.region, c.offset, c.first, c.second, c.count, loopForm, aheadPoints);
        EXPECT_EQ(made, c.digest) << std::hex << "0x" << made << "ull";
    }
}

// Regions whose narrow arms halve the step at different levels, among islands, parts that
// split off and a last ring smaller than the tool, ringed to several depths: every ring point,
// the chains and the distances the levels end with, pinned bit for bit to what the levels gave
// before they were made faster.
TEST(RingChainLevels, NarrowPartsGiveTheSameRingsBitForBit)
{
    const Clip::PathsD comb = combOfArms();
    const Clip::PathsD pocket = pocketWithIslands();
    const Clip::PathsD dumbbell{{{0, 0},
                                 {10, 0},
                                 {10, 2.75},
                                 {14, 2.75},
                                 {14, 0},
                                 {24, 0},
                                 {24, 10},
                                 {14, 10},
                                 {14, 7.25},
                                 {10, 7.25},
                                 {10, 10},
                                 {0, 10}}};
    const std::vector<LevelDigest> cases = {
        {&comb, -5, -3, 0, 2, 0xbbc76e0ad5bc0ba7ull},
        {&comb, -5, -3, 0, 3, 0x77aafbe3f8830a7ull},
        {&comb, -5, -3, 0, 5, 0x4bb8bd1b6179d456ull},
        {&comb, -5, -3, 0, 1000, 0xa2e885a15ca9969bull},
        {&comb, -2.4, -3, 0, 1000, 0xc229090f6949731bull},
        {&comb, -1.6, -2, 0.1, 1000, 0x3f7d21c3a2195012ull},
        {&pocket, -5, -3, 0, 4, 0x3221164da18a5861ull},
        {&pocket, -5, -3, 0, 1000, 0xf7be6b97e6f821ffull},
        {&pocket, -2.4, -3, 0, 1000, 0xe611a3ec9cac8432ull},
        {&pocket, -4, -1.5, 0.2, 1000, 0x43803b091ac5e612ull},
        {&dumbbell, -1, -0.8, 0, 1000, 0xb90581cc462d53ddull},
        {&dumbbell, -2, -1.2, 0, 1000, 0x54b92ce8fb94b3f6ull},
    };
    expectLevelDigests(cases, true);
}

// The level-per-step form on regions whose levels take a smaller step, its retries or a cut
// step level after level, and finishing contours beside later levels: every ring point, the
// chains, the distances and the finishing contours, pinned bit for bit to what the levels gave
// before they were made faster.
TEST(RingGroupLevels, SmallerStepsGiveTheSameRingsBitForBit)
{
    const Clip::PathsD comb = combOfArms();
    const Clip::PathsD pocket = pocketWithIslands();
    const std::vector<LevelDigest> cases = {
        {&comb, -5, -3, 0, 1000, 0x33c5073b3792dc33ull},
        {&comb, -2.4, -3, 0, 1000, 0x932516544fbf1e05ull},
        {&comb, -1.6, -2, 0.1, 1000, 0x9b58596aff1fc79full},
        {&comb, -0.6, -0.5, 0.05, 1000, 0x6b306c6f7ba443eeull},
        // With a ring more for a piece amid its islands beyond the reach of two rings.
        {&pocket, -5, -3, 0, 1000, 0x1af02a9f9b7643full},
        {&pocket, -4, -1.5, 0.2, 1000, 0xad57cc0f9f13b6b3ull},
        {&pocket, -1, -0.8, 0.1, 1000, 0xde6efcd651ac527full},
        {&pocket, -0.6, -0.5, 0.05, 3, 0xb3d70e1fa4af4456ull},
    };
    expectLevelDigests(cases, false);
}

// Steps past the reach that leave middles and pieces: their rings are filed after their own
// level's and before the next level's, the last level's too, as the levels gave them before
// the filing waited for the next level's step.
TEST(RingGroupLevels, MiddlesAndPiecesAreFiledBetweenTheirLevelAndTheNext)
{
    const Clip::PathsD comb = combOfArms();
    const Clip::PathsD pocket = pocketWithIslands();
    const std::vector<LevelDigest> cases = {
        // Filed after the next level's rings, its pieces' chains come out otherwise.
        {&pocket, -0.95, -0.5, 0, 1000, 0x7b2a7df221134c0aull},
        // The last levels leave middles and pieces.
        {&pocket, -3.8, -2, 0, 1000, 0x8a24e639150dc57ull},
        {&comb, -0.65, -0.5, 0, 1000, 0x1363f3a83fe07c8eull},
        {&comb, -0.8, -0.5, 0, 1000, 0xc301c6dbab2d0ca1ull},
    };
    expectLevelDigests(cases, false);
}

// A board-like row of pads joined by thin necks inside one region: the level through the
// necks grows back past the limit and takes the smaller step, after the level ahead of it was
// already offset from the rings the full step would have kept.
Clip::PathsD padsOnNecks()
{
    Clip::PathsD region{{{0, 0}, {100, 0}, {100, 60}, {0, 60}}};
    for (int i = 0; i < 4; ++i) {
        const double x = 8 + i * 23;
        region.push_back(rect(x, 12, 16, 16, true));
        region.push_back(rect(x + 16, 18.5, 7, 3, true));
    }
    region.push_back(rect(20, 38, 60, 2.5, true));
    return region;
}

// The level-per-step form where a level's check stops the step it took while the level after
// it is already under way (every level run ahead, however small): the rings, chains,
// distances and finishing contours are those of the levels worked one after another, bit for
// bit.
TEST(RingGroupLevels, ChecksThatStopAStepLeaveNoWorkAheadBehind)
{
    const Clip::PathsD comb = combOfArms();
    const Clip::PathsD pads = padsOnNecks();
    const std::vector<LevelDigest> cases = {
        {&comb, -5, -3, 0, 2, 0xfe2c4ef55743e987ull},
        {&comb, -5, -3, 0, 3, 0x19f04363cf1d84c9ull},
        {&comb, -5, -3, 0.1, 4, 0x1f36fae58a7aec1aull},
        {&comb, -3.5, -3, 0, 1000, 0xbfe92130ddbf6d30ull},
        {&comb, -6, -2, 0, 1000, 0x3c86c624653c6e23ull},
        {&pads, -3, -2, 0, 1000, 0xdd343b87dd596db6ull},
        {&pads, -2, -1.5, 0.1, 1000, 0x915e833af64235a5ull},
        {&pads, -4, -3, 0, 1000, 0xb4c4aebc7041a9a6ull},
        {&pads, -1.2, -1, 0, 6, 0x7d478e2c7ca78378ull},
    };
    expectLevelDigests(cases, false, 0);
}

// Levels whose growth checks fail and take the smaller step and its retry, from the pass's
// first check on, with the checks and the steps they may ask for run ahead on the workers:
// the same rings, chains, distances and finishing contours as the levels worked one after
// another with nothing run ahead.
TEST(RingGroupLevels, StepsRunAheadOfFailingChecksGiveTheLevelsWorkedInTurn)
{
    const Clip::PathsD comb = combOfArms();
    const Clip::PathsD pads = padsOnNecks();
    const Clip::PathsD pocket = pocketWithIslands();
    struct Case
    {
        const Clip::PathsD *region;
        double offset, first, second;
        int count;
    };
    const Case cases[] = {
        {&comb, -5, -3, 0, 2},          {&comb, -5, -3, 0.1, 1000},
        {&comb, -1.6, -2, 0.1, 1000},   {&comb, -0.6, -0.5, 0.05, 1000},
        {&pads, -3, -2, 0.1, 1000},     {&pads, -1.2, -1, 0, 6},
        {&pads, -2, -1.5, 0.1, 1000},   {&pocket, -4, -1.5, 0.2, 1000},
        {&pocket, -1, -0.8, 0.1, 1000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(&c - cases) + " offset " + std::to_string(c.offset));
        const std::uint64_t inTurn = levelsDigest(*c.region, c.offset, c.first, c.second, c.count,
                                                  false, std::numeric_limits<std::size_t>::max());
        EXPECT_EQ(levelsDigest(*c.region, c.offset, c.first, c.second, c.count, false, 0), inTurn);
    }
}

// After a level that took a smaller step, the level after it is offset, with the smaller steps
// it may take, from the rings that step keeps before the level's own check is done. In the
// pocket's channel and arm a failing check is followed by one that passes: that work was made
// from other rings than the level keeps and must be dropped, not taken, to give the rings of
// the levels worked in turn.
TEST(RingGroupLevels, WorkAheadFromAStepTheLevelDidNotTakeIsDropped)
{
    const Clip::PathsD pocket = pocketWithIslands();
    struct Case
    {
        double offset, first, second;
    };
    const Case cases[] = {{-6, -1.5, 0}, {-6, -0.5, 0.1}, {-5, -1.5, 0.1}, {-4, -0.5, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.offset) + " first " + std::to_string(c.first));
        const std::uint64_t inTurn = levelsDigest(pocket, c.offset, c.first, c.second, 1000, false,
                                                  std::numeric_limits<std::size_t>::max());
        EXPECT_EQ(levelsDigest(pocket, c.offset, c.first, c.second, 1000, false, 0), inTurn);
    }
}

// A small board: one region around a grid of pads of many sizes, so that the gaps between them
// close at every level as a whole board's do.
Clip::PathsD padGrid()
{
    Clip::PathsD board{{{0, 0}, {40, 0}, {40, 30}, {0, 30}}};
    unsigned seed = 7;
    const auto next = [&seed] {
        seed = seed * 1103515245u + 12345u;
        return double((seed >> 8) % 10000) / 10000.0;
    };
    for (int i = 0; i < 12; ++i)
        for (int j = 0; j < 9; ++j) {
            const double w = 0.6 + 1.6 * next(), h = 0.6 + 1.6 * next();
            const double x = 1 + i * 3.2 + 0.4 * next(), y = 1 + j * 3.2 + 0.4 * next();
            board.push_back(rect(x, y, w, h, true));
        }
    return board;
}

// The board's checks fail level after level and each smaller step holds a ring too small to
// keep, so every level takes the step's retry, and starts from rings the level before asked
// ahead with the offsets it was guessed to take; the last levels' checks pass or take other
// steps. The same rings, chains, distances and finishing contours as the levels worked one
// after another with nothing run ahead.
TEST(RingGroupLevels, BoardLevelsRetryingTheSmallerStepGiveTheLevelsWorkedInTurn)
{
    const Clip::PathsD board = padGrid();
    struct Case
    {
        double offset, first, second;
    };
    const Case cases[] = {{-0.25, -0.3, 0}, {-0.25, -0.45, 0}, {-0.4, -0.3, 0}, {-0.4, -0.45, 0.1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.offset) + " first " + std::to_string(c.first));
        const std::uint64_t inTurn = levelsDigest(board, c.offset, c.first, c.second, 1000, false,
                                                  std::numeric_limits<std::size_t>::max());
        EXPECT_EQ(levelsDigest(board, c.offset, c.first, c.second, 1000, false, 0), inTurn);
    }
}

// Stop said at any ask of the level-per-step form, with levels under way ahead of their
// checks, ends the pass with JobCancelled and asks no more.
TEST(RingGroupLevels, StopWithWorkAheadEndsThePass)
{
    const Clip::PathsD comb = combOfArms();
    const Clip::PathsD pads = padsOnNecks();
    for (const Clip::PathsD *region : {&comb, &pads}) {
        auto run = [region](JobContext &job) {
            ClipperHelper helper;
            RingChainState state = stateFor(helper, *region, -3, -2, 0.1);
            state.levelAheadPoints = 0;
            const Utility::RingLevelJobScope scope(job);
            Utility::runRingGroupLevels(state, *region, 1000, -2);
        };
        StopAtAsk whole(0);
        run(whole);
        ASSERT_GE(whole.asks, 3);
        for (int at = 1; at <= whole.asks; ++at) {
            SCOPED_TRACE(std::to_string(region == &comb) + " at " + std::to_string(at));
            StopAtAsk job(at);
            EXPECT_THROW(run(job), JobCancelled);
            EXPECT_EQ(job.asks, at);
        }
    }
}

// Stop said at any ask of the loop form, with narrow-part checks open on the workers and levels
// gone on past them (one taken back when its check fails), ends the pass with JobCancelled:
// never with rings handed back as if it had finished.
TEST(RingChainLevels, StopWhileChecksAreOpenEndsThePass)
{
    // The pocket's checks pass; the comb's fail and halve the step at several levels.
    const Clip::PathsD comb = combOfArms();
    struct Case
    {
        Clip::PathsD region;
        double offset;
    };
    for (const Case &c : {Case{pocketWithIslands(), -2.4}, Case{comb, -5}}) {
        auto run = [&c](JobContext &job) {
            ClipperHelper helper;
            RingChainState state = stateFor(helper, c.region, c.offset, -3, 0.1);
            const Utility::RingLevelJobScope scope(job);
            Utility::runRingChainLevels(state, c.region, 1000, -3);
        };
        StopAtAsk whole(0);
        run(whole);
        ASSERT_GE(whole.asks, 3);
        for (int at = 1; at <= whole.asks + 1; ++at) {
            SCOPED_TRACE(std::to_string(c.offset) + " at " + std::to_string(at));
            StopAtAsk job(at);
            bool cancelled = false;
            try {
                run(job);
            } catch (const JobCancelled &) {
                cancelled = true;
            }
            // How often the levels ask depends on which offsets the workers took.
            EXPECT_EQ(cancelled, job.asks >= at);
            if (at == 1)
                EXPECT_TRUE(cancelled);
            // Asked again after the stop, the pass went on judging its open checks.
            if (cancelled)
                EXPECT_EQ(job.asks, at);
        }
    }
}

TEST(ChainOffsetRings, NoDepthOrNoPathsChangeNothing)
{
    ClipperHelper helper;
    std::vector<Clip::PathsD> holes, outers;
    helper.chainOffsetRings(holes, outers, {square(0, 0, 10)}, 0, -1, true, 4, {}, -0.5, 0);
    helper.chainOffsetRings(holes, outers, {}, 3, -1, true, 4, {}, -0.5, 0);
    helper.chainOffsetRings(holes, outers, {square(0, 0, 10)}, -4, -1, true, 4, {}, -0.5, 0);
    EXPECT_TRUE(holes.empty());
    EXPECT_TRUE(outers.empty());
    EXPECT_TRUE(helper.polylines().empty());
}

TEST(ChainOffsetRings, SquareGivesOneGroupAndItsFirstRingAsFinishingContour)
{
    ClipperHelper helper;
    std::vector<Clip::PathsD> holes, outers;
    helper.chainOffsetRings(holes, outers, {square(0, 0, 10)}, 3, -1, true, 4, {}, -0.5, 0);
    ASSERT_EQ(outers.size(), 1u);
    ASSERT_EQ(outers[0].size(), 3u);
    EXPECT_TRUE(squareOfSide(outers[0][0], 8));
    EXPECT_TRUE(squareOfSide(outers[0][1], 6));
    EXPECT_TRUE(squareOfSide(outers[0][2], 4));
    EXPECT_TRUE(holes.empty());
    const Polylines finishing = helper.polylines();
    ASSERT_EQ(finishing.size(), 1u);
    EXPECT_NEAR(regionArea({toPath(Polyline(finishing[0].begin(), finishing[0].end() - 1))}), 64,
                1e-9);
}

TEST(ChainOffsetRings, MarginGrowsTheFinishingContour)
{
    ClipperHelper helper;
    std::vector<Clip::PathsD> holes, outers;
    helper.chainOffsetRings(holes, outers, {square(0, 0, 10)}, 3, -1, true, 4, {}, -0.5, 0.1);
    const Polylines finishing = helper.polylines();
    ASSERT_EQ(finishing.size(), 1u);
    // The ring of side 8 grown by 1 - 0.4 = 0.6: about 9.2 wide, 0.4 inside the input.
    const Clip::PathD ring = toPath(Polyline(finishing[0].begin(), finishing[0].end() - 1));
    EXPECT_NEAR(regionArea({ring}), 64 + 4 * 8 * 0.6 + M_PI * 0.36, 0.01);
    for (const Clip::PointD &p : ring)
        EXPECT_GE(distanceToRing(p, square(0, 0, 10)), 0.4 - 1e-3);
}

TEST(ChainOffsetRings, PocketWithIslandChainsHoleRingsAroundEachOther)
{
    const Clip::PathsD region{square(0, 0, 40), square(15, 15, 10, true)};
    ClipperHelper helper;
    std::vector<Clip::PathsD> holes, outers;
    helper.chainOffsetRings(holes, outers, region, 20, -1, true, 4, region, -0.5, 0);
    ASSERT_FALSE(holes.empty());
    for (const Clip::PathsD &group : holes)
        for (std::size_t i = 1; i < group.size(); ++i)
            EXPECT_EQ(helper.pathRelation(group[i - 1], group[i]), PathRelation::FirstInside);
    for (const Clip::PathsD &group : outers)
        for (std::size_t i = 1; i < group.size(); ++i)
            EXPECT_EQ(helper.pathRelation(group[i - 1], group[i]), PathRelation::SecondInside);
}

TEST(ChainOffsetRings, CountedFormMatchesOnASquare)
{
    ClipperHelper helper;
    std::vector<Clip::PathsD> holes, outers;
    helper.chainOffsetRingsCounted(holes, outers, {square(0, 0, 10)}, 3, 3, -1, 4, {}, -0.05, 0);
    ASSERT_EQ(outers.size(), 1u);
    EXPECT_EQ(outers[0].size(), 3u);
    EXPECT_EQ(helper.polylines().size(), 1u);
}

// Filing a ring the plain way: every chain from the end, the whole relation for each, and the
// link tried against every edge of the boundary.
Clip::PointD fileRingPlainly(const ClipperHelper &helper, Clip::PathD ring, PathRelation relation,
                             std::vector<Clip::PathsD> &chains, const Clip::PathsD &boundary,
                             const glm::vec2 *seed)
{
    for (std::size_t j = chains.size(); j-- > 0;) {
        const Clip::PathD &last = chains[j].back();
        if (helper.pathRelation(last, ring) != relation)
            continue;
        const Clip::PointD from = last.front();
        helper.startAtNearestPoint(ring, from.x, from.y);
        const Clip::PointD start = ring.front();
        bool crosses = false;
        for (const Clip::PathD &b : boundary)
            for (std::size_t k = 0; k < b.size(); ++k) {
                const Clip::PointD &p = b[k];
                const Clip::PointD &q = b[(k + 1) % b.size()];
                crosses = crosses || Utility::segmentMeetsEdge(from.x, from.y, start.x, start.y,
                                                               p.x, p.y, q.x, q.y);
            }
        if (crosses)
            chains.push_back({std::move(ring)});
        else
            chains[j].push_back(std::move(ring));
        return start;
    }
    if (seed && chains.empty())
        helper.startAtNearestPoint(ring, static_cast<double>(seed->x),
                                   static_cast<double>(seed->y));
    const Clip::PointD start = ring.front();
    chains.push_back({std::move(ring)});
    return start;
}

Clip::PathD diamond(double cx, double cy, double r)
{
    return {{cx + r, cy}, {cx, cy + r}, {cx - r, cy}, {cx, cy - r}};
}

struct FilingCase
{
    const char *name;
    PathRelation relation;
    Clip::PathsD boundary;
    std::vector<Clip::PathsD> levels;
};

// Squares on a grid, each level shrinking them about their centres; every third cell's level
// comes in a different order, and walls stand between some columns.
FilingCase manyRings()
{
    FilingCase c{"many rings", PathRelation::SecondInside, {}, {}};
    c.levels.push_back({square(-1, -1, 122)});
    for (int level = 0; level < 4; ++level) {
        Clip::PathsD rings;
        const double inset = 0.5 + level;
        for (int i = 0; i < 12; ++i)
            for (int j = 0; j < 12; ++j) {
                const int k = (i * 12 + j) * 7 % 144;
                const double x = (k / 12) * 10, y = (k % 12) * 10;
                rings.push_back(square(x + inset, y + inset, 10 - 2 * inset));
            }
        c.levels.push_back(std::move(rings));
    }
    for (double x : {30.0, 60.0, 90.0})
        c.boundary.push_back(rect(x - 0.1, 5, 0.2, 50));
    return c;
}

// A long ring (indexed once asked again) that many rings of the next level lie in, or that
// rings around it hold, their links across a wall beside its start so that it stays the last
// ring of its chain; bars across its teeth lie in none. The ring inside the first tooth links
// without crossing and takes the chain, after which the ring inside it is asked of it alone.
std::vector<FilingCase> longRingCases()
{
    const Clip::PathsD wall{rect(0.5, -1, 0.1, 20)};
    FilingCase inside{"inside a long ring", PathRelation::SecondInside, wall, {{comb(70)}, {}, {}}};
    for (int t = 69; t >= 0; --t) {
        inside.levels[1].push_back(square(2 * t + 0.25, 4 + (t % 5), 0.5));
        inside.levels[2].push_back(square(2 * t + 0.375, 4.125 + (t % 5), 0.25));
        if (t % 10 == 5)
            inside.levels[1].push_back(rect(2 * t - 0.5, 6, 3, 0.5));
    }
    inside.levels[1].push_back(rect(3, 0.5, 130, 1));
    inside.levels[1].push_back(square(0.375, 4.125, 0.25));
    FilingCase around{"around a long ring", PathRelation::FirstInside, wall, {{comb(70)}, {}}};
    for (int k = 1; k <= 6; ++k)
        around.levels[1].push_back(square(-k, -k, 140 + 2 * k));
    around.levels[1].push_back(square(20.25, 4, 0.5));
    return {inside, around};
}

std::vector<FilingCase> filingCases()
{
    std::vector<FilingCase> cases;
    cases.push_back({"nested squares",
                     PathRelation::SecondInside,
                     {square(-1, -1, 42)},
                     {{square(0, 0, 40), square(50, 0, 10)},
                      {square(1, 1, 38), square(51, 1, 8)},
                      {square(2, 2, 36), square(52, 2, 6), square(3, 3, 2)}}});
    // Rings on the last one's edges, at its corners, boxes just touching or sticking out by
    // far less than a micrometre: none of these nest.
    cases.push_back(
        {"touching",
         PathRelation::SecondInside,
         {},
         {{square(0, 0, 10), square(20, 0, 10), square(40, 0, 10)},
          {diamond(5, 5, 5), square(20, 0, 5), rect(40.5, -1e-12, 9, 9), square(10, 10, 2)},
          {square(1, 1, 8), diamond(25, 5, 4.999999999999), rect(41, 1, 8, 8)}}});
    // The wall makes the middle ring a chain of its own: the rings inside both chains' last
    // rings go to the later chain.
    cases.push_back({"inside two chains",
                     PathRelation::SecondInside,
                     {rect(2, 1, 1, 3)},
                     {{square(0, 0, 30), square(100, 0, 10)},
                      {square(5, 5, 20)},
                      {square(10, 10, 5), square(12, 12, 1)}}});
    // Links across a wall, through its corner and along its edge start chains of their own.
    cases.push_back({"links across the boundary",
                     PathRelation::SecondInside,
                     {rect(2, -5, 1, 10), rect(20, 0, 0.5, 0.5), {{35, 0}, {36, 0}, {36, 1}}},
                     {{square(0, 0, 10), square(15, -5, 10), square(30, -1, 10)},
                      {square(5, 5, 4), square(20.5, 0.5, 2), square(36, 0, 3)},
                      {square(6, 6, 2), square(21, 1, 1)}}});
    cases.push_back({"holes growing",
                     PathRelation::FirstInside,
                     {square(-50, -50, 200)},
                     {{square(0, 0, 2), square(10, 0, 2), square(30, 30, 2)},
                      {square(-1, -1, 4), square(9, -1, 4), square(29, 29, 4)},
                      {rect(-2, -2, 18, 6), square(28, 28, 6), square(60, 60, 1)}}});
    cases.push_back(manyRings());
    // Rings of one level holding others of it, filed before and after them: the chain a ring
    // of the level took is asked again, and the wall makes the second ring a chain of its own,
    // so the third lies in the last rings of two chains the level changed or started.
    cases.push_back({"nested within a level",
                     PathRelation::SecondInside,
                     {rect(2, 1, 1, 3)},
                     {{square(-1, -1, 42), square(60, 0, 40)},
                      {square(0, 0, 30), square(5, 5, 20), square(10, 10, 5), square(12, 12, 1),
                       square(62, 2, 4), square(61, 1, 36), square(70, 70, 2), square(80, 70, 2),
                       square(90, 90, 5)}}});
    // The second chain's last ring holds the level's first two rings, and the first takes
    // it: the second is the first chain's, asked below the chain that held it.
    cases.push_back({"holder taken within a level",
                     PathRelation::SecondInside,
                     {rect(2, 1.5, 1, 2)},
                     {{square(0, 0, 30), square(40, 0, 10)},
                      {square(5, 5, 20), square(41, 1, 8)},
                      {square(6, 6, 2), diamond(21, 7, 1.5), square(15, 15, 1), square(42, 2, 1),
                       square(45, 5, 1)}}});
    // Three nested rings of chains of their own beside many small ones, the innermost taken
    // by the level's first ring: the next rings lie in both outer ones, the later chain's
    // first, and one of them on the far side of their boxes.
    {
        FilingCase taken{"holder taken, two below",
                         PathRelation::SecondInside,
                         {rect(0.5, 0.5, 0.5, 0.5), rect(2, 2, 0.5, 0.5)},
                         {{square(0, 0, 100), square(1.5, 1.5, 97), square(3, 3, 94)},
                          {square(10, 10, 20), diamond(10, 92, 2), diamond(92, 92, 2)}}};
        for (int k = 0; k < 30; ++k)
            taken.levels[0].push_back(square(150 + (k % 6) * 17, (k / 6) * 17, 5));
        cases.push_back(std::move(taken));
    }
    // Many rings of one level in the same one: the first takes its chain, the others start
    // chains of their own.
    {
        FilingCase sameParent{"one holder", PathRelation::SecondInside, {}, {{square(0, 0, 100)}}};
        Clip::PathsD inside;
        for (int k = 0; k < 60; ++k)
            inside.push_back(square(1 + (k % 8) * 12, 1 + (k / 8) * 12, 10));
        sameParent.levels.push_back(inside);
        for (Clip::PathD &ring : inside)
            ring = square(ring[0].x + 1, ring[0].y + 1, 8);
        sameParent.levels.push_back(std::move(inside));
        cases.push_back(std::move(sameParent));
    }
    // A chain whose rings start ever farther from its first one: each ring starts nearest the
    // chain's last start, not its first.
    cases.push_back({"starts moving along a chain",
                     PathRelation::SecondInside,
                     {},
                     {{square(0, 0, 100)}, {rect(50, 1, 49, 98)}, {diamond(75, 50, 20)}}});
    // A board: its outline's chain beside a lattice of pads. The outline's last ring spans
    // every pad's box, so only a search that asks it wherever a ring lies finds it holding the
    // rings between the pads, filed before the outline's own next ring.
    {
        FilingCase board{"board outline over pads", PathRelation::SecondInside, {}, {{}, {}}};
        board.levels[0].push_back(square(0, 0, 200));
        for (int k = 0; k < 64; ++k)
            board.levels[0].push_back(square(5 + (k % 8) * 24, 5 + (k / 8) * 24, 10));
        for (int k = 0; k < 7; ++k)
            board.levels[1].push_back(square(20 + k * 24, 20 + k * 24, 2));
        board.levels[1].push_back(square(1, 1, 198));
        for (int k = 0; k < 64; ++k)
            board.levels[1].push_back(square(6 + (k % 8) * 24, 6 + (k / 8) * 24, 8));
        cases.push_back(std::move(board));
    }
    for (FilingCase &c : longRingCases())
        cases.push_back(std::move(c));
    return cases;
}

TEST(RingFiling, FilesEveryRingAsThePlainSearchDoes)
{
    const ClipperHelper helper;
    std::size_t laterChains = 0;
    for (const FilingCase &c : filingCases()) {
        const Utility::Internal::RingLinkBoundary boundary(c.boundary);
        const glm::vec2 seed(-3.0f, 2.0f);
        const glm::vec2 *seedOrNone = c.relation == PathRelation::FirstInside ? &seed : nullptr;
        std::vector<Clip::PathsD> chains, plain;
        std::size_t filed = 0;
        for (const Clip::PathsD &level : c.levels) {
            Utility::Internal::RingAttachBoxes boxes;
            for (const Clip::PathD &ring : level) {
                const Clip::PointD a = Utility::Internal::attachRing(
                    helper, ring, c.relation, chains, boundary, seedOrNone, boxes);
                const Clip::PointD b =
                    fileRingPlainly(helper, ring, c.relation, plain, c.boundary, seedOrNone);
                EXPECT_TRUE(a == b) << c.name << " ring " << filed;
                ++filed;
            }
        }
        EXPECT_EQ(chains, plain) << c.name;
        EXPECT_LT(chains.size(), filed) << c.name;
        laterChains += chains.size() - c.levels.front().size();
    }
    // Rings of later levels started chains too, or the table tries only the joining.
    EXPECT_GT(laterChains, 6u);
}

// A whole level filed at once, its holders found side by side, against the plain search filing
// its rings one after another; the outer rings of one case and the holes of another filed in
// one level, the holes seeded by the first outer ring's start.
TEST(RingFiling, LevelFiledSideBySideAsRingByRing)
{
    const ClipperHelper helper;
    const std::vector<FilingCase> cases = filingCases();
    const FilingCase *holeCase = nullptr;
    for (const FilingCase &c : cases)
        if (c.relation == PathRelation::FirstInside && c.levels.size() >= 3)
            holeCase = &c;
    ASSERT_NE(holeCase, nullptr);
    for (const FilingCase &c : cases) {
        const bool withHoles = c.relation == PathRelation::SecondInside;
        const Utility::Internal::RingLinkBoundary boundary(c.boundary);
        std::vector<Clip::PathsD> outerChains, holeChains, plainOuter, plainHole;
        Utility::Internal::RingAttachBoxes outerBoxes, holeBoxes;
        glm::vec2 start(-3.0f, 2.0f), plainStart = start;
        for (std::size_t level = 0; level < c.levels.size(); ++level) {
            const Clip::PathsD none;
            const Clip::PathsD &outers = withHoles ? c.levels[level] : none;
            const Clip::PathsD &holes =
                withHoles ? (level < holeCase->levels.size() ? holeCase->levels[level] : none)
                          : c.levels[level];
            Utility::Internal::fileLevel(
                helper, {outers, PathRelation::SecondInside, outerChains, outerBoxes},
                {holes, PathRelation::FirstInside, holeChains, holeBoxes}, boundary, start,
                false, 0);
            for (std::size_t i = 0; i < outers.size(); ++i) {
                const Clip::PointD at = fileRingPlainly(helper, outers[i],
                                                        PathRelation::SecondInside, plainOuter,
                                                        c.boundary, nullptr);
                if (i == 0)
                    plainStart = Utility::Internal::narrowPoint(at);
            }
            for (const Clip::PathD &ring : holes)
                fileRingPlainly(helper, ring, PathRelation::FirstInside, plainHole, c.boundary,
                                &plainStart);
            ASSERT_EQ(outerChains, plainOuter) << c.name << " level " << level;
            ASSERT_EQ(holeChains, plainHole) << c.name << " level " << level;
            EXPECT_TRUE(start == plainStart) << c.name << " level " << level;
        }
        // The boxes stay in step with the chains for the next level.
        ASSERT_EQ(outerBoxes.lastRings.size(), outerChains.size()) << c.name;
        for (std::size_t j = 0; j < outerChains.size(); ++j) {
            const Utility::Internal::RingBox box =
                Utility::Internal::ringBox(outerChains[j].back());
            EXPECT_TRUE(box.minX == outerBoxes.lastRings[j].minX &&
                        box.maxY == outerBoxes.lastRings[j].maxY)
                << c.name << " chain " << j;
        }
    }
}

} // namespace

namespace {

// An annulus whose hole lies off its middle: the levels inside it narrow towards two tips.
struct CrescentLevel
{
    double hole;   // the hole's radius inside an outer circle of 10
    double shift;  // from the outer circle's centre to the hole's
    double reach;
    int precision;
};

void PrintTo(const CrescentLevel &c, std::ostream *os)
{
    *os << "hole " << c.hole << " shift " << c.shift << " reach " << c.reach << " precision "
        << c.precision;
}

class RoughPieceCheck : public ::testing::TestWithParam<CrescentLevel>
{
};

// The rough check only spares the full one where it finds nothing: wherever the full-precision
// difference of the level's rings and the next's leaves a piece beyond both reaches, the rough
// one says so, for steps just past the reach, where the pieces are specks at the tips, and
// near twice it.
TEST_P(RoughPieceCheck, SaysYesWhereverTheFullCheckFindsPieces)
{
    using namespace Utility::Internal;
    const CrescentLevel &c = GetParam();
    const Clip::PathsD P{circle(0, 0, 10, 720), circle(c.shift, 0, c.hole, 360, true)};
    const double reach = c.reach;
    std::vector<double> steps;
    for (double past = 0.001; past <= 0.0301; past += 0.001)
        steps.push_back(reach + past);
    for (double short_ = 0.03; short_ >= 0.0; short_ -= 0.005)
        steps.push_back(2 * reach - short_);
    int found = 0;
    for (const double step : steps) {
        const Clip::PathsD K = offsetLevelByColumns(P, -step, c.precision);
        const Clip::PathsD rest =
            Clip::Difference(offsetLevelByColumns(P, -reach, c.precision),
                             offsetLevelByColumns(widerThanAMicron(K), reach, c.precision),
                             Clip::FillRule::NonZero, c.precision);
        if (widerThanAMicron(rest).empty())
            continue;
        ++found;
        EXPECT_TRUE(leavesPiecesRoughly(P, K, reach, c.precision)) << "step " << step;
    }
    // The fixture reaches the case it is about.
    EXPECT_GT(found, 0);
}

const CrescentLevel kCrescentLevels[] = {
    {6, 3, 0.5, 4},   {6, 3.5, 0.5, 3}, {4, 5, 0.4, 4},
    {7, 2.5, 1.0, 4}, {6, 3, 0.5, 1},   {3, 6.5, 0.25, 3},
    {8, 1.9, 0.5, 4}, {8, 1.95, 0.5, 4}, {9, 0.98, 0.5, 4}, {9, 0.99, 0.3, 4}, {5, 4.9, 0.5, 3},
    {8, 1.99, 0.5, 4}, {2, 7.9, 0.5, 4}, {6, 3, 0.5, 2}, {6, 3, 0.6, 1},
};

INSTANTIATE_TEST_SUITE_P(OffCentreHole, RoughPieceCheck, ::testing::ValuesIn(kCrescentLevels));

} // namespace
