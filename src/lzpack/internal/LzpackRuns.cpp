#include "internal/LzpackRuns.h"

#include "LzpackContainer.h"
#include "internal/ContainerReader.h"
#include "internal/ContainerWriter.h"
#include "internal/FileIo.h"
#include "internal/OutputFile.h"
#include "internal/Texts.h"

#include <array>
#include <exception>
#include <functional>
#include <string>

namespace lzpack {

namespace {

constexpr std::size_t kFileBufferSize = 256 * 1024;

// A container file read block by block into an output file; `finish` completes the output.
class FileContainerIo : public ContainerIo
{
public:
    FileContainerIo(File &input, const std::string &inputPath, std::uint64_t size, File &output,
                    std::function<bool()> finish, const std::string &progressPath)
        : m_input(input), m_inputPath(inputPath), m_size(size), m_output(output),
          m_finish(std::move(finish)), m_progressPath(progressPath)
    {
    }

    std::uint64_t size() const override { return m_size; }
    std::size_t read(std::uint8_t *data, std::size_t count) override
    {
        return m_input.read(data, count);
    }
    bool readFailed() const override { return m_input.readFailed(); }
    bool write(const std::uint8_t *data, std::size_t count) override
    {
        return m_output.write(data, count);
    }
    bool finishOutput() override { return m_finish(); }
    void progress(double percent) override { writeProgress(m_progressPath, percent); }

