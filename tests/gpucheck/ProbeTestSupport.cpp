#include "ProbeTestSupport.h"

#include <support/ScopedEnvironment.h>
#include <support/TestData.h>
#include <support/Wait.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QProcessEnvironment>

#include <CL/cl.h>

#include <gtest/gtest.h>

#include <vector>

namespace fenrik::test {

namespace {

// Single quotes stop the shell from expanding anything in the text. A quote inside it closes the
// string, adds an escaped quote and opens the string again: it's becomes 'it'\''s'.
QString shellQuoted(const QString &text)
{
    QString quoted = text;
    quoted.replace(QLatin1String("'"), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// The text is an argument of printf and not its format, so a percent sign or a backslash in a line
// is printed as it stands.
QString printStderr(const QStringList &lines)
{
    QString commands;
    for (const QString &line : lines)
        commands +=
            QStringLiteral("printf '%s\\n' ") + shellQuoted(line) + QStringLiteral(" >&2\n");
    return commands;
}

QString printResult(const QJsonObject &result)
{
    return QStringLiteral("printf '%s\\n' ") +
           shellQuoted(QString::fromUtf8(QJsonDocument(result).toJson(QJsonDocument::Compact))) +
           QLatin1Char('\n');
}

// SIGKILL rather than SIGSEGV: the process still ends by a signal, but leaves no core file.
const QString kDieBySignal = QStringLiteral("kill -KILL $$\n");

// Asks for the number of platforms first, then for the ids. A platform without a CPU device
// answers with an error, which only moves the search on to the next platform.
bool queryCpuOpenCl()
{
    cl_uint platformCount = 0;
    if (clGetPlatformIDs(0, nullptr, &platformCount) != CL_SUCCESS || platformCount == 0)
        return false;
    std::vector<cl_platform_id> platforms(platformCount);
    if (clGetPlatformIDs(platformCount, platforms.data(), nullptr) != CL_SUCCESS)
        return false;
    for (cl_platform_id platform : platforms) {
        cl_uint deviceCount = 0;
        if (clGetDeviceIDs(platform, CL_DEVICE_TYPE_CPU, 0, nullptr, &deviceCount) == CL_SUCCESS &&
            deviceCount > 0)
            return true;
    }
    return false;
}

} // namespace

QJsonObject ProgramRun::result() const
{
    // Text that does not parse gives a null document, and an array is no object; both come out as
    // an empty object here.
    return QJsonDocument::fromJson(standardOutput).object();
}

QStringList ProgramRun::stages() const
{
    QStringList names;
    for (const QByteArray &line : standardError.split('\n')) {
        // Other lines on standard error are skipped. The prefix is six characters long, so
        // "stage=completed" gives "completed".
        if (line.startsWith("stage="))
            names << QString::fromUtf8(line.mid(6));
    }
    return names;
}

ProgramRun runGpucheck(const QStringList &arguments, const QMap<QString, QString> &environment)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // insert() replaces an inherited variable of the same name, so the caller's value wins.
    for (auto it = environment.cbegin(); it != environment.cend(); ++it)
        env.insert(it.key(), it.value());
    process.setProcessEnvironment(env);
    process.start(fenrik::test::builtFile(GPUCHECK_PROGRAM), arguments);
    ProgramRun run;
    // A failed start and a run that takes too long end up here alike. The wait after kill() lets
    // the process end before its status and output are read. ADD_FAILURE() does not return, so the
    // caller still gets what was printed.
    if (!process.waitForStarted(guardMs(30000)) || !process.waitForFinished(guardMs(120000))) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "gpucheck did not run to its end";
    }
    // The exit code means something only after a normal exit, so check crashed before exitCode.
    run.crashed = process.exitStatus() == QProcess::CrashExit;
    run.exitCode = process.exitCode();
    run.standardOutput = process.readAllStandardOutput();
    run.standardError = process.readAllStandardError();
    return run;
}

QMap<QString, QString> fakeDriverEnvironment(const QString &devices, const QString &logPath)
{
    // The loader would otherwise put platforms with more GPUs first; keep the driver's order so
    // that platform indexes are the ones the device list gives.
    QMap<QString, QString> env{
        {QStringLiteral("OCL_ICD_VENDORS"), fenrik::test::builtFile(FAKE_OPENCL_DRIVER)},
        {QStringLiteral("OCL_ICD_PLATFORM_SORT"), QStringLiteral("none")},
        {QStringLiteral("FAKE_OPENCL_DEVICES"), devices}};
    // Without a path the variable is left out of the map, not set to an empty value.
    if (!logPath.isEmpty())
        env.insert(QStringLiteral("FAKE_OPENCL_LOG"), logPath);
    return env;
}

bool cpuOpenClAvailable()
{
    // Only the keys matter here. The path is a dummy that makes the map include FAKE_OPENCL_LOG,
    // so that variable is checked too.
    const QMap<QString, QString> driverEnvironment =
        fakeDriverEnvironment(QString(), QStringLiteral("log"));
    for (auto it = driverEnvironment.cbegin(); it != driverEnvironment.cend(); ++it) {
        if (ScopedEnvironment::isChanged(it.key().toUtf8())) {
            ADD_FAILURE() << "cpuOpenClAvailable() asked while the environment is changed";
            return false;
        }
    }
    // The static keeps the first answer for the rest of the process. The check above comes before
    // it, so a refused call returns false without fixing that answer, and a later call can still
    // ask the runtime.
    static const bool available = queryCpuOpenCl();
    return available;
}

StandInProbe::StandInProbe() = default;

// A second behaviour for the same vendor replaces the first. It reaches the script only with the
// next write().
void StandInProbe::setBehaviour(const QString &vendor, const QString &shellCommands)
{
    m_behaviour.insert(vendor, shellCommands);
}

QString StandInProbe::write() const
{
    // The call is logged before the arguments are checked, so a call whose first argument is not
    // --vendor still shows up in calls(), then exits with 99. For "--vendor amd" the script
    // appends "amd" to the log and runs the commands under "amd)".
    QString script = QStringLiteral("#!/bin/sh\nhere=") + shellQuoted(m_dir.path()) +
                     QStringLiteral("\nprintf '%s\\n' \"$2\" >> \"$here/calls.log\"\n"
                                    "[ \"$1\" = --vendor ] || exit 99\ncase \"$2\" in\n");
    // The commands are pasted in as they are and run in the script's own shell, which is why
    // hang() can use $here.
    for (auto it = m_behaviour.cbegin(); it != m_behaviour.cend(); ++it)
        script += it.key() + QStringLiteral(")\n") + it.value() + QStringLiteral(";;\n");
    QJsonObject none{{QStringLiteral("ok"), false},
                     {QStringLiteral("stage"), QStringLiteral("enumerate_devices")},
                     {QStringLiteral("error_message"),
                      QStringLiteral("No matching stand-in OpenCL device found")}};
    // The shell takes the first pattern that matches, so the catch-all has to come after the
    // vendors.
    script += QStringLiteral("*)\n") +
              reply(none, 10, {QStringLiteral("stage=enumerate_platforms")}) +
              QStringLiteral(";;\nesac\n");

    const QString path = m_dir.filePath(QStringLiteral("gpucheck"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(script.toUtf8()) < 0)
        ADD_FAILURE() << "cannot write " << path.toStdString();
    // Closing flushes the text, and Linux refuses to execute a file that is still open for
    // writing.
    file.close();
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

QStringList StandInProbe::calls() const
{
    QFile file(m_dir.filePath(QStringLiteral("calls.log")));
    // The script creates the log on its first call, so no file means no calls yet.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Removing the marker tests for it and resets it in one step: a second call returns false until
// another hang() behaviour has run.
bool StandInProbe::takeHang()
{
    return QFile::remove(m_dir.filePath(QStringLiteral("hung")));
}

QString StandInProbe::reply(const QJsonObject &result, int exitCode, const QStringList &stderrLines)
{
    return printStderr(stderrLines) + printResult(result) +
           QStringLiteral("exit %1\n").arg(exitCode);
}

// The result is printed before the signal, so the caller sees a complete result together with a
// crash. $$ is the script's own shell, so the process that the caller started is the one that
// dies.
QString StandInProbe::replyThenCrash(const QJsonObject &result, const QStringList &stderrLines)
{
    return printStderr(stderrLines) + printResult(result) + kDieBySignal;
}

QString StandInProbe::crash(const QStringList &stderrLines)
{
    return printStderr(stderrLines) + kDieBySignal;
}

QString StandInProbe::hang(const QStringList &stderrLines)
{
    // The marker comes after the lines; exec, so that killing the child leaves no sleeping
    // grandchild behind.
    return printStderr(stderrLines) + QStringLiteral(": > \"$here/hung\"\nexec sleep 600\n");
}

// Unlike reply(), this adds no line break after the text, so output that is empty or cut off in
// the middle can be imitated.
QString StandInProbe::rawOutput(const QByteArray &text, int exitCode)
{
    return QStringLiteral("printf '%s' ") + shellQuoted(QString::fromUtf8(text)) +
           QStringLiteral("\nexit %1\n").arg(exitCode);
}

// The two indexes differ from each other and from zero, so a swapped or defaulted index shows up
// in a comparison.
QJsonObject StandInProbe::passingResult(const QString &deviceName)
{
    return QJsonObject{{QStringLiteral("ok"), true},
                       {QStringLiteral("stage"), QStringLiteral("completed")},
                       {QStringLiteral("opencl_error"), 0},
                       {QStringLiteral("platform_name"), QStringLiteral("Stand-in Platform")},
                       {QStringLiteral("platform_vendor"), QStringLiteral("Stand-in Vendor")},
                       {QStringLiteral("device_name"), deviceName},
                       {QStringLiteral("device_vendor"), QStringLiteral("Stand-in Devices Inc.")},
                       {QStringLiteral("driver_version"), QStringLiteral("42.1")},
                       {QStringLiteral("opencl_version"), QStringLiteral("OpenCL 1.2")},
                       {QStringLiteral("device_type"), QStringLiteral("GPU")},
                       {QStringLiteral("platform_index"), 1},
                       {QStringLiteral("device_index"), 2}};
}

} // namespace fenrik::test
