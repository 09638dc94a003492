#include <toolpath/core/OutlineNesting.h>

#include <geometry/RingLevelStop.h>
#include <platform/Job.h>

#include <support/CaseName.h>
#include <support/HeldWorkers.h>
#include <support/StopAtAsk.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
