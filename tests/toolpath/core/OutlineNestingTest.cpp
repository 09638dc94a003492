#include <toolpath/core/OutlineNesting.h>

#include <geometry/Clipper.h>
#include <geometry/RingLevelStop.h>
#include <platform/Job.h>

#include <support/CaseName.h>
#include <support/HeldWorkers.h>
#include <support/StopAtAsk.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

using toolpath::NestingOutline;
using toolpath::OutlineRelation;
using OutlinePoints = std::vector<glm::vec2>;

NestingOutline nestOutline(const OutlinePoints &points, float z = 0.0f)
{
    NestingOutline outline;
    outline.polyline.closed = true;
    for (const glm::vec2 &p : points) {
        outline.polyline.addVertex(p.x, p.y, 0.0f);
        outline.box.expandByPoint(glm::vec3(p, z));
    }
    return outline;
}

// Counter-clockwise axis-aligned rectangle.
OutlinePoints nestRect(float x0, float y0, float x1, float y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

struct NestingCase
{
    std::string name;
    std::vector<OutlinePoints> outlines;
    std::vector<std::int32_t> parents;
};

const std::vector<NestingCase> kNestingCases = {
    {"single square", {nestRect(0, 0, 10, 10)}, {-1}},
    {"hole after its outline", {nestRect(0, 0, 10, 10), nestRect(3, 3, 7, 7)}, {-1, 0}},
    {"hole before its outline", {nestRect(3, 3, 7, 7), nestRect(0, 0, 10, 10)}, {1, -1}},
    {"three deep outside in",
     {nestRect(0, 0, 10, 10), nestRect(2, 2, 8, 8), nestRect(4, 4, 6, 6)},
     {-1, 0, 1}},
    {"three deep inside out",
     {nestRect(4, 4, 6, 6), nestRect(2, 2, 8, 8), nestRect(0, 0, 10, 10)},
     {1, 2, -1}},
    {"three deep shuffled",
     {nestRect(2, 2, 8, 8), nestRect(4, 4, 6, 6), nestRect(0, 0, 10, 10)},
     {2, 0, -1}},
    {"clockwise outlines nest alike",
     {{{0, 0}, {0, 10}, {10, 10}, {10, 0}}, {{3, 3}, {3, 7}, {7, 7}, {7, 3}}},
     {-1, 0}},
    {"sibling holes",
     {nestRect(0, 0, 20, 10), nestRect(2, 2, 8, 8), nestRect(12, 2, 18, 8)},
     {-1, 0, 0}},
    {"island in a hole beside a sibling",
     {nestRect(0, 0, 20, 10), nestRect(1, 1, 9, 9), nestRect(3, 3, 7, 7), nestRect(12, 2, 18, 8)},
     {-1, 0, 1, 0}},
    {"disjoint squares", {nestRect(0, 0, 4, 4), nestRect(6, 0, 10, 4)}, {-1, -1}},
    {"side by side sharing an edge", {nestRect(0, 0, 4, 4), nestRect(4, 0, 8, 4)}, {-1, -1}},
    {"corners touching", {nestRect(0, 0, 4, 4), nestRect(4, 4, 8, 8)}, {-1, -1}},
    {"hole touching the outline in one point",
     {nestRect(0, 0, 10, 10), {{0, 5}, {3, 2}, {6, 5}, {3, 8}}},
     {-1, 0}},
    {"hole sharing a stretch of the outline",
     {nestRect(0, 0, 10, 10), nestRect(0, 3, 4, 7)},
     {-1, 0}},
    // Inside the outline's box but in its notch: every vertex of the outline counts.
    {"square in the notch of an outline",
     {{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 7}, {6, 7}, {6, 3}, {0, 3}}, nestRect(1, 4, 2, 5)},
     {-1, -1}},
    {"too few vertices take no part",
     {nestRect(0, 0, 10, 10), {{3, 3}}, nestRect(3, 3, 7, 7)},
     {-1, -1, 0}},
};

void PrintTo(const NestingCase &c, std::ostream *os)
{
    *os << c.name;
}

class OutlineNestingTable : public testing::TestWithParam<NestingCase>
{
};

