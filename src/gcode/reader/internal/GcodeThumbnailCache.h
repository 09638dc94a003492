#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <QtGlobal>

#include <vector>

class QFile;
class QFileDevice;
class QFileInfo;
class QIODevice;

// What identifies one version of a file: its size and both of its times.
struct GcodeThumbnailStamp
{
    qint64 size = -1;
    QDateTime lastModified;
    QDateTime metadataChanged;

    bool operator==(const GcodeThumbnailStamp &other) const
    {
        return size == other.size && lastModified == other.lastModified &&
               metadataChanged == other.metadataChanged;
    }
    bool operator!=(const GcodeThumbnailStamp &other) const { return !(*this == other); }
};

// One line of a thumbnail block to replace: where it is in the file and what replaces it.
struct GcodeThumbnailEdit
{
    qint64 offset = 0;
    // The line's length in the file, its line end included.
    qint64 length = 0;
    QByteArray replacement;
};

// Makes sure the thumbnail block at the end of a G-code file (";(thumbnail_image_begin)",
// lines of image text, ";(thumbnail_image_end)") is in normal form: every line ";" and at
// most 100 characters. The user's file is never written: when its block needs fixing, the
// fixed copy goes into an owner-only folder of the per-user cache, and the caller loads that
// copy instead. Files known to be in normal form, and their copies, are remembered by
// canonical path, size and both file times. Any thread may call it.
class GcodeThumbnailCache
{
public:
    // True when the file has no trailing block or its block is (or, in the copy, has been made)
    // normal; `loadPath` then names the file to load: `path` itself, or the normalised copy.
    // False when the file cannot be read, its block is damaged, it changed while it was read,
    // or the copy cannot be written.
    static bool normalizeThumbnailBlock(const QString &path, QString *loadPath = nullptr);

    // "<cache>/FenrikStudio/gcode-thumbnails", where the normalised copies go.
    static QString copyFolder();

    static GcodeThumbnailStamp fileStamp(const QFileInfo &info);
    // Finds the block that ends `file`: 0 found (its end marker starts at `endOffset` and the
    // file stands at the line after the begin marker), 1 no block, 2 read error or no begin.
    static int locateBlock(QFile &file, qint64 &endOffset);
    // The edits that bring the block of `file` into normal form; false when it is damaged.
    static bool collectEdits(QFile &file, std::vector<GcodeThumbnailEdit> &edits);
    // Writes `source` with `edits` applied to `destinationPath` through a save file: the
    // destination is complete or untouched.
    static bool applyEdits(QFile &source, const QString &destinationPath,
                           const std::vector<GcodeThumbnailEdit> &edits);
    static bool copyBytes(QIODevice &source, QFileDevice &destination, qint64 count);
};
