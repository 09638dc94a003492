#pragma once

#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QString>
#include <QtGlobal>

#include <memory>

class QMessageLogContext;

namespace LogFiles {

// "yyyy-MM-dd-hh-mm-ss", the start time in a log file's name.
extern const char kFileTimeFormat[];
// "yyyy-MM-dd hh:mm:ss ddd", the time stamp of a line.
extern const char kLineTimeFormat[];

// prefix + now in kFileTimeFormat + ".txt".
QString fileName(const QString &prefix, const QDateTime &now);

// One line of the log, line end included:
// "<level, 8 chars> | <time stamp> | <file>:<line>, <function> | <message>\n".
QString formatLine(QtMsgType type, const char *file, int line, const char *function,
                   const QString &message, const QDateTime &now);

// The 8-character level name of a message type.
const char *levelName(QtMsgType type);

// Deletes the files directly in folder whose suffix is exactly "txt" and
// whose last change is more than seven days before now. Failures are ignored.
void removeOldLogs(const QString &folder, const QDateTime &now);

// The open log file with its day switch. All members serialise on one mutex,
// so lines from several threads are written whole and the file switch at
// midnight happens once.
class LogFileWriter
{
public:
    explicit LogFileWriter(QString prefix);

    // Opens the file named after now for appending, owner-only (0600). False if it cannot be
    // opened; the writer then has no file.
    bool open(const QDateTime &now);

    // Writes one message; at the first message of a new day of the month
    // (not the first message of the run) switches to a new file named after now.
    void write(QtMsgType type, const QMessageLogContext &context, const QString &message,
               const QDateTime &now);

    QString currentFileName() const;

private:
    mutable QMutex m_mutex;
    QString m_prefix;
    std::unique_ptr<QFile> m_file;
    // A file opened from a descriptor does not know its name.
    QString m_fileName;
    int m_lastDay = -1;
};

} // namespace LogFiles
