#include "MessageCapture.h"

#include <QLoggingCategory>
#include <QMutexLocker>

namespace {

QMutex g_mutex;
QStringList g_lines;

} // namespace

MessageCapture::MessageCapture()
{
    {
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
    QLoggingCategory::setFilterRules(QString());
}

QStringList MessageCapture::lines() const
{
    QMutexLocker lock(&g_mutex);
    return g_lines;
}

bool MessageCapture::contains(const QString &text) const
{
    return !lineWith(text).isEmpty();
}

QString MessageCapture::lineWith(const QString &text) const
{
    QMutexLocker lock(&g_mutex);
    for (const QString &line : qAsConst(g_lines)) {
        if (line.contains(text))
            return line;
    }
    return {};
}

void MessageCapture::handle(QtMsgType, const QMessageLogContext &, const QString &message)
{
    QMutexLocker lock(&g_mutex);
    g_lines.append(message);
}
