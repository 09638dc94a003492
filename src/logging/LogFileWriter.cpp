/*
 * Writes log lines to a time-stamped text file, starts a new file when the day changes and deletes
 * old ones. Each line is flushed as it is written, or goes to stderr when no file is open. One
 * mutex covers the file, its name and the last day written, so threads can share a writer.
 */
#include "internal/LogFileWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMessageLogContext>
#include <QMutexLocker>

#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace LogFiles {

const char kFileTimeFormat[] = "yyyy-MM-dd-hh-mm-ss";
const char kLineTimeFormat[] = "yyyy-MM-dd hh:mm:ss ddd";

namespace {

// The numbers follow the argument order in formatLine, not the position: %6 is the time, printed
// second.
const char kLineFormat[] = "%1 | %6 | %2:%3, %4 | %5\n";
const char kSuffix[] = ".txt";
const char kOldSuffix[] = "txt";
const char kOpenFailed[] = "open log failed";
constexpr int kKeepDays = 7;

QString lineTimeStamp(const QDateTime &now)
{
    // Day names in the user's language, as the rest of the desktop shows them.
    return QLocale::system().toString(now, QLatin1String(kLineTimeFormat));
}

// Opens `path` for appending, created owner-only (0600). The log holds request ids, paths and
// the login state: a file an older run left wider is narrowed, and one that is no plain file
// of this user is not written to.
std::unique_ptr<QFile> openOwnerOnly(const QString &path)
{
    // O_NOFOLLOW makes the open fail if the last path component is a symbolic link. The mode
    // counts only when the file is created, hence the permission check below.
    const int fd = ::open(QFile::encodeName(path).constData(),
                          O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd < 0)
        return nullptr;
    struct stat info {};
    // Checks the open descriptor, not the path, so the result holds for the very file being
    // written. The order matters: fchmod runs only on a regular file of this user, for example to
    // take 0640 down to 0600.
    const bool ours = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)
                      && info.st_uid == ::geteuid()
                      && ((info.st_mode & 07777) == (S_IRUSR | S_IWUSR)
                          || ::fchmod(fd, S_IRUSR | S_IWUSR) == 0);
    auto file = std::make_unique<QFile>();
    // When the checks fail no QFile has taken over the descriptor, so it is closed by hand; after
    // a successful open, AutoCloseHandle leaves that to the QFile.
    if (!ours
        || !file->open(fd, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text,
                       QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return nullptr;
    }
    return file;
}

} // namespace

QString fileName(const QString &prefix, const QDateTime &now)
{
    // The name is exact to the second, so two opens within one second append to the same file.
    return prefix + now.toString(QLatin1String(kFileTimeFormat)) + QLatin1String(kSuffix);
}

const char *levelName(QtMsgType type)
{
    // Labels are padded to eight characters to keep the columns aligned.
    switch (type) {
    case QtDebugMsg:
        return "Debug   ";
    case QtWarningMsg:
        return "Warning ";
    case QtCriticalMsg:
        return "Critical";
    case QtFatalMsg:
        return "Fatal   ";
    case QtInfoMsg:
        return "Info    ";
    }
    return "Debug   ";
}

QString formatLine(QtMsgType type, const char *file, int line, const char *function,
                   const QString &message, const QDateTime &now)
{
    // One arg() call with all values substitutes in a single pass, so a "%1" inside the message
    // stays as text.
    return QString::fromLatin1(kLineFormat)
        .arg(QLatin1String(levelName(type)), QString::fromUtf8(file ? file : ""),
             QString::number(line), QString::fromUtf8(function ? function : ""), message,
             lineTimeStamp(now));
}

void removeOldLogs(const QString &folder, const QDateTime &now)
{
    const QDateTime cutOff = now.addDays(-kKeepDays);
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                                   QDir::Unsorted);
    for (const QFileInfo &entry : entries) {
        // Age comes from the modification time, not the name; a file exactly seven days old stays.
        if (entry.suffix() == QLatin1String(kOldSuffix) && entry.lastModified() < cutOff)
            QFile::remove(entry.absoluteFilePath());
    }
}

LogFileWriter::LogFileWriter(QString prefix)
    : m_prefix(std::move(prefix))
{
}

bool LogFileWriter::open(const QDateTime &now)
{
    QMutexLocker lock(&m_mutex);
    const QString name = fileName(m_prefix, now);
    // Opened into a local first, so a failure leaves the current file and name in use.
    auto file = openOwnerOnly(name);
    if (!file)
        return false;
    m_file = std::move(file);
    m_fileName = name;
    return true;
}

void LogFileWriter::write(QtMsgType type, const QMessageLogContext &context,
                          const QString &message, const QDateTime &now)
{
    QMutexLocker lock(&m_mutex);
    const int day = now.date().day();
    // -1 stands for no earlier write, so the first message stays in the file that open() chose.
    if (m_lastDay != -1 && m_lastDay != day) {
        if (m_file)
            m_file->close();
        m_fileName = fileName(m_prefix, now);
        m_file = openOwnerOnly(m_fileName);
        if (!m_file)
            std::fputs(kOpenFailed, stderr);
    }
    // Set even after a failed switch, so the next attempt waits for another day change and
    // messages go to stderr meanwhile.
    m_lastDay = day;

    if (m_file && m_file->isOpen()) {
        const QByteArray bytes =
            formatLine(type, context.file, context.line, context.function, message, now)
                .toLocal8Bit();
        m_file->write(bytes);
        // Hands the line to the system at once, so it survives a crash of the process.
        m_file->flush();
        return;
    }
    // No usable file (also after a failed switch): keep the message on stderr
    // rather than dropping it.
    std::fprintf(stderr, "%s | %s | %s:%u, %s | %s\n", levelName(type),
                 lineTimeStamp(now).toLocal8Bit().constData(),
                 context.file ? context.file : "", static_cast<unsigned>(context.line),
                 context.function ? context.function : "", message.toLocal8Bit().constData());
}

QString LogFileWriter::currentFileName() const
{
    QMutexLocker lock(&m_mutex);
    return m_file ? m_fileName : QString();
}

} // namespace LogFiles
