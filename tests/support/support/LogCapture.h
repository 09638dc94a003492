#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <vector>

class QLoggingCategory;

namespace fenrik::test {

// One message as Qt's message handler received it.
struct LogEntry
{
    QtMsgType type = QtDebugMsg;
    QString category;
    // Null when the message carried no source location (release builds).
    QString file;
    int line = 0;
    QString message;
};

// Collects every Qt message, from any thread, while it lives; the message handler it replaced
// is back afterwards. The categories matching `debugCategories` (the category part of a
// QT_LOGGING_RULES rule: "fenrik.library", "fenrik.machine*", "fenrik.*") log at every level,
// debug included, while it lives; afterwards each category is enabled as before, whatever
// QT_LOGGING_RULES or QLoggingCategory::setFilterRules said. Captures may nest: a message
// reaches the newest one and, while captures forward, the older ones and then the handler
// replaced.
class LogCapture
{
public:
    enum class Forward
    {
        Off,
        On
    };

    explicit LogCapture(const QStringList &debugCategories = {}, Forward forward = Forward::Off);
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    std::vector<LogEntry> entries() const;
    // Message texts in the order they arrived.
    QStringList messages() const;
    QStringList messagesOfType(QtMsgType type) const;
    // Messages of exactly this category.
    QStringList messagesIn(const QString &category) const;
    // Warnings and criticals.
    QStringList warnings() const;
    // The messages, one a line.
    QString text() const;

    // True when some message contains `text`.
    bool contains(const QString &text) const;
    // True when some message of that type is exactly `text`.
    bool containsLine(QtMsgType type, const QString &text) const;
    // The first message containing `text`; empty when none does.
    QString lineWith(const QString &text) const;

    void clear();

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message);
    static void filter(QLoggingCategory *category);

    const QStringList m_debugCategories;
    const Forward m_forward;
    // Guarded by the mutex all captures share.
    std::vector<LogEntry> m_entries;
};

} // namespace fenrik::test
