#pragma once

#include "Latin1Text.h"

#include <QJsonObject>
#include <QLatin1String>
#include <QString>

#include <optional>

// JSON member names of the result line that `gpucheck --vendor` prints. The same names serve as
// keys of the SelectedDevice and Candidate.X groups in opencl_device.ini.
namespace ProbeResultKeys {
constexpr QLatin1String kOk = latin1Text("ok");
constexpr QLatin1String kStage = latin1Text("stage");
constexpr QLatin1String kOpenClError = latin1Text("opencl_error");
constexpr QLatin1String kErrorMessage = latin1Text("error_message");
constexpr QLatin1String kBuildLog = latin1Text("build_log");
constexpr QLatin1String kPlatformName = latin1Text("platform_name");
constexpr QLatin1String kPlatformVendor = latin1Text("platform_vendor");
constexpr QLatin1String kDeviceName = latin1Text("device_name");
constexpr QLatin1String kDeviceVendor = latin1Text("device_vendor");
constexpr QLatin1String kDriverVersion = latin1Text("driver_version");
constexpr QLatin1String kOpenClVersion = latin1Text("opencl_version");
constexpr QLatin1String kDeviceType = latin1Text("device_type");
constexpr QLatin1String kPlatformIndex = latin1Text("platform_index");
constexpr QLatin1String kDeviceIndex = latin1Text("device_index");
} // namespace ProbeResultKeys

// The outcome of one vendor test. Members left unset are not written, so a result produced
// before any device was tested carries only what is known at that point.
struct ProbeResult
{
    // Identification of the tested device: texts as the runtime reports them, indexes 0-based
    // within the runtime's platform list and the platform's list of devices of the class.
    struct Device
    {
        QString platformName;
        QString platformVendor;
        QString deviceName;
        QString deviceVendor;
        QString driverVersion;
        QString openclVersion;
        QString deviceType;
        int platformIndex = -1;
        int deviceIndex = -1;
    };

    bool ok = false;
    QString stage;
    std::optional<int> openclError;
    // Written only when not empty.
    QString errorMessage;
    std::optional<QString> buildLog;
    std::optional<Device> device;

    QJsonObject toJson() const;
};
