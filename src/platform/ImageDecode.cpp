#include "ImageDecode.h"

#include "internal/Log.h"

#include <stb_image.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

// A PNG's chunks each fit in what is left of the data. The decoder grows its buffer by a
// chunk's stated length before it reads the chunk, so a few bytes could make it ask for
// gigabytes.
bool pngChunksFit(const unsigned char *data, std::size_t size)
{
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a};
    if (size < sizeof signature || std::memcmp(data, signature, sizeof signature) != 0)
        return true;
    std::size_t at = sizeof signature;
    while (size - at >= 8) {
        const std::uint32_t length = (std::uint32_t(data[at]) << 24) |
                                     (std::uint32_t(data[at + 1]) << 16) |
                                     (std::uint32_t(data[at + 2]) << 8) | std::uint32_t(data[at + 3]);
        const bool end = std::memcmp(data + at + 4, "IEND", 4) == 0;
        // Length, type, data and CRC.
        if (length > size - at - 8 || size - at - 8 - length < 4)
            return end && length == 0;
        if (end)
            return true;
        at += 12 + std::size_t(length);
    }
    return true;
}

// The kinds of picture the program takes: PNG, JPEG and BMP. The decoder reads more (its
// 16-bit PNM path writes past its buffer on a crafted header), and none of those is ours.
bool isAcceptedKind(const unsigned char *data, std::size_t size)
{
    static const unsigned char png[4] = {0x89, 'P', 'N', 'G'};
    static const unsigned char jpeg[3] = {0xff, 0xd8, 0xff};
    if (size >= sizeof png && std::memcmp(data, png, sizeof png) == 0)
        return true;
    if (size >= sizeof jpeg && std::memcmp(data, jpeg, sizeof jpeg) == 0)
        return true;
    return size >= 2 && data[0] == 'B' && data[1] == 'M';
}

} // namespace

ImagePixels decodeImage(const unsigned char *data, std::size_t size, bool *tooLarge)
{
    ImagePixels image;
    if (tooLarge)
        *tooLarge = false;
    if (!data || size == 0 || size > static_cast<std::size_t>(INT32_MAX))
        return image;
    if (!isAcceptedKind(data, size))
        return image;
    const int length = static_cast<int>(size);
    int w = 0, h = 0, fileChannels = 0;
    if (!stbi_info_from_memory(data, length, &w, &h, &fileChannels))
        return image;
    if (!pngChunksFit(data, size))
        return image;
    if (w <= 0 || h <= 0)
        return image;
    if (w > kMaxImageSide || h > kMaxImageSide ||
        static_cast<long long>(w) * h > kMaxImagePixels) {
        if (tooLarge)
            *tooLarge = true;
        return image;
    }
    int decodedW = 0, decodedH = 0, decodedChannels = 0;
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

ImagePixels loadImagePixels(const std::string &path, bool *tooLarge)
{
    if (tooLarge)
        *tooLarge = false;
    std::error_code error;
    const std::filesystem::path file = std::filesystem::u8path(path);
    if (!std::filesystem::is_regular_file(file, error)) {
        qCWarning(lcPlatformFiles, "%s does not exist!", path.c_str());
        return ImagePixels();
    }
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in)
        return ImagePixels();
    const std::streamoff length = in.tellg();
    if (length <= 0 || length > kMaxImageFileBytes) {
        qCWarning(lcPlatformFiles, "image file too large or empty: %s", path.c_str());
        if (tooLarge)
            *tooLarge = length > kMaxImageFileBytes;
        return ImagePixels();
    }
    std::vector<unsigned char> bytes(static_cast<std::size_t>(length));
    in.seekg(0);
    in.read(reinterpret_cast<char *>(bytes.data()), length);
    if (!in)
        return ImagePixels();
    return decodeImage(bytes.data(), bytes.size(), tooLarge);
}
