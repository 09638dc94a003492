/*
 * Starts the gpucheck program as a child with a vendor argument and checks its exit code, the JSON
 * line on standard output and the progress stages it leaves behind. Most tests swap the machine's
 * drivers for a fake one, described by a text that lists devices and the call that shall fail on
 * each. Expected results are put together by fakeDeviceResult() and merged() and compared as whole
 * objects, so an extra member fails a test as well as a missing one. A log written by the fake
 * driver shows which OpenCL objects were created and in which order they were released.
 */
#include "ProbeTestSupport.h"

#include <support/JsonCompare.h>
#include <support/QtPrinters.h>

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using fenrik::test::fakeDriverEnvironment;
using fenrik::test::jsonEqual;
using fenrik::test::runGpucheck;

namespace {

const QString kUsage = QStringLiteral("Usage: gpucheck --vendor nvidia|amd|intel|cpu\n");
// The order counts: run.stages() is compared with this list element by element. A step such as
// kernel creation has no entry of its own, so a failure there leaves build_program as the last
// stage.
const QStringList kAllStages{
    QStringLiteral("enumerate_platforms"), QStringLiteral("create_context"),
    QStringLiteral("create_queue"),        QStringLiteral("create_program"),
    QStringLiteral("build_program"),       QStringLiteral("create_buffers"),
    QStringLiteral("execute_kernel"),      QStringLiteral("read_result")};
// The platforms are enumerated once per run, the other seven stages repeat for a device under
// test. This must stand below kAllStages, as constants in one source file are initialised from top
// to bottom.
const QStringList kDeviceStages = kAllStages.mid(1);

// Builds the nine members that describe a device and leaves out ok, stage and opencl_error, which
// the caller adds with merged(). The platform texts follow from the index: platform 0 gives "Fake
// Platform 0" and "Fake Vendor 0".
QJsonObject fakeDeviceResult(int platformIndex, int deviceIndex, const QString &vendor,
                             const QString &name, const QString &type)
{
    return QJsonObject{
        {QStringLiteral("platform_name"), QStringLiteral("Fake Platform %1").arg(platformIndex)},
        {QStringLiteral("platform_vendor"), QStringLiteral("Fake Vendor %1").arg(platformIndex)},
        {QStringLiteral("device_name"), name},
        {QStringLiteral("device_vendor"), vendor},
        {QStringLiteral("driver_version"), QStringLiteral("1.0-fake")},
        {QStringLiteral("opencl_version"), QStringLiteral("OpenCL 1.2 fake")},
        {QStringLiteral("device_type"), type},
        {QStringLiteral("platform_index"), platformIndex},
        {QStringLiteral("device_index"), deviceIndex}};
}

// Takes base by value, so the caller's object stays as it was. On a key that both objects hold,
// the value from extra wins, because insert() replaces.
QJsonObject merged(QJsonObject base, const QJsonObject &extra)
{
    for (auto it = extra.begin(); it != extra.end(); ++it)
        base.insert(it.key(), it.value());
    return base;
}

// ---------------------------------------------------------------------------------------------
// Command line

struct UsageCase
{
    // Becomes part of the test's name, so it must be unique in the suite and hold only letters,
    // digits and underscores.
    const char *name;
    QStringList arguments;
};

class UsageError : public ::testing::TestWithParam<UsageCase>
{
};

// Exit code 14 is shared with the unsupported vendor below. The two differ in their output: here
// standard output stays empty and the usage text goes to standard error, there a JSON result is
// printed.
TEST_P(UsageError, PrintsUsageOnStandardErrorOnly)
{
    const auto run = runGpucheck(GetParam().arguments);
    EXPECT_EQ(run.exitCode, 14);
    EXPECT_FALSE(run.crashed);
    EXPECT_TRUE(run.standardOutput.isEmpty()) << run.standardOutput.constData();
    EXPECT_EQ(QString::fromUtf8(run.standardError), kUsage);
}

// In the first three cases no value follows "--vendor". In the last two the option itself is not
// recognised: "--Vendor" differs in case, and "--vendor=cpu" is a single argument that does not
// equal "--vendor".
INSTANTIATE_TEST_SUITE_P(
    Arguments, UsageError,
    ::testing::Values(UsageCase{"NoArguments", {}},
                      UsageCase{"VendorOptionLast", {QStringLiteral("--vendor")}},
                      UsageCase{"VendorOptionLastAfterOthers",
                                {QStringLiteral("cpu"), QStringLiteral("--vendor")}},
                      UsageCase{"OptionIsCaseSensitive",
                                {QStringLiteral("--Vendor"), QStringLiteral("cpu")}},
                      UsageCase{"OptionNeedsItsOwnArgument", {QStringLiteral("--vendor=cpu")}}),
    [](const ::testing::TestParamInfo<UsageCase> &caseInfo) { return caseInfo.param.name; });

TEST(UnsupportedVendor, PrintsArgumentsFailureWithoutOpenClError)
{
    // An empty device list proves no runtime is consulted: the answer comes first.
    const auto run = runGpucheck({QStringLiteral("--vendor"), QStringLiteral("opencl")},
                                 fakeDriverEnvironment(QString()));
    EXPECT_EQ(run.exitCode, 14);
    // The expected object has just three members, so a result that also carried opencl_error or
    // device members would fail.
    EXPECT_TRUE(jsonEqual(
        QJsonObject{{QStringLiteral("ok"), false},
                    {QStringLiteral("stage"), QStringLiteral("arguments")},
                    {QStringLiteral("error_message"), QStringLiteral("Unsupported vendor")}},
        run.result()));
    EXPECT_TRUE(run.stages().isEmpty());
    EXPECT_EQ(run.standardOutput.count('\n'), 1);
}

// "--verbose" is passed over, the first "--vendor" takes " INTEL ", which matches after trimming
// and without regard to case, and the second pair is ignored. Were the last option to win, nvidia
// would find no device in the list and the exit code would be 10 instead of 0.
TEST(CommandLine, TakesTheFirstVendorOptionAndIgnoresTheRest)
{
    // A device is written as platform index, type, vendor, name and fault, separated by "|", with
    // ";" between devices. An empty last field means that nothing goes wrong on that device.
    const QString devices = QStringLiteral("0|GPU|Intel(R) Corporation|Fake Iris|");
    const auto run = runGpucheck({QStringLiteral("--verbose"), QStringLiteral("--vendor"),
                                  QStringLiteral(" INTEL "), QStringLiteral("--vendor"),
                                  QStringLiteral("nvidia")},
                                 fakeDriverEnvironment(devices));
    EXPECT_EQ(run.exitCode, 0) << run.standardOutput.constData();
    EXPECT_EQ(run.result().value(QStringLiteral("device_name")).toString(),
              QStringLiteral("Fake Iris"));
}

// ---------------------------------------------------------------------------------------------
// The machine's own OpenCL runtime (pocl on CI)

class LocalCpuDevice : public ::testing::Test
{
protected:
    // GTEST_SKIP in SetUp() keeps the test body from running at all, so the tests of this fixture
    // need no check of their own.
    void SetUp() override
    {
        if (!fenrik::test::cpuOpenClAvailable())
            GTEST_SKIP() << "the OpenCL loader finds no platform with a CPU device here "
                            "(install pocl-opencl-icd)";
    }
};

TEST_F(LocalCpuDevice, PassesTheAdditionTestWithEveryStageReported)
{
    const auto run = runGpucheck({QStringLiteral("--vendor"), QStringLiteral(" Cpu ")});
    ASSERT_EQ(run.exitCode, 0) << run.standardOutput.constData() << run.standardError.constData();
    // The object is parsed here and serialised again for the next check. The two texts agree only
    // if the program wrote the compact form with the members in the order Qt gives them.
    const QJsonObject result = run.result();
    // One line of compact JSON: nothing between the tokens, one line end.
    EXPECT_EQ(run.standardOutput,
              QJsonDocument(result).toJson(QJsonDocument::Compact) + QByteArray("\n"));
    EXPECT_EQ(result.value(QStringLiteral("ok")), QJsonValue(true));
    EXPECT_EQ(result.value(QStringLiteral("stage")).toString(), QStringLiteral("completed"));
    // Compared as a JSON value, because toInt() would turn a missing member into 0 and let it
    // pass.
    EXPECT_EQ(result.value(QStringLiteral("opencl_error")), QJsonValue(0));
    EXPECT_EQ(result.value(QStringLiteral("device_type")).toString(), QStringLiteral("CPU"));
    EXPECT_FALSE(result.contains(QStringLiteral("error_message")));
    EXPECT_FALSE(result.contains(QStringLiteral("build_log")));
    // These members must be present as strings but may be empty, except device_name, which is
    // checked below. A NUL left over from a driver's text buffer would show up as QChar(0).
    for (const char *key : {"platform_name", "platform_vendor", "device_name", "device_vendor",
                            "driver_version", "opencl_version"}) {
        EXPECT_TRUE(result.value(QLatin1String(key)).isString()) << key;
        EXPECT_FALSE(result.value(QLatin1String(key)).toString().contains(QChar(0))) << key;
    }
    EXPECT_FALSE(result.value(QStringLiteral("device_name")).toString().isEmpty());
    // The default of -1 makes a missing index fail the check, where the usual default of 0 would
    // pass.
    EXPECT_GE(result.value(QStringLiteral("platform_index")).toInt(-1), 0);
    EXPECT_GE(result.value(QStringLiteral("device_index")).toInt(-1), 0);
    EXPECT_EQ(run.stages(), kAllStages);
}

TEST_F(LocalCpuDevice, IsNeverTakenForAGpuVendor)
{
    // A CPU runtime reports the processor maker as its device vendor ("AuthenticAMD",
    // "GenuineIntel"); the GPU vendor classes must still not test it. Only meaningful where the
    // loader sees no real GPU, so restrict it to the local CPU runtimes' own ICD files.
    const auto run = runGpucheck(
        {QStringLiteral("--vendor"), QStringLiteral("amd")},
        {{QStringLiteral("OCL_ICD_VENDORS"), QStringLiteral("/etc/OpenCL/vendors/pocl.icd")}});
    // Exit code 10 stands both for "no platform" and for "no matching device"; the stage tells
    // them apart. Without a platform the vendor check is not reached, so the test has nothing to
    // judge and skips.
    if (run.exitCode == 10 && run.result().value(QStringLiteral("stage")).toString() ==
                                  QLatin1String("enumerate_platforms"))
        GTEST_SKIP() << "no pocl ICD file in /etc/OpenCL/vendors";
    EXPECT_EQ(run.exitCode, 10);
    EXPECT_EQ(run.result().value(QStringLiteral("stage")).toString(),
              QStringLiteral("enumerate_devices"));
    // The CPU device was turned down during selection, before any device stage was entered, so
    // platform enumeration is all that was reported.
    EXPECT_EQ(run.stages(), QStringList{QStringLiteral("enumerate_platforms")});
}

// ---------------------------------------------------------------------------------------------
// Stand-in driver: vendors, several devices and failing calls

TEST(NoPlatform, ReportsEnumeratePlatformsAndExitsWithTen)
{
    // The empty directory gives the loader no driver file to read. The object has to live until
    // the run is over, because its destructor removes the directory.
    QTemporaryDir emptyVendors;
    const auto run = runGpucheck({QStringLiteral("--vendor"), QStringLiteral("cpu")},
                                 {{QStringLiteral("OCL_ICD_VENDORS"), emptyVendors.path()}});
    EXPECT_EQ(run.exitCode, 10);
    const QJsonObject result = run.result();
    EXPECT_EQ(result.value(QStringLiteral("ok")), QJsonValue(false));
    EXPECT_EQ(result.value(QStringLiteral("stage")).toString(),
              QStringLiteral("enumerate_platforms"));
    EXPECT_EQ(result.value(QStringLiteral("error_message")).toString(),
              QStringLiteral("No OpenCL platform found"));
    // The loader's own code for "no platform" (CL_PLATFORM_NOT_FOUND_KHR), or 0.
    const int code = result.value(QStringLiteral("opencl_error")).toInt(1);
    // A result without opencl_error yields the default 1, which is neither of the allowed codes,
    // so the member has to be present.
    EXPECT_TRUE(code == 0 || code == -1001) << code;
    EXPECT_EQ(run.stages(), QStringList{QStringLiteral("enumerate_platforms")});
}

struct VendorCase
{
    const char *name;
    const char *vendorArgument;
    const char *devices;
    // 0 when a device was chosen and passed, 10 when no device matched. In the second case the two
    // indices below are not looked at.
    int exitCode;
    int platformIndex; // of the passing device
    int deviceIndex;
};

class VendorSelection : public ::testing::TestWithParam<VendorCase>
{
};

// Each list with a match names the expected device "chosen", so the name check catches a wrong
// pick even where the indices happen to agree.
TEST_P(VendorSelection, TestsOnlyDevicesOfTheVendorClass)
{
    const VendorCase &c = GetParam();
    const auto run = runGpucheck({QStringLiteral("--vendor"), QLatin1String(c.vendorArgument)},
                                 fakeDriverEnvironment(QLatin1String(c.devices)));
    EXPECT_EQ(run.exitCode, c.exitCode) << run.standardOutput.constData();
    const QJsonObject result = run.result();
    if (c.exitCode == 0) {
        EXPECT_EQ(result.value(QStringLiteral("platform_index")).toInt(-1), c.platformIndex);
        EXPECT_EQ(result.value(QStringLiteral("device_index")).toInt(-1), c.deviceIndex);
        EXPECT_EQ(result.value(QStringLiteral("device_name")).toString(), QStringLiteral("chosen"));
    } else {
        EXPECT_EQ(result.value(QStringLiteral("stage")).toString(),
                  QStringLiteral("enumerate_devices"));
        EXPECT_EQ(run.stages(), QStringList{QStringLiteral("enumerate_platforms")});
    }
}

// The device index counts within one platform and only devices of the wanted type. In
// IntelSkipsCpuDevices the GPU comes second in the list and still has index 0, while in
// AmdByFullName the NVIDIA GPU before it makes it 1. A vendor matches by a part of its text in any
// case, as "Xamd Labs" does for amd. "novendor" makes the vendor text unreadable, which rules a
// device out for a GPU class but not for cpu.
INSTANTIATE_TEST_SUITE_P(
    Devices, VendorSelection,
    ::testing::Values(
        VendorCase{"NvidiaInCapitalsWithSpaces", "  NVIDIA ", "0|GPU|NVIDIA Corporation|chosen|", 0,
                   0, 0},
        VendorCase{"AmdByFullName", "amd",
                   "0|GPU|NVIDIA Corporation|other|;0|GPU|ADVANCED MICRO DEVICES, INC.|chosen|", 0,
                   0, 1},
        VendorCase{"AmdByLetters", "amd", "0|GPU|Xamd Labs|chosen|", 0, 0, 0},
        VendorCase{"IntelSkipsCpuDevices", "intel",
                   "0|CPU|GenuineIntel|cpu|;0|GPU|Intel(R) Corporation|chosen|", 0, 0, 0},
        VendorCase{"IntelNeverTestsACpu", "intel", "0|CPU|GenuineIntel|cpu|", 10, 0, 0},
        VendorCase{"CpuTakesAnyMaker", "cpu",
                   "0|GPU|NVIDIA Corporation|gpu|;1|CPU|Nobody Knows|chosen|", 0, 1, 0},
        VendorCase{"CpuTakesUnreadableVendor", "cpu", "0|CPU|x|chosen|novendor", 0, 0, 0},
        VendorCase{"GpuNeedsReadableVendor", "nvidia", "0|GPU|NVIDIA|gpu|novendor", 10, 0, 0},
        VendorCase{"SecondPlatform", "nvidia",
                   "0|GPU|Intel|other|;1|GPU|Intel|other|;1|GPU|nvidia|chosen|", 0, 1, 1}),
    [](const ::testing::TestParamInfo<VendorCase> &caseInfo) { return caseInfo.param.name; });

// Matching ignores case, yet the message repeats the argument as "NVidia". No device was reached,
// so the result holds neither device members nor opencl_error.
TEST(NoMatchingDevice, NamesTheVendorExactlyAsGiven)
{
    const auto run = runGpucheck({QStringLiteral("--vendor"), QStringLiteral("NVidia")},
                                 fakeDriverEnvironment(QStringLiteral("0|GPU|AMD|radeon|")));
    EXPECT_EQ(run.exitCode, 10);
    EXPECT_TRUE(
        jsonEqual(QJsonObject{{QStringLiteral("ok"), false},
                              {QStringLiteral("stage"), QStringLiteral("enumerate_devices")},
                              {QStringLiteral("error_message"),
                               QStringLiteral("No matching NVidia OpenCL device found")}},
                  run.result()));
}

TEST(SeveralDevices, FirstFailingBuildThenSecondPassing)
{
    const auto run =
        runGpucheck({QStringLiteral("--vendor"), QStringLiteral("nvidia")},
                    fakeDriverEnvironment(QStringLiteral("0|GPU|NVIDIA Corporation|broken|build;"
                                                         "0|GPU|NVIDIA Corporation|good|")));
    EXPECT_EQ(run.exitCode, 0);
    // Only the passing device is reported. Its index is 1, and nothing of the first device's
    // failure, such as its build log, may remain in the result.
    const QJsonObject expected =
        merged(fakeDeviceResult(0, 1, QStringLiteral("NVIDIA Corporation"), QStringLiteral("good"),
                                QStringLiteral("GPU")),
               {{QStringLiteral("ok"), true},
                {QStringLiteral("stage"), QStringLiteral("completed")},
                {QStringLiteral("opencl_error"), 0}});
    EXPECT_TRUE(jsonEqual(expected, run.result()));
    QStringList stages{QStringLiteral("enumerate_platforms")};
    // The broken device gets through four stages, create_context to build_program, and the good
    // one through all seven. With platform enumeration that makes 12 entries.
    stages << kDeviceStages.mid(0, 4) << kDeviceStages;
    EXPECT_EQ(run.stages(), stages);
}

// The first device fails only at the final verification and the second already at its queue, yet
// the second is printed: the last failure counts, not the one that got furthest. Exit code 11
// means that devices matched but none passed, as opposed to 10.
TEST(SeveralDevices, AllFailingPrintsTheLastFailure)
{
    const auto run = runGpucheck(
        {QStringLiteral("--vendor"), QStringLiteral("amd")},
        fakeDriverEnvironment(QStringLiteral("0|GPU|AMD|first|verify;1|GPU|AMD|second|queue")));
    EXPECT_EQ(run.exitCode, 11);
    EXPECT_EQ(run.standardOutput.count('\n'), 1);
    const QJsonObject result = run.result();
    EXPECT_EQ(result.value(QStringLiteral("device_name")).toString(), QStringLiteral("second"));
    EXPECT_EQ(result.value(QStringLiteral("stage")).toString(), QStringLiteral("create_queue"));
}

// The fault "padded" makes the driver return texts with NUL characters at the end. A QString keeps
// such characters and counts them in its length, so the comparison fails unless they were cut off.
TEST(DeviceTexts, LoseTrailingNulCharacters)
{
    const auto run =
        runGpucheck({QStringLiteral("--vendor"), QStringLiteral("cpu")},
                    fakeDriverEnvironment(QStringLiteral("0|CPU|v|padded name|padded")));
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.result().value(QStringLiteral("device_name")).toString(),
              QStringLiteral("padded name"));
}

