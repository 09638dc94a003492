#include <toolpath/vcarve/ContourGroups.h>
#include <toolpath/ToolpathError.h>
#include <toolpath/vcarve/internal/MedialGraph.h>

#include <geometry/Clipper.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

// Named: unity batches share one translation unit between the test files.
namespace toolpath::contourgroupstest {

Clip::PathD square(double x0, double y0, double size)
{
    return {{x0, y0}, {x0 + size, y0}, {x0 + size, y0 + size}, {x0, y0 + size}};
}

Clip::PathD reversed(Clip::PathD path)
{
    std::reverse(path.begin(), path.end());
    return path;
}

MedialPath line(std::initializer_list<MedialPoint> points)
{
    return MedialPath(points);
}

ChainOrderOptions options(double mergeTolerance = 0.08, double tieTolerance = 5.0)
{
    ChainOrderOptions o = vcarveChainOrderOptions();
    o.node_merge_tolerance = mergeTolerance;
    o.ordering_distance_tolerance = tieTolerance;
    return o;
}

bool samePoint(const MedialPoint &a, const MedialPoint &b)
{
    return a.x == b.x && a.y == b.y && a.radius == b.radius;
}

TEST(ContourGroups, HoleWithIslandGivesTwoGroupsTurnedOutsideInward)
{
    // Clockwise outer outline, counter-clockwise hole: both come out turned.
    const Clip::PathsD groups0 = {reversed(square(0, 0, 30)), square(5, 5, 20), square(10, 10, 5)};
    const std::vector<Clip::PathsD> groups = groupContours(groups0);
    ASSERT_EQ(groups.size(), 2u);
    ASSERT_EQ(groups[0].size(), 2u);
    EXPECT_EQ(groups[0][0], square(0, 0, 30));
    EXPECT_EQ(groups[0][1], reversed(square(5, 5, 20)));
    EXPECT_GT(Clip::Area(groups[0][0]), 0.0);
    EXPECT_LT(Clip::Area(groups[0][1]), 0.0);
    ASSERT_EQ(groups[1].size(), 1u);
    EXPECT_EQ(groups[1][0], square(10, 10, 5));
}

TEST(ContourGroups, SortsByFirstPointSmallerXThenLargerYAndDropsShortPaths)
{
    const Clip::PathsD input = {
        square(20, 0, 2), square(0, 0, 2), square(0, 10, 2), {{1, 1}, {2, 2}}, {}};
    const std::vector<Clip::PathsD> groups = groupContours(input);
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0][0], square(0, 10, 2));
    EXPECT_EQ(groups[1][0], square(0, 0, 2));
    EXPECT_EQ(groups[2][0], square(20, 0, 2));
}

TEST(MedialGraph, MergesEndsWithinTheToleranceOnly)
{
    struct Case
    {
        const char *name;
        double gap;
        std::size_t nodes;
    };
    // 0.1 apart the ends fall into neighbouring cells of 0.08 and still stay apart.
    for (const Case &c : {Case{"within", 0.05, 3}, Case{"beyond", 0.1, 4}}) {
        const std::vector<MedialPath> paths{line({{0, 0, 1}, {1, 0, 1}}),
                                            line({{1 + c.gap, 0, 1}, {2, 0, 1}})};
        const vcarve::MedialGraph graph = vcarve::buildMedialGraph(paths, options());
        EXPECT_EQ(graph.nodes.size(), c.nodes) << c.name;
        const std::vector<MedialChain> chains = orderChains(paths, options());
        if (c.nodes == 3) {
            // One chain through the shared node, keeping the first edge's exact end point.
            ASSERT_EQ(chains.size(), 1u) << c.name;
            ASSERT_EQ(chains[0].points.size(), 3u);
            EXPECT_EQ(chains[0].points[1].x, 1.0);
            EXPECT_EQ(chains[0].points[2].x, 2.0);
        } else {
            EXPECT_EQ(chains.size(), 2u) << c.name;
        }
    }
}

