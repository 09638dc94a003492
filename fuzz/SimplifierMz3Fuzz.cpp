// The simplifier's mz3 reader on any bytes, plain and gzip-compressed.

#include "SimplifierFileFuzz.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    QuadricSimplifier s;
    const bool ok = s.parseMz3(reinterpret_cast<const char *>(data), size);
    checkSimplifierTables(s, ok, "simplifier mz3");
    return 0;
}
