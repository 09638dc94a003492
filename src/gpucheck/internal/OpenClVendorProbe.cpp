/*
 * Searches the platforms for devices of one vendor class and tests them one by one until one
 * passes. probeOpenClVendor() rejects an unknown vendor before its first OpenCL call, then passes
 * each matching device to testOpenClDevice(). Its return paths all go through finish(), so a run
 * that returns has printed one result and yields the exit code that goes with it.
 */
#include "internal/OpenClVendorProbe.h"

#include "Latin1Text.h"
#include "internal/OpenClVendor.h"
#include "ProbeResult.h"
#include "internal/OpenClDeviceTest.h"
#include "internal/ProbeOutput.h"

#include <CL/cl.h>

#include <optional>
#include <vector>

namespace {

constexpr QLatin1String kStageArguments = latin1Text("arguments");
constexpr QLatin1String kStageEnumerateDevices = latin1Text("enumerate_devices");

// With `openclError` left out, the JSON has no "opencl_error" member; this suits failures that no
// OpenCL call reported.
ProbeResult runFailure(QLatin1String stage, const QString &message,
                       std::optional<int> openclError = std::nullopt)
{
    ProbeResult result;
    result.stage = stage;
    result.errorMessage = message;
    result.openclError = openclError;
    return result;
}

int finish(const ProbeResult &result, int exitCode)
{
    ProbeOutput::printResult(result);
    return exitCode;
}

// An error and an empty list both give an empty vector, so a platform without such devices, or one
// that fails the query, does not stop the search on the others.
std::vector<cl_device_id> devicesOfClass(cl_platform_id platform, cl_device_type type)
{
    cl_uint count = 0;
    if (clGetDeviceIDs(platform, type, 0, nullptr, &count) != CL_SUCCESS || count == 0)
        return {};
    std::vector<cl_device_id> devices(count);
    if (clGetDeviceIDs(platform, type, count, devices.data(), nullptr) != CL_SUCCESS)
        return {};
    return devices;
}

} // namespace

int probeOpenClVendor(const QString &vendor)
{
    const QString normalised = OpenClVendor::normalise(vendor);
    if (!OpenClVendor::isSupported(normalised))
        return finish(runFailure(kStageArguments, QStringLiteral("Unsupported vendor")),
                      ProbeExitCode::kUsage);

    ProbeOutput::writeStage(OpenClStage::kEnumeratePlatforms);
    cl_uint platformCount = 0;
    cl_int code = clGetPlatformIDs(0, nullptr, &platformCount);
    // Also taken when the call succeeds but counts no platforms; the result then carries error
    // code 0.
    if (code != CL_SUCCESS || platformCount == 0)
        return finish(runFailure(OpenClStage::kEnumeratePlatforms,
                                 QStringLiteral("No OpenCL platform found"), code),
                      ProbeExitCode::kNoDevice);
    std::vector<cl_platform_id> platforms(platformCount);
    code = clGetPlatformIDs(platformCount, platforms.data(), nullptr);
    if (code != CL_SUCCESS)
        return finish(runFailure(OpenClStage::kEnumeratePlatforms,
                                 QStringLiteral("clGetPlatformIDs failed"), code),
                      ProbeExitCode::kFailed);

    const cl_device_type deviceClass =
        normalised == OpenClVendor::kCpu ? CL_DEVICE_TYPE_CPU : CL_DEVICE_TYPE_GPU;
    const QString deviceType = OpenClVendor::deviceTypeFor(normalised);
    std::optional<ProbeResult> lastFailure;

    // The indexes count the devices skipped by the vendor check too: if GPU 0 belongs to another
    // maker and GPU 1 matches, device_index is 1.
    for (size_t p = 0; p < platforms.size(); ++p) {
        const std::vector<cl_device_id> devices = devicesOfClass(platforms[p], deviceClass);
        for (size_t d = 0; d < devices.size(); ++d) {
            if (!deviceVendorMatches(normalised, openClDeviceText(devices[d], CL_DEVICE_VENDOR)))
                continue;
            ProbeResult result = testOpenClDevice(platforms[p], devices[d], deviceType,
                                                  static_cast<int>(p), static_cast<int>(d));
            if (result.ok)
                return finish(result, ProbeExitCode::kPassed);
            // A later failure replaces an earlier one, so only the last is printed when no device
            // passes.
            lastFailure = std::move(result);
        }
    }

    // Tells "a matching device was tested and failed" apart from "nothing matched", which has its
    // own exit code.
    if (lastFailure)
        return finish(*lastFailure, ProbeExitCode::kFailed);
    return finish(runFailure(kStageEnumerateDevices,
                             QStringLiteral("No matching %1 OpenCL device found").arg(vendor)),
                  ProbeExitCode::kNoDevice);
}
