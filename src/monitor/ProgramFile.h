#pragma once

#include "ProgramEvents.h"
#include "ProgramRunScan.h"

#include <QByteArray>
#include <QMap>
#include <QString>

class QIODevice;

class JobContext;

namespace monitor {

enum class TextCheck { Text, NotText, CannotOpen };

// Whether the first 4096 bytes look like a text program: empty, a byte-order mark, or only
// text and control bytes (with UTF-16 without a mark recognised by its zero bytes).
TextCheck checkTextProgram(QIODevice &file);
TextCheck checkTextProgram(const QString &path);

// The job data of a program's ";@FNK|" header.
struct ProgramHeader
{
    struct Toolpath
    {
        int number = -1;
        int toolNumber = -1;
        QString name;
    };

    QMap<int, QString> toolNames;
    QMap<int, Toolpath> toolpaths;
    QString materialId;
    double stockLength = 0;
    double stockWidth = 0;
    double stockHeight = 0;
    // 0..4, -1 when none.
    int originIndex = -1;
};

// Reads the header when the first line is exactly ";@FNK|BEGIN", up to its END record or
// kMaxHeaderLines lines; anything else gives an empty header.
ProgramHeader parseProgramHeader(QIODevice &file);
constexpr int kMaxHeaderLines = 100;

// What the checks before a run take from a program.
struct ProgramChecks
{
    ProgramHeader header;
    ProgramEvents events;
    ProgramRunScan runScan;
    // Of every byte read, hex.
    QString md5;
};

// Reads the file from where it stands to its end once for the header, the events and the
// run scan, as each reads on its own, and the MD5 of what it read. False when the read fails
// or the job is cancelled; checks are then left as they were.
bool readProgramChecks(QIODevice &file, ProgramChecks &checks, const JobContext *job = nullptr);

} // namespace monitor
