/*
 * Resolves installed data files by passing the relative UTF-8 path to AppDataPaths through a
 * QString and back.
 */
#include "internal/DataPaths.h"

#include <platform/AppDataPaths.h>

#include <QCoreApplication>
#include <QString>

std::string installDataPath(const std::string &relative)
{
    return AppDataPaths::installDataPath(QString::fromStdString(relative)).toStdString();
}

std::string predefinedDataPath(const std::string &relative)
{
    return installDataPath("predefines/" + relative);
}
