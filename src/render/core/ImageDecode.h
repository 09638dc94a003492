#pragma once

#include <cstddef>
#include <vector>

// Decoded 8-bit pixels, always 4 channels (RGBA), row 0 the bottom row of
// the picture as GL textures expect it.
struct ImagePixels
{
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;

    bool isEmpty() const { return rgba.empty(); }
};

// Largest picture the decoder accepts, per side and in total; a header that
// claims more is refused before any pixel memory is spent.
constexpr int kMaxImageSide = 16384;
constexpr long long kMaxImagePixels = 64LL * 1024 * 1024;
// Largest image file read into memory.
constexpr long long kMaxImageFileBytes = 256LL * 1024 * 1024;

// Decodes PNG, JPEG, BMP and the other stb formats from memory. Empty on
// undecodable data or a picture beyond the bounds above. Any thread.
ImagePixels decodeImage(const unsigned char *data, std::size_t size);
