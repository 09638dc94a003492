#include "internal/ContainerReader.h"

#include "LzpackContainer.h"
#include "QlzDecoder.h"
#include "QlzFormat.h"
#include "internal/Texts.h"

#include <algorithm>
#include <array>
#include <vector>

namespace lzpack {

namespace {

// The longest packet any chunk can have: all literals, a control word per 31 of them, the long
// header. Longer stored lengths are refused without reading them.
constexpr std::size_t kMaxPacketSize =
    kQlzLongHeaderSize + kChunkSize + 4 * ((kChunkSize + 30) / 31);

ContainerStatus checkBlock(const std::uint8_t *packet, std::size_t available,
                           std::uint64_t storedLength)
{
    QlzHeader header;
    if (!qlzReadHeader(packet, std::min<std::uint64_t>(available, storedLength), header) ||
        header.packetSize != storedLength)
        return ContainerStatus::BadBlockHeader;
    if (header.uncompressedSize > kChunkSize)
        return ContainerStatus::BlockTooLarge;
    if (storedLength > available)
        return ContainerStatus::BadBlockHeader;
    if (!header.compressed && storedLength != header.headerSize + header.uncompressedSize)
        return ContainerStatus::BadBlockHeader;
    return ContainerStatus::Ok;
}

} // namespace

ContainerOutcome readContainerBlocks(ContainerIo &io)
{
    ContainerOutcome outcome;
    const auto fail = [&outcome](ContainerStatus status) {
        outcome.status = status;
        return outcome;
    };
    const std::uint64_t size = io.size();
    // Wraps for containers under 2 bytes: the loop is entered and left at the first read, so
    // such a file fails on its missing checksum.
    const std::uint64_t blocksEnd = size - kChecksumSize;
    std::uint64_t consumed = 0;
    std::uint32_t sum = 0;
    std::vector<std::uint8_t> packet(kMaxPacketSize);
    std::vector<std::uint8_t> chunk(kChunkSize);

    io.progress(0.0);
    while (consumed < blocksEnd) {
        std::array<std::uint8_t, kLengthFieldSize> field{};
        const std::size_t got = io.read(field.data(), field.size());
        if (io.readFailed())
            return fail(ContainerStatus::InputReadFailed);
        if (got == 0 || (got < field.size() && size < kChecksumSize))
            break;
        if (got < field.size())
            return fail(ContainerStatus::BlockCut);
        const std::uint64_t storedLength = (std::uint32_t(field[0]) << 24) |
                                           (std::uint32_t(field[1]) << 16) |
                                           (std::uint32_t(field[2]) << 8) | field[3];
        const std::uint64_t packetStart = consumed + kLengthFieldSize;
        consumed = packetStart + storedLength;
        if (size > kChecksumSize)
            io.progress(std::min(100.0, double(consumed) / double(size - kChecksumSize) * 100.0));
        if (storedLength > size - std::min(size, packetStart))
            return fail(ContainerStatus::BlockCut);

        const std::size_t wanted = std::min<std::size_t>(storedLength, kMaxPacketSize);
        if (io.read(packet.data(), wanted) < wanted)
            return fail(io.readFailed() ? ContainerStatus::InputReadFailed
                                        : ContainerStatus::BlockCut);
        const ContainerStatus check = checkBlock(packet.data(), wanted, storedLength);
        if (check != ContainerStatus::Ok)
            return fail(check);
        const std::size_t produced =
            qlzDecompress(packet.data(), wanted, chunk.data(), chunk.size());
        if (produced == 0)
            return fail(ContainerStatus::BlockDecodeFailed);
        for (std::size_t i = 0; i < produced; ++i)
            sum += chunk[i];
        if (!io.write(chunk.data(), produced))
            return fail(ContainerStatus::OutputWriteFailed);
        outcome.outputSize += produced;
    }
    io.progress(100.0);
    if (!io.finishOutput())
        return fail(ContainerStatus::OutputWriteFailed);

    std::array<std::uint8_t, kChecksumSize> trailer{};
    switch (io.readTrailer(trailer.data())) {
    case ContainerIo::Trailer::CannotOpen:
        return fail(ContainerStatus::ChecksumUnopenable);
    case ContainerIo::Trailer::Short:
        return fail(ContainerStatus::ChecksumMissing);
    case ContainerIo::Trailer::Read:
        break;
    }
    const unsigned expected = (unsigned(trailer[0]) << 8) | trailer[1];
    if ((sum & 0xFFFFu) != expected)
        return fail(ContainerStatus::ChecksumMismatch);
    return outcome;
}

const char *containerStatusText(ContainerStatus status)
{
    switch (status) {
    case ContainerStatus::BlockCut:
        return text::kFailedToReadBlock;
    case ContainerStatus::BadBlockHeader:
        return text::kInvalidBlockHeader;
    case ContainerStatus::BlockTooLarge:
        return text::kBlockTooLarge;
    case ContainerStatus::BlockDecodeFailed:
        return text::kBlockDecodeFailed;
    case ContainerStatus::ChecksumUnopenable:
        return text::kCannotOpenForChecksum;
    case ContainerStatus::ChecksumMissing:
        return text::kFailedToReadChecksum;
    case ContainerStatus::ChecksumMismatch:
        return text::kChecksumMismatch;
    case ContainerStatus::Ok:
    case ContainerStatus::InputReadFailed:
    case ContainerStatus::OutputWriteFailed:
        break;
    }
    return nullptr;
}

} // namespace lzpack