TEST(MedialGraph, FindsTheFirstNodeInNeighbourCellOrder)
{
    vcarve::MedialGraph graph;
    graph.tolerance = 1.0;
    const std::int32_t left = graph.findOrAddNode({-0.5, 0.5, 0});
    const std::int32_t right = graph.findOrAddNode({1.5, 0.5, 0});
    EXPECT_NE(left, right);
    // Both lie within 1 of (0.5, 0.5); the cell of x offset -1 is searched first.
    EXPECT_EQ(graph.findOrAddNode({0.5, 0.5, 0}), left);
    EXPECT_EQ(graph.nodes.size(), 2u);
}

TEST(OrderChains, YShapedAxisGivesThreeChainsMeetingAtTheJunction)
{
    const MedialPoint junction{0, 0, 2};
    const std::vector<MedialPath> paths{
        line({junction, {0, 5, 1}, {0, 10, 0.5}}),
        line({junction, {-5, -5, 0.5}}),
        line({{5, -5, 0.5}, {2, -2, 1}, {0.01, -0.01, 2}}),
    };
    const std::vector<MedialChain> chains = orderChains(paths, options());
    ASSERT_EQ(chains.size(), 3u);
    std::size_t atJunction = 0, points = 0;
    for (const MedialChain &chain : chains) {
        EXPECT_FALSE(chain.closed);
        EXPECT_EQ(chain.component, 0);
        points += chain.points.size();
        const bool frontAt = std::hypot(chain.points.front().x, chain.points.front().y) <= 0.08;
        const bool backAt = std::hypot(chain.points.back().x, chain.points.back().y) <= 0.08;
        atJunction += frontAt != backAt ? 1 : 0;
    }
    // One chain per branch, none joined through the junction.
    EXPECT_EQ(atJunction, 3u);
    EXPECT_EQ(points, 8u);
    // The lowest end starts: (-5, -5).
    EXPECT_EQ(chains[0].points.front().x, -5.0);
}

TEST(OrderChains, LoopWithoutJunctionIsOneClosedChain)
{
    const std::vector<MedialPath> paths{
        line({{0, 0, 1}, {4, 0, 1}, {4, 4, 1}, {0, 4, 1}, {0, 0, 1}})};
    const std::vector<MedialChain> chains = orderChains(paths, options());
    ASSERT_EQ(chains.size(), 1u);
    EXPECT_TRUE(chains[0].closed);
    EXPECT_EQ(chains[0].points.size(), 5u);
    // A loop cut from two paths at two degree-two nodes closes as well.
    const std::vector<MedialPath> halves{line({{0, 0, 1}, {4, 0, 1}, {4, 4, 1}}),
                                         line({{4, 4, 1}, {0, 4, 1}, {0, 0, 1}})};
    const std::vector<MedialChain> joined = orderChains(halves, options());
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_TRUE(joined[0].closed);
    EXPECT_EQ(joined[0].points.size(), 5u);
}

TEST(OrderChains, ReversesOnlyBeyondTheRadiusMargin)
{
    struct Case
    {
        double startRadius;
        bool reversed;
    };
    for (const Case &c : {Case{0.10, false}, Case{0.125, false}, Case{0.15, true}}) {
        // The chain comes second and touches nothing, so it is placed as it is turned.
        const std::vector<MedialChain> chains = orderChains(
            {line({{-10, 0, 1}, {-9, 0, 1}}), line({{0, 0, c.startRadius}, {3, 0, 0.11}})},
            options());
        ASSERT_EQ(chains.size(), 2u);
        EXPECT_EQ(chains[1].points.front().x, c.reversed ? 3.0 : 0.0) << c.startRadius;
    }
}

TEST(SequenceChains, WithoutATouchingChainTakesTheLowestFirstPointWhateverItsDistance)
{
    std::vector<MedialChain> chains(3);
    chains[0].points = {{0, 0, 1}, {0, 10, 1}};
    chains[1].points = {{1, 10.5, 1}, {2, 10.5, 1}};
    chains[2].points = {{0.5, -50, 1}, {0.6, -50, 1}};
    const std::vector<MedialChain> ordered = vcarve::sequenceChains(chains, options());
    ASSERT_EQ(ordered.size(), 3u);
    EXPECT_TRUE(samePoint(ordered[0].points.front(), {0, 0, 1}));
    EXPECT_TRUE(samePoint(ordered[1].points.front(), {0.5, -50, 1}));
    EXPECT_TRUE(samePoint(ordered[2].points.front(), {1, 10.5, 1}));
}

