/*
 * Checks finish motion from single moves to whole programs: how finely a move is split, where its
 * ends land in machine coordinates, and how a list of such poses is swept against a mesh. The
 * first two tests need only numbers and tool shapes. The sweep tests share one slotted block and
 * ball cutter, and pin down which motions get sampled, skipped or rejected.
 */
#include "FourAxisFixtures.h"

#include <fouraxis/layers/internal/FinishMotion.h>

#include <tridexel/CutterShape.h>

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include <omp.h>

namespace {

using fouraxis::MachinePose;

TEST(FinishMotion, StepCountsOfTurnsAndStraightMoves)
{
    const double a[3] = {10, 0, 5}, b[3] = {10, 0, 9};
    // No turn means no chord error, so the 4 mm straight move stays one step. In the last case
    // below, 0.1 rad needs 3 two-degree steps, but the chord needs sqrt(1250) = 35.4, rounded up
    // to 36.
    EXPECT_EQ(fouraxis::finishStepCount(a, b, 0, 0.005), 1);
    // A half turn at radius 10 within 0.005 mm: 90 two-degree steps beat the 50 of the chord.
    EXPECT_EQ(fouraxis::finishStepCount(a, a, M_PI, 0.005), 90);
    // A tight tolerance on a short turn: the chord decides.
    EXPECT_EQ(fouraxis::finishStepCount(a, a, 0.1, 0.00001),
              int(std::ceil(std::sqrt(10 * 0.01 / 0.00008))));
}

TEST(FinishMotion, NominalTargetsKeepTheirEndsExactly)
{
    const fouraxis::ToolBody ball(tridexel::makeBallCutter(4, 30, 1));
    const fouraxis::ToolBody taper(tridexel::makeTaperedBallCutter(2, 6, 30, 5));
    const double s[3] = {3, 4, 1}, e[3] = {-2, 5, 2};
    // The ends must not depend on the tool or on the linear flag, so all four combinations face
    // the same numbers.
    for (const fouraxis::ToolBody *tool : {&ball, &taper})
        for (bool linear : {false, true}) {
            const MachinePose m0 =
                fouraxis::nominalMachineTarget(*tool, s, e, 0.3, 0.8, 0.3, 0, linear);
            EXPECT_DOUBLE_EQ(m0.x, 1);
            EXPECT_DOUBLE_EQ(m0.y, fouraxis::roundToProgram(std::cos(0.3) * 3 - std::sin(0.3) * 4));
            EXPECT_DOUBLE_EQ(m0.a, fouraxis::roundToProgram(0.3 * 57.29577951308232));
            // At fraction 1 the angle is 0.3 + 0.8 = 1.1 rad, about 63.025 degrees, and machine x
            // is the end point's third coordinate, 2.
            const MachinePose m1 =
                fouraxis::nominalMachineTarget(*tool, s, e, 0.3, 0.8, 0.3, 1, linear);
            EXPECT_DOUBLE_EQ(m1.x, 2);
            EXPECT_DOUBLE_EQ(m1.z,
                             fouraxis::roundToProgram(std::cos(1.1) * 5 + std::sin(1.1) * -2));
            EXPECT_DOUBLE_EQ(m1.a, fouraxis::roundToProgram(1.1 * 57.29577951308232));
        }
}

class FinishSweeps : public ::testing::Test
{
protected:
    std::vector<fouraxis::MeshTriangle> mesh = fouraxistest::deepSlotBlock();
    // Built from mesh, so it must stay declared after it: members initialise in declaration order.
    fouraxis::MeshCollisionGeometry geometry =
        fouraxis::buildMeshCollisionGeometry(mesh, fouraxis::identityPlanningTransform());
    fouraxis::ToolBody tool{tridexel::makeBallCutter(2, 20, 1)};
};

TEST_F(FinishSweeps, CountsAndTheFastSkip)
{
    std::vector<MachinePose> targets;
    // Seventy targets reach past index 64, giving one sampled motion and a skipped neighbour to
    // compare.
    for (int i = 0; i < 70; ++i)
        targets.push_back({double(i) * 0.01, 0, 200, 0}); // far above the block
    std::vector<std::int32_t> layers(targets.size(), 4);
    std::vector<std::uint8_t> none(targets.size(), 0);
    // Two layers for seventy targets: the lengths must match.
    EXPECT_THROW(
        fouraxis::runFinishSweepChecks(targets, {1, 2}, {geometry, tool, true, none, none}),
        std::invalid_argument);
    EXPECT_TRUE(fouraxis::runFinishSweepChecks({}, {}, {geometry, tool, true, none, none}).empty());
    const auto fast =
        fouraxis::runFinishSweepChecks(targets, layers, {geometry, tool, true, none, none});
    EXPECT_EQ(fast[64], fouraxis::FinishSampledClear); // a multiple of 32 is sampled
    EXPECT_EQ(fast[65], fouraxis::FinishNotChecked);
    const auto full =
        fouraxis::runFinishSweepChecks(targets, layers, {geometry, tool, false, none, none});
    for (std::uint8_t c : full)
        EXPECT_EQ(c, fouraxis::FinishContinuousClear);
    // The thread count outlives this test, so it is put back afterwards.
    const int saved = omp_get_max_threads();
    omp_set_num_threads(1);
    const auto one =
        fouraxis::runFinishSweepChecks(targets, layers, {geometry, tool, true, none, none});
    omp_set_num_threads(saved);
    EXPECT_EQ(one, fast);
}

TEST_F(FinishSweeps, AnEndInsideThePartFailsWithLayerAndMotion)
{
    // The tip inside the block (z from -30 to 0) at the second target.
    std::vector<MachinePose> targets = {{0, 10, 50, 0}, {0, 10, -5, 0}};
    std::vector<std::uint8_t> none(2, 0);
    try {
        // Only the second target collides, so the message must carry its zero-based index 1.
        fouraxis::runFinishSweepChecks(targets, {7, 7}, {geometry, tool, false, none, none});
        FAIL() << "no error";
    } catch (const std::runtime_error &e) {
        EXPECT_NE(std::string(e.what()).find("精刀导出端点碰撞：层 7，名义运动 1"),
                  std::string::npos)
            << e.what();
    }
}

} // namespace
