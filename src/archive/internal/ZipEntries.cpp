#include "internal/ZipEntries.h"

#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

namespace ZipEntries {

namespace {

// Piece size of readCurrent into a QByteArray.
constexpr qint64 kByteArrayPiece = 256 * 1024;
// The most readCurrent into a QByteArray reserves on the word of the entry's header.
constexpr qint64 kReserveAtOnce = 16 * 1024 * 1024;

} // namespace

namespace {

// Without a password the zip library would hand on the cipher text as data, and it opens
// methods it cannot inflate: only plain stored and deflated members are read.
bool opensMethod(const QuaZipFileInfo64 &info)
{
    return !(info.flags & ZipMemberInfo::kEncryptedFlag) &&
           (info.method == 0 || info.method == Z_DEFLATED);
}

// Reads the current entry: `room(total, declared)` gives where the piece after `total` bytes
// goes and how much is asked for (one byte past the declared size is asked for at the end, to
// catch data that runs on; the zip library may cut it off itself); `sink` takes each piece.
template <typename Room, typename Sink>
EntryRead readPieces(QuaZip &zip, qint64 cap, Room &&room, Sink &&sink)
{
    QuaZipFileInfo64 info;
    if (!zip.getCurrentFileInfo(&info))
        return EntryRead::Damaged;
    if (cap < 0 || info.uncompressedSize > quint64(cap))
        return EntryRead::TooLarge;
    if (!opensMethod(info))
        return EntryRead::CannotOpen;
    const qint64 declared = qint64(info.uncompressedSize);

    QuaZipFile entry(&zip);
    if (!entry.open(QIODevice::ReadOnly))
        return EntryRead::CannotOpen;
    qint64 total = 0;
    EntryRead outcome = EntryRead::Ok;
    for (;;) {
        const std::pair<char *, qint64> piece = room(total, declared);
        const qint64 got = entry.read(piece.first, piece.second);
        if (got < 0) {
            outcome = EntryRead::Damaged;
            break;
        }
        if (got == 0)
            break;
        total += got;
        if (total > declared) {
            outcome = EntryRead::Damaged;
            break;
        }
        if (!sink(piece.first, got)) {
            outcome = EntryRead::WriteFailed;
            break;
        }
    }
    // Closing checks the CRC of everything read, but only of a complete read.
    entry.close();
    if (outcome == EntryRead::Ok && (total != declared || entry.getZipError() != UNZ_OK))
        outcome = EntryRead::Damaged;
    return outcome;
}

// Reads a member of `declared` bytes whole into `out` (room for exactly that): its stored
// bytes in one piece, inflated and checked in one pass each, which is several times faster
// than the zip library's piecewise inflate and CRC. Nothing is read unless the stored size is
// one a deflate stream of that many bytes can have; nullopt then, and the caller streams it.
std::optional<EntryRead> readWhole(QuaZip &zip, const QuaZipFileInfo64 &info, char *out,
                                   qint64 declared)
{
    // Incompressible data costs a deflater at most an eighth more (nine bits a literal) and a
    // few bytes a block; the slack covers a header or two.
    const quint64 bound = quint64(declared) + quint64(declared) / 8 + 1024;
    // An empty member is not inflated at all.
    if (declared == 0 || info.compressedSize > bound)
        return std::nullopt;
    if (!opensMethod(info))
        return EntryRead::CannotOpen;
    const bool stored = info.method == 0;
    if (stored && info.compressedSize != quint64(declared))
        return EntryRead::Damaged;
    QuaZipFile entry(&zip);
    int method = 0, level = 0;
    // Raw: the bytes as stored, neither inflated nor checked by the zip library.
    if (!entry.open(QIODevice::ReadOnly, &method, &level, true))
        return EntryRead::CannotOpen;
    const qint64 packed = qint64(info.compressedSize);
    std::vector<char> deflated;
    char *in = out;
    if (!stored) {
        deflated.resize(std::size_t(packed));
        in = deflated.data();
    }
    // Short when the file ends before the size its directory gives.
    const qint64 got = packed > 0 ? entry.read(in, packed) : 0;
    entry.close();
    if (got != packed || entry.getZipError() != UNZ_OK)
        return EntryRead::Damaged;
    if (!stored) {
        struct Decompressor
        {
            libdeflate_decompressor *d = libdeflate_alloc_decompressor();
            ~Decompressor() { libdeflate_free_decompressor(d); }
        } inflater;
        if (!inflater.d)
            return EntryRead::Damaged;
        // Never writes past the declared size; without a place for the inflated size it
        // takes nothing but exactly that many bytes, so data that ends early or runs on is
        // refused.
        if (libdeflate_deflate_decompress(inflater.d, in, std::size_t(packed), out,
                                          std::size_t(declared), nullptr) != LIBDEFLATE_SUCCESS)
            return EntryRead::Damaged;
    }
    if (libdeflate_crc32(0, out, std::size_t(declared)) != info.crc)
        return EntryRead::Damaged;
    return EntryRead::Ok;
}

} // namespace

EntryRead readCurrent(QuaZip &zip, qint64 cap, char *buffer, qint64 bufferSize,
                      const EntrySink &sink)
{
    return readPieces(
        zip, cap,
        [&](qint64 total, qint64 declared) {
            return std::make_pair(buffer, std::min(bufferSize, declared - total + 1));
        },
        sink);
}

EntryRead readCurrent(QuaZip &zip, qint64 cap, QByteArray &data)
{
    // Room the caller reserved is kept and filled in place.
    data.resize(0);
    // What the entry declares is taken at once when that is within its cap and modest, and
    // inflated straight into place; a larger claim is believed only as its data arrives.
    QuaZipFileInfo64 info;
    if (zip.getCurrentFileInfo(&info) && cap >= 0 && info.uncompressedSize <= quint64(cap) &&
        info.uncompressedSize <= quint64(kReserveAtOnce)) {
        data.resize(int(info.uncompressedSize));
        if (const std::optional<EntryRead> whole =
                readWhole(zip, info, data.data(), qint64(info.uncompressedSize))) {
            if (*whole != EntryRead::Ok)
                data.clear();
            return *whole;
        }
        // Where a byte past the declared size would go.
        char past = 0;
        const EntryRead outcome = readPieces(
            zip, cap,
            [&](qint64 total, qint64 declared) {
                return total < declared ? std::make_pair(data.data() + total, declared - total)
                                        : std::make_pair(&past, qint64(1));
            },
            [](const char *, qint64) { return true; });
        if (outcome != EntryRead::Ok)
            data.clear();
        return outcome;
    }
    std::vector<char> buffer(kByteArrayPiece);
    const EntryRead outcome = readCurrent(zip, cap, buffer.data(), qint64(buffer.size()),
                                          [&data](const char *piece, qint64 size) {
                                              data.append(piece, int(size));
                                              return true;
                                          });
    if (outcome != EntryRead::Ok)
        data.clear();
    return outcome;
}

ZipErrorCode checkDeclaredSizes(QuaZip &zip, const ZipLimits &limits, QString *offender)
{
    quint64 total = 0;
    const bool any = zip.getEntriesCount() > 0;
    for (bool more = any && zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        if (!zip.getCurrentFileInfo(&info))
            return ZipDamagedArchive;
        const qint64 cap = limits.capFor(info.name);
        if (cap < 0 || info.uncompressedSize > quint64(cap)) {
            if (offender)
                *offender = info.name;
            return ZipEntryTooLarge;
        }
        // Each term is at most a qint64 cap, so the sum stays far from wrapping
        // as long as it is checked after every step.
        total += info.uncompressedSize;
        if (limits.totalBytes < 0 || total > quint64(limits.totalBytes))
            return ZipArchiveTooLarge;
    }
    if (any && zip.getZipError() != UNZ_OK)
        return ZipDamagedArchive;
    return ZipNoError;
}

} // namespace ZipEntries
