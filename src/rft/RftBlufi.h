#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class RftBlufiWorker;

// The GUI-thread face of the Bluetooth LE provisioning of RFT tags. The owner emits the command
// signals and listens to the notifications; the work runs in an RftBlufiWorker on the Bluetooth
// worker thread, made on the first Scan or ConnectDevice. Destroying the facade closes the link
// and waits for the worker to go; never destroy it on the Bluetooth worker thread.
class RftBlufi : public QObject
{
    Q_OBJECT

public:
    explicit RftBlufi(QObject *parent = nullptr);
    ~RftBlufi() override;

signals:
    void Scan();
    void ConnectDevice(QString address);
    void DisconnectDevice();
    void Provision(QString ssid, QString password);
    void ScanWifi();
    void QueryWifiState();
    void DisconnectWifi();

    void DeviceFound(QString address, QString name, int rssi);
    void LogMessage(QString message);
    void StateChanged(QString message, bool ready);
    void WifiListReceived(QStringList networks);

private:
    void EnsureWorker();
    void Invoke(const char *slot);

    // Owned; it has no Qt parent because it lives on another thread.
    RftBlufiWorker *worker = nullptr;
};
