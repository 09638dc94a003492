#pragma once

#include <cstdint>

namespace stocksim {

// How far a run has come.
struct MillingProgress
{
    std::int32_t processedMoves = 0;
    std::int32_t totalMoves = 0;
    bool finished = false;
};

} // namespace stocksim
