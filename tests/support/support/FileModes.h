#pragma once

#include <QString>

#include <sys/stat.h>
#include <sys/types.h>

namespace fenrik::test {

// Permission bits (07777) of the file or folder at `path` itself, not of what a link there
// points to; 0 when it cannot be read.
mode_t modeOf(const QString &path);

// The umask a new account's desktop often gives (022: the folders Qt makes would be 0755),
// for the guard's lifetime.
class OpenUmask
{
public:
    OpenUmask() : m_before(::umask(022)) {}
    ~OpenUmask() { ::umask(m_before); }
    OpenUmask(const OpenUmask &) = delete;
    OpenUmask &operator=(const OpenUmask &) = delete;

private:
    const mode_t m_before;
};

} // namespace fenrik::test
