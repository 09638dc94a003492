// DXF import: the reader's whole conversion (dime's parse, entity
// conversion, block placement and the join pass) beside dime's parse alone
// of the same drawing. The drawing is generated here, the same every run:
// closed outlines of lines, bulge polylines, arcs, splines and a block
// placed many times.
//
// A plate of 8 lines and 4 circles of radius 51 goes the whole import route
// (the file read into nodes, every circle's chords made as the view makes
// them) twice: with the chords the reader chooses within its tolerance, and
// with one chord per 0.005 units of length as circles were once drawn. Each
// reports its segments and its time beside dime's parse of the same file,
// the floor no reader goes below.

#include "ImportBench.h"

#include <import/dxf/internal/Arc.h>
#include <import/dxf/DxfImport.h>
#include <import/dxf/internal/DxfReader.h>

#include <platform/Job.h>

#include <dime/Input.h>
#include <dime/Model.h>

#include <benchmark/benchmark.h>

#include <glm/vec3.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string group(int code, const std::string &value)
{
    return std::to_string(code) + "\n" + value + "\n";
}

std::string number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", v);
    return text;
}

std::string lineEntity(const char *layer, double x1, double y1, double x2, double y2)
{
    return group(0, "LINE") + group(8, layer) + group(10, number(x1)) + group(20, number(y1)) +
           group(30, "0") + group(11, number(x2)) + group(21, number(y2)) + group(31, "0");
}

// About 8 MB of DXF text.
const std::string &benchDrawing()
{
    static const std::string text = [] {
        std::string blocks = group(0, "SECTION") + group(2, "BLOCKS");
        blocks += group(0, "BLOCK") + group(8, "0") + group(2, "BOLT") + group(70, "0") +
                  group(10, "0") + group(20, "0") + group(30, "0") + group(3, "BOLT");
        blocks += group(0, "CIRCLE") + group(8, "holes") + group(10, "0") + group(20, "0") +
                  group(30, "0") + group(40, "1.5");
        blocks += lineEntity("holes", -2, 0, 2, 0) + lineEntity("holes", 0, -2, 0, 2);
        blocks += group(0, "ENDBLK") + group(8, "0") + group(0, "ENDSEC");
        std::string e = group(0, "SECTION") + group(2, "ENTITIES");
        // Squares of four lines each, sides listed out of order.
        for (int i = 0; i < 20000; ++i) {
            const double x = (i % 200) * 12.0;
            const double y = (i / 200) * 12.0;
            e += lineEntity("outline", x + 10, y, x + 10, y + 10);
            e += lineEntity("outline", x, y, x + 10, y);
            e += lineEntity("outline", x, y + 10, x, y);
            e += lineEntity("outline", x + 10, y + 10, x, y + 10);
        }
        for (int i = 0; i < 5000; ++i) {
            const double x = (i % 100) * 30.0;
            const double y = 3000.0 + (i / 100) * 30.0;
            e += group(0, "LWPOLYLINE") + group(8, "slots") + group(90, "4") + group(70, "1");
            e += group(10, number(x)) + group(20, number(y)) + group(42, "0");
            e += group(10, number(x + 20)) + group(20, number(y)) + group(42, "1");
            e += group(10, number(x + 20)) + group(20, number(y + 8)) + group(42, "0");
            e += group(10, number(x)) + group(20, number(y + 8)) + group(42, "1");
            e += group(0, "ARC") + group(8, "arcs") + group(10, number(x + 10)) +
                 group(20, number(y + 20)) + group(30, "0") + group(40, "4") + group(50, "10") +
                 group(51, "200");
        }
        for (int i = 0; i < 1000; ++i) {
            const double x = (i % 50) * 40.0;
            const double y = 5000.0 + (i / 50) * 40.0;
            e += group(0, "SPLINE") + group(8, "curves") + group(70, "8") + group(71, "3") +
                 group(72, "10") + group(73, "6") + group(74, "0");
            for (const char *k : {"0", "0", "0", "0", "1", "2", "3", "3", "3", "3"})
                e += group(40, k);
            for (int c = 0; c < 6; ++c)
                e += group(10, number(x + c * 5)) + group(20, number(y + (c % 2) * 10)) +
                     group(30, "0");
            e += group(0, "INSERT") + group(8, "0") + group(2, "BOLT") + group(10, number(x + 2)) +
                 group(20, number(y - 5)) + group(30, "0") + group(50, number(i % 360));
        }
        e += group(0, "ENDSEC") + group(0, "EOF");
        return blocks + e;
    }();
    return text;
}

