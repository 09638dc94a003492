#pragma once

#include <QString>

// opencl_device.ini as the main program and the preview worker use it: the device the worker
// prefers and the course of each attempt to bring up the GPU renderer. Every call opens the
// file afresh and syncs what it wrote, since other processes (the worker, gpucheck) read and
// write the same file; nothing is cached. Failures to write are not reported. Any thread.
namespace stocksim::worker_ipc {

// The identity of an OpenCL device as the file keeps it under SelectedDevice.
struct OpenClDeviceIdentity
{
    QString platform_name;
    QString platform_vendor;
    QString device_name;
    QString device_vendor;
    QString driver_version;
    // "GPU" or "CPU".
    QString device_type;
};

// FENRIK_OPENCL_CONFIG_PATH when set and not empty, used as it is; else
// "<application data folder>/opencl_device.ini", the folder made when missing.
QString openClDeviceIniPath();

// The SelectedDevice identity; empty texts for absent keys or no file.
OpenClDeviceIdentity readOpenClDeviceIni();
// Writes the identity and its fingerprint to SelectedDevice.
void writeSelectedOpenClDevice(const OpenClDeviceIdentity &identity);

// A renderer attempt begins: what earlier attempts left is dropped, the backend is "pending"
// and the attempt "initializing" at stage "starting". The probe's own status stays, so that
// gpucheck can tell an attempt that never finished.
void beginOpenClRuntimeAttempt();
// The attempt has reached `stage` (a worker's set-up stage name).
void markOpenClRuntimeStage(const QString &stage);
void markOpenClRuntimeSuccess();
// The attempt failed, timed out or the preview went to the CPU.
void markOpenClRuntimeFailure();
// A stop while the attempt is still initialising: "cancelled"; a finished outcome stays.
void cancelOpenClRuntimeAttempt();
// The stage the attempt last reached, "unknown" when the file has none (time-out messages).
QString openClRuntimeStage();

} // namespace stocksim::worker_ipc
