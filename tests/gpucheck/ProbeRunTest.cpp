#include "ProbeTestSupport.h"

#include <gpucheck/GpuProbe.h>

#include <support/QtPrinters.h>
#include <support/ScopedEnvironment.h>
#include <support/TempAppData.h>
#include <support/TestData.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QVariant>

#include <gtest/gtest.h>

#include <climits>

using fenrik::test::ScopedEnvironment;
using fenrik::test::StandInProbe;

namespace {

const QString kNotTested = QStringLiteral("Stopped after a preferred device passed");
// In the order in which the vendors are tried. The children get the names in lower case, the
// groups in the file use this spelling, as in "Candidate.NVIDIA".
const QStringList kCandidates{QStringLiteral("NVIDIA"), QStringLiteral("AMD"),
                              QStringLiteral("Intel"), QStringLiteral("CPU")};
// The keys a candidate's group takes over from the child's JSON. They come as a set: all of them
// are written when the child gave a result object, filled with defaults if need be, and none when
// it gave no object.
const QStringList kResultKeys{QStringLiteral("platform_name"),  QStringLiteral("platform_vendor"),
                              QStringLiteral("device_name"),    QStringLiteral("device_vendor"),
                              QStringLiteral("driver_version"), QStringLiteral("opencl_version"),
                              QStringLiteral("device_type"),    QStringLiteral("stage"),
                              QStringLiteral("platform_index"), QStringLiteral("device_index"),
                              QStringLiteral("opencl_error"),   QStringLiteral("build_log")};

// Starts from a passing result, so the device members are all there, and replaces what makes it a
// failure. Tests rely on those members, for instance on the device_index of 2.
QJsonObject failingResult(const QString &stage, const QString &message)
{
    QJsonObject result = StandInProbe::passingResult(QStringLiteral("failing device"));
    result.insert(QStringLiteral("ok"), false);
    result.insert(QStringLiteral("stage"), stage);
    result.insert(QStringLiteral("error_message"), message);
    result.insert(QStringLiteral("opencl_error"), -5);
    return result;
}

// A file as a successful earlier probe leaves it.
const QList<QPair<QString, QVariant>> kCompleteSuccess{
    {QStringLiteral("General/schema_version"), 1},
    {QStringLiteral("General/probe_version"), 2},
    {QStringLiteral("General/probe_status"), QStringLiteral("success")},
    {QStringLiteral("General/probe_time"), QStringLiteral("2024-03-01T10:00:00Z")},
    {QStringLiteral("General/selected_backend"), QStringLiteral("opencl")},
    {QStringLiteral("General/force_reprobe"), false},
    {QStringLiteral("General/selected_candidate"), QStringLiteral("AMD")},
    {QStringLiteral("General/fallback_reason"), QString()},
    {QStringLiteral("SelectedDevice/platform_name"), QStringLiteral("Old Platform")},
    {QStringLiteral("SelectedDevice/platform_vendor"), QStringLiteral("Old Vendor")},
    {QStringLiteral("SelectedDevice/device_name"), QStringLiteral("Old GPU")},
    {QStringLiteral("SelectedDevice/device_vendor"), QStringLiteral("Advanced Micro Devices")},
    {QStringLiteral("SelectedDevice/driver_version"), QStringLiteral("3.0")},
    {QStringLiteral("SelectedDevice/fingerprint"), QStringLiteral("a|b|c|d|e")},
    {QStringLiteral("Candidate.AMD/status"), QStringLiteral("success")},
    {QStringLiteral("Runtime/status"), QStringLiteral("ready")}};

// Only a child that fails to start, finish or die reaches these, never a busy machine.
constexpr int kChildLimitMs = 120000;

// The probe run's clock: real time, except that the reading after the one that sees the
// stand-in hang lies a whole limit later, so the hung child times out then and no other does.
class HangClock
{
public:
    HangClock(StandInProbe &standIn, int limitMs) : m_standIn(standIn), m_limitMs(limitMs)
    {
        m_real.start();
    }

    // With a limit of 120000, a reading at 300 ms that sees the hang still returns 300, and the
    // next one, 10 ms later, returns 120310. To the probe the child has then used up its whole
    // limit.
    qint64 now()
    {
        // This comes before takeHang() so that the jump falls on the following reading. The other
        // way round, the reading that sees the hang would already lie a limit later.
        if (m_hangSeen)
            m_skipped += m_limitMs;
        // Overwritten on each reading, so one reported hang leads to one jump.
        m_hangSeen = m_standIn.takeHang();
        return m_real.elapsed() + m_skipped;
    }

private:
    StandInProbe &m_standIn;
    int m_limitMs;
    QElapsedTimer m_real;
    // Only ever grows, which keeps the clock from running backwards and carries over to the
    // children that follow.
    qint64 m_skipped = 0;
    bool m_hangSeen = false;
};

class ProbeRun : public ::testing::Test
{
protected:
    // The tests hand no path to runGpuProbe(), so the probe has to arrive at this same file from
    // the application data directory.
    QString iniPath() const
    {
        return m_appData.appDataDir() + QStringLiteral("/opencl_device.ini");
    }

    // Sets all three waits to the long test limit, so a slow machine does not turn into a timeout.
    // The clock is left as it is; the test with a hung child sets its own.
    static GpuProbeSetup setupFor(const QString &program)
    {
        GpuProbeSetup setup;
        setup.probeProgram = program;
        setup.startTimeoutMs = kChildLimitMs;
        setup.finishTimeoutMs = kChildLimitMs;
        setup.killWaitMs = kChildLimitMs;
        return setup;
    }

    GpuProbeSetup standInSetup() const { return setupFor(m_standIn.write()); }

    void runWithStandIn() { runGpuProbe(standInSetup()); }

    // Writes values and then overrides on top, so a test can take a complete record and change one
    // entry. It has to run before the probe does.
    void preset(const QList<QPair<QString, QVariant>> &values,
                const QList<QPair<QString, QVariant>> &overrides = {}) const
    {
        QSettings settings(iniPath(), QSettings::IniFormat);
        for (const auto &entry : values)
            settings.setValue(entry.first, entry.second);
        for (const auto &entry : overrides) {
            // An invalid QVariant means "remove this key". A QVariant that holds an empty QString
            // is valid and writes an empty entry, and the tests use the two to tell a missing
            // value from an empty one.
            if (entry.second.isValid())
                settings.setValue(entry.first, entry.second);
            else
                settings.remove(entry.first);
        }
        // Writes the file now, so that status() can report a failed write and the probe finds the
        // values on disk.
        settings.sync();
        ASSERT_EQ(settings.status(), QSettings::NoError);
    }