// Each failing call: the stage and message it reports, the driver's code, and the last progress
// line written before it.
struct FailureCase
{
    // Goes into the last field of the device text and, with "-" replaced, into the test's name.
    const char *fault;
    const char *stage;
    const char *message;
    // 0 where no call returned an error code: a context that comes back null, and a wrong sum
    // found by the program itself.
    int openclError;
    // Differs from stage where a step has no progress line of its own. A failing clCreateKernel
    // reports create_kernel, but the last line before it was build_program.
    const char *lastStageLine;
    int objectsCreated; // context, queue, program, kernel, buffer A, buffer B, output
};

class DeviceTestFailure : public ::testing::TestWithParam<FailureCase>
{
};

// Lets one driver call fail and checks both sides of it: the result must describe the device and
// the failed call, and the driver's log must show that everything created up to then was released.
TEST_P(DeviceTestFailure, ReportsTheStepAndReleasesWhatItCreated)
{
    const FailureCase &c = GetParam();
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("objects.log"));
    const auto run = runGpucheck(
        {QStringLiteral("--vendor"), QStringLiteral("intel")},
        fakeDriverEnvironment(QStringLiteral("0|GPU|Intel|arc|") + QLatin1String(c.fault), log));
    EXPECT_EQ(run.exitCode, 11);

    QJsonObject expected = merged(fakeDeviceResult(0, 0, QStringLiteral("Intel"),
                                                   QStringLiteral("arc"), QStringLiteral("GPU")),
                                  {{QStringLiteral("ok"), false},
                                   {QStringLiteral("stage"), QLatin1String(c.stage)},
                                   {QStringLiteral("error_message"), QLatin1String(c.message)},
                                   {QStringLiteral("opencl_error"), c.openclError}});
    // The comparison covers the whole object, so this also proves that the other faults produce no
    // build_log.
    if (QLatin1String(c.fault) == QLatin1String("build"))
        expected.insert(QStringLiteral("build_log"),
                        QStringLiteral("fake build log\nline 1: error: no compiler\n"));
    EXPECT_TRUE(jsonEqual(expected, run.result()));
    // QStringList::value() returns an empty string for an index out of range, so a run without
    // stages fails the check instead of reading at index -1.
    EXPECT_EQ(run.stages().value(run.stages().size() - 1), QLatin1String(c.lastStageLine));

    QFile file(log);
    QStringList created;
    QStringList released;
    // If the log cannot be opened, both lists stay empty. That fits the cases in which no object
    // was created; in the others the size check below fails.
    if (file.open(QIODevice::ReadOnly)) {
        // "create context#1" leaves "context#1" after its first 7 characters, "release context#1"
        // after its first 8. The empty piece behind the last line break matches neither prefix.
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (line.startsWith("create "))
                created << QString::fromUtf8(line.mid(7));
            else if (line.startsWith("release "))
                released << QString::fromUtf8(line.mid(8));
        }
    }
    EXPECT_EQ(created.size(), c.objectsCreated);
    // For created context#1, queue#2 the releases must read queue#2, context#1. Comparing the
    // whole lists catches an object that is left over, released twice or released in the wrong
    // order.
    std::reverse(created.begin(), created.end());
    EXPECT_EQ(released, created) << "every object released once, newest first";
}

