#include "LzpackContainer.h"

#include "internal/ContainerReader.h"
#include "internal/ContainerWriter.h"

#include <algorithm>
#include <cstring>

namespace lzpack {

namespace {

class MemoryIo : public ContainerIo
{
public:
    MemoryIo(const std::uint8_t *data, std::size_t size, std::vector<std::uint8_t> &output)
        : m_data(data), m_size(size), m_output(output)
    {
    }

    std::uint64_t size() const override { return m_size; }

    std::size_t read(std::uint8_t *data, std::size_t count) override
    {
        const std::size_t n = std::min(count, m_size - m_pos);
        if (n != 0)
            std::memcpy(data, m_data + m_pos, n);
        m_pos += n;
        return n;
    }

    bool readFailed() const override { return false; }

    bool write(const std::uint8_t *data, std::size_t count) override
    {
        m_output.insert(m_output.end(), data, data + count);
        return true;
    }

    bool finishOutput() override { return true; }
    void progress(double) override {}

    Trailer readTrailer(std::uint8_t *trailer) override
    {
        if (m_size < kChecksumSize)
            return Trailer::Short;
        std::memcpy(trailer, m_data + m_size - kChecksumSize, kChecksumSize);
        return Trailer::Read;
    }

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
    std::vector<std::uint8_t> &m_output;
};

} // namespace

std::vector<std::uint8_t> writeContainer(const std::uint8_t *data, std::size_t size)
{
    ContainerWriter writer;
    std::vector<std::uint8_t> container;
    for (std::size_t at = 0; at < size; at += kChunkSize) {
        const std::vector<std::uint8_t> &block =
            writer.block(data + at, std::min(kChunkSize, size - at));
        container.insert(container.end(), block.begin(), block.end());
    }
    const auto trailer = writer.trailer();
    container.insert(container.end(), trailer.begin(), trailer.end());
    return container;
}

std::string readContainer(const std::uint8_t *data, std::size_t size,
                          std::vector<std::uint8_t> &output)
{
    output.clear();
    MemoryIo io(data, size, output);
    const char *message = containerStatusText(readContainerBlocks(io).status);
    return message ? std::string(message) : std::string();
}

} // namespace lzpack
