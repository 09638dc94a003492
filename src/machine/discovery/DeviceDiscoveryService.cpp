#include "DeviceDiscoveryService.h"

#include "BluetoothScanSource.h"
#include "MachineDetector.h"
#include "internal/USBDeviceFinder.h"

#include "../LinkClock.h"
#include "../internal/MapValues.h"

#include <QLoggingCategory>
#include <QMetaObject>
#include <QMutexLocker>

#include <algorithm>
#include <set>

Q_LOGGING_CATEGORY(lcDiscovery, "fenrik.machine.discovery")

namespace {

QString q(const std::string &text)
{
    return QString::fromStdString(text);
}

std::string idOf(const DiscoveredDevice &device)
{
    return device.identifier.toStdString();
}

} // namespace

DeviceDiscoveryService::DeviceDiscoveryService(QObject *parent, quint16 networkPort,
                                               LinkClock *externalClock)
    : QObject(parent)
    , ownClock(externalClock ? nullptr : LinkClock::system())
    , clock(externalClock ? externalClock : ownClock.get())
    , detector(std::make_unique<MachineDetector>(nullptr, networkPort, clock))
    , usbFinder(std::make_unique<USBDeviceFinder>())
    , serialScanner(std::make_unique<SerialPortScanner>())
    , deviceFilter(&DeviceDiscoveryService::defaultDeviceFilter)
    , deviceSorter(&DeviceDiscoveryService::defaultDeviceOrder)
{
    qRegisterMetaType<DiscoveredDevice>();
    qRegisterMetaType<SerialPortInfo>("SerialPortInfo");
    qRegisterMetaType<QUsbDeviceInfo>("QUsbDeviceInfo");
    qRegisterMetaType<std::string>();
    qRegisterMetaType<ConnectionType>();

    connect(detector.get(), &MachineDetector::machineLost, this,
            &DeviceDiscoveryService::onNetworkDeviceLost);
    connect(detector.get(), &MachineDetector::sigFindWifiMachine, this,
            &DeviceDiscoveryService::onNetworkScanCompleted, Qt::UniqueConnection);
    connect(usbFinder.get(), &USBDeviceFinder::deviceFound, this,
            &DeviceDiscoveryService::onUSBDeviceFound);
    connect(usbFinder.get(), &USBDeviceFinder::deviceRemoved, this,
            &DeviceDiscoveryService::onUSBDeviceRemoved);
    connect(usbFinder.get(), &USBDeviceFinder::deviceListUpdated, this,
            &DeviceDiscoveryService::onUSBDeviceListUpdated);
    SerialPortScanner *scanner = serialScanner.get();
    connect(scanner, &SerialPortScanner::portDiscovered, this,
            &DeviceDiscoveryService::onSerialPortDiscovered);
    connect(scanner, &SerialPortScanner::portUpdated, this,
            &DeviceDiscoveryService::onSerialPortUpdated);
    connect(scanner, &SerialPortScanner::portRemoved, this,
            &DeviceDiscoveryService::onSerialPortRemoved);
    connect(scanner, &SerialPortScanner::portStatusChanged, this,
            &DeviceDiscoveryService::onSerialPortStatusChanged);
    connect(scanner, &SerialPortScanner::scanCompleted, this,
            &DeviceDiscoveryService::onSerialScanCompleted);

    cleanupTimer = clock->createTimer(false, [this] { onCleanupTimer(); });
    notifyTimer = clock->createTimer(false, [this] { flushPendingNotifications(); });
    cleanupTimer->start(cleanupIntervalMs);
    notifyTimer->start(NOTIFY_INTERVAL_MS);
}

DeviceDiscoveryService::~DeviceDiscoveryService()
{
    if (discovering) {
        qCDebug(lcDiscovery) << "Stopping discovery in destructor";
        stopDiscovery(DISCOVERY_ALL);
    }
    cleanupTimer->stop();
    notifyTimer->stop();
    if (bluetoothSource)
        disconnect(bluetoothSource, nullptr, this, nullptr);
    disconnect(this, nullptr, nullptr, nullptr);
    usbFinder->stopMonitoring();
    serialScanner.reset();
    usbFinder.reset();
    detector.reset();
}