TEST(SequenceChains, DistancesWithinTheToleranceTieAndTheSmallerStartWins)
{
    // Current chain from F (-4, 0) to L (0, 0); A touches L and enters 1.0 from it, B touches
    // F and enters about 4.0 from L, with the smaller start x.
    std::vector<MedialChain> chains(3);
    chains[0].points = {{-4, 0, 1}, {0, 0, 1}};
    chains[1].points = {{1, 0, 1}, {1, -5, 1}};
    chains[2].points = {{-4, 0.5, 1}, {-4, 6, 1}};
    struct Case
    {
        double tie;
        double nextStartX;
    };
    for (const Case &c : {Case{5.0, -4.0}, Case{2.0, 1.0}}) {
        const std::vector<MedialChain> ordered =
            vcarve::sequenceChains(chains, options(1.5, c.tie));
        ASSERT_EQ(ordered.size(), 3u);
        EXPECT_EQ(ordered[1].points.front().x, c.nextStartX) << c.tie;
    }
}

TEST(SequenceChains, EntersAChainAtItsEndWhenOnlyTheEndTouches)
{
    std::vector<MedialChain> chains(2);
    chains[0].points = {{0, 0, 1}, {5, 0, 1}};
    chains[1].points = {{5, 9, 1}, {5, 0.05, 1}};
    const std::vector<MedialChain> ordered = vcarve::sequenceChains(chains, options());
    ASSERT_EQ(ordered.size(), 2u);
    EXPECT_TRUE(samePoint(ordered[1].points.front(), {5, 0.05, 1}));
    EXPECT_TRUE(samePoint(ordered[1].points.back(), {5, 9, 1}));
}

TEST(SequenceChains, FirstChainIsTurnedWhenItsLastPointIsTheLowest)
{
    std::vector<MedialChain> chains(2);
    chains[0].points = {{3, 0, 1}, {4, 0, 1}};
    chains[1].points = {{2, 5, 1}, {1, 5, 1}};
    const std::vector<MedialChain> ordered = vcarve::sequenceChains(chains, options());
    ASSERT_EQ(ordered.size(), 2u);
    EXPECT_TRUE(samePoint(ordered[0].points.front(), {1, 5, 1}));
}

TEST(OrderChains, RefusesBadTolerancesWithTheirMessages)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The merge tolerance is checked before any node: the non-finite point never trips.
    const std::vector<MedialPath> paths{line({{nan, 0, 1}, {1, 0, 1}})};
    struct Case
    {
        double merge, tie;
        std::string message;
    };
    const std::string merge = VCarveMessages::kNodeMergeTolerance;
    const std::string tie = VCarveMessages::kOrderingDistanceTolerance;
    for (const Case &c : {Case{0.0, 5.0, merge}, Case{-1.0, 5.0, merge}, Case{nan, 5.0, merge},
                          Case{0.08, -1.0, tie}, Case{0.08, inf, tie}, Case{0.08, nan, tie}}) {
        const std::vector<MedialPath> &input =
            c.message == merge ? paths : std::vector<MedialPath>{};
        try {
            orderChains(input, options(c.merge, c.tie));
            ADD_FAILURE() << "no exception for " << c.merge << ", " << c.tie;
        } catch (const ToolpathArgumentError &e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
}

// Both tolerances are checked before any node is made: a bad tie tolerance is named even when
// a point of the input could not be placed.
TEST(OrderChains, RefusesABadTieToleranceBeforeAnyNode)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::vector<MedialPath> paths{line({{nan, 0, 1}, {1, 0, 1}})};
    try {
        orderChains(paths, options(0.08, -1.0));
        ADD_FAILURE() << "no exception";
    } catch (const ToolpathArgumentError &e) {
        EXPECT_EQ(std::string(e.what()), VCarveMessages::kOrderingDistanceTolerance);
    }
}

