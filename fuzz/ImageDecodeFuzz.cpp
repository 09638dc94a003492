// The texture decoder on any bytes: pictures come from files the user
// picks, and a header may claim any size.

#include <platform/ImageDecode.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const ImagePixels pixels = decodeImage(data, size);
    if (!pixels.isEmpty() &&
        pixels.rgba.size() != static_cast<std::size_t>(pixels.width) *
                                  static_cast<std::size_t>(pixels.height) * 4)
        __builtin_trap();
    return 0;
}
