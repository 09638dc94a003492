#pragma once

#include "DiscoveredMachine.h"
#include "SerialPortScanner.h"

#include "../ConnectionType.h"
#include "../DiscoveredDevice.h"

#include <usblink/QUsbDeviceInfo.h>

#include <QList>
#include <QMap>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class BluetoothScanSource;
class LinkClock;
class LinkTimer;
class MachineDetector;
class USBDeviceFinder;

// Discovery modes; they combine as bits.
enum DiscoveryMode : int
{
    DISCOVERY_NONE = 0,
    DISCOVERY_NETWORK = 1,
    DISCOVERY_USB = 2,
    DISCOVERY_SERIAL = 4,
    DISCOVERY_BLUETOOTH = 8,
    DISCOVERY_ALL = 15,
};

// Merges the network detector, the USB finder, the serial scanner and a
// Bluetooth scanner into one bounded table of DiscoveredDevice records keyed
// by a stable identifier per transport. Reports are delivered in bursts
// every 500 ms; records not reported for deviceTimeoutMs leave the table.
// Both timers run for the service's lifetime. List queries may be called
// from any thread.
class DeviceDiscoveryService : public QObject
{
    Q_OBJECT

public:
    using DeviceFilter = std::function<bool(const DiscoveredDevice &)>;
    using DeviceSorter = std::function<bool(const DiscoveredDevice &, const DiscoveredDevice &)>;
    static constexpr int NOTIFY_INTERVAL_MS = 500;
    // Records beyond this many are not taken into the table.
    static constexpr int MAX_DEVICES = 512;

    // networkPort is where the detector listens (0: any free port); clock null
    // uses the system clock, else it is not owned and must outlive the service.
    explicit DeviceDiscoveryService(QObject *parent = nullptr, quint16 networkPort = 3333,
                                    LinkClock *clock = nullptr);
    ~DeviceDiscoveryService() override;

    void startDiscovery(int modes, int timeoutMs);
    void stopDiscovery(int modes);
    void refreshDiscovery(int modes);
    bool isDiscovering() const { return discovering; }
    int activeModes() const { return m_activeModes; }

    QList<DiscoveredDevice> discoveredDevices() const;
    QList<DiscoveredDevice> discoveredDevices(ConnectionType type) const;
    QList<DiscoveredDevice> recentDevices(int maxAgeSeconds) const;
    QList<DiscoveredDevice> devicesByVidPid(quint16 vendorId, quint16 productId) const;
    QList<DiscoveredDevice> allDevicesSorted() const;
    QList<DiscoveredDevice> allDevices() const;
    DiscoveredDevice getDevice(const std::string &id) const;
    bool hasDevice(const std::string &id) const;
    int deviceCount() const;
    int deviceCountByType(ConnectionType type) const;
    QMap<ConnectionType, int> deviceCountsByType() const;
    void setDeviceFilter(DeviceFilter filter);
    void setDeviceSorter(DeviceSorter sorter);
    bool removeDevice(const std::string &id);
    void removeDevicesOfType(ConnectionType type);
    void clearDevices();
    bool setDeviceBusy(const std::string &id, bool busy);
    bool touchDevice(const std::string &id);
    void setScanTimeout(int ms) { scanTimeoutMs = ms; }
    void setCleanupInterval(int ms);
    void setDeviceTimeout(int ms) { deviceTimeoutMs = ms; }

    // The Bluetooth LE scanner of machines; not owned (it must outlive the
    // service or be removed first). Null disables Bluetooth discovery.
    void setBluetoothSource(BluetoothScanSource *source);
    MachineDetector *networkDetector() const { return detector.get(); }
    SerialPortScanner *serialPortScanner() const { return serialScanner.get(); }

