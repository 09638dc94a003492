#include "RuntimeFolder.h"

#include "AppDataPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RuntimeFolder {
namespace {

const QString kRuntimeSubfolder = QStringLiteral("/FenrikStudio");
const QString kCacheFallback = QStringLiteral("/runtime");

// The session's runtime folder is shared with nobody, or at least sticky: only then can no
// one else swap our subfolder for theirs.
bool trustedRuntimeFolder(const QString &folder)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(folder).constData(), &info) != 0 || !S_ISDIR(info.st_mode)
        || info.st_uid != ::getuid())
        return false;
    const bool othersMayWrite = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    return !othersMayWrite || (info.st_mode & S_ISVTX) != 0;
}

} // namespace

bool ensureOwnerOnly(const QString &folder)
{
    if (folder.isEmpty())
        return false;
    const QString clean = QDir::cleanPath(folder);
    const QByteArray native = QFile::encodeName(clean);
    // Born private: a new folder is never readable by others, not even for a moment.
    if (!QDir().mkpath(QFileInfo(clean).path())
        || (::mkdir(native.constData(), S_IRWXU) != 0 && errno != EEXIST))
        return false;
    // O_NOFOLLOW: a link planted in place of the folder must not redirect us; the checks and
    // the mode change act on the one folder opened.
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat info {};
    const bool ok = ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid()
                    && ((info.st_mode & 07777) == S_IRWXU || ::fchmod(fd, S_IRWXU) == 0);
    ::close(fd);
    return ok;
}

QString path()
{
    // Only the session's own runtime folder: Qt's stand-in for a missing one
    // lies in the shared temporary folder, where another user can squat it.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime)) {
        const QString clean = QDir::cleanPath(runtime);
        if (trustedRuntimeFolder(clean) && ensureOwnerOnly(clean + kRuntimeSubfolder))
            return clean + kRuntimeSubfolder;
    }
    const QString fallback = AppDataPaths::cacheDir() + kCacheFallback;
    if (ensureOwnerOnly(fallback))
        return fallback;
    return QString();
}

} // namespace RuntimeFolder
