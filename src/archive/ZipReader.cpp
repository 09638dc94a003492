#include "ZipReader.h"

#include "ZipUtil.h"
#include "internal/Log.h"
#include "internal/ZipEntries.h"

#include <quazip/quazip.h>
#include <quazip/quazipfileinfo.h>

#include <QIODevice>

#include <vector>

// Everything here goes through the zip library's classes, never its C
// functions: those share their names with the minizip library that the mesh
// importer loads, and a single reference from our code makes the linker bind
// the whole program, the zip library's own calls included, to that one.

struct ZipReader::Private
{
    Private(const QString &path, qint64 chunk) : zipPath(path), zip(path), chunkBytes(chunk) {}

    QString zipPath;
    QuaZip zip;
    qint64 chunkBytes;
    std::vector<char> buffer;
    // The zip library refuses archives without members; they open as empty.
    bool empty = false;
    bool opened = false;
};

ZipReader::ZipReader(const QString &zipPath, qint64 chunkBytes)
    : d(std::make_unique<Private>(zipPath, chunkBytes > 0 ? chunkBytes : kDefaultChunkBytes))
{
}

ZipReader::~ZipReader() = default;

bool ZipReader::open()
{
    if (d->opened)
        return true;
    if (ZipUtil::isEmptyArchive(d->zipPath)) {
        d->empty = true;
        d->opened = true;
        return true;
    }
    d->zip.setFileNameCodec("ISO-8859-1");
    d->opened = d->zip.open(QuaZip::mdUnzip);
    if (!d->opened)
        qCWarning(lcZip) << "Cannot open zip archive" << d->zipPath << "error"
                         << d->zip.getZipError();
    return d->opened;
}

int ZipReader::memberCount() const
{
    if (d->empty)
        return 0;
    return d->opened ? d->zip.getEntriesCount() : -1;
}

bool ZipReader::toFirst()
{
    return d->opened && !d->empty && d->zip.goToFirstFile();
}

bool ZipReader::toNext()
{
    return d->opened && !d->empty && d->zip.hasCurrentFile() && d->zip.goToNextFile();
}

bool ZipReader::directoryDamaged() const
{
    if (!d->opened || d->empty)
        return false;
    const int error = d->zip.getZipError();
    return error != UNZ_OK && error != UNZ_END_OF_LIST_OF_FILE;
}

bool ZipReader::current(ZipMemberInfo &info) const
{
    info = ZipMemberInfo();
    if (!d->opened || d->empty || !d->zip.hasCurrentFile())
        return false;
    QuaZipFileInfo64 record;
    if (!d->zip.getCurrentFileInfo(&record))
        return false;
    // Names flagged as UTF-8 come decoded as such, the others through the
    // Latin-1 codec set on open, which gives their bytes back unchanged.
    info.rawName = record.flags & ZipMemberInfo::kUtf8NameFlag ? record.name.toUtf8() : record.name.toLatin1();
    info.name = QString::fromUtf8(info.rawName);
    info.flags = record.flags;
    info.method = record.method;
    info.externalAttributes = record.externalAttr;
    info.compressedSize = record.compressedSize;
    info.declaredSize = record.uncompressedSize;
    return true;
}

ZipMemberRead ZipReader::readCurrent(QIODevice &out, qint64 cap)
{
    if (!d->opened || d->empty || !d->zip.hasCurrentFile())
        return ZipMemberRead::CannotOpen;
    if (d->buffer.empty())
        d->buffer.resize(std::size_t(d->chunkBytes));
    return ZipEntries::readCurrent(
        d->zip, cap, d->buffer.data(), qint64(d->buffer.size()),
        [&out](const char *data, qint64 size) { return out.write(data, size) == size; });
}
