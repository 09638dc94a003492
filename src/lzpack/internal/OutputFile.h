#pragma once

#include "internal/FileIo.h"

#include <string>

namespace lzpack {

// The output of a run. A regular file is written to a new file beside it and moved over it by
// commit() only, so a failed run leaves what was there untouched. Devices and pipes are written
// directly: they hold nothing to keep, and a file must not replace them.
class OutputFile
{
public:
    // Opens the file to write; isOpen() tells whether that worked.
    explicit OutputFile(const std::string &path);
    // Removes the file written beside the target unless it was committed.
    ~OutputFile();
    OutputFile(const OutputFile &) = delete;
    OutputFile &operator=(const OutputFile &) = delete;

    bool isOpen() const { return m_file.isOpen(); }
    File &file() { return m_file; }
    // The target with links followed: the file the output replaces or creates.
    const std::string &target() const { return m_target; }
    // Where the bytes are until commit().
    const std::string &writtenPath() const;
    // Puts the bytes on disk, gives the file its final mode and closes it; false when any of it
    // failed.
    bool finish();
    // Moves the finished file over the target; false when it could not be moved.
    bool commit();

private:
    std::string m_target;
    std::string m_temporary; // empty when writing the target directly
    unsigned m_finalMode = 0;
    File m_file;
};

} // namespace lzpack
