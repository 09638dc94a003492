#pragma once

#include "BlufiCryptoContext.h"
#include "BlufiFrame.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>

class BleLink;

// Gives a machine its Wi-Fi credentials over BluFi: connects, negotiates the keys, reads the
// device's Wi-Fi list, sends the station credentials and keeps the last Wi-Fi state reported.
// Credentials go out only over a negotiated, encrypted link, and once secured only encrypted,
// checked frames are taken. Slots run on the client's thread (the Bluetooth worker);
// abortPending and wifiState may be called from any thread.
class BlufiClient : public QObject
{
    Q_OBJECT

public:
    static constexpr int kNegotiateDelayMs = 1000;
    static constexpr int kFragmentPauseMs = 50;
    static constexpr int kNegotiationPauseMs = 100;
    static constexpr int kStationPauseMs = 1000;
    static constexpr int kClosePauseMs = 20;

    // link is owned.
    explicit BlufiClient(std::unique_ptr<BleLink> link, QObject *parent = nullptr);
    ~BlufiClient() override;

    // The protocol's pauses block the client's thread; tests replace them.
    void setPause(std::function<void(int ms)> pause) { m_pause = std::move(pause); }
    void setNegotiateDelay(int ms) { m_nNegotiateDelayMs = ms; }

    void abortPending();
    QVariantMap wifiState() const;
    bool isSecured() const { return m_bEncrypt; }

signals:
    void logMessage(QString msg);
    void connected();
    void disconnected();
    void securityNegotiated(bool success);
    void wifiListReceived(QList<BlufiWifiItem> networks);

public slots:
    void connectToDevice(const QString &address);
    void disconnectDevice();
    void resetForConnection();
    bool negotiateSecurity();
    // Refused, with nothing sent, before the keys are agreed.
    bool postStaWifiInfo(const QString &ssid, const QString &pwd);
    void requestWifiScan();
    void checkWifiStatus();

private:
    struct NotificationContext
    {
        QMutex mutex;
        BlufiClient *client = nullptr;
        quint64 generation = 0;
    };

    void onNotification(const QByteArray &bytes);
    void handleMessage(const BlufiMessage &message);
    bool send(quint8 type, const QByteArray &data, bool encrypt, bool checksum);
    void pause(int ms);

    std::unique_ptr<BleLink> m_link;
    BlufiCryptoContext m_security;
    BlufiFrameWriter m_writer;
    BlufiFrameReader m_reader;
    bool m_bEncrypt = false;
    bool m_bChecksum = false;
    bool m_bLinked = false;
    QVariantMap m_wifiState;
    mutable QMutex m_stateMutex;
    std::atomic<bool> m_bAbort{false};
    std::shared_ptr<NotificationContext> m_context;
    std::function<void(int)> m_pause;
    int m_nNegotiateDelayMs = kNegotiateDelayMs;
};
