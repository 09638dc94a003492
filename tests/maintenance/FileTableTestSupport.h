#pragma once

#include <maintenance/FileItem.h>

namespace fenrik::test {

// A listing entry as the storage page builds it: a directory's path ends with "/".
inline FileItem fileEntry(const QString &name, int type, qint64 size = 0, int day = 1,
                          const QString &folder = QStringLiteral("/sd/gcodes/"))
{
    FileItem item;
    item.name = name;
    item.path = folder + name + (type == Directory ? QStringLiteral("/") : QString());
    item.type = type;
    item.size = size;
    item.sizeText = QString::number(size);
    item.modified = QDateTime(QDate(2026, 1, day), QTime(8, 0));
    return item;
}

} // namespace fenrik::test
