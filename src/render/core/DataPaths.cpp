#include "DataPaths.h"

#include <QCoreApplication>
#include <QString>

std::string applicationDirWithSlash()
{
    return (QCoreApplication::applicationDirPath() + QLatin1Char('/')).toStdString();
}

std::string installDataPath(const std::string &relative)
{
    return (QCoreApplication::applicationDirPath() + QStringLiteral("/data/") +
            QString::fromStdString(relative))
        .toStdString();
}

std::string predefinedDataPath(const std::string &relative)
{
    return installDataPath("predefines/" + relative);
}
