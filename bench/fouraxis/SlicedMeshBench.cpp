// The sliced-mesh planner's whole-part plan on the packaged motor and sh1 (occt-misc), a flat
// end 2 across and 20 long along +X, layers 2.5 mm apart, on 1, 2 and 4 threads.
//
// Counters: layers, layers_left_out (whole layers no transfer reaches), pieces_left_out (every
// piece left out, the layers among them), poses. A run whose plan differs from the one-thread
// plan of the same part stops with an error.

#include "FourAxisFixtures.h"

#include <fouraxis/research/internal/SlicedMeshPipeline.h>
#include <tridexel/CutterShape.h>

#include <benchmark/benchmark.h>

#include <omp.h>

#include <map>
#include <optional>
#include <string>

namespace {

namespace lp = fouraxis::layerplanner;

const char *const kParts[] = {"motor.stl", "sh1.stl"};

// Loads a part on first request and keeps it. A missing part is stored as an empty entry, so it
// isn't looked for again. The returned pointer stays valid when other parts are added, because a
// std::map doesn't move its elements.
const fouraxis::PlannerMesh *partMesh(std::size_t part)
{
    static std::map<std::size_t, std::optional<fouraxis::PlannerMesh>> meshes;
    auto it = meshes.find(part);
    if (it == meshes.end()) {
        std::optional<fouraxis::PlannerMesh> mesh;
        if (const auto triangles = fouraxistest::packagedStl(
                std::string("/usr/share/opencascade/data/stl/") + kParts[part])) {
            mesh.emplace();
            mesh->triangles = *triangles;
            for (const auto &t : *triangles)
                for (const auto &c : t.corners)
                    mesh->vertices.push_back(c);
        }
        it = meshes.emplace(part, std::move(mesh)).first;
    }
    return it->second ? &*it->second : nullptr;
}

// Radii and lengths are taken from the cutter itself, so a change to makeFlatCutter's arguments
// carries through: a diameter of 2 becomes a radius of 1. The cutting and collision tools are the
// same shape.
lp::SlicePlannerParams flatToolParams()
{
    const tridexel::CutterShape tool = tridexel::makeFlatCutter(2, 20);
    lp::SlicePlannerParams p;
    p.variant = lp::PlannerVariant::Finish;
    p.tool = p.collision_tool = tool;
    p.tool_tip_radius_mm = float(tool.tipDiameter / 2);
    p.tool_shank_radius_mm = float(tool.shankDiameter / 2);
    p.tool_length_mm = p.accessibility_length_mm = float(tool.overallLength);
    p.requested_slice_direction = {1, 0, 0};
    p.layer_height_mm = 2.5f;
    p.atomic_spacing_mm = 0.8f;
    p.retract_distance_mm = 3;
    p.min_mds_segment_length_mm = 2;
    return p;
}

// Compares exactly, without a tolerance, so even a difference in the last bit of a coordinate
// counts as another plan. The size test comes first and keeps b[i] in range.
bool samePoses(const lp::Path4d &a, const lp::Path4d &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].cl != b[i].cl || a[i].dir != b[i].dir ||
            a[i].angle_unwrapped != b[i].angle_unwrapped || a[i].motion != b[i].motion ||
            a[i].direct_link != b[i].direct_link)
            return false;
    return true;
}

void BM_PlanSlicedMesh(benchmark::State &state)
{
    const std::size_t part = std::size_t(state.range(0));
    const fouraxis::PlannerMesh *mesh = partMesh(part);
    if (!mesh) {
        state.SkipWithError("the part is not installed");
        return;
    }
    // Holds the one-thread poses of each part, made on its first run and reused by the later ones.
    // Even the run with one thread plans afresh and is compared, which shows whether the plan
    // repeats at all.
    static std::map<std::size_t, lp::Path4d> oneThread;
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    if (!oneThread.count(part))
        oneThread[part] = lp::planSlicedMesh(flatToolParams(), *mesh).poses;
    omp_set_num_threads(int(state.range(1)));
    lp::SlicedMeshPlan plan;
    // Only the last plan is kept and compared below; with the single iteration registered, that
    // covers every plan timed.
    for (auto _ : state)
        plan = lp::planSlicedMesh(flatToolParams(), *mesh);
    // Restored before the comparison, so that the early return on a mismatch also leaves the
    // setting as it was.
    omp_set_num_threads(threads);
    if (!samePoses(plan.poses, oneThread[part])) {
        state.SkipWithError("the plan differs from the one-thread plan");
        return;
    }
    // Totals over the rows of the layer statistics: unjoined_components of 1, 0 and 3 make
    // pieces_left_out 4.
    double out = 0, pieces = 0;
    for (const lp::LayerStatistics &row : plan.layer_statistics) {
        out += row.layer_unjoined;
        pieces += double(row.unjoined_components);
    }
    state.SetLabel(kParts[part]);
    state.counters["layers"] = double(plan.layers.size());
    state.counters["layers_left_out"] = out;
    state.counters["pieces_left_out"] = pieces;
    state.counters["poses"] = double(plan.poses.size());
}
// Each part runs at each thread count, six runs in all. The part numbers must stay within kParts,
// which is indexed without a check.
BENCHMARK(BM_PlanSlicedMesh)
    ->ArgsProduct({{0, 1}, {1, 2, 4}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

} // namespace
