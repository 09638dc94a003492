#pragma once

#include "TriDexelMesh.h"
#include "TriDexelMeshing.h"
#include "TriDexelProgram.h"
#include "TriDexelStatus.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace stocksim {
class SessionClock;
}

namespace tridexel {

// One program replayed on a tri-dexel stock by the session's own worker thread. Every
// operation below may be called from any thread; each only changes or copies fields under
// the session lock and wakes the worker, except destroy, which joins it.
struct TriDexelSimulation;

struct TriDexelSimulationDeleter
{
    // Stops and joins the worker (it leaves its step in progress first), then frees the session.
    void operator()(TriDexelSimulation *simulation) const;
};
using TriDexelSimulationHandle = std::unique_ptr<TriDexelSimulation, TriDexelSimulationDeleter>;

// One move of the loaded program as the toolpath preview draws it.
struct TriDexelPathSegment
{
    float startX = 0, startY = 0, startZ = 0;
    float endX = 0, endY = 0, endZ = 0;
    bool rapid = false;
};

// Shank, collet and holder meshes in the cutter frame (z up the axis, 0 at the tip).
struct TriDexelCutterMeshes
{
    TriDexelMesh shank;
    TriDexelMesh collet;
    TriDexelMesh holder;
};

// clock: what the worker times and paces itself by (the steady clock when null). Throws
// std::system_error when the worker thread cannot start.
TriDexelSimulationHandle
createTriDexelSimulation(std::shared_ptr<stocksim::SessionClock> clock = nullptr);
void destroyTriDexelSimulation(TriDexelSimulationHandle &simulation);

// Takes text over (left empty). Cell size: 0.6 when not finite, else clamped to [0.2, 2].
void loadTriDexelGcodeWithOptions(TriDexelSimulation &simulation, std::string &text,
                                  double cellSize, const TriDexelLoadOptions &options);
void loadTriDexelGcode(TriDexelSimulation &simulation, std::string &text, double cellSize);
// A load with triDexelPreviewOptions: what a preview of the program shows.
void loadTriDexelPreviewGcode(TriDexelSimulation &simulation, std::string &text, double cellSize);
void resetTriDexelSimulation(TriDexelSimulation &simulation);
void playTriDexelSimulation(TriDexelSimulation &simulation);
void pauseTriDexelSimulation(TriDexelSimulation &simulation);
// Only forward: a fraction behind the current move only asks for a publication.
void seekTriDexelPosition(TriDexelSimulation &simulation, float fraction);
// Rewinds to the uncut stock.
void stopTriDexelSimulation(TriDexelSimulation &simulation);
// To a fraction of the program, backwards too (the stock is then rebuilt from move 0).
void scrubTriDexelSimulation(TriDexelSimulation &simulation, float fraction);
// To the moves of the prepared program that do not lie after (sourceLine, fraction).
void seekTriDexelSource(TriDexelSimulation &simulation, std::uint64_t sourceLine, double fraction,
                        bool run);
void stepTriDexelSimulation(TriDexelSimulation &simulation);
// 0..4; 4 runs chunks back to back, 0..3 pace by 16, 32, 64 or 256 units of move pace.
void setTriDexelSpeedPreset(TriDexelSimulation &simulation, int preset);

// Called on the worker thread, outside the session lock, after each slice of moves it cuts, with
// the moves applied so far; the worker looks at its commands right after. Null for none.
void setTriDexelSliceObserver(TriDexelSimulation &simulation,
                              std::function<void(std::uint64_t)> observer);

TriDexelStatus getTriDexelStatus(TriDexelSimulation &simulation);
// Immutable once published; empty when no program is loaded.
std::shared_ptr<const std::vector<TriDexelPathSegment>>
copyTriDexelPathSegments(TriDexelSimulation &simulation);
// One-slot handovers: true once per publication.
bool takeTriDexelStockMesh(TriDexelSimulation &simulation, TriDexelMesh &mesh);
bool takeTriDexelStockMeshAndStatus(TriDexelSimulation &simulation, TriDexelMesh &mesh,
                                    TriDexelStatus &status);
// A load with drawnTriangles: the stock as it is drawn, in pieces (one for a load without
// reuseMeshBlocks), never null when true. A piece the same object as one taken before is
// unchanged since.
bool takeTriDexelDrawnStock(TriDexelSimulation &simulation,
                            std::shared_ptr<const TriDexelDrawnStock> &drawn,
                            TriDexelStatus &status);
bool takeTriDexelMeshDelta(TriDexelSimulation &simulation, TriDexelMeshDelta &delta,
                           TriDexelStatus &status);

// The cutter's body; empty unless cutterVisible. Throws std::invalid_argument for a cutter
// that fails its check.
TriDexelMesh buildTriDexelCutterBodyMesh(const TriDexelStatus &status);
// Empty meshes unless the cutter is visible, cuts and has a flute length.
TriDexelCutterMeshes buildTriDexelHolderMeshes(const TriDexelStatus &status);

// The cutter block, source position and pose of the status at moveIndex moves applied.
void updateTriDexelCutterStatus(TriDexelStatus &status, const TriDexelProgram &program,
                                std::uint64_t moveIndex);

} // namespace tridexel
