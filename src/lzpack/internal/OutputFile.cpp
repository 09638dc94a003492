/*
 * Opens either the target itself or a new file beside it; an empty m_temporary tells the later
 * steps that the target is written directly. Callers write through file(), then call finish() and,
 * once that succeeds, commit().
 */
#include "internal/OutputFile.h"

#include <cstdio>

#include <sys/stat.h>
#include <unistd.h>

namespace lzpack {

namespace {

File openTarget(const std::string &target, std::string &temporary, unsigned &finalMode)
{
    struct stat info;
    if (::stat(target.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode))
            return File(target, "wb");
        // Writing in place would have failed: a protected file stays protected.
        if (::access(target.c_str(), W_OK) != 0)
            return File();
        finalMode = info.st_mode & 0777u;
    } else {
        // The mode a plain create would give.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        finalMode = 0666u & ~unsigned(mask);
    }
    return createFileBeside(target, std::string(), temporary);
}

} // namespace

// m_file must stay declared last: its initialiser lets openTarget() fill m_temporary and
// m_finalMode, whose own initialisers must have run by then.
OutputFile::OutputFile(const std::string &path)
    : m_target(resolvedPath(path)),
      m_file(m_target.empty() ? File() : openTarget(m_target, m_temporary, m_finalMode))
{
}

OutputFile::~OutputFile()
{
    if (m_temporary.empty())
        return;
    m_file.close();
    removeFile(m_temporary);
}

const std::string &OutputFile::writtenPath() const
{
    return m_temporary.empty() ? m_target : m_temporary;
}

bool OutputFile::finish()
{
    if (m_temporary.empty())
        return m_file.close();
    const bool written =
        m_file.syncToDisk() && ::fchmod(m_file.descriptor(), static_cast<mode_t>(m_finalMode)) == 0;
    // close() stands first so that the file is closed even when syncing or setting the mode
    // failed.
    return m_file.close() && written;
}

bool OutputFile::commit()
{
    if (m_temporary.empty())
        return true;
    if (std::rename(m_temporary.c_str(), m_target.c_str()) != 0)
        return false;
    m_temporary.clear();
    return true;
}

} // namespace lzpack
