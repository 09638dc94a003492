// G-code writers on large toolpaths: moves/s and output MB/s per writer, beside fmt writing the
// same numbers into one buffer (the anchor), in the same run. Each writer also reports
// "vs_fmt", its speed as a fraction of fmt printing the numbers of its own program, and
// "cpu_vs_fmt", the same for the processor time of all its threads (the arc writers fit large
// toolpaths on helper threads).
#include "SegmentToolpaths.h"

#include <gcode/text/Format.h>
#include <gcode/text/GcodeNumbers.h>
#include <gcode/writer/GcodeWriter.h>
#include <toolpath/fitting/PathGenParams.h>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <charconv>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <iterator>
#include <string_view>
#include <vector>

namespace {

using benchpaths::kCut;

struct Input : benchpaths::SegmentToolpath
{
    gcode::ToolpathGeometry geometry() const { return gcode::ToolpathGeometry(*this); }
    // The segment pairs as one polyline: the first start, then every segment's end.
    Input polyline() const
    {
        Input line;
        line.moves = moves;
        for (std::size_t k = 0; k + 1 < positions.size(); k += 2) {
            if (k == 0)
                line.append(positions[0], kinds[0]);
            line.append(positions[k + 1], kinds[k + 1]);
        }
        return line;
    }
};

// About a million moves: concentric circular rings in layers, joined by lifts.
const Input &pocket()
{
    static const Input input = [] {
        Input in;
        benchpaths::appendRingLayers(in, 1000000);
        return in;
    }();
    return input;
}

// A 1000 x 1000 height field in zig-zag rows.
const Input &relief()
{
    static const Input input = [] {
        Input in;
        glm::vec3 prev(0.0f, 0.0f, 0.0f);
        for (int row = 0; row < 1000; ++row) {
            for (int col = 0; col < 1000; ++col) {
                const int c = row % 2 == 0 ? col : 999 - col;
                const float x = 0.1f * static_cast<float>(c), y = 0.1f * static_cast<float>(row);
                const glm::vec3 p(x, y, -2.0f + std::sin(x * 0.3f) * std::cos(y * 0.2f));
                if (row != 0 || col != 0)
                    in.segment(prev, p, kCut);
                prev = p;
            }
        }
        return in;
    }();
    return input;
}

// A million points winding along X about the rotary axis, radius varying with the angle.
const Input &rotarySpiral()
{
    static const Input input = [] {
        Input in;
        benchpaths::appendRotaryWinding(in, 1000000, 0.001f);
        return in;
    }();
    return input;
}

toolpath::PathGenParams params()
{
    toolpath::PathGenParams p;
    p.toolNumber = 1;
    p.toolName = "Flat";
    p.safeZ = 15.0f;
    p.startZ = 5.0f;
    p.feedRate = 800.0f;
    p.plungeFeedRate = 300.0f;
    p.spindleSpeed = 12000.0f;
    return p;
}

using Write = std::string (gcode::GcodeWriter::*)(const gcode::ToolpathGeometry &,
                                                  const toolpath::PathGenParams &, bool);

double clockSeconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

double threadSeconds()
{
    return clockSeconds(CLOCK_THREAD_CPUTIME_ID);
}

// A writer's program split into the text between numbers and the numbers of its axis and
// parameter words, so that fmt can print the same numbers between the same text.
struct ProgramWords
{
    std::vector<std::string_view> between; // text before each number, then the rest
    std::vector<double> numbers;
};

ProgramWords wordsOf(const std::string &text)
{
    ProgramWords words;
    std::size_t from = 0;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (std::strchr("XYZIJFSACRijf", text[i]) == nullptr)
            continue;
        const char *start = text.data() + i + 1;
        const char *end = start;
        while (end < text.data() + text.size() && (std::isdigit(*end) || *end == '-' || *end == '.'))
            ++end;
        double value = 0.0;
        if (end == start || std::from_chars(start, end, value).ptr != end)
            continue;
        words.between.emplace_back(text.data() + from, std::size_t(start - text.data()) - from);
        words.numbers.push_back(value);
        from = std::size_t(end - text.data());
        i = from - 1;
    }
    words.between.emplace_back(text.data() + from, text.size() - from);
    return words;
}

// The floor: fmt printing the same numbers between the same text into one buffer, kept from
// run to run so that its memory is already mapped.
std::size_t printWithFmt(const ProgramWords &words, fmt::memory_buffer &buffer)
{
    buffer.clear();
    for (std::size_t k = 0; k < words.numbers.size(); ++k) {
        buffer.append(words.between[k]);
        fmt::format_to(std::back_inserter(buffer), "{}", words.numbers[k]);
    }
    buffer.append(words.between.back());
    benchmark::DoNotOptimize(buffer.data());
    return buffer.size();
}