    // A missing key gives an invalid QVariant, which reads as an empty text, 0 or false. Where
    // absence matters, the tests ask has() as well.
    QVariant value(const QString &key) const
    {
        return QSettings(iniPath(), QSettings::IniFormat).value(key);
    }
    QString text(const QString &key) const { return value(key).toString(); }
    bool has(const QString &key) const
    {
        return QSettings(iniPath(), QSettings::IniFormat).contains(key);
    }
    // Returns an empty list when the group does not exist, which is how the tests check that no
    // device is selected.
    QStringList keysOf(const QString &group) const
    {
        QSettings settings(iniPath(), QSettings::IniFormat);
        settings.beginGroup(group);
        return settings.allKeys();
    }
    // Names the top-level groups. "Candidate.AMD" is one group, since QSettings separates levels
    // with "/" and not with ".".
    QStringList groups() const { return QSettings(iniPath(), QSettings::IniFormat).childGroups(); }

    // Checks the vendors that come after the chosen one: they were not run, but each still has an
    // entry that says why.
    void expectNotTested(const QStringList &names) const
    {
        for (const QString &name : names) {
            const QString group = QStringLiteral("Candidate.") + name + QLatin1Char('/');
            EXPECT_EQ(text(group + QStringLiteral("status")), QStringLiteral("not_tested"))
                << name.toStdString();
            EXPECT_EQ(text(group + QStringLiteral("error_message")), kNotTested)
                << name.toStdString();
        }
    }

    fenrik::test::TempAppData m_appData;
    StandInProbe m_standIn;
};

// ---------------------------------------------------------------------------------------------
// Selection

TEST_F(ProbeRun, PreferredVendorPassingEndsTheRunAfterOneChild)
{
    m_standIn.setBehaviour(QStringLiteral("nvidia"),
                           StandInProbe::reply(StandInProbe::passingResult(QStringLiteral("RTX")),
                                               0,
                                               {QStringLiteral("stage=enumerate_platforms"),
                                                QStringLiteral("stage=read_result")}));
    // probe_time is written in whole seconds, so a run at 10:00:00.9 is stamped 10:00:00 and would
    // seem to lie before its own start. One second of slack on each side allows for that.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    runWithStandIn();
    const QDateTime after = QDateTime::currentDateTimeUtc().addSecs(1);

    EXPECT_EQ(m_standIn.calls(), QStringList{QStringLiteral("nvidia")});
    EXPECT_EQ(value(QStringLiteral("General/schema_version")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("General/probe_version")).toInt(), 2);
    EXPECT_EQ(text(QStringLiteral("General/probe_status")), QStringLiteral("success"));
    EXPECT_EQ(text(QStringLiteral("General/selected_backend")), QStringLiteral("opencl"));
    EXPECT_EQ(text(QStringLiteral("General/selected_candidate")), QStringLiteral("NVIDIA"));
    // An absent key would also read as empty, so presence and value are checked separately. The
    // same goes for force_reprobe below, where an absent key reads as false.
    EXPECT_TRUE(has(QStringLiteral("General/fallback_reason")));
    EXPECT_EQ(text(QStringLiteral("General/fallback_reason")), QString());
    EXPECT_FALSE(value(QStringLiteral("General/force_reprobe")).toBool());
    EXPECT_TRUE(has(QStringLiteral("General/force_reprobe")));

    const QString probeTime = text(QStringLiteral("General/probe_time"));
    // The fixed form with a "Z" at the end makes the time UTC, and the parsed value can be
    // compared with the two UTC times taken around the run.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ$"))
                    .match(probeTime)
                    .hasMatch())
        << probeTime.toStdString();
    const QDateTime stamped = QDateTime::fromString(probeTime, Qt::ISODate);
    EXPECT_TRUE(stamped >= before && stamped <= after) << probeTime.toStdString();

    EXPECT_EQ(text(QStringLiteral("Candidate.NVIDIA/status")), QStringLiteral("success"));
    EXPECT_EQ(value(QStringLiteral("Candidate.NVIDIA/exit_code")).toInt(), 0);
    EXPECT_EQ(text(QStringLiteral("Candidate.NVIDIA/error_message")), QString());
    EXPECT_EQ(text(QStringLiteral("Candidate.NVIDIA/process_cleanup_status")),
              QStringLiteral("normal"));
    // The stage lines on standard error are ordinary progress, so after a clean exit they are not
    // kept as a warning.
    EXPECT_FALSE(has(QStringLiteral("Candidate.NVIDIA/cleanup_warning")));
    EXPECT_EQ(text(QStringLiteral("Candidate.NVIDIA/device_name")), QStringLiteral("RTX"));
    EXPECT_EQ(text(QStringLiteral("Candidate.NVIDIA/stage")), QStringLiteral("completed"));
    EXPECT_EQ(value(QStringLiteral("Candidate.NVIDIA/opencl_error")).toInt(), 0);
    expectNotTested({QStringLiteral("AMD"), QStringLiteral("Intel"), QStringLiteral("CPU")});

    // All values are compared as text, numbers included. The fingerprint joins platform vendor,
    // platform name, device vendor, device name and driver version with "|".
    const QList<QPair<QString, QString>> selected{
        {QStringLiteral("platform_name"), QStringLiteral("Stand-in Platform")},
        {QStringLiteral("platform_vendor"), QStringLiteral("Stand-in Vendor")},
        {QStringLiteral("device_name"), QStringLiteral("RTX")},
        {QStringLiteral("device_vendor"), QStringLiteral("Stand-in Devices Inc.")},
        {QStringLiteral("driver_version"), QStringLiteral("42.1")},
        {QStringLiteral("opencl_version"), QStringLiteral("OpenCL 1.2")},
        {QStringLiteral("device_type"), QStringLiteral("GPU")},
        {QStringLiteral("platform_index"), QStringLiteral("1")},
        {QStringLiteral("device_index"), QStringLiteral("2")},
        {QStringLiteral("fingerprint"),
         QStringLiteral("Stand-in Vendor|Stand-in Platform|Stand-in Devices Inc.|RTX|42.1")},
        {QStringLiteral("ab_test"), QStringLiteral("passed")}};
    for (const auto &entry : selected)
        EXPECT_EQ(text(QStringLiteral("SelectedDevice/") + entry.first), entry.second)
            << entry.first.toStdString();
    // The loop above finds missing or wrong keys; the equal count proves that the group holds
    // nothing else.
    EXPECT_EQ(keysOf(QStringLiteral("SelectedDevice")).size(), selected.size());
}

