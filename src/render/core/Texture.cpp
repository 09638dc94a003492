/*
 * Makes GL textures from image files or raw pixels, reads them back and replaces their contents.
 * The free functions return bare GL names, while the manager wraps a name in a record with its
 * size, channels, alpha flag and owning context. A cached record is looked up by path and checked
 * against the current context; if it belongs to another one, it is loaded again into the same
 * object. Uploads set the unpack alignment to 1 for tightly packed rows and put it back to 4
 * afterwards.
 */
#include "Texture.h"

#include "internal/Gl.h"
#include "internal/Log.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

using fenrik::render::internal::currentGlContext;
using fenrik::render::internal::glReady;

namespace {

// Created by the first instance() call and deleted by destroyInstance, so its lifetime is set by
// those calls and not by program exit.
TextureManager *managerInstance = nullptr;

std::map<std::string, unsigned int> &textureIdCache()
{
    static std::map<std::string, unsigned int> cache;
    return cache;
}

// Expects four bytes per pixel and stops at the first alpha below 255; zero pixels give false. The
// count is 64-bit because a product such as 50000 * 50000 does not fit an int, hence the casts at
// the callers.
bool anyTranslucent(const unsigned char *rgba, long long pixelCount)
{
    for (long long i = 0; i < pixelCount; ++i) {
        if (rgba[i * 4 + 3] < 255)
            return true;
    }
    return false;
}

GLenum formatFor(int channels)
{
    switch (channels) {
    case 4:
        return GL_RGBA;
    case 3:
        return GL_RGB;
    case 1:
        return GL_RED;
    default:
        // Stands for an unsupported count; readPixels tests for it before sizing its buffer.
        return 0;
    }
}

} // namespace

Texture::~Texture()
{
    // The name is handed over with its owning context because it is valid only there, and that
    // context need not be the current one when the record dies.
    if (textureId != 0)
        fenrik::render::internal::releaseGlObject(
            ownerContext, fenrik::render::internal::GlObject::Texture, textureId);
}

