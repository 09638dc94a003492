#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace lzpack {

// A stdio file that closes itself. Paths are the command line's narrow strings, unchanged.
// Offsets and sizes are 64-bit so files past 2 GiB work on every platform.
class File
{
public:
    File() = default; // not open
    File(const std::string &path, const char *mode);
    // Takes over an open descriptor; it is closed here when it cannot be wrapped.
    File(int descriptor, const char *mode);

    bool isOpen() const { return m_file != nullptr; }
    // Larger stdio buffers: the runs move data in 4 KiB chunks, and a system call per chunk
    // costs more than the compression on some systems. Call before the first read or write.
    void setBufferSize(std::size_t bytes);
    std::size_t read(void *data, std::size_t count);
    // True once a read failed for another reason than the end of the file.
    bool readFailed() const;
    bool write(const void *data, std::size_t count);
    bool seek(std::int64_t offset, int origin);
    std::int64_t tell();
    // Flushes the buffer and waits until the system has the bytes on disk.
    bool syncToDisk();
    // The system's descriptor, or -1 when not open.
    int descriptor() const;
    // Flushes and closes; false when buffered bytes could not be written or closing failed.
    bool close();

private:
    struct Closer
    {
        void operator()(std::FILE *file) const { std::fclose(file); }
    };
    std::unique_ptr<char[]> m_buffer; // outlives m_file, which is closed first
    std::unique_ptr<std::FILE, Closer> m_file;
};

// Size of the file at `path` as the file system reports it; -1 when it cannot be read.
std::int64_t fileSize(const std::string &path);
// True when both paths name one existing file, through links or different spellings.
bool sameFile(const std::string &a, const std::string &b);
bool removeFile(const std::string &path);

// `path` made absolute with every link followed, dangling ones too, since writing through a
// dangling link creates its target. Parts that do not exist yet stay as written. Empty when the
// path cannot be resolved (a loop of links).
std::string resolvedPath(const std::string &path);
// True when writing `a` would write `b`: both existing, when they are one file (device and
// inode); else when they resolve to one path, so a file not made yet is found behind links.
bool wouldBeSameFile(const std::string &a, const std::string &b);

// Creates a new file in the folder of `beside`, readable and writable by the user only, named
// ".<name of beside><tag>." and a unique end. On success `path` holds its name; the caller
// removes it.
File createFileBeside(const std::string &beside, const std::string &tag, std::string &path);

// Rewrites the progress file with the percentage as "12.34". Skipped silently when the path is
// empty or the file cannot be written: progress is advisory.
void writeProgress(const std::string &path, double percent);

} // namespace lzpack
