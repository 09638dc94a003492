/*
 * Records Qt's log messages for as long as a capture object lives. The live captures share one
 * registry: the first to start installs the message handler and the last to end puts the earlier
 * one back, while a category filter is installed only as long as some capture names debug
 * categories. Each message goes to the newest capture first and on to older ones until a capture
 * does not forward. The recorded entries are guarded by the registry's mutex, and the query
 * methods work on copies of them.
 */
#include "support/LogCapture.h"

#include <QLoggingCategory>

#include <algorithm>
#include <mutex>

namespace fenrik::test {

namespace {

// What the live captures share. Lock order: Qt's category registry (held while it calls the
// filter) before this mutex, so no Qt logging call is made while holding it.
struct Registry
{
    // Guards the fields below and also the m_entries of each capture, since handle() may run on
    // whichever thread logs.
    std::mutex mutex;
    // Oldest first.
    std::vector<LogCapture *> captures;
    QtMessageHandler previousHandler = nullptr;
    QLoggingCategory::CategoryFilter previousFilter = nullptr;
    // Counts the live captures with a non-empty pattern list; the filter is installed when it
    // leaves 0 and removed when it returns there.
    int capturesWithCategories = 0;
};

Registry &registry()
{
    static Registry instance;
    return instance;
}

// A category pattern as QT_LOGGING_RULES takes it: '*' may stand at either end.
bool matches(const QString &pattern, const QString &name)
{
    const bool anyHead = pattern.startsWith(QLatin1Char('*'));
    QString core = anyHead ? pattern.mid(1) : pattern;
    const bool anyTail = core.endsWith(QLatin1Char('*'));
    if (anyTail)
        core.chop(1);
    // The pattern "usb.*" leaves the core "usb." and matches "usb.port". A lone "*" has its star
    // taken as the head, so the core is empty and anyTail false; every name ends with an empty
    // string, so it matches all.
    if (anyHead && anyTail)
        return name.contains(core);
    if (anyHead)
        return name.endsWith(core);
    if (anyTail)
        return name.startsWith(core);
    return name == core;
}

} // namespace

LogCapture::LogCapture(const QStringList &debugCategories, Forward forward)
    : m_debugCategories(debugCategories), m_forward(forward)
{
    Registry &reg = registry();
    // These flags carry the decision out of the locked block. installFilter() runs filter() at
    // once on this thread, and filter() takes the same non-recursive mutex, so installing under
    // the lock would deadlock.
    bool firstCapture = false;
    bool firstWithCategories = false;
    {
        std::lock_guard<std::mutex> lock(reg.mutex);
        firstCapture = reg.captures.empty();
        reg.captures.push_back(this);
        if (!m_debugCategories.isEmpty())
            firstWithCategories = reg.capturesWithCategories++ == 0;
    }
    if (firstCapture) {
        const QtMessageHandler previous = qInstallMessageHandler(&LogCapture::handle);
        std::lock_guard<std::mutex> lock(reg.mutex);
        reg.previousHandler = previous;
    }
    if (firstWithCategories) {
        // The filter runs at once for every category, so the previous one must be known first:
        // install the plain previous filter's result, then ours on top.
        const QLoggingCategory::CategoryFilter previous = QLoggingCategory::installFilter(nullptr);
        {
            std::lock_guard<std::mutex> lock(reg.mutex);
            reg.previousFilter = previous;
        }
        QLoggingCategory::installFilter(&LogCapture::filter);
    } else if (!m_debugCategories.isEmpty()) {
        // Runs our filter again over every category, now with these patterns.
        QLoggingCategory::installFilter(&LogCapture::filter);
    }
}

// Captures may end in a different order than they started: each removes only itself, and what was
// there before the first one is restored by whichever ends last.
LogCapture::~LogCapture()
{
    Registry &reg = registry();
    bool lastCapture = false;
    bool lastWithCategories = false;
    QtMessageHandler previousHandler = nullptr;
    QLoggingCategory::CategoryFilter previousFilter = nullptr;
    {
        std::lock_guard<std::mutex> lock(reg.mutex);
        reg.captures.erase(std::find(reg.captures.begin(), reg.captures.end(), this));
        lastCapture = reg.captures.empty();
        if (!m_debugCategories.isEmpty())
            lastWithCategories = --reg.capturesWithCategories == 0;
        // Copied under the lock, as both are needed after it is released.
        previousHandler = reg.previousHandler;
        previousFilter = reg.previousFilter;
    }
    // This capture has already left the list, so either call recomputes the categories without its
    // patterns. Reinstalling the same filter looks redundant but is what makes Qt run it over the
    // categories again.
    if (lastWithCategories)
        QLoggingCategory::installFilter(previousFilter);
    else if (!m_debugCategories.isEmpty())
        QLoggingCategory::installFilter(&LogCapture::filter);
    if (lastCapture)
        qInstallMessageHandler(previousHandler);
}

// Runs for each Qt message, on the logging thread.
void LogCapture::handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    Registry &reg = registry();
    QtMessageHandler forwardTo = nullptr;
    {
        std::lock_guard<std::mutex> lock(reg.mutex);
        const LogEntry entry{type, QString::fromUtf8(context.category),
                             QString::fromUtf8(context.file), context.line, message};
        bool forwarding = true;
        // With A (forwarding), B (not forwarding) and C (forwarding) started in that order, a
        // message is stored in C and B, then stops: neither A nor the previous handler gets it.
        for (auto it = reg.captures.rbegin(); forwarding && it != reg.captures.rend(); ++it) {
            (*it)->m_entries.push_back(entry);
            forwarding = (*it)->m_forward == Forward::On;
        }
        // Still true only if no capture stopped the message.
        if (forwarding)
            forwardTo = reg.previousHandler;
    }
    // Outside the lock: the handler may log itself.
    if (forwardTo)
        forwardTo(type, context, message);
}

