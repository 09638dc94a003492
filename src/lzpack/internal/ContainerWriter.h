#pragma once

#include "QlzCompressor.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace lzpack {

// Turns consecutive chunks into container blocks and keeps the running checksum.
class ContainerWriter
{
public:
    ContainerWriter();

    // The block for one chunk of 1..kChunkSize bytes: the packet size as 4 bytes big-endian,
    // then the packet. The reference stays valid until the next call.
    const std::vector<std::uint8_t> &block(const std::uint8_t *chunk, std::size_t size);

    // The 2-byte big-endian sum of every byte given so far.
    std::array<std::uint8_t, 2> trailer() const;

private:
    QlzCompressor m_compressor;
    std::vector<std::uint8_t> m_block;
    std::uint32_t m_sum = 0;
};

} // namespace lzpack
