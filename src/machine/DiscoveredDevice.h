#pragma once

#include <QString>

// A machine found by discovery, as the connection manager needs it.
struct DiscoveredDevice
{
    // Never empty for a usable record.
    QString identifier;
    QString name;
    // A ConnectionType number, as discovery reports it; others are unusable.
    int kind = 0;
    // Port name or device path; the address of USB, serial and Bluetooth devices.
    QString portOrPath;
    // Network machines are reached at "ipAddress:port".
    QString ipAddress;
    int port = 0;
};
