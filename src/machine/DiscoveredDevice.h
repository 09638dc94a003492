#pragma once

#include <QString>

// A machine found by discovery, as the connection manager needs it.
struct DiscoveredDevice
{
    // Never empty for a usable record.
    QString identifier;
    QString name;
    // Connection type: 0 USB, 1 network, 2 serial, 3 Bluetooth.
    int kind = 0;
    // Port name or device path; the address for kinds 0, 2 and 3.
    QString portOrPath;
    // Network machines are reached at "ipAddress:port".
    QString ipAddress;
    int port = 0;
};
