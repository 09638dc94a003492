#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace MaintenanceInternal {

// The descriptions installed beside the program are a few kilobytes; a huge file is not one.
inline constexpr qint64 kMaxDescriptionBytes = 4 * 1024 * 1024;

// The whole file, or false when it cannot be opened or is too large to be a description.
inline bool readDescriptionFile(const QString &path, QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxDescriptionBytes)
        return false;
    content = file.readAll();
    return true;
}

} // namespace MaintenanceInternal
