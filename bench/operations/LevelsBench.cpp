// Multi-level 2D jobs as the window runs them: a two-way line fill pocket and an outside
// profile of librecad-data's A2 landscape sheet (its outline with the marks inside as
// islands), turned 17 degrees and moved off the origin, 10 mm deep at 0.5 mm a level. Beside
// each, the polyclipping engine offsets the same rings once per level in the same run. The
// label holds a hash of every point and move kind the job made, to compare two builds.

#include "DrawnOutlines.h"

#include <cam/LineShape.h>
#include <cam/Pocket2DGenerator.h>
#include <cam/Profile2DGenerator.h>

#include <platform/Job.h>
#include <toolpath/fitting/PathGenParams.h>

#include <polyclipping/clipper.hpp>

#include <benchmark/benchmark.h>

#include <QFileInfo>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace {

using namespace toolpath;

// When this file is absent, rings() stays empty and the benchmarks report themselves as skipped.
const char *const kDrawing = "/usr/share/librecad/library/sheets/A2H.dxf";
constexpr double kTurn = 17.0 * 3.14159265358979323846 / 180.0;
constexpr double kShiftX = 137.5;
constexpr double kShiftY = -61.25;
constexpr float kDepth = 10.0f;
constexpr float kStepDown = 0.5f;
constexpr float kToolRadius = 3.0f;

// Loads and places the drawing once; later calls return the same rings. The result is empty when
// the file is missing or holds no suitable pocket, and levelsJob() checks for that before running.
// Just the first pocket found is used.
const std::vector<pipelinetest::Ring> &rings()
{
    static const std::vector<pipelinetest::Ring> placed = [] {
        std::vector<pipelinetest::Ring> out;
        if (!QFileInfo::exists(QString::fromUtf8(kDrawing)))
            return out;
        const auto pockets =
            pipelinetest::pocketsWithIslands(pipelinetest::drawingOutlines(kDrawing), 1000.0, 1);
        if (pockets.empty())
            return out;
        // Turns about the origin first and shifts afterwards; the other order would turn the shift
        // too. The point (100, 0) becomes about (95.63, 29.24) and then (233.13, -32.01).
        const double c = std::cos(kTurn), s = std::sin(kTurn);
        for (const pipelinetest::Ring &ring : pockets.front()) {
            pipelinetest::Ring turned;
            for (const glm::dvec2 &p : ring)
                turned.emplace_back(c * p.x - s * p.y + kShiftX, s * p.x + c * p.y + kShiftY);
            out.push_back(std::move(turned));
        }
        return out;
    }();
    return placed;
}

// The rings are already in place, so each shape gets an identity transform. The index in the id
// keeps the ids distinct.
std::vector<cam::LineShape> shapes()
{
    std::vector<cam::LineShape> out;
    for (std::size_t i = 0; i < rings().size(); ++i) {
        out.push_back(cam::regionShape(rings()[i], glm::mat4(1.0f)));
        out.back().id = "ring" + std::to_string(i);
    }
    return out;
}

// Both jobs share these values and differ just in the path kind. Going from depth 0 to 10 in steps
// of 0.5 makes 20 levels.
PathGenParams request(std::int32_t kind)
{
    PathGenParams p;
    p.pathKind = kind;
    p.toolRadius = kToolRadius;
    p.stepOver = 40.0;
    p.stepDown = kStepDown;
    p.startDepth = 0.0f;
    p.endDepth = kDepth;
    p.startZ = 5.0f;
    p.safeZ = 5.0f;
    p.parallelAngle = 30.0f;
    return p;
}

// FNV-1a over every position's bytes and move kind, layer by layer.
std::uint64_t programHash(const cam::OperationResult &made)
{
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void *data, std::size_t size) {
        const auto *b = static_cast<const unsigned char *>(data);
        for (std::size_t i = 0; i < size; ++i)
            h = (h ^ b[i]) * 1099511628211ull;
    };
    for (const auto &layer : made.passes) {
        for (const auto &path : layer.second) {
            // Empty path slots are skipped and leave no trace in the hash.
            if (!path)
                continue;
            // Hashing the raw bytes makes the label sensitive to the last bit of a coordinate:
            // even 0.0 and -0.0 give different hashes.
            mix(path->positions.data(), path->positions.size() * sizeof(glm::vec3));
            // sizeof does not evaluate its operand, so front() is harmless here even when kinds is
            // empty.
            mix(path->kinds.data(), path->kinds.size() * sizeof(path->kinds.front()));
        }
    }
    return h;
}

