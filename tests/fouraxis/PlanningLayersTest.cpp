/*
 * Turns small hand-made meshes into planning layers and checks the steps on the way: the choice of
 * slice direction, the move into the planning frame, how many neighbouring layers a shank needs
 * and which outlines a layer ends up carrying. Boxes become triangle lists, meshOf wraps them as a
 * PlannerMesh, and buildPlanningLayers slices that mesh under a set of SlicePlannerParams. The
 * last test hands in a job context to follow progress and cancellation.
 */
#include "FourAxisFixtures.h"

#include <fouraxis/research/internal/PlanningLayers.h>
#include <fouraxis/layer_planner/internal/SliceFrame.h>
#include <platform/Job.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <mutex>

namespace planninglayers_cases {

using namespace fouraxis::layerplanner;

// Corners go into vertices as well, repeated where triangles meet, because the planning frame
// takes its bounds from vertices and not from the triangles.
fouraxis::PlannerMesh meshOf(const std::vector<fouraxis::MeshTriangle> &triangles)
{
    fouraxis::PlannerMesh mesh;
    mesh.triangles = triangles;
    for (const auto &t : triangles)
        for (const auto &c : t.corners)
            mesh.vertices.push_back(c);
    return mesh;
}

TEST(PlanningLayers, OrientationSearchAndFrame)
{
    fouraxis::PlannerMesh flat;
    flat.triangles.push_back({{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}}});
    // The triangle's normal is Z, so the candidate with the smallest Z wins. That Z is 0.5 / n in
    // both calls: 0.5 for one candidate, 0.005 for a hundred. With no candidates the answer is
    // plain +Z.
    const Vec3f one = chooseSliceDirection(flat, 1);
    EXPECT_NEAR(one[0], std::sqrt(0.75f), 1e-6);
    EXPECT_NEAR(one[1], 0.0f, 1e-6);
    EXPECT_NEAR(one[2], 0.5f, 1e-6);
    EXPECT_NEAR(chooseSliceDirection(flat, 100)[2], 0.005f, 1e-6); // the flattest candidate
    EXPECT_EQ(chooseSliceDirection(flat, 0), (Vec3f{0, 0, 1}));

    fouraxis::PlannerMesh box;
    // The corner at x = 40 is not among the vertices and so must not widen the bounds: x runs from
    // 10 to 30 with its centre at 20, and the lowest z is 2, which gives the shift (-20, 0, -2).
    // The corner itself still moves, to 40 - 20 = 20.
    box.vertices = {{10, -5, 2}, {30, 5, 9}};
    box.triangles.push_back({{{{40, 0, 0}, {10, -5, 2}, {30, 5, 9}}}});
    Vec3f t{};
    const auto moved = transformMeshToPlanningFrame(box, {1, 0, 0, 0, 1, 0, 0, 0, 1}, t);
    EXPECT_EQ(t, (Vec3f{-20, 0, -2}));
    EXPECT_EQ(moved.triangles[0].corners[0], (std::array<float, 3>{20, 0, -2}));
}

TEST(PlanningLayers, WindowFollowsTheShank)
{
    SlicePlannerParams p;
    p.layer_height_mm = 1.0f;
    p.tool_tip_radius_mm = 0.5f;
    p.tool_shank_radius_mm = 2.5f;
    EXPECT_EQ(planningLayerWindow(p), 3);
    // Tip radius and layer height stay as they were, so the drop from 3 to 1 comes from the shank
    // alone.
    p.tool_shank_radius_mm = 0.5f;
    EXPECT_EQ(planningLayerWindow(p), 1);
}

