// Reading speed and memory of the G-code readers on a generated program (80 MB unless
// --generated-mb=N says otherwise), with a plain line split and strtod pass over the same text
// in the same run as the floor: the motion parser, the program reader, the viewer's scan with
// its time estimate, and a whole viewer load (program reader, scan, estimate, collections and
// the line vertices made piece by piece as the upload makes them).
//
//   gcode_reader_bench [--generated-mb=N] [--generated-turning-mb=N] [--generated-laser-mb=N]
//                      [benchmark flags] [file.nc ...]
//
// A generated program that turns the A axis as it cuts is measured too (3 MB unless
// --generated-turning-mb=N says otherwise; 0 leaves it out), and a laser picture whose power
// changes on nearly every line (3 MB unless --generated-laser-mb=N says otherwise).
//
// Files named on the command line are measured the same way, and a summary of each (lines,
// bounds, moving lines by motion, skipped lines, and what a viewer load holds list by list) is
// printed first.
//
// Counters: bytes_per_second is the input's size; "peak_MB" is the most heap the pass held
// beyond what was held before it (10^6 bytes), the text itself not counted; "heap_per_byte"
// the same per byte of text (the viewer load's goal: at most 4); "held_MB" and "held_per_byte"
// what the pass still holds when it ends (a load: what the viewer keeps); "x_floor" is the
// pass's speed as a fraction of the floor's on the same text, timed before the benchmarks run
// (the goal: at least 0.5); "text_MB" the size of the text.

#include <gcode/reader/CNC.h>
#include <gcode/reader/GcodeLineGeometry.h>
#include <gcode/reader/GcodeMotionParser.h>
#include <gcode/reader/GcodeViewer.h>

#include "GeneratedProgram.h"

#include <HeapPeak.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <iterator>
#include <new>
#include <istream>
#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

