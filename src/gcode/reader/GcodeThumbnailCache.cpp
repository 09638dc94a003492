/*
 * Finds the thumbnail block that closes a G-code file and, when some of its lines lack a leading
 * semicolon or are too long, writes a corrected copy into a cache folder; the user's file is only
 * read. normalizeThumbnailBlock drives it: a remembered answer first, then collectEdits on the
 * block found by locateBlock, then applyEdits to stream the copy. The open file's position is
 * shared between the steps, since locateBlock leaves it where collectEdits starts reading. Answers
 * are kept in memory for all threads behind one mutex.
 */
#include "internal/GcodeThumbnailCache.h"

#include "../internal/GcodeKeys.h"
#include "internal/GcodeText.h"
#include "internal/Log.h"

#include <platform/AppDataPaths.h>
#include <platform/RuntimeFolder.h>

#include <QCache>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <mutex>

namespace {

constexpr qint64 kBackwardChunk = 64 * 1024;
constexpr qint64 kCopyChunk = 1024 * 1024;
// Counts the payload only: with its semicolon an accepted line may be one character longer.
constexpr int kPayloadPerLine = GcodeKeys::kThumbnailLineLength;
constexpr int kRememberedFiles = 64;

const QByteArray kBeginMarker(GcodeKeys::kThumbnailBegin.data(),
                              int(GcodeKeys::kThumbnailBegin.size()));
const QByteArray kEndMarker(GcodeKeys::kThumbnailEnd.data(), int(GcodeKeys::kThumbnailEnd.size()));

struct RememberedFile
{
    // Taken before the file was read; the entry counts only while the file still has this stamp.
    GcodeThumbnailStamp stamp;
    QString loadPath;
};

std::mutex &rememberedMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Hold rememberedMutex for the call and for as long as an entry's pointer is used: the cache owns
// its entries and deletes them on eviction.
QCache<QString, RememberedFile> &remembered()
{
    static QCache<QString, RememberedFile> cache(kRememberedFiles);
    return cache;
}

// A short read counts as a failure, so callers may index `out` up to `count`.
bool readAt(QFile &file, qint64 offset, qint64 count, QByteArray &out)
{
    if (!file.seek(offset))
        return false;
    out = file.read(count);
    return out.size() == count;
}

// The copy of one user file: named by its canonical path, with its suffix kept.
QString copyPathFor(const QString &canonicalPath)
{
    // The hash turns a path of any length into one flat file name, and the same source gets the
    // same name again, so a newer copy replaces the older.
    const QByteArray hash =
        QCryptographicHash::hash(canonicalPath.toUtf8(), QCryptographicHash::Sha1).toHex();
    const QString suffix = QFileInfo(canonicalPath).suffix();
    return GcodeThumbnailCache::copyFolder() + QLatin1Char('/') + QString::fromLatin1(hash) +
           (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
}

bool writeNormalisedCopy(QFile &source, const QString &copyPath,
                         const std::vector<GcodeThumbnailEdit> &edits)
{
    if (!RuntimeFolder::ensureOwnerOnly(GcodeThumbnailCache::copyFolder()))
        return false;
    if (!GcodeThumbnailCache::applyEdits(source, copyPath, edits))
        return false;
    return QFile::setPermissions(copyPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace

QString GcodeThumbnailCache::copyFolder()
{
    return AppDataPaths::cacheDir() + QStringLiteral("/gcode-thumbnails");
}

GcodeThumbnailStamp GcodeThumbnailCache::fileStamp(const QFileInfo &info)
{
    return GcodeThumbnailStamp{info.size(), info.lastModified(), info.metadataChangeTime()};
}

// On false `loadPath` is left untouched. A file without a block, or with one already in form,
// succeeds with its own path.
bool GcodeThumbnailCache::normalizeThumbnailBlock(const QString &path, QString *loadPath)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcGcodeReader) << "Cannot read thumbnail source:" << path << file.errorString();
        return false;
    }
    const QFileInfo info(path);
    const QString key = info.canonicalFilePath();
    const GcodeThumbnailStamp before = fileStamp(info);
    {
        std::lock_guard<std::mutex> lock(rememberedMutex());
        if (RememberedFile *entry = remembered().object(key)) {
            // The copy may have been deleted from the cache folder meanwhile; the entry is then
            // dropped and the file scanned again.
            if (entry->stamp == before && QFileInfo::exists(entry->loadPath)) {
                if (loadPath)
                    *loadPath = entry->loadPath;
                return true;
            }
            remembered().remove(key);
        }
    }

    // Scanning and copying run without the lock, so a large file does not hold up lookups of
    // others. Two threads may do the same file; the later insert replaces the earlier.
    std::vector<GcodeThumbnailEdit> edits;
    if (!collectEdits(file, edits))
        return false;
    // A fresh QFileInfo is needed, as `info` keeps the values it has cached. A differing stamp
    // means the offsets may no longer fit the file.
    if (fileStamp(QFileInfo(path)) != before)
        return false;

    QString result = path;
    if (!edits.empty()) {
        result = copyPathFor(key);
        if (!writeNormalisedCopy(file, result, edits)) {
            qCWarning(lcGcodeReader) << "Cannot normalize thumbnail source:" << path;
            return false;
        }
        qCInfo(lcGcodeReader) << "thumbnail block of" << path << "normalised into" << result;
    }
    {
        std::lock_guard<std::mutex> lock(rememberedMutex());
        // Only successes are remembered, so a failed file is tried again on the next call.
        remembered().insert(key, new RememberedFile{before, result}, 1);
    }
    if (loadPath)
        *loadPath = result;
    return true;
}

// Returns 0 with the file at the first payload line and `endOffset` at the end marker, 1 when the
// last non-empty line is not the end marker, 2 when a read fails or no begin marker precedes it.
int GcodeThumbnailCache::locateBlock(QFile &file, qint64 &endOffset)
{
    // The end of the last line that is not empty.
    qint64 end = file.size();
    bool found = false;
    while (end > 0 && !found) {
        const qint64 from = qMax<qint64>(0, end - kBackwardChunk);
        QByteArray chunk;
        if (!readAt(file, from, end - from, chunk))
            return 2;
        int i = chunk.size();
        while (i > 0 && (chunk[i - 1] == '\n' || chunk[i - 1] == '\r'))
            --i;
        found = i > 0;
        end = from + i;
    }
    const qint64 markerLength = kEndMarker.size();
    if (end < markerLength)
        return 1;
    const qint64 markerStart = end - markerLength;
    // Takes one byte more than the marker, to see that a line feed stands before it; a marker at
    // offset 0 has no such byte.
    const qint64 from = qMax<qint64>(0, markerStart - 1);
    QByteArray tail;
    if (!readAt(file, from, end - from, tail))
        return 2;
    if (!tail.endsWith(kEndMarker) || (markerStart > 0 && tail[0] != '\n'))
        return 1;

    // The last begin marker before it that starts a line and ends one.
    const qint64 overlap = kBeginMarker.size() + 2;
    qint64 high = markerStart;
    while (high > 0) {
        const qint64 low = qMax<qint64>(0, high - kBackwardChunk);
        const qint64 readEnd = qMin(markerStart, high + overlap);
        QByteArray chunk;
        if (!readAt(file, low, readEnd - low, chunk))
            return 2;
        int at = chunk.size() - 1;
        // The test for at >= 0 must come first: lastIndexOf takes -1 as the last character and
        // would search the chunk again without end.
        while (at >= 0 && (at = chunk.lastIndexOf(kBeginMarker, at)) >= 0) {
            bool startsLine = low + at == 0;
            if (!startsLine && at > 0) {
                startsLine = chunk[at - 1] == '\n';
            } else if (!startsLine) {
                // The marker opens the chunk, so the byte before it has to be read separately.
                QByteArray before;
                if (!readAt(file, low + at - 1, 1, before))
                    return 2;
                startsLine = before[0] == '\n';
            }
            const int after = at + kBeginMarker.size();
            int lineEnd = -1;
            if (after < chunk.size() && chunk[after] == '\n')
                lineEnd = after + 1;
            else if (after + 1 < chunk.size() && chunk[after] == '\r' && chunk[after + 1] == '\n')
                lineEnd = after + 2;
            if (startsLine && lineEnd >= 0) {
                endOffset = markerStart;
                return file.seek(low + lineEnd) ? 0 : 2;
            }
            --at;
        }
        high = low;
    }
    return 2;
}

// True with no edits means there is nothing to change; false means the block cannot be used.
bool GcodeThumbnailCache::collectEdits(QFile &file, std::vector<GcodeThumbnailEdit> &edits)
{
    edits.clear();
    qint64 endOffset = 0;
    const int located = locateBlock(file, endOffset);
    if (located == 1)
        return true;
    if (located == 2)
        return false;
    if (endOffset - file.pos() > GcodeText::kMaxThumbnailBlockBytes) {
        qCInfo(lcGcodeReader) << "thumbnail block of" << file.fileName() << "is"
                              << endOffset - file.pos() << "bytes; not a thumbnail";
        return false;
    }
    while (file.pos() < endOffset) {
        const qint64 start = file.pos();
        QByteArray line = file.readLine(endOffset - start + 1);
        // A line feed stands right before `endOffset`, so the last payload line ends exactly
        // there.
        if (line.isEmpty() || file.pos() > endOffset)
            return false;
        QByteArray lineEnd;
        if (line.endsWith("\r\n"))
            lineEnd = "\r\n";
        else if (line.endsWith('\n'))
            lineEnd = "\n";
        line.chop(lineEnd.size());
        if (line == kEndMarker)
            return false;
        if (line.startsWith(';') && line.size() <= kPayloadPerLine + 1)
            continue;
        const QByteArray payload = line.startsWith(';') ? line.mid(1) : line;
        QByteArray replacement;
        if (payload.isEmpty()) {
            replacement = ";" + lineEnd;
        } else {
            const QByteArray between = lineEnd.isEmpty() ? QByteArray("\n") : lineEnd;
            // With L for kPayloadPerLine, a payload of 2L + 5 characters becomes three lines of L,
            // L and 5, each with its own semicolon; one of exactly 2L becomes two.
            for (int at = 0; at < payload.size(); at += kPayloadPerLine) {
                const bool last = at + kPayloadPerLine >= payload.size();
                replacement += ';' + payload.mid(at, kPayloadPerLine) + (last ? lineEnd : between);
            }
        }
        // Offsets refer to the source and rise without overlap, as applyEdits needs.
        edits.push_back(GcodeThumbnailEdit{start, file.pos() - start, replacement});
    }
    return file.pos() == endOffset;
}

// An edit at offset 40 of length 10 with a 12-byte replacement copies bytes 0 to 39, writes the
// 12, and goes on from 50. QSaveFile puts the result in place only on commit, so a failure leaves
// an earlier copy as it was.
bool GcodeThumbnailCache::applyEdits(QFile &source, const QString &destinationPath,
                                     const std::vector<GcodeThumbnailEdit> &edits)
{
    QSaveFile destination(destinationPath);
    if (!destination.open(QIODevice::WriteOnly) || !source.seek(0))
        return false;
    for (const GcodeThumbnailEdit &edit : edits) {
        if (!copyBytes(source, destination, edit.offset - source.pos()) ||
            destination.write(edit.replacement) != edit.replacement.size() ||
            !source.seek(edit.offset + edit.length)) {
            destination.cancelWriting();
            return false;
        }
    }
    if (!copyBytes(source, destination, source.size() - source.pos())) {
        destination.cancelWriting();
        return false;
    }
    return destination.commit();
}

bool GcodeThumbnailCache::copyBytes(QIODevice &source, QFileDevice &destination, qint64 count)
{
    while (count > 0) {
        const QByteArray chunk = source.read(qMin(count, kCopyChunk));
        // The source ending before `count` bytes is a failure, not a shorter copy.
        if (chunk.isEmpty() || destination.write(chunk) != chunk.size())
            return false;
        count -= chunk.size();
    }
    return true;
}
