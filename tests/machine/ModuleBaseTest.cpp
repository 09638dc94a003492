/*
 * Checks ModuleBase through a small derived class: the command executor, the response and log
 * callbacks, and the log line written when no callback is installed. The fixture records Qt's
 * messages, so a test can compare what its callback received with what reached the log. The free
 * log functions are held to the same line format, and formatLogLine is tested by itself with
 * made-up clock readings. Callbacks belong to the module and go with the fixture, whereas the
 * global log level outlives a test and has to be put back.
 */
#include "MachineTestSupport.h"

#include <machine/ModuleBase.h>

#include <support/LogCapture.h>
#include <support/QtPrinters.h>

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <ctime>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

using fenrik::test::LogEntry;

// A module as the controller's own are: derived, with its own class name.
class HardwareManager : public ModuleBase
{
    Q_OBJECT

public:
    void initialize() override {}
    void cleanup() override {}

    using ModuleBase::executeCommand;
    using ModuleBase::log;
    using ModuleBase::logDebug;
    using ModuleBase::logError;
    using ModuleBase::logInfo;
    using ModuleBase::logWarning;
    using ModuleBase::notifyResponse;
};

// Everything written to Qt's message channel while the fixture lives.
class ModuleBaseTest : public ::testing::Test
{
protected:
    // Returned by value, so a caller holds a snapshot: lines logged afterwards show up only in a
    // new call.
    std::vector<LogEntry> captured() const { return capture.entries(); }

    // Declared before the module, so it is built first and destroyed last and also catches what
    // the module might log while it is being built or destroyed.
    fenrik::test::LogCapture capture{fenrik::test::kMachineCategories};
    HardwareManager module;
};

// QDebug quotes the line; the time stamp follows the level name directly.
const QString kStamp = QStringLiteral("\\d\\d:\\d\\d:\\d\\d\\.\\d{3}");

TEST_F(ModuleBaseTest, ExecuteCommandWithoutExecutorNamesMostDerivedClass)
{
    try {
        module.executeCommand("G0 X1");
        FAIL() << "no exception";
    } catch (const std::runtime_error &e) {
        // The whole text is compared, which is why the exception is caught here rather than with
        // EXPECT_THROW. The name must be the derived class's, without a namespace in front.
        EXPECT_EQ(std::string(e.what()), "Command executor not set in HardwareManager");
    }
}

TEST_F(ModuleBaseTest, ExecutorReceivesCommandAndEmptyOneUninstalls)
{
    std::vector<std::string> sent;
    module.setCommandExecutor([&sent](const std::string &command) { sent.push_back(command); });
    module.executeCommand("$H");
    EXPECT_EQ(sent, std::vector<std::string>{"$H"});

    // Empty braces make an empty callable. The next command must throw as if nothing had ever been
    // installed, and the earlier lambda must not run again, so the count stays at one.
    module.setCommandExecutor({});
    EXPECT_THROW(module.executeCommand("$H"), std::runtime_error);
    EXPECT_EQ(sent.size(), 1u);
}

TEST_F(ModuleBaseTest, ExceptionFromExecutorPassesThrough)
{
    // std::logic_error is not a std::runtime_error, so an executor failure wrapped in the type
    // used for a missing executor would fail here.
    module.setCommandExecutor([](const std::string &) { throw std::logic_error("link down"); });
    EXPECT_THROW(module.executeCommand("x"), std::logic_error);
}

TEST_F(ModuleBaseTest, ResponseCallbackGetsCodeAndTextOrNothingHappens)
{
    module.notifyResponse(1, "ignored without a callback");

    std::vector<std::pair<int, std::string>> responses;
    module.setResponseCallback(
        [&responses](int code, const std::string &text) { responses.emplace_back(code, text); });
    module.notifyResponse(0, "done");
    module.notifyResponse(1, "failed");
    const std::vector<std::pair<int, std::string>> expected{{0, "done"}, {1, "failed"}};
    EXPECT_EQ(responses, expected);
    // Covers the first call too: a response without a callback is dropped and leaves no line in
    // the log.
    EXPECT_TRUE(captured().empty());
}

TEST_F(ModuleBaseTest, LogCallbackGetsBareMessageAndNothingReachesQt)
{
    std::vector<std::pair<LogLevel, std::string>> lines;
    module.setLogCallback(
        [&lines](LogLevel level, const std::string &message) { lines.emplace_back(level, message); });
    module.logDebug("a");
    module.logInfo("b");
    module.logWarning("c");
    module.logError("d");
    // A level without a name is handed to the callback unchanged.
    module.log(static_cast<LogLevel>(4), "e");

    const std::vector<std::pair<LogLevel, std::string>> expected{
        {LogLevel::Debug, "a"},   {LogLevel::Info, "b"},
        {LogLevel::Warning, "c"}, {LogLevel::Error, "d"},
        {static_cast<LogLevel>(4), "e"},
    };
    EXPECT_EQ(lines, expected);
    EXPECT_TRUE(captured().empty());

    // Uninstalled: back to the process-wide log.
    module.setLogCallback({});
    module.logInfo("f");
    const std::vector<LogEntry> written = captured();
    ASSERT_EQ(written.size(), 1u);
    // The closing quote is the one QDebug puts round the whole line.
    EXPECT_TRUE(written[0].message.endsWith(QStringLiteral(" - f\"")));
}