TEST_P(OutlineNestingTable, FindsTheDirectParent)
{
    std::vector<NestingOutline> outlines;
    for (const OutlinePoints &points : GetParam().outlines)
        outlines.push_back(nestOutline(points));
    EXPECT_EQ(toolpath::findNestingParents(outlines), GetParam().parents);
}

std::string nestingCaseName(const testing::TestParamInfo<NestingCase> &info)
{
    return fenrik::test::caseName(info.param.name);
}

INSTANTIATE_TEST_SUITE_P(Outlines, OutlineNestingTable, testing::ValuesIn(kNestingCases),
                         nestingCaseName);

TEST(OutlineNesting, RatioIsTheInnerAreaOverTheOuterEitherWay)
{
    const NestingOutline outer = nestOutline(nestRect(0, 0, 10, 10));
    const NestingOutline inner = nestOutline(nestRect(3, 3, 7, 7));
    const OutlineRelation forward = toolpath::relateClosedOutlines(outer, inner);
    EXPECT_EQ(forward.relation, OutlineRelation::FirstEncloses);
    EXPECT_FLOAT_EQ(forward.ratio, 0.16f);
    const OutlineRelation backward = toolpath::relateClosedOutlines(inner, outer);
    EXPECT_EQ(backward.relation, OutlineRelation::SecondEncloses);
    EXPECT_FLOAT_EQ(backward.ratio, 0.16f);
}

TEST(OutlineNesting, OutlinesAtDifferentHeightsDoNotNest)
{
    const std::vector<NestingOutline> outlines{nestOutline(nestRect(0, 0, 10, 10), 0.0f),
                                               nestOutline(nestRect(3, 3, 7, 7), 5.0f)};
    EXPECT_EQ(toolpath::findNestingParents(outlines), (std::vector<std::int32_t>{-1, -1}));
}

TEST(OutlineNesting, CrossingPairIsAnErrorNotAnEmptyNesting)
{
    // Callers that took an empty answer for "no nesting" machined every outline as a region
    // of its own, holes included.
    const std::vector<NestingOutline> outlines{nestOutline(nestRect(-10, -10, 30, 30)),
                                               nestOutline(nestRect(0, 0, 4, 4)),
                                               nestOutline(nestRect(2, 2, 6, 6))};
    EXPECT_EQ(toolpath::relateClosedOutlines(outlines[1], outlines[2]).relation,
              OutlineRelation::Crossing);
    try {
        toolpath::findNestingParents(outlines);
        FAIL() << "crossing outlines nested";
    } catch (const toolpath::OutlinesCrossError &e) {
        EXPECT_EQ(e.first, 1u);
        EXPECT_EQ(e.second, 2u);
        EXPECT_NE(std::string(e.what()).find("1 and 2"), std::string::npos) << e.what();
    }
}

TEST(OutlineNesting, OutlineCrossingItselfIsAnError)
{
    // A bow-tie bounds no region: cut inside or outside, the tool ran through its crossing.
    // Nor does one drawn through a vertex at its crossing, nor an outline that winds twice.
    const OutlinePoints bowTie{{0, 0}, {10, 10}, {10, 0}, {0, 10}};
    const OutlinePoints bowTieThroughAVertex{{0, 0}, {5, 5}, {10, 10}, {10, 0}, {5, 5}, {0, 10}};
    const OutlinePoints twice{{0, 0}, {10, 0}, {10, 10}, {0, 10}, {1, 1}, {9, 1}, {9, 9}, {1, 9}};
    for (const OutlinePoints &crossing : {bowTieThroughAVertex, twice})
        EXPECT_TRUE(toolpath::outlineCrossesItself(nestOutline(crossing).polyline));
    for (const std::vector<NestingOutline> &outlines :
         {std::vector<NestingOutline>{nestOutline(bowTie)},
          std::vector<NestingOutline>{nestOutline(nestRect(-10, -10, 30, 30)),
                                      nestOutline(bowTie)}}) {
        const std::size_t at = outlines.size() - 1;
        try {
            toolpath::findNestingParents(outlines);
            FAIL() << "a bow-tie nested";
        } catch (const toolpath::OutlinesCrossError &e) {
            EXPECT_EQ(e.first, at);
            EXPECT_EQ(e.second, at);
            EXPECT_NE(std::string(e.what()).find("crosses itself"), std::string::npos) << e.what();
        }
    }
    // Two lobes meeting at one vertex, a slit the outline runs into and back out of, and a
    // corner overshot by a hair (a loop of 1e-6 mm²) still bound what they enclose.
    const OutlinePoints lobes{{0, 0}, {5, 5}, {10, 0}, {10, 10}, {5, 5}, {0, 10}};
    const OutlinePoints slit{{0, 0}, {10, 0}, {10, 10}, {5, 10}, {5, 5}, {5, 10}, {0, 10}};
    const OutlinePoints overshot{{0, 0},        {10.001f, 0}, {10.001f, 0.001f},
                                 {10, -0.001f}, {10, 10},     {0, 10}};
    for (const OutlinePoints &points : {lobes, slit, overshot}) {
        EXPECT_FALSE(toolpath::outlineCrossesItself(nestOutline(points).polyline));
        EXPECT_EQ(toolpath::findNestingParents({nestOutline(points)}),
                  (std::vector<std::int32_t>{-1}));
    }
}

