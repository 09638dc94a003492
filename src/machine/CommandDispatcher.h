#pragma once

#include "ModuleBase.h"

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QWaitCondition>
#include <QtGlobal>

#include <atomic>
#include <deque>
#include <mutex>

class ConnectionManager;
class EscapeSystemManager;

// Frames console command lines (COMMAND), real-time characters (REALTIME),
// file command lines (FILE_COMMAND) and caller-built packets and writes them
// through the connection manager, reporting each send with commandExecuted or
// commandFailed. Keeps a queue of command lines and the bookkeeping of one
// synchronous command. Sends run on the caller's thread; the queue and the
// reply state are locked.
class CommandDispatcher : public ModuleBase
{
    Q_OBJECT

public:
    static constexpr quint8 EMERGENCY_STOP = 0x18;
    static constexpr quint8 FEED_HOLD = '!';
    static constexpr quint8 CYCLE_START = '~';
    static constexpr quint8 STATUS_QUERY = '?';
    // How long sendCommandSync waits for its reply.
    static constexpr int SYNC_REPLY_TIMEOUT_MS = 3000;

    // connectionManager is not owned and may be null; it must outlive the dispatcher.
    explicit CommandDispatcher(ConnectionManager *connectionManager, QObject *parent = nullptr);
    ~CommandDispatcher() override;

    void initialize() override;
    void cleanup() override;

    // A payload larger than MachineFrame::MAX_PAYLOAD_SIZE (counted after
    // escaping) sends nothing and is reported with commandFailed; quiet only
    // silences commandExecuted.
    void sendPacket(quint8 command, const QByteArray &payload, bool quiet = false);
    // Packets written that may change what the machine does: all but the status and
    // diagnose polls. The console tells by it that lines of others went out.
    quint64 linesSent() const { return m_linesSent.load(); }
    void executeCommand(const QString &command, bool quiet = false);
    void executeCommandBytes(const QByteArray &bytes, bool quiet = false);
    void sendRealtimeCommand(quint8 character, bool quiet = false);
    // Appends a line feed unless there is one, then escapes the line for the
    // machine's command line (spaces and control characters).
    void sendFileCommand(const QString &line, bool quiet = false);

    void emergencyStop();
    void feedHold();
    void cycleStart();
    void home();
    void unlock();
    void reset();

    QString escapeString(const QString &text);
    QString unescapeString(const QString &text);
    static QString hexByte(quint8 byte);

    // Each queued line is sent by one run of processCommandQueue, which is
    // scheduled on the dispatcher's thread for every queued line.
    void queueCommand(const QString &line);
    int queueSize();
    void clearQueue();

    bool isWaitingForResponse() const { return waitingForResponse.load(); }
    // Sends the line and waits up to SYNC_REPLY_TIMEOUT_MS for the reply that
    // another thread hands to onRawDataReceived; empty on time-out. Do not
    // call it on the thread that feeds the replies.
    QString sendCommandSync(const QString &command);
    QByteArray sendPacketSync(quint8 type, const QByteArray &payload);

signals:
    void commandExecuted(QString command);
    void commandFailed(QString command, QString error);

public slots:
    void onRawDataReceived(QByteArray data);

private slots:
    void processCommandQueue();

private:
    void runFixed(quint8 realtime, const char *command, LogLevel level, const char *message);

    std::deque<QString> commandQueue;
    std::mutex queueMutex;
    EscapeSystemManager *escapeSystem = nullptr;
    ConnectionManager *connectionManager = nullptr;
    std::atomic<bool> processing{false};
    QMutex responseMutex;
    QWaitCondition responseCondition;
    QString response;
    bool responseReady = false;
    QString pendingCommand;
    std::atomic<bool> waitingForResponse{false};
    std::atomic<quint64> m_linesSent{0};
};
