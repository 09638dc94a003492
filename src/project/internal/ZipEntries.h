#pragma once

// Entry conventions shared by the zip writers and readers of this area.

#include <quazip/quazip.h>

#include <QLatin1Char>
#include <QString>

namespace ZipEntries {

// Entry names are read and written as UTF-8.
inline void useUtf8Names(QuaZip &zip)
{
    zip.setFileNameCodec("UTF-8");
}

// Opens an archive for reading with UTF-8 entry names.
inline bool openForReading(QuaZip &zip)
{
    useUtf8Names(zip);
    return zip.open(QuaZip::mdUnzip);
}

// Folder entries are those whose names end in '/'.
inline bool isFolder(const QString &name)
{
    return name.endsWith(QLatin1Char('/'));
}

} // namespace ZipEntries
