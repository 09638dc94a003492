// The log capture the test programs share: what it keeps, which categories it opens, and
// that the handler and the category settings are as before once it is gone.

#include <support/LogCapture.h>
#include <support/QtPrinters.h>

#include <QLoggingCategory>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using fenrik::test::LogCapture;
using fenrik::test::LogEntry;

// Debug is off for these unless something turns it on.
Q_LOGGING_CATEGORY(lcQuiet, "fenrik.selftest.quiet", QtInfoMsg)
Q_LOGGING_CATEGORY(lcOther, "fenrik.selftest.other", QtInfoMsg)
Q_LOGGING_CATEGORY(lcElsewhere, "fenrik.elsewhere", QtInfoMsg)

// Puts the filter rules back to none when a test that set some ends, passed or not.
struct RulesReset
{
    // An empty rule text drops whatever setFilterRules set before. Being a destructor, it also
    // runs when a failed ASSERT returns from the test early.
    ~RulesReset() { QLoggingCategory::setFilterRules(QString()); }
};

// Appended to without a lock, so only one thread may log while recordingHandler is installed.
QStringList g_handled;

// qInstallMessageHandler takes a plain function pointer, which can carry no state, so the messages
// go to a global list. Type and category are dropped.
void recordingHandler(QtMsgType, const QMessageLogContext &, const QString &message)
{
    g_handled.append(message);
}

// Installs recordingHandler for its lifetime.
struct RecordingHandler
{
    // The list is emptied at the start and not at the end, so each test begins without the
    // messages of an earlier one.
    RecordingHandler() : previous(qInstallMessageHandler(&recordingHandler)) { g_handled.clear(); }
    ~RecordingHandler() { qInstallMessageHandler(previous); }
    QtMessageHandler previous;
};

TEST(LogCapture, KeepsTypeCategoryAndTextInOrder)
{
    // Without patterns no category is opened, so the debug line below stays out because of
    // lcQuiet's own QtInfoMsg threshold.
    LogCapture log;
    qCInfo(lcQuiet, "one");
    qCWarning(lcOther, "two %d", 2);
    qCCritical(lcQuiet, "three");
    qCDebug(lcQuiet, "never: debug is off");

    const std::vector<LogEntry> entries = log.entries();
    // Stops the test here on a wrong count, since entries[1] below would otherwise read past the
    // end.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[1].type, QtWarningMsg);
    EXPECT_EQ(entries[1].category, QStringLiteral("fenrik.selftest.other"));
    EXPECT_EQ(entries[1].message, QStringLiteral("two 2"));
    EXPECT_EQ(log.messages(), (QStringList{"one", "two 2", "three"}));
    EXPECT_EQ(log.messagesIn(QStringLiteral("fenrik.selftest.quiet")),
              (QStringList{"one", "three"}));
    EXPECT_EQ(log.messagesOfType(QtCriticalMsg), QStringList{"three"});
    // Warnings take in the critical messages too: "three" was logged with qCCritical.
    EXPECT_EQ(log.warnings(), (QStringList{"two 2", "three"}));
    EXPECT_EQ(log.text(), QStringLiteral("one\ntwo 2\nthree"));
    EXPECT_TRUE(log.contains(QStringLiteral("wo ")));
    // A line matches by its type and its whole text, so the right text as QtInfoMsg and the mere
    // start "two" both fail, whereas contains() above is content with the fragment "wo ".
    EXPECT_TRUE(log.containsLine(QtWarningMsg, QStringLiteral("two 2")));
    EXPECT_FALSE(log.containsLine(QtInfoMsg, QStringLiteral("two 2")));
    EXPECT_FALSE(log.containsLine(QtWarningMsg, QStringLiteral("two")));
    EXPECT_EQ(log.lineWith(QStringLiteral("hre")), QStringLiteral("three"));
    // No match gives an empty string. QString's == treats null and empty alike, so this does not
    // tell which of the two comes back.
    EXPECT_EQ(log.lineWith(QStringLiteral("four")), QString());

    log.clear();
    EXPECT_TRUE(log.entries().empty());
}

TEST(LogCapture, KeepsEveryMessageOfConcurrentThreads)
{
    constexpr int kThreads = 4;
    constexpr int kEach = 300;
    LogCapture log;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // t is captured by value, because the loop goes on changing it while the thread runs.
        threads.emplace_back([t] {
            for (int i = 0; i < kEach; ++i)
                qCInfo(lcQuiet, "%d %d", t, i);
        });
    }
    // All threads must be joined before the messages are read, and before the vector goes:
    // destroying a joinable std::thread ends the program.
    for (std::thread &thread : threads)
        thread.join();

    const QStringList messages = log.messages();
    ASSERT_EQ(messages.size(), kThreads * kEach);
    // Each thread's lines arrive whole and in its own order.
    std::vector<int> next(kThreads, 0);
    for (const QString &message : messages) {
        const QStringList parts = message.split(QLatin1Char(' '));
        ASSERT_EQ(parts.size(), 2) << message.toStdString();
        const int t = parts[0].toInt();
        // next[t] is the number due from thread t. "2 0", "0 0", "2 1" passes, as threads may
        // interleave, but "2 0" followed by "2 2" fails because 1 was due.
        ASSERT_EQ(parts[1].toInt(), next[std::size_t(t)]++) << message.toStdString();
    }
}