// Whether an outline winds both ways round some area, or twice round some, by Clipper's unions
// under each fill rule, slivers of the rounding aside: what crossing itself means.
bool windsBothWaysOrTwice(const OutlinePoints &points)
{
    if (points.size() < 4)
        return false;
    Clip::PathsD path(1);
    for (const glm::vec2 &p : points)
        path[0].push_back({double(p.x), double(p.y)});
    const auto area = [&](Clip::FillRule rule) {
        return std::fabs(Clip::Area(Clip::Union(path, rule, 4)));
    };
    constexpr double kSliver = 1e-4;
    const double positive = area(Clip::FillRule::Positive);
    const double negative = area(Clip::FillRule::Negative);
    if (positive > kSliver && negative > kSliver)
        return true;
    return area(Clip::FillRule::NonZero) - area(Clip::FillRule::EvenOdd) > kSliver;
}

// A comb: a long back edge under many teeth, so that one edge spans every other one's x.
// With cross, the tooth at the far end of the back edge dips through it.
OutlinePoints comb(int teeth, bool cross)
{
    OutlinePoints points{{0, 0}, {float(2 * teeth), 0}};
    for (int k = teeth - 1; k >= 0; --k) {
        const float x = float(2 * k);
        points.push_back({x + 1.5f, 1});
        points.push_back({x + 1.5f, 5});
        points.push_back({x + 0.5f, 5});
        points.push_back({x + 0.5f, 1});
    }
    if (cross)
        points[2].y = -1.0f;
    return points;
}

