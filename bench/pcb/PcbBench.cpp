// Read and assembly of a dense copper layer: a generated Gerber grid of tracks through the
// reader, the geometry builder and the shape assembly, beside the polyclipping engine called
// directly on the same strokes (one round-ended offset per stroke, then one union) in the same
// run, so the ratio shows what the reader and the adapter cost.
//
//   pcb_bench [benchmark flags] [file.gbr | file.drl | archive.zip ...]
//
// Files named on the command line are summarised first (layer kind, bounds, copper area, hole
// count, unsupported constructs) and measured the same way.
//
// Before the benchmarks it prints the shape building of 8,333 macro flashes as a ratio to
// their read, beside its floor (uniting the same outlines with the engine alone), and the
// same figures for one region of 500,000 points.
//
// Then each Gerber layer of gerbv's own examples (Debian's gerbv package; skipped when it is
// not installed) is read and built here and exported by gerbv run as a child process on the
// same file, once to a PNG at its default resolution and once back to RS-274X (its read
// alone, plus a plain write), printing the ratios and the worst of them; beside them our
// build with the layer merged as one set rather than by clusters ("1-set"). The examples folder
// can be changed with --gerbv_examples=DIR (none: skip), the runs per side with
// --gerbv_runs=N.
//
// Counters: "vertices" of the result polygons; "peak_MB" the most heap the pass held beyond
// what was held before it (10^6 bytes), the text itself not counted.

#include <pcb/GerberGeometryBuilder.h>
#include <pcb/PcbFabricationFile.h>
#include <pcb/PcbFabricationReader.h>
#include <pcb/PcbZipArchive.h>

#include <HeapPeak.h>
#include <QuietChild.h>

#include <benchmark/benchmark.h>
#include <polyclipping/clipper.hpp>

#include <QDirIterator>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <set>
#include <string>
#include <vector>

namespace {

// A grid of 0.25 mm tracks at 1.27 mm pitch, each row and column a run of separate strokes,
// with a 0.8 mm pad at every crossing: the density of a busy signal layer.
constexpr int kGrid = 80;
constexpr double kPitch = 1.27;
constexpr double kTrack = 0.25;

struct Stroke
{
    double x0, y0, x1, y1;
};

std::vector<Stroke> gridStrokes()
{
    std::vector<Stroke> strokes;
    for (int r = 0; r < kGrid; ++r) {
        for (int c = 0; c + 1 < kGrid; ++c) {
            strokes.push_back({c * kPitch, r * kPitch, (c + 1) * kPitch, r * kPitch});
            strokes.push_back({r * kPitch, c * kPitch, r * kPitch, (c + 1) * kPitch});
        }
    }
    return strokes;
}

std::string gridGerber()
{
    std::string text = "%FSLAX46Y46*%\n%MOMM*%\n%ADD10C,0.25*%\n%ADD11C,0.8*%\nD10*\n";
    char line[96];
    auto coord = [](double mm) { return static_cast<long long>(std::llround(mm * 1e6)); };
    for (const Stroke &s : gridStrokes()) {
        std::snprintf(line, sizeof line, "X%lldY%lldD02*\nX%lldY%lldD01*\n", coord(s.x0),
                      coord(s.y0), coord(s.x1), coord(s.y1));
        text += line;
    }
    text += "D11*\n";
    for (int r = 0; r < kGrid; ++r) {
        for (int c = 0; c < kGrid; ++c) {
            std::snprintf(line, sizeof line, "X%lldY%lldD03*\n", coord(c * kPitch),
                          coord(r * kPitch));
            text += line;
        }
    }
    return text + "M02*\n";
}

// 8,333 pads of a rounded-rectangle macro (four corner circles, two centre lines and the
// outline between the corner centres, as CAD tools write them) in a grid.
constexpr int kMacroFlashes = 8333;

std::string macroFlashGerber()
{
    std::string text = "%FSLAX46Y46*%\n%MOMM*%\n"
                       "%AMRoundRect*0 radius, then the corner centres*"
                       "21,1,$2+$2-$1-$1,$3+$3,0,0,0*21,1,$2+$2,$3+$3-$1-$1,0,0,0*"
                       "1,1,$1+$1,$2-$1,$3-$1*1,1,$1+$1,-$2+$1,$3-$1*"
                       "1,1,$1+$1,-$2+$1,-$3+$1*1,1,$1+$1,$2-$1,-$3+$1*"
                       "4,1,4,$2-$1,$3-$1,-$2+$1,$3-$1,-$2+$1,-$3+$1,$2-$1,-$3+$1,$2-$1,$3-$1,0*%\n"
                       "%ADD10RoundRect,0.1X0.45X0.3*%\nD10*\n";
    char line[64];
    for (int k = 0; k < kMacroFlashes; ++k) {
        std::snprintf(line, sizeof line, "X%lldY%lldD03*\n", (k % 100) * 1270000LL,
                      (k / 100) * 1270000LL);
        text += line;
    }
    return text + "M02*\n";
}

// One region of 500,000 points: a disc of radius 50 mm whose rim steps in and out by
// 0.1 mm at every point, the outline of a finely traced pour.
constexpr int kRegionPoints = 500000;

std::string largeRegionGerber()
{
    std::string text = "%FSLAX46Y46*%\n%MOMM*%\nG36*\n";
    char line[64];
    for (int k = 0; k <= kRegionPoints; ++k) {
        const int m = k % kRegionPoints;
        const double a = 2.0 * 3.14159265358979323846 * m / kRegionPoints;
        const double r = m % 2 ? 50.0 : 49.9;
        std::snprintf(line, sizeof line, "X%lldY%lldD0%d*\n", std::llround(r * std::cos(a) * 1e6),
                      std::llround(r * std::sin(a) * 1e6), k == 0 ? 2 : 1);
        text += line;
    }
    return text + "G37*\nM02*\n";
}

std::size_t vertexCount(const std::vector<FabricationShape> &shapes)
{
    std::size_t count = 0;
    for (const FabricationShape &shape : shapes)
        count += shape.points.size();
    return count;
}

void readAndAssemble(benchmark::State &state, const std::string *text, std::string extension)
{
    std::size_t vertices = 0;
    double peak = 0.0;
    for (auto _ : state) {
        const std::int64_t before = benchheap::startHeapPeak();
        PcbFabricationFile file;
        try {
            if (readPcbFabricationText(file, *text, extension)) {
                const std::vector<FabricationShape> shapes = buildLayerShapes(file);
                vertices = vertexCount(shapes);
            }
        } catch (const std::exception &error) {
            state.SkipWithError(error.what());
            break;
        }
        peak = std::max(peak, benchheap::heapPeakMB(before));
    }
    state.counters["vertices"] = static_cast<double>(vertices);
    state.counters["peak_MB"] = peak;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text->size()));
}

