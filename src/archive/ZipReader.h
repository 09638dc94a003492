#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <memory>

class QIODevice;

// One member as the archive's central directory declares it. Nothing here
// has been checked against the member's data.
struct ZipMemberInfo
{
    // The name's bytes as stored; UTF-8 when hasUtf8Name(), otherwise in
    // whatever code page the archiver used.
    QByteArray rawName;
    // rawName read as UTF-8, the encoding this program writes.
    QString name;
    // General purpose flags of the directory record.
    quint16 flags = 0;
    // 0 stored, 8 deflated; readCurrent opens no other method.
    quint16 method = 0;
    // The high 16 bits hold a Unix mode when the archiver set one; bit 4 is
    // the MS-DOS folder attribute.
    quint32 externalAttributes = 0;
    quint64 compressedSize = 0;
    // What the member claims to inflate to. readCurrent never passes on more.
    quint64 declaredSize = 0;

    // General purpose flag bits 0 and 11.
    static constexpr quint16 kEncryptedFlag = 0x0001;
    static constexpr quint16 kUtf8NameFlag = 0x0800;

    bool isEncrypted() const { return (flags & kEncryptedFlag) != 0; }
    bool hasUtf8Name() const { return (flags & kUtf8NameFlag) != 0; }
};

// How reading one member ended.
enum class ZipMemberRead
{
    Ok,
    // The member declares more than the cap; nothing was inflated.
    TooLarge,
    // Its local header or data cannot be opened (damaged header, encryption,
    // an unknown method); nothing was written.
    CannotOpen,
    // CRC mismatch, unreadable data, or data that ends before or runs past
    // the declared size. What was written before is not to be trusted.
    Damaged,
    // The output took less than it was given.
    WriteFailed,
};

// Reads a zip archive from outside member by member, in directory order, so
// a caller can check what each member declares before anything of it is
// inflated. Reading passes on no more than the member declares and never
// more than the cap the caller gives, so checked declared sizes bound what
// reading may cost. An archive without members (the end record alone) opens
// with none. Not shared between threads; any thread may own one.
class ZipReader
{
public:
    // Pieces of member data are handed on in chunks of this size.
    static constexpr qint64 kDefaultChunkBytes = 64 * 1024;

    explicit ZipReader(const QString &zipPath, qint64 chunkBytes = kDefaultChunkBytes);
    ~ZipReader();

    ZipReader(const ZipReader &) = delete;
    ZipReader &operator=(const ZipReader &) = delete;

    // False when the file is missing or is not a zip archive.
    bool open();
    // The number of members the directory declares; negative when it cannot
    // tell. Counting the walk's steps against it finds a damaged directory.
    int memberCount() const;

    // Walks the directory: the first member, then the next. False at the end
    // of the directory or where it is damaged (see directoryDamaged()).
    bool toFirst();
    bool toNext();
    // True when the walk stopped at a damaged record rather than at the end.
    bool directoryDamaged() const;

    // The current member's directory record; false when it cannot be read.
    bool current(ZipMemberInfo &info) const;

    // Inflates the current member into `out`, which must be open for
    // writing, refusing it when it declares more than `cap` bytes.
    ZipMemberRead readCurrent(QIODevice &out, qint64 cap);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
