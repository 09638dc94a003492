#pragma once

#include <platform/ImageDecode.h>

#include <QImage>

#include <cstdint>
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

// The picture's pixels as a texture holds them: bottom row first, 3 (RGB) or
// 4 (RGBA) bytes each.
std::vector<unsigned char> texturePixels(const QImage &picture, int channels);

// A GL 2D texture with the picture it was made from. Deletes its GL texture
// when destroyed. GUI thread with the view's context current.
class Texture
{
public:
    Texture() = default;
    ~Texture();
    Texture(const Texture &) = delete;
    Texture &operator=(const Texture &) = delete;

    // A new array of width * height * channels bytes (bottom row first), or
    // empty without a texture or for a channel count other than 1, 3 or 4.
    std::vector<unsigned char> readPixels(int channels) const;
    // Replaces the pixels; they hold width * height * channels bytes in the
    // texture's own channel count. Mipmaps are not regenerated.
    void update(const unsigned char *pixels);

    unsigned int textureId = 0;
    std::string path;
    int width = 0;
    int height = 0;
    int channels = 0;
    bool hasAlpha = false;
    std::uint64_t ownerContext = 0;
};

// GL texture name from an image file (repeat wrap, linear filter, mipmaps),
// 0 when the file is missing or cannot be decoded. With useCache the name is
// kept per path for the process and returned again.
unsigned int createTextureFromFile(const std::string &path, int *width, int *height,
                                   int *channels, bool useCache, bool *hasAlpha);
// GL texture name from 3- or 4-channel pixels (clamped, linear, mipmaps).
// Throws std::invalid_argument "not supported image type" for other counts.
unsigned int createTextureFromPixels(const unsigned char *pixels, int width, int height,
                                     int channels);

// The process-wide texture cache, keyed by file path. GUI thread.
class TextureManager
{
public:
    virtual ~TextureManager();

    static TextureManager *instance();
    static void destroyInstance();

    // With useCache the manager keeps and owns the record and returns it for
    // the same path again; otherwise the caller owns it. Null when the file
    // cannot be read or decoded.
    Texture *loadTexture(const std::string &path, bool useCache);
    // A new record the caller owns; null when no texture was made. Throws as
    // createTextureFromPixels for channel counts other than 3 and 4.
    Texture *loadFromMemory(const unsigned char *pixels, int width, int height, int channels);

    std::map<std::string, std::unique_ptr<Texture>> cache;
};
