#pragma once

#include <QByteArray>
#include <QMap>
#include <QString>

class QIODevice;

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

} // namespace monitor
