/*
 * Times the monitor's panel, machine diagram, program loading and G-code view on generated zig-zag
 * programs, with plain Qt image and file operations as baselines. The programs are written on
 * demand into one temporary folder and shared by the benchmarks, which ask for them before their
 * timed loops. Widgets need a running application, so main sets the platform, creates the
 * application and registers the resources before any benchmark runs.
 */
#include <monitor/ControlWidgetDisplayPanel.h>
#include <monitor/DisplayGCodeMDIWdg.h>
#include <monitor/ProgramFile.h>
#include <jobui/MachineDiagramWidget.h>

#include <widgets/WidgetResources.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace {

// Created on first use and kept for the whole run, so programs written by one benchmark serve the
// next; the folder is deleted when the static object is destroyed at exit.
QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

// A zig-zag pocket of that many lines, cached per size.
QString program(int lines)
{
    const QString path = folder().filePath(QStringLiteral("zigzag_%1.nc").arg(lines));
    if (QFile::exists(path))
        return path;
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    // These six lines are why the loop starts at 6: a program of 100,000 lines has 99,994 moves
    // after them. A request for fewer than six lines still writes all six.
    file.write("G21 G90\nM6 T1\nM3 S12000\nG0 Z5\nG0 X0 Y0\nG1 Z-1 F300\n");
    for (int i = 6; i < lines; ++i) {
        const double x = (i % 2) ? 200.0 : 0.0;
        file.write(QString::asprintf("G1 X%.3f Y%.3f F1200\n", x, i * 150.0 / lines).toLatin1());
    }
    return path;
}

// Argument 1 applies the program's style sheet and 0 leaves it out, so the two results show what
// styling adds to a status update.
void BM_StatusUpdate(benchmark::State &state)
{
    const bool styled = state.range(0) != 0;
    ControlWidgetDisplayPanel panel;
    if (styled)
        panel.setStyleSheet(programStyleSheet());
    panel.resize(1100, 680);
    panel.loadGCode(program(100000));
    CNCStatus status;
    status.state = CNCState::Run;
    status.playing = true;
    int line = 0;
    for (auto _ : state) {
        // The running line moves on by 7 each time (7, 14, 21) and wraps at 100,000, so successive
        // updates never repeat the same line.
        status.playLine = (line += 7) % 100000;
        status.machinePos.x = line % 200;
        panel.updateStatusDisplay(status);
    }
    state.SetLabel(styled ? "program style sheet" : "no style sheet");
}
BENCHMARK(BM_StatusUpdate)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_DiagramPaint(benchmark::State &state)
{
    const QSize size(int(state.range(0)), int(state.range(1)));
    ControlWidgetDisplayPanel panel;
    panel.loadGCode(program(100000));
    MachineDiagramWidget *diagram = panel.machineDiagram();
    diagram->resize(size);
    // Halfway through the 100,000 lines, so the picture has both a finished and a remaining part.
    diagram->setProgressLine(50000);
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        // The painter lives for one iteration, so its setup and its end are part of the measured
        // time.
        QPainter painter(&image);
        diagram->render(painter, size);
    }
}
// Width and height in pixels; the image fill baseline uses the same pairs so that the two can be
// compared directly.
BENCHMARK(BM_DiagramPaint)->Args({540, 376})->Args({2560, 1440})->Unit(benchmark::kMillisecond);

// Baseline: the raster cost of filling the same image.
void BM_ImageFill(benchmark::State &state)
{
    QImage image(QSize(int(state.range(0)), int(state.range(1))), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(BM_ImageFill)->Args({540, 376})->Args({2560, 1440})->Unit(benchmark::kMillisecond);

// One panel loads the same file again and again, so from the second iteration on the time includes
// replacing a program already loaded.
void BM_LoadGCode(benchmark::State &state)
{
    const QString path = program(int(state.range(0)));
    ControlWidgetDisplayPanel panel;
    for (auto _ : state)
        benchmark::DoNotOptimize(panel.loadGCode(path));
}
BENCHMARK(BM_LoadGCode)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// What a load reads for the checks before a run after the viewer's read: header, events,
// run scan and MD5, in one pass.
void BM_ProgramChecks(benchmark::State &state)
{
    const QString path = program(int(state.range(0)));
    for (auto _ : state) {
        // Opened anew each iteration, so every pass starts at the beginning of the file.
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        monitor::ProgramChecks checks;
        benchmark::DoNotOptimize(monitor::readProgramChecks(file, checks));
    }
}
BENCHMARK(BM_ProgramChecks)->Arg(100000)->Arg(2000000)->Unit(benchmark::kMillisecond);

// Baseline: reading the file and splitting it into lines.
void BM_ReadAndSplit(benchmark::State &state)
{
    const QString path = program(int(state.range(0)));
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(file.readAll().split('\n').size());
    }
}
BENCHMARK(BM_ReadAndSplit)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The G-code text view's mark of the running line on the last page, as every status report of
// a job does; beside it, reading the same page's lines by scanning the file from its start.
void BM_GCodeViewSetCurrentLine(benchmark::State &state)
{
    const int lines = int(state.range(0));
    DisplayGCodeMDIWdg view;
    view.showTab(0);
    view.loadFilePath(program(lines));
    int line = lines - 500;
    for (auto _ : state) {
        view.setCurrentLine(line);
        // Alternates between two neighbouring lines, 99,500 and 99,501 for a program of 100,000,
        // so that each call really moves the mark.
        line = line == lines - 500 ? lines - 499 : lines - 500;
    }
}
BENCHMARK(BM_GCodeViewSetCurrentLine)->Arg(100000)->Arg(2000000)->Unit(benchmark::kMicrosecond);

void BM_ScanToLastPage(benchmark::State &state)
{
    const int lines = int(state.range(0));
    const QString path = program(lines);
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        int n = 0;
        while (!file.atEnd() && n < lines) {
            benchmark::DoNotOptimize(file.readLine());
            ++n;
        }
    }
}
BENCHMARK(BM_ScanToLastPage)->Arg(100000)->Arg(2000000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    // Must happen before the application object exists, as Qt picks its platform there. A platform
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerWidgetResources();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