// The anchor: the same strokes and pads offset one by one and united once by the engine.
void clipperDirect(benchmark::State &state)
{
    const std::vector<Stroke> strokes = gridStrokes();
    const double scale = 1e4;
    const double padRadius = 0.4;
    std::size_t vertices = 0;
    double peak = 0.0;
    for (auto _ : state) {
        const std::int64_t before = benchheap::startHeapPeak();
        ClipperLib::Paths all;
        auto offset = [&](const ClipperLib::Path &path, double delta) {
            ClipperLib::ClipperOffset offsetter(4.0,
                                                GerberGeometryBuilder::kChordTolerance * scale);
            offsetter.AddPath(path, ClipperLib::jtRound, ClipperLib::etOpenRound);
            ClipperLib::Paths solution;
            offsetter.Execute(solution, delta * scale);
            all.insert(all.end(), solution.begin(), solution.end());
        };
        for (const Stroke &s : strokes)
            offset({{std::llround(s.x0 * scale), std::llround(s.y0 * scale)},
                    {std::llround(s.x1 * scale), std::llround(s.y1 * scale)}},
                   kTrack / 2.0);
        for (int r = 0; r < kGrid; ++r)
            for (int c = 0; c < kGrid; ++c) {
                const ClipperLib::cInt x = std::llround(c * kPitch * scale);
                const ClipperLib::cInt y = std::llround(r * kPitch * scale);
                offset({{x, y}}, padRadius);
            }
        ClipperLib::Clipper clipper;
        clipper.AddPaths(all, ClipperLib::ptSubject, true);
        ClipperLib::Paths merged;
        clipper.Execute(ClipperLib::ctUnion, merged, ClipperLib::pftNonZero,
                        ClipperLib::pftNonZero);
        vertices = 0;
        for (const ClipperLib::Path &path : merged)
            vertices += path.size();
        benchmark::DoNotOptimize(merged.data());
        peak = std::max(peak, benchheap::heapPeakMB(before));
    }
    state.counters["vertices"] = static_cast<double>(vertices);
    state.counters["peak_MB"] = peak;
}

