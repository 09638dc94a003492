#include "ImageDecode.h"

#include "internal/Log.h"

#include <stb_image.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>

ImagePixels decodeImage(const unsigned char *data, std::size_t size, bool *tooLarge)
{
    ImagePixels image;
    if (tooLarge)
        *tooLarge = false;
    if (!data || size == 0 || size > static_cast<std::size_t>(INT32_MAX))
        return image;
    const int length = static_cast<int>(size);
    int w = 0, h = 0, fileChannels = 0;
    if (!stbi_info_from_memory(data, length, &w, &h, &fileChannels))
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
