/*
 * Times the V-carve dialog in two ways: filling an existing dialog from a record, and building a
 * new one. main points Qt at an empty temporary folder and an offscreen platform first, so that
 * results do not depend on the user's settings or display.
 */
#include <operations/dialogs/VCarvePathWgt.h>
#include <project/ProjectManager.h>
#include <project/Tool.h>
#include <project/operation/VCarvePath.h>

#include <QApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A V-bit and `clearance` flat end mills.
std::unique_ptr<VCarvePath> record(int clearance)
{
    auto r = std::make_unique<VCarvePath>();
    r->setPathName(QStringLiteral("[T1]Sign"));
    auto *vbit = new Tool;
    vbit->setToolType(2);
    vbit->setAngle(90.0);
    vbit->setToolName(QStringLiteral("V 90"));
    r->addTool(vbit);
    for (int i = 0; i < clearance; ++i) {
        auto *mill = new Tool;
        mill->setToolName(QStringLiteral("Flat %1").arg(i));
        // Numbers run on from 2: three mills get 2, 3 and 4.
        mill->setToolNumber(i + 2);
        mill->setStepOver(40.0);
        r->addTool(mill);
    }
    return r;
}

void BM_LoadRecord(benchmark::State &state)
{
    // Declared before the dialog, so the record outlives the dialog that is handed its raw
    // pointer.
    const std::unique_ptr<VCarvePath> r = record(int(state.range(0)));
    VCarvePathWgt dialog{*ProjectManager::instance()};
    for (auto _ : state)
        dialog.setPathInfo(r.get());
}
BENCHMARK(BM_LoadRecord)->Arg(1)->Arg(20)->Unit(benchmark::kMicrosecond);

void BM_BuildDialog(benchmark::State &state)
{
    // The dialog is also destroyed within each iteration, so the time covers both ends of its
    // life.
    for (auto _ : state) {
        VCarvePathWgt dialog{*ProjectManager::instance()};
        benchmark::DoNotOptimize(dialog.pathType());
    }
}
BENCHMARK(BM_BuildDialog)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The dialog reads its defaults from the application data: an empty folder, not the user's.
    QTemporaryDir data;
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", data.path().toLocal8Bit());
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("FenrikStudio"));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
