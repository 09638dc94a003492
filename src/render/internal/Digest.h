#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <glm/mat4x4.hpp>

namespace fenrik::render::internal {

// One word into a running 64-bit digest of what a pass draws (not for security: a frame that
// matches the last one's digest reuses what that frame drew).
inline std::uint64_t digestMix(std::uint64_t h, std::uint64_t w)
{
    h ^= w + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    h *= 0xff51afd7ed558ccdULL;
    return h ^ (h >> 33);
}

// Floats by their bits: -0 and 0 differ, as they may in what is drawn.
inline std::uint64_t digestMixFloats(std::uint64_t h, const float *values, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        std::uint32_t u;
        std::memcpy(&u, values + i, sizeof u);
        h = digestMix(h, u);
    }
    return h;
}

// The view a pass draws from and the program it draws with.
inline std::uint64_t digestView(std::uint64_t h, const glm::mat4 &view, const glm::mat4 &projection,
                                std::uint64_t program)
{
    h = digestMixFloats(h, &view[0][0], 16);
    h = digestMixFloats(h, &projection[0][0], 16);
    return digestMix(h, program);
}

// A number no other call in the process returns (never 0): names what a GL object holds, as
// its own name may be reused once released.
std::uint64_t nextContentSerial();

// The GL state a pass inherits that changes what its draws leave: the context, target and
// viewport, polygon mode and offset, culling, blending, scissor, write masks, line and point
// sizes and the depth range. Context current.
std::uint64_t digestDrawState(std::uint64_t h);

} // namespace fenrik::render::internal
