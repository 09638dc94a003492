#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace lzpack {

// Level-3 block compressor whose packets match the machine firmware's reference codec byte for
// byte. Every call starts from an empty match table, so each packet decodes on its own. Holds a
// 256 KiB table; reuse one object for many blocks. Not thread-safe: one object per thread.
class QlzCompressor
{
public:
    QlzCompressor();
    ~QlzCompressor();
    QlzCompressor(const QlzCompressor &) = delete;
    QlzCompressor &operator=(const QlzCompressor &) = delete;

    // Writes the packet for `size` bytes of `source` to `packet`, which must hold
    // qlzCompressBound(size) bytes, and returns the packet size. Returns 0 for an empty input
    // or one too large for the 32-bit header.
    std::size_t compress(const std::uint8_t *source, std::size_t size, std::uint8_t *packet);

    // The packet for `size` bytes of `source`; empty for an empty input.
    std::vector<std::uint8_t> compress(const std::uint8_t *source, std::size_t size);

private:
    struct Table;
    std::unique_ptr<Table> m_table;
};

} // namespace lzpack