// objectsCreated grows along the order of the calls: a failing queue leaves 1 object, the context,
// and a failing output buffer leaves 6. build and kernel both leave 3, as the failed kernel does
// not count. From args on, all 7 exist.
INSTANTIATE_TEST_SUITE_P(
    Faults, DeviceTestFailure,
    ::testing::Values(
        FailureCase{"context", "create_context", "clCreateContext failed", -2, "create_context", 0},
        FailureCase{"context-null", "create_context", "clCreateContext failed", 0, "create_context",
                    0},
        FailureCase{"queue", "create_queue", "clCreateCommandQueue failed", -5, "create_queue", 1},
        FailureCase{"program", "create_program", "clCreateProgramWithSource failed", -6,
                    "create_program", 2},
        FailureCase{"build", "build_program", "clBuildProgram failed", -11, "build_program", 3},
        FailureCase{"kernel", "create_kernel", "clCreateKernel failed", -46, "build_program", 3},
        FailureCase{"buffer-a", "create_buffer_a", "clCreateBuffer(A) failed", -4, "create_buffers",
                    4},
        FailureCase{"buffer-b", "create_buffer_b", "clCreateBuffer(B) failed", -4, "create_buffers",
                    5},
        FailureCase{"buffer-output", "create_buffer_output", "clCreateBuffer(output) failed", -4,
                    "create_buffers", 6},
        FailureCase{"args", "set_kernel_args", "clSetKernelArg failed", -51, "create_buffers", 7},
        FailureCase{"enqueue", "execute_kernel", "OpenCL kernel execution failed", -54,
                    "execute_kernel", 7},
        FailureCase{"finish", "execute_kernel", "OpenCL kernel execution failed", -5,
                    "execute_kernel", 7},
        FailureCase{"read", "read_result", "clEnqueueReadBuffer failed", -30, "read_result", 7},
        FailureCase{"verify", "verify_result", "A+B result verification failed", 0, "read_result",
                    7}),
    [](const ::testing::TestParamInfo<FailureCase> &caseInfo) {
        // GoogleTest does not accept "-" in a test name, so "buffer-a" becomes "buffer_a".
        std::string name = caseInfo.param.fault;
        std::replace(name.begin(), name.end(), '-', '_');
        return name;
    });

