#pragma once

#include <cstddef>
#include <cstdint>

namespace lzpack {

// How reading a container ended. The tool and the in-memory reader map these to their texts.
enum class ContainerStatus
{
    Ok,
    InputReadFailed,   // the source reported an I/O error
    OutputWriteFailed, // the sink refused bytes or could not be closed
    BlockCut,          // fewer bytes left than a block's stored length
    BadBlockHeader,    // packet header missing or its packet size disagrees
    BlockTooLarge,     // header states more than one chunk of output
    BlockDecodeFailed, // malformed packet body
    ChecksumUnopenable,
    ChecksumMissing,
    ChecksumMismatch,
};

// Where a container comes from and where its bytes go.
class ContainerIo
{
public:
    enum class Trailer
    {
        Read,
        CannotOpen,
        Short
    };

    virtual ~ContainerIo() = default;
    // Container size in bytes, taken before reading.
    virtual std::uint64_t size() const = 0;
    // Reads up to `count` bytes from the current position; fewer only at the end or on an error.
    virtual std::size_t read(std::uint8_t *data, std::size_t count) = 0;
    virtual bool readFailed() const = 0;
    virtual bool write(const std::uint8_t *data, std::size_t count) = 0;
    // Called once after the last block; false when the output could not be completed.
    virtual bool finishOutput() = 0;
    // Percentage 0..100.
    virtual void progress(double percent) = 0;
    // The last two bytes of the container, read apart from the block stream.
    virtual Trailer readTrailer(std::uint8_t *trailer) = 0;
};

struct ContainerOutcome
{
    ContainerStatus status = ContainerStatus::Ok;
    std::uint64_t outputSize = 0; // bytes written to the sink
};

// Reads blocks until the size says only the checksum is left, then compares the checksum.
// Each block is decoded into a buffer of one chunk, whatever its stored length claims.
ContainerOutcome readContainerBlocks(ContainerIo &io);

// The message for a status that needs no file name; nullptr for Ok and the I/O failures.
const char *containerStatusText(ContainerStatus status);

} // namespace lzpack
