/*
 * Swaps in a process-wide Qt message handler on construction and puts the earlier one back on
 * destruction. The handler is a plain function pointer without an instance, so the text goes into
 * one static list; keep only one capture alive at a time.
 */
#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QStringList>

namespace startuptest {

// Collects every message of the start-up category, debug included, while it lives.
class StartupLogCapture
{
public:
    StartupLogCapture()
    {
        lines().clear();
        QLoggingCategory::setFilterRules(QStringLiteral("fenrik.app.startup.debug=true"));
        m_previous = qInstallMessageHandler(&StartupLogCapture::handle);
    }
    ~StartupLogCapture()
    {
        qInstallMessageHandler(m_previous);
        QLoggingCategory::setFilterRules(QString());
    }
    StartupLogCapture(const StartupLogCapture &) = delete;
    StartupLogCapture &operator=(const StartupLogCapture &) = delete;

    static QStringList &lines()
    {
        static QStringList captured;
        return captured;
    }
    QString joined() const { return lines().join(QLatin1Char('\n')); }

private:
    static void handle(QtMsgType, const QMessageLogContext &context, const QString &message)
    {
        // The category can be null, hence the check before comparing. Messages of other categories
        // are dropped here, not passed to the previous handler.
        if (context.category && QLatin1String(context.category) == QLatin1String("fenrik.app.startup"))
            lines() << message;
    }

    QtMessageHandler m_previous = nullptr;
};

} // namespace startuptest
