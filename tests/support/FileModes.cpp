/*
 * Reads a path's permission, setuid, setgid and sticky bits without following a symbolic link; 0
 * when lstat fails.
 */
#include "support/FileModes.h"

#include <QFile>

#include <sys/stat.h>

namespace fenrik::test {

mode_t modeOf(const QString &path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

} // namespace fenrik::test
