#pragma once

#include <QString>

#include <memory>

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

    // Filled by discovery for the device lists; braces keep brief aggregate
    // initialisation of the fields above warning-free.
    QString displayName{};
    QString description{};
    // "TCP/UDP" for network machines.
    QString protocol{};
    // Network machines: the detector's "ip:port" key.
    QString serialNumber{};
    QString manufacturer{};
    QString product{};
    quint16 vendorId = 0;
    quint16 productId = 0;
    bool isAvailable = true;
    // In use by another client.
    bool isBusy = false;
    // Whole seconds since 1970-01-01 UTC.
    qint64 lastSeen = 0;
    int rssi = 0;
    QString extraInfo{};
    // Rank within the connection type; higher first.
    int priority = 0;
    // The report the record was made from (DiscoveredMachine, QUsbDeviceInfo
    // or SerialPortInfo); shared by copies.
    std::shared_ptr<const void> sourceInfo{};
};
