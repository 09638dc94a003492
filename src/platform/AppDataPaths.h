#pragma once

#include <QString>

// The per-user application data folder and the fixed places inside it, and the
// program's own read-only data beside it.
// Every application data path is formed here, so tests can move the whole
// tree by pointing XDG_DATA_HOME at a temporary folder.
namespace AppDataPaths {

// QStandardPaths::AppDataLocation; "<data home>/FenrikStudio" on Linux.
QString appDataDir();
// appDataDir() + "/" + relative.
QString path(const QString &relative);
// "<AppData>/config.ini", the program's settings file.
QString configIni();
// "<cache home>/FenrikStudio": the program's cache folder.
QString cacheDir();
// "<config home>/FenrikStudio": where the machine modules keep their settings.
QString configDir();

// "<program folder>/data": the data the build and the installation lay beside the
// program, read-only, never relative to the working folder.
QString installDataDir();
// installDataDir() + "/" + relative.
QString installDataPath(const QString &relative);

} // namespace AppDataPaths
