#pragma once

#include "CompressVolume.h"
#include "ToolDexelMap.h"

#include <gcode/reader/CNC.h>

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace stocksim {

// Tool number -> angle key (whole degrees 0..359) -> map.
using ToolMapSet = std::map<std::int32_t, std::map<std::int32_t, ToolDexelMap>>;

// The stock with what the simulation thread needs to cut it: the tool maps per tool and
// angle, the program's moves and the progress through them. Passed wherever a CompressVolume
// is expected, without a copy. Written by the simulation thread only.
struct CompressData : CompressVolume
{
    CompressData() = default;
    explicit CompressData(CompressVolume volume) : CompressVolume(std::move(volume)) {}

    ToolMapSet cuttingToolMaps;
    // Shank, stop collar and spindle, indexed by CollisionKind.
    std::array<ToolMapSet, kCollisionKinds> partMaps;
    std::array<bool, kCollisionKinds> partPresent{};
    std::vector<gcode::CncMove> moves;
    // Of the moves, as gcode::CNC::runs and gcode::CNC::angles.
    std::vector<gcode::CncRun> runs;
    gcode::CncAngles angles;
    bool rotaryProgram = false;
    std::int32_t totalMoves = 0;
    std::int32_t nextMove = 0;
    // Cuts that would have left a column more than 20 intervals: the narrowest gap was
    // filled back instead (material shown where there is none, never the reverse).
    std::uint64_t mergedGaps = 0;
    // The top-side cut's compact height field: for each column a height its material never
    // rises above, so a sweep that stays above it skips the column without reading it. Only
    // ever lowered while the block lives (cuts only remove); from the first cut, the box's
    // height for a whole box (see columnKinds; a row written only once a cut reaches it, see
    // columnRows), else infinity until a sweep first reads the column.
    std::vector<float, UnsetAllocator<float>> columnTops;
    // Per column, the lowest cut from above a run of such moves asked for and the column has
    // not had yet, where a step's pending spans hold it (see sweep::PendingRect); anything
    // elsewhere. Sized with columnTops.
    std::vector<float, UnsetAllocator<float>> pendingCuts;
};

} // namespace stocksim
