#include "AppDataPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace AppDataPaths {

QString appDataDir()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dir.isEmpty() || QCoreApplication::instance() == nullptr) {
        // Before the application object exists Qt does not know the program's
        // name; append it ourselves so both forms name the same folder.
        dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
              + QStringLiteral("/FenrikStudio");
    }
    return dir;
}

QString path(const QString &relative)
{
    return appDataDir() + QLatin1Char('/') + relative;
}

QString configIni()
{
    return path(QStringLiteral("config.ini"));
}

QString cacheDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
           QStringLiteral("/FenrikStudio");
}

QString configDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/FenrikStudio");
}

QString installDataDir()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/data");
}

QString installDataPath(const QString &relative)
{
    return installDataDir() + QLatin1Char('/') + relative;
}

} // namespace AppDataPaths
