#pragma once

#include <cstddef>
#include <cstdint>

namespace lzpack {

// Decodes one whole packet of `packetSize` bytes into `output` and returns the number of bytes
// produced, or 0 when the packet is malformed in any way: header sizes that disagree with
// `packetSize`, an uncompressed size of 0 or above `capacity`, a token or literal past the end,
// a match reaching before the output start or into the last four bytes, or unread body bytes.
// Never reads or writes outside the two buffers. Stateless; any thread may call.
std::size_t qlzDecompress(const std::uint8_t *packet, std::size_t packetSize, std::uint8_t *output,
                          std::size_t capacity);

} // namespace lzpack
