#pragma once

#include "../Latin1Text.h"

#include <QLatin1String>
#include <QString>

// The vendor classes gpucheck can test and how a device is matched to one.
namespace OpenClVendor {

constexpr QLatin1String kNvidia = latin1Text("nvidia");
constexpr QLatin1String kAmd = latin1Text("amd");
constexpr QLatin1String kIntel = latin1Text("intel");
constexpr QLatin1String kCpu = latin1Text("cpu");

// "device_type" as reported: chosen by the vendor class, never queried from the device.
constexpr QLatin1String kDeviceTypeGpu = latin1Text("GPU");
constexpr QLatin1String kDeviceTypeCpu = latin1Text("CPU");

// Trims and lower-cases a vendor argument ("  NVIDIA " -> "nvidia").
QString normalise(const QString &vendor);
// True for the four vendor classes above (after normalise()).
bool isSupported(const QString &normalisedVendor);
// "CPU" for "cpu", "GPU" for the others.
QString deviceTypeFor(const QString &normalisedVendor);

} // namespace OpenClVendor

// Whether a device whose CL_DEVICE_VENDOR reads `deviceVendor` (empty when it could not be read)
// belongs to `normalisedVendor`. Only ASCII letters are lower-cased before the substring tests.
bool deviceVendorMatches(const QString &normalisedVendor, const QString &deviceVendor);
