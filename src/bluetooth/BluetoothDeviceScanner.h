#pragma once

#include "BleAdapter.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

class QTimer;

// A Bluetooth LE scan on the Bluetooth worker thread. Mode 0 finds the machines' provisioning
// devices, mode 1 the RFT tags. One side scans at a time: a controller scan or a BluFi client
// stops a running tag scan and keeps one from starting while it holds the adapter. Results go
// into process-wide caches that later steps read by address.
class BluetoothDeviceScanner : public QObject
{
    Q_OBJECT

public:
    enum Mode : int { Controller = 0, RftTag = 1 };
    static constexpr char kControllerMarker[] = "Fenrik_Q7";
    static constexpr char kControllerShortMarker[] = "FX_";
    static constexpr char kRftMarker[] = "RFT_";

    struct BleDeviceInfo
    {
        QString address;
        QString name;
        int rssi = 0;
    };

    static bool acceptsName(int mode, const QString &name);

    explicit BluetoothDeviceScanner(QObject *parent = nullptr);
    BluetoothDeviceScanner(int mode, QObject *parent = nullptr);
    ~BluetoothDeviceScanner() override;

    int mode() const { return m_nMode; }

    // Any thread.
    void startScanning(int durationMs);
    void stopScanning();
    bool isScanning();

    static std::optional<BleDeviceInfo> findCachedPeripheral(const QString &address, bool rft);
    static std::optional<BleDeviceInfo> findControllerPeripheral(const QString &address);
    static QList<BleDeviceInfo> controllerDevices();

    // Worker thread: a BluFi client holds the adapter for its own scan.
    static void registerBlufiClient(const QObject *client);
    static void unregisterBlufiClient(const QObject *client);

    // The system's adapters; tests put a fake in.
    static void setAdapterFactory(BleAdapterFactory factory);

signals:
    void deviceDiscovered(QString address, QString name, int rssi);
    void deviceUpdated(QString address, QString name, int rssi);
    void scanCompleted(int count);
    void ScanBlocked(QString reason);

public slots:
    void setupOnBleThread();

private slots:
    bool doInit();
    void doStartScanning(int duration_ms);
    void doStopScanning();
    bool doIsScanning();
    void doClearCache();

private:
    void releaseScanOwnership();
    void onReport(const BleAdapter::Report &report, bool update);
    bool onOwnThread() const;

    std::unique_ptr<BleAdapter> m_adapter;
    bool m_bScanning = false;
    bool m_bInitialised = false;
    QTimer *m_pStopTimer = nullptr;
    int m_nMode = Controller;
};
