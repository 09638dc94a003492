#include "FclReference.h"
#include "FourAxisFixtures.h"
#include "LayerPlannerFixtures.h"

#include <fouraxis/layer_planner/internal/AtomToolTests.h>
#include <fouraxis/research/internal/MdsCombination.h>
#include <fouraxis/research/internal/PlanningLayers.h>
#include <fouraxis/layer_planner/internal/PoseInterpolation.h>
#include <fouraxis/collision/MeshCollisionGeometry.h>
#include <fouraxis/research/internal/SlicedMeshPipeline.h>

#include <platform/Job.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

#include <omp.h>

namespace slicedmeshpipeline_cases {

namespace lp = fouraxis::layerplanner;

TEST(SlicedMeshPipeline, NoLayerIsAnError)
{
    auto params = fouraxistest::finishPlannerParams(tridexel::makeFlatCutter(2, 20));
    params.requested_slice_direction = {1, 0, 0};
    std::ostringstream log;
    EXPECT_THROW(lp::planSlicedMesh(params, fouraxis::PlannerMesh{}, &log), std::runtime_error);
    EXPECT_EQ(log.str(), "Slicing mesh...\n");
}

// A real part planned whole on one thread and on four gives the same path; every move it plans
// between cutting runs and between layers, sampled every 0.05 mm and 0.5 degrees with FCL's
// tool shrunk by the check's step, keeps off the atoms of all layers. All its 26 layers 2.5 mm
// apart are joined: 16 were left out while an end whose shank's far end stood just short of
// material could only be lifted along its axis, and a layer's end no transfer left cut off
// the layers after it.
TEST(SlicedMeshPipeline, AWholePartIsTheSameOnAnyThreadsAndKeepsClear)
{
    const auto triangles = fouraxistest::packagedPart("/usr/share/opencascade/data/stl/sh1.stl");
    if (!triangles)
        GTEST_SKIP() << "sh1.stl is not installed";
    const tridexel::CutterShape tool = tridexel::makeFlatCutter(2, 20);
    auto params = fouraxistest::finishPlannerParams(tool);
    params.requested_slice_direction = {1, 0, 0};
    params.layer_height_mm = 2.5f;
    params.atomic_spacing_mm = 0.8f;
    params.retract_distance_mm = 3;
    params.min_mds_segment_length_mm = 2;
    const fouraxis::PlannerMesh mesh = fouraxistest::plannerMeshOf(*triangles);
    const int threads = omp_get_max_threads();
    std::vector<lp::SlicedMeshPlan> plans;
    for (int n : {1, 4}) {
        omp_set_num_threads(n);
        try {
            plans.push_back(lp::planSlicedMesh(params, mesh));
        } catch (...) {
            omp_set_num_threads(threads);
            throw;
        }
    }
    omp_set_num_threads(threads);
    const lp::Path4d &a = plans[0].poses, &b = plans[1].poses;
    ASSERT_GT(a.size(), 100u);
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        ASSERT_EQ(a[i].cl, b[i].cl) << i;
        ASSERT_EQ(a[i].dir, b[i].dir) << i;
        ASSERT_EQ(a[i].angle_unwrapped, b[i].angle_unwrapped) << i;
        ASSERT_EQ(a[i].motion, b[i].motion) << i;
        ASSERT_EQ(a[i].direct_link, b[i].direct_link) << i;
    }
    ASSERT_EQ(plans[0].layer_statistics.size(), plans[1].layer_statistics.size());
    for (std::size_t l = 0; l < plans[0].layer_statistics.size(); ++l) {
        const lp::LayerStatistics &x = plans[0].layer_statistics[l],
                                  &y = plans[1].layer_statistics[l];
        EXPECT_FALSE(x.layer_unjoined) << "slice " << x.layer;
        EXPECT_TRUE(x.layer_unjoined == y.layer_unjoined &&
                    x.unjoined_components == y.unjoined_components &&
                    x.unjoined_cut_length_mm == y.unjoined_cut_length_mm)
            << "slice " << x.layer;
    }
    lp::AtomLayer everything;
    for (const lp::AtomLayer &layer : plans[0].layers)
        everything.contours.insert(everything.contours.end(), layer.contours.begin(),
                                   layer.contours.end());
    const fouraxistest::FclReference reference(fouraxistest::atomStrips(everything));
    int checked = 0;
    EXPECT_EQ(fouraxistest::plannedMovesInContact(reference, tool, a, 0.5 + 0.0025, checked), 0);
    EXPECT_GT(checked, 50);
    int layerChanges = 0;
    for (std::size_t i = 1; i < a.size(); ++i) {
        layerChanges += a[i].layer != a[i - 1].layer;
        EXPECT_LE(std::fabs(a[i].angle_unwrapped - a[i - 1].angle_unwrapped), 3.1415927f) << i;
    }
    EXPECT_GT(layerChanges, 3);
    // Every cutting pose stands clear of every atom of its own layer.
    std::map<std::int32_t, const lp::AtomLayer *> bySlice;
    for (const lp::AtomLayer &layer : plans[0].layers)
        bySlice[layer.slice_index] = &layer;
    int cuts = 0;
    for (const lp::ToolPose &p : a)
        if (p.motion == lp::PoseMotion::Cut && !p.direct_link) {
            ++cuts;
            ASSERT_TRUE(bySlice.count(p.layer));
            EXPECT_TRUE(lp::poseClearOfAtoms(p, lp::collectLayerAtoms(*bySlice[p.layer]), params))
                << "slice " << p.layer;
        }
    EXPECT_GT(cuts, 100);
}