TEST_F(ProbeRun, HungChildIsTimedOutAndTheNextVendorChosen)
{
    m_standIn.setBehaviour(QStringLiteral("nvidia"),
                           StandInProbe::hang({QStringLiteral("stage=enumerate_platforms"),
                                               QStringLiteral("stage=create_context")}));
    m_standIn.setBehaviour(
        QStringLiteral("amd"),
        StandInProbe::reply(StandInProbe::passingResult(QStringLiteral("Radeon")), 0));
    GpuProbeSetup setup = standInSetup();
    HangClock clock(m_standIn, setup.finishTimeoutMs); // the stand-in would sleep ten minutes
    setup.clock = [&clock] { return clock.now(); };
    runGpuProbe(setup);

    EXPECT_EQ(m_standIn.calls(), (QStringList{QStringLiteral("nvidia"), QStringLiteral("amd")}));
    EXPECT_EQ(text(QStringLiteral("Candidate.NVIDIA/status")), QStringLiteral("timeout"));
    // The child did not end by itself, so there is no exit code of its own and -1 is stored.
    EXPECT_EQ(value(QStringLiteral("Candidate.NVIDIA/exit_code")).toInt(), -1);
    EXPECT_EQ(text(QStringLiteral("Candidate.NVIDIA/last_stage")),
              QStringLiteral("create_context"));
    // Without a result the message is the child's standard error put on one line, and last_stage
    // is taken from the last "stage=" line in it.
    EXPECT_EQ(text(QStringLiteral("Candidate.NVIDIA/error_message")),
              QStringLiteral("stage=enumerate_platforms stage=create_context"));
    // Neither key may appear: the child printed no result, so there is no device to name and no
    // cleanup after a result to judge.
    EXPECT_FALSE(has(QStringLiteral("Candidate.NVIDIA/device_name")));
    EXPECT_FALSE(has(QStringLiteral("Candidate.NVIDIA/process_cleanup_status")));
    EXPECT_EQ(text(QStringLiteral("Candidate.AMD/status")), QStringLiteral("success"));
    EXPECT_EQ(text(QStringLiteral("General/selected_candidate")), QStringLiteral("AMD"));
    EXPECT_EQ(text(QStringLiteral("SelectedDevice/device_name")), QStringLiteral("Radeon"));
    expectNotTested({QStringLiteral("Intel"), QStringLiteral("CPU")});
}

struct CleanupCase
{
    const char *name;
    int exitCode; // -1: the child dies by a signal after its result
    // Tells how the process ended after it had printed a passing result. It is kept apart from
    // status, which stays "success" in all three cases.
    const char *cleanupStatus;
    const char *warning; // nullptr: no cleanup_warning
};

class SelectedChildCleanup : public ProbeRun, public ::testing::WithParamInterface<CleanupCase>
{
};

// Once a child has printed a complete passing result, its vendor is chosen, even if the driver
// then fails while it shuts down. The fault is recorded beside the success and does not send the
// run on to the CPU.
TEST_P(SelectedChildCleanup, IsSelectedWhateverHappensAfterItsResult)
{
    const CleanupCase &c = GetParam();
    const QJsonObject pass = StandInProbe::passingResult(QStringLiteral("Arc"));
    const QStringList stderrLines{QStringLiteral("stage=read_result"),
                                  QStringLiteral("driver: teardown fault")};
    // A negative exitCode cannot be returned by the script and selects the variant that dies after
    // its reply. Both variants write the same two lines to standard error.
    m_standIn.setBehaviour(QStringLiteral("intel"),
                           c.exitCode < 0 ? StandInProbe::replyThenCrash(pass, stderrLines)
                                          : StandInProbe::reply(pass, c.exitCode, stderrLines));
    runWithStandIn();

    // nvidia and amd have no behaviour set, report no device and are recorded as failed, so intel
    // is the third child and the last.
    EXPECT_EQ(m_standIn.calls(), (QStringList{QStringLiteral("nvidia"), QStringLiteral("amd"),
                                              QStringLiteral("intel")}));
    EXPECT_EQ(text(QStringLiteral("General/selected_candidate")), QStringLiteral("Intel"));
    EXPECT_EQ(text(QStringLiteral("Candidate.Intel/status")), QStringLiteral("success"));
    EXPECT_EQ(text(QStringLiteral("Candidate.Intel/process_cleanup_status")),
              QLatin1String(c.cleanupStatus));
    if (c.exitCode >= 0) { // a signal's number is no exit code worth pinning
        EXPECT_EQ(value(QStringLiteral("Candidate.Intel/exit_code")).toInt(), c.exitCode);
    }
    // Only the crash keeps the standard error text. The nonzero exit writes the same lines, but
    // there the key has to be absent.
    if (c.warning) {
        EXPECT_EQ(text(QStringLiteral("Candidate.Intel/cleanup_warning")),
                  QLatin1String(c.warning));
    } else {
        EXPECT_FALSE(has(QStringLiteral("Candidate.Intel/cleanup_warning")));
    }
    EXPECT_EQ(text(QStringLiteral("Candidate.NVIDIA/status")), QStringLiteral("failed"));
    EXPECT_EQ(text(QStringLiteral("Candidate.AMD/status")), QStringLiteral("failed"));
    expectNotTested({QStringLiteral("CPU")});
}

INSTANTIATE_TEST_SUITE_P(
    AfterResult, SelectedChildCleanup,
    ::testing::Values(CleanupCase{"CleanExit", 0, "normal", nullptr},
                      CleanupCase{"NonzeroExit", 3, "nonzero_exit_after_result", nullptr},
                      CleanupCase{"Crash", -1, "crashed_after_result",
                                  "stage=read_result driver: teardown fault"}),
    [](const ::testing::TestParamInfo<CleanupCase> &caseInfo) { return caseInfo.param.name; });