// The reference: the same rings offset by the tool radius, once for every level.
std::size_t clipperLevels(bool outward)
{
    // Clipper works on integer coordinates, so millimetres are scaled by a million: 137.5 becomes
    // 137,500,000. The offset distance and the arc tolerance must use the same scale, which makes
    // the 0.01 mm tolerance 10,000 units.
    ClipperLib::ClipperOffset offset;
    constexpr double kScale = 1e6;
    for (const pipelinetest::Ring &ring : rings()) {
        ClipperLib::Path path;
        for (const glm::dvec2 &p : ring)
            path.emplace_back(ClipperLib::cInt(std::llround(p.x * kScale)),
                              ClipperLib::cInt(std::llround(p.y * kScale)));
        offset.AddPath(path, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
    }
    offset.ArcTolerance = 0.01 * kScale;
    std::size_t points = 0;
    // Rounded, not truncated, so that a quotient just below a whole number would not lose a level.
    // Here 10 / 0.5 gives 20.
    const int levels = int(std::lround(kDepth / kStepDown));
    for (int i = 0; i < levels; ++i) {
        ClipperLib::Paths out;
        // A positive distance grows the outline for the outside profile; a negative one shrinks it
        // for the pocket.
        offset.Execute(out, (outward ? 1.0 : -1.0) * kToolRadius * kScale);
        for (const ClipperLib::Path &p : out)
            points += p.size();
    }
    return points;
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Times the job and the reference side by side in each iteration, in wall time and in processor
// time. std::clock covers all threads of the process, so cpu_ms can exceed the wall time of a job
// that runs in parallel.
template <typename Run> void levelsJob(benchmark::State &state, bool outward, Run run)
{
    if (rings().empty()) {
        state.SkipWithError("librecad-data's A2H.dxf is not installed: no drawing to cut");
        return;
    }
    std::uint64_t hash = 0;
    double ours = 0.0, ref = 0.0, oursCpu = 0.0, refCpu = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const std::clock_t cpuStart = std::clock();
        InlineJobContext job;
        const cam::OperationResult made = run(job);
        if (made.code != kGenerationDone) {
            state.SkipWithError("the job refused the drawing");
            return;
        }
        ours += secondsSince(start);
        oursCpu += double(std::clock() - cpuStart) / CLOCKS_PER_SEC;
        // The hash and the reference run are kept out of the benchmark's own time; their cost
        // appears just in the ref counters. Clearing up made and job happens after timing resumes,
        // so the benchmark's time includes it while x_ref does not.
        state.PauseTiming();
        hash = programHash(made);
        const auto refStart = std::chrono::steady_clock::now();
        const std::clock_t refCpuStart = std::clock();
        benchmark::DoNotOptimize(clipperLevels(outward));
        ref += secondsSince(refStart);
        refCpu += double(std::clock() - refCpuStart) / CLOCKS_PER_SEC;
        state.ResumeTiming();
    }
    const double n = double(state.iterations());
    state.counters["cpu_ms"] = 1e3 * oursCpu / n;
    state.counters["ref_ms"] = 1e3 * ref / n;
    state.counters["ref_cpu_ms"] = 1e3 * refCpu / n;
    // Both sums cover the same iterations, so their quotient needs no averaging: 0.6 s against 0.2
    // s gives 3.
    state.counters["x_ref"] = ref > 0.0 ? ours / ref : 0.0;
    char label[32];
    // Sixteen hex digits with leading zeros, so labels from two builds can be compared as text.
    std::snprintf(label, sizeof label, "%016llx", static_cast<unsigned long long>(hash));
    state.SetLabel(label);
}

void BM_LevelsLineFillPocket(benchmark::State &state)
{
    cam::Pocket2DInput in;
    in.primary = request(TwoWay);
    in.shapes = shapes();
    // The lambda refers to the local input, which is fine because levelsJob() finishes with it
    // before returning.
    levelsJob(state, false, [&in](JobContext &job) { return cam::generatePocket2D(in, job); });
}
BENCHMARK(BM_LevelsLineFillPocket)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LevelsOutsideProfile(benchmark::State &state)
{
    cam::Profile2DInput in;
    in.params = request(OnPathOutside);
    in.shapes = shapes();
    // The true flag makes the reference offset outwards, to match the outside path kind set above.
    levelsJob(state, true, [&in](JobContext &job) { return cam::generateProfile2D(in, job); });
}
BENCHMARK(BM_LevelsOutsideProfile)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
