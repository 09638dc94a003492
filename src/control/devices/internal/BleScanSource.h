#pragma once

#include <machine/discovery/BluetoothScanSource.h>

#include <memory>

class BluetoothDeviceScanner;
class DeviceDiscoveryService;

// Discovery's view of the machines' Bluetooth LE provisioning devices: a controller-mode
// scanner on the Bluetooth worker thread, made at the first scan. Detaches itself from the
// service when it goes.
class BleScanSource : public BluetoothScanSource
{
    Q_OBJECT

public:
    explicit BleScanSource(std::shared_ptr<DeviceDiscoveryService> service,
                           QObject *parent = nullptr);
    ~BleScanSource() override;

    void startScanning(int durationMs) override;
    void stopScanning() override;
    bool isScanning() const override;
    QList<Peripheral> cachedDevices() const override;

private:
    void ensureScanner();

    std::weak_ptr<DeviceDiscoveryService> m_service;
    BluetoothDeviceScanner *m_pScanner = nullptr;
};