    // Record and id builders, and the text forms of connection types.
    static DiscoveredDevice createBluetoothDevice(const QString &address, const QString &name,
                                                  int rssi);
    static DiscoveredDevice createUsbDevice(const QUsbDeviceInfo &info);
    static DiscoveredDevice createSerialDevice(const SerialPortInfo &info);
    static DiscoveredDevice createNetworkDevice(const DiscoveredMachine &machine);
    static std::string networkDeviceId(const DiscoveredMachine &machine);
    static std::string serialDeviceId(const SerialPortInfo &info);
    static std::string usbDeviceId(const QUsbDeviceInfo &info);
    static QString connectionTypeToString(ConnectionType type);
    static ConnectionType connectionTypeFromString(const QString &text);
    static bool defaultDeviceFilter(const DiscoveredDevice &device);
    static bool defaultDeviceOrder(const DiscoveredDevice &a, const DiscoveredDevice &b);
    static bool isRecent(const DiscoveredDevice &device, int maxAgeSeconds, qint64 nowSeconds);

signals:
    void deviceDiscovered(DiscoveredDevice device);
    void deviceUpdated(DiscoveredDevice device);
    void deviceLost(std::string deviceId);
    void deviceStatusChanged(std::string deviceId, bool busy);
    void discoveryStarted(int modes);
    void discoveryStopped(int modes);
    void discoveryProgress(int current, int total, ConnectionType type);
    void deviceListChanged();
    void scanCompleted(int totalDevices, int newDevices, int removedDevices);

public slots:
    // Delivers the reports queued since the last flush.
    void flushPendingNotifications();

private slots:
    void onCleanupTimer();
    void onNetworkScanCompleted(int machineCount);
    void onNetworkDeviceLost(std::string machineId);
    void onUSBDeviceFound(QUsbDeviceInfo info);
    void onUSBDeviceRemoved(QString deviceId);
    void onUSBDeviceListUpdated();
    void onSerialPortDiscovered(SerialPortInfo info);
    void onSerialPortUpdated(SerialPortInfo info);
    void onSerialPortRemoved(std::string portName);
    void onSerialPortStatusChanged(std::string portName, bool isBusy);
    void onSerialScanCompleted(int portCount);
    void onBleDeviceDiscovered(QString address, QString name, int rssi);
    void onBleDeviceUpdated(QString address, QString name, int rssi);
    void onBleScanCompleted(int deviceCount);
    void refreshUsbDevices();

private:
    qint64 nowSeconds() const;
    bool addOrUpdateDevice(const DiscoveredDevice &device);
    bool removeDeviceLocked(const std::string &id);
    void checkDiscoveryComplete();
    void syncDevicesOfType(ConnectionType type, const std::vector<std::string> &currentIds);
    void cleanupExpiredDevices(int maxAgeSeconds);
    QList<DiscoveredDevice> filteredSorted(const DeviceFilter &extra) const;
    void reportProgress(ConnectionType type);
    void scanUsb();

    std::unique_ptr<LinkClock> ownClock;
    LinkClock *clock;
    std::unique_ptr<MachineDetector> detector;
    std::unique_ptr<USBDeviceFinder> usbFinder;
    std::unique_ptr<SerialPortScanner> serialScanner;
    QPointer<BluetoothScanSource> bluetoothSource;
    std::map<std::string, DiscoveredDevice> devices;
    mutable QMutex devicesMutex;
    DeviceFilter deviceFilter;
    DeviceSorter deviceSorter;
    int m_activeModes = 0;
    bool discovering = false;
    std::unique_ptr<LinkTimer> cleanupTimer;
    std::unique_ptr<LinkTimer> notifyTimer;
    int totalDiscovered = 0;
    int totalRemoved = 0;
    int newDevices = 0;
    int removedDevices = 0;
    int scanTimeoutMs = 5000;
    int cleanupIntervalMs = 30000;
    int deviceTimeoutMs = 60000;
    bool autoCleanup = true;
    bool tableFullLogged = false;
    QList<DiscoveredDevice> pendingDiscovered;
    QList<DiscoveredDevice> pendingUpdated;
    QList<std::string> pendingLost;
    QMutex pendingMutex;
};
Q_DECLARE_METATYPE(DiscoveredDevice)
Q_DECLARE_METATYPE(ConnectionType)
