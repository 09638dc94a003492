// Picture tracing on checkerboards of 1024, 2048 and 4096 pixels square, beside packing the
// same picture into the tracer's bitmap (one plain pass over the pixels) in the same run. The
// closing table gives the time per pixel at each size and, per pattern, the ratio of the time
// per pixel at 4096 to that at 2048: near 1 for work linear in the pixels. The packing pass's
// ratio beside it is the floor the memory of the larger picture alone sets.
//
//   trace_bench [benchmark flags]

#include <import/trace/BitmapTracer.h>

#include <benchmark/benchmark.h>

#include <QImage>

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

struct Pattern
{
    const char *name;
    int cell;
};

// Cells of one pixel make every pixel corner ambiguous; cells of eight a board of squares
// touching at corners.
const Pattern kPatterns[] = {{"checkerboard 1 px", 1}, {"checkerboard 8 px", 8}};
const int kSizes[] = {1024, 2048, 4096};
// The first run of a size pays for fresh memory from the system (a picture of 4096 pixels
// square takes some 30 MB of work arrays); runs after it measure the tracing.
constexpr double kWarmUpSeconds = 1.0;
// Several runs of the large boards, so that one slow run on a busy machine weighs little.
constexpr double kMinSeconds = 2.0;

QImage checkerboard(int size, int cell)
{
    QImage image(size, size, QImage::Format_RGB888);
    image.fill(Qt::white);
    for (int y = 0; y < size; ++y) {
        uchar *row = image.scanLine(y);
        for (int x = 0; x < size; ++x)
            if ((x / cell + y / cell) % 2 == 0)
                row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = 0;
    }
    return image;
}

std::string label(const Pattern &pattern, int size, const char *route)
{
    return std::string(pattern.name) + "/" + std::to_string(size) + "/" + route;
}

void traceBoard(benchmark::State &state, int size, int cell)
{
    const QImage image = checkerboard(size, cell);
    std::size_t shapes = 0;
    for (auto _ : state) {
        BitmapTracer tracer;
        tracer.trace(image);
        shapes = static_cast<std::size_t>(tracer.shapes().size());
    }
    state.counters["shapes"] = static_cast<double>(shapes);
}

void packBoard(benchmark::State &state, int size, int cell)
{
    const QImage image = checkerboard(size, cell);
    for (auto _ : state)
        benchmark::DoNotOptimize(toPotraceBitmap(image, 64));
}

class TimeReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                realMs[run.run_name.function_name] = run.GetAdjustedRealTime();
    }

    std::map<std::string, double> realMs;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    for (const Pattern &pattern : kPatterns) {
        for (const int size : kSizes) {
            benchmark::RegisterBenchmark(label(pattern, size, "trace").c_str(), traceBoard, size,
                                         pattern.cell)
                ->Unit(benchmark::kMillisecond)
                ->MinWarmUpTime(kWarmUpSeconds)
                ->MinTime(kMinSeconds)
                ->UseRealTime();
            benchmark::RegisterBenchmark(label(pattern, size, "pack").c_str(), packBoard, size,
                                         pattern.cell)
                ->Unit(benchmark::kMillisecond)
                ->MinWarmUpTime(kWarmUpSeconds)
                ->MinTime(kMinSeconds)
                ->UseRealTime();
        }
    }
    TimeReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%-20s %6s %12s %14s %14s\n", "pattern", "size", "trace ms", "trace ns/px",
                "pack ns/px");
    for (const Pattern &pattern : kPatterns) {
        std::map<int, std::pair<double, double>> perPixel;
        for (const int size : kSizes) {
            const auto trace = reporter.realMs.find(label(pattern, size, "trace"));
            const auto pack = reporter.realMs.find(label(pattern, size, "pack"));
            if (trace == reporter.realMs.end() || pack == reporter.realMs.end())
                continue;
            const double pixels = double(size) * size;
            perPixel[size] = {trace->second * 1e6 / pixels, pack->second * 1e6 / pixels};
            std::printf("%-20s %6d %12.1f %14.1f %14.2f\n", pattern.name, size, trace->second,
                        perPixel[size].first, perPixel[size].second);
        }
        if (perPixel.count(2048) != 0 && perPixel.count(4096) != 0)
            std::printf("%-20s 4096/2048 per pixel: trace %.2f, floor (pack) %.2f\n", pattern.name,
                        perPixel[4096].first / perPixel[2048].first,
                        perPixel[4096].second / perPixel[2048].second);
    }
    return 0;
}
