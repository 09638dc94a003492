#pragma once

#include <gcode/reader/CNC.h>

#include <cstdint>
#include <vector>

namespace gcodetest {

// A turn kept whole that is not chained to the one before it: a turn on the move right after
// the move of the turn before it starts where that one ends (the split reads both at that
// move's point).
struct TurnStart
{
    std::uint32_t move = 0;
};

// The turns of `cnc` not chained to the one before them, ascending by move, without spare room.
inline std::vector<TurnStart> turnStarts(const gcode::CNC &cnc)
{
    const auto unchained = [&cnc](std::size_t k) {
        return k == 0 || cnc.turns[k - 1].move + 1 != cnc.turns[k].move;
    };
    std::size_t count = 0;
    for (std::size_t k = 0; k < cnc.turns.size(); ++k)
        count += unchained(k);
    std::vector<TurnStart> starts;
    starts.reserve(count);
    for (std::size_t k = 0; k < cnc.turns.size(); ++k)
        if (unchained(k))
            starts.push_back(TurnStart{cnc.turns[k].move});
    return starts;
}

} // namespace gcodetest