double medianMs(const std::function<void()> &work, int runs = 5)
{
    std::vector<double> times;
    for (int k = 0; k < runs; ++k) {
        const auto start = std::chrono::steady_clock::now();
        work();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The figures the shape building is judged by, measured in one run: building against the
// read of the same text, beside the floor of building, which is uniting the very outlines
// the build places (the engine called once, directly).
void printBuildRatios(const std::string &macroText, const std::string &regionText)
{
    PcbFabricationFile macro;
    readPcbFabricationText(macro, macroText, ".gbr");
    GerberGeometryBuilder builder;
    buildLayerShapes(macro, builder);
    const double scale = 1e4;
    ClipperLib::Paths outlines;
    for (const FabricationShape &shape : builder.shapes()) {
        ClipperLib::Path path;
        for (const ShapePoint &p : shape.points)
            path.push_back({std::llround(p.x * scale), std::llround(p.y * scale)});
        outlines.push_back(std::move(path));
    }
    const double read = medianMs([&] {
        PcbFabricationFile file;
        readPcbFabricationText(file, macroText, ".gbr");
    });
    const double build = medianMs([&] {
        GerberGeometryBuilder b;
        benchmark::DoNotOptimize(buildLayerShapes(macro, b).size());
    });
    const double floor = medianMs([&] {
        ClipperLib::Clipper clipper;
        clipper.AddPaths(outlines, ClipperLib::ptSubject, true);
        ClipperLib::Paths merged;
        clipper.Execute(ClipperLib::ctUnion, merged, ClipperLib::pftNonZero,
                        ClipperLib::pftNonZero);
        benchmark::DoNotOptimize(merged.data());
    });
    std::printf("%d macro flashes: read %.1f ms, shapes %.1f ms, shapes/read %.2f "
                "(floor: union alone/read %.2f)\n",
                kMacroFlashes, read, build, build / read, floor / read);

    PcbFabricationFile region;
    readPcbFabricationText(region, regionText, ".gbr");
    const double regionRead = medianMs([&] {
        PcbFabricationFile file;
        readPcbFabricationText(file, regionText, ".gbr");
    });
    const double regionBuild = medianMs(
        [&] {
            GerberGeometryBuilder b;
            benchmark::DoNotOptimize(buildLayerShapes(region, b).size());
        },
        1);
    std::printf("%d-point region: read %.1f ms, shapes %.1f ms, shapes/read %.2f\n",
                kRegionPoints, regionRead, regionBuild, regionBuild / regionRead);
    std::fflush(stdout);
}

bool readWhole(const QString &path, std::string &text)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFabricationFileBytes)
        return false;
    text = file.readAll().toStdString();
    return true;
}

std::string extensionOf(const QString &path)
{
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? std::string() : path.mid(dot).toLower().toStdString();
}

void printSummary(const std::string &name, const std::string &text, const std::string &ext)
{
    PcbFabricationFile file;
    try {
        if (!readPcbFabricationText(file, text, ext)) {
            std::printf("%s: not read as fabrication data\n", name.c_str());
            return;
        }
    } catch (const std::exception &error) {
        std::printf("%s: parser error: %s\n", name.c_str(), error.what());
        return;
    }
    std::vector<FabricationShape> shapes;
    try {
        shapes = buildLayerShapes(file);
    } catch (const std::exception &error) {
        std::printf("%s: geometry error: %s\n", name.c_str(), error.what());
        return;
    }
    const char *kind = file.isExcellon      ? "Excellon drill"
                       : file.isPlatedDrill ? "Gerber drill"
                       : file.isOutlineFile ? "Gerber outline"
                                            : "Gerber";
    double minX = std::numeric_limits<double>::max();
    double minY = minX;
    double maxX = -minX;
    double maxY = -minX;
    std::size_t holes = 0;
    std::size_t slotCount = 0;
    for (const FabricationShape &shape : shapes) {
        if (file.isExcellon || file.isPlatedDrill) {
            if (shape.name == "DRILL_SLOT")
                ++slotCount;
            else
                ++holes;
        }
        for (const ShapePoint &p : shape.points) {
            minX = std::min(minX, double(p.x));
            minY = std::min(minY, double(p.y));
            maxX = std::max(maxX, double(p.x));
            maxY = std::max(maxY, double(p.y));
        }
    }
    std::printf("%s: %s, %zu shapes", name.c_str(), kind, shapes.size());
    if (!shapes.empty())
        std::printf(", bounds (%.3f, %.3f)-(%.3f, %.3f) mm", minX, minY, maxX, maxY);
    if (file.isExcellon || file.isPlatedDrill)
        std::printf(", %zu holes, %zu slots", holes, slotCount);
    else if (!file.isOutlineFile)
        std::printf(", copper %.3f mm2", shapesArea(shapes));
    const FabricationLayer *layer = file.layer();
    if (layer && !layer->unsupportedConstructs.empty()) {
        std::printf(", unsupported:");
        for (const std::string &construct : layer->unsupportedConstructs)
            std::printf(" [%s]", construct.c_str());
    }
    std::printf("\n");
}

