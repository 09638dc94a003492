/*
 * Turns command lines, real-time characters and file lines into frames and writes them to the
 * machine. The execute and send methods for these three kinds funnel into sendPacket, which checks
 * the frame size, then the connection, then writes, and signals the result. Queued lines take a
 * detour: queueCommand stores the line and schedules processCommandQueue, which sends one line per
 * run. sendCommandSync instead notes the pending line and sleeps on a condition until
 * onRawDataReceived, running on another thread, stores a fitting reply. queueMutex guards the
 * queue and responseMutex the reply fields.
 */
#include "CommandDispatcher.h"

#include "ConnectionManager.h"
#include "internal/EscapeSystemManager.h"
#include "MachineFrame.h"
#include "internal/Bytes.h"
#include "internal/Log.h"

#include <logging/LogRedaction.h>

#include <QDeadlineTimer>
#include <QMetaObject>

#include <exception>

using Machine::Internal::text;

namespace {

constexpr char kNotConnected[] = "Not connected to machine";
constexpr char kSendFailed[] = "Send operation failed";
constexpr char kTooLong[] = "Command too long for one frame";

} // namespace

CommandDispatcher::CommandDispatcher(ConnectionManager *manager, QObject *parent)
    : ModuleBase(parent), escapeSystem(new EscapeSystemManager()), connectionManager(manager)
{
    logInfo("CommandDispatcher initialized");
}

CommandDispatcher::~CommandDispatcher()
{
    cleanup();
    delete escapeSystem;
}

void CommandDispatcher::initialize()
{
    // The constructor has already created one, so the old object must go first or it would leak.
    delete escapeSystem;
    escapeSystem = new EscapeSystemManager();
    logInfo("CommandDispatcher initialized");
}

void CommandDispatcher::cleanup()
{
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        commandQueue.clear();
        logInfo("Command queue cleared");
    }
    logInfo("CommandDispatcher cleaned up");
}

void CommandDispatcher::sendPacket(quint8 command, const QByteArray &payload, bool quiet)
{
    // A missing manager is only logged; the failures below also emit commandFailed.
    if (!connectionManager) {
        logError("ConnectionManager not available for packet sending");
        return;
    }
    // What listeners echo into the console log: a Wi-Fi join shows no password.
    const QString payloadText = LogRedaction::withWifiPasswordMasked(QString::fromUtf8(payload));
    // No frame can carry it: sending would write nothing at all.
    const QByteArray frame = MachineFrame::build(command, payload);
    // Size is checked before the connection, so an oversized payload is reported as such even
    // while offline.
    if (frame.isEmpty()) {
        logError("Cannot send packet: payload of " + std::to_string(payload.size()) +
                 " bytes exceeds the frame limit of " +
                 std::to_string(MachineFrame::MAX_PAYLOAD_SIZE));
        emit commandFailed(payloadText, QString::fromLatin1(kTooLong));
        return;
    }
    if (!connectionManager->isConnected()) {
        logError("Cannot send packet: not connected to machine");
        emit commandFailed(payloadText, QString::fromLatin1(kNotConnected));
        return;
    }
    // A poll is a lone '?' sent as REALTIME, or "diagnose" with its line feed under whatever
    // packet type. A '?' sent as COMMAND, or "diagnose" without the line feed, counts as a line.
    const bool poll = (command == static_cast<quint8>(MachinePacketType::REALTIME)
                       && payload == QByteArray(1, char(STATUS_QUERY)))
                      || payload == QByteArrayLiteral("diagnose\n");
    if (!poll)
        ++m_linesSent;
    if (!connectionManager->write(frame)) {
        logError("Failed to send packet");
        emit commandFailed(payloadText, QString::fromLatin1(kSendFailed));
        return;
    }
    if (!quiet)
        emit commandExecuted(payloadText);
}