qint64 DeviceDiscoveryService::nowSeconds() const
{
    return clock->nowMs() / 1000;
}

void DeviceDiscoveryService::setBluetoothSource(BluetoothScanSource *source)
{
    if (bluetoothSource == source)
        return;
    if (bluetoothSource)
        disconnect(bluetoothSource, nullptr, this, nullptr);
    bluetoothSource = source;
    if (!source)
        return;
    connect(source, &BluetoothScanSource::deviceDiscovered, this,
            &DeviceDiscoveryService::onBleDeviceDiscovered, Qt::QueuedConnection);
    connect(source, &BluetoothScanSource::deviceUpdated, this,
            &DeviceDiscoveryService::onBleDeviceUpdated, Qt::QueuedConnection);
    connect(source, &BluetoothScanSource::scanCompleted, this,
            &DeviceDiscoveryService::onBleScanCompleted, Qt::QueuedConnection);
}

void DeviceDiscoveryService::startDiscovery(int modes, int timeoutMs)
{
    if (modes == 0) {
        qCWarning(lcDiscovery) << "DeviceDiscoveryService: No discovery modes specified";
        return;
    }
    if (discovering)
        stopDiscovery(m_activeModes);
    m_activeModes = modes;
    discovering = true;
    {
        QMutexLocker lock(&devicesMutex);
        newDevices = 0;
        removedDevices = 0;
    }
    if (modes & DISCOVERY_NETWORK)
        detector->startDiscovery(timeoutMs);
    if (modes & DISCOVERY_SERIAL)
        serialScanner->scanNow(timeoutMs);
    if (modes & DISCOVERY_USB)
        scanUsb();
    if ((modes & DISCOVERY_BLUETOOTH) && bluetoothSource) {
        qCDebug(lcDiscovery) << "Bluetooth discovery started";
        bluetoothSource->startScanning(timeoutMs);
    }
    emit discoveryStarted(modes);
}

void DeviceDiscoveryService::stopDiscovery(int modes)
{
    if (!discovering)
        return;
    qCDebug(lcDiscovery) << "Stopping device discovery, modes:" << modes;
    if (modes & DISCOVERY_NETWORK)
        detector->stopDiscovery();
    if (modes & DISCOVERY_USB)
        usbFinder->stopMonitoring();
    if (modes & DISCOVERY_SERIAL)
        serialScanner->stop();
    if ((modes & DISCOVERY_BLUETOOTH) && bluetoothSource)
        bluetoothSource->stopScanning();
    m_activeModes &= ~modes;
    if (m_activeModes == 0)
        discovering = false;
    emit discoveryStopped(modes);
    checkDiscoveryComplete();
    emit scanCompleted(deviceCount(), newDevices, removedDevices);
}

void DeviceDiscoveryService::refreshDiscovery(int modes)
{
    if (!discovering) {
        startDiscovery(modes, scanTimeoutMs);
        return;
    }
    if (modes & DISCOVERY_NETWORK) {
        detector->stopDiscovery();
        detector->startDiscovery(scanTimeoutMs);
    }
    if (modes & DISCOVERY_USB)
        QMetaObject::invokeMethod(this, "refreshUsbDevices", Qt::QueuedConnection);
}

void DeviceDiscoveryService::checkDiscoveryComplete()
{
    bool idle = true;
    if ((m_activeModes & DISCOVERY_NETWORK) && detector && detector->isDiscovering())
        idle = false;
    if ((m_activeModes & DISCOVERY_SERIAL) && serialScanner && serialScanner->isScanning())
        idle = false;
    if ((m_activeModes & DISCOVERY_BLUETOOTH) && bluetoothSource && bluetoothSource->isScanning())
        return;
    if (!idle || !discovering)
        return;
    discovering = false;
    m_activeModes = 0;
    emit discoveryStopped(DISCOVERY_ALL);
    emit scanCompleted(deviceCount(), newDevices, removedDevices);
}

