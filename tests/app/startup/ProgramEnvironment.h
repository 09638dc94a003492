#pragma once

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>

#include <sys/stat.h>

namespace fenrik::test {

// The environment for a FenrikStudio program a test runs: its own home, XDG data, config,
// cache and runtime folders below `root` (made here), debug logging of the program's
// categories and the start-up report written to `reportPath`. The display is left to the
// caller.
inline QProcessEnvironment programEnvironment(const QString &root, const QString &reportPath)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *sub : {"home", "data", "config", "cache", "run"})
        QDir().mkpath(root + QLatin1Char('/') + QLatin1String(sub));
    ::chmod(QFile::encodeName(root + QStringLiteral("/run")).constData(), 0700);
    env.insert(QStringLiteral("HOME"), root + QStringLiteral("/home"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), root + QStringLiteral("/data"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), root + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), root + QStringLiteral("/cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), root + QStringLiteral("/run"));
    env.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("fenrik.*.debug=true"));
    env.insert(QStringLiteral("FENRIK_STARTUP_REPORT"), reportPath);
    env.remove(QStringLiteral("QT_SCALE_FACTOR"));
    // A new account's shader and kernel caches are its own, below its cache folder.
    env.remove(QStringLiteral("MESA_SHADER_CACHE_DIR"));
    env.remove(QStringLiteral("POCL_CACHE_DIR"));
    return env;
}

} // namespace fenrik::test
