/*
 * Checks the ini file in which an attempt to run OpenCL records its selected device, its stage and
 * its outcome. The tests write keys with QSettings, call the functions under test and read the
 * keys back from the same file, which an environment variable names. One fixture gives the attempt
 * a file of its own in a temporary folder. The other makes it share the file of the GPU probe, so
 * that the probe can react to how the last attempt ended.
 */
#include <stocksim/worker_ipc/OpenClDeviceSettings.h>

#include <gpucheck/GpuProbe.h>

#include <support/ScopedEnvironment.h>
#include <support/TempAppData.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace stocksim::worker_ipc;
using fenrik::test::ScopedEnvironment;

class OpenClDeviceSettings : public ::testing::Test
{
protected:
    // The members are constructed before this body runs, so path() can already use the temporary
    // folder.
    OpenClDeviceSettings() { environment.set("FENRIK_OPENCL_CONFIG_PATH", path().toUtf8()); }
    QString path() const { return dir.filePath(QStringLiteral("device.ini")); }
    // A missing key gives an invalid QVariant whose string is empty, so a comparison with an empty
    // string cannot tell a removed key from an empty one. Tests that need the difference ask
    // contains() instead.
    QVariant value(const char *key) const
    {
        return QSettings(path(), QSettings::IniFormat).value(QLatin1String(key));
    }
    // Adds to the file and leaves keys not listed as they are. The values are written out at the
    // latest when the local QSettings is destroyed, before the function under test is called.
    void preset(const std::vector<std::pair<const char *, QVariant>> &values) const
    {
        QSettings settings(path(), QSettings::IniFormat);
        for (const auto &[key, v] : values)
            settings.setValue(QLatin1String(key), v);
    }

    // Members are destroyed in reverse order, so the environment object goes first, while the
    // folder its variable points into still exists.
    fenrik::test::TempAppData appData;
    QTemporaryDir dir;
    ScopedEnvironment environment;
};

TEST_F(OpenClDeviceSettings, TheVariableNamesTheWholeFileAndAnEmptyOneIsIgnored)
{
    EXPECT_EQ(openClDeviceIniPath(), path());
    // An empty variable counts as unset: the path falls back to the file in the application's data
    // folder, and that folder must exist afterwards.
    environment.set("FENRIK_OPENCL_CONFIG_PATH", "");
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    EXPECT_EQ(openClDeviceIniPath(), folder + QStringLiteral("/opencl_device.ini"));
    EXPECT_TRUE(QFileInfo(folder).isDir());
}

TEST_F(OpenClDeviceSettings, TheSelectedDeviceReadsBackWithItsFingerprint)
{
    // Nothing has been written yet, and reading then gives an empty identity rather than an error.
    EXPECT_TRUE(readOpenClDeviceIni().device_name.isEmpty());
    OpenClDeviceIdentity identity;
    identity.platform_name = QStringLiteral("Portable Computing Language");
    identity.platform_vendor = QStringLiteral("The pocl project");
    identity.device_name = QStringLiteral("cpu-haswell");
    identity.device_vendor = QStringLiteral("GenuineIntel");
    identity.driver_version = QStringLiteral("3.1");
    identity.device_type = QStringLiteral("CPU");
    writeSelectedOpenClDevice(identity);
    const OpenClDeviceIdentity back = readOpenClDeviceIni();
    EXPECT_EQ(back.platform_name, identity.platform_name);
    EXPECT_EQ(back.platform_vendor, identity.platform_vendor);
    EXPECT_EQ(back.device_name, identity.device_name);
    EXPECT_EQ(back.device_vendor, identity.device_vendor);
    EXPECT_EQ(back.driver_version, identity.driver_version);
    EXPECT_EQ(back.device_type, identity.device_type);
    // The fingerprint joins platform vendor, platform name, device vendor, device name and driver
    // version in this order. The device type is not part of it, though it is stored and read back
    // by itself.
    EXPECT_EQ(value("SelectedDevice/fingerprint").toString(),
              QStringLiteral("The pocl project|Portable Computing Language|GenuineIntel|"
                             "cpu-haswell|3.1"));
    // Group and others may neither read nor write the file. The mask leaves the owner's bits and
    // the execute bits out of the check.
    EXPECT_EQ(QFile::permissions(path()) & (QFileDevice::ReadGroup | QFileDevice::ReadOther |
                                            QFileDevice::WriteGroup | QFileDevice::WriteOther),
              0);
}