TEST_F(ModuleBaseTest, ModuleWithoutCallbackWritesOneQuotedDebugLinePerLevel)
{
    module.logDebug("one");
    module.logInfo("two");
    module.logWarning("three");
    module.logError("four");
    module.log(static_cast<LogLevel>(4), "five");
    module.log(static_cast<LogLevel>(-1), "six");

    const QStringList names = {"DEBUG", "INFO", "WARN", "ERROR", "UNKNOWN", "UNKNOWN"};
    const QStringList messages = {"one", "two", "three", "four", "five", "six"};
    const std::vector<LogEntry> lines = captured();
    // ASSERT rather than EXPECT, because the loop indexes lines by the length of names and would
    // run past the end if a line were missing.
    ASSERT_EQ(lines.size(), std::size_t(names.size()));
    for (int i = 0; i < names.size(); ++i) {
        const LogEntry &line = lines[std::size_t(i)];
        // For i = 2 the pattern reads ^"\[WARN\], the time stamp, then - three"$. The anchors rule
        // out anything before or after the quoted line.
        const QRegularExpression form(QStringLiteral("^\"\\[%1\\]%2 - %3\"$")
                                          .arg(names[i], kStamp, messages[i]));
        EXPECT_TRUE(form.match(line.message).hasMatch()) << line.message.toStdString();
        // Even an error goes out as a debug message, so the level can be read from the text alone.
        EXPECT_EQ(line.type, QtDebugMsg);
        EXPECT_EQ(line.category, QStringLiteral("fenrik.machine.module"));
        EXPECT_TRUE(line.file.isNull());
        EXPECT_EQ(line.line, 0);
    }
}

TEST_F(ModuleBaseTest, FreeFunctionsWriteTheSameForm)
{
    logDebug("d");
    logInfo("i");
    logWarning("w");
    logError("e");
    // An empty message still yields a line, which ends right after the dash and space.
    writeLogLine(LogLevel::Info, "");
    const QStringList expected = {"DEBUG", "INFO", "WARN", "ERROR", "INFO"};
    const QStringList messages = {"d", "i", "w", "e", ""};
    const std::vector<LogEntry> lines = captured();
    ASSERT_EQ(lines.size(), std::size_t(expected.size()));
    for (int i = 0; i < expected.size(); ++i) {
        const QRegularExpression form(QStringLiteral("^\"\\[%1\\]%2 - %3\"$")
                                          .arg(expected[i], kStamp, messages[i]));
        EXPECT_TRUE(form.match(lines[std::size_t(i)].message).hasMatch())
            << lines[std::size_t(i)].message.toStdString();
    }
}

TEST_F(ModuleBaseTest, QuotesAndControlCharactersAreEscapedAsQDebugDoes)
{
    writeLogLine(LogLevel::Info, "say \"hi\"\\\n");
    const std::vector<LogEntry> lines = captured();
    ASSERT_EQ(lines.size(), 1u);
    // Unescaped once, the expected end is \"hi\"\\\n" with a literal backslash and n: both quotes,
    // the backslash and the line break are escaped, so the entry stays on one line.
    EXPECT_TRUE(lines[0].message.endsWith(QStringLiteral(" - say \\\"hi\\\"\\\\\\n\"")))
        << lines[0].message.toStdString();
}

// A clock reading of today 09:05:03 local time plus 7 ms (and a sub-millisecond rest).
long long ticksAtLocal(int hour, int minute, int second, int millis)
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    local.tm_hour = hour;
    local.tm_min = minute;
    local.tm_sec = second;
    // Lets mktime work out daylight saving for the chosen hour. The value copied from the present
    // moment could be wrong on the day the clocks change.
    local.tm_isdst = -1;
    const std::time_t at = std::mktime(&local);
    // There are 10,000,000 ticks to a second and 10,000 to a millisecond. The extra 9999 is the
    // largest rest below one millisecond: 7 ms gives 79,999 ticks, which must print as 007 and
    // would become 008 if rounded.
    return static_cast<long long>(at) * 10000000LL + millis * 10000LL + 9999;
}

TEST(LogLineFormat, TimeStampHasZeroPaddedMillisecondsAndNoDate)
{
    const long long ticks = ticksAtLocal(9, 5, 3, 7);
    EXPECT_EQ(formatLogLine(LogLevel::Warning, "x", ticks), "[WARN]09:05:03.007 - x");
    // One tick short of midnight: rounding up would carry through seconds, minutes and hours.
    EXPECT_EQ(formatLogLine(LogLevel::Error, "", ticksAtLocal(23, 59, 59, 999)),
              "[ERROR]23:59:59.999 - ");
    EXPECT_EQ(formatLogLine(static_cast<LogLevel>(4), "m", ticksAtLocal(0, 0, 0, 0)),
              "[UNKNOWN]00:00:00.000 - m");
}

TEST_F(ModuleBaseTest, GlobalLevelIsStoredButNeverFilters)
{
    EXPECT_EQ(globalLogLevel(), LogLevel::Info);
    setGlobalLogLevel(LogLevel::Error);
    EXPECT_EQ(globalLogLevel(), LogLevel::Error);
    logDebug("still written");
    // The level is shared by the whole process. Left at Error, it would break the Info expected at
    // the start of this test on a repeated run.
    setGlobalLogLevel(LogLevel::Info);
    const std::vector<LogEntry> lines = captured();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].message.startsWith(QStringLiteral("\"[DEBUG]")));
}

} // namespace

#include "ModuleBaseTest.moc"