bool DeviceDiscoveryService::addOrUpdateDevice(const DiscoveredDevice &device)
{
    const std::string id = idOf(device);
    if (id.empty()) {
        qCWarning(lcDiscovery) << "Cannot add device with empty ID";
        return false;
    }
    QMutexLocker lock(&devicesMutex);
    const auto it = devices.find(id);
    bool isNew = false;
    if (it != devices.end()) {
        const DiscoveredDevice &stored = it->second;
        if (stored.name == device.name && stored.isBusy == device.isBusy
            && stored.isAvailable == device.isAvailable && stored.lastSeen == device.lastSeen)
            return false;
        it->second = device;
    } else {
        if (static_cast<int>(devices.size()) >= MAX_DEVICES) {
            if (!tableFullLogged)
                qCWarning(lcDiscovery) << "Device table full, ignoring" << device.identifier;
            tableFullLogged = true;
            return false;
        }
        devices.emplace(id, device);
        ++totalDiscovered;
        ++newDevices;
        isNew = true;
    }
    QMutexLocker pending(&pendingMutex);
    if (isNew) {
        pendingDiscovered.append(device);
    } else {
        // One update per device and flush is enough: keep the newest.
        const auto same = std::find_if(pendingUpdated.begin(), pendingUpdated.end(),
                                       [&](const DiscoveredDevice &d) { return d.identifier == device.identifier; });
        if (same != pendingUpdated.end())
            *same = device;
        else
            pendingUpdated.append(device);
    }
    return true;
}

bool DeviceDiscoveryService::removeDeviceLocked(const std::string &id)
{
    const auto it = devices.find(id);
    if (it == devices.end())
        return false;
    {
        QMutexLocker pending(&pendingMutex);
        pendingLost.append(id);
    }
    devices.erase(it);
    ++totalRemoved;
    ++removedDevices;
    tableFullLogged = false;
    qCDebug(lcDiscovery) << "Device removed:" << q(id);
    return true;
}

void DeviceDiscoveryService::syncDevicesOfType(ConnectionType type,
                                               const std::vector<std::string> &currentIds)
{
    const std::set<std::string> current(currentIds.begin(), currentIds.end());
    QMutexLocker lock(&devicesMutex);
    std::vector<std::string> gone;
    for (const auto &[id, device] : devices) {
        if (device.kind == static_cast<int>(type) && current.count(id) == 0)
            gone.push_back(id);
    }
    for (const std::string &id : gone)
        removeDeviceLocked(id);
}

void DeviceDiscoveryService::cleanupExpiredDevices(int maxAgeSeconds)
{
    const qint64 now = nowSeconds();
    QMutexLocker lock(&devicesMutex);
    std::vector<std::string> expired;
    for (const auto &[id, device] : devices) {
        if (now - device.lastSeen > maxAgeSeconds)
            expired.push_back(id);
    }
    for (const std::string &id : expired)
        removeDeviceLocked(id);
    if (!expired.empty())
        qCDebug(lcDiscovery) << "Cleaned up" << expired.size() << "expired devices";
}

void DeviceDiscoveryService::onCleanupTimer()
{
    if (autoCleanup)
        cleanupExpiredDevices(deviceTimeoutMs / 1000);
}

