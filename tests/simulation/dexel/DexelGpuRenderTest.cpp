// The in-program simulator's OpenCL ray caster on pocl: depths and colour of a plain stock,
// the column uploads, and the resampler.
#include <simulation/dexel/DexelGpuRender.h>

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QTemporaryDir>

#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace {

using namespace DexelNS;

struct Camera
{
    // Down from z 10 mm over the middle of a 1 x 1 mm volume, orthographic.
    glm::mat4 view =
        glm::lookAt(glm::vec3(0.5f, 0.5f, 10), glm::vec3(0.5f, 0.5f, 0), glm::vec3(0, 1, 0));
    glm::mat4 projection = glm::ortho(-1.0f, 1.0f, -1.0f, 1.0f, 0.01f, 100.0f);
};

TEST(DexelGpuRender, PlainStockFromAbove)
{
    CompressedVolume v(10, 10, 50);
    const Camera c;
    const int n = 16;
    std::vector<float> depth(n * n, -1.0f);
    std::vector<float> colour(n * n * 4, -1.0f);
    ASSERT_EQ(renderGpu(v, glm::value_ptr(c.view), glm::value_ptr(c.projection), depth.data(),
                        colour.data(), n, n, 0.1f),
              0);
    const std::size_t middle = std::size_t(n / 2) * n + n / 2;
    // The top at 5 mm, 4.99 mm below the near plane: 10 x that.
    EXPECT_NEAR(depth[middle], 49.9f, 0.1f);
    EXPECT_NEAR(colour[4 * middle], 1.0f, 1e-3);
    // A corner looks past the volume: no depth, black and opaque.
    EXPECT_EQ(depth[0], 0.0f);
    EXPECT_EQ(colour[0], 0.0f);
    EXPECT_EQ(colour[3], 1.0f);

    // The columns go up again on the second frame, and after their copies are dropped.
    // The middle columns, around the ray on their corner.
    const auto middleColumns = [&](float top) {
        for (int y = 3; y <= 6; ++y)
            for (int x = 3; x <= 6; ++x)
                v.column(x, y)->intervals[0][1] = top;
    };
    middleColumns(20);
    ASSERT_EQ(renderGpu(v, glm::value_ptr(c.view), glm::value_ptr(c.projection), depth.data(),
                        nullptr, n, n, 0.1f),
              0);
    EXPECT_NEAR(depth[middle], 79.9f, 0.2f);
    middleColumns(40);
    releaseDeviceCopies(v);
    ASSERT_EQ(renderGpu(v, glm::value_ptr(c.view), glm::value_ptr(c.projection), depth.data(),
                        nullptr, n, n, 0.1f),
              0);
    EXPECT_NEAR(depth[middle], 59.9f, 0.2f);
}

TEST(DexelGpuRender, EmptyVolumesAndResampling)
{
    CompressedVolume empty(0, 0, 10);
    const Camera c;
    std::vector<float> depth(4, -1.0f);
    EXPECT_EQ(renderGpu(empty, glm::value_ptr(c.view), glm::value_ptr(c.projection), depth.data(),
                        nullptr, 2, 2, 0.1f),
              -1);
    EXPECT_EQ(depth[0], -1.0f);

    const std::vector<std::uint8_t> two = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(resampleImage(two, 2, 1, 4, 4, 1),
              (std::vector<std::uint8_t>{1, 2, 3, 4, 1, 2, 3, 4, 5, 6, 7, 8, 5, 6, 7, 8}));
    EXPECT_TRUE(resampleImage({}, 2, 1, 4, 4, 1).empty());
}

TEST(DexelGpuRender, DepthOnlyFromAbove)
{
    CompressedVolume v(10, 10, 50);
    const Camera c;
    const int n = 16;
    std::vector<float> depth(n * n, -1.0f);
    ASSERT_EQ(renderGpuDepth(v, glm::value_ptr(c.view), glm::value_ptr(c.projection),
                             depth.data(), n, n, 0.1f),
              0);
    const std::size_t middle = std::size_t(n / 2) * n + n / 2;
    // A coarser march, the same refined hit.
    EXPECT_NEAR(depth[middle], 49.9f, 0.1f);
    EXPECT_EQ(depth[0], 0.0f);
    // Both casters on one volume keep apart copies: neither breaks the other.
    std::vector<float> textured(n * n, -1.0f);
    ASSERT_EQ(renderGpu(v, glm::value_ptr(c.view), glm::value_ptr(c.projection),
                        textured.data(), nullptr, n, n, 0.1f),
              0);
    EXPECT_NEAR(textured[middle], depth[middle], 0.1f);
    ASSERT_EQ(renderGpuDepth(v, glm::value_ptr(c.view), glm::value_ptr(c.projection),
                             depth.data(), n, n, 0.1f),
              0);
    EXPECT_NEAR(depth[middle], 49.9f, 0.1f);

    // Nothing to upload: a failure, the target untouched.
    CompressedVolume none(0, 0, 50);
    std::vector<float> untouched(4, -1.0f);
    EXPECT_EQ(renderGpuDepth(none, glm::value_ptr(c.view), glm::value_ptr(c.projection),
                             untouched.data(), 2, 2, 0.1f),
              -1);
    EXPECT_EQ(untouched, std::vector<float>(4, -1.0f));
}

