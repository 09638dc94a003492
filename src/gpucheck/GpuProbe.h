#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>

class QJsonObject;
class QSettings;

// Where the probe-and-select run finds its child program and how long it waits for it. The
// defaults are the program's own; tests point probeProgram at stand-in children and give the
// run a clock of their own, so that a hanging stand-in times out when they say so.
struct GpuProbeSetup
{
    // Empty: "gpucheck" in the running program's own folder.
    QString probeProgram;
    int startTimeoutMs = 3000;
    // Measured with `clock`.
    int finishTimeoutMs = 15000;
    // After a hung child is killed.
    int killWaitMs = 1000;
    // Milliseconds from any fixed start; empty: a monotonic clock.
    std::function<qint64()> clock;
};

// Chooses the OpenCL device and records the choice and the outcome of every vendor tried in
// "opencl_device.ini" of the per-user application data folder (QStandardPaths::AppDataLocation,
// so it follows the calling program's application name). Runs one `gpucheck --vendor <v>` child
// at a time and blocks the calling thread until the file is written (about 16 s per hung child
// at most). Reports nothing: every outcome is in the file. Needs a QCoreApplication.
void runGpuProbe();
void runGpuProbe(const GpuProbeSetup &setup);

// "gpucheck" beside the running program.
QString defaultProbeProgramPath();

// Writes the group "Candidate.<name>": status, exit code, the message on one line, the last
// "stage=" line of the message, and the result's members when `result` is not empty. Flushes.
void writeProbeCandidate(QSettings &settings, const QString &name, const QString &status,
                         const QString &message, int exitCode, const QJsonObject &result);

// Replaces carriage returns and line feeds by spaces and trims the ends.
QString singleLineText(const QString &text);