// The line goes out exactly as given; sendFileCommand is the one that adds a line feed. Standard
// exceptions end here as commandFailed, while executeCommandBytes lets them through to its caller.
void CommandDispatcher::executeCommand(const QString &command, bool quiet)
{
    if (command.isEmpty()) {
        logWarning("Attempted to execute empty command");
        return;
    }
    try {
        sendPacket(static_cast<quint8>(MachinePacketType::COMMAND), command.toUtf8(), quiet);
    } catch (const std::exception &e) {
        logError(std::string("Command execution error: ") + e.what());
        emit commandFailed(LogRedaction::withWifiPasswordMasked(command),
                           QString::fromUtf8(e.what()));
    }
}

void CommandDispatcher::executeCommandBytes(const QByteArray &bytes, bool quiet)
{
    if (bytes.isEmpty()) {
        logWarning("Attempted to execute empty multi-char command");
        return;
    }
    sendPacket(static_cast<quint8>(MachinePacketType::COMMAND), bytes, quiet);
}

void CommandDispatcher::sendRealtimeCommand(quint8 character, bool quiet)
{
    sendPacket(static_cast<quint8>(MachinePacketType::REALTIME),
               QByteArray(1, static_cast<char>(character)), quiet);
}

void CommandDispatcher::sendFileCommand(const QString &line, bool quiet)
{
    if (line.isEmpty()) {
        logWarning("Attempted to execute empty transfile command");
        return;
    }
    // The line feed must be in place before escaping, because escaping also covers control
    // characters; added later it would go out raw.
    QByteArray bytes = line.toUtf8();
    if (!bytes.endsWith('\n'))
        bytes.append('\n');
    if (escapeSystem)
        bytes = escapeSystem->escapeString(bytes, EscapeMode::Fenrik);
    sendPacket(static_cast<quint8>(MachinePacketType::FILE_COMMAND), bytes, quiet);
}

// A non-null command selects a text line and realtime is ignored, which is why the text callers
// pass 0. The message is logged whatever became of the send, since the send methods return
// nothing.
void CommandDispatcher::runFixed(quint8 realtime, const char *command, LogLevel level,
                                 const char *message)
{
    if (command)
        executeCommand(QString::fromLatin1(command), false);
    else
        sendRealtimeCommand(realtime, false);
    log(level, message);
}

void CommandDispatcher::emergencyStop()
{
    runFixed(EMERGENCY_STOP, nullptr, LogLevel::Error, "Emergency stop command executed");
}

void CommandDispatcher::feedHold()
{
    runFixed(FEED_HOLD, nullptr, LogLevel::Info, "Feedhold command executed");
}

void CommandDispatcher::cycleStart()
{
    runFixed(CYCLE_START, nullptr, LogLevel::Info, "Cycle start command executed");
}

void CommandDispatcher::home()
{
    runFixed(0, "$H", LogLevel::Info, "Home command executed");
}

void CommandDispatcher::unlock()
{
    runFixed(0, "$X", LogLevel::Info, "Unlock command executed");
}

void CommandDispatcher::reset()
{
    runFixed(0, "reset", LogLevel::Info, "Reset command executed");
}

QString CommandDispatcher::escapeString(const QString &value)
{
    return escapeSystem ? escapeSystem->escapeString(value, EscapeMode::Fenrik) : value;
}

QString CommandDispatcher::unescapeString(const QString &value)
{
    if (!escapeSystem)
        return value;
    return QString::fromUtf8(escapeSystem->unescapeString(value.toUtf8(), EscapeMode::Fenrik));
}

QString CommandDispatcher::hexByte(quint8 byte)
{
    // Gives two lower-case digits, zero-filled: 10 becomes "0a" and 255 becomes "ff".
    return QStringLiteral("%1").arg(byte, 2, 16, QLatin1Char('0'));
}

void CommandDispatcher::queueCommand(const QString &line)
{
    {
        std::lock_guard<std::mutex> lock(queueMutex);
        commandQueue.push_back(line);
        logDebug("Command queued: " + text(line) +
                 " (queue size: " + std::to_string(commandQueue.size()) + ")");
    }
    // Runs later from the dispatcher's event loop, so the line is not sent by this call itself;
    // until that loop runs, it stays queued.
    QMetaObject::invokeMethod(this, &CommandDispatcher::processCommandQueue, Qt::QueuedConnection);
}

int CommandDispatcher::queueSize()
{
    std::lock_guard<std::mutex> lock(queueMutex);
    return static_cast<int>(commandQueue.size());
}