std::vector<unsigned char> Texture::readPixels(int count) const
{
    const GLenum format = formatFor(count);
    if (textureId == 0 || format == 0 || width <= 0 || height <= 0 || !glReady())
        return {};
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) *
                                      static_cast<std::size_t>(height) *
                                      static_cast<std::size_t>(count));
    // The buffer has no row padding. For a width of 5 in RGB a row is 15 bytes, but the default
    // pack alignment of 4 would write 16 and run past the end of the vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, textureId);
    glGetTexImage(GL_TEXTURE_2D, 0, format, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

void Texture::update(const unsigned char *pixels)
{
    const GLenum format = formatFor(channels);
    if (!pixels || textureId == 0 || (channels != 3 && channels != 4) || !glReady())
        return;
    // The new pixels may differ in transparency, so the flag is worked out again; 3-channel
    // textures are always opaque.
    hasAlpha = channels == 4 && anyTranslucent(pixels, static_cast<long long>(width) * height);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, textureId);
    // Overwrites the existing storage, so the size and format stay those of the record.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, format, GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

unsigned int createTextureFromFile(const std::string &path, int *width, int *height,
                                   int *channels, bool useCache, bool *hasAlpha)
{
    if (hasAlpha)
        *hasAlpha = false;
    if (useCache) {
        const auto found = textureIdCache().find(path);
        if (found != textureIdCache().end())
            return found->second;
    }
    // Comes after the cache lookup, so a known path is answered even without a usable context.
    if (!glReady())
        return 0;
    const ImagePixels image = loadImagePixels(path);
    if (image.isEmpty()) {
        // An undecodable file makes no texture: a name without an image
        // would draw black while looking loaded.
        qCWarning(lcRender, "failed to load texture:[%s]", path.c_str());
        return 0;
    }
    if (width)
        *width = image.width;
    if (height)
        *height = image.height;
    // The decoded pixels are RGBA whatever the file held, so the count reported is always 4.
    if (channels)
        *channels = 4;
    if (hasAlpha)
        *hasAlpha =
            anyTranslucent(image.rgba.data(), static_cast<long long>(image.width) * image.height);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, GL_RGBA,
                 GL_UNSIGNED_BYTE, image.rgba.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glGenerateMipmap(GL_TEXTURE_2D);
    if (useCache)
        textureIdCache()[path] = name;
    return name;
}

unsigned int createTextureFromPixels(const unsigned char *pixels, int width, int height,
                                     int channels)
{
    // Checked before the context, so a wrong channel count throws even where no texture could be
    // made.
    if (channels != 3 && channels != 4) {
        qCWarning(lcRender, "not supported image type");
        throw std::invalid_argument("not supported image type");
    }
    if (!glReady() || width <= 0 || height <= 0)
        return 0;
    const GLenum format = formatFor(channels);
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Rows of 3-channel pixels are tightly packed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Null pixels are allowed by GL: storage of this size is allocated with undefined contents, to
    // be filled later, for example by update.
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, format,
                 GL_UNSIGNED_BYTE, pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glGenerateMipmap(GL_TEXTURE_2D);
    return name;
}

TextureManager::~TextureManager() = default;

TextureManager *TextureManager::instance()
{
    if (!managerInstance)
        managerInstance = new TextureManager;
    return managerInstance;
}

void TextureManager::destroyInstance()
{
    // Deletes the cached records too, so pointers from loadTexture with useCache must not be used
    // after this. Records the caller owns are unaffected, and the next instance() starts with an
    // empty cache.
    delete managerInstance;
    managerInstance = nullptr;
}

Texture *TextureManager::loadTexture(const std::string &path, bool useCache)
{
    Texture *stale = nullptr;
    if (useCache) {
        const auto found = cache.find(path);
        if (found != cache.end()) {
            if (found->second->ownerContext == currentGlContext())
                return found->second.get();
            // A texture name means nothing in another context (a new view after the
            // old one went): the record is refilled in place, so holders stay valid.
            stale = found->second.get();
        }
    }
    int w = 0, h = 0, c = 0;
    bool alpha = false;
    // Bypasses the per-path name cache: a record deletes its texture when destroyed, so it must be
    // the only holder of the name.
    const unsigned int name = createTextureFromFile(path, &w, &h, &c, false, &alpha);
    // A failed reload returns before the stale record is touched, so it keeps its old values and
    // stays in the cache for another try.
    if (name == 0) {
        qCWarning(lcRender, "load image failed:[%s]", path.c_str());
        return nullptr;
    }
    std::unique_ptr<Texture> texture;
    Texture *target = stale;
    if (stale) {
        // The old name must be released with its old context before both fields are overwritten
        // below.
        fenrik::render::internal::releaseGlObject(
            stale->ownerContext, fenrik::render::internal::GlObject::Texture, stale->textureId);
    } else {
        texture = std::make_unique<Texture>();
        texture->path = path;
        target = texture.get();
    }
    target->textureId = name;
    target->width = w;
    target->height = h;
    target->channels = c;
    target->hasAlpha = alpha;
    target->ownerContext = currentGlContext();
    if (stale)
        return stale;
    // From here the caller has to delete the record; the manager keeps no trace of it.
    if (!useCache)
        return texture.release();
    // Taken before the move, which leaves the local pointer empty.
    Texture *kept = texture.get();
    cache[path] = std::move(texture);
    return kept;
}

Texture *TextureManager::loadFromMemory(const unsigned char *pixels, int width, int height,
                                        int channels)
{
    const unsigned int name = createTextureFromPixels(pixels, width, height, channels);
    if (name == 0) {
        qCWarning(lcRender, "load memory image failed:[%d %d]", width, height);
        return nullptr;
    }
    auto *texture = new Texture;
    texture->textureId = name;
    texture->width = width;
    texture->height = height;
    texture->channels = channels;
    // Pixels may be null here, as the upload accepts that, so the alpha scan has to check first.
    texture->hasAlpha =
        pixels && channels == 4 && anyTranslucent(pixels, static_cast<long long>(width) * height);
    texture->ownerContext = currentGlContext();
    return texture;
}

std::vector<unsigned char> texturePixels(const QImage &picture, int channels)
{
    const QImage source = picture.convertToFormat(channels == 4 ? QImage::Format_RGBA8888
                                                                : QImage::Format_RGB888);
    const auto rowBytes = static_cast<std::size_t>(source.width()) * channels;
    std::vector<unsigned char> pixels(rowBytes * static_cast<std::size_t>(source.height()));
    for (int y = 0; y < source.height(); ++y)
        std::copy_n(source.constScanLine(source.height() - 1 - y), rowBytes,
                    pixels.data() + static_cast<std::size_t>(y) * rowBytes);
    return pixels;
}
