/*
 * Points the XDG data, config and cache folders at a temporary directory, so a test reads and
 * writes no real user files.
 */
#include "support/TempAppData.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace fenrik::test {

namespace {
// Paired by index with kSubdirs; the constructor's loop bound must follow both.
const char *const kVariables[] = {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"};
const char *const kSubdirs[] = {"data", "config", "cache"};
} // namespace

TempAppData::TempAppData()
{
    for (int i = 0; i < 3; ++i) {
        const QString dir = m_dir.path() + QLatin1Char('/') + QLatin1String(kSubdirs[i]);
        QDir().mkpath(dir);
        m_environment.set(kVariables[i], QFile::encodeName(dir));
    }
}

QString TempAppData::appDataDir() const
{
    // "data" is the XDG_DATA_HOME set above, and the last part must equal the application name.
    return m_dir.path() + QStringLiteral("/data/FenrikStudio");
}

QString TempAppData::writeFile(const QString &relative, const QByteArray &content) const
{
    const QString path = appDataDir() + QLatin1Char('/') + relative;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
    return path;
}

} // namespace fenrik::test