void DeviceDiscoveryService::flushPendingNotifications()
{
    QList<DiscoveredDevice> discoveredNow, updatedNow;
    QList<std::string> lostNow;
    {
        QMutexLocker pending(&pendingMutex);
        discoveredNow.swap(pendingDiscovered);
        updatedNow.swap(pendingUpdated);
        lostNow.swap(pendingLost);
    }
    for (const DiscoveredDevice &device : discoveredNow)
        emit deviceDiscovered(device);
    for (const DiscoveredDevice &device : updatedNow)
        emit deviceUpdated(device);
    for (const std::string &id : lostNow)
        emit deviceLost(id);
    if (!discoveredNow.isEmpty() || !updatedNow.isEmpty() || !lostNow.isEmpty())
        emit deviceListChanged();
}

QList<DiscoveredDevice> DeviceDiscoveryService::filteredSorted(const DeviceFilter &extra) const
{
    QList<DiscoveredDevice> list;
    DeviceSorter sorter;
    {
        QMutexLocker lock(&devicesMutex);
        for (const auto &entry : devices) {
            if (deviceFilter(entry.second) && (!extra || extra(entry.second)))
                list.append(entry.second);
        }
        sorter = deviceSorter;
    }
    std::sort(list.begin(), list.end(), sorter);
    return list;
}

QList<DiscoveredDevice> DeviceDiscoveryService::discoveredDevices() const
{
    return filteredSorted({});
}

QList<DiscoveredDevice> DeviceDiscoveryService::discoveredDevices(ConnectionType type) const
{
    return filteredSorted(
        [type](const DiscoveredDevice &d) { return d.kind == static_cast<int>(type); });
}

QList<DiscoveredDevice> DeviceDiscoveryService::recentDevices(int maxAgeSeconds) const
{
    const qint64 now = nowSeconds();
    return filteredSorted([=](const DiscoveredDevice &d) { return isRecent(d, maxAgeSeconds, now); });
}

QList<DiscoveredDevice> DeviceDiscoveryService::devicesByVidPid(quint16 vendorId,
                                                               quint16 productId) const
{
    return filteredSorted([=](const DiscoveredDevice &d) {
        return d.vendorId == vendorId && d.productId == productId;
    });
}

QList<DiscoveredDevice> DeviceDiscoveryService::allDevicesSorted() const
{
    QList<DiscoveredDevice> list = allDevices();
    DeviceSorter sorter;
    {
        QMutexLocker lock(&devicesMutex);
        sorter = deviceSorter;
    }
    std::sort(list.begin(), list.end(), sorter);
    return list;
}

QList<DiscoveredDevice> DeviceDiscoveryService::allDevices() const
{
    QMutexLocker lock(&devicesMutex);
    return Machine::Internal::mapValues(devices);
}

DiscoveredDevice DeviceDiscoveryService::getDevice(const std::string &id) const
{
    QMutexLocker lock(&devicesMutex);
    const auto it = devices.find(id);
    return it == devices.end() ? DiscoveredDevice() : it->second;
}

bool DeviceDiscoveryService::hasDevice(const std::string &id) const
{
    QMutexLocker lock(&devicesMutex);
    return devices.count(id) != 0;
}

int DeviceDiscoveryService::deviceCount() const
{
    QMutexLocker lock(&devicesMutex);
    return static_cast<int>(devices.size());
}

int DeviceDiscoveryService::deviceCountByType(ConnectionType type) const
{
    QMutexLocker lock(&devicesMutex);
    return static_cast<int>(std::count_if(devices.begin(), devices.end(), [type](const auto &e) {
        return e.second.kind == static_cast<int>(type);
    }));
}

QMap<ConnectionType, int> DeviceDiscoveryService::deviceCountsByType() const
{
    QMutexLocker lock(&devicesMutex);
    QMap<ConnectionType, int> counts;
    for (const auto &entry : devices)
        ++counts[static_cast<ConnectionType>(entry.second.kind)];
    return counts;
}

void DeviceDiscoveryService::setDeviceFilter(DeviceFilter filter)
{
    QMutexLocker lock(&devicesMutex);
    deviceFilter = filter ? std::move(filter) : DeviceFilter(&defaultDeviceFilter);
}

