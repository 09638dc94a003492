/*
 * Turns a test outcome into a JSON object, leaving out the members that were not set.
 */
#include "ProbeResult.h"

QJsonObject ProbeResult::toJson() const
{
    using namespace ProbeResultKeys;
    QJsonObject json;
    json.insert(kOk, ok);
    json.insert(kStage, stage);
    // Tests for presence, not for a nonzero value: a stored 0 is written as "opencl_error": 0.
    if (openclError)
        json.insert(kOpenClError, *openclError);
    if (!errorMessage.isEmpty())
        json.insert(kErrorMessage, errorMessage);
    if (buildLog)
        json.insert(kBuildLog, *buildLog);
    // The identification is written as a whole or not at all, empty texts included.
    if (device) {
        json.insert(kPlatformName, device->platformName);
        json.insert(kPlatformVendor, device->platformVendor);
        json.insert(kDeviceName, device->deviceName);
        json.insert(kDeviceVendor, device->deviceVendor);
        json.insert(kDriverVersion, device->driverVersion);
        json.insert(kOpenClVersion, device->openclVersion);
        json.insert(kDeviceType, device->deviceType);
        json.insert(kPlatformIndex, device->platformIndex);
        json.insert(kDeviceIndex, device->deviceIndex);
    }
    return json;
}
