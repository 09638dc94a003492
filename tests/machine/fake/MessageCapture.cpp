/*
 * Records Qt messages while a capture object exists, by putting its own message handler in place
 * of the installed one. Qt takes a plain function as handler, without an object, so the lines live
 * in globals that all captures share, guarded by g_mutex. The queries work on a copy from
 * records(), so the lock is not held while they search.
 */
#include "MessageCapture.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex g_mutex;
std::vector<MessageCapture::Line> g_lines;

} // namespace

MessageCapture::MessageCapture()
{
    {
        // Emptied before the handler goes in, so no line of this capture is lost.
        QMutexLocker lock(&g_mutex);
        g_lines.clear();
    }
    // The module log writes at debug severity; make sure it is not filtered.
    QLoggingCategory::setFilterRules(QStringLiteral("fenrik.machine*=true"));
    m_previous = qInstallMessageHandler(&MessageCapture::handle);
}

MessageCapture::~MessageCapture()
{
    qInstallMessageHandler(m_previous);
    // An empty rule set also drops rules set through this call before the capture began.
    QLoggingCategory::setFilterRules(QString());
}

std::vector<MessageCapture::Line> MessageCapture::records() const
{
    QMutexLocker lock(&g_mutex);
    return g_lines;
}

QStringList MessageCapture::lines() const
{
    QStringList texts;
    for (const Line &line : records())
        texts.append(line.text);
    return texts;
}

bool MessageCapture::contains(const QString &text) const
{
    return !lineWith(text).isEmpty();
}

bool MessageCapture::containsLine(QtMsgType type, const QString &text) const
{
    for (const Line &line : records()) {
        if (line.type == type && line.text == text)
            return true;
    }
    return false;
}

QString MessageCapture::lineWith(const QString &text) const
{
    for (const Line &line : records()) {
        if (line.text.contains(text))
            return line.text;
    }
    return {};
}

void MessageCapture::handle(QtMsgType type, const QMessageLogContext &context,
                            const QString &message)
{
    QMutexLocker lock(&g_mutex);
    g_lines.push_back({type, QString::fromLatin1(context.category), context.file != nullptr,
                       context.line, message});
}
