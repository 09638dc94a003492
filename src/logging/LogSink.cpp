#include "LogSink.h"

#include "internal/LogStreamBuf.h"
#include "internal/LogFileWriter.h"

#include <platform/RuntimeFolder.h>
#include <platform/AppDataPaths.h>

#include <QDateTime>

#include <iostream>

namespace {

const char kLogFolder[] = "logs/";
const char kLogFilePrefix[] = "log_";

// The writer is created before the stream buffer, so it outlives it: the
// buffer's last flush at exit still reaches the file. The file is never
// closed explicitly.
std::unique_ptr<LogFiles::LogFileWriter> &writer()
{
    static std::unique_ptr<LogFiles::LogFileWriter> instance;
    return instance;
}

// Owns the buffer behind std::cout and hands std::cout its old buffer back
// before it goes, since std::cout is flushed after our statics are gone.
struct CoutRedirect
{
    LogStreamBuf buffer;
    std::streambuf *previous = nullptr;

    CoutRedirect() { previous = std::cout.rdbuf(&buffer); }
    ~CoutRedirect() { std::cout.rdbuf(previous); }
};

} // namespace

QString logFilePrefix()
{
    return AppDataPaths::path(QLatin1String(kLogFolder)) + QLatin1String(kLogFilePrefix);
}

void installLogSink()
{
    if (writer())
        return;
    const QString folder = AppDataPaths::path(QLatin1String(kLogFolder));
    // The logs hold request ids, paths and the login state: the user's alone, like the files.
    if (!RuntimeFolder::ensureOwnerOnly(folder))
        return;
    const QDateTime now = QDateTime::currentDateTime();
    LogFiles::removeOldLogs(folder, now);

    auto candidate = std::make_unique<LogFiles::LogFileWriter>(logFilePrefix());
    if (!candidate->open(now))
        return;
    writer() = std::move(candidate);
    qInstallMessageHandler(logMessageHandler);
    static CoutRedirect redirect;
}

void logMessageHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const QDateTime now = QDateTime::currentDateTime();
    if (writer()) {
        writer()->write(type, context, message, now);
        return;
    }
    LogFiles::LogFileWriter unopened{QString()};
    unopened.write(type, context, message, now);
}
