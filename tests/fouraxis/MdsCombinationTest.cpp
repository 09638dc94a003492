/*
 * Tests the step that joins cutting segments into one tool path, and the statistics kept for it.
 * The statistics are checked on a short path made by hand, whose lengths and turns can be added up
 * on paper. The full combination is then run on an installed part with one thread and with four,
 * and the two plans must agree exactly, which makes any dependence on thread timing show up as a
 * failure.
 */
#include "FourAxisFixtures.h"
#include "LayerPlannerFixtures.h"

#include <fouraxis/research/internal/MdsCombination.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include <omp.h>

namespace mdscombination_cases {

namespace lp = fouraxis::layerplanner;

// Poses lie on the X axis, so the distance between two of them is the difference of their x. Both
// angle fields get the same value, so no turn is hidden by wrapping.
lp::ToolPose pose(float x, float angle, lp::PoseMotion motion)
{
    lp::ToolPose p;
    p.cl = {x, 0, 0};
    p.motion = motion;
    p.angle = p.angle_unwrapped = angle;
    p.dir = {std::cos(angle), std::sin(angle), 0};
    return p;
}

TEST(MdsCombination, PoseStatistics)
{
    using M = lp::PoseMotion;
    lp::LayerStatistics row;
    lp::accumulatePoseStatistics({pose(0, 0, M::Cut)}, row);
    EXPECT_EQ(row.transfers, 0u);
    EXPECT_EQ(row.transfer_length_mm, 0.0f);
    // A leading transfer is no transfer, but the step into the first cut counts its length and
    // turn; cut, retract, transfer, then a cut facing the other way is one switch of side.
    const lp::Path4d path = {pose(0, 0, M::Transfer), pose(1, 0.5f, M::Cut), pose(2, 0.5f, M::Cut),
                             pose(4, 0.5f, M::Retract), pose(7, 3.0f, M::Transfer),
                             pose(8, 3.1f, M::Cut)};
    lp::accumulatePoseStatistics(path, row);
    EXPECT_EQ(row.transfers, 1u);
    EXPECT_EQ(row.retracts, 1u);
    EXPECT_EQ(row.side_switches, 1u);
    // The steps are 1 into the first cut, 2 to the retract, 3 to the transfer and 1 into the last
    // cut. The step of 1 between the two cuts is cutting and is not counted.
    EXPECT_FLOAT_EQ(row.transfer_length_mm, 1 + 2 + 3 + 1);
    EXPECT_FLOAT_EQ(row.rotary_travel, 0.5f + 2.5f + 0.1f);
}

TEST(MdsCombination, NoLayerIsAnError)
{
    lp::SlicePlannerParams params = fouraxistest::finishPlannerParams(tridexel::makeFlatCutter(2, 20));
    params.requested_slice_direction = {1, 0, 0};
    EXPECT_THROW(lp::combineMdsSegments(params, fouraxis::PlannerMesh{}), std::runtime_error);
    EXPECT_THROW(lp::combineMdsSegmentsSingleLayer(params, fouraxis::PlannerMesh{}, 0, true),
                 std::runtime_error);
}

// Compares floats exactly, without tolerance, since the runs must repeat the same arithmetic. Only
// the fields listed here are compared.
bool samePoses(const lp::Path4d &a, const lp::Path4d &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].cl != b[i].cl || a[i].cc != b[i].cc || a[i].angle_unwrapped != b[i].angle_unwrapped ||
            a[i].motion != b[i].motion || a[i].direct_link != b[i].direct_link || a[i].layer != b[i].layer)
            return false;
    return true;
}

// A real part combined on one thread and on four: the same poses, segments and rows.
TEST(MdsCombination, TheSameWithOneThreadOrFour)
{
    const auto triangles = fouraxistest::packagedPart("/usr/share/opencascade/data/stl/sh1.stl");
    if (!triangles)
        GTEST_SKIP() << "sh1.stl is not installed";
    lp::SlicePlannerParams params = fouraxistest::finishPlannerParams(tridexel::makeFlatCutter(2, 20));
    params.requested_slice_direction = {1, 0, 0};
    params.layer_height_mm = 6;
    params.atomic_spacing_mm = 0.8f;
    params.retract_distance_mm = 3;
    params.min_mds_segment_length_mm = 2;
    const fouraxis::PlannerMesh mesh = fouraxistest::plannerMeshOf(*triangles);
    // The thread count outlives this test, so it is put back both after the loop and when a run
    // throws. Between setting and restoring stands only an EXPECT; a failed ASSERT would return
    // with the count still changed.
    const int threads = omp_get_max_threads();
    std::vector<lp::SlicedMeshPlan> plans;
    for (int n : {1, 4}) {
        omp_set_num_threads(n);
        std::ostringstream log;
        try {
            plans.push_back(lp::combineMdsSegments(params, mesh, &log));
        } catch (...) {
            omp_set_num_threads(threads);
            throw;
        }
        EXPECT_NE(log.str().find("MDS combination complete: "), std::string::npos);
    }
    omp_set_num_threads(threads);
    const lp::SlicedMeshPlan &a = plans[0], &b = plans[1];
    EXPECT_EQ(a.worker_count, 1);
    // Makes sure there is a real path to compare, not two empty ones.
    ASSERT_GT(a.poses.size(), 100u);
    EXPECT_TRUE(samePoses(a.poses, b.poses));
    ASSERT_EQ(a.layer_statistics.size(), b.layer_statistics.size());
    for (std::size_t i = 0; i < a.layer_statistics.size(); ++i) {
        const lp::LayerStatistics &x = a.layer_statistics[i], &y = b.layer_statistics[i];
        EXPECT_EQ(x.layer, y.layer);
        EXPECT_EQ(x.raw_path_segments, y.raw_path_segments);
        EXPECT_EQ(x.path_segments, y.path_segments);
        EXPECT_EQ(x.transfers, y.transfers);
        // Exact equality of these sums also requires that they are added up in the same order.
        EXPECT_EQ(x.transfer_length_mm, y.transfer_length_mm);
        EXPECT_EQ(x.rotary_travel, y.rotary_travel);
        EXPECT_EQ(a.layer_segments[i].size(), b.layer_segments[i].size());
        // Statistics and segment lists share one index per layer, and the raw count is the length
        // of that layer's list.
        EXPECT_EQ(x.raw_path_segments, a.layer_segments[i].size());
    }
    // The single layer nearest to a height.
    const lp::SlicedMeshPlan one = lp::combineMdsSegmentsSingleLayer(params, mesh, 0, true);
    ASSERT_EQ(one.layers.size(), 1u);
    EXPECT_EQ(one.layer_statistics.size(), 1u);
    EXPECT_FALSE(one.poses.empty());
}

} // namespace mdscombination_cases