TEST_F(OpenClDeviceSettings, AnAttemptClearsWhatEarlierOnesLeftAndRecordsItsCourse)
{
    // Fills the file with what a probe and an earlier attempt could leave behind. The "x" and 1
    // values only have to be present, so that their removal can be seen.
    preset({{"General/probe_status", "success"},
            {"General/probe_version", 2},
            {"General/force_reprobe", true},
            {"General/selected_backend", "opencl"},
            {"General/fallback_reason", "all_opencl_candidates_failed"},
            {"Runtime/failure_stage", "x"},
            {"Runtime/error_message", "x"},
            {"Runtime/start_time", "x"},
            {"Runtime/stage_time", "x"},
            {"Runtime/finish_time", "x"},
            {"Runtime/blocked_fingerprint", "x"},
            {"Diagnostics/anything", 1},
            {"Cache/anything", 1},
            {"SelectedDevice/device_name", "kept"}});
    // None of the preset keys records a stage, and the reader then answers "unknown".
    EXPECT_EQ(openClRuntimeStage(), QStringLiteral("unknown"));
    beginOpenClRuntimeAttempt();
    QSettings settings(path(), QSettings::IniFormat);
    for (const char *gone :
         {"General/probe_version", "General/force_reprobe", "Runtime/failure_stage",
          "Runtime/error_message", "Runtime/start_time", "Runtime/stage_time",
          "Runtime/finish_time", "Runtime/blocked_fingerprint", "Diagnostics/anything",
          "Cache/anything"})
        EXPECT_FALSE(settings.contains(QLatin1String(gone))) << gone;
    // The probe's status and the selected device must survive the start of an attempt. The backend
    // becomes "pending" until the outcome is known, and the old fallback reason no longer shows.
    EXPECT_EQ(value("General/probe_status").toString(), QStringLiteral("success"));
    EXPECT_EQ(value("SelectedDevice/device_name").toString(), QStringLiteral("kept"));
    EXPECT_EQ(value("General/selected_backend").toString(), QStringLiteral("pending"));
    EXPECT_EQ(value("General/fallback_reason").toString(), QString());
    EXPECT_EQ(value("Runtime/status").toString(), QStringLiteral("initializing"));
    EXPECT_EQ(openClRuntimeStage(), QStringLiteral("starting"));

    // Marking a stage moves only the stage; the status stays "initializing" until the attempt
    // succeeds, fails or is cancelled.
    markOpenClRuntimeStage(QStringLiteral("build_volume_program"));
    EXPECT_EQ(value("Runtime/status").toString(), QStringLiteral("initializing"));
    EXPECT_EQ(openClRuntimeStage(), QStringLiteral("build_volume_program"));

    markOpenClRuntimeSuccess();
    EXPECT_EQ(value("General/selected_backend").toString(), QStringLiteral("opencl"));
    EXPECT_EQ(value("Runtime/status").toString(), QStringLiteral("success"));
    EXPECT_EQ(openClRuntimeStage(), QStringLiteral("completed"));

    // Called on a file that already says success: a later failure overrides it, switches the
    // backend to the CPU and gives the reason.
    markOpenClRuntimeFailure();
    EXPECT_EQ(value("Runtime/status").toString(), QStringLiteral("failed"));
    EXPECT_EQ(value("General/selected_backend").toString(), QStringLiteral("native_cpu"));
    EXPECT_EQ(value("General/fallback_reason").toString(),
              QStringLiteral("opencl_worker_runtime_failure"));
}

TEST_F(OpenClDeviceSettings, AStopCancelsOnlyAnAttemptStillInitialising)
{
    // Pairs of the status before and after the call. Only "initializing" turns into "cancelled";
    // an outcome already recorded is kept. Each pass overwrites the status the previous one left
    // in the same file.
    const std::vector<std::pair<const char *, const char *>> cases = {
        {"initializing", "cancelled"}, {"success", "success"}, {"failed", "failed"}};
    for (const auto &[before, after] : cases) {
        preset({{"Runtime/status", before}});
        cancelOpenClRuntimeAttempt();
        EXPECT_EQ(value("Runtime/status").toString(), QLatin1String(after)) << before;
    }
}

// gpucheck keeps its file in its own folder; the variable points the attempt at that file.
class OpenClDeviceSettingsBesideProbe : public ::testing::Test
{
protected:
    OpenClDeviceSettingsBesideProbe()
    {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        QDir().mkpath(folder);
        probeFile = folder + QStringLiteral("/opencl_device.ini");
        environment.set("FENRIK_OPENCL_CONFIG_PATH", probeFile.toUtf8());
    }
    void runProbe() const
    {
        GpuProbeSetup setup;
        // This program does not exist, so no device is really probed, and the results depend only
        // on the file's contents and on the failed launch.
        setup.probeProgram = appData.root() + QStringLiteral("/no-such-gpucheck");
        runGpuProbe(setup);
    }
    QString value(const char *key) const
    {
        return QSettings(probeFile, QSettings::IniFormat).value(QLatin1String(key)).toString();
    }

    fenrik::test::TempAppData appData;
    ScopedEnvironment environment;
    QString probeFile;
};

TEST_F(OpenClDeviceSettingsBesideProbe, TheProbeFindsAnAttemptThatNeverEnded)
{
    {
        // The inner block destroys this QSettings, and so writes the value out, before the attempt
        // opens the same file.
        QSettings settings(probeFile, QSettings::IniFormat);
        settings.setValue(QStringLiteral("General/probe_status"), QStringLiteral("success"));
    }
    // No success, failure or cancel follows, so the file still says "initializing" when the probe
    // runs. The probe takes that as a crash and falls back to the CPU.
    beginOpenClRuntimeAttempt();
    markOpenClRuntimeStage(QStringLiteral("create_context"));
    // The program dies here; the next probe run tells.
    runProbe();
    EXPECT_EQ(value("Runtime/status"), QStringLiteral("crashed"));
    EXPECT_EQ(value("General/fallback_reason"), QStringLiteral("previous_opencl_runtime_crash"));
    EXPECT_EQ(value("General/selected_backend"), QStringLiteral("native_cpu"));
}

TEST_F(OpenClDeviceSettingsBesideProbe, AFinishedAttemptMakesTheProbeProbeAgain)
{
    {
        QSettings settings(probeFile, QSettings::IniFormat);
        settings.setValue(QStringLiteral("General/probe_status"), QStringLiteral("success"));
        // Starting an attempt removes this version, so the earlier successful probe is no longer
        // enough and the probe has to run again.
        settings.setValue(QStringLiteral("General/probe_version"), 2);
    }
    beginOpenClRuntimeAttempt();
    markOpenClRuntimeSuccess();
    runProbe();
    // This reason shows that the probe got as far as looking for its program instead of reporting
    // a crash. Finding none, it replaces the old "success" with "no_device".
    EXPECT_EQ(value("General/fallback_reason"), QStringLiteral("probe_executable_not_found"));
    EXPECT_EQ(value("General/probe_status"), QStringLiteral("no_device"));
}

} // namespace
