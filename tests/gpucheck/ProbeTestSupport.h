#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace fenrik::test {

// What one run of the gpucheck program left behind.
struct ProgramRun
{
    int exitCode = -1;
    bool crashed = false;
    QByteArray standardOutput;
    QByteArray standardError;

    // Standard output parsed as one JSON object; empty when it is not one.
    QJsonObject result() const;
    // The names of the "stage=" lines on standard error, in order.
    QStringList stages() const;
};

// Runs the built gpucheck with `arguments`; `environment` is added to this process's own.
ProgramRun runGpucheck(const QStringList &arguments,
                       const QMap<QString, QString> &environment = {});

// Environment that points the OpenCL loader at the stand-in driver with the given devices
// (see FakeOpenClDriver.cpp for the format) and, when `logPath` is set, logs object lifetimes.
QMap<QString, QString> fakeDriverEnvironment(const QString &devices,
                                             const QString &logPath = QString());

// True when the machine's own OpenCL loader finds a platform with a CPU device (pocl on CI).
// Asks the runtime in this process once, on the first call, which must come while no
// ScopedEnvironment has changed a variable of fakeDriverEnvironment(): the loader reads its
// environment only once per process.
bool cpuOpenClAvailable();

// A shell script that stands in for gpucheck as the child of the probe-and-select run: each
// vendor argument gets its own behaviour, and every call is logged so tests see which vendors
// were run. A vendor without a behaviour reports that it found no device.
class StandInProbe
{
public:
    StandInProbe();

    void setBehaviour(const QString &vendor, const QString &shellCommands);
    // Writes the script (executable) and returns its path.
    QString write() const;
    // Vendor arguments of the calls so far, in order.
    QStringList calls() const;
    // True once after a hang() behaviour has written all its lines and started to wait.
    bool takeHang();
    QString folder() const { return m_dir.path(); }

    // Shell commands: print `stderrLines` on standard error, `result` as one compact JSON line
    // on standard output, then exit with `exitCode`.
    static QString reply(const QJsonObject &result, int exitCode,
                         const QStringList &stderrLines = {});
    // Prints like reply(), then dies by a signal.
    static QString replyThenCrash(const QJsonObject &result, const QStringList &stderrLines);
    // Prints the stderr lines, then dies by a signal without a result.
    static QString crash(const QStringList &stderrLines);
    // Prints the stderr lines, then waits forever.
    static QString hang(const QStringList &stderrLines);
    // Prints `text` verbatim on standard output and exits with `exitCode`.
    static QString rawOutput(const QByteArray &text, int exitCode);

    // A passing result of a GPU device named `deviceName`.
    static QJsonObject passingResult(const QString &deviceName);

private:
    QTemporaryDir m_dir;
    QMap<QString, QString> m_behaviour;
};

} // namespace fenrik::test
