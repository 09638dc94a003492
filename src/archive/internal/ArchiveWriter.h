#pragma once

#include "internal/CopyBuffer.h"

#include <quazip/quazip.h>

#include <QFile>
#include <QFileDevice>
#include <QSaveFile>
#include <QString>

namespace ZipIo {

// An archive under construction. It is written to a temporary file beside the
// target, unbuffered so every write error reaches the zip library at once, and
// renamed over the target only by commit(); destroying it uncommitted removes
// the temporary file and leaves the target as it was.
class ArchiveWriter
{
public:
    explicit ArchiveWriter(const QString &zipPath);
    ~ArchiveWriter();

    ArchiveWriter(const ArchiveWriter &) = delete;
    ArchiveWriter &operator=(const ArchiveWriter &) = delete;

    bool openFile();
    bool openZip();

    bool addFolder(const QString &entryName, const QString &folderPath);
    // Adds `source`, already open for reading. A read failure leaves a broken
    // entry behind, so the caller must not commit after one.
    // `stored`: written as is, for data that is compressed already.
    CopyResult addFile(const QString &entryName, QFile &source, CopyBuffer &buffer,
                       bool stored = false);
    bool addData(const QString &entryName, const QByteArray &data, bool stored = false);
    // Adds a member deflated beforehand (ZipUtil::deflateMember) as addData adds it.
    bool addDeflated(const QString &entryName, const QByteArray &deflated, qint64 inflatedSize,
                     quint32 crc, bool text);

    // Writes the central directory; the target is not touched yet.
    void closeZip() { m_zip.close(); }
    int zipError() const { return m_zip.getZipError(); }
    QFileDevice::FileError fileError() const { return m_file.error(); }
    QString fileErrorString() const { return m_file.errorString(); }

    // Syncs and renames the finished archive over the target.
    bool commit();

private:
    QSaveFile m_file;
    QuaZip m_zip;
    bool m_committed = false;
};

} // namespace ZipIo