// The numbers run on across all kinds of objects, so the log fixes the order between them too.
// Buffers go before the kernel, and the context that everything else belongs to goes last.
TEST(DeviceTestSuccess, ReleasesEveryObjectOnceNewestFirst)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("objects.log"));
    const auto run = runGpucheck({QStringLiteral("--vendor"), QStringLiteral("nvidia")},
                                 fakeDriverEnvironment(QStringLiteral("0|GPU|NVIDIA|rtx|"), log));
    EXPECT_EQ(run.exitCode, 0);
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(file.readAll()),
              QStringLiteral("create context#1\ncreate queue#2\ncreate program#3\n"
                             "create kernel#4\ncreate buffer#5\ncreate buffer#6\n"
                             "create buffer#7\nrelease buffer#7\nrelease buffer#6\n"
                             "release buffer#5\nrelease kernel#4\nrelease program#3\n"
                             "release queue#2\nrelease context#1\n"));
}

TEST(RuntimeCrash, LeavesTheStepItDiedInAsLastStageLine)
{
    const auto run =
        runGpucheck({QStringLiteral("--vendor"), QStringLiteral("amd")},
                    fakeDriverEnvironment(QStringLiteral("0|GPU|AMD|r|crash-execute")));
    EXPECT_TRUE(run.crashed);
    // The process died before it had a result to print, so the stages are the only trace of where
    // it was. This works because a stage is reported before its step begins.
    EXPECT_TRUE(run.standardOutput.isEmpty());
    EXPECT_EQ(run.stages().value(run.stages().size() - 1), QStringLiteral("execute_kernel"));
}

} // namespace
