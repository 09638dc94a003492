// A real board's copper isolation made as Generate Path makes it: the board's files imported
// into the work area, its strategies synchronised as the pages leave them, the copper tools the
// copper card recommends, the board's operations built and the side's copper pocket calculated
// on the controller's operation job ("job_s", "job_cpu_s", the whole process's processor time)
// and its program written on the export job ("export_s", "export_cpu_s"), beside gerbv drawing
// the side's copper file to a PNG in the same run ("gerbv_s"). "ratio" is the job and the
// export over gerbv, "cpu_ratio" their processor time over gerbv's wall time; the label the
// written program's FNV-1a hash, to hold a faster job to the same program. The copper card's
// recommendation before the job ("analysis_s", "analysis_cpu_s") reads and analyses the side.
// Runs offscreen; gerbv's examples (package gerbv) are skipped where absent.
#include <workarea/DesignAreaController.h>
#include <workarea/OperationJobs.h>
#include <workarea/ProgramExport.h>
#include <workarea/board/PCBBoardGeneration.h>
#include <workarea/board/PCBGenerationContext.h>
#include <workarea/board/PCBStrategySync.h>
#include <workarea/board/PCBWorkflowController.h>
#include <workarea/board/internal/PCBCopperAnalysis.h>
#include <workarea/board/internal/PCBOutlineState.h>
#include <workarea/board/internal/PCBSharedOutline.h>

#include <QuietChild.h>

#include <support/BoardTools.h>

#include <pcb/GerberGeometryBuilder.h>
#include <pcb/PcbFabricationFile.h>
#include <pcb/PcbFabricationReader.h>
#include <pcb/PcbStrategySync.h>
#include <pcb/PcbToolRules.h>
#include <project/DesignItem.h>
#include <project/operation/Pocket2DPath.h>
#include <project/Paths.h>
#include <project/PcbProjectState.h>
#include <project/ProjectManager.h>
#include <project/Tool.h>
#include <project/ToolGroup.h>
#include <render/scene/Scene.h>
#include <toolpath/fitting/PathGenParams.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <ProcessTime.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

const QString kExamples = QStringLiteral("/usr/share/doc/gerbv/examples/");

// The board tools of a new library: drills, corn bits and a 0.1 mm engraving bit.
PcbToolLibrary boardLibrary()
{
    Tool vbit = fenrik::test::boardEngravingBit();
    vbit.setStepOver(50);
    vbit.setStepOverMM(0.05);
    vbit.setStepDown(0.2);
    PcbToolLibrary library;
    library.officialGroups = fenrik::test::boardDrillsAndCorn();
    library.officialGroups << fenrik::test::engravingGroup(vbit);
    return library;
}

