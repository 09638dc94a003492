// libFuzzer target for the upload container and its packets. Any bytes, read as a container or
// as one packet, must neither crash nor touch memory outside the buffers; and the same bytes
// compressed, as one packet or as a container, must decode back to themselves.
//
// Seeds: tests/data/fuzz/qlz_decode/ (small containers made by lzpack).

#include <lzpack/LzpackContainer.h>
#include <lzpack/QlzCompressor.h>
#include <lzpack/QlzDecoder.h>
#include <lzpack/QlzFormat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "qlz_decode_fuzz: %s\n", what);
    std::abort();
}

void readAsContainer(const std::uint8_t *data, std::size_t size)
{
    std::vector<std::uint8_t> output;
    const std::string error = lzpack::readContainer(data, size, output);
    // Every block takes at least 8 bytes (length and a stored 1-byte packet) and yields at most
    // one chunk.
    if (output.size() > (size / 8 + 1) * lzpack::kChunkSize)
        fail("container produced more bytes than its blocks can hold");
    if (error.empty()) {
        unsigned sum = 0;
        for (const std::uint8_t byte : output)
            sum += byte;
        if (size < 2 || (sum & 0xFFFFu) != ((unsigned(data[size - 2]) << 8) | data[size - 1]))
            fail("container accepted with a wrong checksum");
    }
}

void readAsPacket(const std::uint8_t *data, std::size_t size)
{
    // Exactly sized buffers, so AddressSanitizer sees any write past the stated size.
    lzpack::QlzHeader header;
    if (!lzpack::qlzReadHeader(data, size, header))
        return;
    const std::size_t capacity = std::min<std::size_t>(header.uncompressedSize, 1u << 16);
    std::vector<std::uint8_t> packet(data, data + size);
    std::vector<std::uint8_t> output(capacity);
    const std::size_t produced =
        lzpack::qlzDecompress(packet.data(), packet.size(), output.data(), output.size());
    if (produced != 0 && produced != header.uncompressedSize)
        fail("decoded size differs from the header");
}

void roundTrip(const std::uint8_t *data, std::size_t size)
{
    if (size != 0) {
        static lzpack::QlzCompressor compressor;
        const std::vector<std::uint8_t> packet = compressor.compress(data, size);
        if (packet.empty() || packet.size() > lzpack::qlzCompressBound(size))
            fail("packet missing or larger than its bound");
        std::vector<std::uint8_t> decoded(size);
        if (lzpack::qlzDecompress(packet.data(), packet.size(), decoded.data(), size) != size ||
            decoded != std::vector<std::uint8_t>(data, data + size))
            fail("packet does not decode to its input");
    }
    const std::vector<std::uint8_t> container = lzpack::writeContainer(data, size);
    std::vector<std::uint8_t> unpacked;
    if (!lzpack::readContainer(container.data(), container.size(), unpacked).empty() ||
        unpacked != std::vector<std::uint8_t>(data, data + size))
        fail("container does not decode to its input");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    readAsContainer(data, size);
    readAsPacket(data, size);
    // Packets start 4 bytes into a container: fuzz them in place too.
    if (size > lzpack::kLengthFieldSize)
        readAsPacket(data + lzpack::kLengthFieldSize, size - lzpack::kLengthFieldSize);
    roundTrip(data, size);
    return 0;
}
