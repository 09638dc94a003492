#pragma once

#include <QString>

// The product name the kernel read from an attached USB device when it enumerated it, so a
// name shows without opening the device (which needs rights the user may lack). Linux only:
// elsewhere, and for a device the kernel has no entry of, the name is empty.
namespace UsbDeviceNames {

// The "product" text of the device at `bus` and `portPath` (port numbers from the root hub
// joined by ".", as "1.4"), trimmed; empty when unknown. A port path that is not such a list
// of numbers reads nothing. Any thread.
QString productName(int bus, const QString &portPath);

// The folder of the kernel's USB device entries ("/sys/bus/usb/devices"); tests point it at
// a tree of their own. Empty restores the default. Not thread-safe against productName.
void setDeviceFolder(const QString &folder);

} // namespace UsbDeviceNames