double parseOnce(const std::string &text)
{
    const auto start = std::chrono::steady_clock::now();
    FILE *stream = fmemopen(const_cast<char *>(text.data()), text.size(), "rb");
    {
        dimeInput input;
        dimeModel model;
        input.setFileHandle(stream);
        benchmark::DoNotOptimize(model.read(&input));
    }
    std::fclose(stream);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_DxfDimeParse(benchmark::State &state)
{
    const std::string &text = benchDrawing();
    for (auto _ : state)
        benchmark::DoNotOptimize(parseOnce(text));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_DxfDimeParse)->Unit(benchmark::kMillisecond);

// The anchor of a run: dime's parse of the same text, averaged over runs.
double meanParse(const std::string &text, int runs)
{
    double parse = 0.0;
    for (int i = 0; i < runs; ++i)
        parse += parseOnce(text);
    return parse / runs;
}

// Seconds of one work() on average over the benchmark's iterations.
template <typename Work>
double meanSeconds(benchmark::State &state, Work &&work)
{
    double total = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        work();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    return total / static_cast<double>(state.iterations());
}

void BM_DxfReaderConversion(benchmark::State &state)
{
    const std::string &text = benchDrawing();
    // The reader's cost as a multiple of the parse.
    const double parse = meanParse(text, 3);
    std::size_t objects = 0;
    const double each = meanSeconds(state, [&] {
        const dxfwrap::DxfReader reader(text.data(), text.size());
        objects = reader.geometries.size();
        benchmark::DoNotOptimize(objects);
    });
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
    state.counters["objects"] = static_cast<double>(objects);
    state.counters["x_dime_parse"] = parse > 0.0 ? each / parse : 0.0;
}
BENCHMARK(BM_DxfReaderConversion)->Unit(benchmark::kMillisecond);

std::string circleEntity(double x, double y, double r)
{
    return group(0, "CIRCLE") + group(8, "holes") + group(10, number(x)) + group(20, number(y)) +
           group(30, "0") + group(40, number(r));
}

// A 240 x 240 plate with a 100 x 20 slot and four holes of radius 51.
std::string linesAndCirclesDrawing()
{
    std::string e = group(0, "SECTION") + group(2, "ENTITIES");
    e += lineEntity("outline", 0, 0, 240, 0) + lineEntity("outline", 240, 0, 240, 240) +
         lineEntity("outline", 240, 240, 0, 240) + lineEntity("outline", 0, 240, 0, 0);
    e += lineEntity("slot", 70, 110, 170, 110) + lineEntity("slot", 170, 110, 170, 130) +
         lineEntity("slot", 170, 130, 70, 130) + lineEntity("slot", 70, 130, 70, 110);
    for (const double x : {60.0, 180.0})
        for (const double y : {60.0, 180.0})
            e += circleEntity(x, y, 51.0);
    return e + group(0, "ENDSEC") + group(0, "EOF");
}

const std::string &linesAndCirclesFile()
{
    static const std::string path = [] {
        const std::string file = importbench::workDir() + "/lines_and_circles.dxf";
        std::ofstream(file, std::ios::binary) << linesAndCirclesDrawing();
        return file;
    }();
    return path;
}

enum class CircleChords
{
    ChordTolerance,
    FixedStep,
};

// Chords of a circle as they were once chosen: one per 0.005 units of length.
int fixedStepChords(double radius)
{
    return static_cast<int>(std::ceil(radius * 6.283185307179586 / 0.005));
}

// The import route into nodes, then every circle's chords as the view builds
// them; the answer is the segments made.
std::size_t importLinesAndCircles(const std::string &path, CircleChords chords)
{
    InlineJobContext context;
    const ImportResult read =
        readDxfDrawing(std::filesystem::u8path(path).wstring(), context);
    std::size_t segments = 0;
    std::vector<glm::vec3> ends;
    for (const ImportedNode &layer : read.nodes) {
        for (const ImportedNode &node : layer.children) {
            if (node.kind == ImportedNode::Kind::Polyline && !node.polylines.empty()) {
                segments += node.polylines.front().size() - 1;
            } else if (node.kind == ImportedNode::Kind::Circle) {
                const int n = chords == CircleChords::ChordTolerance
                                  ? node.segments
                                  : fixedStepChords(node.radius);
                const float step = static_cast<float>(6.283185307179586 / n);
                ends.clear();
                ends.reserve(static_cast<std::size_t>(n) * 2);
                for (int i = 0; i < n; ++i) {
                    for (const int k : {i, i + 1}) {
                        const float a = static_cast<float>(k % n) * step;
                        ends.emplace_back(node.centre.x + node.radius * std::cos(a),
                                          node.centre.y + node.radius * std::sin(a), 0.0f);
                    }
                }
                benchmark::DoNotOptimize(ends.data());
                segments += static_cast<std::size_t>(n);
            }
        }
    }
    return segments;
}

void runLinesAndCircles(benchmark::State &state, CircleChords chords)
{
    const std::string &path = linesAndCirclesFile();
    std::ifstream in(path, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const double floor = meanParse(text, 5);
    std::size_t segments = 0;
    const double each = meanSeconds(state, [&] { segments = importLinesAndCircles(path, chords); });
    state.counters["segments"] = static_cast<double>(segments);
    state.counters["floor_parse_ms"] = floor * 1000.0;
    state.counters["x_dime_parse"] = floor > 0.0 ? each / floor : 0.0;
}

void BM_DxfLinesAndCirclesChordTolerance(benchmark::State &state)
{
    runLinesAndCircles(state, CircleChords::ChordTolerance);
}
BENCHMARK(BM_DxfLinesAndCirclesChordTolerance)->Unit(benchmark::kMillisecond);

void BM_DxfLinesAndCirclesFixedStep(benchmark::State &state)
{
    runLinesAndCircles(state, CircleChords::FixedStep);
}
BENCHMARK(BM_DxfLinesAndCirclesFixedStep)->Unit(benchmark::kMillisecond);

} // namespace
