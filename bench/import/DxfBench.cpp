// DXF import: the reader's whole conversion (dime's parse, entity
// conversion, block placement and the join pass) beside dime's parse alone
// of the same drawing. The drawing is generated here, the same every run:
// closed outlines of lines, bulge polylines, arcs, splines and a block
// placed many times.

#include <import/dxf/DxfReader.h>

#include <dime/Input.h>
#include <dime/Model.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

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

void BM_DxfReaderConversion(benchmark::State &state)
{
    const std::string &text = benchDrawing();
    // The anchor of the same run: the reader's cost as a multiple of the parse.
    double parse = 0.0;
    for (int i = 0; i < 3; ++i)
        parse += parseOnce(text);
    parse /= 3.0;
    double total = 0.0;
    std::size_t objects = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const dxfwrap::DxfReader reader(text.data(), text.size());
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        objects = reader.geometries.size();
        benchmark::DoNotOptimize(objects);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
    state.counters["objects"] = static_cast<double>(objects);
    state.counters["x_dime_parse"] =
        parse > 0.0 ? total / static_cast<double>(state.iterations()) / parse : 0.0;
}
BENCHMARK(BM_DxfReaderConversion)->Unit(benchmark::kMillisecond);

} // namespace
