#pragma once

#include "internal/OperationResult.h"
#include "internal/RunOptions.h"

#include <ostream>

namespace lzpack {

// Writes the result of a run: one JSON line on `out` with options.json, the detailed lines with
// options.verbose, else one line; failures go to `err` except in JSON.
void printResult(const OperationResult &result, const RunOptions &options, std::ostream &out,
                 std::ostream &err);

} // namespace lzpack
