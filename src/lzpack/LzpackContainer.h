#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The upload container: the data cut into 4096-byte chunks, each stored as a 4-byte big-endian
// packet size followed by one independently decodable packet, and a 2-byte big-endian sum of all
// uncompressed bytes at the end. There is no header or block count; the file size marks the end.
namespace lzpack {

constexpr std::size_t kChunkSize = 4096;
constexpr std::size_t kLengthFieldSize = 4;
constexpr std::size_t kChecksumSize = 2;

// The container for `size` bytes of `data` (two zero bytes for no data).
std::vector<std::uint8_t> writeContainer(const std::uint8_t *data, std::size_t size);

// Unpacks `size` bytes of container into `output` with the same checks and messages as
// "lzpack -d". Returns an empty string on success, else the error text; `output` then holds
// the blocks decoded before the fault. Any bytes are safe to pass.
std::string readContainer(const std::uint8_t *data, std::size_t size,
                          std::vector<std::uint8_t> &output);

} // namespace lzpack