const char *const kGerbv = "/usr/bin/gerbv";

// Runs gerbv on the arguments with its output discarded; the wall time in milliseconds, or a
// negative value when it could not run or failed.
double gerbvMs(std::vector<std::string> arguments)
{
    const auto start = std::chrono::steady_clock::now();
    if (fenrik::bench::runQuietChild(kGerbv, std::move(arguments), true) != 0)
        return -1.0;
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
        .count();
}

double medianGerbvMs(const std::vector<std::string> &arguments, int runs)
{
    std::vector<double> times;
    for (int k = 0; k < runs; ++k) {
        const double ms = gerbvMs(arguments);
        if (ms < 0.0)
            return ms;
        times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Extensions the gerbv examples give their Gerber layers (drill files are left out: gerbv
// exports those through another route).
bool gerberExtension(const QString &suffix)
{
    static const std::set<QString> known{"gbr", "gbx", "grb", "ger", "gdo", "gp1", "top", "bot",
                                         "smt", "smb", "sst", "ssb", "ast", "asb", "gtl", "gbl",
                                         "gto", "gbo", "gts", "gbs", "gg1", "gd1", "gm1", "gm2"};
    return known.count(suffix.toLower()) != 0;
}

// Each Gerber layer of the examples read and built here beside gerbv's export of the same
// file: ours / gerbv for the PNG and for the RS-274X export, with the worst of each.
void printGerbvRatios(const QString &examples, int runs)
{
    if (examples == QLatin1String("none"))
        return;
    if (!QFileInfo(QString::fromLatin1(kGerbv)).isExecutable() || !QFileInfo(examples).isDir()) {
        std::printf("gerbv or its examples (%s) not installed: real layers skipped\n",
                    qPrintable(examples));
        return;
    }
    QStringList files;
    QDirIterator it(examples, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (gerberExtension(QFileInfo(path).suffix()))
            files.push_back(path);
    }
    files.sort();
    QTemporaryDir out;
    const std::string png = out.filePath(QStringLiteral("layer.png")).toStdString();
    const std::string rs274x = out.filePath(QStringLiteral("layer.gbr")).toStdString();
    const std::string empty = out.filePath(QStringLiteral("empty.gbr")).toStdString();
    {
        QFile emptyFile(QString::fromStdString(empty));
        if (emptyFile.open(QIODevice::WriteOnly))
            emptyFile.write("%FSLAX24Y24*%\n%MOIN*%\nM02*\n");
    }
    std::printf("gerbv start and exit (an empty layer to PNG): %.1f ms\n",
                medianGerbvMs({"-x", "png", "-o", png, empty}, runs));
    std::printf("%-44s %9s %9s %9s %9s %9s %9s %9s %9s\n", "real layer (read + shapes)", "KiB",
                "ours ms", "png ms", "ours/png", "274x ms", "ours/274x", "1-set ms", "1-set/png");
    double worstPng = 0.0, worstRs = 0.0;
    std::string worstPngName, worstRsName;
    for (const QString &path : files) {
        std::string text;
        if (!readWhole(path, text))
            continue;
        const std::string extension = extensionOf(path);
        PcbFabricationFile probe;
        try {
            if (!readPcbFabricationText(probe, text, extension) || probe.isExcellon)
                continue;
        } catch (const std::exception &) {
            continue;
        }
        std::size_t vertices = 0;
        bool failed = false;
        auto ours = [&] {
            PcbFabricationFile file;
            try {
                if (readPcbFabricationText(file, text, extension))
                    vertices = vertexCount(buildLayerShapes(file));
            } catch (const std::exception &) {
                failed = true;
            }
        };
        // The merge of the layer as one set, before it was merged by clusters.
        auto oneSet = [&] {
            PcbFabricationFile file;
            try {
                GerberGeometryBuilder builder;
                builder.setMergeClusters(false);
                if (readPcbFabricationText(file, text, extension))
                    buildLayerShapes(file, builder);
            } catch (const std::exception &) {
            }
        };
        // A slow layer is timed once.
        const double first = medianMs(ours, 1);
        const double oursMs = first > 1000.0 ? first : medianMs(ours, runs);
        const double setFirst = medianMs(oneSet, 1);
        const double oneSetMs = setFirst > 1000.0 ? setFirst : medianMs(oneSet, runs);
        const std::string file = path.toStdString();
        const double pngMs = medianGerbvMs({"-x", "png", "-o", png, file}, runs);
        const double rsMs = medianGerbvMs({"-x", "rs274x", "-o", rs274x, file}, runs);
        const std::string name = QDir(examples).relativeFilePath(path).toStdString();
        std::printf("%-44s %9.1f %9.2f %9.1f %9.2f %9.1f %9.2f %9.2f %9.2f%s\n", name.c_str(),
                    text.size() / 1024.0, oursMs, pngMs, pngMs > 0.0 ? oursMs / pngMs : 0.0, rsMs,
                    rsMs > 0.0 ? oursMs / rsMs : 0.0, oneSetMs,
                    pngMs > 0.0 ? oneSetMs / pngMs : 0.0, failed ? "  (our build failed)" : "");
        if (pngMs > 0.0 && oursMs / pngMs > worstPng) {
            worstPng = oursMs / pngMs;
            worstPngName = name;
        }
        if (rsMs > 0.0 && oursMs / rsMs > worstRs) {
            worstRs = oursMs / rsMs;
            worstRsName = name;
        }
    }
    std::printf("worst ours/gerbv png %.2f (%s), ours/gerbv rs274x %.2f (%s); goal: at most 1\n",
                worstPng, worstPngName.c_str(), worstRs, worstRsName.c_str());
    std::fflush(stdout);
}

struct Input
{
    std::string name;
    std::string text;
    std::string extension;
};

} // namespace

int main(int argc, char **argv)
{
    std::vector<char *> flags{argv[0]};
    std::vector<QString> paths;
    QString examples = QStringLiteral("/usr/share/doc/gerbv/examples");
    int gerbvRuns = 3;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--gerbv_examples=", 17) == 0)
            examples = QString::fromLocal8Bit(argv[i] + 17);
        else if (std::strncmp(argv[i], "--gerbv_runs=", 13) == 0)
            gerbvRuns = std::max(1, std::atoi(argv[i] + 13));
        else if (std::strncmp(argv[i], "--", 2) == 0)
            flags.push_back(argv[i]);
        else
            paths.push_back(QString::fromLocal8Bit(argv[i]));
    }
    int flagCount = static_cast<int>(flags.size());
    benchmark::Initialize(&flagCount, flags.data());

    // Texts live until the end of main: the benchmarks hold pointers to them.
    std::vector<Input> inputs;
    inputs.push_back({"generated_grid", gridGerber(), ".gbr"});
    inputs.push_back({"macro_flashes", macroFlashGerber(), ".gbr"});
    inputs.push_back({"large_region", largeRegionGerber(), ".gbr"});
    QTemporaryDir extracted;
    for (const QString &path : paths) {
        if (QFileInfo(path).suffix().compare(QLatin1String("zip"), Qt::CaseInsensitive) == 0) {
            std::vector<ZipExtractedEntry> entries;
            QString error;
            int nested = 0;
            QStringList texts;
            const QString folder = extracted.filePath(QString::number(inputs.size()));
            QDir().mkpath(folder);
            if (!extractPcbZipArchive(path, folder, entries, error, nested, texts)) {
                std::printf("%s: %s\n", qPrintable(path), qPrintable(error));
                continue;
            }
            for (const ZipExtractedEntry &entry : entries) {
                Input input{(path + QLatin1Char('!') + entry.entryPath).toStdString(),
                            {},
                            extensionOf(entry.entryPath)};
                if (readWhole(entry.extractedPath, input.text))
                    inputs.push_back(std::move(input));
            }
            continue;
        }
        Input input{path.toStdString(), {}, extensionOf(path)};
        if (!readWhole(path, input.text)) {
            std::printf("%s: cannot read (missing, or over 64 MiB)\n", qPrintable(path));
            continue;
        }
        inputs.push_back(std::move(input));
    }

    for (const Input &input : inputs)
        printSummary(input.name, input.text, input.extension);
    printBuildRatios(inputs[1].text, inputs[2].text);
    printGerbvRatios(examples, gerbvRuns);

    benchmark::RegisterBenchmark("ClipperDirect/generated_grid", clipperDirect)
        ->Unit(benchmark::kMillisecond);
    for (const Input &input : inputs)
        benchmark::RegisterBenchmark(("ReadAssemble/" + input.name).c_str(), readAndAssemble,
                                     &input.text, input.extension)
            ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
