#include "LogFileWriter.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QMessageLogContext>
#include <QMutexLocker>

#include <cstdio>

namespace LogFiles {

const char kFileTimeFormat[] = "yyyy-MM-dd-hh-mm-ss";
const char kLineTimeFormat[] = "yyyy-MM-dd hh:mm:ss ddd";

namespace {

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

} // namespace

QString fileName(const QString &prefix, const QDateTime &now)
{
    return prefix + now.toString(QLatin1String(kFileTimeFormat)) + QLatin1String(kSuffix);
}

const char *levelName(QtMsgType type)
{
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
    auto file = std::make_unique<QFile>(fileName(m_prefix, now));
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return false;
    m_file = std::move(file);
    return true;
}

void LogFileWriter::write(QtMsgType type, const QMessageLogContext &context,
                          const QString &message, const QDateTime &now)
{
    QMutexLocker lock(&m_mutex);
    const int day = now.date().day();
    if (m_lastDay != -1 && m_lastDay != day) {
        if (m_file)
            m_file->close();
        m_file = std::make_unique<QFile>(fileName(m_prefix, now));
        if (!m_file->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
            std::fputs(kOpenFailed, stderr);
    }
    m_lastDay = day;

    if (m_file && m_file->isOpen()) {
        const QByteArray bytes =
            formatLine(type, context.file, context.line, context.function, message, now)
                .toLocal8Bit();
        m_file->write(bytes);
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
    return m_file ? m_file->fileName() : QString();
}

} // namespace LogFiles
