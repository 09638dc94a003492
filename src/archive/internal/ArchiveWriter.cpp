#include "internal/ArchiveWriter.h"

#include "internal/ZipEntries.h"

#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

namespace ZipIo {

ArchiveWriter::ArchiveWriter(const QString &zipPath) : m_file(zipPath), m_zip(&m_file)
{
    m_zip.setAutoClose(false);
    m_zip.setZip64Enabled(true);
    m_zip.setUtf8Enabled(true);
    ZipEntries::useUtf8Names(m_zip);
}

ArchiveWriter::~ArchiveWriter()
{
    // Cancel first so closing the zip below writes nothing more.
    if (!m_committed)
        m_file.cancelWriting();
    m_zip.close();
}

bool ArchiveWriter::openFile()
{
    return m_file.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

bool ArchiveWriter::openZip()
{
    return m_zip.open(QuaZip::mdCreate);
}

bool ArchiveWriter::addFolder(const QString &entryName, const QString &folderPath)
{
    QuaZipFile entry(&m_zip);
    if (!entry.open(QIODevice::WriteOnly, QuaZipNewInfo(entryName, folderPath)))
        return false;
    entry.close();
    return entry.getZipError() == ZIP_OK;
}

namespace {

QuaZipNewInfo memberInfo(const QString &entryName)
{
    // The modes a file and a folder made with the usual umask get; without them,
    // unzip gives the member no permissions at all.
    QuaZipNewInfo info(entryName);
    QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser |
                                     QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther;
    if (entryName.endsWith(QLatin1Char('/')))
        permissions |= QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther;
    info.setPermissions(permissions);
    return info;
}

bool openEntry(QuaZipFile &entry, const QuaZipNewInfo &info, bool stored)
{
    if (stored)
        return entry.open(QIODevice::WriteOnly, info, nullptr, 0, 0, 0);
    return entry.open(QIODevice::WriteOnly, info);
}

// Writes the whole of `data` to an open entry and closes it.
bool writeAndClose(QuaZipFile &entry, const QByteArray &data)
{
    const bool written = entry.write(data) == data.size();
    entry.close();
    return written && entry.getZipError() == ZIP_OK;
}

} // namespace

CopyResult ArchiveWriter::addFile(const QString &entryName, QFile &source, CopyBuffer &buffer,
                                  bool stored)
{
    QuaZipFile entry(&m_zip);
    if (!openEntry(entry, QuaZipNewInfo(entryName, source.fileName()), stored))
        return CopyResult::WriteFailed;
    const CopyResult copied = copyStream(source, entry, buffer);
    entry.close();
    if (copied == CopyResult::Ok && entry.getZipError() != ZIP_OK)
        return CopyResult::WriteFailed;
    return copied;
}

bool ArchiveWriter::addData(const QString &entryName, const QByteArray &data, bool stored)
{
    const QuaZipNewInfo info = memberInfo(entryName);
    QuaZipFile entry(&m_zip);
    if (!openEntry(entry, info, stored))
        return false;
    return writeAndClose(entry, data);
}

bool ArchiveWriter::addDeflated(const QString &entryName, const QByteArray &deflated,
                                qint64 inflatedSize, quint32 crc, bool text)
{
    QuaZipNewInfo info = memberInfo(entryName);
    info.uncompressedSize = ulong(inflatedSize);
    // As the zip library marks what its deflating took for text.
    info.internalAttr = text ? 1 : 0;
    QuaZipFile entry(&m_zip);
    // Raw: the data goes in as it is, under the deflate method and the default level's flags.
    if (!entry.open(QIODevice::WriteOnly, info, nullptr, crc, Z_DEFLATED, Z_DEFAULT_COMPRESSION,
                    true))
        return false;
    return writeAndClose(entry, deflated);
}

bool ArchiveWriter::commit()
{
    m_committed = m_file.commit();
    return m_committed;
}

} // namespace ZipIo
