#include "FclReference.h"
#include "FourAxisFixtures.h"

#include <fouraxis/collision/MeshCollisionGeometry.h>
#include <fouraxis/collision/ToolBody.h>
#include <fouraxis/collision/internal/ToolPoseQuery.h>
#include <fouraxis/radial/internal/RadialPoses.h>
#include <fouraxis/radial/internal/RadialRoughing.h>
#include <fouraxis/radial/internal/SliceLayers.h>
#include <fouraxis/workbench/ResearchRoughing.h>
#include <fouraxis/workbench/internal/ResearchCoverage.h>

#include <platform/Job.h>

#include <gtest/gtest.h>

#include <omp.h>

#include <atomic>
#include <cmath>
#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace researchroughing_cases {

using fouraxis::MeshTriangle;
using fouraxis::PlannerMesh;
using namespace fouraxis::radial;

constexpr float kDegree = 0.017453292f;

struct AngleCase
{
    const char *name;
    float angle;
    float reference;
    float expected;
};

TEST(ResearchRoughingAngles, TheAxisNeverTurnsBack)
{
    const AngleCase cases[] = {
        {"same angle", 1.0f, 1.0f, 1.0f},
        {"ten degrees on", 1.0f + 10 * kDegree, 1.0f, 1.0f + 10 * kDegree},
        {"one degree back gains a turn", 1.0f - kDegree, 1.0f, 1.0f - kDegree + kTwoPi},
        {"across zero backwards", wrapAngle(-kDegree), 0.0f, kTwoPi - kDegree},
        {"a turn on, the same angle", wrapAngle(200.0f), 200.0f, 200.0f},
        {"far on, a hair below", wrapAngle(150.0f - 2e-7f), 150.0f, 150.0f},
    };
    for (const AngleCase &c : cases) {
        const float got = forwardAngleNear(c.angle, c.reference);
        EXPECT_NEAR(got, c.expected, 2e-5f) << c.name;
        EXPECT_GE(got, c.reference - 0.00002f) << c.name;
    }
}

TEST(ResearchRoughingPasses, DirectionAndStartRow)
{
    // rows, start, direction
    const int directions[][3] = {{10, 5, 1}, {10, 6, -1}, {10, 0, 1}, {10, 9, -1}, {9, 4, 1},
                                 {9, 5, -1}, {1, 0, 1}};
    for (const auto &d : directions)
        EXPECT_EQ(researchPassDirection(d[1], d[0]), d[2]) << d[0] << " rows from " << d[1];

    CoverageGrid grid;
    grid.rows = 7;
    grid.columns = 3;
    grid.reachable.assign(21, 1);
    grid.covered.assign(21, 0);
    auto at = [&](int row, int column) { return std::size_t(row * 3 + column); };
    struct RowCase
    {
        const char *name;
        std::vector<int> closedRows; // of column 1: unreachable or covered
        int current;
        int expected;
    };
    const RowCase rows[] = {
        {"the current row itself", {}, 3, 3},
        {"equal distance: the lower row", {3}, 3, 2},
        {"the nearer row above", {2, 3}, 3, 4},
        {"off the grid below", {0, 1, 2}, 0, 3},
        {"none left", {0, 1, 2, 3, 4, 5, 6}, 3, -1},
    };
    for (const RowCase &c : rows) {
        std::fill(grid.reachable.begin(), grid.reachable.end(), 1);
        std::fill(grid.covered.begin(), grid.covered.end(), 0);
        for (std::size_t k = 0; k < c.closedRows.size(); ++k)
            (k % 2 ? grid.covered : grid.reachable)[at(c.closedRows[k], 1)] = k % 2 ? 1 : 0;
        EXPECT_EQ(researchNearestOpenRow(grid, 1, c.current), c.expected) << c.name;
        EXPECT_EQ(researchNearestOpenRow(grid, 4, c.current), c.expected) << c.name << ", cyclic";
    }
}

PlannerMesh plannerMeshOf(const std::vector<MeshTriangle> &triangles)
{
    PlannerMesh mesh;
    mesh.triangles = triangles;
    for (const MeshTriangle &t : triangles)
        for (const auto &c : t.corners)
            mesh.vertices.push_back(c);
    return mesh;
}

// The rough stage's record with a 6 mm flat tool, turned about the part's X axis, in the
// research form.
PlannerParams researchParams()
{
    PlannerParams p;
    p.finishing_tool = tridexel::CutterShape{tridexel::BallEnd, 1, 0.4, 0.4, 20, 20, 0};
    p.roughing_tool = tridexel::CutterShape{tridexel::FlatEnd, 1, 6, 6, 40, 20, 0};
    p.layer_height_mm = 1.0f;
    p.roughing_tool_radius_mm = 3.0f;
    p.tool_length_mm = 20.0f;
    p.roughing_strategy = RoughingStrategy::Axial;
    p.roughing_finish_allowance_mm = 0.5f;
    p.roughing_stepover_mm = 2.0f;
    p.roughing_segment_spacing_mm = 1.0f;
    p.SliceDirection = {1.0f, 0.0f, 0.0f};
    return validateResearchSliceDirection(p);
}