// Runs the writer and, in the same iterations, the fmt floor of its own program. "vs_fmt" is
// the writer's speed as a fraction of the floor's in elapsed time, which counts the helper
// threads' work only where the writer waits for it; "cpu_vs_fmt" in processor time of the
// whole process against the floor's thread, which counts all of it. The floor runs on one
// thread, so its elapsed and processor times agree on an idle machine.
template <typename WriteOnce>
void runBesideFloor(benchmark::State &state, std::size_t moves, WriteOnce &&writeOnce)
{
    const std::string sample = writeOnce();
    const ProgramWords words = wordsOf(sample);
    fmt::memory_buffer buffer;
    if (printWithFmt(words, buffer) != sample.size()) {
        state.SkipWithError("fmt does not print the writer's numbers alike");
        return;
    }
    std::size_t bytes = 0;
    double writerSeconds = 0.0, writerCpu = 0.0;
    double floorSeconds = 0.0, floorCpu = 0.0;
    for (auto _ : state) {
        const double t0 = clockSeconds(CLOCK_MONOTONIC);
        const double c0 = clockSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const std::string text = writeOnce();
        const double c1 = clockSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const double t1 = clockSeconds(CLOCK_MONOTONIC);
        benchmark::DoNotOptimize(text.data());
        bytes += text.size();
        state.PauseTiming();
        const double t2 = clockSeconds(CLOCK_MONOTONIC);
        const double c2 = threadSeconds();
        printWithFmt(words, buffer);
        floorCpu += threadSeconds() - c2;
        floorSeconds += clockSeconds(CLOCK_MONOTONIC) - t2;
        writerSeconds += t1 - t0;
        writerCpu += c1 - c0;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * moves));
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.counters["vs_fmt"] = writerSeconds > 0.0 ? floorSeconds / writerSeconds : 0.0;
    state.counters["cpu_vs_fmt"] = writerCpu > 0.0 ? floorCpu / writerCpu : 0.0;
}

void runWriter(benchmark::State &state, const Input &input, Write write)
{
    const gcode::ToolpathGeometry g = input.geometry();
    const toolpath::PathGenParams p = params();
    runBesideFloor(state, input.moves, [&] {
        gcode::GcodeWriter w;
        return (w.*write)(g, p, true);
    });
}

// The anchor: every move's rounded X, Y and Z through fmt into one buffer.
void runFmtAnchor(benchmark::State &state, const Input &input)
{
    std::size_t bytes = 0;
    for (auto _ : state) {
        fmt::memory_buffer buffer;
        for (std::size_t i = 1; i < input.positions.size(); i += 2) {
            const glm::vec3 v = input.positions[i];
            fmt::format_to(std::back_inserter(buffer), "G1 X{} Y{} Z{}\n",
                           gcode::roundWritten(v.x), gcode::roundWritten(v.y),
                           gcode::roundWritten(v.z));
        }
        bytes += buffer.size();
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * input.moves));
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

// The arc polyline writer takes the same moves as one polyline.
const Input &pocketPolyline()
{
    static const Input input = pocket().polyline();
    return input;
}

const Input &reliefPolyline()
{
    static const Input input = relief().polyline();
    return input;
}

void BM_Pocket_FmtAnchor(benchmark::State &s) { runFmtAnchor(s, pocket()); }
void BM_Pocket_Plain(benchmark::State &s) { runWriter(s, pocket(), &gcode::GcodeWriter::writeMillingPath); }
void BM_Pocket_Arcs(benchmark::State &s) { runWriter(s, pocket(), &gcode::GcodeWriter::writeFullPathArcs); }
void BM_Pocket_Modal(benchmark::State &s) { runWriter(s, pocket(), &gcode::GcodeWriter::writeModalPath); }
void BM_Pocket_FourAxis(benchmark::State &s) { runWriter(s, pocket(), &gcode::GcodeWriter::writeIndexedRotaryPath); }
void BM_Pocket_Knife(benchmark::State &s) { runWriter(s, pocket(), &gcode::GcodeWriter::writeTangentialKnifePath); }
void BM_Pocket_ArcPolyline(benchmark::State &s) { runWriter(s, pocketPolyline(), &gcode::GcodeWriter::writeArcPath); }
void BM_Relief_FmtAnchor(benchmark::State &s) { runFmtAnchor(s, relief()); }
void BM_Relief_Plain(benchmark::State &s) { runWriter(s, relief(), &gcode::GcodeWriter::writeMillingPath); }
void BM_Relief_Arcs(benchmark::State &s) { runWriter(s, relief(), &gcode::GcodeWriter::writeFullPathArcs); }
void BM_Relief_Modal(benchmark::State &s) { runWriter(s, relief(), &gcode::GcodeWriter::writeModalPath); }
void BM_Relief_ArcPolyline(benchmark::State &s) { runWriter(s, reliefPolyline(), &gcode::GcodeWriter::writeArcPath); }

