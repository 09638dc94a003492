#pragma once

#include "ConnectionType.h"
#include "DiscoveredDevice.h"
#include "ModuleBase.h"
#include "TransState.h"

#include <usblink/QUsbDeviceInfo.h>

#include <QByteArray>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class BaseStream;
class FileTransferManager;
class LinkClock;
class LinkTimer;
class SerialPortStream;
class StateMachineManager;
class USBStream;
class WIFIStream;

// Link states reported by sigConnectionState; receivers switch on the numbers.
enum class ConnectionState : int
{
    Connecting = 2,
    Connected = 3,
    ConnectFailed = 4,
    Reconnecting = 5,
    ReconnectAttemptFailed = 7,
    ReconnectFailed = 8,
    DeviceRemoved = 10,
};

// Kind of a console line sent with sigMdiLog.
enum class MdiLogType : int
{
    Information = 1,
    Error = 2,
};

// Owns the USB, Wi-Fi and serial streams, opens and closes the one active
// link by connection type (Bluetooth over the serial stream) and address,
// passes bytes both ways, supervises the link (heartbeat time-out on received
// bytes, automatic reconnect with doubling delays; the timings come from
// LinkSettings) and starts file transfers. Lives on the thread that created it
// (the GUI thread); readAll, hasData, feedReceiver, isConnected, write and the
// transfer flags may also be called from the machine controller's I/O thread,
// also while initialize() replaces the streams.
//
// When a link drops with received bytes still unread, the drop is handled
// once feedReceiver has parsed them (or after a second without a reader):
// the machine's last frames, such as the client-limit alarm, decide what
// follows.
class ConnectionManager : public ModuleBase
{
    Q_OBJECT

public:
    // Supervises by the system clock.
    explicit ConnectionManager(QObject *parent = nullptr);
    // Supervises by clock, whose timers run on this thread.
    explicit ConnectionManager(std::unique_ptr<LinkClock> clock, QObject *parent = nullptr);
    ~ConnectionManager() override;

    void initialize() override;
    void cleanup() override;

    bool openConnection(ConnectionType type, const QByteArray &address);
    // manual: no automatic reconnect follows and the address is forgotten.
    void close(bool manual);
    bool connectToDevice(const DiscoveredDevice &device);
    // The address a device is reached at; empty when it has none.
    static QByteArray connectionAddressFor(const DiscoveredDevice &device);

    bool isConnected();
    ConnectionType connectionType() const { return m_connectionType.load(); }
    QByteArray currentAddress() const { return m_address; }

    bool write(const std::vector<uint8_t> &bytes);
    bool write(const QByteArray &bytes);
    QByteArray readAll();
    bool hasData();
    // Reads what the link received and feeds it to receiver. The first call
    // after a (re)open drops the receiver's buffered bytes first, so a frame
    // cut short by the old link never absorbs the new link's bytes. Call from
    // the thread the receiver lives on.
    void feedReceiver(StateMachineManager &receiver);
    // Counts opens; changes before a new link delivers its first byte.
    quint64 linkGeneration() const { return m_linkGeneration.load(); }

    QUsbDeviceInfo currentUsbDeviceInfo();
    // The stream that carries a connection type. initialize() replaces the
    // streams: use it on the owner thread.
    BaseStream *stream(ConnectionType type) const { return streamFor(type); }

    bool downloadFile(const QString &remotePath, const QString &localPath,
                      const QString &encodedRemotePath = QString());
    bool uploadFile(const QString &localPath, const QString &remotePath);
    bool uploadData(const QByteArray &data, const QString &remotePath);
    void cancelTransfer();
    bool isTransferring() const;
    bool isTransferHoldingStream() const;
    FileTransferManager *fileTransferManager() const { return m_fileTransferManager.get(); }
    // The serial link's stream, for owners that set how its control lines are driven.
    SerialPortStream *serialStream() const { return m_serialStream.get(); }

    // Runs a local event loop until the received bytes contain expected.
    bool waitForResponse(const QByteArray &expected, int timeoutMs);