fouraxis::PlanningTransform transformOf(const PlannerResult &result)
{
    fouraxis::PlanningTransform t{};
    for (std::size_t i = 0; i < 9; ++i)
        t[i] = result.planning_rotation[i];
    for (std::size_t i = 0; i < 3; ++i)
        t[9 + i] = result.planning_translation[i];
    return t;
}

fouraxis::PlanningToolPose toolPoseOf(const ToolPose &pose, float inwards = 0.0f)
{
    fouraxis::PlanningToolPose t;
    for (std::size_t i = 0; i < 3; ++i) {
        t.tip[i] = pose.cl[i] - (i < 2 ? inwards * pose.dir[i] : 0.0f);
        t.axis[i] = pose.dir[i];
    }
    return t;
}

struct Planned
{
    PlannerParams params;
    PlannerResult result;
    fouraxis::MeshCollisionGeometry geometry;
};

const Planned *planned(const std::string &file)
{
    static std::map<std::string, Planned> cache;
    auto found = cache.find(file);
    if (found != cache.end())
        return &found->second;
    const auto triangles = fouraxistest::packagedPart(file);
    if (!triangles)
        return nullptr;
    Planned p;
    p.params = researchParams();
    p.result = planResearchRadialRoughing(p.params, plannerMeshOf(*triangles));
    p.geometry = fouraxis::buildMeshCollisionGeometry(*triangles, transformOf(p.result));
    return &cache.emplace(file, std::move(p)).first->second;
}

class ResearchRoughingOnParts : public ::testing::TestWithParam<const char *>
{
protected:
    const Planned *part()
    {
        const Planned *p = planned(GetParam());
        if (!p)
            ADD_FAILURE() << "missing packaged part " << GetParam();
        return p;
    }
};

// The roughing tool grown by the allowance less a guard, to its whole length, in FCL.
fouraxis::ToolBody allowanceTool(const PlannerParams &params)
{
    tridexel::CutterShape grown = params.roughing_tool;
    const double margin = 2.0 * (params.roughing_finish_allowance_mm - 0.05);
    grown.tipDiameter += margin;
    grown.shankDiameter += margin;
    return fouraxis::ToolBody(grown);
}

// Cut poses that FCL finds touching the part, the tool pushed inwards by `inwards` mm.
std::size_t fclHits(const Planned &p, float inwards, std::size_t &tested)
{
    const fouraxistest::FclReference reference(p.geometry);
    const fouraxis::ToolBody tool = allowanceTool(p.params);
    std::vector<const ToolPose *> cuts;
    for (const ToolPose &pose : p.result.poses)
        if (pose.motion == MotionKind::Cut)
            cuts.push_back(&pose);
    // A spread sample keeps the CPU time small; the clearance tree sees every pose.
    const std::size_t stride = std::max<std::size_t>(1, cuts.size() / 600);
    std::size_t hits = 0;
    tested = 0;
    for (std::size_t k = 0; k < cuts.size(); k += stride, ++tested)
        hits += reference.collides(tool, toolPoseOf(*cuts[k], inwards)) ? 1 : 0;
    return hits;
}

TEST_P(ResearchRoughingOnParts, EveryCutClearsThePartByTheAllowance)
{
    const Planned *p = part();
    if (!p)
        return;
    const fouraxis::ToolBody tool(p->params.roughing_tool);
    std::size_t cuts = 0;
    for (const ToolPose &pose : p->result.poses) {
        if (pose.motion != MotionKind::Cut)
            continue;
        ++cuts;
        ASSERT_FALSE(fouraxis::toolPoseCollides(p->geometry, tool, toolPoseOf(pose),
                                                p->params.roughing_finish_allowance_mm - 0.05))
            << "cut pose at " << pose.cl[0] << ", " << pose.cl[1] << ", " << pose.cl[2];
    }
    EXPECT_GT(cuts, 100u);
    EXPECT_GE(p->result.roughing_radial_layer_count, 3u);
    EXPECT_GT(p->result.roughing_covered_cell_count, 0u);
}

TEST_P(ResearchRoughingOnParts, FclAgreesAndSeesAToolPushedIn)
{
    const Planned *p = part();
    if (!p)
        return;
    std::size_t tested = 0;
    EXPECT_EQ(fclHits(*p, 0.0f, tested), 0u);
    EXPECT_GT(tested, 100u);
    // The same poses one stepover deeper reach into the part: the check can fail.
    EXPECT_GT(fclHits(*p, p->params.roughing_stepover_mm, tested), 0u);
}

