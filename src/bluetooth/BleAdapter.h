#pragma once

#include <QString>

#include <functional>
#include <memory>

// One Bluetooth LE adapter as the scanner uses it: switched on or not, a scan that reports the
// advertising devices, start and stop. The platform backend implements it over the system's
// Bluetooth stack; tests put a fake behind it. Reports may arrive on any thread.
class BleAdapter
{
public:
    struct Report
    {
        QString address;
        QString name;
        int rssi = 0;
    };
    // update: a device reported again during the same scan.
    using ReportHandler = std::function<void(const Report &report, bool update)>;

    virtual ~BleAdapter() = default;
    virtual bool isEnabled() const = 0;
    virtual void setReportHandler(ReportHandler handler) = 0;
    // False when the stack refused.
    virtual bool startScan() = 0;
    virtual bool stopScan() = 0;
};

// Makes the first adapter of the system; null when there is none.
using BleAdapterFactory = std::function<std::unique_ptr<BleAdapter>()>;
