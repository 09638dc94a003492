#pragma once

#include <gcode/reader/CNC.h>
#include <stocksim/PcbSurfaceSnapshot.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace stocksim {

// A PCB program as the surface replay needs it: moves, tools and the surface's extent.
struct PcbSurfaceProgram
{
    std::vector<gcode::CncMove> moves;
    // Of the moves, as gcode::CNC::runs.
    std::vector<gcode::CncRun> runs;
    // By number; for a number that occurs twice the first record.
    std::unordered_map<std::int32_t, gcode::CncTool> tools;
    double sizeX = 0;
    double sizeY = 0;
    // 10 when the box has no height.
    double sizeZ = 0;
    std::int32_t bottomSide = 0;
    std::int32_t maxTextureSize = 0;
};

PcbSurfaceProgram buildPcbSurfaceProgram(const gcode::CNC &cnc, std::int32_t bottomSide,
                                         std::int32_t maxTextureSize);

// The working map of one program, replayed up to a move index; one thread. Tiles are copied
// before they change while a snapshot shares them.
class PcbSurfaceReplay
{
public:
    // Throws std::runtime_error "Invalid PCB surface bounds" for a size that is not a finite
    // positive number.
    explicit PcbSurfaceReplay(std::shared_ptr<const PcbSurfaceProgram> program);

    // Brings the map to the moves before target; false when abort fired (the moves stamped
    // stay, appliedMoves does not move).
    bool advance(std::int32_t target, const std::function<bool()> &abort = {});
    std::shared_ptr<PcbSurfaceSnapshot> takeSnapshot() const;

    std::int32_t columns() const { return m_columns; }
    std::int32_t rows() const { return m_rows; }
    float cellSize() const { return m_cellSize; }
    std::int32_t appliedMoves() const { return m_appliedMoves; }

private:
    using Tile = PcbSurfaceSnapshot::Tile;
    bool stampMove(const gcode::CncMove &from, const gcode::CncMove &to, const gcode::CncTool &tool,
                   const std::function<bool()> &abort);
    bool stampSegment(double x0, double y0, double x1, double y1, double r0, double r1,
                      const std::function<bool()> &abort);

    std::shared_ptr<const PcbSurfaceProgram> m_program;
    std::int32_t m_columns = 1;
    std::int32_t m_rows = 1;
    std::int32_t m_tilesX = 1;
    std::int32_t m_appliedMoves = 0;
    float m_cellSize = 0;
    float m_band = 0;
    std::shared_ptr<Tile> m_baseTile;
    std::vector<std::shared_ptr<Tile>> m_tiles;
};

} // namespace stocksim