// Qt calls this for the existing categories on installation and for new ones as they are created.
void LogCapture::filter(QLoggingCategory *category)
{
    Registry &reg = registry();
    QLoggingCategory::CategoryFilter previous = nullptr;
    bool debug = false;
    {
        std::lock_guard<std::mutex> lock(reg.mutex);
        previous = reg.previousFilter;
        const QString name = QString::fromUtf8(category->categoryName());
        for (const LogCapture *capture : reg.captures) {
            for (const QString &pattern : capture->m_debugCategories)
                debug = debug || matches(pattern, name);
        }
    }
    // The previous filter goes first to set the category's base state; run last, it could switch
    // off again what the patterns enable.
    if (previous)
        previous(category);
    // A match only ever enables, and it turns on the higher levels along with debug.
    if (debug) {
        for (QtMsgType type : {QtDebugMsg, QtInfoMsg, QtWarningMsg, QtCriticalMsg})
            category->setEnabled(type, true);
    }
}

// Returns a copy taken under the lock, so callers can loop over it while other threads go on
// logging.
std::vector<LogEntry> LogCapture::entries() const
{
    std::lock_guard<std::mutex> lock(registry().mutex);
    return m_entries;
}

QStringList LogCapture::messages() const
{
    QStringList texts;
    for (const LogEntry &entry : entries())
        texts.append(entry.message);
    return texts;
}

QStringList LogCapture::messagesOfType(QtMsgType type) const
{
    QStringList texts;
    for (const LogEntry &entry : entries()) {
        if (entry.type == type)
            texts.append(entry.message);
    }
    return texts;
}

QStringList LogCapture::messagesIn(const QString &category) const
{
    QStringList texts;
    for (const LogEntry &entry : entries()) {
        if (entry.category == category)
            texts.append(entry.message);
    }
    return texts;
}

// Critical messages count as warnings here; info and debug messages do not.
QStringList LogCapture::warnings() const
{
    QStringList texts;
    for (const LogEntry &entry : entries()) {
        if (entry.type == QtWarningMsg || entry.type == QtCriticalMsg)
            texts.append(entry.message);
    }
    return texts;
}

QString LogCapture::text() const
{
    return messages().join(QLatin1Char('\n'));
}

bool LogCapture::contains(const QString &text) const
{
    const QStringList texts = messages();
    return std::any_of(texts.cbegin(), texts.cend(),
                       [&text](const QString &message) { return message.contains(text); });
}

// Compares the whole message, unlike contains(), which also accepts a part of one.
bool LogCapture::containsLine(QtMsgType type, const QString &text) const
{
    return messagesOfType(type).contains(text);
}

// Gives the oldest message that holds the text, or a null string if there is none.
QString LogCapture::lineWith(const QString &text) const
{
    for (const QString &message : messages()) {
        if (message.contains(text))
            return message;
    }
    return {};
}

// Empties this capture alone; others keep their copies of the same messages.
void LogCapture::clear()
{
    std::lock_guard<std::mutex> lock(registry().mutex);
    m_entries.clear();
}

} // namespace fenrik::test
