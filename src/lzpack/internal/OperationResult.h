#pragma once

#include <cstdint>
#include <string>

namespace lzpack {

// The outcome of one compress or decompress run.
struct OperationResult
{
    bool success = false;
    std::string error; // empty on success
    // Compress: input file size as the file system reports it (-1 when unknown).
    // Decompress: container size in bytes.
    std::int64_t inputSize = 0;
    // Compress: container size after closing, before verification.
    // Decompress: decompressed bytes written.
    std::int64_t outputSize = 0;
    int level = 3; // the --level value, recorded only
};

} // namespace lzpack