void CommandDispatcher::clearQueue()
{
    std::lock_guard<std::mutex> lock(queueMutex);
    // Calls already scheduled for the removed lines still run, and return at once if they find the
    // queue empty.
    commandQueue.clear();
    logInfo("Command queue cleared");
}

void CommandDispatcher::processCommandQueue()
{
    // Tested before locking: if a slot called during a send runs the event loop, a nested call on
    // this thread would otherwise lock a mutex the thread already holds.
    if (processing.load())
        return;
    std::lock_guard<std::mutex> lock(queueMutex);
    if (commandQueue.empty())
        return;
    processing = true;
    // Removed before sending, so a line that fails is not tried again.
    const QString line = commandQueue.front();
    commandQueue.pop_front();
    try {
        executeCommand(line, false);
        logDebug("Processed queued command: " + text(line));
    } catch (const std::exception &e) {
        logError("Queued command failed: " + text(line) + " - " + e.what());
    }
    processing = false;
}

QString CommandDispatcher::sendCommandSync(const QString &command)
{
    if (!connectionManager || !connectionManager->isConnected()) {
        logError("Cannot send sync command: not connected to machine");
        return QString();
    }
    if (command.isEmpty()) {
        logWarning("Empty command for sync send");
        return QString();
    }
    logInfo("Sending sync command: " + text(command));

    // Held from before the send until the wait: a reply that arrives at once blocks in
    // onRawDataReceived until the wait releases the mutex, so it is neither missed nor wiped by
    // the resets below.
    QMutexLocker lock(&responseMutex);
    waitingForResponse = true;
    responseReady = false;
    response.clear();
    pendingCommand = command;
    try {
        executeCommand(command, true);
        // The wait releases the mutex, so the reply can be recorded meanwhile.
        QDeadlineTimer deadline(SYNC_REPLY_TIMEOUT_MS);
        // The loop absorbs wake-ups that bring no reply. The deadline is fixed, so a wake-up after
        // 1000 ms leaves 2000 ms, not a fresh 3000.
        while (!responseReady && responseCondition.wait(&responseMutex, deadline)) {
        }
    } catch (const std::exception &e) {
        logError(std::string("Exception in sendCommandSync: ") + e.what());
    }
    waitingForResponse = false;
    const QString result = responseReady ? response : QString();
    // An empty pendingCommand makes onRawDataReceived ignore data, so a reply that comes after the
    // time-out is dropped unless another command is already waiting.
    pendingCommand.clear();
    return result;
}

QByteArray CommandDispatcher::sendPacketSync(quint8 type, const QByteArray &payload)
{
    if (!connectionManager || !connectionManager->isConnected()) {
        logError("Cannot send sync command: not connected");
        return QByteArray();
    }
    {
        QMutexLocker lock(&responseMutex);
        responseReady = false;
        response.clear();
    }
    logInfo("Sending sync command (type=0x" + text(hexByte(type)) +
            ", size=" + std::to_string(payload.size()) + ")");
    logError("Failed to send command");
    return QByteArray();
}

void CommandDispatcher::onRawDataReceived(QByteArray data)
{
    if (data.isEmpty())
        return;
    const QString reply = QString::fromUtf8(data);
    QMutexLocker lock(&responseMutex);
    // The first accepted reply wins; later data cannot replace it before the waiter has read it.
    if (responseReady || pendingCommand.isEmpty())
        return;
    qCDebug(lcMachine) << "CommandDispatcher::onRawDataReceived" << reply;
    // A config query is answered by a line naming the value; other chatter is
    // not its reply.
    if (pendingCommand.startsWith(QLatin1String("config-get")) &&
        !reply.contains(QLatin1String("is set to")) && !reply.contains(QLatin1String(" is ")))
        return;
    // For "config-get a", the data "a is set to 1" is stored and "ok" is passed over; for other
    // commands the first non-empty data is the reply.
    response = reply;
    // Set under the mutex before waking, because the waiter rechecks this flag and would go back
    // to sleep without it.
    responseReady = true;
    responseCondition.wakeAll();
}
