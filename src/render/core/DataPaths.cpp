#include "DataPaths.h"

#include <QCoreApplication>
#include <QString>

std::string predefinedDataPath(const std::string &relative)
{
    return (QCoreApplication::applicationDirPath() + QStringLiteral("/data/predefines/") +
            QString::fromStdString(relative))
        .toStdString();
}