// Missing texts are stored as empty ones and a missing index as -1, and the result still counts as
// a pass. An absent device_vendor or opencl_error does not get this treatment; the cases of
// ChildOutcome show that it makes the result invalid.
TEST_F(ProbeRun, FingerprintKeepsSeparatorsAroundEmptyTexts)
{
    QJsonObject pass = StandInProbe::passingResult(QStringLiteral("RTX"));
    pass.insert(QStringLiteral("platform_vendor"), QString());
    pass.remove(QStringLiteral("driver_version"));
    pass.remove(QStringLiteral("platform_index"));
    m_standIn.setBehaviour(QStringLiteral("nvidia"), StandInProbe::reply(pass, 0));
    runWithStandIn();

    // The five places stay in position: the empty platform vendor leaves a "|" in front and the
    // missing driver version one at the end. Without them, different devices could end up with the
    // same fingerprint.
    EXPECT_EQ(text(QStringLiteral("SelectedDevice/fingerprint")),
              QStringLiteral("|Stand-in Platform|Stand-in Devices Inc.|RTX|"));
    EXPECT_EQ(text(QStringLiteral("SelectedDevice/driver_version")), QString());
    EXPECT_EQ(value(QStringLiteral("SelectedDevice/platform_index")).toInt(), -1);
    EXPECT_EQ(value(QStringLiteral("SelectedDevice/device_index")).toInt(), 2);
}

// ---------------------------------------------------------------------------------------------
// Children that do not pass

struct OutcomeCase
{
    const char *name;
    // Shell script text, which is why a case can put its own printf line in front of what
    // StandInProbe returns.
    QString behaviour;
    const char *status;
    int exitCode;          // INT_MIN: not checked (signal)
    QString errorMessage;  // exact, or a prefix when it ends with "*"
    const char *lastStage; // nullptr: absent
    // Whether the keys in kResultKeys are expected. They are checked one by one, and all must
    // agree with this value.
    bool resultKeys;
};

class ChildOutcome : public ProbeRun, public ::testing::WithParamInterface<OutcomeCase>
{
};

// Only nvidia gets the behaviour of the case. The other three find no device, so the run has to
// make all four calls and end without a choice, which shows that no kind of failure stops it
// early.
TEST_P(ChildOutcome, IsRecordedAgainstItsVendorAndTheRunGoesOn)
{
    const OutcomeCase &c = GetParam();
    m_standIn.setBehaviour(QStringLiteral("nvidia"), c.behaviour);
    runWithStandIn();

    EXPECT_EQ(m_standIn.calls().size(), 4);
    const QString group = QStringLiteral("Candidate.NVIDIA/");
    EXPECT_EQ(text(group + QStringLiteral("status")), QLatin1String(c.status));
    if (c.exitCode != INT_MIN) {
        EXPECT_EQ(value(group + QStringLiteral("exit_code")).toInt(), c.exitCode);
    }
    const QString message = text(group + QStringLiteral("error_message"));
    // "Invalid probe output: *" is checked without its last character. The space before it
    // remains, so some text has to follow the colon, as a stored message does not end in a space.
    if (c.errorMessage.endsWith(QLatin1Char('*'))) {
        EXPECT_TRUE(message.startsWith(c.errorMessage.chopped(1))) << message.toStdString();
    } else {
        EXPECT_EQ(message, c.errorMessage);
    }
    EXPECT_FALSE(message.contains(QLatin1Char('\n')) || message.contains(QLatin1Char('\r')));
    if (c.lastStage) {
        EXPECT_EQ(text(group + QStringLiteral("last_stage")), QLatin1String(c.lastStage));
    } else {
        EXPECT_FALSE(has(group + QStringLiteral("last_stage")));
    }
    for (const QString &key : kResultKeys)
        EXPECT_EQ(has(group + key), c.resultKeys) << key.toStdString();
    // This key belongs to children that passed. A crash after a failed result is plainly
    // "crashed".
    EXPECT_FALSE(has(group + QStringLiteral("process_cleanup_status")));
    EXPECT_EQ(text(QStringLiteral("General/probe_status")), QStringLiteral("no_device"));
}

// Carries a build log with both kinds of line ends, so that the tests can check how it is put on
// one line. The error code -11 replaces the -5 set by failingResult().
QJsonObject buildFailure()
{
    QJsonObject result =
        failingResult(QStringLiteral("build_program"), QStringLiteral("clBuildProgram failed"));
    result.insert(QStringLiteral("opencl_error"), -11);
    result.insert(QStringLiteral("build_log"), QStringLiteral("line 1: error\r\nline 2: note\n"));
    return result;
}

// Works on a copy and returns it, so a passing result can lose one member right inside a case.
QJsonObject withoutMember(QJsonObject result, const char *member)
{
    result.remove(QLatin1String(member));
    return result;
}

// The exit code alone does not decide: a child that exits with 0 is still recorded as failed when
// its output is no JSON object or its passing result lacks a needed member. last_stage is read
// from the message. FailedResult has none because its message comes from the JSON, whereas in
// OkWithoutDeviceVendor the second standard error line still begins with "stage=" and gives
// read_result. In the last case nothing was written to standard error, and the space after the
// colon is trimmed away.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, ChildOutcome,
    ::testing::Values(
        OutcomeCase{"FailedResult",
                    StandInProbe::reply(buildFailure(), 11,
                                        {QStringLiteral("stage=enumerate_platforms"),
                                         QStringLiteral("stage=build_program")}),
                    "failed", 11, QStringLiteral("clBuildProgram failed"), nullptr, true},
        OutcomeCase{
            "CrashWithoutResult",
            StandInProbe::crash({QStringLiteral("stage=enumerate_platforms"),
                                 QStringLiteral("stage=execute_kernel"),
                                 QStringLiteral("driver: bus error")}),
            "crashed", INT_MIN,
            QStringLiteral("stage=enumerate_platforms stage=execute_kernel driver: bus error"),
            "execute_kernel", false},
        OutcomeCase{"CrashAfterFailedResult",
                    StandInProbe::replyThenCrash(
                        failingResult(QStringLiteral("read_result"),
                                      QStringLiteral("clEnqueueReadBuffer failed")),
                        {QStringLiteral("stage=read_result")}),
                    "crashed", INT_MIN, QStringLiteral("stage=read_result"), "read_result", true},
        OutcomeCase{"NotJson", StandInProbe::rawOutput("garbage\n", 0), "failed", 0,
                    QStringLiteral("Invalid probe output: *"), nullptr, false},
        OutcomeCase{"EmptyOutput", StandInProbe::rawOutput("", 12), "failed", 12,
                    QStringLiteral("Invalid probe output: *"), nullptr, false},
        // The prefix now begins the first standard error line, so that line no longer counts
        // as a progress line.
        OutcomeCase{"JsonButNotAnObject",
                    QStringLiteral("printf 'stage=enumerate_platforms\\n' >&2\n") +
                        StandInProbe::rawOutput("[1,2]\n", 0),
                    "failed", 0, QStringLiteral("Invalid probe output: stage=enumerate_platforms"),
                    nullptr, false},
        OutcomeCase{
            "OkWithoutDeviceVendor",
            StandInProbe::reply(
                withoutMember(StandInProbe::passingResult(QStringLiteral("RTX")), "device_vendor"),
                0, {QStringLiteral("stage=execute_kernel"), QStringLiteral("stage=read_result")}),
            "failed", 0,
            QStringLiteral("Invalid probe output: stage=execute_kernel stage=read_result"),
            "read_result", true},
        OutcomeCase{
            "OkWithoutOpenClError",
            StandInProbe::reply(withoutMember(StandInProbe::passingResult(QStringLiteral("RTX")),
                                              "opencl_error"),
                                0),
            "failed", 0, QStringLiteral("Invalid probe output:"), nullptr, true}),
    [](const ::testing::TestParamInfo<OutcomeCase> &caseInfo) { return caseInfo.param.name; });