TEST(DexelGpuRender, TextureImagesLoadBottomRowFirst)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QImage image(3, 2, QImage::Format_RGBA8888);
    image.fill(QColor(10, 20, 30));
    image.setPixelColor(0, 1, QColor(200, 100, 50)); // bottom-left
    const QString path = folder.filePath(QStringLiteral("stock.png"));
    ASSERT_TRUE(image.save(path));

    CompressedVolume v(2, 2, 10);
    const StockTexture texture = loadTextureImage(v, path.toStdString());
    ASSERT_EQ(texture.width, 3);
    ASSERT_EQ(texture.height, 2);
    ASSERT_EQ(texture.rgba.size(), 3u * 2u * 4u);
    EXPECT_EQ(texture.rgba[0], 200);
    EXPECT_EQ(texture.rgba[1], 100);
    EXPECT_EQ(texture.rgba[3], 255);
    EXPECT_EQ(texture.rgba[4 * 3], 10) << "the top row follows";
    EXPECT_EQ(v.textureWidth, 3);
    EXPECT_EQ(v.textureHeight, 2);
    EXPECT_EQ(v.textureChannels, 4);

    CompressedVolume other(2, 2, 10);
    EXPECT_TRUE(loadTextureImage(other, folder.filePath(QStringLiteral("missing.png")).toStdString())
                    .rgba.empty());
    EXPECT_EQ(other.textureWidth, 0);
}

QByteArray encodedPng(const QImage &image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

TEST(DexelGpuRender, ProjectPicturesDecodeOpaqueAndTextureTheStock)
{
    // Half transparent red: the stock shows it opaque.
    QImage image(4, 4, QImage::Format_RGBA8888);
    image.fill(QColor(255, 0, 0, 40));
    image.setPixelColor(0, 3, QColor(0, 0, 255, 0)); // bottom-left
    const QByteArray png = encodedPng(image);

    CompressedVolume v(10, 10, 50);
    const StockTexture texture =
        decodeTextureImage(v, reinterpret_cast<const std::uint8_t *>(png.constData()),
                           std::size_t(png.size()));
    ASSERT_EQ(texture.width, 4);
    ASSERT_EQ(texture.height, 4);
    ASSERT_EQ(texture.rgba.size(), 4u * 4u * 4u);
    EXPECT_EQ(texture.rgba[2], 255) << "the bottom row comes first";
    EXPECT_EQ(texture.rgba[3], 255);
    EXPECT_EQ(texture.rgba[4 * 5 + 3], 255);
    EXPECT_EQ(v.textureWidth, 4);
    EXPECT_EQ(v.textureChannels, 3);

    // A red stock where the plain one is white.
    const Camera c;
    const int n = 16;
    std::vector<float> depth(n * n, -1.0f);
    std::vector<float> colour(n * n * 4, -1.0f);
    QImage red(4, 4, QImage::Format_RGBA8888);
    red.fill(QColor(255, 0, 0));
    const QByteArray redPng = encodedPng(red);
    const StockTexture redTexture =
        decodeTextureImage(v, reinterpret_cast<const std::uint8_t *>(redPng.constData()),
                           std::size_t(redPng.size()));
    ASSERT_EQ(renderGpu(v, glm::value_ptr(c.view), glm::value_ptr(c.projection), depth.data(),
                        colour.data(), n, n, 0.1f, {}, redTexture),
              0);
    const std::size_t middle = std::size_t(n / 2) * n + n / 2;
    EXPECT_NEAR(colour[4 * middle], 1.0f, 1e-3);
    EXPECT_NEAR(colour[4 * middle + 1], 0.0f, 1e-3);
    EXPECT_NEAR(colour[4 * middle + 2], 0.0f, 1e-3);

    // Bytes that are no picture, and a header that claims a picture beyond the bounds.
    CompressedVolume other(2, 2, 10);
    const std::uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_TRUE(decodeTextureImage(other, junk, sizeof junk).rgba.empty());
    EXPECT_TRUE(decodeTextureImage(other, nullptr, 0).rgba.empty());
    QByteArray huge = encodedPng(red);
    // IHDR width at offset 16, big-endian: 100000 pixels.
    huge[16] = 0;
    huge[17] = 1;
    huge[18] = char(0x86);
    huge[19] = char(0xA0);
    EXPECT_TRUE(decodeTextureImage(other, reinterpret_cast<const std::uint8_t *>(huge.constData()),
                                   std::size_t(huge.size()))
                    .rgba.empty());
    EXPECT_EQ(other.textureWidth, 0);
    EXPECT_EQ(other.textureChannels, 0);
}

} // namespace
