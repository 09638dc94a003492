#pragma once

#include "Latin1Text.h"
#include "ProbeResult.h"

#include <CL/cl.h>

#include <QLatin1String>
#include <QString>

namespace OpenClStage {
constexpr QLatin1String kEnumeratePlatforms = latin1Text("enumerate_platforms");
constexpr QLatin1String kCreateContext = latin1Text("create_context");
constexpr QLatin1String kCreateQueue = latin1Text("create_queue");
constexpr QLatin1String kCreateProgram = latin1Text("create_program");
constexpr QLatin1String kBuildProgram = latin1Text("build_program");
constexpr QLatin1String kCreateBuffers = latin1Text("create_buffers");
constexpr QLatin1String kExecuteKernel = latin1Text("execute_kernel");
constexpr QLatin1String kReadResult = latin1Text("read_result");
} // namespace OpenClStage

// A platform or device text as the runtime reports it, without trailing NULs; empty when the
// query fails or reports no text.
QString openClPlatformText(cl_platform_id platform, cl_platform_info what);
QString openClDeviceText(cl_device_id device, cl_device_info what);

// Builds and runs a 256-element integer addition on `device` and verifies the sums. Every
// OpenCL object it creates is released before it returns, whatever the outcome. Writes the
// stage lines of its steps to standard error.
ProbeResult testOpenClDevice(cl_platform_id platform, cl_device_id device,
                             const QString &deviceType, int platformIndex, int deviceIndex);