// The check's answer is the unions' answer whatever the outline: simple ones, with points in
// line or repeated, ones touching themselves at a vertex or running back along themselves,
// edges a fraction of the unions' grid apart, and crossings between edges far apart in x.
TEST(OutlineNesting, SelfCrossingIsWhatTheUnionsSay)
{
    // The unions' grid at their precision: 2^-14 mm.
    const float g = 1.0f / 16384.0f;
    struct Outline
    {
        const char *name;
        OutlinePoints points;
    };
    const std::vector<Outline> table{
        {"square", nestRect(0, 0, 10, 10)},
        {"clockwise square", {{0, 0}, {0, 10}, {10, 10}, {10, 0}}},
        {"points in line", {{0, 0}, {5, 0}, {10, 0}, {10, 5}, {10, 10}, {0, 10}}},
        {"repeated points", {{0, 0}, {0, 0}, {10, 0}, {10, 10}, {10, 10}, {0, 10}, {0, 0}}},
        {"triangle and a repeat", {{0, 0}, {10, 0}, {5, 8}, {0, 0}}},
        {"spike back along an edge", {{0, 0}, {10, 0}, {10, 10}, {10, 5}, {10, 12}, {0, 10}}},
        {"flat", {{0, 0}, {5, 0}, {10, 0}, {5, 0}}},
        {"bow-tie", {{0, 0}, {10, 10}, {10, 0}, {0, 10}}},
        {"bow-tie through a vertex", {{0, 0}, {5, 5}, {10, 10}, {10, 0}, {5, 5}, {0, 10}}},
        {"twice round", {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {1, 1}, {9, 1}, {9, 9}, {1, 9}}},
        {"lobes at a vertex", {{0, 0}, {5, 5}, {10, 0}, {10, 10}, {5, 5}, {0, 10}}},
        {"slit", {{0, 0}, {10, 0}, {10, 10}, {5, 10}, {5, 5}, {5, 10}, {0, 10}}},
        {"corner overshot by a hair",
         {{0, 0}, {10.001f, 0}, {10.001f, 0.001f}, {10, -0.001f}, {10, 10}, {0, 10}}},
        {"edges a third of the grid apart",
         {{0, 0}, {10, 0}, {10, 2}, {1, 2}, {1, 2 + g / 3}, {10, 2 + g / 3}, {10, 4}, {0, 4}}},
        {"edges two grid steps apart",
         {{0, 0}, {10, 0}, {10, 2}, {1, 2}, {1, 2 + 2 * g}, {10, 2 + 2 * g}, {10, 4}, {0, 4}}},
        {"a loop a grid step long",
         {{0, 0},
          {10, 0},
          {10, 5},
          {5 + g, 5},
          {5 + g, 5 + 4 * g},
          {5 - g, 5 - 4 * g},
          {5 - g, 5},
          {0, 5}}},
        {"comb", comb(40, false)},
        {"comb crossed far off", comb(40, true)},
        {"long comb", comb(700, false)},
        {"long comb crossed far off", comb(700, true)},
    };
    for (const Outline &o : table) {
        SCOPED_TRACE(o.name);
        EXPECT_EQ(toolpath::outlineCrossesItself(nestOutline(o.points).polyline),
                  windsBothWaysOrTwice(o.points));
    }
    // Outlines drawn at random on a coarse grid cross, touch and overlap themselves in every
    // way; a few are moved by part of a step of the unions' grid.
    std::mt19937 random(11);
    std::uniform_int_distribution<int> cell(0, 5);
    std::uniform_int_distribution<int> sizes(4, 9);
    std::uniform_int_distribution<int> nudge(-2, 2);
    int crossing = 0, plain = 0;
    for (int k = 0; k < 3000; ++k) {
        OutlinePoints points(std::size_t(sizes(random)));
        for (glm::vec2 &p : points)
            p = {float(cell(random)), float(cell(random))};
        if (k % 3 == 0)
            for (glm::vec2 &p : points)
                p += glm::vec2(float(nudge(random)), float(nudge(random))) * (g / 2);
        const bool expected = windsBothWaysOrTwice(points);
        (expected ? crossing : plain) += 1;
        ASSERT_EQ(toolpath::outlineCrossesItself(nestOutline(points).polyline), expected)
            << "outline " << k;
    }
    // Both answers came up often.
    EXPECT_GT(crossing, 300);
    EXPECT_GT(plain, 300);
}

// The parents every pair's relation gives, pairs taken in order and the first best fit kept.
std::vector<std::int32_t> parentsOfEveryPair(const std::vector<NestingOutline> &outlines)
{
    std::vector<std::int32_t> parent(outlines.size(), -1);
    std::vector<float> best(outlines.size(), 0.0f);
    for (std::size_t i = 0; i < outlines.size(); ++i)
        for (std::size_t j = i + 1; j < outlines.size(); ++j) {
            const OutlineRelation r = toolpath::relateClosedOutlines(outlines[i], outlines[j]);
            const std::size_t inner = r.relation == OutlineRelation::FirstEncloses ? j : i;
            const std::size_t outer = inner == j ? i : j;
            if ((r.relation == OutlineRelation::FirstEncloses ||
                 r.relation == OutlineRelation::SecondEncloses) &&
                r.ratio > best[inner]) {
                parent[inner] = std::int32_t(outer);
                best[inner] = r.ratio;
            }
        }
    return parent;
}

