#pragma once

#include <cstdint>

namespace benchrandom {

// xorshift32: the benchmarks' generated inputs are the same on every run and platform.
inline std::uint32_t nextRandom(std::uint32_t &state)
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}

} // namespace benchrandom
