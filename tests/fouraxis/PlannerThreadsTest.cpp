// The layer planner's shared state on several threads at once: the contraction cache two
// layers share, the profile boundary with reuse, the whole plan and a Stop set from another
// thread. A ThreadSanitizer build runs this program alone (label tsan); it reads its parts
// with the planner's own OBJ reader, so no library the sanitizer cannot see starts threads.

#include <fouraxis/collision/MeshCollisionGeometry.h>
#include <fouraxis/layer_planner/internal/ClosedBackboneMds.h>
#include <fouraxis/layer_planner/internal/LayerProfiles.h>
#include <fouraxis/layer_planner/internal/ProfileContraction.h>
#include <fouraxis/layer_planner/internal/SliceFrame.h>
#include <fouraxis/research/internal/SlicedMeshPipeline.h>
#include <fouraxis/radial/internal/MeshSlicer.h>
#include <fouraxis/research/internal/ObjMeshReader.h>
#include <platform/Job.h>

#include <gtest/gtest.h>

#include <omp.h>

#include <array>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

namespace plannerthreads_cases {

namespace lp = fouraxis::layerplanner;

constexpr const char *kSpider = "/usr/share/assimp/models/OBJ/spider.obj";

std::optional<fouraxis::PlannerMesh> spider()
{
    if (!std::filesystem::exists(kSpider))
        return std::nullopt;
    return fouraxis::radial::readObjMesh(kSpider);
}

// Sets the OpenMP team size for one scope.
class Threads
{
public:
    explicit Threads(int n) : m_before(omp_get_max_threads()) { omp_set_num_threads(n); }
    ~Threads() { omp_set_num_threads(m_before); }
    Threads(const Threads &) = delete;
    Threads &operator=(const Threads &) = delete;

private:
    int m_before;
};

std::vector<lp::Vec3f> square(float x0, float y0, float size, float z)
{
    return {{x0, y0, z}, {x0 + size, y0, z}, {x0 + size, y0 + size, z}, {x0, y0 + size, z}};
}

// Both layers that need one contraction ask for it at the same moment: one computes, the other
// waits and takes the stored result, and the last release frees it.
TEST(PlannerThreads, TwoLayersShareOneContraction)
{
    const Clip::PathsD paths = lp::toPlanarPaths({square(0, 0, 8, 0), square(20, 0, 4, 0)});
    lp::ContractionCacheEntry entry;
    entry.source_paths = &paths;
    lp::ContractionCounters counters;
    std::atomic<int> ready{0};
    lp::AcquiredContraction got[2];
    std::vector<std::thread> users;
    for (int u = 0; u < 2; ++u)
        users.emplace_back([&, u] {
            ++ready;
            while (ready.load() < 2)
                std::this_thread::yield();
            got[u] = lp::acquireContraction(entry, paths, 0.5, counters);
        });
    for (std::thread &t : users)
        t.join();
    ASSERT_TRUE(got[0].result && got[1].result);
    EXPECT_NE(got[0].computed, got[1].computed);
    EXPECT_EQ(got[0].result, got[1].result); // one stored result, not a second computation
    EXPECT_EQ(entry.cache_hits, 1u);
    EXPECT_EQ(entry.direct_recomputations, 0u);
    EXPECT_EQ(got[0].result->total_paths, 2u);
    EXPECT_GT(counters.live_bytes.load(), 0u);
    std::thread first([&] { lp::releaseContractionUse(entry, counters); });
    lp::releaseContractionUse(entry, counters);
    first.join();
    EXPECT_EQ(counters.live_bytes.load(), 0u);
    EXPECT_EQ(counters.live_points.load(), 0u);
    EXPECT_NO_THROW(lp::checkContractionUses({}));
}

// The spider sliced across X, with a tapered flat end of 1/6 mm at 10 degrees: reuse on four
// threads gives the profiles reuse off gives on one, with the same logical calls; reuse avoids
// calls and ends with nothing stored.
TEST(PlannerThreads, ProfileReuseOnFourThreadsMatchesOneThreadWithout)
{
    const auto mesh = spider();
    if (!mesh)
        GTEST_SKIP() << kSpider << " is not installed (assimp-testmodels)";
    const float h = 2.0f;
    const fouraxis::MeshSlicer slicer({1, 0, 0}, h, 0.0001f);
    lp::SliceLayerMap map;
    for (const auto &[index, polylines] : slicer.slice(mesh->triangles))
        map[index] = std::vector<std::vector<lp::Vec3f>>(polylines.begin(), polylines.end());
    ASSERT_GT(map.size(), 30u);
    const auto tool = tridexel::makeTaperedFlatCutter(1.0, 6.0, 30.0, 10.0);

    lp::ProfileBoundaryReport off, on;
    lp::SliceLayerMap alone, shared;
    {
        const Threads one(1);
        alone = lp::buildToolLayerProfiles(map, {1, 0, 0}, tool, h, nullptr, nullptr, false,
                                           nullptr, &off);
    }
    {
        const Threads four(4);
        shared = lp::buildToolLayerProfiles(map, {1, 0, 0}, tool, h, nullptr, nullptr, true,
                                            nullptr, &on);
    }
    EXPECT_EQ(alone, shared);
    EXPECT_FALSE(shared.empty());
    EXPECT_EQ(on.logical_calls, off.logical_calls);
    EXPECT_LT(on.actual_InflatePaths_calls, on.logical_calls);
    EXPECT_GT(on.cache_hits, 0u);
    EXPECT_EQ(on.live_bytes_after, 0u);
    EXPECT_EQ(on.live_points_after, 0u);
}

// A stepped shaft along X, turned from 40 facets: radius 10, a neck of radius 6 from x = 15 to
// 25, then 10 again to x = 40, with its end faces.
fouraxis::PlannerMesh steppedShaft()
{
    const int facets = 40;
    const std::vector<std::pair<float, float>> profile{{0, 10}, {15, 10}, {15, 6},
                                                       {25, 6},  {25, 10}, {40, 10}};
    fouraxis::PlannerMesh mesh;
    const auto ring = [&](float x, float r, int k) -> std::array<float, 3> {
        const double a = 2.0 * 3.141592653589793 * k / facets;
        return {x, float(r * std::cos(a)), float(r * std::sin(a))};
    };
    const auto add = [&](std::array<float, 3> a, std::array<float, 3> b, std::array<float, 3> c) {
        mesh.triangles.push_back({{a, b, c}});
        for (const auto &p : {a, b, c})
            mesh.vertices.push_back(p);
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
    return mesh;
}

lp::SlicePlannerParams shaftParams()
{
    lp::SlicePlannerParams p;
    p.variant = lp::PlannerVariant::Finish;
    p.tool = p.collision_tool = tridexel::makeFlatCutter(2.0, 20.0);
    p.tool_tip_radius_mm = p.tool_shank_radius_mm = 1.0f;
    p.tool_length_mm = p.accessibility_length_mm = 20.0f;
    p.requested_slice_direction = {1, 0, 0};
    p.layer_height_mm = 3.0f;
    p.atomic_spacing_mm = 0.8f;
    p.retract_distance_mm = 3.0f;
    p.min_mds_segment_length_mm = 2.0f;
    return p;
}

// The whole plan of the shaft on one thread and on four: the same poses, segments and counts.
TEST(PlannerThreads, ThePlanIsTheSameOnOneAndFourThreads)
{
    const fouraxis::PlannerMesh mesh = steppedShaft();
    std::vector<lp::SlicedMeshPlan> plans;
    for (int n : {1, 4}) {
        const Threads team(n);
        plans.push_back(lp::planSlicedMesh(shaftParams(), mesh));
    }
    const lp::SlicedMeshPlan &a = plans[0], &b = plans[1];
    ASSERT_GT(a.poses.size(), 100u);
    ASSERT_EQ(a.poses.size(), b.poses.size());
    for (std::size_t i = 0; i < a.poses.size(); ++i) {
        const lp::ToolPose &p = a.poses[i], &q = b.poses[i];
        ASSERT_TRUE(p.layer == q.layer && p.motion == q.motion && p.cl == q.cl &&
                    p.dir == q.dir && p.angle_unwrapped == q.angle_unwrapped &&
                    p.direct_link == q.direct_link)
            << "pose " << i;
    }
    ASSERT_EQ(a.layer_segments.size(), b.layer_segments.size());
    for (std::size_t l = 0; l < a.layer_segments.size(); ++l) {
        ASSERT_EQ(a.layer_segments[l].size(), b.layer_segments[l].size()) << "layer " << l;
        for (std::size_t s = 0; s < a.layer_segments[l].size(); ++s) {
            const lp::MdsSegment &x = a.layer_segments[l][s], &y = b.layer_segments[l][s];
            EXPECT_TRUE(x.contour == y.contour && x.atoms == y.atoms &&
                        x.directions.size() == y.directions.size())
                << "layer " << l << " segment " << s;
        }
    }
    ASSERT_EQ(a.layer_statistics.size(), b.layer_statistics.size());
    for (std::size_t l = 0; l < a.layer_statistics.size(); ++l) {
        const lp::LayerStatistics &x = a.layer_statistics[l], &y = b.layer_statistics[l];
        EXPECT_TRUE(x.layer == y.layer && x.atomic_segments == y.atomic_segments &&
                    x.unmachinable == y.unmachinable && x.path_segments == y.path_segments &&
                    x.transfers == y.transfers && x.retracts == y.retracts)
            << "layer " << l;
    }
}

// The shaft's closed-backbone plan with a tapered ball end, the collision mesh in the planning
// frame so the workers share it in the accessibility and the transition split: the same
// segments on one thread and on four.
TEST(PlannerThreads, TheClosedBackboneIsTheSameOnOneAndFourThreads)
{
    const fouraxis::PlannerMesh mesh = steppedShaft();
    const fouraxis::MeshSlicer slicer({1, 0, 0}, 4.0f, 0.0001f);
    lp::SliceLayerMap slices;
    for (const auto &[index, polylines] : slicer.slice(mesh.triangles))
        slices[index] = std::vector<std::vector<lp::Vec3f>>(polylines.begin(), polylines.end());
    ASSERT_GT(slices.size(), 5u);
    // The neck's three layers, the shoulders within the shank's reach: the mesh proofs cost
    // most under the sanitizer.
    lp::SliceLayerMap neck;
    for (const auto &[index, contours] : slices)
        if (index >= 3 && index <= 5)
            neck[index] = contours;
    ASSERT_EQ(neck.size(), 3u);
    const tridexel::CutterShape tool = tridexel::makeTaperedBallCutter(1.0, 6.0, 30.0, 10.0);
    lp::SlicePlannerParams params;
    params.variant = lp::PlannerVariant::Finish;
    params.tool = tool;
    params.collision_tool = lp::finishCollisionTool(tool);
    params.tool_tip_radius_mm = 0.5f;
    params.tool_shank_radius_mm = 3.0f;
    params.tool_length_mm = params.accessibility_length_mm = 30.0f;
    params.layer_height_mm = 4.0f;
    params.atomic_spacing_mm = 2.0f;

    lp::Vec3f normal{1, 0, 0};
    auto framing = params;
    framing.skip_mesh_collision = true;
    const lp::PlanningFrame frame =
        lp::planClosedBackboneMds(framing, neck, slices, slices, normal).frame;
    fouraxis::PlanningTransform t{};
    for (int c = 0; c < 9; ++c)
        t[std::size_t(c)] = frame.rotation[std::size_t(c)];
    for (int c = 0; c < 3; ++c)
        t[std::size_t(9 + c)] = frame.translation[std::size_t(c)];
    params.collision_mesh = std::make_shared<fouraxis::MeshCollisionGeometry>(
        fouraxis::buildMeshCollisionGeometry(mesh.triangles, t));

    std::vector<lp::SlicedMeshPlan> plans;
    for (int n : {1, 4}) {
        const Threads team(n);
        lp::Vec3f direction{1, 0, 0};
        plans.push_back(lp::planClosedBackboneMds(params, neck, slices, slices, direction));
    }
    const lp::SlicedMeshPlan &a = plans[0], &b = plans[1];
    ASSERT_EQ(a.layer_segments.size(), b.layer_segments.size());
    std::size_t segments = 0;
    for (std::size_t l = 0; l < a.layer_segments.size(); ++l) {
        ASSERT_EQ(a.layer_segments[l].size(), b.layer_segments[l].size()) << "layer " << l;
        for (std::size_t s = 0; s < a.layer_segments[l].size(); ++s) {
            const lp::MdsSegment &x = a.layer_segments[l][s], &y = b.layer_segments[l][s];
            ++segments;
            EXPECT_TRUE(x.contour == y.contour && x.atoms == y.atoms &&
                        x.mesh_proven == y.mesh_proven && x.closed == y.closed)
                << "layer " << l << " segment " << s;
        }
    }
    EXPECT_GT(segments, 0u);
}

// Stop pressed on another thread while the workers run: the first report waits until the
// Stop is set, so the plan must see it there and end with JobCancelled.
class StopFromAnotherThread : public JobContext
{
public:
    bool cancelled() const override { return m_stop.load(); }
    void progress(double, const QString & = QString()) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_reported = true;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_stop.load(); });
    }
    // The user's side: waits for the first report, then stops.
    void pressStop()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_reported; });
        m_stop = true;
        m_changed.notify_all();
    }
    // Lets the user's side go when the work ended without a report.
    void ended()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_reported = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_reported = false;
    std::atomic<bool> m_stop{false};
};

TEST(PlannerThreads, AStopFromAnotherThreadEndsThePlan)
{
    const Threads four(4);
    StopFromAnotherThread job;
    std::thread user([&] { job.pressStop(); });
    EXPECT_THROW(lp::planSlicedMesh(shaftParams(), steppedShaft(), nullptr, &job), JobCancelled);
    job.ended();
    user.join();
}

} // namespace plannerthreads_cases
