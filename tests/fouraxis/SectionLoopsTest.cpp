/*
 * Checks two ways of joining section edges, given as index pairs into a point list, into closed
 * loops. traceDirectedLoops follows an edge from its first index to its second, while
 * assembleBridgedLoops also accepts edges of mixed sense and may join free ends across a gap
 * limited by its last argument. Both return loops that repeat their first point at the end, so a
 * loop of n corners holds n + 1 points.
 */
#include <fouraxis/sections/SectionLoops.h>

#include <gtest/gtest.h>

namespace {

using fouraxis::assembleBridgedLoops;
using fouraxis::SectionEdge;
using fouraxis::SectionPoint;
using fouraxis::traceDirectedLoops;

const std::vector<SectionPoint> kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};

TEST(SectionLoops, DirectedSquareIsOneLoopInBothTracers)
{
    const std::vector<SectionEdge> edges = {{0, 1}, {1, 2}, {2, 3}, {3, 0}};
    const auto directed = traceDirectedLoops(kSquare, edges);
    ASSERT_EQ(directed.size(), 1u);
    EXPECT_EQ(directed[0].size(), 5u);
    EXPECT_EQ(directed[0].front(), directed[0].back());
    const auto bridged = assembleBridgedLoops(kSquare, edges, 0);
    ASSERT_EQ(bridged.size(), 1u);
    EXPECT_EQ(bridged[0].size(), 5u);
}

TEST(SectionLoops, AReversedEdgeBreaksOnlyTheDirectedTracer)
{
    // The second edge runs from 2 to 1, so two edges arrive at vertex 1 and none leaves it: a
    // directed walk from 0 stops there.
    const std::vector<SectionEdge> edges = {{0, 1}, {2, 1}, {2, 3}, {3, 0}};
    EXPECT_TRUE(traceDirectedLoops(kSquare, edges).empty());
    const auto bridged = assembleBridgedLoops(kSquare, edges, 0);
    ASSERT_EQ(bridged.size(), 1u);
    EXPECT_EQ(bridged[0].size(), 5u);
}

TEST(SectionLoops, TouchingSquaresTakeTheStraightestWay)
{
    // Two squares sharing corner 2; at it the walk from 1 goes on straight up to 4, not left.
    const std::vector<SectionPoint> v = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                         {1, 2, 0}, {2, 2, 0}, {2, 1, 0}};
    const std::vector<SectionEdge> edges = {{0, 1}, {1, 2}, {2, 3}, {3, 0},
                                            {2, 4}, {4, 5}, {5, 6}, {6, 2}};
    const auto loops = traceDirectedLoops(v, edges);
    ASSERT_EQ(loops.size(), 1u);
    // All eight edges fall into one loop that passes corner 2 twice: 8 + 1 points.
    EXPECT_EQ(loops[0].size(), 9u);
    EXPECT_EQ(loops[0][2], v[2]);
    EXPECT_EQ(loops[0][3], v[4]);
}

TEST(SectionLoops, BridgesAGapBetweenEndsThatFaceEachOther)
{
    // A square's bottom edge broken by a 0.5 mm gap between (0.25, 0) and (0.75, 0).
    const std::vector<SectionPoint> v = {{0.25f, 0, 0}, {0, 0, 0}, {0, 1, 0},
                                         {1, 1, 0},     {1, 0, 0}, {0.75f, 0, 0}};
    const std::vector<SectionEdge> edges = {{1, 0}, {2, 1}, {3, 2}, {4, 3}, {5, 4}};
    const auto closed = assembleBridgedLoops(v, edges, 0.6f);
    ASSERT_EQ(closed.size(), 1u);
    // Six points and the first again; the bridge of length 0.5 itself is the missing piece of the
    // bottom edge.
    EXPECT_EQ(closed[0].size(), 7u);
    // With too small a gap the chain is still closed, by its own first point.
    const auto forced = assembleBridgedLoops(v, edges, 0.4f);
    ASSERT_EQ(forced.size(), 1u);
    // Ends side by side but pointing down, not at each other, are not bridged.
    const std::vector<SectionPoint> away = {{0, 1, 0}, {0, 0, 0}, {0.5f, 1, 0}, {0.5f, 0, 0}};
    EXPECT_TRUE(assembleBridgedLoops(away, {{0, 1}, {2, 3}}, 2).empty());
}

TEST(SectionLoops, EndsCloserThanAMicronAreNotBridged)
{
    // Vertices 1 and 2 face each other well within the allowed gap of 1, but lie only about
    // 0.0000005 apart. Left unjoined, each edge is a two-point chain, too short for a loop.
    const std::vector<SectionPoint> v = {{0, 0, 0}, {1, 0, 0}, {1.0000005f, 0, 0}, {2, 0, 0}};
    const auto loops = assembleBridgedLoops(v, {{0, 1}, {2, 3}}, 1);
    EXPECT_TRUE(loops.empty());
}

TEST(SectionLoops, OpenPolylineOfThreeIsClosedAsATriangle)
{
    const std::vector<SectionPoint> v = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // With a gap of 0 nothing is bridged; the chain closes by repeating its first point, 3 + 1 =
    // 4.
    const auto loops = assembleBridgedLoops(v, {{0, 1}, {1, 2}}, 0);
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_EQ(loops[0].size(), 4u);
    EXPECT_EQ(loops[0].front(), loops[0].back());
    EXPECT_TRUE(traceDirectedLoops(v, {{0, 1}, {1, 2}}).empty());
}

} // namespace
