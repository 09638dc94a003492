#pragma once

#include <QLatin1String>

struct ProbeResult;

// The console side of `gpucheck --vendor`: progress on standard error, the result on standard
// output. Both are flushed at once, so a caller that sees the process die still has every line.
namespace ProbeOutput {

// Writes "stage=<name>" before a step starts.
void writeStage(QLatin1String name);
// Writes the result as one line of compact JSON.
void printResult(const ProbeResult &result);

} // namespace ProbeOutput
