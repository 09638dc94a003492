#pragma once

#include <cstdint>
#include <cstring>

// Unaligned little-endian loads and stores for the block codec. The callers prove the bytes lie
// inside their buffers; these only spare them the byte-by-byte assembly.
namespace lzpack::detail {

inline std::uint32_t loadLe32(const std::uint8_t *at)
{
    std::uint32_t value;
    std::memcpy(&value, at, sizeof value);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    value = __builtin_bswap32(value);
#endif
    return value;
}

inline std::uint64_t loadLe64(const std::uint8_t *at)
{
    std::uint64_t value;
    std::memcpy(&value, at, sizeof value);
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    value = __builtin_bswap64(value);
#endif
    return value;
}

inline void storeLe32(std::uint8_t *at, std::uint32_t value)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    value = __builtin_bswap32(value);
#endif
    std::memcpy(at, &value, sizeof value);
}

} // namespace lzpack::detail