TEST_F(ProbeRun, FailedResultKeepsItsBuildLogOnOneLine)
{
    m_standIn.setBehaviour(QStringLiteral("nvidia"), StandInProbe::reply(buildFailure(), 11));
    runWithStandIn();
    // Each line end character becomes one space, so "\r\n" leaves two of them and "\n" one. The
    // space from the final "\n" is trimmed away.
    EXPECT_EQ(text(QStringLiteral("Candidate.NVIDIA/build_log")),
              QStringLiteral("line 1: error  line 2: note"));
    EXPECT_EQ(text(QStringLiteral("Candidate.NVIDIA/stage")), QStringLiteral("build_program"));
    EXPECT_EQ(value(QStringLiteral("Candidate.NVIDIA/opencl_error")).toInt(), -11);
    EXPECT_EQ(value(QStringLiteral("Candidate.NVIDIA/device_index")).toInt(), 2);
}

// Lets the candidates fail in different ways, by a failed build, a crash, no device and unreadable
// output, and checks that the end of the run is the same: no selection, the CPU backend and a
// reason.
TEST_F(ProbeRun, AllCandidatesFailingFallsBackToTheCpuPath)
{
    // A forced re-probe of an earlier success: its selection must not survive.
    preset(kCompleteSuccess, {{QStringLiteral("General/force_reprobe"), true}});
    m_standIn.setBehaviour(QStringLiteral("nvidia"), StandInProbe::reply(buildFailure(), 11));
    m_standIn.setBehaviour(QStringLiteral("amd"),
                           StandInProbe::crash({QStringLiteral("stage=create_context")}));
    m_standIn.setBehaviour(QStringLiteral("cpu"), StandInProbe::rawOutput("?", 0));
    runWithStandIn();

    EXPECT_EQ(m_standIn.calls(), (QStringList{QStringLiteral("nvidia"), QStringLiteral("amd"),
                                              QStringLiteral("intel"), QStringLiteral("cpu")}));
    EXPECT_EQ(text(QStringLiteral("General/probe_status")), QStringLiteral("no_device"));
    EXPECT_EQ(text(QStringLiteral("General/selected_backend")), QStringLiteral("native_cpu"));
    EXPECT_EQ(text(QStringLiteral("General/fallback_reason")),
              QStringLiteral("all_opencl_candidates_failed"));
    // The old record named AMD. With no device found, both this key and the whole SelectedDevice
    // group must go, or a reader would take the earlier device for a current one.
    EXPECT_FALSE(has(QStringLiteral("General/selected_candidate")));
    // The request counts as served once the run is over, even though no candidate passed.
    EXPECT_FALSE(value(QStringLiteral("General/force_reprobe")).toBool());
    EXPECT_TRUE(keysOf(QStringLiteral("SelectedDevice")).isEmpty());
    EXPECT_FALSE(has(QStringLiteral("Candidate.AMD/process_cleanup_status")));
    EXPECT_EQ(text(QStringLiteral("Candidate.NVIDIA/status")), QStringLiteral("failed"));
    EXPECT_EQ(text(QStringLiteral("Candidate.AMD/status")), QStringLiteral("crashed"));
    EXPECT_EQ(text(QStringLiteral("Candidate.Intel/status")), QStringLiteral("failed"));
    EXPECT_EQ(text(QStringLiteral("Candidate.Intel/error_message")),
              QStringLiteral("No matching stand-in OpenCL device found"));
    EXPECT_EQ(text(QStringLiteral("Candidate.CPU/status")), QStringLiteral("failed"));
}

// Without a program no vendor can be tried, so the failure is written once under "Candidate.Probe"
// and not four times. The setup keeps its own time limits here, as no child is started.
TEST_F(ProbeRun, MissingChildProgramIsRecordedOnce)
{
    QTemporaryDir dir;
    GpuProbeSetup setup;
    // The temporary directory exists but has no "bin" in it, so the path cannot point to a file by
    // chance.
    setup.probeProgram = dir.filePath(QStringLiteral("bin/gpucheck"));
    runGpuProbe(setup);

    EXPECT_EQ(text(QStringLiteral("Candidate.Probe/status")), QStringLiteral("failed"));
    EXPECT_EQ(value(QStringLiteral("Candidate.Probe/exit_code")).toInt(), -1);
    EXPECT_EQ(text(QStringLiteral("Candidate.Probe/error_message")),
              QStringLiteral("gpucheck executable was not found: ") + setup.probeProgram);
    EXPECT_EQ(text(QStringLiteral("General/probe_status")), QStringLiteral("no_device"));
    EXPECT_EQ(text(QStringLiteral("General/fallback_reason")),
              QStringLiteral("probe_executable_not_found"));
    EXPECT_EQ(text(QStringLiteral("General/selected_backend")), QStringLiteral("native_cpu"));
    for (const QString &name : kCandidates)
        EXPECT_FALSE(groups().contains(QStringLiteral("Candidate.") + name)) << name.toStdString();
}