    // Read apart from the block stream, like the firmware, which finds the end from the size.
    Trailer readTrailer(std::uint8_t *trailer) override
    {
        File file(m_inputPath, "rb");
        if (!file.isOpen())
            return Trailer::CannotOpen;
        if (m_size < kChecksumSize ||
            !file.seek(static_cast<std::int64_t>(m_size - kChecksumSize), SEEK_SET) ||
            file.read(trailer, kChecksumSize) != kChecksumSize)
            return Trailer::Short;
        return Trailer::Read;
    }

private:
    File &m_input;
    const std::string &m_inputPath;
    std::uint64_t m_size;
    File &m_output;
    std::function<bool()> m_finish;
    const std::string &m_progressPath;
};

// Removes a file this run created when leaving its scope, however it is left.
class CreatedFileRemover
{
public:
    explicit CreatedFileRemover(const std::string &path) : m_path(path) {}
    ~CreatedFileRemover() { removeFile(m_path); }
    CreatedFileRemover(const CreatedFileRemover &) = delete;
    CreatedFileRemover &operator=(const CreatedFileRemover &) = delete;

private:
    const std::string &m_path;
};

// Decompresses the finished, not yet committed container into a scratch file of its own and
// compares its checksum and size with the input. The scratch file is new, with a unique name,
// so no file of the user's is written over or removed.
std::string verifyContainer(const OutputFile &output, std::int64_t inputSize)
{
    const std::string &containerPath = output.writtenPath();
    File container(containerPath, "rb");
    container.setBufferSize(kFileBufferSize);
    std::int64_t size = -1;
    if (container.isOpen() && container.seek(0, SEEK_END))
        size = container.tell();
    if (size < 0 || !container.seek(0, SEEK_SET))
        return text::kCannotOpenForVerification;
    std::string scratchPath;
    File scratch = createFileBeside(output.target(), text::kVerifySuffix, scratchPath);
    if (!scratch.isOpen())
        return text::kCannotCreateVerificationFile;
    const CreatedFileRemover remover(scratchPath);
    scratch.setBufferSize(kFileBufferSize);

    const std::string noProgress;
    FileContainerIo io(
        container, containerPath, static_cast<std::uint64_t>(size), scratch,
        [&scratch] { return scratch.close(); }, noProgress);
    const ContainerStatus status = readContainerBlocks(io).status;
    scratch.close();
    std::string error;
    switch (status) {
    case ContainerStatus::Ok:
        if (fileSize(scratchPath) != inputSize)
            error = text::kVerifySizeMismatch;
        break;
    case ContainerStatus::ChecksumMismatch:
        error = text::kVerifyChecksumMismatch;
        break;
    case ContainerStatus::ChecksumUnopenable:
        error = text::kCannotOpenForVerification;
        break;
    case ContainerStatus::InputReadFailed:
        error = text::kCannotReadForVerification;
        break;
    case ContainerStatus::OutputWriteFailed:
        error = text::kCannotWriteVerificationFile;
        break;
    default:
        error = std::string(text::kVerifyFailedPrefix) + containerStatusText(status);
        break;
    }
    return error;
}

// The error when the progress file is the input or the output, else empty. Each progress write
// rewrites its file from the start, so either would be destroyed while the run succeeds.
std::string progressFileClash(const RunOptions &options)
{
    if (options.progressFile.empty())
        return std::string();
    if (wouldBeSameFile(options.progressFile, options.input))
        return text::kProgressIsInput + options.progressFile;
    if (wouldBeSameFile(options.progressFile, options.output))
        return text::kProgressIsOutput + options.progressFile;
    return std::string();
}

} // namespace

OperationResult compressFile(const RunOptions &options)
{
    OperationResult result;
    result.level = options.level;
    try {
        File input(options.input, "rb");
        if (!input.isOpen()) {
            result.error = text::kCannotOpenInput + options.input;
            return result;
        }
        // Creating the output would truncate the input before it is read.
        if (sameFile(options.input, options.output)) {
            result.error = text::kSameInputAndOutput + options.output;
            return result;
        }
        result.error = progressFileClash(options);
        if (!result.error.empty())
            return result;
        OutputFile output(options.output);
        if (!output.isOpen()) {
            result.error = text::kCannotOpenOutput + options.output;
            return result;
        }
        input.setBufferSize(kFileBufferSize);
        output.file().setBufferSize(kFileBufferSize);
        result.inputSize = fileSize(options.input);
        writeProgress(options.progressFile, 0.0);

        const std::string writeError = text::kCannotWriteOutput + options.output;
        ContainerWriter writer;
        std::array<std::uint8_t, kChunkSize> chunk{};
        std::uint64_t bytesRead = 0;
        for (;;) {
            const std::size_t got = input.read(chunk.data(), chunk.size());
            if (input.readFailed()) {
                result.error = text::kCannotReadInput + options.input;
                return result;
            }
            if (got == 0)
                break;
            bytesRead += got;
            if (result.inputSize > 0)
                writeProgress(options.progressFile,
                              double(bytesRead) / double(result.inputSize) * 100.0);
            const std::vector<std::uint8_t> &block = writer.block(chunk.data(), got);
            if (!output.file().write(block.data(), block.size())) {
                result.error = writeError;
                return result;
            }
        }
        writeProgress(options.progressFile, 100.0);
        const auto trailer = writer.trailer();
        if (!output.file().write(trailer.data(), trailer.size()) || !output.finish()) {
            result.error = writeError;
            return result;
        }
        result.outputSize = fileSize(output.writtenPath());
        // Verified before it replaces anything: a container that fails stays unused.
        if (options.verify) {
            result.error = verifyContainer(output, result.inputSize);
            if (!result.error.empty())
                return result;
        }
        if (!output.commit()) {
            result.error = writeError;
            return result;
        }
        result.success = true;
    } catch (const std::exception &e) {
        result.success = false;
        result.error = text::kCompressionErrorPrefix + std::string(e.what());
    }
    return result;
}

OperationResult decompressFile(const RunOptions &options)
{
    OperationResult result;
    result.level = options.level;
    try {
        File input(options.input, "rb");
        input.setBufferSize(kFileBufferSize);
        std::int64_t size = -1;
        if (input.isOpen() && input.seek(0, SEEK_END))
            size = input.tell();
        if (size < 0 || !input.seek(0, SEEK_SET)) {
            result.error = text::kCannotOpenInput + options.input;
            return result;
        }
        if (sameFile(options.input, options.output)) {
            result.error = text::kSameInputAndOutput + options.output;
            return result;
        }
        result.error = progressFileClash(options);
        if (!result.error.empty())
            return result;
        OutputFile output(options.output);
        if (!output.isOpen()) {
            result.error = text::kCannotOpenOutput + options.output;
            return result;
        }
        output.file().setBufferSize(kFileBufferSize);
        result.inputSize = size;

        FileContainerIo io(
            input, options.input, static_cast<std::uint64_t>(size), output.file(),
            [&output] { return output.finish(); }, options.progressFile);
        const ContainerOutcome outcome = readContainerBlocks(io);
        result.outputSize = static_cast<std::int64_t>(outcome.outputSize);
        switch (outcome.status) {
        case ContainerStatus::Ok:
            // Only a container that passed every check replaces the target.
            result.success = output.commit();
            if (!result.success)
                result.error = text::kCannotWriteOutput + options.output;
            break;
        case ContainerStatus::InputReadFailed:
            result.error = text::kCannotReadInput + options.input;
            break;
        case ContainerStatus::OutputWriteFailed:
            result.error = text::kCannotWriteOutput + options.output;
            break;
        default:
            result.error = containerStatusText(outcome.status);
            break;
        }
    } catch (const std::exception &e) {
        result.success = false;
        result.error = text::kDecompressionErrorPrefix + std::string(e.what());
    }
    return result;
}

} // namespace lzpack