void DeviceDiscoveryService::setDeviceSorter(DeviceSorter sorter)
{
    QMutexLocker lock(&devicesMutex);
    deviceSorter = sorter ? std::move(sorter) : DeviceSorter(&defaultDeviceOrder);
}

bool DeviceDiscoveryService::removeDevice(const std::string &id)
{
    QMutexLocker lock(&devicesMutex);
    return removeDeviceLocked(id);
}

void DeviceDiscoveryService::removeDevicesOfType(ConnectionType type)
{
    QMutexLocker lock(&devicesMutex);
    for (auto it = devices.begin(); it != devices.end();) {
        if (it->second.kind == static_cast<int>(type))
            it = devices.erase(it);
        else
            ++it;
    }
}

void DeviceDiscoveryService::clearDevices()
{
    QMutexLocker lock(&devicesMutex);
    devices.clear();
    totalDiscovered = totalRemoved = newDevices = removedDevices = 0;
    tableFullLogged = false;
}

bool DeviceDiscoveryService::setDeviceBusy(const std::string &id, bool busy)
{
    {
        QMutexLocker lock(&devicesMutex);
        const auto it = devices.find(id);
        if (it == devices.end() || it->second.isBusy == busy)
            return false;
        it->second.isBusy = busy;
        QMutexLocker pending(&pendingMutex);
        pendingUpdated.append(it->second);
    }
    emit deviceStatusChanged(id, busy);
    return true;
}

bool DeviceDiscoveryService::touchDevice(const std::string &id)
{
    QMutexLocker lock(&devicesMutex);
    const auto it = devices.find(id);
    if (it == devices.end())
        return false;
    it->second.lastSeen = nowSeconds();
    return true;
}

void DeviceDiscoveryService::setCleanupInterval(int ms)
{
    cleanupIntervalMs = ms;
    cleanupTimer->start(ms);
}

void DeviceDiscoveryService::reportProgress(ConnectionType type)
{
    int current = 0;
    int total = 0;
    {
        QMutexLocker lock(&devicesMutex);
        current = totalDiscovered;
        total = totalDiscovered + totalRemoved;
    }
    emit discoveryProgress(current, total, type);
}

// Network

void DeviceDiscoveryService::onNetworkScanCompleted(int)
{
    if (detector) {
        const QList<DiscoveredMachine> machines = detector->getOnlineMachines(60);
        std::vector<std::string> ids;
        for (const DiscoveredMachine &machine : machines) {
            ids.push_back(networkDeviceId(machine));
            if (addOrUpdateDevice(createNetworkDevice(machine)))
                reportProgress(ConnectionType::Wifi);
        }
        syncDevicesOfType(ConnectionType::Wifi, ids);
    }
    const int n = deviceCount();
    emit discoveryProgress(n, n + 1, ConnectionType::Wifi);
    checkDiscoveryComplete();
}

void DeviceDiscoveryService::onNetworkDeviceLost(std::string machineId)
{
    QMutexLocker lock(&devicesMutex);
    for (const auto &[id, device] : devices) {
        if (device.kind == static_cast<int>(ConnectionType::Wifi)
            && device.serialNumber == q(machineId)) {
            removeDeviceLocked(std::string(id));
            return;
        }
    }
}

// USB

void DeviceDiscoveryService::onUSBDeviceFound(QUsbDeviceInfo info)
{
    if (!info.isValid()) {
        qCWarning(lcDiscovery) << "Invalid USB device info received";
        return;
    }
    if (addOrUpdateDevice(createUsbDevice(info)))
        reportProgress(ConnectionType::Usb);
}

void DeviceDiscoveryService::onUSBDeviceRemoved(QString deviceId)
{
    QMutexLocker lock(&devicesMutex);
    removeDeviceLocked(deviceId.toStdString());
}

void DeviceDiscoveryService::onUSBDeviceListUpdated()
{
    qCDebug(lcDiscovery) << "USB device list updated";
}