// A board of pads, rings of pads inside rings and equal squares side by side: the parents are
// those of every pair, though only outlines whose boxes meet are related.
TEST(OutlineNesting, ParentsAreThoseOfEveryPair)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> at(0.0f, 90.0f);
    std::vector<NestingOutline> outlines{nestOutline(nestRect(-5, -5, 105, 105))};
    for (int k = 0; k < 60; ++k) {
        const float x = std::floor(at(random) / 10.0f) * 10.0f;
        const float y = std::floor(at(random) / 10.0f) * 10.0f;
        // Nested squares about a cell's middle, some cells twice (equal fits tie).
        const float inset = float(k % 4);
        outlines.push_back(
            nestOutline(nestRect(x + inset, y + inset, x + 10 - inset, y + 10 - inset)));
    }
    // Drop the exact repeats, which cross.
    std::vector<NestingOutline> distinct;
    for (const NestingOutline &o : outlines)
        if (std::none_of(distinct.begin(), distinct.end(), [&](const NestingOutline &d) {
                return d.box.min == o.box.min && d.box.max == o.box.max;
            }))
            distinct.push_back(o);
    std::shuffle(distinct.begin() + 1, distinct.end(), random);
    ASSERT_GT(distinct.size(), 30u);
    const std::vector<std::int32_t> parents = toolpath::findNestingParents(distinct);
    EXPECT_EQ(parents, parentsOfEveryPair(distinct));
    EXPECT_EQ(std::count(parents.begin(), parents.end(), -1), 1);
}

TEST(OutlineNesting, EmptySetHasNoParents)
{
    EXPECT_TRUE(toolpath::findNestingParents({}).empty());
}

} // namespace

namespace {

// A board's edge and a frame inside it round 64 x 64 pads: every pad relates to both, as a
// whole board's thousands of outlines do for seconds.
std::vector<NestingOutline> padBoard()
{
    std::vector<NestingOutline> outlines{nestOutline(nestRect(0, 0, 70, 70)),
                                         nestOutline(nestRect(1, 1, 69, 69))};
    for (int i = 0; i < 64; ++i)
        for (int j = 0; j < 64; ++j)
            outlines.push_back(nestOutline(nestRect(2 + i, 2 + j, 2.5f + i, 2.5f + j)));
    return outlines;
}

} // namespace

// Stop asked anywhere while a board's outlines are related, among its self-crossing checks or
// its pairs, ends the search at that ask; the parents of a run not stopped are those without a
// job.
TEST(OutlineNesting, StopEndsTheSearchAtTheAskThatSawIt)
{
    const std::vector<NestingOutline> outlines = padBoard();
    const std::vector<std::int32_t> unasked = toolpath::findNestingParents(outlines);
    StopAtAsk whole(0);
    {
        const Utility::RingLevelJobScope scope(whole);
        EXPECT_EQ(toolpath::findNestingParents(outlines), unasked);
    }
    // 4098 outlines checked by groups of 256, the eight thousand pairs and those the sweep
    // over x gives besides by groups of 4096.
    EXPECT_GE(whole.asks, 16 + 2);
    for (int at : {1, 8, whole.asks - 1, whole.asks}) {
        SCOPED_TRACE(at);
        StopAtAsk job(at);
        const Utility::RingLevelJobScope scope(job);
        EXPECT_THROW(toolpath::findNestingParents(outlines), JobCancelled);
        EXPECT_EQ(job.asks, at);
    }
    EXPECT_EQ(unasked[2], 1);
    EXPECT_EQ(unasked[1], 0);
}

// An outline far off whose box is not finite (along z), so no sweep over the boxes is made.
NestingOutline farOutlineUnbounded()
{
    NestingOutline far = nestOutline(nestRect(100, 100, 101, 101));
    far.box.min.z = -std::numeric_limits<float>::infinity();
    return far;
}

