#pragma once

#include <QObject>

#include <functional>
#include <string>

// Severity of a machine-module log line. Values outside the named ones are
// written as "UNKNOWN".
enum class LogLevel : int
{
    Debug = 0,
    Info = 1,
    Warning = 2,
    Error = 3,
};

// Hands one console command line to the machine link.
using CommandExecutor = std::function<void(const std::string &command)>;
// Outcome of a longer operation: 0 success, 1 failure, and a text.
using ResponseCallback = std::function<void(int code, const std::string &message)>;
// Receives one unformatted log message.
using LogCallback = std::function<void(LogLevel level, const std::string &message)>;

// Process-wide log: one line "[LEVEL]HH:MM:SS.mmm - message" per call, written
// at debug severity to the "fenrik.machine.module" category, where the
// application's message handler picks it up. Any thread; lines never interleave.
void writeLogLine(LogLevel level, const std::string &message);
void logDebug(const std::string &message);
void logInfo(const std::string &message);
void logWarning(const std::string &message);
void logError(const std::string &message);

// The line writeLogLine writes, for a clock reading in 100 ns ticks since
// 1970-01-01 UTC (shown in local time).
std::string formatLogLine(LogLevel level, const std::string &message, long long ticks100ns);

// Kept for callers that want a threshold of their own; writeLogLine never
// filters. Initially LogLevel::Info.
void setGlobalLogLevel(LogLevel level);
LogLevel globalLogLevel();

// Base of the machine controller's modules. Gives a module three optional
// callbacks to reach the outside without knowing its owner, and logging that
// goes to the log callback when one is installed, else to the process-wide
// log. No locks: callbacks run on the calling thread.
class ModuleBase : public QObject
{
    Q_OBJECT

public:
    explicit ModuleBase(QObject *parent = nullptr);
    ~ModuleBase() override;

    virtual void initialize() = 0;
    virtual void cleanup() = 0;

    // An empty callable uninstalls the callback.
    void setCommandExecutor(CommandExecutor executor);
    void setResponseCallback(ResponseCallback callback);
    void setLogCallback(LogCallback callback);

protected:
    // Throws std::runtime_error naming the most derived class when no
    // executor is installed; whatever the executor throws passes through.
    void executeCommand(const std::string &command);
    // Nothing happens without a response callback.
    void notifyResponse(int code, const std::string &message);

    void log(LogLevel level, const std::string &message);
    void logDebug(const std::string &message);
    void logInfo(const std::string &message);
    void logWarning(const std::string &message);
    void logError(const std::string &message);

private:
    // Declared in this order so that they are destroyed log callback first.
    CommandExecutor m_commandExecutor;
    ResponseCallback m_responseCallback;
    LogCallback m_logCallback;
};
