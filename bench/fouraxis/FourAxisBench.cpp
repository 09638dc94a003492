// Tool-pose queries and sweep checks of the rotary job on the packaged sh1 part (occt-misc),
// beside FCL in the same run on the same planning-frame triangles, tool body and poses.
//
//   fouraxis_bench [benchmark flags]
//
// Counters: items_per_second is poses (queries) or moves (sweeps) per second. The reference
// sweep is FCL at 64 samples of the move: a sampled answer, cheaper than a proof would be.

#include "FclReference.h"
#include "FourAxisFixtures.h"

#include <fouraxis/collision/internal/SweepChecks.h>
#include <fouraxis/collision/internal/ToolPoseQuery.h>

#include <benchmark/benchmark.h>

#include <optional>
#include <utility>
#include <vector>

namespace {

using fouraxis::MachinePose;
using fouraxis::ToolBody;

constexpr const char *kPart = "/usr/share/opencascade/data/stl/sh1.stl";

// What the benchmarks of this file share: one part, one tool, the poses for the point queries and
// the moves for the sweeps. The FCL reference is built from the same geometry, so both sides
// answer for the same part.
struct Scene
{
    fouraxis::MeshCollisionGeometry geometry;
    ToolBody tool;
    std::vector<fouraxis::PlanningToolPose> poses;
    std::vector<std::pair<MachinePose, MachinePose>> moves;
    std::unique_ptr<fouraxistest::FclReference> reference;
};

const Scene *scene()
{
    // Built on the first call and kept for the whole process, so the set-up cost falls outside the
    // timed loops and the benchmarks all see the same poses and moves. A missing part is
    // remembered too: later calls return null without trying the file again.
    static const std::optional<Scene> s = []() -> std::optional<Scene> {
        const auto mesh = fouraxistest::packagedStl(kPart);
        if (!mesh)
            return std::nullopt;
        Scene out;
        out.geometry =
            fouraxis::buildMeshCollisionGeometry(*mesh, fouraxistest::axisAlongMeshX(*mesh));
        out.tool = tridexel::CutterShape{tridexel::BallEnd, 1, 2, 4, 30, 8, 0};
        out.tool.holderDiameter = 16;
        out.tool.holderLength = 10;
        for (const MachinePose &m : fouraxistest::posesNearSurface(out.geometry, 5, 1000, 5))
            out.poses.push_back(fouraxis::planningToolPoseFromMachine(m));
        const fouraxis::MachinePoseContext context{out.geometry, out.tool};
        fouraxistest::Seeded random(6);
        for (const MachinePose &p0 : fouraxistest::posesNearSurface(out.geometry, 7, 2000, 5)) {
            // Braces evaluate their items from left to right, so the draws always go to x, y, z
            // and a in that order. The end lies within 4 of the start on each linear axis and
            // within 20 on a.
            const MachinePose p1{p0.x + random.uniform(-4, 4), p0.y + random.uniform(-4, 4),
                                 p0.z + random.uniform(-4, 4), p0.a + random.uniform(-20, 20)};
            // Only the two end poses are tested, so a kept move may still collide on its way. The
            // size test stands first: once 200 moves are held, the remaining candidates cost no
            // collision query. Fewer than 200 may be left if too many ends collide.
            if (out.moves.size() < 200 && !fouraxis::machinePoseCollides(context, p0, 0) &&
                !fouraxis::machinePoseCollides(context, p1, 0))
                out.moves.emplace_back(p0, p1);
        }
        out.reference = std::make_unique<fouraxistest::FclReference>(out.geometry);
        return out;
    }();
    return s ? &*s : nullptr;
}

void PoseQuery(benchmark::State &state)
{
    const Scene *s = scene();
    if (!s) {
        state.SkipWithError("sh1.stl is not installed");
        return;
    }
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(fouraxis::toolPoseCollides(s->geometry, s->tool, s->poses[i], 0));
        // Wraps round to pose 0 after the last, so any number of iterations can run on the list;
        // the modulo needs at least one pose.
        i = (i + 1) % s->poses.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PoseQuery);

void PoseQueryFcl(benchmark::State &state)
{
    const Scene *s = scene();
    if (!s) {
        state.SkipWithError("sh1.stl is not installed");
        return;
    }
    std::size_t i = 0;
    for (auto _ : state) {
        // Walks the poses in the same order as PoseQuery, which keeps the two rates comparable.
        benchmark::DoNotOptimize(s->reference->collides(s->tool, s->poses[i]));
        i = (i + 1) % s->poses.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PoseQueryFcl);

// Budget per move as the argument: 1024 in the export checks, 256 in the planners.
void SweepProof(benchmark::State &state)
{
    const Scene *s = scene();
    if (!s) {
        state.SkipWithError("sh1.stl is not installed");
        return;
    }
    const auto budget = static_cast<std::uint64_t>(state.range(0));
    std::size_t i = 0;
    std::int64_t evaluations = 0;
    for (auto _ : state) {
        const auto &[p0, p1] = s->moves[i];
        // The sum feeds the counter below, which also keeps the check from being optimised away.
        evaluations += fouraxis::checkSweepClearance(s->geometry, s->tool, p0, p1, budget, 0).count;
        i = (i + 1) % s->moves.size();
    }
    state.SetItemsProcessed(state.iterations());
    // An average over the moves run: 6000 evaluations in 200 iterations give 30. The lower bound
    // of 1 avoids a division by zero.
    state.counters["evaluations_per_move"] =
        double(evaluations) / double(std::max<std::int64_t>(1, state.iterations()));
}
BENCHMARK(SweepProof)->Arg(256)->Arg(1024);

void SweepSampled(benchmark::State &state)
{
    const Scene *s = scene();
    if (!s) {
        state.SkipWithError("sh1.stl is not installed");
        return;
    }
    std::size_t i = 0;
    for (auto _ : state) {
        const auto &[p0, p1] = s->moves[i];
        benchmark::DoNotOptimize(fouraxis::checkSweepSampled(s->geometry, s->tool, p0, p1));
        i = (i + 1) % s->moves.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SweepSampled);

void SweepSampledFcl(benchmark::State &state)
{
    const Scene *s = scene();
    if (!s) {
        state.SkipWithError("sh1.stl is not installed");
        return;
    }
    std::size_t i = 0;
    for (auto _ : state) {
        const auto &[p0, p1] = s->moves[i];
        bool hit = false;
        // Both ends are included, so a clear move costs 65 queries: k = 0 is p0, k = 16 a quarter
        // of the way, k = 64 is p1. The first hit ends the loop, so colliding moves are cheaper.
        for (int k = 0; k <= 64 && !hit; ++k)
            hit =
                s->reference->collides(s->tool, fouraxis::interpolateMachineMove(p0, p1, k / 64.0));
        benchmark::DoNotOptimize(hit);
        i = (i + 1) % s->moves.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SweepSampledFcl);

} // namespace

// The one main of the benchmark program: the other files in this folder only register their
// benchmarks, and a second BENCHMARK_MAIN linked in would clash with this one.
BENCHMARK_MAIN();