// Over motor's layers 2.5 mm apart every layer is joined, though several of its sections hold
// pockets entered only from one side with both ends of a layer's path deep inside: the tool
// goes back along the layer it leaves to a pose it can leave from, or enters a layer where a
// transfer reaches it and goes back along it to its first pose (15 layers were left out before,
// every transfer failing at its first lift). Pieces no transfer reaches at all, in bores the
// tool cannot leave, are left out, counted in their layer's row and told. What the plan keeps
// is clear of every layer's atoms by FCL, the ways back along the layers included.
TEST(SlicedMeshPipeline, EveryLayerOfAPocketedPartIsJoinedAndItsBoresAreTold)
{
    const auto triangles = fouraxistest::packagedPart("/usr/share/opencascade/data/stl/motor.stl");
    if (!triangles)
        GTEST_SKIP() << "motor.stl is not installed";
    const tridexel::CutterShape tool = tridexel::makeFlatCutter(2, 20);
    auto params = fouraxistest::finishPlannerParams(tool);
    params.requested_slice_direction = {1, 0, 0};
    params.layer_height_mm = 2.5f;
    params.atomic_spacing_mm = 0.8f;
    params.retract_distance_mm = 3;
    params.min_mds_segment_length_mm = 2;
    std::ostringstream log;
    const lp::SlicedMeshPlan plan =
        lp::planSlicedMesh(params, fouraxistest::plannerMeshOf(*triangles), &log);
    ASSERT_GT(plan.layers.size(), 80u);
    std::uint64_t pieces = 0;
    float left = 0;
    std::set<std::int32_t> planned;
    for (const lp::ToolPose &p : plan.poses)
        planned.insert(p.layer);
    for (const lp::LayerStatistics &row : plan.layer_statistics) {
        pieces += row.unjoined_components;
        left += row.unjoined_cut_length_mm;
        EXPECT_FALSE(row.layer_unjoined) << "slice " << row.layer;
        if (row.path_segments > 0)
            EXPECT_TRUE(planned.count(row.layer)) << "slice " << row.layer;
    }
    EXPECT_EQ(log.str().find(" left out: no collision-free transfer"), std::string::npos)
        << log.str();
    EXPECT_GT(pieces, 0u);
    EXPECT_GT(left, 1.0f);
    EXPECT_NE(log.str().find("left out, no safe transfer reaches"), std::string::npos) << log.str();
    int linked = 0;
    for (const lp::ToolPose &p : plan.poses)
        linked += p.motion == lp::PoseMotion::Cut && p.direct_link;
    EXPECT_GT(linked, 0);
    lp::AtomLayer everything;
    for (const lp::AtomLayer &layer : plan.layers)
        everything.contours.insert(everything.contours.end(), layer.contours.begin(),
                                   layer.contours.end());
    const fouraxistest::FclReference reference(fouraxistest::atomStrips(everything));
    int checked = 0;
    EXPECT_EQ(
        fouraxistest::plannedMovesInContact(reference, tool, plan.poses, 0.5 + 0.0025, checked), 0);
    EXPECT_GT(checked, 1000);
}