namespace {

constexpr double kDefaultGeneratedMB = 80;
constexpr double kDefaultTurningMB = 3;
constexpr double kDefaultLaserMB = 3;

// Set when a reader refused a file: the run still measures the rest, then exits non-zero.
std::atomic<bool> refusedFile{false};

// Runs one read; a refused file ends the benchmark with the reader's message.
template <typename Read> bool readOrRefuse(benchmark::State &state, Read &&read)
{
    try {
        read();
        return true;
    } catch (const std::exception &e) {
        refusedFile = true;
        state.SkipWithError(e.what());
        return false;
    }
}

// The floor: cut the text into lines and convert every number after a letter with strtod,
// the least any reader has to do.
double splitAndConvert(const std::string &text)
{
    double sum = 0;
    std::int64_t lines = 0;
    const char *p = text.data();
    const char *end = p + text.size();
    while (p < end) {
        const char *eol = static_cast<const char *>(std::memchr(p, '\n', std::size_t(end - p)));
        if (!eol)
            eol = end;
        std::string line(p, eol);
        for (const char *c = line.c_str(); *c; ++c) {
            if ((*c >= 'A' && *c <= 'Z') && c[1] != '\0') {
                char *after = nullptr;
                sum += std::strtod(c + 1, &after);
                c = after > c ? after - 1 : c;
            }
        }
        ++lines;
        p = eol + 1;
    }
    return sum + double(lines);
}

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The floor's time on a text: the best of three runs.
double floorSeconds(const std::string &text)
{
    double best = 0;
    for (int run = 0; run < 3; ++run) {
        const Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(splitAndConvert(text));
        const double seconds = secondsSince(start);
        best = run == 0 ? seconds : std::min(best, seconds);
    }
    return best;
}

// One measured text with its floor time.
struct Input
{
    std::string text;
    double floor = 0;
};

// Speed, memory and size counters of one pass over `input` that took `seconds`.
void setCounters(benchmark::State &state, const Input &input, std::int64_t heapStart,
                 double seconds)
{
    const double peak = double(benchheap::heapPeakBytes(heapStart));
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["heap_per_byte"] = input.text.empty() ? 0.0 : peak / double(input.text.size());
    const double held = double(benchheap::heapHeldBytes(heapStart));
    state.counters["held_MB"] = held / 1e6;
    state.counters["held_per_byte"] = input.text.empty() ? 0.0 : held / double(input.text.size());
    state.counters["x_floor"] = seconds > 0 ? input.floor / seconds : 0.0;
    state.counters["text_MB"] = double(input.text.size()) / 1e6;
}

void lineSplitStrtod(benchmark::State &state, const Input *input)
{
    for (auto _ : state) {
        const std::int64_t before = benchheap::startHeapPeak();
        const Clock::time_point start = Clock::now();
        benchmark::DoNotOptimize(splitAndConvert(input->text));
        setCounters(state, *input, before, secondsSince(start));
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(input->text.size()));
}

// The text as a stream without a copy of it, as a file stream reads a file.
class TextBuffer : public std::streambuf
{
public:
    explicit TextBuffer(const std::string &text)
    {
        char *begin = const_cast<char *>(text.data());
        setg(begin, begin, begin + text.size());
    }

protected:
    pos_type seekoff(off_type offset, std::ios_base::seekdir dir,
                     std::ios_base::openmode which) override
    {
        const off_type size = egptr() - eback();
        const off_type from = dir == std::ios_base::beg   ? 0
                              : dir == std::ios_base::cur ? gptr() - eback()
                                                          : size;
        const off_type at = from + offset;
        if (!(which & std::ios_base::in) || at < 0 || at > size)
            return pos_type(off_type(-1));
        setg(eback(), eback() + at, egptr());
        return pos_type(at);
    }
    pos_type seekpos(pos_type position, std::ios_base::openmode which) override
    {
        return seekoff(off_type(position), std::ios_base::beg, which);
    }
};

class TextStream : public std::istream
{
public:
    explicit TextStream(const std::string &text) : std::istream(nullptr), m_buffer(text)
    {
        rdbuf(&m_buffer);
    }

private:
    TextBuffer m_buffer;
};

void motionParser(benchmark::State &state, const Input *input)
{
    for (auto _ : state) {
        const std::int64_t before = benchheap::startHeapPeak();
        const Clock::time_point start = Clock::now();
        TextStream in(input->text);
        GcodeMotionParser parser;
        parser.parseProgram(in);
        benchmark::DoNotOptimize(parser.points.data());
        setCounters(state, *input, before, secondsSince(start));
        state.counters["points"] = double(parser.points.size());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(input->text.size()));
}

void programReader(benchmark::State &state, const Input *input)
{
    for (auto _ : state) {
        const std::int64_t before = benchheap::startHeapPeak();
        const Clock::time_point start = Clock::now();
        TextStream in(input->text);
        gcode::CNC cnc;
        if (!readOrRefuse(state, [&] { gcode::parseCncProgram(cnc, in, "bench", 1); }))
            break;
        benchmark::DoNotOptimize(cnc.moves.data());
        setCounters(state, *input, before, secondsSince(start));
        state.counters["moves"] = double(cnc.moves.size());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(input->text.size()));
}

// The viewer's second pass and the estimate over its segments.
void viewerScanEstimate(benchmark::State &state, const Input *input)
{
    GcodeViewer viewer;
    for (auto _ : state) {
        const std::int64_t before = benchheap::startHeapPeak();
        const Clock::time_point start = Clock::now();
        TextStream in(input->text);
        if (!readOrRefuse(state, [&] { viewer.scan(in); }))
            break;
        viewer.estimatedSeconds = viewer.estimateSeconds();
        setCounters(state, *input, before, secondsSince(start));
        state.counters["segments"] = double(viewer.motionSegments().size());
        state.counters["estimate_s"] = double(viewer.estimatedSeconds);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(input->text.size()));
}

// A whole load as the window runs it, from a stream of the file.
void viewerLoad(benchmark::State &state, const Input *input)
{
    for (auto _ : state) {
        const std::int64_t before = benchheap::startHeapPeak();
        const Clock::time_point start = Clock::now();
        GcodeViewer viewer;
        TextStream in(input->text);
        if (!readOrRefuse(state, [&] {
                viewer.readSource(in, "bench");
                viewer.finishLoad();
            }))
            break;
        // The vertices made as the upload makes them, piece by piece; each piece stands in for
        // the GPU's copy, which is no heap of ours.
        float sum = 0;
        viewer.lineGeometry().writeVertices([&sum](const GcodeVertex *vertices, std::size_t n) {
            sum += vertices[0].x + vertices[n - 1].line;
        });
        benchmark::DoNotOptimize(sum);
        setCounters(state, *input, before, secondsSince(start));
        state.counters["vertices"] = double(viewer.lineGeometry().vertexCount());
        // The room of the move list, the largest thing a load holds, claimed and used.
        const std::vector<gcode::CncMove> &moves = viewer.program()->moves;
        state.counters["moves_MB"] = double(moves.capacity() * sizeof(gcode::CncMove)) / 1e6;
        state.counters["moves_used_MB"] = double(moves.size() * sizeof(gcode::CncMove)) / 1e6;
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(input->text.size()));
}

template <typename T> void printList(const char *name, const std::vector<T> &list)
{
    if (list.capacity() == 0)
        return;
    std::printf("    %-10s %9zu x %3zu bytes: %10zu used, %10zu claimed\n", name, list.size(),
                sizeof(T), list.size() * sizeof(T), list.capacity() * sizeof(T));
}

// What a viewer load of `text` holds in all, and its largest lists: the room they use and the
// room they claim (the allocator may round it up further).
void printLoadLists(const std::string &text)
{
    const std::int64_t before = benchheap::startHeapPeak();
    GcodeViewer viewer;
    TextStream in(text);
    try {
        viewer.readSource(in, "bench");
        viewer.finishLoad();
    } catch (const std::exception &e) {
        std::printf("  viewer load refused: %s\n", e.what());
        return;
    }
    std::printf("  viewer load: held %lld bytes, peak %lld\n",
                static_cast<long long>(benchheap::heapHeldBytes(before)),
                static_cast<long long>(benchheap::heapPeakBytes(before)));
    const gcode::CNC &cnc = *viewer.program();
    printList("moves", cnc.moves);
    printList("A", cnc.angles.aList());
    printList("B, C", cnc.angles.bcList());
    printList("runs", cnc.runs);
    printList("arcs", cnc.arcs);
    printList("arcAngles", cnc.arcAngles);
    printList("arcSplits", cnc.arcSplits);
    printList("turns", cnc.turns);
    printList("readPoints", cnc.readPoints);
    printList("tools", cnc.tools);
    printList("skipped", cnc.skipped);
    std::printf("    segments   %9zu, room for %zu\n", viewer.motionSegments().size(),
                viewer.motionSegments().capacity());
}

void printSummary(const std::string &name, const std::string &text)
{
    std::istringstream in(text);
    GcodeMotionParser parser;
    const bool read = parser.parseProgram(in);
    std::int64_t lines = 0;
    for (char c : text)
        lines += c == '\n';
    if (!text.empty() && text.back() != '\n')
        ++lines;
    std::printf("%s: %lld bytes, %lld lines%s\n", name.c_str(), static_cast<long long>(text.size()),
                static_cast<long long>(lines), read ? "" : " (read error)");
    const BoundingBox &b = parser.bounds;
    if (b.valid)
        std::printf("  bounds (cutting moves): x %.3f .. %.3f, y %.3f .. %.3f, z %.3f .. %.3f\n",
                    double(b.min[0]), double(b.max[0]), double(b.min[1]), double(b.max[1]),
                    double(b.min[2]), double(b.max[2]));
    else
        std::printf("  bounds: none (no cutting moves)\n");
    std::printf("  moving lines: G0 %lld, G1 %lld, G2 %lld, G3 %lld, cycles %lld; points %zu%s\n",
                static_cast<long long>(parser.movingLines[0]),
                static_cast<long long>(parser.movingLines[1]),
                static_cast<long long>(parser.movingLines[2]),
                static_cast<long long>(parser.movingLines[3]),
                static_cast<long long>(parser.movingLines[4]), parser.points.size(),
                parser.rotaryAxisSeen ? ", moves the A axis" : "");
    std::printf("  skipped lines: %lld\n", static_cast<long long>(parser.skippedLines));
    for (const std::string &note : parser.notes)
        std::printf("    %s\n", note.c_str());
    if (parser.noteCount > std::int64_t(parser.notes.size()))
        std::printf("    ... %lld notes in all\n", static_cast<long long>(parser.noteCount));
}

bool readFile(const char *path, std::string &text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

} // namespace

int main(int argc, char **argv)
{
    // Arguments that are not benchmark flags name G-code files.
    ProgramArguments arguments =
        programArguments(argc, argv, kDefaultGeneratedMB, kDefaultTurningMB, kDefaultLaserMB);
    const std::vector<std::string> &files = arguments.files;
    const double generatedMB = arguments.generatedMB;
    int flagCount = int(arguments.flags.size());
    benchmark::Initialize(&flagCount, arguments.flags.data());

    // Inputs live until the end of main: the benchmarks hold pointers to them.
    std::vector<Input> texts;
    std::vector<std::string> names;
    texts.reserve(files.size() + 3);
    texts.push_back(Input{generatedProgram(generatedMB), 0});
    names.push_back(generatedProgramName(generatedMB));
    if (arguments.generatedTurningMB > 0) {
        texts.push_back(Input{generatedTurningProgram(arguments.generatedTurningMB), 0});
        names.push_back(generatedTurningProgramName(arguments.generatedTurningMB));
    }
    if (arguments.generatedLaserMB > 0) {
        texts.push_back(Input{generatedLaserProgram(arguments.generatedLaserMB), 0});
        names.push_back(generatedLaserProgramName(arguments.generatedLaserMB));
    }
    for (const std::string &file : files) {
        std::string text;
        if (!readFile(file.c_str(), text)) {
            std::fprintf(stderr, "cannot read %s\n", file.c_str());
            return 1;
        }
        texts.push_back(Input{std::move(text), 0});
        names.push_back(file);
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
        texts[i].floor = floorSeconds(texts[i].text);
        printSummary(names[i], texts[i].text);
        printLoadLists(texts[i].text);
        benchmark::RegisterBenchmark(("LineSplitStrtod/" + names[i]).c_str(), lineSplitStrtod,
                                     &texts[i])
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("MotionParser/" + names[i]).c_str(), motionParser, &texts[i])
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("ProgramReader/" + names[i]).c_str(), programReader,
                                     &texts[i])
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("ViewerScanEstimate/" + names[i]).c_str(), viewerScanEstimate,
                                     &texts[i])
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("ViewerLoad/" + names[i]).c_str(), viewerLoad, &texts[i])
            ->Unit(benchmark::kMillisecond);
    }
    std::fflush(stdout);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (refusedFile) {
        std::fprintf(stderr, "a reader refused a file: see the errors above\n");
        return 1;
    }
    return 0;
}
