#pragma once

// Entry conventions shared by the zip writers and readers of this area.

#include "ZipReader.h"
#include "ZipUtil.h"

#include <quazip/quazip.h>

#include <QByteArray>
#include <QLatin1Char>
#include <QString>

#include <functional>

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

// How reading the current entry ended: ZipMemberRead of the archive's reader.
using EntryRead = ZipMemberRead;

// Takes one piece of entry data; false stops the read.
using EntrySink = std::function<bool(const char *data, qint64 size)>;

// Reads the current entry of `zip` through `buffer` into `sink`. An entry
// declaring more than `cap` bytes is refused before any of it is inflated,
// and no more than it declares is ever taken, so `cap` bounds what the sink
// receives.
EntryRead readCurrent(QuaZip &zip, qint64 cap, char *buffer, qint64 bufferSize,
                      const EntrySink &sink);
// Reads the current entry whole into `data`; empty unless Ok. Beyond a modest
// size, `data` grows only as data arrives, whatever the entry claims.
EntryRead readCurrent(QuaZip &zip, qint64 cap, QByteArray &data);

// Checks the sizes the entries of `zip` declare against `limits` without
// inflating anything: ZipNoError, ZipEntryTooLarge (naming the entry in
// `offender`), ZipArchiveTooLarge or ZipDamagedArchive. Moves the current
// entry.
ZipErrorCode checkDeclaredSizes(QuaZip &zip, const ZipLimits &limits, QString *offender);

} // namespace ZipEntries
