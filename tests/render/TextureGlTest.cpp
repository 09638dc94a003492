/*
 * Checks textures against a real GL context by uploading pixels and reading them back.
 * TextureManager makes them from memory or from a file; a cached load returns a record the manager
 * keeps, while the other loads hand over a texture that the test owns. The manager is one shared
 * instance, so the cache tests destroy it at their end.
 */
#include "GlFixture.h"

#include <render/core/internal/GlContext.h>
#include <render/core/Texture.h>

#include <QFile>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QImage>
#include <QTemporaryDir>

#include <memory>
#include <stdexcept>
#include <vector>

using TextureGl = GlTest;

namespace {

// A 4 x 2 picture without alpha, green 200 in every pixel.
bool saveGreenPicture(const QString &path)
{
    // The format has no alpha channel. Green is byte 1 of a pixel, which the tests look up after
    // reading back.
    QImage picture(4, 2, QImage::Format_RGB888);
    picture.fill(QColor(10, 200, 30));
    return picture.save(path);
}

} // namespace

// Updating a 3-channel texture used to read width * height * 4 bytes.
TEST_F(TextureGl, RgbTextureUpdatesAndReadsItsOwnChannelCount)
{
    // A row is 3 * 3 = 9 bytes, no multiple of 4, so under GL's default row alignment the second
    // row would be read from the wrong place.
    const std::vector<unsigned char> pixels = {10, 20, 30, 40, 50, 60, 70, 80, 90,
                                               1,  2,  3,  4,  5,  6,  7,  8,  9};
    std::unique_ptr<Texture> texture(TextureManager::instance()->loadFromMemory(pixels.data(), 3, 2, 3));
    ASSERT_TRUE(texture);
    EXPECT_FALSE(texture->hasAlpha);
    EXPECT_EQ(texture->readPixels(3), pixels);
    EXPECT_EQ(texture->readPixels(4).size(), 24u);
    EXPECT_TRUE(texture->readPixels(2).empty());
    // Exactly 18 bytes: a sanitizer would flag a longer read.
    auto replacement = std::make_unique<unsigned char[]>(18);
    for (int i = 0; i < 18; ++i)
        replacement[i] = static_cast<unsigned char>(200 + i);
    texture->update(replacement.get());
    // The last byte, 200 + 17, shows that the update reached the end of the buffer.
    EXPECT_EQ(texture->readPixels(3)[17], 217);
}

TEST_F(TextureGl, AlphaIsDetectedFromRgbaPixels)
{
    std::vector<unsigned char> rgba(2 * 2 * 4, 255);
    std::unique_ptr<Texture> opaque(TextureManager::instance()->loadFromMemory(rgba.data(), 2, 2, 4));
    EXPECT_FALSE(opaque->hasAlpha);
    // Byte 7 is the alpha of the second pixel (1 * 4 + 3). One step below 255 is enough to count
    // as translucent.
    rgba[7] = 254;
    std::unique_ptr<Texture> translucent(
        TextureManager::instance()->loadFromMemory(rgba.data(), 2, 2, 4));
    EXPECT_TRUE(translucent->hasAlpha);
    EXPECT_THROW(TextureManager::instance()->loadFromMemory(rgba.data(), 2, 2, 1),
                 std::invalid_argument);
}

// An undecodable file used to give a valid-looking texture name without
// an image.
TEST_F(TextureGl, UndecodableFileGivesNoTexture)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("broken.png"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The name and the first bytes look like a PNG, so the failure comes from decoding and not
    // from an unknown type.
    file.write("\x89PNG garbage");
    file.close();
    int w = -1, h = -1, c = -1;
    EXPECT_EQ(createTextureFromFile(path.toStdString(), &w, &h, &c, false, nullptr), 0u);
    EXPECT_EQ(TextureManager::instance()->loadTexture(path.toStdString(), false), nullptr);
    EXPECT_EQ(TextureManager::instance()->loadTexture("/nonexistent.png", true), nullptr);
}

TEST_F(TextureGl, CacheKeepsOneRecordPerPath)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rgb.png"));
    ASSERT_TRUE(saveGreenPicture(path));
    TextureManager *manager = TextureManager::instance();
    Texture *first = manager->loadTexture(path.toStdString(), true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(manager->loadTexture(path.toStdString(), true), first);
    EXPECT_EQ(first->channels, 4);
    EXPECT_FALSE(first->hasAlpha);
    std::unique_ptr<Texture> own(manager->loadTexture(path.toStdString(), false));
    EXPECT_NE(own->textureId, first->textureId);
    const std::vector<unsigned char> read = own->readPixels(4);
    EXPECT_EQ(read[1], 200);
    // This ends the life of the cached record, so first and manager must not be used afterwards;
    // own is outside the cache and belongs to the test.
    TextureManager::destroyInstance();
    EXPECT_TRUE(TextureManager::instance()->cache.empty());
}

// A cached texture used to keep its name from the context it was made in: a
// second view's materials then sampled a name that meant nothing (black or
// another texture's pixels).
TEST_F(TextureGl, CachedTextureIsRemadeInANewContextAndKeepsItsRecord)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rgb.png"));
    ASSERT_TRUE(saveGreenPicture(path));
    TextureManager *manager = TextureManager::instance();
    Texture *record = manager->loadTexture(path.toStdString(), true);
    ASSERT_NE(record, nullptr);

    // No share context is set, so the two contexts have separate texture names.
    QOpenGLContext other;
    other.setFormat(context->format());
    ASSERT_TRUE(other.create());
    ASSERT_TRUE(other.makeCurrent(surface.get()));
    ASSERT_TRUE(loadGlFunctions());
    // Names of the first context are no textures here.
    EXPECT_EQ(manager->loadTexture(path.toStdString(), true), record);
    // The record stays at its address and only its textureId is renewed, so a holder of the
    // pointer sees the new name.
    EXPECT_TRUE(other.functions()->glIsTexture(record->textureId));
    EXPECT_EQ(record->readPixels(4)[1], 200);
    EXPECT_EQ(manager->loadTexture(path.toStdString(), true), record);
    // Done while the second context is still current, because the cached texture's name now
    // belongs to it.
    TextureManager::destroyInstance();
    other.doneCurrent();
    ASSERT_TRUE(context->makeCurrent(surface.get()));
}