void BM_RotarySpiral_FmtAnchor(benchmark::State &state)
{
    const Input &input = rotarySpiral();
    std::size_t bytes = 0;
    for (auto _ : state) {
        fmt::memory_buffer buffer;
        for (std::size_t i = 0; i < input.positions.size(); ++i) {
            const glm::vec3 v = input.positions[i];
            fmt::format_to(std::back_inserter(buffer), "G1 X{} Z{} A{} \n",
                           gcode::roundWritten(v.x),
                           gcode::roundWritten(std::sqrt(v.y * v.y + v.z * v.z)),
                           gcode::roundWritten(input.aAngles[i] / 1000.0));
        }
        bytes += buffer.size();
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * input.moves));
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}

void BM_RotarySpiral_Rotary(benchmark::State &state)
{
    const Input &input = rotarySpiral();
    const gcode::ToolpathGeometry g = input.geometry();
    const toolpath::PathGenParams p = params();
    runBesideFloor(state, input.moves, [&] {
        gcode::GcodeWriter w;
        w.gridSize = {300.0f, 200.0f, 100.0f};
        return w.writeRotaryPath(g, p);
    });
}

// The number forms alone, on the relief's points: the shortest form into one string as the
// writers append it, and the six-digit stream form of whole lines, each beside fmt printing the
// same numbers in the same form into one buffer. "vs_fmt" as for the writers.
template <typename Ours, typename Floor>
void runNumbersBesideFloor(benchmark::State &state, Ours &&ours, Floor &&floor)
{
    const Input &input = relief();
    std::string text;
    fmt::memory_buffer buffer;
    double oursSeconds = 0.0;
    double floorSeconds = 0.0;
    for (auto _ : state) {
        const double t0 = threadSeconds();
        text.clear();
        for (std::size_t i = 1; i < input.positions.size(); i += 2)
            ours(text, input.positions[i]);
        const double t1 = threadSeconds();
        buffer.clear();
        for (std::size_t i = 1; i < input.positions.size(); i += 2)
            floor(buffer, input.positions[i]);
        floorSeconds += threadSeconds() - t1;
        oursSeconds += t1 - t0;
        benchmark::DoNotOptimize(text.data());
        benchmark::DoNotOptimize(buffer.data());
    }
    if (std::string_view(buffer.data(), buffer.size()) != text)
        state.SkipWithError("the two texts differ");
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * input.moves));
    state.counters["vs_fmt"] = oursSeconds > 0.0 ? floorSeconds / oursSeconds : 0.0;
}

void BM_Numbers_Shortest(benchmark::State &state)
{
    runNumbersBesideFloor(
        state,
        [](std::string &out, glm::vec3 v) {
            gcode::appendShortest(out, "G1 X{} Y{} Z{}\n", gcode::roundWritten(v.x),
                                  gcode::roundWritten(v.y), gcode::roundWritten(v.z));
        },
        [](fmt::memory_buffer &out, glm::vec3 v) {
            fmt::format_to(std::back_inserter(out), "G1 X{} Y{} Z{}\n",
                           gcode::roundWritten(v.x), gcode::roundWritten(v.y),
                           gcode::roundWritten(v.z));
        });
}

void BM_Numbers_Stream(benchmark::State &state)
{
    runNumbersBesideFloor(
        state,
        [](std::string &out, glm::vec3 v) {
            out += gcode::Format::format("G0 X{0} Y{1} Z{2}\n", v.x, v.y, v.z);
        },
        [](fmt::memory_buffer &out, glm::vec3 v) {
            fmt::format_to(std::back_inserter(out), "G0 X{:g} Y{:g} Z{:g}\n", v.x, v.y, v.z);
        });
}

BENCHMARK(BM_Pocket_FmtAnchor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pocket_Plain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pocket_Arcs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pocket_Modal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pocket_FourAxis)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pocket_Knife)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pocket_ArcPolyline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Relief_FmtAnchor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Relief_Plain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Relief_Arcs)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Relief_Modal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Relief_ArcPolyline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RotarySpiral_FmtAnchor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RotarySpiral_Rotary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Numbers_Shortest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Numbers_Stream)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
