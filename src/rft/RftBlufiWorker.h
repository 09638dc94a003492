#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class BleLink;
class BlufiCryptoContext;
class BluetoothDeviceScanner;
class QTimer;

// Gives an RFT tag its Wi-Fi credentials over Bluetooth LE with BluFi: scans for the tags,
// connects to one, negotiates the session key and sends the station credentials or asks for
// the Wi-Fi list and status. Lives on the Bluetooth worker thread; every slot and handler runs
// there and reports only through the signals (fixed Chinese texts). Credentials leave only
// encrypted and never reach the log.
class RftBlufiWorker : public QObject
{
    Q_OBJECT

public:
    // Makes the link for a connection; the Qt Bluetooth backend unless a test puts a fake in.
    using LinkFactory = std::function<std::unique_ptr<BleLink>()>;
    static void setLinkFactory(LinkFactory factory);

    static constexpr int kScanMs = 5000;
    static constexpr int kNegotiationTimeoutMs = 15000;
    static constexpr int kProvisionTimeoutMs = 40000;
    static constexpr int kWifiListTimeoutMs = 20000;
    static constexpr int kSendIntervalMs = 30;
    static constexpr int kSendQueueLimit = 128;
    static constexpr int kMaxMessageBytes = 4096;

    RftBlufiWorker();
    ~RftBlufiWorker() override;

    static QString FrameTypeName(quint8 type);
    static QString FrameLogText(const QString &direction, quint8 type, int sequence, int length);
    static QString DeviceErrorName(int code);
    static QString UserErrorText(const char *what);

signals:
    void DeviceFound(QString address, QString name, int rssi);
    void LogMessage(QString message);
    void StateChanged(QString message, bool ready);
    void WifiListReceived(QStringList networks);

public slots:
    void Scan();
    void ConnectDevice(QString address);
    void DisconnectDevice();
    void Provision(QString ssid, QString password);
    void ScanWifi();
    void QueryWifiState();
    void DisconnectWifi();

private slots:
    void SendNextFrame();
    void OnTimeout();

private:
    struct CallbackGate;
    class LinkCall;

    // A link call may wait in a nested event loop; whatever arrives meanwhile runs after it.
    bool Defer(std::function<void()> call);
    void RunDeferred();

    void EnsureScanner();
    void StartNegotiation();
    void HandleMessage(quint8 type, const QByteArray &message);
    void HandleWifiState(const QByteArray &message);
    void HandleWifiList(const QByteArray &message);
    void OnPeripheralDisconnected(quint64 forGeneration);
    void OnNotification(const QByteArray &bytes, quint64 forGeneration);
    void ReceiveFrame(const QByteArray &bytes);
    void FailAndDisconnect(const QString &text);
    void SendFrame(quint8 type, const QByteArray &payload, bool encrypt, bool checksum);
    void WriteFrame(const QByteArray &frame);
    void StartTimeout(int ms);
    void StopTimers();
    void ReleaseCrypto();
    // Runs a command, or logs why it was refused; the link stays either way.
    void RunCommand(bool allowed, const char *refusal, const std::function<void()> &body);

    BluetoothDeviceScanner *scanner = nullptr;
    // The link of the current connection (null when none was made).
    std::unique_ptr<BleLink> peripheral;
    std::unique_ptr<BlufiCryptoContext> crypto;
    quint64 generation = 0;
    bool connected = false;
    bool secured = false;
    bool wifiConnected = false;
    bool wifiDisconnectPending = false;
    quint8 sendSequence = 0;
    qint32 lastReceivedSequence = -1;
    qint32 fragmentType = -1;
    qint32 fragmentRemaining = -1;
    QByteArray reassembly;
    QList<QByteArray> sendQueue;
    QTimer *sendTimer = nullptr;
    QTimer *timeoutTimer = nullptr;
    // Shared with the link's callbacks, which may run on other threads after the worker is gone.
    std::shared_ptr<CallbackGate> gate;
    int linkCalls = 0;
    QList<std::function<void()>> deferred;
};
