#pragma once

#include "internal/OperationResult.h"
#include "internal/RunOptions.h"

namespace lzpack {

// Compresses options.input into a container at options.output, verifying it afterwards when
// options.verify is set. Never throws; every failure is in the result.
OperationResult compressFile(const RunOptions &options);

// Unpacks the container options.input into options.output. Never throws.
OperationResult decompressFile(const RunOptions &options);

} // namespace lzpack