fouraxis::MeshCollisionGeometry
meshInPlanFrame(const lp::SlicedMeshPlan &plan,
                const std::vector<fouraxis::MeshTriangle> &triangles);

// The side walls of a prism about X from x0 to x1 over a closed polygon in (y, z).
void addPrism(std::vector<fouraxis::MeshTriangle> &out,
              const std::vector<std::pair<float, float>> &polygon, float x0, float x1)
{
    for (std::size_t k = 0; k < polygon.size(); ++k) {
        const auto [y0, z0] = polygon[k];
        const auto [y1, z1] = polygon[(k + 1) % polygon.size()];
        out.push_back({{std::array<float, 3>{x0, y0, z0}, {x1, y0, z0}, {x1, y1, z1}}});
        out.push_back({{std::array<float, 3>{x0, y0, z0}, {x1, y1, z1}, {x0, y1, z1}}});
    }
}

// A disc 46 in radius from x = 0 to 6, then to 16 a ring 46 out and 2 thick round a block 30
// square, the ring open by a slit a millimetre wide: the tool fits in the ring's cavity but not
// through the slit. The sections past the disc hold more cut inside the cavity than round the
// ring, so their paths lie wholly inside, where no transfer from outside reaches: those layers
// are left out, each counted and told, and what the plan keeps, the disc's layers, is clear of
// the whole mesh by FCL.
TEST(SlicedMeshPipeline, LayersInsideAPocketTheToolCannotEnterAreLeftOutAndTold)
{
    const float kPi = 3.1415927f;
    std::vector<std::pair<float, float>> disc, ring,
        block{{-15, -15}, {15, -15}, {15, 15}, {-15, 15}};
    const int n = 64;
    for (int k = 0; k < n; ++k)
        disc.push_back({46 * std::cos(2 * kPi * k / n), 46 * std::sin(2 * kPi * k / n)});
    const float slit = 0.5f / 45;
    for (int k = 0; k <= n; ++k) {
        const float a = slit + (2 * kPi - 2 * slit) * float(k) / n;
        ring.push_back({46 * std::cos(a), 46 * std::sin(a)});
    }
    for (int k = n; k >= 0; --k) {
        const float a = slit + (2 * kPi - 2 * slit) * float(k) / n;
        ring.push_back({44 * std::cos(a), 44 * std::sin(a)});
    }
    std::vector<fouraxis::MeshTriangle> part;
    addPrism(part, disc, 0, 6);
    addPrism(part, ring, 6, 16);
    addPrism(part, block, 6, 16);
    const tridexel::CutterShape tool = tridexel::makeFlatCutter(2, 20);
    auto params = fouraxistest::finishPlannerParams(tool);
    params.requested_slice_direction = {1, 0, 0};
    params.layer_height_mm = 2.5f;
    params.atomic_spacing_mm = 0.8f;
    params.retract_distance_mm = 3;
    params.min_mds_segment_length_mm = 2;
    std::ostringstream log;
    const lp::SlicedMeshPlan plan =
        lp::planSlicedMesh(params, fouraxistest::plannerMeshOf(part), &log);
    std::set<std::int32_t> planned;
    for (const lp::ToolPose &p : plan.poses)
        planned.insert(p.layer);
    std::uint64_t layersOut = 0, layersIn = 0;
    for (const lp::LayerStatistics &row : plan.layer_statistics) {
        if (row.layer_unjoined) {
            ++layersOut;
            EXPECT_GT(row.unjoined_cut_length_mm, 500.0f) << "slice " << row.layer;
            EXPECT_NE(log.str().find("Slice " + std::to_string(row.layer) +
                                     " left out: no collision-free transfer from slice "),
                      std::string::npos);
            EXPECT_FALSE(planned.count(row.layer)) << "a pose of a layer left out";
        } else if (row.path_segments > 0) {
            ++layersIn;
            EXPECT_TRUE(planned.count(row.layer)) << "slice " << row.layer;
        }
    }
    EXPECT_GE(layersOut, 2u) << log.str();
    EXPECT_GE(layersIn, 2u) << log.str();
    const fouraxistest::FclReference mesh3d(meshInPlanFrame(plan, part));
    int moves = 0;
    EXPECT_EQ(fouraxistest::plannedMovesInContact(mesh3d, tool, plan.poses, 0.5 + 0.0025, moves),
              0);
    EXPECT_GT(moves, 10);
}

