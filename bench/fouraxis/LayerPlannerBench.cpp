// The layer planner's core on the packaged shaft (occt-misc), cut 0.5 mm apart along +X: the
// finish stage's tool profiles with a tapered flat end (1/6 mm, 10 degrees) with the
// contraction cache on and off, and pose tests against one section through the atom
// collision tree against a scan of every atom.
//
// Counters: offset_calls is the offset calls a run made (the cache saves the difference);
// items_per_second is pose tests per second. The tree must answer as the scan does; a run that
// does not stops with an error.

#include "FourAxisFixtures.h"

#include <fouraxis/layer_planner/internal/AngleHelpers.h>
#include <fouraxis/layer_planner/internal/AtomCollisionBvh.h>
#include <fouraxis/layer_planner/internal/AtomLayers.h>
#include <fouraxis/layer_planner/internal/LayerProfiles.h>
#include <fouraxis/layer_planner/internal/SliceFrame.h>
#include <fouraxis/radial/internal/MeshSlicer.h>

#include <benchmark/benchmark.h>

#include <optional>

namespace {

using namespace fouraxis::layerplanner;

// Slices the shaft once and keeps the layers for the process; both the profile benchmark and
// section() read them through this pointer. Null means the part isn't installed, and that answer
// is kept as well.
const SliceLayerMap *shaftLayers()
{
    static const std::optional<SliceLayerMap> layers = []() -> std::optional<SliceLayerMap> {
        const auto mesh = fouraxistest::packagedStl("/usr/share/opencascade/data/stl/sh1.stl");
        if (!mesh)
            return std::nullopt;
        const fouraxis::MeshSlicer slicer({1, 0, 0}, 0.5f, 0.0001f);
        SliceLayerMap map;
        // Copies each layer's polylines into the vector type that the planner's map holds.
        for (const auto &[index, polylines] : slicer.slice(*mesh))
            map[index] = std::vector<std::vector<Vec3f>>(polylines.begin(), polylines.end());
        return map;
    }();
    return layers ? &*layers : nullptr;
}

// The argument switches the reuse of contractions: 0 off, 1 on. Everything else is equal in both
// runs, so the difference in time and in offset_calls comes from the cache.
void BM_ToolLayerProfiles(benchmark::State &state)
{
    const SliceLayerMap *layers = shaftLayers();
    if (!layers) {
        state.SkipWithError("sh1.stl is not installed (occt-misc)");
        return;
    }
    const bool reuse = state.range(0) != 0;
    const auto tool = tridexel::makeTaperedFlatCutter(1.0, 6.0, 30.0, 10.0);
    ProfileBoundaryReport report;
    for (auto _ : state) {
        benchmark::DoNotOptimize(buildToolLayerProfiles(*layers, {1, 0, 0}, tool, 0.5f, nullptr,
                                                        nullptr, reuse, nullptr, &report));
    }
    state.counters["offset_calls"] = double(report.actual_InflatePaths_calls);
    state.counters["logical_calls"] = double(report.logical_calls);
}
BENCHMARK(BM_ToolLayerProfiles)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One cross-section of the shaft with the poses to test against it. It is built once, so the tree
// run and the scan run get the same questions.
struct Section
{
    AtomLayer layer;
    std::vector<const ContourAtom *> atoms;
    std::vector<ToolPose> poses;
};

const Section *section()
{
    static const std::optional<Section> s = []() -> std::optional<Section> {
        const SliceLayerMap *layers = shaftLayers();
        if (!layers)
            return std::nullopt;
        // Turns the slicing axis +X onto +Z, so that a layer lies flat in XY and a pose needs only
        // x, y and the layer's height.
        const auto r = rotationBetween({1, 0, 0}, {0, 0, 1});
        const SliceLayerMap rotated = rotateLayerMap(r, *layers);
        // Takes the layer halfway through the map: of 101 layers, the one at position 50. The map
        // must not be empty here.
        const auto &mid = *std::next(rotated.begin(), std::ptrdiff_t(rotated.size() / 2));
        Section out;
        out.layer = BuildMaterialCollisionLayer(mid.first, mid.second);
        fouraxistest::Seeded rng(9);
        for (int n = 0; n < 512; ++n) {
            ToolPose pose;
            // Scatters the tool positions over a square 120 mm wide in the plane of the layer,
            // with the angle drawn from a full turn. The fixed seed and the fixed order of the
            // draws (x, y, angle) repeat the same 512 poses in every run.
            pose.cl = {float(rng.uniform(-60, 60)), float(rng.uniform(-60, 60)), out.layer.height};
            setPoseAngle(pose, float(rng.uniform(0, 6.2831853)));
            out.poses.push_back(pose);
        }
        return out;
    }();
    return s ? &*s : nullptr;
}

// The separate radii and length restate the cutter's own sizes: 2 and 6 across give radii of 1 and
// 3, and the length is 60 in both places. Change them together, because the scan and the tree both
// work from these parameters.
SlicePlannerParams taperedParams()
{
    SlicePlannerParams p;
    p.variant = PlannerVariant::Finish;
    p.tool = tridexel::makeTaperedBallCutter(2.0, 6.0, 60.0, 10.0);
    p.collision_tool = p.tool;
    p.tool_tip_radius_mm = 1.0f;
    p.tool_shank_radius_mm = 3.0f;
    p.tool_length_mm = 60.0f;
    return p;
}

// Argument 0 times the scan over all atoms, argument 1 the tree. One iteration tests every pose of
// the section.
void BM_AtomTreeAgainstScan(benchmark::State &state)
{
    const Section *s = section();
    if (!s) {
        state.SkipWithError("sh1.stl is not installed (occt-misc)");
        return;
    }
    const bool tree = state.range(0) != 0;
    const SlicePlannerParams params = taperedParams();
    const TaperProfile profile = makeTaperProfile(params, params.tool_length_mm);
    // The tree and the taper profile don't depend on the pose, so they are built once and their
    // cost stays out of the timing.
    const AtomCollisionBvh bvh = buildAtomCollisionBvh(s->layer);
    // The pointers lead into the section's layer, which lives as long as the process.
    std::vector<const ContourAtom *> all;
    for (const auto &c : s->layer.contours)
        for (const ContourAtom &a : c)
            all.push_back(&a);
    // The scan's answers, worked out before the timed loop, are the standard that the tree is held
    // to.
    std::vector<bool> expected;
    for (const ToolPose &pose : s->poses)
        expected.push_back(poseClearOfAtoms(pose, all, params));
    BvhCounters counters;
    for (auto _ : state) {
        for (std::size_t n = 0; n < s->poses.size(); ++n) {
            const ToolPose &pose = s->poses[n];
            if (!tree) {
                benchmark::DoNotOptimize(poseClearOfAtoms(pose, all, params));
                continue;
            }
            // The frame belongs to one pose, so making it counts as part of the tree's time. The
            // query gets its address and the callback refers to it, so it must outlive the
            // queryAtomBvh call.
            const ToolAxisFrame frame = makeToolAxisFrame(pose, params, profile);
            const bool clear = queryAtomBvh(
                bvh, poseQuery(pose, params, params.tool_length_mm, &frame),
                [&](const CollisionPrimitive &p) {
                    // The senses are opposite: this callback reports a hit, while the query as a
                    // whole reports that the pose is clear.
                    return atomHitsToolProfile(*p.atom, frame, AxisBox{p.box_min, p.box_max});
                },
                &counters);
            // Comparing inside the loop also uses the result, so no DoNotOptimize is needed.
            // Leaving the loop early is allowed once SkipWithError has been called.
            if (clear != expected[n]) {
                state.SkipWithError("the tree and the scan disagree");
                return;
            }
        }
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * std::int64_t(s->poses.size()));
    state.counters["atoms"] = double(all.size());
    state.counters["pruned"] = double(counters.profile_pruned);
}
BENCHMARK(BM_AtomTreeAgainstScan)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