// Without the sweep every pair is walked: the parents are the sweep's, and Stop is asked after
// each group of outlines checked and before every 4096th pair walked, apart or not.
TEST(OutlineNesting, EveryPairIsWalkedWhenABoxIsNotFinite)
{
    std::vector<NestingOutline> outlines = padBoard();
    std::vector<std::int32_t> expected = toolpath::findNestingParents(outlines);
    outlines.push_back(farOutlineUnbounded());
    expected.push_back(-1);
    StopAtAsk whole(0);
    {
        const Utility::RingLevelJobScope scope(whole);
        EXPECT_EQ(toolpath::findNestingParents(outlines), expected);
    }
    const std::size_t n = outlines.size();
    EXPECT_EQ(whole.asks, int(n / 256 + n * (n - 1) / 2 / 4096));
    for (int at : {17, 18, whole.asks - 1, whole.asks}) {
        SCOPED_TRACE(at);
        StopAtAsk job(at);
        const Utility::RingLevelJobScope scope(job);
        EXPECT_THROW(toolpath::findNestingParents(outlines), JobCancelled);
        EXPECT_EQ(job.asks, at);
    }
}

// Two outlines crossing one pad, the later in the board's order drawn across it first: the pair
// told is the pad's with the earlier, whether the pairs come from the sweep or from every pair.
TEST(OutlineNesting, TheFirstCrossingPairIsToldWithOrWithoutTheSweep)
{
    std::vector<NestingOutline> outlines = padBoard();
    // Pad 100 of the board, outline 102, spans (3, 38) to (3.5, 38.5).
    outlines[2 + 3000] = nestOutline(nestRect(2.8f, 38.2f, 3.7f, 38.3f));
    outlines[2 + 4000] = nestOutline(nestRect(3.2f, 37.8f, 3.3f, 38.7f));
    for (const bool swept : {true, false}) {
        SCOPED_TRACE(swept);
        std::vector<NestingOutline> board = outlines;
        if (!swept)
            board.push_back(farOutlineUnbounded());
        try {
            toolpath::findNestingParents(board);
            ADD_FAILURE() << "no crossing told";
        } catch (const toolpath::OutlinesCrossError &e) {
            EXPECT_EQ(e.first, 102u);
            EXPECT_EQ(e.second, 3002u);
        }
    }
}

// A board's outlines are checked on the shared workers in runs: of two bow-ties among its pads,
// the last of one run and the first of the next, the first in the board's order is told,
// though the next run meets its own at once, and with every worker busy elsewhere as well.
TEST(OutlineNesting, TheFirstOutlineCrossingItselfIsToldAmongABoardsThousands)
{
    std::vector<NestingOutline> outlines = padBoard();
    const OutlinePoints bowTie{{0, 0}, {0.4f, 0.4f}, {0.4f, 0}, {0, 0.4f}};
    const auto at = [&](std::size_t k) {
        OutlinePoints moved;
        for (const auto &p : bowTie)
            moved.emplace_back(p.x + 2 + float(k % 64), p.y + 2 + float(k / 64));
        outlines[k + 2] = nestOutline(moved);
    };
    at(254);
    at(253);
    const auto first = [&] {
        try {
            toolpath::findNestingParents(outlines);
        } catch (const toolpath::OutlinesCrossError &e) {
            EXPECT_EQ(e.first, e.second);
            return e.first;
        }
        return std::size_t(0);
    };
    EXPECT_EQ(first(), 255u);
    const fenrik::test::HeldWorkers held;
    EXPECT_EQ(first(), 255u);
}

namespace {

// Says stop from the first ask on, keeping how many outlines had been checked for crossing
// themselves at that ask.
class StopAtFirstAsk : public JobContext
{
public:
    bool cancelled() const override
    {
        if (asks++ == 0)
            checkedAtStop = toolpath::outlinesCheckedForCrossing();
        return true;
    }
    void progress(double, const QString &) override {}
    mutable int asks = 0;
    mutable std::size_t checkedAtStop = 0;
};

} // namespace

// Stop asked while a board's outlines are checked for crossing themselves ends the check within
// a group of them, whichever threads check them: not after the whole board, which on a loaded
// machine took seconds unasked.
TEST(OutlineNesting, StopEndsTheSelfCrossingChecksWithinAGroup)
{
    const std::vector<NestingOutline> outlines = padBoard();
    for (const bool workersHeld : {false, true}) {
        SCOPED_TRACE(workersHeld);
        std::unique_ptr<fenrik::test::HeldWorkers> held;
        if (workersHeld)
            held = std::make_unique<fenrik::test::HeldWorkers>();
        const std::size_t before = toolpath::outlinesCheckedForCrossing();
        StopAtFirstAsk job;
        {
            const Utility::RingLevelJobScope scope(job);
            EXPECT_THROW(toolpath::findNestingParents(outlines), JobCancelled);
        }
        const std::size_t after = toolpath::outlinesCheckedForCrossing();
        EXPECT_EQ(job.asks, 1);
        // The first group of 256 is checked before the first ask, and nothing after it.
        EXPECT_EQ(job.checkedAtStop - before, 256u);
        EXPECT_EQ(after, job.checkedAtStop);
        EXPECT_LT(after - before, outlines.size() / 4);
    }
}