TEST_P(ResearchRoughingOnParts, CutsTurnForwardsInSampledSteps)
{
    const Planned *p = part();
    if (!p)
        return;
    const ToolPose *last = nullptr;
    for (const ToolPose &pose : p->result.poses) {
        if (pose.motion != MotionKind::Cut || pose.path_kind != PathKind::Roughing) {
            last = nullptr;
            continue;
        }
        if (last && last->radial_layer == pose.radial_layer) {
            EXPECT_GE(pose.angle_unwrapped, last->angle_unwrapped - 0.00002f);
            // Sampled on the cylinder: the spacing or 5 degrees, after the axial clean-up.
            const float turn = pose.angle_unwrapped - last->angle_unwrapped;
            EXPECT_LE(turn, kFiveDegrees + 5e-4f);
            const float r0 = std::hypot(last->cl[0], last->cl[1]);
            const float r1 = std::hypot(pose.cl[0], pose.cl[1]);
            // Off the layer's cylinder only on a plunge, which does not turn.
            if (std::fabs(r0 - r1) > 1e-3f)
                EXPECT_NEAR(turn, 0.0f, 1e-5f) << "a turning cut leaves its cylinder";
        }
        last = &pose;
    }
}

TEST_P(ResearchRoughingOnParts, SameAtOneAndEightThreads)
{
    const auto triangles = fouraxistest::packagedPart(GetParam());
    if (!triangles)
        return;
    const Planned *p = part();
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    const PlannerResult one = planResearchRadialRoughing(p->params, plannerMeshOf(*triangles));
    omp_set_num_threads(8);
    const PlannerResult eight = planResearchRadialRoughing(p->params, plannerMeshOf(*triangles));
    omp_set_num_threads(threads);
    ASSERT_EQ(one.poses.size(), eight.poses.size());
    for (std::size_t i = 0; i < one.poses.size(); ++i) {
        const ToolPose &a = one.poses[i], &b = eight.poses[i];
        ASSERT_EQ(a.cl, b.cl) << i;
        ASSERT_EQ(a.angle_unwrapped, b.angle_unwrapped) << i;
        ASSERT_EQ(a.motion, b.motion) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(PackagedParts, ResearchRoughingOnParts,
                         ::testing::Values("/usr/share/opencascade/data/stl/sh1.stl",
                                           "/usr/share/opencascade/data/step/screw.step"));

// A job whose cancel is asked once the coverage has reported a layer.
class CancelAfterProgress : public JobContext
{
public:
    bool cancelled() const override { return m_seen.load() > 4; }
    void progress(double, const QString & = QString()) override { m_seen.fetch_add(1); }
    int seen() const { return m_seen.load(); }

private:
    std::atomic<int> m_seen{0};
};

TEST(ResearchRoughingJob, StopsOnTheJobsCancel)
{
    const auto triangles = fouraxistest::packagedPart("/usr/share/opencascade/data/stl/sh1.stl");
    ASSERT_TRUE(triangles);
    CancelAfterProgress job;
    EXPECT_THROW(planResearchRadialRoughing(researchParams(), plannerMeshOf(*triangles), &job),
                 JobCancelled);
    EXPECT_GE(job.seen(), 5);
}

// A rod on the axis, far inside the stock: every cell of the outer layers is open, so the
// passes alternate along the columns.
TEST(ResearchRoughingCoverage, PassesZigzagAlongTheColumns)
{
    std::vector<MeshTriangle> rod;
    const double lo[3] = {-10, -1, -1}, hi[3] = {10, 1, 1};
    fouraxistest::addBox(rod, lo, hi);
    PlannerParams p = researchParams();
    p.cylinder_stock_radius_mm = 8.0f;
    p = validateResearchSliceDirection(p);
    const PlannerResult r = planResearchRadialRoughing(p, plannerMeshOf(rod));
    ASSERT_FALSE(r.poses.empty());
    EXPECT_EQ(r.roughing_unreachable_cell_count, 0u);
    // The first component starts at the lowest slice and walks up to the last one.
    float zMin = 1e9f, zMax = -1e9f;
    for (const SliceLayer &s : r.slices) {
        zMin = std::min(zMin, s.height);
        zMax = std::max(zMax, s.height);
    }
    std::vector<float> turns; // heights where the cut turns to the next column
    const ToolPose *last = nullptr;
    for (const ToolPose &pose : r.poses) {
        if (pose.motion != MotionKind::Cut || pose.radial_layer != 0)
            continue;
        if (last && std::fabs(pose.angle - last->angle) > 1e-5f &&
            (turns.empty() || std::fabs(turns.back() - pose.cl[2]) > 1e-4f))
            turns.push_back(pose.cl[2]);
        last = &pose;
    }
    ASSERT_GE(turns.size(), 3u);
    EXPECT_NEAR(turns[0], zMax, 1e-4f);
    EXPECT_NEAR(turns[1], zMin, 1e-4f);
    EXPECT_NEAR(turns[2], zMax, 1e-4f);
}

} // namespace researchroughing_cases
