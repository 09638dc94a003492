#pragma once

#include "Latin1Text.h"

#include <QLatin1String>

// Names inside "opencl_device.ini", the OpenCL device choice shared by gpucheck's probe-and-select
// run and the programs that use the chosen device. Keys are QSettings group/key paths in INI
// format (Qt stores the group "General" as "[%General]" on disk).
namespace OpenClDeviceIni {

constexpr QLatin1String kFileName = latin1Text("opencl_device.ini");

constexpr QLatin1String kSchemaVersion = latin1Text("General/schema_version");
constexpr QLatin1String kProbeVersion = latin1Text("General/probe_version");
constexpr QLatin1String kForceReprobe = latin1Text("General/force_reprobe");
constexpr QLatin1String kProbeStatus = latin1Text("General/probe_status");
constexpr QLatin1String kProbeTime = latin1Text("General/probe_time");
constexpr QLatin1String kSelectedBackend = latin1Text("General/selected_backend");
constexpr QLatin1String kSelectedCandidate = latin1Text("General/selected_candidate");
constexpr QLatin1String kFallbackReason = latin1Text("General/fallback_reason");

constexpr QLatin1String kRuntimeStatus = latin1Text("Runtime/status");
constexpr QLatin1String kRuntimeErrorMessage = latin1Text("Runtime/error_message");

// The group of the chosen device; its keys are the result member names of ProbeResult.h plus
// the three below.
constexpr QLatin1String kSelectedDeviceGroup = latin1Text("SelectedDevice");
constexpr QLatin1String kFingerprint = latin1Text("fingerprint");
constexpr QLatin1String kAbTest = latin1Text("ab_test");

// One group per candidate: "Candidate." + display name, or "Candidate.Probe" for the record of a
// missing child program.
constexpr QLatin1String kCandidateGroupPrefix = latin1Text("Candidate.");
constexpr QLatin1String kProbeRecordName = latin1Text("Probe");
constexpr QLatin1String kCandidateStatus = latin1Text("status");
constexpr QLatin1String kCandidateExitCode = latin1Text("exit_code");
constexpr QLatin1String kCandidateErrorMessage = latin1Text("error_message");
constexpr QLatin1String kCandidateLastStage = latin1Text("last_stage");
constexpr QLatin1String kCandidateCleanupStatus = latin1Text("process_cleanup_status");
constexpr QLatin1String kCandidateCleanupWarning = latin1Text("cleanup_warning");

constexpr int kSchemaVersionValue = 1;
constexpr int kProbeVersionValue = 2;

constexpr QLatin1String kStatusProbing = latin1Text("probing");
constexpr QLatin1String kStatusSuccess = latin1Text("success");
constexpr QLatin1String kStatusNoDevice = latin1Text("no_device");

constexpr QLatin1String kBackendNativeCpu = latin1Text("native_cpu");
constexpr QLatin1String kBackendOpenCl = latin1Text("opencl");

constexpr QLatin1String kRuntimeInitializing = latin1Text("initializing");
constexpr QLatin1String kRuntimeCrashed = latin1Text("crashed");
constexpr QLatin1String kRuntimeCrashMessage =
    latin1Text("The previous process ended during OpenCL runtime initialization");

constexpr QLatin1String kReasonRuntimeCrash = latin1Text("previous_opencl_runtime_crash");
constexpr QLatin1String kReasonProbeMissing = latin1Text("probe_executable_not_found");
constexpr QLatin1String kReasonAllFailed = latin1Text("all_opencl_candidates_failed");

constexpr QLatin1String kCandidatePending = latin1Text("pending");
constexpr QLatin1String kCandidateSuccess = latin1Text("success");
constexpr QLatin1String kCandidateFailed = latin1Text("failed");
constexpr QLatin1String kCandidateCrashed = latin1Text("crashed");
constexpr QLatin1String kCandidateTimeout = latin1Text("timeout");
constexpr QLatin1String kCandidateNotTested = latin1Text("not_tested");

constexpr QLatin1String kCleanupNormal = latin1Text("normal");
constexpr QLatin1String kCleanupNonzeroExit = latin1Text("nonzero_exit_after_result");
constexpr QLatin1String kCleanupCrashed = latin1Text("crashed_after_result");

constexpr QLatin1String kAbTestPassed = latin1Text("passed");
constexpr QLatin1String kNotTestedMessage = latin1Text("Stopped after a preferred device passed");
constexpr QLatin1String kProbeMissingMessage = latin1Text("gpucheck executable was not found: ");
constexpr QLatin1String kInvalidOutputMessage = latin1Text("Invalid probe output: ");

// What the main program and the preview worker keep of a renderer attempt.
constexpr QLatin1String kRuntimeStage = latin1Text("Runtime/stage");
constexpr QLatin1String kRuntimeFailureStage = latin1Text("Runtime/failure_stage");
constexpr QLatin1String kRuntimeStartTime = latin1Text("Runtime/start_time");
constexpr QLatin1String kRuntimeStageTime = latin1Text("Runtime/stage_time");
constexpr QLatin1String kRuntimeFinishTime = latin1Text("Runtime/finish_time");
constexpr QLatin1String kRuntimeBlockedFingerprint = latin1Text("Runtime/blocked_fingerprint");
constexpr QLatin1String kDiagnosticsGroup = latin1Text("Diagnostics");
constexpr QLatin1String kCacheGroup = latin1Text("Cache");

constexpr QLatin1String kRuntimeSuccess = latin1Text("success");
constexpr QLatin1String kRuntimeFailed = latin1Text("failed");
constexpr QLatin1String kRuntimeCancelled = latin1Text("cancelled");
constexpr QLatin1String kStageStarting = latin1Text("starting");
constexpr QLatin1String kStageCompleted = latin1Text("completed");
constexpr QLatin1String kStageUnknown = latin1Text("unknown");
constexpr QLatin1String kBackendPending = latin1Text("pending");
constexpr QLatin1String kReasonWorkerRuntimeFailure = latin1Text("opencl_worker_runtime_failure");

// Set and not empty: the whole path of the file, for the main program and the preview worker
// (the probe always keeps its own).
constexpr const char *kConfigPathVariable = "FENRIK_OPENCL_CONFIG_PATH";

} // namespace OpenClDeviceIni