    // Records evidence that the peer is alive. Do not call for the host's own
    // sends: only the peer's activity may keep a link from timing out.
    void markActivity();
    bool isHeartbeatExpired() const;
    // Milliseconds since the peer's last sign of life on this link; -1 before any.
    qint64 msSinceActivity() const;
    bool isHeartbeatRunning() const;
    void setAutoReconnect(bool enabled, int maxAttempts);
    bool shouldAttemptReconnect();
    void startAutoReconnect();
    void suppressAutoReconnect();
    bool isMaxClientsReached() const { return m_maxClientsReached; }
    bool isReconnecting() const { return m_isReconnecting; }
    int reconnectAttempts() const { return m_reconnectAttempts; }
    void attemptReconnect();
    void resetReconnectState();

signals:
    void connected();
    void disconnected();
    void errorOccurred(QString error);
    void dataReceived(QByteArray data);
    void reconnectSucceeded();
    void reconnectFailed();
    void reconnecting(int attempt, int maxAttempts);
    void sigDataReceived(QByteArray chunk);
    void sigTransferFinished(TransState transState, QString message, bool isUpload);
    void sigTransferProgress(int current, int total, int percent);
    void sigUploadCompressionProgress(int percent);
    void sigUploadChecksumStarting();
    void sigUploadTransferStarting();
    void sigMdiLog(QString message, MdiLogType type);
    void sigConnectionState(ConnectionState state);
    void sigCompressFileFinished(int totalFileBlocks);

private slots:
    void onStreamConnected();
    void onStreamDisconnected();
    void onStreamError(QString error);
    void onStreamDeviceRemoved(QString reason);
    void onHeartbeatCheckTimer();
    void onTransferProgress(int current, int total, int percent);
    void onTransferFinished(TransState transState, QString message, bool isUpload);

private:
    void createStreams();
    void connectStreams();
    void readTimings();
    // Bluetooth and any unknown type: the serial stream.
    BaseStream *streamFor(ConnectionType type) const;
    BaseStream *activeStream() const { return streamFor(m_connectionType); }
    bool activeStreamOpen() const;
    void handleStreamConnected(BaseStream *stream);
    void handleStreamDisconnected(BaseStream *stream);
    void handleLinkLost();
    void finishDeferredDisconnect();
    void cancelDeferredDisconnect();
    void handleStreamError(BaseStream *stream, const QString &error);
    bool isStaleReport(BaseStream *stream) const;
    // One pending attempt at a time, so two triggers never run two sequences.
    void scheduleReconnect(int delayMs);
    void onReconnectTimer();
    void startHeartbeat();
    void restartHeartbeatIfOpen();
    bool beginTransfer(std::atomic<bool> &flag, const char *busyMessage,
                       const char *notConnectedMessage);
    void endFailedTransferStart(std::atomic<bool> &flag);
    bool threadFinished() const;
    // Any thread.
    qint64 now() const;

    const std::unique_ptr<LinkClock> m_clock;
    // Held by the calls other threads may make while they use a stream, and
    // by createStreams() while it swaps the streams. The owner thread's own
    // uses need not take it: only that thread swaps them.
    mutable std::mutex m_streamsMutex;
    std::unique_ptr<USBStream> m_usbStream;
    std::unique_ptr<WIFIStream> m_wifiStream;
    std::unique_ptr<SerialPortStream> m_serialStream;
    BaseStream *m_currentStream = nullptr;
    // The dropped link whose disconnect waits for its unread bytes (owner
    // thread), and whether feedReceiver is to report when they are parsed.
    BaseStream *m_drainingStream = nullptr;
    std::atomic<bool> m_awaitingDrain{false};
    std::unique_ptr<LinkTimer> m_drainTimer;
    // Reads and writes a stream: declared after them, so that it goes first.
    std::unique_ptr<FileTransferManager> m_fileTransferManager;
    // Read by the I/O thread through isConnected and readAll.
    std::atomic<ConnectionType> m_connectionType{ConnectionType::Usb};
    bool m_manualDisconnect = false;
    bool m_maxClientsReached = false;
    bool m_closed = false;
    std::unique_ptr<LinkTimer> m_heartbeatTimer;
    int m_heartbeatInterval = 500;
    std::atomic<qint64> m_lastDataTime{0};
    int m_heartbeatTimeout = 30000;
    bool m_autoReconnect = true;
    int m_reconnectAttempts = 0;
    int m_maxReconnectAttempts = 5;
    bool m_isReconnecting = false;
    qint64 m_connectStartTime = 0;
    // When the heartbeat last looked (0: not since it started), to tell a held-up thread from
    // a silent machine.
    qint64 m_lastHeartbeatCheck = 0;
    QByteArray m_address;
    ConnectionType m_lastConnectionType = ConnectionType::Usb;
    std::atomic<bool> m_uploading{false};
    std::atomic<bool> m_downloading{false};

    int m_gracePeriod = 30000;
    int m_reconnectDelay = 1000;
    int m_stableTime = 10000;
    std::unique_ptr<LinkTimer> m_reconnectTimer;
    std::atomic<quint64> m_linkGeneration{0};
    // Used only by feedReceiver's caller thread.
    quint64 m_fedGeneration = 0;

    static std::atomic<bool> s_openInProgress;
};

Q_DECLARE_METATYPE(ConnectionState)
Q_DECLARE_METATYPE(MdiLogType)