// With FENRIK_PERF_CONTROL naming the control fifo of "perf record --control=fifo:<it> -D -1",
// the profile records the job alone.
void perfControl(const char *command)
{
    const QByteArray fifo = qgetenv("FENRIK_PERF_CONTROL");
    if (fifo.isEmpty())
        return;
    QFile control(QString::fromLocal8Bit(fifo));
    if (control.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        control.write(QByteArray(command) + '\n');
}

// Runs the event loop until done says so.
// A board edge 1.5 mm round the copper of the file, drawn with a 0.1 mm line as KiCad writes
// its Edge.Cuts, for a board whose files have none; empty when the copper cannot be read.
QString edgeAround(const QString &copper, const QString &folder)
{
    PcbFabricationFile read;
    if (!readPcbFabricationFile(read, copper))
        return QString();
    double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
    for (const FabricationShape &shape : buildLayerShapes(read))
        for (const ShapePoint &p : shape.points) {
            x0 = std::min(x0, double(p.x));
            x1 = std::max(x1, double(p.x));
            y0 = std::min(y0, double(p.y));
            y1 = std::max(y1, double(p.y));
        }
    if (!(x0 < x1 && y0 < y1))
        return QString();
    const double m = 1.5;
    const double corners[4][2] = {
        {x0 - m, y0 - m}, {x1 + m, y0 - m}, {x1 + m, y1 + m}, {x0 - m, y1 + m}};
    QByteArray text = "%FSLAX46Y46*%\n%MOMM*%\n%ADD11C,0.1*%\nD11*\n";
    const auto at = [](const double *p, const char *op) {
        return QStringLiteral("X%1Y%2%3*\n")
            .arg(std::llround(p[0] * 1e6))
            .arg(std::llround(p[1] * 1e6))
            .arg(QLatin1String(op))
            .toLatin1();
    };
    for (int i = 0; i < 4; ++i)
        text += at(corners[i], "D02") + at(corners[(i + 1) % 4], "D01");
    text += "M02*\n";
    const QString path = folder + QStringLiteral("/board-Edge_Cuts.gbr");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return QString();
    return path;
}

// Runs the event loop until done says so, sleeping between events as the window's loop does:
// a loop that polls would count its own processor time as the job's.
template <class Done> void waitFor(Done done)
{
    QTimer wake;
    wake.start(100);
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

struct SideRun
{
    // With a Stop asked: from the ask to the job's answer.
    double stopSeconds = 0.0;
    double jobSeconds = 0.0;
    double jobCpu = 0.0;
    double analysisSeconds = 0.0;
    double analysisCpu = 0.0;
    double exportSeconds = 0.0;
    double exportCpu = 0.0;
    std::uint64_t hash = 1469598103934665603ull;
    std::size_t programBytes = 0;
    int tools = 0;
    std::string error;
};

// The board of the files from its import to the side's copper program.
// mapped, when given, is the copper file of a one-sided board; its other file is the edge.
// stopAt, when above 0, asks the job to stop that many seconds after its start, as Stop does.
SideRun runSide(const QStringList &files, int side, const QString &folder, const QString &mapped,
                double stopAt = 0.0, const QString &label = QString(), bool lines = false)
{
    SideRun out;
    ProjectManager *manager = ProjectManager::instance();
    DesignAreaController *controller = DesignAreaController::instance(*manager);
    manager->clearProject();
    controller->resetScene();
    Scene *scene = controller->scene();
    ProjectData &project = manager->projectData();
    project.emSchemeType = SchemePCB;
    project.bCurSchemeWidget = true;
    project.stStockInfo.height = 1.6;
    const std::string top = scene->addAxisNode(glm::vec3(-50.0f, -50.0f, 0.8f), glm::vec3(0, 1, 0),
                                               glm::vec3(0, 0, 1), std::string());
    scene->setCurrentAxisNode(top);
    project.designItems[0] = std::make_unique<DesignItem>();
    project.designItems[0]->setUuid(top);
    QStackedWidget stack;
    QWidget view;
    PCBWorkflowController workflow(*manager, controller, &stack, nullptr, &view);
    const PcbToolLibrary library = boardLibrary();
    if (!workflow.importFiles(files)) {
        out.error = "the board could not be imported";
        return out;
    }
    // A file whose name tells nothing is taken for what it is on the mapping page.
    if (!mapped.isEmpty()) {
        const QList<PcbSource> sources = project.pcbProject.sources;
        for (const PcbSource &source : sources)
            workflow.applySourceMapping(source.sourceId, int(PcbSourceSide::Top),
                                        int(source.originalFilePath == mapped
                                                ? PcbLayerType::Copper
                                                : PcbLayerType::Outline));
    }
    for (int s : {1, 2}) {
        PcbSceneOutlineServices outline(*manager, scene);
        pcbSynchronizeStrategies(project, s, outline, library,
                                 sceneHoleMeshResolver(project, scene, s));
    }
    for (PcbLayerStrategy &s : project.pcbProject.layerStrategies)
        s.machiningEnabled = s.layerType == PcbLayerType::Copper && int(s.executionSide) == side;
    // The Bottom's outline is the Top's turned over, which the run's frames place.
    PcbGenerationContext run(*manager);
    QString message;
    if (!run.prepare(controller, &message)) {
        out.error = message.toStdString();
        return out;
    }
    const double a0 = benchclock::processSeconds();
    QElapsedTimer analysisClock;
    analysisClock.start();
    const PcbCopperToolRecommendation chosen =
        recommendCopperToolsForSide(*manager, side, library.officialGroups, true, scene);
    out.analysisSeconds = double(analysisClock.nsecsElapsed()) * 1e-9;
    out.analysisCpu = benchclock::processSeconds() - a0;
    if (!chosen.ok || chosen.toolIds.isEmpty()) {
        out.error = "no copper tools: " + chosen.message.toStdString();
        return out;
    }
    out.tools = chosen.toolIds.size();
    for (PcbLayerStrategy &s : project.pcbProject.layerStrategies)
        if (s.layerType == PcbLayerType::Copper && int(s.executionSide) == side) {
            s.toolId = chosen.toolIds.front();
            s.parameters.insert(QStringLiteral("copperToolIds"),
                                QJsonArray::fromStringList(chosen.toolIds));
        }
    PcbGenerationTables tables;
    QList<Paths *> records = buildBoardOperations(*manager, scene, tables, &message, &library);
    if (records.size() != 1) {
        out.error = "not one copper operation: " + message.toStdString();
        return out;
    }
    Paths *record = records.front();
    // The copper cleared by a line fill instead of the offset rings the board asks for.
    if (lines) {
        auto *pocket = dynamic_cast<Pocket2DPath *>(record);
        if (!pocket) {
            out.error = "the copper operation is no pocket";
            return out;
        }
        pocket->setPocketStrategy(1);
    }
    run.registerOperation(record, tables.sides.value(record), tables.categories.value(record));
    if (!run.activateCoordinateForOperation(record, controller, &message)) {
        out.error = message.toStdString();
        return out;
    }
    std::optional<std::int32_t> answer;
    perfControl("enable");
    const double c0 = benchclock::processSeconds();
    QElapsedTimer clock;
    clock.start();
    if (controller->jobs().startShapeJob(*record, [&answer](std::int32_t a) { answer = a; }) !=
        DesignAreaController::kJobStarted) {
        out.error = "the job did not start";
        return out;
    }
    if (stopAt > 0.0) {
        waitFor(
            [&] { return answer.has_value() || double(clock.nsecsElapsed()) * 1e-9 >= stopAt; });
        if (answer) {
            out.error = "the job ended before its stop";
            return out;
        }
        QElapsedTimer stop;
        stop.start();
        controller->jobs().cancelOperationJob();
        waitFor([&] { return answer.has_value(); });
        out.stopSeconds = double(stop.nsecsElapsed()) * 1e-9;
        if (*answer != toolpath::kGenerationStopped)
            out.error = "the stopped job answered " + std::to_string(*answer);
        return out;
    }
    waitFor([&] { return answer.has_value(); });
    out.jobSeconds = double(clock.nsecsElapsed()) * 1e-9;
    out.jobCpu = benchclock::processSeconds() - c0;
    perfControl("disable");
    if (*answer != 0) {
        out.error = "the job answered " + std::to_string(*answer);
        return out;
    }
    record->setPathState(1);
    if (!run.commitExecutionCoordinates(records, controller, &message)) {
        out.error = message.toStdString();
        return out;
    }
    activatePcbSide(*manager, side, controller);
    const QString path = folder + QStringLiteral("/copper.nc");
    bool ended = false;
    ProgramExport::ExportAnswer written;
    QString refused;
    const double c1 = benchclock::processSeconds();
    clock.restart();
    if (!controller->programExport().startExportJob(
            {record}, 0,
            [&](ProgramExport::ExportAnswer a) {
                written = std::move(a);
                ended = true;
            },
            &refused, path)) {
        out.error = "the export did not start: " + refused.toStdString();
        return out;
    }
    waitFor([&] { return ended; });
    out.exportSeconds = double(clock.nsecsElapsed()) * 1e-9;
    out.exportCpu = benchclock::processSeconds() - c1;
    if (!written.error.isEmpty() || written.cancelled) {
        out.error = "the export failed: " + written.error.toStdString();
        return out;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        out.error = "no program written";
        return out;
    }
    const QByteArray text = file.readAll();
    // With FENRIK_BOARD_PROGRAMS naming a folder, the program is kept there under the side's
    // label, to compare two builds' programs whole.
    const QByteArray keep = qgetenv("FENRIK_BOARD_PROGRAMS");
    if (!keep.isEmpty() && !label.isEmpty()) {
        QFile kept(QString::fromLocal8Bit(keep) + QLatin1Char('/') + label + QStringLiteral(".nc"));
        if (!kept.open(QIODevice::WriteOnly) || kept.write(text) != text.size()) {
            out.error = "the program could not be kept";
            return out;
        }
    }
    out.programBytes = std::size_t(text.size());
    for (char c : text) {
        out.hash ^= std::uint64_t(static_cast<unsigned char>(c));
        out.hash *= 1099511628211ull;
    }
    return out;
}

// The board's files, an empty name standing for an edge drawn round the drawn file's copper
// (written into folder); empty when one is missing.
QStringList boardFiles(const QStringList &names, const QString &drawn, const QString &folder)
{
    QStringList files;
    for (const QString &name : names) {
        const QString file = name.isEmpty() ? edgeAround(kExamples + drawn, folder) : kExamples + name;
        if (file.isEmpty() || !QFileInfo::exists(file))
            return {};
        files << file;
    }
    return files;
}

// An empty name in names stands for an edge drawn round the drawn file's copper.
void copperGeneration(benchmark::State &state, QStringList names, int side, QString drawn,
                      QString label, bool lines)
{
    QTemporaryDir dir;
    const QStringList files = boardFiles(names, drawn, dir.path());
    if (files.isEmpty()) {
        state.SkipWithError("gerbv's examples are not installed");
        return;
    }
    const bool gerbvThere = QFileInfo::exists(QStringLiteral("/usr/bin/gerbv"));
    SideRun last;
    double gerbv = 0.0;
    for (auto _ : state) {
        last =
            runSide(files, side, dir.path(),
                    names.contains(QString()) ? kExamples + drawn : QString(), 0.0, label, lines);
        if (!last.error.empty()) {
            state.SkipWithError(last.error.c_str());
            return;
        }
        if (gerbvThere) {
            QElapsedTimer clock;
            clock.start();
            const std::string png = dir.filePath(QStringLiteral("layer.png")).toStdString();
            if (fenrik::bench::runQuietChild(
                    "/usr/bin/gerbv", {"-x", "png", "-o", png, (kExamples + drawn).toStdString()},
                    true) != 0) {
                state.SkipWithError("gerbv failed");
                return;
            }
            gerbv = double(clock.nsecsElapsed()) * 1e-9;
        }
        state.SetIterationTime(last.jobSeconds + last.exportSeconds);
    }
    state.counters["job_s"] = last.jobSeconds;
    state.counters["job_cpu_s"] = last.jobCpu;
    state.counters["analysis_s"] = last.analysisSeconds;
    state.counters["analysis_cpu_s"] = last.analysisCpu;
    state.counters["export_s"] = last.exportSeconds;
    state.counters["export_cpu_s"] = last.exportCpu;
    state.counters["gerbv_s"] = gerbv;
    state.counters["tools"] = last.tools;
    state.counters["program_kb"] = double(last.programBytes) / 1024.0;
    state.SetLabel("program " + QString::number(last.hash, 16).toStdString());
    if (gerbv > 0.0) {
        state.counters["ratio"] = (last.jobSeconds + last.exportSeconds) / gerbv;
        state.counters["cpu_ratio"] = (last.jobCpu + last.exportCpu) / gerbv;
    }
}

// Stop asked at a fraction of the side's whole job: "stop_s" from the ask to the job's answer,
// the longest of the asks, "stop_1", "stop_4" and "stop_7" each at a tenth, four and seven
// tenths of the job.
void copperStop(benchmark::State &state, QStringList names, int side, QString drawn)
{
    QTemporaryDir dir;
    const QStringList files = boardFiles(names, drawn, dir.path());
    if (files.isEmpty()) {
        state.SkipWithError("gerbv's examples are not installed");
        return;
    }
    const QString mapped = names.contains(QString()) ? kExamples + drawn : QString();
    double longest = 0.0;
    for (auto _ : state) {
        const SideRun whole = runSide(files, side, dir.path(), mapped);
        if (!whole.error.empty()) {
            state.SkipWithError(whole.error.c_str());
            return;
        }
        for (const double at : {0.1, 0.4, 0.7}) {
            const SideRun stopped = runSide(files, side, dir.path(), mapped, at * whole.jobSeconds);
            if (!stopped.error.empty()) {
                state.SkipWithError(stopped.error.c_str());
                return;
            }
            longest = std::max(longest, stopped.stopSeconds);
            state.counters["stop_" + std::to_string(int(at * 10 + 0.5))] = stopped.stopSeconds;
        }
        state.SetIterationTime(longest);
    }
    state.counters["stop_s"] = longest;
}

BENCHMARK_CAPTURE(copperStop, protel_top,
                  QStringList{"protel-pnp/SE_SG_IF_V2.GTL", "protel-pnp/SE_SG_IF_V2.GM1"}, 1,
                  QString())
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(copperStop, ekf2_l1, (QStringList{"ekf2/l1.grb", QString()}), 1,
                  QStringLiteral("ekf2/l1.grb"))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

const int sidesRegistered = [] {
    const struct
    {
        const char *label;
        QStringList files;
        int side;
        QString drawn;
        // Cleared by a line fill ("_lines") beside the board's own offset rings.
        bool lines = false;
    } sides[] = {
        {"protel_top",
         {"protel-pnp/SE_SG_IF_V2.GTL", "protel-pnp/SE_SG_IF_V2.GM1"},
         1,
         "protel-pnp/SE_SG_IF_V2.GTL"},
        {"protel_bottom",
         {"protel-pnp/SE_SG_IF_V2.GTL", "protel-pnp/SE_SG_IF_V2.GBL", "protel-pnp/SE_SG_IF_V2.GM1"},
         2,
         "protel-pnp/SE_SG_IF_V2.GBL"},
        {"hellboard_front",
         {"hellboard/hellboard.front.gbr", ""},
         1,
         "hellboard/hellboard.front.gbr"},
        {"ekf2_l1", {"ekf2/l1.grb", ""}, 1, "ekf2/l1.grb"},
        {"protel_top_lines",
         {"protel-pnp/SE_SG_IF_V2.GTL", "protel-pnp/SE_SG_IF_V2.GM1"},
         1,
         "protel-pnp/SE_SG_IF_V2.GTL",
         true},
        {"hellboard_front_lines",
         {"hellboard/hellboard.front.gbr", ""},
         1,
         "hellboard/hellboard.front.gbr",
         true},
    };
    for (const auto &s : sides)
        benchmark::RegisterBenchmark((std::string("copperGeneration/") + s.label).c_str(),
                                     copperGeneration, s.files, s.side, s.drawn,
                                     QString::fromLatin1(s.label), s.lines)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    return 0;
}();

} // namespace
