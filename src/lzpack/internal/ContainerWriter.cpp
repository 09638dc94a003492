#include "internal/ContainerWriter.h"

#include "LzpackContainer.h"
#include "QlzFormat.h"

#include <stdexcept>

namespace lzpack {

ContainerWriter::ContainerWriter() : m_block(kLengthFieldSize + qlzCompressBound(kChunkSize), 0) {}

const std::vector<std::uint8_t> &ContainerWriter::block(const std::uint8_t *chunk, std::size_t size)
{
    if (size == 0 || size > kChunkSize)
        throw std::invalid_argument("chunk size out of range");
    for (std::size_t i = 0; i < size; ++i)
        m_sum += chunk[i];
    m_block.resize(kLengthFieldSize + qlzCompressBound(kChunkSize));
    const std::size_t packetSize =
        m_compressor.compress(chunk, size, m_block.data() + kLengthFieldSize);
    m_block[0] = static_cast<std::uint8_t>(packetSize >> 24);
    m_block[1] = static_cast<std::uint8_t>(packetSize >> 16);
    m_block[2] = static_cast<std::uint8_t>(packetSize >> 8);
    m_block[3] = static_cast<std::uint8_t>(packetSize);
    m_block.resize(kLengthFieldSize + packetSize);
    return m_block;
}

std::array<std::uint8_t, 2> ContainerWriter::trailer() const
{
    return {static_cast<std::uint8_t>(m_sum >> 8), static_cast<std::uint8_t>(m_sum)};
}

} // namespace lzpack
