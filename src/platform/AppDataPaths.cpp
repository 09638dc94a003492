#include "AppDataPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace AppDataPaths {

namespace {

// The program's own folder below a shared location, named as Qt names it once it knows the
// program's name.
QString ownFolderIn(QStandardPaths::StandardLocation generic)
{
    return QStandardPaths::writableLocation(generic) + QStringLiteral("/FenrikStudio");
}

} // namespace

QString appDataDir()
{
    QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (dir.isEmpty() || QCoreApplication::instance() == nullptr) {
        // Before the application object exists Qt does not know the program's
        // name; append it ourselves so both forms name the same folder.
        dir = ownFolderIn(QStandardPaths::GenericDataLocation);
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
    return ownFolderIn(QStandardPaths::GenericCacheLocation);
}

QString configDir()
{
    return ownFolderIn(QStandardPaths::GenericConfigLocation);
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
