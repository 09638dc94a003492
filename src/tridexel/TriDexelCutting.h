#pragma once

#include "TriDexelStock.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace tridexel {

// One static pose of the cutter standing for a short piece of a move, widened by bounds that
// cover the motion of that piece.
struct TriDexelSweep
{
    TriDexelCutterParams cutter;
    Vec3 position{};
    Quat rotation{1, 0, 0, 0};
    Quat inverseRotation{1, 0, 0, 0};
    double motionBound = 0;
    double axialBound = 0;
    TriDexelBox sweepBox;
    TriDexelBox cutterBox;
    TriDexelBox neckBox, colletBox, holderBox;
    bool hasNeckBox = false, hasColletBox = false, hasHolderBox = false;
    bool cutting = false;
};

// Cuts moves [firstMove, min(endMove, count)) of the program into the stock, marking the
// top-face footprint, assembly tags and dirty blocks. Runs its bands on OpenMP threads (at
// most 24); an exception of a band is rethrown after the loop. Worker thread.
void cutTriDexelMoves(TriDexelStock &stock, const TriDexelProgram &program, std::uint64_t firstMove,
                      std::uint64_t endMove);

// The same cut in slices of whole moves, each closed once its sweeps visit about sliceCells dexel
// cells (their boxes within the stock, in cells, summed over the three grids); after each slice
// stop is asked with the moves cut so far, and a true answer ends the cut there. Returns
// the end of the moves cut. Every row sees its sweeps in the same order in any slicing, so the
// stock is the same to the byte however the moves are sliced or chunked.
std::uint64_t cutTriDexelMovesInSlices(TriDexelStock &stock, const TriDexelProgram &program,
                                       std::uint64_t firstMove, std::uint64_t endMove,
                                       double sliceCells,
                                       const std::function<bool(std::uint64_t)> &stop);

// Removes the widened cutter of the sweep from rows [firstRow, endRow) of grid; the box of the
// removed material when block meshing is on and something changed.
std::optional<TriDexelBox> cutSweepIntoBand(const TriDexelStock &stock, DexelGrid &grid,
                                            const TriDexelSweep &sweep, std::uint64_t firstRow,
                                            std::uint64_t endRow);

// Removes [t0, t1] from the list; true when some interval overlapped.
bool subtractDexelInterval(DexelIntervals &list, double t0, double t1);

// Tags where the sweep's neck, collet and holder meet material, in rows [rowBegin, rowEnd) of
// the Z grid; true when a tag list changed.
bool markAssemblyTags(TriDexelStock &stock, const TriDexelSweep &sweep, std::uint64_t rowBegin,
                      std::uint64_t rowEnd);

// Stamps where the cutting part of the move crosses the stock's top face.
void markTopFaceCrossing(FootprintGrid &footprint, const TriDexelMove &move,
                         const TriDexelCutterParams &cutter);
void splitFootprintSegment(FootprintGrid &footprint, const CutterShape &shape, const Vec3 &p0,
                           const Vec3 &p1, double c0, double c1);

} // namespace tridexel