TEST(LogCapture, OpensTheDebugOutputOfMatchingCategoriesOnlyWhileItLives)
{
    // Each row gives a pattern and which of the three categories it should open. The last row
    // shows that a pattern without a star has to match the whole name: "fenrik.selftest" is only a
    // prefix and opens nothing.
    const struct
    {
        const char *pattern;
        bool quiet;
        bool other;
        bool elsewhere;
    } cases[] = {
        {"fenrik.selftest.quiet", true, false, false},
        {"fenrik.selftest.*", true, true, false},
        {"fenrik.selftest*", true, true, false},
        {"*.quiet", true, false, false},
        {"*selftest*", true, true, false},
        {"fenrik.*", true, true, true},
        {"fenrik.selftest", false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.pattern);
        {
            LogCapture log({QString::fromLatin1(c.pattern)});
            EXPECT_EQ(lcQuiet().isDebugEnabled(), c.quiet);
            EXPECT_EQ(lcOther().isDebugEnabled(), c.other);
            EXPECT_EQ(lcElsewhere().isDebugEnabled(), c.elsewhere);
            qCDebug(lcQuiet, "debug line");
            EXPECT_EQ(log.contains(QStringLiteral("debug line")), c.quiet);
        }
        // Checked after every row, so that a category left open by one pattern is not mistaken for
        // the work of the next.
        EXPECT_FALSE(lcQuiet().isDebugEnabled());
        EXPECT_FALSE(lcOther().isDebugEnabled());
        EXPECT_FALSE(lcElsewhere().isDebugEnabled());
    }
}

TEST(LogCapture, LeavesTheFilterRulesInForce)
{
    // Declared ahead of the capture, so the rules are reset only after the capture has gone.
    RulesReset reset;
    QLoggingCategory::setFilterRules(QStringLiteral("fenrik.selftest.quiet.warning=false\n"
                                                    "fenrik.selftest.other.debug=true"));
    {
        LogCapture log({QStringLiteral("fenrik.selftest.quiet")});
        // A category it opens logs at every level, whatever the rules say.
        EXPECT_TRUE(lcQuiet().isWarningEnabled());
        EXPECT_TRUE(lcQuiet().isDebugEnabled());
        // Rules set meanwhile take effect at once and outlive it.
        QLoggingCategory::setFilterRules(QStringLiteral("fenrik.selftest.quiet.warning=false\n"
                                                        "fenrik.elsewhere.debug=true"));
        EXPECT_TRUE(lcElsewhere().isDebugEnabled());
        // setFilterRules replaces the whole set: the debug rule for lcOther is no longer in it, so
        // the category falls back to its QtInfoMsg default.
        EXPECT_FALSE(lcOther().isDebugEnabled());
        EXPECT_TRUE(lcQuiet().isDebugEnabled());
    }
    EXPECT_FALSE(lcQuiet().isWarningEnabled());
    EXPECT_FALSE(lcQuiet().isDebugEnabled());
    // This and the next check tell which rules are in force: the first set had debug on for
    // lcOther, the second has it on for lcElsewhere.
    EXPECT_TRUE(lcElsewhere().isDebugEnabled());
    EXPECT_FALSE(lcOther().isDebugEnabled());
}

TEST(LogCapture, NestedCapturesOpenTheirCategoriesUntilTheLastOneGoes)
{
    {
        LogCapture outer({QStringLiteral("fenrik.selftest.quiet")});
        {
            LogCapture inner({QStringLiteral("fenrik.selftest.other")});
            EXPECT_TRUE(lcQuiet().isDebugEnabled());
            EXPECT_TRUE(lcOther().isDebugEnabled());
        }
        // The end of the inner capture closes its own category and leaves the outer one's open.
        EXPECT_TRUE(lcQuiet().isDebugEnabled());
        EXPECT_FALSE(lcOther().isDebugEnabled());
    }
    EXPECT_FALSE(lcQuiet().isDebugEnabled());
}

TEST(LogCapture, NewestCaptureTakesTheMessagesAndPassesThemOnOnlyWhenForwarding)
{
    // Installed before any capture, so it is what a forwarding capture reaches when no other
    // capture lies beneath it.
    RecordingHandler handler;
    {
        LogCapture outer;
        qCInfo(lcQuiet, "to outer");
        {
            LogCapture keeping;
            qCInfo(lcQuiet, "to keeping");
            EXPECT_EQ(keeping.messages(), QStringList{"to keeping"});
        }
        {
            LogCapture forwarding({}, LogCapture::Forward::On);
            qCInfo(lcQuiet, "to both");
            EXPECT_EQ(forwarding.messages(), QStringList{"to both"});
        }
        // "to keeping" is missing because that capture did not forward.
        EXPECT_EQ(outer.messages(), (QStringList{"to outer", "to both"}));
    }
    {
        LogCapture forwarding({}, LogCapture::Forward::On);
        qCInfo(lcQuiet, "to the handler too");
        EXPECT_EQ(forwarding.messages(), QStringList{"to the handler too"});
    }
    qCInfo(lcQuiet, "after");
    // "to both" got no further than outer, which does not forward. "after" arrives because the
    // handler is back once the last capture has gone.
    EXPECT_EQ(g_handled, (QStringList{"to the handler too", "after"}));
}

} // namespace
