// A session whose tool maps come from the preview worker's cache (the scripted stand-in
// rasterises them) cuts the same stock as one rasterising them itself; without a worker it
// still cuts it.
#include "GeneratedPrograms.h"
#include "ScriptedWorker.h"

#include <stocksim/DexelMillingSession.h>
#include <stocksim/WorkerToolMapSource.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

using stocksim::CompressVolume;
using stocksim::DexelMillingSession;
using stocksim::WorkerToolMapSource;

CompressVolume finalStock(const gcode::CNC &cnc, std::shared_ptr<stocksim::ToolMapSource> maps)
{
    DexelMillingSession session(nullptr, std::move(maps));
    session.StartCNCFinalResult(cnc, 0.1f, 256, 1000, false, {});
    session.Wait();
    EXPECT_EQ(session.GetLoadState(), DexelMillingSession::LoadState::Ready)
        << session.GetLoadError();
    CompressVolume out;
    session.VisitSharedVolumeWithVersion(
        [&](const CompressVolume &v, const stocksim::MillingProgress &, int) { out = v; });
    return out;
}

TEST(WorkerStock, MapsFromTheWorkerCutWhatRasterisedMapsCut)
{
    const gcode::CNC cnc = stocksimtest::readProgram(stocksimtest::combinedProgram());
    const CompressVolume cpu = finalStock(cnc, nullptr);
    {
        const ScriptedWorker worker("cache");
        auto source = std::make_shared<WorkerToolMapSource>(false);
        const CompressVolume fromWorker = finalStock(cnc, source);
        EXPECT_TRUE(stocksimtest::sameColumns(cpu, fromWorker));
        // One request per tool: the pocket's, the contour's and the drill's.
        EXPECT_EQ(source->workerRequests(), 3);
    }
    // A worker that fails: the rasteriser takes over and the stock is the same.
    const ScriptedWorker broken("exit");
    auto source = std::make_shared<WorkerToolMapSource>();
    const CompressVolume fallback = finalStock(cnc, source);
    EXPECT_TRUE(stocksimtest::sameColumns(cpu, fallback));
    EXPECT_EQ(source->workerRequests(), 0);
    EXPECT_EQ(source->cpuRequests(), 3);
    EXPECT_FALSE(source->lastFailure().empty());
}

} // namespace
