#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace stocksim {

// An immutable copy of the copper plane's cut map: a narrow-band signed distance per cell
// (mm, negative inside a cut, clamped to four cells), in 64 x 64 tiles shared with the replay.
struct PcbSurfaceSnapshot
{
    using Tile = std::array<float, 4096>;
    std::int32_t columns = 0;
    std::int32_t rows = 0;
    std::int32_t tilesX = 0;
    std::int32_t appliedMoves = 0;
    float cellSize = 0;
    std::vector<std::shared_ptr<const Tile>> tiles;

    // Cell (column c, row r), centre ((c + 0.5) cellSize, (r + 0.5) cellSize).
    float at(std::int32_t c, std::int32_t r) const
    {
        return (
            *tiles[std::size_t((r / 64) * tilesX + c / 64)])[std::size_t((r % 64) * 64 + c % 64)];
    }
};

} // namespace stocksim
