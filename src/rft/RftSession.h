#pragma once

#include "RftCodec.h"
#include "RftTransport.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QUdpSocket>

#include <functional>

struct RftPendingRequest
{
    quint16 requestId = 0;
    quint8 command = 0;
    QByteArray body;
    qint64 deadline = 0;
    qint32 attempt = 0;
    RftInventoryAssembler assembler;
};

// The host side of the request/response protocol with one RFT tag reader:
// one request in flight, request ids, deadlines, device operations, the
// firmware upgrade and the network discovery. GUI thread only; it never
// blocks and reports every refusal through LogMessage.
class RftSession : public QObject
{
    Q_OBJECT

public:
    // Monotonic milliseconds; every deadline is measured on it.
    using Clock = std::function<qint64()>;

    static constexpr int kTickMs = 50;
    static constexpr int kInventoryTimeoutMs = 60000;
    static constexpr int kProvisionTimeoutMs = 40000;
    static constexpr int kRequestTimeoutMs = 15000;
    static constexpr int kBusyRetryDelayMs = 250;
    static constexpr int kMaxUpgradeResends = 3;
    static constexpr int kDiscoveryWindowMs = 4000;

    explicit RftSession(QObject *parent = nullptr, Clock clock = {});

    void SendCommand(quint8 command, const QByteArray &body);
    void BeginSerialWrite(const QString &serial);
    void ConfirmSerialWrite();
    void StartFirmwareUpgrade(const QByteArray &image);
    void ApplyFirmware();
    void CancelUpgrade();
    void QueryUpgradeStatus();
    void ConfirmUpgradeResult();
    void StartDiscovery();

    bool IsBusy() const { return pending.requestId != 0; }
    bool IsConnected() const { return connected; }
    bool IsUpgradeActive() const { return upgradeState != QLatin1String("idle"); }
    QString UpgradeState() const { return upgradeState; }
    QString Identity() const { return identity; }

    // Checks the deadline of the request in flight; tickTimer drives it, and
    // tests call it after moving their clock.
    void OnTick();
    // Where discovery listens; tests move it off the shared port (0: one the system gives).
    void SetDiscoveryPort(quint16 port) { discoveryPort = port; }
    // The port discovery listens on while it does; 0 otherwise.
    quint16 DiscoveryListeningPort() const { return discoverySocket.localPort(); }

    RftTransport transport;

signals:
    void LogMessage(QString message);
    void StateChanged();
    void InventoryReady(QStringList epcs, bool cache);
    void LedStateChanged(QString epc, QString state);
    void DeviceInfoChanged(QString info);
    void PowerChanged(int power);
    void RegionChanged(int region);
    void WifiReady(QString ip);
    void SnConfirmationRequested(QString sn, QString device);
    void OtaProgressChanged(QString message, int percent);
    void DeviceDiscovered(QString name, QString ip, int port, bool is_busy);

private:
    void SendRequest(quint8 command, const QByteArray &body, int timeoutMs, int attempt);
    void CheckAndSendCommand(quint8 command, const QByteArray &body);
    void OnBytesReceived(const QByteArray &bytes);
    void HandleMessage(const RftMessage &message);
    void OnOpened(const QString &identity, bool usb);
    void OnClosed();
    void OnTransportError(const QString &message);
    quint16 NextRequestId();
    void ClearPending() { pending = RftPendingRequest(); }
    void ResetReader();
    void Log(const QString &line) { emit LogMessage(line); }

    // Device operations.
    void HandleInventoryPacket(const RftMessage &message);
    void HandleResponse(const RftMessage &message, const RftPendingRequest &request);
    void HandleButtonStopEvent(const RftMessage &message);
    void HandleDeviceInfo(const RftMessage &message);

    // Firmware upgrade.
    void HandleUpgradeResponse(const RftMessage &message);
    void HandleUpgradeSuccess(const RftMessage &message, const RftPendingRequest &request);
    void HandleUpgradeExpiry(const RftPendingRequest &expired);
    void ContinueUpgrade();
    void FailUpgrade(const QString &message, bool unconfirmed);
    void ReportUpgradeProgress(const QString &message);
    void SendUpgrade(RftUpgradeOperation op, const QByteArray &rest = {});
    int UpgradePercent() const;

    // Discovery.
    void FinishDiscovery();
    void ReadDiscoveryDatagrams();

    RftPendingRequest pending;
    RftFrameReader frameReader;
    Clock clock;
    QElapsedTimer elapsed;
    QTimer tickTimer;
    QUdpSocket discoverySocket;
    QTimer discoveryTimer;
    quint16 discoveryPort = RftCodec::kDiscoveryPort;
    bool connected = false;
    bool wired = false;
    bool upgradeSessionOpen = false;
    bool cancelRequested = false;
    quint16 lastRequestId = 0;
    quint16 lightingRequestId = 0;
    QByteArray lightingEpc;
    QString identity;
    QString deviceInfo;
    QString serialCandidate;
    QString serialWritten;
    QString serialTargetDevice;
    bool serialConfirmReady = false;
    QString upgradeState = QStringLiteral("idle");
    QString expectedVersion;
    QString upgradeDevice;
    QByteArray image;
    quint32 imageCrc = 0;
    qint32 nextSequence = 1;
    qint32 bytesWritten = 0;
    qint32 chunkSize = RftCodec::kMaxUpgradeChunk;
};
