// The rough stage's plan on packaged parts (occt-misc), turned about their X axis, at 1, 2
// and 8 threads: wall time per plan, each stage's seconds as counters (surface field, grids,
// path search, assembly, slicing and frame as the rest) and a check that the program is the
// one-thread run's.
//
//   fouraxis_bench --benchmark_filter=RadialRoughing

#include "FourAxisFixtures.h"

#include <fouraxis/radial/internal/FourAxisGcode.h>
#include <fouraxis/radial/internal/RadialRoughing.h>

#include <benchmark/benchmark.h>

#include <omp.h>

#include <optional>
#include <sstream>
#include <string>

namespace {

using namespace fouraxis::radial;

// The first benchmark argument indexes this list; the mesh and reference arrays in
// RadialRoughingPlan have two entries to match.
const char *const kParts[] = {"/usr/share/opencascade/data/stl/sh1.stl",
                              "/usr/share/opencascade/data/stl/sh2.stl"};

// The roughing radius of 3 is half the roughing cutter's 6, so the two must be changed together.
PlannerParams roughStage()
{
    PlannerParams p;
    p.finishing_tool = tridexel::CutterShape{tridexel::BallEnd, 1, 0.4, 0.4, 20, 20, 0};
    p.roughing_tool = tridexel::CutterShape{tridexel::FlatEnd, 1, 6, 6, 40, 20, 0};
    p.layer_height_mm = 1.0f;
    p.roughing_tool_radius_mm = 3.0f;
    p.tool_length_mm = 20.0f;
    p.roughing_finish_allowance_mm = 0.5f;
    p.roughing_stepover_mm = 2.0f;
    p.roughing_segment_spacing_mm = 1.0f;
    p.RoughingEndTurnExtension = 1.0f;
    p.SliceDirection = {1.0f, 0.0f, 0.0f};
    return validateSliceDirection(p);
}

// Gives the planner the triangles and, beside them, a flat list of their corners, three per
// triangle with shared corners repeated: 100 triangles give 300 vertices. Empty if the part isn't
// installed.
std::optional<fouraxis::PlannerMesh> mesh(int which)
{
    const auto triangles = fouraxistest::packagedStl(kParts[which]);
    if (!triangles)
        return std::nullopt;
    fouraxis::PlannerMesh m;
    m.triangles = *triangles;
    for (const auto &t : *triangles)
        for (const auto &c : t.corners)
            m.vertices.push_back(c);
    return m;
}

// Drops the lines that name seconds or OpenMP, since those can change with the run or the thread
// count while the toolpath stays the same. A dropped line goes whole, so a difference elsewhere in
// it passes unnoticed.
std::string programWithoutTimes(const PlannerResult &r, const PlannerParams &p)
{
    std::istringstream in(fourAxisGcodeText(r, p, "rough.nc", PathKind::Roughing, true));
    std::string line, out;
    while (std::getline(in, line))
        if (line.find("seconds") == std::string::npos && line.find("OpenMP") == std::string::npos)
            out += line + "\n";
    return out;
}

void RadialRoughingPlan(benchmark::State &state)
{
    const int which = int(state.range(0));
    // Both parts are loaded on the first call, whichever one it asks for, and kept for the later
    // runs.
    static std::optional<fouraxis::PlannerMesh> meshes[2] = {mesh(0), mesh(1)};
    const auto &m = meshes[which];
    if (!m) {
        state.SkipWithError("occt-misc part not installed");
        return;
    }
    const PlannerParams params = roughStage();
    // The OpenMP thread count outlasts this function, so it is saved here and put back after the
    // loop for the benchmarks that follow.
    const int saved = omp_get_max_threads();
    omp_set_num_threads(1);
    static std::string reference[2];
    // An empty string marks a reference not yet made. The one-thread plan is made once per part,
    // ahead of the timed loop, and serves all three thread counts.
    if (reference[which].empty())
        reference[which] = programWithoutTimes(planRadialRoughing(params, *m), params);
    omp_set_num_threads(int(state.range(1)));
    bool same = true;
    PlannerResult last;
    for (auto _ : state) {
        last = planRadialRoughing(params, *m);
        // Writing and comparing the program text happens inside the loop, so the reported time
        // includes it.
        same = same && programWithoutTimes(last, params) == reference[which];
    }
    omp_set_num_threads(saved);
    if (!same)
        state.SkipWithError("program differs from the one-thread run");
    // What the four timed stages leave over: a plan of 10 s with stages of 4, 1, 3 and 1 s leaves
    // 1 s.
    const double rest = last.planning_seconds - last.roughing_surface_seconds -
                        last.roughing_grid_seconds - last.roughing_path_search_seconds -
                        last.roughing_assembly_seconds;
    state.counters["surface_s"] = last.roughing_surface_seconds;
    state.counters["grid_s"] = last.roughing_grid_seconds;
    state.counters["search_s"] = last.roughing_path_search_seconds;
    state.counters["assembly_s"] = last.roughing_assembly_seconds;
    state.counters["slices_frame_s"] = rest;
    state.counters["layers"] = double(last.roughing_radial_layer_count);
    state.counters["poses"] = double(last.roughing_pose_count);
    state.SetLabel(kParts[which]);
}
// Six runs, each part at each thread count, with one plan per run. Wall time is what shows the
// gain from more threads.
BENCHMARK(RadialRoughingPlan)
    ->ArgsProduct({{0, 1}, {1, 2, 8}})
    ->UseRealTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
