// Loading a G-code file into the drawn G-code preview, as the control page does it, beside the
// headless program reader alone on the same file: a generated 100 MB milling program unless
// --generated-mb=N says otherwise, or the files named on the command line.
//
//   gcode_view_bench [--generated-mb=N] [benchmark flags] [file.nc ...]
//
// ProgramReader reads the file into moves and nothing else. ViewerLoad is the viewer's whole
// headless load from the file with progress reports (moves, scan, estimate, collections, line
// geometry). ViewerLoadDrawn adds the GL upload of the line mesh and the tool meshes and one
// drawn frame, as the preview shows the file. Counters: "peak_MB", the most heap held beyond
// what was held before the pass (10^6 bytes); "file_MB", the file's size, so a pass that held
// the file several times over would show it; "x_reader", the reader's time over the pass's
// (timed once before the benchmarks, best of two). Needs a GL context: run under xvfb-run.

#include "GeneratedProgram.h"

#include <gcode/reader/CNC.h>
#include <gcode/reader/GcodeViewer.h>
#include <render/gcode/GcodeRenderer.h>
#include <render/gcode/GcodeViewerGl.h>

#include <HeapPeak.h>
#include <OffscreenGl.h>

#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <glm/gtc/matrix_transform.hpp>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kDefaultGeneratedMB = 100;
constexpr int kViewport = 512;

QOpenGLContext *glContext = nullptr;

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

struct Input
{
    std::string path;
    double megabytes = 0;
    double readerSeconds = 0;
};

void readProgram(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    gcode::CNC cnc;
    gcode::parseCncProgram(cnc, in, path, 1);
    benchmark::DoNotOptimize(cnc.moves.data());
}

std::unique_ptr<GcodeViewer> loadViewer(const std::string &path, std::int64_t &reports)
{
    auto viewer = std::make_unique<GcodeViewer>();
    viewer->openFile(path, [&reports](std::int64_t, std::int64_t) {
        ++reports;
        return true;
    });
    viewer->finishLoad();
    return viewer;
}

void setCounters(benchmark::State &state, const Input &input, std::int64_t heapStart,
                 double seconds)
{
    state.counters["peak_MB"] = benchheap::heapPeakMB(heapStart);
    state.counters["file_MB"] = input.megabytes;
    state.counters["x_reader"] = seconds > 0 ? input.readerSeconds / seconds : 0.0;
}

void programReader(benchmark::State &state, const Input *input)
{
    for (auto _ : state) {
        const std::int64_t before = benchheap::startHeapPeak();
        const Clock::time_point start = Clock::now();
        readProgram(input->path);
        setCounters(state, *input, before, secondsSince(start));
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) *
                            std::int64_t(input->megabytes * 1e6));
}

void viewerLoad(benchmark::State &state, const Input *input)
{
    for (auto _ : state) {
        const std::int64_t before = benchheap::startHeapPeak();
        const Clock::time_point start = Clock::now();
        std::int64_t reports = 0;
        std::unique_ptr<GcodeViewer> viewer = loadViewer(input->path, reports);
        setCounters(state, *input, before, secondsSince(start));
        state.counters["moves"] = double(viewer->program()->moves.size());
        state.counters["progress_reports"] = double(reports);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) *
                            std::int64_t(input->megabytes * 1e6));
}

void viewerLoadDrawn(benchmark::State &state, const Input *input)
{
    if (!glContext) {
        state.SkipWithError("no GL context (run under xvfb-run)");
        return;
    }
    QOpenGLFunctions *gl = glContext->functions();
    for (auto _ : state) {
        const std::int64_t before = benchheap::startHeapPeak();
        const Clock::time_point start = Clock::now();
        std::int64_t reports = 0;
        std::unique_ptr<GcodeViewer> viewer = loadViewer(input->path, reports);
        GcodeViewerGl view;
        view.finishLoad(*viewer);
        gl->glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        view.render(
            glm::lookAt(glm::vec3(100, -200, 300), glm::vec3(100, 75, 0), glm::vec3(0, 0, 1)),
            glm::perspective(glm::radians(40.0f), 1.0f, 1.0f, 2000.0f));
        gl->glFinish();
        setCounters(state, *input, before, secondsSince(start));
        state.counters["vertices"] =
            double(view.renderer() ? view.renderer()->lineVertexCount() : 0);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) *
                            std::int64_t(input->megabytes * 1e6));
}

// The most resident memory the process has had, MB (VmHWM).
double residentPeakMB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atof(line.c_str() + 6) / 1024.0;
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    ProgramArguments arguments = programArguments(argc, argv, kDefaultGeneratedMB);
    const std::vector<std::string> &files = arguments.files;
    const double generatedMB = arguments.generatedMB;
    int flagCount = int(arguments.flags.size());
    benchmark::Initialize(&flagCount, arguments.flags.data());

    OffscreenGl gl(kViewport);
    glContext = gl.context();
    if (glContext)
        glContext->functions()->glEnable(GL_DEPTH_TEST);

    QTemporaryDir dir;
    std::vector<Input> inputs;
    std::vector<std::string> names;
    {
        const std::string path = dir.filePath(QStringLiteral("generated.nc")).toStdString();
        const std::string text = generatedProgram(generatedMB);
        std::ofstream(path, std::ios::binary) << text;
        inputs.push_back({path, double(text.size()) / 1e6, 0});
        names.push_back(generatedProgramName(generatedMB));
    }
    for (const std::string &file : files) {
        std::ifstream in(file, std::ios::binary | std::ios::ate);
        if (!in) {
            std::fprintf(stderr, "cannot read %s\n", file.c_str());
            return 1;
        }
        inputs.push_back({file, double(in.tellg()) / 1e6, 0});
        names.push_back(file);
    }
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        // The anchor: the reader alone on the same file, warm, best of two.
        double best = 0;
        for (int run = 0; run < 2; ++run) {
            const Clock::time_point start = Clock::now();
            readProgram(inputs[i].path);
            const double seconds = secondsSince(start);
            best = run == 0 ? seconds : std::min(best, seconds);
        }
        inputs[i].readerSeconds = best;
        benchmark::RegisterBenchmark(("ProgramReader/" + names[i]).c_str(), programReader,
                                     &inputs[i])
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("ViewerLoad/" + names[i]).c_str(), viewerLoad, &inputs[i])
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("ViewerLoadDrawn/" + names[i]).c_str(), viewerLoadDrawn,
                                     &inputs[i])
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("resident peak of the run: %.0f MB\n", residentPeakMB());
    return 0;
}
