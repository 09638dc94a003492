#pragma once

// What the parts of the machine's file storage page share: its log and folder paths without
// a trailing slash.

#include <QLoggingCategory>
#include <QString>

Q_DECLARE_LOGGING_CATEGORY(lcStorage)

namespace FileStorageParts {

inline QString withoutTrailingSlash(QString path)
{
    if (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

} // namespace FileStorageParts
