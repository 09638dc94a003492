#include "RuntimeFolder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace RuntimeFolder {

bool ensureOwnerOnly(const QString &folder)
{
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    const QByteArray native = QFile::encodeName(folder);
    struct stat info {};
    // lstat: a link planted in place of the folder must not redirect us.
    if (::lstat(native.constData(), &info) != 0 || !S_ISDIR(info.st_mode)
        || info.st_uid != ::getuid())
        return false;
    if ((info.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0)
        return false;
    return true;
}

QString path()
{
    // Only the session's own runtime folder: Qt's stand-in for a missing one
    // lies in the shared temporary folder, where another user can squat it.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && ensureOwnerOnly(runtime))
        return QDir::cleanPath(runtime);
    const QString fallback = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation)
                             + QStringLiteral("/FenrikStudio/runtime");
    if (ensureOwnerOnly(fallback))
        return fallback;
    return QString();
}

} // namespace RuntimeFolder
