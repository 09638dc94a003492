#pragma once

#include <QString>

// Exit codes of `gpucheck --vendor`.
namespace ProbeExitCode {
constexpr int kPassed = 0;
constexpr int kNoDevice = 10;
constexpr int kFailed = 11;
constexpr int kUsage = 14;
} // namespace ProbeExitCode

// Tests the devices of one vendor class ("nvidia", "amd", "intel" or "cpu", any case and
// surrounding white space) until one passes, prints the result line and returns the exit code.
int probeOpenClVendor(const QString &vendor);
