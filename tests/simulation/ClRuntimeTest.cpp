/*
 * Checks the OpenCL runtime wrapper and the kernel sources against whatever device the machine
 * offers. Tests that need a device skip without one, while the fallback and missing-platform tests
 * cover the host side. A runtime is constructed first, then programs are built from lists of
 * source strings, kernels are looked up in them by name, and buffers are created, written and read
 * back. Failures surface as OpenClError, whose text names the failing step, and runOnDeviceOrHost
 * turns such an error into a host result.
 */
#include "DeviceChecks.h"
#include <simulation/meshkernels/internal/KernelSources.h>
#include <compute/opencl/ClRuntime.h>

#include <support/LogCapture.h>
#include <support/ScopedEnvironment.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

namespace {

using simulation::ClRuntime;
using simulation::OpenClError;

// pocl's CPU device is installed here and in CI; a machine without any platform skips.
TEST(ClRuntime, FindsADeviceAndItsAllocationLimit)
{
    // Has to come before the runtime is constructed, because the constructor throws OpenClError
    // when there is no platform.
    SKIP_WITHOUT_OPENCL();
    const ClRuntime runtime;
    EXPECT_NE(runtime.device(), nullptr);
    EXPECT_NE(runtime.context(), nullptr);
    EXPECT_NE(runtime.queue(), nullptr);
    EXPECT_FALSE(runtime.deviceName().empty());
    EXPECT_GT(runtime.maxAllocationBytes(), 0u);
}

// Runs for real in the CTest entry that points the ICD loader at no vendor at all.
TEST(ClRuntime, WithoutAPlatformTheRuntimeNamesThePlatformLookup)
{
    if (simulation::openClAvailable())
        GTEST_SKIP() << "an OpenCL platform is installed";
    try {
        const ClRuntime runtime;
        FAIL() << "no runtime can be made without a platform";
    } catch (const OpenClError &error) {
        // rfind with position 0 is a prefix test: the message must begin with the lookup's name,
        // and whatever follows it may differ.
        EXPECT_EQ(std::string(error.what()).rfind("OpenCL error at clGetPlatformIDs", 0), 0u)
            << error.what();
    }
}

TEST(ClRuntime, ASyntaxErrorThrowsNamingTheBuildAndLogsTheBuildLog)
{
    SKIP_WITHOUT_OPENCL();
    const ClRuntime runtime;
    fenrik::test::LogCapture log;
    try {
        runtime.buildProgram({"__kernel void broken(__global int *x) { x[0] = ; }"});
        FAIL() << "a program that does not compile must throw";
    } catch (const OpenClError &error) {
        // The text is fixed and carries no code, so callers that need the OpenCL status read it
        // from status().
        EXPECT_STREQ(error.what(), "clBuildProgram failed");
        EXPECT_NE(error.status(), CL_SUCCESS);
    }
    ASSERT_EQ(log.messagesIn("fenrik.simulation").size(), 1);
    // The log names the fault the compiler found, so the line is worth reading.
    EXPECT_TRUE(log.contains("broken") || log.contains("expected expression"))
        << log.text().toStdString();
}

// Needs no device: the switch has to win whether or not a platform is installed, so there is no
// skip here.
TEST(ClRuntime, TheSwitchForcesTheHostPath)
{
    fenrik::test::ScopedEnvironment environment;
    environment.set(simulation::kOpenClSwitch, "off");
    EXPECT_FALSE(simulation::openClAvailable());
    EXPECT_THROW(ClRuntime(), OpenClError);

    int deviceRuns = 0;
    // The two paths give different results: had the device lambda run, the answer would be 1 and
    // the counter 1.
    const int answer = simulation::runOnDeviceOrHost(
        "test", [&deviceRuns] { return ++deviceRuns; }, [] { return 7; });
    EXPECT_EQ(answer, 7);
    EXPECT_EQ(deviceRuns, 0);
}

TEST(ClRuntime, AFailingDevicePathFallsBackWithOneLogLine)
{
    SKIP_WITHOUT_OPENCL();
    fenrik::test::LogCapture log;
    // The device lambda constructs a working runtime and then throws from buildProgram, so its
    // return is never reached and 2 can only come from the host lambda.
    const int answer = simulation::runOnDeviceOrHost(
        "height map",
        []() -> int {
            const ClRuntime runtime;
            runtime.buildProgram({"this is not OpenCL C"});
            return 1;
        },
        [] { return 2; });
    EXPECT_EQ(answer, 2);
    // One line for the build log, one for the fallback.
    const QStringList lines = log.messagesIn("fenrik.simulation");
    // Stops the test on a wrong count, since the lines below index the second entry.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[1].contains("height map runs on the host"));
    EXPECT_TRUE(lines[1].contains("clBuildProgram failed"));
}

TEST(ClRuntime, BuffersLargerThanTheDeviceAllowsAreRefusedBeforeAllocation)
{
    SKIP_WITHOUT_OPENCL();
    const ClRuntime runtime;
    // Half the range of size_t times 36 does not fit in size_t, so the size check must refuse it
    // without relying on a plain product.
    const std::size_t huge = std::numeric_limits<std::size_t>::max() / 2;
    EXPECT_THROW(runtime.checkedBytes(huge, 36, "buf_tris"), OpenClError);
    try {
        // One byte over the limit, the smallest size that must be refused. The last argument is
        // the label that the error text repeats.
        runtime.createBuffer(CL_MEM_READ_ONLY,
                             static_cast<std::size_t>(runtime.maxAllocationBytes()) + 1, 1, nullptr,
                             "buf_points");
        FAIL() << "a buffer above the allocation limit must be refused";
    } catch (const OpenClError &error) {
        EXPECT_STREQ(error.what(), "OpenCL error at buf_points, code=-61");
    }
    // Zero elements still yield the size of one, 12 bytes, because OpenCL does not allow a buffer
    // of size zero.
    EXPECT_EQ(runtime.checkedBytes(0, 12, "buf_points"), 12u);
    EXPECT_EQ(runtime.checkedBytes(1000, 12, "buf_points"), 12000u);
}

TEST(ClRuntime, AWriteAtAnOffsetChangesOnlyItsBytes)
{
    SKIP_WITHOUT_OPENCL();
    const ClRuntime runtime;
    std::vector<int> host(64);
    for (std::size_t i = 0; i < host.size(); ++i)
        host[i] = int(i);
    // The host data is copied at creation, so the vector stays an independent record of the
    // initial contents.
    const simulation::ClBuffer buffer = runtime.createBuffer(
        CL_MEM_READ_WRITE | CL_MEM_COPY_HOST_PTR, host.size(), sizeof(int), host.data(), "buf");
    const std::vector<int> patch{-1, -2, -3};
    // Offset and size are in bytes: the patch covers elements 10, 11 and 12.
    runtime.write(buffer, 10 * sizeof(int), patch.size() * sizeof(int), patch.data(), "patch");
    std::vector<int> back(host.size());
    runtime.read(buffer, back.size() * sizeof(int), back.data());
    std::vector<int> expected = host;
    std::copy(patch.begin(), patch.end(), expected.begin() + 10);
    EXPECT_EQ(back, expected);
    // Past the end the device refuses, and the buffer stays as it was.
    EXPECT_THROW(runtime.write(buffer, 62 * sizeof(int), patch.size() * sizeof(int), patch.data(),
                               "patch"),
                 OpenClError);
    // The refused write would have covered elements 62 to 64 of a buffer ending at 63. The first
    // two would fit, so this read also rules out a partial write.
    runtime.read(buffer, back.size() * sizeof(int), back.data());
    EXPECT_EQ(back, expected);
}

TEST(KernelSources, EveryProgramBuildsWithItsKernels)
{
    SKIP_WITHOUT_OPENCL();
    const ClRuntime runtime;
    const simulation::ClProgram programA =
        runtime.buildProgram({simulation::programAString1(), simulation::programAString2()});
    for (const char *name : {"generate_height_map", "calc", "refine_bisect"})
        EXPECT_TRUE(runtime.createKernel(programA, name)) << name;
    const simulation::ClProgram programB = runtime.buildProgram({simulation::programBSource()});
    for (const char *name : {"intersect_aabb", "intersect_triangles"})
        EXPECT_TRUE(runtime.createKernel(programB, name)) << name;
    // Another routine's kernel compiles after the shared records and helpers alone.
    const std::string extra = R"CLC(
__kernel void closest(__global const Point_CL *p, __global const Triangle_CL *t,
                      __global Point_CL *out)
{
    bool outer = true;
    out[0] = point_to_triangle(p[0], t[0].a, t[0].b, t[0].c, &outer);
}
)CLC";
    // The order matters: the extra kernel uses Point_CL, Triangle_CL and point_to_triangle, which
    // the common source has to declare first.
    const simulation::ClProgram own =
        runtime.buildProgram({simulation::meshKernelCommonSource(), extra});
    EXPECT_TRUE(runtime.createKernel(own, "closest"));
    EXPECT_THROW(runtime.createKernel(programA, "no_such_kernel"), OpenClError);
}

} // namespace
