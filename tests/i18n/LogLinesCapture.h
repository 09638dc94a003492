/*
 * Captures log lines through Qt's message handler and filter rules, which belong to the whole
 * process, so only one capture should live at a time. The lines sit in one static list that each
 * constructor empties.
 */
#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QStringList>

namespace langtest {

// Collects the messages of the language category, debug level included, while it lives.
class LogLinesCapture
{
public:
    LogLinesCapture()
    {
        lines().clear();
        QLoggingCategory::setFilterRules(QStringLiteral("fenrik.app.lang.debug=true"));
        m_previous = qInstallMessageHandler(&LogLinesCapture::handle);
    }
    ~LogLinesCapture()
    {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
    }
    LogLinesCapture(const LogLinesCapture &) = delete;
    LogLinesCapture &operator=(const LogLinesCapture &) = delete;

    // Static because a Qt message handler is a plain function without an object to store into.
    static QStringList &lines()
    {
        static QStringList captured;
        return captured;
    }
    bool contains(const QString &text) const
    {
        for (const QString &line : lines()) {
            if (line.contains(text))
                return true;
        }
        return false;
    }

private:
    // Messages of other categories are dropped while the capture lives, not passed to the previous
    // handler.
    static void handle(QtMsgType, const QMessageLogContext &context, const QString &message)
    {
        if (context.category &&
            QLatin1String(context.category).startsWith(QLatin1String("fenrik.app.lang")))
            lines() << message;
    }

    QtMessageHandler m_previous = nullptr;
};

} // namespace langtest