// Here the program exists, so the run gets past the check of the test above and fails when it
// starts the child. That is recorded per vendor, with a different fallback_reason.
TEST_F(ProbeRun, ChildThatCannotStartFailsEveryCandidate)
{
    const QString program = m_standIn.write();
    // Taken after write() has created the file. Without execute permission the system refuses to
    // start it.
    QFile::setPermissions(program, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    runGpuProbe(setupFor(program));

    EXPECT_TRUE(m_standIn.calls().isEmpty());
    for (const QString &name : kCandidates) {
        const QString group = QStringLiteral("Candidate.") + name + QLatin1Char('/');
        EXPECT_EQ(text(group + QStringLiteral("status")), QStringLiteral("failed"));
        EXPECT_EQ(value(group + QStringLiteral("exit_code")).toInt(), -1);
        // The text of a failed start depends on the system, so it is only required to be there.
        EXPECT_FALSE(text(group + QStringLiteral("error_message")).isEmpty());
    }
    EXPECT_EQ(text(QStringLiteral("General/fallback_reason")),
              QStringLiteral("all_opencl_candidates_failed"));
}

// ---------------------------------------------------------------------------------------------
// Earlier outcomes

TEST_F(ProbeRun, UnfinishedOpenClStartFallsBackWithoutRunningAChild)
{
    // "initializing" is what remains in the file when the process ended before the runtime was
    // ready. The rest of the record is complete and would otherwise be kept as it is.
    preset(kCompleteSuccess, {{QStringLiteral("Runtime/status"), QStringLiteral("initializing")}});
    runWithStandIn();

    // A driver that may have brought down the last process is not touched again in this run, not
    // even by a child.
    EXPECT_TRUE(m_standIn.calls().isEmpty());
    EXPECT_EQ(text(QStringLiteral("Runtime/status")), QStringLiteral("crashed"));
    EXPECT_EQ(text(QStringLiteral("Runtime/error_message")),
              QStringLiteral("The previous process ended during OpenCL runtime initialization"));
    EXPECT_EQ(text(QStringLiteral("General/probe_status")), QStringLiteral("no_device"));
    EXPECT_EQ(text(QStringLiteral("General/selected_backend")), QStringLiteral("native_cpu"));
    EXPECT_EQ(text(QStringLiteral("General/fallback_reason")),
              QStringLiteral("previous_opencl_runtime_crash"));
    // Nothing else changes.
    EXPECT_EQ(text(QStringLiteral("SelectedDevice/device_name")), QStringLiteral("Old GPU"));
    EXPECT_EQ(text(QStringLiteral("General/selected_candidate")), QStringLiteral("AMD"));
    EXPECT_EQ(text(QStringLiteral("General/probe_time")), QStringLiteral("2024-03-01T10:00:00Z"));

    // The next run probes afresh, and the stale runtime state goes with the old choice.
    m_standIn.setBehaviour(
        QStringLiteral("nvidia"),
        StandInProbe::reply(StandInProbe::passingResult(QStringLiteral("RTX")), 0));
    // The run before changed Runtime/status from "initializing" to "crashed" and probe_status to
    // "no_device". The fallback therefore lasts for one run, and this one starts its children
    // again.
    runWithStandIn();
    EXPECT_EQ(m_standIn.calls(), QStringList{QStringLiteral("nvidia")});
    EXPECT_EQ(text(QStringLiteral("General/probe_status")), QStringLiteral("success"));
    EXPECT_EQ(text(QStringLiteral("General/fallback_reason")), QString());
    // If the old "crashed" stayed beside a newly chosen device, the file would describe a runtime
    // state that belongs to the earlier choice.
    EXPECT_FALSE(has(QStringLiteral("Runtime/status")));
    EXPECT_FALSE(has(QStringLiteral("Runtime/error_message")));
}

// With a complete record no child is started and the file is left alone. Comparing bytes also
// catches changes that a check of the values would miss, such as a new probe_time or reordered
// entries.
TEST_F(ProbeRun, CompleteEarlierSuccessIsLeftByteForByte)
{
    preset(kCompleteSuccess);
    QFile file(iniPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    // Closed so that the second open() starts at the beginning and reads what is on disk after the
    // run.
    file.close();

    runWithStandIn();

    EXPECT_TRUE(m_standIn.calls().isEmpty());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
}

struct ReprobeCase
{
    const char *name;
    // The full path with its group, as preset() expects it.
    const char *key;
    QVariant value; // invalid: the key is removed
};

class EarlierSuccessReprobed : public ProbeRun, public ::testing::WithParamInterface<ReprobeCase>
{
};

// Each case changes a single key of a record that would otherwise be kept, as the test above
// shows. A new probe can therefore only be due to that key.
TEST_P(EarlierSuccessReprobed, WhenItsRecordIsIncompleteOrOutdated)
{
    preset(kCompleteSuccess, {{QLatin1String(GetParam().key), GetParam().value}});
    m_standIn.setBehaviour(
        QStringLiteral("nvidia"),
        StandInProbe::reply(StandInProbe::passingResult(QStringLiteral("RTX")), 0));
    runWithStandIn();

    EXPECT_EQ(m_standIn.calls(), QStringList{QStringLiteral("nvidia")});
    EXPECT_EQ(text(QStringLiteral("SelectedDevice/device_name")), QStringLiteral("RTX"));
    EXPECT_EQ(text(QStringLiteral("General/selected_candidate")), QStringLiteral("NVIDIA"));
    EXPECT_FALSE(value(QStringLiteral("General/force_reprobe")).toBool());
    EXPECT_FALSE(groups().contains(QStringLiteral("Candidate.AMD")) &&
                 text(QStringLiteral("Candidate.AMD/status")) == QLatin1String("success"));
    // The old success of AMD is overwritten even though no child ran for it, because NVIDIA passed
    // first. Otherwise two candidates would read "success".
    EXPECT_EQ(text(QStringLiteral("Candidate.AMD/status")), QStringLiteral("not_tested"));
}

// QString() writes an empty entry and QVariant() removes the key; both make the record incomplete.
// A schema version above the known 1 counts as outdated just like a probe version below the known
// 2. "probing" is no finished outcome, so a record with that status is not kept either.
INSTANTIATE_TEST_SUITE_P(
    Records, EarlierSuccessReprobed,
    ::testing::Values(
        ReprobeCase{"ForceReprobe", "General/force_reprobe", true},
        ReprobeCase{"EmptyDriverVersion", "SelectedDevice/driver_version", QString()},
        ReprobeCase{"MissingPlatformName", "SelectedDevice/platform_name", QVariant()},
        ReprobeCase{"EmptyDeviceVendor", "SelectedDevice/device_vendor", QString()},
        ReprobeCase{"OtherSchemaVersion", "General/schema_version", 2},
        ReprobeCase{"OlderProbeVersion", "General/probe_version", 1},
        ReprobeCase{"MissingProbeVersion", "General/probe_version", QVariant()},
        ReprobeCase{"CpuBackend", "General/selected_backend", QStringLiteral("native_cpu")},
        ReprobeCase{"InterruptedProbe", "General/probe_status", QStringLiteral("probing")}),
    [](const ::testing::TestParamInfo<ReprobeCase> &caseInfo) { return caseInfo.param.name; });

// The settings file is shared, so a new probe may remove only what it writes itself. The foreign
// entries are placed both in groups of their own and inside General and Runtime, where clearing
// the whole group would lose them.
TEST_F(ProbeRun, FreshProbeKeepsWhatOtherProgramsWrote)
{
    preset(kCompleteSuccess,
           {{QStringLiteral("General/force_reprobe"), true},
            {QStringLiteral("General/ui_language"), QStringLiteral("de")},
            {QStringLiteral("Runtime/last_init_ms"), 1234},
            {QStringLiteral("Preview/tile_size"), 64},
            {QStringLiteral("Candidate.Experimental/status"), QStringLiteral("manual")},
            {QStringLiteral("Candidate.NVIDIA/cleanup_warning"), QStringLiteral("stale")},
            {QStringLiteral("Candidate.Probe/status"), QStringLiteral("failed")}});
    runWithStandIn(); // every stand-in vendor reports no device

    EXPECT_EQ(text(QStringLiteral("General/ui_language")), QStringLiteral("de"));
    EXPECT_EQ(value(QStringLiteral("Runtime/last_init_ms")).toInt(), 1234);
    EXPECT_EQ(value(QStringLiteral("Preview/tile_size")).toInt(), 64);
    EXPECT_EQ(text(QStringLiteral("Candidate.Experimental/status")), QStringLiteral("manual"));

    // The run's own keys from before are gone.
    EXPECT_FALSE(has(QStringLiteral("Runtime/status")));
    EXPECT_FALSE(has(QStringLiteral("General/selected_candidate")));
    // This run writes Candidate.NVIDIA anew but without a warning. The old one disappears only if
    // the group is emptied before it is written.
    EXPECT_FALSE(has(QStringLiteral("Candidate.NVIDIA/cleanup_warning")));
    // The entry for a missing program comes from an earlier run and would contradict this one, in
    // which the children did start. Candidate.Experimental above has a similar name but is not the
    // probe's own, so it stays.
    EXPECT_FALSE(groups().contains(QStringLiteral("Candidate.Probe")));
    EXPECT_TRUE(keysOf(QStringLiteral("SelectedDevice")).isEmpty());
    EXPECT_NE(text(QStringLiteral("General/probe_time")), QStringLiteral("2024-03-01T10:00:00Z"));
    EXPECT_EQ(text(QStringLiteral("General/probe_status")), QStringLiteral("no_device"));
}

// ---------------------------------------------------------------------------------------------
// The real gpucheck as the child

TEST_F(ProbeRun, RealChildrenOnTheStandInDriver)
{
    // The children inherit the environment of this process, so the fake driver's settings must
    // stay in place until runGpuProbe() has returned.
    ScopedEnvironment environment(fenrik::test::fakeDriverEnvironment(
        QStringLiteral("0|GPU|NVIDIA Corporation|nv|build;0|GPU|AMD|radeon|crash-execute;"
                       "0|CPU|GenuineIntel|host cpu|")));
    // One list serves all four children, as each picks its own devices. The nvidia child fails at
    // the build, the amd child crashes, the intel child finds no GPU and does not take the
    // GenuineIntel processor for one, and the cpu child passes.
    runGpuProbe(setupFor(fenrik::test::builtFile(GPUCHECK_PROGRAM)));

    EXPECT_EQ(text(QStringLiteral("Candidate.NVIDIA/status")), QStringLiteral("failed"));
    // 11 says that a matching device was tested and failed. The Intel child below ends with 10, as
    // nothing matched.
    EXPECT_EQ(value(QStringLiteral("Candidate.NVIDIA/exit_code")).toInt(), 11);
    EXPECT_EQ(text(QStringLiteral("Candidate.NVIDIA/error_message")),
              QStringLiteral("clBuildProgram failed"));
    // The driver's log has a line break in the middle and one at the end. The first becomes a
    // space, the second is trimmed away.
    EXPECT_EQ(text(QStringLiteral("Candidate.NVIDIA/build_log")),
              QStringLiteral("fake build log line 1: error: no compiler"));
    EXPECT_EQ(value(QStringLiteral("Candidate.NVIDIA/opencl_error")).toInt(), -11);

    EXPECT_EQ(text(QStringLiteral("Candidate.AMD/status")), QStringLiteral("crashed"));
    EXPECT_EQ(text(QStringLiteral("Candidate.AMD/last_stage")), QStringLiteral("execute_kernel"));
    EXPECT_FALSE(has(QStringLiteral("Candidate.AMD/device_name")));

    EXPECT_EQ(text(QStringLiteral("Candidate.Intel/status")), QStringLiteral("failed"));
    EXPECT_EQ(value(QStringLiteral("Candidate.Intel/exit_code")).toInt(), 10);
    // gpucheck repeats its argument as given, so the lower-case "intel" shows what the run passed
    // to the child.
    EXPECT_EQ(text(QStringLiteral("Candidate.Intel/error_message")),
              QStringLiteral("No matching intel OpenCL device found"));
    EXPECT_EQ(text(QStringLiteral("Candidate.Intel/stage")), QStringLiteral("enumerate_devices"));

    EXPECT_EQ(text(QStringLiteral("Candidate.CPU/status")), QStringLiteral("success"));
    EXPECT_EQ(text(QStringLiteral("General/selected_candidate")), QStringLiteral("CPU"));
    EXPECT_EQ(text(QStringLiteral("SelectedDevice/device_type")), QStringLiteral("CPU"));
    EXPECT_EQ(text(QStringLiteral("SelectedDevice/fingerprint")),
              QStringLiteral("Fake Vendor 0|Fake Platform 0|GenuineIntel|host cpu|1.0-fake"));
    // The CPU is the third device in the list but the first of its type on platform 0, and the
    // index counts only devices of the type asked for.
    EXPECT_EQ(value(QStringLiteral("SelectedDevice/device_index")).toInt(), 0);
}

TEST_F(ProbeRun, RealChildrenOnTheLocalRuntime)
{
    if (!fenrik::test::cpuOpenClAvailable())
        GTEST_SKIP() << "the OpenCL loader finds no platform with a CPU device here "
                        "(install pocl-opencl-icd)";
    // A CPU runtime compiles the kernel on first use, which on a loaded test machine can take
    // longer than the program's own limit; this test is about real children, not the limit.
    runGpuProbe(setupFor(fenrik::test::builtFile(GPUCHECK_PROGRAM)));

    // Collects the status and message of each candidate, so that a failure on some machine can be
    // understood from the test output alone.
    QString outcomes;
    for (const QString &name : kCandidates)
        outcomes += name + QStringLiteral(": ") +
                    text(QStringLiteral("Candidate.") + name + QStringLiteral("/status")) +
                    QStringLiteral(" ") +
                    text(QStringLiteral("Candidate.") + name + QStringLiteral("/error_message")) +
                    QLatin1Char('\n');
    EXPECT_EQ(text(QStringLiteral("General/probe_status")), QStringLiteral("success"))
        << outcomes.toStdString();
    const QString chosen = text(QStringLiteral("General/selected_candidate"));
    // A machine with a working GPU may choose that instead of the CPU, so any candidate is
    // accepted. The checks below then follow the chosen name.
    ASSERT_TRUE(kCandidates.contains(chosen)) << chosen.toStdString();
    EXPECT_EQ(text(QStringLiteral("Candidate.") + chosen + QStringLiteral("/status")),
              QStringLiteral("success"));
    EXPECT_FALSE(text(QStringLiteral("SelectedDevice/device_name")).isEmpty());
    // Five parts give four separators, also when a driver leaves one of the texts empty.
    EXPECT_EQ(text(QStringLiteral("SelectedDevice/fingerprint")).count(QLatin1Char('|')), 4);
}

// ---------------------------------------------------------------------------------------------
// The candidate record and its helpers

TEST(SingleLineText, JoinsLinesWithSpacesAndTrims)
{
    // Each "\r" and each "\n" becomes a space of its own, so "one\r\ntwo" gets two spaces and
    // "two\nthree" one. Trimming comes last and removes what line ends at the edges have left. A
    // tab inside the text is no line end and stays.
    const QList<QPair<QString, QString>> cases{
        {QStringLiteral("one\r\ntwo\nthree"), QStringLiteral("one  two three")},
        {QStringLiteral("\n  padded \r"), QStringLiteral("padded")},
        {QStringLiteral("tab\tkept"), QStringLiteral("tab\tkept")},
        {QString(), QString()}};
    for (const auto &c : cases)
        EXPECT_EQ(singleLineText(c.first), c.second) << c.first.toStdString();
}

struct LastStageCase
{
    const char *name;
    const char *message;
    const char *lastStage; // nullptr: not written
};

class CandidateLastStage : public ::testing::TestWithParam<LastStageCase>
{
};

// Hands writeProbeCandidate() the message with its line breaks still in it. The stage has to be
// looked up before the lines are joined, as afterwards there are no line beginnings left to
// search.
TEST_P(CandidateLastStage, ComesFromTheLastStageLineOfTheMessage)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("probe.ini"));
    {
        // The inner block ends the life of this QSettings, whose destructor writes the changes to
        // the file. The one below then reads what was really stored.
        QSettings settings(path, QSettings::IniFormat);
        writeProbeCandidate(settings, QStringLiteral("AMD"), QStringLiteral("crashed"),
                            QString::fromUtf8(GetParam().message), 134, QJsonObject());
    }
    QSettings settings(path, QSettings::IniFormat);
    if (GetParam().lastStage) {
        EXPECT_EQ(settings.value(QStringLiteral("Candidate.AMD/last_stage")).toString(),
                  QLatin1String(GetParam().lastStage));
    } else {
        EXPECT_FALSE(settings.contains(QStringLiteral("Candidate.AMD/last_stage")));
    }
    // The number comes back exactly as it was passed in, with no check against status.
    EXPECT_EQ(settings.value(QStringLiteral("Candidate.AMD/exit_code")).toInt(), 134);
    settings.beginGroup(QStringLiteral("Candidate.AMD"));
    // An empty object stands for a child without a result, so no result key may appear, not even
    // with a default value.
    for (const QString &key : kResultKeys)
        EXPECT_FALSE(settings.contains(key)) << key.toStdString();
}

