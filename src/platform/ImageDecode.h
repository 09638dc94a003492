#pragma once

#include <cstddef>
#include <string>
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

// Decodes PNG, JPEG and BMP from memory; other kinds are refused. Empty on
// undecodable data or a picture beyond the bounds above; tooLarge, when
// given, tells the latter. Any thread.
ImagePixels decodeImage(const unsigned char *data, std::size_t size, bool *tooLarge = nullptr);

// The same from a file given by its UTF-8 path; empty when the file is missing,
// unreadable or beyond the bounds (tooLarge then set, when given). Any thread.
ImagePixels loadImagePixels(const std::string &path, bool *tooLarge = nullptr);
