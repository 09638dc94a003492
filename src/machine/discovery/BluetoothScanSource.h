#pragma once

#include <QList>
#include <QObject>
#include <QString>

// What discovery needs of a Bluetooth LE scanner of machines. The scanner
// itself (and the thread it runs on) belongs to the device connection side;
// its signals may come from another thread.
class BluetoothScanSource : public QObject
{
    Q_OBJECT

public:
    struct Peripheral
    {
        QString address;
        QString name;
        int rssi = 0;
    };

    using QObject::QObject;

    // durationMs below 1 scans until stopped.
    virtual void startScanning(int durationMs) = 0;
    virtual void stopScanning() = 0;
    virtual bool isScanning() const = 0;
    // The machine peripherals seen by the last scan.
    virtual QList<Peripheral> cachedDevices() const = 0;

signals:
    void deviceDiscovered(QString address, QString name, int rssi);
    void deviceUpdated(QString address, QString name, int rssi);
    void scanCompleted(int count);
};