// A core under a wide flange three layers up: a shank of radius 2.5 standing at the core's
// layers reaches the flange, so the planning layers there must carry the flange's outline.
// With a window of one layer they did not, and a plan clear of them could gouge the flange.
TEST(PlanningLayers, TheFlangeTheShankReachesIsInTheLayer)
{
    std::vector<fouraxis::MeshTriangle> triangles;
    const double coreLo[3] = {-5, -5, 0}, coreHi[3] = {5, 5, 10.5};
    const double flangeLo[3] = {-10, -10, 10.5}, flangeHi[3] = {10, 10, 11.5};
    fouraxistest::addBox(triangles, coreLo, coreHi);
    fouraxistest::addBox(triangles, flangeLo, flangeHi);
    SlicePlannerParams p;
    p.variant = PlannerVariant::Finish;
    p.tool = tridexel::makeTaperedBallCutter(1.0, 5.0, 30.0, 10.0);
    p.collision_tool = p.tool;
    p.accessibility_length_mm = 30.0f;
    p.layer_height_mm = 1.0f;
    p.atomic_spacing_mm = 0.5f;
    p.tool_tip_radius_mm = 0.5f;
    p.tool_shank_radius_mm = 2.5f;
    p.tool_length_mm = 30.0f;
    p = validateSliceDirection(p);

    PlanningLayerTimings timings;
    const std::vector<AtomLayer> layers = buildPlanningLayers(meshOf(triangles), p, &timings);
    ASSERT_FALSE(layers.empty());
    EXPECT_GE(timings.build_seconds, 0.0);
    std::size_t checked = 0;
    // The window for this shank is 3 layers, so slices from 10 - 3 = 7 up carry the flange's half
    // width of 10, and slices 0 to 6 keep the core's 5.
    for (const AtomLayer &layer : layers) {
        float reach = 0;
        for (const auto &contour : layer.contours)
            for (const ContourAtom &a : contour)
                reach = std::max(reach, std::fabs(a.contact_mid[0]));
        // Slices at z = 1 .. 11; the flange is cut by slice 10 (z = 11).
        if (layer.slice_index >= 7)
            EXPECT_NEAR(reach, 10.0f, 1e-3) << "slice " << layer.slice_index;
        else
            EXPECT_NEAR(reach, 5.0f, 1e-3) << "slice " << layer.slice_index;
        ++checked;
    }
    EXPECT_EQ(checked, 11u);

    const auto near = buildPlanningLayerNearHeight(meshOf(triangles), p, 7.5f);
    ASSERT_EQ(near.size(), 1u);
    EXPECT_EQ(near[0].slice_index, 6); // z = 7 and z = 8 tie: the lower index
    EXPECT_TRUE(buildPlanningLayerNearHeight(fouraxis::PlannerMesh{}, p, 0.0f).empty());
}

} // namespace planninglayers_cases

namespace planninglayers_cases {

// Never cancels, so the call runs to its end. The lock lets several workers report at once;
// fractions is read without it, so only after the call has returned.
class RecordingJob : public JobContext
{
public:
    bool cancelled() const override { return false; }
    void progress(double fraction, const QString & = QString()) override
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        fractions.push_back(fraction);
    }
    std::vector<double> fractions;

private:
    std::mutex m_mutex;
};

TEST(PlanningLayers, ProgressRisesToTheEndAndAStopEndsTheCall)
{
    std::vector<fouraxis::MeshTriangle> triangles;
    const double lo[3] = {-5, -5, 0}, hi[3] = {5, 5, 10.5};
    fouraxistest::addBox(triangles, lo, hi);
    SlicePlannerParams p;
    p.variant = PlannerVariant::Middle;
    p.tool = tridexel::makeFlatCutter(1.0, 20.0);
    p.layer_height_mm = 1.0f;
    p.tool_tip_radius_mm = p.tool_shank_radius_mm = 0.5f;
    RecordingJob job;
    EXPECT_EQ(buildPlanningLayers(meshOf(triangles), p, nullptr, &job).size(), 10u);
    ASSERT_FALSE(job.fractions.empty());
    EXPECT_EQ(job.fractions.back(), 1.0);
    // Equal neighbours pass, a step back does not: reports must reach the job in rising order even
    // when workers finish out of order.
    EXPECT_TRUE(std::is_sorted(job.fractions.begin(), job.fractions.end()));
    InlineJobContext stopped;
    // The stop is set before the call, which must then throw and not return a partial list.
    stopped.cancelRequested = true;
    EXPECT_THROW(buildPlanningLayers(meshOf(triangles), p, nullptr, &stopped), JobCancelled);
}

} // namespace planninglayers_cases
