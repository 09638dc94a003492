/*
 * Formats and writes the machine modules' log lines, and gives a module its way out through
 * callbacks. The free functions stamp a message with the system clock, format it and pass it to
 * Qt's message handler. A module's own log functions meet in log(), which picks either the
 * installed callback or that same writer. The callbacks are plain members without a lock, while
 * the global level is atomic.
 */
#include "ModuleBase.h"

#include "internal/Log.h"

#include <QDebug>
#include <QMessageLogger>
#include <QString>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <stdexcept>
#include <utility>

namespace {

constexpr char kNoExecutor[] = "Command executor not set in ";

constexpr long long kTicksPerSecond = 10000000;
constexpr long long kTicksPerMillisecond = 10000;

std::atomic<int> g_globalLogLevel{static_cast<int>(LogLevel::Info)};

const char *levelName(LogLevel level)
{
    switch (level) {
    case LogLevel::Debug:
        return "DEBUG";
    case LogLevel::Info:
        return "INFO";
    case LogLevel::Warning:
        return "WARN";
    case LogLevel::Error:
        return "ERROR";
    }
    return "UNKNOWN";
}

long long nowTicks100ns()
{
    using Ticks = std::chrono::duration<long long, std::ratio<1, kTicksPerSecond>>;
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<Ticks>(since).count();
}

} // namespace

std::string formatLogLine(LogLevel level, const std::string &message, long long ticks100ns)
{
    // Floor division, so that a clock before 1970 still gives a valid time of day.
    long long seconds = ticks100ns / kTicksPerSecond;
    if (ticks100ns % kTicksPerSecond < 0)
        --seconds;
    // For 12345678 ticks this gives 1234 % 1000 = 234, beside 1 whole second. For -5000000 ticks
    // (half a second before 1970) seconds has become -1 and the -500 here becomes 500, which
    // together still mean -0.5 s.
    long long millis = (ticks100ns / kTicksPerMillisecond) % 1000;
    if (millis < 0)
        millis += 1000;

    const std::time_t whole = static_cast<std::time_t>(seconds);
    std::tm local{};
    char clock[16] = "00:00:00";
    // If the time cannot be converted, the line still goes out, with the preset "00:00:00" as its
    // clock.
    if (localtime_r(&whole, &local))
        std::strftime(clock, sizeof clock, "%H:%M:%S", &local);
    char stamp[24];
    std::snprintf(stamp, sizeof stamp, "%s.%03d", clock, static_cast<int>(millis));

    std::string line;
    line.reserve(message.size() + 32);
    line += '[';
    line += levelName(level);
    line += ']';
    line += stamp;
    line += " - ";
    line += message;
    return line;
}

void writeLogLine(LogLevel level, const std::string &message)
{
    const std::string line = formatLogLine(level, message, nowTicks100ns());
    // No source context, and quoting left on: the handler gets the line as
    // QDebug writes a string. One call per line keeps threads from interleaving.
    QMessageLogger(nullptr, 0, nullptr).debug(lcMachineModule())
        << QString::fromUtf8(line.data(), static_cast<int>(line.size()));
}

void logDebug(const std::string &message)
{
    writeLogLine(LogLevel::Debug, message);
}

void logInfo(const std::string &message)
{
    writeLogLine(LogLevel::Info, message);
}

void logWarning(const std::string &message)
{
    writeLogLine(LogLevel::Warning, message);
}

void logError(const std::string &message)
{
    writeLogLine(LogLevel::Error, message);
}

void setGlobalLogLevel(LogLevel level)
{
    g_globalLogLevel.store(static_cast<int>(level));
}

LogLevel globalLogLevel()
{
    return static_cast<LogLevel>(g_globalLogLevel.load());
}

ModuleBase::ModuleBase(QObject *parent) : QObject(parent) {}

ModuleBase::~ModuleBase() = default;

void ModuleBase::setCommandExecutor(CommandExecutor executor)
{
    m_commandExecutor = std::move(executor);
}

void ModuleBase::setResponseCallback(ResponseCallback callback)
{
    m_responseCallback = std::move(callback);
}

void ModuleBase::setLogCallback(LogCallback callback)
{
    m_logCallback = std::move(callback);
}

void ModuleBase::executeCommand(const std::string &command)
{
    // Tested first because calling an empty std::function would throw std::bad_function_call,
    // which does not tell which module lacks its executor. metaObject() is virtual, hence the
    // derived class's name.
    if (!m_commandExecutor)
        throw std::runtime_error(kNoExecutor + std::string(metaObject()->className()));
    m_commandExecutor(command);
}

void ModuleBase::notifyResponse(int code, const std::string &message)
{
    if (m_responseCallback)
        m_responseCallback(code, message);
}

void ModuleBase::log(LogLevel level, const std::string &message)
{
    // The callback replaces the process-wide log, so a line goes to one of them and not to both.
    if (m_logCallback)
        m_logCallback(level, message);
    else
        writeLogLine(level, message);
}

// Inside a module this name hides the free logDebug(), so a module's lines follow its own
// callback. The same holds for the three functions below.
void ModuleBase::logDebug(const std::string &message)
{
    log(LogLevel::Debug, message);
}

void ModuleBase::logInfo(const std::string &message)
{
    log(LogLevel::Info, message);
}

void ModuleBase::logWarning(const std::string &message)
{
    log(LogLevel::Warning, message);
}

void ModuleBase::logError(const std::string &message)
{
    log(LogLevel::Error, message);
}
