// The record and id builders of DeviceDiscoveryService, one per transport.
#include "DeviceDiscoveryService.h"

#include <QDateTime>

namespace {

qint64 wallSeconds()
{
    return QDateTime::currentSecsSinceEpoch();
}

QString recordText(const std::string &text)
{
    return QString::fromStdString(text);
}

} // namespace

std::string DeviceDiscoveryService::networkDeviceId(const DiscoveredMachine &machine)
{
    return "NETWORK-" + machine.ipAddress + "-" + std::to_string(machine.port);
}

std::string DeviceDiscoveryService::serialDeviceId(const SerialPortInfo &info)
{
    return "SERIAL-" + info.portName + "-" + std::to_string(info.vendorId) + "_"
           + std::to_string(info.productId);
}

std::string DeviceDiscoveryService::usbDeviceId(const QUsbDeviceInfo &info)
{
    const QString place =
        info.portPath().isEmpty() ? QString::number(info.port()) : info.portPath();
    const auto hex4 = [](quint16 id) {
        return QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0')).toUpper();
    };
    // Concatenated, not arg()-filled: a serial number may hold "%1".
    return (QStringLiteral("USB-") + hex4(info.vid()) + QLatin1Char('_') + hex4(info.pid())
            + QLatin1Char('-') + QString::number(info.bus()) + QLatin1Char('-') + place
            + QLatin1Char('-') + info.serialNumber() + QLatin1Char('-')
            + QString::number(info.interfaceNumber()))
        .toStdString();
}

DiscoveredDevice DeviceDiscoveryService::createBluetoothDevice(const QString &address,
                                                               const QString &name, int rssi)
{
    DiscoveredDevice device;
    device.kind = static_cast<int>(ConnectionType::Bluetooth);
    device.identifier = address;
    device.name = name;
    device.displayName = name;
    device.portOrPath = address;
    device.lastSeen = wallSeconds();
    device.rssi = rssi;
    device.priority = 20;
    return device;
}

DiscoveredDevice DeviceDiscoveryService::createUsbDevice(const QUsbDeviceInfo &info)
{
    DiscoveredDevice device;
    device.kind = static_cast<int>(ConnectionType::Usb);
    device.identifier = recordText(usbDeviceId(info));
    device.name = info.product();
    device.displayName = info.product();
    device.description = info.manufacturer();
    device.portOrPath = info.deviceId();
    device.serialNumber = info.serialNumber();
    device.manufacturer = info.manufacturer();
    device.product = info.product();
    device.vendorId = info.vid();
    device.productId = info.pid();
    device.lastSeen = wallSeconds();
    device.priority = 15;
    device.sourceInfo = std::make_shared<const QUsbDeviceInfo>(info);
    return device;
}

DiscoveredDevice DeviceDiscoveryService::createSerialDevice(const SerialPortInfo &info)
{
    DiscoveredDevice device;
    device.kind = static_cast<int>(ConnectionType::Serial);
    device.identifier = recordText(serialDeviceId(info));
    device.name = recordText(info.portName);
    device.displayName = recordText(info.description + " (" + info.portName + ")");
    device.description = recordText(info.description);
    device.portOrPath = recordText(info.portName);
    device.serialNumber = recordText(info.serialNumber);
    device.manufacturer = recordText(info.manufacturer);
    device.vendorId = info.vendorId;
    device.productId = info.productId;
    device.lastSeen = wallSeconds();
    device.priority = 5;
    device.sourceInfo = std::make_shared<const SerialPortInfo>(info);
    return device;
}

DiscoveredDevice DeviceDiscoveryService::createNetworkDevice(const DiscoveredMachine &machine)
{
    DiscoveredDevice device;
    device.kind = static_cast<int>(ConnectionType::Wifi);
    device.identifier = recordText(networkDeviceId(machine));
    device.name = recordText(machine.name);
    device.displayName = recordText(machine.name);
    device.description = QStringLiteral("Network CNC Machine");
    device.portOrPath = recordText(machine.ipAddress + ":" + std::to_string(machine.port));
    device.protocol = QStringLiteral("TCP/UDP");
    device.ipAddress = recordText(machine.ipAddress);
    device.port = machine.port;
    device.serialNumber = recordText(machine.machineId);
    device.isBusy = machine.isBusy;
    device.lastSeen = machine.lastSeen;
    device.extraInfo = machine.extra;
    device.priority = machine.isBusy ? 1 : 10;
    device.sourceInfo = std::make_shared<const DiscoveredMachine>(machine);
    return device;
}

QString DeviceDiscoveryService::connectionTypeToString(ConnectionType type)
{
    switch (type) {
    case ConnectionType::Usb: return QStringLiteral("USB");
    case ConnectionType::Wifi: return QStringLiteral("WiFi");
    case ConnectionType::Serial: return QStringLiteral("Serial");
    case ConnectionType::Bluetooth: return QStringLiteral("Bluetooth");
    }
    return QStringLiteral("Unknown");
}

ConnectionType DeviceDiscoveryService::connectionTypeFromString(const QString &text)
{
    if (text == QLatin1String("WiFi") || text == QLatin1String("WIFI"))
        return ConnectionType::Wifi;
    if (text == QLatin1String("Serial"))
        return ConnectionType::Serial;
    if (text == QLatin1String("Bluetooth"))
        return ConnectionType::Bluetooth;
    return ConnectionType::Usb;
}

bool DeviceDiscoveryService::defaultDeviceFilter(const DiscoveredDevice &device)
{
    return device.isAvailable && !device.isBusy;
}

bool DeviceDiscoveryService::defaultDeviceOrder(const DiscoveredDevice &a, const DiscoveredDevice &b)
{
    const auto rank = [](int kind) {
        switch (static_cast<ConnectionType>(kind)) {
        case ConnectionType::Usb: return 3;
        case ConnectionType::Serial: return 2;
        case ConnectionType::Wifi: return 1;
        default: return 0;
        }
    };
    if (rank(a.kind) != rank(b.kind))
        return rank(a.kind) > rank(b.kind);
    if (a.priority != b.priority)
        return a.priority > b.priority;
    return a.name.toUtf8() < b.name.toUtf8();
}

bool DeviceDiscoveryService::isRecent(const DiscoveredDevice &device, int maxAgeSeconds,
                                      qint64 nowSeconds)
{
    return nowSeconds - device.lastSeen <= maxAgeSeconds;
}
