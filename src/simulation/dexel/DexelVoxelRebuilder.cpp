#include "DexelVoxelRebuilder.h"

#include "internal/SurfaceQuads.h"

#include <gcode/reader/CNC.h>
#include <stocksim/DexelMillingSession.h>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <memory>
#include <sstream>
#include <thread>

namespace {

constexpr const char *kStartTimeLine = "StartCNCFinalResult time: ";
constexpr const char *kVisitTimeLine = "VisitSharedVolumeWithVersion time: ";
constexpr const char *kMeshTimeLine = "BuildSurfaceMesh time: ";

using Clock = std::chrono::steady_clock;

constexpr std::chrono::milliseconds kWatchInterval(20);

void printTime(const char *what, Clock::time_point since)
{
    std::cout << what << std::chrono::duration<double>(Clock::now() - since).count() << "s"
              << std::endl;
}

} // namespace

bool VoxelGrid::isSolid(std::uint64_t x, std::uint64_t y, std::uint64_t z) const
{
    if (x >= countX || y >= countY || z >= countZ || occupancy.empty())
        return false;
    // Counts nobody checked may overflow the index: such a voxel is not in the bytes either.
    std::uint64_t index = 0;
    if (__builtin_mul_overflow(z, countY, &index) || __builtin_add_overflow(index, y, &index) ||
        __builtin_mul_overflow(index, countX, &index) || __builtin_add_overflow(index, x, &index))
        return false;
    return index < occupancy.size() && occupancy[index] != 0;
}

bool DexelVoxelRebuilder::runFinalResultFromProgram(const gcode::CNC &cnc, DexelVoxelResult &out,
                                                    const FinalResultOptions &given)
{
    const bool ok = runFinalResult(cnc, given);
    out = DexelVoxelResult{};
    if (!ok)
        return false;
    out.volume = volume;
    out.voxelGrid = voxelGrid;
    out.mesh = mesh;
    out.rawVoxels = voxelGrid.occupancy;
    out.valid = true;
    return true;
}

bool DexelVoxelRebuilder::runFinalResultFromFile(const std::string &path, DexelVoxelResult &out,
                                                 const FinalResultOptions &given)
{
    gcode::CNC cnc;
    try {
        cnc.openCncFile(path);
    } catch (...) {
        resetFinalResult();
        out = DexelVoxelResult{};
        return false;
    }
    return runFinalResultFromProgram(cnc, out, given);
}

bool DexelVoxelRebuilder::runFinalResultFromText(const std::string &text, DexelVoxelResult &out,
                                                 const FinalResultOptions &given)
{
    gcode::CNC cnc;
    try {
        cnc.yUp = false;
        cnc.cylinderStock = given.cylinderStock;
        cnc.hasRotaryWords = false;
        cnc.rotary = given.rotary;
        cnc.flipped = given.flipped;
        std::istringstream in(text);
        gcode::parseCncProgram(cnc, in, given.sourceName, 0);
    } catch (...) {
        resetFinalResult();
        out = DexelVoxelResult{};
        return false;
    }
    return runFinalResultFromProgram(cnc, out, given);
}

bool DexelVoxelRebuilder::runFinalResult(const gcode::CNC &cnc, const FinalResultOptions &given)
{
    resetFinalResult();
    options = given;
    const std::function<bool(std::int32_t, std::int32_t)> watch = std::move(options.whileRunning);
    options.whileRunning = nullptr;
    // The session's moves so far; false once the watcher stops the run.
    const auto goesOn = [&watch](const stocksim::DexelMillingSession &session) {
        stocksim::MillingProgress progress;
        int version = 0;
        if (!session.TryGetProgressOnly(progress, version))
            progress = {};
        return watch(progress.processedMoves, progress.totalMoves);
    };
    try {
        const Clock::time_point t0 = Clock::now();
        auto session = std::make_unique<stocksim::DexelMillingSession>();
        session->StartCNCFinalResult(cnc, options.cellSize, std::max(1, options.stepMoves),
                                     std::max(1, options.progressIntervalMoves), options.flipped,
                                     {});
        session->SetSpeedPreset(stocksim::DexelMillingSession::SpeedPreset::Factor12);
        if (watch) {
            while (!session->IsFinished()) {
                if (!goesOn(*session)) {
                    session->Stop();
                    resetFinalResult();
                    return false;
                }
                std::this_thread::sleep_for(kWatchInterval);
            }
        }
        session->Wait();
        if (watch && !goesOn(*session)) {
            resetFinalResult();
            return false;
        }
        printTime(kStartTimeLine, t0);

        const Clock::time_point t1 = Clock::now();
        bool visited = false;
        session->VisitSharedVolumeWithVersion(
            [&](const stocksim::CompressVolume &v, const stocksim::MillingProgress &, int) {
                volume.countX = v.countX;
                volume.countY = v.countY;
                volume.cellSize = v.cellSize;
                volume.minX = v.minX;
                volume.minY = v.minY;
                volume.maxX = v.maxX;
                volume.maxY = v.maxY;
                volume.columns = v.columns;
                volume.heightRangeValid = v.heightRangeValid;
                volume.heightRangeLow = v.heightRangeLow;
                volume.heightRangeHigh = v.heightRangeHigh;
                visited = true;
            });
        printTime(kVisitTimeLine, t1);
        if (!visited)
            return false;

        const Clock::time_point t2 = Clock::now();
        BuildSurfaceMesh();
        printTime(kMeshTimeLine, t2);
        hasResult = true;
        return true;
    } catch (...) {
        resetFinalResult();
        return false;
    }
}

void DexelVoxelRebuilder::BuildSurfaceMesh()
{
    mesh = SurfaceMesh{};
    if (volume.countX == 0 || volume.countY == 0 || volume.columns.empty())
        return;
    const std::vector<SurfaceQuad> quads = extractSurfaceQuads(volume);
    mesh = buildSurfaceMesh(quads, surfaceGridTolerance(volume));
}

bool DexelVoxelRebuilder::hasMesh() const
{
    return hasResult && !mesh.vertices.empty();
}

void DexelVoxelRebuilder::resetFinalResult()
{
    options = FinalResultOptions{};
    volume = stocksim::CompressVolume{};
    voxelGrid = VoxelGrid{};
    mesh = SurfaceMesh{};
    hasResult = false;
}