namespace {

// Board-sized sets whose pairs span several runs of the shared workers, their order shuffled
// so that a pair's place in the order is not where it lies on the board.
struct BoardCase
{
    std::string name;
    std::vector<NestingOutline> outlines;
};

std::vector<NestingOutline> shuffled(std::vector<NestingOutline> outlines, unsigned seed)
{
    std::mt19937 random(seed);
    std::shuffle(outlines.begin(), outlines.end(), random);
    return outlines;
}

// Cells of squares four deep (outline, hole, island, hole in the island) inside an edge.
std::vector<NestingOutline> nestedCells()
{
    std::vector<NestingOutline> outlines{nestOutline(nestRect(-1, -1, 241, 241))};
    for (int i = 0; i < 24; ++i)
        for (int j = 0; j < 24; ++j)
            for (int d = 0; d < 4; ++d)
                outlines.push_back(nestOutline(
                    nestRect(10.0f * i + d, 10.0f * j + d, 10.0f * i + 9 - d, 10.0f * j + 9 - d)));
    return shuffled(outlines, 11);
}

// Pads sharing edges with their neighbours, pads meeting at corners, and holes touching their
// pad's outline in a point or along a stretch, inside an edge.
std::vector<NestingOutline> touchingPads()
{
    std::vector<NestingOutline> outlines{nestOutline(nestRect(0, 0, 201, 201))};
    for (int i = 0; i < 40; ++i)
        for (int j = 0; j < 40; ++j) {
            const float x = 1.0f + 5.0f * float(i), y = 1.0f + 5.0f * float(j);
            if ((i + j) % 3 == 0) {
                // Two pads side by side, the second touching the first's edge.
                outlines.push_back(nestOutline(nestRect(x, y, x + 2, y + 2)));
                outlines.push_back(nestOutline(nestRect(x + 2, y, x + 4, y + 2)));
            } else if ((i + j) % 3 == 1) {
                // Two pads meeting at a corner.
                outlines.push_back(nestOutline(nestRect(x, y, x + 2, y + 2)));
                outlines.push_back(nestOutline(nestRect(x + 2, y + 2, x + 4, y + 4)));
            } else {
                // A pad with a diamond hole touching it in a point and a slot along its edge.
                outlines.push_back(nestOutline(nestRect(x, y, x + 4, y + 4)));
                outlines.push_back(
                    nestOutline({{x, y + 2}, {x + 1, y + 1}, {x + 2, y + 2}, {x + 1, y + 3}}));
                outlines.push_back(nestOutline(nestRect(x + 3, y + 1, x + 4, y + 3)));
            }
        }
    return shuffled(outlines, 12);
}

// Pours with many holes, islands in some holes and holes in some islands, pours side by side.
std::vector<NestingOutline> holesInHoles()
{
    std::vector<NestingOutline> outlines;
    for (int p = 0; p < 3; ++p) {
        const float px = 130.0f * float(p);
        outlines.push_back(nestOutline(nestRect(px, 0, px + 125, 125)));
        for (int i = 0; i < 20; ++i)
            for (int j = 0; j < 20; ++j) {
                const float x = px + 2.0f + 6.0f * float(i), y = 2.0f + 6.0f * float(j);
                outlines.push_back(nestOutline(nestRect(x, y, x + 5, y + 5)));
                if ((i * 7 + j + p) % 2 == 0)
                    outlines.push_back(nestOutline(nestRect(x + 1, y + 1, x + 4, y + 4)));
                if ((i * 7 + j + p) % 4 == 0)
                    outlines.push_back(nestOutline(nestRect(x + 2, y + 2, x + 3, y + 3)));
            }
    }
    return shuffled(outlines, 13);
}

// Thousands of pads apart from each other in columns and rows, so most meet others along one
// axis only, round an edge and a frame.
std::vector<NestingOutline> padsApart()
{
    std::vector<NestingOutline> outlines{nestOutline(nestRect(0, 0, 90, 90)),
                                         nestOutline(nestRect(1, 1, 89, 89))};
    for (int i = 0; i < 70; ++i)
        for (int j = 0; j < 70; ++j) {
            const float x = 3.0f + 1.2f * float(i), y = 3.0f + 1.2f * float(j);
            const float wide = (i + j) % 5 == 0 ? 1.1f : 0.5f;
            outlines.push_back(nestOutline(nestRect(x, y, x + wide, y + 0.5f)));
        }
    return shuffled(outlines, 14);
}

const std::vector<BoardCase> &boardCases()
{
    static const std::vector<BoardCase> cases{{"nested cells", nestedCells()},
                                              {"touching pads", touchingPads()},
                                              {"holes in holes", holesInHoles()},
                                              {"pads apart", padsApart()}};
    return cases;
}

} // namespace

