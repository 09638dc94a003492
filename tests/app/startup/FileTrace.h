#pragma once

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

namespace fenrik::test {

// The arguments that run a program under strace, following its threads and children, with
// every call that looks a file up by name written to `log` and names kept whole.
inline QStringList fileTraceArguments(const QString &log, const QString &program,
                                      const QStringList &arguments)
{
    // Not --seccomp-bpf: faster, but under load it lost a found lookup now and then.
    QStringList args = {QStringLiteral("-f"),
                        QStringLiteral("-qq"),
                        QStringLiteral("-s"),
                        QStringLiteral("4096"),
                        QStringLiteral("-e"),
                        QStringLiteral("trace=open,openat,stat,lstat,newfstatat,statx,access,"
                                       "faccessat,faccessat2"),
                        QStringLiteral("-e"),
                        QStringLiteral("signal=none"),
                        QStringLiteral("-o"),
                        log,
                        program};
    return args + arguments;
}

// One name a traced call looked up and whether it was there.
struct FileLookup
{
    QString path;
    bool found = false;
    // Given relative to the working folder (not to an open folder's descriptor).
    bool relativeToWorkingFolder = false;
};

// The lookups of an strace log written with fileTraceArguments, read as the log grows: each
// read parses only the whole lines written since the last. The calls split by another thread
// ("<unfinished ...>" then "<... resumed>") are joined by their process id.
class FileLookupLog
{
public:
    explicit FileLookupLog(const QString &log) : file_(log) {}

    // The lookups of the lines written since the last call.
    QList<FileLookup> readNew()
    {
        QList<FileLookup> lookups;
        if (!file_.isOpen() && !file_.open(QIODevice::ReadOnly))
            return lookups;
        static const QRegularExpression call(QStringLiteral(
            R"(^(\d+)\s+(\w+)\((AT_FDCWD, |(\d+), )?"((?:[^"\\]|\\.)*)\"(.*)$)"));
        static const QRegularExpression resumed(
            QStringLiteral(R"(^(\d+)\s+<\.\.\. \w+ resumed>(.*)$)"));
        // The result after the call's last parenthesis. strace pads short lines to put it in
        // its column: a call resumed after another thread's ("<... openat resumed>)    = 20")
        // always is.
        static const QRegularExpression result(QStringLiteral(R"(^.*\)\s+= (\S+)(.*)$)"));
        const auto finish = [&lookups](FileLookup lookup, const QString &tail) {
            const QRegularExpressionMatch r = result.match(tail);
            if (!r.hasMatch())
                return;
            lookup.found = !r.captured(1).startsWith(QLatin1Char('-'));
            // Only a missing name counts as not found; a refused one was there.
            if (!lookup.found && !r.captured(2).startsWith(QStringLiteral(" ENOENT ")))
                lookup.found = true;
            lookups << lookup;
        };
        while (true) {
            const qint64 start = file_.pos();
            const QByteArray raw = file_.readLine();
            if (raw.isEmpty())
                break;
            if (!raw.endsWith('\n')) {
                // strace is still writing this line: read it whole next time.
                file_.seek(start);
                break;
            }
            const QString line = QString::fromUtf8(raw).trimmed();
            const QRegularExpressionMatch m = call.match(line);
            if (m.hasMatch()) {
                FileLookup lookup;
                lookup.path = m.captured(5);
                lookup.relativeToWorkingFolder =
                    !lookup.path.startsWith(QLatin1Char('/')) && m.captured(4).isEmpty();
                if (!m.captured(4).isEmpty() && !lookup.path.startsWith(QLatin1Char('/')))
                    continue; // relative to a folder it opened: the folder was looked up already
                const QString tail = m.captured(6);
                if (tail.endsWith(QStringLiteral("<unfinished ...>")))
                    pending_.insert(m.captured(1), lookup);
                else
                    finish(lookup, tail);
                continue;
            }
            const QRegularExpressionMatch r = resumed.match(line);
            if (r.hasMatch() && pending_.contains(r.captured(1)))
                finish(pending_.take(r.captured(1)), r.captured(2));
        }
        return lookups;
    }

private:
    QFile file_;
    QHash<QString, FileLookup> pending_;
};

// The lookups of a finished strace log.
inline QList<FileLookup> fileLookups(const QString &log)
{
    return FileLookupLog(log).readNew();
}

} // namespace fenrik::test