// The last matching line wins: "stage=create_context", "noise", "stage=build_program", "more"
// gives build_program. Spaces and "\r" around a line are trimmed before the prefix is compared,
// but the prefix must match in case and stand at the start. In EmptyName the last line names
// nothing, and the result must not go back to create_queue from the line before.
INSTANTIATE_TEST_SUITE_P(
    Messages, CandidateLastStage,
    ::testing::Values(
        LastStageCase{"LastOfSeveral", "stage=create_context\nnoise\nstage=build_program\nmore\n",
                      "build_program"},
        LastStageCase{"TrimmedWithCarriageReturns", "  stage=read_result  \r\n\r\n", "read_result"},
        LastStageCase{"CaseSensitive", "Stage=create_queue\n", nullptr},
        LastStageCase{"MustBeginTheLine", "driver said stage=execute_kernel\n", nullptr},
        LastStageCase{"EmptyName", "stage=create_queue\nstage=\n", ""},
        LastStageCase{"NoMessage", "", nullptr}),
    [](const ::testing::TestParamInfo<LastStageCase> &caseInfo) { return caseInfo.param.name; });

TEST(CandidateRecord, FillsAbsentResultMembersWithDefaults)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("probe.ini"));
    {
        QSettings settings(path, QSettings::IniFormat);
        // The object has only two members, neither of them a stage or an index. That is enough to
        // count as a result, so the whole set of keys is written and the gaps are filled.
        writeProbeCandidate(
            settings, QStringLiteral("CPU"), QStringLiteral("failed"),
            QStringLiteral("first\nsecond"), 11,
            QJsonObject{{QStringLiteral("ok"), false},
                        {QStringLiteral("device_name"), QStringLiteral("pthread")}});
    }
    QSettings settings(path, QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Candidate.CPU"));
    EXPECT_EQ(settings.value(QStringLiteral("error_message")).toString(),
              QStringLiteral("first second"));
    EXPECT_EQ(settings.value(QStringLiteral("device_name")).toString(), QStringLiteral("pthread"));
    EXPECT_EQ(settings.value(QStringLiteral("platform_name")).toString(), QString());
    // An absent key would read as an empty text too, so this check shows that the default was
    // really stored.
    EXPECT_TRUE(settings.contains(QStringLiteral("platform_name")));
    // Missing indices become -1, as 0 would point to a real platform or device. For opencl_error
    // the default is 0.
    EXPECT_EQ(settings.value(QStringLiteral("platform_index")).toInt(), -1);
    EXPECT_EQ(settings.value(QStringLiteral("device_index")).toInt(), -1);
    EXPECT_EQ(settings.value(QStringLiteral("opencl_error")).toInt(), 0);
    EXPECT_TRUE(settings.contains(QStringLiteral("build_log")));
}

} // namespace
