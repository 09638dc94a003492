// V-carving a paragraph of text: 200 characters of DejaVu Sans, 5 mm letters on four lines,
// carved in full (grouping, medial axis, chains and layers of every group with a 60 degree
// V-bit) beside the segment Voronoi medial axis alone on the same groups, the anchor that
// shows what the rest of the carving costs, and the OpenCASCADE medial axis alone. Each medial
// axis also as a job runs it, its long library calls aside with the job's Stop, beside the
// same without a job. Skipped with a message without the font.

#include "VCarveOracle.h"

#include <platform/Job.h>
#include <toolpath/fitting/PathGenParams.h>
#include <toolpath/vcarve/ContourGroups.h>
#include <toolpath/vcarve/MedialAxis.h>
#include <toolpath/vcarve/OcctMedialAxis.h>
#include <toolpath/vcarve/VCarveLayers.h>
#include <toolpath/vcarve/VCarveOptions.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr const char *kParagraph[4] = {
    "Carved signs read best when the strokes are deep, ",
    "the corners sharp and the bottoms flat; a V-bit of",
    "sixty degrees follows every letter of this text to",
    "the depth its width allows, layer after layer (42)",
};
constexpr double kLetterHeight = 5.0;

const std::vector<Clip::PathsD> &paragraphGroups()
{
    static const std::vector<Clip::PathsD> groups = [] {
        const std::string font = vcarvetest::dejaVuSansPath();
        if (font.empty())
            return std::vector<Clip::PathsD>{};
        Clip::PathsD outlines;
        for (int line = 0; line < 4; ++line)
            for (Clip::PathD &path :
                 vcarvetest::textOutlines(font, kParagraph[line], kLetterHeight)) {
                for (Clip::PointD &p : path)
                    p.y -= 1.5 * kLetterHeight * line;
                outlines.push_back(std::move(path));
            }
        return toolpath::groupContours(outlines);
    }();
    return groups;
}

toolpath::PathGenParams vbit()
{
    toolpath::PathGenParams p;
    p.toolType = 2;
    p.toolAngle = 60.0f;
    p.startDepth = 0.0f;
    p.stepDown = 0.5f;
    return p;
}

void countOutlines(benchmark::State &state, const std::vector<Clip::PathsD> &groups)
{
    std::size_t vertices = 0;
    for (const Clip::PathsD &group : groups)
        for (const Clip::PathD &path : group)
            vertices += path.size();
    state.counters["groups"] = double(groups.size());
    state.counters["vertices"] = double(vertices);
}

void BM_VCarve_Paragraph(benchmark::State &state)
{
    const std::vector<Clip::PathsD> &groups = paragraphGroups();
    if (groups.empty()) {
        state.SkipWithError("DejaVuSans.ttf is not installed");
        return;
    }
    const std::vector<toolpath::PathGenParams> records{vbit()};
    const toolpath::VCarveLimits limits = toolpath::vcarveLimits(records.front());
    const toolpath::MedialAxisOptions medial = toolpath::vcarveMedialAxisOptions();
    const toolpath::ChainOrderOptions chains = toolpath::vcarveChainOrderOptions();
    std::size_t polylines = 0;
    for (auto _ : state) {
        polylines = 0;
        for (const Clip::PathsD &group : groups)
            for (const toolpath::VCarveLayer &layer :
                 toolpath::carveGroup(group, limits, records, medial, chains))
                polylines += layer.polylines.size();
        benchmark::DoNotOptimize(polylines);
    }
    countOutlines(state, groups);
    state.counters["polylines"] = double(polylines);
}

// The medial axis alone of every group, by the segment Voronoi diagram (method 0) or
// OpenCASCADE (method 1).
void medialAxisOnly(benchmark::State &state, std::uint32_t method, bool asAJob = false)
{
    const std::vector<Clip::PathsD> &groups = paragraphGroups();
    if (groups.empty()) {
        state.SkipWithError("DejaVuSans.ttf is not installed");
        return;
    }
    toolpath::MedialAxisOptions medial = toolpath::vcarveMedialAxisOptions();
    medial.medial_axis_method = method;
    InlineJobContext running;
    const JobContext *job = asAJob ? &running : nullptr;
    std::size_t paths = 0;
    std::size_t failed = 0;
    for (auto _ : state) {
        paths = 0;
        failed = 0;
        for (const Clip::PathsD &group : groups) {
            if (method != 1) {
                paths += toolpath::computeSegmentVoronoiMedialAxis(group, medial, job).size();
                continue;
            }
            // Groups whose locus stays incomplete in every frame end with an error.
            try {
                paths += toolpath::computeOcctMedialAxis(group, medial, job).size();
            } catch (const std::runtime_error &) {
                ++failed;
            }
        }
        benchmark::DoNotOptimize(paths);
    }
    countOutlines(state, groups);
    state.counters["medial_paths"] = double(paths);
    if (method == 1)
        state.counters["failed_groups"] = double(failed);
}

void BM_VCarve_SegmentVoronoiOnly(benchmark::State &state)
{
    medialAxisOnly(state, 0);
}

void BM_VCarve_OcctMedialAxisOnly(benchmark::State &state)
{
    medialAxisOnly(state, 1);
}

void BM_VCarve_SegmentVoronoiOnlyAsAJob(benchmark::State &state)
{
    medialAxisOnly(state, 0, true);
}

void BM_VCarve_OcctMedialAxisOnlyAsAJob(benchmark::State &state)
{
    medialAxisOnly(state, 1, true);
}

BENCHMARK(BM_VCarve_Paragraph)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VCarve_SegmentVoronoiOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VCarve_OcctMedialAxisOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VCarve_SegmentVoronoiOnlyAsAJob)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VCarve_OcctMedialAxisOnlyAsAJob)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
