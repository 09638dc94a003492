#pragma once

#include <QString>
#include <QtGlobal>

// One entry of the device list.
struct DeviceEntry
{
    // Wi-Fi: IPv4 address, may be empty; USB: device id; serial: port id.
    QString address;
    // Wi-Fi: the machine name, the key of the saved-device table.
    QString name;
    // Wi-Fi: the serial number the machine gave when the row was saved; empty when unknown.
    QString serialNumber;
    // A ConnectionType number.
    int connectionType = 1;
    bool busy = true;
    bool foundOnNetwork = false;
    QString state;
    // USB: position key, shown as the row's tooltip.
    QString detail;
    quint64 identity = 0;
};

// Item-data roles of the device list rows, counted from Qt::UserRole.
namespace DeviceRole {
constexpr int Address = 256;
constexpr int Name = 257;
constexpr int ConnectionType = 258;
constexpr int Detail = 259;
constexpr int Identity = 260;
} // namespace DeviceRole
