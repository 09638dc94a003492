#pragma once

#include <cstddef>
#include <cstdint>

namespace toolpath {

// Pixels of an engraving image: line 0 first, each pixel bytesPerPixel bytes (3 or 4) whose
// first three are its colour components (RGB, RGBA or a little-endian 32-bit ARGB word: only
// their sum matters). Alpha is ignored.
struct RasterImageView
{
    const std::uint8_t *pixels = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t bytesPerLine = 0;
    int bytesPerPixel = 4;

    bool isWhite(int column, int line) const
    {
        const std::uint8_t *p = pixels + line * bytesPerLine + column * bytesPerPixel;
        return (double(p[1]) + double(p[0]) + double(p[2])) / 3.0 == 255.0;
    }
};

} // namespace toolpath