// Over sh2's 41 layers 2.5 mm apart, with the tool's radius under the layer height, every
// layer is joined: a layer whose end the tool could not leave cut off the layers after it, and
// transfers round the cylinder spun the tool through the part coming down to an end whose
// unwrapped angle was a turn away. What is joined keeps clear of every layer's atoms by FCL.
TEST(SlicedMeshPipeline, EveryLayerOfAThinSlicedPartIsJoined)
{
    const auto triangles = fouraxistest::packagedPart("/usr/share/opencascade/data/stl/sh2.stl");
    if (!triangles)
        GTEST_SKIP() << "sh2.stl is not installed";
    const tridexel::CutterShape tool = tridexel::makeFlatCutter(2, 20);
    auto params = fouraxistest::finishPlannerParams(tool);
    params.requested_slice_direction = {1, 0, 0};
    params.layer_height_mm = 2.5f;
    params.atomic_spacing_mm = 0.8f;
    params.retract_distance_mm = 3;
    params.min_mds_segment_length_mm = 2;
    params.connection_strategy = lp::LayerConnectionStrategy::Path4dClosedContours;
    ASSERT_LE(params.tool_tip_radius_mm, params.layer_height_mm);
    std::ostringstream log;
    const lp::SlicedMeshPlan plan =
        lp::planSlicedMesh(params, fouraxistest::plannerMeshOf(*triangles), &log);
    ASSERT_GT(plan.layers.size(), 30u);
    std::set<std::int32_t> planned;
    for (const lp::ToolPose &p : plan.poses)
        if (p.motion == lp::PoseMotion::Cut)
            planned.insert(p.layer);
    for (const lp::LayerStatistics &row : plan.layer_statistics) {
        EXPECT_FALSE(row.layer_unjoined) << "slice " << row.layer;
        if (row.path_segments > 0)
            EXPECT_TRUE(planned.count(row.layer)) << "slice " << row.layer;
    }
    EXPECT_EQ(log.str().find(" left out: no collision-free transfer"), std::string::npos)
        << log.str();
    lp::AtomLayer everything;
    for (const lp::AtomLayer &layer : plan.layers)
        everything.contours.insert(everything.contours.end(), layer.contours.begin(),
                                   layer.contours.end());
    const fouraxistest::FclReference reference(fouraxistest::atomStrips(everything));
    int checked = 0;
    EXPECT_EQ(
        fouraxistest::plannedMovesInContact(reference, tool, plan.poses, 0.5 + 0.0025, checked), 0);
    EXPECT_GT(checked, 100);
}