// Related on the shared workers, and with every worker busy elsewhere so the waiter relates
// them all, a board's outlines get the parents every pair gives one after another.
TEST(OutlineNesting, BoardsGetTheParentsOfEveryPairOnAnyThreads)
{
    for (const BoardCase &c : boardCases()) {
        SCOPED_TRACE(c.name);
        const std::vector<std::int32_t> expected = parentsOfEveryPair(c.outlines);
        ASSERT_GT(std::count_if(expected.begin(), expected.end(), [](int p) { return p >= 0; }),
                  1000);
        EXPECT_EQ(toolpath::findNestingParents(c.outlines), expected);
        const fenrik::test::HeldWorkers held;
        EXPECT_EQ(toolpath::findNestingParents(c.outlines), expected);
    }
}

// Of two crossing pairs among a board's pads, related in one run of the workers or in
// different runs, the first in the pairs' order is told, on any threads.
TEST(OutlineNesting, TheFirstCrossingPairIsToldAmongABoardsThousands)
{
    using Pair = std::pair<std::size_t, std::size_t>;
    const std::vector<NestingOutline> board = padBoard();
    // The pad of outline k moved across the board's edge, or onto half of the pad before it.
    const auto acrossTheEdge = [](std::vector<NestingOutline> &outlines, std::size_t k) {
        const float y = outlines[k].polyline[0].y;
        outlines[k] = nestOutline(nestRect(-0.25f, y, 0.25f, y + 0.5f));
    };
    const auto ontoTheOneBefore = [](std::vector<NestingOutline> &outlines, std::size_t k) {
        const float x = outlines[k - 1].polyline[0].x + 0.25f, y = outlines[k - 1].polyline[0].y;
        outlines[k] = nestOutline(nestRect(x, y, x + 0.5f, y + 0.5f));
    };
    struct Crossings
    {
        std::string name;
        std::size_t first, second;
        bool secondOntoTheOneBefore;
        Pair told;
    };
    // The edge's pairs come first, thousands of them: two of them far apart in one run, or
    // one of them and a pair of pads runs later.
    for (const Crossings &c : {Crossings{"one run", 3000, 100, false, {0, 100}},
                               Crossings{"two runs", 4000, 32, true, {0, 4000}}}) {
        SCOPED_TRACE(c.name);
        std::vector<NestingOutline> outlines = board;
        acrossTheEdge(outlines, c.first);
        if (c.secondOntoTheOneBefore)
            ontoTheOneBefore(outlines, c.second);
        else
            acrossTheEdge(outlines, c.second);
        const auto told = [&] {
            try {
                toolpath::findNestingParents(outlines);
            } catch (const toolpath::OutlinesCrossError &e) {
                return Pair(e.first, e.second);
            }
            return Pair(0, 0);
        };
        EXPECT_EQ(told(), c.told);
        const fenrik::test::HeldWorkers held;
        EXPECT_EQ(told(), c.told);
    }
}
