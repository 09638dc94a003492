#include "internal/FileIo.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

namespace lzpack {

namespace {

// The system's own bound on links followed in one lookup.
constexpr int kMaxLinksFollowed = 40;
// Keeps ".<name><tag>.XXXXXX" within the common 255-byte limit of a file name.
constexpr std::size_t kMaxNameKept = 200;

} // namespace

File::File(const std::string &path, const char *mode) : m_file(std::fopen(path.c_str(), mode)) {}

File::File(int descriptor, const char *mode)
    : m_file(descriptor >= 0 ? ::fdopen(descriptor, mode) : nullptr)
{
    if (!m_file && descriptor >= 0)
        ::close(descriptor);
}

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

bool File::syncToDisk()
{
    return m_file && std::fflush(m_file.get()) == 0 && ::fsync(descriptor()) == 0;
}

int File::descriptor() const
{
    return m_file ? ::fileno(m_file.get()) : -1;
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

std::string resolvedPath(const std::string &path)
{
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path current = fs::absolute(path, error);
    for (int links = 0; !error && links < kMaxLinksFollowed; ++links) {
        const fs::path resolved = fs::weakly_canonical(current, error);
        struct stat info;
        if (error)
            break;
        if (::lstat(resolved.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return resolved.string();
        // weakly_canonical stops at a dangling link: follow it by hand.
        current = resolved.parent_path() / fs::read_symlink(resolved, error);
    }
    return std::string();
}

bool wouldBeSameFile(const std::string &a, const std::string &b)
{
    std::error_code error;
    if (std::filesystem::exists(a, error) && std::filesystem::exists(b, error))
        return sameFile(a, b);
    const std::string resolved = resolvedPath(a);
    return !resolved.empty() && resolved == resolvedPath(b);
}

File createFileBeside(const std::string &beside, const std::string &tag, std::string &path)
{
    const std::filesystem::path target(beside);
    const std::string name =
        "." + target.filename().string().substr(0, kMaxNameKept) + tag + ".XXXXXX";
    std::string pattern = (target.parent_path() / name).string();
    path.clear();
    // mkstemp creates the file exclusively with mode 0600, whatever the umask.
    const int descriptor = ::mkstemp(pattern.data());
    File file(descriptor, "wb");
    if (file.isOpen())
        path = pattern;
    else if (descriptor >= 0)
        ::unlink(pattern.c_str());
    return file;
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