void DeviceDiscoveryService::scanUsb()
{
    const QList<QUsbDeviceInfo> list = usbFinder->findDevices();
    std::vector<std::string> ids;
    for (const QUsbDeviceInfo &info : list) {
        ids.push_back(usbDeviceId(info));
        onUSBDeviceFound(info);
    }
    syncDevicesOfType(ConnectionType::Usb, ids);
}

void DeviceDiscoveryService::refreshUsbDevices()
{
    scanUsb();
}

// Serial

void DeviceDiscoveryService::onSerialPortDiscovered(SerialPortInfo info)
{
    if (addOrUpdateDevice(createSerialDevice(info)))
        reportProgress(ConnectionType::Serial);
}

void DeviceDiscoveryService::onSerialPortUpdated(SerialPortInfo info)
{
    if (addOrUpdateDevice(createSerialDevice(info)))
        qCDebug(lcDiscovery) << "Serial port updated:" << q(info.portName);
}

void DeviceDiscoveryService::onSerialPortRemoved(std::string portName)
{
    QMutexLocker lock(&devicesMutex);
    std::vector<std::string> gone;
    for (const auto &[id, device] : devices) {
        if (device.kind == static_cast<int>(ConnectionType::Serial)
            && device.portOrPath == q(portName))
            gone.push_back(id);
    }
    for (const std::string &id : gone)
        removeDeviceLocked(id);
}

void DeviceDiscoveryService::onSerialPortStatusChanged(std::string portName, bool isBusy)
{
    std::vector<std::string> changed;
    {
        QMutexLocker lock(&devicesMutex);
        for (auto &[id, device] : devices) {
            if (device.kind == static_cast<int>(ConnectionType::Serial)
                && device.portOrPath == q(portName) && device.isBusy != isBusy) {
                device.isBusy = isBusy;
                QMutexLocker pending(&pendingMutex);
                pendingUpdated.append(device);
                changed.push_back(id);
            }
        }
    }
    for (const std::string &id : changed)
        emit deviceStatusChanged(id, isBusy);
}

void DeviceDiscoveryService::onSerialScanCompleted(int)
{
    if (serialScanner) {
        std::vector<std::string> ids;
        for (const SerialPortInfo &port : serialScanner->getPorts())
            ids.push_back(serialDeviceId(port));
        syncDevicesOfType(ConnectionType::Serial, ids);
    }
    const int n = deviceCount();
    emit discoveryProgress(n, n + 1, ConnectionType::Serial);
    checkDiscoveryComplete();
}

// Bluetooth

void DeviceDiscoveryService::onBleDeviceDiscovered(QString address, QString name, int rssi)
{
    DiscoveredDevice device = createBluetoothDevice(address, name, rssi);
    device.lastSeen = nowSeconds();
    if (addOrUpdateDevice(device))
        reportProgress(ConnectionType::Bluetooth);
}

void DeviceDiscoveryService::onBleDeviceUpdated(QString address, QString name, int rssi)
{
    DiscoveredDevice device = createBluetoothDevice(address, name, rssi);
    device.lastSeen = nowSeconds();
    addOrUpdateDevice(device);
}

void DeviceDiscoveryService::onBleScanCompleted(int deviceCount)
{
    qCDebug(lcDiscovery) << "Bluetooth scan completed, found" << deviceCount << "devices";
    if (bluetoothSource) {
        std::vector<std::string> ids;
        for (const BluetoothScanSource::Peripheral &peripheral : bluetoothSource->cachedDevices()) {
            DiscoveredDevice device =
                createBluetoothDevice(peripheral.address, peripheral.name, peripheral.rssi);
            device.lastSeen = nowSeconds();
            addOrUpdateDevice(device);
            ids.push_back(peripheral.address.toStdString());
        }
        syncDevicesOfType(ConnectionType::Bluetooth, ids);
    }
    reportProgress(ConnectionType::Bluetooth);
    checkDiscoveryComplete();
}
