#pragma once

// The entry shared by the targets of the preview worker's packets: the first byte picks the
// decoder, the rest is the body, and a refused body fails only with the uniform packet error.

#include "FuzzInvariant.h"

#include <QByteArray>

#include <cstdint>
#include <cstring>
#include <stdexcept>

template <typename Decode>
int fuzzWorkerBody(const std::uint8_t *data, std::size_t size, const FuzzInvariant &check,
                   Decode decode)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    const QByteArray body(reinterpret_cast<const char *>(data + 1), int(size - 1));
    try {
        decode(data[0], body);
    } catch (const std::runtime_error &error) {
        check(std::strncmp(error.what(), "Invalid OpenCL IPC packet stage=", 32) == 0,
              "a refused body without the packet error");
    }
    return 0;
}
