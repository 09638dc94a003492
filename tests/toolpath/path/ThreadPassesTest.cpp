#include <toolpath/path/ThreadPasses.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace threadpassestest {

using namespace toolpath;

TEST(ThreadHelix, WholeTurnsEndAtTheTopAfterOnePointPerDegree)
{
    ThreadHelix helix;
    helix.pitch = 1.0;
    helix.startDepth = 1.0;
    helix.endDepth = 3.0;
    std::vector<glm::dvec3> points;
    appendThreadHelix(points, {0.0, 0.0}, 2.0, helix);
    ASSERT_EQ(points.size(), 2u * 360u + 1u);
    EXPECT_DOUBLE_EQ(points.front().z, -3.0);
    EXPECT_NEAR(points.back().z, -1.0, 1e-12);
    EXPECT_NEAR(points.back().x, 2.0, 1e-12);
}

TEST(ThreadHelix, PartTurnEndsAtItsOwnAngle)
{
    ThreadHelix helix;
    helix.pitch = 2.0;
    helix.startDepth = 0.0;
    helix.endDepth = 0.5; // a quarter turn
    std::vector<glm::dvec3> points;
    appendThreadHelix(points, {1.0, 1.0}, 1.0, helix);
    ASSERT_EQ(points.size(), 91u);
    EXPECT_NEAR(points.back().x, 1.0, 1e-12);
    EXPECT_NEAR(points.back().y, 2.0, 1e-12);
    EXPECT_NEAR(points.back().z, 0.0, 1e-12);
}

struct MovesCase
{
    const char *name;
    std::vector<std::vector<glm::dvec3>> polylines;
    std::vector<glm::dvec3> positions;
    std::vector<std::int32_t> kinds;
};

TEST(ThreadMoves, KindsFollowThePolylineAndTheRetractHeight)
{
    const std::int32_t R = kTravelMoveKind;
    const std::int32_t F = kCutMoveKind;
    const std::vector<MovesCase> cases = {
        {"first rapid, last feed, between by height",
         {{{0, 0, 5}, {0, 0, -1}}, {{1, 0, 5}, {1, 0, -1}, {1, 0, 5}}, {{1, 0, 5}}},
         {{0, 0, 5}, {0, 0, -1}, {1, 0, 5}, {1, 0, -1}, {1, 0, 5}, {1, 0, 5}},
         {R, R, R, F, R, F}},
        {"repeats within 0.01 mm go, across polylines they stay",
         {{{0, 0, 5}}, {{0, 0, 5}, {0.001, 0, 5}, {0, 0, -1}, {0.004, 0.002, -1.003}}, {{0, 0, 5}}},
         {{0, 0, 5}, {0, 0, 5}, {0, 0, -1}, {0, 0, 5}},
         {R, R, F, F}},
    };
    for (const MovesCase &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<ToolpathPoint> moves = threadMoves(c.polylines, 5.0);
        ASSERT_EQ(moves.size(), c.positions.size());
        for (std::size_t i = 0; i < moves.size(); ++i) {
            EXPECT_EQ(glm::dvec3(moves[i].x, moves[i].y, moves[i].z), c.positions[i]) << i;
            EXPECT_EQ(moves[i].kind, c.kinds[i]) << i;
        }
    }
}

TEST(ThreadMoves, RepeatedRapidKeepsOnlyTheLaterOne)
{
    std::vector<ToolpathPoint> moves = {
        toolpathPoint(0, 0, 5, kTravelMoveKind), toolpathPoint(0, 0, 5, kTravelMoveKind),
        toolpathPoint(0, 0, 5, kCutMoveKind), toolpathPoint(0, 0, 5, kTravelMoveKind),
        toolpathPoint(1, 0, 5, kTravelMoveKind)};
    moves[1].auxValue = 7;
    dropRepeatedRapids(moves);
    ASSERT_EQ(moves.size(), 4u);
    EXPECT_EQ(moves[0].auxValue, 7);
    EXPECT_EQ(moves[1].kind, kCutMoveKind);
    EXPECT_EQ(moves[2].kind, kTravelMoveKind);
    EXPECT_EQ(moves[3].x, 1.0);
}

} // namespace threadpassestest
