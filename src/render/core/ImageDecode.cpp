/*
 * Decodes an image held in memory into RGBA bytes with the bottom row first. A failure at any step
 * returns a default ImagePixels, as width and height are set only at the end.
 */
#include "ImageDecode.h"

#include <stb_image.h>

#include <cstdint>
#include <cstring>

ImagePixels decodeImage(const unsigned char *data, std::size_t size)
{
    ImagePixels image;
    if (!data || size == 0 || size > static_cast<std::size_t>(INT32_MAX))
        return image;
    const int length = static_cast<int>(size);
    int w = 0, h = 0, fileChannels = 0;
    if (!stbi_info_from_memory(data, length, &w, &h, &fileChannels))
        return image;
    // The header's sizes are checked before the full decode, so an oversized image is refused
    // before its pixels are allocated.
    if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide ||
        static_cast<long long>(w) * h > kMaxImagePixels)
        return image;
    int decodedW = 0, decodedH = 0, decodedChannels = 0;
    // The final 4 makes stb_image deliver RGBA whatever the file holds, which rowBytes relies on.
    unsigned char *pixels =
        stbi_load_from_memory(data, length, &decodedW, &decodedH, &decodedChannels, 4);
    if (!pixels)
        return image;
    if (decodedW != w || decodedH != h) {
        stbi_image_free(pixels);
        return image;
    }
    // Flip while copying: row 0 becomes the bottom row, GL's texture origin.
    const std::size_t rowBytes = static_cast<std::size_t>(w) * 4;
    image.rgba.resize(rowBytes * static_cast<std::size_t>(h));
    for (int row = 0; row < h; ++row)
        std::memcpy(image.rgba.data() + static_cast<std::size_t>(h - 1 - row) * rowBytes,
                    pixels + static_cast<std::size_t>(row) * rowBytes, rowBytes);
    stbi_image_free(pixels);
    image.width = w;
    image.height = h;
    return image;
}