// The ordering rules read plainly: every unplaced chain looked at for every step.
std::vector<MedialChain> referenceSequence(std::vector<MedialChain> chains, double tol, double tie)
{
    const auto dist = [](const MedialPoint &a, const MedialPoint &b) {
        return std::hypot(a.x - b.x, a.y - b.y);
    };
    const auto less = [](const MedialPoint &a, const MedialPoint &b) {
        return a.x < b.x || (a.x == b.x && a.y < b.y);
    };
    std::size_t first = 0;
    bool atEnd = false;
    for (std::size_t i = 0; i < chains.size(); ++i) {
        for (const bool end : {false, true}) {
            const MedialPoint &p = end ? chains[i].points.back() : chains[i].points.front();
            const MedialPoint &b =
                atEnd ? chains[first].points.back() : chains[first].points.front();
            if (less(p, b)) {
                first = i;
                atEnd = end;
            }
        }
    }
    if (atEnd)
        std::reverse(chains[first].points.begin(), chains[first].points.end());
    std::vector<bool> placed(chains.size(), false);
    std::vector<MedialChain> out{chains[first]};
    placed[first] = true;
    while (out.size() < chains.size()) {
        const MedialPoint l = out.back().points.back(), f = out.back().points.front();
        std::size_t best = chains.size();
        bool bestEnd = false;
        double bestV = 0;
        for (std::size_t c = 0; c < chains.size(); ++c) {
            if (placed[c])
                continue;
            const MedialPoint &s = chains[c].points.front(), &e = chains[c].points.back();
            const bool st = std::min(dist(s, l), dist(s, f)) <= tol;
            const bool et = std::min(dist(e, l), dist(e, f)) <= tol;
            if (!st && !et)
                continue;
            const double inf = std::numeric_limits<double>::infinity();
            const double ds = st ? dist(l, s) : inf, de = et ? dist(l, e) : inf;
            const bool end = de < ds - tie || (std::abs(de - ds) <= tie && less(e, s));
            const double v = dist(l, end ? e : s);
            if (best == chains.size() || v < bestV - tie ||
                (std::abs(v - bestV) <= tie && less(s, chains[best].points.front()))) {
                best = c;
                bestEnd = end;
                bestV = v;
            }
        }
        if (best == chains.size()) {
            for (std::size_t c = 0; c < chains.size(); ++c) {
                if (!placed[c] && (best == chains.size() ||
                                   less(chains[c].points.front(), chains[best].points.front())))
                    best = c;
            }
            bestEnd = false;
        }
        placed[best] = true;
        if (bestEnd)
            std::reverse(chains[best].points.begin(), chains[best].points.end());
        out.push_back(chains[best]);
    }
    return out;
}

TEST(SequenceChains, IndexedSearchMatchesAScanOverAllChains)
{
    // Short strokes on a jittered lattice: many ends touch, many ties fall within the
    // tolerance, and some strokes touch nothing.
    std::vector<MedialChain> chains;
    unsigned seed = 7;
    const auto next = [&seed]() {
        seed = seed * 1103515245u + 12345u;
        return static_cast<double>((seed >> 8) % 1000) / 1000.0;
    };
    for (int i = 0; i < 300; ++i) {
        const double x = std::floor(next() * 12) * 0.5 + (next() < 0.3 ? next() * 0.05 : 0.0);
        const double y = std::floor(next() * 12) * 0.5;
        const double dx = next() < 0.5 ? 0.5 : 0.0;
        MedialChain chain;
        chain.points = {{x, y, 1}, {x + dx, y + 0.5 - dx, 1}};
        chains.push_back(chain);
    }
    for (const double tie : {0.0, 0.3, 5.0}) {
        ChainOrderOptions o = options(0.08, tie);
        o.radius_reverse_margin = 1.0;
        const std::vector<MedialChain> got = vcarve::sequenceChains(chains, o);
        const std::vector<MedialChain> want = referenceSequence(chains, 0.08, tie);
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            ASSERT_TRUE(samePoint(got[i].points.front(), want[i].points.front()) &&
                        samePoint(got[i].points.back(), want[i].points.back()))
                << "tie " << tie << ", chain " << i;
        }
    }
}

} // namespace toolpath::contourgroupstest
