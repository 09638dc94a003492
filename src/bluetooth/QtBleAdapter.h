#pragma once

#include "BleAdapter.h"

#include <QObject>

class QBluetoothDeviceDiscoveryAgent;
class QBluetoothDeviceInfo;

// The system's first Bluetooth LE adapter through Qt Bluetooth (BlueZ on Linux). Lives on the
// thread that made it; reports arrive there.
class QtBleAdapter : public QObject, public BleAdapter
{
    Q_OBJECT

public:
    QtBleAdapter();
    ~QtBleAdapter() override;

    // Null when the system has no Bluetooth adapter.
    static std::unique_ptr<BleAdapter> create();

    bool isEnabled() const override;
    void setReportHandler(ReportHandler handler) override;
    bool startScan() override;
    bool stopScan() override;

private:
    void report(const QBluetoothDeviceInfo &info, bool update);

    QBluetoothDeviceDiscoveryAgent *m_pAgent = nullptr;
    ReportHandler m_handler;
};