// A shaft about X with a groove 10 mm wide and 4 deep: radius 10, 6 from x = 15 to 25, 10.
std::vector<fouraxis::MeshTriangle> groovedShaft()
{
    const int facets = 48;
    const std::vector<std::pair<double, double>> profile{{0, 10}, {15, 10}, {15, 6},
                                                         {25, 6}, {25, 10}, {40, 10}};
    const auto ring = [&](double x, double r, int k) -> std::array<float, 3> {
        const double a = 2.0 * 3.141592653589793 * k / facets;
        return {float(x), float(r * std::cos(a)), float(r * std::sin(a))};
    };
    std::vector<fouraxis::MeshTriangle> out;
    const auto add = [&](std::array<float, 3> a, std::array<float, 3> b, std::array<float, 3> c) {
        out.push_back({{a, b, c}});
    };
    for (std::size_t i = 0; i + 1 < profile.size(); ++i) {
        const auto [x0, r0] = profile[i];
        const auto [x1, r1] = profile[i + 1];
        for (int k = 0; k < facets; ++k) {
            add(ring(x0, r0, k), ring(x1, r1, k), ring(x1, r1, k + 1));
            add(ring(x0, r0, k), ring(x1, r1, k + 1), ring(x0, r0, k + 1));
        }
    }
    for (int k = 0; k < facets; ++k) {
        add({0, 0, 0}, ring(0, 10, k + 1), ring(0, 10, k));
        add({40, 0, 0}, ring(40, 10, k), ring(40, 10, k + 1));
    }
    return out;
}

// The whole mesh in the plan's frame, for FCL.
fouraxis::MeshCollisionGeometry meshInPlanFrame(const lp::SlicedMeshPlan &plan,
                                                const std::vector<fouraxis::MeshTriangle> &triangles)
{
    fouraxis::PlanningTransform frame{};
    for (std::size_t i = 0; i < 9; ++i)
        frame[i] = plan.frame.rotation[i];
    for (std::size_t i = 0; i < 3; ++i)
        frame[9 + i] = plan.frame.translation[i];
    return fouraxis::buildMeshCollisionGeometry(triangles, frame);
}

// The cut poses of a plan, each with the tool a hundredth thinner all round, that FCL finds
// touching the whole mesh in the plan's frame.
int cutPosesTouchingTheMesh(const lp::SlicedMeshPlan &plan,
                            const std::vector<fouraxis::MeshTriangle> &triangles,
                            const tridexel::CutterShape &tool, int &checked)
{
    const fouraxistest::FclReference reference(meshInPlanFrame(plan, triangles));
    int touching = 0;
    checked = 0;
    for (const lp::ToolPose &p : plan.poses)
        if (p.motion == lp::PoseMotion::Cut) {
            ++checked;
            touching += fouraxistest::referenceHits(reference, tool, p, 0.01) ? 1 : 0;
        }
    return touching;
}

