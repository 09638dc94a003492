#include "internal/FileIo.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#ifndef _WIN32
#include <sys/types.h>
#endif

namespace lzpack {

File::File(const std::string &path, const char *mode) : m_file(std::fopen(path.c_str(), mode)) {}

void File::setBufferSize(std::size_t bytes)
{
    if (!m_file)
        return;
    // stdio picks its own size when given no buffer.
    auto buffer = std::make_unique<char[]>(bytes);
    if (std::setvbuf(m_file.get(), buffer.get(), _IOFBF, bytes) == 0)
        m_buffer = std::move(buffer);
}

std::size_t File::read(void *data, std::size_t count)
{
    return m_file ? std::fread(data, 1, count, m_file.get()) : 0;
}

bool File::readFailed() const
{
    return !m_file || std::ferror(m_file.get()) != 0;
}

bool File::write(const void *data, std::size_t count)
{
    return m_file && std::fwrite(data, 1, count, m_file.get()) == count;
}

bool File::seek(std::int64_t offset, int origin)
{
    if (!m_file)
        return false;
#ifdef _WIN32
    return _fseeki64(m_file.get(), offset, origin) == 0;
#else
    return fseeko(m_file.get(), static_cast<off_t>(offset), origin) == 0;
#endif
}

std::int64_t File::tell()
{
    if (!m_file)
        return -1;
#ifdef _WIN32
    return _ftelli64(m_file.get());
#else
    return static_cast<std::int64_t>(ftello(m_file.get()));
#endif
}

bool File::close()
{
    if (!m_file)
        return false;
    std::FILE *file = m_file.release();
    const bool flushed = std::fflush(file) == 0 && std::ferror(file) == 0;
    const bool closed = std::fclose(file) == 0;
    return flushed && closed;
}

std::int64_t fileSize(const std::string &path)
{
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return error ? -1 : static_cast<std::int64_t>(size);
}

bool sameFile(const std::string &a, const std::string &b)
{
    std::error_code error;
    return std::filesystem::equivalent(a, b, error) && !error;
}

bool removeFile(const std::string &path)
{
    return std::remove(path.c_str()) == 0;
}

void writeProgress(const std::string &path, double percent)
{
    if (path.empty())
        return;
    // The parent polls this file and expects a value in 0..100.
    percent = std::clamp(percent, 0.0, 100.0);
    char value[16];
    const int length = std::snprintf(value, sizeof value, "%.2f", percent);
    File file(path, "wb");
    // One write, so a reader sees either nothing or the whole value.
    if (file.isOpen() && length > 0)
        file.write(value, static_cast<std::size_t>(length));
}

} // namespace lzpack
