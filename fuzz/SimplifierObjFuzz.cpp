// The simplifier's OBJ reader on any bytes, with and without texture coordinates.

#include "SimplifierFileFuzz.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const bool uvs = size > 0 && (data[0] & 1);
    QuadricSimplifier s;
    const bool ok = s.parseObj(reinterpret_cast<const char *>(data), size, uvs);
    checkSimplifierTables(s, ok, "simplifier obj");
    return 0;
}