// A shank of radius 3 over layers 1 mm apart reaches three layers each way. Every cut pose of
// both whole-part entries stands clear of the whole mesh by FCL, not only of its own layer's
// atoms, with the groove's walls within the shank's reach of the groove's floor. Planned as if
// the tool reached one layer each way (a 1 mm tool), the same check finds the wider tool in
// the walls.
TEST(SlicedMeshPipeline, AShankOverSeveralLayersCutsClearOfTheWholeMesh)
{
    const std::vector<fouraxis::MeshTriangle> shaft = groovedShaft();
    const fouraxis::PlannerMesh mesh = fouraxistest::plannerMeshOf(shaft);
    const tridexel::CutterShape tool = tridexel::makeFlatCutter(6, 20);
    auto params = fouraxistest::finishPlannerParams(tool);
    params.requested_slice_direction = {1, 0, 0};
    params.layer_height_mm = 1;
    params.atomic_spacing_mm = 0.8f;
    params.retract_distance_mm = 3;
    params.min_mds_segment_length_mm = 2;
    ASSERT_EQ(lp::planningLayerWindow(params), 3);
    const lp::SlicedMeshPlan plan = lp::combineMdsSegments(params, mesh);
    int checked = 0;
    EXPECT_EQ(cutPosesTouchingTheMesh(plan, shaft, tool, checked), 0);
    EXPECT_GT(checked, 500);
    // The floor of the groove is cut where the tool fits.
    int floor = 0;
    for (const lp::ToolPose &p : plan.poses)
        floor += p.motion == lp::PoseMotion::Cut && std::hypot(p.cc[0], p.cc[1]) < 6.5f;
    EXPECT_GT(floor, 20);
    // The whole path reaches the floor too, by transfers clear of the mesh.
    const lp::SlicedMeshPlan whole = lp::planSlicedMesh(params, mesh);
    EXPECT_EQ(cutPosesTouchingTheMesh(whole, shaft, tool, checked), 0);
    EXPECT_GT(checked, 500);
    int wholeFloor = 0;
    for (const lp::ToolPose &p : whole.poses)
        wholeFloor += p.motion == lp::PoseMotion::Cut && std::hypot(p.cc[0], p.cc[1]) < 6.5f;
    EXPECT_GT(wholeFloor, 20);
    for (const lp::LayerStatistics &row : whole.layer_statistics)
        EXPECT_FALSE(row.layer_unjoined) << "slice " << row.layer;
    // Its moves between and into the cuts, sampled with FCL's tool shrunk by the check's step,
    // keep off the whole mesh.
    const fouraxistest::FclReference mesh3d(meshInPlanFrame(whole, shaft));
    int moves = 0;
    EXPECT_EQ(fouraxistest::plannedMovesInContact(mesh3d, tool, whole.poses, 1.5 + 0.0025, moves),
              0);
    EXPECT_GT(moves, 30);

    auto narrow = params;
    narrow.tool_tip_radius_mm = narrow.tool_shank_radius_mm = 1;
    ASSERT_EQ(lp::planningLayerWindow(narrow), 1);
    EXPECT_GT(cutPosesTouchingTheMesh(lp::planSlicedMesh(narrow, mesh), shaft, tool, checked), 20);
}

// Stops after a number of progress reports; records that progress only grows.
class StopAfter : public JobContext
{
public:
    explicit StopAfter(int reports) : m_left(reports) {}
    bool cancelled() const override { return m_left <= 0; }
    void progress(double fraction, const QString & = QString()) override
    {
        EXPECT_GE(fraction, m_last);
        m_last = fraction;
        --m_left;
    }
    double last() const { return m_last; }

private:
    std::atomic<int> m_left; // read by every worker
    double m_last = 0;
};

TEST(SlicedMeshPipeline, ProgressGrowsAndAStopEndsThePlan)
{
    const auto triangles = fouraxistest::packagedPart("/usr/share/opencascade/data/stl/sh1.stl");
    if (!triangles)
        GTEST_SKIP() << "sh1.stl is not installed";
    auto params = fouraxistest::finishPlannerParams(tridexel::makeFlatCutter(2, 20));
    params.requested_slice_direction = {1, 0, 0};
    params.layer_height_mm = 6;
    params.atomic_spacing_mm = 0.8f;
    params.retract_distance_mm = 3;
    const fouraxis::PlannerMesh mesh = fouraxistest::plannerMeshOf(*triangles);
    StopAfter never(1 << 30);
    lp::planSlicedMesh(params, mesh, nullptr, &never);
    EXPECT_EQ(never.last(), 1.0);
    StopAfter soon(2);
    EXPECT_THROW(lp::planSlicedMesh(params, mesh, nullptr, &soon), JobCancelled);
    StopAfter once(1 << 30);
    lp::combineMdsSegments(params, mesh, nullptr, &once);
    EXPECT_EQ(once.last(), 1.0);
    StopAfter early(2);
    EXPECT_THROW(lp::combineMdsSegments(params, mesh, nullptr, &early), JobCancelled);
}

} // namespace slicedmeshpipeline_cases
